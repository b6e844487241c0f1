#pragma once

// Small pure pieces of the sign-in that need no adapter: the WeChat link's
// scope parameter and the masking of secrets in log lines.

#include <QString>

#include <string>

namespace sign_in {

// Moves every "&scope=snsapi_login" of the WeChat authorisation link to one
// place in front of the link's last remaining "&"; with no "&" left the
// parameter is dropped. A link without it is returned unchanged.
QString wechatLinkWithScopeLast(const QString &link);

// What a log line shows of a token, code, signature or password.
std::string maskedSecret(const std::string &secret);

} // namespace sign_in
