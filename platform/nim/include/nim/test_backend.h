#pragma once

// The scriptable test backend ("test"). It records every call in order and
// answers on its own thread, one task at a time, never inside the call that
// asked. Tests drive it through the control API below:
//   - calls(), callCount(), lastArgs<Args>(): what the bridge asked for;
//   - answer<Result>(function, result): answers the oldest unanswered call of
//     that function; fire<Result>(registration, event): raises an event through
//     a standing registration ("nim_*_reg_*");
//   - the state the bridge reads synchronously (client login state, chat-room
//     login states, synchronous results);
//   - per-area scripting: login here (test_backend_login.cpp), chat room
//     (test_backend_chatroom.cpp), private messages, friends, users, sessions
//     and system messages (test_backend_talk.cpp).
// Without a script, a call is recorded and stays unanswered until the test
// answers it; a synchronous call returns true (bool), "" (text) or the
// scripted state.

#include <nim/nim_backend.h>

#include <any>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace nim_backend {

class NIM_BACKEND_EXPORT TestBackend : public Backend
{
public:
    using Handler = std::function<void(Call &)>;

    struct RecordedCall
    {
        std::string function;
        std::any args;
    };

    static TestBackend &instance();

    void invoke(Call &call) override;

    // ---- recording ----------------------------------------------------
    std::vector<RecordedCall> calls() const;
    std::vector<std::string> callNames() const;
    int callCount(const std::string &function) const;
    template<class Args>
    Args lastArgs(const std::string &function) const
    {
        const std::vector<RecordedCall> all = calls();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->function == function)
                return std::any_cast<Args>(it->args);
        }
        throw std::runtime_error("no call of " + function);
    }
    void clearCalls();
    // Forgets calls, unanswered calls, registrations, scripts and state
    // (client logged out, no room entered).
    void reset();

    // ---- answering (on the backend thread) ------------------------------
    int pendingCount(const std::string &function) const;
    template<class Result>
    bool answer(const std::string &function, const Result &result)
    {
        Reply reply = takePending(function);
        if (!reply.isValid())
            return false;
        post([reply, result] { reply.send(result); });
        return true;
    }
    bool isRegistered(const std::string &registration) const;
    template<class Result>
    bool fire(const std::string &registration, const Result &event)
    {
        Reply reply = registered(registration);
        if (!reply.isValid())
            return false;
        post([reply, event] { reply.send(event); });
        return true;
    }
    // Runs `task` on the backend thread after everything posted before.
    void post(std::function<void()> task);
    // Waits until the backend thread has run everything posted; false on
    // time-out. The caller names the bound: a wait on another thread has no
    // short default that holds on a loaded machine. Never call it from a
    // thread the backend may be waiting for.
    bool waitUntilIdle(int timeoutMs);
    std::thread::id threadId() const;

    // ---- scripting hooks -------------------------------------------------
    // Replaces the built-in handling of one function (after recording).
    void setHandler(const std::string &function, Handler handler);
    // Answers every later call of `function` with `result`.
    template<class Result>
    void autoAnswer(const std::string &function, const Result &result)
    {
        setHandler(function, [this, result](Call &call) {
            Reply reply = call.reply;
            post([reply, result] { reply.send(result); });
        });
    }
    // The synchronous result of every later call of `function` (a bool, int
    // or std::string as nim_api.h gives it).
    void setReturn(const std::string &function, std::any value);

    int clientLoginState() const;
    void setClientLoginState(int state);
    int roomLoginState(int64_t roomId) const;
    void setRoomLoginState(int64_t roomId, int state);

    // ---- login (test_backend_login.cpp) ---------------------------------
    // Answers every later login with this result; a result of 200 at step 3
    // marks the client logged in before the answer is sent.
    void scriptLogin(nim::NIMResCode code, nim::NIMLoginStep step = nim::kNIMLoginStepLogin);
    void clearLoginScript();
    // Answers the oldest unanswered login the same way.
    bool answerLogin(nim::NIMResCode code, nim::NIMLoginStep step = nim::kNIMLoginStepLogin);
    // An automatic relogin report; 200 at step 3 marks the client logged in.
    bool relogin(nim::NIMResCode code, nim::NIMLoginStep step = nim::kNIMLoginStepLogin);
    // The server logs the client out: state 2, then the kick-out report.
    bool kickOut(int clientType, int reason);
    bool kickOtherClient(const nim::KickOtherRes &result);
    bool multiSpot(const nim::MultiSpotLoginRes &notice);
    // The link drops: state 2, then the disconnect report.
    bool disconnect();

    // ---- chat room (test_backend_chatroom.cpp) --------------------------
    // Answers every later request-enter query with this code and token.
    void scriptRequestEnter(int errorCode, const std::string &token);
    // The synchronous result of later "nim_chatroom_enter" calls (default
    // true).
    void scriptEnterAccepted(bool accepted);
    // An enter report; step 5 with 200 marks the room entered first.
    bool enterStep(const nim_api::EnterResult &result);
    // An exit report; the room is marked left first.
    bool exitRoom(const nim_api::ExitResult &result);
    bool linkCondition(int64_t roomId, int condition);
    bool receiveRoomMessage(int64_t roomId, const nim_chatroom::ChatRoomMessage &message);
    bool roomNotification(int64_t roomId, const nim_chatroom::ChatRoomNotification &notification);
    bool roomSendAck(int64_t roomId, int errorCode, const nim_chatroom::ChatRoomMessage &message);
    // Answers every later upload with this code and address.
    void scriptUpload(nim::NIMResCode code, const std::string &url);

    // ---- private messages, friends, users, sessions (test_backend_talk.cpp)
    bool receiveMessage(const nim::IMMessage &message);
    bool receiveMessages(const std::list<nim::IMMessage> &messages);
    bool talkAck(const nim::SendMessageArc &ack);
    bool friendChange(const nim::FriendChangeEvent &event);
    bool systemMessage(const nim::SysMessage &message);
    bool sessionChange(const nim_api::SessionChangeResult &change);
    bool dataSyncComplete(int syncType, int status);
    // Answers every later name-card query by looking the accounts up here;
    // unknown accounts are left out of the answer.
    void scriptNameCards(const std::list<nim::UserNameCard> &cards);

private:
    TestBackend();
    ~TestBackend() override;
    TestBackend(const TestBackend &) = delete;
    TestBackend &operator=(const TestBackend &) = delete;

    Reply takePending(const std::string &function);
    Reply registered(const std::string &registration) const;
    void run();

    // Posts a login answer; a success marks the client logged in first.
    void sendLoginResult(const Reply &reply, const nim::LoginRes &res);
    void installLoginHandlers();
    void installChatRoomHandlers();
    void installTalkHandlers();

    mutable std::mutex m_mutex;
    std::vector<RecordedCall> m_calls;
    std::map<std::string, std::deque<Reply>> m_pending;
    std::map<std::string, Reply> m_registrations;
    std::map<std::string, Handler> m_builtInHandlers;
    std::map<std::string, Handler> m_handlers;
    std::map<std::string, std::any> m_returns;
    int m_clientLoginState = 2;
    std::map<int64_t, int> m_roomLoginStates;

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<std::function<void()>> m_queue;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace nim_backend
