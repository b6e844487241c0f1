// The skin downloader.

#include "skin/cupdateskin.h"

#include <core_kit/client_config.h>
#include <core_kit/program_folder.h>
#include <core_kit/safe_path.h>
#include <journal_core/journal_core.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

namespace {

QString skinIndexUrl()
{
    return ClientConfig::instance().value(QStringLiteral("update/skinIndex"));
}

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// An address needs a host and an http or https scheme in either letter case, so a relative address
// or a "file:" one is refused before any request is made.
bool isDownloadable(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (isHttps(url) || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0);
}

// The system store plus the configuration's extra CA bundle; the peer is
// always verified.
QSslConfiguration trustedSslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::SecureProtocols);
    const QString bundle = ClientConfig::instance().caBundlePath();
    // setCaCertificates() replaces the whole list, so the system's certificates are put in again;
    // with the bundle alone, servers certified by a public authority would fail. Without a bundle
    // the default list stays.
    if (!bundle.isEmpty())
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                        QSslCertificate::fromPath(bundle, QSsl::Pem));
    return configuration;
}

// Ignores letter case because toHex() writes lower-case digits while the index may use upper case.
bool sameDigest(const QString &left, const QString &right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

} // namespace

// m_current starts at the end of the still empty map. This needs m_skinEntries declared before it
// in the class, as members are initialised in declaration order.
Cupdateskin::Cupdateskin(QObject *parent)
    : QObject(parent)
    , m_pNetworkManager(new QNetworkAccessManager(this))
    , m_sslConfiguration(trustedSslConfiguration())
    , m_current(m_skinEntries.cend())
{
    // One connection serves the index and the files alike; the slot tells them apart by comparing
    // reply pointers.
    connect(m_pNetworkManager, &QNetworkAccessManager::finished, this, &Cupdateskin::slot_downloadFinishReply);
    const QUrl index(skinIndexUrl());
    if (!isDownloadable(index)) {
        JLOG_ERROR("skin index address refused (scheme {})", index.scheme().toStdString());
        stopWalk();
        return;
    }
    m_indexReply = m_pNetworkManager->get(requestFor(index));
}

// The temporary file of a download still running is discarded with it.
Cupdateskin::~Cupdateskin() = default;

QNetworkRequest Cupdateskin::requestFor(const QUrl &url) const
{
    QNetworkRequest request(url);
    if (isHttps(url))
        request.setSslConfiguration(m_sslConfiguration);
    return request;
}

// Drives the walk: the index reply fills the entries and starts it, and each file reply ends one
// download and moves on to the next. A reply that is neither is only deleted.
void Cupdateskin::slot_downloadFinishReply(QNetworkReply *reply)
{
    if (reply == m_indexReply) {
        const bool ok = reply->error() == QNetworkReply::NoError;
        const QByteArray body = ok ? reply->readAll() : QByteArray();
        releaseReply(m_indexReply);
        if (!ok) {
            stopWalk();
            return;
        }
        parseSkinIndex(body);
        // Taken only after parsing, because inserting into the map makes the iterator set in the
        // constructor unusable. An unreadable index leaves the map empty, and the walk then ends
        // at once.
        m_current = m_skinEntries.cbegin();
        checkAndDownload();
    } else if (reply == m_fileReply) {
        finishFileDownload(reply);
    } else {
        reply->deleteLater();
    }
}

// Hashes and writes each piece as it arrives, so the digest is ready at the end without reading
// the file again. It is also called directly by finishFileDownload() for the remainder.
void Cupdateskin::slot_readyRead()
{
    if (m_targetFile == nullptr || m_fileReply == nullptr)
        return;
    const QByteArray chunk = m_fileReply->readAll();
    m_received.addData(chunk);
    // A short write is only remembered here; the transfer runs on, and finishFileDownload() then
    // refuses the file.
    if (m_targetFile->write(chunk) != chunk.size())
        m_writeFailed = true;
}

void Cupdateskin::parseSkinIndex(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return;
    const QJsonArray files = document.object().value(QLatin1String("updatefile")).toArray();
    for (const QJsonValue &value : files) {
        const QJsonObject file = value.toObject();
        const QJsonValue name = file.value(QLatin1String("filename"));
        const QJsonValue url = file.value(QLatin1String("url"));
        const QJsonValue md5 = file.value(QLatin1String("md5"));
        // All three fields must be strings. An element that is not an object converts to an empty
        // one and is skipped here too, while the remaining entries still count.
        if (!name.isString() || !url.isString() || !md5.isString())
            continue;
        // A later entry of the same name replaces the earlier one.
        m_skinEntries.insert(name.toString(), SkinEntry{url.toString(), md5.toString()});
    }
}

// When a download starts, m_current stays on its entry, because finishFileDownload() needs that
// entry's digest and name. True means either that a download is running or that the end was
// reached; m_walkOver tells the two apart.
bool Cupdateskin::checkAndDownload()
{
    for (; m_current != m_skinEntries.cend(); ++m_current) {
        const QString target = targetPathOf(m_current.key());
        if (target.isEmpty()) {
            JLOG_ERROR("skin file name refused: {}", m_current.key().toStdString());
            stopWalk();
            return false;
        }
        if (!sameDigest(fileMd5(target), m_current->md5)) {
            if (downloadFile(m_current->url, target))
                return true;
            stopWalk();
            return false;
        }
    }
    stopWalk(); // every file is up to date
    return true;
}

// True means only that the request is under way; the outcome arrives later in
// finishFileDownload(). The checks and the temporary file come first, so a false return leaves no
// request running.
bool Cupdateskin::downloadFile(const QString &url, const QString &targetPath)
{
    const QUrl address(url);
    if (!isDownloadable(address) || address.fileName(QUrl::FullyDecoded).isEmpty())
        return false;
    // QSaveFile does not create missing folders, so a file in a new folder could not be opened
    // without this.
    if (!QDir().mkpath(QFileInfo(targetPath).path()))
        return false;
    m_targetFile = std::make_unique<QSaveFile>(targetPath);
    if (!m_targetFile->open(QIODevice::WriteOnly)) {
        m_targetFile.reset();
        return false;
    }
    // Hash and failure flag are shared by all downloads; left as they were, the previous file
    // would spoil this one's result.
    m_received.reset();
    m_writeFailed = false;
    QNetworkRequest request = requestFor(address);
    if (isHttps(address))
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/jason"));
    m_fileReply = m_pNetworkManager->get(request);
    // Connecting after get() loses nothing, since the reply signals only once control is back in
    // the event loop.
    connect(m_fileReply, &QIODevice::readyRead, this, &Cupdateskin::slot_readyRead);
    return true;
}

void Cupdateskin::finishFileDownload(QNetworkReply *reply)
{
    const bool received = reply->error() == QNetworkReply::NoError;
    if (received)
        slot_readyRead(); // what arrived after the last readyRead
    // Has to follow the last read, because it sets m_fileReply to null and slot_readyRead() does
    // nothing without it.
    releaseReply(m_fileReply);
    const bool matches =
        received && !m_writeFailed && sameDigest(QString::fromLatin1(m_received.result().toHex()), m_current->md5);
    // Only a download whose digest matches replaces the live file.
    const bool replaced = matches && m_targetFile->commit();
    // Needed in both cases: after a commit it frees the finished object, otherwise it discards the
    // temporary file and leaves the live one untouched.
    m_targetFile.reset();
    if (!replaced) {
        JLOG_ERROR("skin file not replaced: {}", m_current.key().toStdString());
        stopWalk();
        return;
    }
    // Steps past the replaced file before searching on, which keeps the downloads strictly one
    // after another.
    ++m_current;
    checkAndDownload();
}

void Cupdateskin::stopWalk()
{
    m_walkOver = true;
}

// Takes the pointer by reference so that the member itself becomes null. The reply is disconnected
// first, so no late signal reaches this object, and deleted later because this runs inside a slot
// its own completion triggered.
void Cupdateskin::releaseReply(QNetworkReply *&reply)
{
    if (reply == nullptr)
        return;
    reply->disconnect(this);
    reply->deleteLater();
    reply = nullptr;
}

// "/resources/ui/a.qss" is looked up as "resources/ui/a.qss". Only one separator goes: "//a" still
// reaches the path check as "/a".
QString Cupdateskin::targetPathOf(const QString &fileName)
{
    // The index writes names as paths below the program folder that begin
    // with a separator ("/resources/ui/skin/..."); one such separator is
    // dropped, the rest has to be a safe relative path.
    const QString relative = fileName.startsWith(QLatin1Char('/')) ? fileName.mid(1) : fileName;
    return SafePath::childPath(ProgramFolder::path(), relative);
}

// A missing or unreadable file hashes as empty data. That differs from the digest of any file with
// content, so such a file is downloaded without a separate existence check.
QString Cupdateskin::fileMd5(const QString &path)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}
