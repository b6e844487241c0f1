/*
 * Looks up the web engine's functions by name and stores them as pointers, all or none. A table
 * left half filled would pass for bound, since isBound tests a single pointer.
 */
#include "login/wke_api.h"

#include <core_kit/program_folder.h>

#include <QLibrary>

QString WkeApi::libraryPath()
{
    return ProgramFolder::filePath(QStringLiteral("libwke.so"));
}

namespace {

template<typename Function>
bool bindOne(QLibrary &library, const char *name, Function &target, QString *missing)
{
    target = reinterpret_cast<Function>(library.resolve(name));
    // Keeps the first missing name only; later misses find the text already filled.
    if (!target && missing && missing->isEmpty())
        *missing = QLatin1String(name);
    return target != nullptr;
}

} // namespace

bool WkeApi::bind(QString *missing)
{
    *this = WkeApi();
    QString absent;
    // Destroying a QLibrary does not unload the library, so the pointers outlive this local.
    QLibrary library(libraryPath());
    if (!library.load()) {
        if (missing)
            *missing = QStringLiteral("libwke.so");
        return false;
    }
    bool complete = true;
    complete &= bindOne(library, "wkeInitializeEx", initializeEx, &absent);
    complete &= bindOne(library, "wkeCreateWebWindow", createWebWindow, &absent);
    complete &= bindOne(library, "wkeDestroyWebWindow", destroyWebWindow, &absent);
    complete &= bindOne(library, "wkeOnLoadUrlBegin", onLoadUrlBegin, &absent);
    complete &= bindOne(library, "wkeSetCookieEnabled", setCookieEnabled, &absent);
    complete &= bindOne(library, "wkePerformCookieCommand", performCookieCommand, &absent);
    complete &= bindOne(library, "wkeLoadURL", loadURL, &absent);
    complete &= bindOne(library, "wkeShowWindow", showWindow, &absent);
    complete &= bindOne(library, "wkeVisitAllCookie", visitAllCookie, &absent);
    // visitAllCookie may have been found although another name was not, so the table is cleared
    // before returning.
    if (!complete) {
        *this = WkeApi();
        if (missing)
            *missing = absent;
        return false;
    }
    return true;
}
