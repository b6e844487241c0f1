// The keep-alive the XMPP backend takes from "clientConfig.ini". A ping goes
// out every interval and each one starts the wait for its answer anew, so a
// time-out that is not shorter than the interval never runs out and a hung
// link is never found lost: such a time-out is brought below the interval,
// and the log says so. A link that hangs is found lost within the interval
// and the time-out, against a private Prosody behind a relay that goes
// silent.

#include "link_relay.h"
#include "xmpp_peer.h"

#include <nim/xmpp_backend.h>

#include <test_support/log_capture.h>
#include <test_support/temp_program_folder.h>

#include <QElapsedTimer>
#include <QtTest>

class TestXmppKeepAliveSettings : public QObject
{
    Q_OBJECT

private slots:
    void timeOutBelowInterval_data()
    {
        // An empty text leaves the key out of the file.
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<int>("intervalS");
        QTest::addColumn<int>("timeoutS"); // 0: any time-out below the interval
        // A fragment of the warning logged; empty: no warning.
        QTest::addColumn<QString>("warning");
        QTest::newRow("defaults") << ""
                                  << "" << 30 << 20 << "";
        QTest::newRow("both set, time-out the shorter") << "5"
                                                        << "4" << 5 << 4 << "";
        QTest::newRow("interval only, 15 s") << "15"
                                             << "" << 15 << 0 << "not shorter than the ping interval";
        QTest::newRow("time-out equal to the interval") << "30"
                                                        << "30" << 30 << 0 << "not shorter than the ping interval";
        QTest::newRow("time-out above the interval") << "6"
                                                     << "60" << 6 << 0 << "not shorter than the ping interval";
        QTest::newRow("interval 2 s") << "2"
                                      << "2" << 2 << 0 << "not shorter than the ping interval";
        QTest::newRow("interval 1 s") << "1"
                                      << "" << 2 << 1 << "no time-out shorter";
        QTest::newRow("time-out 0") << ""
                                    << "0" << 30 << 20 << "im/xmppKeepAliveTimeout";
        QTest::newRow("time-out negative") << ""
                                           << "-5" << 30 << 20 << "im/xmppKeepAliveTimeout";
        QTest::newRow("time-out not a number") << ""
                                               << "ten" << 30 << 20 << "im/xmppKeepAliveTimeout";
        QTest::newRow("interval 0") << "0"
                                    << "" << 30 << 20 << "im/xmppKeepAliveInterval";
        QTest::newRow("interval not a number, time-out above the default")
            << "half a minute"
            << "45" << 30 << 0 << "im/xmppKeepAliveInterval";
    }
    void timeOutBelowInterval()
    {
        QFETCH(QString, interval);
        QFETCH(QString, timeout);
        QFETCH(int, intervalS);
        QFETCH(int, timeoutS);
        QFETCH(QString, warning);

        lumo_test::TempProgramFolder folder;
        QMap<QString, QString> config;
        if (!interval.isEmpty())
            config.insert(QStringLiteral("im/xmppKeepAliveInterval"), interval);
        if (!timeout.isEmpty())
            config.insert(QStringLiteral("im/xmppKeepAliveTimeout"), timeout);
        folder.writeConfig(config);

        lumo_test::LogCapture log;
        const nim_backend::XmppSettings settings = nim_backend::XmppSettings::fromClientConfig();
        QCOMPARE(settings.keepAliveIntervalS, intervalS);
        if (timeoutS != 0)
            QCOMPARE(settings.keepAliveTimeoutS, timeoutS);
        QVERIFY2(settings.keepAliveTimeoutS > 0 && settings.keepAliveTimeoutS < settings.keepAliveIntervalS,
                 qPrintable(QStringLiteral("a time-out of %1 s with a ping every %2 s")
                                .arg(settings.keepAliveTimeoutS)
                                .arg(settings.keepAliveIntervalS)));

        QStringList warnings;
        for (const lumo_test::LogCapture::Line &line : log.lines()) {
            if (line.level >= spdlog::level::warn)
                warnings << QString::fromStdString(line.text);
        }
        if (warning.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        } else {
            QVERIFY2(!warnings.filter(warning).isEmpty(),
                     qPrintable(QStringLiteral("no warning naming \"%1\" among: %2").arg(warning, warnings.join('|'))));
            // Every warning says which values are taken.
            for (const QString &line : warnings) {
                QVERIFY2(line.contains(QStringLiteral("%1 s").arg(settings.keepAliveTimeoutS)) ||
                             line.contains(QStringLiteral("%1 s").arg(settings.keepAliveIntervalS)),
                         qPrintable(line));
            }
        }
    }

    void hungLinkFoundLost_data()
    {
        // The only keep-alive key in the file.
        QTest::addColumn<int>("intervalS");
        QTest::newRow("interval only, 15 s") << 15;
    }
    // The student's link hangs without a word (nothing passes either way,
    // nothing is closed): the backend finds it lost within the interval and
    // the time-out, whichever time-out it took, so that the client can say
    // so and sign in again.
    void hungLinkFoundLost()
    {
        QFETCH(int, intervalS);
        xmpp_test::ProsodyServer server;
        QVERIFY(server.start());
        QVERIFY(server.addUser(QStringLiteral("student"), QStringLiteral("pw")));
        xmpp_test::LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);

        lumo_test::TempProgramFolder folder;
        QMap<QString, QString> config = xmpp_test::clientConfigFor(xmpp_test::ProsodyServer::settingsFor(relay.port()));
        config.insert(QStringLiteral("im/xmppKeepAliveInterval"), QString::number(intervalS));
        folder.writeConfig(config);
        // The interval, and a time-out below it.
        const int boundS = 2 * intervalS;

        xmpp_test::Peer student(nim_backend::XmppSettings::fromClientConfig());
        QVERIFY(student.login("student", "pw"));
        const char *lost = "nim_client_reg_disconnect_cb";
        const size_t losses = student.count(lost);
        relay.silence();
        QElapsedTimer silent;
        silent.start();
        // A busy machine may run the timers late by a few seconds.
        const int marginS = 5;
        const bool found = QTest::qWaitFor([&] { return student.count(lost) > losses; }, (boundS + marginS) * 1000);
        QVERIFY2(found,
                 qPrintable(QStringLiteral("the hung link was not found lost within %1 s").arg(boundS + marginS)));
        QVERIFY2(silent.elapsed() <= (boundS + marginS) * 1000,
                 qPrintable(QStringLiteral("the hung link was found lost after %1 ms").arg(silent.elapsed())));
        qInfo("the hung link was found lost after %lld ms (bound %d s)", silent.elapsed(), boundS);
    }
};

QTEST_MAIN(TestXmppKeepAliveSettings)
#include "tst_xmpp_keep_alive_settings.moc"
