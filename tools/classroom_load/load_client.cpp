/*
 * Plays one member of the chat room by calling the backend by function name and keeping a timed
 * record of what comes back. The constructor registers the four event handlers; join then starts a
 * chain in which each reply makes the next call: login, token request, room enter. Messages carry
 * a text stamp, which lets the receiving and acknowledging handlers match them to a sender and
 * number without further state. The record is shared between the caller and the handlers, so it is
 * touched only under m_mutex.
 */
#include "load_client.h"

#include <nim/nim_json.h>

#include <json/json.h>

#include <ctime>
#include <functional>
#include <sstream>

namespace classroom_load {

namespace {

constexpr const char *kStampTag = "load";

// The two callbacks capture nothing, so the handler itself lives on the heap and travels as the
// user data; the last argument is what frees it.
nim_backend::Reply makeReply(std::function<void(const void *)> handler)
{
    auto *target = new std::function<void(const void *)>(std::move(handler));
    return nim_backend::Reply(
        [](const void *result, void *userData) {
            (*static_cast<std::function<void(const void *)> *>(userData))(result);
        },
        target, [](void *userData) { delete static_cast<std::function<void(const void *)> *>(userData); });
}

// The enter data the bridge sends: display name, avatar and the
// "notify_ext" text with the member's role.
std::string enterData(int number)
{
    // notify_ext is a string that itself holds JSON, so this inner object is written out first and
    // then embedded as text. Number 3 gives roleType 0 and nick "student 3"; -1 gives roleType 1
    // and "teacher".
    Json::Value notify(Json::objectValue);
    notify["headIcon"] = "";
    notify["roleType"] = number < 0 ? 1 : 0;
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    Json::Value root(Json::objectValue);
    root["notify_ext"] = Json::writeString(compact, notify);
    root["nick"] = number < 0 ? std::string("teacher") : "student " + std::to_string(number);
    root["avatar"] = "";
    return Json::writeString(compact, root);
}

} // namespace

int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Stamp{3, 7, 1500} becomes "load 3 7 1500"; readStamp depends on this order and on the spaces.
std::string writeStamp(const Stamp &stamp)
{
    return std::string(kStampTag) + ' ' + std::to_string(stamp.sender) + ' ' + std::to_string(stamp.seq) + ' ' +
           std::to_string(stamp.sentNs);
}

// False for a missing field, another tag or a negative number; received() uses the number as an
// index, so that last check matters. On failure the stamp may already be partly overwritten.
bool readStamp(const std::string &text, Stamp &stamp)
{
    std::istringstream in(text);
    std::string tag;
    return in >> tag >> stamp.sender >> stamp.seq >> stamp.sentNs && tag == kStampTag && stamp.seq >= 0;
}

LoadClient::LoadClient(int number, const nim_backend::XmppSettings &settings, int64_t roomId)
    : m_number(number)
    , m_roomId(roomId)
    , m_enterData(enterData(number))
    , m_backend(settings)
{
    on("nim_chatroom_reg_enter_cb", &LoadClient::entered);
    on("nim_client_reg_disconnect_cb", &LoadClient::disconnected);
    on("nim_chatroom_reg_receive_msg_cb", &LoadClient::received);
    on("nim_chatroom_reg_send_msg_ack_cb", &LoadClient::acknowledged);
}

// The cast to R is unchecked: the handler's parameter type must be the one the backend delivers
// for this registration.
template<class R>
void LoadClient::on(const char *registration, void (LoadClient::*handler)(const R &))
{
    nim_backend::Call c;
    c.function = registration;
    c.args = nim_api::NoArgs();
    c.reply = makeReply([this, handler](const void *r) { (this->*handler)(*static_cast<const R *>(r)); });
    c.retType = &typeid(nim_api::NoReturn);
    m_backend.invoke(c);
}

// With a null handler no reply is set, and R cannot be deduced from nullptr, so such callers spell
// out the template arguments.
template<class Ret, class Args, class R>
void LoadClient::call(const char *function, const Args &args, void (LoadClient::*handler)(const R &))
{
    nim_backend::Call c;
    c.function = function;
    c.args = args;
    if (handler)
        c.reply = makeReply([this, handler](const void *r) { (this->*handler)(*static_cast<const R *>(r)); });
    c.retType = &typeid(Ret);
    m_backend.invoke(c);
}

void LoadClient::join(const std::string &account, const std::string &password)
{
    {
        // The lock ends before the call, because the reply handlers take the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_record.loginNs = nowNs();
    }
    call<bool>("nim_client_login", nim_api::ClientLoginArgs{"", account, password}, &LoadClient::loggedIn);
}

void LoadClient::loggedIn(const nim::LoginRes &res)
{
    if (res.res_code_ != nim::kNIMResSuccess) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_record.enterFailed = true;
        return;
    }
    call<nim_api::NoReturn>("nim_plugin_chatroom_request_enter_async", nim_api::RoomArgs{m_roomId},
                            &LoadClient::tokenArrived);
}

void LoadClient::tokenArrived(const nim_api::RequestEnterResult &token)
{
    if (token.error_code != 200) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_record.enterFailed = true;
        return;
    }
    // No reply is asked for here; the outcome arrives through entered().
    call<bool, nim_api::ChatRoomEnterArgs, nim_api::NoResult>(
        "nim_chatroom_enter", nim_api::ChatRoomEnterArgs{m_roomId, token.result, m_enterData}, nullptr);
}

void LoadClient::entered(const nim_api::EnterResult &result)
{
    // Earlier steps of entering are reported here too; only the final one decides success or
    // failure.
    if (result.step != nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver)
        return;
    const int64_t now = nowNs();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (result.error_code == 200)
        m_record.enteredNs.push_back(now);
    else
        m_record.enterFailed = true;
}

void LoadClient::disconnected(const nim_api::NoResult &)
{
    const int64_t now = nowNs();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record.disconnectNs.push_back(now);
}

void LoadClient::received(const nim_api::ReceiveMsgResult &result)
{
    const int64_t now = nowNs();
    Stamp stamp;
    if (!readStamp(result.message.msg_attach_, stamp))
        return;
    // Sender and receiver may be different processes, which works because both stamps come from
    // the same monotonic clock.
    const float delayMs = float(double(now - stamp.sentNs) / 1e6);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (stamp.sender < 0) {
        const size_t seq = size_t(stamp.seq);
        // Both vectors grow together. If number 4 arrives first they get five slots, and 0 to 3
        // keep count 0 and delay -1 until their messages come.
        if (m_record.teacherCount.size() <= seq) {
            m_record.teacherCount.resize(seq + 1, 0);
            m_record.teacherDelayMs.resize(seq + 1, -1.0f);
        }
        if (m_record.teacherCount[seq]++ == 0)
            m_record.teacherDelayMs[seq] = delayMs;
        return;
    }
    auto &seen = m_record.studentSeen[{stamp.sender, stamp.seq}];
    // A new map entry starts at count 0, so only the first arrival sets the delay.
    if (seen.first++ == 0)
        seen.second = delayMs;
}

void LoadClient::send(int seq)
{
    const int64_t now = nowNs();
    nim_chatroom::ChatRoomMessage m;
    m.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeText;
    m.client_msg_id_ = "load-" + std::to_string(m_number) + "-" + std::to_string(seq);
    m.msg_attach_ = writeStamp(Stamp{m_number, seq, now});
    {
        // Recorded before the call, so that a quick acknowledgement already finds its entry.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_record.sent[seq] = {now, 0};
    }
    call<nim_api::NoReturn, nim_api::ChatRoomSendArgs, nim_api::NoResult>(
        "nim_chatroom_send_msg", nim_api::ChatRoomSendArgs{m_roomId, nim_json::chatRoomMessageToJson(m)}, nullptr);
}

void LoadClient::acknowledged(const nim_api::SendAckResult &ack)
{
    Stamp stamp;
    if (!readStamp(ack.message.msg_attach_, stamp) || stamp.sender != m_number)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_record.sent.find(stamp.seq);
    // Code 0 stands for unanswered, so the first nonzero code is kept and later ones are ignored.
    if (it != m_record.sent.end() && it->second.second == 0)
        it->second.second = ack.error_code;
}

bool LoadClient::inRoom() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stays true after a link loss, since entries are only ever added.
    return !m_record.enteredNs.empty();
}

} // namespace classroom_load
