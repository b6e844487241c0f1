#pragma once

#include <QUrl>

#include <functional>

// Opens a page of the school's main web host (over HTTPS) in the desktop's
// default browser.
void openSchoolWebPage(const QString &path);
// The school page address for a path such as "/user/register.html".
QUrl schoolWebPageUrl(const QString &path);
// Replaces the browser for tests; an empty function restores it.
void setWebPageOpenerForTesting(std::function<void(const QUrl &)> opener);
