// A capture with an arrow, a rectangle and a text box drawn on the selection,
// on a virtual X screen, saved as a PNG for a person to look at: the capture
// widget with its tool bar, and the board's tool window beside it.
#include "snap_tool/snap_tool.h"
#include "yb_snap_tool.h"

#include <core_kit/program_folder.h>
#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>
#include <test_support/widget_shots.h>
#include <widget_kit/ss_draw_board_form.h>
#include <widget_kit/yb_board_text_edit.h>

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QtTest>

namespace {

void drag(QWidget *target, const QPoint &from, const QPoint &to)
{
    lumo_test::dragMouse(target, {from, from, (from + to) / 2, to});
}

// Something like a desktop: a gradient with a window on it.
QPixmap fakeDesktop(const QSize &size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor("#3A7BD5"));
    sky.setColorAt(1, QColor("#00D2FF"));
    painter.fillRect(picture.rect(), sky);
    painter.fillRect(QRect(300, 200, 700, 450), QColor("#FFFFFF"));
    painter.fillRect(QRect(300, 200, 700, 36), QColor("#F2F3F5"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(QColor("#1F2329"));
    painter.drawText(QRect(330, 260, 640, 360), Qt::TextWordWrap,
                     QStringLiteral("第三章 函数的极限\n\n当 x 趋近于 0 时，sin x / x 的极限等于 1。\n"
                                    "请同学们在课后完成练习 3.1 至 3.5。"));
    return picture;
}

} // namespace

class ScreenshotSnapTool : public QObject
{
    Q_OBJECT

private slots:
    void captureWithAnnotations()
    {
        ProgramFolder::overrideForTesting(qEnvironmentVariable("LUMO_SKIN_FOLDER"));
        QCursor::setPos(0, 0);
        SnapTool snap;
        YBSnapTool *tool = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            tool = tool ? tool : qobject_cast<YBSnapTool *>(widget);
        QVERIFY(tool);
        // A desktop the tool covers, no larger than the screen it shows on.
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size().boundedTo(QSize(1280, 800));
        tool->takeShot = [screen] {
            return YBSnapTool::DesktopShot{fakeDesktop(screen), QRect(QPoint(0, 0), screen),
                                           QRect(QPoint(0, 0), screen)};
        };
        QVERIFY(snap.startSnapTool());
        QVERIFY(QTest::qWaitForWindowExposed(tool));

        drag(tool, QPoint(280, 180), QPoint(1020, 600));
        tool->repaint();
        SSDrawBoardForm *board = tool->board();
        QWidget *host = tool->boardHost();
        board->findChild<QAbstractButton *>("radioButton_arrow")->click();
        drag(host, QPoint(520, 330), QPoint(330, 160));
        board->findChild<QAbstractButton *>("radioButton_rect")->click();
        drag(host, QPoint(40, 60), QPoint(480, 140));
        board->findChild<QAbstractButton *>("radioButton_text")->click();
        lumo_test::dragMouse(host, {QPoint(520, 340)});
        auto *text = host->findChild<YBBoardTextEdit *>();
        QVERIFY(text);
        text->insertPlainText(QStringLiteral("重点：记住这个极限"));
        QCOMPARE(board->shapes().size(), 2);
        QTest::qWait(200);

        // The capture widget, and the board's own window where it stands.
        QImage shot = tool->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(board->isVisible());
        {
            QPainter painter(&shot);
            painter.drawImage(board->pos() - tool->pos(), board->grab().toImage());
        }
        QVERIFY(lumo_test::saveScreenshot(shot));
        // Every text of the tool bar and the board is whole, nothing lies
        // over another part.
        const QStringList faults = lumo_test::layoutFaults(tool) + lumo_test::layoutFaults(board);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotSnapTool)
#include "screenshot_snap_tool.moc"
