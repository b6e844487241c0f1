/*
 * Adds up the receive counters of an RTP manager's sessions and turns two such readings into a bit
 * rate and a loss share. readRtpTotals() walks the sessions and hands each received source's
 * statistics to addSource(), which adds them to one running total. IntervalMeter keeps the last
 * reading and its time, and passes them with the new one to intervalFigures(). start() has to come
 * before the first next(), or that interval is measured from zero counters and time zero.
 */
#include "gst_rtp_stats.h"

#include <algorithm>

namespace ilive {

namespace {

void addSource(const GstStructure *source, RtpTotals &totals)
{
    // A field that is missing leaves its default untouched, so a source without the flag counts as
    // a remote one.
    gboolean internal = FALSE;
    gst_structure_get_boolean(source, "internal", &internal);
    if (internal) // our own receiver, nothing received
        return;
    guint64 octets = 0;
    guint64 packets = 0;
    gint lost = 0;
    if (gst_structure_get_uint64(source, "octets-received", &octets))
        totals.octetsReceived += octets;
    if (gst_structure_get_uint64(source, "packets-received", &packets))
        totals.packetsReceived += packets;
    // Signed, since duplicates can push the count of a source below zero.
    if (gst_structure_get_int(source, "packets-lost", &lost))
        totals.packetsLost += lost;
}

} // namespace

RtpTotals readRtpTotals(GstElement *manager)
{
    RtpTotals totals;
    if (!manager)
        return totals;
    // Ids 0 to 7 are probed; an id without a session leaves the pointer null and is skipped rather
    // than ending the search.
    for (guint id = 0; id < 8; ++id) {
        GObject *session = nullptr;
        g_signal_emit_by_name(manager, "get-internal-session", id, &session);
        if (!session)
            continue;
        GstStructure *stats = nullptr;
        g_object_get(session, "stats", &stats, nullptr);
        g_object_unref(session);
        if (!stats)
            continue;
        // The session hands its sources out as a GValueArray, a type GLib
        // has deprecated but GStreamer still uses here.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const GValue *value = gst_structure_get_value(stats, "source-stats");
        if (value && G_VALUE_HOLDS(value, g_value_array_get_type())) {
            auto *sources = static_cast<GValueArray *>(g_value_get_boxed(value));
            for (guint i = 0; sources && i < sources->n_values; ++i) {
                const GValue *item = g_value_array_get_nth(sources, i);
                if (GST_VALUE_HOLDS_STRUCTURE(item))
                    addSource(gst_value_get_structure(item), totals);
            }
        }
        G_GNUC_END_IGNORE_DEPRECATIONS
        gst_structure_free(stats);
    }
    return totals;
}

IntervalFigures intervalFigures(const RtpTotals &before, const RtpTotals &now, double seconds)
{
    IntervalFigures figures;
    if (seconds <= 0)
        return figures;
    // One counter going back is enough to drop the whole baseline, the lost count included, so the
    // unsigned subtractions below cannot wrap.
    const bool restarted = now.octetsReceived < before.octetsReceived || now.packetsReceived < before.packetsReceived;
    const RtpTotals start = restarted ? RtpTotals{} : before;
    const std::uint64_t octets = now.octetsReceived - start.octetsReceived;
    const std::uint64_t received = now.packetsReceived - start.packetsReceived;
    // Duplicates make RTCP's lost count go down; a negative share is none.
    const std::int64_t lost = std::max<std::int64_t>(0, now.packetsLost - start.packetsLost);
    // Adding 0.5 rounds to the nearest: 250000 octets in 2 seconds give 1000.
    figures.kilobitsPerSecond = static_cast<int>(double(octets) * 8 / 1000 / seconds + 0.5);
    const std::uint64_t expected = received + std::uint64_t(lost);
    // Half of the divisor is added to round: 5 lost and 195 received give (50000 + 100) / 200 =
    // 250, which is 2.5 percent. With nothing expected the share stays 0.
    if (expected > 0)
        figures.lossHundredths = static_cast<std::uint16_t>((std::uint64_t(lost) * 10000 + expected / 2) / expected);
    return figures;
}

void IntervalMeter::start(const RtpTotals &now, std::int64_t nowMicros)
{
    m_last = now;
    m_lastMicros = nowMicros;
}

IntervalFigures IntervalMeter::next(const RtpTotals &now, std::int64_t nowMicros, double &seconds)
{
    // A clock that stood still or went back counts as one second, which keeps the division by the
    // length valid.
    seconds = nowMicros > m_lastMicros ? double(nowMicros - m_lastMicros) / 1e6 : 1.0;
    const IntervalFigures figures = intervalFigures(m_last, now, seconds);
    start(now, nowMicros);
    return figures;
}

} // namespace ilive
