// The keep-alive the XMPP backend takes from "clientConfig.ini". A ping goes
// out every interval and each one starts the wait for its answer anew, so a
// time-out that is not shorter than the interval never runs out and a hung
// link is never found lost: such a time-out is brought below the interval,
// and the log says so.

#include <nim/xmpp_backend.h>

#include <test_support/log_capture.h>
#include <test_support/temp_program_folder.h>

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
        QTest::addColumn<int>("timeoutS");
        // A fragment of the warning logged; empty: no warning.
        QTest::addColumn<QString>("warning");
        QTest::newRow("defaults") << ""
                                  << "" << 30 << 20 << "";
        QTest::newRow("both set, time-out the shorter") << "5"
                                                        << "4" << 5 << 4 << "";
        QTest::newRow("interval only, 15 s") << "15"
                                             << "" << 15 << 10 << "not shorter than the ping interval";
        QTest::newRow("time-out equal to the interval") << "30"
                                                        << "30" << 30 << 20 << "not shorter than the ping interval";
        QTest::newRow("time-out above the interval") << "6"
                                                     << "60" << 6 << 4 << "not shorter than the ping interval";
        QTest::newRow("interval 2 s") << "2"
                                      << "2" << 2 << 1 << "not shorter than the ping interval";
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
            << "45" << 30 << 20 << "im/xmppKeepAliveInterval";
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
        QCOMPARE(settings.keepAliveTimeoutS, timeoutS);
        QVERIFY(settings.keepAliveTimeoutS < settings.keepAliveIntervalS);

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
            // Every warning says which values are taken, in the project's line format.
            for (const QString &line : warnings) {
                QVERIFY2(line.contains(QStringLiteral("%1 s").arg(timeoutS)) ||
                             line.contains(QStringLiteral("%1 s").arg(intervalS)),
                         qPrintable(line));
                QVERIFY2(line.contains(QStringLiteral("  //xmpp_backend.cpp:")), qPrintable(line));
            }
        }
    }
};

QTEST_MAIN(TestXmppKeepAliveSettings)
#include "tst_xmpp_keep_alive_settings.moc"
