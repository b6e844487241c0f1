// Friends, sessions and profiles: the IM service's friend list (also in
// batches), sessions, session changes and system messages in the home
// window's lists, friend and session requests, name cards, and the profile
// window for the student, a friend or a stranger.

#include "tst_private_chat_fixture.h"
#include "tray/tray_icon_adapter.h"

#include <core_kit/client_config.h>
#include <net_gate/net_gate.h>
#include <profile_pane/profile_pane.h>
#include <test_support/browser_catcher.h>
#include <test_support/wait_for.h>

#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace chat_test;

namespace {

nim::SessionData session(const std::string &id, int unread = 0, nim::NIMMsgLogStatus status = nim::kNIMMsgLogStatusSent)
{
    nim::SessionData data;
    data.id_ = id;
    data.unread_count_ = unread;
    data.msg_timetag_ = 1500000000999;
    data.msg_type_ = nim::kNIMMessageTypeText;
    data.msg_content_ = "最近一条";
    data.msg_status_ = status;
    return data;
}

nim::SysMessage systemMessage(int type, const std::string &sender, int64_t id)
{
    nim::SysMessage message;
    message.type_ = static_cast<nim::NIMSysMsgType>(type);
    message.sender_accid_ = sender;
    message.content_ = "系统通知";
    message.timetag_ = 1500000000999;
    message.id_ = id;
    return message;
}

QString label(ProfilePane *pane, const char *name)
{
    return pane->findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

class FriendsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignedInShell> s;

    // Answers one friend-list request with `accounts` (friends with their
    // name cards) after the home window asked for a refresh.
    bool refreshFriends(const std::vector<std::string> &accounts)
    {
        std::list<nim::UserNameCard> cards;
        nim_api::FriendListResult list;
        for (const std::string &accid : accounts) {
            cards.push_back(nameCard(accid, "好友" + accid));
            list.profiles.push_back(friendProfile(accid, accid == accounts.front() ? "同桌" : ""));
        }
        backend().scriptNameCards(cards);
        emit s->home()->signal_HomeFrame_RefreshFriend();
        return backend().answer("nim_friend_get_list", list) && settle() && settle();
    }

private slots:
    void init()
    {
        s = std::make_unique<SignedInShell>();
        QVERIFY(s->start());
    }

    void cleanup() { s.reset(); }

    // The IM service hands friends over in batches of 150: the home window
    // shows all of one request, and the recent sessions are asked for.
    void friendListInBatches_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("none") << 0 << "a";
        QTest::newRow("three") << 3 << "b";
        QTest::newRow("150") << 150 << "c";
        QTest::newRow("151") << 151 << "d";
    }

    void friendListInBatches()
    {
        QFETCH(int, count);
        QFETCH(QString, prefix);
        std::vector<std::string> accounts;
        for (int i = 0; i < count; ++i)
            accounts.push_back(QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0')).toStdString());
        if (accounts.empty()) {
            emit s->home()->signal_HomeFrame_RefreshFriend();
            QVERIFY(backend().answer("nim_friend_get_list", nim_api::FriendListResult()));
            QVERIFY(settle());
        } else {
            QVERIFY(refreshFriends(accounts));
        }
        QCOMPARE(s->friends()->rowCount(), count);
        QVERIFY(backend().callCount("nim_session_query_all_recent_session_async") >= 1);
        if (count > 0) {
            const QString first = QString::fromStdString(accounts.front());
            QCOMPARE(SignedInShell::rowValue(s->friends(), first, role::Remark).toString(), QStringLiteral("同桌"));
            QCOMPARE(SignedInShell::rowValue(s->friends(), first, role::Nickname).toString(),
                     QStringLiteral("好友") + first);
        }
        // A refresh starts over: the same friends once each.
        if (count > 0) {
            QVERIFY(refreshFriends(accounts));
            QCOMPARE(s->friends()->rowCount(), count);
        }
    }

    // A recent session becomes a row: times in seconds, the send state from
    // the message status, the partner from the cached card or, without one,
    // a name-card request and empty partner data.
    void sessionRowConversion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("state");
        QTest::newRow("sending") << int(nim::kNIMMsgLogStatusSending) << 1;
        QTest::newRow("failed") << int(nim::kNIMMsgLogStatusSendFailed) << 2;
        QTest::newRow("sent") << int(nim::kNIMMsgLogStatusSent) << 0;
        QTest::newRow("none") << int(nim::kNIMMsgLogStatusNone) << 0;
    }

    void sessionRowConversion()
    {
        QFETCH(int, status);
        QFETCH(int, state);
        QVERIFY(refreshFriends({"e0001"}));
        backend().clearCalls();
        nim::SessionData known = session("e0001", 3, static_cast<nim::NIMMsgLogStatus>(status));
        nim::SessionData stranger = session("e0999", 1);
        stranger.msg_type_ = nim::kNIMMessageTypeImage;
        emit s->im()->signal_QueryAllRecentSession({known, stranger});

        QAbstractItemModel *rows = s->sessions();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(SignedInShell::rowValue(rows, "e0001", role::LastMsgState).toInt(), state);
        QCOMPARE(SignedInShell::rowValue(rows, "e0001", role::LastMsgTime).toLongLong(), qint64(1500000000));
        QCOMPARE(SignedInShell::rowValue(rows, "e0001", role::UnreadCount).toInt(), 3);
        QCOMPARE(SignedInShell::rowValue(rows, "e0001", role::LastMsgText).toString(), QStringLiteral("最近一条"));
        QCOMPARE(SignedInShell::rowValue(rows, "e0001", role::Nickname).toString(), QStringLiteral("好友e0001"));
        QCOMPARE(SignedInShell::rowValue(rows, "e0001", role::Remark).toString(), QStringLiteral("同桌"));
        QVERIFY(SignedInShell::rowValue(rows, "e0001", role::IsFriend).toBool());
        QCOMPARE(SignedInShell::rowValue(rows, "e0999", role::Nickname).toString(), QString());
        QCOMPARE(SignedInShell::rowValue(rows, "e0999", role::LastMsgType).toInt(), 1);
        QVERIFY(!SignedInShell::rowValue(rows, "e0999", role::IsFriend).toBool());
        QCOMPARE(backend().callCount("nim_user_get_user_name_card_online"), 1);
        QCOMPARE(backend().lastArgs<nim_api::AccountListArgs>("nim_user_get_user_name_card_online").accids,
                 std::list<std::string>{"e0999"});

        // The card arrives: the row gets the partner's name, and stays a
        // stranger's while the card is not cached.
        IM_help::UserInfo card;
        card.accid = "e0999";
        card.nickname = "新同学";
        emit s->im()->signal_UserNameCard(card);
        QCOMPARE(SignedInShell::rowValue(rows, "e0999", role::Nickname).toString(), QStringLiteral("新同学"));
        QCOMPARE(SignedInShell::rowValue(rows, "e0999", role::Remark).toString(), QString());
        QVERIFY(!SignedInShell::rowValue(rows, "e0999", role::IsFriend).toBool());
    }

    // A changed session of the conversation shown is marked read in the IM
    // service and shows no unread count; another partner's keeps its count and
    // makes the tray icon flash; a failed change changes nothing.
    void sessionChange()
    {
        auto *tray = new TrayIconAdapter; // the adapter's from here on
        MainApapterTestAccess::setTray(*s->adapter, tray);
        // Whether the tray icon started flashing (its only timer runs the
        // flash, as the tray's own test shows).
        const auto flashes = [tray] {
            auto *timer = tray->findChild<QTimer *>();
            return timer != nullptr && timer->isActive();
        };
        emit s->home()->signal_HomeFrame_StartChat(QStringLiteral("g0001"), QStringLiteral("王老师"), QString(),
                                                   QString());
        backend().clearCalls();
        emit s->im()->signal_SessionChange(nim::kNIMResSuccess, session("g0001", 4));
        QCOMPARE(SignedInShell::rowValue(s->sessions(), "g0001", role::UnreadCount).toInt(), 0);
        QCOMPARE(backend().lastArgs<nim_api::SessionArgs>("nim_session_set_unread_count_zero_async").id,
                 std::string("g0001"));
        QVERIFY(!flashes());

        backend().clearCalls();
        emit s->im()->signal_SessionChange(nim::kNIMResSuccess, session("g0002", 4));
        QCOMPARE(SignedInShell::rowValue(s->sessions(), "g0002", role::UnreadCount).toInt(), 4);
        QCOMPARE(backend().callCount("nim_session_set_unread_count_zero_async"), 0);
        QVERIFY(flashes());

        emit s->im()->signal_SessionChange(static_cast<nim::NIMResCode>(408), session("g0003", 1));
        QVERIFY(!SignedInShell::rowValue(s->sessions(), "g0003", role::Accid).isValid());
    }

    // A classmate's row, named by his card, changes while the link is dead:
    // the card asked for again fails or comes back empty, and the row keeps
    // his name and picture instead of turning into his account number.
    void aKnownNameSurvivesAFailedCard_data()
    {
        QTest::addColumn<bool>("emptyCard"); // else no card at all
        QTest::newRow("the query fails") << false;
        QTest::newRow("an empty card of his comes back") << true;
    }

    void aKnownNameSurvivesAFailedCard()
    {
        QFETCH(bool, emptyCard);
        nim::UserNameCard card = nameCard("k0001", "同学甲");
        card.icon_url_ = "http://school.invalid/k0001.png"; // plain: never fetched
        backend().scriptNameCards({card});
        QVERIFY(backend().sessionChange({nim::kNIMResSuccess, session("k0001", 1), 1}));
        QVERIFY(settle() && settle());
        QAbstractItemModel *rows = s->sessions();
        QCOMPARE(SignedInShell::rowValue(rows, "k0001", role::Nickname).toString(), QStringLiteral("同学甲"));

        nim::UserNameCard empty;
        empty.accid_ = "k0001";
        backend().scriptNameCards(emptyCard ? std::list<nim::UserNameCard>{empty} : std::list<nim::UserNameCard>{});
        backend().clearCalls();
        QVERIFY(backend().sessionChange({nim::kNIMResSuccess, session("k0001", 2, nim::kNIMMsgLogStatusSending), 2}));
        QVERIFY(settle() && settle());
        QCOMPARE(backend().callCount("nim_user_get_user_name_card_online"), 1); // asked again all the same
        QCOMPARE(SignedInShell::rowValue(rows, "k0001", role::UnreadCount).toInt(), 2);
        QCOMPARE(SignedInShell::rowValue(rows, "k0001", role::Nickname).toString(), QStringLiteral("同学甲"));
        QCOMPARE(SignedInShell::rowValue(rows, "k0001", role::AvatarUrl).toString(),
                 QStringLiteral("http://school.invalid/k0001.png"));
        QVERIFY(!SignedInShell::rowValue(rows, "k0001", role::IsFriend).toBool());

        // A card that does carry a new name still replaces the old one.
        backend().scriptNameCards({nameCard("k0001", "同学乙")});
        QVERIFY(backend().sessionChange({nim::kNIMResSuccess, session("k0001", 3), 3}));
        QVERIFY(settle() && settle());
        QCOMPARE(SignedInShell::rowValue(rows, "k0001", role::Nickname).toString(), QStringLiteral("同学乙"));
    }

    // A refresh of the friend list while the link is dead: his card comes
    // back empty, and the friend keeps his name in the list.
    void aFriendKeepsHisNameWhenHisCardComesBackEmpty()
    {
        QVERIFY(refreshFriends({"q0001"}));
        QCOMPARE(SignedInShell::rowValue(s->friends(), "q0001", role::Nickname).toString(),
                 QStringLiteral("好友q0001"));
        nim::UserNameCard empty;
        empty.accid_ = "q0001";
        backend().scriptNameCards({empty});
        emit s->home()->signal_HomeFrame_RefreshFriend();
        QVERIFY(backend().answer("nim_friend_get_list",
                                 nim_api::FriendListResult{nim::kNIMResSuccess, {friendProfile("q0001")}}));
        QVERIFY(settle() && settle());
        QCOMPARE(s->friends()->rowCount(), 1);
        QCOMPARE(SignedInShell::rowValue(s->friends(), "q0001", role::Nickname).toString(),
                 QStringLiteral("好友q0001"));
    }

    // Queried system messages: team notices, custom and unknown kinds stay;
    // the others (friend notices) become session rows of type 2 and leave the
    // IM service's store. A queried message carries no result code: it counts
    // as 200 whatever the field holds.
    void systemMessages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("kept");
        for (int type : {0, 1, 2, 3, 100, 101, 1000})
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type << false;
        QTest::newRow("friend added") << 5 << true;
        QTest::newRow("friend deleted") << 6 << true;
    }

    void systemMessages()
    {
        QFETCH(int, type);
        QFETCH(bool, kept);
        nim::SysMessage message = systemMessage(type, "h0001", 77);
        message.rescode_ = static_cast<nim::NIMResCode>(0); // the query leaves it unset
        emit s->im()->signal_QueryMsgCallBack(1, {message});
        QCOMPARE(backend().callCount("nim_sysmsg_delete_async"), kept ? 1 : 0);
        QCOMPARE(SignedInShell::rowValue(s->sessions(), "h0001", role::Accid).isValid(), kept);
        if (kept) {
            QCOMPARE(backend().lastArgs<nim_api::SysMsgIdArgs>("nim_sysmsg_delete_async").msg_id, int64_t(77));
            QCOMPARE(SignedInShell::rowValue(s->sessions(), "h0001", role::SessionType).toInt(), 2);
            QCOMPARE(SignedInShell::rowValue(s->sessions(), "h0001", role::LastMsgTime).toLongLong(),
                     qint64(1500000000));
            QCOMPARE(SignedInShell::rowValue(s->sessions(), "h0001", role::LastMsgText).toString(),
                     QStringLiteral("系统通知"));
        }
    }

    // A person whose card is not cached: the profile waits for that account's
    // card; another account's card does not answer it.
    void pendingProfileTakesOnlyItsOwnCard()
    {
        MainApapterTestAccess::buildProfilePane(*s->adapter);
        ProfilePane *pane = MainApapterTestAccess::profilePane(*s->adapter);
        QVERIFY(pane && !pane->isVisible());
        emit s->home()->signal_HomeFrame_CheckPersonInfo(QStringLiteral("30001"));
        QCOMPARE(backend().lastArgs<nim_api::AccountListArgs>("nim_user_get_user_name_card_online").accids,
                 std::list<std::string>{"30001"});

        IM_help::UserInfo other;
        other.accid = "30002";
        other.nickname = "路人";
        emit s->im()->signal_UserNameCard(other);
        QVERIFY(!pane->isVisible());

        IM_help::UserInfo asked;
        asked.accid = "30001";
        asked.nickname = "陌生同学";
        asked.mobile = "13900000000";
        emit s->im()->signal_UserNameCard(asked);
        QVERIFY(pane->isVisible());
        QCOMPARE(label(pane, "label_DisplayUID"), QStringLiteral("30001"));
        QCOMPARE(label(pane, "label_Nick"), QStringLiteral("陌生同学"));
        QCOMPARE(label(pane, "label_DisplayPhone"), QStringLiteral("13900000000"));
        QVERIFY(pane->findChild<QWidget *>(QStringLiteral("pushButton_Modify"))->isHidden()); // a stranger

        // Answered once: a later card of that account shows nothing new.
        pane->hide();
        emit s->im()->signal_UserNameCard(asked);
        QVERIFY(!pane->isVisible());
    }

    // A friend's profile from the home window: the cached card at once, with
    // the remark.
    void friendProfileFromTheHomeWindow()
    {
        QVERIFY(refreshFriends({"m0001"}));
        MainApapterTestAccess::buildProfilePane(*s->adapter);
        ProfilePane *pane = MainApapterTestAccess::profilePane(*s->adapter);
        backend().clearCalls();
        emit s->home()->signal_HomeFrame_CheckPersonInfo(QStringLiteral("m0001"));
        QVERIFY(pane->isVisible());
        QCOMPARE(backend().callCount("nim_user_get_user_name_card_online"), 0);
        QCOMPARE(label(pane, "label_Nick"), QStringLiteral("同桌"));
        QCOMPARE(label(pane, "label_DisplayAccountOrNick"), QStringLiteral("好友m0001"));
    }

    // From the classroom: the own entry shows the own profile without a web
    // request; another member's is asked of the web API and shown as a
    // stranger's.
    void profileFromTheClassroom()
    {
        MainApapterTestAccess::buildProfilePane(*s->adapter);
        ProfilePane *pane = MainApapterTestAccess::profilePane(*s->adapter);
        s->adapter->slot_classRoom_ShowPersonalData(QStringLiteral("1001"));
        QVERIFY(pane->isVisible());
        QCOMPARE(label(pane, "label_AccountOrNick"), QStringLiteral("账号："));
        QCOMPARE(label(pane, "label_DisplayAccountOrNick"), QStringLiteral("stu1001"));
        QCOMPARE(label(pane, "label_DisplayQQ"), QStringLiteral("10001"));
        QTest::qWait(100);
        QCOMPARE(s->shell->requestsTo("/api/interaction/get-others-info"), 0);
        pane->hide();

        const QByteArray path = "/api/interaction/get-others-info";
        s->shell->api.setAnswer(
            "GET", path,
            CannedAnswer::json(
                "{\"status\":0,\"msg\":\"\",\"messageId\":\"1\",\"data\":{\"uid\":\"2401\",\"nickname\":\"小红\","
                "\"phone\":\"13700000000\",\"qq\":\"24010\",\"headImg\":\"\"}}"));
        s->adapter->slot_classRoom_ShowPersonalData(QStringLiteral("2401"));
        LUMO_WAIT_COMPARE(label(pane, "label_Nick"), QStringLiteral("小红"), lumo_test::kWaitMs);
        QVERIFY(pane->isVisible());
        QCOMPARE(s->shell->requestsTo(path), 1);
        for (const lumo_test::RecordedRequest &request : s->shell->api.requests()) {
            if (request.path == path)
                QVERIFY2(request.query.contains("userId=2401"), request.query.constData());
        }
        QCOMPARE(label(pane, "label_DisplayUID"), QStringLiteral("2401"));
        QCOMPARE(label(pane, "label_AccountOrNick"), QStringLiteral("昵称："));
        QVERIFY(pane->findChild<QWidget *>(QStringLiteral("pushButton_Modify"))->isHidden());
    }

    // The own-profile page: the token travels percent-encoded; an address
    // that is not a web address is not opened.
    void ownProfilePage()
    {
        lumo_test::BrowserCatcher browser;
        MainApapterTestAccess::buildProfilePane(*s->adapter);
        ProfilePane *pane = MainApapterTestAccess::profilePane(*s->adapter);
        emit pane->signal_ProfilePane_ModifySelfInfo();
        QCOMPARE(browser.opened.size(), 1);
        const QUrl page = browser.opened.first();
        QCOMPARE(page.host(), ClientConfig::instance().webHost());
        QCOMPARE(page.path(), QStringLiteral("/i/profile"));
        QCOMPARE(page.query(QUrl::FullyEncoded), QStringLiteral("token=tok%201%26x%3D2"));

        QMap<QString, QString> config =
            lumo_test::webApiConfig(s->shell->api, s->shell->plain, FixtureServer::caCertificatePath());
        config.insert(QStringLiteral("web/main"), QStringLiteral("evil host/"));
        s->shell->folder.writeConfig(config);
        emit pane->signal_ProfilePane_ModifySelfInfo();
        QCOMPARE(browser.opened.size(), 1);
    }

    // Deleting a friend: refused while the IM service is logged out (session
    // and message log stay); accepted, the session and message log go too.
    void deleteFriend()
    {
        backend().setClientLoginState(2);
        emit s->home()->signal_HomeFrame_DeleteFriend(QStringLiteral("n0001"));
        QCOMPARE(backend().callCount("nim_friend_delete"), 0);
        QCOMPARE(backend().callCount("nim_session_delete_recent_session_async"), 0);
        QCOMPARE(backend().callCount("nim_msglog_batch_status_delete_async"), 0);

        backend().setClientLoginState(1);
        emit s->home()->signal_HomeFrame_DeleteFriend(QStringLiteral("n0001"));
        QCOMPARE(backend().callCount("nim_friend_delete"), 1);
        QCOMPARE(backend().lastArgs<nim_api::SessionArgs>("nim_session_delete_recent_session_async").id,
                 std::string("n0001"));
        QCOMPARE(backend().callCount("nim_msglog_batch_status_delete_async"), 1);
    }

    // The IM service's friend events: a removal leaves the friend list, an
    // alias change reaches the list.
    void friendEvents()
    {
        QVERIFY(refreshFriends({"p0001", "p0002"}));
        emit s->im()->signal_FriendUpdateSucces("p0002", "课代表");
        QCOMPARE(SignedInShell::rowValue(s->friends(), "p0002", role::Remark).toString(), QStringLiteral("课代表"));
        emit s->im()->signal_FriendDeleteSucces("p0001");
        QCOMPARE(s->friends()->rowCount(), 1);
        // The next batch of the same request still holds only the remaining one.
        emit s->im()->signal_GetFriendNameCards({});
        QCOMPARE(s->friends()->rowCount(), 1);
    }
};

QTEST_MAIN(FriendsTest)
#include "tst_friends.moc"
