// Shows the whole classroom window with the skin of the build's program folder
// on a real (virtual) X screen, in each lesson state, and saves what a student
// would see, for a person to look at. Run under xvfb-run.
#include "UI/Bottom/class_expand_info.h"
#include "UI/chat/annoucement.h"
#include "UI/classroom_ui/class_room_left_ui.h"
#include "UI/classroom_ui/class_room_shadow.h"
#include "UI/classroom_ui/class_room_ui.h"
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
#include <QTemporaryDir>
#include <QtTest>

#include <test_support/client_dpi_main.h>
#include <test_support/compositor_selection.h>
#include <test_support/layout_faults.h>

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

using classroom_test::member;

YBClassRoomHelp::ChatRoomMsgStruct row(int type, const QString &accid, const QString &nick, const QString &content)
{
    return classroom_test::chatRow(type, content, nick, accid);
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
        m_window->leftUI()->findChild<QCheckBox *>("checkBox_fullScreen")->click();
        QWidget *player = m_window->leftUI()->playerWidget();
        QVERIFY(player->isWindow());
        const QImage full = shotWithVideo(m_window, 3);
        qInfo("player window id %s after full screen",
              before == m_window->getChatRoomPlayerWinID() ? "kept" : "changed");
        QVERIFY(save(full, "full_screen"));
        QTest::keyClick(player, Qt::Key_Escape);
        QTest::qWait(300);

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
        QCOMPARE(m_window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), clicks % 2 == 1);
        QCOMPARE(m_window->frameGeometry(), frame);

        presentFrame(renderedInto, 1);
        const QImage shot = screenUnder(player);
        QVERIFY(save(shot, QStringLiteral("pin_%1").arg(clicks)));
        const QString missing = missingPattern(shot);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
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
