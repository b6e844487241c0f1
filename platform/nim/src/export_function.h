#pragma once

// Defines one exported C function of an SDK library: it hands its call to
// the active backend.

#include "nim/nim_backend.h"

#define NIM_EXPORT_FUNCTION(name, Args, Result, Ret)                                                                   \
    extern "C" __attribute__((visibility("default"))) void name(const void *args, void *ret, NimCallback cb,           \
                                                                void *userData, NimRelease release)                    \
    {                                                                                                                  \
        using namespace nim_api;                                                                                       \
        nim_backend::dispatch<Args, Ret>(#name, args, ret, cb, userData, release);                                     \
    }
