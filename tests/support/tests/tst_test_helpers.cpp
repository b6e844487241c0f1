#include <test_support/log_capture.h>
#include <test_support/modal_answerer.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    void tempProgramFolderRedirectsConfiguration()
    {
        const QString realFolder = ProgramFolder::path();
        {
            lumo_test::TempProgramFolder folder;
            QVERIFY(folder.isValid());
            QCOMPARE(ProgramFolder::path(), folder.path());
            folder.writeConfig({{QStringLiteral("api/main"), QStringLiteral("api.lumo.test:4443")}});
            QCOMPARE(ClientConfig::instance().apiBaseUrl(ClientConfig::ApiHost::Main),
                     QStringLiteral("https://api.lumo.test:4443"));
        }
        QCOMPARE(ProgramFolder::path(), realFolder);
        QVERIFY(ClientConfig::instance().apiBaseUrl(ClientConfig::ApiHost::Main) !=
                QStringLiteral("https://api.lumo.test:4443"));
    }

    void logCaptureSeesLinesOnlyWhileAttached()
    {
        {
            lumo_test::LogCapture capture;
            JLOG_ERROR("captured {}", 1);
            QCOMPARE(capture.lines().size(), size_t(1));
            QCOMPARE(capture.lines()[0].level, spdlog::level::err);
        }
        lumo_test::LogCapture later;
        QVERIFY(!later.contains(QStringLiteral("captured 1")));
    }

    // Captures come and go while another thread logs, as request workers do
    // while a test runs; each capture still gets the lines logged while it
    // is there.
    void logCaptureWhileAnotherThreadLogs()
    {
        std::atomic<bool> stop{false};
        std::atomic<int> logged{0};
        std::thread worker([&] {
            while (!stop) {
                JLOG_INFO("worker line {}", logged.load());
                ++logged;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
        bool sawWorker = true;
        for (int i = 0; i < 200; ++i) {
            lumo_test::LogCapture capture;
            const int before = logged;
            JLOG_INFO("test line {}", i);
            // The worker goes on; a capture that waits for its next line sees it.
            if (!lumo_test::waitFor(
                    [&] { return logged > before + 1 && capture.contains(QStringLiteral("worker line")); },
                    lumo_test::kWaitMs))
                sawWorker = false;
            if (!capture.contains(QStringLiteral("test line %1").arg(i)))
                sawWorker = false;
        }
        stop = true;
        worker.join();
        QVERIFY(sawWorker);
    }

    void modalAnswererClicksTheScriptedButton()
    {
        lumo_test::ModalAnswerer answerer;
        answerer.answerNext(lumo_test::ModalAnswerer::clickButton(QStringLiteral("okButton")));
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("question"));
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setObjectName(QStringLiteral("okButton"));
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(answerer.answeredNames(), QStringList{QStringLiteral("question")});
    }

    void waitingEndsWhenTheConditionHolds()
    {
        bool fired = false;
        QTimer::singleShot(50, [&] { fired = true; });
        QVERIFY(lumo_test::waitFor([&] { return fired; }, lumo_test::kWaitMs));
    }

    // A miss costs its time-out once: QTRY_*_WITH_TIMEOUT would go on for up
    // to twice as long again (3 s in all here). The two seconds between leave
    // room for a machine so busy that one poll oversleeps.
    void aMissedWaitEndsAtItsTimeout()
    {
        int polls = 0;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!lumo_test::waitFor([&] { return ++polls < 0; }, 1000));
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= 1000 && waited < 3000, qPrintable(QStringLiteral("waited %1 ms").arg(waited)));
        QVERIFY(polls > 1);
    }
};

QTEST_MAIN(TestHelpers)
#include "tst_test_helpers.moc"
