/*
 * Holds the one video backend of the process and makes it on first use. GetILive() reads the
 * configured name, has the matching backend built and keeps it in a slot; replaceBackend() swaps
 * another one in. Both reach the slot under the same mutex.
 */
#include "ilive/ilive_sdk.h"

#include "ilive/gst_backend.h"
#include "ilive/test_backend.h"

#include <core_kit/client_config.h>
#include <journal_core/journal_core.h>

#include <mutex>

namespace ilive {

Backend::~Backend() = default;

namespace {

// Function-local statics, here and in the slot, are built at first use, so a call during static
// initialisation finds them ready.
std::mutex &backendMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<Backend> &backendSlot()
{
    static std::unique_ptr<Backend> slot;
    return slot;
}

std::unique_ptr<Backend> makeBackend(const std::string &name)
{
    if (name == "test")
        return std::make_unique<TestBackend>();
    if (name == "gstreamer")
        return std::make_unique<GstBackend>();
    return nullptr;
}

} // namespace

std::vector<std::string> backendNames()
{
    return {"test", "gstreamer"};
}

Backend *GetILive()
{
    std::lock_guard<std::mutex> lock(backendMutex());
    std::unique_ptr<Backend> &slot = backendSlot();
    // An unknown name leaves the slot empty: null is returned, and the next call reads the setting
    // again.
    if (!slot) {
        const std::string name =
            ClientConfig::instance().value(QStringLiteral("video/backend")).trimmed().toStdString();
        slot = makeBackend(name);
        if (!slot)
            JLOG_ERROR("ilive: unknown video backend \"{}\" in video/backend", name);
        else
            JLOG_INFO("ilive: video backend \"{}\"", name);
    }
    return slot.get();
}

void replaceBackend(std::unique_ptr<Backend> backend)
{
    std::unique_ptr<Backend> previous;
    {
        std::lock_guard<std::mutex> lock(backendMutex());
        // Pointers that GetILive() gave out earlier end with the previous backend.
        previous = std::move(backendSlot());
        backendSlot() = std::move(backend);
    }
    // Destroyed outside the lock: its worker may be asking GetILive().
}

} // namespace ilive
