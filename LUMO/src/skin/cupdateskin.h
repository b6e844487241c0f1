#pragma once

// The skin downloader: keeps the program's skin files (style sheets and
// pictures below the program folder) in step with the skin index published
// beside the update document. It fetches the index once, walks its entries in
// ascending file-name order and downloads, one at a time, each file whose
// MD5 digest differs from the index. A download lands in a temporary file
// that replaces the live one only once its digest matches, so a failed or
// damaged download leaves the old file as it was. The walk stops at the first
// failure; nothing is reported and nothing is reloaded.

#include <QCryptographicHash>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSaveFile;
class QUrl;

class Cupdateskin : public QObject
{
    Q_OBJECT

public:
    // Requests the index at once.
    explicit Cupdateskin(QObject *parent = nullptr);
    ~Cupdateskin() override;

    // Whether the walk is over: every entry up to date, or stopped by a
    // failure. For tests, which have nothing else to wait for.
    bool isWalkOver() const { return m_walkOver; }

public slots:
    void slot_downloadFinishReply(QNetworkReply *reply);
    void slot_readyRead();

private:
    struct SkinEntry
    {
        QString url;
        QString md5;
    };

    QNetworkRequest requestFor(const QUrl &url) const;
    void parseSkinIndex(const QByteArray &body);
    // Skips up-to-date entries from the current one on and starts the
    // download of the first that differs; false when the walk stops.
    bool checkAndDownload();
    bool downloadFile(const QString &url, const QString &targetPath);
    void finishFileDownload(QNetworkReply *reply);
    void stopWalk();
    void releaseReply(QNetworkReply *&reply);
    // The live file's path for an index file name, or empty when the name
    // would lead outside the program folder.
    static QString targetPathOf(const QString &fileName);
    static QString fileMd5(const QString &path);

    QNetworkAccessManager *m_pNetworkManager = nullptr;
    // Default checks with the configuration's extra CA bundle; made once.
    QSslConfiguration m_sslConfiguration;
    QNetworkReply *m_indexReply = nullptr;
    QNetworkReply *m_fileReply = nullptr;
    // The download's temporary file; discarded unless committed.
    std::unique_ptr<QSaveFile> m_targetFile;
    QCryptographicHash m_received{QCryptographicHash::Md5};
    bool m_writeFailed = false;
    QMap<QString, SkinEntry> m_skinEntries;
    QMap<QString, SkinEntry>::const_iterator m_current;
    bool m_walkOver = false;
};
