#include <test_support/log_capture.h>
#include <test_support/modal_answerer.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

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
        QVERIFY(lumo_test::waitFor([&] { return fired; }, 30000));
    }

    // A miss costs its time-out once: QTRY_*_WITH_TIMEOUT would go on for up
    // to twice as long again.
    void aMissedWaitEndsAtItsTimeout()
    {
        int polls = 0;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!lumo_test::waitFor([&] { return ++polls < 0; }, 500));
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= 500 && waited < 1200, qPrintable(QStringLiteral("waited %1 ms").arg(waited)));
        QVERIFY(polls > 1);
    }
};

QTEST_MAIN(TestHelpers)
#include "tst_test_helpers.moc"
