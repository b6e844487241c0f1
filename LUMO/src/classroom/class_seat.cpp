#include "classroom/class_seat.h"

#include <algorithm>

namespace class_seat {

void ClassSeat::openClass(qint64 room, const ClassIds &ids)
{
    // A hand raised before the answer, for this very class, stays; anything
    // of another class does not.
    const bool sameClass = m_classOpen && (m_room == 0 || m_room == room) && !m_leaving &&
                           m_ids.classId == ids.classId && m_ids.courseId == ids.courseId;
    if (!sameClass) {
        m_want = Want::None;
        m_wantSent = false;
        m_outChannelQueued = false;
        m_latestRequestAtMs = 0;
        m_newestSeenAtRequest = 0;
    }
    const bool again = sameClass && m_room == room;
    m_room = room;
    m_ids = ids;
    m_classOpen = true;
    m_leaving = false;
    if (again)
        return;
    m_held = Held::None;
    m_invitationOpen = false;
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
    if (m_invitationOpen) {
        // The school holds him invited until it hears the refusal.
        m_invitationOpen = false;
        actions.closeInvitation = true;
        enqueue(Request::RejectInvite, m_ids);
        enqueue(Request::OutChannel, m_ids);
    } else if (schoolMayHoldHim && !m_outChannelQueued) {
        enqueue(Request::OutChannel, m_ids);
    }
    m_leaving = true;
    m_want = Want::None;
    m_held = Held::None;
    settle(actions);
    sendNext(actions);
    return actions;
}

SeatActions ClassSeat::roomEntered()
{
    SeatActions actions;
    if (m_invitationOpen) {
        m_invitationOpen = false;
        actions.closeInvitation = true;
    }
    return actions;
}

SeatActions ClassSeat::raiseHand(const ClassIds &ids, qint64 nowMs)
{
    SeatActions actions;
    if (!m_classOpen || m_leaving || m_ids.classId != ids.classId || m_ids.courseId != ids.courseId)
        openClass(0, ids);
    m_want = Want::Hand;
    noteRequest(nowMs);
    // The school takes his raised hand in place of an invitation.
    if (m_invitationOpen) {
        m_invitationOpen = false;
        actions.closeInvitation = true;
    }
    enqueue(Request::RaiseHand, ids);
    settle(actions);
    sendNext(actions);
    return actions;
}

SeatActions ClassSeat::leaveMic(const ClassIds &ids, qint64 nowMs)
{
    SeatActions actions;
    noteRequest(nowMs);
    m_want = Want::None;
    dropUnsentRequestsOf(ids.classId);
    enqueue(Request::OutChannel, ids);
    // His own stop: the microphone goes whatever the seat thought of it.
    actions.stopPublish = true;
    m_publishing = false;
    settle(actions);
    sendNext(actions);
    return actions;
}

SeatActions ClassSeat::answerInvitation(bool accept, const ClassIds &ids, qint64 nowMs)
{
    SeatActions actions;
    m_invitationOpen = false;
    noteRequest(nowMs);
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
    enqueue(started ? Request::InChannel : Request::PushFail, ids);
    sendNext(actions);
    return actions;
}

std::vector<Outgoing> ClassSeat::takeUnsent()
{
    std::vector<Outgoing> unsent(m_line.begin(), m_line.end());
    m_line.clear();
    return unsent;
}

void ClassSeat::publishStopped()
{
    m_publishing = false;
}

SeatActions ClassSeat::hint(qint64 room, Hint hint, qint64 serverTimeMs, qint64 nowMs)
{
    SeatActions actions;
    if (!m_classOpen || m_leaving || room == 0 || room != m_room)
        return actions;
    observeRoomTime(serverTimeMs, nowMs);
    // Sent before his latest request: that request answered it already.
    if (hint != Hint::ClassOver && sentBeforeLatestRequest(serverTimeMs))
        return actions;
    switch (hint) {
    case Hint::Agreed:
    case Hint::AcceptEcho:
        // Either answers what he asked in this class: the school has him
        // agreed.
        if (m_want == Want::None)
            return actions;
        m_held = Held::Agreed;
        break;
    case Hint::Talking:
        // The echo of his own in-channel report: it confirms a publish, it
        // does not start one.
        if (m_want == Want::None || !(m_publishing || onMicAtSchool()))
            return actions;
        m_held = Held::Talking;
        break;
    case Hint::Ended:
        m_held = Held::None;
        forgetWant(actions);
        // Off at the school: no microphone of his stays open, whatever the
        // client thought of it.
        actions.stopPublish = true;
        break;
    case Hint::Invited:
        if (ageOf(serverTimeMs, nowMs) >= kInvitationLifeMs)
            return actions; // the school let it lapse already
        if (onMicAtSchool() || m_publishing || m_want == Want::Hand)
            return actions; // on the mic, or his hand stands for the answer
        m_invitationOpen = true;
        actions.openInvitation = true;
        // A refusal's out-channel still waiting would take back this newer
        // invitation at the school: it is no longer needed.
        m_line.erase(std::remove_if(m_line.begin(), m_line.end(),
                                    [this](const Outgoing &o) {
                                        return o.ids.classId == m_ids.classId && o.request == Request::OutChannel;
                                    }),
                     m_line.end());
        m_outChannelQueued = false;
        break;
    case Hint::ClassOver:
        m_held = Held::None;
        forgetWant(actions);
        if (m_invitationOpen) {
            m_invitationOpen = false;
            actions.closeInvitation = true;
        }
        break;
    }
    actions.hintTaken = true;
    ++m_takenHints;
    settle(actions);
    return actions;
}

void ClassSeat::observeRoomTime(qint64 serverTimeMs, qint64 nowMs)
{
    if (serverTimeMs <= 0)
        return;
    const qint64 gap = nowMs - serverTimeMs;
    if (!m_clockGapMs || gap < *m_clockGapMs)
        m_clockGapMs = gap;
    if (m_firstSeen == 0) {
        m_firstSeen = serverTimeMs;
        m_firstSeenAtMs = nowMs;
    }
    // The newest message so far came live; an older one may have been held
    // on the way.
    if (serverTimeMs > m_newestSeen) {
        m_newestSeen = serverTimeMs;
        m_newestSeenAtMs = nowMs;
    }
}

bool ClassSeat::serverTimeIsAClock() const
{
    // Proven by its live messages: over a second or more of the client's
    // clock, the server's times went on at least half as fast. A server that
    // stamps a counter does not.
    const qint64 clientSpan = m_newestSeenAtMs - m_firstSeenAtMs;
    const qint64 serverSpan = m_newestSeen - m_firstSeen;
    return m_clockGapMs && clientSpan >= kClockProofMs && 2 * serverSpan >= clientSpan;
}

void ClassSeat::noteRequest(qint64 nowMs)
{
    m_latestRequestAtMs = nowMs;
    m_newestSeenAtRequest = m_newestSeen;
}

bool ClassSeat::sentBeforeLatestRequest(qint64 serverTimeMs) const
{
    if (serverTimeMs <= 0)
        return false;
    // Not newer than a message seen before the request: sent before it.
    if (serverTimeMs <= m_newestSeenAtRequest)
        return true;
    return serverTimeIsAClock() && serverTimeMs + *m_clockGapMs < m_latestRequestAtMs;
}

qint64 ClassSeat::ageOf(qint64 serverTimeMs, qint64 nowMs) const
{
    if (serverTimeMs <= 0)
        return 0;
    qint64 age = m_newestSeen - serverTimeMs; // the room has gone on that far since
    if (serverTimeIsAClock())
        age = std::max(age, nowMs - (serverTimeMs + *m_clockGapMs));
    return age;
}

SeatActions ClassSeat::refuseInvitationOf(const ClassIds &ids)
{
    SeatActions actions;
    // His raise-hand for that class is on its way: the school invites only a
    // student out of its queue, so it sent this before it took the hand, and
    // the hand takes its place there. The leave's out-channel after it takes
    // the hand back; a refusal would name an invitation no longer held.
    if (m_inFlight && m_inFlight->request == Request::RaiseHand && m_inFlight->ids.classId == ids.classId &&
        m_inFlight->ids.courseId == ids.courseId)
        return actions;
    enqueue(Request::RejectInvite, ids);
    enqueue(Request::OutChannel, ids);
    if (answersTheOpenClass(ids.classId))
        m_outChannelQueued = true;
    else
        m_outChannelQueued = std::any_of(m_line.begin(), m_line.end(), [this](const Outgoing &o) {
            return o.ids.classId == m_ids.classId && o.request == Request::OutChannel;
        });
    sendNext(actions);
    return actions;
}

void ClassSeat::assumeAskedForTesting(qint64 room, const ClassIds &ids, bool invitation)
{
    openClass(room, ids);
    m_want = invitation ? Want::Invitation : Want::Hand;
    m_wantSent = true;
}

void ClassSeat::queueRead()
{
    m_queryOut = true;
    m_sentCountAtQuery = m_sentCount;
    m_hintsAtQuery = m_takenHints;
}

SeatActions ClassSeat::queueAnswer(Held own)
{
    SeatActions actions;
    // Older than a request of his sent since, or than an event taken since:
    // not the truth any more.
    const bool current = m_queryOut && m_sentCountAtQuery == m_sentCount && m_hintsAtQuery == m_takenHints && !busy();
    m_queryOut = false;
    if (current && m_classOpen && !m_leaving && m_room != 0)
        takeTruth(own, actions);
    sendNext(actions);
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
    if (thisClass && !ok && (request == Request::RaiseHand || request == Request::AcceptInvite) && m_line.empty()) {
        // It did not go up: nothing can answer it.
        m_want = Want::None;
        settle(actions);
    }
    // The queue after his request, unless a later one is on its way or an
    // event taken since is newer.
    if (awaited && thisClass && ok && own && m_line.empty() && done.hintsAtSend == m_takenHints)
        takeTruth(*own, actions);
    sendNext(actions);
    return actions;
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
    if (m_inFlight || m_line.empty())
        return;
    m_inFlight = m_line.front();
    m_inFlight->hintsAtSend = m_takenHints;
    m_line.pop_front();
    ++m_sentCount;
    const Request request = m_inFlight->request;
    if ((request == Request::RaiseHand || request == Request::AcceptInvite) &&
        answersTheOpenClass(m_inFlight->ids.classId))
        m_wantSent = true;
    if (request == Request::OutChannel && answersTheOpenClass(m_inFlight->ids.classId))
        m_wantSent = false;
    actions.send = m_inFlight;
}

void ClassSeat::takeTruth(Held own, SeatActions &actions)
{
    actions.queueTaken = true;
    const bool hadPlace = m_held != Held::None || m_want != Want::None || m_publishing;
    m_held = own;
    if (own == Held::None || own == Held::Failed) {
        if (hadPlace)
            forgetWant(actions);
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
