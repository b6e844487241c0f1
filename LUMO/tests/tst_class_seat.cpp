// The student's seat in a class: every input from a state, and what the seat
// then says the client must do. Each row drives the seat with a few steps to
// its state before, then one input, and compares the place and the actions.
//
// Steps: "open" (the class's answer named room 70), "raise", "leaveMic",
// "accept", "refuse", "leave[:shownOnMic]", "failed" (the class's answer failed),
// "started" / "pubFailed" (the publish started, or failed), "ok:<request>[:<held>]"
// and "fail:<request>" (the answer of the request in flight), "read" then
// "queue:<held>" (a queue read and its answer), "readFailed" (the read out
// failed), "readAgain" (the wait after a failed read is over), "resend" (the
// wait after a failed request is over; "wait" in the actions asks for it), "entered" (the
// class's chat room entered again), "entryRead" (the read an entry asks for,
// sent unless one is out), "hint:<kind>[@readBack]"
// (a live room event, or one read back after an entry), "classOver" (the
// class's state said it is over),
// "refuseLeft" (an invitation of the class being left), "leftQueue" (the room
// says the school took him out of that class's queue).

#include "classroom/class_seat.h"

#include <QtTest>

using namespace class_seat;

namespace {

constexpr qint64 kRoom = 70;
constexpr qint64 kNow = 1700000100000;
const ClassIds kClass{"tok", 501, 7};

const QMap<QString, Request> kRequests{
    {QStringLiteral("raise"), Request::RaiseHand},     {QStringLiteral("out"), Request::OutChannel},
    {QStringLiteral("in"), Request::InChannel},        {QStringLiteral("pushFail"), Request::PushFail},
    {QStringLiteral("accept"), Request::AcceptInvite}, {QStringLiteral("reject"), Request::RejectInvite},
};
const QMap<QString, Held> kHelds{
    {QStringLiteral("none"), Held::None},     {QStringLiteral("waiting"), Held::Waiting},
    {QStringLiteral("agreed"), Held::Agreed}, {QStringLiteral("talking"), Held::Talking},
    {QStringLiteral("failed"), Held::Failed},
};
const QMap<QString, Hint> kHints{
    {QStringLiteral("agreed"), Hint::Agreed},   {QStringLiteral("ended"), Hint::Ended},
    {QStringLiteral("talking"), Hint::Talking}, {QStringLiteral("echo"), Hint::AcceptEcho},
    {QStringLiteral("invited"), Hint::Invited}, {QStringLiteral("classOver"), Hint::ClassOver},
};
const QMap<Place, QString> kPlaces{
    {Place::Nothing, QStringLiteral("nothing")}, {Place::Asked, QStringLiteral("asked")},
    {Place::Waiting, QStringLiteral("waiting")}, {Place::Agreed, QStringLiteral("agreed")},
    {Place::Talking, QStringLiteral("talking")}, {Place::Invited, QStringLiteral("invited")},
    {Place::Leaving, QStringLiteral("leaving")},
};

QString describe(const SeatActions &a)
{
    QStringList parts;
    if (a.startPublish)
        parts << QStringLiteral("publish");
    if (a.stopPublish)
        parts << QStringLiteral("stop");
    if (a.handDown)
        parts << QStringLiteral("handDown");
    if (a.openInvitation)
        parts << QStringLiteral("dialog");
    if (a.closeInvitation)
        parts << QStringLiteral("closeDialog");
    if (a.send)
        parts << QStringLiteral("send:") + kRequests.key(a.send->request);
    if (a.readQueue)
        parts << QStringLiteral("read");
    if (a.resendLater)
        parts << QStringLiteral("wait");
    return parts.join(QLatin1Char(' '));
}

// One step; its actions.
SeatActions step(ClassSeat &seat, const QString &text, qint64 &clock)
{
    clock += 1000;
    const QStringList p = text.split(QLatin1Char(':'));
    const QString &verb = p.first();
    if (verb == QLatin1String("open")) {
        seat.openClass(p.size() > 1 ? p.at(1).toLongLong() : kRoom, kClass);
        return {};
    }
    if (verb == QLatin1String("raise"))
        return seat.raiseHand(kClass, clock);
    if (verb == QLatin1String("leaveMic"))
        return seat.leaveMic(kClass, clock);
    if (verb == QLatin1String("accept") || verb == QLatin1String("refuse"))
        return seat.answerInvitation(verb == QLatin1String("accept"), kClass, clock);
    if (verb == QLatin1String("leave"))
        return seat.leaveClass(p.value(1) == QLatin1String("shownOnMic"));
    if (verb == QLatin1String("failed"))
        return seat.classFailed();
    if (verb == QLatin1String("started") || verb == QLatin1String("pubFailed"))
        return seat.reportPublish(verb == QLatin1String("started"), kClass);
    if (verb == QLatin1String("classOver"))
        return seat.classOver(kRoom);
    if (verb == QLatin1String("ok") || verb == QLatin1String("fail")) {
        std::optional<Held> own;
        if (p.size() > 2)
            own = kHelds.value(p.at(2));
        return seat.answered(kRequests.value(p.at(1)), verb == QLatin1String("ok"), own);
    }
    if (verb == QLatin1String("readFailed")) {
        seat.queueReadFailed();
        return {};
    }
    if (verb == QLatin1String("readAgain"))
        return seat.readAgain();
    if (verb == QLatin1String("resend"))
        return seat.resendAfterWait();
    if (verb == QLatin1String("entered"))
        return seat.roomEntered();
    if (verb == QLatin1String("read")) {
        seat.queueRead();
        return {};
    }
    if (verb == QLatin1String("entryRead")) { // the read an entry asks for: it goes unless one is out
        if (seat.mayReadNow())
            seat.queueRead();
        return {};
    }
    if (verb == QLatin1String("queue"))
        return seat.queueAnswer(kHelds.value(p.at(1)), clock);
    if (verb == QLatin1String("refuseLeft")) // an invitation of the class being left
        return seat.refuseInvitationOf(kClass, EventStamp{});
    if (verb == QLatin1String("leftQueue")) { // the room: the school took him out of the left class's queue
        seat.leftQueueOf(kClass);
        return {};
    }
    if (verb == QLatin1String("hint")) {
        const QStringList kind = p.at(1).split(QLatin1Char('@'));
        const EventStamp stamp{kind.value(1) == QLatin1String("readBack")};
        return seat.hint(kRoom, kHints.value(kind.first()), stamp, clock);
    }
    qFatal("unknown step %s", qPrintable(text));
    return {};
}

} // namespace

class ClassSeatTest : public QObject
{
    Q_OBJECT

private slots:
    void transitions_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("placeAfter");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<bool>("publishing");

        const QStringList opened{QStringLiteral("open")};
        const QStringList asked = opened + QStringList{QStringLiteral("raise")};
        const QStringList waiting = asked + QStringList{QStringLiteral("ok:raise:waiting")};
        // The room's agreement, and the queue read it asks for.
        const QStringList agreed = waiting + QStringList{"hint:agreed", "read", "queue:agreed"};
        const QStringList invited = opened + QStringList{"hint:invited", "read", "queue:none"};

        // His actions.
        QTest::newRow("raise from nothing") << opened << "raise"
                                            << "asked"
                                            << "send:raise" << false;
        QTest::newRow("raise while invited: the hand answers it") << invited << "raise"
                                                                  << "asked"
                                                                  << "closeDialog send:raise" << false;
        QTest::newRow("leave the mic while agreed") << agreed << "leaveMic"
                                                    << "nothing"
                                                    << "stop send:out" << false;
        QTest::newRow("accept the invitation") << invited << "accept"
                                               << "asked"
                                               << "send:accept" << false;
        QTest::newRow("refuse the invitation: refusal, then out-channel after its answer")
            << invited << "refuse"
            << "nothing"
            << "stop send:reject" << false;
        QTest::newRow("the refusal answered: the out-channel follows") << invited + QStringList{"refuse"} << "ok:reject"
                                                                       << "nothing"
                                                                       << "send:out" << false;

        // The school's answers.
        QTest::newRow("raise answered, waiting in the queue") << asked << "ok:raise:waiting"
                                                              << "waiting"
                                                              << "" << false;
        QTest::newRow("raise answered, already agreed: publish on the answer") << asked << "ok:raise:agreed"
                                                                               << "agreed"
                                                                               << "publish" << true;
        // A failed request leaves the school's state unknown (its answer
        // may have been lost after the school acted): after the wait the
        // queue says.
        QTest::newRow("raise failed: the hand is down, the queue is read after the wait") << asked << "fail:raise"
                                                                                          << "nothing"
                                                                                          << "wait" << false;
        QTest::newRow("the wait after a failed raise-hand is over: the queue is read")
            << asked + QStringList{"fail:raise"} << "resend"
            << "nothing"
            << "read" << false;
        QTest::newRow("the queue holds the hand whose answer was lost: the out-channel takes it back")
            << asked + QStringList{"fail:raise", "resend", "read"} << "queue:waiting"
            << "nothing"
            << "send:out" << false;
        QTest::newRow("his out-channel failed: the queue is read after the wait")
            << agreed + QStringList{"leaveMic", "fail:out"} << "resend"
            << "nothing"
            << "read" << false;
        QTest::newRow("the queue still holds him after his failed out-channel: it goes again")
            << agreed + QStringList{"leaveMic", "fail:out", "resend", "read"} << "queue:agreed"
            << "nothing"
            << "send:out" << false;
        QTest::newRow("a failed refusal is not sent twice: the out-channel follows")
            << invited + QStringList{"refuse"} << "fail:reject"
            << "nothing"
            << "send:out" << false;
        QTest::newRow("the leave's out-channel failed: it goes again after the wait")
            << agreed + QStringList{"leave"} << "fail:out"
            << "leaving"
            << "wait" << false;
        QTest::newRow("the wait after the leave's failed out-channel is over: it goes")
            << agreed + QStringList{"leave", "fail:out"} << "resend"
            << "leaving"
            << "send:out" << false;
        // A raise-hand the school refused ("老师还没有开始上课") holds
        // nothing there: an invitation after it is the school's alone, and
        // leaving answers it.
        QTest::newRow("an invitation after a refused raise-hand: the leave refuses it")
            << asked + QStringList{"fail:raise", "hint:invited"} << "leave"
            << "leaving"
            << "send:reject" << false;
        QTest::newRow("accept answered: on the mic when the school says so")
            << invited + QStringList{"accept"} << "ok:accept"
            << "asked"
            << "" << false;
        QTest::newRow("raise answered after a room event: not taken, the queue is read")
            << asked + QStringList{"hint:agreed"} << "ok:raise:waiting"
            << "asked"
            << "read" << false;
        QTest::newRow("the read after it: agreed")
            << asked + QStringList{"hint:agreed", "ok:raise:waiting", "read"} << "queue:agreed"
            << "agreed"
            << "publish" << true;
        QTest::newRow("queue read before a room event: dropped, read again")
            << waiting + QStringList{"read", "hint:agreed"} << "queue:waiting"
            << "waiting"
            << "read" << false;
        // The answer says less than the event heard since (a kick, then a
        // new agreement): nothing of it is taken, the read after it says.
        QTest::newRow("queue read before a room event, answered without him: nothing stops")
            << agreed + QStringList{"read", "hint:agreed"} << "queue:none"
            << "agreed"
            << "read" << true;
        QTest::newRow("queue read before his 举手: dropped, read again once the line is empty")
            << opened + QStringList{"read", "raise"} << "queue:none"
            << "asked"
            << "" << false;
        QTest::newRow("the raise-hand answered after a dropped read: the read follows")
            << opened + QStringList{"read", "raise", "queue:none"} << "ok:raise:waiting"
            << "waiting"
            << "read" << false;
        QTest::newRow("a queue read older than his 举手, answered after the hand's answer: dropped, read again")
            << opened + QStringList{"read", "raise", "ok:raise:waiting"} << "queue:none"
            << "waiting"
            << "read" << false;
        QTest::newRow("left the mic, then 举手 again: a new hand, not the old agreement")
            << agreed + QStringList{"leaveMic", "ok:out"} << "raise"
            << "asked"
            << "send:raise" << false;
        QTest::newRow("a kick heard while the publish starts: its report waits for the queue's answer")
            << agreed + QStringList{"hint:ended"} << "started"
            << "agreed"
            << "" << true;
        QTest::newRow("the queue no longer holds him: the waiting report is dropped")
            << agreed + QStringList{"hint:ended", "started", "read"} << "queue:none"
            << "nothing"
            << "stop handDown" << false;
        QTest::newRow("the queue still holds him: the waiting report goes")
            << agreed + QStringList{"hint:ended", "started", "read"} << "queue:agreed"
            << "agreed"
            << "send:in" << true;
        QTest::newRow("publish started: the in-channel report goes") << agreed << "started"
                                                                     << "agreed"
                                                                     << "send:in" << true;

        // A failed publish: no microphone, the school told; the next
        // agreement or a queue holding him agreed starts it again.
        QTest::newRow("publish failed: push-fail goes, the seat publishes nothing") << agreed << "pubFailed"
                                                                                    << "asked"
                                                                                    << "send:pushFail" << false;
        QTest::newRow("publish failed, then agreed again")
            << agreed + QStringList{"pubFailed", "ok:pushFail", "hint:agreed", "read"} << "queue:agreed"
            << "agreed"
            << "publish" << true;
        QTest::newRow("publish failed, then a queue holding him agreed")
            << agreed + QStringList{"pubFailed", "ok:pushFail", "read"} << "queue:agreed"
            << "agreed"
            << "publish" << true;
        QTest::newRow("publish failed, the school holds him failed")
            << agreed + QStringList{"pubFailed", "ok:pushFail", "read"} << "queue:failed"
            << "nothing"
            << "stop handDown" << false;

        // Queue reads (after the room's entry or a re-entry).
        QTest::newRow("queue: agreed while his link was down") << waiting + QStringList{"read"} << "queue:agreed"
                                                               << "agreed"
                                                               << "publish" << true;
        QTest::newRow("queue: kicked while his link was down") << agreed + QStringList{"read"} << "queue:none"
                                                               << "nothing"
                                                               << "stop handDown" << false;
        QTest::newRow("queue: an entry he never asked for") << opened + QStringList{"read"} << "queue:agreed"
                                                            << "nothing"
                                                            << "send:out" << false;

        // A failed read is still wanted: asked again after the wait, while
        // the class is open; what waits on it goes with its answer.
        QTest::newRow("a kick, its read failed: read again after the wait")
            << agreed + QStringList{"hint:ended", "read", "readFailed"} << "readAgain"
            << "agreed"
            << "read" << true;
        QTest::newRow("a kick, its read failed, then answered: off the mic")
            << agreed + QStringList{"hint:ended", "read", "readFailed", "readAgain", "read"} << "queue:none"
            << "nothing"
            << "stop handDown" << false;
        QTest::newRow("an agreement, its read failed, then answered: on the mic")
            << waiting + QStringList{"hint:agreed", "read", "readFailed", "readAgain", "read"} << "queue:agreed"
            << "agreed"
            << "publish" << true;
        QTest::newRow("the in-channel report held behind a failed read goes with its answer")
            << agreed + QStringList{"hint:ended", "started", "read", "readFailed", "readAgain", "read"}
            << "queue:agreed"
            << "agreed"
            << "send:in" << true;
        QTest::newRow("a failed read with a request of his out: read after its answer")
            << waiting + QStringList{"hint:agreed", "read", "readFailed", "leaveMic"} << "readAgain"
            << "nothing"
            << "" << false;
        QTest::newRow("a failed read, the class left meanwhile: not read again")
            << agreed + QStringList{"hint:ended", "read", "readFailed", "leave", "ok:out"} << "readAgain"
            << "leaving"
            << "" << false;
        QTest::newRow("a failed entry read: read again after the wait")
            << waiting + QStringList{"entered", "entryRead", "readFailed"} << "readAgain"
            << "waiting"
            << "read" << false;

        // The room's events: hints, his place follows the queue.
        QTest::newRow("agreement to his hand: the queue is read") << waiting << "hint:agreed"
                                                                  << "waiting"
                                                                  << "read" << false;
        QTest::newRow("the queue holds him agreed") << waiting + QStringList{"hint:agreed", "read"} << "queue:agreed"
                                                    << "agreed"
                                                    << "publish" << true;
        QTest::newRow("agreement he did not ask for") << opened + QStringList{"hint:agreed", "read"} << "queue:agreed"
                                                      << "nothing"
                                                      << "send:out" << false;
        QTest::newRow("kick: the queue no longer holds him")
            << agreed + QStringList{"hint:ended", "read"} << "queue:none"
            << "nothing"
            << "stop handDown" << false;
        QTest::newRow("a kick held on a dead link, after his newer agreement")
            << agreed + QStringList{"hint:ended", "read"} << "queue:agreed"
            << "agreed"
            << "" << true;
        QTest::newRow("a kick while his new raise-hand is out, then the agreement: he goes on the mic")
            << waiting + QStringList{"leaveMic",    "ok:out:none",      "raise", "hint:ended",
                                     "hint:agreed", "ok:raise:waiting", "read"}
            << "queue:agreed"
            << "agreed"
            << "publish" << true;
        QTest::newRow("an agreement read back after an entry is history") << waiting << "hint:agreed@readBack"
                                                                          << "waiting"
                                                                          << "" << false;
        QTest::newRow("a kick read back after an entry is history") << agreed << "hint:ended@readBack"
                                                                    << "agreed"
                                                                    << "" << true;
        QTest::newRow("an invitation read back after an entry is history") << opened << "hint:invited@readBack"
                                                                           << "nothing"
                                                                           << "" << false;
        QTest::newRow("the echo of his in-channel report starts nothing")
            << waiting + QStringList{"hint:talking", "read"} << "queue:waiting"
            << "waiting"
            << "" << false;
        QTest::newRow("echo of his acceptance")
            << invited + QStringList{"accept", "ok:accept", "hint:echo", "read"} << "queue:agreed"
            << "agreed"
            << "publish" << true;
        // The school drops every invitation of a student who leaves its
        // room: entered again, the dialog closes, and nothing answers it.
        QTest::newRow("the room entered again: the invitation's dialog closes") << invited << "entered"
                                                                                << "nothing"
                                                                                << "closeDialog" << false;
        QTest::newRow("the room entered again: the leave refuses nothing")
            << invited + QStringList{"entered"} << "leave"
            << "leaving"
            << "" << false;
        QTest::newRow("an invitation heard, the room entered again before the queue's answer: dropped, read again")
            << opened + QStringList{"hint:invited", "read", "entered", "entryRead"} << "queue:none"
            << "nothing"
            << "read" << false;
        QTest::newRow("the read after the entry: the invitation heard before it opens no dialog")
            << opened + QStringList{"hint:invited", "read", "entered", "entryRead", "queue:none", "read"}
            << "queue:none"
            << "nothing"
            << "" << false;
        QTest::newRow("the room entered again with his hand up: the hand stays") << waiting << "entered"
                                                                                 << "waiting"
                                                                                 << "" << false;
        // A read sent before the room was entered again is not the truth
        // after it; the entry's read waits for its answer, then goes.
        QTest::newRow("a read out at the room's entry: its answer is dropped, the entry's read follows")
            << waiting + QStringList{"read", "entered", "entryRead"} << "queue:none"
            << "waiting"
            << "read" << false;
        QTest::newRow("the entry's read after the dropped answer is taken")
            << waiting + QStringList{"read", "entered", "entryRead", "queue:none", "read"} << "queue:none"
            << "nothing"
            << "stop handDown" << false;
        QTest::newRow("invitation: the queue is read") << opened << "hint:invited"
                                                       << "nothing"
                                                       << "read" << false;
        QTest::newRow("invitation, the queue leaves room for it: the dialog")
            << opened + QStringList{"hint:invited", "read"} << "queue:none"
            << "invited"
            << "dialog" << false;
        QTest::newRow("invitation, the queue holds him: no dialog")
            << opened + QStringList{"hint:invited", "read"} << "queue:waiting"
            << "nothing"
            << "send:out" << false;
        // In the queue (his hand taken after all): the school holds no
        // invitation of his, and its dialog goes.
        QTest::newRow("an open dialog closes once the queue holds him")
            << invited + QStringList{"hint:agreed", "read"} << "queue:waiting"
            << "nothing"
            << "closeDialog send:out" << false;
        QTest::newRow("invitation while his hand is up")
            << waiting + QStringList{"hint:invited", "read"} << "queue:waiting"
            << "waiting"
            << "" << false;
        QTest::newRow("invitation while on the mic") << agreed + QStringList{"hint:invited", "read"} << "queue:agreed"
                                                     << "agreed"
                                                     << "" << true;
        QTest::newRow("invited again while the refusal's out-channel waits: it is not sent")
            << invited + QStringList{"refuse", "hint:invited"} << "ok:reject"
            << "nothing"
            << "read" << false;
        QTest::newRow("invited again while the refusal itself waits: neither is sent")
            << invited + QStringList{"started", "refuse", "hint:invited"} << "ok:in"
            << "nothing"
            << "read" << false;
        QTest::newRow("class over: the queue is read") << agreed << "hint:classOver"
                                                       << "agreed"
                                                       << "read" << true;
        QTest::newRow("class over while agreed") << agreed << "classOver"
                                                 << "nothing"
                                                 << "stop handDown" << false;
        QTest::newRow("class over while invited") << invited << "classOver"
                                                  << "nothing"
                                                  << "closeDialog" << false;

        // Leaving, in the student's order.
        QTest::newRow("leave with the raise-hand out: the out-channel waits for its answer") << asked << "leave"
                                                                                             << "leaving"
                                                                                             << "" << false;
        QTest::newRow("the raise-hand answered after the leave: the out-channel goes")
            << asked + QStringList{"leave"} << "ok:raise:waiting"
            << "leaving"
            << "send:out" << false;
        QTest::newRow("leave while agreed") << agreed << "leave"
                                            << "leaving"
                                            << "stop send:out" << false;
        QTest::newRow("leave while the classroom shows him on the mic") << opened << "leave:shownOnMic"
                                                                        << "leaving"
                                                                        << "send:out" << false;
        QTest::newRow("leave with nothing asked") << opened << "leave"
                                                  << "leaving"
                                                  << "" << false;
        QTest::newRow("leave while invited") << invited << "leave"
                                             << "leaving"
                                             << "closeDialog send:reject" << false;
        // Taken off the mic by the teacher, then invited: the school holds
        // the invitation and nothing of his hand, so the leave refuses it.
        QTest::newRow("leave with an invitation heard after a kick")
            << agreed + QStringList{"hint:ended", "read", "queue:none", "hint:invited"} << "leave"
            << "leaving"
            << "send:reject" << false;
        // The school invites only a student off its queue: an invitation
        // after the kick is its word, whatever the classroom still shows.
        QTest::newRow("leave with an invitation heard after a kick, before the queue's answer: refused")
            << agreed + QStringList{"hint:ended", "hint:invited"} << "leave"
            << "leaving"
            << "stop send:reject" << false;
        // One that came before his hand, delivered late: the hand stands for it.
        QTest::newRow("leave with an invitation from before his hand, then a kick: the hand stood for it")
            << waiting + QStringList{"hint:invited", "hint:ended"} << "leave"
            << "leaving"
            << "send:out" << false;
        QTest::newRow("an invitation from the class being left") << agreed + QStringList{"leave"} << "hint:invited"
                                                                 << "leaving"
                                                                 << "" << false;
        QTest::newRow("an invitation of the class being left, nothing of his at the school: refused")
            << opened + QStringList{"leave"} << "refuseLeft"
            << "leaving"
            << "send:reject" << false;
        QTest::newRow("an invitation of the class being left after his hand was answered: the hand stood for it")
            << waiting + QStringList{"leave", "ok:out"} << "refuseLeft"
            << "leaving"
            << "" << false;
        // The room said the school took his hand (his out-channel's echo):
        // an invitation it brings after that is new and gets its refusal.
        QTest::newRow("an invitation of the class being left after the room said his hand was taken: refused")
            << waiting + QStringList{"leave", "ok:out", "leftQueue"} << "refuseLeft"
            << "leaving"
            << "send:reject" << false;
        // His 举手 on the mic, then a kick heard before its answer: the read
        // after it, out as he leaves, tells whether the school held the
        // hand. An invitation meanwhile waits for that answer.
        const QStringList kickedAfterRaise =
            agreed + QStringList{"raise", "hint:ended", "ok:raise:talking", "read", "leave", "refuseLeft", "ok:out"};
        QTest::newRow("an invitation of the class being left, the read after his ask holding nothing: refused")
            << kickedAfterRaise << "queue:none"
            << "leaving"
            << "send:reject" << false;
        QTest::newRow("an invitation of the class being left after the read after his ask held nothing: refused")
            << agreed + QStringList{"raise", "hint:ended", "ok:raise:talking", "read", "leave", "ok:out", "queue:none"}
            << "refuseLeft"
            << "leaving"
            << "send:reject" << false;
        QTest::newRow("an invitation of the class being left, the read after his ask holding his hand: it stood")
            << kickedAfterRaise << "queue:waiting"
            << "leaving"
            << "" << false;
        // An out-channel still to go lets an invitation go without a word to
        // the teacher: the refusal goes ahead of it.
        QTest::newRow("a second invitation while the leave's refusal is out: refused before the out-channel")
            << opened + QStringList{"hint:invited", "leave", "refuseLeft"} << "ok:reject"
            << "leaving"
            << "send:reject" << false;
        QTest::newRow("an invitation of the class being left while his raise-hand is out: the hand answers it")
            << asked + QStringList{"leave", "refuseLeft", "ok:raise:waiting"} << "ok:out"
            << "leaving"
            << "" << false;
        QTest::newRow("an agreement from the class being left") << asked + QStringList{"leave"} << "hint:agreed"
                                                                << "leaving"
                                                                << "" << false;
        // Asks that never left go with the leave; what the school may hold is
        // taken back after the ask on its way.
        QTest::newRow("a leave drops a raise-hand that never left")
            << opened + QStringList{"raise", "leaveMic", "raise", "leave", "ok:raise:waiting"} << "ok:out:none"
            << "leaving"
            << "" << false;
        QTest::newRow("leaving the mic drops a raise-hand that never left")
            << opened + QStringList{"raise", "raise", "leaveMic"} << "ok:raise:waiting"
            << "nothing"
            << "send:out" << false;
        QTest::newRow("the class's room named anew while the raise-hand is out: the leave still takes it back")
            << asked + QStringList{"open:71", "leave"} << "ok:raise:waiting"
            << "leaving"
            << "send:out" << false;
        QTest::newRow("the class's answer failed after 举手") << QStringList{"raise"} << "failed"
                                                              << "leaving"
                                                              << "" << false;
        QTest::newRow("the class's answer failed: its raise answered, the out-channel goes")
            << QStringList{"raise", "failed"} << "ok:raise:waiting"
            << "leaving"
            << "send:out" << false;
    }

    void transitions()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, input);
        QFETCH(QString, placeAfter);
        QFETCH(QString, actions);
        QFETCH(bool, publishing);
        ClassSeat seat;
        qint64 clock = kNow;
        for (const QString &s : before)
            step(seat, s, clock);
        const SeatActions after = step(seat, input, clock);
        QCOMPARE(kPlaces.value(seat.place()), placeAfter);
        QCOMPARE(describe(after), actions);
        QCOMPARE(seat.publishing(), publishing);
    }

    // The waits before a failed read is asked again: short, growing, then
    // every five units for as long as the read is wanted.
    void readRetryWaits_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("units");
        QTest::newRow("first") << 1 << 1;
        QTest::newRow("second") << 2 << 2;
        QTest::newRow("third") << 3 << 4;
        QTest::newRow("fourth") << 4 << 5;
        QTest::newRow("twentieth") << 20 << 5;
    }
    void readRetryWaits()
    {
        QFETCH(int, failures);
        QFETCH(int, units);
        QCOMPARE(readRetryUnits(failures), units);
    }

    // Failures in a row count up to the queue's next answer, and start again
    // after it.
    void readFailuresCountUntilAnAnswer()
    {
        ClassSeat seat;
        qint64 clock = kNow;
        for (const char *s : {"open", "raise", "ok:raise:waiting", "hint:agreed", "read", "readFailed"})
            step(seat, QString::fromLatin1(s), clock);
        QCOMPARE(seat.queueReadFailures(), 1);
        for (const char *s : {"readAgain", "read", "readFailed", "readAgain", "read", "readFailed"})
            step(seat, QString::fromLatin1(s), clock);
        QCOMPARE(seat.queueReadFailures(), 3);
        QVERIFY(seat.readWanted());
        for (const char *s : {"readAgain", "read", "queue:agreed"})
            step(seat, QString::fromLatin1(s), clock);
        QCOMPARE(seat.queueReadFailures(), 0);
        QVERIFY(seat.publishing());
    }

    // An invitation's dialog opened by the queue's answer counts down what
    // is left of the invitation's time (from when it was heard), not a whole
    // new countdown.
    void invitationDialogCountsWhatIsLeft_data()
    {
        QTest::addColumn<qint64>("waited"); // between the event and the read's answer, beyond the steps' own
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("secondsLeft");
        // Each step is a second: heard, read, answered.
        QTest::newRow("answered at once") << qint64(0) << true << 13;
        QTest::newRow("answered after a re-entry") << qint64(9500) << true << 4;
        QTest::newRow("answered after its time") << qint64(13000) << false << 0;
    }

    void invitationDialogCountsWhatIsLeft()
    {
        QFETCH(qint64, waited);
        QFETCH(bool, opens);
        QFETCH(int, secondsLeft);
        ClassSeat seat;
        qint64 clock = kNow;
        for (const char *s : {"open", "hint:invited", "read"})
            step(seat, QString::fromLatin1(s), clock);
        clock += waited;
        const SeatActions answer = step(seat, QStringLiteral("queue:none"), clock);
        QCOMPARE(answer.openInvitation, opens);
        QCOMPARE(answer.invitationSecondsLeft, secondsLeft);
    }

    // One request at a time, in his order: 举手 then the leave's out-channel;
    // a request asked while another is out waits for that one's answer.
    void requestsGoOneAtATime()
    {
        ClassSeat seat;
        qint64 clock = kNow;
        seat.openClass(kRoom, kClass);
        QCOMPARE(describe(step(seat, "raise", clock)), QStringLiteral("send:raise"));
        QCOMPARE(describe(step(seat, "leaveMic", clock)), QStringLiteral("stop"));
        QVERIFY(seat.busy());
        QCOMPARE(describe(step(seat, "fail:raise", clock)), QStringLiteral("send:out wait"));
        QCOMPARE(describe(step(seat, "ok:out:none", clock)), QString());
        QVERIFY(!seat.busy());
    }
};

QTEST_APPLESS_MAIN(ClassSeatTest)
#include "tst_class_seat.moc"
