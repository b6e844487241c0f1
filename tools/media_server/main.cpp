// A small RTSP media server for tests and the local demo, on 127.0.0.1:
//   rtsp://127.0.0.1:<port>/room/<room>/teacher   a moving test picture
//       (1280 x 720 at 15 fps, H.264, with the running time stamped on it)
//       and a tone (Opus), what a student plays;
//   rtsp://127.0.0.1:<port>/room/<room>/student   accepts what a student
//       publishes (Opus audio).
// Before it listens it builds each of its pipelines once: an element that is
// not installed makes it exit with status 3 and a line naming the element, in
// place of answering every client with "service unavailable".
// It prints "ready <port>" once it listens. Publishes are numbered from 1 in
// the order the server takes them; for each it prints "student publish <k>
// announced" before it answers the publish's announcement, "student audio
// peak <n> of publish <k>" when half a second of decoded audio has arrived
// (<n>: the largest sample magnitude in it, 0..32767, so a caller can tell a
// tone from silence) and "student publish <k> ended" once the publish is torn
// down (its client left or ended it). The number lets a caller tell its own
// publish from an earlier one whose lines come late (a server that was
// stopped and goes on). It runs until it is terminated.
// With --stamp-clock every teacher picture carries the wall-clock time it was
// made (clock_stamp.h), for measuring the latency of players on this machine.
// With --video-only-teacher it also serves
//   rtsp://127.0.0.1:<port>/room/<room>/teacher-video-only   the same picture
//       without sound, as from a teacher whose microphone is off.
//   lumo_media_server [--port N (0: any free port)] [--room N] [--stamp-clock]
//                     [--video-only-teacher]

#include "clock_stamp.h"

#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What one publish has delivered so far (touched by its streaming thread only).
struct ReceivedAudio
{
    int publish = 0; // its number
    guint64 samples = 0;
    int peak = 0;
    bool announced = false;
};

constexpr guint64 kAnnounceAfterSamples = 48000 / 2; // half a second at 48 kHz

void measureStudentAudio(GstElement *, GstBuffer *buffer, GstPad *, gpointer data)
{
    auto *received = static_cast<ReceivedAudio *>(data);
    if (received->announced)
        return;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    const auto *samples = reinterpret_cast<const gint16 *>(map.data);
    const gsize count = map.size / sizeof(gint16);
    for (gsize i = 0; i < count; ++i)
        received->peak = std::max(received->peak, std::abs(int(samples[i])));
    received->samples += count;
    gst_buffer_unmap(buffer, &map);
    if (received->samples >= kAnnounceAfterSamples) {
        received->announced = true;
        std::printf("student audio peak %d of publish %d\n", received->peak, received->publish);
        std::fflush(stdout);
    }
}

void publishEnded(GstRTSPMedia *, gpointer data)
{
    std::printf("student publish %d ended\n", GPOINTER_TO_INT(data));
    std::fflush(stdout);
}

// Called for each announcement of a publish, before it is answered.
void studentMediaConfigure(GstRTSPMediaFactory *, GstRTSPMedia *media, gpointer)
{
    static std::atomic<int> publishes{0};
    const int publish = ++publishes;
    std::printf("student publish %d announced\n", publish);
    std::fflush(stdout);
    g_signal_connect(media, "unprepared", G_CALLBACK(publishEnded), GINT_TO_POINTER(publish));
    GstElement *bin = gst_rtsp_media_get_element(media);
    if (GstElement *sink = gst_bin_get_by_name(GST_BIN(bin), "received")) {
        auto *received = new ReceivedAudio;
        received->publish = publish;
        g_object_set_data_full(G_OBJECT(sink), "lumo-received", received,
                               [](gpointer data) { delete static_cast<ReceivedAudio *>(data); });
        g_signal_connect(sink, "handoff", G_CALLBACK(measureStudentAudio), received);
        gst_object_unref(sink);
    }
    gst_object_unref(bin);
}

GstPadProbeReturn stampClock(GstPad *pad, GstPadProbeInfo *info, gpointer)
{
    GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    GstVideoInfo video;
    GstVideoFrame frame;
    if (caps && gst_video_info_from_caps(&video, caps) && gst_video_frame_map(&frame, &video, buffer, GST_MAP_WRITE)) {
        if (clock_stamp::writeLuma(static_cast<std::uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                                   GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), GST_VIDEO_FRAME_WIDTH(&frame),
                                   GST_VIDEO_FRAME_HEIGHT(&frame), g_get_real_time()))
            for (guint plane = 1; plane < 3; ++plane)
                clock_stamp::neutralChroma(static_cast<std::uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane)),
                                           GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane));
        gst_video_frame_unmap(&frame);
    }
    if (caps)
        gst_caps_unref(caps);
    return GST_PAD_PROBE_OK;
}

void teacherMediaConfigure(GstRTSPMediaFactory *, GstRTSPMedia *media, gpointer)
{
    GstElement *bin = gst_rtsp_media_get_element(media);
    if (GstElement *stamp = gst_bin_get_by_name(GST_BIN(bin), "stamp")) {
        GstPad *pad = gst_element_get_static_pad(stamp, "src");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, stampClock, nullptr, nullptr);
        gst_object_unref(pad);
        gst_object_unref(stamp);
    }
    gst_object_unref(bin);
}

const std::string kTeacherVideo =
    "videotestsrc is-live=true pattern=smpte "
    "! video/x-raw,format=I420,width=1280,height=720,framerate=15/1 ! identity name=stamp "
    "! timeoverlay halignment=left valignment=bottom font-desc=\"Sans 40\" ! videoconvert "
    "! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=15 bitrate=1500 "
    "! rtph264pay name=pay0 pt=96 config-interval=1";
const std::string kTeacherAudio = "audiotestsrc is-live=true wave=sine volume=0.2 ! audioconvert ! audioresample "
                                  "! opusenc ! rtpopuspay name=pay1 pt=97";
const std::string kTeacherLaunch = "( " + kTeacherVideo + " " + kTeacherAudio + " )";
const std::string kVideoOnlyTeacherLaunch = "( " + kTeacherVideo + " )";

const char *const kStudentLaunch = "( rtpopusdepay name=depay0 ! opusdec ! audio/x-raw,format=S16LE,channels=1 ! "
                                   "fakesink name=received signal-handoffs=true async=false )";

// Builds the pipeline once and throws it away; false, with the reason on
// standard error, when an element is missing or the description is wrong.
bool pipelineBuilds(const char *what, const char *launch)
{
    GstParseContext *context = gst_parse_context_new();
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch_full(launch, context, GST_PARSE_FLAG_FATAL_ERRORS, &error);
    gchar **missing = gst_parse_context_get_missing_elements(context);
    const bool built = pipeline && !error;
    if (missing && missing[0]) {
        gchar *names = g_strjoinv(", ", missing);
        std::fprintf(stderr, "lumo_media_server: the %s stream needs GStreamer elements that are not installed: %s\n",
                     what, names);
        g_free(names);
    } else if (!built) {
        std::fprintf(stderr, "lumo_media_server: the %s stream cannot be built: %s\n", what,
                     error ? error->message : "no pipeline");
    }
    g_strfreev(missing);
    if (error)
        g_error_free(error);
    if (pipeline)
        gst_object_unref(pipeline);
    gst_parse_context_free(context);
    return built;
}

GstRTSPMediaFactory *teacherFactory(const std::string &launch, bool stamp)
{
    GstRTSPMediaFactory *teacher = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(teacher, launch.c_str());
    // Each client gets a teacher pipeline of its own (the factory's default,
    // said here on purpose): with one shared pipeline, a client that joined
    // while the previous client's pipeline was being torn down could wait for
    // a stream that never came.
    gst_rtsp_media_factory_set_shared(teacher, FALSE);
    if (stamp)
        g_signal_connect(teacher, "media-configure", G_CALLBACK(teacherMediaConfigure), nullptr);
    gst_rtsp_media_factory_set_protocols(teacher, GST_RTSP_LOWER_TRANS_TCP);
    return teacher;
}

} // namespace

int main(int argc, char **argv)
{
    gst_init(&argc, &argv);
    std::string port = "8554";
    std::string room = "42";
    bool stamp = false;
    bool videoOnlyTeacher = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stamp-clock") == 0)
            stamp = true;
        else if (std::strcmp(argv[i], "--video-only-teacher") == 0)
            videoOnlyTeacher = true;
        else if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = argv[++i];
        else if (std::strcmp(argv[i], "--room") == 0 && i + 1 < argc)
            room = argv[++i];
    }

    bool builds = pipelineBuilds("teacher", kTeacherLaunch.c_str());
    builds = pipelineBuilds("student", kStudentLaunch) && builds;
    if (!builds)
        return 3;

    GstRTSPServer *server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(server, "127.0.0.1");
    gst_rtsp_server_set_service(server, port.c_str());
    GstRTSPMountPoints *mounts = gst_rtsp_server_get_mount_points(server);

    const std::string base = "/room/" + room;
    gst_rtsp_mount_points_add_factory(mounts, (base + "/teacher").c_str(), teacherFactory(kTeacherLaunch, stamp));
    if (videoOnlyTeacher)
        gst_rtsp_mount_points_add_factory(mounts, (base + "/teacher-video-only").c_str(),
                                          teacherFactory(kVideoOnlyTeacherLaunch, stamp));

    GstRTSPMediaFactory *student = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_transport_mode(student, GST_RTSP_TRANSPORT_MODE_RECORD);
    gst_rtsp_media_factory_set_launch(student, kStudentLaunch);
    gst_rtsp_media_factory_set_protocols(student, GST_RTSP_LOWER_TRANS_TCP);
    g_signal_connect(student, "media-configure", G_CALLBACK(studentMediaConfigure), nullptr);
    gst_rtsp_mount_points_add_factory(mounts, (base + "/student").c_str(), student);
    g_object_unref(mounts);

    if (gst_rtsp_server_attach(server, nullptr) == 0) {
        std::fprintf(stderr, "lumo_media_server: cannot listen on 127.0.0.1:%s\n", port.c_str());
        return 1;
    }
    std::printf("ready %d\n", gst_rtsp_server_get_bound_port(server));
    std::fflush(stdout);
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    return 0;
}
