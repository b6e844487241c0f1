// A friend's remark is the roster name of the friend. Whichever device of the
// account changes it, every signed-in device hears of it once, as a friend
// change of type update that carries the friend's profile with the new alias
// (what the client shows in its friend list, recent list and profile window).
// Against a private Prosody where the student and the teacher are friends
// both ways; the student is signed in twice.

#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const char *kFriendChanged = "nim_friend_reg_changed_cb";

// The profiles of the update events a client got, in order.
std::vector<nim::FriendProfile> aliasUpdates(const Peer &peer)
{
    std::vector<nim::FriendProfile> profiles;
    for (const nim::FriendChangeEvent &e : peer.events<nim::FriendChangeEvent>(kFriendChanged)) {
        if (e.type_ == nim::kNIMFriendChangeTypeUpdate)
            profiles.push_back(e.update_.profile_);
    }
    return profiles;
}

QStringList aliasesOf(const std::vector<nim::FriendProfile> &profiles)
{
    QStringList aliases;
    for (const nim::FriendProfile &p : profiles)
        aliases << QString::fromStdString(p.GetAlias());
    return aliases;
}

bool changeAlias(Peer &peer, const std::string &friendAccount, const std::string &alias)
{
    nim::FriendProfile profile;
    profile.accid_ = friendAccount;
    profile.relationship_ = nim::kNIMFriendFlagNormal;
    profile.SetAlias(alias);
    nim_api::ResCodeResult res;
    return peer.callAndWait("nim_friend_update", nim_api::FriendUpdateArgs{profile}, res) &&
           res.res_code == nim::kNIMResSuccess;
}

// A round trip through the server: whatever it sent this client before (a
// roster push) has been handled once the answer is here.
bool roundTrip(Peer &peer)
{
    nim_api::UserNameCardListResult cards;
    return peer.callAndWait("nim_user_get_user_name_card_online", nim_api::AccountListArgs{{"teacher"}}, cards);
}

} // namespace

class TstXmppFriendAlias : public QObject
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

    void aliasChangeArrivesOnEveryDeviceOnceAsAnUpdate_data()
    {
        QTest::addColumn<bool>("changedHere");
        QTest::addColumn<QString>("alias");
        // In order: each row changes the name the row before left.
        QTest::newRow("changed on this device") << true << QStringLiteral("课代表");
        QTest::newRow("changed on the other device") << false << QStringLiteral("王老师（数学）");
        QTest::newRow("cleared on this device") << true << QString();
    }

    // The student is signed in on this device and on another one; a change
    // made on either arrives on both as exactly one update that carries the
    // friend's profile with the new alias.
    void aliasChangeArrivesOnEveryDeviceOnceAsAnUpdate()
    {
        QFETCH(bool, changedHere);
        QFETCH(QString, alias);
        Peer here(server.settings());
        Peer other(server.settings());
        QVERIFY(here.login("student", kPassword) && friendListArrived(here));
        QVERIFY(other.login("student", kPassword) && friendListArrived(other));

        QVERIFY(changeAlias(changedHere ? here : other, "teacher", alias.toStdString()));
        for (Peer *device : {&here, &other}) {
            const QString which = device == &here ? QStringLiteral("this device") : QStringLiteral("the other device");
            LUMO_WAIT_VERIFY(!aliasUpdates(*device).empty(), lumo_test::kWaitMs,
                             QStringLiteral("an update on %1").arg(which));
            QVERIFY(roundTrip(*device)); // nothing more is on its way
            const std::vector<nim::FriendProfile> updates = aliasUpdates(*device);
            QCOMPARE(aliasesOf(updates), QStringList{alias});
            const nim::FriendProfile &profile = updates.front();
            QCOMPARE(profile.GetAccId(), std::string("teacher"));
            QCOMPARE(int(profile.GetRelationship()), int(nim::kNIMFriendFlagNormal));
            QVERIFY(profile.value_available_flag_ & nim::kFriendProfileKeyAlias);
        }
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppFriendAlias)
#include "tst_xmpp_friend_alias.moc"
