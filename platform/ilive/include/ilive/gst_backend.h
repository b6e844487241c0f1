#pragma once

// The backend over GStreamer ("video/backend=gstreamer"): the teacher's stream
// is played from an RTSP server and the student's microphone is published to
// it. There are no accounts and no rooms on such a server, so they map onto
// stream addresses, where "{room}" stands for the room id and "{user}" for the
// logged-in user id:
//
//   video/playUrl     the teacher's stream a student plays
//                     (default "rtsp://127.0.0.1:8554/room/{room}/teacher")
//   video/publishUrl  where the student's microphone is published
//                     (default "rtsp://127.0.0.1:8554/room/{room}/student")
//   video/micSource   "device" (the microphone openMic names) or "test" (a
//                     tone, for machines without one)
//   video/speakerSink "device" (the speaker openPlayer names) or "none"
//
// What each request becomes:
// - login, logout, role changes: answered with success (the server has no
//   accounts and no roles); login keeps the user id for "{user}";
// - joinRoom: plays <playUrl> over RTSP/TCP, decodes the video into 24-bit
//   blue-green-red frames for the remote frame handler (source camera) and the
//   audio into the speaker branch; succeeds once the stream plays (a stream
//   whose description carries no audio: once its picture plays), fails with
//   kStreamUnreachable and GStreamer's text when it cannot be opened or has
//   not started within the join deadline (40 s); leaving the room, a new join
//   or a release fail a join still waiting with kRequestOvertaken;
// - a stream that ends or fails after that is a room disconnect
//   (kStreamLost), reported once per join: when the started publish loses
//   its link to the server (below) first, that is the room's disconnect;
// - quality, once a second, one stream of kind 0: the frames decoded in the
//   last second (x 10) and the kilobits per second received (video and audio
//   payload, from the RTP sessions' RTCP counts); the loss is the share of the
//   interval's packets RTCP counts as lost (hundredths of a percent; over TCP
//   it stays 0); the round trip is that of an RTSP request on the stream's
//   connection, timed every five seconds (RTCP tells a receiver none), in
//   milliseconds rounded up, 0 until the first answer;
// - openPlayer(id) / closePlayer / volumes: the speaker branch ends in the
//   speaker with that id (empty: the system's default) while it is open and in
//   a silent sink while it is closed; the device is changed while playing,
//   between two buffers, never while the stream is being torn down (a change
//   asked for then is answered and applies to the next join); a stream without
//   sound has no speaker branch, and these requests are answered all the same;
// - openMic(id) / closeMic: choose and open, or silence, the microphone;
//   startPushStream sends it (Opus) to <publishUrl> over RTSP/TCP from the
//   device openMic named (empty: the system's default), stopPushStream stops
//   that; a push succeeds once the server has taken the stream's set-up (not
//   when the microphone starts), fails with kPublishFailed when it cannot
//   start (a server that never answers: after the sink's 5 s TCP time-out).
//   A push that started and then loses its link to the server, because its
//   connection fails or its server leaves a request unanswered for 5 s (the
//   publish's server is asked every 5 s on a connection of its own, the sink
//   itself asks it nothing), is the joined room's disconnect (kStreamLost),
//   reported as soon as it is noticed, before the publish is torn down; with
//   no room joined, and for any other fault of a started push (the
//   microphone's), the push option's onLost is called with kPublishFailed; a push
//   still waiting when it is stopped, replaced or the room is left fails
//   with kPublishFailed. A stop waits for the server at most 5 s, as
//   leaving a play does;
// - device lists: GStreamer's device providers (Audio/Source, Audio/Sink,
//   Video/Source); the names are the devices' display names, the ids stay the
//   same from run to run ("<device type>/<sound server name, device path or
//   display name>"). openMic and openPlayer also take the ids the desktop's
//   device list (`MediaDevice`) gives the sound server's devices, which are
//   what the program passes. Any other id opens the default device and says
//   so in the log;
// - creating a room, the camera, screen sharing and the system's sound input
//   have no counterpart: createRoom fails with kNotSupported, the device
//   switches report kNotSupported through the device-operation handler, the
//   setters return kNotSupported, getters 0.

#include <ilive/ilive_sdk.h>

#include <memory>

namespace ilive {

class ILIVE_EXPORT GstBackend : public Backend
{
public:
    static constexpr int kStreamUnreachable = 8001;
    static constexpr int kStreamLost = 8002;
    static constexpr int kPublishFailed = 8003;
    static constexpr int kNotSupported = 8004;
    static constexpr int kRequestOvertaken = 8005;

    GstBackend();
    ~GstBackend() override;

    // How long a join may take to start playing before it fails (tests and
    // tools; the default is 40 s). Applies to joins asked for after it.
    void setJoinDeadline(int milliseconds);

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
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ilive
