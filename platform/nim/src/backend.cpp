/*
 * Keeps the process-wide table of backends and decides which one is active. A backend is built the
 * first time its name is selected, then reused; the built-in names test and xmpp are matched
 * before the registered factories. One mutex guards the table, and a failed or absent choice falls
 * back to the test backend.
 */
#include "nim/nim_backend.h"
#include "nim/test_backend.h"
#include "nim/xmpp_backend.h"

#include <map>
#include <mutex>

namespace nim_backend {

Reply::Reply(NimCallback cb, void *userData, NimRelease release)
{
    // With neither callback nor release, m_target stays null. Otherwise release runs when the last
    // owner drops the target, not right after the callback.
    if (cb || release) {
        m_target = std::make_shared<Target>();
        m_target->cb = cb;
        m_target->userData = userData;
        m_target->release = release;
    }
}

Reply::Target::~Target()
{
    if (release)
        release(userData);
}

Backend::~Backend() = default;

namespace {

struct Registry
{
    std::mutex mutex;
    std::map<std::string, BackendFactory> factories;
    std::map<std::string, Backend *> instances;
    Backend *active = nullptr;
};

Registry &registry()
{
    static Registry *instance = new Registry; // outlives every backend thread
    return *instance;
}

// The caller must hold reg.mutex. It stays held while a factory runs, so a factory must not call
// registerBackend(), selectBackend() or activeBackend(), which would lock it again.
Backend *instanceLocked(Registry &reg, const std::string &name)
{
    auto found = reg.instances.find(name);
    if (found != reg.instances.end())
        return found->second;
    Backend *backend = nullptr;
    if (name == "test") {
        backend = &TestBackend::instance();
    } else if (name == "xmpp") {
        // Lives until the process ends, like the test backend.
        backend = new XmppBackend(XmppSettings::fromClientConfig());
    } else {
        auto factory = reg.factories.find(name);
        if (factory == reg.factories.end())
            return nullptr;
        backend = factory->second();
    }
    reg.instances[name] = backend;
    return backend;
}

} // namespace

void registerBackend(const std::string &name, BackendFactory factory)
{
    Registry &reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.factories[name] = std::move(factory);
}

std::string selectBackend(const std::string &name)
{
    Registry &reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    Backend *backend = instanceLocked(reg, name);
    std::string selected = name;
    // With no factory named "foo", selectBackend("foo") returns "test", which tells the caller
    // about the fallback.
    if (!backend) {
        backend = instanceLocked(reg, "test");
        selected = "test";
    }
    reg.active = backend;
    return selected;
}

Backend &activeBackend()
{
    Registry &reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    if (!reg.active)
        reg.active = instanceLocked(reg, "test");
    return *reg.active;
}

} // namespace nim_backend
