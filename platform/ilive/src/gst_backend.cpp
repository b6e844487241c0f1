#include "ilive/gst_backend.h"

#include "gst_devices.h"
#include "gst_rtp_stats.h"
#include "rtsp_server_watch.h"

#include <core_kit/client_config.h>
#include <journal_core/journal_core.h>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace ilive {

namespace {

// How long a stream's server may leave a request unanswered before the stream
// is taken as lost, for the play and the publish alike; a stop waits no
// longer for the server either.
constexpr int kServerAnswerTimeoutMs = 5000;
// How often the publish's server is asked whether it is still there.
constexpr int kServerAskIntervalMs = 5000;

std::string tcpTimeoutProperty()
{
    return "tcp-timeout=" + std::to_string(kServerAnswerTimeoutMs * 1000) + " ";
}

std::string configValue(const char *key, const char *fallback)
{
    const QString value = ClientConfig::instance().value(QString::fromLatin1(key)).trimmed();
    return value.isEmpty() ? std::string(fallback) : value.toStdString();
}

void replaceAll(std::string &text, const std::string &mark, const std::string &value)
{
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
}

// The address for a room: "{room}" replaced by the room's number and "{user}"
// by the logged-in user id. Only rtsp addresses are used.
std::string streamAddress(const std::string &pattern, std::uint32_t room, const std::string &user)
{
    std::string address = pattern;
    replaceAll(address, "{room}", std::to_string(room));
    replaceAll(address, "{user}", user);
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

    std::mutex mutex; // guards the handlers, the settings and the RTP managers
    FrameHandler remoteHandler;
    DeviceOperationHandler deviceHandler;
    std::string playPattern;
    std::string publishPattern;
    std::string userId;
    bool testMicrophone = false;
    bool speakerDevice = true;
    int micVolume = 100;
    int playerVolume = 100;
    bool speakerOn = false;
    bool micOpen = false;
    std::string micId;     // as the microphone list gives it; empty: the default
    std::string speakerId; // as the speaker list gives it; empty: the default
    // The RTP manager of the playing stream (set from GStreamer's threads).
    GstElement *playManager = nullptr;
    // The last round trip of an RTSP request to the server, in milliseconds
    // rounded up (-1: none yet); shared with requests still under way.
    std::shared_ptr<std::atomic<int>> rtspRoundTrip = std::make_shared<std::atomic<int>>(-1);
    int qualityTicks = 0;

    // Owned by the loop thread.
    GstElement *play = nullptr;
    GstElement *publish = nullptr;
    guint playWatch = 0;
    guint publishWatch = 0;
    GSource *qualityTimer = nullptr;
    GSource *joinDeadline = nullptr;
    std::atomic<int> joinDeadlineMs{40000};
    IntervalMeter playMeter;
    std::string speakerInUse;  // the id of the device the speaker branch ends in ("" default, "none")
    GstPad *swapPad = nullptr; // the speaker branch's output while a speaker swap waits for it
    gulong swapProbe = 0;
    unsigned swapSerial = 0;
    RoomOption room;
    bool joined = false;
    bool roomLost = false; // the joined room's loss was reported
    bool playing = false; // the whole pipeline plays, the speaker branch too
    // The stream's description lists sound (set from rtspsrc's thread before
    // it sets the streams up).
    std::atomic<bool> streamHasSound{false};
    Succeeded joinOk;
    Failed joinFailed;
    std::function<void(const PushStreamResult &)> pushOk;
    Failed pushFailed;
    Failed publishLost; // the push option's report of a started publish that fails, its link aside
    std::string publishAddress;
    bool publishPlaying = false;  // the publish pipeline plays (a live microphone does so at once)
    bool serverRecording = false; // the server took the stream's set-up and is asked to record it
    // Asks the publish's server whether it still answers, from the push's
    // success on; its notices name the publish they are about.
    std::unique_ptr<RtspServerWatch> publishServerWatch;
    unsigned publishSerial = 0;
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

    // A device of the class by the id its list gave, or null (the default is
    // then used; an id from elsewhere is logged).
    static GstDevice *findDevice(const char *deviceClass, const std::string &id)
    {
        if (id.empty())
            return nullptr;
        DeviceList list;
        listDevices(deviceClass, list);
        GstDevice *device = list.take(id);
        if (!device)
            JLOG_WARN("ilive gstreamer: no {} device \"{}\", using the default", deviceClass, id);
        return device;
    }

    static GstElement *deviceElement(GstDevice *device, const char *name, const char *fallbackFactory)
    {
        GstElement *element = device ? gst_device_create_element(device, name) : nullptr;
        if (!element)
            element = gst_element_factory_make(fallbackFactory, name);
        if (device)
            gst_object_unref(device);
        return element;
    }

    // The element the speaker branch should end in now.
    GstElement *makeSpeakerSink(std::string &chosen)
    {
        std::string id;
        bool device = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            device = speakerDevice && speakerOn;
            id = speakerId;
        }
        if (!device) {
            chosen = "none";
            GstElement *sink = gst_element_factory_make("fakesink", "speakerout");
            g_object_set(sink, "sync", TRUE, nullptr);
            return sink;
        }
        chosen = id;
        return deviceElement(findDevice("Audio/Sink", id), "speakerout", "autoaudiosink");
    }

    // Puts the speaker device in place when it differs from the one in use.
    // Not while the stream is starting: a sink taken away while it prerolls
    // can leave the pipeline waiting for it for good, so a speaker opened
    // then is put in place once the stream plays. The swap itself is made on
    // the loop thread, where the stream is also torn down, so the two never
    // overlap: the speaker branch's next buffer or event is held back, the
    // loop thread swaps the sink if the swap is still wanted, then lets the
    // branch go on. A teardown first ends the swap, which then finds nothing
    // to do.
    void applySpeakerDevice()
    {
        if (!play || !playing || swapPad)
            return;
        if (wantedSpeaker() == speakerInUse)
            return;
        GstElement *volume = gst_bin_get_by_name(GST_BIN(play), "speaker");
        if (!volume)
            return; // a stream without sound
        swapPad = gst_element_get_static_pad(volume, "src");
        gst_object_unref(volume);
        struct Held
        {
            Private *self;
            unsigned serial;
            std::atomic_flag posted = ATOMIC_FLAG_INIT;
        };
        swapProbe = gst_pad_add_probe(
            swapPad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM,
            [](GstPad *, GstPadProbeInfo *, gpointer data) -> GstPadProbeReturn {
                auto *held = static_cast<Held *>(data);
                if (!held->posted.test_and_set()) {
                    Private *self = held->self;
                    const unsigned serial = held->serial;
                    self->post([self, serial] { self->swapSpeaker(serial); });
                }
                return GST_PAD_PROBE_OK; // held until the swap ends
            },
            new Held{this, ++swapSerial}, [](gpointer data) { delete static_cast<Held *>(data); });
    }

    std::string wantedSpeaker()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return speakerDevice && speakerOn ? speakerId : std::string("none");
    }

    // On the loop thread, with the speaker branch held.
    void swapSpeaker(unsigned serial)
    {
        if (!swapPad || serial != swapSerial)
            return; // the stream went first
        GstElement *volume = gst_bin_get_by_name(GST_BIN(play), "speaker");
        GstElement *sink = volume ? makeSpeakerSink(speakerInUse) : nullptr;
        if (sink) {
            if (GstElement *old = gst_bin_get_by_name(GST_BIN(play), "speakerout")) {
                gst_element_set_state(old, GST_STATE_NULL);
                gst_bin_remove(GST_BIN(play), old);
                gst_object_unref(old);
            }
            gst_bin_add(GST_BIN(play), sink);
            gst_element_link(volume, sink);
            gst_element_sync_state_with_parent(sink);
        }
        if (volume)
            gst_object_unref(volume);
        endSpeakerSwap();
        applySpeakerDevice(); // chosen while this swap waited
    }

    void endSpeakerSwap()
    {
        if (!swapPad)
            return;
        gst_pad_remove_probe(swapPad, swapProbe);
        gst_object_unref(swapPad);
        swapPad = nullptr;
        swapProbe = 0;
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
            g_object_set(volume, "volume", micVolume / 100.0, "mute", micOpen ? FALSE : TRUE, nullptr);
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

    // rtspsrc announces its RTP manager from its own thread; the quality
    // reading asks it for the RTCP counts.
    static void playManagerCreated(GstElement *, GstElement *manager, gpointer data)
    {
        auto *self = static_cast<Private *>(data);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->playManager)
            gst_object_unref(self->playManager);
        self->playManager = GST_ELEMENT(gst_object_ref(manager));
    }

    static void dropManager(GstElement *&manager)
    {
        if (manager)
            gst_object_unref(manager);
        manager = nullptr;
    }

    GstElement *managerRef(GstElement *Private::*which)
    {
        std::lock_guard<std::mutex> lock(mutex);
        GstElement *manager = this->*which;
        return manager ? GST_ELEMENT(gst_object_ref(manager)) : nullptr;
    }

    // RTCP gives a receiver no round trip (only senders learn it from the
    // receiver reports), so the round trip is timed on an RTSP request on the
    // stream's own connection: a parameter query, answered by any server
    // (also with "not understood", which times as well).
    void measureRoundTrip()
    {
        GstElement *source = play ? gst_bin_get_by_name(GST_BIN(play), "src") : nullptr;
        if (!source)
            return;
        struct Request
        {
            std::shared_ptr<std::atomic<int>> result;
            gint64 sentAt;
        };
        auto *request = new Request{rtspRoundTrip, g_get_monotonic_time()};
        GstPromise *promise = gst_promise_new_with_change_func(
            [](GstPromise *promise, gpointer data) {
                auto *request = static_cast<Request *>(data);
                if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
                    const gint64 micros = g_get_monotonic_time() - request->sentAt;
                    request->result->store(static_cast<int>((micros + 999) / 1000));
                }
            },
            request, [](gpointer data) { delete static_cast<Request *>(data); });
        gboolean sent = FALSE;
        g_signal_emit_by_name(source, "get-parameter", "round-trip", nullptr, promise, &sent);
        gst_promise_unref(promise);
        gst_object_unref(source);
    }

    RtpTotals playTotals()
    {
        GstElement *manager = managerRef(&Private::playManager);
        const RtpTotals totals = readRtpTotals(manager);
        if (manager)
            gst_object_unref(manager);
        return totals;
    }

    QualityReport readQuality()
    {
        QualityReport report;
        double seconds = 1.0;
        const IntervalFigures figures = playMeter.next(playTotals(), g_get_monotonic_time(), seconds);
        const int roundTrip = rtspRoundTrip->load();
        const int frames = framesThisSecond.exchange(0);
        report.lossHundredths = figures.lossHundredths;
        report.roundTrip = std::max(0, roundTrip);
        report.streams.push_back(
            StreamQuality{0, static_cast<int>(frames * 10 / seconds + 0.5), figures.kilobitsPerSecond});
        return report;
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
        playMeter.start(playTotals(), g_get_monotonic_time());
        qualityTicks = 0;
        rtspRoundTrip = std::make_shared<std::atomic<int>>(-1);
        qualityTimer = g_timeout_source_new(1000);
        g_source_set_callback(
            qualityTimer,
            [](gpointer data) -> gboolean {
                auto *self = static_cast<Private *>(data);
                if (self->qualityTicks++ % 5 == 0)
                    self->measureRoundTrip();
                const QualityReport report = self->readQuality();
                if (self->room.qualityHandler)
                    self->room.qualityHandler(report);
                return G_SOURCE_CONTINUE;
            },
            this, nullptr);
        g_source_attach(qualityTimer, context);
    }

    // Ends the play; a join still waiting for its answer gets it now, a
    // failure with `code` and `text`, once the stream is gone.
    void stopPlay(int code, const std::string &text)
    {
        endSpeakerSwap();
        stopQuality();
        stopJoinDeadline();
        joined = false;
        playing = false;
        if (play) {
            gst_element_set_state(play, GST_STATE_NULL);
            if (playWatch)
                removeSource(playWatch);
            gst_object_unref(play);
            play = nullptr;
            playWatch = 0;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            dropManager(playManager);
        }
        answerJoin(code, text);
    }

    // Calls the pending join's completion, if any: success for code 0.
    void answerJoin(int code, const std::string &text)
    {
        Succeeded ok = std::move(joinOk);
        Failed failed = std::move(joinFailed);
        joinOk = nullptr;
        joinFailed = nullptr;
        if (code == 0 && ok)
            ok();
        else if (code != 0 && failed)
            failed(code, text);
    }

    // The whole stream plays.
    void completeJoin()
    {
        if (!play || joined)
            return;
        joined = true;
        stopJoinDeadline();
        startQuality();
        answerJoin(0, std::string());
    }

    void startJoinDeadline()
    {
        joinDeadline = g_timeout_source_new(static_cast<guint>(std::max(0, joinDeadlineMs.load())));
        g_source_set_callback(
            joinDeadline,
            [](gpointer data) -> gboolean {
                auto *self = static_cast<Private *>(data);
                const std::string text =
                    "the stream did not start within " + std::to_string(self->joinDeadlineMs) + " ms";
                JLOG_WARN("ilive gstreamer: play stream: {}", text);
                self->stopPlay(kStreamUnreachable, text); // destroys this source
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(joinDeadline, context);
    }

    void stopJoinDeadline()
    {
        if (joinDeadline) {
            g_source_destroy(joinDeadline);
            g_source_unref(joinDeadline);
            joinDeadline = nullptr;
        }
    }

    void removeSource(guint id)
    {
        if (GSource *source = g_main_context_find_source_by_id(context, id))
            g_source_destroy(source);
    }

    // Ends the publish; a push still waiting for its answer gets a failure
    // with `text` once the stream is gone.
    void stopPublish(const std::string &text)
    {
        publishServerWatch.reset();
        ++publishSerial;
        Failed failed = std::move(pushFailed);
        pushFailed = nullptr;
        pushOk = nullptr;
        publishLost = nullptr;
        publishPlaying = false;
        serverRecording = false;
        if (publish) {
            gst_element_set_state(publish, GST_STATE_NULL);
            if (publishWatch)
                removeSource(publishWatch);
            gst_object_unref(publish);
            publish = nullptr;
            publishWatch = 0;
        }
        if (failed)
            failed(kPublishFailed, text);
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
        case GST_MESSAGE_LATENCY:
            // A speaker swapped in while playing changes the latency.
            gst_bin_recalculate_latency(GST_BIN(self->play));
            break;
        case GST_MESSAGE_STATE_CHANGED: {
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(self->play) || self->playing)
                break;
            GstState old, now, pending;
            gst_message_parse_state_changed(message, &old, &now, &pending);
            if (now == GST_STATE_PLAYING) {
                self->playing = true;
                self->completeJoin();
                self->applySpeakerDevice();
            }
            break;
        }
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_EOS: {
            const std::string text =
                GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS ? "the stream ended" : errorText(message);
            JLOG_WARN("ilive gstreamer: play stream: {}", text);
            self->reportRoomLost(text);
            self->stopPlay(kStreamUnreachable, text); // removes this watch; fails a pending join
            return G_SOURCE_REMOVE;
        }
        default:
            break;
        }
        return G_SOURCE_CONTINUE;
    }

    // A live microphone lets the pipeline play before the server has said a
    // word, so the push succeeds only once the server has taken the stream.
    void answerPushOnceRecording()
    {
        if (!pushOk || !publishPlaying || !serverRecording)
            return;
        auto ok = std::move(pushOk);
        pushOk = nullptr;
        pushFailed = nullptr;
        watchPublishServer();
        ok(PushStreamResult{{publishAddress}});
    }

    void watchPublishServer()
    {
        const unsigned serial = publishSerial;
        publishServerWatch = std::make_unique<RtspServerWatch>(
            publishAddress, kServerAskIntervalMs, kServerAnswerTimeoutMs, [this, serial](const std::string &why) {
                post([this, serial, why] {
                    if (serial == publishSerial && publish)
                        losePublish(why, LinkLost);
                });
            });
    }

    // Reports the joined room lost, once per join: the play and the publish
    // reach the same server, and each notices the loss on its own. Whether
    // the loss is (now or already) reported as the room's.
    bool reportRoomLost(const std::string &text)
    {
        if (roomLost)
            return true;
        if (!joined || !room.onDisconnect)
            return false;
        roomLost = true;
        room.onDisconnect(kStreamLost, text.c_str());
        return true;
    }

    enum PublishFault { LinkLost, PushBroke };

    // Before the push was answered this is its failure. After, a lost link
    // to the server is the room's loss, reported before the publish is torn
    // down (a stop that meets the dead connection waits for it); any other
    // fault of the started publish is the push option's.
    void losePublish(const std::string &text, PublishFault fault)
    {
        JLOG_WARN("ilive gstreamer: publish stream: {}", text);
        const bool started = !pushFailed;
        if (started && fault == LinkLost && reportRoomLost(text)) {
            stopPublish(text);
            return;
        }
        Failed lost = started ? std::move(publishLost) : Failed();
        stopPublish(text); // removes the bus watch; fails a pending push
        if (lost)
            lost(kPublishFailed, text);
    }

    // Whether the error comes from the sink, which holds the connection to
    // the server.
    bool fromPublishSink(GstMessage *message)
    {
        GstElement *sink = gst_bin_get_by_name(GST_BIN(publish), "sink");
        if (!sink)
            return false;
        GstObject *source = GST_MESSAGE_SRC(message);
        const bool inSink = source == GST_OBJECT(sink) || gst_object_has_as_ancestor(source, GST_OBJECT(sink));
        gst_object_unref(sink);
        return inSink;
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
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(self->publish))
                break;
            GstState old, now, pending;
            gst_message_parse_state_changed(message, &old, &now, &pending);
            self->publishPlaying = now == GST_STATE_PLAYING;
            self->answerPushOnceRecording();
            break;
        }
        case GST_MESSAGE_PROGRESS: {
            // The RTSP sink reports its "record" step only after the server
            // answered the stream's announcement and set-up.
            GstProgressType type;
            gchar *code = nullptr;
            gchar *text = nullptr;
            gst_message_parse_progress(message, &type, &code, &text);
            if (g_strcmp0(code, "record") == 0 && type != GST_PROGRESS_TYPE_ERROR &&
                type != GST_PROGRESS_TYPE_CANCELED)
                self->serverRecording = true;
            g_free(code);
            g_free(text);
            self->answerPushOnceRecording();
            break;
        }
        case GST_MESSAGE_ERROR:
            self->losePublish(errorText(message), self->fromPublishSink(message) ? LinkLost : PushBroke);
            return G_SOURCE_REMOVE; // the watch is gone
        default:
            break;
        }
        return G_SOURCE_CONTINUE;
    }

    // rtspsrc adds a pad for each stream its description lists, from its own
    // threads, once that stream's first packet came: video goes to the
    // picture branch, audio to the speaker branch.
    static void playPadAdded(GstElement *source, GstPad *pad, gpointer)
    {
        GstCaps *caps = gst_pad_get_current_caps(pad);
        if (!caps)
            caps = gst_pad_query_caps(pad, nullptr);
        const GstStructure *stream = caps && !gst_caps_is_empty(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
        const char *media = stream ? gst_structure_get_string(stream, "media") : nullptr;
        const char *branch = !media                             ? nullptr
                             : std::strcmp(media, "video") == 0 ? "videoin"
                             : std::strcmp(media, "audio") == 0 ? "audioin"
                                                                : nullptr;
        auto *pipeline = GST_BIN(gst_object_get_parent(GST_OBJECT(source)));
        GstElement *input = branch && pipeline ? gst_bin_get_by_name(pipeline, branch) : nullptr;
        GstPad *inputPad = input ? gst_element_get_static_pad(input, "sink") : nullptr;
        if (inputPad && !gst_pad_is_linked(inputPad) && gst_pad_link(pad, inputPad) != GST_PAD_LINK_OK)
            JLOG_WARN("ilive gstreamer: cannot play the stream's {}", media);
        else if (!inputPad)
            JLOG_WARN("ilive gstreamer: the stream carries {}, which is not played", media ? media : "unknown media");
        if (inputPad)
            gst_object_unref(inputPad);
        if (input)
            gst_object_unref(input);
        if (pipeline)
            gst_object_unref(pipeline);
        if (caps)
            gst_caps_unref(caps);
    }

    // rtspsrc asks about each stream its description lists before it sets
    // them up, so this is known before any pad comes.
    static gboolean playStreamListed(GstElement *, guint, GstCaps *caps, gpointer data)
    {
        const GstStructure *stream = caps && !gst_caps_is_empty(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
        const char *media = stream ? gst_structure_get_string(stream, "media") : nullptr;
        if (media && std::strcmp(media, "audio") == 0)
            static_cast<Private *>(data)->streamHasSound = true;
        return TRUE; // play every stream
    }

    // rtspsrc has added the pads it will add before the stream plays. A
    // stream without sound never feeds the speaker branch, whose sink would
    // keep the pipeline from playing: that branch goes (on the loop thread).
    // The pad of a stream with sound may come later, with its first packet
    // (on a busy machine, after this), so its branch stays and waits for it.
    static void playPadsComplete(GstElement *source, gpointer data)
    {
        auto *self = static_cast<Private *>(data);
        std::shared_ptr<GstElement> held(GST_ELEMENT(gst_object_ref(source)),
                                         [](GstElement *e) { gst_object_unref(e); });
        self->post([self, held] { self->dropUnfedSpeakerBranch(held.get()); });
    }

    void dropUnfedSpeakerBranch(GstElement *source)
    {
        if (!play || !gst_object_has_as_parent(GST_OBJECT(source), GST_OBJECT(play)))
            return; // that stream is gone
        if (streamHasSound)
            return;
        GstElement *input = gst_bin_get_by_name(GST_BIN(play), "audioin");
        GstPad *inputPad = input ? gst_element_get_static_pad(input, "sink") : nullptr;
        const bool fed = !inputPad || gst_pad_is_linked(inputPad);
        if (inputPad)
            gst_object_unref(inputPad);
        if (input)
            gst_object_unref(input);
        if (fed)
            return;
        JLOG_INFO("ilive gstreamer: the stream has no sound; playing its picture");
        for (const char *name : {"audioin", "audiodecode", "audioconvert", "audioresample", "speaker", "speakerout"}) {
            if (GstElement *element = gst_bin_get_by_name(GST_BIN(play), name)) {
                // Removing the sink still waiting for its first buffer lets
                // the pipeline finish going to playing.
                gst_bin_remove(GST_BIN(play), element);
                gst_element_set_state(element, GST_STATE_NULL);
                gst_object_unref(element);
            }
        }
    }

    std::string addressFor(const std::string Private::*pattern)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return streamAddress(this->*pattern, room.roomId, userId);
    }

    void startPlay(const RoomOption &option, Succeeded ok, Failed failed)
    {
        stopPlay(kRequestOvertaken, "a new join replaced this one");
        room = option;
        roomLost = false;
        const std::string address = addressFor(&Private::playPattern);
        if (address.empty()) {
            failed(kStreamUnreachable, "video/playUrl is not an rtsp address");
            return;
        }
        // One branch per kind of media, fed by the stream's pads as they come
        // (playPadAdded). The speaker branch ends in a silent sink until the
        // speaker opens.
        GError *error = nullptr;
        play = gst_parse_launch(("rtspsrc name=src protocols=tcp latency=100 " + tcpTimeoutProperty() +
                                 "queue name=videoin ! decodebin ! videoconvert ! video/x-raw,format=BGR "
                                 "! appsink name=video max-buffers=2 drop=true sync=false "
                                 "queue name=audioin ! decodebin name=audiodecode ! audioconvert name=audioconvert "
                                 "! audioresample name=audioresample ! volume name=speaker mute=true "
                                 "! fakesink name=speakerout sync=true")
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
        speakerInUse = "none";
        streamHasSound = false;
        GstElement *source = gst_bin_get_by_name(GST_BIN(play), "src");
        g_object_set(source, "location", address.c_str(), nullptr);
        g_signal_connect(source, "new-manager", G_CALLBACK(&Private::playManagerCreated), this);
        g_signal_connect(source, "select-stream", G_CALLBACK(&Private::playStreamListed), this);
        g_signal_connect(source, "pad-added", G_CALLBACK(&Private::playPadAdded), nullptr);
        g_signal_connect(source, "no-more-pads", G_CALLBACK(&Private::playPadsComplete), this);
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
        applySpeakerDevice();
        JLOG_INFO("ilive gstreamer: playing {}", address);
        startJoinDeadline();
        gst_element_set_state(play, GST_STATE_PLAYING);
    }

    GstElement *makeMicrophone()
    {
        std::string id;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (testMicrophone) {
                GstElement *tone = gst_element_factory_make("audiotestsrc", "micsource");
                if (tone)
                    g_object_set(tone, "is-live", TRUE, nullptr);
                return tone;
            }
            id = micId;
        }
        return deviceElement(findDevice("Audio/Source", id), "micsource", "autoaudiosrc");
    }

    void startPublish(const PushStreamOption &option, std::function<void(const PushStreamResult &)> ok, Failed failed)
    {
        stopPublish("a new push replaced this one");
        publishAddress = addressFor(&Private::publishPattern);
        if (publishAddress.empty()) {
            failed(kPublishFailed, "video/publishUrl is not an rtsp address");
            return;
        }
        GError *error = nullptr;
        publish = gst_parse_launch(("audioconvert name=convert ! audioresample ! volume name=mic ! opusenc "
                                    "! rtspclientsink name=sink protocols=tcp latency=100 " +
                                    tcpTimeoutProperty())
                                       .c_str(),
                                   &error);
        GstElement *microphone = publish && !error ? makeMicrophone() : nullptr;
        GstElement *convert = microphone ? gst_bin_get_by_name(GST_BIN(publish), "convert") : nullptr;
        const bool linked =
            convert && gst_bin_add(GST_BIN(publish), microphone) && gst_element_link(microphone, convert);
        if (convert)
            gst_object_unref(convert);
        if (!linked) {
            const std::string text = error ? error->message : "no microphone pipeline";
            if (error)
                g_error_free(error);
            if (microphone && !GST_OBJECT_PARENT(microphone))
                gst_object_unref(microphone);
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
        publishLost = option.onLost;
        publishWatch = watch(publish, &Private::publishMessage);
        applyMicVolume();
        JLOG_INFO("ilive gstreamer: publishing to {}", publishAddress);
        // Paused first, as gst-launch does: the RTSP sink announces the stream
        // while prerolling; a live source needs no preroll and goes on at once.
        if (gst_element_set_state(publish, GST_STATE_PAUSED) == GST_STATE_CHANGE_NO_PREROLL)
            gst_element_set_state(publish, GST_STATE_PLAYING);
    }

    static int deviceEntries(const char *deviceClass, std::vector<DeviceEntry> &list)
    {
        DeviceList devices;
        listDevices(deviceClass, devices);
        for (const ListedDevice &device : devices.entries)
            list.push_back(DeviceEntry{device.id, device.name});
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

void GstBackend::setJoinDeadline(int milliseconds)
{
    d->joinDeadlineMs = milliseconds;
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
        d->stopPlay(kRequestOvertaken, "the backend was released");
        d->stopPublish("the backend was released");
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

void GstBackend::login(const std::string &userId, const std::string &, Succeeded ok, Failed)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->userId = userId;
    }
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
        d->stopPublish("the room was left");
        d->stopPlay(kRequestOvertaken, "the room was left");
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

void GstBackend::startPushStream(const PushStreamOption &option, std::function<void(const PushStreamResult &)> ok,
                                 Failed failed)
{
    d->post([this, option, ok, failed] { d->startPublish(option, ok, failed); });
}

void GstBackend::stopPushStream(std::int64_t, bool, Succeeded ok, Failed)
{
    d->post([this, ok] {
        d->stopPublish("the push was stopped");
        if (ok)
            ok();
    });
}

int GstBackend::getMicList(std::vector<DeviceEntry> &list)
{
    return Private::deviceEntries("Audio/Source", list);
}

int GstBackend::getPlayerList(std::vector<DeviceEntry> &list)
{
    return Private::deviceEntries("Audio/Sink", list);
}

int GstBackend::getCameraList(std::vector<DeviceEntry> &list)
{
    return Private::deviceEntries("Video/Source", list);
}

void GstBackend::openCamera(const std::string &)
{
    d->post([this] { d->deviceOperation(OpenCamera, kNotSupported); });
}

void GstBackend::closeCamera()
{
    d->post([this] { d->deviceOperation(CloseCamera, kNotSupported); });
}

void GstBackend::openMic(const std::string &id)
{
    d->post([this, id] {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->micOpen = true;
            d->micId = id;
        }
        d->applyMicVolume();
        d->deviceOperation(OpenMic, 0);
    });
}

// Closing the microphone silences it; the push stream, if any, goes on until
// it is stopped.
void GstBackend::closeMic()
{
    d->post([this] {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->micOpen = false;
        }
        d->applyMicVolume();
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

void GstBackend::openPlayer(const std::string &id)
{
    d->post([this, id] {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->speakerOn = true;
            d->speakerId = id;
        }
        d->applySpeaker();
        d->applySpeakerDevice();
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
        d->applySpeakerDevice();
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
