#pragma once

#include <QString>
#include <QUrl>

// The school's web pages that the lesson window opens in the browser. The
// hosts and the service account come from the deployment configuration; the
// token is percent-encoded into the query.
namespace lesson_urls {

QUrl profilePage(const QString &token);
QUrl helpPage(const QString &token);
QUrl homePage(const QString &token);
// The replay page of a course: the video id comes before the class id.
QUrl replayPage(const QString &token, int courseId, int videoId, int classId);
// The customer-service chat; it carries no token.
QUrl customerServicePage();

} // namespace lesson_urls
