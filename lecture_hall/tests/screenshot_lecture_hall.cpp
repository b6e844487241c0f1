// Shows the classroom's small pieces with the skin of the build's program
// folder on a real (virtual) X screen and saves what they look like, for a
// person to look at. Run under xvfb-run.
#include "UI/Bottom/class_expand_info.h"
#include "UI/base_chat_item/base_chat_widget.h"
#include "UI/chat/annoucement.h"
#include "UI/personnel_operat_form/personnel_operat_form.h"
#include "UI/wheat_tip/active_onWheat.h"
#include "class_room_data.h"
#include "classroom_test_data.h"
#include "member_delegate.h"
#include "member_list_item_model.h"
#include "screenshot_checks.h"

#include <core_kit/program_folder.h>
#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>
#include <widget_kit/auto_resize.h>
#include <widget_kit/screen_sized.h>

#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

using classroom_test::wheat;

// Adds the nickname colour, which the shared builder does not take, so that the list can show rows
// in different colours.
YBClassRoomHelp::ClassRoomMember member(const QString &accid, const QString &nick, int role = 0, int colour = 0)
{
    // The namespace has to be spelled out: a plain member(accid, nick, role) would pick this very
    // function, with its default colour, and recurse without end.
    YBClassRoomHelp::ClassRoomMember m = classroom_test::member(accid, nick, role);
    m.nickColour = colour;
    return m;
}

// Shows the widget and grabs it once it is on screen. A window that is not exposed in time gives a
// null image, which save() turns into a failure.
QImage shoot(QWidget &widget)
{
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        return QImage();
    // Exposed does not yet mean settled: the wait lets late layout and paint events run before the
    // grab.
    QTest::qWait(100);
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool save(const QImage &image, const QString &name)
{
    return !image.isNull() && saveScreenshot(onGreySheet(image), QStringLiteral("lecture_hall_"), name);
}

} // namespace

// Each slot builds its own widgets, with the top-level one on the stack, so they are destroyed
// with their children even when a failed check returns early. What the slots share is the program
// folder, the working directory and the pointer position set in initTestCase. The checks here are
// few, since the saved pictures are meant to be judged by eye.
class ScreenshotLectureHall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString skinFolder = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        // Stops the run when the variable is unset or the skin has not been rendered; otherwise
        // the pictures would show bare widgets.
        QVERIFY2(QFileInfo::exists(skinFolder + "/resources/ui/skin/ClassRoom/ActiveOnWheat.qss"),
                 qPrintable(skinFolder));
        ProgramFolder::overrideForTesting(skinFolder);
        QDir::setCurrent(skinFolder); // where style sheets find their pictures
        QCursor::setPos(0, 0);
    }

    void memberListAndQueue()
    {
        // Declared before the page, so it is destroyed after it and the view inside the page does
        // not outlive its model.
        ClassRoomData data(nullptr, nullptr);
        YBClassRoomHelp::MySelfInfo me;
        me.accid = "me";
        data.setMySelfInfo(me);
        data.addChatRoomManager("t", YBClassRoomHelp::ROLE_TEACHER);
        data.addChatRoomManager("a", YBClassRoomHelp::ROLE_ASSISTANT);
        data.addChatRoomManager("s", YBClassRoomHelp::ROLE_SUPERVISOR);
        // Twelve members, chosen for what their rows can show: the colours 0 to 7 each occur, one
        // name is far too long for its row, and one holds tags that should appear as characters.
        data.setMemberList({member("t", QStringLiteral("王老师")), member("a", QStringLiteral("助教小林")),
                            member("s", QStringLiteral("督导陈")), member("me", QStringLiteral("我自己"), 0, 6),
                            member("1", QStringLiteral("张三"), 0, 1), member("2", QStringLiteral("李四"), 0, 2),
                            member("3", "Lucy", 0, 3), member("4", QStringLiteral("阿强"), -1),
                            member("5", QStringLiteral("周周"), 0, 4), member("6", QStringLiteral("钱多多"), 0, 5),
                            member("7", QStringLiteral("一个名字特别特别长的同学今天也来上课了"), 0, 7),
                            member("8", "<b>Tom</b>")});
        data.setTeacherLive("t");
        data.setMemberMute(QString(), QString(), "2", QString(), true);

        QWidget page;
        page.setObjectName("page");
        // The selector limits the background to the page itself; a bare rule would be passed on to
        // the child widgets too.
        page.setStyleSheet("QWidget#page{background:#fbf9f9;}");
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        auto *queue = new QListWidget(&page);
        queue->setFlow(QListView::LeftToRight);
        queue->setFixedHeight(60);
        queue->setSortingEnabled(true);
        // The second argument makes the delegate fill a row only under the mouse, so focus or
        // selection does not paint a white box behind the circles.
        queue->setItemDelegate(new ListDelegate(queue, true));
        queue->setStyleSheet("QListWidget{border:none;background:#fbf9f9;padding:12px 8px;}");
        // Kept in the order of creation, which sorting the list does not change.
        QList<WheatLabel *> labels;
        const QList<YBClassRoomHelp::WheatListStruct> entries = {
            wheat("1", QStringLiteral("张三"), 3), wheat("2", QStringLiteral("李四"), 0), wheat("3", "Lucy", 1),
            wheat("5", QStringLiteral("周周"), 2), wheat("6", QStringLiteral("钱多多"), 0)};
        for (const auto &e : entries) {
            auto *item = new BaseListWidgetItem(queue);
            auto *label = new WheatLabel(queue);
            label->setFixedSize(35, 35);
            label->setWheatData(e);
            item->setData(Qt::UserRole, e.accid);
            item->setData(BaseListWidgetItem::StatusRole, e.status);
            // Ten pixels wider than the circle, 45 by 35 in all, which leaves a gap between
            // neighbours.
            item->setSizeHint(QSize(label->width() + 10, label->height()));
            // The list takes over the label and keeps it with its item, so it moves along when the
            // items are sorted.
            queue->setItemWidget(item, label);
            labels << label;
        }
        // The items entered the list before they had a status, so they are sorted once more now
        // that all are set. Higher statuses come first: 3, 2, 1, 0, 0, that is 张三, 周周, Lucy and
        // then the two waiting at 0.
        queue->sortItems();
        layout->addWidget(queue);

        auto *view = new QListView(&page);
        view->setModel(data.proxyModel());
        view->setItemDelegate(new MemberDelegate(true, view));
        view->setStyleSheet("QListView{border:none;background:#fbf9f9;}");
        // Without tracking, a widget gets mouse moves only while a button is held.
        view->setMouseTracking(true);
        layout->addWidget(view);
        float scale = 1.0f;
        AutoResize::GetInstance()->getScreenScale(scale);
        // Tall enough for the queue, twelve member rows and 4 px to spare: 60 + 40 * 12 + 4 = 544
        // at 100 %, and 60 + 60 * 12 + 4 = 784 at 150 %. The row height is cut to whole pixels
        // before it is multiplied, so the fraction is dropped per row.
        page.resize(int(300 * scale), 60 + int(40 * scale) * 12 + 4);
        // Away from the screen's left edge, as the on-mic list is in the
        // classroom: the hover card is centred above its circle.
        page.move(400, 120);

        const QImage list = shoot(page);
        QVERIFY(hasContent(list));
        // As many rows as members were set: the proxy may reorder them but must not filter one
        // out.
        QCOMPARE(data.proxyModel()->rowCount(), 12);
        QVERIFY(save(list, "member_list"));

        // The hover card of the talking entry, above its circle.
        WheatLabel *talking = labels.first();
        // The pointer stays parked in the corner, so entering the circle is played by an event.
        // sendEvent delivers it at once and does not take it over, which is why it can live on the
        // stack.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(talking, &enter);
        // The card is a window of its own: it needs its own wait, and the grab of the page does
        // not contain it.
        QVERIFY(QTest::qWaitForWindowExposed(talking->card()));
        QTest::qWait(100);
        const QImage card = talking->card()->grab().toImage();
        QVERIFY(hasContent(card));
        QVERIFY(save(card, "queue_card"));
    }

    void memberMenu()
    {
        PersonnelOperatForm menu;
        menu.hideMute();
        menu.hideLink();
        menu.hideSpecify();
        // Comes after the three hides, so that the height can follow the entries that are left.
        menu.adjustHeight();
        menu.move(60, 60);
        const QImage image = shoot(menu);
        QVERIFY(hasContent(image));
        QVERIFY(save(image, "member_menu"));
        menu.hide();
    }

    void announcementAndPrompt()
    {
        QTabWidget tabs;
        tabs.setStyleSheet("QTabWidget::pane{border:none;background:#fbf9f9;}");
        // Made without a parent; addTab hands it to the tab widget, which deletes it.
        auto *chat = new QWidget;
        chat->setObjectName("chat");
        chat->setStyleSheet("QWidget#chat{background:#fbf9f9;}");
        tabs.addTab(chat, QStringLiteral("聊天"));
        tabs.addTab(new QWidget, QStringLiteral("成员"));
        float scale = 1.0f;
        AutoResize::GetInstance()->getScreenScale(scale);
        tabs.resize(int(320 * scale), 260);
        tabs.move(40, 40);

        auto *list = new QListWidget(chat);
        list->setStyleSheet("QListWidget{border:none;background:#fbf9f9;}");
        list->setItemDelegate(new ListDelegate(list, true));
        list->setGeometry(0, 0, tabs.width(), 220);
        // Adds a row in the order the interaction side uses: the row gets the list's width, is
        // filled, and only then becomes the item's widget. The width comes first because the text
        // wraps to it.
        const auto addRow = [list](auto fill) {
            auto *item = new QListWidgetItem(list);
            auto *row = new BaseChatWidget(item, list);
            row->resize(list->viewport()->width(), 40);
            fill(row);
            list->setItemWidget(item, row);
        };
        addRow([](BaseChatWidget *row) {
            row->showSysMsg(QStringLiteral("老师开始上课"), QString(), QColor(161, 161, 163));
        });
        addRow([](BaseChatWidget *row) {
            row->showTextMsg(QString(), QStringLiteral("张三"), QStringLiteral("老师好！今天讲第几章？"), false);
        });
        // The first name is empty, so the row shows the nick, here 李四.
        addRow([](BaseChatWidget *row) {
            row->showSpecialMsg(QString(), QStringLiteral("李四"), QStringLiteral("@我自己 一起来看这道题"), "2", true);
        });
        // The other way round: the nick is empty and the row falls back to the first name.
        addRow([](BaseChatWidget *row) {
            row->showTextMsg(QStringLiteral("我自己"), QString(), QStringLiteral("好的，马上"), true);
        });
        addRow([](BaseChatWidget *row) {
            row->showSysMsg(QStringLiteral("周周 送给老师"),
                            "./resources/ui/skin/ClassRoom/ClassRoomNew/chat/xianhua.png", QColor(244, 127, 86));
        });

        auto *announcement = new Annoucement(chat);
        // A child of the tab widget and not of the chat page, so it is placed in the coordinates
        // of the tabs, below their bar.
        auto *prompt = new AtaPrompt(&tabs);
        // Longer than the prompt shows. The name, the mention and 一起来看这道题 come to exactly 28 bytes
        // in GBK, so the cut falls before the comma and dots follow.
        prompt->setPrompt(QStringLiteral("李四：@我自己 一起来看这道题，第三小问怎么做"), "m-1");
        prompt->hide();

        // A tab page gets its size only once shown; the closed icon is placed
        // against the page's width, as the classroom does when it resets.
        shoot(tabs);
        announcement->slot_closeAnnounce();
        const QImage closed = shoot(tabs);
        // The closed icon sits 61 px from the page's right edge and is 40 by 30, all scaled: on a
        // page 320 wide at 100 % that is x = 259.
        QCOMPARE(announcement->geometry(),
                 QRect(chat->width() - byScreenScale(61), 0, byScreenScale(40), byScreenScale(30)));
        prompt->setGeometry(0, tabs.tabBar()->height(), tabs.width(), 25);
        prompt->show();
        const QImage withPrompt = shoot(tabs);
        // Hidden again, so that the open announcement is shot without the prompt over it.
        prompt->hide();
        // Setting a text also opens the panel, so no click on the icon is needed.
        announcement->setAnnounceText(QStringLiteral("今晚八点直播第三章习题课，请提前预习。\n课件见群文件。"));
        const QImage open = shoot(tabs);
        QVERIFY(hasContent(closed) && hasContent(withPrompt) && hasContent(open));
        QVERIFY(save(withPrompt, "mention_prompt"));
        QVERIFY(save(open, "announcement"));
        QVERIFY(save(closed, "announcement_closed"));
    }

    void bottomBarAndTip()
    {
        // The bar as the video side holds it: a child under the video.
        QWidget video;
        video.setObjectName("video");
        video.setStyleSheet("QWidget#video{background:#1d1e22;}");
        video.resize(760, 49 + 120 + 171);
        auto *bar = new ClassExpandInfo;
        // Hands the bar to the video, which deletes it. A widget is hidden by changing its parent,
        // hence the explicit show() further down.
        bar->setParent(&video);
        // Puts the bar's lower edge on the video's: the top is the video's height of 340 less the
        // bar's own height.
        bar->setGeometry(0, video.height() - bar->height(), video.width(), bar->height());
        bar->setClassRoomPlayQuality(12, 35.0f);
        bar->setClassRoomPlayerVolumeValue(60);
        bar->setClassRoomMicVolumeStatus(true);
        bar->setFullScreenVisible(true);
        bar->setSupervisionPhone(QString());
        bar->show();
        auto *tip = new VideoTips(&video);
        tip->move((video.width() - tip->width()) / 2, 40);
        tip->show();
        video.move(40, 300);
        const QImage shot = shoot(video);
        QVERIFY(hasContent(shot));
        QVERIFY(save(shot, "bottom_bar"));
        // The poor-network tip holds its texts whole, whatever the DPI.
        const QStringList faults = lumo_test::layoutFaults(tip);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        bar->slot_showShare();
        // The popup is a window of its own, so it is waited for and grabbed apart from the video.
        StudentShare *popup = bar->sharePopup();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QTest::qWait(100);
        const QImage share = popup->grab().toImage();
        QVERIFY(hasContent(share));
        QVERIFY(save(share, "share_popup"));
        popup->hide();
    }

    void invitation()
    {
        ActiveOnWheat dialog;
        // One tick an hour, 3,600,000 ms, set before the countdown starts, so that the picture
        // shows the full 15 however long the shot takes.
        dialog.setTickInterval(60 * 60 * 1000);
        dialog.move(80, 80);
        dialog.show();
        dialog.startCountDown(15);
        const QImage image = shoot(dialog);
        QVERIFY(hasContent(image));
        QVERIFY(save(image, "invitation"));
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotLectureHall)
#include "screenshot_lecture_hall.moc"
