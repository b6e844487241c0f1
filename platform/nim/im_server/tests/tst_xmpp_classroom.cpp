// Two and three real clients through a private Prosody with verified TLS:
// the student's whole IM bridge on the "xmpp" backend, and the teacher and a
// second student as peers on their own backends. The functions run in order
// and share the server and the clients.

#include "xmpp_peer.h"

#include <msg_bridge/msg_bridge.h>
#include <nim/nim_json.h>
#include <nim/nim_sdk.h>

#include <json/value.h>

#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QXmppElement.h>

using namespace xmpp_test;
using nim_backend::XmppSettings;

namespace {

// initTestCase makes this room with teacher1 as its owner, and the mute, kick, ban and
// announcement calls below rest on that role. Who is in it, who is muted and who is banned carries
// over from one test function to the next.
constexpr qint64 kRoom = 1001;
constexpr qint64 kHiddenRoom = 1002; // shows real addresses to moderators only
// The account name fills the placeholder, so each account has a password of its own and one
// account's password does not open another.
const QString kPassword = QStringLiteral("pw-%1");

// initTestCase registers the accounts with this function and the sign-ins use it too, so both
// sides agree without a table. The name is read as Latin-1, so a new account needs a plain ASCII
// name to come out the same on both sides.
std::string password(const char *account)
{
    return kPassword.arg(QLatin1String(account)).toStdString();
}

// The text of a room message travels in `attach`, not in `body`: callers here pass an empty body,
// and the checks on the receiving side read msg_attach_. For a picture (type 1) or a classroom
// event (type 100) the same argument holds JSON. `type` is cast without a check, so a number
// outside the enum goes out as it is.
nim_chatroom::ChatRoomMessage roomMessage(int type, const std::string &cid, const std::string &body,
                                          const std::string &attach, const std::string &ext = std::string())
{
    nim_chatroom::ChatRoomMessage m;
    m.msg_type_ = static_cast<nim_chatroom::NIMChatRoomMsgType>(type);
    m.client_msg_id_ = cid;
    m.msg_body_ = body;
    m.msg_attach_ = attach;
    m.msg_setting_.ext_ = ext;
    return m;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and the later ones need what the
// earlier ones left. everyoneEntersTheRoom creates the teacher, the classmate and the bridge, and
// anotherXmppClientInTheClass creates the raw client. Running a later function alone would use
// null pointers. enterRules bans stu2 from the room, so a new function that needs the classmate in
// class belongs before it.
class TstXmppClassroom : public QObject
{
    Q_OBJECT

    ProsodyServer server;
    // It holds the client configuration the bridge starts from, and later the picture to upload.
    // It is declared before the bridge, so even without cleanupTestCase the bridge is destroyed
    // first.
    std::unique_ptr<lumo_test::TempProgramFolder> folder;
    // These stay null until a test function creates them, because a client can sign in only once
    // the private server runs and its accounts exist.
    std::unique_ptr<Peer> teacher, classmate;
    std::unique_ptr<RawPeer> raw;
    // The student under test, signed in as stu1. The members below record what its signals report;
    // a test function acts on one side and then waits until the matching record shows up.
    std::unique_ptr<MsgBridge> bridge;
    // Counted over the whole run and not reset: the first entry makes it 1, and the restart test
    // expects exactly 2 after the automatic return.
    int roomEntries = 0;
    int disconnects = 0;
    // Zero until signal_LoginCallback has fired, so a wait for 200 cannot pass before the answer
    // came.
    int loginCode = 0;
    QStringList roomTexts;   // "<from> <text>"
    QStringList roomSenders; // "<from>|<nick>|<text>"
    // One list takes every kind of notice, as "in", "out", "mute", "unmute" or "kicked" followed
    // by account and nick, or as "info" alone. Because the kinds share a list, comparing it whole
    // also checks their order and that none came twice. Functions that compare it whole clear it
    // first.
    QStringList memberNotices;
    QStringList roomImages;  // attachment JSON
    QStringList agreedHands; // accounts the teacher agreed to
    QList<IM_help::IMMsg> privateMessages;
    QList<nim::SendMessageArc> privateAcks;
    // One entry for each answered history query, each holding the messages in the order the bridge
    // handed them out.
    QList<std::list<IM_help::IMMsg>> histories;
    QStringList friendsAdded;
    QList<IM_help::UserInfo> cards;

    // Sends to kRoom alone; a message for the hidden room has to be built and sent by hand.
    // Nothing is reported back here, so callers find out that a message got through by waiting for
    // it on the receiving side.
    void sendRoom(Peer &peer, const nim_chatroom::ChatRoomMessage &m)
    {
        peer.call<nim_api::ChatRoomSendArgs, nim_api::NoResult>(
            "nim_chatroom_send_msg", nim_api::ChatRoomSendArgs{kRoom, nim_json::chatRoomMessageToJson(m)});
    }

    // The room's answer to the teacher muting `account` (or lifting it); 0
    // when none came.
    int teacherSetsMute(const std::string &account, bool on)
    {
        nim_chatroom::ChatRoomSetMemberAttributeParameters mute;
        mute.account_id_ = account;
        mute.attribute_ = nim_chatroom::kNIMChatRoomMemberAttributeMuteList;
        // The same attribute call serves both ways: true puts the account on the mute list, false
        // takes it off.
        mute.opt_ = on;
        nim_api::MemberResult answer;
        // QVERIFY can only return from a void function, so this helper reports a missing answer as
        // 0. The callers compare with 200, and the 0 then shows up in the failure message.
        if (!teacher->callAndWait("nim_chatroom_set_member_attribute_async", nim_api::MemberAttributeArgs{kRoom, mute},
                                  answer))
            return 0;
        return answer.error_code;
    }

    // The card the school keeps for stu1.
    static nim::UserNameCard schoolCard()
    {
        // The signature is left unset on purpose for the comparisons: it is the empty part between
        // the two bars in "...stu1.png||138...", and theSchoolsCardSurvivesSignIns fills it last.
        nim::UserNameCard card;
        card.nickname_ = "李小明";
        card.icon_url_ = "https://localhost/stu1.png";
        card.mobile_ = "13800000001";
        return card;
    }

    // stu1's card as the classmate's client reads it: "<nick>|<icon>|<signature>|<mobile>".
    QString stu1AsTheClassmateSees()
    {
        nim_api::UserNameCardListResult answer;
        // Anything but exactly one card counts as no card. The placeholder text is returned
        // instead of an empty string, so that a failed comparison tells a missing card from a card
        // whose four fields are empty, which would read "|||".
        if (!classmate->callAndWait("nim_user_get_user_name_card_online",
                                    nim_api::AccountListArgs{std::list<std::string>{"stu1"}}, answer) ||
            answer.cards.size() != 1)
            return QStringLiteral("(no card)");
        const nim::UserNameCard &c = answer.cards.front();
        return QString::fromStdString(c.nickname_ + "|" + c.icon_url_ + "|" + c.signature_ + "|" + c.mobile_);
    }

private slots:
    // The order matters: accounts can be added once the server runs, the rooms name teacher1 as
    // their owner, and kHiddenRoom must exist before its addresses can be hidden.
    void initTestCase()
    {
        QVERIFY(server.start());
        // Teacher, student, a second student, and peer3 for the raw XMPP client. All sign-ins
        // below use one of these four.
        for (const char *account : {"teacher1", "stu1", "stu2", "peer3"})
            QVERIFY(server.addUser(QString::fromLatin1(account), QString::fromStdString(password(account))));
        QVERIFY(server.makeRoom(kRoom, QStringLiteral("teacher1")));
        QVERIFY(server.makeRoom(kHiddenRoom, QStringLiteral("teacher1")));
        QVERIFY(server.hideRealJids(kHiddenRoom));

        folder = std::make_unique<lumo_test::TempProgramFolder>();
        // The bridge takes its server from this configuration, while the peers get theirs from
        // server.settings() directly. It must be written before everyoneEntersTheRoom creates the
        // bridge.
        folder->writeConfig(clientConfigFor(server.settings()));
        // The program folder is the bin folder beside the one that holds the test: a test run from
        // build/tests gives build/bin, with the ".." already resolved by absolutePath. It is set
        // here because the bridge's Init comes later.
        nim::SdkLibrary::setProgramFolderForTesting(
            QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath().toStdString());
    }

    void untrustedServerIsRefused()
    {
        // Without the test CA the certificate cannot be checked: no login.
        XmppSettings s = server.settings();
        // `s` is a copy, so the other clients keep the test CA. The account and its password are
        // right, which leaves the certificate as the reason for the refusal. The expected code is
        // the connection error, not the password error of the next function.
        s.caBundle.clear();
        Peer stranger(s);
        nim::LoginRes res;
        QVERIFY(stranger.callAndWait("nim_client_login", nim_api::ClientLoginArgs{"", "stu2", password("stu2")}, res));
        QCOMPARE(int(res.res_code_), int(nim::kNIMResConnectionError));
    }

    void wrongPasswordIsRefused()
    {
        Peer stranger(server.settings());
        nim::LoginRes res;
        // Here the CA is in place, so the link comes up and the password is what fails. The
        // separate result code is what lets a client tell a mistyped password from a server it
        // cannot reach.
        QVERIFY(stranger.callAndWait("nim_client_login", nim_api::ClientLoginArgs{"", "stu2", "wrong"}, res));
        QCOMPARE(int(res.res_code_), int(nim::kNIMResUidPassError));
    }

    void everyoneEntersTheRoom()
    {
        // The teacher and the classmate enter before the student does, so that the teacher is
        // there to be told of his entry at the end of this function.
        teacher = std::make_unique<Peer>(server.settings());
        classmate = std::make_unique<Peer>(server.settings());
        QVERIFY(teacher->login("teacher1", password("teacher1")));
        QVERIFY(teacher->enter(kRoom));
        QVERIFY(classmate->login("stu2", password("stu2")));
        QVERIFY(classmate->enter(kRoom));

        // The school wrote the student's card before he ever signed in.
        {
            // The school writes the card by signing in as stu1 itself. The inner block ends that
            // session before the bridge signs in with the same account, so the two do not overlap.
            Peer school(server.settings());
            QVERIFY(school.login("stu1", password("stu1")));
            nim_api::ResCodeResult saved;
            QVERIFY(school.callAndWait("nim_user_update_my_user_name_card", nim_api::UpdateMyNameCardArgs{schoolCard()},
                                       saved));
            QCOMPARE(int(saved.res_code), 200);
        }

        bridge = std::make_unique<MsgBridge>();
        QVERIFY(bridge->Init());
        // All signals are connected before the sign-in, so nothing that arrives during it is
        // missed. With `this` as the context object, an automatic connection runs the lambda in
        // the test's own thread, and the plain counters and lists need no lock.
        connect(bridge.get(), &MsgBridge::signal_ChatRoomNumber, this, [this](int) { ++roomEntries; });
        connect(bridge.get(), &MsgBridge::signal_DisconnectCallback, this, [this] { ++disconnects; });
        // The same text is recorded twice: once with the account alone, and once with the nick as
        // well, for the raw client, whose nick differs from its account.
        connect(bridge.get(), &MsgBridge::signal_ChatRoomRecivceText, this,
                [this](qint64, qint64, const MessageInfo &info, const std::string &text) {
                    roomTexts << QString::fromStdString(info.fromAccid + " " + text);
                    roomSenders << QString::fromStdString(info.fromAccid + "|" + info.fromNick + "|" + text);
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMemberIn, this, [this](IM_help::ClassRoomMemberInfo m) {
            memberNotices << QString::fromStdString("in " + m.accid + " " + m.nick);
        });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMemberOut, this, [this](std::string id, std::string nick) {
            memberNotices << QString::fromStdString("out " + id + " " + nick);
        });
        // The first two strings of the mute signal name who did it and are ignored here;
        // hisOwnVoiceReachesTheBridge adds its own connection to look at them. The muted member
        // and the flag make the entry, such as "mute peer3 王同学".
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMemberMute, this,
                [this](std::string, std::string, std::string id, std::string nick, bool mute) {
                    memberNotices << QString::fromStdString((mute ? "mute " : "unmute ") + id + " " + nick);
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMemberKicked, this,
                [this](std::string, std::string, std::string id, std::string nick) {
                    memberNotices << QString::fromStdString("kicked " + id + " " + nick);
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoominfoChanged, this,
                [this] { memberNotices << QStringLiteral("info"); });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomRecivceImage, this,
                [this](qint64, qint64, const MessageInfo &, const std::string &a) {
                    roomImages << QString::fromStdString(a);
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomAgreeRaiseHand, this,
                [this](qint64, std::string accid, std::string, std::string) {
                    agreedHands << QString::fromStdString(accid);
                });
        connect(bridge.get(), &MsgBridge::signal_ReceiveMsgAck, this,
                [this](const IM_help::IMMsg &m) { privateMessages << m; });
        connect(bridge.get(), &MsgBridge::signal_SendMsgBack, this,
                [this](const nim::SendMessageArc &a) { privateAcks << a; });
        connect(bridge.get(), &MsgBridge::signal_GetMsgLogByP2P, this,
                [this](const std::string &, std::list<IM_help::IMMsg> m) { histories << m; });
        connect(bridge.get(), &MsgBridge::signal_FriendAddSucces, this,
                [this](std::string accid) { friendsAdded << QString::fromStdString(accid); });
        connect(bridge.get(), &MsgBridge::signal_UserNameCard, this, [this](IM_help::UserInfo card) { cards << card; });

        connect(bridge.get(), &MsgBridge::signal_LoginCallback, this,
                [this](nim::NIMResCode code) { loginCode = code; });
        // The 200 returned here is not yet the sign-in: its outcome arrives through
        // signal_LoginCallback, and the wait below is for that one.
        QCOMPARE(bridge->Login_DoLogin("stu1", password("stu1")), 200);
        LUMO_WAIT_COMPARE(loginCode, 200, lumo_test::kWaitMs);
        // The display name must be set before the entry, which carries it into the room. It
        // differs from the nickname on the school's card, so the later checks for 小明 show that the
        // room uses the entered name and not the card.
        bridge->ChatRoom_setChatRoomEnterInfo(QStringLiteral("小明"), QString(), 0);
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        LUMO_WAIT_COMPARE(roomEntries, 1, lumo_test::kWaitMs);

        // The teacher sees the student come in, under the account the room
        // vouches for and the display name the student entered with, as the
        // notification message the bridge reads.
        QVERIFY(teacher->waitEvent<nim_api::ReceiveMsgResult>("nim_chatroom_reg_receive_msg_cb", 0, [](const auto &r) {
            if (r.message.msg_type_ != nim_chatroom::kNIMChatRoomMsgTypeNotification)
                return false;
            Json::Value root;
            nim_json::parseText(r.message.msg_attach_, root);
            const auto n = nim_json::chatRoomNotificationFromJson(root);
            return n.id_ == 301 && n.operator_id_ == "stu1" && n.operator_nick_ == "小明";
        }));
    }

    void roomMessagesBothWays()
    {
        // Teacher → student: a text.
        sendRoom(*teacher, roomMessage(0, "t-text-1", std::string(), "同学们好", R"({"roleType":1})"));
        LUMO_WAIT_VERIFY(roomTexts.contains(QStringLiteral("teacher1 同学们好")), lumo_test::kWaitMs, QString());

        // Student → teacher: a text, acknowledged by the room's reflection.
        std::string cid = bridge->ChatRoom_GetUUid();
        QCOMPARE(bridge->ChatRoom_SendTextMsg("老师好", 0, cid), 200);
        QVERIFY(teacher->waitEvent<nim_api::ReceiveMsgResult>("nim_chatroom_reg_receive_msg_cb", 0, [&](const auto &r) {
            return r.message.from_id_ == "stu1" && r.message.client_msg_id_ == cid;
        }));

        // Student → teacher: a picture, uploaded over verified HTTPS first.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder->filePath(QStringLiteral("board.png"));
        QVERIFY(image.save(path));
        QCOMPARE(bridge->ChatRoom_SendImageMsg(path), 200);
        nim_chatroom::ChatRoomMessage picture;
        // The predicate does two jobs: it picks the student's picture message and copies it out
        // through the captured reference, because waitEvent itself is only asked whether a match
        // came. The copy is used again for the download and for the teacher's picture.
        QVERIFY(teacher->waitEvent<nim_api::ReceiveMsgResult>("nim_chatroom_reg_receive_msg_cb", 0, [&](const auto &r) {
            if (r.message.from_id_ != "stu1" || r.message.msg_type_ != nim_chatroom::kNIMChatRoomMsgTypeImage)
                return false;
            picture = r.message;
            return true;
        }));
        nim::IMImage attachment;
        QVERIFY(nim_json::imageFromJson(picture.msg_attach_, attachment));
        // The message carries a link to the uploaded file and not the picture itself. The prefix
        // checks that the link is HTTPS on the private server; the port after the colon is left
        // open.
        QVERIFY2(QString::fromStdString(attachment.url_).startsWith(QLatin1String("https://localhost:")),
                 picture.msg_attach_.c_str());
        QNetworkAccessManager network;
        QNetworkRequest get(QUrl(QString::fromStdString(attachment.url_)));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Qt does not know the private test CA, so the download would fail its certificate check
        // without it. It is added to the configuration of this one request, and the process-wide
        // default stays as it was.
        tls.addCaCertificates(server.settings().caBundle);
        get.setSslConfiguration(tls);
        QScopedPointer<QNetworkReply> download(network.get(get));
        LUMO_WAIT_VERIFY(download->isFinished(), lumo_test::kWaitMs, QString());
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // Comparing every byte with the file on disk covers the upload and the download together.
        // A failed download is caught here too, since its bytes would not match the picture.
        QCOMPARE(download->readAll(), original.readAll());

        // The teacher's picture reaches the student as a picture.
        sendRoom(*teacher, roomMessage(1, "t-pic-1", std::string(), picture.msg_attach_));
        LUMO_WAIT_COMPARE(roomImages.size(), 1, lumo_test::kWaitMs);
        QVERIFY(roomImages.first().contains(QString::fromStdString(attachment.url_)));
    }

    void classroomEventsOnlyFromTheTeacher()
    {
        const std::string agree = R"({"msgType":"agreeRaiseHand","accid":"stu1","nickname":"小明","headIcon":""})";
        // A plain member forges the teacher's event, then says something.
        sendRoom(*classmate, roomMessage(100, "forged-1", std::string(), agree));
        sendRoom(*classmate, roomMessage(0, "s2-text-1", std::string(), "举手了吗", R"({"roleType":0})"));
        LUMO_WAIT_VERIFY(roomTexts.contains(QStringLiteral("stu2 举手了吗")), lumo_test::kWaitMs, QString());
        QVERIFY(agreedHands.isEmpty());
        // The room owner's event counts.
        sendRoom(*teacher, roomMessage(100, "t-agree-1", std::string(), agree));
        LUMO_WAIT_COMPARE(agreedHands, QStringList{QStringLiteral("stu1")}, lumo_test::kWaitMs);
    }

    void privateChatWithHistory()
    {
        nim::IMMessage fromTeacher;
        fromTeacher.receiver_accid_ = "stu1";
        fromTeacher.content_ = "作业写完了吗？";
        fromTeacher.client_msg_id_ = "t-p2p-1";
        teacher->call<nim_api::TalkSendArgs, nim_api::NoResult>("nim_talk_send_msg",
                                                                nim_api::TalkSendArgs{fromTeacher});
        // The acknowledgement tells the teacher that the server took the message; the student's
        // copy is waited for separately below. Both are needed, as one can come without the other.
        QVERIFY(teacher->waitEvent<nim::SendMessageArc>("nim_talk_reg_ack_cb", 0, [](const auto &a) {
            return a.msg_id_ == "t-p2p-1" && a.rescode_ == nim::kNIMResSuccess;
        }));
        LUMO_WAIT_COMPARE(privateMessages.size(), 1, lumo_test::kWaitMs);
        QCOMPARE(privateMessages.first().senderId, std::string("teacher1"));
        QCOMPARE(privateMessages.first().content, fromTeacher.content_);

        std::string text = "写完了";
        QVERIFY(bridge->Talk_SendTextMsg("teacher1", "小明", "", text, "s1-p2p-1"));
        LUMO_WAIT_COMPARE(privateAcks.size(), 1, lumo_test::kWaitMs);
        QCOMPARE(int(privateAcks.first().rescode_), 200);
        QVERIFY(teacher->waitEvent<nim::IMMessage>("nim_talk_reg_receive_cb", 0, [](const auto &m) {
            return m.sender_accid_ == "stu1" && m.content_ == "写完了";
        }));

        // The history comes back from the server archive, newest first.
        QVERIFY(bridge->MsgLog_QueryMsgAsync("teacher1", nim::kNIMSessionTypeP2P, 10, 0));
        LUMO_WAIT_COMPARE(histories.size(), 1, lumo_test::kWaitMs);
        QStringList contents;
        for (const IM_help::IMMsg &m : histories.first())
            contents << QString::fromStdString(m.senderId + ":" + m.content);
        QCOMPARE(contents, (QStringList{QStringLiteral("stu1:写完了"), QStringLiteral("teacher1:作业写完了吗？")}));
    }

    void friendRequestAcceptedBothWays()
    {
        // The request alone makes no friendship: the classmate first gets it as a system message,
        // and his agreement then has to reach both sides. The order of the waits follows that
        // path.
        QVERIFY(bridge->Friend_FriendAdd("stu2"));
        QVERIFY(classmate->waitEvent<nim::SysMessage>("nim_sysmsg_reg_sysmsg_cb", 0, [](const auto &m) {
            return m.type_ == nim::kNIMSysMsgTypeFriendAdd && m.sender_accid_ == "stu1";
        }));
        nim_api::ResCodeResult agreed;
        QVERIFY(classmate->callAndWait("nim_friend_request",
                                       nim_api::FriendRequestArgs{"stu1", nim::kNIMVerifyTypeAgree, ""}, agreed));
        QCOMPARE(int(agreed.res_code), 200);
        QVERIFY(classmate->waitEvent<nim::FriendChangeEvent>("nim_friend_reg_changed_cb", 0, [](const auto &e) {
            return e.type_ == nim::kNIMFriendChangeTypeRequest && e.add_.accid_ == "stu1";
        }));
        // The student hears of the agreement through the bridge's signal, under the account he had
        // asked.
        LUMO_WAIT_COMPARE(friendsAdded, QStringList{QStringLiteral("stu2")}, lumo_test::kWaitMs);
        nim_api::FriendListResult list;
        QVERIFY(classmate->callAndWait("nim_friend_get_list", nim_api::NoArgs(), list));
        // Exactly one profile: the private server starts without friendships and this is the first
        // one made. A request recorded twice would show here.
        QCOMPARE(list.profiles.size(), size_t(1));
        QCOMPARE(list.profiles.front().accid_, std::string("stu1"));
    }

    // The remark the student saves for the new friend comes back through the
    // bridge as the friend's changed alias, once, before the save's answer.
    void savedRemarkReachesTheBridgeOnce()
    {
        QObject listening;   // the connections end with the test function
        QStringList updates; // "<account> <alias>"
        QList<int> answers;
        connect(bridge.get(), &MsgBridge::signal_FriendUpdateSucces, &listening,
                [&updates](std::string accid, std::string alias) {
                    updates << QString::fromStdString(accid + " " + alias);
                });
        connect(bridge.get(), &MsgBridge::signal_FriendUpdate, &listening,
                [&answers](IM_help::YBIMResCode code) { answers << code; });
        // The new friend's profile is asked for when the friendship is
        // announced; a remark can be saved once it has come.
        std::string alias;
        LUMO_WAIT_VERIFY(bridge->Friend_GetFriendAlias("stu2", alias), lumo_test::kWaitMs,
                         QStringLiteral("the new friend's profile did not come"));
        std::string remark = "同桌";
        QVERIFY(bridge->Friend_ChangeFriendAlias("stu2", remark));
        // The wait is for the answer to the save, and the alias updates are then compared without
        // waiting. This is how the order is checked: an update that came after the answer would be
        // missing, and one told twice would make the list longer.
        LUMO_WAIT_COMPARE(answers, QList<int>{200}, lumo_test::kWaitMs);
        QCOMPARE(updates, QStringList{QStringLiteral("stu2 同桌")});
        // Asked again after the save, because the signal alone would not show that the bridge's
        // own stored alias has changed as well.
        QVERIFY(bridge->Friend_GetFriendAlias("stu2", alias));
        QCOMPARE(alias, remark);
    }

    void nameCardIsRead()
    {
        nim::UserNameCard card;
        card.nickname_ = "王老师";
        card.signature_ = "认真听讲";
        card.icon_url_ = "https://localhost/wang.png";
        nim_api::ResCodeResult saved;
        QVERIFY(teacher->callAndWait("nim_user_update_my_user_name_card", nim_api::UpdateMyNameCardArgs{card}, saved));
        QCOMPARE(int(saved.res_code), 200);
        QVERIFY(bridge->User_GetUserNameCard("teacher1"));
        // This is the first card the bridge was asked for, so `cards` is still empty before the
        // read. A function put before this one that reads cards has to clear the list.
        LUMO_WAIT_COMPARE(cards.size(), 1, lumo_test::kWaitMs);
        QCOMPARE(cards.first().accid, std::string("teacher1"));
        QCOMPARE(cards.first().nickname, card.nickname_);
        QCOMPARE(cards.first().signature, card.signature_);
        QCOMPARE(cards.first().iconUrl, card.icon_url_);
    }

    // Each sign-in updates the own card with the account alone: the name and
    // picture the school keeps stay, for himself and for his classmates, over
    // any number of sign-ins; an update of one field changes that field only.
    void theSchoolsCardSurvivesSignIns()
    {
        // The fields are nickname, picture, signature and mobile. The double bar is the signature
        // nobody has written yet.
        const QString kept = QStringLiteral("李小明|https://localhost/stu1.png||13800000001");
        // The bridge's own sign-in (everyoneEntersTheRoom); its card update
        // went out before the sign-in was told, so this read comes after it.
        cards.clear();
        QVERIFY(bridge->User_GetUserNameCard("stu1"));
        LUMO_WAIT_COMPARE(cards.size(), 1, lumo_test::kWaitMs);
        QCOMPARE(QString::fromStdString(cards.first().nickname + "|" + cards.first().iconUrl),
                 QStringLiteral("李小明|https://localhost/stu1.png"));
        QCOMPARE(stu1AsTheClassmateSees(), kept);

        // Two more sign-ins of his elsewhere, each sending what a sign-in sends.
        for (int i = 0; i < 2; ++i) {
            Peer again(server.settings());
            QVERIFY(again.login("stu1", password("stu1")));
            nim::UserNameCard accountOnly;
            // Only the account is filled in. The empty nickname, picture and mobile in this update
            // must be taken as "not given" and not as "erase", or the school's card would be wiped
            // at each sign-in.
            accountOnly.accid_ = "stu1";
            nim_api::ResCodeResult saved;
            QVERIFY(again.callAndWait("nim_user_update_my_user_name_card", nim_api::UpdateMyNameCardArgs{accountOnly},
                                      saved));
            QCOMPARE(int(saved.res_code), 200);
            QCOMPARE(stu1AsTheClassmateSees(), kept);
        }

        // One field given: only it changes.
        Peer writer(server.settings());
        QVERIFY(writer.login("stu1", password("stu1")));
        nim::UserNameCard signature;
        signature.accid_ = "stu1";
        signature.signature_ = "好好学习";
        nim_api::ResCodeResult saved;
        QVERIFY(
            writer.callAndWait("nim_user_update_my_user_name_card", nim_api::UpdateMyNameCardArgs{signature}, saved));
        QCOMPARE(int(saved.res_code), 200);
        // Compared with `kept`, only the third part has changed, from empty to the new signature;
        // the three other parts must come through an update that did not mention them.
        QCOMPARE(stu1AsTheClassmateSees(), QStringLiteral("李小明|https://localhost/stu1.png|好好学习|13800000001"));
    }

    // Another XMPP program joins under a nick that is not its account and
    // talks with plain bodies; the student's texts reach it as plain bodies
    // under the student's display name; its notices reach the bridge.
    void anotherXmppClientInTheClass()
    {
        // This client stays in the room after the function ends: the next functions send stray
        // stanzas through it, mute it and kick it.
        raw = std::make_unique<RawPeer>(server.settings());
        QVERIFY(raw->login(QStringLiteral("peer3"), QString::fromStdString(password("peer3"))));
        // The nick is deliberately unlike the account peer3. Wherever both are checked, a mix-up
        // of the two would show, which it could not for a client that enters under its account
        // name.
        QVERIFY(raw->join(kRoom, QStringLiteral("王同学")));
        LUMO_WAIT_VERIFY(memberNotices.contains(QStringLiteral("in peer3 王同学")), lumo_test::kWaitMs, QString());
        // The student appears under the display name the bridge entered with.
        const QXmppPresence student = raw->presenceOf(kRoom, QStringLiteral("小明"));
        // A member's address in a room is the room's address, a slash and the nick, so the student
        // must be found under 小明 and not under stu1.
        QCOMPARE(student.from(), raw->roomJid(kRoom) + QStringLiteral("/小明"));
        QCOMPARE(student.type(), QXmppPresence::Available);

        raw->send(raw->roomMessage(kRoom, QStringLiteral("大家好，我是王同学")));
        LUMO_WAIT_VERIFY(roomSenders.contains(QStringLiteral("peer3|王同学|大家好，我是王同学")), lumo_test::kWaitMs,
                         QString());
        QVERIFY(teacher->waitEvent<nim_api::ReceiveMsgResult>("nim_chatroom_reg_receive_msg_cb", 0, [](const auto &r) {
            return r.message.from_id_ == "peer3" && r.message.from_nick_ == "王同学" &&
                   r.message.msg_attach_ == "大家好，我是王同学";
        }));

        // On the wire the student's text is the body; the extension rides
        // beside it once, as <ext>, and our own clients still read both. Our
        // element names no sender: who sent it is the occupant's real JID.
        std::string cid = bridge->ChatRoom_GetUUid();
        QCOMPARE(bridge->ChatRoom_SendTextMsg("王同学你好", 0, cid), 200);
        // The room's reflection is picked by the student's nick and a non-empty body, which skips
        // chat states and other stanzas that carry no text.
        const QXmppMessage seen =
            raw->waitMessage(kRoom, QStringLiteral("小明"), [](const QString &b) { return !b.isEmpty(); });
        QCOMPARE(seen.body(), QStringLiteral("王同学你好"));
        QXmppElement ours;
        // Other extensions may ride on the same stanza, so the one with the tag "m" is searched
        // for instead of taking the first.
        for (const QXmppElement &extension : seen.extensions()) {
            if (extension.tagName() == QLatin1String("m"))
                ours = extension;
        }
        QVERIFY(!ours.isNull());
        QStringList children;
        for (QXmppElement child = ours.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            children << child.tagName();
        // "ext" must be the only child: the text already travels as the body, so a second copy of
        // it inside our element would fail this comparison.
        QCOMPARE(children, QStringList{QStringLiteral("ext")});
        Json::Value sentExt;
        QVERIFY(nim_json::parseText(ours.firstChildElement(QStringLiteral("ext")).value().toStdString(), sentExt));
        QCOMPARE(sentExt["roleType"].asInt(), 0);
        QStringList attributes = ours.attributeNames();
        // The namespace may be listed among the attributes and says nothing about the message, so
        // it is taken out. Sorting makes the comparison independent of the order in which the
        // names are listed. What remains must be exactly "cid" and "type".
        attributes.removeAll(QStringLiteral("xmlns"));
        attributes.sort();
        QCOMPARE(attributes, (QStringList{QStringLiteral("cid"), QStringLiteral("type")}));
        QCOMPARE(ours.attribute(QStringLiteral("cid")), QString::fromStdString(cid));
        QCOMPARE(ours.attribute(QStringLiteral("type")), QStringLiteral("0"));
        QVERIFY(teacher->waitEvent<nim_api::ReceiveMsgResult>("nim_chatroom_reg_receive_msg_cb", 0, [&](const auto &r) {
            Json::Value ext;
            return r.message.client_msg_id_ == cid && r.message.msg_attach_ == "王同学你好" &&
                   r.message.from_nick_ == "小明" && nim_json::parseText(r.message.msg_setting_.ext_, ext) &&
                   ext.isObject() && ext["roleType"] == 0;
        }));
    }

    // A chat-state notice is no subject; stanzas of ours with a type the room
    // does not carry (a forged notice, a number that is none) are dropped;
    // only a real subject change tells the bridge the room info changed.
    void strayStanzasChangeNothing()
    {
        // Clears away the entry notice of peer3 from the function before, so that the list can be
        // compared as a whole.
        memberNotices.clear();
        QXmppMessage composing = raw->roomMessage(kRoom);
        composing.setState(QXmppMessage::Composing);
        raw->send(composing);
        // One type is a number and the other no number at all, so both ways of being unacceptable
        // are tried. Each stanza also has a plain body "x", which must not slip through as an
        // ordinary text either.
        for (const QString &type : {QStringLiteral("5"), QStringLiteral("text")}) {
            QXmppMessage forged = raw->roomMessage(kRoom, QStringLiteral("x"));
            QXmppElement ours;
            ours.setTagName(QStringLiteral("m"));
            ours.setAttribute(QStringLiteral("xmlns"), QStringLiteral("urn:lumo:im:room:0"));
            ours.setAttribute(QStringLiteral("type"), type);
            QXmppElement attach;
            attach.setTagName(QStringLiteral("attach"));
            // If this were believed, the bridge would report teacher1 coming in under a false
            // nick, as an "in" entry in memberNotices.
            attach.setValue(QStringLiteral(R"({"id":301,"data":{"operator":"teacher1","opeNick":"假老师"}})"));
            ours.appendChild(attach);
            forged.setExtensions({ours});
            raw->send(forged);
        }
        // A marker: it comes from the same client after the stray stanzas, so once it has arrived
        // they have been dealt with, and the empty list can be checked without a fixed waiting
        // time.
        raw->send(raw->roomMessage(kRoom, QStringLiteral("同步")));
        LUMO_WAIT_VERIFY(roomSenders.contains(QStringLiteral("peer3|王同学|同步")), lumo_test::kWaitMs, QString());
        QCOMPARE(memberNotices, QStringList());
        QVERIFY(!roomSenders.contains(QStringLiteral("peer3|王同学|x")));

        nim_chatroom::ChatRoomInfo info;
        info.announcement_ = "请安静";
        nim_api::RoomCodeResult updated;
        QVERIFY(teacher->callAndWait("nim_chatroom_update_room_info_async",
                                     nim_api::UpdateRoomInfoArgs{kRoom, info, true, std::string()}, updated));
        QCOMPARE(updated.error_code, 200);
        // The real change gives exactly one "info". The chat state is then sent again, followed by
        // a second marker, because now that the room has a subject a stanza without a body must
        // still not count as another change.
        LUMO_WAIT_COMPARE(memberNotices, QStringList{QStringLiteral("info")}, lumo_test::kWaitMs);
        raw->send(composing);
        raw->send(raw->roomMessage(kRoom, QStringLiteral("同步2")));
        LUMO_WAIT_VERIFY(roomSenders.contains(QStringLiteral("peer3|王同学|同步2")), lumo_test::kWaitMs, QString());
        QCOMPARE(memberNotices, QStringList{QStringLiteral("info")});
        nim_api::RoomInfoResult room;
        QVERIFY(classmate->callAndWait("nim_chatroom_get_info_async", nim_api::RoomArgs{kRoom}, room));
        QCOMPARE(room.info.announcement_, std::string("请安静"));
    }

    // The teacher mutes and kicks the other program's member; it comes back
    // and leaves: the bridge hears each under its display name.
    void memberNoticesReachTheBridge()
    {
        memberNotices.clear();
        QCOMPARE(teacherSetsMute("peer3", true), 200);
        // Each step waits for its notice before the next begins, so the order compared at the end
        // is the order of the actions.
        LUMO_WAIT_VERIFY(memberNotices.contains(QStringLiteral("mute peer3 王同学")), lumo_test::kWaitMs, QString());

        nim_api::RoomCodeResult kicked;
        QVERIFY(teacher->callAndWait("nim_chatroom_kick_member_async", nim_api::KickMemberArgs{kRoom, "peer3", ""},
                                     kicked));
        QCOMPARE(kicked.error_code, 200);
        LUMO_WAIT_VERIFY(memberNotices.contains(QStringLiteral("kicked peer3 王同学")), lumo_test::kWaitMs, QString());

        // Being kicked is not a ban: the same client can join again under the same nick, and the
        // bridge must report it as a new entry.
        QVERIFY(raw->join(kRoom, QStringLiteral("王同学")));
        LUMO_WAIT_VERIFY(memberNotices.contains(QStringLiteral("in peer3 王同学")), lumo_test::kWaitMs, QString());
        raw->leave(kRoom, QStringLiteral("王同学"));
        LUMO_WAIT_VERIFY(memberNotices.contains(QStringLiteral("out peer3 王同学")), lumo_test::kWaitMs, QString());
        // The whole list is compared, so a kick that was also reported as an ordinary "out", or an
        // entry told twice, would fail here although each single wait above had passed.
        QCOMPARE(memberNotices, (QStringList{QStringLiteral("mute peer3 王同学"), QStringLiteral("kicked peer3 王同学"),
                                             QStringLiteral("in peer3 王同学"), QStringLiteral("out peer3 王同学")}));
    }

    // The teacher takes the student's own voice and gives it back: he hears
    // both, and who did it (the room names the actor to him by nick alone),
    // so that what the classroom shows of his voice follows the room after
    // his entry too.
    void hisOwnVoiceReachesTheBridge()
    {
        memberNotices.clear();
        QStringList operators;
        // A second connection beside the lasting one, for the two strings that one ignores. It is
        // kept in a variable because it writes into a local list and has to be disconnected before
        // the function returns; a later mute would otherwise write to a list that is gone.
        const QMetaObject::Connection listening =
            connect(bridge.get(), &MsgBridge::signal_ChatRoomMemberMute, this,
                    [&operators](std::string id, std::string nick, std::string, std::string, bool) {
                        operators << QString::fromStdString(id + " " + nick);
                    });
        // Muted first, then given back, so the student ends this function with his voice. The
        // later functions let him speak in the room and would fail if the order were turned round.
        for (const bool on : {true, false}) {
            QCOMPARE(teacherSetsMute("stu1", on), 200);
            const QString heard = on ? QStringLiteral("mute stu1 小明") : QStringLiteral("unmute stu1 小明");
            LUMO_WAIT_VERIFY(memberNotices.contains(heard), lumo_test::kWaitMs, memberNotices.join(QLatin1Char(',')));
        }
        disconnect(listening);
        QCOMPARE(memberNotices, (QStringList{QStringLiteral("mute stu1 小明"), QStringLiteral("unmute stu1 小明")}));
        // The teacher's program enters under his account's name.
        QCOMPARE(operators, (QStringList{QStringLiteral("teacher1 teacher1"), QStringLiteral("teacher1 teacher1")}));
    }

    // In a room that hides real addresses nothing a member says can be
    // vouched for: a nick that names the teacher's account speaks for no one.
    void aRoomHidingRealJidsVouchesForNoOne()
    {
        QVERIFY(classmate->enter(kHiddenRoom));
        QVERIFY(raw->join(kHiddenRoom, QStringLiteral("teacher1")));
        raw->send(raw->roomMessage(kHiddenRoom, QStringLiteral("下课了")));
        // The raw client waits for the reflection of its own words, which shows that the room has
        // taken and sent them. Without this the loop below could pass simply because nothing had
        // been said.
        QVERIFY(!raw->waitMessage(kHiddenRoom, QStringLiteral("teacher1"),
                                  [](const QString &b) { return b == QStringLiteral("下课了"); })
                     .body()
                     .isEmpty());
        // What reached the classmate before its own reflection came back.
        const std::string cid = "s2-hidden-1";
        nim_chatroom::ChatRoomMessage own = roomMessage(0, cid, std::string(), "我在");
        classmate->call<nim_api::ChatRoomSendArgs, nim_api::NoResult>(
            "nim_chatroom_send_msg", nim_api::ChatRoomSendArgs{kHiddenRoom, nim_json::chatRoomMessageToJson(own)});
        // The classmate spoke after the raw client, so by the time his own message is acknowledged
        // the earlier one has reached him, if it is handed out at all. Going through the received
        // events now needs no further wait.
        QVERIFY(classmate->waitEvent<nim_api::SendAckResult>("nim_chatroom_reg_send_msg_ack_cb", 0, [&](const auto &a) {
            return a.message.client_msg_id_ == cid && a.error_code == 200;
        }));
        for (const auto &r : classmate->events<nim_api::ReceiveMsgResult>("nim_chatroom_reg_receive_msg_cb")) {
            // Events from kRoom are skipped, since the teacher really did speak there.
            // Notifications are let through; any other message here that claims to be from
            // teacher1 is a failure.
            if (r.room_id == kHiddenRoom)
                QVERIFY2(r.message.msg_type_ == nim_chatroom::kNIMChatRoomMsgTypeNotification ||
                             r.message.from_id_ != "teacher1",
                         r.message.msg_attach_.c_str());
        }
        raw->leave(kHiddenRoom, QStringLiteral("teacher1"));
    }

    // Long texts of multi-byte characters cross in both directions byte for
    // byte, however the stream is cut into reads.
    void longTextsArriveWhole()
    {
        QString text;
        for (int i = 0; i < 4000; ++i) {
            // The step of 37 shares no factor with 0x5000, so all 4000 characters differ and a
            // lost or swapped piece cannot go unnoticed. They run from U+4E00 to at most U+9DFF,
            // three bytes each in UTF-8; for i = 1 it is U+4E25.
            text += QChar(0x4E00 + (i * 37) % 0x5000);
            if (i % 50 == 49)
                text += QString::fromUcs4(U"😀🎓");
        }
        const std::string utf8 = text.toStdString();
        std::string cid = bridge->ChatRoom_GetUUid();
        QCOMPARE(bridge->ChatRoom_SendTextMsg(utf8, 0, cid), 200);
        nim_chatroom::ChatRoomMessage got;
        QVERIFY(teacher->waitEvent<nim_api::ReceiveMsgResult>("nim_chatroom_reg_receive_msg_cb", 0, [&](const auto &r) {
            if (r.message.client_msg_id_ != cid)
                return false;
            got = r.message;
            return true;
        }));
        QVERIFY2(got.msg_attach_ == utf8, "the teacher got the student's long text changed");

        // Emptied so that the one text waited for is the teacher's long one and not something said
        // earlier.
        roomTexts.clear();
        sendRoom(*teacher, roomMessage(0, "t-long-1", std::string(), utf8, R"({"roleType":1})"));
        LUMO_WAIT_COMPARE(roomTexts.size(), 1, lumo_test::kWaitMs);
        QVERIFY2(roomTexts.first() == QStringLiteral("teacher1 ") + text,
                 "the student got the teacher's long text changed");
    }

    // The backend's enter rules: a room the server does not know gives 404, an
    // enter token that names another room 414, a banned member 13003.
    void enterRules()
    {
        nim_api::RequestEnterResult token;
        QVERIFY(classmate->callAndWait("nim_plugin_chatroom_request_enter_async", nim_api::RoomArgs{4040}, token));
        // Room 4040 was not made in initTestCase, so the request for a token already fails and
        // there is nothing to enter with.
        QCOMPARE(token.error_code, 404);

        QVERIFY(classmate->callAndWait("nim_plugin_chatroom_request_enter_async", nim_api::RoomArgs{kRoom}, token));
        QCOMPARE(token.error_code, 200);
        // The count is taken before the call, so the wait looks only at entries reported from now
        // on and cannot be satisfied by an older one.
        size_t before = classmate->count("nim_chatroom_reg_enter_cb");
        classmate->call<nim_api::ChatRoomEnterArgs, nim_api::NoResult>(
            "nim_chatroom_enter", nim_api::ChatRoomEnterArgs{kHiddenRoom + 1, token.result, std::string()});
        QVERIFY(classmate->waitEvent<nim_api::EnterResult>("nim_chatroom_reg_enter_cb", before, [](const auto &r) {
            return r.room_id == kHiddenRoom + 1 && r.step == nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver &&
                   r.error_code == 414;
        }));

        nim_chatroom::ChatRoomSetMemberAttributeParameters ban;
        ban.account_id_ = "stu2";
        ban.attribute_ = nim_chatroom::kNIMChatRoomMemberAttributeBlackList;
        ban.opt_ = true;
        nim_api::MemberResult banned;
        QVERIFY(teacher->callAndWait("nim_chatroom_set_member_attribute_async",
                                     nim_api::MemberAttributeArgs{kRoom, ban}, banned));
        QCOMPARE(banned.error_code, 200);
        // The ban also puts out a member who is already inside. The classmate must be told why,
        // with the blacklist reason, before he tries to come back.
        QVERIFY(classmate->waitEvent<nim_api::ExitResult>("nim_chatroom_reg_exit_cb", 0, [](const auto &r) {
            return r.room_id == kRoom && r.exit_reason == nim_chatroom::kNIMChatRoomExitReasonBeBlacklisted;
        }));
        // The answer's code is not looked at: the ban is expected to show at the entry itself, as
        // 13003. stu2 stays banned from here on, because nothing lifts it.
        QVERIFY(classmate->callAndWait("nim_plugin_chatroom_request_enter_async", nim_api::RoomArgs{kRoom}, token));
        before = classmate->count("nim_chatroom_reg_enter_cb");
        classmate->call<nim_api::ChatRoomEnterArgs, nim_api::NoResult>(
            "nim_chatroom_enter", nim_api::ChatRoomEnterArgs{kRoom, token.result, std::string()});
        QVERIFY(classmate->waitEvent<nim_api::EnterResult>("nim_chatroom_reg_enter_cb", before, [](const auto &r) {
            return r.room_id == kRoom && r.step == nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver &&
                   r.error_code == 13003;
        }));
    }

    void serverRestartLosesNothingAfterTheReconnect()
    {
        // Counted before the stop, so that the teacher's first entry cannot pass for the one after
        // the restart.
        const size_t teacherEntries = teacher->count("nim_chatroom_reg_enter_cb");
        QVERIFY(server.stop());
        // Exactly one over the whole run, so this also shows that the bridge did not lose its link
        // in any of the functions before.
        LUMO_WAIT_COMPARE(disconnects, 1, lumo_test::kWaitMs);
        // Nothing below creates accounts, rooms or roles again, so they have to outlast the stop:
        // the clients sign in and enter with what the server kept.
        QVERIFY(server.start());
        // Relogin and re-enter on their own, for the bridge and the peer.
        LUMO_WAIT_COMPARE(roomEntries, 2, lumo_test::kWaitMs);
        QVERIFY(teacher->waitEvent<nim_api::EnterResult>(
            "nim_chatroom_reg_enter_cb", teacherEntries,
            [](const auto &r) { return r.step == 5 && r.error_code == 200; }, lumo_test::kWaitMs));
        // Everything sent after the reconnect arrives, in order.
        const int kMessages = 30;
        QStringList expected;
        roomTexts.clear();
        for (int i = 0; i < kMessages; ++i) {
            const std::string text = "after-restart-" + std::to_string(i);
            sendRoom(*teacher,
                     roomMessage(0, "t-after-" + std::to_string(i), std::string(), text, R"({"roleType":1})"));
            expected << QStringLiteral("teacher1 ") + QString::fromStdString(text);
        }
        LUMO_WAIT_COMPARE(roomTexts.size(), kMessages, lumo_test::kWaitMs);
        // The wait above stops at 30 texts; this comparison then checks each of them and their
        // order, so a lost text made up for by a repeated one would still fail.
        QCOMPARE(roomTexts, expected);
        // And the student's own message still goes out.
        std::string cid = bridge->ChatRoom_GetUUid();
        QCOMPARE(bridge->ChatRoom_SendTextMsg("我回来了", 0, cid), 200);
        QVERIFY(teacher->waitEvent<nim_api::ReceiveMsgResult>(
            "nim_chatroom_reg_receive_msg_cb", 0, [&](const auto &r) { return r.message.client_msg_id_ == cid; },
            lumo_test::kWaitMs));
    }

    void cleanupTestCase()
    {
        // The clients go before the server, so none of them sees its link drop and starts to
        // reconnect to a server that is gone. Resetting a pointer that is still null does nothing,
        // which matters when an earlier function failed before creating its client.
        bridge.reset();
        raw.reset();
        teacher.reset();
        classmate.reset();
        server.stop();
    }
};

QTEST_MAIN(TstXmppClassroom)
#include "tst_xmpp_classroom.moc"
