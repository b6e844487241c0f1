/*
 * Exports the plain functions that turn host requests into calls on the ilive backend and bring
 * the answers back. Nearly every function first goes through ensureState, which makes the one
 * shared AVRenderState on demand and empties most of g_registry when it does. Answers travel
 * through small forwarders that look up the host's function pointer in g_registry at the moment of
 * the answer. Video frames bypass the registry and go from the backend to the render state.
 * releaseSDK stops the backend, deletes the state and clears the registry, after which the next
 * call starts afresh.
 */
#include "av_engine/av_engine.h"

#include "av_engine_state.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace {

// The host's callbacks: single words, written by the registrations and read
// by the forwarders on the SDK's threads.
struct Registry
{
    std::atomic<AVResultCallback> login{nullptr};
    std::atomic<AVResultCallback> logout{nullptr};
    std::atomic<AVForceOfflineCallback> forceOffline{nullptr};
    std::atomic<AVAuxCallback> auxiliary{nullptr};
    // From here down the entries are set by RegistAVRoomRelatedCallBack and emptied by
    // uninitAVRoomRelatedCallBack; the four above belong to RegistCallBack.
    std::atomic<AVResultCallback> createJoin{nullptr};
    std::atomic<AVResultCallback> join{nullptr};
    std::atomic<AVResultCallback> quit{nullptr};
    std::atomic<AVResultCallback> changeRole{nullptr};
    std::atomic<AVPushStartCallback> pushStart{nullptr};
    std::atomic<AVResultCallback> pushStop{nullptr};
    std::atomic<AVRoomDisconnectCallback> roomDisconnect{nullptr};
    std::atomic<AVDeviceOperationCallback> deviceOperation{nullptr};
    std::atomic<AVPublishQualityCallback> publishQuality{nullptr};
    std::atomic<AVPlayQualityCallback> playQuality{nullptr};

    // Everything but the create-join entry, which only
    // uninitAVRoomRelatedCallBack clears.
    void clearAllButCreateJoin()
    {
        // Each store is atomic, the group is not: a forwarder running at the same time may find
        // some entries empty and others still set.
        login = nullptr;
        logout = nullptr;
        forceOffline = nullptr;
        auxiliary = nullptr;
        join = nullptr;
        quit = nullptr;
        changeRole = nullptr;
        pushStart = nullptr;
        pushStop = nullptr;
        roomDisconnect = nullptr;
        deviceOperation = nullptr;
        publishQuality = nullptr;
        playQuality = nullptr;
    }
};

// Must live as long as the program, because the forwarders made by succeeded and failed keep
// references to its entries while requests are pending.
Registry g_registry;

// Guards g_state and g_presenterOverride themselves, not the calls made on the object they lead
// to. It is not recursive, so code that holds it must not call ensureState or renderState.
std::mutex g_stateMutex;
AVRenderState *g_state = nullptr;
// Kept apart from the state so that it outlasts releaseSDK: the next state made gets the same
// presenter. Null means the default one.
std::shared_ptr<FramePresenter> g_presenterOverride;

// Makes the state at most once between two calls of releaseSDK. Only the call that makes it clears
// the registry; later calls leave the callbacks alone.
AVRenderState *ensureState()
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    if (!g_state) {
        g_state = new AVRenderState(g_presenterOverride ? g_presenterOverride : makeDefaultPresenter());
        g_registry.clearAllButCreateJoin();
    }
    return g_state;
}

// Asked anew for each request instead of being cached, since ilive::replaceBackend can swap the
// backend or take it away. Callers must handle null.
ilive::Backend *sdk()
{
    return ilive::GetILive();
}

// A success forwarder calls the host with (0, null), a failure forwarder with
// the SDK's code and text; a missing host function is skipped.
ilive::Succeeded succeeded(std::atomic<AVResultCallback> &entry)
{
    // The entry is captured by reference and loaded when the answer comes, so a callback
    // registered after the request still gets it, and one cleared meanwhile does not. The single
    // load makes the test and the call use the same pointer.
    return [&entry] {
        if (AVResultCallback callback = entry.load())
            callback(0, nullptr);
    };
}

ilive::Failed failed(std::atomic<AVResultCallback> &entry)
{
    // The text handed to the host belongs to the SDK's string, so the host must copy it to keep it
    // beyond the callback.
    return [&entry](int code, const std::string &text) {
        if (AVResultCallback callback = entry.load())
            callback(code, text.c_str());
    };
}

// When several streams share a kind the last one wins. The result points into the given vector and
// is valid only as long as that is; null means no stream of the kind.
const ilive::StreamQuality *lastOfKind(const std::vector<ilive::StreamQuality> &streams, int kind)
{
    const ilive::StreamQuality *found = nullptr;
    for (const ilive::StreamQuality &stream : streams) {
        if (stream.kind == kind)
            found = &stream;
    }
    return found;
}

// Adds up the streams of kinds 0 and 2. With 15 frames and bit rate 800 for kind 0, and 10 and 500
// for kind 2, the host gets 25 and 1300. Loss arrives in hundredths: 250 becomes 2.5.
void playQualityHandler(const ilive::QualityReport &report)
{
    AVPlayQualityCallback callback = g_registry.playQuality.load();
    if (!callback)
        return;
    const ilive::StreamQuality *main = lastOfKind(report.streams, 0);
    const ilive::StreamQuality *screen = lastOfKind(report.streams, 2);
    // With neither stream, round trip and loss are given as 0 too, whatever the report says. This
    // return also guarantees that screen is not null in the else branch below.
    if (!main && !screen) {
        callback(0, 0, 0, 0.0f);
        return;
    }
    int frameRate = 0;
    int bitRate = 0;
    if (main) {
        frameRate = main->frameRate + (screen ? screen->frameRate : 0);
        bitRate = main->bitRate + (screen ? screen->bitRate : 0);
    } else {
        frameRate = screen->frameRate;
        bitRate = screen->bitRate;
    }
    callback(frameRate, bitRate, report.roundTrip, static_cast<float>(report.lossHundredths) / 100.0f);
}

// What the backend is doing picks the stream, not what the report contains. Screen sharing is
// asked first, so with sharing and camera both on only the kind 2 figures are sent, never a sum as
// in playQualityHandler. A missing stream gives zeros.
void publishQualityHandler(const ilive::QualityReport &report)
{
    AVPublishQualityCallback callback = g_registry.publishQuality.load();
    if (!callback)
        return;
    const ilive::StreamQuality *main = lastOfKind(report.streams, 0);
    const ilive::StreamQuality *screen = lastOfKind(report.streams, 2);
    ilive::Backend *backend = sdk();
    if (backend && backend->isScreenSharing())
        callback(screen ? screen->frameRate : 0, screen ? screen->bitRate : 0);
    else if (backend && backend->isCameraOpen())
        callback(main ? main->frameRate : 0, main ? main->bitRate : 0);
    else
        callback(0, 0);
}

ilive::RoomOption roomOption(ilive::RoomOption::Mode mode, int roomId)
{
    ilive::RoomOption option;
    option.roomId = static_cast<std::uint32_t>(roomId);
    // Copied when the request is made, unlike the entries the forwarders look up later: a
    // disconnect callback registered or cleared afterwards does not change this option.
    option.onDisconnect = g_registry.roomDisconnect.load();
    if (mode == ilive::RoomOption::Join) {
        option.mode = ilive::RoomOption::Join;
        option.authorityBits = 170;
        option.controlRole = "Guest";
        option.qualityHandler = playQualityHandler;
    } else {
        option.mode = ilive::RoomOption::Create;
        option.controlRole = "LiveMaster";
        option.qualityHandler = publishQualityHandler;
    }
    return option;
}

} // namespace

namespace av_engine_state {

// Never makes a state: null before the first ensureState and again after releaseSDK.
AVRenderState *renderState()
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    return g_state;
}

// Takes effect at once on an existing state and is remembered for later ones. A null presenter
// goes back to the default.
void usePresenter(std::shared_ptr<FramePresenter> presenter)
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    g_presenterOverride = presenter;
    if (g_state)
        g_state->setPresenter(presenter ? presenter : makeDefaultPresenter());
}

} // namespace av_engine_state

extern "C" {

bool setLogPath(std::string &folder)
{
    ensureState();
    // An empty folder counts as success and never reaches the backend, but the state has been made
    // by then, which is what hosts need before registering callbacks.
    if (folder.empty())
        return true;
    ilive::Backend *backend = sdk();
    return backend && backend->setLogPath(folder);
}

bool initSDK(int appId, int accountType, int thirdValue)
{
    AVRenderState *state = ensureState();
    ilive::Backend *backend = sdk();
    if (!backend)
        return false;
    // Handlers are set before init so that they are in place for whatever it starts. The frame
    // handlers hold the state pointer instead of calling renderState(): releaseSDK holds
    // g_stateMutex while the backend winds down, and a handler waiting for that mutex could block
    // it. The pointer stays valid because the state is deleted only after the backend's release().
    backend->setLocalVideoHandler([state](const ilive::VideoFrame &frame) { state->localFrame(frame); });
    backend->setRemoteVideoHandler([state](const ilive::VideoFrame &frame) { state->remoteFrame(frame); });
    backend->setDeviceOperationHandler([](int operation, int code) {
        if (AVDeviceOperationCallback callback = g_registry.deviceOperation.load())
            callback(operation, code);
    });
    backend->setAuxHandler([](const ilive::AuxNotification &notification) {
        if (AVAuxCallback callback = g_registry.auxiliary.load())
            callback(notification.words[0], notification.words[1], notification.words[2], notification.words[3],
                     notification.words[4]);
    });
    return backend->init(appId, accountType, thirdValue) == 0;
}

bool RegistCallBack(AVResultCallback login, AVResultCallback logout, AVForceOfflineCallback forceOffline,
                    AVAuxCallback auxiliary)
{
    // All or nothing: one null pointer and no entry is changed.
    if (!login || !logout || !forceOffline || !auxiliary)
        return false;
    g_registry.login = login;
    g_registry.logout = logout;
    g_registry.forceOffline = forceOffline;
    // A state made only now clears what was just stored: hosts call
    // setLogPath or initSDK first.
    ensureState();
    // Stored after ensureState, so this entry survives even when the state is made by this very
    // call. The backend likewise gets forceOffline from the parameter, not from the registry.
    g_registry.auxiliary = auxiliary;
    if (ilive::Backend *backend = sdk())
        backend->setForceOfflineCallback(forceOffline);
    return true;
}

bool RegistAVRoomRelatedCallBack(AVResultCallback createJoin, AVResultCallback join, AVResultCallback quit,
                                 AVResultCallback changeRoleCb, AVPushStartCallback pushStart,
                                 AVResultCallback pushStop, AVRoomDisconnectCallback roomDisconnect,
                                 AVDeviceOperationCallback deviceOperation, AVPublishQualityCallback publishQuality,
                                 AVPlayQualityCallback playQuality)
{
    // createJoin is left out of the check: it may be null, and the answers to createChannel are
    // then dropped. As ensureState is not called here, a state made after this registration clears
    // all these entries except createJoin.
    if (!join || !quit || !changeRoleCb || !pushStart || !pushStop || !roomDisconnect || !deviceOperation ||
        !publishQuality || !playQuality)
        return false;
    g_registry.createJoin = createJoin;
    g_registry.join = join;
    g_registry.quit = quit;
    g_registry.changeRole = changeRoleCb;
    g_registry.pushStart = pushStart;
    g_registry.pushStop = pushStop;
    g_registry.roomDisconnect = roomDisconnect;
    g_registry.deviceOperation = deviceOperation;
    g_registry.publishQuality = publishQuality;
    g_registry.playQuality = playQuality;
    return true;
}

// Leaves login, logout, forceOffline and auxiliary in place. The handlers stay installed in the
// backend; they find null entries and skip the host.
void uninitAVRoomRelatedCallBack()
{
    g_registry.createJoin = nullptr;
    g_registry.join = nullptr;
    g_registry.quit = nullptr;
    g_registry.changeRole = nullptr;
    g_registry.pushStart = nullptr;
    g_registry.pushStop = nullptr;
    g_registry.roomDisconnect = nullptr;
    g_registry.deviceOperation = nullptr;
    g_registry.publishQuality = nullptr;
    g_registry.playQuality = nullptr;
}

// Mode 1 logs in and mode 0 logs out; a null or other mode gives false. True says only that the
// request was accepted, the outcome comes through the login or logout callback.
bool logio(const int *mode, std::uint64_t userId, const char *signature)
{
    ensureState();
    if (!mode || (*mode != 0 && *mode != 1))
        return false;
    ilive::Backend *backend = sdk();
    if (!backend)
        return true; // the request was made; there is no SDK to answer it
    if (*mode == 1) {
        // A signed 64-bit number takes at most 20 characters with its sign, so 30 leaves room for
        // the terminator.
        char text[30];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(userId));
        backend->login(
            text, signature ? signature : "",
            [] {
                std::fputs("access OniLiveLoginSuccess", stdout);
                if (AVResultCallback callback = g_registry.login.load())
                    callback(0, nullptr);
            },
            [](int code, const std::string &message) {
                std::fputs("access OniLiveLoginError", stdout);
                if (AVResultCallback callback = g_registry.login.load())
                    callback(code, message.c_str());
            });
    } else {
        backend->logout(succeeded(g_registry.logout), failed(g_registry.logout));
    }
    return true;
}

void loginChannel(const int *roomId)
{
    ensureState();
    ilive::Backend *backend = sdk();
    // Without a room number or a backend no request is made, and the host hears nothing through
    // its callbacks.
    if (!roomId || !backend)
        return;
    backend->joinRoom(roomOption(ilive::RoomOption::Join, *roomId), succeeded(g_registry.join),
                      failed(g_registry.join));
}

void createChannel(const int *roomId)
{
    ensureState();
    ilive::Backend *backend = sdk();
    if (!roomId || !backend)
        return;
    // The answer goes to the createJoin entry, not to join, which serves loginChannel alone.
    backend->createRoom(roomOption(ilive::RoomOption::Create, *roomId), succeeded(g_registry.createJoin),
                        failed(g_registry.createJoin));
}

void logoutChannel()
{
    ensureState();
    if (ilive::Backend *backend = sdk())
        backend->quitRoom(succeeded(g_registry.quit), failed(g_registry.quit));
}

void changeRole(std::string &role)
{
    ensureState();
    if (ilive::Backend *backend = sdk())
        backend->changeRole(role, succeeded(g_registry.changeRole), failed(g_registry.changeRole));
}

// Makes no SDK request: it only names the windows for remote frames, which the handler set by
// initSDK passes to the state. The 0 returned says nothing about video arriving.
int startPlay(AVWindowHandle screenWindow, AVWindowHandle cameraWindow)
{
    ensureState()->setRemoteWindows(screenWindow, cameraWindow);
    return 0;
}

int stopPlay()
{
    ensureState()->clearForStop();
    return 0;
}

void startPushStream(int kind, int value, bool flag)
{
    ensureState();
    ilive::PushStreamOption option;
    // Kind 1 pushes the camera, 2 and 3 the screen. Other kinds return without any callback.
    if (kind == 1)
        option.streamType = ilive::PushStreamOption::Camera;
    else if (kind == 2 || kind == 3)
        option.streamType = ilive::PushStreamOption::Screen;
    else
        return;
    ilive::Backend *backend = sdk();
    if (!backend)
        return;
    option.encoding = 6;
    option.value = value;
    option.flag = flag;
    const auto pushFailed = [](int code, const std::string &text) {
        // The host gets a pointer to an empty map on failure, never a null one. The map lives on
        // the stack, so its content must be copied during the callback.
        std::map<int, std::string> urls;
        if (AVPushStartCallback callback = g_registry.pushStart.load())
            callback(code, text.c_str(), &urls);
    };
    // A push that fails after it started reaches the host as a failed push
    // does (a lost link comes as the room's disconnect).
    option.onLost = pushFailed;
    backend->startPushStream(
        option,
        [](const ilive::PushStreamResult &result) {
            // Every address is inserted under key 1, and insert keeps an existing key: addresses
            // "a" and "b" give the host {1: "a"}. An empty list gives an empty map, still with
            // code 0.
            std::map<int, std::string> urls;
            for (const std::string &url : result.urls)
                urls.insert({1, url}); // the first address stays
            if (AVPushStartCallback callback = g_registry.pushStart.load())
                callback(0, nullptr, &urls);
        },
        pushFailed);
}

void stopPushStream(std::int64_t channelId, int kind)
{
    ensureState();
    // Left unset here because each path that reaches the backend assigns it; the kinds map as in
    // startPushStream.
    bool screen;
    if (kind == 1)
        screen = false;
    else if (kind == 2 || kind == 3)
        screen = true;
    else
        return;
    if (ilive::Backend *backend = sdk())
        backend->stopPushStream(channelId, screen, succeeded(g_registry.pushStop), failed(g_registry.pushStop));
}

void openMic(std::string deviceId)
{
    ensureState();
    if (ilive::Backend *backend = sdk())
        backend->openMic(deviceId);
}

void closeMic()
{
    ensureState();
    if (ilive::Backend *backend = sdk())
        backend->closeMic();
}

void openPlayer(std::string deviceId)
{
    ensureState();
    if (ilive::Backend *backend = sdk())
        backend->openPlayer(deviceId);
}

void closePlayer()
{
    ensureState();
    if (ilive::Backend *backend = sdk())
        backend->closePlayer();
}

// Setters give -1 when there is no backend and otherwise pass on its result. The volume is not
// range-checked here.
int setMicVolume(int volume)
{
    ensureState();
    ilive::Backend *backend = sdk();
    return backend ? backend->setMicVolume(volume) : -1;
}

int setPlayerVolume(int volume)
{
    ensureState();
    ilive::Backend *backend = sdk();
    return backend ? backend->setPlayerVolume(volume) : -1;
}

// With no backend the answer is 0, which looks the same as a volume of 0.
int getMicVolume()
{
    ensureState();
    ilive::Backend *backend = sdk();
    return backend ? backend->getMicVolume() : 0;
}

int getPlayerVolume()
{
    ensureState();
    ilive::Backend *backend = sdk();
    return backend ? backend->getPlayerVolume() : 0;
}

int getDeviceList(const int *type, std::vector<AVDeviceItem> *list)
{
    ensureState();
    if (!list)
        return 0;
    // Emptied before the type is checked, so the caller never keeps old entries: a null or unknown
    // type gives 0 and an empty list, a missing backend -1 and an empty list.
    list->clear();
    if (!type || *type < 1 || *type > 3)
        return 0;
    ilive::Backend *backend = sdk();
    if (!backend)
        return -1;
    std::vector<ilive::DeviceEntry> entries;
    int code;
    if (*type == 1)
        code = backend->getMicList(entries);
    else if (*type == 2)
        code = backend->getPlayerList(entries);
    else
        code = backend->getCameraList(entries);
    // Entries are copied whatever the code is, so the caller must look at the returned code as
    // well as the list.
    for (const ilive::DeviceEntry &entry : entries)
        list->push_back(AVDeviceItem{entry.id, entry.name});
    return code;
}

void startPublish(const int *kind, const AVPublishOption *option)
{
    AVRenderState *state = ensureState();
    ilive::Backend *backend = sdk();
    if (!kind || !option || !backend)
        return;
    int frameRate = option->frameRate;
    switch (*kind) {
    case 1:
        // The preview slot is set before the camera opens, so the first local frames already have
        // their window.
        state->setSlot(AVRenderState::LocalCameraPreview, option->cameraPreview);
        backend->openCamera(option->cameraId);
        break;
    case 2:
        state->setSlot(AVRenderState::LocalScreenPreview, option->screenPreview);
        backend->openScreenShareWindow(option->shareWindow, frameRate);
        break;
    case 3:
        state->setSlot(AVRenderState::LocalScreenPreview, option->screenPreview);
        backend->openScreenShareArea(option->left, option->top, option->right, option->bottom, frameRate);
        break;
    case 4:
        // Kind 4 combines area sharing with the camera but sets no preview slot; cameraPreview and
        // screenPreview are not read for it.
        backend->openScreenShareArea(option->left, option->top, option->right, option->bottom, frameRate);
        backend->openCamera(option->cameraId);
        break;
    default:
        break;
    }
}

void stopPublish(const int *kind)
{
    AVRenderState *state = ensureState();
    ilive::Backend *backend = sdk();
    if (!kind || !backend)
        return;
    switch (*kind) {
    case 1:
        state->clearSlot(AVRenderState::LocalCameraPreview);
        backend->closeCamera();
        break;
    case 2:
    case 3:
        backend->closeScreenShare();
        state->clearSlot(AVRenderState::LocalScreenPreview);
        break;
    case 4:
        // Mirrors startPublish: kind 4 set no preview slot, so none is cleared, while kinds 1 to 3
        // clear theirs.
        backend->closeCamera();
        backend->closeScreenShare();
        break;
    default:
        break;
    }
}

int changeScreenShareSize(int *left, int *top, int *right, int *bottom)
{
    ensureState();
    ilive::Backend *backend = sdk();
    // All four edges are needed; if one is null the backend is not asked and the share keeps its
    // size.
    if (!backend || !left || !top || !right || !bottom)
        return -1;
    return backend->changeScreenShareSize(*left, *top, *right, *bottom);
}

void openSystemVoiceInput()
{
    ensureState();
    if (ilive::Backend *backend = sdk())
        backend->openSystemVoiceInput(std::string());
}

int closeSystemVoiceInput()
{
    ensureState();
    ilive::Backend *backend = sdk();
    return backend ? backend->closeSystemVoiceInput() : -1;
}

int setSystemVoiceInputVolume(int volume)
{
    ensureState();
    ilive::Backend *backend = sdk();
    return backend ? backend->setSystemVoiceInputVolume(volume) : -1;
}

int getSystemVoiceInputVolume()
{
    ensureState();
    ilive::Backend *backend = sdk();
    return backend ? backend->getSystemVoiceInputVolume() : 0;
}

// The grade goes to the backend as given; -1 is returned here only when there is none.
int setSkinSmoothGrade(int grade)
{
    ensureState();
    ilive::Backend *backend = sdk();
    return backend ? backend->setSkinSmoothGrade(grade) : -1;
}

int setSkinWhitenessGrade(int grade)
{
    ensureState();
    ilive::Backend *backend = sdk();
    return backend ? backend->setSkinWhitenessGrade(grade) : -1;
}

int releaseSDK()
{
    // Held to the end so that no other thread can make a new state halfway through. A host
    // callback that runs during this time must not call an exported function that goes through
    // ensureState.
    std::lock_guard<std::mutex> lock(g_stateMutex);
    if (g_state) {
        // The backend stops calling back (and waits for a call under way)
        // before the state its frame handlers point at goes.
        if (ilive::Backend *backend = sdk())
            backend->release();
        delete g_state;
        g_state = nullptr;
    }
    // Done even when there was no state, so a repeated call is harmless and still returns 1.
    // Coming after the backend's release, it lets answers given during that step still find their
    // callbacks.
    g_registry.clearAllButCreateJoin();
    return 1;
}

} // extern "C"
