#pragma once

// One member of the loaded classroom: its own XmppBackend (own thread, own
// connection), driven through the same calls the SDK's C functions make, and
// a record of what it saw. Callbacks arrive on the backend's thread; the
// record is read once the run is over (or under the lock).

#include <nim/nim_api.h>
#include <nim/xmpp_backend.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace classroom_load {

int64_t nowNs(); // CLOCK_MONOTONIC, comparable between processes

// The texts carried by the room messages: who sent it, its number and the
// sender's clock when it was sent.
struct Stamp
{
    int sender = -1; // -1 the teacher, else the student's number
    int seq = 0;
    int64_t sentNs = 0;
};
std::string writeStamp(const Stamp &stamp);
bool readStamp(const std::string &text, Stamp &stamp);

struct ClientRecord
{
    int64_t loginNs = 0;               // when the login was asked for
    std::vector<int64_t> enteredNs;    // every "entered" report (the first and each re-entry)
    std::vector<int64_t> disconnectNs; // every link loss
    bool enterFailed = false;
    // Teacher messages by number: times received and the delay of the first.
    std::vector<uint8_t> teacherCount;
    std::vector<float> teacherDelayMs;
    // Student messages: (sender, number) -> times received, delay of the first.
    std::map<std::pair<int, int>, std::pair<int, float>> studentSeen;
    // As sender: number -> (send time, acknowledgement code, 0 while unanswered).
    std::map<int, std::pair<int64_t, int>> sent;
};

class LoadClient
{
public:
    LoadClient(int number, const nim_backend::XmppSettings &settings, int64_t roomId);
    LoadClient(const LoadClient &) = delete;
    LoadClient &operator=(const LoadClient &) = delete;

    // Login, then the room enter as the bridge does it (request the token,
    // enter with the enter data). Returns at once.
    void join(const std::string &account, const std::string &password);
    // A text message with the stamp; the answer comes as an acknowledgement.
    void send(int seq);
    bool inRoom() const;

    template<class F>
    void read(F f) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        f(m_record);
    }

private:
    template<class R>
    void on(const char *registration, void (LoadClient::*handler)(const R &));
    // `Ret` is the C function's synchronous result type (nim_api.h).
    template<class Ret, class Args, class R>
    void call(const char *function, const Args &args, void (LoadClient::*handler)(const R &));

    void loggedIn(const nim::LoginRes &res);
    void tokenArrived(const nim_api::RequestEnterResult &token);
    void entered(const nim_api::EnterResult &result);
    void disconnected(const nim_api::NoResult &);
    void received(const nim_api::ReceiveMsgResult &result);
    void acknowledged(const nim_api::SendAckResult &ack);

    const int m_number;
    const int64_t m_roomId;
    std::string m_enterData;
    mutable std::mutex m_mutex;
    ClientRecord m_record;
    nim_backend::XmppBackend m_backend; // last: its thread stops before the record goes
};

} // namespace classroom_load
