/*
 * Stands in for the native library in tests: calls are recorded and answered from scripted values
 * and handlers, and callbacks are delivered from a thread of its own. A call enters through
 * invoke(), which picks a return value, then either runs a handler or keeps the call's Reply as a
 * registration or as a pending answer. Tests later fetch that Reply and post() a task that sends
 * it, and run() executes the tasks one at a time in queue order. m_mutex guards the recorded calls
 * and scripted state, while m_queueMutex guards the task queue and its flags, so queue work does
 * not block on scripting.
 */
#include "nim/test_backend.h"

#include <chrono>
#include <type_traits>

namespace nim_backend {

TestBackend &TestBackend::instance()
{
    static TestBackend backend;
    return backend;
}

TestBackend::TestBackend()
{
    // The installers write m_builtInHandlers without taking m_mutex, so they run before the thread
    // exists. They assign by name: where two installers set the same function, the later one wins.
    installLoginHandlers();
    installChatRoomHandlers();
    installTalkHandlers();
    m_thread = std::thread([this] { run(); });
}

TestBackend::~TestBackend()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Tasks still queued are dropped, not run; a task already running finishes before join()
        // returns.
        m_stopping = true;
        m_queue.clear();
    }
    m_queueChanged.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TestBackend::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueChanged.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
            // Set under the same lock as the pop. Otherwise waitUntilIdle() could see an empty
            // queue and no running task just before this one starts.
            m_running = true;
        }
        try {
            task();
        } catch (...) {
            // A callback that throws must not end the backend thread.
        }
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_running = false;
        }
        // The worker and the callers of waitUntilIdle() share this condition variable, hence
        // notify_all() and not notify_one().
        m_queueChanged.notify_all();
    }
}

void TestBackend::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_stopping)
            return;
        m_queue.push_back(std::move(task));
    }
    m_queueChanged.notify_all();
}

// Returns false if the timeout passes first, and true also when the backend is stopping. Called
// from inside a task it cannot succeed before shutdown, because m_running stays true until that
// task returns.
bool TestBackend::waitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    return m_queueChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return m_stopping || (m_queue.empty() && !m_running); });
}

std::thread::id TestBackend::threadId() const
{
    return m_thread.get_id();
}

namespace {

bool isRegistration(const std::string &function)
{
    return function.find("_reg_") != std::string::npos;
}

} // namespace

void TestBackend::invoke(Call &call)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before any handler runs, so calls() also shows calls that a handler answers.
        m_calls.push_back(RecordedCall{call.function, call.args});
        auto ret = m_returns.find(call.function);
        if (ret != m_returns.end())
            call.ret = ret->second;
        else if (call.retType && *call.retType == typeid(bool))
            call.ret = true; // the request was taken
        // A handler from setHandler() hides the built-in one of the same name.
        auto custom = m_handlers.find(call.function);
        if (custom != m_handlers.end()) {
            handler = custom->second;
        } else {
            auto builtIn = m_builtInHandlers.find(call.function);
            if (builtIn != m_builtInHandlers.end())
                handler = builtIn->second;
        }
    }
    // Runs on a copy and without m_mutex, because handlers call methods that lock this
    // non-recursive mutex. A handler takes over the whole call: its reply is stored neither as a
    // registration nor as pending.
    if (handler) {
        handler(call);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (isRegistration(call.function)) {
        // A registration replaces the previous one; an empty callback
        // unregisters.
        if (call.reply.isValid())
            m_registrations[call.function] = call.reply;
        else
            m_registrations.erase(call.function);
        return;
    }
    if (call.reply.isValid())
        m_pending[call.function].push_back(call.reply);
}

std::vector<TestBackend::RecordedCall> TestBackend::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<std::string> TestBackend::callNames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const RecordedCall &call : m_calls)
        names.push_back(call.function);
    return names;
}

int TestBackend::callCount(const std::string &function) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const RecordedCall &call : m_calls)
        count += call.function == function ? 1 : 0;
    return count;
}

void TestBackend::clearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

void TestBackend::reset()
{
    // Declared outside the locked block so that they outlive the lock. Built-in handlers and tasks
    // already queued are left alone, so a test that needs quiet should also wait for idle.
    std::map<std::string, std::deque<Reply>> pending;
    std::map<std::string, Reply> registrations;
    std::map<std::string, Handler> handlers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
        pending.swap(m_pending);
        registrations.swap(m_registrations);
        handlers.swap(m_handlers);
        m_returns.clear();
        m_clientLoginState = 2;
        m_roomLoginStates.clear();
    }
    // The replies (and the callers' user data) go here, outside the lock.
}

int TestBackend::pendingCount(const std::string &function) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_pending.find(function);
    return it == m_pending.end() ? 0 : static_cast<int>(it->second.size());
}

// Hands out replies oldest first and removes them, so each stored reply is taken once. With
// nothing pending the result is an invalid Reply, which callers check with isValid().
Reply TestBackend::takePending(const std::string &function)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_pending.find(function);
    if (it == m_pending.end() || it->second.empty())
        return Reply();
    Reply reply = it->second.front();
    it->second.pop_front();
    return reply;
}

bool TestBackend::isRegistered(const std::string &registration) const
{
    return registered(registration).isValid();
}

// Returns a copy and keeps the registration, so the same callback can be fired repeatedly.
Reply TestBackend::registered(const std::string &registration) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_registrations.find(registration);
    return it == m_registrations.end() ? Reply() : it->second;
}

void TestBackend::setHandler(const std::string &function, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (handler)
        m_handlers[function] = std::move(handler);
    else
        m_handlers.erase(function);
}

void TestBackend::setReturn(const std::string &function, std::any value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_returns[function] = std::move(value);
}

int TestBackend::clientLoginState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clientLoginState;
}

void TestBackend::setClientLoginState(int state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clientLoginState = state;
}

int TestBackend::roomLoginState(int64_t roomId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_roomLoginStates.find(roomId);
    // A room without an entry counts as logged out, the same value that exiting sets.
    return it == m_roomLoginStates.end() ? 2 : it->second;
}

void TestBackend::setRoomLoginState(int64_t roomId, int state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_roomLoginStates[roomId] = state;
}

} // namespace nim_backend
