/*
 * Loads and stores the map from region name to dialling code as a small JSON file. Both directions
 * go through a JSON tree in memory: reading parses the whole file and then picks the pairs out,
 * writing builds the whole array before it touches the file. Exceptions derived from
 * std::exception are caught and logged here, so callers see only a shorter map or an unwritten
 * file.
 */
#include "dialling_code_cache.h"

#include <journal_core/journal_core.h>

#include <json/json.h>

#include <QFile>

#include <exception>
#include <string>

namespace {

void logFailure(const std::exception &error)
{
    JLOG_CRITICAL("*****异常崩溃,需解决:{}*****", error.what());
}

// Accepts a code stored as text or as a number and gives plain digits for both: "+86" and 86 both
// become "86". Text that is no number becomes "0"; a value such as an array makes asInt() throw,
// which read() catches.
QString codeText(const Json::Value &value)
{
    if (value.isString())
        return QString::number(QString::fromStdString(value.asString()).toInt());
    return QString::number(value.asInt());
}

} // namespace

namespace dialling_code_cache {

QMap<QString, QString> read(const QString &path)
{
    QMap<QString, QString> codes;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return codes;
    QByteArray bytes = file.readAll();
    file.close();
    // Only the bytes before the first zero byte are parsed; indexOf() gives -1 when there is none,
    // and the content stays whole.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);

    // The map is declared outside the try block, so pairs read before an exception are still
    // returned.
    try {
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::string errors;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &root, &errors) || !root.isArray())
            return codes;
        for (const Json::Value &element : root) {
            if (!element.isObject() || element.empty())
                continue; // null or memberless: nothing to learn from it
            // Member names come sorted, so of an object with several members only the
            // alphabetically first is used.
            const std::string name = element.getMemberNames().front();
            // A region that appears twice keeps its later code.
            codes.insert(QString::fromStdString(name), codeText(element[name]));
        }
    } catch (const std::exception &error) {
        logFailure(error);
    }
    return codes;
}

void write(const QString &path, const QMap<QString, QString> &codes)
{
    try {
        // Made an array from the start, so an empty map is written as an empty array, which read()
        // accepts, and not as null.
        Json::Value root(Json::arrayValue);
        for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
            Json::Value element(Json::objectValue);
            element[it.key().toStdString()] = it.value().toInt();
            root.append(element);
        }
        // The old file goes only after the array is complete; an exception while building it
        // leaves the old cache in place.
        QFile::remove(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Json::StyledWriter writer; // the layout the cache has always had
#pragma GCC diagnostic pop
        const std::string text = writer.write(root);
        file.write(text.data(), qint64(text.size()));
    } catch (const std::exception &error) {
        logFailure(error);
    }
}

} // namespace dialling_code_cache
