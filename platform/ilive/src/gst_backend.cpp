#include "ilive/gst_backend.h"

#include <core_kit/client_config.h>
#include <journal_core/journal_core.h>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace ilive {

namespace {

std::string configValue(const char *key, const char *fallback)
{
    const QString value = ClientConfig::instance().value(QString::fromLatin1(key)).trimmed();
    return value.isEmpty() ? std::string(fallback) : value.toStdString();
}

// The address for a room: "{room}" replaced by the room's number. Only rtsp
// addresses are used.
std::string streamAddress(const std::string &pattern, std::uint32_t room)
{
    std::string address = pattern;
    const std::string mark = "{room}";
    for (size_t at = address.find(mark); at != std::string::npos; at = address.find(mark))
        address.replace(at, mark.size(), std::to_string(room));
    return address.rfind("rtsp://", 0) == 0 ? address : std::string();
}

std::string errorText(GstMessage *message)
{
    GError *error = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    std::string text = error ? error->message : "stream error";
    if (error)
        g_error_free(error);
    g_free(debug);
    return text;
}

} // namespace

struct GstBackend::Private
{
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    std::thread loopThread;

    std::mutex mutex; // guards the handlers and the flags read by other threads
    FrameHandler remoteHandler;
    DeviceOperationHandler deviceHandler;
    std::string playPattern;
    std::string publishPattern;
    bool testMicrophone = false;
    bool speakerDevice = true;
    int micVolume = 100;
    int playerVolume = 100;
    bool speakerOn = false;
    bool micOpen = false;

    // Owned by the loop thread.
    GstElement *play = nullptr;
    GstElement *publish = nullptr;
    guint playWatch = 0;
    guint publishWatch = 0;
    GSource *qualityTimer = nullptr;
    RoomOption room;
    bool joined = false;
    Succeeded joinOk;
    Failed joinFailed;
    std::function<void(const PushStreamResult &)> pushOk;
    Failed pushFailed;
    std::string publishAddress;
    std::atomic<int> framesThisSecond{0};
    std::vector<std::uint8_t> packed; // frame rows without padding (streaming thread only)

    // Runs `work` on the loop thread, later, never inside the caller.
    void post(std::function<void()> work)
    {
        auto *owned = new std::function<void()>(std::move(work));
        GSource *source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()> *>(data))();
                return G_SOURCE_REMOVE;
            },
            owned, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
        g_source_attach(source, context);
        g_source_unref(source);
    }

    void runAndWait(std::function<void()> work)
    {
        if (std::this_thread::get_id() == loopThread.get_id()) {
            work();
            return;
        }
        std::mutex doneMutex;
        std::condition_variable done;
        bool finished = false;
        post([&] {
            work();
            std::lock_guard<std::mutex> lock(doneMutex);
            finished = true;
            done.notify_all();
        });
        std::unique_lock<std::mutex> lock(doneMutex);
        done.wait(lock, [&] { return finished; });
    }

    void deviceOperation(int operation, int code)
    {
        DeviceOperationHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            handler = deviceHandler;
        }
        if (handler)
            handler(operation, code);
    }

    void applySpeaker()
    {
        if (!play)
            return;
        if (GstElement *volume = gst_bin_get_by_name(GST_BIN(play), "speaker")) {
            std::lock_guard<std::mutex> lock(mutex);
            g_object_set(volume, "mute", speakerOn ? FALSE : TRUE, "volume", playerVolume / 100.0, nullptr);
            gst_object_unref(volume);
        }
    }

    void applyMicVolume()
    {
        if (!publish)
            return;
        if (GstElement *volume = gst_bin_get_by_name(GST_BIN(publish), "mic")) {
            std::lock_guard<std::mutex> lock(mutex);
            g_object_set(volume, "volume", micVolume / 100.0, nullptr);
            gst_object_unref(volume);
        }
    }

    static GstFlowReturn newSample(GstAppSink *sink, gpointer data)
    {
        auto *self = static_cast<Private *>(data);
        GstSample *sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        GstVideoInfo info;
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) && buffer &&
            gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const int width = GST_VIDEO_INFO_WIDTH(&info);
            const int height = GST_VIDEO_INFO_HEIGHT(&info);
            const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
            const size_t row = size_t(width) * 3;
            const std::uint8_t *pixels = map.data;
            if (size_t(stride) != row) { // rows padded to 4 bytes: pack them
                self->packed.resize(row * height);
                for (int y = 0; y < height && size_t(y) * stride + row <= map.size; ++y)
                    std::memcpy(self->packed.data() + y * row, map.data + size_t(y) * stride, row);
                pixels = self->packed.data();
            }
            if (row * height <= map.size || pixels == self->packed.data()) {
                VideoFrame frame;
                frame.width = width;
                frame.height = height;
                frame.source = static_cast<int>(VideoSource::Camera);
                frame.dataSize = static_cast<int>(row * height);
                frame.data = pixels;
                frame.identifier = "teacher";
                FrameHandler handler;
                {
                    std::lock_guard<std::mutex> lock(self->mutex);
                    handler = self->remoteHandler;
                }
                ++self->framesThisSecond;
                if (handler)
                    handler(frame);
            }
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    void stopQuality()
    {
        if (qualityTimer) {
            g_source_destroy(qualityTimer);
            g_source_unref(qualityTimer);
            qualityTimer = nullptr;
        }
    }

    void startQuality()
    {
        stopQuality();
        framesThisSecond = 0;
        qualityTimer = g_timeout_source_new(1000);
        g_source_set_callback(
            qualityTimer,
            [](gpointer data) -> gboolean {
                auto *self = static_cast<Private *>(data);
                QualityReport report;
                report.streams.push_back(StreamQuality{0, self->framesThisSecond.exchange(0) * 10, 0});
                if (self->room.qualityHandler)
                    self->room.qualityHandler(report);
                return G_SOURCE_CONTINUE;
            },
            this, nullptr);
        g_source_attach(qualityTimer, context);
    }

    void stopPlay()
    {
        stopQuality();
        joined = false;
        if (play) {
            gst_element_set_state(play, GST_STATE_NULL);
            if (playWatch)
                g_source_remove_by_id_in(playWatch);
            gst_object_unref(play);
            play = nullptr;
            playWatch = 0;
        }
    }

    void g_source_remove_by_id_in(guint id)
    {
        if (GSource *source = g_main_context_find_source_by_id(context, id))
            g_source_destroy(source);
    }

    void stopPublish()
    {
        if (publish) {
            gst_element_set_state(publish, GST_STATE_NULL);
            if (publishWatch)
                g_source_remove_by_id_in(publishWatch);
            gst_object_unref(publish);
            publish = nullptr;
            publishWatch = 0;
        }
    }

    guint watch(GstElement *pipeline, GstBusFunc function)
    {
        GstBus *bus = gst_element_get_bus(pipeline);
        GSource *source = gst_bus_create_watch(bus);
        g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(function)), this,
                              nullptr);
        const guint id = g_source_attach(source, context);
        g_source_unref(source);
        gst_object_unref(bus);
        return id;
    }

    static gboolean playMessage(GstBus *, GstMessage *message, gpointer data)
    {
        auto *self = static_cast<Private *>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_STATE_CHANGED: {
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(self->play) || self->joined)
                break;
            GstState old, now, pending;
            gst_message_parse_state_changed(message, &old, &now, &pending);
            if (now == GST_STATE_PLAYING) {
                self->joined = true;
                self->startQuality();
                Succeeded ok = std::move(self->joinOk);
                self->joinFailed = nullptr;
                if (ok)
                    ok();
            }
            break;
        }
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_EOS: {
            const std::string text =
                GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS ? "the stream ended" : errorText(message);
            const bool wasJoined = self->joined;
            RoomDisconnectCallback lost = self->room.onDisconnect;
            Failed failed = std::move(self->joinFailed);
            self->joinOk = nullptr;
            JLOG_WARN("ilive gstreamer: play stream: {}", text);
            self->stopPlay(); // removes this watch
            if (wasJoined) {
                if (lost)
                    lost(kStreamLost, text.c_str());
            } else if (failed) {
                failed(kStreamUnreachable, text);
            }
            return G_SOURCE_REMOVE;
        }
        default:
            break;
        }
        return G_SOURCE_CONTINUE;
    }

    static gboolean publishMessage(GstBus *, GstMessage *message, gpointer data)
    {
        auto *self = static_cast<Private *>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE:
            // The sink has announced the stream and prerolled: now send it.
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(self->publish))
                gst_element_set_state(self->publish, GST_STATE_PLAYING);
            break;
        case GST_MESSAGE_STATE_CHANGED: {
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(self->publish) || !self->pushOk)
                break;
            GstState old, now, pending;
            gst_message_parse_state_changed(message, &old, &now, &pending);
            if (now == GST_STATE_PLAYING) {
                auto ok = std::move(self->pushOk);
                self->pushOk = nullptr;
                self->pushFailed = nullptr;
                ok(PushStreamResult{{self->publishAddress}});
            }
            break;
        }
        case GST_MESSAGE_ERROR: {
            const std::string text = errorText(message);
            JLOG_WARN("ilive gstreamer: publish stream: {}", text);
            Failed failed = std::move(self->pushFailed);
            self->pushOk = nullptr;
            self->stopPublish();
            if (failed)
                failed(kPublishFailed, text);
            return G_SOURCE_REMOVE;
        }
        default:
            break;
        }
        return G_SOURCE_CONTINUE;
    }

    void startPlay(const RoomOption &option, Succeeded ok, Failed failed)
    {
        stopPlay();
        room = option;
        const std::string address = streamAddress(playPattern, option.roomId);
        if (address.empty()) {
            failed(kStreamUnreachable, "video/playUrl is not an rtsp address");
            return;
        }
        const std::string audioSink = speakerDevice ? "autoaudiosink" : "fakesink sync=true";
        GError *error = nullptr;
        play = gst_parse_launch(("rtspsrc name=src protocols=tcp latency=100 tcp-timeout=5000000 "
                                 "src. ! application/x-rtp,media=video ! queue ! decodebin ! videoconvert "
                                 "! video/x-raw,format=BGR ! appsink name=video max-buffers=2 drop=true sync=false "
                                 "src. ! application/x-rtp,media=audio ! queue ! decodebin ! audioconvert "
                                 "! audioresample ! volume name=speaker mute=true ! " +
                                 audioSink)
                                    .c_str(),
                                &error);
        if (!play || error) {
            const std::string text = error ? error->message : "no pipeline";
            if (error)
                g_error_free(error);
            if (play)
                gst_object_unref(play);
            play = nullptr;
            failed(kStreamUnreachable, text);
            return;
        }
        GstElement *source = gst_bin_get_by_name(GST_BIN(play), "src");
        g_object_set(source, "location", address.c_str(), nullptr);
        gst_object_unref(source);
        GstElement *sink = gst_bin_get_by_name(GST_BIN(play), "video");
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &Private::newSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        gst_object_unref(sink);
        joinOk = std::move(ok);
        joinFailed = std::move(failed);
        playWatch = watch(play, &Private::playMessage);
        applySpeaker();
        JLOG_INFO("ilive gstreamer: playing {}", address);
        gst_element_set_state(play, GST_STATE_PLAYING);
    }

    void startPublish(std::function<void(const PushStreamResult &)> ok, Failed failed)
    {
        stopPublish();
        publishAddress = streamAddress(publishPattern, room.roomId);
        if (publishAddress.empty()) {
            failed(kPublishFailed, "video/publishUrl is not an rtsp address");
            return;
        }
        const std::string source = testMicrophone ? "audiotestsrc is-live=true wave=sine" : "autoaudiosrc";
        GError *error = nullptr;
        publish = gst_parse_launch((source + " ! audioconvert ! audioresample ! volume name=mic ! opusenc "
                                             "! rtspclientsink name=sink protocols=tcp latency=100")
                                       .c_str(),
                                   &error);
        if (!publish || error) {
            const std::string text = error ? error->message : "no pipeline";
            if (error)
                g_error_free(error);
            if (publish)
                gst_object_unref(publish);
            publish = nullptr;
            failed(kPublishFailed, text);
            return;
        }
        GstElement *sink = gst_bin_get_by_name(GST_BIN(publish), "sink");
        g_object_set(sink, "location", publishAddress.c_str(), nullptr);
        gst_object_unref(sink);
        pushOk = std::move(ok);
        pushFailed = std::move(failed);
        publishWatch = watch(publish, &Private::publishMessage);
        applyMicVolume();
        JLOG_INFO("ilive gstreamer: publishing to {}", publishAddress);
        // Paused first, as gst-launch does: the RTSP sink announces the stream
        // while prerolling; a live source needs no preroll and goes on at once.
        if (gst_element_set_state(publish, GST_STATE_PAUSED) == GST_STATE_CHANGE_NO_PREROLL)
            gst_element_set_state(publish, GST_STATE_PLAYING);
    }

    int listDevices(const char *kind, std::vector<DeviceEntry> &list)
    {
        GstDeviceMonitor *monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(monitor, kind, nullptr);
        GList *devices = gst_device_monitor_get_devices(monitor);
        for (GList *item = devices; item; item = item->next) {
            gchar *name = gst_device_get_display_name(GST_DEVICE(item->data));
            list.push_back(DeviceEntry{name ? name : "", name ? name : ""});
            g_free(name);
        }
        g_list_free_full(devices, gst_object_unref);
        gst_object_unref(monitor);
        return 0;
    }
};

GstBackend::GstBackend()
    : d(std::make_unique<Private>())
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    d->context = g_main_context_new();
    d->loop = g_main_loop_new(d->context, FALSE);
    d->loopThread = std::thread([this] {
        g_main_context_push_thread_default(d->context);
        g_main_loop_run(d->loop);
        g_main_context_pop_thread_default(d->context);
    });
}

GstBackend::~GstBackend()
{
    release();
    g_main_loop_quit(d->loop);
    d->loopThread.join();
    g_main_loop_unref(d->loop);
    g_main_context_unref(d->context);
}

std::string GstBackend::name() const
{
    return "gstreamer";
}

int GstBackend::init(int, int, int)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->playPattern = configValue("video/playUrl", "rtsp://127.0.0.1:8554/room/{room}/teacher");
    d->publishPattern = configValue("video/publishUrl", "rtsp://127.0.0.1:8554/room/{room}/student");
    d->testMicrophone = configValue("video/micSource", "device") == "test";
    d->speakerDevice = configValue("video/speakerSink", "device") != "none";
    return 0;
}

void GstBackend::release()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->remoteHandler = nullptr;
        d->deviceHandler = nullptr;
        d->micOpen = false;
        d->speakerOn = false;
    }
    d->runAndWait([this] {
        d->stopPlay();
        d->stopPublish();
        d->joinOk = nullptr;
        d->joinFailed = nullptr;
        d->pushOk = nullptr;
        d->pushFailed = nullptr;
        d->room = RoomOption{};
    });
}

bool GstBackend::setLogPath(const std::string &)
{
    return true; // GStreamer writes its own diagnostics where GST_DEBUG_FILE says
}

void GstBackend::setLocalVideoHandler(FrameHandler)
{}

void GstBackend::setRemoteVideoHandler(FrameHandler handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->remoteHandler = std::move(handler);
}

void GstBackend::setDeviceOperationHandler(DeviceOperationHandler handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->deviceHandler = std::move(handler);
}

void GstBackend::setAuxHandler(AuxHandler)
{}

void GstBackend::setForceOfflineCallback(ForceOfflineCallback)
{}

void GstBackend::login(const std::string &, const std::string &, Succeeded ok, Failed)
{
    d->post([ok] {
        if (ok)
            ok();
    });
}

void GstBackend::logout(Succeeded ok, Failed)
{
    d->post([ok] {
        if (ok)
            ok();
    });
}

void GstBackend::createRoom(const RoomOption &, Succeeded, Failed failed)
{
    d->post([failed] {
        if (failed)
            failed(kNotSupported, "creating a room is not supported");
    });
}

void GstBackend::joinRoom(const RoomOption &option, Succeeded ok, Failed failed)
{
    d->post([this, option, ok, failed] { d->startPlay(option, ok, failed); });
}

void GstBackend::quitRoom(Succeeded ok, Failed)
{
    d->post([this, ok] {
        d->stopPublish();
        d->stopPlay();
        if (ok)
            ok();
    });
}

void GstBackend::changeRole(const std::string &, Succeeded ok, Failed)
{
    d->post([ok] {
        if (ok)
            ok();
    });
}

void GstBackend::startPushStream(const PushStreamOption &, std::function<void(const PushStreamResult &)> ok,
                                 Failed failed)
{
    d->post([this, ok, failed] { d->startPublish(ok, failed); });
}

void GstBackend::stopPushStream(std::int64_t, bool, Succeeded ok, Failed)
{
    d->post([this, ok] {
        d->stopPublish();
        if (ok)
            ok();
    });
}

int GstBackend::getMicList(std::vector<DeviceEntry> &list)
{
    return d->listDevices("Audio/Source", list);
}

int GstBackend::getPlayerList(std::vector<DeviceEntry> &list)
{
    return d->listDevices("Audio/Sink", list);
}

int GstBackend::getCameraList(std::vector<DeviceEntry> &list)
{
    return d->listDevices("Video/Source", list);
}

void GstBackend::openCamera(const std::string &)
{
    d->post([this] { d->deviceOperation(OpenCamera, kNotSupported); });
}

void GstBackend::closeCamera()
{
    d->post([this] { d->deviceOperation(CloseCamera, kNotSupported); });
}

void GstBackend::openMic(const std::string &)
{
    d->post([this] {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->micOpen = true;
        }
        d->deviceOperation(OpenMic, 0);
    });
}

void GstBackend::closeMic()
{
    d->post([this] {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->micOpen = false;
        }
        d->stopPublish();
        d->deviceOperation(CloseMic, 0);
    });
}

int GstBackend::setMicVolume(int volume)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->micVolume = volume;
    }
    d->post([this] { d->applyMicVolume(); });
    return 0;
}

int GstBackend::getMicVolume()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->micVolume;
}

void GstBackend::openPlayer(const std::string &)
{
    d->post([this] {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->speakerOn = true;
        }
        d->applySpeaker();
        d->deviceOperation(OpenPlayer, 0);
    });
}

void GstBackend::closePlayer()
{
    d->post([this] {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->speakerOn = false;
        }
        d->applySpeaker();
        d->deviceOperation(ClosePlayer, 0);
    });
}

int GstBackend::setPlayerVolume(int volume)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->playerVolume = volume;
    }
    d->post([this] { d->applySpeaker(); });
    return 0;
}

int GstBackend::getPlayerVolume()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->playerVolume;
}

void GstBackend::openScreenShareArea(int, int, int, int, int)
{
    d->post([this] { d->deviceOperation(OpenScreenShare, kNotSupported); });
}

void GstBackend::openScreenShareWindow(WindowHandle, int)
{
    d->post([this] { d->deviceOperation(OpenScreenShare, kNotSupported); });
}

int GstBackend::changeScreenShareSize(int, int, int, int)
{
    return kNotSupported;
}

void GstBackend::closeScreenShare()
{
    d->post([this] { d->deviceOperation(CloseScreenShare, kNotSupported); });
}

void GstBackend::openSystemVoiceInput(const std::string &)
{}

int GstBackend::closeSystemVoiceInput()
{
    return kNotSupported;
}

int GstBackend::setSystemVoiceInputVolume(int)
{
    return kNotSupported;
}

int GstBackend::getSystemVoiceInputVolume()
{
    return 0;
}

int GstBackend::setSkinSmoothGrade(int)
{
    return kNotSupported;
}

int GstBackend::setSkinWhitenessGrade(int)
{
    return kNotSupported;
}

bool GstBackend::isScreenSharing()
{
    return false;
}

bool GstBackend::isCameraOpen()
{
    return false;
}

} // namespace ilive
