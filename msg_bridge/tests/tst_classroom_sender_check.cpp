// Who may raise a classroom event: the teacher's side only from privileged
// senders, a student's only from the student it names, and only from the
// entered room.

#include "classroom_sender_check.h"

#include <QtTest>

using namespace classroom_msg;
using Verdict = SenderCheck::Verdict;

namespace {

// Sets the kind and accid alone; the other fields keep their defaults. The accid may be left out
// for a kind whose verdict does not turn on the named student.
ClassroomEvent eventOf(EventKind kind, const std::string &accid = std::string())
{
    ClassroomEvent event;
    event.kind = kind;
    event.accid = accid;
    return event;
}

} // namespace

// QtTest keeps table values by metatype, so both enums must be declared before addColumn and
// QFETCH use them. The macro has to stand at global scope, hence the qualified names.
Q_DECLARE_METATYPE(classroom_msg::EventKind)
Q_DECLARE_METATYPE(classroom_msg::SenderCheck::Verdict)

class TestClassroomSenderCheck : public QObject
{
    Q_OBJECT

    SenderCheck check;

private slots:
    // Runs before every row as well as every test function, since they share one check object.
    // Passing through room 0 makes entering 7 a real change of room even when the previous row
    // ended in 7.
    void init()
    {
        check.enterRoom(0);
        check.enterRoom(7);
        // The creator and the manager must be noted after the room is entered, because entering a
        // room forgets them.
        check.setCreator("creator");
        check.noteMemberType("manager", true);
        check.setNamedAccounts({"teacher", ""});
    }

    void verdicts_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<EventKind>("kind");
        QTest::addColumn<QString>("accid");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<Verdict>("verdict");
        // QtTest checks the type of a streamed value against its column. The typed parameters turn
        // a plain 7 into the qint64 the room column wants and the literals into QString.
        auto row = [](const char *name, qint64 room, EventKind kind, const char *accid, const char *sender,
                      Verdict verdict) {
            QTest::newRow(name) << room << kind << QString::fromLatin1(accid) << QString::fromLatin1(sender) << verdict;
        };
        row("class over by teacher", 7, EventKind::ClassOver, "", "teacher", Verdict::Raise);
        row("class over by creator", 7, EventKind::ClassOver, "", "creator", Verdict::Raise);
        row("class over by manager", 7, EventKind::ClassOver, "", "manager", Verdict::Raise);
        row("class over forged", 7, EventKind::ClassOver, "", "student", Verdict::NotPrivileged);
        row("empty sender", 7, EventKind::ClassMute, "", "", Verdict::NotPrivileged);
        // Being the student named in the event gives no right to a kind that belongs to the
        // teacher's side.
        row("agree naming the sender", 7, EventKind::AgreeRaiseHand, "student", "student", Verdict::NotPrivileged);
        // The accid names a privileged account here, but the sender is what decides.
        row("recall forged", 7, EventKind::RecallMessage, "teacher", "student", Verdict::NotPrivileged);
        row("raise own hand", 7, EventKind::StartRaiseHand, "student", "student", Verdict::Raise);
        row("raise another's hand", 7, EventKind::StartRaiseHand, "other", "student", Verdict::NotTheNamedStudent);
        // Privilege does not help with a raised hand: the teacher is not the student named, so he
        // is refused like a classmate.
        row("teacher raises a student's hand", 7, EventKind::StartRaiseHand, "student", "teacher",
            Verdict::NotTheNamedStudent);
        // The school announces a student's stream; he never hears his own
        // messages, so only the teacher's side can tell him he is talking.
        row("stream announced by teacher", 7, EventKind::NewInChannel, "student", "teacher", Verdict::Raise);
        row("stream announced by manager", 7, EventKind::NewInChannel, "student", "manager", Verdict::Raise);
        row("own stream", 7, EventKind::NewInChannel, "student", "student", Verdict::Raise);
        // Refused as NotPrivileged, while the same mismatch for StartRaiseHand or AcceptInvite
        // gives NotTheNamedStudent.
        row("another's stream", 7, EventKind::NewInChannel, "other", "student", Verdict::NotPrivileged);
        row("flower", 7, EventKind::SendFlower, "student", "student", Verdict::Raise);
        row("accept for another", 7, EventKind::AcceptInvite, "other", "student", Verdict::NotTheNamedStudent);
        // The same for his acceptance of an invitation, on which he goes on
        // the mic: the school's side announces it.
        row("acceptance announced by teacher", 7, EventKind::AcceptInvite, "student", "teacher", Verdict::Raise);
        row("acceptance announced by manager", 7, EventKind::AcceptInvite, "student", "manager", Verdict::Raise);
        row("plain custom text", 7, EventKind::NormalText, "", "student", Verdict::Raise);
        // Room 7 is entered, so 8 is refused first. Both senders would get Raise for the same
        // event in room 7.
        row("other room teacher", 8, EventKind::ClassOver, "", "teacher", Verdict::OtherRoom);
        row("other room student", 8, EventKind::StartRaiseHand, "student", "student", Verdict::OtherRoom);
    }
    void verdicts()
    {
        QFETCH(qint64, room);
        QFETCH(EventKind, kind);
        QFETCH(QString, accid);
        QFETCH(QString, sender);
        QFETCH(Verdict, verdict);
        QCOMPARE(check.check(room, eventOf(kind, accid.toStdString()), sender.toStdString()), verdict);
    }

    void factsFollowTheRoom()
    {
        const ClassroomEvent over = eventOf(EventKind::ClassOver);
        // Noting a known member again with false takes the privilege back at once, without a
        // change of room.
        check.noteMemberType("manager", false);
        QCOMPARE(check.check(7, over, "manager"), Verdict::NotPrivileged);
        // Made a manager again so that the refusal in room 9 can come only from the change of
        // room.
        check.noteMemberType("manager", true);
        // A new room forgets its members and creator, not the named accounts.
        check.enterRoom(9);
        QCOMPARE(check.check(9, over, "manager"), Verdict::NotPrivileged);
        QCOMPARE(check.check(9, over, "creator"), Verdict::NotPrivileged);
        QCOMPARE(check.check(9, over, "teacher"), Verdict::Raise);
        // Setting the accounts replaces the earlier list, so an empty one takes the teacher's
        // right away.
        check.setNamedAccounts({});
        QCOMPARE(check.check(9, over, "teacher"), Verdict::NotPrivileged);
    }
};

QTEST_GUILESS_MAIN(TestClassroomSenderCheck)
#include "tst_classroom_sender_check.moc"
