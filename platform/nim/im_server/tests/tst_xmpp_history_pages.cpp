// A conversation's history read back page by page, as the conversation page
// asks for it: the newest page first, then each older page anchored at the
// time of the oldest message shown. The archive keeps whole seconds and a
// reply often follows within the same second, so several messages share a
// time: every older page must still hold only messages older than those
// shown, none twice and none missing. Against a private Prosody where the
// teacher and the student have just chatted in a burst, and where the
// student then chats with classmates in conversations already open, so that
// the oldest time shown is that of a message sent live.

#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <QDateTime>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
constexpr int kFromTeacher = 5;
constexpr int kFromStudent = 4;

// A private text that reads "text <client id>".
void sendPrefixedText(Peer &from, const std::string &to, const std::string &clientId)
{
    nim::IMMessage text;
    text.receiver_accid_ = to;
    text.content_ = "text " + clientId;
    text.client_msg_id_ = clientId;
    from.call<nim_api::TalkSendArgs, nim_api::NoResult>("nim_talk_send_msg", nim_api::TalkSendArgs{text});
}

bool allAcknowledged(const Peer &peer, int count)
{
    return QTest::qWaitFor(
        [&] {
            int ok = 0;
            for (const auto &ack : peer.events<nim::SendMessageArc>("nim_talk_reg_ack_cb"))
                ok += ack.rescode_ == nim::kNIMResSuccess;
            return ok == count;
        },
        lumo_test::kWaitMs);
}

// The time each of `ids` was acknowledged with, once all were taken; empty
// when one was not.
std::map<QString, int64_t> acknowledgedTimes(const Peer &peer, const QStringList &ids)
{
    std::map<QString, int64_t> times;
    (void)QTest::qWaitFor(
        [&] {
            times.clear();
            for (const auto &ack : peer.events<nim::SendMessageArc>("nim_talk_reg_ack_cb")) {
                const QString id = QString::fromStdString(ack.msg_id_);
                if (ack.rescode_ == nim::kNIMResSuccess && ids.contains(id))
                    times[id] = ack.msg_timetag_;
            }
            return int(times.size()) == ids.size();
        },
        lumo_test::kWaitMs);
    if (int(times.size()) != ids.size())
        times.clear();
    return times;
}

bool allReceived(const Peer &peer, const QStringList &ids)
{
    return QTest::qWaitFor(
        [&] {
            int seen = 0;
            for (const auto &m : peer.events<nim::IMMessage>("nim_talk_reg_receive_cb"))
                seen += ids.contains(QString::fromStdString(m.client_msg_id_));
            return seen == ids.size();
        },
        lumo_test::kWaitMs);
}

// The time the message `id` reached `peer` with; 0 before it did.
int64_t receivedAt(const Peer &peer, const QString &id)
{
    for (const auto &m : peer.events<nim::IMMessage>("nim_talk_reg_receive_cb")) {
        if (QString::fromStdString(m.client_msg_id_) == id)
            return m.timetag_;
    }
    return 0;
}

QStringList clientIds(const std::list<nim::IMMessage> &messages)
{
    QStringList ids;
    for (const nim::IMMessage &m : messages)
        ids << QString::fromStdString(m.client_msg_id_);
    return ids;
}

// The conversation page as the student sees it, top to bottom: each row a
// message with the time it has. A history page goes above the rows, newest
// first, less the messages the page shows already (its own by their id,
// received ones by their time).
class ConversationView
{
public:
    struct Row
    {
        QString id;
        int64_t time = 0;
        bool own = false;
    };
    void addLive(const QString &id, int64_t time, bool own) { m_rows.push_back({id, time, own}); }
    // The rows that came, oldest first.
    int addPage(const std::list<nim::IMMessage> &page)
    {
        int added = 0;
        for (const nim::IMMessage &m : page) {
            const Row row{QString::fromStdString(m.client_msg_id_), m.timetag_, m.sender_accid_ == "student"};
            if (!shows(row)) {
                m_rows.insert(m_rows.begin(), row);
                ++added;
            }
        }
        return added;
    }
    // The row cap let every row above `id` go.
    void letGoAbove(const QString &id)
    {
        while (!m_rows.empty() && m_rows.front().id != id)
            m_rows.erase(m_rows.begin());
    }
    int64_t topTime() const { return m_rows.empty() ? 0 : m_rows.front().time; }
    QStringList ids() const
    {
        QStringList out;
        for (const Row &row : m_rows)
            out << row.id;
        return out;
    }

private:
    bool shows(const Row &row) const
    {
        return std::any_of(m_rows.begin(), m_rows.end(), [&](const Row &shown) {
            return row.own ? shown.own && shown.id == row.id : !shown.own && shown.time == row.time;
        });
    }
    std::vector<Row> m_rows;
};

// What the view should show once paged back to the start: the rows it
// shows, in its order, below every other message of the conversation in the
// archive's order (`archive` oldest first).
QStringList pagedBackWhole(const QStringList &archive, const QStringList &shown)
{
    QStringList expected;
    for (const QString &id : archive) {
        if (!shown.contains(id))
            expected << id;
    }
    return expected + shown;
}

} // namespace

class TstXmppHistoryPages : public QObject
{
    Q_OBJECT

    ProsodyServer server;
    std::unique_ptr<Peer> student;
    QStringList sent;
    static constexpr int kBurst = 12;

    static QStringList burstMates()
    {
        QStringList mates;
        for (int i = 0; i < kBurst; ++i)
            mates << QStringLiteral("burst%1").arg(i);
        return mates;
    }

    // One history query of the student's conversation with `partner`; the
    // messages newest first, as the client gets them.
    bool query(int limit, int64_t anchor, std::list<nim::IMMessage> &messages, const std::string &partner = "teacher")
    {
        nim_api::MsgLogQueryResult result;
        if (!student->callAndWait("nim_msglog_query_msg_async",
                                  nim_api::MsgLogQueryArgs{partner, nim::kNIMSessionTypeP2P, limit, anchor}, result) ||
            result.res_code != nim::kNIMResSuccess)
            return false;
        messages = result.result.msglogs_;
        return true;
    }

    // The student's archive of the conversation with `partner`, oldest
    // first, read without touching the conversation's pages.
    QStringList archiveOf(const std::string &partner)
    {
        nim_api::MsgLogQueryResult result;
        nim_api::MsgLogQueryOnlineArgs args;
        args.id = partner;
        args.limit = 100;
        if (!student->callAndWait("nim_msglog_query_msg_online_async", args, result))
            return {};
        QStringList ids = clientIds(result.result.msglogs_);
        std::reverse(ids.begin(), ids.end());
        return ids;
    }

    // Presses 查看更多消息 until a page comes back empty; what went wrong,
    // or nothing.
    QString pageBack(ConversationView &view, const std::string &partner)
    {
        for (int round = 0; round < 20; ++round) {
            std::list<nim::IMMessage> page;
            if (!query(20, view.topTime(), page, partner))
                return QStringLiteral("page %1 was not answered").arg(round);
            if (page.empty())
                return QString();
            if (view.addPage(page) == 0)
                return QStringLiteral("page %1 brought back nothing new: %2")
                    .arg(round)
                    .arg(clientIds(page).join(QLatin1Char(' ')));
        }
        return QStringLiteral("the pages did not end");
    }

    // A conversation with `partner` (signed in as `mate`): `earlier`
    // messages from the partner, then the opening page in `view`.
    bool openConversation(Peer &mate, const std::string &partner, int earlier, ConversationView &view)
    {
        QStringList ids;
        for (int i = 0; i < earlier; ++i) {
            ids << QStringLiteral("%1-e%2").arg(QString::fromStdString(partner)).arg(i);
            sendPrefixedText(mate, "student", ids.back().toStdString());
        }
        std::list<nim::IMMessage> opening;
        if (!allReceived(*student, ids) || !query(4, 0, opening, partner))
            return false;
        view.addPage(opening);
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(server.addUsers(QStringList{QStringLiteral("teacher"), QStringLiteral("student"),
                                            QStringLiteral("mate1"), QStringLiteral("mate2"), QStringLiteral("mate3"),
                                            QStringLiteral("mate4"), QStringLiteral("mate5"), QStringLiteral("mate6"),
                                            QStringLiteral("mate7"), QStringLiteral("mate8"), QStringLiteral("mate9"),
                                            QStringLiteral("mate10"), QStringLiteral("mate11")} +
                                    burstMates(),
                                QString::fromStdString(kPassword)));
        Peer teacher(server.settings());
        student = std::make_unique<Peer>(server.settings());
        QVERIFY(teacher.login("teacher", kPassword));
        QVERIFY(student->login("student", kPassword));

        // Both talk at once, early in a second, so that the archive stamps
        // most of the burst with the same whole second.
        QVERIFY(QTest::qWaitFor([] { return QDateTime::currentMSecsSinceEpoch() % 1000 < 100; }, 2000));
        for (int i = 0; i < std::max(kFromTeacher, kFromStudent); ++i) {
            if (i < kFromTeacher) {
                sendPrefixedText(teacher, "student", "t" + std::to_string(i));
                sent << QStringLiteral("t%1").arg(i);
            }
            if (i < kFromStudent) {
                sendPrefixedText(*student, "teacher", "s" + std::to_string(i));
                sent << QStringLiteral("s%1").arg(i);
            }
        }
        QVERIFY2(allAcknowledged(teacher, kFromTeacher), "the teacher's messages were not all taken");
        QVERIFY2(allAcknowledged(*student, kFromStudent), "the student's messages were not all taken");
        // Handed to the student before any page is asked: a message whose
        // handing over begins after the newest page was asked is the view's
        // live row, not the page's.
        QStringList fromTeacher;
        for (int i = 0; i < kFromTeacher; ++i)
            fromTeacher << QStringLiteral("t%1").arg(i);
        QVERIFY2(allReceived(*student, fromTeacher), "the teacher's messages did not all reach the student");
    }

    void olderPagesHoldOnlyOlderMessagesEachOnce_data()
    {
        QTest::addColumn<int>("opening");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("as the conversation page asks") << 4 << 20;
        QTest::newRow("small pages") << 3 << 2;
    }

    // Paged back to the start, the pages together are the whole
    // conversation, newest first, each message once.
    void olderPagesHoldOnlyOlderMessagesEachOnce()
    {
        QFETCH(int, opening);
        QFETCH(int, pageSize);
        std::list<nim::IMMessage> whole;
        QVERIFY2(query(100, 0, whole), "the whole conversation was not answered");
        QStringList expected = clientIds(whole);
        QStringList sorted = expected;
        sorted.sort();
        QStringList sentSorted = sent;
        sentSorted.sort();
        QCOMPARE(sorted, sentSorted);

        QStringList paged;
        std::vector<int> sizes;
        bool boundaryInsideASecond = false;
        int64_t anchor = 0;
        int limit = opening;
        for (int round = 0; round <= sent.size(); ++round) {
            std::list<nim::IMMessage> page;
            QVERIFY2(query(limit, anchor, page), qPrintable(QStringLiteral("page %1 was not answered").arg(round)));
            if (page.empty())
                break;
            QVERIFY2(int(page.size()) <= limit, qPrintable(QStringLiteral("page %1 is over its limit").arg(round)));
            // The page shows its messages above those shown; its oldest is
            // the top row, whose time anchors the next page.
            if (anchor != 0 && page.front().timetag_ / 1000 == anchor / 1000)
                boundaryInsideASecond = true;
            paged << clientIds(page);
            sizes.push_back(int(page.size()));
            anchor = page.back().timetag_;
            limit = pageSize;
        }
        QCOMPARE(paged.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
        // Every page but the last was full: nothing was left out early.
        for (size_t i = 0; i + 1 < sizes.size(); ++i)
            QCOMPARE(sizes[i], i == 0 ? opening : pageSize);
        // The case this is about: a page that starts in the same second as
        // the oldest message shown.
        QVERIFY2(boundaryInsideASecond, "no page began in the second of the message above it; the burst was too slow");
    }

    void pagesFromALiveMessageRepeatNothing_data()
    {
        QTest::addColumn<QString>("partner"); // one conversation per row
        QTest::addColumn<int>("earlier");     // messages before the conversation was opened
        QTest::addColumn<int>("opening");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<bool>("fromFirst"); // anchored at the first own message, else at the last
        QTest::newRow("first chat, from the first own message") << "mate1" << 0 << 4 << 20 << true;
        QTest::newRow("first chat, from the last own message") << "mate2" << 0 << 4 << 20 << false;
        // The opening page scrolled away: the top row with a time is live.
        QTest::newRow("history out of view, small pages") << "mate3" << 6 << 2 << 3 << true;
    }

    // The student opens the conversation, then sends messages that the
    // partner answers at once; the bubbles' times are the student's own send
    // times, which no page handed out, and the archive may keep an answer
    // before the question the student pressed first. Paged back from one of
    // them, the pages hold what the view stands above it, in the view's
    // order (which it may have let go), then the older archive, newest
    // first, each once.
    void pagesFromALiveMessageRepeatNothing()
    {
        QFETCH(QString, partner);
        QFETCH(int, earlier);
        QFETCH(int, opening);
        QFETCH(int, pageSize);
        QFETCH(bool, fromFirst);
        const std::string mateAccount = partner.toStdString();
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));

        QStringList earlierFromStudent, earlierFromMate;
        for (int i = 0; i < earlier; ++i) {
            const QString id = QStringLiteral("%1-e%2").arg(partner).arg(i);
            if (i % 2 == 0) {
                sendPrefixedText(*student, mateAccount, id.toStdString());
                earlierFromStudent << id;
            } else {
                sendPrefixedText(mate, "student", id.toStdString());
                earlierFromMate << id;
            }
        }
        QVERIFY2(int(acknowledgedTimes(*student, earlierFromStudent).size()) == earlierFromStudent.size(),
                 "the student's earlier messages were not all taken");
        // All in before the conversation is opened.
        QVERIFY2(allReceived(*student, earlierFromMate), "the partner's earlier messages did not all arrive");

        std::list<nim::IMMessage> openingPage;
        QVERIFY2(query(opening, 0, openingPage, mateAccount), "the opening page was not answered");
        QCOMPARE(int(openingPage.size()), std::min(opening, earlier));

        // Each answer is taken before the next press, so the view stands
        // them in that order whatever order the archive keeps.
        QStringList own, answers, viewOrder;
        for (int i = 0; i < 3; ++i) {
            own << QStringLiteral("%1-s%2").arg(partner).arg(i);
            sendPrefixedText(*student, mateAccount, own.back().toStdString());
            answers << QStringLiteral("%1-a%2").arg(partner).arg(i);
            sendPrefixedText(mate, "student", answers.back().toStdString());
            QVERIFY2(allReceived(*student, answers), "the answer did not reach the student");
            viewOrder << own.back() << answers.back();
        }
        const std::map<QString, int64_t> sentAt = acknowledgedTimes(*student, own);
        QVERIFY2(!sentAt.empty(), "the student's messages were not all taken");

        // The whole conversation, newest first, read from the student's
        // archive without touching the conversation's pages.
        nim_api::MsgLogQueryResult wholeResult;
        nim_api::MsgLogQueryOnlineArgs wholeArgs;
        wholeArgs.id = mateAccount;
        wholeArgs.limit = 100;
        QVERIFY(student->callAndWait("nim_msglog_query_msg_online_async", wholeArgs, wholeResult));
        const QStringList wholeIds = clientIds(wholeResult.result.msglogs_);
        QCOMPARE(wholeIds.size(), earlier + viewOrder.size());
        const QString anchorId = fromFirst ? own.front() : own.back();
        // Above the anchor: the live rows before it, then the opening page
        // and what is older (with the anchor on top, the view let them go).
        QStringList expected = viewOrder.mid(0, viewOrder.indexOf(anchorId));
        std::reverse(expected.begin(), expected.end());
        for (const QString &id : wholeIds) {
            if (!viewOrder.contains(id))
                expected << id;
        }
        const int64_t anchorTime = sentAt.at(anchorId);

        QStringList paged;
        std::vector<int> sizes;
        int64_t anchor = anchorTime;
        for (int round = 0; round <= int(wholeIds.size()); ++round) {
            std::list<nim::IMMessage> page;
            QVERIFY2(query(pageSize, anchor, page, mateAccount),
                     qPrintable(QStringLiteral("page %1 was not answered").arg(round)));
            if (page.empty())
                break;
            QVERIFY2(int(page.size()) <= pageSize, qPrintable(QStringLiteral("page %1 is over its limit").arg(round)));
            paged << clientIds(page);
            sizes.push_back(int(page.size()));
            anchor = page.back().timetag_;
        }
        QCOMPARE(paged.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
        for (size_t i = 0; i + 1 < sizes.size(); ++i)
            QCOMPARE(sizes[i], pageSize);
    }

    void pagesFromTheViewsTopRowAfterTheCap_data()
    {
        QTest::addColumn<QString>("partner"); // one conversation per row
        QTest::addColumn<int>("rounds");      // own messages, each answered
        // Each question pressed while the answer above it was still being
        // handed over.
        QTest::addColumn<bool>("pressedWhileHandedOver");
        QTest::newRow("the cap took history and live rows; an answer on top") << "mate4" << 30 << false;
        QTest::newRow("the cap took one history row; its second on top") << "mate5" << 24 << false;
        // A busy machine may leave the backend's thread waiting right after
        // the view took an answer: the next press then comes while the
        // backend still hands the answer over.
        QTest::newRow("an answer on top, the next question pressed while it was handed over") << "mate13" << 30 << true;
    }

    // The conversation page as a student keeps it: the opening page, then
    // quick questions that the partner answers, each row with the time it
    // came with, the oldest rows deleted once the page holds 51. Paged back
    // from the page's top row, the view gains the whole conversation older
    // than that row, newest first, each once: what the cap deleted too.
    void pagesFromTheViewsTopRowAfterTheCap()
    {
        QFETCH(QString, partner);
        QFETCH(int, rounds);
        QFETCH(bool, pressedWhileHandedOver);
        constexpr int kEarlier = 6;
        constexpr int kOpening = 4;
        constexpr int kRowCap = 51;
        constexpr int kPage = 20;
        const std::string mateAccount = partner.toStdString();
        if (pressedWhileHandedOver) // an account made for this row alone
            QVERIFY(server.addUsers(QStringList{partner}, QString::fromStdString(kPassword)));
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));

        // Earlier messages, in one burst early in a second, so that the
        // opening page's rows share their second.
        QVERIFY(QTest::qWaitFor([] { return QDateTime::currentMSecsSinceEpoch() % 1000 < 100; }, 2000));
        QStringList earlierFromMate;
        for (int i = 0; i < kEarlier; ++i) {
            earlierFromMate << QStringLiteral("%1-e%2").arg(partner).arg(i);
            sendPrefixedText(mate, "student", earlierFromMate.back().toStdString());
        }
        QVERIFY2(allReceived(*student, earlierFromMate), "the earlier messages did not all arrive");

        // The page's rows, oldest first: message id and the time it has.
        std::vector<std::pair<QString, int64_t>> rows;
        std::list<nim::IMMessage> openingPage;
        QVERIFY2(query(kOpening, 0, openingPage, mateAccount), "the opening page was not answered");
        QCOMPARE(int(openingPage.size()), kOpening);
        for (auto it = openingPage.rbegin(); it != openingPage.rend(); ++it)
            rows.emplace_back(QString::fromStdString(it->client_msg_id_), it->timetag_);

        // A question, and the answer once it has arrived: the order the
        // page shows them in is the conversation's. The round of the rows
        // at the cap's edge starts early in a second, so that they share it.
        const int edgeRound = (int(rows.size()) + 2 * rounds - kRowCap - kOpening - 1) / 2;
        // The student's backend serves the other tests too: a check that
        // fails here must not leave it held.
        struct EndLingering
        {
            Peer &peer;
            ~EndLingering() { peer.endLingering(); }
        } endLingering{*student};
        for (int i = 0; i < rounds; ++i) {
            if (i == edgeRound)
                QVERIFY(QTest::qWaitFor([] { return QDateTime::currentMSecsSinceEpoch() % 1000 < 100; }, 2000));
            const QString question = QStringLiteral("%1-s%2").arg(partner).arg(i);
            sendPrefixedText(*student, mateAccount, question.toStdString());
            student->endLingering(); // the press is made: the answer's handing over ends
            QVERIFY2(allReceived(mate, {question}), qPrintable(question + " did not arrive"));
            const QString answer = QStringLiteral("%1-a%2").arg(partner).arg(i);
            std::map<QString, int64_t> sentAt;
            if (pressedWhileHandedOver) {
                // Taken before the answer comes: its acknowledgement would
                // wait behind the answer's handing over.
                sentAt = acknowledgedTimes(*student, {question});
                student->lingerAfterDeliveries();
            }
            sendPrefixedText(mate, "student", answer.toStdString());
            if (!pressedWhileHandedOver)
                sentAt = acknowledgedTimes(*student, {question});
            QVERIFY2(!sentAt.empty(), qPrintable(question + " was not taken"));
            QVERIFY2(allReceived(*student, {answer}), qPrintable(answer + " did not arrive"));
            rows.emplace_back(question, sentAt.at(question));
            rows.emplace_back(answer, receivedAt(*student, answer));
        }
        student->endLingering();
        const int deleted = std::max(0, int(rows.size()) - kRowCap);
        QVERIFY(deleted > 0);
        const QString top = rows[deleted].first;

        // The conversation newest first, as it went: each message was sent
        // once the one before it had arrived.
        QStringList conversation = earlierFromMate;
        for (int i = 0; i < rounds; ++i)
            conversation << QStringLiteral("%1-s%2").arg(partner).arg(i)
                         << QStringLiteral("%1-a%2").arg(partner).arg(i);
        std::reverse(conversation.begin(), conversation.end());
        const QStringList expected = conversation.mid(conversation.indexOf(top) + 1);
        QCOMPARE(int(expected.size()), kEarlier - kOpening + deleted); // all but the rows from the top one on
        // The case this is about: the row the cap deleted last shares its
        // second with the top row.
        QVERIFY2(rows[deleted].second / 1000 == rows[deleted - 1].second / 1000,
                 "the row above the top one is of another second; the exchange was too slow");

        // What the view adds of each page, in the page's order. A page from
        // an answer also brings the question pressed while the answer was
        // still being handed over (the backend cannot tell which of the two
        // the view showed first); the view shows that question below the
        // answer already and leaves it out.
        ConversationView view;
        for (int i = deleted; i < int(rows.size()); ++i)
            view.addLive(rows[i].first, rows[i].second, rows[i].first.startsWith(partner + QStringLiteral("-s")));
        QStringList paged;
        std::vector<int> sizes;
        for (int round = 0; round <= conversation.size(); ++round) {
            std::list<nim::IMMessage> page;
            QVERIFY2(query(kPage, view.topTime(), page, mateAccount),
                     qPrintable(QStringLiteral("page %1 was not answered").arg(round)));
            if (page.empty())
                break;
            QVERIFY2(int(page.size()) <= kPage, qPrintable(QStringLiteral("page %1 is over its limit").arg(round)));
            const int added = view.addPage(page);
            QVERIFY2(added > 0, qPrintable(QStringLiteral("page %1 brought back nothing new: %2")
                                               .arg(round)
                                               .arg(clientIds(page).join(QLatin1Char(' ')))));
            QStringList fresh = view.ids().mid(0, added);
            std::reverse(fresh.begin(), fresh.end());
            paged << fresh;
            sizes.push_back(int(page.size()));
        }
        QCOMPARE(paged.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
        for (size_t i = 0; i + 1 < sizes.size(); ++i)
            QCOMPARE(sizes[i], kPage);
    }

    void openingPageLeavesOutWhatTheViewTookMeanwhile_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<bool>("fromPartner"); // else the student's own
        QTest::newRow("the partner's message") << "mate6" << true;
        QTest::newRow("the student's own message") << "mate7" << false;
    }

    // The window opens a conversation while a message is on its way: it
    // reaches the student's backend, archived already, while the backend is
    // busy, and the view takes it live after it asked for the opening page.
    // The opening page is the messages before it: the view shows it once.
    void openingPageLeavesOutWhatTheViewTookMeanwhile()
    {
        QFETCH(QString, partner);
        QFETCH(bool, fromPartner);
        const std::string mateAccount = partner.toStdString();
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        QStringList earlier;
        for (int i = 0; i < 5; ++i) {
            earlier << QStringLiteral("%1-e%2").arg(partner).arg(i);
            sendPrefixedText(mate, "student", earlier.back().toStdString());
        }
        QVERIFY2(allReceived(*student, earlier), "the earlier messages did not all arrive");

        const QString live = partner + QStringLiteral("-live");
        auto answer = std::make_shared<std::any>();
        {
            BackendHold hold(*student);
            QVERIFY(hold.held());
            if (fromPartner) {
                sendPrefixedText(mate, "student", live.toStdString());
                QVERIFY2(allAcknowledged(mate, int(earlier.size()) + 1), "the server did not take the message");
            }
            student->call<nim_api::MsgLogQueryArgs, nim_api::MsgLogQueryResult>(
                "nim_msglog_query_msg_async", nim_api::MsgLogQueryArgs{mateAccount, nim::kNIMSessionTypeP2P, 4, 0},
                answer);
            if (!fromPartner)
                sendPrefixedText(*student, mateAccount, live.toStdString()); // pressed on the page just opened
        }
        QVERIFY2(fromPartner ? allReceived(*student, {live}) : !acknowledgedTimes(*student, {live}).empty(),
                 "the message was not taken live");
        QVERIFY2(QTest::qWaitFor([&] { return answer->has_value(); }, lumo_test::kWaitMs),
                 "the opening page was not answered");
        const auto page = std::any_cast<nim_api::MsgLogQueryResult>(*answer).result.msglogs_;
        QStringList newest = earlier.mid(1);
        std::reverse(newest.begin(), newest.end());
        QCOMPARE(clientIds(page).join(QLatin1Char(' ')), newest.join(QLatin1Char(' ')));
    }

    void pagingFromEitherRowOfAPairShownOutOfOrder_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<bool>("deliveredAfterPress"); // else taken by the backend after the send
        QTest::addColumn<bool>("answerOnTop");         // else the second question
        QTest::newRow("answer taken after the send; the question on top") << "mate8" << false << false;
        QTest::newRow("answer taken after the send; the answer on top") << "mate9" << false << true;
        QTest::newRow("answer shown between press and send; the question on top") << "mate10" << true << false;
        QTest::newRow("answer shown between press and send; the answer on top") << "mate11" << true << true;
    }

    // The student sends q1 and q2 quickly, and the answer to q1 reaches the
    // server between them: the view shows q1, q2, answer (q2 stands at the
    // press), the archive keeps q1, answer, q2. The answer reaches the view
    // either after the backend sent q2, or between the press and the send.
    // Once the row cap leaves q2 or the answer on top, paging back brings
    // every message older than what the view shows, each once.
    void pagingFromEitherRowOfAPairShownOutOfOrder()
    {
        QFETCH(QString, partner);
        QFETCH(bool, deliveredAfterPress);
        QFETCH(bool, answerOnTop);
        const std::string mateAccount = partner.toStdString();
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        ConversationView view;
        QVERIFY2(openConversation(mate, mateAccount, 6, view), "the conversation did not open");

        const QString q1 = partner + QStringLiteral("-q1"), q2 = partner + QStringLiteral("-q2"),
                      answer = partner + QStringLiteral("-a1");
        sendPrefixedText(*student, mateAccount, q1.toStdString());
        const auto q1At = acknowledgedTimes(*student, {q1});
        QVERIFY2(!q1At.empty(), "q1 was not taken");
        view.addLive(q1, q1At.at(q1), true);
        QVERIFY2(allReceived(mate, {q1}), "q1 did not arrive");
        if (deliveredAfterPress) {
            student->holdDeliveries();
            sendPrefixedText(mate, "student", answer.toStdString());
            QVERIFY2(student->deliveryWaits(), "the answer did not reach the student's backend");
            sendPrefixedText(*student, mateAccount, q2.toStdString()); // the press
            student->releaseDeliveries();
        } else {
            BackendHold hold(*student);
            QVERIFY(hold.held());
            sendPrefixedText(mate, "student", answer.toStdString());
            QVERIFY2(allAcknowledged(mate, 7), "the server did not take the answer");
            sendPrefixedText(*student, mateAccount, q2.toStdString());
        }
        const auto q2At = acknowledgedTimes(*student, {q2});
        QVERIFY2(!q2At.empty(), "q2 was not taken");
        QVERIFY2(allReceived(*student, {answer}), "the answer did not arrive");
        view.addLive(q2, q2At.at(q2), true);
        view.addLive(answer, receivedAt(*student, answer), false);

        const QStringList archive = archiveOf(mateAccount);
        QVERIFY2(archive.indexOf(answer) >= 0 && archive.indexOf(answer) < archive.indexOf(q2),
                 qPrintable(QStringLiteral("the answer did not reach the server between the questions: ") +
                            archive.join(QLatin1Char(' '))));
        view.letGoAbove(answerOnTop ? answer : q2);
        const QStringList shown = view.ids();
        const QString fault = pageBack(view, mateAccount);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral("; the view: ") + view.ids().join(' ')));
        QCOMPARE(view.ids().join(QLatin1Char(' ')), pagedBackWhole(archive, shown).join(QLatin1Char(' ')));
    }

    void pagingFromEachRowOfABurst_data()
    {
        QTest::addColumn<int>("top");
        for (int i = 0; i < kBurst; ++i)
            QTest::addRow("row %d of the burst on top", i) << i;
    }

    // Right after the opening page the partner sends a dozen messages at
    // once, which reach the student within a millisecond or two. Once the
    // row cap leaves any of them on top, paging back brings every message
    // older than what the view shows, each once.
    void pagingFromEachRowOfABurst()
    {
        QFETCH(int, top);
        const std::string mateAccount = burstMates().at(top).toStdString();
        const QString partner = QString::fromStdString(mateAccount);
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        ConversationView view;
        QVERIFY2(openConversation(mate, mateAccount, 6, view), "the conversation did not open");

        QStringList burst;
        {
            // Held, so that the student's backend reads the burst at once.
            BackendHold hold(*student);
            QVERIFY(hold.held());
            for (int i = 0; i < kBurst; ++i) {
                burst << QStringLiteral("%1-b%2").arg(partner).arg(i);
                sendPrefixedText(mate, "student", burst.back().toStdString());
            }
            QVERIFY2(allAcknowledged(mate, 6 + kBurst), "the server did not take the burst");
        }
        QVERIFY2(allReceived(*student, burst), "the burst did not arrive");
        std::vector<int64_t> times;
        for (const QString &id : burst) {
            times.push_back(receivedAt(*student, id));
            view.addLive(id, times.back(), false);
        }
        bool withinAMillisecond = false;
        for (size_t i = 1; i < times.size(); ++i)
            withinAMillisecond |= times[i] - times[i - 1] <= 1;
        QVERIFY2(withinAMillisecond, "no two messages of the burst came within a millisecond");

        const QStringList archive = archiveOf(mateAccount);
        view.letGoAbove(burst.at(top));
        const QStringList shown = view.ids();
        const QString fault = pageBack(view, mateAccount);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral("; the view: ") + view.ids().join(' ')));
        QCOMPARE(view.ids().join(QLatin1Char(' ')), pagedBackWhole(archive, shown).join(QLatin1Char(' ')));
    }

    // The window closes a conversation while the page its view asked for
    // waits for the archive, and opens the conversation again before the
    // answer. The answers come in the order asked: the closed view's page
    // brings nothing, so that the new view does not take it for its opening
    // page, which holds the newest messages.
    void pageOfAClosedViewBringsNothing()
    {
        const std::string mateAccount = "mate12";
        QVERIFY(server.addUsers(QStringList{QString::fromStdString(mateAccount)}, QString::fromStdString(kPassword)));
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        ConversationView closed;
        QVERIFY2(openConversation(mate, mateAccount, 6, closed), "the conversation did not open");
        QStringList newest = closed.ids();
        QCOMPARE(newest.size(), 4);
        std::reverse(newest.begin(), newest.end());

        auto page = std::make_shared<std::any>();
        auto opening = std::make_shared<std::any>();
        {
            // Held, so that the opening is asked before the page is answered.
            BackendHold hold(*student);
            QVERIFY(hold.held());
            student->call<nim_api::MsgLogQueryArgs, nim_api::MsgLogQueryResult>(
                "nim_msglog_query_msg_async",
                nim_api::MsgLogQueryArgs{mateAccount, nim::kNIMSessionTypeP2P, 20, closed.topTime()}, page);
            student->call<nim_api::MsgLogQueryArgs, nim_api::MsgLogQueryResult>(
                "nim_msglog_query_msg_async", nim_api::MsgLogQueryArgs{mateAccount, nim::kNIMSessionTypeP2P, 4, 0},
                opening);
        }
        QVERIFY2(QTest::qWaitFor([&] { return page->has_value() && opening->has_value(); }, lumo_test::kWaitMs),
                 "the page and the opening page were not both answered");
        const auto pageHeld = std::any_cast<nim_api::MsgLogQueryResult>(*page).result.msglogs_;
        QCOMPARE(clientIds(pageHeld).join(QLatin1Char(' ')), QString());
        const auto openingHeld = std::any_cast<nim_api::MsgLogQueryResult>(*opening).result.msglogs_;
        QCOMPARE(clientIds(openingHeld).join(QLatin1Char(' ')), newest.join(QLatin1Char(' ')));
    }

    void cleanupTestCase()
    {
        student.reset();
        server.stop();
    }
};

QTEST_MAIN(TstXmppHistoryPages)
#include "tst_xmpp_history_pages.moc"
