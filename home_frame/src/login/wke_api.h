#pragma once

#include <wke/wke.h>

#include <QString>

// The web engine's entry points, bound by name from "libwke.so" in the
// program folder. The library stays loaded once bound.
struct WkeApi
{
    decltype(&wkeInitializeEx) initializeEx = nullptr;
    decltype(&wkeCreateWebWindow) createWebWindow = nullptr;
    decltype(&wkeDestroyWebWindow) destroyWebWindow = nullptr;
    decltype(&wkeOnLoadUrlBegin) onLoadUrlBegin = nullptr;
    decltype(&wkeSetCookieEnabled) setCookieEnabled = nullptr;
    decltype(&wkePerformCookieCommand) performCookieCommand = nullptr;
    decltype(&wkeLoadURL) loadURL = nullptr;
    decltype(&wkeShowWindow) showWindow = nullptr;
    decltype(&wkeVisitAllCookie) visitAllCookie = nullptr;

    static QString libraryPath();
    // Loads the library and binds every entry point. On failure `missing`
    // names the library (when it cannot be loaded) or the first entry point
    // that is not there, and no entry point is usable.
    bool bind(QString *missing);
    bool isBound() const { return visitAllCookie != nullptr; }
};
