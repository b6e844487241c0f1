/*
 * Plays the part of a video service without network or hardware: requests are written to a record,
 * answered with scripted results, and test pictures and quality reports are generated. Requests
 * that answer through callbacks post a task to a single worker thread, which changes the state and
 * then calls the handlers. One mutex guards the state and the task heap; handlers are copied under
 * it and called without it, so they may call back into the backend. Counters called epochs end the
 * self-repeating frame and quality tasks of a room or camera that is gone, and release() empties
 * the queue.
 */
#include "ilive/test_backend.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace ilive {

namespace {

using Clock = std::chrono::steady_clock;

// The standard heap functions keep the greatest element in front. Ordering by "later" therefore
// brings the earliest task there, and the sequence number keeps tasks due at the same instant in
// posting order.
bool laterTask(const std::chrono::steady_clock::time_point &aDue, std::uint64_t aSeq,
               const std::chrono::steady_clock::time_point &bDue, std::uint64_t bSeq)
{
    return aDue != bDue ? aDue > bDue : aSeq > bSeq;
}

std::vector<DeviceEntry> defaultDevices(TestBackend::Request list)
{
    switch (list) {
    case TestBackend::Request::MicList:
        return {{"test-mic-0", "测试麦克风"}, {"test-mic-1", "USB 麦克风"}};
    case TestBackend::Request::PlayerList:
        return {{"test-speaker-0", "测试扬声器"}};
    case TestBackend::Request::CameraList:
        return {{"test-camera-0", "测试摄像头"}};
    default:
        return {};
    }
}

} // namespace

TestBackend::TestBackend()
{
    // Filled before the worker exists, so no lock is needed.
    for (Request list : {Request::MicList, Request::PlayerList, Request::CameraList})
        m_devices[list] = defaultDevices(list);
    m_worker = std::thread([this] { workerLoop(); });
}

TestBackend::~TestBackend()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tasks still queued are dropped; one that is running is finished before join() returns.
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

// Runs tasks one at a time in order of due time. The mutex is held except while waiting and while
// a task's work runs, so work may post further tasks and lock the state itself.
void TestBackend::workerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_workerId = std::this_thread::get_id();
    auto later = [](const Task &a, const Task &b) { return laterTask(a.due, a.sequence, b.due, b.sequence); };
    while (!m_stop) {
        if (m_tasks.empty()) {
            // Every wake-up goes back to the loop's start and looks again, so spurious ones and
            // the stop flag need no handling here.
            m_wake.wait(lock);
            continue;
        }
        const Clock::time_point due = m_tasks.front().due;
        if (due > Clock::now()) {
            // A task posted meanwhile may be due sooner; its notification ends this wait and the
            // front is read anew.
            m_wake.wait_until(lock, due);
            continue;
        }
        // pop_heap only moves the earliest task to the back of the vector; it is taken from there.
        std::pop_heap(m_tasks.begin(), m_tasks.end(), later);
        Task task = std::move(m_tasks.back());
        m_tasks.pop_back();
        if (task.generation != m_generation)
            continue;
        // Set before the lock is given up, so release() can tell that a task is still at work and
        // wait on m_idle.
        m_running = true;
        lock.unlock();
        task.work();
        task.work = nullptr; // captured handlers go before the lock is taken again
        lock.lock();
        m_running = false;
        m_idle.notify_all();
    }
}

// Queues work to run on the worker no sooner than delayMs from now. The due time and the sequence
// number are taken under one lock, so posts with the same delay run in the order they were made.
void TestBackend::post(std::function<void()> work, int delayMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(
            Task{Clock::now() + std::chrono::milliseconds(delayMs), ++m_sequence, m_generation, std::move(work)});
        std::push_heap(m_tasks.begin(), m_tasks.end(),
                       [](const Task &a, const Task &b) { return laterTask(a.due, a.sequence, b.due, b.sequence); });
    }
    m_wake.notify_all();
}

void TestBackend::runOnWorker(std::function<void()> work)
{
    post(std::move(work));
}

// Blocks until the worker has reached a marker task posted now. Tasks with a later due time, such
// as the next frame, are not waited for.
void TestBackend::waitUntilIdle()
{
    // The worker would wait here for a marker that only it can run.
    if (std::this_thread::get_id() == m_workerId)
        return;
    struct Marker
    {
        std::mutex mutex;
        std::condition_variable signal;
        bool done = false;
    };
    // Shared with the task, because this function may return before a queued marker has run or
    // been dropped.
    auto marker = std::make_shared<Marker>();
    std::uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        generation = m_generation;
    }
    // Queued behind everything already due. A release() meanwhile drops it,
    // which also leaves nothing to wait for.
    post([marker] {
        std::lock_guard<std::mutex> lock(marker->mutex);
        marker->done = true;
        marker->signal.notify_all();
    });
    std::unique_lock<std::mutex> lock(marker->mutex);
    while (!marker->done) {
        // The wait is cut into slices of 20 ms because a release() drops the marker without
        // signalling it; the generation has to be looked at from time to time.
        marker->signal.wait_for(lock, std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> stateLock(m_mutex);
        // A changed generation alone is not enough: the task that was running during the release
        // has to be over too.
        if (m_generation != generation && !m_running)
            break;
    }
}

void TestBackend::record(const std::string &line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(line);
}

std::vector<std::string> TestBackend::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void TestBackend::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

// Answers queue up per request and each is used once: codes 5 and 0 scripted for Login make the
// first login fail with 5 and the second succeed.
void TestBackend::scriptAnswer(Request request, int code, const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[request].push_back(Answer{code, text});
}

TestBackend::Answer TestBackend::takeAnswer(Request request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_answers.find(request);
    // With nothing scripted, or all of it used up, the request gets a default Answer.
    if (it == m_answers.end() || it->second.empty())
        return Answer{};
    Answer answer = it->second.front();
    it->second.pop_front();
    return answer;
}

// Answers a request with callbacks. The scripted answer is taken on the caller's thread, so
// answers match requests in calling order; the callbacks run later on the worker.
void TestBackend::answer(Request request, Succeeded ok, Failed failed, std::function<void()> onSuccess)
{
    const Answer scripted = takeAnswer(request);
    post([scripted, ok = std::move(ok), failed = std::move(failed), onSuccess = std::move(onSuccess)] {
        // A failure skips onSuccess, so the state stays as it was before the request.
        if (scripted.code != 0) {
            if (failed)
                failed(scripted.code, scripted.text);
            return;
        }
        // The state changes before the caller is told, so its callback already sees the new room.
        if (onSuccess)
            onSuccess();
        if (ok)
            ok();
    });
}

// Like answer(), but the outcome goes to the one device handler, success and failure alike, with
// the operation and the code.
void TestBackend::deviceOperation(Request request, int operation, std::function<void()> onSuccess)
{
    const Answer scripted = takeAnswer(request);
    post([this, scripted, operation, onSuccess = std::move(onSuccess)] {
        if (scripted.code == 0 && onSuccess)
            onSuccess();
        DeviceOperationHandler handler;
        {
            // Looked up when the task runs, not when it was posted, so a handler set in between is
            // the one that hears.
            std::lock_guard<std::mutex> lock(m_mutex);
            handler = m_deviceHandler;
        }
        if (handler)
            handler(operation, scripted.code);
    });
}

// A running frame loop picks the settings up with its next frame; a new frame rate counts from the
// delay computed after that.
void TestBackend::setRemoteVideo(const VideoSettings &settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_remoteVideo = settings;
}

void TestBackend::setLocalVideo(const VideoSettings &settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_localVideo = settings;
}

void TestBackend::setQualityInterval(int intervalMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_qualityIntervalMs = intervalMs;
}

void TestBackend::setDevices(Request list, const std::vector<DeviceEntry> &devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices[list] = devices;
}

// True in a room that was created as well as in one that was joined.
bool TestBackend::inRoom() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_room != RoomState::None;
}

bool TestBackend::micOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_micOpen;
}

bool TestBackend::playerOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playerOpen;
}

std::uint64_t TestBackend::remoteFramesProduced() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_remoteFrames;
}

// Draws frame number `frame` as packed 24-bit pixels without row padding. The picture depends on
// the arguments alone, so the same number gives the same picture again.
void TestBackend::paintTestPicture(std::vector<std::uint8_t> &pixels, int width, int height, std::uint64_t frame)
{
    // Widened before multiplying; 640 by 480 needs 921600 bytes.
    pixels.resize(static_cast<size_t>(width) * height * 3);
    // Seven bars: white, yellow, cyan, green, magenta, red, blue (as B, G, R).
    static const std::uint8_t bars[7][3] = {{235, 235, 235}, {16, 235, 235}, {235, 235, 16}, {16, 235, 16},
                                            {235, 16, 235},  {16, 16, 235},  {235, 16, 16}};
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::uint8_t *first = pixels.data();
    for (int x = 0; x < width; ++x) {
        // At a width of 640, pixel 91 gives 637 / 640 = 0, the first bar, and pixel 92 gives 644 /
        // 640 = 1, the second.
        const std::uint8_t *bar = bars[std::min(6, x * 7 / std::max(1, width))];
        std::memcpy(first + x * 3, bar, 3);
    }
    // The bars take the upper three quarters, 360 of 480 rows. Only the top row is computed, the
    // others are copies of it.
    const int barsHeight = height * 3 / 4;
    for (int y = 1; y < barsHeight; ++y)
        std::memcpy(first + y * rowBytes, first, rowBytes);
    // Below the bars a dark grey band with a white marker moving left to right.
    if (barsHeight < height) {
        std::memset(first + barsHeight * rowBytes, 40, (height - barsHeight) * rowBytes);
        const int marker = std::max(4, width / 32);
        // At a width of 640 the marker is 20 wide and its left edge runs through 0 to 619: frame
        // 77 puts it at 616, frame 78 at 624 % 620 = 4, back at the left.
        const int markerX = static_cast<int>((frame * 8) % static_cast<std::uint64_t>(std::max(1, width - marker)));
        // The marker fills the middle half of the band: with 480 rows the band is 360 to 479 and
        // the marker 390 to 449.
        for (int y = barsHeight + (height - barsHeight) / 4; y < height - (height - barsHeight) / 4; ++y)
            std::memset(first + y * rowBytes + markerX * 3, 255, marker * 3);
    }
    // A black square bouncing across the bars.
    const int side = std::max(2, height / 6);
    const int spanX = std::max(1, width - side);
    const int spanY = std::max(1, barsHeight - side);
    // The step counts through a way there and back, and its second half is mirrored below. For 640
    // by 480 the side is 80 and the spans are 560 and 280; frame 50 gives steps 600 and 350, so
    // left is 1120 - 600 = 520 and top 560 - 350 = 210.
    const int stepX = static_cast<int>((frame * 12) % (2 * spanX));
    const int stepY = static_cast<int>((frame * 7) % (2 * spanY));
    const int left = stepX < spanX ? stepX : 2 * spanX - stepX;
    const int top = stepY < spanY ? stepY : 2 * spanY - stepY;
    for (int y = top; y < std::min(height, top + side); ++y)
        std::memset(first + y * rowBytes + left * 3, 0, std::min(side, width - left) * 3);
}

// Paints one frame and hands it to the handler of its side. The pixel buffers are used without the
// lock because the frame tasks, which call this, all run on the worker.
void TestBackend::produceFrame(const VideoSettings &settings, std::uint64_t frame, bool remote)
{
    std::vector<std::uint8_t> &pixels = remote ? m_remotePixels : m_localPixels;
    paintTestPicture(pixels, settings.width, settings.height, frame);
    VideoFrame record;
    record.width = settings.width;
    record.height = settings.height;
    record.source = settings.source;
    record.rotation = settings.rotation;
    record.dataSize = static_cast<int>(pixels.size());
    // Points into the reused buffer, which the next frame of the same side overwrites; a handler
    // that keeps the picture has to copy it.
    record.data = pixels.data();
    record.identifier = remote ? "teacher" : "self";
    FrameHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = remote ? m_remoteHandler : m_localHandler;
        // Counted whether or not a handler is set, and before the handler is called.
        if (remote)
            ++m_remoteFrames;
    }
    if (handler)
        handler(record);
}

// Posts one frame task, which posts the next one after it, until the room has changed. The epoch
// names the room the loop belongs to.
void TestBackend::scheduleRemoteFrame(std::uint64_t roomEpoch, std::uint64_t frame)
{
    int rate;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        rate = m_remoteVideo.framesPerSecond;
    }
    // This ends the loop for good; a rate set afterwards takes effect with the next joinRoom().
    if (rate <= 0)
        return;
    post(
        [this, roomEpoch, frame] {
            VideoSettings settings;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The state alone would not do: after leaving and joining again it is Joined once
                // more, and the old loop would run beside the new one.
                if (m_roomEpoch != roomEpoch || m_room != RoomState::Joined)
                    return;
                settings = m_remoteVideo;
            }
            produceFrame(settings, frame, true);
            // The next delay is counted from here, so the time spent painting and in the handler
            // adds to the frame interval.
            scheduleRemoteFrame(roomEpoch, frame + 1);
        },
        frame == 0 ? 0 : 1000 / rate);
}

// The camera's counterpart of scheduleRemoteFrame(), tied to the camera epoch; it runs with or
// without a room.
void TestBackend::scheduleLocalFrame(std::uint64_t cameraEpoch, std::uint64_t frame)
{
    int rate;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        rate = m_localVideo.framesPerSecond;
    }
    // As with the remote loop, a rate set later does not revive this one; the next openCamera()
    // does.
    if (rate <= 0)
        return;
    // Frame 0 is due at once, later ones after whole milliseconds: 25 frames per second give 40,
    // 30 give 33.
    post(
        [this, cameraEpoch, frame] {
            VideoSettings settings;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_cameraEpoch != cameraEpoch || !m_cameraOpen)
                    return;
                settings = m_localVideo;
            }
            produceFrame(settings, frame, false);
            scheduleLocalFrame(cameraEpoch, frame + 1);
        },
        frame == 0 ? 0 : 1000 / rate);
}

// Posts a repeating quality report for the room of this epoch. The first comes after one full
// interval, not on entering.
void TestBackend::scheduleQuality(std::uint64_t roomEpoch)
{
    int interval;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        interval = m_qualityIntervalMs;
    }
    if (interval <= 0)
        return;
    post(
        [this, roomEpoch] {
            QualityHandler handler;
            QualityReport report;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_roomEpoch != roomEpoch || m_room == RoomState::None)
                    return;
                // The handler comes from the room option, so it changes with the room and is gone
                // after leaving it.
                handler = m_roomOption.qualityHandler;
                // Someone who joined gets figures for the remote video, the room's creator for the
                // local one.
                const VideoSettings &video = m_room == RoomState::Joined ? m_remoteVideo : m_localVideo;
                const int kind = video.source == static_cast<int>(VideoSource::ScreenShare) ? 2 : 0;
                report.roundTrip = 20;
                // The middle figure follows the frame rate, so a test can predict it: 25 frames
                // per second give 250.
                report.streams.push_back(StreamQuality{kind, video.framesPerSecond * 10, 800});
            }
            if (handler)
                handler(report);
            scheduleQuality(roomEpoch);
        },
        interval);
}

// Sends a report made by the caller, besides the periodic ones. The room is checked when the task
// runs, so a report posted just before leaving is dropped.
void TestBackend::deliverQuality(const QualityReport &report)
{
    post([this, report] {
        QualityHandler handler;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_room == RoomState::None)
                return;
            handler = m_roomOption.qualityHandler;
        }
        if (handler)
            handler(report);
    });
}

// Unlike a quality report, this is delivered without a room too.
void TestBackend::deliverAux(const AuxNotification &notification)
{
    post([this, notification] {
        AuxHandler handler;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            handler = m_auxHandler;
        }
        if (handler)
            handler(notification);
    });
}

// Acts out a room lost from the other side. Without a room nothing happens.
void TestBackend::disconnectRoom(int code, const std::string &text)
{
    post([this, code, text] {
        RoomDisconnectCallback callback = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_room == RoomState::None)
                return;
            // Copied first, since leaving resets the room option that holds it.
            callback = m_roomOption.onDisconnect;
            leaveRoomLocked();
        }
        // The text belongs to the task, so the pointer is good only during the call.
        if (callback)
            callback(code, text.c_str());
    });
}

// Only the callback is called; room and device state stay as they are.
void TestBackend::forceOffline()
{
    post([this] {
        ForceOfflineCallback callback;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            callback = m_forceOffline;
        }
        if (callback)
            callback();
    });
}

// The caller holds m_mutex. The new epoch makes the frame and quality tasks still queued for the
// old room return without doing anything or posting a successor.
void TestBackend::leaveRoomLocked()
{
    m_room = RoomState::None;
    m_roomOption = RoomOption{};
    ++m_roomEpoch;
}

std::string TestBackend::name() const
{
    return "test";
}

// Answered directly on the caller's thread: the scripted code is the return value and no callback
// follows.
int TestBackend::init(int appId, int accountType, int thirdValue)
{
    record("init " + std::to_string(appId) + " " + std::to_string(accountType) + " " + std::to_string(thirdValue));
    return takeAnswer(Request::Init).code;
}

// Drops queued tasks and handlers, then resets room and devices. The record, scripted answers,
// device lists, volumes and video settings outlive it.
void TestBackend::release()
{
    record("release");
    std::unique_lock<std::mutex> lock(m_mutex);
    // Raised together with clearing the queue, which lets waitUntilIdle() notice that its marker
    // is gone.
    ++m_generation;
    m_tasks.clear();
    m_localHandler = nullptr;
    m_remoteHandler = nullptr;
    m_deviceHandler = nullptr;
    m_auxHandler = nullptr;
    m_forceOffline = nullptr;
    // A task that is running may still call a handler it copied or enter the
    // room; wait for it (unless the release comes from inside that task)
    // before the room and device state are reset, so nothing it does
    // survives the release.
    if (std::this_thread::get_id() != m_workerId)
        m_idle.wait(lock, [this] { return !m_running; });
    // The task just waited for may have posted a first frame or report after the queue was
    // cleared. The new epochs, here and for the camera, end those as well.
    leaveRoomLocked();
    ++m_cameraEpoch;
    m_cameraOpen = m_micOpen = m_playerOpen = m_screenSharing = m_systemVoice = false;
}

// The folder is recorded and otherwise unused; no log is written there.
bool TestBackend::setLogPath(const std::string &folder)
{
    record("setLogPath " + folder);
    return true;
}

void TestBackend::setLocalVideoHandler(FrameHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_localHandler = std::move(handler);
}

void TestBackend::setRemoteVideoHandler(FrameHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_remoteHandler = std::move(handler);
}

void TestBackend::setDeviceOperationHandler(DeviceOperationHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceHandler = std::move(handler);
}

void TestBackend::setAuxHandler(AuxHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_auxHandler = std::move(handler);
}

void TestBackend::setForceOfflineCallback(ForceOfflineCallback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_forceOffline = callback;
}

void TestBackend::login(const std::string &userId, const std::string &, Succeeded ok, Failed failed)
{
    record("login " + userId); // the signature stays out of the record, as out of every log
    answer(Request::Login, std::move(ok), std::move(failed));
}

// Has no effect on the room, which has to be left with quitRoom().
void TestBackend::logout(Succeeded ok, Failed failed)
{
    record("logout");
    answer(Request::Logout, std::move(ok), std::move(failed));
}

void TestBackend::createRoom(const RoomOption &option, Succeeded ok, Failed failed)
{
    record("createRoom " + std::to_string(option.mode) + " " + std::to_string(option.roomId) + " " +
           std::to_string(option.authorityBits) + " " + option.controlRole);
    answer(Request::CreateRoom, std::move(ok), std::move(failed), [this, option] {
        std::uint64_t epoch;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Ends the loops of an earlier room first, so creating one while in another needs no
            // quitRoom(). The epoch is read afterwards, as leaving raises it.
            leaveRoomLocked();
            m_room = RoomState::Created;
            m_roomOption = option;
            epoch = m_roomEpoch;
        }
        // Called after the lock is given up, because it takes the same non-recursive mutex. No
        // remote frames are started for a created room.
        scheduleQuality(epoch);
    });
}

// Works like createRoom(), but the room also gets remote frames.
void TestBackend::joinRoom(const RoomOption &option, Succeeded ok, Failed failed)
{
    record("joinRoom " + std::to_string(option.mode) + " " + std::to_string(option.roomId) + " " +
           std::to_string(option.authorityBits) + " " + option.controlRole);
    answer(Request::JoinRoom, std::move(ok), std::move(failed), [this, option] {
        std::uint64_t epoch;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            leaveRoomLocked();
            m_room = RoomState::Joined;
            m_roomOption = option;
            epoch = m_roomEpoch;
        }
        // Posted as a separate task, so the caller's success callback runs before the first remote
        // frame arrives.
        scheduleRemoteFrame(epoch, 0);
        scheduleQuality(epoch);
    });
}

void TestBackend::quitRoom(Succeeded ok, Failed failed)
{
    record("quitRoom");
    // Succeeds outside a room too, and does not call the room's disconnect callback.
    answer(Request::QuitRoom, std::move(ok), std::move(failed), [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        leaveRoomLocked();
    });
}

// The role is recorded but not kept, and the room option stays unchanged.
void TestBackend::changeRole(const std::string &role, Succeeded ok, Failed failed)
{
    record("changeRole " + role);
    answer(Request::ChangeRole, std::move(ok), std::move(failed));
}

void TestBackend::startPushStream(const PushStreamOption &option, std::function<void(const PushStreamResult &)> ok,
                                  Failed failed)
{
    record("startPushStream " + std::to_string(option.streamType) + " " + std::to_string(option.encoding) + " " +
           std::to_string(option.value) + " " + (option.flag ? "1" : "0"));
    std::uint32_t room;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read at the time of the call: a room whose creation is still queued does not show yet,
        // and outside a room the default option's id is used. Room 42 gives URLs ending in 42 and
        // 42.flv.
        room = m_roomOption.roomId;
    }
    PushStreamResult result;
    result.urls = {"rtmp://127.0.0.1/live/" + std::to_string(room),
                   "http://127.0.0.1/live/" + std::to_string(room) + ".flv"};
    // answer() calls success callbacks without arguments, so the result travels inside this
    // wrapper.
    answer(
        Request::StartPushStream,
        [ok = std::move(ok), result] {
            if (ok)
                ok(result);
        },
        std::move(failed));
}

void TestBackend::stopPushStream(std::int64_t channelId, bool screen, Succeeded ok, Failed failed)
{
    record("stopPushStream " + std::to_string(channelId) + " " + (screen ? "1" : "0"));
    answer(Request::StopPushStream, std::move(ok), std::move(failed));
}

namespace {
// Appends to what the list already holds; a non-zero code leaves it untouched. The callers hold
// m_mutex, as `devices` refers to guarded state.
int fillList(int code, const std::vector<DeviceEntry> &devices, std::vector<DeviceEntry> &list)
{
    if (code == 0)
        list.insert(list.end(), devices.begin(), devices.end());
    return code;
}
} // namespace

int TestBackend::getMicList(std::vector<DeviceEntry> &list)
{
    record("getMicList");
    // Taken before the lock below, since takeAnswer() locks the same mutex. The other two lists
    // follow the same order.
    const int code = takeAnswer(Request::MicList).code;
    std::lock_guard<std::mutex> lock(m_mutex);
    return fillList(code, m_devices[Request::MicList], list);
}

int TestBackend::getPlayerList(std::vector<DeviceEntry> &list)
{
    record("getPlayerList");
    const int code = takeAnswer(Request::PlayerList).code;
    std::lock_guard<std::mutex> lock(m_mutex);
    return fillList(code, m_devices[Request::PlayerList], list);
}

int TestBackend::getCameraList(std::vector<DeviceEntry> &list)
{
    record("getCameraList");
    const int code = takeAnswer(Request::CameraList).code;
    std::lock_guard<std::mutex> lock(m_mutex);
    return fillList(code, m_devices[Request::CameraList], list);
}

// The id is recorded but not checked against the camera list.
void TestBackend::openCamera(const std::string &id)
{
    record("openCamera " + id);
    deviceOperation(Request::OpenCamera, OpenCamera, [this] {
        std::uint64_t epoch;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_cameraOpen = true;
            // Opening an open camera again ends the running frame loop, so there are never two
            // side by side.
            epoch = ++m_cameraEpoch;
        }
        // The first frame is a task of its own, so the device handler hears of the opening before
        // it.
        scheduleLocalFrame(epoch, 0);
    });
}

void TestBackend::closeCamera()
{
    record("closeCamera");
    deviceOperation(Request::CloseCamera, CloseCamera, [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cameraOpen = false;
        // A frame task still queued finds a different epoch and stops, even if the camera has been
        // opened again by then.
        ++m_cameraEpoch;
    });
}

// Sets a flag and reports the operation; no sound is produced.
void TestBackend::openMic(const std::string &id)
{
    record("openMic " + id);
    deviceOperation(Request::OpenMic, OpenMic, [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_micOpen = true;
    });
}

void TestBackend::closeMic()
{
    record("closeMic");
    deviceOperation(Request::CloseMic, CloseMic, [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_micOpen = false;
    });
}

// Takes effect at once, without the worker, a scripted answer or the device handler. The value is
// stored as given, with no range check.
int TestBackend::setMicVolume(int volume)
{
    record("setMicVolume " + std::to_string(volume));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_micVolume = volume;
    return 0;
}

int TestBackend::getMicVolume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_micVolume;
}

void TestBackend::openPlayer(const std::string &id)
{
    record("openPlayer " + id);
    deviceOperation(Request::OpenPlayer, OpenPlayer, [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_playerOpen = true;
    });
}

void TestBackend::closePlayer()
{
    record("closePlayer");
    deviceOperation(Request::ClosePlayer, ClosePlayer, [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_playerOpen = false;
    });
}

int TestBackend::setPlayerVolume(int volume)
{
    record("setPlayerVolume " + std::to_string(volume));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_playerVolume = volume;
    return 0;
}

int TestBackend::getPlayerVolume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playerVolume;
}

// The area and rate are only recorded. Sharing sets a flag and starts no frames; local frames come
// from the camera loop.
void TestBackend::openScreenShareArea(int left, int top, int right, int bottom, int frameRate)
{
    record("openScreenShareArea " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) +
           " " + std::to_string(bottom) + " " + std::to_string(frameRate));
    deviceOperation(Request::OpenScreenShare, OpenScreenShare, [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenSharing = true;
    });
}

void TestBackend::openScreenShareWindow(WindowHandle window, int frameRate)
{
    record("openScreenShareWindow " + std::to_string(window) + " " + std::to_string(frameRate));
    // Shares the queue of scripted answers with openScreenShareArea(), so an answer goes to
    // whichever of the two is called next.
    deviceOperation(Request::OpenScreenShare, OpenScreenShare, [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenSharing = true;
    });
}

// Recorded only; it returns 0 even when nothing is being shared.
int TestBackend::changeScreenShareSize(int left, int top, int right, int bottom)
{
    record("changeScreenShareSize " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) +
           " " + std::to_string(bottom));
    return 0;
}

void TestBackend::closeScreenShare()
{
    record("closeScreenShare");
    deviceOperation(Request::CloseScreenShare, CloseScreenShare, [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenSharing = false;
    });
}

// Switches the flag on the caller's thread; unlike the microphone, it reports nothing to the
// device handler.
void TestBackend::openSystemVoiceInput(const std::string &player)
{
    record("openSystemVoiceInput " + player);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_systemVoice = true;
}

int TestBackend::closeSystemVoiceInput()
{
    record("closeSystemVoiceInput");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_systemVoice = false;
    return 0;
}

int TestBackend::setSystemVoiceInputVolume(int volume)
{
    record("setSystemVoiceInputVolume " + std::to_string(volume));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_systemVoiceVolume = volume;
    return 0;
}

int TestBackend::getSystemVoiceInputVolume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_systemVoiceVolume;
}

// The two picture grades are recorded and change nothing in the painted frames.
int TestBackend::setSkinSmoothGrade(int grade)
{
    record("setSkinSmoothGrade " + std::to_string(grade));
    return 0;
}

int TestBackend::setSkinWhitenessGrade(int grade)
{
    record("setSkinWhitenessGrade " + std::to_string(grade));
    return 0;
}

// Shows what the worker has carried out so far: right after a request to open it may still be
// false, until waitUntilIdle() has returned.
bool TestBackend::isScreenSharing()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_screenSharing;
}

bool TestBackend::isCameraOpen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cameraOpen;
}

} // namespace ilive
