#pragma once

#include <QString>
#include <QUrl>

// The school's web pages that the home window opens in the desktop's browser
// (with QDesktopServices, which tests replace with a URL handler). The hosts
// and the service account come from the deployment configuration; the token
// is percent-encoded into the query.
namespace lesson_urls {

// A page of the main web host that needs no token, such as
// "/user/register.html".
QUrl schoolPage(const QString &path);

QUrl profilePage(const QString &token);
QUrl helpPage(const QString &token);
QUrl homePage(const QString &token);
// The replay page of a course: the video id comes before the class id.
QUrl replayPage(const QString &token, int courseId, int videoId, int classId);
// The customer-service chat; it carries no token.
QUrl customerServicePage();

} // namespace lesson_urls
