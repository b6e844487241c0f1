#include <test_support/layout_faults.h>
#include <test_support/log_capture.h>
#include <test_support/modal_answerer.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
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

    // A label given less room than its line of text shows it cut off, also
    // one shortened with "…" for more room than it has; one that shortens to
    // its room, wraps or shows a picture does not. Its room is the width
    // the text takes in the label's font, plus `extraRoom` pixels.
    void layoutFaultsFindCutLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("wordWrap");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("extraRoom");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("cut");
        const QString title = QStringLiteral("初三数学（人教版）函数专题[3期]");
        const QString coloured = QStringLiteral("<font color=\"#1e6cf2\">初三数学</font>函数专题");
        QTest::newRow("whole text") << title << int(Qt::PlainText) << false << 0 << 6 << false << false;
        QTest::newRow("a character short") << title << int(Qt::PlainText) << false << 0 << -6 << false << true;
        QTest::newRow("a pixel short (rounding)") << title << int(Qt::PlainText) << false << 0 << -1 << false << false;
        QTest::newRow("the blank half of a colon short")
            << QStringLiteral("麦克风：") << int(Qt::PlainText) << false << 0 << -6 << false << false;
        QTest::newRow("margins take the room") << title << int(Qt::PlainText) << false << 6 << 6 << false << true;
        QTest::newRow("shortened with an ellipsis")
            << QStringLiteral("初三数学（人教版）…") << int(Qt::PlainText) << false << 0 << 0 << false << false;
        QTest::newRow("shortened for more room than it has")
            << QStringLiteral("初三数学（人教版）…") << int(Qt::PlainText) << false << 0 << -6 << false << true;
        QTest::newRow("word-wrapped") << title << int(Qt::PlainText) << true << 0 << -160 << false << false;
        QTest::newRow("rich text, whole") << coloured << int(Qt::RichText) << false << 0 << 6 << false << false;
        QTest::newRow("rich text, short") << coloured << int(Qt::RichText) << false << 0 << -6 << false << true;
        QTest::newRow("a picture") << title << int(Qt::PlainText) << false << 0 << -40 << true << false;
    }

    void layoutFaultsFindCutLabels()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(bool, wordWrap);
        QFETCH(int, margin);
        QFETCH(int, extraRoom);
        QFETCH(bool, picture);
        QFETCH(bool, cut);
        QWidget window;
        window.resize(600, 120);
        auto *label = new QLabel(&window);
        label->setObjectName(QStringLiteral("label_title"));
        QFont font(QStringLiteral("微软雅黑"));
        font.setPixelSize(18);
        label->setFont(font);
        label->setTextFormat(Qt::TextFormat(format));
        label->setWordWrap(wordWrap);
        label->setMargin(margin);
        const QString shown = lumo_test::shownText(text, Qt::TextFormat(format));
        const int textWidth = label->fontMetrics().horizontalAdvance(shown);
        if (picture) { // as wide as the text would be
            QPixmap pixmap(textWidth, 40);
            pixmap.fill(Qt::blue);
            label->setPixmap(pixmap);
        } else {
            label->setText(text);
        }
        label->setGeometry(10, 10, textWidth + extraRoom, 100);
        window.show();
        const QStringList faults = lumo_test::layoutFaults(&window);
        QCOMPARE(faults.size(), cut ? 1 : 0);
        if (cut)
            QVERIFY2(faults.first().startsWith(QStringLiteral("label_title (10,10 ")), qPrintable(faults.first()));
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
