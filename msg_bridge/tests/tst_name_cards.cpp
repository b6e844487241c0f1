// Name cards: the single-user road, the cache of friends' cards and the
// new-friend road.

#include "bridge_fixture.h"

#include <QtTest>

using namespace bridge_test;
using namespace nim_lumoraedu;

namespace {

nim::UserNameCard card(const std::string &accid, const std::string &nick)
{
    nim::UserNameCard c;
    c.accid_ = accid;
    c.nickname_ = nick;
    c.icon_url_ = "http://x/" + accid + ".png";
    c.signature_ = "sig";
    c.gender_ = 2;
    c.email_ = "a@b.c";
    c.birth_ = "2000-01-01";
    c.mobile_ = "13800000000";
    c.expand_ = "{\"k\":1}";
    return c;
}

} // namespace

// Each test makes its own bridge, issues a request or a notice, and calls settle() before it looks
// at signals or at the cache. A request has to come before backend().answer(), which replies to
// it. The three roads share one backend function name, so what an answer does depends on which
// road asked.
class NameCardsTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, so the folder is set before a bridge is made.
    void initTestCase() { useBuildProgramFolder(); }

    void singleCardByAnswerSize_data()
    {
        QTest::addColumn<int>("cards");
        QTest::newRow("no card") << 0;
        QTest::newRow("one card") << 1;
        QTest::newRow("two cards") << 2;
    }

    // One request yields one signal whatever the size of the answer, but the record is filled only
    // when exactly one card comes back. With two cards, u1 and u2, the record is empty even though
    // the requested u1 is among them.
    void singleCardByAnswerSize()
    {
        QFETCH(int, cards);
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        QList<IM_help::UserInfo> received;
        connect(bridge.get(), &MsgBridge::signal_UserNameCard, this,
                [&received](IM_help::UserInfo info) { received << info; });
        QVERIFY(bridge->User_GetUserNameCard("u1"));
        QCOMPARE(backend().lastArgs<nim_api::AccountListArgs>("nim_user_get_user_name_card_online").accids,
                 std::list<std::string>{"u1"});
        nim_api::UserNameCardListResult answer;
        for (int i = 0; i < cards; ++i)
            answer.cards.push_back(card("u" + std::to_string(i + 1), "N"));
        QVERIFY(backend().answer("nim_user_get_user_name_card_online", answer));
        QVERIFY(settle());
        QCOMPARE(received.size(), 1);
        if (cards == 1) {
            const IM_help::UserInfo &info = received.front();
            QCOMPARE(info.accid, std::string("u1"));
            QCOMPARE(info.nickname, std::string("N"));
            QCOMPARE(info.iconUrl, std::string("http://x/u1.png"));
            QCOMPARE(info.signature, std::string("sig"));
            QCOMPARE(info.gender, 2);
            // The card carried {"k":1} in expand_, and that text is not passed on in reserved.
            QVERIFY(info.reserved.empty());
            QCOMPARE(info.email, std::string("a@b.c"));
            QCOMPARE(info.birth, std::string("2000-01-01"));
            QCOMPARE(info.mobile, std::string("13800000000"));
        } else {
            QVERIFY(received.front() == IM_help::UserInfo());
        }
        // The single-user road does not fill the cache.
        QVERIFY(!bridge->User_GetFriendUserCardInfoFromUserList("u1"));
    }

    void friendCardsAreCachedFirstAnswerWins()
    {
        auto bridge = makeBridge();
        // An unknown id gives a null pointer, not an empty record.
        QVERIFY(!bridge->User_GetFriendUserCardInfoFromUserList("f1"));
        QVERIFY(UserOps::GetFriendNameCards({"f1"}));
        nim_api::UserNameCardListResult first;
        first.cards = {card("f1", "first")};
        QVERIFY(backend().answer("nim_user_get_user_name_card_online", first));
        QVERIFY(settle());
        // A cached id does not stop a new request: this one is accepted and answered too, and only
        // its result is ignored.
        QVERIFY(UserOps::GetFriendNameCards({"f1"}));
        nim_api::UserNameCardListResult second;
        second.cards = {card("f1", "second")};
        QVERIFY(backend().answer("nim_user_get_user_name_card_online", second));
        QVERIFY(settle());

        // The caller owns the returned record, hence the unique_ptr.
        std::unique_ptr<IM_help::UserInfo> info(bridge->User_GetFriendUserCardInfoFromUserList("f1"));
        QVERIFY(info);
        QCOMPARE(info->nickname, std::string("first"));
        // A copy: changing it changes nothing in the cache.
        info->nickname = "changed";
        std::unique_ptr<IM_help::UserInfo> again(bridge->User_GetFriendUserCardInfoFromUserList("f1"));
        QCOMPARE(again->nickname, std::string("first"));
    }

    // An answer without cards emits no signal and leaves no cache entry, unlike the single-user
    // road, which reports an empty record.
    void emptyNewFriendAnswerAddsNothing()
    {
        auto bridge = makeBridge();
        int cards = 0;
        connect(bridge.get(), &MsgBridge::signal_GetNewFriendCard, this, [&cards](IM_help::UserInfo) { ++cards; });
        QVERIFY(UserOps::GetNewFriendNameCard("n1"));
        QVERIFY(backend().answer("nim_user_get_user_name_card_online", nim_api::UserNameCardListResult()));
        QVERIFY(settle());
        QCOMPARE(cards, 0);
        QVERIFY(!UserOps::FindCachedNameCard("n1"));

        // The empty answer does not block the id: asking again for n1 works, and the card then
        // reaches both the signal and the cache.
        QVERIFY(UserOps::GetNewFriendNameCard("n1"));
        nim_api::UserNameCardListResult answer;
        answer.cards = {card("n1", "new")};
        QVERIFY(backend().answer("nim_user_get_user_name_card_online", answer));
        QVERIFY(settle());
        QCOMPARE(cards, 1);
        QVERIFY(UserOps::FindCachedNameCard("n1"));
    }

    void nameCardChangesAreOnlyLogged()
    {
        auto bridge = makeBridge();
        nim_api::UserNameCardListResult change;
        change.cards = {card("f1", "renamed")};
        QVERIFY(backend().fire("nim_user_reg_user_name_card_changed_cb", change));
        QVERIFY(settle());
        // An earlier test cached f1 in this same process, so the check also relies on the cache
        // starting empty for a new bridge.
        QVERIFY(!UserOps::FindCachedNameCard("f1"));
    }
};

QTEST_GUILESS_MAIN(NameCardsTest)
#include "tst_name_cards.moc"
