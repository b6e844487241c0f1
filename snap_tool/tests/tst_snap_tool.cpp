// The capture as the user drives it: selecting, moving, the board, finishing,
// saving, cancelling and the failure road.
#include "snap_tool/snap_tool.h"
#include "yb_snap_tool.h"

#include <test_support/client_dpi_main.h>
#include <test_support/temp_program_folder.h>
#include <test_support/widget_shots.h>
#include <widget_kit/ss_draw_board_form.h>
#include <widget_kit/yb_board_text_edit.h>

#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

namespace {

// A desktop picture with a different colour in each quarter.
QPixmap desktopPicture()
{
    // The four quarters meet at (400, 300), so a pixel's colour tells which part of the desktop it
    // was taken from.
    QPixmap picture(800, 600);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 400, 300, QColor("#d04040"));
    painter.fillRect(400, 0, 400, 300, QColor("#40a040"));
    painter.fillRect(0, 300, 400, 300, QColor("#4060d0"));
    painter.fillRect(400, 300, 400, 300, QColor("#e0c040"));
    return picture;
}

void send(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton,
          Qt::MouseButtons buttons = Qt::LeftButton)
{
    lumo_test::sendMouse(target, type, pos, button, buttons);
}

// A drag with a move half-way, then a paint (which settles moves and resizes).
void drag(YBSnapTool *tool, const QPoint &from, const QPoint &to)
{
    // repaint() paints before it returns, so the state and selection can be checked straight after
    // the drag.
    lumo_test::dragMouse(tool, {from, (from + to) / 2, to});
    tool->repaint();
}

// The argument is not read: the capture is found among the application's top-level widgets. With
// two SnapTools alive this could return the wrong one, so each test must have destroyed its own
// before the next begins.
YBSnapTool *captureOf(SnapTool &)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *tool = qobject_cast<YBSnapTool *>(widget))
            return tool;
    }
    return nullptr;
}

} // namespace

// Drives a real capture widget with synthetic mouse and key events. Each test gets a fresh
// SnapTool and program folder, with the desktop picture, the clock and the failure message
// replaced, and starts with the capture already showing and nothing selected. Outcomes are read
// from the SnapTool's signals, the widget's state and the files written.
class TestSnapTool : public QObject
{
    Q_OBJECT

private slots:
    // The seams must be set before startSnapTool(), because starting takes the desktop shot. The
    // folder is made before the SnapTool, which saves into it.
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        m_snap = std::make_unique<SnapTool>();
        m_tool = captureOf(*m_snap);
        QVERIFY(m_tool);
        m_tool->takeShot = [] {
            return YBSnapTool::DesktopShot{desktopPicture(), QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)};
        };
        // The saved file's name contains the time, so a fixed clock makes it predictable:
        // 20260307090501.
        m_tool->clock = [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1)); };
        m_failures.clear();
        // Collects the messages, so a failure neither opens a window nor blocks the test, and can
        // be counted.
        m_tool->showFailure = [this](const QString &message) { m_failures << message; };
        QVERIFY(m_snap->startSnapTool());
        QVERIFY(QTest::qWaitForWindowExposed(m_tool));
    }

    void cleanup()
    {
        // The SnapTool goes before the folder it saves into. m_tool keeps its old value until the
        // next init() looks the widget up again.
        m_snap.reset();
        m_folder.reset();
    }

    void aDragSelects()
    {
        // Dragged from bottom right to top left, so the corners have to be put in order first.
        drag(m_tool, QPoint(300, 200), QPoint(100, 50));
        QCOMPARE(m_tool->state(), int(YBSnapTool::Selected));
        QCOMPARE(m_tool->selection(), QRect(100, 50, 200, 150));
        QCOMPARE(m_tool->boardHost()->geometry(), QRect(100, 50, 200, 150));
        QVERIFY(m_tool->toolBar()->isVisible());
        // The tool bar ends flush with the selection's right side, 100 + 200 = 300, and starts
        // directly below it at 50 + 150 = 200.
        QCOMPARE(m_tool->toolBar()->geometry().right() + 1, 300);
        QCOMPARE(m_tool->toolBar()->y(), 200);
    }

    void aSelectionMovesUntilTheBoardIsUsed()
    {
        drag(m_tool, QPoint(100, 100), QPoint(300, 200));
        // The drag is 150 to the left and 10 down. x would be 100 - 150 = -50 and is held at 0,
        // while y still follows to 110.
        drag(m_tool, QPoint(150, 150), QPoint(0, 160)); // would leave at the left
        QCOMPARE(m_tool->selection(), QRect(0, 110, 200, 100));

        // Choosing a drawing tool fixes the selection in place; the next drag starts well inside
        // it and would otherwise move it 200 to the right.
        m_tool->board()->findChild<QAbstractButton *>("radioButton_rect")->click();
        drag(m_tool, QPoint(50, 150), QPoint(250, 150));
        QCOMPARE(m_tool->selection(), QRect(0, 110, 200, 100)); // stays

        // Its handles still resize it: the right-middle handle to x 300.
        drag(m_tool, QPoint(199, 160), QPoint(300, 160));
        // Only the handle's x counts, so the width becomes 300 - 0. The press at (199, 160) hits
        // the handle because right() is 199 and the middle height about 159.
        QCOMPARE(m_tool->selection(), QRect(0, 110, 300, 100));
    }

    void theRightButtonCancels()
    {
        QSignalSpy cancelled(m_snap.get(), &SnapTool::signal_SnapTool_Cancle);
        drag(m_tool, QPoint(100, 100), QPoint(300, 200));
        // The press alone cancels; no release is sent.
        send(m_tool, QEvent::MouseButtonPress, QPoint(150, 150), Qt::RightButton, Qt::RightButton);
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(m_tool->isHidden());
    }

    void escapeHidesWithoutASignal()
    {
        QSignalSpy cancelled(m_snap.get(), &SnapTool::signal_SnapTool_Cancle);
        QSignalSpy finished(m_snap.get(), &SnapTool::signal_SnapTool_Finish);
        drag(m_tool, QPoint(100, 100), QPoint(300, 200));
        // Sent straight to the widget, so the test does not depend on which window has the
        // keyboard focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m_tool, &escape);
        QVERIFY(m_tool->isHidden());
        QCOMPARE(m_tool->state(), int(YBSnapTool::Idle));
        // Neither count can be negative, so a sum of 0 means that neither signal came.
        QCOMPARE(cancelled.count() + finished.count(), 0);
        QVERIFY(m_snap->startSnapTool()); // and it can start again
        QVERIFY(m_tool->isVisible());
    }

    void finishSavesAndCopies()
    {
        QSignalSpy finished(m_snap.get(), &SnapTool::signal_SnapTool_Finish);
        // A 100 x 50 selection across the point where the quarters meet. Less 3 px on each side,
        // the picture is 94 x 44 and starts at desktop point (383, 283).
        drag(m_tool, QPoint(380, 280), QPoint(480, 330));
        m_tool->findChild<QPushButton *>("finishPixmapAction")->click();
        QCOMPARE(finished.count(), 1);
        const QString path = finished.at(0).at(0).toString();
        QCOMPARE(path, m_folder->filePath("image/LMimage20260307090501.png"));
        const QImage saved(path);
        QCOMPARE(saved.size(), QSize(94, 44));
        QCOMPARE(QColor(saved.pixel(0, 0)), QColor("#d04040"));   // the undimmed top-left quarter
        // Picture pixel (93, 43) is desktop point (476, 326), in the bottom-right quarter.
        QCOMPARE(QColor(saved.pixel(93, 43)), QColor("#e0c040")); // and the bottom-right one
        const QImage copied = QApplication::clipboard()->image();
        // QImage's comparison fails on differing formats, and the clipboard and the PNG reader may
        // deliver different ones, so both are converted first.
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32));
        QVERIFY(m_tool->isHidden());
    }

    void annotationsAreInThePicture()
    {
        QSignalSpy finished(m_snap.get(), &SnapTool::signal_SnapTool_Finish);
        // A relative folder name is resolved against the program folder, as the path check below
        // shows.
        m_snap->setImageSavePath(QStringLiteral("shots"));
        drag(m_tool, QPoint(100, 100), QPoint(300, 200));
        m_tool->board()->findChild<QAbstractButton *>("radioButton_straightLine")->click();
        QWidget *host = m_tool->boardHost();
        // These points are in the board host's coordinates, whose origin is the selection's top
        // left corner.
        lumo_test::dragMouse(host, {QPoint(10, 50), QPoint(10, 50), QPoint(190, 50)});
        // A double click inside the selection finishes the capture just as the finish button does.
        send(m_tool, QEvent::MouseButtonDblClick, QPoint(150, 150));
        QCOMPARE(finished.count(), 1);
        const QString path = finished.at(0).at(0).toString();
        QVERIFY(path.startsWith(m_folder->filePath("shots/LMimage")));
        // The middle of the line, (100, 50) on the host, moves by the 3 px left out at the left
        // and top.
        const QColor line(QImage(path).pixel(100 - 3, 50 - 3));
        // Green is what proves the line: the desktop here is #d04040, with red 208 and green 64,
        // so it passes the red test by itself. A green limit above 64 would let the test pass
        // without a line.
        QVERIFY2(line.red() > 200 && line.green() < 60, qPrintable(line.name()));
    }

    void aTinySelectionFinishesNothing()
    {
        QSignalSpy finished(m_snap.get(), &SnapTool::signal_SnapTool_Finish);
        send(m_tool, QEvent::MouseButtonDblClick, QPoint(150, 150)); // before any drag
        // 6 px less 3 on each side leaves a width of 0, so there is no picture to save, however
        // high the selection is.
        drag(m_tool, QPoint(100, 100), QPoint(106, 300));            // 6 px wide
        m_tool->findChild<QPushButton *>("finishPixmapAction")->click();
        QCOMPARE(finished.count(), 0);
        QVERIFY(m_tool->isVisible());
        // Holds as well when the folder was never made, since QDir finds no entries in it.
        QVERIFY(QDir(m_folder->filePath("image")).isEmpty());
    }

    void aFailedSaveCancels()
    {
        QSignalSpy finished(m_snap.get(), &SnapTool::signal_SnapTool_Finish);
        QSignalSpy cancelled(m_snap.get(), &SnapTool::signal_SnapTool_Cancle);
        // A file where the folder should be: the folder cannot be made.
        QFile blocker(m_folder->filePath("image"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        drag(m_tool, QPoint(100, 100), QPoint(300, 200));
        m_tool->findChild<QPushButton *>("finishPixmapAction")->click();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(cancelled.count(), 1);
        // The failure is reported once, and the cancel signal takes the place of the finish
        // signal, so the caller still learns that the capture ended.
        QCOMPARE(m_failures.size(), 1);
        QVERIFY(m_tool->isHidden());
    }

    void theSaveDialog()
    {
        QSignalSpy finished(m_snap.get(), &SnapTool::signal_SnapTool_Finish);
        QStringList asked;
        QString answer;
        // answer is captured by reference, so setting it between the clicks changes what the next
        // dialog returns.
        m_tool->askSaveName = [&](QWidget *, const QString &title, const QString &suggestion, const QString &filter) {
            asked << title << suggestion << filter;
            return answer;
        };
        drag(m_tool, QPoint(100, 100), QPoint(300, 200));
        QPushButton *save = m_tool->findChild<QPushButton *>("savePixmapAction");
        save->click(); // cancelled dialog: the capture stays
        QCOMPARE(asked.value(0), QStringLiteral("保存图片"));
        // Only the end is compared, which leaves the suggested folder open.
        QVERIFY(asked.value(1).endsWith("/save.png"));
        QCOMPARE(asked.value(2), QStringLiteral("(*.png)"));
        QCOMPARE(finished.count(), 0);
        QVERIFY(m_tool->isVisible());

        // Given without a suffix: .png is added before saving, and the signal carries the name
        // actually written.
        answer = m_folder->filePath("mine");
        save->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), m_folder->filePath("mine.png"));
        QVERIFY(QFileInfo::exists(m_folder->filePath("mine.png")));
    }

    // A text annotation opened near the selection's bottom whose text needs a
    // second line at 150 % (20 pt are 40 px at 144 DPI): the box stays where
    // it was opened as long as its text fits below, and otherwise rises, so
    // the whole text stays inside the selection, above its edge and the tool
    // bar under it.
    void aTextAnnotationStaysWholeInsideTheSelection_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("100 %") << 96;
        QTest::newRow("150 %") << 144;
    }

    void aTextAnnotationStaysWholeInsideTheSelection()
    {
        QFETCH(int, dpi);
        drag(m_tool, QPoint(100, 100), QPoint(500, 260));
        QWidget *host = m_tool->boardHost();
        SSDrawBoardForm *board = m_tool->board();
        // The board's default 20 pt as the row's screen draws them: the text
        // size that gives as many pixels at this test's own DPI.
        const int size = qRound(20.0 * dpi / host->logicalDpiY());
        auto *sizes = board->findChild<QComboBox *>("comboBox_size");
        // Without this check a missing size could go unnoticed: setCurrentText() leaves a combo
        // box that is not editable unchanged when the text is not in its list.
        QVERIFY2(sizes->findText(QString::number(size)) >= 0, qPrintable(QString::number(size)));
        sizes->setCurrentText(QString::number(size));
        board->findChild<QAbstractButton *>("radioButton_text")->click();
        // The selection is 400 x 160, so the press lands at y 100, with 60 px left below it.
        const QPoint press(40, host->height() - 60);
        lumo_test::dragMouse(host, {press});
        auto *box = host->findChild<YBBoardTextEdit *>();
        QVERIFY(box && box->isVisible());
        // The text goes in after the box has opened, so the box has to grow and, if need be, rise
        // while in use.
        box->insertPlainText(QStringLiteral("重点：记住这个极限"));

        // The box is placed relative to the host and the selection relative to the capture widget,
        // so the host's position is added before comparing.
        const QRect onScreen = box->geometry().translated(host->pos());
        QVERIFY2(m_tool->selection().contains(onScreen),
                 qPrintable(QStringLiteral("box %1,%2 %3x%4 in selection %5,%6 %7x%8")
                                .arg(onScreen.x())
                                .arg(onScreen.y())
                                .arg(onScreen.width())
                                .arg(onScreen.height())
                                .arg(m_tool->selection().x())
                                .arg(m_tool->selection().y())
                                .arg(m_tool->selection().width())
                                .arg(m_tool->selection().height())));
        // All of the text shows: the box is as high as its text, unscrolled.
        QCOMPARE(box->height(), int(box->document()->size().height()));
        // A box that was too low would scroll to keep the cursor in view and hide the first line.
        QCOMPARE(box->verticalScrollBar()->value(), 0);
        QCOMPARE(box->x(), press.x() + 2);
        // The box opens 2 px below and right of the press, at y 102. A box 40 high stays there, as
        // 160 - 40 = 120 is lower down; one 70 high rises to 160 - 70 = 90.
        QCOMPARE(box->y(), qMin(press.y() + 2, host->height() - box->height()));
    }

private:
    // Declared before m_snap, so that it is also destroyed after it if cleanup() has not run.
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    std::unique_ptr<SnapTool> m_snap;
    // Looked up in init() and not owned here; valid only while m_snap is alive.
    YBSnapTool *m_tool = nullptr;
    QStringList m_failures;
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(TestSnapTool)
#include "tst_snap_tool.moc"
