#pragma once

// What the program does before and while its event loop starts.

#include <lumo_shell/lumo_shell_export.h>

#include <QString>

class ProcessLauncher;
class QApplication;

namespace start_up {

// 1 when the program starts; cleared only on Windows versions up to Vista,
// which this system never runs on, so the saved devices are always chosen.
LUMO_SHELL_EXPORT int deviceChoiceFlag();

// Bounds glibc's malloc to two arenas, unless MALLOC_ARENA_MAX says
// otherwise. Each class entry starts new media threads; by default each of
// them may get an arena of its own (up to eight per core), and every arena
// keeps the memory its thread freed, scattered between live blocks where
// malloc_trim cannot give it back. Called first thing in main, before any
// thread starts.
LUMO_SHELL_EXPORT void limitMallocArenas();

// Moves a downloaded "SelfPatch.tmp" over "SelfPatch" in the program folder
// when both exist; otherwise nothing changes.
LUMO_SHELL_EXPORT void swapUpdaterExecutable();

// Starts the optional side program from the program folder, by absolute path
// and without arguments, when that file exists.
LUMO_SHELL_EXPORT void startSideProgram(ProcessLauncher &launcher);

// Closing the last window does not end the client; only the adapter's quit
// does. There is no old-Windows font step on this system.
LUMO_SHELL_EXPORT void setAppState(QApplication &app);

// Makes sure "resources/msyh.ttf" exists in the program folder, unpacking
// every entry of "resources/msyh.zip" beside it when the font is missing.
// Returns the font's path, or an empty text when a folder cannot be made.
// Kept for old Windows versions; nothing calls it on this system.
LUMO_SHELL_EXPORT QString isXPExistYahei();

} // namespace start_up
