// A conversation's pages across a lost link, against a private Prosody that
// is stopped and started under the clients. While the link is down the SDK
// reports the student signed out, and the client asks for no history then:
// a chat opened meanwhile gets no opening page, and shows the messages that
// come once the link is back. Paged back from its top row, the view must
// show every message of the conversation once, none missing: also when the
// backend signs the same account in again (rather than reconnecting) while
// the view stays open. And the backend signed in as another account on the
// same process hands out nothing of the first account's conversations.

#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <QDateTime>

#include <algorithm>
#include <string>
#include <vector>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const char *kDisconnected = "nim_client_reg_disconnect_cb";
const char *kRelogin = "nim_client_reg_auto_relogin_cb";

// The student comes back when the test says so (the SDK's relogin, or a
// sign-in), not on a timer of its own.
nim_backend::XmppSettings waitingStudent(const nim_backend::XmppSettings &settings)
{
    nim_backend::XmppSettings slow = settings;
    slow.reconnectDelayMs = 10 * 60 * 1000;
    return slow;
}

// The time `id` was acknowledged with; 0 when it was not taken.
int64_t acknowledgedAt(const Peer &peer, const std::string &id)
{
    int64_t at = 0;
    (void)QTest::qWaitFor(
        [&] {
            for (const auto &ack : peer.events<nim::SendMessageArc>("nim_talk_reg_ack_cb")) {
                if (ack.msg_id_ == id && ack.rescode_ == nim::kNIMResSuccess)
                    at = ack.msg_timetag_;
            }
            return at != 0;
        },
        lumo_test::kWaitMs);
    return at;
}

// The time `id` reached `peer` with; 0 when it did not.
int64_t receivedAt(const Peer &peer, const std::string &id)
{
    int64_t at = 0;
    (void)QTest::qWaitFor(
        [&] {
            for (const auto &m : peer.events<nim::IMMessage>("nim_talk_reg_receive_cb")) {
                if (m.client_msg_id_ == id)
                    at = m.timetag_;
            }
            return at != 0;
        },
        lumo_test::kWaitMs);
    return at;
}

// The conversation page as the student sees it, top to bottom. A history page
// goes above the rows, newest first, less what the page shows already (own
// rows by their id, received ones by their time).
class ConversationView
{
public:
    struct Row
    {
        std::string id;
        int64_t time = 0;
        bool own = false;
    };
    void addLive(const std::string &id, int64_t time, bool own) { m_rows.push_back({id, time, own}); }
    // How many rows the page added.
    int addPage(const std::list<nim::IMMessage> &page, const std::string &self)
    {
        int added = 0;
        for (const nim::IMMessage &m : page) {
            const Row row{m.client_msg_id_, m.timetag_, m.sender_accid_ == self};
            const bool shown = std::any_of(m_rows.begin(), m_rows.end(), [&](const Row &r) {
                return row.own ? r.own && r.id == row.id : !r.own && r.time == row.time;
            });
            if (!shown) {
                m_rows.insert(m_rows.begin(), row);
                ++added;
            }
        }
        return added;
    }
    // The row cap let every row above `id` go.
    void letGoAbove(const std::string &id)
    {
        while (!m_rows.empty() && m_rows.front().id != id)
            m_rows.erase(m_rows.begin());
    }
    int64_t topTime() const { return m_rows.empty() ? 0 : m_rows.front().time; }
    QStringList ids() const
    {
        QStringList out;
        for (const Row &row : m_rows)
            out << QString::fromStdString(row.id);
        return out;
    }

private:
    std::vector<Row> m_rows;
};

bool query(Peer &student, const std::string &partner, int limit, int64_t anchor, std::list<nim::IMMessage> &page)
{
    nim_api::MsgLogQueryResult result;
    if (!student.callAndWait("nim_msglog_query_msg_async",
                             nim_api::MsgLogQueryArgs{partner, nim::kNIMSessionTypeP2P, limit, anchor}, result) ||
        result.res_code != nim::kNIMResSuccess)
        return false;
    page = result.result.msglogs_;
    return true;
}

// The student's archive of the conversation, oldest first, read without
// touching the conversation's pages.
QStringList archiveOf(Peer &student, const std::string &partner)
{
    nim_api::MsgLogQueryResult result;
    nim_api::MsgLogQueryOnlineArgs args;
    args.id = partner;
    args.limit = 100;
    if (!student.callAndWait("nim_msglog_query_msg_online_async", args, result))
        return {};
    QStringList ids;
    for (const nim::IMMessage &m : result.result.msglogs_)
        ids.prepend(QString::fromStdString(m.client_msg_id_));
    return ids;
}

// Presses 查看更多消息 until a page comes back empty; what went wrong, or
// nothing.
QString pageBack(Peer &student, const std::string &self, const std::string &partner, ConversationView &view)
{
    for (int round = 0; round < 20; ++round) {
        std::list<nim::IMMessage> page;
        if (!query(student, partner, 20, view.topTime(), page))
            return QStringLiteral("page %1 was not answered").arg(round);
        if (page.empty())
            return QString();
        if (view.addPage(page, self) == 0)
            return QStringLiteral("page %1 brought back nothing new").arg(round);
    }
    return QStringLiteral("the pages did not end");
}

QStringList clientIdsOf(const std::list<nim::IMMessage> &messages)
{
    QStringList ids;
    for (const nim::IMMessage &m : messages)
        ids << QString::fromStdString(m.client_msg_id_);
    return ids;
}

// The server has taken the presence of the connection the student has now:
// the answer to a later request of that connection says so.
bool online(Peer &student)
{
    nim_api::MsgLogQueryOnlineArgs args;
    args.id = "nobody";
    args.limit = 1;
    nim_api::MsgLogQueryResult result;
    return student.callAndWait("nim_msglog_query_msg_online_async", args, result) &&
           result.res_code == nim::kNIMResSuccess;
}

} // namespace

class TstXmppHistoryOutage : public QObject
{
    Q_OBJECT

    ProsodyServer server;

    // Stops the server and waits until the student's backend has seen its
    // link drop.
    bool linkDown(Peer &student)
    {
        const size_t losses = student.count(kDisconnected);
        return server.stop() && student.waitEvent<nim_api::NoResult>(kDisconnected, losses,
                                                                     [](const nim_api::NoResult &) { return true; });
    }

    // Starts the server again; the student comes back by the SDK's relogin,
    // or by signing in again as `account`.
    bool linkBack(Peer &student, bool signInAgain, const std::string &account)
    {
        if (!server.start())
            return false;
        if (signInAgain) {
            if (!student.login(account, kPassword))
                return false;
        } else {
            const size_t relogins = student.count(kRelogin);
            student.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin",
                                                                                nim_api::NoArgs());
            if (!student.waitEvent<nim::LoginRes>(
                    kRelogin, relogins, [](const nim::LoginRes &r) { return r.res_code_ == nim::kNIMResSuccess; }))
                return false;
        }
        return online(student);
    }

    // The partner says something and the student answers, `rounds` times,
    // each message taken before the next: the view shows them in that order.
    bool talk(Peer &student, Peer &mate, const std::string &mateAccount, const std::string &prefix, int rounds,
              ConversationView &view, const std::string &studentAccount = "student")
    {
        for (int i = 0; i < rounds; ++i) {
            const std::string said = prefix + "-p" + std::to_string(i);
            sendText(mate, studentAccount, said);
            const int64_t saidAt = receivedAt(student, said);
            if (saidAt == 0)
                return false;
            view.addLive(said, saidAt, false);
            const std::string answer = prefix + "-s" + std::to_string(i);
            sendText(student, mateAccount, answer);
            const int64_t answerAt = acknowledgedAt(student, answer);
            if (answerAt == 0 || receivedAt(mate, answer) == 0)
                return false;
            view.addLive(answer, answerAt, true);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(server.addUsers({QStringLiteral("student"), QStringLiteral("student2"), QStringLiteral("student3"),
                                 QStringLiteral("mate1"), QStringLiteral("mate2"), QStringLiteral("mate3"),
                                 QStringLiteral("mate4"), QStringLiteral("mate")},
                                QString::fromStdString(kPassword)));
    }

    void pagesAfterAnOutageShowEveryMessageOnce_data()
    {
        QTest::addColumn<QString>("partner"); // one conversation per row
        QTest::addColumn<bool>("openBefore"); // the chat was open before the link dropped
        QTest::addColumn<bool>("signInAgain");
        QTest::newRow("opened while the link is down; the link back") << "mate1" << false << false;
        QTest::newRow("opened while the link is down; signed in again") << "mate2" << false << true;
        QTest::newRow("open across the outage; signed in again; a live row on top") << "mate3" << true << true;
    }

    // The partner wrote earlier; the chat opens before or while the link is
    // down; the link comes back and the two talk; the student pages back
    // from the view's top row. Every message of the conversation once, in
    // its order.
    void pagesAfterAnOutageShowEveryMessageOnce()
    {
        QFETCH(QString, partner);
        QFETCH(bool, openBefore);
        QFETCH(bool, signInAgain);
        const std::string mateAccount = partner.toStdString();
        Peer student(waitingStudent(server.settings()));
        QVERIFY(student.login("student", kPassword));
        auto mate = std::make_unique<Peer>(server.settings());
        QVERIFY(mate->login(mateAccount, kPassword));
        for (int i = 0; i < 3; ++i) {
            sendText(*mate, "student", "h" + std::to_string(i));
            QVERIFY(receivedAt(student, "h" + std::to_string(i)) != 0);
        }

        ConversationView view;
        if (openBefore) {
            std::list<nim::IMMessage> opening;
            QVERIFY2(query(student, mateAccount, 4, 0, opening), "the opening page was not answered");
            view.addPage(opening, "student");
            QVERIFY2(talk(student, *mate, mateAccount, "m", 2, view), "the talk before the outage failed");
            // The cap let the older rows go: a live row is on top.
            view.letGoAbove("m-p1");
        }
        QVERIFY2(linkDown(student), "the student's link did not drop");
        if (!openBefore) {
            // The window opens the chat: while the SDK reports the student
            // signed out, the opening page is not asked for (the bridge
            // refuses it), nor taken by the SDK.
            QCOMPARE(std::any_cast<int>(student.call<nim_api::NoArgs, nim_api::NoResult, int>(
                         "nim_client_get_login_state", nim_api::NoArgs())),
                     int(nim::kNIMLoginStateUnLogin));
            QVERIFY(!std::any_cast<bool>(student.call<nim_api::MsgLogQueryArgs, nim_api::MsgLogQueryResult, bool>(
                "nim_msglog_query_msg_async", nim_api::MsgLogQueryArgs{mateAccount, nim::kNIMSessionTypeP2P, 4, 0})));
        }
        QVERIFY2(linkBack(student, signInAgain, "student"), "the student did not come back");
        mate = std::make_unique<Peer>(server.settings());
        QVERIFY(mate->login(mateAccount, kPassword));
        QVERIFY2(talk(student, *mate, mateAccount, "L", 3, view), "the talk after the outage failed");

        const QStringList archive = archiveOf(student, mateAccount);
        QCOMPARE(archive.size(), 3 + 6 + (openBefore ? 4 : 0));
        const QString fault = pageBack(student, "student", mateAccount, view);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral("; the view: ") + view.ids().join(' ')));
        QCOMPARE(view.ids().join(QLatin1Char(' ')), archive.join(QLatin1Char(' ')));
    }

    // A page asked from a time no view of this backend was handed (no row of
    // a view it knows): the archive older than that time might hold the very
    // messages the view shows, under other times, so nothing comes.
    void aPageFromATimeNeverHandedOutBringsNothing()
    {
        Peer student(waitingStudent(server.settings()));
        QVERIFY(student.login("student", kPassword));
        Peer mate(server.settings());
        QVERIFY(mate.login("mate4", kPassword));
        for (int i = 0; i < 2; ++i) {
            sendText(mate, "student", "x" + std::to_string(i));
            QVERIFY(receivedAt(student, "x" + std::to_string(i)) != 0);
        }
        nim_api::MsgLogQueryResult result;
        QVERIFY(student.callAndWait(
            "nim_msglog_query_msg_async",
            nim_api::MsgLogQueryArgs{"mate4", nim::kNIMSessionTypeP2P, 20, QDateTime::currentMSecsSinceEpoch() + 1},
            result));
        QCOMPARE(clientIdsOf(result.result.msglogs_), QStringList());
    }

    void anotherAccountGetsNoneOfTheFirstAccountsConversation_data()
    {
        QTest::addColumn<bool>("signOut");   // else the link was lost and the other account signs in
        QTest::addColumn<QString>("second"); // the other account, one per row
        QTest::newRow("after a sign-out") << true << "student2";
        QTest::newRow("after a lost link, without a sign-out") << false << "student3";
    }

    // The student talks with "mate" and opens the chat; then, in the same
    // process, another account signs in, opens its chat with "mate" and the
    // two talk. The pages of its conversation hold its own messages alone,
    // each with its sender.
    void anotherAccountGetsNoneOfTheFirstAccountsConversation()
    {
        QFETCH(bool, signOut);
        QFETCH(QString, second);
        const std::string tag = signOut ? "out" : "lost";
        const std::string secondAccount = second.toStdString();
        Peer client(waitingStudent(server.settings()));
        QVERIFY(client.login("student", kPassword));
        auto mate = std::make_unique<Peer>(server.settings());
        QVERIFY(mate->login("mate", kPassword));
        ConversationView first;
        QVERIFY(talk(client, *mate, "mate", "first-" + tag, 2, first));
        std::list<nim::IMMessage> page;
        QVERIFY2(query(client, "mate", 4, 0, page), "the first account's opening page was not answered");

        if (signOut) {
            nim_api::LogoutResult out;
            QVERIFY(client.callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, out));
        } else {
            QVERIFY2(linkDown(client), "the link did not drop");
            QVERIFY(server.start());
            mate = std::make_unique<Peer>(server.settings());
            QVERIFY(mate->login("mate", kPassword));
        }
        QVERIFY(client.login(secondAccount, kPassword));
        QVERIFY(online(client));

        // The chat with "mate" opens, and the two talk; the cap let the
        // rows above the last one go, and the student pages back from it.
        std::list<nim::IMMessage> opening;
        QVERIFY2(query(client, "mate", 4, 0, opening), "the second account's opening page was not answered");
        QVERIFY(opening.empty());
        ConversationView view;
        QVERIFY(talk(client, *mate, "mate", "second-" + tag, 1, view, secondAccount));
        const std::string last = "second-" + tag + "-p1";
        sendText(*mate, secondAccount, last);
        const int64_t lastAt = receivedAt(client, last);
        QVERIFY(lastAt != 0);
        QStringList seen;
        int64_t anchor = lastAt;
        for (int round = 0; round < 10; ++round) {
            QVERIFY2(query(client, "mate", 20, anchor, page), "a page of the second account was not answered");
            if (page.empty())
                break;
            for (const nim::IMMessage &m : page)
                seen << QString::fromStdString(m.client_msg_id_ + " from " + m.sender_accid_);
            anchor = page.back().timetag_;
        }
        QCOMPARE(seen.join(QStringLiteral(", ")), QString::fromStdString("second-" + tag + "-s0 from " + secondAccount +
                                                                         ", second-" + tag + "-p0 from mate"));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppHistoryOutage)
#include "tst_xmpp_history_outage.moc"
