// The skin updater.

#include <lumo_shell/main_apapter.h>

// The adapter declares no slot of this area: its downloader is a class of its
// own, which the skin issue adds beside this file.
