// The chat adapter: its status and the refusals of every call that comes too
// early, forwarding to the window, closing and destroying (also from inside
// its own signal), and a whole conversation driven through it alone.
#include "chat_interface.h"
#include "private_chat.h"
#include "talk_test_folder.h"

#include <talk_panel/chat_interface_adapter.h>
#include <widget_kit/my_text_edit.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using ChatInterfaceHelp::ChatRoomMsgStruct;
using ChatInterfaceHelp::FeedbackInfo;
using ChatInterfaceHelp::UserInfo;

// Registers the callable with the meta-type system, so that refusals_data() can keep one in each
// table row and QFETCH can take it out again. The macro has to stand at global scope, ahead of the
// first use of the type as a column.
Q_DECLARE_METATYPE(std::function<FeedbackInfo()>)

namespace {

using Call = std::function<FeedbackInfo()>;

// The instance is asked for anew on every call, because ChatInterfaceDestory() puts another one in
// its place. A pointer kept across destroyAdapter() would point at the old adapter.
ChatInterfaceAdapter *adapter()
{
    return ChatInterfaceAdapter::GetInstance();
}

// Objects given to deleteLater() normally go when control returns to the event loop, which a test
// function does not do by itself. Sending the deferred deletes here removes them at once, so
// openWindow() no longer finds a destroyed window.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The result is ignored on purpose: with no chat window open the call is merely refused, so this
// also works as a reset before the first test and after one that destroyed the adapter itself.
void destroyAdapter()
{
    adapter()->ChatInterfaceDestory();
    flushDeletes();
}

// Looks through the application's top-level widgets, hidden ones included, so a window that was
// closed but not yet deleted is still found. Gives null when there is none.
ChatInterface *openWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<ChatInterface *>(widget))
            return window;
    return nullptr;
}

// Brings a fresh adapter to `status` (3 = chatting; -3 = chatting whose window
// has gone).
void reach(int status)
{
    // Starts from nothing and climbs step by step: status 2, for example, runs ChatInterfaceInit()
    // and ChatInterfaceSetMyUserInfo() but starts no chat. Since -3 fails the `>=` comparisons, it
    // is named in each condition to get the full set-up.
    destroyAdapter();
    if (status >= 1 || status == -3)
        adapter()->ChatInterfaceInit();
    if (status >= 2 || status == -3)
        adapter()->ChatInterfaceSetMyUserInfo(testUser(QStringLiteral("me"), QStringLiteral("小明")));
    if (status == 3 || status == -3)
        adapter()->ChatInterfaceStartChat(testUser(QStringLiteral("acc_a"), QStringLiteral("王老师")));
    // Deletes the window directly instead of through the adapter, which therefore still counts as
    // chatting. That is the one state in which calls answer that the window does not exist.
    if (status == -3)
        delete openWindow();
}

} // namespace

// The adapter is a single instance shared by the whole process, so whatever state one test leaves
// would reach the next. The tests therefore begin from a destroyed adapter, by cleanup() or by
// reach().
class TestChatAdapter : public QObject
{
    Q_OBJECT

private slots:
    // The folder comes first because windows load their skin from it. The alert hook gets an empty
    // function, so a window calling for attention does nothing to the desktop the test runs on.
    void initTestCase()
    {
        m_folder = std::make_unique<TalkTestFolder>();
        QVERIFY(m_folder->isValid());
        ChatInterface::setAlertForTesting([](QWidget *, int) {});
    }

    // Qt Test runs this after every test function and every data row, also after a failed check
    // that left the function early.
    void cleanup() { destroyAdapter(); }

    void refusals_data()
    {
        // The call is stored, not made: refusals() runs it once for each status. The lambdas ask
        // adapter() when they run, so they reach the instance that reach() has just set up, not
        // the one alive while the table was built.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QStringList>("texts"); // window gone, status 0, 1, 2
        // Compared in status 0 only; the log texts of the other refusals are not checked.
        QTest::addColumn<QString>("notInitLog");
        const QString a = QStringLiteral("acc_a");
        QTest::newRow("broken net") << Call([] { return adapter()->ChatInterfaceBrokenNetWorkPrompt(true); })
                                    << QStringList{"接收断网状态失败，界面不存在",
                                                   "接收断网状态失败，请先初始化私聊界面！",
                                                   "接收断网状态失败，没有设置个人信息！",
                                                   "接收断网状态失败，没有聊天对象！"}
                                    << "receive broken net status failed,please init first!";
        QTest::newRow("close hint") << Call([] { return adapter()->ChatInterfaceReceiveChatCloseHintStatus(false); })
                                    << QStringList{"接收聊天关闭提示界面显示状态失败，界面不存在",
                                                   "接收聊天关闭提示界面显示状态失败，请先初始化私聊界面！",
                                                   "接收聊天关闭提示界面显示状态失败，没有设置个人信息！",
                                                   "接收聊天关闭提示界面显示状态失败，没有聊天对象！"}
                                    << "receive chat close hint status failed,please init first!";
        QTest::newRow("friend info")
            << Call([a] { return adapter()->ChatInterfaceReceiveFriendInfoChange(testUser(a, "x")); })
            << QStringList{"接收好友信息修改失败，界面不存在", "接收好友信息修改失败，请先初始化私聊界面！",
                           "接收好友信息修改失败，没有设置个人信息！", "接收好友信息修改失败，没有聊天对象！"}
            << "receive friendinfo failed,please init first!";
        // The overload taking an account and a remark shares its four texts and its log with the
        // overload taking a whole user, above.
        QTest::newRow("remark") << Call([a] { return adapter()->ChatInterfaceReceiveFriendInfoChange(a, "x"); })
                                << QStringList{"接收好友信息修改失败，界面不存在",
                                               "接收好友信息修改失败，请先初始化私聊界面！",
                                               "接收好友信息修改失败，没有设置个人信息！",
                                               "接收好友信息修改失败，没有聊天对象！"}
                                << "receive friendinfo failed,please init first!";
        // These texts differ in pattern from the other rows: the first ends in an exclamation mark
        // and the later three lack the word for failure. They are compared literally, so they must
        // not be evened out.
        QTest::newRow("history") << Call([a] { return adapter()->ChatInterfaceReceiveInitHistoryMsg(a, {}); })
                                 << QStringList{"接收更多历史消息失败，私聊界面不存在！",
                                                "接收更多历史消息，请先初始化私聊界面！",
                                                "接收更多历史消息，没有设置个人信息！",
                                                "接收更多历史消息，没有聊天对象！"}
                                 << "receive history msg failed,please init first!";
        // The third argument has to be an accepted kind, here 0. With a wrong one such as 4 the
        // argument check would answer first, as preChecksComeFirst() shows, and the status texts
        // would not be seen.
        QTest::newRow("send status") << Call([a] { return adapter()->ChatInterfaceReceiveMsgSendStatus(a, "u", 0, 1); })
                                     << QStringList{"接收发送消息状态失败，界面不存在",
                                                    "接收发送消息状态失败，请先初始化私聊界面！",
                                                    "接收发送消息状态失败，没有设置个人信息！",
                                                    "接收发送消息状态失败，没有聊天对象！"}
                                     << "receive send msg status failed,please init first!";
        QTest::newRow("own nick") << Call([] { return adapter()->ChatInterfaceReceiveMySelfInfoNick("大明"); })
                                  << QStringList{"接收自己昵称修改失败，界面不存在",
                                                 "接收自己昵称修改失败，请先初始化私聊界面！",
                                                 "接收自己昵称修改失败，没有设置个人信息！",
                                                 "接收自己昵称修改失败，没有聊天对象！"}
                                  << "receive own nick change failed,please init first!";
        QTest::newRow("send key") << Call([] { return adapter()->ChatInterfaceReceiveSendHotKeyStatus(true); })
                                  << QStringList{"接收发送快捷键状态失败，界面不存在",
                                                 "接收发送快捷键状态失败，请先初始化私聊界面！",
                                                 "接收发送快捷键状态失败，没有设置个人信息！",
                                                 "接收发送快捷键状态失败，没有聊天对象！"}
                                  << "receive send hotkey failed,please init first!";
        QTest::newRow("capture key") << Call([] { return adapter()->ChatInterfaceReceiveSnapToolHotKey("F1"); })
                                     << QStringList{"接收截图快捷键失败，界面不存在",
                                                    "接收截图快捷键失败，请先初始化私聊界面！",
                                                    "接收截图快捷键失败，没有设置个人信息！",
                                                    "接收截图快捷键失败，没有聊天对象！"}
                                     << "receive snaptool hotkey failed,please init first!";
        // Text and picture messages are refused with the same texts, so both rows share this list.
        const QStringList message{"接收消息失败，界面不存在", "接收消息失败，请先初始化私聊界面！",
                                  "接收消息失败，没有设置个人信息！", "接收消息失败，没有聊天对象！"};
        QTest::newRow("text") << Call([a] {
            return adapter()->ChatInterfaceRecivceSecretlyText(1, a, "", "", "hi", "");
        }) << message << "receive text failed,please init first!";
        // The log expected for a picture is the one for a text, word for word.
        QTest::newRow("picture") << Call([a] {
            return adapter()->ChatInterfaceRecivceSecretlyImage(1, a, "", "", "https://h/x", ".png");
        }) << message << "receive text failed,please init first!";
    }

    void refusals()
    {
        // The order of `statuses` must match the order of the texts: index 0 is the lost window
        // (-3), index 1 is status 0, and so on up to index 3 for status 2.
        QFETCH(Call, call);
        QFETCH(QStringList, texts);
        QFETCH(QString, notInitLog);
        const QList<int> statuses = {-3, 0, 1, 2};
        for (int i = 0; i < statuses.size(); ++i) {
            reach(statuses.at(i));
            const FeedbackInfo result = call();
            QVERIFY(!result.success);
            QCOMPARE(result.message, texts.at(i));
            if (statuses.at(i) == 0)
                QCOMPARE(result.log, notInitLog);
        }
        // In status 3 with its window the call reaches the window.
        reach(3);
        // Success is not asked for, since a call may fail for reasons of its own, such as a
        // message id the page does not hold. It is enough that the refusal of status 2 is no
        // longer the answer.
        QVERIFY(call().message != texts.at(3));
    }

    void setUpOrder()
    {
        // Each step is first tried too early: starting a chat needs the adapter initialised and
        // then the user's own info, and setting that info needs the adapter initialised.
        QCOMPARE(adapter()->ChatInterfaceStartChat(testUser("acc_a", "王老师")).message,
                 QStringLiteral("开始聊天失败，请先初始化适配器"));
        QCOMPARE(adapter()->ChatInterfaceSetMyUserInfo(testUser("me", "小明")).message,
                 QStringLiteral("设置个人信息失败，请先初始化私聊模块！"));
        QVERIFY(!adapter()->GetChatInfaceIsExit());
        const FeedbackInfo init = adapter()->ChatInterfaceInit();
        QVERIFY(init.success);
        // The texts are compared to the character, runs of spaces included: four after the version
        // here, five in the refusal of the second call below.
        QCOMPARE(init.message, QStringLiteral("私聊模块1.0.2.1701    初始化私聊信号槽链接成功"));
        QVERIFY(adapter()->GetChatInfaceIsExit());
        const FeedbackInfo again = adapter()->ChatInterfaceInit();
        QVERIFY(!again.success);
        QCOMPARE(again.message, QStringLiteral("私聊模块1.0.2.1701     私聊模块初始化失败，已经初始化！"));
        QCOMPARE(again.log, QStringLiteral("init failed,already init"));
        QCOMPARE(adapter()->ChatInterfaceStartChat(testUser("acc_a", "王老师")).message,
                 QStringLiteral("开始聊天失败，请先设置个人信息"));
        QVERIFY(adapter()->ChatInterfaceSetMyUserInfo(testUser("me", "小明")).success);
        QVERIFY(adapter()->ChatInterfaceGetCurrentChatList().isEmpty());
        // The close-hint choice is refused before the first conversation.
        QVERIFY(!adapter()->ChatInterfaceReceiveChatCloseHintStatus(false).success);
        QVERIFY(adapter()->ChatInterfaceStartChat(testUser("acc_a", "王老师")).success);
        QVERIFY(openWindow()->showsCloseHintFirst());
        QVERIFY(adapter()->ChatInterfaceReceiveChatCloseHintStatus(false).success);
        QVERIFY(!openWindow()->showsCloseHintFirst());
        // Starting further chats adds them to the same list in the order they were opened, and the
        // one started last becomes the current one.
        adapter()->ChatInterfaceStartChat(testUser("acc_b", "李同学"));
        adapter()->ChatInterfaceStartChat(testUser("acc_c", "赵同学"));
        QStringList order;
        for (const UserInfo &open : adapter()->ChatInterfaceGetCurrentChatList())
            order << open.userIMAccount;
        QCOMPARE(order, QStringList({"acc_a", "acc_b", "acc_c"}));
        QCOMPARE(adapter()->ChatInterfaceGetCurrentChatID(), QStringLiteral("acc_c"));
    }

    void preChecksComeFirst()
    {
        // At status 0 a well-formed call would be told to initialise first, so getting the
        // argument's own error proves that arguments are checked before the status. Status 3 shows
        // the same error with a chat open.
        for (int status : {0, 3}) {
            reach(status);
            const FeedbackInfo wrongKind = adapter()->ChatInterfaceReceiveMsgSendStatus("acc_a", "u", 4, 1);
            QCOMPARE(wrongKind.message, QStringLiteral("接收发送消息状态失败，消息状态种类错误"));
            const FeedbackInfo noId = adapter()->ChatInterfaceReceiveFriendInfoChange(QString(), "x");
            QCOMPARE(noId.message, QStringLiteral("接收好友信息修改失败，id 为空"));
            QCOMPARE(noId.log, QStringLiteral("receive friendinfo failed,id is empty!"));
        }
    }

    void closingAndDestroying()
    {
        reach(3);
        // Kept so that the instance after destroying can be compared with it. The comparison comes
        // before flushDeletes(), as the address of a freed object may be handed to a new one.
        ChatInterfaceAdapter *old = adapter();
        QSignalSpy deleted(old, &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_Delete);
        openWindow()->close();
        // Closing announces itself once and ends the chat status, but leaves the window object
        // alone; ChatInterfaceDestory() is what gets rid of it.
        QCOMPARE(deleted.count(), 1);
        QVERIFY(!old->GetChatInfaceIsExit());
        QVERIFY(openWindow()); // still there until destroyed

        const FeedbackInfo destroyed = old->ChatInterfaceDestory();
        QVERIFY(destroyed.success);
        QCOMPARE(destroyed.message, QStringLiteral("销毁私聊界面成功"));
        QVERIFY(adapter() != old);
        QVERIFY(!adapter()->GetChatInfaceIsExit());
        flushDeletes();
        QVERIFY(!openWindow());
        // A second destroy finds no window and is refused, which is the answer destroyAdapter()
        // ignores.
        QCOMPARE(adapter()->ChatInterfaceDestory().message, QStringLiteral("销毁私聊界面失败，私聊界面不存在"));
    }

    void destroyedFromItsOwnCloseSignal()
    {
        // The main program destroys the adapter inside the close signal; the
        // page's close button, the window and the adapter are all on the stack.
        reach(3);
        bool gone = false;
        // The connection belongs to the old adapter and ends with it, so the reference to the
        // local `gone` is not used by a later one. The flag is set after the destroy call, which
        // shows that the call returned.
        connect(adapter(), &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_Delete, [&gone] {
            ChatInterfaceAdapter::GetInstance()->ChatInterfaceDestory();
            gone = true;
        });
        // click() works synchronously: the page, the window, the adapter's signal and the lambda
        // have run by the time it returns, so `gone` is checked without waiting.
        openWindow()->findChild<PrivateChat *>()->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
        QVERIFY(gone);
        flushDeletes();
        QVERIFY(!openWindow());
        QVERIFY(!adapter()->GetChatInfaceIsExit());
    }

    void conversationThroughTheAdapter()
    {
        ChatInterfaceAdapter *chat = adapter();
        using Six = void (ChatInterfaceAdapter::*)(QString, QString, QString, QString, QString, QString);
        // The spies are attached before the set-up because starting the chat already emits the
        // requests for history and for the close hint.
        QSignalSpy history(chat, &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_GetMoreHistoryMsg);
        QSignalSpy askHint(chat, &ChatInterfaceAdapter::signal_ChatinterfaceAdapter_RequestIsChatCloseHintStatus);
        // The signal is overloaded, so the cast picks the version with six strings; its arguments
        // 0 and 4 are read below as account and message id.
        QSignalSpy texts(chat, static_cast<Six>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendText));
        QSignalSpy read(chat, &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SetMsgStatusRead);
        QSignalSpy failed(chat, &ChatInterfaceAdapter::signal_ChatinterfaceAdapter_MainHisChatFailed);

        chat->ChatInterfaceInit();
        chat->ChatInterfaceSetMyUserInfo(testUser("me", "小明"));
        QVERIFY(chat->ChatInterfaceStartChat(testUser("acc_a", "王老师")).success);
        QVERIFY(openWindow()->isVisible());
        QCOMPARE(history.count(), 1);
        QCOMPARE(history.first().at(2).toLongLong(), 0);
        QCOMPARE(askHint.count(), 1);
        QVERIFY(chat->ChatInterfaceReceiveChatCloseHintStatus(true).success);

        ChatRoomMsgStruct old;
        old.senderID = "acc_a";
        old.content = "上次的作业";
        // The three times lie 400 seconds apart: history at 1600000000000 ms, the received text at
        // 1600000400000 and the send result at 1600000800000.
        old.time = 1600000000000LL;
        QVERIFY(chat->ChatInterfaceReceiveInitHistoryMsg("acc_a", {old}).success);
        QVERIFY(chat->ChatInterfaceRecivceSecretlyText(1600000400000LL, "acc_a", "", "", "今天讲第三章", "").success);

        PrivateChat *page = openWindow()->findChild<PrivateChat *>();
        page->findChild<MyTextEdit *>(QStringLiteral("textEdit"))->setPlainText("收到");
        page->slot_sendMsg();
        QCOMPARE(texts.count(), 1);
        QCOMPARE(texts.first().at(0).toString(), QStringLiteral("acc_a"));
        // The id is made while sending and is known only from the signal. The result must bring it
        // back for the page to match it to its message.
        const QString uuid = texts.first().at(4).toString();
        // Status 1 reports a failed send. The call itself still succeeds, because the result was
        // accepted and shown.
        QVERIFY(chat->ChatInterfaceReceiveMsgSendStatus("acc_a", uuid, 1, 1600000800000LL).success);
        QCOMPARE(page->messageList()->count(), 6); // 2 lines, 3 messages and the result's line
        // A failed last message reaches the session list when it times out;
        // a plain failure result is only shown.
        QCOMPARE(failed.count(), 0);
        QVERIFY(read.isEmpty());
    }

private:
    // Created in initTestCase() and held until the test object goes, so the skin stays available
    // to every window the tests open.
    std::unique_ptr<TalkTestFolder> m_folder;
};

QTEST_MAIN(TestChatAdapter)
#include "tst_chat_adapter.moc"
