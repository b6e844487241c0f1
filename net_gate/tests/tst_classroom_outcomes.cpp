// Every classroom request through NetGate: which signal each outcome yields,
// with which code and message, and which failures send an error report.

#include "classroom_test.h"

#include <test_support/wait_for.h>

#include <QSignalSpy>

#include <functional>

using net_test::CannedAnswer;
using net_test::GateUnderTest;
using NetGateHelper::StudentWheat_Result;

// Crosses a table of requests with six outcomes and runs each pair as a data row of one test. The
// row carries only two names: the first finds the Kind with the call and its expected signals,
// codes and texts, the second picks the canned answer. A spy on the failure signal is set up
// before the call, and its arguments are brought into one form whether the signal carries separate
// values or a record. The types declared here have to be known to Qt's meta-type system because
// the spy keeps arguments as QVariant.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(NetGateHelper::StudentWheat_Result)

namespace {

// One request and what is expected of it. The name is both part of the row's title and the key for
// the lookup, so it has to be unique: kindNamed returns the first match.
struct Kind
{
    const char *name;
    // Returns whether the gate took the request; the outcome comes later through one of the
    // signals named below.
    std::function<bool(NetGate &)> start;
    const char *success;
    const char *failure;
    // Other values count up from the base by kind of failure. For "12 enter" a failed transfer
    // gives 8403103, an empty answer 8403104 and an answer that is not JSON 8403105.
    int codeBase;            // 0: the transfer's own code, -1 and -2
    const char *network;     // message of a transport failure
    const char *server;      // message of an empty answer
    // Null means that no report may be sent. Otherwise the text is the expected errlevel, and the
    // log must show one more signal after the failure.
    const char *reportLevel; // error report after a failure, or null
    bool carriesRecord;      // failure signal carries a StudentWheat_Result
};

const std::string kToken = "TK";

// The lambdas capture nothing, since kToken lives at namespace scope, and the texts are literals,
// so entries can be copied freely. To cover a new request, add an entry here; outcomes_data then
// makes its six rows.
QList<Kind> kinds()
{
    // These two texts are shared by the requests that have no wording of their own, such as stop,
    // kick and flower.
    const char *connection = "网络连接失败";
    const char *empty = "返回信息为空";
    return {
        {"12 enter", [](NetGate &g) { return g.DoGetLiveClassroomChatroomId(kToken, 7, 8, false, false, -1); },
         "signal_http_GetLiveClassroomChatroomIdSucc", "signal_http_GetLiveClassroomChatroomIdFail", 8403103,
         "网络出了小状况，进入教室失败，请重新进入教室！", "刚刚服务器开了小差，进入教室失败，请重新进入教室！ ",
         nullptr, false},
        {"13 signature", [](NetGate &g) { return g.DoGetSig(kToken); }, "signal_http_GetSigSucc",
         "signal_http_GetSigFail", 8403022, "网络出了小状况，未获取到腾讯云签名，请重新登录！",
         "刚刚服务器开了小差，未获取到腾讯云签名，请重新登录！", nullptr, false},
        {"20 publish type", [](NetGate &g) { return g.DoGetPublishTypeFromServer(7, 8); },
         "signal_http_GetPublishTypeFromServerSucc", "signal_http_GetPublishTypeFromServerFail", 8403142,
         "网络出了小状况，获取播放方式失败，请重新尝试进入课堂!!",
         "刚刚服务器开了小差，获取播放方式失败，请重新尝试进入课堂!!", "1", false},
        {"10 start",
         [](NetGate &g) { return g.DoTeacherClickStartClass(kToken, 7, 8, 9, NetGateHelper::PublishType(2)); },
         "signal_http_TeacherClickStartClassSucc", "signal_http_TeacherClickStartClassFail", 8403112,
         "网络出了小状况，请尝试重新上课！", "刚刚服务器开了小差，请尝试重新上课！", "1", false},
        {"11 stop", [](NetGate &g) { return g.DoTeacherClickStopClass(kToken, 7, 8, 9); },
         "signal_http_TeacherClickStopClassSucc", "signal_http_TeacherClickStopClassFail", 8403115, connection, empty,
         "1", false},
        {"14 unmute", [](NetGate &g) { return g.DoCancelMute(kToken, 7, 8); }, "signal_http_CancelMuteSucc",
         "signal_http_CancelMuteFail", 8403118, "网络出了小状况，请尝试重新取消教室禁言！",
         "刚刚服务器开了小差，请尝试重新取消教室禁言！", nullptr, false},
        {"15 mute", [](NetGate &g) { return g.DoActivateMute(kToken, 7, 8); }, "signal_http_ActivateMuteSucc",
         "signal_http_ActivateMuteFail", 8403121, "网络出了小状况，请尝试重新打开教室禁言！",
         "刚刚服务器开了小差，请尝试重新打开教室禁言！", nullptr, false},
        {"37 switch",
         [](NetGate &g) { return g.DoUpdateFunctionConfig(kToken, 7, 8, NetGateHelper::ClassFunctionCode(3)); },
         "signal_http_UpdateFunctionConfigSucc", "signal_http_UpdateFunctionConfigFailed", 8403136,
         "网络出了小状况，更新设置失败，请等待响应！", "刚刚服务器开了小差，更新设置失败，请等待服务器响应！", "2",
         false},
        {"55 announcement", [](NetGate &g) { return g.DoModifyChatroomAnnouncement(kToken, 7, 8, "hi"); },
         "signal_http_ModifyChatroomAnnouncementSucc", "signal_http_ModifyChatroomAnnouncementFailed", 8403157,
         "网络出了小状况，修改公告失败，请重新提交！", "刚刚服务器开了小差，修改公告失败，请重新提交！", nullptr,
         false},
        {"26 tag", [](NetGate &g) { return g.DoAddOrModifyUserTag(kToken, 7, 8, "s1", 2); },
         "signal_http_AddOrModifyUserTagSucc", "signal_http_AddOrModifyUserTagFail", 8403127,
         "网络出了小状况，请尝试重新标记学员！", "刚刚服务器开了小差，请尝试重新标记学员！", nullptr, false},
        {"27 tags", [](NetGate &g) { return g.DoBatchQueryUserTag(kToken, 7, 8); }, "signal_http_BatchQueryUserTagSucc",
         "signal_http_BatchQueryUserTagFail", 8403130, "网络出了小状况，学员标记（颜色）获取失败，请刷新列表！",
         "刚刚服务器开了小差，学员标记（颜色）获取失败，请刷新列表！", nullptr, false},
        {"28 raise hand", [](NetGate &g) { return g.DoRaiseHand(kToken, 7, 8); }, "signal_http_RaiseHandSucc",
         "signal_http_RaiseHandFailed", 8403055, "网络出了小状况，请重新申请上麦！",
         "刚刚服务器开了小差，请重新申请上麦！", nullptr, false},
        {"29 agree", [](NetGate &g) { return g.DoAgreeInChannel(kToken, 7, 8, "s1"); },
         "signal_http_AgreeInChannelSucc", "signal_http_AgreeInChannelFailed", 8403058,
         "网络出了小状况，请重新提学生上麦！", "刚刚服务器开了小差，请重新提学生上麦！", nullptr, false},
        {"30 out", [](NetGate &g) { return g.DoOutChannel(kToken, 7, 8); }, "signal_http_OutChannelSucc",
         "signal_http_OutChannelFailed", 8403061, "网络出了小状况，请重新尝试下麦！",
         "刚刚服务器开了小差，请重新尝试下麦！", nullptr, false},
        {"31 kick", [](NetGate &g) { return g.DoKickStudent(kToken, 7, 8, "s1"); }, "signal_http_KickStudentSucc",
         "signal_http_KickStudentFailed", 8403064, connection, empty, nullptr, false},
        {"32 invite", [](NetGate &g) { return g.DoInviteStudent(kToken, 7, 8, "s1"); }, "signal_http_InviteStudentSucc",
         "signal_http_InviteStudentFailed", 8403067, "网络出了小状况，请重新尝试拉学员上麦！",
         "刚刚服务器开了小差，请重新尝试拉学员上麦！", nullptr, false},
        {"33 pushing", [](NetGate &g) { return g.DoStudentSendPushSuc(kToken, 7, 8); },
         "signal_http_StudentSendPushSucResponseSuc", "signal_http_StudentSendPushSucResponseFailed", 8403070,
         connection, empty, nullptr, false},
        {"57 queue", [](NetGate &g) { return g.DoQueryRaiseHandList(kToken, 7, 8); },
         "signal_http_QueryRaiseHandListSucc", "signal_http_QueryRaiseHandListFailed", 8403082,
         "网络出了小状况，请刷新麦序列表！", "刚刚服务器开了小差，请刷新麦序列表！", nullptr, false},
        {"38 push failed", [](NetGate &g) { return g.DoStudentSendPushFail(kToken, 7, 8); },
         "signal_http_StudentSendPushFailSucc", "signal_http_StudentSendPushFailFailed", 8403073, connection, empty,
         nullptr, true},
        {"39 accept", [](NetGate &g) { return g.DoStudentAgreeWheatInvite(kToken, 7, 8); },
         "signal_http_StudentAgreeWheatInviteSucc", "signal_http_StudentAgreeWheatInviteFailed", 8403076, connection,
         empty, nullptr, true},
        {"40 decline", [](NetGate &g) { return g.DoStudentRefuseWheatInvite(kToken, 7, 8); },
         "signal_http_StudentRefuseWheatInviteSucc", "signal_http_StudentRefuseWheatInviteFailed", 8403079, connection,
         empty, nullptr, true},
        {"34 flower", [](NetGate &g) { return g.DoSendFlower(kToken, 7, 8, "n"); }, "signal_http_SendFlowerImSucc",
         "signal_http_SendFlowerImFailed", 0, connection, empty, nullptr, false},
        {"35 profile", [](NetGate &g) { return g.DoGetOthersInfo(kToken, 7, 8, "u1"); },
         "signal_http_GetOthersInfoSucc", "signal_http_GetOthersInfoFailed", 8403133, "网络出了小状况，资料获取失败！",
         "刚刚服务器开了小差，资料获取失败！", nullptr, false},
    };
}

const Kind &kindNamed(const QString &name)
{
    // Static, so the list is built once and outlives the call. The test keeps a reference to the
    // returned entry, which would dangle if the list were a local one.
    static const QList<Kind> all = kinds();
    for (const Kind &kind : all) {
        if (name == QLatin1String(kind.name))
            return kind;
    }
    // qFatal ends the program, so a wrong name cannot go on with another entry; the return after
    // it only gives the function a value on every path.
    qFatal("no kind %s", qPrintable(name));
    return all.first();
}

// Code, message and message id of the failure signal's arguments; a record's
// unused result field comes last.
QVariantList failureValues(const QList<QVariant> &arguments, bool carriesRecord)
{
    // The strings become QString because a QVariantList of those can be compared directly with the
    // expected values.
    if (!carriesRecord)
        return {arguments.at(0), QString::fromStdString(arguments.at(1).value<std::string>()),
                QString::fromStdString(arguments.at(2).value<std::string>())};
    // The record is the signal's single argument, so code, message and id are taken from its
    // fields and put in the same places as above.
    const auto record = arguments.at(0).value<StudentWheat_Result>();
    return {record.code, QString::fromStdString(record.msg), QString::fromStdString(record.messageId), record.result};
}

} // namespace

// Holds one test whose rows are each request of the table under each outcome, so a rule such as "a
// disabled account yields no failure signal" is checked for them all.
class TestClassroomOutcomes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CHttpClient::setTimeoutsForTesting(3000, 3000);
        // Registers the record under the qualified name that the signal's signature uses, so that
        // the type can be found by that text when the spy takes its arguments.
        qRegisterMetaType<StudentWheat_Result>("NetGateHelper::StudentWheat_Result");
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome");
        for (const Kind &kind : kinds()) {
            // These words are compared literally in outcomes(), so a change has to be made in both
            // places. 23 requests with six outcomes each give 138 rows.
            for (const char *outcome : {"success", "refused", "disabled", "transport", "empty", "not JSON"})
                QTest::addRow("%s, %s", kind.name, outcome) << QString::fromLatin1(kind.name) << outcome;
        }
    }
    void outcomes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        const Kind &k = kindNamed(kind);
        GateUnderTest t;
        // This is the answer for "success"; the other outcomes replace it below. "empty" and
        // "transport" differ in that the first completes a transfer with no content, while the
        // second closes the connection without an answer.
        CannedAnswer answer = CannedAnswer::json(R"({"status":0,"msg":"fine","messageId":"M0"})");
        if (outcome == QLatin1String("refused"))
            answer = CannedAnswer::json(R"({"status":5,"msg":"不行","messageId":"M5","data":{}})");
        else if (outcome == QLatin1String("disabled"))
            answer = CannedAnswer::json(R"({"status":6101,"msg":"账号已禁用"})");
        else if (outcome == QLatin1String("transport"))
            answer = CannedAnswer::closeNow();
        else if (outcome == QLatin1String("empty"))
            answer = CannedAnswer::text("");
        else if (outcome == QLatin1String("not JSON"))
            answer = CannedAnswer::text("<html>oops");
        t.net.api.setDefaultAnswer(answer);

        // The leading 2 is the mark that Qt's SIGNAL macro puts before a signature. Building the
        // text by hand allows the signal's name to come from the table.
        const QByteArray failureSignature =
            QByteArray("2") + k.failure +
            (k.carriesRecord ? "(NetGateHelper::StudentWheat_Result)" : "(int,std::string,std::string)");
        QSignalSpy failures(&t.gate, failureSignature.constData());
        // A signature that matches no signal makes the spy invalid, and it would then count 0
        // forever. Rows that expect no failure would pass without having checked anything.
        QVERIFY(failures.isValid());
        QVERIFY(k.start(t.gate));

        QStringList expected;
        if (outcome == QLatin1String("success")) {
            expected << k.success;
        } else if (outcome == QLatin1String("disabled")) {
            // Status 6101 is a refusal too, but it is announced by this signal alone: neither the
            // request's own failure signal nor an error report may follow.
            expected << QStringLiteral("signal_http_DisableAccount");
        } else {
            expected << k.failure;
            // Sending the report is a request of its own, and its success is logged as well. It
            // comes after the failure, so the order in the list matters.
            if (k.reportLevel != nullptr)
                expected << QStringLiteral("signal_http_SendErrorLogSucc");
        }
        LUMO_WAIT_COMPARE(t.log.names, expected, lumo_test::kWaitMs);
        // The expected list can be reached while a worker is still busy. Waiting until none runs
        // and comparing once more catches a signal that comes too late or twice.
        LUMO_WAIT_VERIFY(!net_test::anyWorkerRunning(), lumo_test::kWaitMs, QString());
        QCOMPARE(t.log.names, expected); // nothing further

        const bool failed = expected.first() == QLatin1String(k.failure);
        QCOMPARE(failures.size(), failed ? 1 : 0);
        if (failed) {
            QVariantList values = failureValues(failures.first(), k.carriesRecord);
            // Takes the record's result off the end, which leaves three values for either form of
            // the signal; the comparison for "refused" needs exactly that length.
            if (k.carriesRecord)
                QCOMPARE(values.takeLast().toInt(), 0); // never filled
            const int code = values.at(0).toInt();
            if (outcome == QLatin1String("refused")) {
                // A refusal passes on the server's own status, message and id unchanged; codeBase
                // plays no part in it.
                QCOMPARE(values, (QVariantList{5, QStringLiteral("不行"), QStringLiteral("M5")}));
            } else if (outcome == QLatin1String("transport")) {
                // Without a base the code comes straight from the transfer, so a range is accepted
                // here and not one number.
                if (k.codeBase == 0)
                    QVERIFY2(code > 0 && code < 100, "the transfer's own code");
                else
                    QCOMPARE(code, k.codeBase);
                QCOMPARE(values.at(1).toString(), QString::fromUtf8(k.network));
            } else if (outcome == QLatin1String("empty")) {
                // With a base of 8403112, as for "10 start", this is 8403113; for "34 flower",
                // whose base is 0, it is -1.
                QCOMPARE(code, k.codeBase == 0 ? -1 : k.codeBase + 1);
                QCOMPARE(values.at(1).toString(), QString::fromUtf8(k.server));
            } else {
                // The answer that is not JSON comes last: 8403114 for "10 start" and -2 for "34
                // flower". The table holds no text for this case, so only the code is compared.
                QCOMPARE(code, k.codeBase == 0 ? -2 : k.codeBase + 2);
            }
            const QList<QByteArray> reports = t.errorReports();
            if (k.reportLevel == nullptr) {
                QVERIFY(reports.isEmpty());
            } else {
                QCOMPARE(reports.size(), 1);
                // The report must repeat the code that the signal carried. For "10 start" refused
                // with status 5 it contains &errcode=5&errlevel=1, and after a failed transfer
                // &errcode=8403112&errlevel=1.
                QVERIFY(
                    reports.first().contains("&errcode=" + QByteArray::number(code) + "&errlevel=" + k.reportLevel));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestClassroomOutcomes)
#include "tst_classroom_outcomes.moc"
