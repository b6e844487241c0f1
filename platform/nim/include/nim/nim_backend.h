#pragma once

// The backend interface behind the C functions of nim_api.h.
//
// Every C function of both libraries becomes one `Call`: the function's name,
// a copy of its typed argument record, the caller's reply channel and a slot
// for the synchronous result. The active backend handles it in `invoke`, on
// the caller's thread, and must return at once: answers go through
// `Call::reply` later, from a thread of the backend, never from inside
// `invoke`.
//
// Backends are chosen by name at the client initialisation ("nim_client_init",
// from `nim::SDKConfig::backend_`, which the bridge fills from the
// configuration key "im/backend"). "test" is the scriptable in-process test
// backend (test_backend.h). A real backend registers its factory under its
// own name with `registerBackend` and handles, at least, the calls the IM
// bridge makes:
//   - login: nim_client_init, nim_client_login, nim_client_logout,
//     nim_client_get_login_state and the five client registrations;
//   - chat room: nim_chatroom_init, the six chat-room registrations,
//     nim_plugin_chatroom_request_enter_async (answers the enter token),
//     nim_chatroom_enter, nim_chatroom_exit, nim_chatroom_get_login_state,
//     nim_chatroom_get_members_online_async, nim_chatroom_send_msg
//     (acknowledged through the send-ack registration),
//     nim_chatroom_set_member_attribute_async,
//     nim_chatroom_update_room_info_async, nim_nos_upload, and notifications
//     through nim_chatroom_reg_receive_notification_cb;
//   - private messages, friends, name cards, sessions and system messages:
//     the talk, msglog, friend, user, session and sysmsg functions.
// A call a backend does not handle keeps the caller's "nothing happened"
// result and is never answered.

#include <nim/nim_api.h>
#include <nim/nim_backend_export.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace nim_backend {

// The caller's callback with its user data. Copies share one channel; the
// user data is released when the last copy goes.
class NIM_BACKEND_EXPORT Reply
{
public:
    Reply() = default;
    Reply(NimCallback cb, void *userData, NimRelease release);

    bool isValid() const { return static_cast<bool>(m_target); }

    // Calls the caller's callback with `result` (the function's result
    // record, see nim_api.h). Call from a backend thread only.
    template<class Result>
    void send(const Result &result) const
    {
        if (m_target && m_target->cb)
            m_target->cb(&result, m_target->userData);
    }

private:
    struct Target
    {
        NimCallback cb = nullptr;
        void *userData = nullptr;
        NimRelease release = nullptr;
        ~Target();
    };
    std::shared_ptr<Target> m_target;
};

struct Call
{
    std::string function; // the C function's name, e.g. "nim_client_login"
    std::any args;        // the nim_api argument record of that function
    Reply reply;
    std::any ret; // set by the backend when the function has a result
    // The type of that result (typeid(nim_api::NoReturn) when it has none).
    const std::type_info *retType = nullptr;

    template<class Args>
    const Args &argsAs() const
    {
        return *std::any_cast<Args>(&args);
    }
};

class NIM_BACKEND_EXPORT Backend
{
public:
    virtual ~Backend();
    virtual void invoke(Call &call) = 0;
};

using BackendFactory = std::function<Backend *()>;

// Makes a backend available under `name`; the factory runs at most once, the
// backend then lives until the process ends.
NIM_BACKEND_EXPORT void registerBackend(const std::string &name, BackendFactory factory);
// Selects the backend by name; an unknown name selects "test". Returns the
// name selected.
NIM_BACKEND_EXPORT std::string selectBackend(const std::string &name);
// The selected backend ("test" until something else is selected).
NIM_BACKEND_EXPORT Backend &activeBackend();

// Used by the C functions: wraps the arguments into a Call, hands it to the
// active backend and copies the synchronous result back.
template<class Args, class Ret>
void dispatch(const char *function, const void *args, void *ret, NimCallback cb, void *userData, NimRelease release)
{
    Call call;
    call.function = function;
    call.args = *static_cast<const Args *>(args);
    call.reply = Reply(cb, userData, release);
    call.retType = &typeid(Ret);
    if constexpr (std::is_same_v<Args, nim_api::ClientInitArgs>)
        selectBackend(static_cast<const Args *>(args)->config.backend_);
    activeBackend().invoke(call);
    if constexpr (!std::is_same_v<Ret, nim_api::NoReturn>) {
        if (ret && call.ret.has_value()) {
            if (const Ret *value = std::any_cast<Ret>(&call.ret))
                *static_cast<Ret *>(ret) = *value;
        }
    }
}

} // namespace nim_backend
