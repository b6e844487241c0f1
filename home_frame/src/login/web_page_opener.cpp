/*
 * Joins the configured web host and a path into an https address and passes it to a replacement
 * function if one is set, otherwise to the desktop's browser.
 */
#include "login/web_page_opener.h"

#include <core_kit/client_config.h>

#include <QDesktopServices>

namespace {

std::function<void(const QUrl &)> &opener()
{
    static std::function<void(const QUrl &)> replacement;
    return replacement;
}

} // namespace

QUrl schoolWebPageUrl(const QString &path)
{
    // Host and path are joined as they are, so the path must bring its leading slash.
    return QUrl(QStringLiteral("https://") + ClientConfig::instance().webHost() + path);
}

void openSchoolWebPage(const QString &path)
{
    const QUrl url = schoolWebPageUrl(path);
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
}

void setWebPageOpenerForTesting(std::function<void(const QUrl &)> replacement)
{
    opener() = std::move(replacement);
}
