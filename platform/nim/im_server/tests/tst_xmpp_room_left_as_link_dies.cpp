// A class left while the chat link dies under it: the room's exit sent into
// a link that no longer answers (the server hangs and the keep-alive has not
// noticed yet), or asked once the link is known lost. Either way the student
// is out of the room: the exit is answered once, the reconnect does not
// enter the room again, and the next entry enters and chats.
// The student's whole IM bridge on the "xmpp" backend with a short
// keep-alive, the teacher as a peer; against a private Prosody that hangs
// (SIGSTOP) and goes on again.

#include "xmpp_peer.h"

#include <msg_bridge/msg_bridge.h>
#include <nim/nim_json.h>
#include <nim/nim_sdk.h>

#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

using namespace xmpp_test;

namespace {

constexpr qint64 kClassRoom = 2001; // the class the student leaves
constexpr qint64 kNextRoom = 2002;  // the next class entered
const std::string kPassword = "pw";
const char *kNotices = "nim_chatroom_reg_receive_notification_cb";

// Member notices of the student coming in, since `from`.
int studentEntriesSeen(const Peer &teacher, qint64 room, size_t from)
{
    int n = 0;
    const auto all = teacher.events<nim_api::NotificationResult>(kNotices);
    for (size_t i = from; i < all.size(); ++i)
        n += all[i].room_id == room && all[i].notification.id_ == 301 && all[i].notification.operator_id_ == "student";
    return n;
}

} // namespace

class TstXmppRoomLeftAsLinkDies : public QObject
{
    Q_OBJECT

    ProsodyServer server;
    std::unique_ptr<lumo_test::TempProgramFolder> folder;
    std::unique_ptr<Peer> teacher;
    std::unique_ptr<MsgBridge> bridge;
    int loginCode = 0;
    int entries = 0;
    int disconnects = 0;
    QList<qint64> exits; // the rooms of the exit answers, in order
    QStringList texts;

    // Enters `room` as the classroom does; false when the entry did not end in the room.
    bool enter(qint64 room)
    {
        const int before = entries;
        return bridge->ChatRoom_Enter(room) == 200 &&
               lumo_test::waitFor([&] { return entries > before; }, lumo_test::kWaitMs);
    }
    bool leave(qint64 room)
    {
        const int before = exits.count(room);
        bridge->ChatRoom_Exit();
        return lumo_test::waitFor([&] { return exits.count(room) > before; }, lumo_test::kWaitMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(server.addUsers({QStringLiteral("teacher"), QStringLiteral("student"), QStringLiteral("classmate")},
                                QString::fromStdString(kPassword)));
        QVERIFY(server.makeRoom(kClassRoom, QStringLiteral("teacher")));
        QVERIFY(server.makeRoom(kNextRoom, QStringLiteral("teacher")));

        // A hung server is noticed within seconds, not the minute the
        // client's defaults allow.
        QMap<QString, QString> config = clientConfigFor(server.settings());
        config.insert(QStringLiteral("im/xmppKeepAliveInterval"), QStringLiteral("5"));
        config.insert(QStringLiteral("im/xmppKeepAliveTimeout"), QStringLiteral("4"));
        folder = std::make_unique<lumo_test::TempProgramFolder>();
        folder->writeConfig(config);
        nim::SdkLibrary::setProgramFolderForTesting(
            QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath().toStdString());

        teacher = std::make_unique<Peer>(server.settings());
        QVERIFY(teacher->login("teacher", kPassword));
        QVERIFY(teacher->enter(kClassRoom));
        QVERIFY(teacher->enter(kNextRoom));

        bridge = std::make_unique<MsgBridge>();
        QVERIFY(bridge->Init());
        connect(bridge.get(), &MsgBridge::signal_LoginCallback, this,
                [this](nim::NIMResCode code) { loginCode = code; });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomNumber, this, [this](int) { ++entries; });
        connect(bridge.get(), &MsgBridge::signal_DisconnectCallback, this, [this] { ++disconnects; });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomExit, this,
                [this](qint64 room, nim_chatroom::NIMChatRoomExitReason) { exits << room; });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomRecivceText, this,
                [this](qint64, qint64, const MessageInfo &, const std::string &text) {
                    texts << QString::fromStdString(text);
                });
        QCOMPARE(bridge->Login_DoLogin("student", kPassword), 200);
        LUMO_WAIT_COMPARE(loginCode, 200, lumo_test::kWaitMs);
        bridge->ChatRoom_setChatRoomEnterInfo(QStringLiteral("小林"), QString(), 0);
    }

    void leftRoomStaysLeft_data()
    {
        QTest::addColumn<bool>("lossKnownFirst");
        QTest::newRow("exit sent while the server hangs") << false;
        QTest::newRow("exit once the link is known lost") << true;
    }

    void leftRoomStaysLeft()
    {
        QFETCH(bool, lossKnownFirst);
        const size_t entered = teacher->count(kNotices);
        QVERIFY2(enter(kClassRoom), "the class's chat room was not entered");
        // The teacher's own link may bring the student's entry later than
        // the student's link brings it to him: counted from here on, it
        // would read as an entry again.
        LUMO_WAIT_VERIFY(studentEntriesSeen(*teacher, kClassRoom, entered) == 1, lumo_test::kWaitMs,
                         QStringLiteral("the teacher did not see the student enter the class"));
        const int lost = disconnects;
        const int classExits = exits.count(kClassRoom);
        const size_t notices = teacher->count(kNotices);

        // The network drops; the student closes the class (the lost-room
        // box's 确定) before or after the chat link is known lost.
        QVERIFY(server.freeze());
        if (lossKnownFirst)
            LUMO_WAIT_COMPARE(disconnects, lost + 1, lumo_test::kWaitMs);
        bridge->ChatRoom_Exit();
        if (!lossKnownFirst)
            LUMO_WAIT_COMPARE(disconnects, lost + 1, lumo_test::kWaitMs);
        QVERIFY(server.thaw());

        // The link comes back and the student enters the next class.
        const int entriesBefore = entries;
        int code = 20001;
        QVERIFY2(lumo_test::waitFor(
                     [&] {
                         code = bridge->ChatRoom_Enter(kNextRoom);
                         return code != 20001;
                     },
                     lumo_test::kWaitMs),
                 "the IM client did not sign in again");
        QCOMPARE(code, 200);
        LUMO_WAIT_VERIFY(
            studentEntriesSeen(*teacher, kNextRoom, notices) == 1, lumo_test::kWaitMs,
            QStringLiteral("the next class's chat room was not entered (%1 entries reported)").arg(entries));
        // And the student has it too, before he leaves it: a report that
        // came later would stand for the next entry.
        LUMO_WAIT_VERIFY(entries > entriesBefore, lumo_test::kWaitMs,
                         QStringLiteral("the student was not told he entered the next class"));
        // The reconnect's own entries went out before that one: the class
        // left was not entered again, and its exit was answered once.
        QCOMPARE(studentEntriesSeen(*teacher, kClassRoom, notices), 0);
        QCOMPARE(exits.count(kClassRoom) - classExits, 1);

        // Back to the class: it chats.
        QVERIFY2(leave(kNextRoom), "the next class's room was not left");
        QVERIFY2(enter(kClassRoom), "the class's chat room was not entered again");
        const QString text = QStringLiteral("还在吗 %1").arg(QTest::currentDataTag());
        nim_chatroom::ChatRoomMessage m;
        m.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeText;
        m.client_msg_id_ = text.toStdString();
        m.msg_attach_ = text.toStdString();
        m.msg_setting_.ext_ = R"({"roleType":1})";
        teacher->call<nim_api::ChatRoomSendArgs, nim_api::NoResult>(
            "nim_chatroom_send_msg", nim_api::ChatRoomSendArgs{kClassRoom, nim_json::chatRoomMessageToJson(m)});
        LUMO_WAIT_VERIFY(texts.contains(text), lumo_test::kWaitMs, QStringLiteral("the teacher's text did not arrive"));
        QVERIFY2(leave(kClassRoom), "the class's room was not left");
    }

    // A classmate signs out while his exit still waits for the room, which
    // no longer answers: the sign-out answers it, once.
    void signOutAnswersAWaitingExit()
    {
        const char *exitAnswers = "nim_chatroom_reg_exit_cb";
        Peer classmate(server.settings());
        QVERIFY(classmate.login("classmate", kPassword));
        QVERIFY(classmate.enter(kClassRoom));
        const size_t before = classmate.count(exitAnswers);

        QVERIFY(server.freeze());
        classmate.call<nim_api::RoomArgs, nim_api::NoResult>("nim_chatroom_exit", nim_api::RoomArgs{kClassRoom});
        nim_api::LogoutResult signedOut;
        QVERIFY2(classmate.callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, signedOut),
                 "the sign-out was not answered");
        QVERIFY(server.thaw());
        const auto answers = classmate.events<nim_api::ExitResult>(exitAnswers);
        QCOMPARE(answers.size() - before, size_t(1));
        QCOMPARE(answers.back().room_id, kClassRoom);
        QCOMPARE(answers.back().error_code, 200);
    }

    void cleanupTestCase()
    {
        server.thaw();
        bridge.reset();
        teacher.reset();
        server.stop();
    }
};

QTEST_MAIN(TstXmppRoomLeftAsLinkDies)
#include "tst_xmpp_room_left_as_link_dies.moc"
