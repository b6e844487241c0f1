// The student's seat in a class: every input from a state, and what the seat
// then says the client must do. Each row drives the seat with a few steps to
// its state before, then one input, and compares the place and the actions.
//
// Steps: "open" (the class's answer named room 70), "raise", "leaveMic",
// "accept", "refuse", "leave[:shownOnMic]", "failed" (the class's answer failed),
// "started" (the publish started), "ok:<request>[:<held>]" and
// "fail:<request>" (the answer of the request in flight), "read" then
// "queue:<held>", "entered" (the class's chat room entered again), "heard" (a room message arrives at once),
// "skew:<ms>" (the server's clock from now on that far from the client's), "counter" (the server stamps a counter, one
// a step, where the client's clock goes on a second a step), "hint:<kind>[@old|@justBefore|@lapsed]",
// "refuseLeft" (an invitation of the class being left).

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
    {QStringLiteral("none"), Held::None},
    {QStringLiteral("waiting"), Held::Waiting},
    {QStringLiteral("agreed"), Held::Agreed},
    {QStringLiteral("talking"), Held::Talking},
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
    return parts.join(QLatin1Char(' '));
}

// How far the server's clock is from the client's in this row; or, for a
// server that stamps a counter instead of its clock, the counter.
qint64 serverSkew = 0;
qint64 serverCounter = 0;

// One step; its actions.
SeatActions step(ClassSeat &seat, const QString &text, qint64 &clock)
{
    clock += 1000;
    const qint64 serverNow = serverCounter > 0 ? ++serverCounter : clock + serverSkew;
    const QStringList p = text.split(QLatin1Char(':'));
    const QString &verb = p.first();
    if (verb == QLatin1String("open")) {
        seat.openClass(kRoom, kClass);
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
    if (verb == QLatin1String("started"))
        return seat.reportPublish(true, kClass);
    if (verb == QLatin1String("ok") || verb == QLatin1String("fail")) {
        std::optional<Held> own;
        if (p.size() > 2)
            own = kHelds.value(p.at(2));
        return seat.answered(kRequests.value(p.at(1)), verb == QLatin1String("ok"), own);
    }
    if (verb == QLatin1String("heard")) {
        seat.observeRoomTime(serverNow, clock);
        return {};
    }
    if (verb == QLatin1String("counter")) {
        serverCounter = 1700000000000;
        return {};
    }
    if (verb == QLatin1String("skew")) {
        serverSkew = p.at(1).toLongLong();
        return {};
    }
    if (verb == QLatin1String("entered"))
        return seat.roomEntered();
    if (verb == QLatin1String("read")) {
        seat.queueRead();
        return {};
    }
    if (verb == QLatin1String("queue"))
        return seat.queueAnswer(kHelds.value(p.at(1)));
    if (verb == QLatin1String("refuseLeft")) // an invitation of the class being left
        return seat.refuseInvitationOf(kClass);
    if (verb == QLatin1String("hint")) {
        const QStringList kind = p.at(1).split(QLatin1Char('@'));
        qint64 serverTime = serverNow;
        if (kind.value(1) == QLatin1String("old"))
            serverTime = serverNow - 5000; // sent before his latest request
        if (kind.value(1) == QLatin1String("justBefore"))
            serverTime = serverNow - 1500; // after the room's last message, before his request
        if (kind.value(1) == QLatin1String("lapsed"))
            serverTime = serverNow - ClassSeat::kInvitationLifeMs - 1;
        return seat.hint(kRoom, kHints.value(kind.first()), serverTime, clock);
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

        // The room heard for a while: its server's times are a clock.
        const QStringList opened{QStringLiteral("open"), QStringLiteral("heard"), QStringLiteral("heard")};
        const QStringList asked = opened + QStringList{QStringLiteral("raise")};
        const QStringList waiting = asked + QStringList{QStringLiteral("ok:raise:waiting")};
        const QStringList agreed = waiting + QStringList{QStringLiteral("hint:agreed")};
        const QStringList invited = opened + QStringList{QStringLiteral("hint:invited")};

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
        QTest::newRow("raise failed: the hand is down") << asked << "fail:raise"
                                                        << "nothing"
                                                        << "" << false;
        QTest::newRow("accept answered: on the mic when the school says so")
            << invited + QStringList{"accept"} << "ok:accept"
            << "asked"
            << "" << false;
        QTest::newRow("raise answered after a newer agreement: the agreement stands")
            << asked + QStringList{"hint:agreed"} << "ok:raise:waiting"
            << "agreed"
            << "" << true;
        QTest::newRow("queue read before a newer agreement: the agreement stands")
            << waiting + QStringList{"read", "hint:agreed"} << "queue:waiting"
            << "agreed"
            << "" << true;
        QTest::newRow("the echo of his in-channel report starts nothing") << waiting << "hint:talking"
                                                                          << "waiting"
                                                                          << "" << false;
        QTest::newRow("publish started: the in-channel report goes") << agreed << "started"
                                                                     << "agreed"
                                                                     << "send:in" << true;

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
        QTest::newRow("queue: read before a request still out is not the truth")
            << QStringList{"open", "read", "raise"} << "queue:none"
            << "asked"
            << "" << false;

        // The room's events.
        QTest::newRow("agreement to his hand") << waiting << "hint:agreed"
                                               << "agreed"
                                               << "publish" << true;
        QTest::newRow("agreement he did not ask for") << opened << "hint:agreed"
                                                      << "nothing"
                                                      << "" << false;
        QTest::newRow("agreement sent before his newer hand") << waiting << "hint:agreed@old"
                                                              << "waiting"
                                                              << "" << false;
        QTest::newRow("kick") << agreed << "hint:ended"
                              << "nothing"
                              << "stop handDown" << false;
        QTest::newRow("kick sent just before his newer hand, read by the server's clock")
            << opened + QStringList{"raise"} << "hint:ended@justBefore"
            << "asked"
            << "" << false;
        QTest::newRow("late kick after a newer hand") << waiting << "hint:ended@old"
                                                      << "waiting"
                                                      << "" << false;
        QTest::newRow("echo of his acceptance") << invited + QStringList{"accept", "ok:accept"} << "hint:echo"
                                                << "agreed"
                                                << "publish" << true;
        // Out of the room, he could not answer: the school let it go.
        QTest::newRow("the room entered again: the invitation is gone") << invited << "entered"
                                                                        << "nothing"
                                                                        << "closeDialog" << false;
        QTest::newRow("the room entered again with his hand up: the hand stays") << waiting << "entered"
                                                                                 << "waiting"
                                                                                 << "" << false;
        QTest::newRow("invitation") << opened << "hint:invited"
                                    << "invited"
                                    << "dialog" << false;
        QTest::newRow("invitation the school let lapse") << opened << "hint:invited@lapsed"
                                                         << "nothing"
                                                         << "" << false;
        QTest::newRow("invitation, the server's clock an hour behind")
            << QStringList{"skew:-3600000", "open", "heard", "heard"} << "hint:invited"
            << "invited"
            << "dialog" << false;
        QTest::newRow("invitation lapsed, the server's clock an hour ahead")
            << QStringList{"skew:3600000", "open", "heard", "heard"} << "hint:invited@lapsed"
            << "nothing"
            << "" << false;
        QTest::newRow("late kick, the server's clock an hour behind")
            << QStringList{"skew:-3600000", "open", "heard", "heard", "raise"} << "hint:ended@old"
            << "asked"
            << "" << false;
        QTest::newRow("the first event heard is taken as new")
            << QStringList{"open", "raise", "ok:raise:waiting"} << "hint:agreed@old"
            << "agreed"
            << "publish" << true;
        QStringList counterRoom{"counter", "open"};
        for (int i = 0; i < 17; ++i)
            counterRoom << "heard";
        QTest::newRow("a server stamping a counter: the agreement after his hand")
            << counterRoom + QStringList{"raise"} << "hint:agreed"
            << "agreed"
            << "publish" << true;
        QTest::newRow("a server stamping a counter: an event older than one seen before his hand")
            << counterRoom + QStringList{"raise"} << "hint:ended@old"
            << "asked"
            << "" << false;
        QTest::newRow("a server stamping a counter: an invitation is alive") << counterRoom << "hint:invited"
                                                                             << "invited"
                                                                             << "dialog" << false;
        QTest::newRow("a server stamping a counter: an invitation 15 s behind the room is lapsed")
            << counterRoom << "hint:invited@lapsed"
            << "nothing"
            << "" << false;
        QTest::newRow("invited again while the refusal's out-channel waits: it is not sent")
            << invited + QStringList{"refuse", "hint:invited"} << "ok:reject"
            << "invited"
            << "" << false;
        QTest::newRow("invitation while his hand is up") << waiting << "hint:invited"
                                                         << "waiting"
                                                         << "" << false;
        QTest::newRow("invitation while on the mic") << agreed << "hint:invited"
                                                     << "agreed"
                                                     << "" << true;
        QTest::newRow("class over while agreed") << agreed << "hint:classOver"
                                                 << "nothing"
                                                 << "stop handDown" << false;
        QTest::newRow("class over while invited") << invited << "hint:classOver"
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
        QTest::newRow("an invitation from the class being left") << agreed + QStringList{"leave"} << "hint:invited"
                                                                 << "leaving"
                                                                 << "" << false;
        QTest::newRow("an invitation of the class being left, sent after his hand: refused")
            << waiting + QStringList{"leave", "ok:out"} << "refuseLeft"
            << "leaving"
            << "send:reject" << false;
        QTest::newRow("an invitation of the class being left while his raise-hand is out: the hand answers it")
            << asked + QStringList{"leave", "refuseLeft", "ok:raise:waiting"} << "ok:out"
            << "leaving"
            << "" << false;
        QTest::newRow("an agreement from the class being left") << asked + QStringList{"leave"} << "hint:agreed"
                                                                << "leaving"
                                                                << "" << false;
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
        serverSkew = 0;
        serverCounter = 0;
        for (const QString &s : before)
            step(seat, s, clock);
        const SeatActions after = step(seat, input, clock);
        QCOMPARE(kPlaces.value(seat.place()), placeAfter);
        QCOMPARE(describe(after), actions);
        QCOMPARE(seat.publishing(), publishing);
    }

    // One request at a time, in his order: 举手 then the leave's out-channel;
    // a request asked while another is out waits for that one's answer.
    void requestsGoOneAtATime()
    {
        serverSkew = 0;
        ClassSeat seat;
        qint64 clock = kNow;
        seat.openClass(kRoom, kClass);
        QCOMPARE(describe(step(seat, "raise", clock)), QStringLiteral("send:raise"));
        QCOMPARE(describe(step(seat, "leaveMic", clock)), QStringLiteral("stop"));
        QVERIFY(seat.busy());
        QCOMPARE(describe(step(seat, "fail:raise", clock)), QStringLiteral("send:out"));
        QCOMPARE(describe(step(seat, "ok:out:none", clock)), QString());
        QVERIFY(!seat.busy());
    }
};

QTEST_APPLESS_MAIN(ClassSeatTest)
#include "tst_class_seat.moc"
