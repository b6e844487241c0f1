// A client library that exports only "nim_client_init" and
// "nim_client_get_login_state", for the loader tests.

#include <nim/nim_api.h>

// Both calls hand their result back through ret, which must point to the type written here, a bool
// or an int, and then release ud before they return; the callback is never called.
extern "C" __attribute__((visibility("default"))) void nim_client_init(const void *, void *ret, NimCallback, void *ud,
                                                                       NimRelease release)
{
    *static_cast<bool *>(ret) = true;
    if (release)
        release(ud);
}

extern "C" __attribute__((visibility("default"))) void nim_client_get_login_state(const void *, void *ret, NimCallback,
                                                                                  void *ud, NimRelease release)
{
    *static_cast<int *>(ret) = 1;
    if (release)
        release(ud);
}
