#include <test_support/layout_faults.h>
#include <test_support/log_capture.h>
#include <test_support/modal_answerer.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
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
    // its room, wraps or shows a picture does not. A label lower than its
    // text loses the text's top or bottom, also when it wraps into more lines
    // than it has room for. A push button, radio button or combo box whose
    // text is wider than the room its frame, padding, indicator and drop-down
    // button leave shows it cut off. The part's room is the width the text
    // takes in its font, plus `extraRoom` pixels, and `height` high (-1: as
    // high as its font's line and its margins).
    void layoutFaultsFindCutLabels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("wordWrap");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("extraRoom");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("cut");
        const QString title = QStringLiteral("初三数学（人教版）函数专题[3期]");
        const QString coloured = QStringLiteral("<font color=\"#1e6cf2\">初三数学</font>函数专题");
        const QString label = QStringLiteral("label");
        const int plain = int(Qt::PlainText);
        QTest::newRow("whole text") << label << title << plain << false << 0 << 6 << 100 << false << false;
        QTest::newRow("a character short") << label << title << plain << false << 0 << -6 << 100 << false << true;
        QTest::newRow("a pixel short (rounding)")
            << label << title << plain << false << 0 << -1 << 100 << false << false;
        QTest::newRow("the blank half of a colon short")
            << label << QStringLiteral("麦克风：") << plain << false << 0 << -6 << 100 << false << false;
        QTest::newRow("margins take the room") << label << title << plain << false << 6 << 6 << 100 << false << true;
        QTest::newRow("shortened with an ellipsis")
            << label << QStringLiteral("初三数学（人教版）…") << plain << false << 0 << 0 << 100 << false << false;
        QTest::newRow("shortened for more room than it has")
            << label << QStringLiteral("初三数学（人教版）…") << plain << false << 0 << -6 << 100 << false << true;
        QTest::newRow("word-wrapped") << label << title << plain << true << 0 << -160 << 100 << false << false;
        QTest::newRow("rich text, whole")
            << label << coloured << int(Qt::RichText) << false << 0 << 6 << 100 << false << false;
        QTest::newRow("rich text, short")
            << label << coloured << int(Qt::RichText) << false << 0 << -6 << 100 << false << true;
        QTest::newRow("a picture") << label << title << plain << false << 0 << -40 << 100 << true << false;
        QTest::newRow("as high as its line") << label << title << plain << false << 0 << 6 << -1 << false << false;
        QTest::newRow("margins and its line") << label << title << plain << false << 4 << 14 << -1 << false << false;
        QTest::newRow("lower than its text") << label << title << plain << false << 0 << 6 << 12 << false << true;
        QTest::newRow("Latin letters lower than their text")
            << label << QStringLiteral("Python") << plain << false << 0 << 6 << 12 << false << true;
        QTest::newRow("wrapped into more lines than fit")
            << label << title << plain << true << 0 << -160 << 30 << false << true;
        const QString push = QStringLiteral("push button");
        const QString radio = QStringLiteral("radio button");
        const QString combo = QStringLiteral("combo box");
        QTest::newRow("button: whole text") << push << title << plain << false << 0 << 2 << 30 << false << false;
        QTest::newRow("button: a character short") << push << title << plain << false << 0 << -6 << 30 << false << true;
        QTest::newRow("button: a pixel short (rounding)")
            << push << title << plain << false << 0 << -1 << 30 << false << false;
        QTest::newRow("radio button: whole text") << radio << title << plain << false << 0 << 2 << 30 << false << false;
        QTest::newRow("radio button: a character short")
            << radio << title << plain << false << 0 << -6 << 30 << false << true;
        QTest::newRow("combo box: whole text") << combo << title << plain << false << 0 << 2 << 30 << false << false;
        QTest::newRow("combo box: a character short")
            << combo << title << plain << false << 0 << -6 << 30 << false << true;
    }

    void layoutFaultsFindCutLabels()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(bool, wordWrap);
        QFETCH(int, margin);
        QFETCH(int, extraRoom);
        QFETCH(int, height);
        QFETCH(bool, picture);
        QFETCH(bool, cut);
        QWidget window;
        window.resize(600, 120);
        QFont font(QStringLiteral("微软雅黑"));
        font.setPixelSize(18);
        const int textWidth = QFontMetrics(font).horizontalAdvance(lumo_test::shownText(text, Qt::TextFormat(format)));
        // Each kind's frame and padding, its indicator and its drop-down
        // button take this much of its width besides the text.
        QWidget *part = nullptr;
        int besidesText = 0;
        if (kind == QLatin1String("push button")) {
            part = new QPushButton(text, &window);
            part->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid gray; padding: 0 5px; }"));
            besidesText = 2 + 10;
        } else if (kind == QLatin1String("radio button")) {
            part = new QRadioButton(text, &window);
            part->setStyleSheet(QStringLiteral("QRadioButton { spacing: 5px; }"
                                               "QRadioButton::indicator { width: 29px; height: 29px; }"));
            besidesText = 29 + 5;
        } else if (kind == QLatin1String("combo box")) {
            auto *box = new QComboBox(&window);
            box->addItem(text);
            box->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid gray; padding-left: 6px; }"
                                              "QComboBox::drop-down { width: 27px; border: none; }"));
            part = box;
            besidesText = 2 + 6 + 27 + 2;
        } else {
            auto *label = new QLabel(&window);
            label->setTextFormat(Qt::TextFormat(format));
            label->setWordWrap(wordWrap);
            label->setMargin(margin);
            if (picture) { // as wide as the text would be
                QPixmap pixmap(textWidth, 40);
                pixmap.fill(Qt::blue);
                label->setPixmap(pixmap);
            } else {
                label->setText(text);
            }
            part = label;
        }
        part->setObjectName(QStringLiteral("part_title"));
        part->setFont(font);
        if (height < 0)
            height = part->sizeHint().height();
        part->setGeometry(10, 10, textWidth + besidesText + extraRoom, height);
        window.show();
        const QStringList faults = lumo_test::layoutFaults(&window);
        const QString found = faults.isEmpty() ? QStringLiteral("no fault found") : faults.join(QLatin1Char('\n'));
        QVERIFY2(faults.size() == (cut ? 1 : 0), qPrintable(found));
        if (cut)
            QVERIFY2(faults.first().startsWith(QStringLiteral("part_title (10,10 ")), qPrintable(faults.first()));
    }

    // A radio button or check box narrower or lower than its indicator (its
    // circle or box, 21 px here as a style sheet may size it) shows it cut;
    // one as large as it does not.
    void layoutFaultsFindCutIndicators_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("cut");
        const QString radio = QStringLiteral("radio button");
        const QString check = QStringLiteral("check box");
        QTest::newRow("radio button as wide as its circle") << radio << QSize(21, 38) << false;
        QTest::newRow("radio button narrower than its circle") << radio << QSize(16, 38) << true;
        QTest::newRow("radio button lower than its circle") << radio << QSize(21, 16) << true;
        QTest::newRow("check box as wide as its box") << check << QSize(21, 38) << false;
        QTest::newRow("check box narrower than its box") << check << QSize(16, 38) << true;
    }

    void layoutFaultsFindCutIndicators()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(bool, cut);
        QWidget window;
        window.resize(200, 80);
        QAbstractButton *button = nullptr;
        if (kind == QLatin1String("radio button")) {
            button = new QRadioButton(&window);
            button->setStyleSheet(QStringLiteral("QRadioButton::indicator { width: 21px; height: 21px; }"));
        } else {
            button = new QCheckBox(&window);
            button->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 21px; height: 21px; }"));
        }
        button->setObjectName(QStringLiteral("part_choice"));
        button->setGeometry(10, 10, size.width(), size.height());
        window.show();
        const QStringList faults = lumo_test::layoutFaults(&window);
        const QString found = faults.isEmpty() ? QStringLiteral("no fault found") : faults.join(QLatin1Char('\n'));
        QVERIFY2(faults.size() == (cut ? 1 : 0), qPrintable(found));
        if (cut)
            QVERIFY2(faults.first().contains(QStringLiteral("cuts its indicator")), qPrintable(faults.first()));
    }

    // A text view marked as showing its whole text (a message) that is lower
    // or narrower than its text hides the rest, or shows it beside a scroll
    // bar the reader has to use; one that is not marked (a chat history) is
    // meant to scroll. The view is `size` large; `wrap` false keeps the text
    // on one line.
    void layoutFaultsFindHiddenText_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("scrollBarsOff");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("a message with room") << true << QSize(320, 160) << true << false << false;
        QTest::newRow("a message lower than its text") << true << QSize(200, 40) << true << false << true;
        QTest::newRow("a message lower than its text, scroll bars off")
            << true << QSize(200, 40) << true << true << true;
        QTest::newRow("a message line wider than its view") << true << QSize(200, 160) << false << true << true;
        QTest::newRow("a history lower than its text") << false << QSize(200, 40) << true << false << false;
    }

    void layoutFaultsFindHiddenText()
    {
        QFETCH(bool, marked);
        QFETCH(QSize, size);
        QFETCH(bool, wrap);
        QFETCH(bool, scrollBarsOff);
        QFETCH(bool, hidden);
        QWidget window;
        window.resize(400, 200);
        auto *view = new QTextEdit(&window);
        view->setObjectName(QStringLiteral("part_message"));
        QFont font(QStringLiteral("微软雅黑"));
        font.setPixelSize(15);
        view->setFont(font);
        view->setReadOnly(true);
        view->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        if (scrollBarsOff) {
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        if (marked)
            view->setProperty(lumo_test::kShowsWholeText, true);
        // Two lines in 320 px, three in 200.
        view->setPlainText(QStringLiteral("您好检测到您的账号尚未绑定手机号，您可以选择是否需要绑定账号~"));
        view->setGeometry(QRect(QPoint(10, 10), size));
        window.show();
        const QStringList faults = lumo_test::layoutFaults(&window);
        const QString found = faults.isEmpty() ? QStringLiteral("no fault found") : faults.join(QLatin1Char('\n'));
        QVERIFY2(faults.size() == (hidden ? 1 : 0), qPrintable(found));
        if (hidden)
            QVERIFY2(faults.first().startsWith(QStringLiteral("part_message (10,10 ")) &&
                         faults.first().contains(QStringLiteral("hides part of its text")),
                     qPrintable(faults.first()));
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
