// A model of the servers around the student's client in the class's random
// sessions: the chat server on the IM test backend, the school behind the
// fixture server, and the log of what they saw go wrong. Both behave as the
// real ones do toward a student whose link comes and goes: the chat server
// delivers a room's message only to an occupant who is in the room (a message
// for anyone else, or written to a link that then fails, is lost, never kept
// for later), and the school holds the truth of the student's place in each
// class and lets an invitation that could not reach him lapse.
#pragma once

#include "chat_room_join.h"
#include "on_mic_event.h"

#include <nim/nim_json.h>
#include <nim/test_backend.h>

#include <test_support/fixture_server.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace class_life {

using lumo_test::CannedAnswer;

constexpr qint64 kOwnUid = 1001;
inline const std::string kMe = "1001";
inline const std::string kTeacher = "9001";

struct ClassDef
{
    int courseId;
    int classId;
    qint64 room;
    const char *title;
};
// Two classes, so that the student may switch between them; room ids beyond
// 32 bits, as chat-room ids may be.
inline const ClassDef kClasses[] = {
    {501, 7, (qint64(1) << 32) + 4242, "高等数学"},
    {502, 8, (qint64(1) << 32) + 4343, "大学物理"},
};
constexpr int kClassCount = 2;

inline int classOfRoom(qint64 room)
{
    for (int k = 0; k < kClassCount; ++k) {
        if (kClasses[k].room == room)
            return k;
    }
    return -1;
}

inline int classOfIds(int courseId, int classId)
{
    for (int k = 0; k < kClassCount; ++k) {
        if (kClasses[k].courseId == courseId && kClasses[k].classId == classId)
            return k;
    }
    return -1;
}

inline nim_backend::TestBackend &im()
{
    return nim_backend::TestBackend::instance();
}

// The IM SDK's word that the student is in `room`, which the teacher opened.
inline nim_api::EnterResult entered(qint64 room)
{
    nim_api::EnterResult result = chat_room_join::entered(room, kMe);
    result.info.creator_id_ = kTeacher;
    return result;
}

// What went wrong, from any thread: the school notes the answers it should
// never get as they arrive.
class Faults
{
public:
    void add(const QString &fault)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_faults << fault;
    }
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_faults, {});
    }

private:
    std::mutex m_mutex;
    QStringList m_faults;
};

// ---- the chat server --------------------------------------------------------

// What became of a room message meant for the student.
enum class Fate { OnTheWay, Delivered, Lost };
using FateMark = std::shared_ptr<std::atomic<Fate>>;

// One room message the school or the teacher sends.
struct RoomMessage
{
    qint64 room = 0;
    std::string from;
    std::string attachment;
    // Where the school follows its message (its invitation); may be empty.
    FateMark fate = {};
    // The server's time of the message: when the room was told.
    qint64 timetag = 0;
};

// The chat server as the student's client meets it, on the IM test backend:
// his requests are answered when the model releases them, and only while his
// link is up; what the room says reaches him only while the server has him
// in the room. A room message for an occupant who is not in the room (not
// yet entered, or let go with his link) is lost. One written while his link
// is dead is lost on a server that drops such a connection; on one that
// resumes it, it is on its way and lost only when the loss is noticed (the
// server lets him go from his rooms). The server keeps nothing for him:
// after a noticed loss the client learns what it missed only by asking the
// school. Its state is touched
// from the backend's callers (the GUI thread and the backend's own thread)
// and from the school's thread.
class ChatServer
{
public:
    enum class Link { Up, Dead, Lost }; // Dead: not yet noticed; Lost: noticed

    void install()
    {
        im().setHandler("nim_client_login", [this](nim_backend::Call &call) {
            call.ret = true;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.push_back({Held::Login, 0, call.reply});
        });
        im().setHandler("nim_plugin_chatroom_request_enter_async", [this](nim_backend::Call &call) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.push_back({Held::RequestEnter, call.argsAs<nim_api::RoomArgs>().room_id, call.reply});
        });
        im().setHandler("nim_chatroom_enter", [this](nim_backend::Call &call) {
            call.ret = true;
            const qint64 room = call.argsAs<nim_api::ChatRoomEnterArgs>().room_id;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wanted.insert(room);
            m_held.push_back({Held::Enter, room, {}});
        });
        im().setHandler("nim_chatroom_exit", [this](nim_backend::Call &call) {
            const qint64 room = call.argsAs<nim_api::RoomArgs>().room_id;
            im().setRoomLoginState(room, 2);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wanted.erase(room);
            m_held.push_back({Held::Exit, room, {}});
        });
    }

    Link link() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_link;
    }
    bool wholeDown() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_link != Link::Up && m_whole;
    }
    // Whether the server has the student in `room` (so the school counts him
    // a member of the class's room).
    bool inRoom(qint64 room) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_joined.count(room) > 0;
    }
    bool answersHeld() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_held.empty();
    }

    // The room says `message`: lost for him when the server has him in no
    // such room; while his link is dead and the loss not yet noticed, on its
    // way on a server that resumes (it arrives if the link comes back
    // first) and lost on one that does not; delivered at once otherwise.
    void send(RoomMessage message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        message.timetag = 1700000000000 + (++m_serial);
        if (m_joined.count(message.room) == 0)
            markLocked(message, Fate::Lost);
        else if (m_link == Link::Up)
            deliverLocked(message);
        else if (m_link == Link::Dead && m_resumes)
            m_onTheWay.push_back(message);
        else
            markLocked(message, Fate::Lost);
    }

    // Rooms the server no longer has the student in since the last call.
    std::vector<qint64> takeRoomsLeft()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_roomsLeft, {});
    }

    // Hands over up to `count` of what the server owes the client, oldest
    // first; nothing while the link is down. The number handed over.
    int release(int count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int released = 0;
        while (m_link == Link::Up && released < count && !m_held.empty()) {
            const Held held = m_held.front();
            m_held.pop_front();
            ++released;
            switch (held.kind) {
            case Held::Login: {
                const nim_backend::Reply reply = held.reply;
                im().post([reply] {
                    im().setClientLoginState(1);
                    nim::LoginRes res;
                    res.res_code_ = nim::kNIMResSuccess;
                    res.login_step_ = nim::kNIMLoginStepLogin;
                    reply.send(res);
                });
                break;
            }
            case Held::RequestEnter: {
                const nim_backend::Reply reply = held.reply;
                im().post([reply] { reply.send(nim_api::RequestEnterResult{200, "enter-token"}); });
                break;
            }
            case Held::Enter:
                // An enter the client has since given up (its exit came
                // after) still joins: the exit's answer follows it.
                m_joined.insert(held.room);
                im().enterStep(entered(held.room));
                break;
            case Held::Exit:
                leaveLocked(held.room);
                im().exitRoom(nim_api::ExitResult{held.room, 200, nim_chatroom::kNIMChatRoomExitReasonExit});
                break;
            }
        }
        return released;
    }

    // The student's link goes dead: whole (the server hangs, and the
    // teacher's client with it) or on his side alone (the server and the
    // others go on, and the server still has him in his rooms). Either way
    // what the rooms say meanwhile never reaches him.
    void loseLink(bool whole)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_link != Link::Up)
            return;
        m_link = Link::Dead;
        m_whole = whole;
    }

    // The client's keep-alive notices the loss (and the server notices his
    // side's): the IM client is logged out, an exit waiting for its answer
    // is answered (the room is gone with the link), a room he is in says its
    // link is dead and is entered again when the link is back.
    void noticeLoss()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        noticeLossLocked();
    }

    // The link is back. After a noticed loss the client signs in again by
    // itself and enters the rooms it still wants; a server that resumes a
    // connection whose loss nobody noticed carries on with it (what waited
    // on it arrives), one that does not has dropped it, and the client
    // finds it gone.
    void restoreLink()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_link == Link::Dead && !m_resumes)
            noticeLossLocked();
        if (m_link == Link::Up)
            return;
        const bool noticed = m_link == Link::Lost;
        m_link = Link::Up;
        if (noticed) {
            im().relogin(nim::kNIMResSuccess);
            for (qint64 room : m_wanted) {
                m_joined.insert(room);
                im().enterStep(entered(room));
            }
        }
        for (const RoomMessage &message : std::exchange(m_onTheWay, {}))
            deliverLocked(message);
    }

    // The client quits or restarts: its connection goes, and with it what
    // was on its way to him; the server lets him go from his rooms.
    void clientGone()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropRoomsLocked();
        m_wanted.clear();
        for (const RoomMessage &message : std::exchange(m_onTheWay, {}))
            markLocked(message, Fate::Lost);
    }

    // Whether the server resumes a connection whose loss went unnoticed
    // (stream resumption); without, it drops a connection whose other side
    // is dead and loses what it wrote there.
    void setResumes(bool resumes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_resumes = resumes;
    }

    // A manager removes the student from the room: the room tells its
    // members (the client among them) and the server lets him go; or the
    // client is told by the exit's own report.
    bool removeFromRoom(qint64 room, bool byNotice)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_link != Link::Up || m_joined.count(room) == 0)
            return false;
        if (byNotice) {
            nim_chatroom::ChatRoomNotification removal;
            removal.id_ = 313;
            removal.operator_id_ = kTeacher;
            removal.operator_nick_ = "王老师";
            removal.target_ids_ = {kMe};
            removal.target_nick_ = {"小林"};
            nim_chatroom::ChatRoomMessage message;
            message.room_id_ = room;
            message.timetag_ = 1700000000000 + (++m_serial);
            message.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeNotification;
            message.msg_attach_ = nim_json::chatRoomNotificationToJson(removal);
            message.client_msg_id_ = "removal-" + std::to_string(m_serial);
            im().receiveRoomMessage(room, message);
            leaveLocked(room);
        } else {
            leaveLocked(room);
            m_wanted.erase(room);
            im().exitRoom(nim_api::ExitResult{room, 200, nim_chatroom::kNIMChatRoomExitReasonKickOutByManager});
        }
        return true;
    }

private:
    struct Held
    {
        enum Kind { Login, RequestEnter, Enter, Exit } kind;
        qint64 room;
        nim_backend::Reply reply;
    };

    void noticeLossLocked()
    {
        if (m_link != Link::Dead)
            return;
        m_link = Link::Lost;
        dropRoomsLocked();
        for (const RoomMessage &message : std::exchange(m_onTheWay, {}))
            markLocked(message, Fate::Lost); // lost with the link
        std::deque<Held> kept;
        for (const Held &held : m_held) {
            if (held.kind == Held::Exit) {
                im().exitRoom(nim_api::ExitResult{held.room, 200, nim_chatroom::kNIMChatRoomExitReasonExit});
            } else if (held.kind != Held::Enter) {
                kept.push_back(held); // an enter under way is made again when the link is back
            }
        }
        m_held = kept;
        for (qint64 room : m_wanted)
            im().linkCondition(room, nim_chatroom::kNIMChatRoomLinkConditionDeadAndRetry);
        im().disconnect();
    }

    void leaveLocked(qint64 room)
    {
        if (m_joined.erase(room) > 0)
            m_roomsLeft.push_back(room);
        // What the room was still sending him goes with him.
        std::deque<RoomMessage> kept;
        for (const RoomMessage &message : m_onTheWay) {
            if (message.room != room)
                kept.push_back(message);
            else
                markLocked(message, Fate::Lost);
        }
        m_onTheWay = kept;
    }

    // The server lets him go from every room.
    void dropRoomsLocked()
    {
        for (qint64 room : m_joined)
            m_roomsLeft.push_back(room);
        m_joined.clear();
    }

    void deliverLocked(const RoomMessage &message)
    {
        nim_chatroom::ChatRoomMessage m;
        m.room_id_ = message.room;
        m.from_id_ = message.from;
        m.timetag_ = message.timetag;
        m.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeCustom;
        m.msg_attach_ = message.attachment;
        m.client_msg_id_ = "room-" + std::to_string(message.timetag);
        im().receiveRoomMessage(message.room, m);
        markLocked(message, Fate::Delivered);
    }

    static void markLocked(const RoomMessage &message, Fate fate)
    {
        if (message.fate)
            *message.fate = fate;
    }

    mutable std::mutex m_mutex;
    Link m_link = Link::Up;
    bool m_whole = false;
    bool m_resumes = true;
    std::set<qint64> m_joined; // the rooms the server has him in
    std::set<qint64> m_wanted; // the rooms the client asked for and did not leave
    std::deque<Held> m_held;
    std::deque<RoomMessage> m_onTheWay; // to him while his link is dead, not yet noticed
    std::vector<qint64> m_roomsLeft;
    // The chat room drops a message id it has seen, in any session.
    static inline int m_serial = 0;
};

// ---- the school ----------------------------------------------------------------

enum class Hand { None, Waiting, Agreed, Talking, Failed, Invited };

inline const char *handName(Hand hand)
{
    switch (hand) {
    case Hand::None:
        return "nothing";
    case Hand::Waiting:
        return "a raised hand";
    case Hand::Agreed:
        return "on the mic (agreed)";
    case Hand::Talking:
        return "on the mic (talking)";
    case Hand::Failed:
        return "a failed push";
    case Hand::Invited:
        return "an invitation";
    }
    return "?";
}

struct Invitation
{
    int klass = 0;
    // LeftRoom: the school let it go when he left its room; nobody can
    // answer it then, and his client must not show it.
    enum State { Open, Lapsed, LeftRoom, Answered, RaisedInstead } state = Open;
    FateMark fate = std::make_shared<std::atomic<Fate>>(Fate::OnTheWay);
    bool reached() const { return *fate == Fate::Delivered; }
    int answers = 0;
};

// The school's classroom API for the student, and the teacher's side of it.
// Requests arrive on the fixture server's threads in the order they arrive;
// the teacher acts from the test's thread.
class School
{
public:
    School(ChatServer &chat, Faults &faults)
        : m_chat(chat)
        , m_faults(faults)
    {}

    std::optional<CannedAnswer> answer(const lumo_test::RecordedRequest &request, std::mt19937 &delays)
    {
        const QUrlQuery query(QString::fromUtf8(request.query));
        const int courseId = query.queryItemValue(QStringLiteral("courseId")).toInt();
        const int classId = query.queryItemValue(QStringLiteral("classId")).toInt();
        const QByteArray path = request.path;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Answers come a little later, in any order.
        const int delay = std::uniform_int_distribution<int>(0, 120)(delays);
        if (path == "/api/live/enter")
            return enterAnswer(classOfIds(courseId, classId)).delayed(delay);
        if (path == "/api/interaction/getMsgFilterConfig")
            return CannedAnswer::json(R"({"status":0,"data":{"openGlobalFilter":false}})").delayed(delay);
        if (!path.startsWith("/api/interaction/"))
            return std::nullopt;
        const int k = classOfIds(courseId, classId);
        if (k < 0) {
            m_faults.add(QStringLiteral("%1 named no class of the student's (courseId=%2 classId=%3)")
                             .arg(QString::fromLatin1(path))
                             .arg(courseId)
                             .arg(classId));
            return CannedAnswer::json(R"({"status":8403001,"msg":"没有这门课程"})").delayed(delay);
        }
        ++m_requestsSeen;
        Hand &hand = m_hand[k];
        if (path == "/api/interaction/raise-hand") {
            // His raised hand answers the class's invitation that reached
            // him and has had no answer, whether the school still holds it
            // or has let it lapse meanwhile: the client closes its dialog
            // for the hand.
            Invitation *invitation = lastInvitation(k);
            if (invitation != nullptr && invitation->answers == 0 &&
                (invitation->state == Invitation::Open ||
                 (invitation->reached() && invitation->state == Invitation::Lapsed)))
                invitation->state = Invitation::RaisedInstead;
            if (!m_live[k])
                return failure(delay, 5001, "老师还没有开始上课");
            if (hand == Hand::Invited)
                hand = Hand::None; // his hand goes up in place of the invitation
            if (hand == Hand::None || hand == Hand::Failed) {
                hand = Hand::Waiting;
                m_chat.send({kClasses[k].room, kMe, onMicAttachment("startRaiseHand", kMe)});
            }
            return queue(k, delay);
        }
        if (path == "/api/interaction/out-channel") {
            const Hand was = hand;
            if (was == Hand::Invited) {
                if (Invitation *invitation = openInvitation(k))
                    invitation->state = Invitation::Lapsed;
            }
            hand = Hand::None;
            if (was != Hand::None && was != Hand::Invited)
                m_chat.send({kClasses[k].room, kTeacher, onMicAttachment("newOutChannel", kMe)});
            return queue(k, delay);
        }
        if (path == "/api/interaction/accept-invite" || path == "/api/interaction/reject-invite") {
            const bool accepts = path.endsWith("accept-invite");
            Invitation *invitation = lastInvitation(k);
            if (invitation == nullptr || !invitation->reached()) {
                m_faults.add(QStringLiteral("%1 for %2, which sent him no invitation")
                                 .arg(accepts ? QStringLiteral("an acceptance") : QStringLiteral("a refusal"),
                                      QString::fromUtf8(kClasses[k].title)));
            } else if (invitation->state == Invitation::RaisedInstead) {
                m_faults.add(QStringLiteral("%1 of %2's invitation after he had raised his hand instead")
                                 .arg(accepts ? QStringLiteral("an acceptance") : QStringLiteral("a refusal"),
                                      QString::fromUtf8(kClasses[k].title)));
            } else if (invitation->answers > 0) {
                m_faults.add(QStringLiteral("%1's invitation answered again (%2)")
                                 .arg(QString::fromUtf8(kClasses[k].title),
                                      accepts ? QStringLiteral("accepted") : QStringLiteral("refused")));
            }
            if (invitation != nullptr)
                ++invitation->answers;
            const bool open = invitation != nullptr && invitation->state == Invitation::Open;
            if (invitation != nullptr && invitation->state != Invitation::RaisedInstead)
                invitation->state = Invitation::Answered;
            if (!open)
                return failure(delay, 4004, "没有上麦邀请");
            if (accepts && !m_live[k])
                return failure(delay, 5001, "老师还没有开始上课");
            hand = accepts ? Hand::Agreed : Hand::None;
            m_chat.send({kClasses[k].room, kMe, onMicAttachment(accepts ? "acceptInvite" : "rejectInvite", kMe)});
            return CannedAnswer::json(R"({"status":0,"data":{}})").delayed(delay);
        }
        if (path == "/api/interaction/in-channel") {
            if (!m_live[k] || (hand != Hand::Agreed && hand != Hand::Talking))
                return failure(delay, 4003, "老师还没有同意你上麦");
            hand = Hand::Talking;
            m_chat.send({kClasses[k].room, kTeacher, onMicAttachment("newInChannel", kMe)});
            return queue(k, delay);
        }
        if (path == "/api/interaction/push-stream-fail") {
            if (hand != Hand::None && hand != Hand::Invited)
                hand = Hand::Failed;
            return CannedAnswer::json(R"({"status":0,"data":{}})").delayed(delay);
        }
        if (path == "/api/interaction/query-raiseHandList")
            return queue(k, delay);
        return CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[]}})").delayed(delay);
    }

    // ---- the teacher -------------------------------------------------------------

    bool agree(int k)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_hand[k] != Hand::Waiting)
            return false;
        m_hand[k] = Hand::Agreed;
        m_chat.send({kClasses[k].room, kTeacher, onMicAttachment("agreeRaiseHand", kMe)});
        return true;
    }

    // The school invites only a student in the class's room and not in its
    // queue.
    bool invite(int k)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_live[k] || m_hand[k] != Hand::None || !m_chat.inRoom(kClasses[k].room))
            return false;
        m_hand[k] = Hand::Invited;
        m_invitations.push_back({k});
        m_chat.send(
            {kClasses[k].room, kTeacher, onMicAttachment("inviteJoinInChannel", kMe), m_invitations.back().fate});
        return true;
    }

    bool kick(int k)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_hand[k] != Hand::Agreed && m_hand[k] != Hand::Talking)
            return false;
        m_hand[k] = Hand::None;
        m_chat.send({kClasses[k].room, kTeacher, onMicAttachment("kickOutOfChannel", kMe)});
        return true;
    }

    // Class over: the queue and an open invitation end with it.
    bool end(int k)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_live[k])
            return false;
        m_live[k] = false;
        lapseLocked(k);
        m_hand[k] = Hand::None;
        const QJsonObject over{{QStringLiteral("msgType"), QStringLiteral("classOver")},
                               {QStringLiteral("courseId"), kClasses[k].courseId},
                               {QStringLiteral("outRoom"), false}};
        m_chat.send({kClasses[k].room, kTeacher, QJsonDocument(over).toJson(QJsonDocument::Compact).toStdString()});
        return true;
    }

    bool start(int k)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_live[k])
            return false;
        m_live[k] = true;
        const QJsonObject start{{QStringLiteral("msgType"), QStringLiteral("classStart")},
                                {QStringLiteral("publishType"), 1},
                                {QStringLiteral("publishUser"), QString::fromStdString(kTeacher).toInt()},
                                {QStringLiteral("courseId"), kClasses[k].courseId},
                                {QStringLiteral("nickName"), QStringLiteral("王老师")},
                                {QStringLiteral("headIcon"), QString()}};
        m_chat.send({kClasses[k].room, kTeacher, QJsonDocument(start).toJson(QJsonDocument::Compact).toStdString()});
        return true;
    }

    // The school lets an open invitation lapse once its time has run out
    // unanswered (30 s, past the client's 16 s countdown). One that reached
    // him is answered by his client's countdown before that, and one still
    // on its way may yet reach him; one lost on the way lapses unanswered.
    // The model has no clock: the test calls this where time passes, before
    // a check. The names of the classes whose invitation lapsed.
    QStringList lapseUnreachedInvitations()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList lapsed;
        for (int k = 0; k < kClassCount; ++k) {
            Invitation *invitation = openInvitation(k);
            if (m_hand[k] != Hand::Invited || invitation == nullptr || *invitation->fate != Fate::Lost)
                continue;
            lapseLocked(k);
            m_hand[k] = Hand::None;
            lapsed << QString::fromUtf8(kClasses[k].title);
        }
        return lapsed;
    }

    // Whether the class's open invitation is still on its way to him (his
    // link is dead, its loss not yet noticed).
    bool invitationOnItsWay(int k) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Invitation *invitation = lastInvitation(k);
        return m_hand[k] == Hand::Invited && invitation != nullptr && invitation->state == Invitation::Open &&
               *invitation->fate == Fate::OnTheWay;
    }

    // The room's member report: a student who left the room can no longer
    // answer an invitation, and his goes.
    void memberLeft(qint64 room)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int k = classOfRoom(room);
        if (k >= 0 && m_hand[k] == Hand::Invited) {
            if (Invitation *invitation = openInvitation(k))
                invitation->state = Invitation::LeftRoom;
            m_hand[k] = Hand::None;
        }
    }

    Hand hand(int k) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hand[k];
    }
    bool live(int k) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_live[k];
    }
    int requestsSeen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requestsSeen;
    }

    // Invitations that reached him and were answered neither by a request
    // nor by the hand he raised instead, save those the school let go when
    // he left their room (no answer of his can reach one then).
    QStringList unanswered() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList found;
        for (size_t i = 0; i < m_invitations.size(); ++i) {
            const Invitation &invitation = m_invitations[i];
            if (invitation.reached() && invitation.answers == 0 && invitation.state != Invitation::RaisedInstead &&
                invitation.state != Invitation::LeftRoom)
                found << QStringLiteral("invitation %1 of %2")
                             .arg(i)
                             .arg(QString::fromUtf8(kClasses[invitation.klass].title));
        }
        return found;
    }

private:
    Invitation *lastInvitation(int k)
    {
        for (auto it = m_invitations.rbegin(); it != m_invitations.rend(); ++it) {
            if (it->klass == k)
                return &*it;
        }
        return nullptr;
    }
    const Invitation *lastInvitation(int k) const { return const_cast<School *>(this)->lastInvitation(k); }
    Invitation *openInvitation(int k)
    {
        Invitation *invitation = lastInvitation(k);
        return invitation != nullptr && invitation->state == Invitation::Open ? invitation : nullptr;
    }
    void lapseLocked(int k)
    {
        if (Invitation *invitation = openInvitation(k))
            invitation->state = Invitation::Lapsed;
    }

    CannedAnswer failure(int delay, int status, const char *text) const
    {
        const QJsonObject body{{QStringLiteral("status"), status}, {QStringLiteral("msg"), QString::fromUtf8(text)}};
        return CannedAnswer::json(QJsonDocument(body).toJson(QJsonDocument::Compact)).delayed(delay);
    }

    // The queue as the school answers it: 0 waiting, 1 agreed, 2 talking, 3
    // failed; an invitation is not in it.
    CannedAnswer queue(int k, int delay) const
    {
        QJsonArray list;
        int status = -1;
        switch (m_hand[k]) {
        case Hand::Waiting:
            status = 0;
            break;
        case Hand::Agreed:
            status = 1;
            break;
        case Hand::Talking:
            status = 2;
            break;
        case Hand::Failed:
            status = 3;
            break;
        default:
            break;
        }
        if (status >= 0)
            list.append(QJsonObject{{QStringLiteral("accid"), int(kOwnUid)},
                                    {QStringLiteral("nickname"), QStringLiteral("小林")},
                                    {QStringLiteral("status"), status}});
        const QJsonObject body{{QStringLiteral("status"), 0},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("raiseHandList"), list}}}};
        return CannedAnswer::json(QJsonDocument(body).toJson(QJsonDocument::Compact)).delayed(delay);
    }

    CannedAnswer enterAnswer(int k) const
    {
        if (k < 0)
            return CannedAnswer::json(R"({"status":8403001,"msg":"没有这门课程"})");
        const QJsonObject teacher{{QStringLiteral("teacherIMAccount"), QString::fromStdString(kTeacher)},
                                  {QStringLiteral("teacherNickName"), QStringLiteral("王老师")},
                                  {QStringLiteral("teacherHeadIcon"), QString()}};
        const QJsonObject data{
            {QStringLiteral("role"), QStringLiteral("student")},
            {QStringLiteral("chatroomId"), QString::number(kClasses[k].room)},
            {QStringLiteral("permission"), 0},
            {QStringLiteral("allowRaiseHand"), true},
            {QStringLiteral("allowShowSysNotice"), true},
            {QStringLiteral("allowSendPicture"), true},
            {QStringLiteral("publishUser"), m_live[k] ? QString::fromStdString(kTeacher).toInt() : 0},
            {QStringLiteral("publishType"), m_live[k] ? 1 : 0},
            {QStringLiteral("chapterTime"), 0},
            {QStringLiteral("managers"),
             QJsonArray{QJsonObject{{QStringLiteral("accid"), QString::fromStdString(kTeacher).toInt()},
                                    {QStringLiteral("role"), 5701}}}},
            {QStringLiteral("teacherInfo"), teacher},
        };
        const QJsonObject body{{QStringLiteral("status"), 0}, {QStringLiteral("data"), data}};
        return CannedAnswer::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    ChatServer &m_chat;
    Faults &m_faults;
    mutable std::mutex m_mutex;
    bool m_live[kClassCount] = {true, true};
    Hand m_hand[kClassCount] = {Hand::None, Hand::None};
    std::vector<Invitation> m_invitations;
    int m_requestsSeen = 0;
};

} // namespace class_life
