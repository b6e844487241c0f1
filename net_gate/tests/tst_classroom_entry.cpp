// Entering a classroom, its video signature and publish type, and the
// requests that control a running lesson: addresses, bodies and answer reading.

#include "classroom_test.h"

#include <algorithm>
#include <stdexcept>

using net_test::answerFile;
using net_test::CannedAnswer;
using net_test::GateUnderTest;
using namespace NetGateHelper;

// Drives a NetGate through a GateUnderTest, whose net.api plays the server and whose log collects
// the names of the signals that arrive. A test first sets the canned answer and connects its
// receivers, then calls a Do method, which returns whether the request was taken and delivers its
// outcome later by signal. Only after waiting for that signal does it look at the recorded request
// or the received record, since both come from work done after the call returned. The data tables
// hold the expected texts, and most answers are chosen to show what is read, what is left at its
// default and what is refused.
class TestClassroomEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any test sends a request, so that a transfer that hangs ends by its own
        // limit.
        CHttpClient::setTimeoutsForTesting(3000, 3000);
        // Lesson times are local-time texts: UTC+8 without daylight saving.
        qputenv("TZ", "CST-8");
        // qputenv only changes the environment; tzset makes the C library read it again. In the
        // POSIX form the offset is what must be added to local time to get UTC, so -8 means eight
        // hours ahead of UTC.
        tzset();
    }

    // Qt Test calls this after every test function and data row, also when a check has returned
    // early. The hook is static, so without this the throwing one from the "could not run" row
    // would stay in place and make later entry requests fail.
    void cleanup() { CFunctionThread::setHandlerHookForTesting(nullptr); }

    // Only both flags together give actionType=teach; either one alone still learns. The chapter
    // is added for teaching only, and -1 means none: learning with chapter 5 sends no chapterId,
    // while teaching with 0 does, so 0 must not be treated as "not set".
    void entryAddress_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::addColumn<int>("chapterId");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("learning") << false << false << 5 << QByteArray("&actionType=learn&clientType=1");
        QTest::newRow("one flag learns") << true << false << 5 << QByteArray("&actionType=learn&clientType=1");
        QTest::newRow("other flag learns") << false << true << -1 << QByteArray("&actionType=learn&clientType=1");
        QTest::newRow("teaching, no chapter") << true << true << -1 << QByteArray("&actionType=teach&clientType=1");
        QTest::newRow("teaching a chapter")
            << true << true << 5 << QByteArray("&actionType=teach&clientType=1&chapterId=5");
        QTest::newRow("chapter 0 is sent")
            << true << true << 0 << QByteArray("&actionType=teach&clientType=1&chapterId=0");
    }
    // Checks the address in pieces, because the values after list= and pcMac= are not fixed in the
    // test. The start, the presence of pcMac and the whole end from clientVersion on are compared
    // as exact text, which also fixes the order of those parameters.
    void entryAddress()
    {
        QFETCH(bool, first);
        QFETCH(bool, second);
        QFETCH(int, chapterId);
        QFETCH(QByteArray, tail);
        GateUnderTest t;
        t.net.api.setAnswer("GET", "/api/live/enter", CannedAnswer::json(R"({"status":0})"));
        // The space in the token has to arrive as %20, not as a plus sign, which the check of the
        // query's end below relies on.
        QVERIFY(t.gate.DoGetLiveClassroomChatroomId("T K", 7, 8, first, second, chapterId));
        LUMO_WAIT_COMPARE(t.log.names, QStringList{"signal_http_GetLiveClassroomChatroomIdSucc"}, lumo_test::kWaitMs);

        const auto request = t.onlyRequest();
        // The port is asked from the running test server, so the expected host follows whatever
        // port it got.
        QCOMPARE(request.header("host"), "live.lumo.test:" + QByteArray::number(t.net.api.port()));
        QVERIFY(request.query.startsWith("terminalType=1&list="));
        QVERIFY(request.query.contains("&pcMac="));
        QVERIFY(request.query.endsWith("&clientVersion=2.1.0&token=T%20K&courseId=7&classId=8" + tail));
    }

    void fullClassroomIsRead()
    {
        GateUnderTest t;
        t.net.api.setAnswer("GET", "/api/live/enter", CannedAnswer::json(answerFile("classroom", "enter_full.json")));
        User_Live_Classroom_Data room;
        connect(&t.gate, &NetGate::signal_http_GetLiveClassroomChatroomIdSucc, this,
                [&](User_Live_Classroom_Data data) { room = data; });
        // Starts at 0 so that the check further down can tell that the call filled it in. The
        // pointer is optional: other tests here leave it out.
        quint64 request = 0;
        QVERIFY(t.gate.DoGetLiveClassroomChatroomId("T", 7, 8, false, false, -1, &request));
        LUMO_WAIT_COMPARE(t.log.names, QStringList{"signal_http_GetLiveClassroomChatroomIdSucc"}, lumo_test::kWaitMs);

        QCOMPARE(room.code, 0);
        QCOMPARE(room.msg, std::string("ok"));
        QCOMPARE(room.messageId, std::string("M12"));
        // This is 2^53 + 1, which a double cannot hold. Reading the number through a double would
        // give 9007199254740992, so the check proves that the id is read as a whole number.
        QCOMPARE(room.publishUser, int64_t(9007199254740993));
        QCOMPARE(int(room.publishType), 2); // low 32 bits of 2^32 + 2
        QVERIFY(room.mute);
        QCOMPARE(room.permission, 3);
        QCOMPARE(room.chapterTime, 1800);
        QCOMPARE(QString::fromStdString(room.mainTeacherName), QStringLiteral("王老师"));
        QCOMPARE(room.supervisoryTelephone, std::string("400-100"));
        // The number of the request travels with its answer.
        QVERIFY(request != 0);
        QCOMPARE(room.requestSerial, request);

        const Live_Room_Info &info = room.roomInfo;
        QCOMPARE(info.role, std::string("student"));
        QCOMPARE(info.chatroomId, std::string("room-9"));
        QCOMPARE(QString::fromStdString(info.announcement), QStringLiteral("今晚 7 点上课"));
        // Compared as one list, so a swapped pair of switches shows up at once. The extra
        // parentheses are needed because the commas inside the braces would otherwise split the
        // macro's arguments.
        QCOMPARE(
            (QList<bool>{info.allowRaiseHand, info.allowShowSysNotice, info.allowJoinQQGroup, info.allowSendPicture}),
            (QList<bool>{true, false, true, false})); // "yes" is no boolean

        // Entries whose id cannot be read still count: the list keeps all three, and the checks
        // below show that their other fields are filled as usual.
        QCOMPARE(info.raiseHandList.size(), size_t(3));
        // An id past the 32-bit range is left empty, not cut to another id.
        QCOMPARE(info.raiseHandList[0].accid, std::string());
        QCOMPARE(QString::fromStdString(info.raiseHandList[0].nickname), QStringLiteral("小红"));
        QCOMPARE(info.raiseHandList[0].status, 2);
        QCOMPARE(info.raiseHandList[0].headIcon, std::string("h1.png"));
        QCOMPARE(info.raiseHandList[1].accid, std::string()); // digits in quotes
        QCOMPARE(info.raiseHandList[1].nickname, std::string("b"));
        QCOMPARE(info.raiseHandList[1].headIcon, std::string());
        // A negative number is a readable id and is turned into text with its sign. Only numbers
        // too large for 32 bits and ids that are no numbers end up empty.
        QCOMPARE(info.raiseHandList[2].accid, std::string("-5"));
        QCOMPARE(info.raiseHandList[2].nickname, std::string()); // nothing carried over
        QCOMPARE(info.raiseHandList[2].status, 1);

        QCOMPARE(room.managers.size(), size_t(2));
        // Unlike the ids in raiseHandList, a manager's id has 64 bits: 12345678901 is beyond
        // 4294967295, the largest unsigned 32-bit value, and must still arrive whole.
        QCOMPARE(room.managers.front().accid, int64_t(12345678901));
        QCOMPARE(room.managers.front().role, 2);
        // A manager without a usable id stays in the list with id 0 and keeps its own role. The id
        // of the manager before it must not be carried over.
        QCOMPARE(room.managers.back().accid, int64_t(0));
        QCOMPARE(room.managers.back().role, 1);

        QCOMPARE(room.teachQualityInfo.size(), size_t(2));
        QCOMPARE(room.teachQualityInfo.front().userId, std::string("42"));
        QCOMPARE(room.teachQualityInfo.back().nickName, std::string("q2"));
        QCOMPARE(room.teachQualityInfo.back().userId, std::string()); // "43" is no number

        QCOMPARE(room.teacherInfo.teacherIMAccount, std::string("t-im"));
        QCOMPARE(QString::fromStdString(room.teacherInfo.teacherNickName), QStringLiteral("李老师"));
        QCOMPARE(room.teacherInfo.teacherHeadIcon, std::string("t.png"));

        QCOMPARE(room.publishChapter.id, 11);
        // Begin and end are joined into one text that names the day once. When the end is absent,
        // as for the next chapter below, the text is empty rather than half a range.
        QCOMPARE(room.publishChapter.timeText, std::string("2018/05/20 19:00-21:00"));
        QCOMPARE(QString::fromStdString(room.publishChapter.title), QStringLiteral("本课"));
        QCOMPARE(room.publishChapter.liveStatusDicFk, 0); // a JSON number is not read
        QCOMPARE(room.nextChapter.id, 12);
        QCOMPARE(room.nextChapter.timeText, std::string()); // no end time
        QCOMPARE(QString::fromStdString(room.nextChapter.title), QStringLiteral("下一课"));
        QCOMPARE(room.nextChapter.liveStatusDicFk, 3);
    }

    // Each entry a worker takes gets a number larger than the one before,
    // and its outcome carries it back: the answer, the school's refusal, a
    // failed transfer, and the failure of a request that could not run.
    void theOutcomeCarriesTheNumberOfItsRequest_data()
    {
        // A row gives the server's answer, whether the worker may run, and the signal and code
        // that both requests of the test must yield.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("code");
        const QString failure = QStringLiteral("signal_http_GetLiveClassroomChatroomIdFail");
        QTest::newRow("answer") << QByteArray(R"({"status":0})") << true << "signal_http_GetLiveClassroomChatroomIdSucc"
                                << 0;
        QTest::newRow("refused") << QByteArray(R"({"status":5,"msg":"no"})") << true << failure << 5;
        // An empty answer is a mark for the test body, which then lets the server close the
        // connection instead of sending an empty text.
        QTest::newRow("transfer failed") << QByteArray() << true << failure << 8403103;
        // The answer here would be a success, so the failure can come only from the exception
        // thrown in the worker. It is reported with code -2 and not with one of the 84031xx codes.
        QTest::newRow("could not run") << QByteArray(R"({"status":0})") << false << failure << -2;
    }
    // Starts two entries for different courses before waiting for either, so both are under way
    // together and a number kept in one shared place would show up as a duplicate.
    void theOutcomeCarriesTheNumberOfItsRequest()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, runs);
        QFETCH(QString, signal);
        QFETCH(int, code);
        GateUnderTest t;
        t.net.api.setAnswer("GET", "/api/live/enter",
                            answer.isEmpty() ? CannedAnswer::closeNow() : CannedAnswer::json(answer));
        if (!runs) {
            // The hook is given the type of the request a worker is about to handle. It throws for
            // 12, the entry request, and lets other types through. It has to be set before the
            // first call, or a worker could get past it.
            CFunctionThread::setHandlerHookForTesting([](int type) {
                if (type == 12)
                    throw std::runtime_error("cannot run");
            });
        }
        QList<quint64> carried;
        QList<int> codes;
        connect(&t.gate, &NetGate::signal_http_GetLiveClassroomChatroomIdSucc, this,
                [&](User_Live_Classroom_Data data) {
                    carried << data.requestSerial;
                    codes << data.code;
                });
        // On success the number is a field of the record; on failure it is the fourth argument of
        // the signal. Both receivers write into the same lists, so the checks below need not know
        // which outcome the row expects.
        connect(&t.gate, &NetGate::signal_http_GetLiveClassroomChatroomIdFail, this,
                [&](int errCode, std::string, std::string, quint64 request) {
                    carried << request;
                    codes << errCode;
                });

        quint64 first = 0;
        quint64 second = 0;
        QVERIFY(t.gate.DoGetLiveClassroomChatroomId("T", 7, 8, false, false, -1, &first));
        QVERIFY(t.gate.DoGetLiveClassroomChatroomId("T", 9, 8, false, false, -1, &second));
        QVERIFY(first != 0);
        QVERIFY(second > first);
        // Both names are equal, so this comparison holds whichever request finishes first.
        LUMO_WAIT_COMPARE(t.log.names, (QStringList{signal, signal}), lumo_test::kWaitMs);
        // The two requests may finish in either order, so the numbers are sorted before they are
        // compared. After that the list must be exactly first and second, which rules out a lost,
        // repeated or foreign number.
        std::sort(carried.begin(), carried.end());
        QCOMPARE(carried, (QList<quint64>{first, second}));
        QCOMPARE(codes, (QList<int>{code, code}));
    }

    void bareAnswerKeepsEveryDefault()
    {
        GateUnderTest t;
        t.net.api.setAnswer("GET", "/api/live/enter", CannedAnswer::json(R"({"status":0})"));
        User_Live_Classroom_Data room;
        room.chapterTime = 99; // overwritten by the received copy
        connect(&t.gate, &NetGate::signal_http_GetLiveClassroomChatroomIdSucc, this,
                [&](User_Live_Classroom_Data data) { room = data; });
        // The call teaches chapter 3, yet publishChapter.id is expected to be -1 below: fields
        // absent from the answer keep their defaults and are not filled from the request.
        QVERIFY(t.gate.DoGetLiveClassroomChatroomId("T", 7, 8, true, true, 3));
        LUMO_WAIT_COMPARE(t.log.names, QStringList{"signal_http_GetLiveClassroomChatroomIdSucc"}, lumo_test::kWaitMs);
        QCOMPARE(room.chapterTime, -1);
        QCOMPARE(room.nextChapter.id, -1);
        QCOMPARE(room.publishChapter.id, -1);
        QCOMPARE(int(room.publishType), 0);
        QVERIFY(room.roomInfo.raiseHandList.empty());
        QVERIFY(room.managers.empty());
        QVERIFY(!room.roomInfo.allowRaiseHand);
    }

    // The type picks the branch in the test body: 13 asks for the signature, 20 for the publish
    // type. Absent or wrongly typed values still count as success: a missing signature gives an
    // empty text, and "3" in quotes gives 0, not 3.
    void signatureAndPublishType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("value");
        QTest::newRow("signature") << 13 << QByteArray(R"({"status":0,"data":{"loginSign":"SIG=="}})") << "SIG==";
        QTest::newRow("no signature") << 13 << QByteArray(R"({"status":0})") << "";
        QTest::newRow("publish type") << 20 << QByteArray(R"({"status":0,"data":{"publishType":3}})") << "3";
        QTest::newRow("publish type as text") << 20 << QByteArray(R"({"status":0,"data":{"publishType":"3"}})") << "0";
    }
    void signatureAndPublishType()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, answer);
        QFETCH(QString, value);
        GateUnderTest t;
        // The default answer serves any path, so one line suits both requests.
        t.net.api.setDefaultAnswer(CannedAnswer::json(answer));
        QString received;
        // Both receivers turn their value into text, so one comparison at the end serves both
        // types. An empty text is also the starting value; the signal name awaited in each branch
        // proves that an answer really arrived.
        connect(&t.gate, &NetGate::signal_http_GetSigSucc, this,
                [&](std::string sig) { received = QString::fromStdString(sig); });
        connect(&t.gate, &NetGate::signal_http_GetPublishTypeFromServerSucc, this,
                [&](PublishType publishType) { received = QString::number(int(publishType)); });

        if (type == 13) {
            QVERIFY(t.gate.DoGetSig("T&1"));
            LUMO_WAIT_COMPARE(t.log.names, QStringList{"signal_http_GetSigSucc"}, lumo_test::kWaitMs);
            const auto request = t.onlyRequest();
            QCOMPARE(request.path, QByteArray("/api/live/qcloud/get-login-sign"));
            // Left as it is, the & would end the token at T and begin a new parameter named 1;
            // escaped as %26 it stays part of the value.
            QCOMPARE(request.query, QByteArray("token=T%261&terminalType=1"));
        } else {
            QVERIFY(t.gate.DoGetPublishTypeFromServer(7, 8));
            LUMO_WAIT_COMPARE(t.log.names, QStringList{"signal_http_GetPublishTypeFromServerSucc"}, lumo_test::kWaitMs);
            const auto request = t.onlyRequest();
            QCOMPARE(request.method, QByteArray("POST"));
            // terminalType is sent twice with different values: 1 in the address and 0 in the
            // body. They are separate parameters, so changing one must not change the other.
            QCOMPARE(request.query, QByteArray("terminalType=1"));
            QCOMPARE(request.body, QByteArray("courseId=7&terminalType=0&clientType=1&classId=8"));
        }
        QCOMPARE(received, value);
    }

    // Query and body are compared as whole texts, so the order of the parameters and their
    // repetitions are part of what is fixed here. The plus sign in the token must be sent as %2B,
    // because form decoding turns a bare plus into a space.
    void controlRequests_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        // Start sends everything in the address, with terminalType once as 1 and once as 0. Stop,
        // the next row, is a POST that carries nearly the same parameters in its body and leaves
        // only terminalType=1 in the address.
        QTest::newRow("start") << 10 << QByteArray("GET") << QByteArray("/api/live/start")
                               << QByteArray("terminalType=1&token=T%2B1&courseId=7&classId=8&chapterId=9"
                                             "&terminalType=0&clientType=1&publishType=2")
                               << QByteArray();
        QTest::newRow("stop") << 11 << QByteArray("POST") << QByteArray("/api/live/stop")
                              << QByteArray("terminalType=1")
                              << QByteArray("token=T%2B1&courseId=7&classId=8&chapterId=9&terminalType=0&clientType=1");
        QTest::newRow("unmute") << 14 << QByteArray("GET") << QByteArray("/api/live/mute/cancel")
                                << QByteArray("token=T%2B1&terminalType=1&courseId=7&classId=8") << QByteArray();
        QTest::newRow("mute") << 15 << QByteArray("GET") << QByteArray("/api/live/mute/activate")
                              << QByteArray("token=T%2B1&terminalType=1&courseId=7&classId=8") << QByteArray();
        QTest::newRow("switch") << 37 << QByteArray("GET") << QByteArray("/api/course/update-function-config")
                                << QByteArray("token=T%2B1&terminalType=1&courseId=7&classId=8&functionCode=3"
                                              "&clientType=1&terminalType=1")
                                << QByteArray();
        // The text is escaped byte by byte in UTF-8: the space becomes %20, & becomes %26, =
        // becomes %3D, and the one Chinese character becomes the three bytes E4 B8 AD.
        QTest::newRow("announcement")
            << 55 << QByteArray("GET") << QByteArray("/api/course/modify-chatroom-announcement")
            << QByteArray("token=T%2B1&terminalType=1&courseId=7&classId=8&clientType=1&terminalType=1"
                          "&announcement=a%20b%26c%3D%E4%B8%AD")
            << QByteArray();
        // An empty text still sends the parameter with nothing after the equals sign; it is not
        // dropped from the address.
        QTest::newRow("empty announcement")
            << 56 << QByteArray("GET") << QByteArray("/api/course/modify-chatroom-announcement")
            << QByteArray("token=T%2B1&terminalType=1&courseId=7&classId=8&clientType=1&terminalType=1"
                          "&announcement=")
            << QByteArray();
    }
    void controlRequests()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        GateUnderTest t;
        t.net.api.setDefaultAnswer(CannedAnswer::json(R"({"status":0})"));
        const std::string token = "T+1";
        // Stays false when no case matches, so a new row whose type has no case here fails at the
        // check after the switch instead of waiting for a signal.
        bool taken = false;
        switch (type) {
        case 10:
            taken = t.gate.DoTeacherClickStartClass(token, 7, 8, 9, PublishType(2));
            break;
        case 11:
            taken = t.gate.DoTeacherClickStopClass(token, 7, 8, 9);
            break;
        case 14:
            taken = t.gate.DoCancelMute(token, 7, 8);
            break;
        case 15:
            taken = t.gate.DoActivateMute(token, 7, 8);
            break;
        case 37:
            taken = t.gate.DoUpdateFunctionConfig(token, 7, 8, ClassFunctionCode(3));
            break;
        case 55:
            taken = t.gate.DoModifyChatroomAnnouncement(token, 7, 8, "a b&c=中");
            break;
        case 56: // the announcement again, empty
            taken = t.gate.DoModifyChatroomAnnouncement(token, 7, 8, "");
            break;
        }
        QVERIFY(taken);
        // Waits for the number of signals, not for a name, because the name differs from row to
        // row. The ending checked next then tells success from failure.
        LUMO_WAIT_COMPARE(t.log.names.size(), 1, lumo_test::kWaitMs);
        QVERIFY(t.log.names.first().endsWith(QLatin1String("Succ")));
        const auto request = t.onlyRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.query, query);
        QCOMPARE(request.body, body);
    }

    // The lists follow the order in which the receiver stores the switches: raise hand, system
    // notice, QQ group, picture. Four times false means success without data, while an empty list
    // means that the success signal never came.
    void switchesAreReadOnSuccessOnly_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QList<bool>>("switches");
        QTest::newRow("answer file") << answerFile("classroom", "switches.json")
                                     << "signal_http_UpdateFunctionConfigSucc"
                                     << QList<bool>{true, true, false, false}; // 1 is no boolean
        QTest::newRow("no data") << QByteArray(R"({"status":0})") << "signal_http_UpdateFunctionConfigSucc"
                                 << QList<bool>{false, false, false, false};
        // The answer does contain a switch set to true, but a status other than 0 makes it a
        // refusal, so its data must not reach the receiver.
        QTest::newRow("refused with data") << QByteArray(R"({"status":3,"data":{"allowRaiseHand":true}})")
                                           << "signal_http_UpdateFunctionConfigFailed" << QList<bool>{};
    }
    void switchesAreReadOnSuccessOnly()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, signal);
        QFETCH(QList<bool>, switches);
        GateUnderTest t;
        t.net.api.setDefaultAnswer(CannedAnswer::json(answer));
        QList<bool> received;
        connect(&t.gate, &NetGate::signal_http_UpdateFunctionConfigSucc, this, [&](Function_Config_Info config) {
            received = {config.allowRaiseHand, config.allowShowSysNotice, config.allowJoinQQGroup,
                        config.allowSendPicture};
        });
        QVERIFY(t.gate.DoUpdateFunctionConfig("T", 1, 2, ClassFunctionCode(0)));
        // value(0) gives an empty text while the log is still empty, so the wait can begin before
        // any signal has arrived; first() needs a list with at least one entry.
        LUMO_WAIT_COMPARE(t.log.names.value(0), signal, lumo_test::kWaitMs);
        QCOMPARE(received, switches);
    }
};

// Supplies a main function with a QCoreApplication, so no display is needed. The moc file is
// included below it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestClassroomEntry)
#include "tst_classroom_entry.moc"

#include <test_support/wait_for.h>
