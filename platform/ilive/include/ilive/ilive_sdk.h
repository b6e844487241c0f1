#pragma once

// The live-video SDK surface that av_engine talks to: the requests it makes,
// the records it exchanges and the answers it gets back, as typed C++ instead
// of byte offsets. A backend implements it; which one runs is chosen by the
// configuration key "video/backend" the first time `GetILive()` is asked.
//
// Rules every backend keeps:
// - Answers are delivered on the backend's own threads, never inside the call
//   that asked (a host may hold a non-recursive lock while it asks).
// - Every asynchronous request calls exactly one of its two completions, and
//   in bounded time: a request that a later one (leaving the room, a new
//   join, a release) overtakes is answered with a failure then.
// - Frames, quality reports, device-operation results and disconnects arrive
//   on the backend's threads too.
// - After `release()` nothing more is called back until `init()` runs again.

#include <ilive/ilive_export.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ilive {

// A native window handle as the host hands it over (an X11 window id here).
using WindowHandle = std::uintptr_t;

enum class VideoSource : int { Camera = 1, ScreenShare = 2 };

// One video frame. `data` holds `dataSize` bytes of 24-bit pixels in the order
// blue, green, red; rows of `width` pixels, top row first, no padding. The
// record only borrows the pixels for the duration of the frame callback.
struct VideoFrame
{
    std::uint32_t tag = 1; // 0 marks an empty record that is skipped
    int width = 0;
    int height = 0;
    int source = 0;   // VideoSource
    int rotation = 0; // quarter turns clockwise, 0..3
    int dataSize = 0;
    const std::uint8_t *data = nullptr;
    std::string identifier; // the account the frame belongs to
};

// Device operations reported through the device-operation callback.
enum DeviceOperation : int {
    OpenCamera = 1,
    CloseCamera = 2,
    OpenExternalCapture = 3,
    CloseExternalCapture = 4,
    OpenMic = 5,
    CloseMic = 6,
    OpenPlayer = 7,
    ClosePlayer = 8,
    OpenScreenShare = 9,
    CloseScreenShare = 10,
    OpenSystemVoiceInput = 11,
    CloseSystemVoiceInput = 12,
};

// Stream kinds in quality reports: 0 the main (camera) stream, 2 the
// screen-share stream; others are ignored by av_engine.
struct StreamQuality
{
    int kind = 0;
    int frameRate = 0; // ten times the frames per second
    int bitRate = 0;   // kilobits per second
};

// A room's quality, reported repeatedly while in a room.
struct QualityReport
{
    std::uint16_t lossHundredths = 0; // receive loss, in hundredths of a percent unit
    int roundTrip = 0;                // milliseconds
    std::vector<StreamQuality> streams;
};

using QualityHandler = std::function<void(const QualityReport &)>;
// Called by the backend when an entered room is lost.
using RoomDisconnectCallback = void (*)(int code, const char *text);
// Called by the backend when the account was logged in elsewhere.
using ForceOfflineCallback = void (*)();

// What the host asks for when it enters or creates a room.
struct RoomOption
{
    enum Mode : int { Create = 1, Join = 2 };
    int mode = Create;
    std::uint32_t roomId = 0;
    std::uint64_t authorityBits = ~std::uint64_t(0);
    std::string controlRole;
    RoomDisconnectCallback onDisconnect = nullptr;
    QualityHandler qualityHandler; // play quality when joining, publish quality when creating
};

struct PushStreamOption
{
    enum StreamType : int { Camera = 0, Screen = 1 };
    int streamType = Camera;
    int encoding = 6;
    int value = 0; // passed through from the host
    bool flag = false;
    // Called by the backend when a push stream that started fails later (the
    // push is then over); the request itself was answered when it started. A
    // backend may report a lost link to its server as the room's disconnect
    // instead.
    std::function<void(int code, const std::string &text)> onLost;
};

// The addresses under which a pushed stream can be watched.
struct PushStreamResult
{
    std::vector<std::string> urls;
};

struct DeviceEntry
{
    std::string id;
    std::string name;
};

// The five words of the backend's auxiliary notification, in the order the
// host receives them.
struct AuxNotification
{
    int words[5] = {0, 0, 0, 0, 0};
};

using Succeeded = std::function<void()>;
using Failed = std::function<void(int code, const std::string &text)>;
using FrameHandler = std::function<void(const VideoFrame &)>;
using DeviceOperationHandler = std::function<void(int operation, int code)>;
using AuxHandler = std::function<void(const AuxNotification &)>;

class ILIVE_EXPORT Backend
{
public:
    virtual ~Backend();

    virtual std::string name() const = 0;

    // 0 on success.
    virtual int init(int appId, int accountType, int thirdValue) = 0;
    // Leaves every room, stops every device and forgets every handler.
    virtual void release() = 0;
    virtual bool setLogPath(const std::string &folder) = 0;

    virtual void setLocalVideoHandler(FrameHandler handler) = 0;
    virtual void setRemoteVideoHandler(FrameHandler handler) = 0;
    virtual void setDeviceOperationHandler(DeviceOperationHandler handler) = 0;
    virtual void setAuxHandler(AuxHandler handler) = 0;
    virtual void setForceOfflineCallback(ForceOfflineCallback callback) = 0;

    virtual void login(const std::string &userId, const std::string &signature, Succeeded ok, Failed failed) = 0;
    virtual void logout(Succeeded ok, Failed failed) = 0;
    virtual void createRoom(const RoomOption &option, Succeeded ok, Failed failed) = 0;
    virtual void joinRoom(const RoomOption &option, Succeeded ok, Failed failed) = 0;
    virtual void quitRoom(Succeeded ok, Failed failed) = 0;
    virtual void changeRole(const std::string &role, Succeeded ok, Failed failed) = 0;
    virtual void startPushStream(const PushStreamOption &option, std::function<void(const PushStreamResult &)> ok,
                                 Failed failed) = 0;
    virtual void stopPushStream(std::int64_t channelId, bool screen, Succeeded ok, Failed failed) = 0;

    // Device lists: 0 on success.
    virtual int getMicList(std::vector<DeviceEntry> &list) = 0;
    virtual int getPlayerList(std::vector<DeviceEntry> &list) = 0;
    virtual int getCameraList(std::vector<DeviceEntry> &list) = 0;

    // Device switches report through the device-operation handler.
    virtual void openCamera(const std::string &id) = 0;
    virtual void closeCamera() = 0;
    virtual void openMic(const std::string &id) = 0;
    virtual void closeMic() = 0;
    virtual int setMicVolume(int volume) = 0;
    virtual int getMicVolume() = 0;
    virtual void openPlayer(const std::string &id) = 0;
    virtual void closePlayer() = 0;
    virtual int setPlayerVolume(int volume) = 0;
    virtual int getPlayerVolume() = 0;

    virtual void openScreenShareArea(int left, int top, int right, int bottom, int frameRate) = 0;
    virtual void openScreenShareWindow(WindowHandle window, int frameRate) = 0;
    virtual int changeScreenShareSize(int left, int top, int right, int bottom) = 0;
    virtual void closeScreenShare() = 0;

    virtual void openSystemVoiceInput(const std::string &player) = 0;
    virtual int closeSystemVoiceInput() = 0;
    virtual int setSystemVoiceInputVolume(int volume) = 0;
    virtual int getSystemVoiceInputVolume() = 0;

    virtual int setSkinSmoothGrade(int grade) = 0;
    virtual int setSkinWhitenessGrade(int grade) = 0;

    // The two state queries of the publish-quality reading: is the screen
    // being shared, is the camera open.
    virtual bool isScreenSharing() = 0;
    virtual bool isCameraOpen() = 0;
};

// The process-wide backend, created on first use from "video/backend" ("test";
// an unknown name gives null and says so in the log). Obtained anew for every
// request; the object lives until the process ends or it is replaced.
ILIVE_EXPORT Backend *GetILive();

// The backend names this build knows.
ILIVE_EXPORT std::vector<std::string> backendNames();

// Puts a backend in place of the configured one (null: read the configuration
// again on the next `GetILive()`). For tests and tools.
ILIVE_EXPORT void replaceBackend(std::unique_ptr<Backend> backend);

} // namespace ilive
