#pragma once

// What the RTP sessions of a stream have counted, read from RTCP bookkeeping
// of GStreamer's RTP manager, and the figures of a quality report derived
// from two readings.

#include <gst/gst.h>

#include <cstdint>

namespace ilive {

struct RtpTotals
{
    std::uint64_t octetsReceived = 0;  // payload bytes from the other side
    std::uint64_t packetsReceived = 0; // packets from the other side
    std::int64_t packetsLost = 0;      // expected but missing, as RTCP counts them
};

// Sums every session of an RTP manager (an rtpbin, as rtspsrc and
// rtspclientsink announce through "new-manager").
RtpTotals readRtpTotals(GstElement *manager);

struct IntervalFigures
{
    int kilobitsPerSecond = 0;
    std::uint16_t lossHundredths = 0; // lost share of the interval's packets, in hundredths of a percent
};

// The figures between two readings `seconds` apart. Counters that went back
// (a new session) count as starting from zero.
IntervalFigures intervalFigures(const RtpTotals &before, const RtpTotals &now, double seconds);

// The figures of successive quality reports: each covers what arrived since
// the reading before, the first what arrived since the meter started, not
// what the stream received while it was starting.
class IntervalMeter
{
public:
    void start(const RtpTotals &now, std::int64_t nowMicros);
    // `seconds` receives the length of the interval (1 when none passed).
    IntervalFigures next(const RtpTotals &now, std::int64_t nowMicros, double &seconds);

private:
    RtpTotals m_last;
    std::int64_t m_lastMicros = 0;
};

} // namespace ilive
