#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

// What the update document offers. A later document overwrites only the keys
// it holds.
struct UpdateOffer
{
    QString latestVersion; // "version"
    bool force = false;    // "isforce"
    QString updateFileUrl; // "updatefileurl": the update-info document for the updater
    QString downloadUrl;   // "downloadurl": the download page
    QString updateInfo;    // "updateinfo": the text shown with the offer
};

enum class AnswerKind { Object, NotAnObject, NotJson };

// Parses an answer body (up to its first zero byte) as JSON.
AnswerKind parseUpdateAnswer(const QByteArray &body, QJsonObject *document);

// Takes the document's keys into the offer. A key of the wrong type leaves its
// field alone; an address the policy refuses empties its field.
void applyUpdateDocument(const QJsonObject &document, bool allowPlainHttp, UpdateOffer &offer);

// https, or http when allowed, with a host.
bool isAcceptedAddress(const QUrl &url, bool allowPlainHttp);

// Whether `latest` is newer than `current`, comparing up to five dotted
// decimal sections; a missing or non-numeric section counts as 0.
bool isNewerVersion(const QString &current, const QString &latest);

// The version of the version file ("version=<text>" lines; the last non-empty
// one wins), else `fallback`. A file that cannot be read is created holding
// "version=".
QString readVersionFile(const QString &path, const QString &fallback);
