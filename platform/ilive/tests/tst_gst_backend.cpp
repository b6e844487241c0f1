// The GStreamer backend's own arithmetic and device mapping, without a
// server: quality figures from two RTCP readings and from a meter's start,
// and the device monitor's list turned into the layer's device records with
// ids that pick a device.

#include "fake_devices.h"
#include "gst_devices.h"
#include "gst_rtp_stats.h"

#include <ilive/gst_backend.h>

#include <QtTest>

using ilive::RtpTotals;

// QVariant must know RtpTotals before a test column can hold it and QFETCH can read it back. The
// macro specializes a Qt template, so it stays at global scope, outside the namespace below.
Q_DECLARE_METATYPE(RtpTotals)

namespace {

// Keeps the order and drops whatever real devices the machine has, so the checks give the same
// result everywhere. Searching backwards from position 0 can match only at the start, which makes
// rfind a prefix test.
std::vector<ilive::DeviceEntry> scripted(const std::vector<ilive::DeviceEntry> &all)
{
    std::vector<ilive::DeviceEntry> mine;
    for (const ilive::DeviceEntry &entry : all)
        if (entry.id.rfind("FakeDevice/", 0) == 0)
            mine.push_back(entry);
    return mine;
}

// Joins the entries into one string, so a single comparison covers ids, names, order and count,
// and a failure prints the whole list.
QString text(const std::vector<ilive::DeviceEntry> &entries)
{
    QStringList lines;
    for (const ilive::DeviceEntry &entry : entries)
        lines << QString::fromStdString(entry.id + " = " + entry.name);
    return lines.join(QLatin1Char('|'));
}

} // namespace

class TestGstBackend : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the totals as octets, packets received and packets lost, then the seconds
    // between the readings. Loss is in hundredths of a percent.
    void intervalFigures_data()
    {
        QTest::addColumn<RtpTotals>("before");
        QTest::addColumn<RtpTotals>("now");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("kilobits");
        QTest::addColumn<int>("lossHundredths");

        // 126000 - 1000 = 125000 octets, times 8 is 1000000 bits in one second, so 1000 kbit/s.
        QTest::newRow("steady 1000 kbit/s") << RtpTotals{1000, 10, 0} << RtpTotals{126000, 110, 0} << 1.0 << 1000 << 0;
        QTest::newRow("two seconds") << RtpTotals{0, 0, 0} << RtpTotals{250000, 200, 0} << 2.0 << 1000 << 0;
        // Lost rises by 15 - 10 = 5 while 95 arrive: 5 of 100 expected is 5 %, written as 500.
        QTest::newRow("5 of 100 lost") << RtpTotals{0, 0, 10} << RtpTotals{12500, 95, 15} << 1.0 << 100 << 500;
        QTest::newRow("all lost") << RtpTotals{0, 50, 0} << RtpTotals{0, 50, 30} << 1.0 << 0 << 10000;
        // The lost count changes by 3 - 5 = -2, which must come out as zero loss, not a negative
        // figure.
        QTest::newRow("duplicates lower the lost count") << RtpTotals{0, 0, 5} << RtpTotals{0, 100, 3} << 1.0 << 0 << 0;
        // The totals fell, so the earlier reading is ignored: 125000 octets from zero give 1000
        // kbit/s.
        QTest::newRow("new session: counts from zero")
            << RtpTotals{900000, 900, 4} << RtpTotals{125000, 100, 0} << 1.0 << 1000 << 0;
        // With zero seconds there is no rate to divide out, and both figures are 0 although a
        // packet was lost.
        QTest::newRow("no time passed") << RtpTotals{} << RtpTotals{125000, 100, 1} << 0.0 << 0 << 0;
    }

    void intervalFigures()
    {
        QFETCH(RtpTotals, before);
        QFETCH(RtpTotals, now);
        QFETCH(double, seconds);
        const ilive::IntervalFigures figures = ilive::intervalFigures(before, now, seconds);
        QTEST(figures.kilobitsPerSecond, "kilobits");
        QTEST(int(figures.lossHundredths), "lossHundredths");
    }

    // The first report covers only what arrived after the meter started:
    // bytes the stream received while starting are not counted.
    void aMeterCountsFromItsStart()
    {
        ilive::IntervalMeter meter;
        // Times are in microseconds: 5000000 to 6000000 is the one second expected below.
        meter.start(RtpTotals{125000, 100, 2}, 5000000);
        double seconds = 0;
        const ilive::IntervalFigures first = meter.next(RtpTotals{250000, 200, 2}, 6000000, seconds);
        QCOMPARE(seconds, 1.0);
        QCOMPARE(first.kilobitsPerSecond, 1000);
        QCOMPARE(int(first.lossHundredths), 0);
        // Measured from the previous reading, not from the start: 250000 octets in two seconds.
        const ilive::IntervalFigures second = meter.next(RtpTotals{500000, 300, 2}, 8000000, seconds);
        QCOMPARE(seconds, 2.0);
        QCOMPARE(second.kilobitsPerSecond, 1000);
    }

    void noManagerCountsNothing()
    {
        const RtpTotals totals = ilive::readRtpTotals(nullptr);
        QCOMPARE(totals.octetsReceived, 0u);
        QCOMPARE(totals.packetsReceived, 0u);
    }

    void monitorListsBecomeDeviceRecords()
    {
        fake_devices::install({{"Desk mic", "Audio/Source", "/dev/fake-desk", "audiotestsrc is-live=true"},
                               {"麦克风", "Audio/Source", "/dev/fake-usb", "audiotestsrc is-live=true"},
                               {"Desk mic", "Audio/Source", "/dev/fake-desk", "audiotestsrc is-live=true"},
                               {"Speaker", "Audio/Sink", "/dev/fake-out", "fakesink"},
                               {"Camera", "Video/Source", "/dev/fake-video", "videotestsrc is-live=true"}});
        ilive::GstBackend backend;
        std::vector<ilive::DeviceEntry> mics;
        std::vector<ilive::DeviceEntry> speakers;
        std::vector<ilive::DeviceEntry> cameras;
        // 0 is the success result, not a number of devices; the entries come back through the
        // argument.
        QCOMPARE(backend.getMicList(mics), 0);
        QCOMPARE(backend.getPlayerList(speakers), 0);
        QCOMPARE(backend.getCameraList(cameras), 0);
        // Same device path twice: the second gets its own id.
        QCOMPARE(text(scripted(mics)), QStringLiteral("FakeDevice//dev/fake-desk = Desk mic|"
                                                      "FakeDevice//dev/fake-usb = 麦克风|"
                                                      "FakeDevice//dev/fake-desk#2 = Desk mic"));
        QCOMPARE(text(scripted(speakers)), QStringLiteral("FakeDevice//dev/fake-out = Speaker"));
        QCOMPARE(text(scripted(cameras)), QStringLiteral("FakeDevice//dev/fake-video = Camera"));

        // Listing again gives the same ids, and an id picks its device.
        ilive::DeviceList again;
        ilive::listDevices("Audio/Source", again);
        // The caller owns the returned reference, hence the unref below.
        GstDevice *usb = again.take("FakeDevice//dev/fake-usb");
        QVERIFY(usb);
        gchar *name = gst_device_get_display_name(usb);
        QCOMPARE(QString::fromUtf8(name), QStringLiteral("麦克风"));
        g_free(name);
        gst_object_unref(usb);
        QVERIFY(!again.take("{0.0.1.00000000}.{made-elsewhere}"));

        // Replaces the whole script with an empty one; listing must still succeed. Real
        // microphones may remain, so only the scripted entries are checked.
        fake_devices::install({});
        std::vector<ilive::DeviceEntry> none;
        QCOMPARE(backend.getMicList(none), 0);
        QVERIFY(scripted(none).empty());
    }
};

QTEST_GUILESS_MAIN(TestGstBackend)
#include "tst_gst_backend.moc"
