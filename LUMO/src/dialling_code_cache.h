#pragma once

// The dialling-code cache "interCode.json": a JSON array of one-member
// objects, region name to dialling code as an integer, written in the JSON
// library's styled layout in the map's order.

#include <QMap>
#include <QString>

namespace dialling_code_cache {

// Region name to code text; empty when the file is absent, unreadable, not
// JSON or not an array. A failure inside the JSON library is logged and ends
// reading with what was read so far.
QMap<QString, QString> read(const QString &path);

// Replaces the file with the map (codes as integers: "+86" becomes 86, a text
// that is not a whole decimal number 0).
void write(const QString &path, const QMap<QString, QString> &codes);

} // namespace dialling_code_cache
