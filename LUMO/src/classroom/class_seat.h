#pragma once

// The student's own place in the open class, kept as two things apart: what
// he wants (his raised hand, his answer to an invitation, leaving) and what
// the school holds (his own entry in the last queue the school handed back,
// or a room event about him that is newer than his latest request). Every
// input ends in one step that moves the client toward the school's truth;
// the step's result says what the adapter must do (publish, stop, show the
// hand down, open or close the invitation dialog, send the next request).
//
// The class's requests of the student go out one at a time, in his order:
// the next one only after the previous one's answer or failure.

#include <QtGlobal>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace class_seat {

// His own entry in the school's queue.
enum class Held { None, Waiting, Agreed, Talking, Failed };

// What the student sees of his place.
enum class Place { Nothing, Asked, Waiting, Agreed, Talking, Invited, Leaving };

enum class Request { RaiseHand, OutChannel, InChannel, PushFail, AcceptInvite, RejectInvite };

// The room's events about the student.
enum class Hint { Agreed, Ended, Talking, AcceptEcho, Invited, ClassOver };

struct ClassIds
{
    std::string token;
    int courseId = 0;
    int classId = 0;
};

struct Outgoing
{
    Request request;
    ClassIds ids;
    // The room events the seat had taken when it went out.
    quint64 hintsAtSend = 0;
};

struct SeatActions
{
    bool startPublish = false;
    bool stopPublish = false;
    bool handDown = false;
    bool openInvitation = false;
    bool closeInvitation = false;
    // The event was taken: the adapter shows the student's entry as it says.
    bool hintTaken = false;
    // The answer's queue is this class's truth: the list is drawn from it.
    bool queueTaken = false;
    std::optional<Outgoing> send;
};

class ClassSeat
{
public:
    // An invitation lapses at the school when its dialog's countdown ends.
    static constexpr qint64 kInvitationLifeMs = 15000;

    // The class's answer named its chat room. A hand raised before that
    // answer, for the same class, is this class's.
    void openClass(qint64 room, const ClassIds &ids);
    // The class's answer failed: whatever he asked for it is taken back.
    SeatActions classFailed();
    // Every road that leaves the class; `shownOnMic` when the classroom shows
    // him on the mic.
    SeatActions leaveClass(bool shownOnMic);

    SeatActions raiseHand(const ClassIds &ids, qint64 nowMs);
    SeatActions leaveMic(const ClassIds &ids, qint64 nowMs);
    SeatActions answerInvitation(bool accept, const ClassIds &ids, qint64 nowMs);
    // The video layer reports the publish started or failed.
    SeatActions reportPublish(bool started, const ClassIds &ids);
    // The requests still waiting, taken out of the line: the client is
    // going, and they go now or never.
    std::vector<Outgoing> takeUnsent();
    // The adapter stopped the publish on a road of its own.
    void publishStopped();

    // A room event about him, with the room message's server time (0 when
    // unknown, taken as new).
    SeatActions hint(qint64 room, Hint hint, qint64 serverTimeMs, qint64 nowMs);
    // Any room message's server time as it arrives. An event is older than
    // his request when it is not newer than a message seen before it; and,
    // where the server stamps its clock, when its time turned into the
    // client's clock is earlier. The server's clock is not the client's: the
    // smallest gap seen between arrival and server time bounds their
    // difference, so a time turned into the client's clock is never later
    // than it really was (an event is taken as new, an invitation as alive,
    // when in doubt).
    void observeRoomTime(qint64 serverTimeMs, qint64 nowMs);
    // An invitation of a class being left: refused, with that class's ids,
    // unless his raise-hand for that class is still on its way, which the
    // school takes in its place.
    SeatActions refuseInvitationOf(const ClassIds &ids);

    // The class's chat room was entered again after he was out of it: an
    // invitation is answered only by a member of its room, and the school
    // let his go when he left it.
    SeatActions roomEntered();

    // A read of the queue goes out now.
    void queueRead();
    // Its answer, with his own entry (Held::None when he is not in it).
    SeatActions queueAnswer(Held own);
    // The answer of a request the seat sent; `own` when it carries the queue.
    SeatActions answered(Request request, bool ok, std::optional<Held> own);

    Place place() const;
    bool publishing() const { return m_publishing; }
    qint64 room() const { return m_room; }
    int classId() const { return m_ids.classId; }
    // Tests: the student asked (a raised hand, or an accepted invitation)
    // in this class, and the request was answered.
    void assumeAskedForTesting(qint64 room, const ClassIds &ids, bool invitation);
    bool hasRequest() const { return m_want != Want::None; }
    bool busy() const { return m_inFlight.has_value() || !m_line.empty(); }

private:
    enum class Want { None, Hand, Invitation };

    void enqueue(Request request, const ClassIds &ids);
    void sendNext(SeatActions &actions);
    void takeTruth(Held own, SeatActions &actions);
    void forgetWant(SeatActions &actions);
    void settle(SeatActions &actions);
    bool onMicAtSchool() const { return m_held == Held::Agreed || m_held == Held::Talking; }
    bool answersTheOpenClass(int classId) const;
    void dropUnsentRequestsOf(int classId);

    qint64 m_room = 0;
    ClassIds m_ids;
    bool m_classOpen = false;
    bool m_leaving = false;

    Want m_want = Want::None;
    // A raise-hand or accept-invite of this class has left the line: the
    // school may hold him until an out-channel goes.
    bool m_wantSent = false;
    bool m_outChannelQueued = false;
    qint64 m_latestRequestAtMs = 0;

    Held m_held = Held::None;
    bool m_publishing = false;
    bool m_invitationOpen = false;

    // How long the server's times must be seen going on with the client's
    // clock before they are read as a clock.
    static constexpr qint64 kClockProofMs = 1000;
    void noteRequest(qint64 nowMs);
    bool serverTimeIsAClock() const;
    bool sentBeforeLatestRequest(qint64 serverTimeMs) const;
    // How long ago the server sent it, as far as can be told (0: unknown).
    qint64 ageOf(qint64 serverTimeMs, qint64 nowMs) const;
    std::optional<qint64> m_clockGapMs;
    qint64 m_firstSeen = 0;
    qint64 m_firstSeenAtMs = 0;
    qint64 m_newestSeen = 0;
    qint64 m_newestSeenAtMs = 0;
    qint64 m_newestSeenAtRequest = 0;

    std::deque<Outgoing> m_line;
    std::optional<Outgoing> m_inFlight;
    quint64 m_sentCount = 0;
    quint64 m_sentCountAtQuery = 0;
    bool m_queryOut = false;
    quint64 m_takenHints = 0;
    quint64 m_hintsAtQuery = 0;
};

} // namespace class_seat
