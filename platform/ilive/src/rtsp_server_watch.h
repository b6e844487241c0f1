#pragma once

// Tells when an RTSP server stops answering. On a connection of its own it
// asks the server for its options at once and then once per interval, and
// calls back, once, when an answer has not come within the time-out or no
// connection can be had (one that breaks is made anew once first). The
// publish needs it for the server it pushes to: the RTSP sink asks that
// server nothing while it records and drops what the server sends back, so a
// server that has stopped, or a link that has died, goes unnoticed until the
// send buffers are full, which at a microphone's rate takes minutes.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct _GstRTSPConnection;

namespace ilive {

class RtspServerWatch
{
public:
    // Why the server is taken as gone.
    using Silent = std::function<void(const std::string &why)>;

    // Starts watching the server of `url` (rtsp://...). `silent` is called on
    // the watch's own thread, at most once, never after the destructor began.
    RtspServerWatch(const std::string &url, int intervalMs, int answerTimeoutMs, Silent silent);
    // Returns once the watch's thread has ended; an exchange under way is
    // interrupted.
    ~RtspServerWatch();

    RtspServerWatch(const RtspServerWatch &) = delete;
    RtspServerWatch &operator=(const RtspServerWatch &) = delete;

private:
    void run();
    // Waits for the next exchange; false once stopping.
    bool waitForNextExchange();
    // One request and its answer, on a connection made first when there is
    // none (`connected`; a connection that breaks is closed). Empty when the
    // server answered; else why not.
    std::string exchange(_GstRTSPConnection *connection, bool &connected, int sequence);
    void report(const std::string &why);

    const std::string m_url;
    const int m_intervalMs;
    const long long m_answerTimeoutUs;
    const Silent m_silent;

    std::mutex m_mutex; // guards the two below
    bool m_stopping = false;
    _GstRTSPConnection *m_connection = nullptr; // while the thread uses it
    std::condition_variable m_wake;
    std::thread m_thread;
};

} // namespace ilive
