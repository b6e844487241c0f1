/*
 * Turns the update-info text into the files to fetch and the newest version on offer. The text is
 * parsed first, then readUpdateDocument walks the versions and their files, checking the shape as
 * it goes, and uses isNewerVersion both to skip versions and to choose between entries for the
 * same file. Results gather in local variables and are copied to the returned document only at the
 * end, so a refused document carries a problem, the installed version and no files.
 */
#include "update_document.h"

#include <json/json.h>

#include <memory>

bool isNewerVersion(const QString &a, const QString &b)
{
    QString left = a;
    QString right = b;
    bool bothHadDot = true;
    // Parts compare as numbers, so "4.10" is newer than "4.9" (10 > 9). The loop ends once either
    // text has no dot left: "1.2.3" against "1.2" stops after 2 = 2, and neither is newer than the
    // other.
    while (bothHadDot) {
        const int leftDot = left.indexOf(QLatin1Char('.'));
        const int rightDot = right.indexOf(QLatin1Char('.'));
        // toInt gives 0 when the whole part is not a number or does not fit an int, so "2b" counts
        // as 0, not 2.
        const int leftNumber = (leftDot < 0 ? left : left.left(leftDot)).toInt(nullptr, 10);
        const int rightNumber = (rightDot < 0 ? right : right.left(rightDot)).toInt(nullptr, 10);
        left = leftDot < 0 ? QString() : left.mid(leftDot + 1);
        right = rightDot < 0 ? QString() : right.mid(rightDot + 1);
        if (leftNumber > rightNumber)
            return true;
        if (leftNumber < rightNumber)
            return false;
        bothHadDot = leftDot >= 0 && rightDot >= 0;
    }
    return false;
}

namespace {

// Needs a JSON object, as callers check first. A missing key reads as null here and fails the
// string test, leaving `out` untouched.
bool stringMember(const Json::Value &object, const char *key, QString *out)
{
    const Json::Value &value = object[key];
    if (!value.isString())
        return false;
    *out = QString::fromStdString(value.asString());
    return true;
}

// JsonCpp throws on some inputs (nesting deeper than its stack limit); such a
// document counts as one that does not parse.
bool parseDocument(const QByteArray &text, Json::Value &root)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.constData(), text.constData() + text.size(), &root, &errors);
    } catch (const Json::Exception &) {
        return false;
    }
}

} // namespace

UpdateDocument readUpdateDocument(const QByteArray &text, const QString &localVersion)
{
    UpdateDocument document;
    document.newVersion = localVersion;

    Json::Value root;
    if (!parseDocument(text, root)) {
        document.problem = QStringLiteral("not JSON");
        return document;
    }
    if (!root.isObject() || !root["info"].isArray()) {
        document.problem = QStringLiteral("no \"info\" array");
        return document;
    }
    QMap<QString, UpdateFileInfo> files;
    QString newVersion = localVersion;
    for (const Json::Value &element : root["info"]) {
        QString version;
        // The object test must come first: looking up a key in a number or a string is an error in
        // JsonCpp, and parseDocument's try block no longer covers it here.
        if (!element.isObject() || !stringMember(element, "version", &version) || !element["updatefile"].isArray()) {
            document.problem = QStringLiteral("an \"info\" element without \"version\" or \"updatefile\"");
            return document;
        }
        const bool newer = isNewerVersion(version, localVersion);
        if (newer && isNewerVersion(version, newVersion))
            newVersion = version;
        for (const Json::Value &file : element["updatefile"]) {
            QString name;
            UpdateFileInfo info;
            info.version = version;
            if (!file.isObject() || !stringMember(file, "filename", &name) || !stringMember(file, "url", &info.url) ||
                !stringMember(file, "md5", &info.md5)) {
                document.problem = QStringLiteral("an \"updatefile\" element without \"filename\", \"url\" or \"md5\"");
                return document;
            }
            // Skipped only after the shape check, so a malformed entry refuses the document even
            // under an old version.
            if (!newer)
                continue;
            // Strictly newer replaces, a tie keeps the stored entry: for one file listed under
            // 4.2, 4.3 and 4.3.1 in that order, 4.3 replaces 4.2 and then stays, since 4.3.1 ties
            // with it.
            const auto stored = files.constFind(name);
            if (stored == files.constEnd() || isNewerVersion(version, stored->version))
                files.insert(name, info);
        }
    }
    document.files = files;
    document.newVersion = newVersion;
    return document;
}
