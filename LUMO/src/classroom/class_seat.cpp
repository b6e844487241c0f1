#include "classroom/class_seat.h"

#include <algorithm>
#include <utility>

namespace class_seat {

int readRetryUnits(int failuresInARow)
{
    if (failuresInARow <= 1)
        return 1;
    if (failuresInARow == 2)
        return 2;
    if (failuresInARow == 3)
        return 4;
    return 5;
}

void ClassSeat::openClass(qint64 room, const ClassIds &ids)
{
    // A hand raised before the answer, for this very class, stays; anything
    // of another class does not.
    const bool sameClass = m_classOpen && (m_room == 0 || m_room == room) && !m_leaving &&
                           m_ids.classId == ids.classId && m_ids.courseId == ids.courseId;
    if (!sameClass) {
        m_want = Want::None;
        m_wantSent = false;
        m_askSinceOff = false;
        m_wantSentBeforeAsk = false;
        m_askSinceOffBeforeAsk = false;
        m_outChannelQueued = false;
        m_refusalAwaitsRead.reset();
    }
    const bool again = sameClass && m_room == room;
    m_room = room;
    m_ids = ids;
    m_classOpen = true;
    m_leaving = false;
    if (again)
        return;
    ++m_entries;
    m_held = Held::None;
    m_invitationOpen = false;
    m_invitationHeard = false;
    m_readWanted = false;
    // A room event of the class before asks nothing of this one: no report
    // waits for its read.
    m_readForHint = false;
}

SeatActions ClassSeat::classFailed()
{
    SeatActions actions = leaveClass(false);
    m_classOpen = false;
    return actions;
}

SeatActions ClassSeat::leaveClass(bool shownOnMic)
{
    SeatActions actions;
    if (!m_classOpen && m_want == Want::None && !m_publishing)
        return actions;
    if (m_leaving)
        return actions;
    dropUnsentRequestsOf(m_ids.classId);
    const bool inFlightAsk =
        m_inFlight && m_inFlight->ids.classId == m_ids.classId &&
        (m_inFlight->request == Request::RaiseHand || m_inFlight->request == Request::AcceptInvite);
    const bool schoolMayHoldHim = shownOnMic || m_held != Held::None || m_publishing || m_wantSent || inFlightAsk;
    // An invitation that reached him, shown or still waiting for the queue's
    // answer, is held by the school until it hears the refusal, unless an
    // ask of his stands in its place.
    const bool askMayStandForIt = schoolMayHoldHim && (m_askCoversInvitation || inFlightAsk);
    if (m_invitationOpen || (m_invitationHeard && !askMayStandForIt)) {
        actions.closeInvitation = m_invitationOpen;
        m_invitationOpen = false;
        enqueue(Request::RejectInvite, m_ids);
        enqueue(Request::OutChannel, m_ids);
    } else if (schoolMayHoldHim && !m_outChannelQueued) {
        enqueue(Request::OutChannel, m_ids);
    }
    m_leaving = true;
    m_want = Want::None;
    m_held = Held::None;
    m_invitationHeard = false;
    m_readWanted = false;
    settle(actions);
    sendNext(actions);
    return actions;
}

SeatActions ClassSeat::roomEntered()
{
    SeatActions actions;
    ++m_entries;
    // Out of the room, he could answer no invitation: the school dropped it,
    // and a refusal or an acceptance would name one it no longer holds.
    m_invitationHeard = false;
    if (m_invitationOpen) {
        m_invitationOpen = false;
        actions.closeInvitation = true;
    }
    return actions;
}

void ClassSeat::roomLinkBack()
{
    ++m_entries;
}

SeatActions ClassSeat::raiseHand(const ClassIds &ids, qint64 /*nowMs*/)
{
    SeatActions actions;
    if (!m_classOpen || m_leaving || m_ids.classId != ids.classId || m_ids.courseId != ids.courseId)
        openClass(0, ids);
    m_want = Want::Hand;
    // The school takes his raised hand in place of an invitation.
    m_invitationHeard = false;
    if (m_invitationOpen) {
        m_invitationOpen = false;
        actions.closeInvitation = true;
    }
    enqueue(Request::RaiseHand, ids);
    settle(actions);
    sendNext(actions);
    return actions;
}

SeatActions ClassSeat::leaveMic(const ClassIds &ids, qint64 /*nowMs*/)
{
    SeatActions actions;
    m_want = Want::None;
    // His out-channel takes him off: an agreement the school held is gone,
    // and a hand raised again is a new one to agree to.
    m_held = Held::None;
    dropUnsentRequestsOf(ids.classId);
    enqueue(Request::OutChannel, ids);
    // His own stop: the microphone goes whatever the seat thought of it.
    actions.stopPublish = true;
    m_publishing = false;
    settle(actions);
    sendNext(actions);
    return actions;
}

SeatActions ClassSeat::answerInvitation(bool accept, const ClassIds &ids, qint64 /*nowMs*/)
{
    SeatActions actions;
    m_invitationOpen = false;
    m_invitationHeard = false;
    if (accept) {
        m_want = Want::Invitation;
        enqueue(Request::AcceptInvite, ids);
    } else {
        m_want = Want::None;
        enqueue(Request::RejectInvite, ids);
        enqueue(Request::OutChannel, ids);
        actions.stopPublish = true;
        m_publishing = false;
    }
    settle(actions);
    sendNext(actions);
    return actions;
}

SeatActions ClassSeat::reportPublish(bool started, const ClassIds &ids)
{
    SeatActions actions;
    if (!started && answersTheOpenClass(ids.classId)) {
        // No microphone of his goes out, and the school, told so, holds him
        // failed: the next agreement, or a queue holding him agreed, starts
        // the publish again.
        m_publishing = false;
        if (onMicAtSchool())
            m_held = Held::Failed;
    }
    enqueue(started ? Request::InChannel : Request::PushFail, ids);
    sendNext(actions);
    return actions;
}

std::vector<Outgoing> ClassSeat::takeUnsent()
{
    std::vector<Outgoing> unsent(m_line.begin(), m_line.end());
    m_line.clear();
    m_lineWaits = false;
    return unsent;
}

void ClassSeat::publishStopped()
{
    m_publishing = false;
}

SeatActions ClassSeat::hint(qint64 room, Hint hint, const EventStamp &stamp, qint64 nowMs)
{
    SeatActions actions;
    if (!m_classOpen || m_leaving || room == 0 || room != m_room)
        return actions;
    // Read back after an entry: what the room said while he was out of it.
    // The queue read after the entry says where he is now.
    if (stamp.readBack)
        return actions;
    switch (hint) {
    case Hint::Agreed:
    case Hint::AcceptEcho:
    case Hint::Talking:
        break;
    case Hint::Ended:
        m_askSinceOff = false;
        m_askSinceOffBeforeAsk = false;
        break;
    case Hint::Invited:
        // Shown once the queue's answer leaves room for it.
        m_invitationHeard = true;
        m_askCoversInvitation =
            m_askSinceOff ||
            (m_inFlight && (m_inFlight->request == Request::RaiseHand || m_inFlight->request == Request::AcceptInvite));
        m_invitationHeardAtMs = nowMs;
        // A refusal of an earlier invitation still waiting would take this
        // newer one back at the school: it is no longer needed.
        dropWaitingRefusalsOf(m_ids.classId);
        break;
    case Hint::ClassOver:
        break; // the class's own state is the adapter's to read
    }
    // Whatever the event says, the school's queue says where he is: an event
    // may have been held on a dead link, or sent before his latest request.
    m_readWanted = true;
    m_readForHint = true;
    actions.hintTaken = true;
    ++m_takenHints;
    readWhenIdle(actions);
    return actions;
}

SeatActions ClassSeat::classOver(qint64 room)
{
    SeatActions actions;
    if (!m_classOpen || m_leaving || room == 0 || room != m_room)
        return actions;
    m_held = Held::None;
    m_invitationHeard = false;
    forgetWant(actions);
    if (m_invitationOpen) {
        m_invitationOpen = false;
        actions.closeInvitation = true;
    }
    settle(actions);
    return actions;
}

qint64 ClassSeat::invitationLeftMs(qint64 nowMs) const
{
    // Less the time it has waited here for the queue's answer.
    return kInvitationLifeMs - (nowMs - m_invitationHeardAtMs);
}

SeatActions ClassSeat::refuseInvitationOf(const ClassIds &ids, const EventStamp &stamp)
{
    SeatActions actions;
    if (stamp.readBack)
        return actions; // history: the school let it go when he left the room
    // His raise-hand or acceptance for that class reached the school or is
    // on its way: the school invites only a student out of its queue, so it
    // holds the hand (or the agreement) in the invitation's place. The
    // leave's out-channel takes that back; a refusal would name an
    // invitation no longer held.
    const bool sameClass = m_ids.classId == ids.classId && m_ids.courseId == ids.courseId;
    const bool askInFlight =
        m_inFlight && m_inFlight->ids.classId == ids.classId && m_inFlight->ids.courseId == ids.courseId &&
        (m_inFlight->request == Request::RaiseHand || m_inFlight->request == Request::AcceptInvite);
    if (askInFlight)
        return actions;
    if (sameClass && m_wantSent) {
        // A queue read sent after his ask was answered, with no ask since,
        // tells whether the school still held it.
        if (m_queryOut && !m_askOutAtQuery && m_askCountAtQuery == m_askCount)
            m_refusalAwaitsRead = ids;
        return actions;
    }
    queueRefusalOf(ids, actions);
    return actions;
}

void ClassSeat::queueRefusalOf(const ClassIds &ids, SeatActions &actions)
{
    // An out-channel would let the invitation go at the school without a
    // word to the teacher: it gets the refusal its countdown would have
    // sent, ahead of an out-channel of that class still to go, or with an
    // out-channel of its own.
    const auto outOf = [&ids](const Outgoing &o) {
        return o.request == Request::OutChannel && o.ids.classId == ids.classId && o.ids.courseId == ids.courseId;
    };
    const auto waitingOut = std::find_if(m_line.begin(), m_line.end(), outOf);
    if (waitingOut != m_line.end()) {
        m_line.insert(waitingOut, Outgoing{Request::RejectInvite, ids, 0});
    } else {
        enqueue(Request::RejectInvite, ids);
        enqueue(Request::OutChannel, ids);
    }
    if (answersTheOpenClass(ids.classId))
        m_outChannelQueued = true;
    else
        m_outChannelQueued = std::any_of(m_line.begin(), m_line.end(), [this](const Outgoing &o) {
            return o.ids.classId == m_ids.classId && o.request == Request::OutChannel;
        });
    sendNext(actions);
}

void ClassSeat::leftQueueOf(const ClassIds &ids)
{
    if (!m_leaving || m_ids.classId != ids.classId || m_ids.courseId != ids.courseId)
        return;
    m_wantSent = false;
    m_wantSentBeforeAsk = false;
}

void ClassSeat::assumeAskedForTesting(qint64 room, const ClassIds &ids, bool invitation)
{
    openClass(room, ids);
    m_want = invitation ? Want::Invitation : Want::Hand;
    m_wantSent = true;
    m_askSinceOff = true;
}

void ClassSeat::queueRead()
{
    m_queryOut = true;
    m_readWanted = false;
    m_hintReadOut = m_readForHint;
    m_readForHint = false;
    m_sentCountAtQuery = m_sentCount;
    m_askCountAtQuery = m_askCount;
    m_askOutAtQuery =
        m_inFlight && (m_inFlight->request == Request::RaiseHand || m_inFlight->request == Request::AcceptInvite);
    m_hintsAtQuery = m_takenHints;
    m_entriesAtQuery = m_entries;
}

bool ClassSeat::mayReadNow()
{
    if (!m_queryOut)
        return true;
    // Read again once the read out is answered (readWhenIdle asks).
    m_readWanted = true;
    return false;
}

void ClassSeat::queueReadFailed()
{
    if (!m_queryOut)
        return;
    m_queryOut = false;
    m_readWanted = true;
    m_readForHint = m_readForHint || m_hintReadOut;
    m_hintReadOut = false;
    ++m_readFailures;
}

SeatActions ClassSeat::readAgain()
{
    SeatActions actions;
    readWhenIdle(actions);
    return actions;
}

SeatActions ClassSeat::queueAnswer(Held own, qint64 nowMs)
{
    SeatActions actions;
    // Older than a request of his sent since, or than a room event heard
    // since: not the truth any more, and read again once his requests are
    // answered.
    // (A report held back for this answer is no request of his out.)
    const bool current = m_queryOut && m_sentCountAtQuery == m_sentCount && m_hintsAtQuery == m_takenHints &&
                         m_entriesAtQuery == m_entries && !m_inFlight.has_value();
    const bool wasOut = m_queryOut;
    m_queryOut = false;
    m_hintReadOut = false;
    m_readFailures = 0;
    const bool inClass = m_classOpen && !m_leaving && m_room != 0;
    if (current && inClass) {
        takeTruth(own, actions);
        if (m_invitationHeard) {
            m_invitationHeard = false;
            // The school invites only a student out of its queue, and takes
            // his hand or his agreement in the invitation's place.
            const bool free = own == Held::None && m_want == Want::None && !m_publishing;
            // Its dialog counts down what is left of its time, not a whole
            // new one: an invitation heard before a loss of the link does
            // not outlive itself on his screen.
            const qint64 leftMs = invitationLeftMs(nowMs);
            const int secondsLeft = int((leftMs + 999) / 1000);
            if (free && leftMs > 0) {
                m_invitationOpen = true;
                actions.openInvitation = true;
                actions.invitationSecondsLeft = secondsLeft;
            }
        }
        if (m_invitationOpen && (own == Held::Waiting || own == Held::Agreed || own == Held::Talking)) {
            // In the queue: the school holds no invitation of his.
            m_invitationOpen = false;
            actions.closeInvitation = true;
        }
    } else if (wasOut && inClass) {
        m_readWanted = true;
    }
    // The class being left: out of the school's queue after his last ask,
    // that ask stands for no invitation, one heard already or one to come.
    const bool askLetGo =
        wasOut && m_leaving && own == Held::None && !m_askOutAtQuery && m_askCountAtQuery == m_askCount;
    if (askLetGo) {
        m_wantSent = false;
        m_wantSentBeforeAsk = false;
    }
    if (const std::optional<ClassIds> refusal = std::exchange(m_refusalAwaitsRead, std::nullopt)) {
        if (askLetGo)
            queueRefusalOf(*refusal, actions);
    }
    sendNext(actions);
    readWhenIdle(actions);
    return actions;
}

SeatActions ClassSeat::answered(Request request, bool ok, std::optional<Held> own)
{
    SeatActions actions;
    // An answer the seat did not wait for is the open class's, and moves
    // nothing in the line.
    const bool awaited = m_inFlight && m_inFlight->request == request;
    const Outgoing done = awaited ? *m_inFlight : Outgoing{request, m_ids, m_takenHints};
    if (awaited)
        m_inFlight.reset();
    const bool thisClass = answersTheOpenClass(done.ids.classId);
    const bool ask = request == Request::RaiseHand || request == Request::AcceptInvite;
    if (awaited && thisClass && !ok && ask) {
        // Refused, or lost on the way: the school holds nothing of it, so it
        // stands for no invitation (a queue that holds him after all is
        // followed when it comes).
        m_wantSent = m_wantSentBeforeAsk;
        m_askSinceOff = m_askSinceOffBeforeAsk;
        m_askCoversInvitation = m_askSinceOff;
    }
    if (thisClass && !ok && ask && m_line.empty()) {
        // It did not go up: nothing can answer it.
        m_want = Want::None;
        settle(actions);
    }
    if (awaited && ok)
        m_requestFailures = 0;
    if (awaited && !ok)
        requestFailed(done, thisClass, actions);
    // The queue after his request, unless a later one is on its way or a
    // room event heard since may be newer: then the queue is read again.
    if (awaited && thisClass && ok && own && m_line.empty()) {
        if (done.hintsAtSend == m_takenHints)
            takeTruth(*own, actions);
        else
            m_readWanted = true;
    }
    sendNext(actions);
    readWhenIdle(actions);
    return actions;
}

void ClassSeat::requestFailed(const Outgoing &done, bool thisClass, SeatActions &actions)
{
    // A report of his publish changes nothing the student asked for: the
    // school hears of his microphone again as it changes.
    if (done.request == Request::InChannel || done.request == Request::PushFail)
        return;
    // A refusal's answer may be lost after the school took it, and a second
    // one would answer the invitation twice: the out-channel after it still
    // lets the invitation go.
    if (done.request == Request::RejectInvite)
        return;
    ++m_requestFailures;
    // The school may or may not have acted on it: after the wait its queue
    // is read, and its answer sends again what he still wants that the
    // school does not hold; a school that keeps failing is not asked again
    // at once.
    actions.resendLater = true;
    if (done.request == Request::OutChannel && !thisClass) {
        // A class being left reads no queue: its out-channel goes again
        // after the wait, ahead of what waits behind it.
        m_line.push_front(done);
        m_lineWaits = true;
    } else if (done.request == Request::OutChannel) {
        // Not taken off: a queue that still holds him sends it again.
        m_outChannelQueued = std::any_of(m_line.begin(), m_line.end(), [this](const Outgoing &o) {
            return o.ids.classId == m_ids.classId && o.request == Request::OutChannel;
        });
    }
}

SeatActions ClassSeat::resendAfterWait()
{
    SeatActions actions;
    m_lineWaits = false;
    m_readWanted = m_readWanted || (m_classOpen && !m_leaving);
    sendNext(actions);
    readWhenIdle(actions);
    return actions;
}

void ClassSeat::readWhenIdle(SeatActions &actions)
{
    // Nothing of his on its way (a report held back for the read is not).
    if (m_readWanted && !m_queryOut && !m_inFlight && m_classOpen && !m_leaving && m_room != 0)
        actions.readQueue = true;
}

Place ClassSeat::place() const
{
    if (m_leaving)
        return Place::Leaving;
    if (m_invitationOpen)
        return Place::Invited;
    if (m_want == Want::None)
        return Place::Nothing;
    switch (m_held) {
    case Held::Agreed:
        return Place::Agreed;
    case Held::Talking:
        return Place::Talking;
    case Held::Waiting:
        return m_want == Want::Hand ? Place::Waiting : Place::Asked;
    case Held::None:
    case Held::Failed:
        break;
    }
    return Place::Asked;
}

void ClassSeat::enqueue(Request request, const ClassIds &ids)
{
    const bool ask = request == Request::RaiseHand || request == Request::AcceptInvite;
    if (ask)
        m_outChannelQueued = false;
    if (request == Request::OutChannel)
        m_outChannelQueued = true;
    m_line.push_back({request, ids, 0});
}

void ClassSeat::sendNext(SeatActions &actions)
{
    if (m_inFlight || m_line.empty() || m_lineWaits)
        return;
    // His publish's report waits for the school's answer to a room event
    // about him.
    if (m_line.front().request == Request::InChannel && (m_hintReadOut || m_readForHint))
        return;
    m_inFlight = m_line.front();
    m_inFlight->hintsAtSend = m_takenHints;
    m_line.pop_front();
    ++m_sentCount;
    const Request request = m_inFlight->request;
    if ((request == Request::RaiseHand || request == Request::AcceptInvite) &&
        answersTheOpenClass(m_inFlight->ids.classId)) {
        m_wantSentBeforeAsk = m_wantSent;
        m_askSinceOffBeforeAsk = m_askSinceOff;
        m_wantSent = true;
        m_askSinceOff = true;
        m_askCoversInvitation = true;
        ++m_askCount;
    }
    if (request == Request::OutChannel && answersTheOpenClass(m_inFlight->ids.classId)) {
        m_wantSent = false;
        m_wantSentBeforeAsk = false;
    }
    actions.send = m_inFlight;
}

void ClassSeat::takeTruth(Held own, SeatActions &actions)
{
    actions.queueTaken = true;
    const bool hadPlace = m_held != Held::None || m_want != Want::None || m_publishing;
    m_held = own;
    // Out of the school's queue (taken off, or his hand let go): nothing he
    // sent there stands any more, until he asks again.
    if (own == Held::None) {
        m_wantSent = false;
        m_wantSentBeforeAsk = false;
    }
    if (own == Held::None || own == Held::Failed) {
        if (hadPlace) {
            forgetWant(actions);
            actions.handDown = true;
            // A report of a publish held back for this answer has nothing to
            // report any more.
            m_line.erase(std::remove_if(m_line.begin(), m_line.end(),
                                        [](const Outgoing &o) { return o.request == Request::InChannel; }),
                         m_line.end());
            // Off at the school: no microphone of his stays open, whatever
            // the client thought of it.
            actions.stopPublish = true;
            m_publishing = false;
        }
    } else if (m_want == Want::None && !m_publishing && !m_outChannelQueued) {
        // An entry he did not ask for (or asked and took back): off.
        enqueue(Request::OutChannel, m_ids);
    }
    settle(actions);
}

void ClassSeat::forgetWant(SeatActions &actions)
{
    if (m_want != Want::None || m_publishing)
        actions.handDown = true;
    m_want = Want::None;
}

void ClassSeat::settle(SeatActions &actions)
{
    const bool wanted = !m_leaving && m_want != Want::None && onMicAtSchool();
    if (wanted && !m_publishing) {
        m_publishing = true;
        actions.startPublish = true;
    } else if (!wanted && m_publishing) {
        m_publishing = false;
        actions.stopPublish = true;
    }
}

bool ClassSeat::answersTheOpenClass(int classId) const
{
    return m_classOpen && !m_leaving && classId == m_ids.classId;
}

void ClassSeat::dropWaitingRefusalsOf(int classId)
{
    m_line.erase(std::remove_if(m_line.begin(), m_line.end(),
                                [classId](const Outgoing &o) {
                                    return o.ids.classId == classId &&
                                           (o.request == Request::OutChannel || o.request == Request::RejectInvite);
                                }),
                 m_line.end());
    m_outChannelQueued = false;
}

void ClassSeat::dropUnsentRequestsOf(int classId)
{
    // Asks that never left are no longer needed; reports and refusals still
    // tell the school what happened.
    m_line.erase(std::remove_if(m_line.begin(), m_line.end(),
                                [classId](const Outgoing &o) {
                                    return o.ids.classId == classId &&
                                           (o.request == Request::RaiseHand || o.request == Request::AcceptInvite ||
                                            o.request == Request::InChannel);
                                }),
                 m_line.end());
    const bool outQueued = std::any_of(m_line.begin(), m_line.end(), [classId](const Outgoing &o) {
        return o.ids.classId == classId && o.request == Request::OutChannel;
    });
    m_outChannelQueued = outQueued;
}

} // namespace class_seat
