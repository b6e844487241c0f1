/*
 * Tests the Update window and its log from the outside: child widgets are found by object name,
 * events are handed in directly, and pixels are read from a grabbed image. initTestCase opens the
 * log under its first name, which the logger test then relies on. Each window test builds its own
 * Update on the stack, so no window state passes from one test to the next. Tests that need a real
 * window show it and wait until it is exposed before they look at positions, visibility or pixels.
 */
#include "update.h"
#include "update_log.h"

#include <QApplication>
#include <QLabel>
#include <QMetaMethod>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Each channel is compared by itself and the limit is inclusive: with the default 16, an expected
// 0xd9 (217) accepts 201 to 233. Alpha is ignored.
bool near(QRgb pixel, QRgb expected, int tolerance = 16)
{
    return qAbs(qRed(pixel) - qRed(expected)) <= tolerance && qAbs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
           qAbs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

} // namespace

class TestUpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As the program does: the first name names the log.
        initLog("Update");
        // Tests show and destroy their only window; without this, closing it could ask the
        // application to quit while later tests still need the event loop.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void theFirstLoggerNameWins()
    {
        const auto first = UpdateLog::instance("Update");
        QVERIFY(first);
        QCOMPARE(getUpdateLog(), first);
        QCOMPARE(QString::fromStdString(getUpdateLog()->name()), QStringLiteral("Update"));

        // The pattern below names this file and this function, so renaming either breaks the
        // match. The line must already be on disk when the file is read a moment later.
        ULOG_DEBUG("a line for the test {}", 42);
        const QString file = QCoreApplication::applicationDirPath() + "/Log/Update_" +
                             QDate::currentDate().toString("yyyy-MM-dd") + ".log";
        QFile log(file);
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(file));
        const QString text = QString::fromUtf8(log.readAll());
        // The match is not anchored, so other lines in the day's file do no harm. The two spaces
        // on each side of the message are part of the format.
        const QRegularExpression line(R"(\[\d\d/\d\d-\d\d:\d\d:\d\d\.\d{3}\]\[\d+\]\[debug\]  a line for the test 42  )"
                                      R"(//tst_update_window\.cpp:theFirstLoggerNameWins\(\)#\d+\.\n)");
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text.right(300)));
    }

    void buildsTheForm()
    {
        Update update;
        QCOMPARE(update.objectName(), QStringLiteral("UpdateWidget"));
        QCOMPARE(update.size(), QSize(318, 321));
        QCOMPARE(update.windowTitle(), QStringLiteral("自动更新"));
        QVERIFY(update.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!update.windowIcon().isNull());
        auto *label = update.findChild<QLabel *>("label");
        auto *tip = update.findChild<QLabel *>("m_plabel_file_name");
        auto *bar = update.findChild<QProgressBar *>("m_progress_bar");
        QVERIFY(label && tip && bar);
        QCOMPARE(label->text(), QStringLiteral("11"));
        QCOMPARE(tip->text(), QStringLiteral("检查更新数据..."));
        QCOMPARE(bar->value(), 0);
        QVERIFY(!bar->isTextVisible());

        update.show();
        // A child of a hidden window is never visible, so the close button check means something
        // only once the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&update));
        // The close button never shows; the minimise button minimises.
        QVERIFY(!update.findChild<QPushButton *>("m_pushbutton_close")->isVisible());
        update.findChild<QPushButton *>("m_pushbutton_min")->click();
        QVERIFY(update.windowState() & Qt::WindowMinimized);
    }

    void declaresTheRunSlots()
    {
        QStringList declared;
        const QMetaObject &meta = Update::staticMetaObject;
        // Starting at methodOffset() leaves out the slots inherited from QWidget and QObject. The
        // comparison is exact and in declaration order, so adding, renaming or moving a slot in
        // Update fails here.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            if (meta.method(i).methodType() == QMetaMethod::Slot)
                declared << QString::fromLatin1(meta.method(i).methodSignature());
        }
        QCOMPARE(declared,
                 (QStringList{"slot_timeOut()", "slot_readyRead()", "slot_readReplyError(QNetworkReply::NetworkError)",
                              "slot_downloadFinishReply(QNetworkReply*)", "slot_downloadProgress(qlonglong,qlonglong)",
                              "slot_processError(QProcess::ProcessError)", "slot_widgetMin()"}));
    }

    void swallowsTheDialogKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("swallowed");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("A") << int(Qt::Key_A) << false;
        QTest::newRow("F4") << int(Qt::Key_F4) << false;
    }

    void swallowsTheDialogKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, swallowed);
        Update update;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The filter is called directly, without the event loop; true means the key goes no
        // further.
        QCOMPARE(update.eventFilter(&update, &press), swallowed);
        // Only the window's own events are looked at.
        QVERIFY(!update.eventFilter(update.findChild<QLabel *>("label"), &press));
    }

    void dragsFromAnyPartOfTheWindow_data()
    {
        QTest::addColumn<QString>("part");
        QTest::newRow("version label") << "label";
        QTest::newRow("background picture") << "widget";
        QTest::newRow("tip") << "m_plabel_file_name";
    }

    void dragsFromAnyPartOfTheWindow()
    {
        QFETCH(QString, part);
        Update update;
        update.move(100, 100);
        update.show();
        QVERIFY(QTest::qWaitForWindowExposed(&update));
        auto *widget = update.findChild<QWidget *>(part);
        QVERIFY(widget);
        // Read back after the window is exposed, since a window manager may not keep the requested
        // (100, 100).
        const QPoint start = update.pos();
        const QPoint local(5, 5);

        // The second round shows that a new press starts from the new position: from (100, 100)
        // the window goes to (130, 120), then (160, 140), which is start plus (60, 40).
        for (int round = 0; round < 2; ++round) {
            const QPoint from = update.pos();
            const QPoint pressAt = widget->mapToGlobal(local);
            QMouseEvent press(QEvent::MouseButtonPress, local, pressAt, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &press);
            QMouseEvent move(QEvent::MouseMove, local + QPoint(30, 20), pressAt + QPoint(30, 20), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &move);
            QCOMPARE(update.pos(), from + QPoint(30, 20));
            // The window has followed the pointer by (30, 20), so the pointer is back over the
            // same local point, while its global position stays moved.
            QMouseEvent release(QEvent::MouseButtonRelease, local, pressAt + QPoint(30, 20), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &release);
        }
        QCOMPARE(update.pos(), start + QPoint(60, 40));
    }

    void paintsItsBorderAndPictures()
    {
        Update update;
        update.show();
        QVERIFY(QTest::qWaitForWindowExposed(&update));
        const QImage image = update.grab().toImage();
        // Positions follow the image size: at 318 × 321 pixels these two checks read (0, 160) on
        // the left edge and (159, 311) near the bottom.
        QVERIFY(near(image.pixel(0, image.height() / 2), qRgb(0xd9, 0xd9, 0xd9)));
        QVERIFY(near(image.pixel(image.width() / 2, image.height() - 10), qRgb(0xff, 0xff, 0xff)));
        // The top area shows the rendered background picture, not white.
        const QRgb top = image.pixel(40, 40);
        QVERIFY2(qBlue(top) > 180 && qRed(top) < 120, qPrintable(QString::number(top, 16)));
    }
};

QTEST_MAIN(TestUpdateWindow)
#include "tst_update_window.moc"
