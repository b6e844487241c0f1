#pragma once

// The student's own place in the open class, kept as two things apart: what
// he wants (his raised hand, his answer to an invitation, leaving) and what
// the school holds (his own entry in the last queue the school handed back
// that is not older than his latest request). A room event about him is only
// a hint: it makes the seat read the queue, and his place follows that
// answer. Every input ends in one step that moves the client toward the
// school's truth; the step's result says what the adapter must do (publish,
// stop, show the hand down, open or close the invitation dialog, send the
// next request, read the queue).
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

// How the room's event reached the client: whether it was read back from
// the room's archive after an entry (history, never a hint). A live event
// carries no time of the server's, so nothing of the seat is timed by one.
struct EventStamp
{
    bool readBack = false;
};

// The wait before a failed read the seat or the classroom waits on (the
// queue, the class's state) is asked again, in units of the caller's
// interval (a second in the program): 1, 2, 4, then 5 after every further
// failure in a row. A failure is never the end of the read.
int readRetryUnits(int failuresInARow);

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
    // The seconds (rounded up) the invitation to be opened has left of its
    // time: its dialog counts down from these.
    int invitationSecondsLeft = 0;
    bool closeInvitation = false;
    // The event was taken as a hint about his place now.
    bool hintTaken = false;
    // The answer's queue is this class's truth: the list is drawn from it.
    bool queueTaken = false;
    // The school's queue is to be read now (queueRead() once it went out).
    bool readQueue = false;
    // A request failed: resendAfterWait() reads the queue and sends again
    // what is owed after readRetryUnits(requestFailures()) of the adapter's
    // interval.
    bool resendLater = false;
    std::optional<Outgoing> send;
};

class ClassSeat
{
public:
    // An invitation lapses at the school when its dialog's countdown ends,
    // counted from when the client heard it.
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

    // A room event about him. A live one makes the seat read the queue (his
    // place then follows its answer); one read back after an entry is
    // history and moves nothing.
    SeatActions hint(qint64 room, Hint hint, const EventStamp &stamp, qint64 nowMs);
    // The class's state said the class is over: every mic session ends.
    SeatActions classOver(qint64 room);
    // An invitation of a class being left: refused, with that class's ids,
    // unless his raise-hand or acceptance for that class reached the school
    // (or is on its way), which the school holds in its place and the
    // leave's out-channel takes back; a refusal would name an invitation no
    // longer held. An out-channel on its way is no answer: the teacher hears
    // the refusal. One read back after an entry is history: nothing goes.
    SeatActions refuseInvitationOf(const ClassIds &ids, const EventStamp &stamp);

    // The room says the school took him out of the queue of the class being
    // left (its echo of his out-channel, or a kick): what he had sent there
    // stands no more. The room's order is the school's, so an invitation it
    // brings after this one is new, and a refusal must answer it.
    void leftQueueOf(const ClassIds &ids);

    // The class's chat room was entered again after he was out of it. The
    // school lets go every invitation of a student who leaves the room: one
    // that reached him before (its dialog shown, or waiting for the queue's
    // answer) is gone, its dialog closed with no answer to send. A read of
    // the queue sent before the entry is not the truth after it.
    SeatActions roomEntered();
    // The class's room link came back without a new entry: the server kept
    // him in the room, and the school his invitation. A read of the queue
    // sent before is still not the truth after it.
    void roomLinkBack();

    // A read of the queue goes out now.
    void queueRead();
    // The adapter wants the queue read (an entry of the class's room). One
    // read at a time: the school's answers carry nothing that says which
    // read they answer, so with one out this one goes after its answer.
    // True when it may go now.
    bool mayReadNow();
    bool queueReadOut() const { return m_queryOut; }
    // Its answer, with his own entry (Held::None when he is not in it). One
    // older than a request, a room event or an entry since is dropped, and
    // the queue read again once the line is empty.
    SeatActions queueAnswer(Held own, qint64 nowMs);
    // The read failed (a time-out, a refused or broken connection, an HTTP
    // or JSON error): it is still wanted, and asked again by readAgain()
    // after readRetryUnits(queueReadFailures()) of the adapter's interval.
    void queueReadFailed();
    // Failed reads of the queue since its last answer.
    int queueReadFailures() const { return m_readFailures; }
    // The wait after a failed read is over: the queue is read if the read is
    // still wanted in the open class and nothing of his is on its way (that
    // one's answer asks for it).
    SeatActions readAgain();
    // The answer of a request the seat sent; `own` when it carries the queue.
    // A failure (refused, lost, an HTTP or JSON error) leaves the school's
    // state unknown: in the open class the queue is read, and its answer
    // sends again what he still wants that the school does not hold. What
    // the queue cannot show (a refusal of an invitation), and what a class
    // being left still owes the school (its out-channel), goes again after
    // a wait.
    SeatActions answered(Request request, bool ok, std::optional<Held> own);
    // Failed requests in a row since the last answered one.
    int requestFailures() const { return m_requestFailures; }
    // The wait after a failed request is over: the queue is read in the open
    // class, and the line goes on.
    SeatActions resendAfterWait();

    Place place() const;
    bool publishing() const { return m_publishing; }
    qint64 room() const { return m_room; }
    int classId() const { return m_ids.classId; }
    // Tests: the student asked (a raised hand, or an accepted invitation)
    // in this class, and the request was answered.
    void assumeAskedForTesting(qint64 room, const ClassIds &ids, bool invitation);
    bool hasRequest() const { return m_want != Want::None; }
    bool busy() const { return m_inFlight.has_value() || !m_line.empty(); }
    // The request on its way, whose answer the next one waits for.
    const std::optional<Outgoing> &inFlight() const { return m_inFlight; }
    bool readWanted() const { return m_readWanted; }
    // A room event about him waits for the school's answer to the queue read
    // it asked for.
    bool awaitingTheSchool() const { return m_readForHint || m_hintReadOut; }

private:
    enum class Want { None, Hand, Invitation };

    void enqueue(Request request, const ClassIds &ids);
    void sendNext(SeatActions &actions);
    // The refusal of an invitation of the class being left, in the line.
    void queueRefusalOf(const ClassIds &ids, SeatActions &actions);
    void requestFailed(const Outgoing &done, bool thisClass, SeatActions &actions);
    void takeTruth(Held own, SeatActions &actions);
    void forgetWant(SeatActions &actions);
    void settle(SeatActions &actions);
    bool onMicAtSchool() const { return m_held == Held::Agreed || m_held == Held::Talking; }
    bool answersTheOpenClass(int classId) const;
    void dropUnsentRequestsOf(int classId);
    void dropWaitingRefusalsOf(int classId);
    // Asks for the queue read the seat wants, once nothing of his is out.
    void readWhenIdle(SeatActions &actions);
    // How long the school still holds the heard invitation, as far as the
    // client can tell.
    qint64 invitationLeftMs(qint64 nowMs) const;

    qint64 m_room = 0;
    ClassIds m_ids;
    bool m_classOpen = false;
    bool m_leaving = false;

    Want m_want = Want::None;
    // A raise-hand or accept-invite of this class has left the line: the
    // school may hold him until an out-channel goes.
    bool m_wantSent = false;
    // An ask of his went since the room last said the school took him off
    // its queue (a kick, his out-channel's echo)...
    bool m_askSinceOff = false;
    // ...when the heard invitation came, or one went after it: the school,
    // which invites only a student off its queue, may hold that ask in the
    // invitation's place. Else the invitation is the school's word after
    // whatever the classroom still shows of him.
    bool m_askCoversInvitation = false;
    bool m_outChannelQueued = false;
    // The ask marks (sent, since off) as they were before the ask in flight
    // went: an ask
    // the school refused (or that never reached it) stands for nothing, and
    // they go back, less what the room has cleared since.
    bool m_wantSentBeforeAsk = false;
    bool m_askSinceOffBeforeAsk = false;

    Held m_held = Held::None;
    bool m_publishing = false;
    bool m_invitationOpen = false;
    // A live invitation heard, waiting for the queue's answer to show it,
    // and when it arrived.
    bool m_invitationHeard = false;
    qint64 m_invitationHeardAtMs = 0;

    std::deque<Outgoing> m_line;
    std::optional<Outgoing> m_inFlight;
    // A failed request the school must still hear waits at the line's front
    // for resendAfterWait().
    bool m_lineWaits = false;
    int m_requestFailures = 0;
    quint64 m_sentCount = 0;
    quint64 m_sentCountAtQuery = 0;
    // Raise-hands and acceptances of the open class sent, as many when the
    // queue read out went, and whether one was on its way then.
    quint64 m_askCount = 0;
    quint64 m_askCountAtQuery = 0;
    bool m_askOutAtQuery = false;
    // An invitation of the class being left that his answered ask may stand
    // for, waiting for the queue read sent after that ask: when the school
    // held nothing of his, the ask stood for nothing and it is refused.
    std::optional<ClassIds> m_refusalAwaitsRead;
    bool m_queryOut = false;
    // A queue read is wanted: a room event came, or an answer was dropped as
    // stale.
    bool m_readWanted = false;
    // The read wanted, or out, was asked by a room event about him: his
    // publish's report waits for its answer (a kick may have taken him off).
    bool m_readForHint = false;
    bool m_hintReadOut = false;
    int m_readFailures = 0;
    quint64 m_takenHints = 0;
    quint64 m_hintsAtQuery = 0;
    // Entries of a class or of its room: an answer to a read sent before the
    // latest one is not the truth after it.
    quint64 m_entries = 0;
    quint64 m_entriesAtQuery = 0;
};

} // namespace class_seat
