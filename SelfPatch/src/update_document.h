#pragma once

#include <QMap>
#include <QString>

// One file of the update-info document, as the newest version lists it.
struct UpdateFileInfo
{
    QString url;
    QString md5;
    QString version;
};

// True when version a is newer than version b. Dotted numbers are compared
// one by one while both texts still have a next part, so "1.2.3" is not newer
// than "1.2"; a part that is not a number counts 0.
bool isNewerVersion(const QString &a, const QString &b);

struct UpdateDocument
{
    QMap<QString, UpdateFileInfo> files; // file name to the entry of its newest version
    QString newVersion;                  // the newest version found, else the installed one
    QString problem;                     // why the document was refused; empty when it was read
};

// Reads {"info": [{"version", "updatefile": [{"filename", "url", "md5"}]}]}
// (comments allowed). Versions not newer than `localVersion` are skipped; for
// every file the newest version wins, and of equal versions the first read.
// A document that does not parse, or has another shape, is refused.
UpdateDocument readUpdateDocument(const QByteArray &text, const QString &localVersion);
