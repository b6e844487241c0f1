/*
 * Turns an answer body into an UpdateOffer and holds the rules for addresses and versions.
 * parseUpdateAnswer yields the JSON object, and applyUpdateDocument merges it key by key into the
 * caller's offer, passing both addresses through isAcceptedAddress. The functions keep no update
 * data between calls, so locking the offer is the caller's job.
 */
#include "update_document.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace {

// An absent key reads as undefined and leaves the field alone; an empty string is still a string
// and empties it.
void takeString(const QJsonObject &document, const char *key, QString &field)
{
    const QJsonValue value = document.value(QLatin1String(key));
    if (value.isString())
        field = value.toString();
}

void takeAddress(const QJsonObject &document, const char *key, bool allowPlainHttp, QString &field)
{
    const QJsonValue value = document.value(QLatin1String(key));
    if (!value.isString())
        return;
    const QString address = value.toString();
    if (isAcceptedAddress(QUrl(address), allowPlainHttp)) {
        field = address;
        return;
    }
    qWarning() << "update check: refused the address of" << key << "(scheme" << QUrl(address).scheme() << ")";
    // Emptied rather than kept, so an earlier document's address is not offered together with this
    // one's version.
    field.clear();
}

} // namespace

AnswerKind parseUpdateAnswer(const QByteArray &body, QJsonObject *document)
{
    const int zero = body.indexOf('\0');
    QJsonParseError error;
    // A body without a zero byte is parsed whole.
    const QJsonDocument json = QJsonDocument::fromJson(zero < 0 ? body : body.left(zero), &error);
    if (error.error != QJsonParseError::NoError)
        return AnswerKind::NotJson;
    if (!json.isObject())
        return AnswerKind::NotAnObject;
    *document = json.object();
    return AnswerKind::Object;
}

void applyUpdateDocument(const QJsonObject &document, bool allowPlainHttp, UpdateOffer &offer)
{
    takeString(document, "version", offer.latestVersion);
    const QJsonValue force = document.value(QLatin1String("isforce"));
    if (!force.isUndefined()) {
        // A present value that is not a number, such as true or "1", counts as 0 and turns force
        // off; a number like 2 changes nothing.
        const double number = force.isDouble() ? force.toDouble() : 0.0;
        if (number == 0.0)
            offer.force = false;
        else if (number == 1.0)
            offer.force = true;
    }
    takeAddress(document, "updatefileurl", allowPlainHttp, offer.updateFileUrl);
    takeAddress(document, "downloadurl", allowPlainHttp, offer.downloadUrl);
    takeString(document, "updateinfo", offer.updateInfo);
}

bool isAcceptedAddress(const QUrl &url, bool allowPlainHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (allowPlainHttp && scheme == QLatin1String("http"));
}

bool isNewerVersion(const QString &current, const QString &latest)
{
    static const QRegularExpression dot(QStringLiteral("[.]"));
    const QStringList currentSections = current.split(dot);
    const QStringList latestSections = latest.split(dot);
    const auto section = [](const QStringList &sections, int index) {
        bool ok = false;
        const qlonglong number = sections.value(index).trimmed().toLongLong(&ok, 10);
        return ok ? number : 0;
    };
    // The first differing section decides, as numbers: from 4.0.9 to 4.0.10 it compares 9 with 10
    // and finds the latter newer, which a text comparison would not. "4.0" equals "4.0.0", and a
    // sixth section is never looked at.
    for (int i = 0; i < 5; ++i) {
        const qlonglong currentNumber = section(currentSections, i);
        const qlonglong latestNumber = section(latestSections, i);
        if (currentNumber != latestNumber)
            return latestNumber > currentNumber;
    }
    return false;
}

QString readVersionFile(const QString &path, const QString &fallback)
{
    QString version = fallback;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            file.write("version=");
        return version;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString line;
    while (stream.readLineInto(&line)) {
        if (!line.contains(QLatin1String("version")))
            continue;
        // A line without "=" names no version.
        const QString value = line.section(QLatin1Char('='), 1, 1);
        // Only the text between the first and second "=" counts: "version=4.0.2=x" yields 4.0.2,
        // and spaces around it are kept.
        if (!value.isEmpty())
            version = value;
    }
    return version;
}
