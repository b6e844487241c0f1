// A conversation's history read back page by page, as the conversation page
// asks for it: the newest page first, then each older page anchored at the
// time of the oldest message shown. The archive keeps whole seconds and a
// reply often follows within the same second, so several messages share a
// time: every older page must still hold only messages older than those
// shown, none twice and none missing. Against a private Prosody where the
// teacher and the student have just chatted in a burst.

#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <QDateTime>

#include <string>
#include <vector>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
constexpr int kFromTeacher = 5;
constexpr int kFromStudent = 4;

void sendText(Peer &from, const std::string &to, const std::string &clientId)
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

QStringList clientIds(const std::list<nim::IMMessage> &messages)
{
    QStringList ids;
    for (const nim::IMMessage &m : messages)
        ids << QString::fromStdString(m.client_msg_id_);
    return ids;
}

} // namespace

class TstXmppHistoryPages : public QObject
{
    Q_OBJECT

    ProsodyServer server;
    std::unique_ptr<Peer> student;
    QStringList sent;

    // One history query of the student's conversation with the teacher;
    // the messages newest first, as the client gets them.
    bool query(int limit, int64_t anchor, std::list<nim::IMMessage> &messages)
    {
        nim_api::MsgLogQueryResult result;
        if (!student->callAndWait("nim_msglog_query_msg_async",
                                  nim_api::MsgLogQueryArgs{"teacher", nim::kNIMSessionTypeP2P, limit, anchor},
                                  result) ||
            result.res_code != nim::kNIMResSuccess)
            return false;
        messages = result.result.msglogs_;
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(
            server.addUsers({QStringLiteral("teacher"), QStringLiteral("student")}, QString::fromStdString(kPassword)));
        Peer teacher(server.settings());
        student = std::make_unique<Peer>(server.settings());
        QVERIFY(teacher.login("teacher", kPassword));
        QVERIFY(student->login("student", kPassword));

        // Both talk at once, early in a second, so that the archive stamps
        // most of the burst with the same whole second.
        QVERIFY(QTest::qWaitFor([] { return QDateTime::currentMSecsSinceEpoch() % 1000 < 100; }, 2000));
        for (int i = 0; i < std::max(kFromTeacher, kFromStudent); ++i) {
            if (i < kFromTeacher) {
                sendText(teacher, "student", "t" + std::to_string(i));
                sent << QStringLiteral("t%1").arg(i);
            }
            if (i < kFromStudent) {
                sendText(*student, "teacher", "s" + std::to_string(i));
                sent << QStringLiteral("s%1").arg(i);
            }
        }
        QVERIFY2(allAcknowledged(teacher, kFromTeacher), "the teacher's messages were not all taken");
        QVERIFY2(allAcknowledged(*student, kFromStudent), "the student's messages were not all taken");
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
            if (anchor != 0 && page.front().timetag_ == anchor)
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

    void cleanupTestCase()
    {
        student.reset();
        server.stop();
    }
};

QTEST_MAIN(TstXmppHistoryPages)
#include "tst_xmpp_history_pages.moc"
