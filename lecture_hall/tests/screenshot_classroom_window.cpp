// Shows the whole classroom window with the skin of the build's program folder
// on a real (virtual) X screen, in each lesson state, and saves what a student
// would see, for a person to look at. Run under xvfb-run.
#include "UI/Bottom/class_expand_info.h"
#include "UI/chat/annoucement.h"
#include "UI/classroom_ui/class_room_left_ui.h"
#include "UI/classroom_ui/class_room_shadow.h"
#include "UI/classroom_ui/class_room_ui.h"
#include "UI/interaction/class_room_right_ui.h"
#include "UI/wheat_tip/active_onWheat.h"
#include "class_room_data.h"
#include "classroom_test_data.h"
#include "frame_presenter.h"
#include "lecture_hall/class_interface.h"
#include "screenshot_checks.h"

#include <core_kit/program_folder.h>
#include <widget_kit/auto_resize.h>

#include <QCheckBox>
#include <QDir>
#include <QLinearGradient>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QtTest>

#include <test_support/client_dpi_main.h>
#include <test_support/compositor_selection.h>
#include <test_support/layout_faults.h>

#include <window_manager_run.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

bool save(const QImage &image, const QString &name)
{
    return saveScreenshot(image, QStringLiteral("classroom_window_"), name);
}

// What the X screen shows inside the window's frame, natively drawn video
// included (a widget grab would not see it).
QImage screenOf(QWidget *window)
{
    QTest::qWait(300);
    const QRect frame = window->frameGeometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage();
}

// The test pattern of the video test backend: colour bars with a square.
QImage testPattern(QSize size, int step)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    const int barWidth = size.width() / 7 + 1;
    for (int i = 0; i < 7; ++i)
        painter.fillRect(i * barWidth, 0, barWidth, size.height() * 3 / 4, bars[i]);
    painter.fillRect(0, size.height() * 3 / 4, size.width(), size.height() / 4, QColor("#202020"));
    painter.fillRect(40 + step * 30, size.height() * 3 / 4 + 20, 60, 60, Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 28));
    painter.drawText(QRect(0, 0, size.width(), size.height() * 3 / 4), Qt::AlignCenter, QStringLiteral("直播画面"));
    return picture;
}

// Draws one frame into the player as the video renderer does, then takes
// what the screen shows in `area` (the whole screen when empty).
QImage shotWithVideo(ClassRoomUI *window, int step, QRect area = QRect())
{
    static std::unique_ptr<XcbPresenter> presenter = XcbPresenter::connect();
    QTest::qWait(300);
    const auto id = reinterpret_cast<AVWindowHandle>(window->getChatRoomPlayerWinID());
    if (!presenter)
        return QImage();
    // As the renderer does: the window's size first, then a picture of it.
    const QSize size = presenter->windowSize(id);
    if (size.isEmpty())
        return QImage();
    presenter->present(id, testPattern(size, step));
    QTest::qWait(100);
    if (area.isEmpty())
        area = QGuiApplication::primaryScreen()->geometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Draws one frame of the test pattern into the native window `id` as the
// renderer does (it asks the window's size first), as the next frame of a
// stream that plays on.
void presentFrame(AVWindowHandle id, int step)
{
    static std::unique_ptr<XcbPresenter> presenter = XcbPresenter::connect();
    const QSize size = presenter ? presenter->windowSize(id) : QSize();
    if (!size.isEmpty())
        presenter->present(id, testPattern(size, step));
    QTest::qWait(100);
}

// What the screen shows where `widget` lies.
QImage screenUnder(QWidget *widget)
{
    const QRect area(widget->mapToGlobal(QPoint()), widget->size());
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Empty when `shot` shows the test pattern's first bars (white, yellow, cyan,
// green) across its upper half; else what it shows there instead.
QString missingPattern(const QImage &shot)
{
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green};
    QStringList wrong;
    for (int i = 0; i < 4; ++i) {
        const QPoint at(int(shot.width() * (i + 0.5) / 7.0), shot.height() / 5);
        const QColor seen = shot.pixelColor(at);
        const bool near = qAbs(seen.red() - bars[i].red()) < 40 && qAbs(seen.green() - bars[i].green()) < 40 &&
                          qAbs(seen.blue() - bars[i].blue()) < 40;
        if (!near)
            wrong << QStringLiteral("bar %1 at %2,%3 is %4, not %5")
                         .arg(i)
                         .arg(at.x())
                         .arg(at.y())
                         .arg(seen.name(), bars[i].name());
    }
    return wrong.join(QStringLiteral("; "));
}

// Whether the X window `id` lies inside the X window `ancestor`: what the
// screen shows of it is then clipped to, and moves with, that window.
bool insideWindow(AVWindowHandle id, WId ancestor)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    bool inside = false;
    auto window = static_cast<xcb_window_t>(id);
    while (xcb_connection_has_error(connection) == 0 && window != XCB_NONE) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (tree == nullptr)
            break;
        window = tree->parent == tree->root ? XCB_NONE : tree->parent;
        std::free(tree);
        if (window == static_cast<xcb_window_t>(ancestor)) {
            inside = true;
            break;
        }
    }
    xcb_disconnect(connection);
    return inside;
}

// The states the window manager holds for the X window `id` (the names in
// its _NET_WM_STATE, which the window manager keeps up to date for as long as
// it manages the window), e.g. "_NET_WM_STATE_ABOVE" while it is kept above
// the other windows.
QStringList netWmState(WId id)
{
    QStringList names;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        static const char stateName[] = "_NET_WM_STATE";
        xcb_intern_atom_reply_t *state = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(sizeof stateName - 1), stateName), nullptr);
        xcb_get_property_reply_t *reply =
            state == nullptr
                ? nullptr
                : xcb_get_property_reply(
                      connection, xcb_get_property(connection, 0, xcb_window_t(id), state->atom, XCB_ATOM_ATOM, 0, 64),
                      nullptr);
        if (reply != nullptr) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            for (int i = 0; i < count; ++i) {
                xcb_get_atom_name_reply_t *name =
                    xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atoms[i]), nullptr);
                if (name != nullptr)
                    names << QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
                std::free(name);
            }
        }
        std::free(reply);
        std::free(state);
    }
    xcb_disconnect(connection);
    return names;
}

// The client's windows a student can see besides the classroom (its shadow
// strips are part of it).
QStringList otherShownWindows(QWidget *classroom)
{
    QStringList shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == classroom || !window->isVisible() || dynamic_cast<ShadowStrip *>(window) != nullptr)
            continue;
        shown << QStringLiteral("%1 (%2)").arg(window->objectName(), window->metaObject()->className());
    }
    return shown;
}

// The share of `widget` that the screen shows as the widget draws itself:
// near 1 when nothing covers it, low when another window lies over it.
double shareSeen(QWidget *widget)
{
    QWidget *top = widget->window();
    const QRect area(widget->mapTo(top, QPoint()), widget->size());
    // Compared at a quarter of the size, smoothed: a scaled screen's text
    // edges differ by a pixel between the two pictures, a covering window
    // differs everywhere. What the widget leaves translucent (a box's shadow
    // band) shows what lies behind it and is not compared.
    const QSize small = (area.size() / 4).expandedTo(QSize(1, 1));
    const QImage drawn = top->grab(area)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32)
                             .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage shown = screenUnder(widget)
                             .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    int same = 0;
    int all = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QColor a = drawn.pixelColor(x, y);
            if (a.alpha() < 250)
                continue;
            const QColor b = shown.pixelColor(x, y);
            ++all;
            if (qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24)
                ++same;
        }
    }
    return all > 0 ? double(same) / all : 0.0;
}

using classroom_test::member;

YBClassRoomHelp::ChatRoomMsgStruct row(int type, const QString &accid, const QString &nick, const QString &content)
{
    return classroom_test::chatRow(type, content, nick, accid);
}

// A box of the program's, shown as it shows its boxes (the room lost,
// forced off line).
std::unique_ptr<BaseTipWindow> showProgramsBox()
{
    auto box = std::make_unique<BaseTipWindow>(nullptr);
    box->setPage(1);
    box->setMsg(QStringLiteral("您当前网络状态不佳，请重新进入教室"));
    box->show();
    return box;
}

QPixmap cover()
{
    QPixmap picture(520, 292);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 520, 292);
    gradient.setColorAt(0, QColor("#3073F4"));
    gradient.setColorAt(1, QColor("#7A4DF7"));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 40, QFont::Bold));
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("初三数学 · 函数"));
    return picture;
}

// Whether the window got the height its screen's scale gives it. A screen
// too low for that (911 x 512 program pixels) holds the window with its
// controls, but not a whole picture message and the open announcement in its
// chat at once: the student closes the announcement or scrolls.
bool hasItsDesignHeight(const QWidget *window)
{
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    return window->height() >= int(scale * 658.0f);
}

// What the window shows cut off or hidden: parts past their parent's edge or
// over each other, and chat rows taller than the chat view (a picture message
// that never shows whole).
QStringList cutContent(ClassRoomUI *window)
{
    QStringList faults = lumo_test::layoutFaults(window);
    auto *chat = window->findChild<QListWidget *>(QStringLiteral("listWidget_chat"));
    if (chat != nullptr && chat->isVisible() && hasItsDesignHeight(window)) {
        for (int i = 0; i < chat->count(); ++i) {
            QWidget *row = chat->itemWidget(chat->item(i));
            const int height = row != nullptr ? row->height() : chat->visualItemRect(chat->item(i)).height();
            if (height > chat->viewport()->height())
                faults << QStringLiteral("chat row %1 is %2 px high, the chat view %3")
                              .arg(i)
                              .arg(height)
                              .arg(chat->viewport()->height());
        }
    }
    return faults;
}

} // namespace

#define VERIFY_NOTHING_CUT(window)                                                                                     \
    do {                                                                                                               \
        const QStringList faults = cutContent(window);                                                                 \
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));                                     \
    } while (false)

class ScreenshotClassroomWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ClassInterface> m_interface;
    ClassRoomUI *m_window = nullptr;
    // Started in initTestCase when the run asks for a window manager.
    std::unique_ptr<shell_test::WindowManagerRun> m_windowManager;
    QTemporaryDir m_pictures; // a picture a teacher "sent"

    // A class as the main program fills it.
    void fillClass()
    {
        std::shared_ptr<ClassRoomData> data = m_interface->getClassRoomDataPtr();
        YBClassRoomHelp::MySelfInfo me;
        me.accid = "me";
        me.nickname = QStringLiteral("小明");
        data->setMySelfInfo(me);
        data->addChatRoomManager("t", YBClassRoomHelp::ROLE_TEACHER);
        data->addChatRoomManager("a", YBClassRoomHelp::ROLE_ASSISTANT);
        data->setMemberList({member("t", QStringLiteral("王老师")), member("a", QStringLiteral("助教小林")),
                             member("me", QStringLiteral("小明")), member("1", QStringLiteral("张三")),
                             member("2", QStringLiteral("李四")), member("3", "Lucy")});
        m_window->setClassRoomTitle(QStringLiteral("初三数学（人教版）函数与方程专题[3期]"));
        m_window->setClassRoomChapter(QStringLiteral("第5讲 一次函数的图像与性质"));
        m_window->setClassRoomMainTeacher(QStringLiteral("王老师"));
        QPixmap picture = cover();
        m_window->leftUI()->setClassHintImage(picture);
        m_window->setClassRoomNextChapterTimer(QStringLiteral("下一节直播课时为2026-12-15 19:00"));
        m_window->updateAnnoucement(QStringLiteral("本周作业：练习册第 32–35 页，周五前提交。"));
        m_window->setSupervisionPhone(QString());
    }

    void chat()
    {
        m_window->addChatMsg(row(3, QString(), QString(), QStringLiteral("老师开始上课")), false);
        m_window->addChatMsg(row(0, "t", QStringLiteral("王老师"), QStringLiteral("同学们好，今天讲一次函数 [微笑]")),
                             false);
        m_window->addChatMsg(row(0, "1", QStringLiteral("张三"), QStringLiteral("老师好！")), false);
        m_window->addChatMsg(row(1, "t", QStringLiteral("王老师"), m_pictures.filePath("board.png")), false);
        m_window->addChatMsg(row(2, QString(), QString(), QStringLiteral("小明 送给老师")), true);
        m_window->addChatMsg(row(0, "me", QStringLiteral("小明"), QStringLiteral("k 是斜率吗？")), true);
        YBClassRoomHelp::ChatRoomMsgStruct mention =
            row(5, "a", QStringLiteral("助教小林"), QStringLiteral("@小明  对，k 决定直线的倾斜程度"));
        mention.extend.insert("me", QStringLiteral("小明"));
        m_window->addAtaChatMsg(mention, mention.extend, QStringLiteral("row-1"), true);
        m_window->addChatMsg(row(3, QString(), QString(), QStringLiteral("老师已允许连麦")), false);
        m_window->setRaiseHandEnable(true);
        YBClassRoomHelp::WheatListStruct talking;
        talking.accid = "1";
        talking.nickname = QStringLiteral("张三");
        talking.status = 3;
        m_window->updateWheatEntry(talking);
        YBClassRoomHelp::WheatListStruct waiting = talking;
        waiting.accid = "2";
        waiting.nickname = QStringLiteral("李四");
        waiting.status = 0;
        m_window->updateWheatEntry(waiting);
    }

    void showWindow()
    {
        // Where the screen leaves room, 30 px from its corner; a window that
        // barely fits stands in the middle, as a window manager places it.
        const QRect area = m_window->screen()->availableGeometry();
        const QSize size = m_window->frameGeometry().size();
        m_window->move(area.x() + std::min(30, (area.width() - size.width()) / 2),
                       area.y() + std::min(30, (area.height() - size.height()) / 2));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTest::qWait(600); // the title labels are elided 500 ms after a change
    }

private slots:
    void initTestCase()
    {
        const QString skinFolder = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        QVERIFY2(QFileInfo::exists(skinFolder + "/resources/ui/skin/ClassRoom/ClassRoom_widget_title.qss"),
                 qPrintable(skinFolder));
        ProgramFolder::overrideForTesting(skinFolder);
        QDir::setCurrent(skinFolder);
        QCursor::setPos(0, 0);
        m_windowManager = std::make_unique<shell_test::WindowManagerRun>();
        QVERIFY2(m_windowManager->fault().isEmpty(), qPrintable(m_windowManager->fault()));
        qInfo("window manager: %s", m_windowManager->asked() ? "running" : "none");
        float scale = 1.0f;
        DPIRatio band = DPI_100;
        AutoResize::GetInstance()->getScreenDpi(scale, band);
        qInfo("screen: logical DPI %.2f, scale %.2f, DPI band %d",
              QGuiApplication::primaryScreen()->logicalDotsPerInch(), scale, int(band));
        QVERIFY(cover().scaled(260, 146).save(m_pictures.filePath("board.png")));
    }

    void init()
    {
        m_interface = std::make_unique<ClassInterface>(nullptr);
        m_window = m_interface->getClassRoomUIPtr().get();
        fillClass();
    }

    void cleanup()
    {
        m_interface.reset();
        m_window = nullptr;
    }

    void beforeClass()
    {
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_TEACHER_ABSENT);
        showWindow();
        const QImage image = screenOf(m_window);
        QVERIFY(hasContent(image));
        QVERIFY(save(image, "before_class"));
        VERIFY_NOTHING_CUT(m_window);
    }

    void loading()
    {
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_LOADING);
        chat();
        showWindow();
        const QImage image = screenOf(m_window);
        QVERIFY(save(image, "loading"));
        VERIFY_NOTHING_CUT(m_window);
    }

    void live()
    {
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        chat();
        m_window->setClassRoomPlayQuality(12, 15.0f);
        showWindow();
        const QImage image = shotWithVideo(m_window, 1, m_window->frameGeometry());
        QVERIFY(hasContent(image));
        QVERIFY(save(image, "live"));
        VERIFY_NOTHING_CUT(m_window);

        // The poor-network tip over the video.
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_POOR_NETWORK);
        QVERIFY(save(shotWithVideo(m_window, 2, m_window->frameGeometry()), "poor_network"));
    }

    void fullScreenAndCollapsed()
    {
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        chat();
        showWindow();
        const void *before = m_window->getChatRoomPlayerWinID();
        const QRect frame = m_window->frameGeometry();
        const QSize least = m_window->minimumSize();
        m_window->leftUI()->findChild<QCheckBox *>("checkBox_fullScreen")->click();
        QWidget *player = m_window->leftUI()->playerWidget();
        QVERIFY(m_window->isVideoFullScreen());
        const QImage full = shotWithVideo(m_window, 3);
        QCOMPARE(m_window->getChatRoomPlayerWinID(), before);
        QVERIFY(save(full, "full_screen"));
        QTest::keyClick(player, Qt::Key_Escape);
        QTest::qWait(300);
        // The window is back where and as large as it was, with its least
        // size, whether or not a window manager gives the size back.
        QTRY_COMPARE(m_window->frameGeometry(), frame);
        QCOMPARE(m_window->minimumSize(), least);

        // The collapse button hides the interaction side.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(m_window->leftUI(), &enter);
        m_window->leftUI()->hangButton()->click();
        QVERIFY(save(shotWithVideo(m_window, 4, m_window->frameGeometry()), "collapsed"));
        VERIFY_NOTHING_CUT(m_window);
    }

    // 置顶 and its undoing change only the stacking: the window keeps its
    // place and size, and the stream that plays on keeps reaching the player
    // through the window id the renderer took when play started.
    void pinKeepsVideo_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::newRow("pinned") << 1;
        QTest::newRow("pinned and unpinned") << 2;
    }

    void pinKeepsVideo()
    {
        QFETCH(int, clicks);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        chat();
        showWindow();
        QWidget *player = m_window->leftUI()->playerWidget();
        const auto renderedInto = reinterpret_cast<AVWindowHandle>(m_window->getChatRoomPlayerWinID());
        presentFrame(renderedInto, 0);
        QVERIFY2(missingPattern(screenUnder(player)).isEmpty(), "no picture before the pin");
        const QRect frame = m_window->frameGeometry();

        auto *pin = m_window->findChild<QCheckBox *>(QStringLiteral("checkBox_up"));
        QVERIFY(pin != nullptr);
        for (int i = 0; i < clicks; ++i) {
            pin->click();
            QTest::qWait(300);
        }
        QCOMPARE(pin->toolTip(), clicks % 2 == 1 ? QStringLiteral("取消置顶") : QStringLiteral("置顶"));
        QCOMPARE(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), clicks % 2 == 1);
        QCOMPARE(m_window->frameGeometry(), frame);

        presentFrame(renderedInto, 1);
        const QImage shot = screenUnder(player);
        QVERIFY(save(shot, QStringLiteral("pin_%1").arg(clicks)));
        const QString missing = missingPattern(shot);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // The renderer draws into the player's window id that it took when the
    // class's play started; whatever is done to the window meanwhile (a pin,
    // its undoing, full screen on and off), and after leaving the class and
    // entering the next (whose play takes the id anew), the picture it draws
    // is what the student sees in the player.
    void videoFollowsWindow_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("leave, enter") << QStringList{"leave", "enter"};
        QTest::newRow("pin, leave, enter") << QStringList{"pin", "leave", "enter", "leave", "enter"};
        QTest::newRow("pin, undo, leave, enter") << QStringList{"pin", "pin", "leave", "enter", "leave", "enter"};
        QTest::newRow("leave, enter, pin") << QStringList{"leave", "enter", "pin", "leave", "enter", "pin"};
        QTest::newRow("pin, full screen") << QStringList{"pin", "full", "normal", "leave", "enter", "full", "normal"};
        QTest::newRow("full screen, leave, enter")
            << QStringList{"full", "normal", "leave", "enter", "pin", "full", "normal", "pin", "leave", "enter"};
        QTest::newRow("pin, undo, four times") << QStringList{"pin", "pin", "pin", "pin", "pin", "pin", "pin", "pin"};
        QTest::newRow("pin, leave, enter, undo, pin")
            << QStringList{"pin", "leave", "enter", "pin", "pin", "leave", "enter", "pin", "leave", "enter"};
    }

    void videoFollowsWindow()
    {
        // What the window manager does with the window is what these rows
        // look at: they run on the screen that has one, and the other screens
        // keep the suite's serial X runs short.
        if (!m_windowManager->asked())
            QSKIP("runs on the screen with a window manager");
        QFETCH(QStringList, steps);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        showWindow();
        QWidget *player = m_window->leftUI()->playerWidget();
        auto renderedInto = reinterpret_cast<AVWindowHandle>(m_window->getChatRoomPlayerWinID());
        auto *pin = m_window->findChild<QCheckBox *>(QStringLiteral("checkBox_up"));
        auto *full = m_window->leftUI()->findChild<QCheckBox *>(QStringLiteral("checkBox_fullScreen"));
        QVERIFY(pin != nullptr && full != nullptr);
        int frame = 0;
        bool pinned = false;
        int done = 0;
        for (const QString &step : steps) {
            ++done;
            if (step == "pin") {
                pin->click();
                pinned = !pinned;
            } else if (step == "full" || step == "normal") {
                full->click();
            } else if (step == "leave") {
                m_window->hide();
                QTest::qWait(300);
                continue; // nothing plays between two classes
            } else if (step == "enter") {
                m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
                showWindow();
                // The next class's play takes the player's window as it is.
                renderedInto = reinterpret_cast<AVWindowHandle>(m_window->getChatRoomPlayerWinID());
            }
            QTest::qWait(300);
            presentFrame(renderedInto, frame++ % 8);
            const QImage shot = screenUnder(player);
            const QString missing = missingPattern(shot);
            if (!missing.isEmpty())
                save(shot, QStringLiteral("video_lost_after_%1").arg(step));
            QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("after %1: %2").arg(step, missing)));
            // The pin holds through every step, and the check box shows what
            // the window manager holds: above the other windows while it is
            // on, in a class entered again too, and no longer once undone.
            QCOMPARE(pin->isChecked(), pinned);
            const WId shown = m_window->windowHandle()->winId();
            const auto held = [shown] { return netWmState(shown).contains("_NET_WM_STATE_ABOVE"); };
            QTRY_VERIFY2_WITH_TIMEOUT(held() == pinned,
                                      qPrintable(QStringLiteral("step %1 (%2), pinned %3: the window's states %4")
                                                     .arg(done)
                                                     .arg(step)
                                                     .arg(pinned)
                                                     .arg(netWmState(shown).join(' '))),
                                      3000);
        }
        QVERIFY(insideWindow(renderedInto, m_window->windowHandle()->winId()));
    }

    // Full screen on and off, by each of its roads, any number of times,
    // pinned or not: the picture fills the screen, and afterwards plays
    // inside the classroom again, which keeps its place and size, with no
    // other window of the client left on the screen.
    void fullScreenRoads_data()
    {
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("off");
        QTest::addColumn<bool>("pinned");
        for (const bool pinned : {false, true}) {
            const char *pinText = pinned ? ", pinned" : "";
            const QString box = QStringLiteral("check box");
            const QString click = QStringLiteral("double click");
            QTest::addRow("check box%s", pinText) << box << box << pinned;
            QTest::addRow("check box, Escape%s", pinText) << box << QStringLiteral("escape") << pinned;
            QTest::addRow("double click%s", pinText) << click << click << pinned;
        }
    }

    void fullScreenRoads()
    {
        // What the window manager does with the window is what these rows
        // look at: they run on the screen that has one, and the other screens
        // keep the suite's serial X runs short.
        if (!m_windowManager->asked())
            QSKIP("runs on the screen with a window manager");
        QFETCH(QString, on);
        QFETCH(QString, off);
        QFETCH(bool, pinned);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        chat();
        showWindow();
        if (pinned) {
            m_window->findChild<QCheckBox *>(QStringLiteral("checkBox_up"))->click();
            QTest::qWait(300);
        }
        QWidget *player = m_window->leftUI()->playerWidget();
        auto *box = m_window->leftUI()->findChild<QCheckBox *>(QStringLiteral("checkBox_fullScreen"));
        const auto renderedInto = reinterpret_cast<AVWindowHandle>(m_window->getChatRoomPlayerWinID());
        const QRect frame = m_window->frameGeometry();
        const QRect screen = m_window->screen()->geometry();
        const auto use = [&](const QString &road) {
            if (road == "check box") {
                box->click();
            } else if (road == "escape") {
                QTest::keyClick(player, Qt::Key_Escape);
            } else {
                QTest::mouseDClick(player, Qt::LeftButton);
            }
            QTest::qWait(300);
        };
        for (int round = 1; round <= 3; ++round) {
            const QString when = QStringLiteral("round %1").arg(round);
            use(on);
            QTRY_COMPARE(QRect(player->mapToGlobal(QPoint()), player->size()), screen);
            presentFrame(renderedInto, round);
            QTest::qWait(300);
            const QImage full = screenUnder(player);
            const QString missingFull = missingPattern(full);
            QVERIFY2(missingFull.isEmpty(), qPrintable(when + ", full screen: " + missingFull));
            QVERIFY(box->isChecked());
            if (round == 1)
                QVERIFY(save(
                    full,
                    QStringLiteral("full_screen_%1%2").arg(QString(on).replace(' ', '_'), pinned ? "_pinned" : "")));

            use(off);
            QTRY_COMPARE(m_window->frameGeometry(), frame);
            QVERIFY2(player->isVisible() && !player->isWindow(), qPrintable(when));
            presentFrame(renderedInto, round + 4);
            const QImage back = screenUnder(player);
            const QString missing = missingPattern(back);
            if (!missing.isEmpty())
                save(screenOf(m_window), QStringLiteral("full_screen_lost_%1").arg(QString(off).replace(' ', '_')));
            QVERIFY2(missing.isEmpty(), qPrintable(when + ", back in the classroom: " + missing));
            QVERIFY2(insideWindow(renderedInto, m_window->windowHandle()->winId()), qPrintable(when));
            const QStringList others = otherShownWindows(m_window);
            QVERIFY2(others.isEmpty(), qPrintable(when + ": " + others.join(", ")));
            QVERIFY(!box->isChecked());
            QVERIFY(m_window->rightUI()->isVisible());
            QVERIFY(m_window->leftUI()->expandInfo()->isVisible());
        }
        QVERIFY(
            save(screenOf(m_window),
                 QStringLiteral("full_screen_left_%1%2").arg(QString(off).replace(' ', '_'), pinned ? "_pinned" : "")));
    }

    // What the classroom shows the student while the video is full screen is
    // seen: an invitation (whose count starts as it is seen), a box of the
    // program's, the lost chat room, a hint and the end of the class.
    void seenInFullScreen_data()
    {
        QTest::addColumn<QString>("what");
        for (const char *what : {"invitation", "box", "lost room", "hint", "class over"})
            QTest::newRow(what) << what;
    }

    void seenInFullScreen()
    {
        // What the window manager does with the window is what these rows
        // look at: they run on the screen that has one, and the other screens
        // keep the suite's serial X runs short.
        if (!m_windowManager->asked())
            QSKIP("runs on the screen with a window manager");
        QFETCH(QString, what);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        chat();
        showWindow();
        m_window->leftUI()->findChild<QCheckBox *>(QStringLiteral("checkBox_fullScreen"))->click();
        QWidget *player = m_window->leftUI()->playerWidget();
        QTRY_COMPARE(QRect(player->mapToGlobal(QPoint()), player->size()), m_window->screen()->geometry());
        presentFrame(reinterpret_cast<AVWindowHandle>(m_window->getChatRoomPlayerWinID()), 0);

        QWidget *seen = nullptr;
        std::unique_ptr<BaseTipWindow> box;
        if (what == "invitation") {
            m_window->setClassRoomInviteOnWheat(15);
            seen = m_window->onWheatInvite();
        } else if (what == "box") {
            box = showProgramsBox();
            seen = box.get();
        } else if (what == "lost room") {
            m_window->setChatRoomDisconnectHint(QStringLiteral("您已掉出聊天室,请重新进入!!！"));
            seen = m_window->findChild<QWidget *>(QStringLiteral("label_chatRoomError"));
        } else if (what == "hint") {
            m_window->setHintForm(QStringLiteral("当前网络状况不佳，您可以尝试退出教室重连"), 3);
            seen = m_window->hint();
        } else {
            m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_TEACHER_ABSENT);
            m_window->addChatMsg(row(3, QString(), QString(), QStringLiteral("老师下课了")), false);
            seen = m_window->findChild<QWidget *>(QStringLiteral("widget_3")); // the hint card
        }
        QVERIFY(seen != nullptr);
        QTRY_VERIFY(seen->isVisible());
        QTest::qWait(300);
        const double share = shareSeen(seen);
        QVERIFY(save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                     QStringLiteral("seen_in_full_screen_%1").arg(QString(what).replace(' ', '_'))));
        QVERIFY2(share > 0.8, qPrintable(QStringLiteral("%1: %2 of it seen").arg(what).arg(share)));
        if (what == "invitation")
            QCOMPARE(m_window->onWheatInvite()->secondsLeft(), 15);
        if (box)
            box->hide();
        m_window->closeOpenInvitation();
    }

    // A box the student must answer, already open when he asks for full
    // screen (a double click on the video), stays seen: the invitation keeps
    // its count in sight, and the video is not put over it.
    void openBeforeFullScreen_data()
    {
        QTest::addColumn<QString>("what");
        for (const char *what : {"invitation", "box"})
            QTest::newRow(what) << what;
    }

    void openBeforeFullScreen()
    {
        if (!m_windowManager->asked())
            QSKIP("runs on the screen with a window manager");
        QFETCH(QString, what);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        chat();
        showWindow();
        QWidget *seen = nullptr;
        std::unique_ptr<BaseTipWindow> box;
        if (what == "invitation") {
            m_window->setClassRoomInviteOnWheat(15);
            seen = m_window->onWheatInvite();
        } else {
            box = showProgramsBox();
            seen = box.get();
        }
        QVERIFY(QTest::qWaitForWindowExposed(seen));
        QTest::qWait(300);
        // His click on the video makes the window manager give the classroom
        // the focus, as a click on any window does.
        m_window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_window);
        QWidget *player = m_window->leftUI()->playerWidget();
        QTest::mouseDClick(player, Qt::LeftButton);
        // Where the window went full screen, what the window manager made of
        // it is on the screen once the video covers it.
        if (m_window->isVideoFullScreen())
            QTest::qWaitFor([&] { return QRect(player->mapToGlobal(QPoint()), player->size()) == m_window->screen()->geometry(); }, 3000);
        presentFrame(reinterpret_cast<AVWindowHandle>(m_window->getChatRoomPlayerWinID()), 0);
        QTest::qWait(300);
        const double share = shareSeen(seen);
        QVERIFY(save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                     QStringLiteral("open_before_full_screen_%1").arg(what)));
        QVERIFY2(seen->isVisible() && share > 0.8, qPrintable(QStringLiteral("%1: %2 of it seen").arg(what).arg(share)));
        // What the video's bar shows follows what the window does.
        auto *full = m_window->leftUI()->findChild<QCheckBox *>(QStringLiteral("checkBox_fullScreen"));
        QCOMPARE(full->isChecked(), m_window->isVideoFullScreen());
        if (box)
            box->hide();
        m_window->closeOpenInvitation();
    }

    // Escape leaves full screen whatever in the classroom holds the keys: a
    // mute lifted during full screen gives the hidden chat input the focus.
    // A click on the video takes the keys back from the hidden input.
    void escapeLeavesFullScreen_data()
    {
        QTest::addColumn<bool>("allMuted");
        QTest::newRow("his mute lifted") << false;
        QTest::newRow("the class's mute lifted") << true;
    }

    void escapeLeavesFullScreen()
    {
        if (!m_windowManager->asked())
            QSKIP("runs on the screen with a window manager");
        QFETCH(bool, allMuted);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        chat();
        showWindow();
        const QRect frame = m_window->frameGeometry();
        QWidget *player = m_window->leftUI()->playerWidget();
        QTest::mouseDClick(player, Qt::LeftButton);
        QTRY_COMPARE(QRect(player->mapToGlobal(QPoint()), player->size()), m_window->screen()->geometry());

        m_window->setMuteStatus(!allMuted, allMuted);
        m_window->setMuteStatus(false, false);
        QTest::qWait(300);
        // The key goes where the X server sends it: to the classroom's window.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY2(!m_window->isVideoFullScreen(), "Escape after the lift left full screen on");
        QTRY_COMPARE(m_window->frameGeometry(), frame);

        // Full screen again; the hidden input has the keys, a click on the
        // video gives them to it.
        QTest::mouseDClick(player, Qt::LeftButton);
        QTRY_VERIFY(m_window->isVideoFullScreen());
        m_window->setMuteStatus(!allMuted, allMuted);
        m_window->setMuteStatus(false, false);
        QTest::mouseClick(player, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), player);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!m_window->isVideoFullScreen());
    }

    // His text the room refused keeps its red reason in its row, whole: the
    // reason wraps inside the row's width and the row grows to hold it.
    void refusedTextShownWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short text") << QStringLiteral("老师好");
        QTest::newRow("text of two lines") << QStringLiteral("老师，第二题的函数图像为什么和 x 轴没有交点？我算出来判别式小于零");
    }

    void refusedTextShownWhole()
    {
        QFETCH(QString, text);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        chat();
        YBClassRoomHelp::ChatRoomMsgStruct own = row(0, "me", QStringLiteral("小明"), text);
        own.messageId = QStringLiteral("own-1");
        m_window->addChatMsg(own, true);
        showWindow();
        m_window->markChatMsgRefused(own.messageId, QStringLiteral("发送失败：您已被禁言"));
        QTest::qWait(300);
        auto *chat = m_window->findChild<QListWidget *>(QStringLiteral("listWidget_chat"));
        QVERIFY(chat != nullptr && chat->count() > 0);
        chat->scrollToBottom();
        QTest::qWait(300);
        QWidget *refused = chat->itemWidget(chat->item(chat->count() - 1));
        QVERIFY(refused != nullptr);
        auto *view = refused->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        QVERIFY(view != nullptr);
        QVERIFY(save(screenOf(m_window), QStringLiteral("refused_text_%1").arg(QTest::currentDataTag()).replace(' ', '_')));
        // Every line of the text lies inside the part of the row that is drawn.
        const QRect shownArea =
            QRect(view->viewport()->mapTo(refused, QPoint()), view->viewport()->size()).intersected(refused->rect());
        const QRectF inside(0, 0, shownArea.width() + 1, shownArea.height() + 1);
        QStringList cut;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QRectF line = block.layout()->lineAt(i).naturalTextRect().translated(block.layout()->position());
                if (!inside.contains(line))
                    cut << QStringLiteral("'%1' at %2,%3 %4 x %5")
                               .arg(block.text().mid(block.layout()->lineAt(i).textStart(),
                                                     block.layout()->lineAt(i).textLength()))
                               .arg(line.x())
                               .arg(line.y())
                               .arg(line.width())
                               .arg(line.height());
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("the row shows %1 x %2: ")
                                               .arg(shownArea.width())
                                               .arg(shownArea.height()) +
                                           cut.join(QStringLiteral("; "))));
        VERIFY_NOTHING_CUT(m_window);
    }

    void afterClass()
    {
        chat();
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_TEACHER_ABSENT);
        m_window->addChatMsg(row(3, QString(), QString(), QStringLiteral("老师已禁止连麦")), false);
        m_window->addChatMsg(row(3, QString(), QString(), QStringLiteral("教室已被解除禁言")), false);
        m_window->addChatMsg(row(3, QString(), QString(), QStringLiteral("老师下课了")), false);
        m_window->setClassRoomNextChapterTimer(QStringLiteral("该课程最近暂无直播安排"));
        showWindow();
        m_window->setHintForm(QStringLiteral("当前网络状况不佳，您可以尝试退出教室重连"), 3);
        QVERIFY(save(screenOf(m_window), "after_class"));
        VERIFY_NOTHING_CUT(m_window);
    }

    void spectator()
    {
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_NOT_IN_CLASS_TIME);
        m_window->setClassSpectre(true);
        showWindow();
        QVERIFY(!m_window->leftUI()->expandInfo()->isVisible());
        QVERIFY(save(screenOf(m_window), "spectator"));
        VERIFY_NOTHING_CUT(m_window);
    }

    void membersAndReconnect()
    {
        // A class larger than the member list shows at once.
        QList<YBClassRoomHelp::ClassRoomMember> members{member("t", QStringLiteral("王老师"))};
        for (int i = 1; i <= 40; ++i)
            members << member(QString::number(i), QStringLiteral("同学%1").arg(i));
        m_interface->getClassRoomDataPtr()->setMemberList(members);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_TEACHER_ABSENT);
        m_window->setRaiseHandEnable(true);
        showWindow();
        auto *tabs = m_window->findChild<QTabWidget *>("tabWidget");
        QVERIFY(tabs != nullptr);
        tabs->setCurrentIndex(1);
        QVERIFY(save(screenOf(m_window), "members"));
        VERIFY_NOTHING_CUT(m_window);
        // The last member can be scrolled to and then lies inside the window.
        auto *list = m_window->findChild<QListView *>("listView_member");
        QVERIFY(list != nullptr && list->model() != nullptr && list->model()->rowCount() > 1);
        list->scrollToBottom();
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        const QRect lastRow(list->viewport()->mapTo(m_window, list->visualRect(last).topLeft()),
                            list->visualRect(last).size());
        QVERIFY2(m_window->rect().contains(lastRow) && list->viewport()->rect().contains(list->visualRect(last)),
                 qPrintable(QStringLiteral("last member at %1,%2 %3x%4")
                                .arg(lastRow.x())
                                .arg(lastRow.y())
                                .arg(lastRow.width())
                                .arg(lastRow.height())));

        tabs->setCurrentIndex(0);
        m_window->setChatRoomDisconnectHint(QStringLiteral("您已掉出聊天室,请重新进入!!！"));
        QVERIFY(save(screenOf(m_window), "dropped"));
        VERIFY_NOTHING_CUT(m_window);
        // The reconnect text and button are not under the open announcement.
        QWidget *announcement = m_window->findChild<Annoucement *>();
        QVERIFY(announcement != nullptr && announcement->isVisible());
        if (!hasItsDesignHeight(m_window))
            return;
        const QRect announced(announcement->mapTo(m_window, QPoint()), announcement->size());
        for (const char *name : {"label_chatRoomError", "toolButton_chatRoomReLogin"}) {
            auto *part = m_window->findChild<QWidget *>(name);
            QVERIFY(part != nullptr && part->isVisible());
            QVERIFY2(!QRect(part->mapTo(m_window, QPoint()), part->size()).intersects(announced), name);
        }
    }

    // Where a compositing manager runs the shadow lies outside the window in
    // four strips. Xvfb composes nothing, so the picture is put together here
    // as a compositor would: the window over its four strip pictures.
    void shadowStrips()
    {
        cleanup();
        lumo_test::CompositorSelection compositor;
        m_interface = std::make_unique<ClassInterface>(nullptr);
        m_window = m_interface->getClassRoomUIPtr().get();
        fillClass();
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_TEACHER_ABSENT);
        ClassRoomShadow &shadow = ClassRoomShadow::instance();
        QVERIFY(shadow.hasWindows());
        showWindow();
        QTRY_VERIFY(!shadow.isHidden());
        const QRect frame = shadow.lastFrame();
        QImage sheet(frame.size() + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor("#E4E7EC"));
        {
            QPainter painter(&sheet);
            for (int i = 0; i < 4; ++i) {
                ShadowStrip *strip = shadow.strip(i);
                QVERIFY(strip != nullptr && strip->isVisible());
                const QImage picture = strip->grab().toImage();
                painter.drawImage(strip->geometry().topLeft() - frame.topLeft() + QPoint(20, 20), picture);
            }
            painter.drawImage(m_window->frameGeometry().topLeft() - frame.topLeft() + QPoint(20, 20),
                              screenOf(m_window));
        }
        QVERIFY(save(sheet, "shadow"));
    }

    // Without a compositing manager the window draws a thin band itself.
    void shadowInnerBand()
    {
        QVERIFY(!ClassRoomShadow::instance().hasWindows());
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_TEACHER_ABSENT);
        showWindow();
        const QImage image = screenOf(m_window);
        QVERIFY(qGray(image.pixel(image.width() / 2, 0)) < 230);
        QVERIFY(save(image.copy(0, 0, 420, 160).scaled(840, 320), "inner_shadow_corner"));
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotClassroomWindow)
#include "screenshot_classroom_window.moc"
