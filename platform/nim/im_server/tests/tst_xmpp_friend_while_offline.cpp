// What changed in the friend list while a device was offline counts from the
// roster its next connection brings, not from what the device saw before.
// Here the student's other device removes the teacher while this device's
// link is down, and the teacher asks to be friends again; once back, this
// device agrees and hears the friendship begin: an add, and no removal of a
// friend it no longer had. Against a private Prosody that is restarted under
// the student.

#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <memory>
#include <string>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const char *kFriendChanged = "nim_friend_reg_changed_cb";
const char *kSystemMessage = "nim_sysmsg_reg_sysmsg_cb";

// The friend changes from `from` on, as "add x", "delete x" or "update x".
QStringList friendChanges(const Peer &peer, size_t from)
{
    QStringList changes;
    const auto events = peer.events<nim::FriendChangeEvent>(kFriendChanged);
    for (size_t i = from; i < events.size(); ++i) {
        const nim::FriendChangeEvent &e = events[i];
        switch (e.type_) {
        case nim::kNIMFriendChangeTypeRequest:
            changes << QStringLiteral("add ") + QString::fromStdString(e.add_.accid_);
            break;
        case nim::kNIMFriendChangeTypeDel:
            changes << QStringLiteral("delete ") + QString::fromStdString(e.del_.accid_);
            break;
        default:
            changes << QStringLiteral("update");
            break;
        }
    }
    return changes;
}

bool requestFriend(Peer &peer, const std::string &account, nim::NIMVerifyType how)
{
    nim_api::ResCodeResult res;
    return peer.callAndWait("nim_friend_request", nim_api::FriendRequestArgs{account, how, ""}, res) &&
           res.res_code == nim::kNIMResSuccess;
}

bool askedBy(const Peer &peer, size_t from, const std::string &account)
{
    return peer.waitEvent<nim::SysMessage>(kSystemMessage, from, [&](const nim::SysMessage &m) {
        return m.type_ == nim::kNIMSysMsgTypeFriendAdd && m.sender_accid_ == account;
    });
}

} // namespace

class TstXmppFriendWhileOffline : public QObject
{
    Q_OBJECT

    ProsodyServer server;

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(
            server.addUsers({QStringLiteral("teacher"), QStringLiteral("student")}, QString::fromStdString(kPassword)));
        QCOMPARE(befriendTeacherAndStudent(server.settings(), kPassword), QString());
    }

    void friendRemovedAndAskedAgainWhileOfflineIsAddedOnceBack()
    {
        // This device comes back when the test asks it to (the SDK's
        // relogin), after the changes are made.
        nim_backend::XmppSettings slow = server.settings();
        slow.reconnectDelayMs = 10 * 60 * 1000;
        Peer here(slow);
        QVERIFY(here.login("student", kPassword) && friendListArrived(here));
        const size_t losses = here.count("nim_client_reg_disconnect_cb");
        QVERIFY(server.stop());
        QVERIFY(here.waitEvent<nim_api::NoResult>("nim_client_reg_disconnect_cb", losses,
                                                  [](const auto &) { return true; }));
        QVERIFY(server.start());

        // The teacher stays signed in: its side answers this device's
        // agreement.
        Peer teacher(server.settings());
        {
            Peer other(server.settings());
            QVERIFY(other.login("student", kPassword) && friendListArrived(other));
            nim_api::ResCodeResult removed;
            QVERIFY(other.callAndWait("nim_friend_delete", nim_api::AccountArgs{"teacher"}, removed));
            QCOMPARE(int(removed.res_code), int(nim::kNIMResSuccess));
            QVERIFY(teacher.login("teacher", kPassword) && friendListArrived(teacher));
            QVERIFY2(requestFriend(teacher, "student", nim::kNIMVerifyTypeAsk), "the teacher's request was refused");
            QVERIFY2(askedBy(other, 0, "teacher"), "the request did not reach the other device");
        }

        const size_t changesBefore = here.count(kFriendChanged);
        const size_t systemBefore = here.count(kSystemMessage);
        here.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin", nim_api::NoArgs());
        QVERIFY2(askedBy(here, systemBefore, "teacher"), "the waiting request did not reach this device once back");
        QVERIFY2(requestFriend(here, "teacher", nim::kNIMVerifyTypeAgree), "the agreement was refused");
        QVERIFY2(teacher.waitEvent<nim::FriendChangeEvent>(kFriendChanged, 0,
                                                           [](const nim::FriendChangeEvent &e) {
                                                               return e.type_ == nim::kNIMFriendChangeTypeRequest &&
                                                                      e.add_.accid_ == "student";
                                                           }),
                 "the teacher did not hear the friendship begin");
        // The server pushes this device's roster in the same step as the
        // teacher's: a round trip after that has everything it sent here.
        nim_api::UserNameCardListResult cards;
        QVERIFY(here.callAndWait("nim_user_get_user_name_card_online", nim_api::AccountListArgs{{"teacher"}}, cards));
        QCOMPARE(friendChanges(here, changesBefore).join(QStringLiteral(", ")), QStringLiteral("add teacher"));
        for (const nim::SysMessage &m : here.events<nim::SysMessage>(kSystemMessage))
            QVERIFY2(m.type_ != nim::kNIMSysMsgTypeFriendDel, "a removal was reported to this device");
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppFriendWhileOffline)
#include "tst_xmpp_friend_while_offline.moc"
