#pragma once

// Runs the body of an SDK callback so that no exception crosses into the
// SDK's thread loop: anything thrown is logged and dropped.

#include <journal_core/journal_core.h>

#include <exception>

namespace nim_lumoraedu {

template<class Body>
void guardCallback(const char *name, Body &&body) noexcept
{
    try {
        body();
    } catch (const std::exception &error) {
        JLOG_DEBUG("{}: exception dropped: {}", name, error.what());
    } catch (...) {
        JLOG_DEBUG("{}: unknown exception dropped", name);
    }
}

} // namespace nim_lumoraedu
