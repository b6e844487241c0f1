/*
 * Polls an RTSP server from a thread of its own and reports once when it stops answering. run()
 * sets up the connection and loops over exchange(), which sends one OPTIONS request and waits for
 * something to come back, and waitForNextExchange(), which sleeps for the interval. The destructor
 * ends either wait, by flushing the connection or by waking the condition variable, and then joins
 * the thread.
 */
#include "rtsp_server_watch.h"

// GIO, which the RTSP connection's header brings in, names a member
// "signals", a word the precompiled Qt headers define away.
#pragma push_macro("signals")
#undef signals
#include <gst/rtsp/gstrtspconnection.h>
#include <gst/rtsp/gstrtspurl.h>
#pragma pop_macro("signals")

#include <chrono>

namespace ilive {

namespace {

std::string resultText(GstRTSPResult result)
{
    gchar *text = gst_rtsp_strresult(result);
    std::string copy = text ? text : "unknown error";
    g_free(text);
    return copy;
}

} // namespace

// The thread member is declared last, so all that run() uses is built before the thread starts.
RtspServerWatch::RtspServerWatch(const std::string &url, int intervalMs, int answerTimeoutMs, Silent silent)
    : m_url(url)
    , m_intervalMs(intervalMs)
    , m_answerTimeoutUs(static_cast<long long>(answerTimeoutMs) * 1000)
    , m_silent(std::move(silent))
    , m_thread([this] { run(); })
{}

RtspServerWatch::~RtspServerWatch()
{
    {
        // The flag changes under the mutex so that a thread about to sleep cannot miss it. A
        // non-null connection is still alive here, because run() clears the pointer under the same
        // mutex before freeing it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        if (m_connection)
            gst_rtsp_connection_flush(m_connection, TRUE); // ends a wait for the server at once
    }
    m_wake.notify_all();
    m_thread.join();
}

void RtspServerWatch::run()
{
    GstRTSPUrl *url = nullptr;
    GstRTSPConnection *connection = nullptr;
    if (gst_rtsp_url_parse(m_url.c_str(), &url) != GST_RTSP_OK ||
        gst_rtsp_connection_create(url, &connection) != GST_RTSP_OK) {
        if (url)
            gst_rtsp_url_free(url);
        report("not an RTSP address: " + m_url);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connection = connection;
        // The destructor may have run its flush step before the connection was published; it is
        // made up for here, or the first exchange would wait out its time-out.
        if (m_stopping)
            gst_rtsp_connection_flush(connection, TRUE);
    }
    bool connected = false;
    for (int sequence = 1;; ++sequence) {
        std::string why = exchange(connection, connected, sequence);
        // A time-out on an open connection leaves `connected` true and is reported without a
        // second try. A failed connect or a broken connection leaves it false and gets one more,
        // under the next sequence number.
        if (!why.empty() && !connected) // a server may close a connection it served: once more on a new one
            why = exchange(connection, connected, ++sequence);
        if (!why.empty()) {
            report(why);
            break;
        }
        if (!waitForNextExchange())
            break;
    }
    {
        // Cleared before the connection is freed, so the destructor cannot flush a freed one.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connection = nullptr;
    }
    gst_rtsp_connection_free(connection); // closes it
    gst_rtsp_url_free(url);
}

bool RtspServerWatch::waitForNextExchange()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for returns the predicate's value, true when stopping, hence the negation.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stopping; });
}

std::string RtspServerWatch::exchange(GstRTSPConnection *connection, bool &connected, int sequence)
{
    if (!connected) {
        const GstRTSPResult result = gst_rtsp_connection_connect_usec(connection, m_answerTimeoutUs);
        if (result != GST_RTSP_OK)
            return "no connection to the server: " + resultText(result);
        connected = true;
    }
    GstRTSPMessage request{};
    gst_rtsp_message_init_request(&request, GST_RTSP_OPTIONS, m_url.c_str());
    gst_rtsp_message_add_header(&request, GST_RTSP_HDR_CSEQ, std::to_string(sequence).c_str());
    GstRTSPResult result = gst_rtsp_connection_send_usec(connection, &request, m_answerTimeoutUs);
    gst_rtsp_message_unset(&request);
    if (result == GST_RTSP_OK) {
        // Whatever comes back shows the server at work; nothing but the
        // answer is sent on this connection.
        GstRTSPMessage answer{};
        result = gst_rtsp_connection_receive_usec(connection, &answer, m_answerTimeoutUs);
        gst_rtsp_message_unset(&answer);
    }
    if (result == GST_RTSP_OK)
        return std::string();
    // The connection stays open here, which tells run() not to try again.
    if (result == GST_RTSP_ETIMEOUT)
        return "the server did not answer within " + std::to_string(m_answerTimeoutUs / 1000) + " ms";
    gst_rtsp_connection_close(connection);
    connected = false;
    return "the connection to the server broke: " + resultText(result);
}

void RtspServerWatch::report(const std::string &why)
{
    // The callback runs with the mutex held, so a destructor starting meanwhile waits for it to
    // end. The callback must therefore not destroy the watch itself.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_stopping && m_silent)
        m_silent(why);
}

} // namespace ilive
