// A model of the servers around the student's client in the class's random
// sessions: the chat server on the IM test backend, the school behind the
// fixture server, and the log of what they saw go wrong. Both behave as the
// real ones do toward a student whose link comes and goes: the chat server
// delivers a room's message to an occupant in the room, holds what it wrote
// to a silent link and delivers it late when the link comes back unnoticed,
// lets him go from a room as soon as his exit or the end of his stream
// reaches it, and after a noticed loss lets the client read back, with the
// archive's times, what the room said meanwhile, from the place in the
// archive the client's IM layer asks; the school holds the truth of the
// student's place in each class, invitations among it, invites only a
// student in the room, ends an invitation when he leaves the room or its
// time runs out, and now and then fails a request (the connection refused,
// the answer lost after the school acted, an HTTP error).
#pragma once

#include "chat_room_join.h"
#include "on_mic_event.h"

#include <nim/nim_json.h>
#include <nim/test_backend.h>

#include <test_support/fixture_server.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <atomic>
#include <deque>
#include <map>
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

// What became of a room message meant for the student: on its way (his link
// is dead and the server still writes to it), delivered live, read back from
// the room's archive after he entered the room again (history by then, never
// news), or lost for him (the room said it while the server had him in no
// such room, or on a link it then gave up; the archive keeps it all the same).
enum class Fate { OnTheWay, Delivered, ReadBack, Lost };
using FateMark = std::shared_ptr<std::atomic<Fate>>;

// One room message the school or the teacher sends.
struct RoomMessage
{
    qint64 room = 0;
    std::string from;
    std::string attachment;
    // Where the school follows its message (its invitation); may be empty.
    FateMark fate = {};
    // A chat line (a text), not a classroom event.
    bool line = false;
    // Given by the server: the archive's stamp (by the server's clock) and
    // the message's id, which never repeats.
    qint64 archivedAt = 0;
    std::string id = {};
    // The stay in the room in which the server had him when it was said
    // (0: none), which owes it to him live or read back.
    int owedToStay = 0;
};

// The chat server as the student's client meets it on the IM test backend,
// giving what the client's real IM backend gives: his requests are answered
// when the model releases them, and only while his link is up; what a room
// says reaches him only while the server has him in the room. A live
// message carries no server time (the room stamps only what it archives),
// and his own messages never come back to him. While his link is dead and
// its loss not yet noticed, what the room says waits on the link: a server
// that holds a silent connection delivers it, late and still without a
// time, when the link comes back first; one that gives the connection up
// loses it there, and the client finds its connection gone. His exit
// reaches the room as he sends it on a live link (its answer comes later),
// and the end of his stream (a sign-out, a quit) lets him go from every
// room. After a noticed loss the client enters its rooms again and reads
// each room's archive after where its IM layer stood in it: the last
// message that reached it there, or the archive's newest when it entered
// (never a time by the client's clock, which may be minutes off), with the
// archive's times: what it missed comes back as history. A message said
// while he was not in the room is lost for him. Its state is touched from
// the backend's callers (the GUI thread and the backend's own thread) and
// from the school's thread.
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
            // An entry starts the room afresh: what reached him in an
            // earlier stay is no place to read back from.
            m_stays[room] = Stay{++m_staySerial};
            m_held.push_back({Held::Enter, room, {}});
        });
        im().setHandler("nim_chatroom_exit", [this](nim_backend::Call &call) {
            const qint64 room = call.argsAs<nim_api::RoomArgs>().room_id;
            im().setRoomLoginState(room, 2);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wanted.erase(room);
            if (m_link == Link::Up) {
                // The room lets him go as the exit arrives, after an enter
                // sent before it; the answers come later.
                for (Held &held : m_held) {
                    if (held.kind == Held::Enter && held.room == room)
                        held.givenUp = true;
                }
                leaveLocked(room);
            }
            m_held.push_back({Held::Exit, room, {}});
        });
        im().setHandler("nim_client_logout", [this](nim_backend::Call &call) {
            {
                // The stream ends: the server lets him go from every room.
                std::lock_guard<std::mutex> lock(m_mutex);
                streamEndedLocked();
            }
            const nim_backend::Reply reply = call.reply;
            im().post([reply] {
                im().setClientLoginState(2);
                reply.send(nim_api::LogoutResult{nim::kNIMResSuccess});
            });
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

    // The room says `message`, which the room archives at once: lost for
    // him when the server has him in no such room; while his link is dead
    // and the loss not yet noticed, on its way on a server that holds the
    // silent connection (it arrives if the link comes back first) and lost
    // on one that gives it up; delivered at once otherwise.
    void send(RoomMessage message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        message.archivedAt = serverNowLocked();
        message.id = "room-" + std::to_string(++s_serial);
        // Said while the room has him, or while he is away from it on a
        // lost link he comes back on: his for that stay.
        const auto stay = m_stays.find(message.room);
        if (m_wanted.count(message.room) > 0 && stay != m_stays.end() &&
            (m_joined.count(message.room) > 0 || stay->second.readBackOwed))
            message.owedToStay = stay->second.serial;
        m_archive.push_back(message);
        const size_t at = m_archive.size() - 1;
        if (m_joined.count(message.room) == 0)
            markLocked(message, Fate::Lost);
        else if (m_link == Link::Up)
            deliverLocked(at);
        else if (m_link == Link::Dead && m_holdsSilentLinks)
            m_onTheWay.push_back(at);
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
                // after) is answered all the same; the room let him go with
                // the exit, whose answer follows.
                if (!held.givenUp) {
                    m_joined.insert(held.room);
                    placeLocked(held.room);
                }
                reportEnteredLocked(held.room);
                break;
            case Held::Exit:
                leaveLocked(held.room);
                im().exitRoom(nim_api::ExitResult{held.room, 200, nim_chatroom::kNIMChatRoomExitReasonExit});
                break;
            case Held::ReadBack:
                readBackLocked(held);
                break;
            }
        }
        return released;
    }

    // The student's link goes dead: whole (the server hangs, and the
    // teacher's client with it) or on his side alone (the server and the
    // others go on, and the server still has him in his rooms).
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
    // itself, enters the rooms it still wants and reads back what each room
    // it had been in said meanwhile; a server that held the silent
    // connection carries on with it (what waited on it arrives), one that
    // gave it up has dropped it, and the client finds it gone.
    void restoreLink()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_link == Link::Dead && !m_holdsSilentLinks)
            noticeLossLocked();
        if (m_link == Link::Up)
            return;
        const bool noticed = m_link == Link::Lost;
        m_link = Link::Up;
        if (noticed) {
            im().relogin(nim::kNIMResSuccess);
            for (qint64 room : m_wanted) {
                m_joined.insert(room);
                reportEnteredLocked(room);
                Stay &stay = m_stays[room];
                if (stay.readBackOwed && stay.placed) {
                    // From where the client's IM layer stood in the archive;
                    // the archive's answer comes later, as any answer does.
                    Held read{Held::ReadBack, room, {}};
                    read.stay = stay.serial;
                    read.after = stay.lastSeen;
                    m_held.push_back(read);
                }
                stay.readBackOwed = false;
            }
        }
        for (size_t at : std::exchange(m_onTheWay, {}))
            deliverLocked(at);
    }

    // The client quits or restarts: its connection goes, and with it what
    // was on its way to him; the server lets him go from his rooms.
    void clientGone()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        streamEndedLocked();
    }

    // The room's chat lines read back to him that the room said while it
    // did not have him (before his entry), in any stay.
    QStringList linesNotHis() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList found;
        for (const RoomMessage &message : m_archive) {
            if (message.line && message.owedToStay == 0 && *message.fate == Fate::ReadBack)
                found << QString::fromStdString(message.attachment);
        }
        return found;
    }

    // The room's chat lines owed to the stay he is in now that never
    // reached him, live or read back, once his link is up and nothing of
    // the room's is under way to him.
    QStringList linesMissed() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList missed;
        if (m_link != Link::Up || !m_onTheWay.empty())
            return missed;
        for (const RoomMessage &message : m_archive) {
            const auto stay = m_stays.find(message.room);
            if (!message.line || message.owedToStay == 0 || m_joined.count(message.room) == 0 ||
                stay == m_stays.end() || stay->second.serial != message.owedToStay || readBackHeldLocked(message.room))
                continue;
            const Fate fate = *message.fate;
            if (fate != Fate::Delivered && fate != Fate::ReadBack)
                missed << QString::fromStdString(message.attachment);
        }
        return missed;
    }

    // Whether the server keeps a connection whose other side went silent
    // until it speaks again (what was written on it arrives late) or gives
    // it up (what was written on it is lost with it).
    void setHoldsSilentLinks(bool holds)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdsSilentLinks = holds;
    }

    // How far the server's clock is from the client's: a student's
    // computer may be minutes off.
    void setClockSkew(qint64 skewMs)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clockSkewMs = skewMs;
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
            // The notice comes of the room's presence, which carries no time.
            message.timetag_ = 0;
            message.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeNotification;
            message.msg_attach_ = nim_json::chatRoomNotificationToJson(removal);
            message.client_msg_id_ = "removal-" + std::to_string(++s_serial);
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
        enum Kind { Login, RequestEnter, Enter, Exit, ReadBack } kind;
        qint64 room;
        nim_backend::Reply reply;
        // A read-back: of which stay in the room, and from where.
        int stay = 0;
        std::optional<size_t> after = {};
        // An enter whose exit reached the room after it.
        bool givenUp = false;
    };

    // His time in a room, from the entry he asked for to his leaving; the
    // entries again after lost links belong to it.
    struct Stay
    {
        int serial = 0;
        // Where the client's IM layer stands in the archive, which a
        // read-back starts after: the last room message that reached his
        // link here (his own among them) or that a read-back brought, or the
        // archive's newest when the room first took him in (none: the
        // archive's start). Placed once the room has taken him in.
        bool placed = false;
        std::optional<size_t> lastSeen = {};
        // The messages handed to the client here, which the client's IM
        // layer never hands on twice.
        std::set<std::string> delivered = {};
        // The client noticed the loss of the link while in the room: it
        // reads the room back once it is in again.
        bool readBackOwed = false;
    };

    qint64 serverNowLocked() const { return QDateTime::currentMSecsSinceEpoch() + m_clockSkewMs; }

    void noticeLossLocked()
    {
        if (m_link != Link::Dead)
            return;
        m_link = Link::Lost;
        for (qint64 room : m_joined)
            m_stays[room].readBackOwed = true;
        dropRoomsLocked();
        for (size_t at : std::exchange(m_onTheWay, {}))
            markLocked(m_archive[at], Fate::Lost); // lost with the link
        std::deque<Held> kept;
        for (const Held &held : m_held) {
            if (held.kind == Held::Exit) {
                im().exitRoom(nim_api::ExitResult{held.room, 200, nim_chatroom::kNIMChatRoomExitReasonExit});
            } else if (held.kind != Held::Enter && held.kind != Held::ReadBack) {
                // An enter under way is made again when the link is back; a
                // read-back under way fails with the link, and the next
                // entry reads from the same place.
                kept.push_back(held);
            }
        }
        m_held = kept;
        for (qint64 room : m_wanted)
            im().linkCondition(room, nim_chatroom::kNIMChatRoomLinkConditionDeadAndRetry);
        im().disconnect();
    }

    // The stream ends: the server lets him go from every room, and what
    // was on its way to him goes with it.
    void streamEndedLocked()
    {
        dropRoomsLocked();
        m_wanted.clear();
        m_stays.clear();
        for (size_t at : std::exchange(m_onTheWay, {}))
            markLocked(m_archive[at], Fate::Lost);
    }

    // The room took him in: the first time in a stay, his IM layer learns
    // the archive's newest item, its place until a message moves it.
    void placeLocked(qint64 room)
    {
        Stay &stay = m_stays[room];
        if (stay.placed)
            return;
        stay.placed = true;
        stay.lastSeen = m_archive.empty() ? std::nullopt : std::optional<size_t>(m_archive.size() - 1);
    }

    bool readBackHeldLocked(qint64 room) const
    {
        for (const Held &held : m_held) {
            if (held.kind == Held::ReadBack && held.room == room)
                return true;
        }
        return false;
    }

    // The IM layer's report that he is in the room, and that its link is
    // alive.
    void reportEnteredLocked(qint64 room)
    {
        im().enterStep(entered(room));
        im().linkCondition(room, nim_chatroom::kNIMChatRoomLinkConditionAlive);
    }

    void leaveLocked(qint64 room)
    {
        if (m_joined.erase(room) > 0)
            m_roomsLeft.push_back(room);
        if (m_wanted.count(room) == 0)
            m_stays.erase(room);
        // What the room was still sending him goes with him.
        std::vector<size_t> kept;
        for (size_t at : m_onTheWay) {
            if (m_archive[at].room != room)
                kept.push_back(at);
            else
                markLocked(m_archive[at], Fate::Lost);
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

    // A live message reaches his link; the client's IM layer hands it on
    // without a server time, unless it is his own.
    void deliverLocked(size_t at)
    {
        const RoomMessage &message = m_archive[at];
        Stay &stay = m_stays[message.room];
        stay.lastSeen = at;
        stay.placed = true;
        markLocked(message, Fate::Delivered);
        if (message.from == kMe)
            return;
        stay.delivered.insert(message.id);
        im().receiveRoomMessage(message.room, toImMessage(message, 0, false));
    }

    // The archive's answer to the read-back of a stay: what the room said
    // there after the place the read started from, with the archive's
    // times; none of his own, none handed on already. The place moves to
    // what it read.
    void readBackLocked(const Held &read)
    {
        auto stay = m_stays.find(read.room);
        if (m_joined.count(read.room) == 0 || stay == m_stays.end() || stay->second.serial != read.stay)
            return; // he left the room meanwhile: nothing reads it any more
        for (size_t at = read.after ? *read.after + 1 : 0; at < m_archive.size(); ++at) {
            const RoomMessage &message = m_archive[at];
            if (message.room != read.room)
                continue;
            if (!stay->second.lastSeen || *stay->second.lastSeen < at)
                stay->second.lastSeen = at;
            if (message.from == kMe)
                continue;
            if (!stay->second.delivered.insert(message.id).second)
                continue;
            if (message.fate && *message.fate != Fate::Delivered)
                *message.fate = Fate::ReadBack;
            im().receiveRoomMessage(message.room, toImMessage(message, message.archivedAt, true));
        }
    }

    // The IM layer marks what it reads back of a room's archive as such,
    // where its record has the mark.
    template<class Message>
    static auto markReadBack(Message &m, int) -> decltype(m.read_back_ = true, void())
    {
        m.read_back_ = true;
    }
    template<class Message>
    static void markReadBack(Message &, long)
    {}

    static nim_chatroom::ChatRoomMessage toImMessage(const RoomMessage &message, qint64 timetag, bool readBack)
    {
        nim_chatroom::ChatRoomMessage m;
        if (readBack)
            markReadBack(m, 0);
        m.room_id_ = message.room;
        m.from_id_ = message.from;
        m.timetag_ = timetag;
        if (message.line) {
            m.from_nick_ = "王老师";
            m.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeText;
            m.msg_body_ = message.attachment;
        } else {
            m.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeCustom;
        }
        m.msg_attach_ = message.attachment;
        m.client_msg_id_ = message.id;
        return m;
    }

    static void markLocked(const RoomMessage &message, Fate fate)
    {
        if (message.fate)
            *message.fate = fate;
    }

    mutable std::mutex m_mutex;
    Link m_link = Link::Up;
    bool m_whole = false;
    bool m_holdsSilentLinks = true;
    qint64 m_clockSkewMs = 0;
    std::set<qint64> m_joined; // the rooms the server has him in
    std::set<qint64> m_wanted; // the rooms the client asked for and did not leave
    std::map<qint64, Stay> m_stays;
    int m_staySerial = 0;
    std::deque<Held> m_held;
    std::vector<RoomMessage> m_archive; // every room's messages, in the order said
    std::vector<size_t> m_onTheWay;     // to him while his link is dead, not yet noticed
    std::vector<qint64> m_roomsLeft;
    // The client's IM layer drops a message id it has seen, in any session.
    static inline int s_serial = 0;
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
    // LeftRoom: the school let it go when he left its room, whether it had
    // reached him or not; his client must not show it, also when it reads it
    // back after entering the room again. TimedOut: its half minute ran out
    // unanswered. EndedWithClass: the class ended while it was open. No
    // answer is owed to any of these any more. Lapsed: his leaving the mic
    // let it go.
    enum State { Open, Lapsed, LeftRoom, TimedOut, EndedWithClass, Answered, RaisedInstead } state = Open;
    FateMark fate = std::make_shared<std::atomic<Fate>>(Fate::OnTheWay);
    // It reached him live, as the teacher's word that he is invited now.
    bool reached() const { return *fate == Fate::Delivered; }
    bool readBack() const { return *fate == Fate::ReadBack; }
    int answers = 0;
};

// The school's classroom API for the student, and the teacher's side of it.
// Requests arrive on the fixture server's threads in the order they arrive;
// the teacher acts from the test's thread.
class School
{
public:
    // The school's failure codes.
    static constexpr int kBadRequest = 1;
    static constexpr int kNotAllowed = 1004;
    static constexpr int kNotFound = 1005;

    School(ChatServer &chat, Faults &faults)
        : m_chat(chat)
        , m_faults(faults)
    {}

    // Of every hundred reads (the queue, the class's state) and of every
    // hundred other classroom requests, how many fail.
    void setFailurePercent(int reads, int requests)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_readFailurePercent = reads;
        m_requestFailurePercent = requests;
    }
    // The requests that failed, in the order they came, for the story.
    QStringList failures() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failures;
    }

    // Now and then a classroom request or read fails: the connection is
    // refused, the school acts and its answer is lost on the way (as when it
    // comes after the client gave up waiting), or the school answers with an
    // HTTP error. The client learns only that it failed.
    std::optional<CannedAnswer> answer(const lumo_test::RecordedRequest &request, std::mt19937 &delays)
    {
        const QByteArray path = request.path;
        const bool read = path == "/api/interaction/query-raiseHandList" || path == "/api/live/qcloud/get-publish-type";
        const bool classroom = read || path.startsWith("/api/interaction/");
        int failure = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const int percent = read ? m_readFailurePercent : m_requestFailurePercent;
            if (classroom && std::uniform_int_distribution<int>(0, 99)(delays) < percent)
                failure = std::uniform_int_distribution<int>(0, 2)(delays);
            if (failure >= 0) {
                static const char *const kinds[] = {"refused", "answer lost", "HTTP 502"};
                m_failures << QStringLiteral("%1: %2").arg(QString::fromLatin1(path.mid(path.lastIndexOf('/') + 1)),
                                                           QLatin1String(kinds[failure]));
            }
        }
        if (failure == 0)
            return CannedAnswer::closeNow();
        if (failure == 2)
            return CannedAnswer::withStatus(502);
        std::optional<CannedAnswer> answered = act(request, delays);
        if (failure == 1)
            return CannedAnswer::closeNow();
        return answered;
    }

    // What the school does with a request that reached it, and its answer.
    std::optional<CannedAnswer> act(const lumo_test::RecordedRequest &request, std::mt19937 &delays)
    {
        // The class's ids come in the query, or in the form a POST carries.
        const QUrlQuery query(QString::fromUtf8(request.query));
        const QUrlQuery form(QString::fromUtf8(request.body));
        const auto number = [&query, &form](const QString &name) {
            return (query.hasQueryItem(name) ? query : form).queryItemValue(name).toInt();
        };
        const int courseId = number(QStringLiteral("courseId"));
        const int classId = number(QStringLiteral("classId"));
        const QByteArray path = request.path;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Answers come a little later, in any order.
        const int delay = std::uniform_int_distribution<int>(0, 120)(delays);
        if (path == "/api/live/enter")
            return enterAnswer(classOfIds(courseId, classId)).delayed(delay);
        if (path == "/api/interaction/getMsgFilterConfig")
            return CannedAnswer::json(R"({"status":0,"data":{"openGlobalFilter":false}})").delayed(delay);
        if (path == "/api/live/qcloud/get-publish-type") {
            const int k = classOfIds(courseId, classId);
            const QJsonObject body{
                {QStringLiteral("status"), 0},
                {QStringLiteral("data"), QJsonObject{{QStringLiteral("publishType"), k >= 0 && m_live[k] ? 1 : 0}}}};
            return CannedAnswer::json(QJsonDocument(body).toJson(QJsonDocument::Compact)).delayed(delay);
        }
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
            // or has let it lapse meanwhile (the class over among the
            // causes): the client closes its dialog for the hand.
            Invitation *invitation = lastInvitation(k);
            if (invitation != nullptr && invitation->answers == 0 &&
                (invitation->state == Invitation::Open ||
                 (invitation->reached() && invitation->state == Invitation::Lapsed)))
                invitation->state = Invitation::RaisedInstead;
            if (!m_live[k])
                return failure(delay, kBadRequest, "老师还没有开始上课");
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
            if (invitation != nullptr && invitation->readBack()) {
                m_faults.add(QStringLiteral("%1 of %2's invitation, which reached him only read back as history")
                                 .arg(accepts ? QStringLiteral("an acceptance") : QStringLiteral("a refusal"),
                                      QString::fromUtf8(kClasses[k].title)));
            } else if (invitation == nullptr || !invitation->reached()) {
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
            if (accepts && !m_live[k])
                return failure(delay, kBadRequest, "老师还没有开始上课");
            if (invitation != nullptr && invitation->state != Invitation::RaisedInstead)
                invitation->state = Invitation::Answered;
            if (!accepts) {
                // A refusal drops what invitation there is and is never
                // refused.
                if (open) {
                    hand = Hand::None;
                    m_chat.send({kClasses[k].room, kMe, onMicAttachment("rejectInvite", kMe)});
                }
                return CannedAnswer::json(R"({"status":0,"data":{}})").delayed(delay);
            }
            if (!open)
                return failure(delay, kNotFound, "没有上麦邀请");
            hand = Hand::Agreed;
            // His client goes on the mic on the room's word, as on an
            // agreement: the teacher says it to the room.
            m_chat.send({kClasses[k].room, kTeacher, onMicAttachment("acceptInvite", kMe)});
            return CannedAnswer::json(R"({"status":0,"data":{}})").delayed(delay);
        }
        if (path == "/api/interaction/in-channel") {
            if (!m_live[k])
                return failure(delay, kBadRequest, "老师还没有开始上课");
            if (hand != Hand::Agreed && hand != Hand::Talking)
                return failure(delay, kNotAllowed, "老师还没有同意你上麦");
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

    // The teacher says a chat line to the class's room.
    void say(int k, const QString &line)
    {
        RoomMessage message{kClasses[k].room, kTeacher, line.toStdString()};
        message.fate = std::make_shared<std::atomic<Fate>>(Fate::OnTheWay);
        message.line = true;
        m_chat.send(message);
    }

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
        if (Invitation *invitation = openInvitation(k))
            invitation->state = Invitation::EndedWithClass;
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
    // on its way may yet reach him; one lost on the way (or read back only
    // after its time) lapses unanswered.
    // The model has no clock: the test calls this where time passes, before
    // a check. The names of the classes whose invitation lapsed.
    QStringList lapseUnreachedInvitations()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList lapsed;
        for (int k = 0; k < kClassCount; ++k) {
            Invitation *invitation = openInvitation(k);
            if (m_hand[k] != Hand::Invited || invitation == nullptr || invitation->reached() ||
                *invitation->fate == Fate::OnTheWay)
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
    // answer an invitation, and it goes, whether it had reached him or not.
    void memberLeft(qint64 room)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int k = classOfRoom(room);
        if (k < 0 || m_hand[k] != Hand::Invited)
            return;
        if (Invitation *invitation = openInvitation(k))
            invitation->state = Invitation::LeftRoom;
        m_hand[k] = Hand::None;
    }

    // Half a minute passes: every invitation still open lapses, also one
    // that reached him (his client's countdown would have answered it
    // first, had its dialog been open). The names of their classes.
    QStringList lapseOpenInvitations()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList lapsed;
        for (int k = 0; k < kClassCount; ++k) {
            Invitation *invitation = openInvitation(k);
            if (m_hand[k] != Hand::Invited || invitation == nullptr)
                continue;
            invitation->state = Invitation::TimedOut;
            m_hand[k] = Hand::None;
            lapsed << QString::fromUtf8(kClasses[k].title);
        }
        return lapsed;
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
    // nor by the hand he raised instead, save those the school ended itself
    // (the class's end, his leaving the room, its time run out).
    QStringList unanswered() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList found;
        for (size_t i = 0; i < m_invitations.size(); ++i) {
            const Invitation &invitation = m_invitations[i];
            const bool endedBySchool = invitation.state == Invitation::EndedWithClass ||
                                       invitation.state == Invitation::LeftRoom ||
                                       invitation.state == Invitation::TimedOut;
            if (invitation.reached() && invitation.answers == 0 && invitation.state != Invitation::RaisedInstead &&
                !endedBySchool)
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

    // The queue as the school lists it: 0 waiting, 1 agreed, 2 talking, 3
    // failed; an invitation is held with it and never listed.
    QJsonArray queueList(int k) const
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
        return list;
    }

    // The answer of a queue request: the queue after it.
    CannedAnswer queue(int k, int delay) const
    {
        const QJsonObject body{{QStringLiteral("status"), 0},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("raiseHandList"), queueList(k)}}}};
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
            {QStringLiteral("mute"), false},
            {QStringLiteral("chapterTime"), 0},
            {QStringLiteral("raiseHandList"), queueList(k)},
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
    int m_readFailurePercent = 0;
    int m_requestFailurePercent = 0;
    QStringList m_failures;
};

} // namespace class_life
