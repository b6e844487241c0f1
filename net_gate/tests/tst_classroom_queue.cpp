// The raise-hand queue requests, the microphone invitation answers, flowers
// and classmate profiles.

#include "classroom_results.h"
#include "classroom_test.h"
#include "user_center_interface.h"

using net_test::answerFile;
using net_test::CannedAnswer;
using net_test::GateUnderTest;
using namespace NetGateHelper;

namespace {

// "accid|nickname|status|headIcon" per entry.
QStringList describe(const std::vector<Raise_Hand_Info> &list)
{
    QStringList out;
    for (const Raise_Hand_Info &entry : list)
        out << QString::fromStdString(entry.accid + '|' + entry.nickname + '|' + std::to_string(entry.status) + '|' +
                                      entry.headIcon);
    return out;
}

// Turns a row's request number into the matching NetGate call, with token T, course 7 and class 8
// fixed so that the expected queries can be written out in full. The student id goes into 29, 31
// and 32 only; the other numbers drop it. A number without a case sends nothing and gives false,
// so the caller's QVERIFY ends the row before the wait.
bool startQueueRequest(NetGate &gate, int type, const std::string &studentId)
{
    const std::string token = "T";
    switch (type) {
    case 28:
        return gate.DoRaiseHand(token, 7, 8);
    case 29:
        return gate.DoAgreeInChannel(token, 7, 8, studentId);
    case 30:
        return gate.DoOutChannel(token, 7, 8);
    case 31:
        return gate.DoKickStudent(token, 7, 8, studentId);
    case 32:
        return gate.DoInviteStudent(token, 7, 8, studentId);
    case 33:
        return gate.DoStudentSendPushSuc(token, 7, 8);
    case 57:
        return gate.DoQueryRaiseHandList(token, 7, 8);
    }
    return false;
}

} // namespace

// The gate tests here build their own GateUnderTest, lay down the canned answer, start one request
// and wait on the signal log before they look at the recorded request or at the values a slot
// kept. Answer and connections have to be in place before the request starts. The queue and
// invitation rows name a request by number, which startQueueRequest or the test itself turns into
// a call.
class TestClassroomQueue : public QObject
{
    Q_OBJECT

    QStringList received;

    // Ties the seven queue signals to one slot, so a test finds the list in the same member
    // whichever request it started. Call it before the request: a signal emitted without a
    // connection is lost.
    void listenForQueues(NetGate &gate)
    {
        // The member outlives a row of the table, so without this the list of the row before could
        // pass for this row's answer.
        received.clear();
        const auto keep = [this](std::vector<Raise_Hand_Info> list) { received = describe(list); };
        connect(&gate, &NetGate::signal_http_RaiseHandSucc, this, keep);
        connect(&gate, &NetGate::signal_http_AgreeInChannelSucc, this, keep);
        connect(&gate, &NetGate::signal_http_OutChannelSucc, this, keep);
        connect(&gate, &NetGate::signal_http_KickStudentSucc, this, keep);
        connect(&gate, &NetGate::signal_http_InviteStudentSucc, this, keep);
        connect(&gate, &NetGate::signal_http_StudentSendPushSucResponseSuc, this, keep);
        connect(&gate, &NetGate::signal_http_QueryRaiseHandListSucc, this, keep);
    }

private slots:
    void initTestCase() { CHttpClient::setTimeoutsForTesting(2000, 2000); }

    void queueAddresses_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        // The expected queries are compared byte for byte, so the order of the keys counts.
        // Opening and tail both hold terminalType=1, and a request built from the two carries it
        // twice.
        const QByteArray opening = "token=T&terminalType=1&courseId=7&classId=8";
        // The id sent is "a&b " plus 300 times z, 304 characters. The & becomes %26 and the space
        // %20, which makes 308 bytes here. A bare & would end the value after the a, and the long
        // run shows that the id is not cut.
        const QByteArray student = "&studentId=a%26b%20" + QByteArray(300, 'z');
        const QByteArray tail = "&clientType=1&terminalType=1";
        QTest::newRow("raise hand") << 28 << QByteArray("/api/interaction/raise-hand") << opening + tail;
        QTest::newRow("agree") << 29 << QByteArray("/api/interaction/agree-in-channel") << opening + student + tail;
        QTest::newRow("out") << 30 << QByteArray("/api/interaction/out-channel") << opening + tail;
        QTest::newRow("kick") << 31 << QByteArray("/api/interaction/kick-student") << opening + student + tail;
        QTest::newRow("invite") << 32 << QByteArray("/api/interaction/invite-student") << opening + student + tail;
        QTest::newRow("pushing") << 33 << QByteArray("/api/interaction/in-channel") << opening + tail;
        // Reading the queue does not start with the common opening: its only terminalType=1 comes
        // from the tail.
        QTest::newRow("read the queue") << 57 << QByteArray("/api/interaction/query-raiseHandList")
                                        << QByteArray("token=T&courseId=7&classId=8") + tail;
    }
    void queueAddresses()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        GateUnderTest t;
        t.net.api.setDefaultAnswer(CannedAnswer::json(R"({"status":0})"));
        QVERIFY(startQueueRequest(t.gate, type, "a&b " + std::string(300, 'z')));
        LUMO_WAIT_COMPARE(t.log.names.size(), 1, lumo_test::kWaitMs);
        const auto request = t.onlyRequest();
        QCOMPARE(request.path, path);
        QCOMPARE(request.query, query);
    }

    void queueReading_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("entries");
        // Every entry starts afresh: nothing of the entry before it is kept.
        const QStringList fresh{"1001|甲|0|", "||2|", "|丙|1|", "7||3|", "-5|戊|0|"};
        const QByteArray file = answerFile("classroom", "queue_mixed.json");
        QTest::newRow("raise hand") << 28 << file << fresh;
        QTest::newRow("read the queue") << 57 << file << fresh;
        QTest::newRow("agree") << 29 << file << fresh;
        // An empty list, a missing data part and an object in place of the array come out as
        // success with no entries, not as a failure.
        QTest::newRow("empty list") << 30 << QByteArray(R"({"status":0,"data":{"raiseHandList":[]}})") << QStringList{};
        QTest::newRow("no data") << 33 << QByteArray(R"({"status":0})") << QStringList{};
        QTest::newRow("list no array") << 57 << QByteArray(R"({"status":0,"data":{"raiseHandList":{"accid":1}}})")
                                       << QStringList{};
        // Elements that are not objects still count: 1 and "x" give two entries with status 0 and
        // empty texts, so the list stays as long as the array.
        QTest::newRow("elements no objects")
            << 28 << QByteArray(R"({"status":0,"data":{"raiseHandList":[1,"x"]}})") << QStringList{"||0|", "||0|"};
    }
    void queueReading()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, entries);
        GateUnderTest t;
        listenForQueues(t.gate);
        t.net.api.setDefaultAnswer(CannedAnswer::json(answer));
        QVERIFY(startQueueRequest(t.gate, type, "s"));
        LUMO_WAIT_COMPARE(t.log.names.size(), 1, lumo_test::kWaitMs);
        // The signal for request 33 ends in Suc, the other six in Succ. A name ending in Succ does
        // not end in Suc, so both are tried, and one ending in Failed passes neither. For rows
        // that expect no entries this tells an empty list from a refusal.
        QVERIFY(t.log.names.first().endsWith(QLatin1String("Succ")) ||
                t.log.names.first().endsWith(QLatin1String("Suc")));
        QCOMPARE(received, entries);
    }

    // The record column is result, code, msg and messageId. The server's status lands in code, as
    // with 7 or -3, while result stays 0 in these rows even when the request is refused, so a
    // refusal shows in the signal and the code.
    void invitationAnswers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QVariantList>("record");
        QTest::newRow("accepted") << 39 << QByteArray(R"({"status":0,"msg":"好","messageId":"W1"})")
                                  << "signal_http_StudentAgreeWheatInviteSucc" << QVariantList{0, 0, "好", "W1"};
        QTest::newRow("accept refused") << 39 << QByteArray(R"({"status":7,"msg":"晚了","messageId":"W7"})")
                                        << "signal_http_StudentAgreeWheatInviteFailed"
                                        << QVariantList{0, 7, "晚了", "W7"};
        // A missing status reads as 0 and so counts as success; the missing messageId becomes an
        // empty text.
        QTest::newRow("declined without status")
            << 40 << QByteArray(R"({"msg":"m"})") << "signal_http_StudentRefuseWheatInviteSucc"
            << QVariantList{0, 0, "m", ""};
        QTest::newRow("push failure, list ignored")
            << 38 << QByteArray(R"({"status":0,"data":{"raiseHandList":[{"accid":1}]}})")
            << "signal_http_StudentSendPushFailSucc" << QVariantList{0, 0, "", ""};
        QTest::newRow("push failure refused") << 38 << QByteArray(R"({"status":-3,"data":{}})")
                                              << "signal_http_StudentSendPushFailFailed" << QVariantList{0, -3, "", ""};
    }
    void invitationAnswers()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, answer);
        QFETCH(QString, signal);
        QFETCH(QVariantList, record);
        GateUnderTest t;
        t.net.api.setDefaultAnswer(CannedAnswer::json(answer));
        // This local hides the member of the same name; the slot below captures the local by
        // reference, and the member stays untouched.
        QVariantList received;
        const auto keep = [&](StudentWheat_Result r) {
            received = {r.result, r.code, QString::fromStdString(r.msg), QString::fromStdString(r.messageId)};
        };
        // The loop over a braced list compiles only while the six signals have one and the same
        // type, here with a StudentWheat_Result as argument. Success and failure share the slot
        // because a refusal carries a full record too.
        for (auto signalOf :
             {&NetGate::signal_http_StudentSendPushFailSucc, &NetGate::signal_http_StudentSendPushFailFailed,
              &NetGate::signal_http_StudentAgreeWheatInviteSucc, &NetGate::signal_http_StudentAgreeWheatInviteFailed,
              &NetGate::signal_http_StudentRefuseWheatInviteSucc, &NetGate::signal_http_StudentRefuseWheatInviteFailed})
            connect(&t.gate, signalOf, this, keep);

        const std::string token = "T";
        const bool taken = type == 38   ? t.gate.DoStudentSendPushFail(token, 7, 8)
                           : type == 39 ? t.gate.DoStudentAgreeWheatInvite(token, 7, 8)
                                        : t.gate.DoStudentRefuseWheatInvite(token, 7, 8);
        QVERIFY(taken);
        LUMO_WAIT_COMPARE(t.log.names, QStringList{signal}, lumo_test::kWaitMs);
        QCOMPARE(received, record);
        const QByteArray path = type == 38   ? "/api/interaction/push-stream-fail"
                                : type == 39 ? "/api/interaction/accept-invite"
                                             : "/api/interaction/reject-invite";
        QCOMPARE(t.onlyRequest().path, path);
        QCOMPARE(t.onlyRequest().query,
                 QByteArray("token=T&terminalType=1&courseId=7&classId=8&clientType=1&terminalType=1"));
    }

    void flowerAddress()
    {
        GateUnderTest t;
        t.net.api.setDefaultAnswer(CannedAnswer::json(R"({"status":0})"));
        // The + has to travel as %2B, since a plain + in a query is commonly read as a space. The
        // nickname goes out as UTF-8 with its bytes escaped: 小 becomes %E5%B0%8F and the & after
        // it %26.
        QVERIFY(t.gate.DoSendFlower("T+", 7, 8, "小&a"));
        LUMO_WAIT_COMPARE(t.log.names, QStringList{"signal_http_SendFlowerImSucc"}, lumo_test::kWaitMs);
        const auto request = t.onlyRequest();
        QCOMPARE(request.path, QByteArray("/api/interaction/send-flower"));
        QCOMPARE(request.query, QByteArray("token=T%2B&courseId=7&classId=8&nickname=%E5%B0%8F%26a"
                                           "&clientType=1&terminalType=1&terminalType=1"));
    }

    // Goes to UserCenterInterface directly, without the gate, so result is filled when the call
    // returns and there is no signal to wait for. GateUnderTest is still needed for the server
    // that answers and records the request.
    void chapterFlowerAddress()
    {
        GateUnderTest t;
        t.net.api.setDefaultAnswer(CannedAnswer::text(""));
        Request_Result result;
        UserCenterInterface::GetInstance()->sendChapterFlower("T", 7, 8, 9, result);
        QCOMPARE(result.code, 8403140);
        QCOMPARE(QString::fromStdString(result.msg), QStringLiteral("刚刚服务器开了小差，送花失败，请尝试重新送花！"));
        const auto request = t.onlyRequest();
        QCOMPARE(request.path, QByteArray("/api/interaction/send-flower"));
        QVERIFY(request.query.startsWith("token=T&terminalType=1&courseId=7&classId=8&chapterId=9&list="));
        QVERIFY(request.query.contains("&pcMac="));
        QVERIFY(request.query.contains("&clientVersion="));
    }

    void profileAddress_data()
    {
        QTest::addColumn<int>("courseId");
        QTest::addColumn<QByteArray>("query");
        // Course -1 stands for no course and takes the class with it: class 8 is passed in, yet
        // neither courseId nor classId appears. Course 0 in the next row is sent like a real id,
        // so leaving out everything that is not positive would break it.
        QTest::newRow("no course") << -1
                                   << QByteArray("token=T&terminalType=1&userId=u%201&clientType=1&terminalType=1");
        QTest::newRow("course 0") << 0
                                  << QByteArray("token=T&terminalType=1&courseId=0&classId=8&userId=u%201"
                                                "&clientType=1&terminalType=1");
    }
    void profileAddress()
    {
        QFETCH(int, courseId);
        QFETCH(QByteArray, query);
        GateUnderTest t;
        t.net.api.setDefaultAnswer(CannedAnswer::json(R"({"status":0})"));
        QVERIFY(t.gate.DoGetOthersInfo("T", courseId, 8, "u 1"));
        LUMO_WAIT_COMPARE(t.log.names, QStringList{"signal_http_GetOthersInfoSucc"}, lumo_test::kWaitMs);
        QCOMPARE(t.onlyRequest().path, QByteArray("/api/interaction/get-others-info"));
        QCOMPARE(t.onlyRequest().query, query);
    }

    void profileReading_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<qint64>("uid");
        QTest::newRow("answer file") << answerFile("classroom", "profile.json")
                                     << QStringList{"stu9", "同学", "h.png", "10001", "e@x", "13800000000"}
                                     << qint64(12);
        const QStringList none{"", "", "", "", "", ""};
        // The uid is read from text only: the number 12 gives 0, as does an empty text or a
        // missing data part, while "-42" keeps its sign. A uid of 0 can therefore mean that none
        // was readable.
        QTest::newRow("empty uid") << QByteArray(R"({"status":0,"data":{"uid":""}})") << none << qint64(0);
        QTest::newRow("uid as number") << QByteArray(R"({"status":0,"data":{"uid":12}})") << none << qint64(0);
        QTest::newRow("negative uid") << QByteArray(R"({"status":0,"data":{"uid":"-42"}})") << none << qint64(-42);
        // Twenty digits exceed a signed 64-bit number, whose largest value is 9223372036854775807;
        // the result stops there and does not wrap round.
        QTest::newRow("uid past the range")
            << QByteArray(R"({"status":0,"data":{"uid":"99999999999999999999"}})") << none << qint64(INT64_MAX);
        QTest::newRow("no data") << QByteArray(R"({"status":0})") << none << qint64(0);
    }
    void profileReading()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, texts);
        QFETCH(qint64, uid);
        GateUnderTest t;
        t.net.api.setDefaultAnswer(CannedAnswer::json(answer));
        User_Base_Data profile;
        // No row expects -1, so a slot that never ran shows up even in the rows whose uid is 0.
        profile.uid = -1;
        connect(&t.gate, &NetGate::signal_http_GetOthersInfoSucc, this, [&](User_Base_Data data) { profile = data; });
        QVERIFY(t.gate.DoGetOthersInfo("T", 7, 8, "u1"));
        LUMO_WAIT_COMPARE(t.log.names, QStringList{"signal_http_GetOthersInfoSucc"}, lumo_test::kWaitMs);
        const QStringList read{QString::fromStdString(profile.account), QString::fromStdString(profile.nickname),
                               QString::fromStdString(profile.headImg), QString::fromStdString(profile.qq),
                               QString::fromStdString(profile.email),   QString::fromStdString(profile.phone)};
        QCOMPARE(read, texts);
        QCOMPARE(qint64(profile.uid), uid);
        QVERIFY(profile.token.empty());
    }
};

QTEST_GUILESS_MAIN(TestClassroomQueue)
#include "tst_classroom_queue.moc"

#include <test_support/wait_for.h>
