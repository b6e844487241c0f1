// The records handed to the main program start from their documented
// defaults; a callback body that throws is stopped at the callback.

#include <msg_bridge/im_help.h>

#include "callback/callback_guard.h"

#include <test_support/log_capture.h>

#include <QtTest>

#include <stdexcept>

// Needs no bridge or backend: the records are plain values, and guardCallback is called directly
// with small lambdas.
class RecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // The records are declared without an initialiser, so a number or flag lacking its own default
    // would hold an indeterminate value here. Text fields start empty by themselves; the checks
    // that matter most are those on the numbers and flags.
    void defaults()
    {
        const IM_help::UserInfo user;
        QVERIFY(user.accid.empty() && user.nickname.empty() && user.iconUrl.empty() && user.signature.empty());
        QVERIFY(user.reserved.empty() && user.email.empty() && user.birth.empty() && user.mobile.empty());
        QCOMPARE(user.gender, 0);
        QVERIFY(user == IM_help::UserInfo());

        const IM_help::ClassRoomMemberInfo member;
        QVERIFY(member.accid.empty() && member.nick.empty() && member.headIcon.empty());
        QCOMPARE(member.memberType, 0);
        QCOMPARE(member.roleType, 0);
        QVERIFY(!member.isFriend);

        const IM_help::IMMsg msg;
        QCOMPARE(msg.sessionType, 0);
        QCOMPARE(msg.timetag, qint64(0));
        QCOMPARE(msg.messageType, 0);
        QVERIFY(msg.receiverId.empty() && msg.senderId.empty() && msg.content.empty() && msg.attach.empty());
        QVERIFY(msg.clientMsgId.empty() && msg.talkId.empty() && msg.senderNick.empty());
        QVERIFY(!msg.isFailed);

        const MessageInfo info;
        QVERIFY(info.fromAccid.empty() && info.fromNick.empty() && info.fromHeadIcon.empty() && info.messageId.empty());
        QCOMPARE(int(IM_help::YBIMResSuccess), 200);
    }

    // If the guard let an exception through, it would leave this slot and the checks at the end
    // would not be reached.
    void callbackExceptionsStayInTheCallback()
    {
        // Must exist before the guarded calls, so that their log lines are captured.
        lumo_test::LogCapture log;
        bool after = false;
        nim_lumoraedu::guardCallback("OnTest", [] { throw std::runtime_error("bad record"); });
        // An int does not derive from std::exception, so this takes the catch-all path, and the
        // log line can carry no message text.
        nim_lumoraedu::guardCallback("OnTest", [] { throw 42; });
        // A body that does not throw still runs to its end after two earlier ones have failed.
        nim_lumoraedu::guardCallback("OnTest", [&after] { after = true; });
        QVERIFY(after);
        QVERIFY(log.contains(QStringLiteral("OnTest: exception dropped: bad record")));
        QVERIFY(log.contains(QStringLiteral("OnTest: unknown exception dropped")));
    }
};

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
