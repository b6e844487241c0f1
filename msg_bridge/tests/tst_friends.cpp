// Friends: the friend list delivered in name-card batches, the friend-change
// events, aliases, and the friend-profile cache.

#include "bridge_fixture.h"

#include <QtTest>

using namespace bridge_test;
using namespace nim_lumoraedu;

namespace {

// The relation decides whether the bridge treats the profile as a friend: a NotFriend profile is
// neither cached nor counted in a batch.
nim::FriendProfile profile(const std::string &accid, nim::NIMFriendFlag relation = nim::kNIMFriendFlagNormal)
{
    nim::FriendProfile p;
    p.accid_ = accid;
    p.relationship_ = relation;
    return p;
}

// Numbered from zero, so the second batch of 150 begins with f150.
std::string account(int i)
{
    return "f" + std::to_string(i);
}

// The different kinds of add share one change type and are told apart by add_type_ alone.
nim::FriendChangeEvent addEvent(const std::string &accid, nim::NIMVerifyType type)
{
    nim::FriendChangeEvent e;
    e.type_ = nim::kNIMFriendChangeTypeRequest;
    e.add_.accid_ = accid;
    e.add_.add_type_ = type;
    return e;
}

// Records what the bridge emits, in order. The connected lambdas hold a pointer to this object, so
// it must not be moved or copied after attach, and must live as long as the bridge may still
// signal.
struct Signals
{
    // One list for four signals, so that a comparison also checks the order between them, such as
    // add:n1 before card:n1.
    QStringList log;
    // Holds the number of cards in each signal; a 0 stands for a signal that carried an empty
    // list.
    QList<int> cardBatches;

    // The context object makes Qt run the lambdas in its own thread. A signal emitted from another
    // thread is therefore queued, and a test has to let events run before it reads the lists.
    void attach(MsgBridge *bridge, QObject *context)
    {
        QObject::connect(bridge, &MsgBridge::signal_FriendAddSucces, context,
                         [this](std::string a) { log << QStringLiteral("add:%1").arg(a.c_str()); });
        QObject::connect(bridge, &MsgBridge::signal_FriendDeleteSucces, context,
                         [this](std::string a) { log << QStringLiteral("del:%1").arg(a.c_str()); });
        QObject::connect(bridge, &MsgBridge::signal_FriendUpdateSucces, context, [this](std::string a, std::string al) {
            log << QStringLiteral("update:%1:%2").arg(a.c_str(), al.c_str());
        });
        QObject::connect(bridge, &MsgBridge::signal_GetNewFriendCard, context,
                         [this](IM_help::UserInfo card) { log << QStringLiteral("card:%1").arg(card.accid.c_str()); });
        QObject::connect(bridge, &MsgBridge::signal_GetFriendNameCards, context,
                         [this](const std::list<IM_help::UserInfo> &cards) { cardBatches << int(cards.size()); });
    }
};

} // namespace

class FriendsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useBuildProgramFolder(); }

    void notLoggedInRefusesEveryRequest()
    {
        auto bridge = makeBridge();
        // With f1 in the cache, the delete and the alias change cannot be refused merely because
        // the friend is unknown; the missing login is what remains.
        FriendOps::AddCachedFriend(profile("f1"));
        std::string alias = "A";
        QVERIFY(!bridge->Friend_FriendAdd("f2"));
        QVERIFY(!bridge->Friend_FriendDelete("f1"));
        QVERIFY(!bridge->Friend_ChangeFriendAlias("f1", alias));
        QVERIFY(!bridge->Friend_GetFriendList());
        QVERIFY(!bridge->User_GetUserNameCard("f1"));
        // A false return alone would not show that nothing was sent, so the backend's call counts
        // are checked too.
        for (const char *request : {"nim_friend_request", "nim_friend_delete", "nim_friend_update",
                                    "nim_friend_get_list", "nim_user_get_user_name_card_online"})
            QCOMPARE(backend().callCount(request), 0);
        // Reading the alias needs no login.
        QVERIFY(bridge->Friend_GetFriendAlias("f1", alias));
        // The variable still held A before the read. The empty result shows that the call writes
        // its output and that the refused change never reached the cache.
        QCOMPARE(alias, std::string());
    }

    // Ids go out in queries of at most 150. A count that is a multiple of 150, zero included, also
    // gives a signal with no cards straight away: 150 gives one full query and the empty signal,
    // while 151 gives queries of 150 and 1 and no empty signal.
    void friendListIsBatched_data()
    {
        QTest::addColumn<int>("friends");
        QTest::addColumn<QList<int>>("queries"); // ids per name-card query
        QTest::addColumn<bool>("emptySignal");   // the immediate empty signal
        QTest::newRow("none") << 0 << QList<int>{} << true;
        QTest::newRow("one") << 1 << QList<int>{1} << false;
        QTest::newRow("149") << 149 << QList<int>{149} << false;
        QTest::newRow("150") << 150 << QList<int>{150} << true;
        QTest::newRow("151") << 151 << QList<int>{150, 1} << false;
        QTest::newRow("300") << 300 << QList<int>{150, 150} << true;
    }

    // Answers the list request first and checks the queries and the early signal, then answers the
    // queries and checks the batches. The two stages are kept apart to prove that the empty signal
    // does not wait for name cards.
    void friendListIsBatched()
    {
        QFETCH(int, friends);
        QFETCH(QList<int>, queries);
        QFETCH(bool, emptySignal);
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        Signals seen;
        seen.attach(bridge.get(), this);

        QVERIFY(bridge->Friend_GetFriendList());
        nim_api::FriendListResult answer;
        for (int i = 0; i < friends; ++i)
            answer.profiles.push_back(profile(account(i)));
        // One profile more than the friends expected. If it were counted, 149 friends would fill a
        // query of 150 and 150 friends would spill into a second one.
        answer.profiles.push_back(profile("stranger", nim::kNIMFriendFlagNotFriend));
        QVERIFY(backend().answer("nim_friend_get_list", answer));
        QVERIFY(settle());

        QList<int> sizes;
        std::vector<std::string> firstIds;
        for (const auto &call : backend().calls()) {
            if (call.function != "nim_user_get_user_name_card_online")
                continue;
            // The cast returns a copy, and binding a reference to its member keeps that whole copy
            // alive for the loop body. It throws if the recorded arguments are of another type.
            const auto &ids = std::any_cast<nim_api::AccountListArgs>(call.args).accids;
            sizes << int(ids.size());
            firstIds.push_back(ids.front());
        }
        QCOMPARE(sizes, queries);
        // The sizes alone would miss an overlap or a gap between queries. For 300 friends the
        // first ids must be f0 and f150.
        for (size_t i = 0; i < firstIds.size(); ++i)
            QCOMPARE(firstIds[i], account(int(i) * 150));
        // No name-card query has been answered yet, so a 0 here comes from the friend list itself.
        QCOMPARE(seen.cardBatches, emptySignal ? QList<int>{0} : QList<int>{});
        // Only friends are cached.
        QCOMPARE(int(FriendOps::CachedFriends().size()), friends);
        QVERIFY(!FriendOps::IsCachedFriend("stranger"));

        // Each answer is one signal, after the empty one.
        for (int i = 0; i < queries.size(); ++i) {
            nim_api::UserNameCardListResult cards;
            cards.cards.resize(queries[i]);
            // Each answer holds as many blank cards as its query had ids, so the sizes of the
            // later signals can be matched to the queries.
            QVERIFY(backend().answer("nim_user_get_user_name_card_online", cards));
        }
        QVERIFY(settle());
        QList<int> expected = emptySignal ? QList<int>{0} : QList<int>{};
        // For 300 friends this makes 0, 150, 150; for 151 it makes 150, 1.
        expected << queries;
        QCOMPARE(seen.cardBatches, expected);
    }

    // A failed answer must stay distinct from an empty friend list, which does emit a signal with
    // no cards.
    void failedFriendListEmitsNothing()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        Signals seen;
        seen.attach(bridge.get(), this);
        QVERIFY(bridge->Friend_GetFriendList());
        nim_api::FriendListResult answer;
        answer.res_code = nim::kNIMResTimeoutError;
        // The failed answer carries a friend on purpose: with an empty list, the absence of
        // name-card queries would prove nothing about the result code.
        answer.profiles.push_back(profile("f1"));
        QVERIFY(backend().answer("nim_friend_get_list", answer));
        QVERIFY(settle());
        QVERIFY(seen.cardBatches.isEmpty());
        QCOMPARE(backend().callCount("nim_user_get_user_name_card_online"), 0);
    }

    // Each row gives the cache before, the event, and then the signals, cache and number of
    // name-card queries expected after it.
    void changeEvents_data()
    {
        QTest::addColumn<QStringList>("cachedBefore");
        QTest::addColumn<int>("eventKind"); // 0 add(type), 1 delete, 2 update, 3 sync
        // Read for add events alone; the other kinds pass 0 and ignore it.
        QTest::addColumn<int>("addType");
        QTest::addColumn<QStringList>("signalsSeen");
        QTest::addColumn<QStringList>("cachedAfter");
        QTest::addColumn<int>("cardQueries");
        QTest::newRow("add direct") << QStringList{} << 0 << 1 << QStringList{"add:n1", "card:n1"} << QStringList{"n1"}
                                    << 1;
        QTest::newRow("add accepted") << QStringList{} << 0 << 3 << QStringList{"add:n1", "card:n1"}
                                      << QStringList{"n1"} << 1;
        // A request or a rejection makes nobody a friend, so types 2 and 4 leave the cache and the
        // log empty, while 1 and 3 add the friend.
        QTest::newRow("add request only") << QStringList{} << 0 << 2 << QStringList{} << QStringList{} << 0;
        QTest::newRow("add rejected") << QStringList{} << 0 << 4 << QStringList{} << QStringList{} << 0;
        // The cache is what stops a repeated add: with n1 already there, it gives neither a second
        // signal nor a query.
        QTest::newRow("add of a known friend")
            << QStringList{"n1"} << 0 << 1 << QStringList{} << QStringList{"n1"} << 0;
        QTest::newRow("delete known") << QStringList{"n1"} << 1 << 0 << QStringList{"del:n1"} << QStringList{} << 0;
        QTest::newRow("delete unknown") << QStringList{} << 1 << 0 << QStringList{} << QStringList{} << 0;
        // An update for an account that is not cached adds it, but asks for no name card.
        QTest::newRow("update unknown") << QStringList{} << 2 << 0 << QStringList{"update:n1:AL"} << QStringList{"n1"}
                                        << 0;
        // The event lists n1 and n3 as friends and n2 and n4 as not. The cached n2 is dropped with
        // a signal, n3 is added without an add signal, and n4, which was never cached, leaves no
        // trace. One query follows, and n1 is the one card scripted.
        QTest::newRow("sync") << QStringList{"n1", "n2"} << 3 << 0 << QStringList{"del:n2", "card:n1"}
                              << QStringList{"n1", "n3"} << 1;
    }

    // There is no login here. Events pushed by the SDK update the cache and lead to name-card
    // queries even so, whereas the bridge's own request methods refuse without one.
    void changeEvents()
    {
        QFETCH(QStringList, cachedBefore);
        QFETCH(int, eventKind);
        QFETCH(int, addType);
        QFETCH(QStringList, signalsSeen);
        QFETCH(QStringList, cachedAfter);
        QFETCH(int, cardQueries);
        auto bridge = makeBridge();
        for (const QString &accid : cachedBefore)
            FriendOps::AddCachedFriend(profile(accid.toStdString()));
        // Scripted before the event is sent, so that a query caused by the event finds its card
        // ready.
        backend().scriptNameCards({[] {
            nim::UserNameCard c;
            c.accid_ = "n1";
            return c;
        }()});
        Signals seen;
        seen.attach(bridge.get(), this);

        nim::FriendChangeEvent event;
        switch (eventKind) {
        case 0:
            event = addEvent("n1", static_cast<nim::NIMVerifyType>(addType));
            break;
        case 1:
            event.type_ = nim::kNIMFriendChangeTypeDel;
            event.del_.accid_ = "n1";
            break;
        case 2:
            event.type_ = nim::kNIMFriendChangeTypeUpdate;
            event.update_.profile_ = profile("n1");
            event.update_.profile_.SetAlias("AL");
            break;
        default:
            event.type_ = nim::kNIMFriendChangeTypeSyncList;
            event.sync_.profiles_ = {profile("n1"), profile("n2", nim::kNIMFriendFlagNotFriend), profile("n3"),
                                     profile("n4", nim::kNIMFriendFlagNotFriend)};
            break;
        }
        QVERIFY(backend().friendChange(event));
        QVERIFY(settle());
        // Rows that leave a profile request open need it answered by hand, and a second settle for
        // whatever follows from that answer. The other rows skip this.
        if (backend().pendingCount("nim_friend_get_profile") > 0) {
            QVERIFY(backend().answer("nim_friend_get_profile", nim_api::FriendProfileResult{"n1", profile("n1")}));
            QVERIFY(settle());
        }
        QCOMPARE(seen.log, signalsSeen);
        // Compared as a list, so the order in which CachedFriends returns the accounts counts as
        // well.
        QStringList cached;
        for (const nim::FriendProfile &p : FriendOps::CachedFriends())
            cached << QString::fromStdString(p.GetAccId());
        QCOMPARE(cached, cachedAfter);
        QCOMPARE(backend().callCount("nim_user_get_user_name_card_online"), cardQueries);
    }

    void otherChangeTypesAreDropped()
    {
        auto bridge = makeBridge();
        Signals seen;
        seen.attach(bridge.get(), this);
        nim::FriendChangeEvent event;
        event.type_ = nim::kNIMFriendChangeTypeDetele;
        // A true result means that a callback was registered and got the event, so the empty log
        // shows that the bridge dropped it.
        QVERIFY(backend().friendChange(event));
        QVERIFY(settle());
        QVERIFY(seen.log.isEmpty());
    }

    void aliasIsRolledBackWhenRefused_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("aliasAfter");
        QTest::newRow("accepted") << 200 << QStringLiteral("新名字");
        QTest::newRow("refused") << 414 << QStringLiteral("old");
    }

    // The bridge changes the cached alias as soon as the request is sent and puts the old one back
    // if the answer is an error. With 414 the alias reads old, then the new name, then old again.
    void aliasIsRolledBackWhenRefused()
    {
        QFETCH(int, answer);
        QFETCH(QString, aliasAfter);
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        nim::FriendProfile known = profile("f1");
        known.SetAlias("old");
        FriendOps::AddCachedFriend(known);
        QList<int> codes;
        connect(bridge.get(), &MsgBridge::signal_FriendUpdate, this, [&codes](IM_help::YBIMResCode c) { codes << c; });

        std::string alias = "新名字";
        std::string missing = "x";
        // A friend who is not cached is refused. No result signal may follow either: codes must
        // later hold the single answer for f1.
        QVERIFY(!bridge->Friend_ChangeFriendAlias("nobody", missing));
        QVERIFY(bridge->Friend_ChangeFriendAlias("f1", alias));
        const nim::FriendProfile sent = backend().lastArgs<nim_api::FriendUpdateArgs>("nim_friend_update").profile;
        QCOMPARE(sent.alias_, alias);
        // The flag says which fields of the profile are filled in, so the alias bit has to go out
        // together with the text.
        QVERIFY(sent.value_available_flag_ & nim::kFriendProfileKeyAlias);
        std::string read;
        QVERIFY(bridge->Friend_GetFriendAlias("f1", read));
        QCOMPARE(read, alias); // changed before the answer

        QVERIFY(backend().answer("nim_friend_update", nim_api::ResCodeResult{static_cast<nim::NIMResCode>(answer)}));
        QVERIFY(settle());
        // The result is signalled for a refusal too, not just for success.
        QCOMPARE(codes, QList<int>{answer});
        QVERIFY(bridge->Friend_GetFriendAlias("f1", read));
        QCOMPARE(QString::fromStdString(read), aliasAfter);
        std::string untouched = "keep";
        QVERIFY(!bridge->Friend_GetFriendAlias("nobody", untouched));
        // A failed read leaves the caller's string as it was, so the return value has to be
        // checked before the string is used.
        QCOMPARE(untouched, std::string("keep"));
    }

    // Both requests are open at once and get different answers, 200 and 404, so a result sent to
    // the wrong signal would show.
    void requestAndDeleteResultsAreRelayed()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        QList<int> adds;
        QList<int> deletes;
        connect(bridge.get(), &MsgBridge::signal_FriendAdd, this, [&adds](IM_help::YBIMResCode c) { adds << c; });
        connect(bridge.get(), &MsgBridge::signal_FriendDelete, this,
                [&deletes](IM_help::YBIMResCode c) { deletes << c; });
        QVERIFY(bridge->Friend_FriendAdd("n1"));
        const auto request = backend().lastArgs<nim_api::FriendRequestArgs>("nim_friend_request");
        QCOMPARE(request.accid, std::string("n1"));
        // The add is sent as a direct one, not as a request that the other side has to accept.
        QCOMPARE(request.verify_type, nim::kNIMVerifyTypeAdd);
        QVERIFY(request.msg.empty());
        QVERIFY(bridge->Friend_FriendDelete("n1"));
        QVERIFY(backend().answer("nim_friend_request", nim_api::ResCodeResult{nim::kNIMResSuccess}));
        QVERIFY(backend().answer("nim_friend_delete", nim_api::ResCodeResult{nim::kNIMResNotExist}));
        QVERIFY(settle());
        QCOMPARE(adds, QList<int>{200});
        QCOMPARE(deletes, QList<int>{404});
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(FriendsTest)
#include "tst_friends.moc"
