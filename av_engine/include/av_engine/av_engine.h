#pragma once

// The plain exported functions over the live-video SDK layer. A host (the
// media driver) calls setLogPath or initSDK first, then registers its
// callbacks, then makes requests; the answers come back through the
// registered function pointers on the SDK's threads. Video frames never reach
// the host: they are drawn straight into the native windows the host names.

#include <av_engine/av_engine_export.h>

#include <ilive/ilive_sdk.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A native window handle (an X11 window id, as QWidget::winId() gives it).
using AVWindowHandle = ilive::WindowHandle;

struct AVDeviceItem
{
    std::string deviceId;
    std::string deviceName;
};

// Read by startPublish; the host owns it.
struct AVPublishOption
{
    std::string cameraId;                         // kinds 1 and 4
    AVWindowHandle shareWindow = 0;               // kind 2
    int left = 0, top = 0, right = 0, bottom = 0; // share area, kinds 3 and 4
    int frameRate = 0;                            // kinds 2, 3 and 4
    AVWindowHandle cameraPreview = 0;             // kind 1; 0 leaves the slot as it is
    AVWindowHandle screenPreview = 0;             // kinds 2 and 3; 0 leaves the slot as it is
};

// Host callbacks. A code of 0 means success and comes with a null text.
typedef void (*AVResultCallback)(int code, const char *text);
typedef void (*AVAuxCallback)(int, int, int, int, int);
typedef void (*AVPushStartCallback)(int code, const char *text, std::map<int, std::string> *urls);
typedef void (*AVDeviceOperationCallback)(int operation, int code);
typedef void (*AVPublishQualityCallback)(int frameRate, int bitRate);
typedef void (*AVPlayQualityCallback)(int frameRate, int bitRate, int roundTrip, float lossRate);
typedef ilive::ForceOfflineCallback AVForceOfflineCallback;
typedef ilive::RoomDisconnectCallback AVRoomDisconnectCallback;

extern "C" {

AV_ENGINE_EXPORT bool setLogPath(std::string &folder);
AV_ENGINE_EXPORT bool initSDK(int appId, int accountType, int thirdValue);
AV_ENGINE_EXPORT bool RegistCallBack(AVResultCallback login, AVResultCallback logout,
                                     AVForceOfflineCallback forceOffline, AVAuxCallback auxiliary);
AV_ENGINE_EXPORT bool
RegistAVRoomRelatedCallBack(AVResultCallback createJoin, AVResultCallback join, AVResultCallback quit,
                            AVResultCallback changeRoleCb, AVPushStartCallback pushStart, AVResultCallback pushStop,
                            AVRoomDisconnectCallback roomDisconnect, AVDeviceOperationCallback deviceOperation,
                            AVPublishQualityCallback publishQuality, AVPlayQualityCallback playQuality);
AV_ENGINE_EXPORT void uninitAVRoomRelatedCallBack();
AV_ENGINE_EXPORT bool logio(const int *mode, std::uint64_t userId, const char *signature);
AV_ENGINE_EXPORT void loginChannel(const int *roomId);
AV_ENGINE_EXPORT void createChannel(const int *roomId);
AV_ENGINE_EXPORT void logoutChannel();
AV_ENGINE_EXPORT void changeRole(std::string &role);
AV_ENGINE_EXPORT int startPlay(AVWindowHandle screenWindow, AVWindowHandle cameraWindow);
AV_ENGINE_EXPORT int stopPlay();
AV_ENGINE_EXPORT void startPushStream(int kind, int value, bool flag);
AV_ENGINE_EXPORT void stopPushStream(std::int64_t channelId, int kind);
AV_ENGINE_EXPORT void openMic(std::string deviceId);
AV_ENGINE_EXPORT void closeMic();
AV_ENGINE_EXPORT void openPlayer(std::string deviceId);
AV_ENGINE_EXPORT void closePlayer();
AV_ENGINE_EXPORT int setMicVolume(int volume);
AV_ENGINE_EXPORT int setPlayerVolume(int volume);
AV_ENGINE_EXPORT int getMicVolume();
AV_ENGINE_EXPORT int getPlayerVolume();
AV_ENGINE_EXPORT int getDeviceList(const int *type, std::vector<AVDeviceItem> *list);
AV_ENGINE_EXPORT void startPublish(const int *kind, const AVPublishOption *option);
AV_ENGINE_EXPORT void stopPublish(const int *kind);
AV_ENGINE_EXPORT int changeScreenShareSize(int *left, int *top, int *right, int *bottom);
AV_ENGINE_EXPORT void openSystemVoiceInput();
AV_ENGINE_EXPORT int closeSystemVoiceInput();
AV_ENGINE_EXPORT int setSystemVoiceInputVolume(int volume);
AV_ENGINE_EXPORT int getSystemVoiceInputVolume();
AV_ENGINE_EXPORT int setSkinSmoothGrade(int grade);
AV_ENGINE_EXPORT int setSkinWhitenessGrade(int grade);
AV_ENGINE_EXPORT int releaseSDK();

} // extern "C"
