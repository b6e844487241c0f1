#pragma once

// The custom message that carries an on-mic event in the class's chat room.

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <string>

// The custom message of an on-mic event (`type`, e.g. "agreeRaiseHand")
// naming `accid`.
inline std::string onMicAttachment(const char *type, const std::string &accid)
{
    const QJsonObject event{{QStringLiteral("msgType"), QLatin1String(type)},
                            {QStringLiteral("accid"), QString::fromStdString(accid)},
                            {QStringLiteral("nickname"), QStringLiteral("小林")},
                            {QStringLiteral("headIcon"), QString()}};
    return QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString();
}
