// The conversation window: opening and switching conversations, deliveries to
// the right page (also while another is shown), closing one, all or the
// window, the window title, the strip's arrows and resize snap, and the skin
// reaching the pages' scroll bars.
#include "chat_close_hint.h"
#include "chat_interface.h"
#include "chat_strip.h"
#include "private_chat.h"
#include "talk_test_folder.h"

#include <talk_panel/chat_interface_adapter.h>
#include <widget_kit/auto_resize.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

using ChatInterfaceHelp::ChatRoomMsgStruct;
using ChatInterfaceHelp::UserInfo;

namespace {

// Partners shared by the tests. The tests look up tiles and pages by the account, and with no
// remark set the second argument is what the window title shows.
const UserInfo kA = testUser(QStringLiteral("acc_a"), QStringLiteral("王老师"));
const UserInfo kB = testUser(QStringLiteral("acc_b"), QStringLiteral("李同学"));
const UserInfo kC = testUser(QStringLiteral("acc_c"), QStringLiteral("赵同学"));

// Reads the label's own hidden flag, not isVisible(), so the answer does not depend on whether the
// tile or the window around it is on screen. A tile without that label would crash here.
bool isMarked(ChatTableIcon *tile)
{
    return !tile->findChild<QLabel *>(QStringLiteral("label_newMsg"))->isHidden();
}

// Selection is read from the icon's style sheet, so a change of the picture name in that sheet
// breaks this check as well.
bool isSelected(ChatTableIcon *tile)
{
    return tile->findChild<QWidget *>(QStringLiteral("widget_icon"))->styleSheet().contains("toux_default");
}

// deleteLater() only posts an event, and these tests run without a main event loop that would
// handle it. Sending the posted DeferredDelete events for a null receiver destroys all waiting
// objects at once.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A different number gives a different account, so each call with a new number opens a new
// conversation; student(0) is acc_0.
UserInfo student(int number)
{
    return testUser(QStringLiteral("acc_%1").arg(number), QStringLiteral("同学%1").arg(number));
}

// Fixture that gives a test its own shown window and records the alerts it raises. The alert hook
// is static and captures this object, so only one fixture should be alive at a time.
struct Window
{
    ChatInterface window{nullptr};
    // One entry for each alert: the widget it was raised for and its length in milliseconds.
    QList<QPair<QWidget *, int>> alerts;
    Window()
    {
        // Installed before the window is shown, so an alert goes into the list instead of to the
        // desktop from the start.
        ChatInterface::setAlertForTesting([this](QWidget *widget, int ms) { alerts.append({widget, ms}); });
        window.setMyUserInfo(testUser(QStringLiteral("me"), QStringLiteral("小明")));
        window.show();
    }
    ~Window()
    {
        // The hook outlives this object, so it must stop pointing at the alerts list before the
        // members are destroyed. Deletions still waiting are then carried out while the window
        // exists.
        ChatInterface::setAlertForTesting([](QWidget *, int) {});
        flushDeletes();
    }
    QWidget *strip() const { return window.findChild<QWidget *>(QStringLiteral("widget_top")); }
    // Counts pages among all descendants, so a page that waits for its deletion but still has its
    // parent is counted too.
    int pageCount() const { return window.findChildren<PrivateChat *>().size(); }
    QListWidget *tiles() const { return strip()->findChild<QListWidget *>(QStringLiteral("listWidget")); }
    // Which arrows show: the left and right stacks' pages (0 blank, 1 arrow).
    QPair<int, int> arrows() const
    {
        return {window.findChild<QStackedWidget *>(QStringLiteral("stackedWidget_left"))->currentIndex(),
                window.findChild<QStackedWidget *>(QStringLiteral("stackedWidget_right"))->currentIndex()};
    }
    void openStudents(int count)
    {
        // Starting a conversation also switches to it, so the last student opened is the one shown
        // afterwards.
        for (int i = 0; i < count; ++i)
            window.startChat(student(i), true);
    }
};

} // namespace

// QtTest runs the private slots in the order they are declared. Most tests build their own fixture
// and share no conversations; the one that goes through the adapter singleton destroys the old
// window first and its own at the end.
class TestChatInterface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Made before the first window and kept in a member, so it lasts through the whole run.
        m_folder = std::make_unique<TalkTestFolder>();
        // A failure in initTestCase() makes QtTest skip all the test functions, so none runs
        // without a valid folder.
        QVERIFY(m_folder->isValid());
    }

    void cleanupTestCase()
    {
        // Also covers a run in which the adapter test stopped at a failed check and never reached
        // its own cleanup.
        ChatInterfaceAdapter::GetInstance()->ChatInterfaceDestory();
        flushDeletes();
    }

    void openingAndSwitching()
    {
        Window w;
        // The spies must exist before the first conversation starts, since the signals they count
        // are sent during that call.
        QSignalSpy history(&w.window, &ChatInterface::Signal_ChatInterface_GetMoreHistoryMsg);
        QSignalSpy askHint(&w.window, &ChatInterface::Signal_ChatInterface_RequestIsChatCloseHintStatus);
        QSignalSpy read(&w.window, &ChatInterface::Signal_ChatInterface_SetCurrObjMsgStatusRead);

        const auto first = w.window.startChat(kA, true);
        QVERIFY(first.success);
        QCOMPARE(first.message, QStringLiteral("开始和王老师聊天成功"));
        QCOMPARE(history.count(), 1);
        QCOMPARE(history.first().at(0).toString(), kA.userIMAccount);
        QCOMPARE(history.first().at(1).toInt(), 4);
        // The window asks for the close hint setting with its first conversation; the count stays
        // at 1 when the second one opens.
        QCOMPARE(askHint.count(), 1);
        // With a single conversation there is nothing to switch between, so the strip appears only
        // from the second on.
        QVERIFY(w.strip()->isHidden());
        QCOMPARE(w.window.windowTitle(), QStringLiteral("王老师"));

        w.window.startChat(kB, true);
        QCOMPARE(history.count(), 2);
        QCOMPARE(history.last().at(0).toString(), kB.userIMAccount);
        QCOMPARE(askHint.count(), 1);
        QVERIFY(!w.strip()->isHidden());
        QCOMPARE(w.window.getCurrentChatID(), kB.userIMAccount);
        QVERIFY(!isSelected(w.window.tileOf(kA.userIMAccount)));
        QVERIFY(isSelected(w.window.tileOf(kB.userIMAccount)));

        // Already open: no tile, page, entry or history; only a switch.
        w.window.startChat(kA, true);
        QCOMPARE(history.count(), 2);
        QCOMPARE(w.window.getCurrentChatList().size(), 2);
        QCOMPARE(w.pageCount(), 2);
        QCOMPARE(w.window.getCurrentChatID(), kA.userIMAccount);
        // Switching back to an open conversation reports it as read. Only the last signal is
        // checked, because opening may have sent others.
        QCOMPARE(read.last().first().toString(), kA.userIMAccount);

        // An empty account is refused, yet the name passed with it still appears in the message.
        const auto refused = w.window.startChat(testUser(QString(), QStringLiteral("无名")), true);
        QVERIFY(!refused.success);
        QCOMPARE(refused.message, QStringLiteral("开始和无名聊天失败，用户id不能为空"));
    }

    void messageFromAnotherPartner()
    {
        Window w;
        w.window.startChat(kA, true);
        w.window.startChat(kB, true);
        // Opening B made it the current conversation, so A must be selected again for B to be the
        // one in the background.
        w.window.slot_SwitchChatInterface(kA);
        // Created after the switches, so that only signals caused by the delivery are counted.
        QSignalSpy read(&w.window, &ChatInterface::Signal_ChatInterface_SetCurrObjMsgStatusRead);

        const auto result = w.window.receiveSecretlyText(1600000000000LL, kB.userIMAccount, QStringLiteral("李同学"),
                                                         QString(), QStringLiteral("在吗"), QString());
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("接收李同学 文本消息成功"));
        QVERIFY(isMarked(w.window.tileOf(kB.userIMAccount)));
        QVERIFY(isSelected(w.window.tileOf(kA.userIMAccount)));
        QCOMPARE(w.window.getCurrentChatID(), kA.userIMAccount);
        // The delivery is for B, but the conversation reported as read is A, the one on screen. B
        // stays unread and keeps its mark.
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.first().first().toString(), kA.userIMAccount);
        // Compared with zero, not an exact number, so the test does not fix how many rows one
        // message takes in the list.
        QVERIFY(w.window.pageOf(kB.userIMAccount)->messageList()->count() > 0);
        QCOMPARE(w.window.pageOf(kA.userIMAccount)->messageList()->count(), 0);
        QCOMPARE(w.alerts.size(), 1);
        QCOMPARE(w.alerts.first().second, 8640000);

        w.window.receiveSecretlyImage(1600000000000LL, kB.userIMAccount, QString(), QString(),
                                      QStringLiteral("ftp://127.0.0.1/x.png"), QStringLiteral(".png"));
        // The text message already added an alert, so the image's own is the last entry.
        QCOMPARE(w.alerts.last().second, 86400000);

        // Selecting B clears its mark.
        w.window.slot_SwitchChatInterface(kB);
        QVERIFY(!isMarked(w.window.tileOf(kB.userIMAccount)));
    }

    // A delivery for an account with no open conversation must fail without opening a page,
    // raising an alert or landing on the page shown.
    void deliveryToMissingPartner()
    {
        Window w;
        w.window.startChat(kA, true);
        const auto text = w.window.receiveSecretlyText(1, QStringLiteral("acc_x"), QStringLiteral("小红"), QString(),
                                                       QStringLiteral("hi"), QString());
        QVERIFY(!text.success);
        // With no partner to look up, the name in the message can only be the one passed in with
        // the delivery.
        QCOMPARE(text.message, QStringLiteral("接收小红 文本消息失败,找不到该对象"));
        const auto status = w.window.receiveMsgSendStatus(QStringLiteral("acc_x"), QStringLiteral("u"), 0, 1);
        QCOMPARE(status.message, QStringLiteral("接收发送消息发送状态失败，聊天对象未找到！"));
        QVERIFY(w.alerts.isEmpty());
        QCOMPARE(w.window.pageOf(kA.userIMAccount)->messageList()->count(), 0);
    }

    // History is requested when a conversation opens and delivered by a separate call, so by then
    // another page may be shown or the partner may be closed. Both cases are checked.
    void historyGoesToItsPartner()
    {
        Window w;
        w.window.startChat(kA, true);
        w.window.startChat(kB, true);
        w.window.slot_SwitchChatInterface(kA);
        ChatRoomMsgStruct m;
        m.senderID = kB.userIMAccount;
        m.content = QStringLiteral("以前的话");
        m.time = 1600000000000LL;
        QVERIFY(w.window.receiveInitHistoryMsg(kB.userIMAccount, {m}).success);
        QVERIFY(w.window.pageOf(kB.userIMAccount)->messageList()->count() > 0);
        QCOMPARE(w.window.pageOf(kA.userIMAccount)->messageList()->count(), 0);

        // Removes the partner before the same delivery is repeated; it must now be dropped with an
        // error.
        w.window.closeSingleChat(kB.userIMAccount);
        const auto dropped = w.window.receiveInitHistoryMsg(kB.userIMAccount, {m});
        QVERIFY(!dropped.success);
        QCOMPARE(dropped.message, QStringLiteral("接收历史消息失败,聊天对象不存在"));
    }

    // The columns are the number of open conversations, the stored wish to be asked, whether the
    // hint appears, and how many close signals are sent by close() itself. The hint needs both the
    // wish and two conversations: one conversation closes at once even with asking on.
    void closeFlows_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<bool>("askFirst");
        QTest::addColumn<bool>("hintShown");
        QTest::addColumn<int>("announced");
        QTest::newRow("no conversation") << 0 << true << false << 1;
        QTest::newRow("one") << 1 << true << false << 1;
        QTest::newRow("two, ask first") << 2 << true << true << 0;
        QTest::newRow("two, close all") << 2 << false << false << 1;
    }

    void closeFlows()
    {
        QFETCH(int, open);
        QFETCH(bool, askFirst);
        QFETCH(bool, hintShown);
        QFETCH(int, announced);
        Window w;
        const QList<UserInfo> partners = {kA, kB};
        for (int i = 0; i < open; ++i)
            w.window.startChat(partners.at(i), true);
        // Given after the conversations are opened and before close(), which is the moment the
        // setting matters.
        w.window.receiveChatCloseHintStatus(askFirst);
        QSignalSpy closed(&w.window, &ChatInterface::Signal_ChatInterface_closeChatinterfece);
        w.window.close();
        QCOMPARE(closed.count(), announced);
        // closeHint() may be null when no question was asked, so the pointer is tested before its
        // visibility.
        QCOMPARE(w.window.closeHint() != nullptr && w.window.closeHint()->isVisible(), hintShown);
        // An announced close leaves no conversations. In the row "two, ask first" nothing is
        // announced yet, so both are still open behind the hint.
        QCOMPARE(w.window.getCurrentChatList().size(), announced ? 0 : open);
        // The other rows are finished here. For the row with the hint the signal count was 0 and
        // must become 1 through the button.
        if (!hintShown)
            return;
        // "关闭所有" closes both and announces it.
        w.window.closeHint()->findChild<QPushButton *>(QStringLiteral("pushButton_closeAll"))->click();
        QCOMPARE(closed.count(), 1);
        QVERIFY(w.window.getCurrentChatList().isEmpty());
    }

    // No hint setting is delivered here, so this also shows that a window asks by default when two
    // conversations are open.
    void closeCurrentFromHint()
    {
        Window w;
        w.window.startChat(kA, true);
        w.window.startChat(kB, true);
        QSignalSpy saved(&w.window, &ChatInterface::Signal_ChatInterface_SetChatCloseHintStatus);
        w.window.close();
        QVERIFY(w.window.closeHint());
        // Each click toggles the box. The first one saves false, meaning do not ask again; the
        // click further down takes it back before the current conversation is closed.
        w.window.closeHint()->findChild<QCheckBox *>(QStringLiteral("checkBox"))->click();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().first().toBool(), false);
        w.window.closeHint()->findChild<QCheckBox *>(QStringLiteral("checkBox"))->click();
        w.window.closeHint()->findChild<QPushButton *>(QStringLiteral("pushButton_closeCur"))->click();
        // The window must give up its pointer to the hint at once, even if the hint object itself
        // is deleted later.
        QVERIFY(!w.window.closeHint());
        flushDeletes();
        QCOMPARE(w.window.getCurrentChatList().size(), 1);
        // B was opened last and was therefore the current one, so closing it leaves A. With one
        // conversation left the strip hides again.
        QCOMPARE(w.window.getCurrentChatID(), kA.userIMAccount);
        QVERIFY(w.strip()->isHidden());
    }

    void deletingAnotherTileShowsTheLast()
    {
        Window w;
        w.window.startChat(kA, true);
        w.window.startChat(kB, true);
        w.window.startChat(kC, true);
        // A is shown, so neither the deleted tile B nor the expected successor C is current before
        // the press.
        w.window.slot_SwitchChatInterface(kA);
        auto *remove = w.window.tileOf(kB.userIMAccount)->findChild<QPushButton *>(QStringLiteral("pushButton_delete"));
        // A press of the right button is enough; no release is sent.
        QTest::mousePress(remove, Qt::RightButton);
        QCOMPARE(w.window.getCurrentChatList().size(), 3); // queued: the tile's handler finishes first
        // Runs the event loop until the queued removal has been handled, or fails after the
        // timeout.
        QTRY_COMPARE(w.window.getCurrentChatList().size(), 2);
        QVERIFY(!w.window.tileOf(kB.userIMAccount));
        // Deleting a tile moves to the last conversation in the strip, even though A was shown and
        // is still open.
        QCOMPARE(w.window.getCurrentChatID(), kC.userIMAccount);
        QCOMPARE(w.window.windowTitle(), QStringLiteral("赵同学"));
    }

    // The page's message list shows the skin's narrow bar, not the style's
    // own: the page's sheet must reach a bar that was polished while the
    // list was being built inside a window that already had a sheet.
    void pageScrollBarTakesTheSkin()
    {
        Window w;
        w.window.startChat(kA, true);
        w.window.startChat(kB, true);
        // Enough messages to make the list taller than its page; otherwise the bar would not
        // appear and its width could not be checked.
        for (int i = 0; i < 30; ++i)
            w.window.receiveSecretlyText(1600000000000LL, kB.userIMAccount, QString(), QString(),
                                         QStringLiteral("第%1条").arg(i), QString());
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QScrollBar *bar = w.window.pageOf(kB.userIMAccount)->messageList()->verticalScrollBar();
        // The bar shows only after the list has laid out its rows, so this waits instead of
        // checking once.
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->width(), 6);
    }

    // With more tiles than fit, the arrows turn the strip by as many tiles as
    // the window is wide (74 px each), and show where there is more to see.
    void stripArrowsTurnTheStrip()
    {
        Window w;
        w.openStudents(14);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QScrollBar *bar = w.tiles()->horizontalScrollBar();
        // Whole tiles only: a window 434 px wide gives 434 / 74 = 5. The bar's value counts tiles,
        // not pixels, so it can be compared with this directly.
        const int step = w.window.width() / 74;
        // The range is known only after layout. It must exceed one step, or the first click would
        // already reach the end and the right arrow would vanish.
        QTRY_VERIFY(bar->maximum() > step);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(w.arrows(), qMakePair(0, 1));

        auto *right = w.window.findChild<QPushButton *>(QStringLiteral("pushButton_right"));
        auto *left = w.window.findChild<QPushButton *>(QStringLiteral("pushButton_left"));
        right->click();
        QCOMPARE(bar->value(), step);
        QCOMPARE(w.arrows(), qMakePair(1, 1));
        right->click();
        // The second turn stops at the end of the range. With a step of 5 and a maximum of 9, the
        // clicks to the right give 5 and 9, and those to the left 4 and 0.
        QCOMPARE(bar->value(), qMin(2 * step, bar->maximum()));
        // Whether two turns reach the end depends on the window's width, so the arrows are checked
        // only when they do.
        if (bar->value() == bar->maximum())
            QCOMPARE(w.arrows(), qMakePair(1, 0));
        // Ends because each click must lower the value, down to 0 at the least; a click that does
        // not fails the comparison and leaves the test.
        while (bar->value() > 0) {
            const int before = bar->value();
            left->click();
            QCOMPARE(bar->value(), qMax(0, before - step));
        }
        QCOMPARE(w.arrows(), qMakePair(0, 1));

        // The bar itself shows only while the mouse is over the strip.
        QEvent enter(QEvent::Enter);
        // The events are sent directly to the list, so the result does not depend on where the
        // real mouse pointer is.
        QApplication::sendEvent(w.tiles(), &enter);
        QCOMPARE(w.tiles()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w.tiles(), &leave);
        QCOMPARE(w.tiles()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void fiveTilesNeedNoArrows()
    {
        Window w;
        w.openStudents(5);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QCOMPARE(w.arrows(), qMakePair(0, 0));
        // Even an attempt to scroll must not bring out an arrow; a scroll bar limits the value to
        // its range.
        w.tiles()->horizontalScrollBar()->setValue(1);
        QCOMPARE(w.arrows(), qMakePair(0, 0));
    }

    // With more than 5 tiles a resize that leaves a part of a tile at the
    // strip's end moves the window's width by 54 px less that part, once.
    void resizeSnapsToTiles_data()
    {
        // The three rows separate the two conditions: more than 5 tiles, and a width that cuts a
        // tile. Only the row that meets both snaps.
        QTest::addColumn<int>("tiles");
        QTest::addColumn<bool>("wholeTiles");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("6 tiles, part of a tile") << 6 << false << true;
        QTest::newRow("6 tiles, whole tiles") << 6 << true << false;
        QTest::newRow("5 tiles") << 5 << false << false;
    }

    void resizeSnapsToTiles()
    {
        QFETCH(int, tiles);
        QFETCH(bool, wholeTiles);
        QFETCH(bool, snaps);
        Window w;
        w.openStudents(tiles);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The part of the window's width that the list does not get. It is measured, so the test
        // does not depend on the margins around the strip.
        const int besideStrip = w.window.width() - w.tiles()->width();
        // Eight tiles are 592 px, and 23 more leave a cut tile. The list then has 615 px with a
        // rest of 23, and the snap makes it 615 - 23 + 54 = 646, which is again eight tiles and 54
        // px.
        int width = besideStrip + 8 * 74 + (wholeTiles ? 0 : 23);
        const int rest = (width - besideStrip) % 74;
        const int expected = snaps ? width - rest + 54 : width;

        w.window.resize(width, w.window.height());
        QTRY_COMPARE(w.window.width(), expected);
        // The comparison above can pass before a late resize arrives. Waiting and comparing again
        // shows that the width has settled: a snapped window does not snap again, and the other
        // rows do not move at all.
        QTest::qWait(50);
        QCOMPARE(w.window.width(), expected);
        QCOMPARE(w.tiles()->width() % 74, snaps ? 54 : rest);
    }

    // Escape must neither hide the window nor end the conversation.
    void escapeKeepsTheWindowOpen()
    {
        Window w;
        w.window.startChat(kA, true);
        QTest::keyClick(&w.window, Qt::Key_Escape);
        QVERIFY(w.window.isVisible());
        QCOMPARE(w.window.getCurrentChatList().size(), 1);
    }

    void friendChangesAndTitle()
    {
        Window w;
        // A copy, so that the remark does not reach the shared partner used by the other tests.
        UserInfo a = kA;
        a.remark = QStringLiteral("班主任");
        w.window.startChat(a, true);
        QCOMPARE(w.window.windowTitle(), QStringLiteral("班主任"));
        // A remark takes precedence over the nickname. Clearing it with an empty string brings the
        // nickname back, both in the title and on the page.
        QVERIFY(w.window.receiveFriendInfoChange(kA.userIMAccount, QString()).success);
        QCOMPARE(w.window.windowTitle(), QStringLiteral("王老师"));
        QCOMPARE(w.window.pageOf(kA.userIMAccount)->findChild<QLabel *>(QStringLiteral("label_nick"))->text(),
                 QStringLiteral("王老师"));
        const auto unknown = w.window.receiveFriendInfoChange(QStringLiteral("acc_x"), QStringLiteral("x"));
        QCOMPARE(unknown.message, QStringLiteral("更改信息失败，找不到该用户"));
        QVERIFY(w.window.receiveMySelfInfoNick(QStringLiteral("大明")).success);
        // An empty hot key is refused, while a real key sequence is accepted.
        QVERIFY(!w.window.receiveSnapToolHotKey(QString()).success);
        QVERIFY(w.window.receiveSnapToolHotKey(QStringLiteral("Ctrl+Alt+A")).success);
    }

    // The sizes a student gets with one conversation open on the screens
    // students have: the window's own where the screen's available area
    // holds them, that area where it does not.
    void sizeOnNamedScreens_data()
    {
        // The height is 675 times the scale, cut to whole pixels and at least 576, and the width
        // is 434 up to scale 1 and 582 above. Both are then limited to the available area. At 0.8
        // the product 540 is raised to 576, and a screen of 911x512 cuts that to 512. At 1.75 the
        // product 1181 is cut to 1080.
        QTest::addColumn<float>("scale");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1366x768 at 96 DPI") << 0.8f << QSize(1366, 768) << QSize(434, 576);
        QTest::newRow("1920x1080 at 96 DPI") << 1.0f << QSize(1920, 1080) << QSize(434, 675);
        QTest::newRow("1920x1080 at 120 DPI") << 1.25f << QSize(1920, 1080) << QSize(582, 843);
        QTest::newRow("2560x1440 at 144 DPI") << 1.5f << QSize(2560, 1440) << QSize(582, 1012);
        QTest::newRow("3840x2160 at 192 DPI") << 2.0f << QSize(3840, 2160) << QSize(582, 1350);
        QTest::newRow("1366x768 scaled 1.25") << 0.8f << QSize(1093, 614) << QSize(434, 576);
        QTest::newRow("1280x800 scaled 1.25") << 0.8f << QSize(1024, 640) << QSize(434, 576);
        QTest::newRow("1366x768 scaled 1.5") << 0.8f << QSize(911, 512) << QSize(434, 512);
        QTest::newRow("1280x800 scaled 1.5") << 0.8f << QSize(853, 533) << QSize(434, 533);
        QTest::newRow("1920x1080 at 168 DPI") << 1.75f << QSize(1920, 1080) << QSize(582, 1080);
        QTest::newRow("1920x1080 at 168 DPI less a 40 px panel") << 1.75f << QSize(1920, 1040) << QSize(582, 1040);
    }
    void sizeOnNamedScreens()
    {
        QFETCH(float, scale);
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        // A static function of its two arguments, so screens that the test machine does not have
        // can be checked without a window.
        QCOMPARE(ChatInterface::sizeForScreen(scale, available), expected);
    }

    // Opened as the program opens it, the window lies inside the screen it
    // is on, with the input, 发送 and the close button on it. Also run on a
    // screen that a desktop scaling every program by 1.5 makes too low for
    // the window's height.
    void windowLiesInsideItsScreen()
    {
        // A window left by the adapter must be gone before the search below, which would otherwise
        // be able to find the old one.
        ChatInterfaceAdapter::GetInstance()->ChatInterfaceDestory();
        flushDeletes();
        ChatInterfaceAdapter *adapter = ChatInterfaceAdapter::GetInstance();
        QVERIFY(adapter->ChatInterfaceInit().success);
        QVERIFY(adapter->ChatInterfaceSetMyUserInfo(testUser(QStringLiteral("me"), QStringLiteral("小明"))).success);
        QVERIFY(adapter->ChatInterfaceStartChat(kA).success);
        // The window is looked up among the application's top-level widgets, since it belongs to
        // the adapter and the calls used here return only results.
        ChatInterface *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<ChatInterface *>(widget))
                window = found;
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect screen = window->screen()->availableGeometry();
        // Compares in global coordinates, because a child's own position is relative to its
        // parent. The whole rectangle must fit, not just a corner.
        const auto onScreen = [&screen](const QWidget *widget) {
            return screen.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
        };
        // The frame geometry includes the title bar and borders that the window system may add, so
        // those must be on the screen as well.
        QVERIFY2(screen.contains(window->frameGeometry()), qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                                                                          .arg(window->x())
                                                                          .arg(window->y())
                                                                          .arg(window->width())
                                                                          .arg(window->height())
                                                                          .arg(screen.width())
                                                                          .arg(screen.height())));
        PrivateChat *page = window->pageOf(kA.userIMAccount);
        QVERIFY(page);
        for (const char *name : {"textEdit", "pushButton_send", "pushButton_close"}) {
            auto *widget = page->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(widget && widget->isVisible(), name);
            QVERIFY2(onScreen(widget), name);
        }
        // As large as the design where the screen holds it.
        float scale = 1.0f;
        AutoResize::GetInstance()->getScreenScale(scale);
        // Repeats the size rule independently of sizeForScreen(), so a window opened with some
        // other size is noticed. For a scale of 1.25 this gives int(843.75) = 843.
        const int height = int(std::max(576.0f, scale * 675));
        const QSize design = scale < 1.0f ? QSize(434, height) : scale > 1.0f ? QSize(582, height) : QSize(434, 675);
        // boundedTo() takes the smaller width and the smaller height separately, so a low screen
        // shortens the window without narrowing it.
        QCOMPARE(window->size(), design.boundedTo(screen.size()));
        QVERIFY(adapter->ChatInterfaceDestory().success);
        flushDeletes();
    }

private:
    // Released with the test object, after cleanupTestCase() has destroyed the adapter's window.
    std::unique_ptr<TalkTestFolder> m_folder;
};

// Supplies main() with a QApplication, which widgets need. The .moc file is included because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestChatInterface)
#include "tst_chat_interface.moc"
