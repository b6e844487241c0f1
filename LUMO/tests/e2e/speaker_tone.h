#pragma once

// A steady 440 Hz tone at half scale played into the desktop's default
// speaker through `pacat` (PulseAudio's own client), for as long as the
// object lives. With the private sound server, the speaker's monitor is the
// microphone, so the tone is what the student says into it. Header-only.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <test_support/wait_for.h>

#include <cmath>
#include <cstdint>

namespace e2e {

class SpeakerTone
{
public:
    static constexpr int kRate = 48000;

    SpeakerTone()
    {
        QObject::connect(&m_feeder, &QTimer::timeout, [this] { feed(); });
    }

    ~SpeakerTone() { stop(); }

    SpeakerTone(const SpeakerTone &) = delete;
    SpeakerTone &operator=(const SpeakerTone &) = delete;

    // False when pacat is missing or does not start.
    bool start()
    {
        const QString pacat = QStandardPaths::findExecutable(QStringLiteral("pacat"));
        if (pacat.isEmpty())
            return false;
        m_player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_player.start(pacat, {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                               QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"),
                               QStringLiteral("--latency-msec=100")});
        if (!m_player.waitForStarted(lumo_test::kWaitMs))
            return false;
        feed();
        m_feeder.start(250);
        return true;
    }

    void stop()
    {
        m_feeder.stop();
        if (m_player.state() == QProcess::NotRunning)
            return;
        m_player.closeWriteChannel();
        m_player.terminate();
        if (!m_player.waitForFinished(lumo_test::kWaitMs))
            m_player.kill();
    }

private:
    // Keeps about a second of sound queued ahead of the player.
    void feed()
    {
        if (m_player.bytesToWrite() > kRate * 2)
            return;
        QByteArray second(kRate * 2, Qt::Uninitialized);
        auto *samples = reinterpret_cast<int16_t *>(second.data());
        for (int i = 0; i < kRate; ++i, ++m_sample)
            samples[i] = int16_t(16000 * std::sin(2 * M_PI * 440 * double(m_sample) / kRate));
        m_player.write(second);
    }

    QProcess m_player;
    QTimer m_feeder;
    qint64 m_sample = 0;
};

} // namespace e2e
