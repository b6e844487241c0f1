#include "sign_in_texts.h"

namespace sign_in {

QString wechatLinkWithScopeLast(const QString &link)
{
    const QString scope = QStringLiteral("&scope=snsapi_login");
    if (!link.contains(scope, Qt::CaseSensitive))
        return link;
    QString rest = link;
    rest.remove(scope, Qt::CaseSensitive);
    const int lastAmpersand = rest.lastIndexOf(QLatin1Char('&'));
    if (lastAmpersand >= 0)
        rest.insert(lastAmpersand, scope);
    return rest;
}

std::string maskedSecret(const std::string &secret)
{
    // Tells an empty value from a present one, and nothing more.
    return secret.empty() ? std::string() : std::string("***");
}

} // namespace sign_in
