// The skin updater.

#include <lumo_shell/main_apapter.h>

// The adapter declares no slot of this area: its downloader is the class
// Cupdateskin (skin/cupdateskin.h), which the sign-in check creates as a child
// of the adapter.
