#pragma once

// The in-process test backend: it answers every request on its own worker
// thread (never inside the call), can be told which code and text each kind of
// request answers next, records the requests it got, and produces synthetic
// video (a moving test picture), quality reports, device lists and
// disconnects. Chosen with "video/backend=test".

#include <ilive/ilive_sdk.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ilive {

class ILIVE_EXPORT TestBackend : public Backend
{
public:
    enum class Request {
        Init,
        Login,
        Logout,
        CreateRoom,
        JoinRoom,
        QuitRoom,
        ChangeRole,
        StartPushStream,
        StopPushStream,
        OpenCamera,
        CloseCamera,
        OpenMic,
        CloseMic,
        OpenPlayer,
        ClosePlayer,
        MicList,
        PlayerList,
        CameraList,
        OpenScreenShare,
        CloseScreenShare,
    };

    struct VideoSettings
    {
        int width = 1280;
        int height = 720;
        int framesPerSecond = 15;
        int source = static_cast<int>(VideoSource::Camera);
        int rotation = 0;
    };

    TestBackend();
    ~TestBackend() override;

    // --- scripting, callable from any thread ---

    // The next request of that kind answers with this code and text (queued
    // per kind; without a scripted answer a request succeeds).
    void scriptAnswer(Request request, int code, const std::string &text = std::string());
    // Requests received so far, one line each ("login 10086", "changeRole
    // LiveGuest", ...), in order.
    std::vector<std::string> requests() const;
    void clearRequests();
    // Blocks until every task that is already due has run on the worker.
    void waitUntilIdle();
    // Calls `work` on the worker thread, as the backend's own answers are.
    void runOnWorker(std::function<void()> work);

    // Remote video produced while in a joined room, local camera video while
    // the camera is open. A rate of 0 produces no frames.
    void setRemoteVideo(const VideoSettings &settings);
    void setLocalVideo(const VideoSettings &settings);
    // Quality reports every `intervalMs` while in a room; 0 switches them off.
    void setQualityInterval(int intervalMs);
    void setDevices(Request list, const std::vector<DeviceEntry> &devices);

    // Delivered on the worker thread, as the backend's own notifications are.
    void deliverQuality(const QualityReport &report);
    void deliverAux(const AuxNotification &notification);
    void disconnectRoom(int code, const std::string &text);
    void forceOffline();

    bool inRoom() const;
    bool micOpen() const;
    bool playerOpen() const;
    std::uint64_t remoteFramesProduced() const;

    // Fills `pixels` (width × height × 3 bytes, blue-green-red) with the test
    // picture for frame number `frame`: colour bars, a moving square and a
    // band whose position follows the frame number.
    static void paintTestPicture(std::vector<std::uint8_t> &pixels, int width, int height, std::uint64_t frame);

    // --- Backend ---
    std::string name() const override;
    int init(int appId, int accountType, int thirdValue) override;
    void release() override;
    bool setLogPath(const std::string &folder) override;
    void setLocalVideoHandler(FrameHandler handler) override;
    void setRemoteVideoHandler(FrameHandler handler) override;
    void setDeviceOperationHandler(DeviceOperationHandler handler) override;
    void setAuxHandler(AuxHandler handler) override;
    void setForceOfflineCallback(ForceOfflineCallback callback) override;
    void login(const std::string &userId, const std::string &signature, Succeeded ok, Failed failed) override;
    void logout(Succeeded ok, Failed failed) override;
    void createRoom(const RoomOption &option, Succeeded ok, Failed failed) override;
    void joinRoom(const RoomOption &option, Succeeded ok, Failed failed) override;
    void quitRoom(Succeeded ok, Failed failed) override;
    void changeRole(const std::string &role, Succeeded ok, Failed failed) override;
    void startPushStream(const PushStreamOption &option, std::function<void(const PushStreamResult &)> ok,
                         Failed failed) override;
    void stopPushStream(std::int64_t channelId, bool screen, Succeeded ok, Failed failed) override;
    int getMicList(std::vector<DeviceEntry> &list) override;
    int getPlayerList(std::vector<DeviceEntry> &list) override;
    int getCameraList(std::vector<DeviceEntry> &list) override;
    void openCamera(const std::string &id) override;
    void closeCamera() override;
    void openMic(const std::string &id) override;
    void closeMic() override;
    int setMicVolume(int volume) override;
    int getMicVolume() override;
    void openPlayer(const std::string &id) override;
    void closePlayer() override;
    int setPlayerVolume(int volume) override;
    int getPlayerVolume() override;
    void openScreenShareArea(int left, int top, int right, int bottom, int frameRate) override;
    void openScreenShareWindow(WindowHandle window, int frameRate) override;
    int changeScreenShareSize(int left, int top, int right, int bottom) override;
    void closeScreenShare() override;
    void openSystemVoiceInput(const std::string &player) override;
    int closeSystemVoiceInput() override;
    int setSystemVoiceInputVolume(int volume) override;
    int getSystemVoiceInputVolume() override;
    int setSkinSmoothGrade(int grade) override;
    int setSkinWhitenessGrade(int grade) override;
    bool isScreenSharing() override;
    bool isCameraOpen() override;

private:
    struct Task
    {
        std::chrono::steady_clock::time_point due;
        std::uint64_t sequence;
        std::uint64_t generation;
        std::function<void()> work;
    };
    struct Answer
    {
        int code = 0;
        std::string text;
    };
    enum class RoomState { None, Joined, Created };

    void post(std::function<void()> work, int delayMs = 0);
    void record(const std::string &line);
    Answer takeAnswer(Request request);
    void answer(Request request, Succeeded ok, Failed failed, std::function<void()> onSuccess = {});
    void deviceOperation(Request request, int operation, std::function<void()> onSuccess);
    void scheduleRemoteFrame(std::uint64_t roomEpoch, std::uint64_t frame);
    void scheduleLocalFrame(std::uint64_t cameraEpoch, std::uint64_t frame);
    void scheduleQuality(std::uint64_t roomEpoch);
    void produceFrame(const VideoSettings &settings, std::uint64_t frame, bool remote);
    void leaveRoomLocked();
    void workerLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<Task> m_tasks; // a heap ordered by (due, sequence)
    std::uint64_t m_sequence = 0;
    std::uint64_t m_generation = 0;
    bool m_running = false; // a task is being run
    bool m_stop = false;
    std::thread::id m_workerId;

    std::map<Request, std::deque<Answer>> m_answers;
    std::vector<std::string> m_requests;
    std::map<Request, std::vector<DeviceEntry>> m_devices;

    FrameHandler m_localHandler;
    FrameHandler m_remoteHandler;
    DeviceOperationHandler m_deviceHandler;
    AuxHandler m_auxHandler;
    ForceOfflineCallback m_forceOffline = nullptr;

    VideoSettings m_remoteVideo;
    VideoSettings m_localVideo;
    int m_qualityIntervalMs = 1000;
    RoomState m_room = RoomState::None;
    RoomOption m_roomOption;
    std::uint64_t m_roomEpoch = 0;
    std::uint64_t m_cameraEpoch = 0;
    std::uint64_t m_remoteFrames = 0;
    bool m_cameraOpen = false;
    bool m_micOpen = false;
    bool m_playerOpen = false;
    bool m_screenSharing = false;
    bool m_systemVoice = false;
    int m_micVolume = 100;
    int m_playerVolume = 100;
    int m_systemVoiceVolume = 100;
    std::vector<std::uint8_t> m_remotePixels; // reused for every produced frame
    std::vector<std::uint8_t> m_localPixels;

    std::thread m_worker; // last: starts after every member exists
};

} // namespace ilive
