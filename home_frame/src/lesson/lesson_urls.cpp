/*
 * Assembles https addresses from configured hosts, fixed paths and an encoded query. The pages on
 * the main host go through onMainHost, while the customer-service chat takes its own host from the
 * configuration.
 */
#include "lesson_urls.h"

#include <core_kit/client_config.h>

namespace lesson_urls {
namespace {

// The parts are joined without separators, so the path must start with a slash and a query that is
// not empty with a question mark.
QUrl onMainHost(const QString &path, const QString &query)
{
    return QUrl(QStringLiteral("https://") + ClientConfig::instance().webHost() + path + query);
}

// Encoding keeps reserved characters inside the value: "a+b&c" becomes "a%2Bb%26c". It supplies
// the question mark, so it must come before further parameters.
QString tokenQuery(const QString &token)
{
    return QStringLiteral("?token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

} // namespace

QUrl schoolPage(const QString &path)
{
    return onMainHost(path, QString());
}

QUrl profilePage(const QString &token)
{
    return onMainHost(QStringLiteral("/i/profile"), tokenQuery(token));
}

QUrl helpPage(const QString &token)
{
    return onMainHost(QStringLiteral("/help/student"), tokenQuery(token));
}

QUrl homePage(const QString &token)
{
    return onMainHost(QStringLiteral("/"), tokenQuery(token));
}

// Course 7, video 3 and class 9 give "/video/7?token=...&videoId=3&classId=9".
QUrl replayPage(const QString &token, int courseId, int videoId, int classId)
{
    return onMainHost(QStringLiteral("/video/%1").arg(courseId), tokenQuery(token) +
                                                                     QStringLiteral("&videoId=%1").arg(videoId) +
                                                                     QStringLiteral("&classId=%1").arg(classId));
}

QUrl customerServicePage()
{
    const ClientConfig &config = ClientConfig::instance();
    const QString account =
        QString::fromLatin1(QUrl::toPercentEncoding(config.value(QStringLiteral("home/serviceAccount"))));
    return QUrl(QStringLiteral("https://") + config.value(QStringLiteral("home/serviceChatHost")) +
                QStringLiteral("/msgrd?v=3&uin=") + account + QStringLiteral("&site=qq&menu=yes"));
}

} // namespace lesson_urls
