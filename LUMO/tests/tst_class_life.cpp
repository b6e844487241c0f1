// The class's life in random sessions, through the real adapter and bridge:
// the student enters and leaves classes by every road (the window's close,
// the lost room's box, a removal from the chat room, switching class, class
// over, and the roads that restart the client: the sign-out, the tray's
// quit, the video sign-in running out, a disabled account), raises his hand
// and answers invitations (确定, 取消, the countdown); the teacher agrees,
// invites, takes him off the mic, ends the class and starts it again; his
// chat link is lost, whole or on his side alone, noticed or not, and comes
// back. Events come in generated orders, many before the answers of the
// steps before them.
//
// The school is a small model behind the fixture server: it holds each
// class's queue, invitation and on-mic state for the student, answers the
// classroom's requests as the school does, and speaks in the class's chat
// room through a model of the chat server on the IM test backend, which
// holds back what it owes the student while his link is down (the answers
// to his requests and the room's messages) and hands it over when the link
// is back.
//
// After each settled step, what the student must see: what the school holds
// (queue, invitation, on the mic) matches what the client shows and does
// (his microphone published only while the school has him on the mic, his
// raised hand shown exactly while the school queues it, the invitation's
// dialog exactly while the school waits for his answer); a class he is not
// in holds nothing of him; every invitation that reached him is answered
// once, with its class's ids (or by the hand he raised instead); a classroom
// on screen with its link up is in its chat room or says that it is not.
//
// Each session prints its seed; a failure prints the seed and the steps that
// led to it. LUMO_CLASS_LIFE_SESSIONS=<n> runs n sessions instead of the
// fixed few, from LUMO_CLASS_LIFE_SEED (default 1); runs with separate seed
// ranges may go side by side (each starts its own servers). The seed fixes
// the steps; the threads' timing may still land an answer on either side of
// a step.

#include "chat_room_events_view.h"
#include "chat_room_join.h"
#include "on_mic_event.h"
#include "shell_fixture.h"

#include <home_frame/home_frame.h>
#include <lecture_hall/class_room_manager.h>
#include <msg_bridge/msg_bridge.h>
#include <net_gate/net_gate.h>
#include <stream_resi/stream_resident.h>

#include <ilive/test_backend.h>
#include <nim/nim_json.h>
#include <nim/test_backend.h>

#include <test_support/log_capture.h>
#include <test_support/private_sound_server.h>
#include <test_support/wait_for.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>

using namespace shell_test;

namespace {

// The sessions every run makes; the last two enter a class while the chat
// room's exit of the class left is on its way.
constexpr quint64 kFixedSeeds[] = {1, 2, 3, 4, 6, 7, 9, 12, 13, 14, 39, 79};
constexpr int kStepsPerSession = 32;
constexpr qint64 kOwnUid = 1001;
const std::string kMe = "1001";
const std::string kTeacher = "9001";

struct ClassDef
{
    int courseId;
    int classId;
    qint64 room;
    const char *title;
};
// Two classes, so that the student may switch between them; room ids beyond
// 32 bits, as chat-room ids may be.
const ClassDef kClasses[] = {
    {501, 7, (qint64(1) << 32) + 4242, "高等数学"},
    {502, 8, (qint64(1) << 32) + 4343, "大学物理"},
};
constexpr int kClassCount = 2;

int classOfRoom(qint64 room)
{
    for (int k = 0; k < kClassCount; ++k) {
        if (kClasses[k].room == room)
            return k;
    }
    return -1;
}

int classOfIds(int courseId, int classId)
{
    for (int k = 0; k < kClassCount; ++k) {
        if (kClasses[k].courseId == courseId && kClasses[k].classId == classId)
            return k;
    }
    return -1;
}

nim_backend::TestBackend &im()
{
    return nim_backend::TestBackend::instance();
}

// The IM SDK's word that the student is in `room`, which the teacher opened.
nim_api::EnterResult entered(qint64 room)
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

// One room message the school or the teacher sends.
struct RoomMessage
{
    qint64 room = 0;
    std::string from;
    std::string attachment;
    // Set when it reaches his client, for the school's invitation it
    // carries.
    std::shared_ptr<std::atomic<bool>> delivered;
};

// The chat server as the student's client meets it, on the IM test backend:
// his requests are answered when the model releases them, and only while his
// link is up; what the room says reaches him only while he is in the room
// and his link is up, and waits for him while the link is down (the backend
// reads back what a room said while the link was away). Its state is touched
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

    // The room says `message`; false when the server has the student in no
    // such room (the message is not for him).
    bool send(const RoomMessage &message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_joined.count(message.room) == 0)
            return false;
        m_messages.push_back(message);
        if (m_link == Link::Up)
            flushMessagesLocked();
        return true;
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
        flushMessagesLocked();
        return released;
    }

    // The student's link goes dead: whole (the server hangs, and the
    // teacher's client with it) or on his side alone (the server and the
    // others go on, and the server still has him in his rooms). Either way
    // what the rooms say waits for him.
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
        if (m_link != Link::Dead)
            return;
        m_link = Link::Lost;
        dropRoomsLocked();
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

    // The link is back. After a noticed loss the client signs in again by
    // itself and enters the rooms it still wants; otherwise the link simply
    // carries again what waited.
    void restoreLink()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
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
        flushMessagesLocked();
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

    void leaveLocked(qint64 room)
    {
        if (m_joined.erase(room) > 0)
            m_roomsLeft.push_back(room);
        // What the room said for him goes with him.
        std::deque<RoomMessage> kept;
        for (const RoomMessage &message : m_messages) {
            if (message.room != room)
                kept.push_back(message);
        }
        m_messages = kept;
    }

    // The server lets him go from every room (the messages the rooms owe
    // him stay: they are read back after he enters again).
    void dropRoomsLocked()
    {
        for (qint64 room : m_joined)
            m_roomsLeft.push_back(room);
        m_joined.clear();
    }

    void flushMessagesLocked()
    {
        if (m_link != Link::Up)
            return;
        std::deque<RoomMessage> kept;
        for (const RoomMessage &message : m_messages) {
            if (m_joined.count(message.room) == 0) {
                kept.push_back(message); // read back once he is in again
                continue;
            }
            nim_chatroom::ChatRoomMessage m;
            m.room_id_ = message.room;
            m.from_id_ = message.from;
            m.timetag_ = 1700000000000 + (++m_serial);
            m.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeCustom;
            m.msg_attach_ = message.attachment;
            m.client_msg_id_ = "room-" + std::to_string(m_serial);
            im().receiveRoomMessage(message.room, m);
            if (message.delivered)
                *message.delivered = true;
        }
        // Messages of rooms he wants no more are dropped.
        std::deque<RoomMessage> wanted;
        for (const RoomMessage &message : kept) {
            if (m_wanted.count(message.room) > 0)
                wanted.push_back(message);
        }
        m_messages = wanted;
    }

    mutable std::mutex m_mutex;
    Link m_link = Link::Up;
    bool m_whole = false;
    std::set<qint64> m_joined; // the rooms the server has him in
    std::set<qint64> m_wanted; // the rooms the client asked for and did not leave
    std::deque<Held> m_held;
    std::deque<RoomMessage> m_messages;
    std::vector<qint64> m_roomsLeft;
    // The chat room drops a message id it has seen, in any session.
    static inline int m_serial = 0;
};

// ---- the school ----------------------------------------------------------------

enum class Hand { None, Waiting, Agreed, Talking, Failed, Invited };

const char *handName(Hand hand)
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
    enum State { Open, Lapsed, Answered, RaisedInstead } state = Open;
    std::shared_ptr<std::atomic<bool>> delivered = std::make_shared<std::atomic<bool>>(false);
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
            if (!m_live[k])
                return failure(delay, 5001, "老师还没有开始上课");
            if (hand == Hand::Invited) {
                // His hand goes up in place of the invitation.
                if (Invitation *invitation = openInvitation(k))
                    invitation->state = Invitation::RaisedInstead;
                hand = Hand::None;
            }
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
            if (invitation == nullptr || !*invitation->delivered) {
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
            {kClasses[k].room, kTeacher, onMicAttachment("inviteJoinInChannel", kMe), m_invitations.back().delivered});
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

    // The room's member report: a student who left the room can no longer
    // answer an invitation, and his goes.
    void memberLeft(qint64 room)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int k = classOfRoom(room);
        if (k >= 0 && m_hand[k] == Hand::Invited) {
            lapseLocked(k);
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
    // nor by the hand he raised instead.
    QStringList unanswered() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList found;
        for (size_t i = 0; i < m_invitations.size(); ++i) {
            const Invitation &invitation = m_invitations[i];
            if (*invitation.delivered && invitation.answers == 0 && invitation.state != Invitation::RaisedInstead)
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

// ---- the client as the student sees it ------------------------------------------

QWidget *invitationDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("ActiveOnWheat") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

bool classroomOnScreen()
{
    QWidget *window = chat_room_test::window();
    return window != nullptr && window->isVisible();
}

// The seeds of the sessions to run: the fixed few, or the range the
// environment names.
QList<quint64> sessionSeeds()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("LUMO_CLASS_LIFE_SESSIONS", &ok);
    if (!ok || count <= 0)
        return {kFixedSeeds, kFixedSeeds + sizeof(kFixedSeeds) / sizeof(kFixedSeeds[0])};
    quint64 first = qEnvironmentVariable("LUMO_CLASS_LIFE_SEED").toULongLong(&ok);
    if (!ok)
        first = 1;
    QList<quint64> seeds;
    for (int i = 0; i < count; ++i)
        seeds << first + quint64(i);
    return seeds;
}

} // namespace

class ClassLifeTest : public QObject
{
    Q_OBJECT

    lumo_test::PrivateSoundServer soundServer;
    std::unique_ptr<ShellFixture> shell;
    std::shared_ptr<ScriptedTips::State> tips;
    std::shared_ptr<QVector<RecordingLauncher::Start>> starts;
    ilive::TestBackend *video = nullptr;
    MainApapter *adapter = nullptr;
    Faults faults;
    std::unique_ptr<ChatServer> chat;
    std::unique_ptr<School> school;
    std::mt19937 delays;
    std::mt19937 random;
    QStringList steps; // what happened, for the failure's story
    // LUMO_CLASS_LIFE_LOG=1: the failure's story tells the adapter's and the
    // bridge's log lines too.
    std::unique_ptr<lumo_test::LogCapture> log;
    bool restarted = false;

    MsgBridge *bridge() const { return MainApapterTestAccess::im(*adapter); }
    StreamResident *facade() const { return MainApapterTestAccess::video(*adapter); }

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }
    bool chance(int percent) { return pick(100) < percent; }

    void note(const QString &step) { steps << step; }

    // The steps, and what reached the school and the chat server, in order.
    QString story() const
    {
        QStringList web;
        for (const lumo_test::RecordedRequest &request : shell->api.requests()) {
            if (!request.path.startsWith("/api/interaction/") && request.path != "/api/live/enter")
                continue;
            const QUrlQuery query(QString::fromUtf8(request.query));
            const int k = classOfIds(query.queryItemValue(QStringLiteral("courseId")).toInt(),
                                     query.queryItemValue(QStringLiteral("classId")).toInt());
            web << QStringLiteral("%1(%2)").arg(
                QString::fromLatin1(request.path.mid(request.path.lastIndexOf('/') + 1)),
                k < 0 ? QStringLiteral("?") : QString::number(k));
        }
        QStringList calls;
        for (const std::string &name : im().callNames()) {
            if (name == "nim_plugin_chatroom_request_enter_async" || name == "nim_chatroom_enter" ||
                name == "nim_chatroom_exit" || name == "nim_client_login")
                calls << QString::fromStdString(name).remove(QStringLiteral("nim_")).remove(QStringLiteral("_async"));
        }
        QString told =
            QStringLiteral("steps:\n  %1\nthe school got: %2\nthe chat server got: %3")
                .arg(steps.join(QLatin1String("\n  ")), web.join(QLatin1Char(' ')), calls.join(QLatin1Char(' ')));
        if (log)
            told += QStringLiteral("\nlog:\n  ") + log->texts().join(QLatin1String("\n  "));
        return told;
    }

    // The class the client has open, -1 none.
    int openClass() const
    {
        if (restarted)
            return -1;
        ClassRoomManager *room = ClassRoomManager::GetInstance();
        for (int k = 0; k < kClassCount; ++k) {
            if (room->getClassRoomClassId() == kClasses[k].courseId)
                return k;
        }
        return -1;
    }

    // The rooms the chat server let him go from reach the school's member
    // report.
    void passOnToSchool()
    {
        for (qint64 room : chat->takeRoomsLeft())
            school->memberLeft(room);
    }

    // Lets everything under way run: the IM backend, the web API's answers,
    // the video layer, and what the chat server owes the client while his
    // link is up, until nothing moves.
    void settle()
    {
        int quiet = 0;
        for (int round = 0; round < 200 && quiet < 3; ++round) {
            const int seen = shell->api.requestCount();
            (void)QTest::qWaitFor([] { return im().waitUntilIdle(0); }, lumo_test::kWaitMs);
            QCoreApplication::processEvents();
            const int released = chat->release(1000);
            passOnToSchool();
            NetGate::waitForRequestsForTesting(lumo_test::kWaitMs);
            video->waitUntilIdle();
            if (StreamResident *f = restarted ? nullptr : facade())
                f->waitForDriverCallbacks();
            QTest::qWait(10);
            passOnToSchool();
            const bool moved = released > 0 || shell->api.requestCount() != seen || !im().waitUntilIdle(0);
            quiet = moved ? 0 : quiet + 1;
        }
    }

    // A moment passes: some of what is under way lands, some not.
    void moment()
    {
        if (chance(40))
            chat->release(1 + pick(2));
        QTest::qWait(pick(60));
        passOnToSchool();
    }

    // ---- the others ------------------------------------------------------------

    // One thing the teacher, the school or the network does; false when it
    // had nothing to do.
    bool othersAct()
    {
        const int k = openClass() >= 0 && chance(85) ? openClass() : pick(kClassCount);
        const QString title = QString::fromUtf8(kClasses[k].title);
        const bool teacherReaches = !chat->wholeDown();
        switch (pick(11)) {
        case 0:
        case 1:
            if (teacherReaches && school->agree(k)) {
                note(QStringLiteral("the teacher agrees to the raised hand in %1").arg(title));
                return true;
            }
            return false;
        case 2:
        case 3:
            if (teacherReaches && school->invite(k)) {
                note(QStringLiteral("the teacher invites him in %1").arg(title));
                return true;
            }
            return false;
        case 4:
            if (teacherReaches && school->kick(k)) {
                note(QStringLiteral("the teacher takes him off the mic in %1").arg(title));
                return true;
            }
            return false;
        case 5:
            if (!teacherReaches || !chance(35))
                return false;
            if (school->live(k) ? school->end(k) : school->start(k)) {
                note(QStringLiteral("the teacher %1 %2")
                         .arg(school->live(k) ? QStringLiteral("starts") : QStringLiteral("ends"), title));
                return true;
            }
            return false;
        case 6:
            if (chance(25) && chat->removeFromRoom(kClasses[k].room, chance(50))) {
                note(QStringLiteral("a manager removes him from %1's chat room").arg(title));
                return true;
            }
            return false;
        case 7:
        case 8: {
            switch (chat->link()) {
            case ChatServer::Link::Up: {
                if (!chance(40))
                    return false;
                const bool whole = chance(50);
                chat->loseLink(whole);
                passOnToSchool();
                note(whole ? QStringLiteral("the chat server hangs (his link is dead, not yet noticed)")
                           : QStringLiteral("his side of the chat link dies (not yet noticed)"));
                return true;
            }
            case ChatServer::Link::Dead:
                if (chance(50)) {
                    chat->noticeLoss();
                    passOnToSchool();
                    note(QStringLiteral("the loss of the chat link is noticed"));
                } else {
                    chat->restoreLink();
                    note(QStringLiteral("the chat link is back before its loss was noticed"));
                }
                return true;
            case ChatServer::Link::Lost:
                chat->restoreLink();
                note(QStringLiteral("the chat link is back, the client signs in again"));
                return true;
            }
            return false;
        }
        default:
            if (!chat->answersHeld())
                return false;
            chat->release(1);
            note(QStringLiteral("one answer of the chat server lands"));
            return true;
        }
    }

    // While a road's box is open its event loop runs what comes in.
    void duringTheBox()
    {
        for (int i = pick(3); i > 0; --i) {
            othersAct();
            moment();
        }
    }

    // ---- the student -----------------------------------------------------------

    void enter(int k)
    {
        LessonWigetHelper::DetailCourseStruct detail;
        detail.course.courseId = kClasses[k].courseId;
        detail.course.classId = kClasses[k].classId;
        detail.course.title = QString::fromUtf8(kClasses[k].title);
        detail.course.endChapterNumber = 0;
        LessonWigetHelper::ChapterStruct chapter;
        chapter.chapterId = 100 + k;
        chapter.title = QStringLiteral("第1讲");
        detail.chapters << chapter;
        adapter->slot_HomeFrame_EnterClass(detail, 100 + k);
    }

    bool pressInvitation(const char *button)
    {
        QWidget *dialog = invitationDialog();
        QPushButton *pressed = dialog ? dialog->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
        if (pressed == nullptr)
            return false;
        pressed->click();
        return true;
    }

    // The countdown runs out: the dialog answers as it does 16 s after it
    // opened.
    bool countdownRunsOut()
    {
        QWidget *dialog = invitationDialog();
        if (dialog == nullptr)
            return false;
        for (QTimer *timer : dialog->findChildren<QTimer *>()) {
            for (int tick = 0; tick < 20 && timer->isActive(); ++tick)
                QMetaObject::invokeMethod(dialog, "slot_timeOut");
        }
        return true;
    }

    // One thing the student does; false when it could not be done now.
    // Sets `ended` when the road restarts the client.
    bool studentActs(int step, bool &ended)
    {
        const int open = openClass();
        tips->answer = true;
        tips->during = [this] { duringTheBox(); };
        const auto done = qScopeGuard([this] { tips->during = nullptr; });
        switch (pick(14)) {
        case 0:
        case 1: {
            const int k = open >= 0 && chance(70) ? open : pick(kClassCount);
            if (open >= 0 && open != k) {
                tips->answer = chance(75);
                note(QStringLiteral("he enters %1 while %2 is open, %3 the question")
                         .arg(QString::fromUtf8(kClasses[k].title), QString::fromUtf8(kClasses[open].title),
                              tips->answer ? QStringLiteral("确定 on") : QStringLiteral("返回 on")));
            } else {
                note(QStringLiteral("he enters %1").arg(QString::fromUtf8(kClasses[k].title)));
            }
            enter(k);
            return true;
        }
        case 2:
        case 3:
            if (open < 0)
                return false;
            {
                // The button, as he finds it: the school allows hands only in a
                // class whose entry has been answered, and none after class over.
                QPushButton *raise = chat_room_test::part<QPushButton>("pushButton_raiseHand");
                if (raise == nullptr || !raise->isEnabled())
                    return false;
                note(QStringLiteral("举手"));
                raise->click();
                return true;
            }
        case 4:
            if (!pressInvitation("pushButton_ok"))
                return false;
            note(QStringLiteral("确定 on the invitation"));
            return true;
        case 5:
            if (!pressInvitation("pushButton_cancel"))
                return false;
            note(QStringLiteral("取消 on the invitation"));
            return true;
        case 6:
            if (!countdownRunsOut())
                return false;
            note(QStringLiteral("the invitation's countdown runs out"));
            return true;
        case 7:
            if (open < 0)
                return false;
            note(QStringLiteral("he closes the classroom's window"));
            emit ClassRoomManager::GetInstance()->signal_ClassRoom_Exit();
            return true;
        case 8:
            if (open < 0)
                return false;
            note(QStringLiteral("the video room is lost; 确定 on its box"));
            adapter->slot_StreamResident_RoomDisconnect();
            return true;
        case 9:
            if (!chat->inRoom(open >= 0 ? kClasses[open].room : 0) ||
                !chat->removeFromRoom(kClasses[open].room, chance(50)))
                return false;
            note(QStringLiteral("a manager removes him from the chat room; 确定 on its box"));
            return true;
        default:
            break;
        }
        // The roads that restart the client, now and then once the class
        // had some life.
        if (step < kStepsPerSession / 3 || !chance(15))
            return false;
        ended = true;
        switch (pick(4)) {
        case 0:
            note(QStringLiteral("he signs out; 确定"));
            adapter->slot_HomeFrame_LogoutCurrentAccount();
            break;
        case 1:
            note(QStringLiteral("the tray's quit; 确定"));
            adapter->slot_TrayIcon_appQuit();
            break;
        case 2:
            note(QStringLiteral("the video sign-in fails for good; 确定 on its box"));
            MainApapterTestAccess::putRetryCounter(*adapter, QStringLiteral("slot_StreamResident_LoginStatus"), 3);
            adapter->slot_StreamResident_LoginStatus(quint64(kOwnUid), false);
            break;
        default:
            note(QStringLiteral("his account is disabled; 确定 on its box"));
            adapter->slot_http_DisableAccount("disabled");
            break;
        }
        return true;
    }

    // ---- what the student must see ------------------------------------------------

    void check(const QString &when)
    {
        QStringList found = faults.take();
        const bool linkUp = chat->link() == ChatServer::Link::Up;
        const int open = openClass();
        const bool publishing = video->micOpen();
        for (int k = 0; k < kClassCount; ++k) {
            const QString title = QString::fromUtf8(kClasses[k].title);
            const Hand hand = school->hand(k);
            if (k != open) {
                if (hand != Hand::None)
                    found << QStringLiteral("%1 is not open, and the school still holds %2 of his there")
                                 .arg(title, QLatin1String(handName(hand)));
                continue;
            }
            const bool onTheMic = hand == Hand::Agreed || hand == Hand::Talking;
            if (publishing && !onTheMic)
                found << QStringLiteral("his microphone is published while the school holds %1 of his in %2")
                             .arg(QLatin1String(handName(hand)), title);
            if (!linkUp)
                continue;
            const bool inItsRoom = chat->inRoom(kClasses[k].room) && MainApapterTestAccess::imEnterSuccess(*adapter);
            if (classroomOnScreen() && !inItsRoom && chat_room_test::dropOutText().isEmpty())
                found << QStringLiteral("%1 is on screen with its link up, out of its chat room, and says nothing")
                             .arg(title);
            if (!inItsRoom)
                continue;
            if (onTheMic && !publishing)
                found << QStringLiteral("the school holds him %1 in %2, and his microphone is not published")
                             .arg(QLatin1String(handName(hand)), title);
            const int shown = chat_room_test::onMicEntries().value(QString::fromStdString(kMe), -1);
            if ((hand == Hand::Waiting) != (shown == 0))
                found << QStringLiteral("the school holds %1 of his in %2, the classroom shows his entry as %3")
                             .arg(QLatin1String(handName(hand)), title, QString::number(shown));
            if (onTheMic != (shown == 1 || shown == 3))
                found << QStringLiteral("the school holds %1 of his in %2, the on-mic list shows his entry as %3")
                             .arg(QLatin1String(handName(hand)), title, QString::number(shown));
            if ((hand == Hand::Invited) != (invitationDialog() != nullptr))
                found << QStringLiteral("the school holds %1 of his in %2; the invitation's dialog is %3")
                             .arg(QLatin1String(handName(hand)), title,
                                  invitationDialog() ? QStringLiteral("shown") : QStringLiteral("not shown"));
        }
        if (open < 0 && invitationDialog() != nullptr)
            found << QStringLiteral("an invitation's dialog is shown with no class open");
        if (!found.isEmpty()) {
            found.removeDuplicates();
            for (const QString &line : story().split(QLatin1Char('\n')))
                qInfo("%s", qPrintable(line));
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(when, found.join(QLatin1String("; ")))));
        }
    }

    void runSession(quint64 seed)
    {
        random.seed(std::uint32_t(seed * 2654435761u + 17));
        delays.seed(std::uint32_t(seed ^ 0x5eedu));
        int sinceCheck = 0;
        for (int step = 0; step < kStepsPerSession && !restarted; ++step) {
            bool ended = false;
            const bool acted = chance(55) ? studentActs(step, ended) : othersAct();
            if (!acted)
                continue;
            if (ended) {
                restarted = true;
                break;
            }
            ++sinceCheck;
            moment();
            if (sinceCheck >= 3 || chance(45)) {
                // The link comes back sooner or later; the check then sees
                // what it should.
                if (chat->link() != ChatServer::Link::Up && chance(50)) {
                    chat->restoreLink();
                    note(QStringLiteral("the chat link is back"));
                }
                settle();
                check(QStringLiteral("after step %1").arg(steps.size()));
                if (QTest::currentTestFailed())
                    return;
                sinceCheck = 0;
            }
        }
        // The end of the session: the link back, the class left.
        chat->restoreLink();
        settle();
        if (!restarted && openClass() >= 0) {
            note(QStringLiteral("at the end he closes the classroom's window"));
            emit ClassRoomManager::GetInstance()->signal_ClassRoom_Exit();
        }
        settle();
        check(QStringLiteral("at the end"));
        if (QTest::currentTestFailed())
            return;
        const QStringList unanswered = school->unanswered();
        if (!unanswered.isEmpty()) {
            for (const QString &line : story().split(QLatin1Char('\n')))
                qInfo("%s", qPrintable(line));
        }
        QVERIFY2(unanswered.isEmpty(),
                 qPrintable(QStringLiteral("never answered: %1").arg(unanswered.join(QLatin1String(", ")))));
    }

private slots:
    void initTestCase() { QVERIFY(soundServer.start()); }

    void init()
    {
        faults.take();
        steps.clear();
        if (qEnvironmentVariableIsSet("LUMO_CLASS_LIFE_LOG"))
            log = std::make_unique<lumo_test::LogCapture>();
        restarted = false;
        shell = std::make_unique<ShellFixture>();
        tips = std::make_shared<ScriptedTips::State>();
        starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        chat = std::make_unique<ChatServer>();
        school = std::make_unique<School>(*chat, faults);
        shell->api.setResponder(
            [this](const lumo_test::RecordedRequest &request) { return school->answer(request, delays); });
        auto owned = std::make_unique<ilive::TestBackend>();
        video = owned.get();
        video->setQualityInterval(0);
        video->setRemoteVideo({64, 36, 5, int(ilive::VideoSource::Camera), 0});
        ilive::replaceBackend(std::move(owned));
        MainApapter::setLaunchDelayForTesting(24 * 3600 * 1000);
        adapter = adapterWithSeams(tips, starts);
        // The start-up's signature belongs to the sign-in; not run here.
        adapter->setSlotWatcherForTesting([](const char *slot) {
            return qstrcmp(slot, "slot_http_GetSigSucc") != 0 && qstrcmp(slot, "slot_http_GetSigFail") != 0;
        });
        UserInfoHelp::UserSelf *own = MainApapterTestAccess::userSelf(*adapter);
        own->uid = kOwnUid;
        own->uidText = QString::fromStdString(kMe);
        own->nickname = QStringLiteral("小林");
        own->token = QStringLiteral("tok");
        own->imPassword = QStringLiteral("im-pw");
        MainApapterTestAccess::buildNet(*adapter);

        im().reset();
        chat->install();
        MainApapterTestAccess::buildIm(*adapter);
        QVERIFY(bridge());
        QCOMPARE(bridge()->Login_DoLogin(kMe, "im-pw"), 200);
        chat->release(1);
        QVERIFY(QTest::qWaitFor([] { return im().clientLoginState() == 1; }, lumo_test::kWaitMs));

        MainApapterTestAccess::buildVideo(*adapter);
        QVERIFY(facade());
        QSignalSpy loggedIn(facade(), &StreamResident::signal_StreamResident_LoginStatus);
        facade()->loginTx(quint64(kOwnUid), "video-signature");
        QVERIFY(QTest::qWaitFor([&loggedIn] { return !loggedIn.isEmpty(); }, lumo_test::kWaitMs));
        settle();
    }

    void cleanup()
    {
        if (chat)
            chat->restoreLink();
        if (adapter != nullptr && !restarted)
            settle();
        MainApapter::resetForTesting();
        adapter = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        (void)QTest::qWaitFor([] { return im().waitUntilIdle(0); }, lumo_test::kWaitMs);
        im().reset();
        ilive::replaceBackend(nullptr);
        video = nullptr;
        shell.reset();
        school.reset();
        chat.reset();
        ClassRoomManager::Destory();
        log.reset();
    }

    void randomSessions_data()
    {
        QTest::addColumn<quint64>("seed");
        for (quint64 seed : sessionSeeds())
            QTest::addRow("seed %llu", static_cast<unsigned long long>(seed)) << seed;
    }

    void randomSessions()
    {
        QFETCH(quint64, seed);
        qInfo("session seed %llu", static_cast<unsigned long long>(seed));
        runSession(seed);
    }
};

QTEST_MAIN(ClassLifeTest)
#include "tst_class_life.moc"
