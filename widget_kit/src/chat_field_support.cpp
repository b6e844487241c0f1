#include "chat_field_support.h"

#include <widget_kit/auto_resize.h>

#include <QDesktopServices>
#include <QUrl>

namespace chat_field_support {

int fontPixelSize()
{
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    return int(14 * qMax(scale, 1.0f));
}

bool openLink(const QUrl &url)
{
    QUrl target = url;
    if (target.scheme().isEmpty())
        target = QUrl(QStringLiteral("http://") + url.toDisplayString(), QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp")))
        return false;
    return QDesktopServices::openUrl(target);
}

} // namespace chat_field_support
