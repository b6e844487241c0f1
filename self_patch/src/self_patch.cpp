/*
 * Fetches a JSON document about the newest release and tells listeners by signals what it found. A
 * request leaves through the network manager, whose finished signal brings the reply to
 * slot_replyFinish; that merges the document into m_offer and then, by the request's flag, reports
 * the version or lets startUpdate decide about an offer. Starting the updater is a separate step,
 * with the download page as fallback. Threads share the versions and the offer under m_mutex,
 * which is released before a signal goes out.
 */
#include "self_patch/self_patch.h"

#include "update_document.h"

#include <core_kit/client_config.h>
#include <core_kit/program_folder.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

namespace {

const QString kUpdaterName = QStringLiteral("SelfPatch");
const QString kVersionFileName = QStringLiteral("pc.bin");

// Looked up anew on each call, so a request and its answer each ask the configuration. " True "
// passes after trimming and lowering; "1" or "yes" keeps http refused.
bool plainHttpAllowed()
{
    return ClientConfig::instance().value(QStringLiteral("update/allowPlainHttp")).trimmed().toLower() ==
           QLatin1String("true");
}

// The system store plus the configuration's extra CA bundle; peers are always
// verified.
QSslConfiguration trustedSslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::SecureProtocols);
    const QString bundle = ClientConfig::instance().caBundlePath();
    if (!bundle.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(bundle, QSsl::Pem);
        // setCaCertificates replaces the list, so the system's certificates are joined in again;
        // with an empty bundle the default list stays and the check goes on.
        if (extra.isEmpty())
            qWarning() << "update check: no certificate in the CA bundle" << bundle;
        else
            configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    }
    return configuration;
}

} // namespace

SelfPatch *SelfPatch::m_pSelfPatch = nullptr;

SelfPatch *SelfPatch::getInstance()
{
    if (m_pSelfPatch == nullptr)
        m_pSelfPatch = new SelfPatch(nullptr);
    return m_pSelfPatch;
}

void SelfPatch::destroy()
{
    SelfPatch *object = m_pSelfPatch;
    if (object == nullptr)
        return;
    m_pSelfPatch = nullptr;
    QThread *thread = object->m_thread;
    // Without setLocalVsion there is no thread, and the object still lives where it was created.
    if (thread == nullptr) {
        delete object;
        return;
    }
    // The object (and its network manager) is deleted by its own thread; once
    // it is gone, that thread ends.
    QObject::connect(object, &QObject::destroyed, thread, &QThread::quit, Qt::DirectConnection);
    // The connection must exist before the deletion is queued, or the signal could be missed and
    // wait would never return. It is direct because the QThread object belongs to the thread that
    // made it, which may be the one blocked in wait and unable to run a queued quit.
    object->deleteLater();
    thread->wait();
    delete thread;
}

SelfPatch::SelfPatch(QObject *parent)
    : QObject(parent)
    , m_pNetworkManager(new QNetworkAccessManager(this))
    , m_offer(std::make_unique<UpdateOffer>())
{
    qRegisterMetaType<QNetworkReply *>("QNetworkReply*");
    // The manager is a child of this object, so moveToThread takes it along and its replies are
    // handled on the same thread.
    connect(m_pNetworkManager, &QNetworkAccessManager::finished, this, &SelfPatch::slot_replyFinish,
            Qt::QueuedConnection);
    connectDownloadPageToGuiThread();
}

SelfPatch::~SelfPatch() = default;

void SelfPatch::connectDownloadPageToGuiThread()
{
    // The application object lives on the GUI thread; an automatic
    // connection to it is queued while this object runs on its own thread.
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr) {
        qWarning() << "update check: no application object, download pages cannot be opened";
        return;
    }
    connect(this, &SelfPatch::downloadPageRequested, application,
            [](const QUrl &page) { QDesktopServices::openUrl(page); });
}

void SelfPatch::setLocalVsion(const QString &version)
{
    {
        QMutexLocker lock(&m_mutex);
        m_localVersion = version;
        m_currentVersion = version;
    }
    if (m_thread != nullptr)
        return; // already on its own thread
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("SelfPatch"));
    // moveToThread works only for an object without a parent and only from the thread it lives on;
    // calls queued so far move along and run once the thread starts.
    moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

void SelfPatch::requestLatestVison(const QString &url, bool updateFlag)
{
    m_bUpdate = updateFlag;
    const QUrl address(url);
    // A refused address is reported like a network failure, without sending anything, so the
    // caller still gets an outcome.
    if (!isAcceptedAddress(address, plainHttpAllowed())) {
        qWarning() << "update check: refused the document address (scheme" << address.scheme() << ")";
        emit signal_SelfPatch_networkError(QNetworkReply::ProtocolUnknownError);
        return;
    }
    QNetworkRequest request(address);
    if (address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        request.setSslConfiguration(trustedSslConfiguration());
    m_pNetworkManager->get(request);
}

void SelfPatch::slot_replyFinish(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        emit signal_SelfPatch_networkError(reply->error());
    } else {
        const QByteArray body = reply->readAll();
        QJsonObject document;
        switch (parseUpdateAnswer(body, &document)) {
        case AnswerKind::NotJson:
            emit signal_SelfPatch_serverDataError(QString::fromUtf8(body));
            break;
        case AnswerKind::NotAnObject:
            break;
        case AnswerKind::Object: {
            QString latest;
            {
                // The lock has its own scope because startUpdate below takes the same
                // non-recursive mutex and would block forever if it were still held.
                QMutexLocker lock(&m_mutex);
                applyUpdateDocument(document, plainHttpAllowed(), *m_offer);
                latest = m_offer->latestVersion;
            }
            // The result of startUpdate is dropped, so in this branch only a real offer produces a
            // signal.
            if (m_bUpdate)
                startUpdate();
            else
                emit signal_SelfPatch_getLastVison(latest);
            break;
        }
        }
    }
    reply->disconnect();
    reply->deleteLater();
}

// The checks run on copies, and their order picks the code: no installed version wins over no
// published one, and a missing address is reported even when the published version is not newer.
SelfPatch_help::UpdateError SelfPatch::startUpdate()
{
    UpdateOffer offer;
    QString current;
    {
        QMutexLocker lock(&m_mutex);
        offer = *m_offer;
        current = m_currentVersion;
    }
    if (current.isEmpty())
        return SelfPatch_help::NoCurrentVersion;
    if (offer.latestVersion.isEmpty())
        return SelfPatch_help::NoPublishedVersion;
    if (offer.updateFileUrl.isEmpty() || offer.downloadUrl.isEmpty())
        return SelfPatch_help::MissingAddress;
    if (!compareVersion(current, offer.latestVersion))
        return SelfPatch_help::NotNewer;
    emit signal_SelfPatch_startUpdate(offer.force, current, offer.updateFileUrl, offer.downloadUrl, offer.updateInfo);
    return SelfPatch_help::UpdateOffered;
}

// Disconnecting the manager is final for this instance: the connection to slot_replyFinish is made
// in the constructor alone.
void SelfPatch::startSelfPatch(QString currentVersion, QString updateFileUrl, QString downloadUrl)
{
    // Answers that still arrive have no effect any more.
    if (m_pNetworkManager != nullptr)
        m_pNetworkManager->disconnect();

    const QString updater = ProgramFolder::filePath(kUpdaterName);
    const QFileInfo info(updater);
    if (info.isFile()) {
        // Each argument reaches the updater whole, with no shell between, so spaces and "&" in an
        // address survive. A file that cannot be executed makes this false and leads on to the
        // download page.
        if (QProcess::startDetached(updater, {currentVersion, updateFileUrl, downloadUrl}, ProgramFolder::path()))
            return;
        qWarning() << "update check: could not start the updater" << updater;
    }
    // Takes the address from m_offer, not from the downloadUrl parameter.
    openDownloadPage();
}

void SelfPatch::queueStartSelfPatch(const QString &currentVersion, const QString &updateFileUrl,
                                    const QString &downloadUrl)
{
    QMetaObject::invokeMethod(
        this,
        [this, currentVersion, updateFileUrl, downloadUrl] {
            startSelfPatch(currentVersion, updateFileUrl, downloadUrl);
        },
        Qt::QueuedConnection);
}

void SelfPatch::openDownloadPage()
{
    QString address;
    {
        QMutexLocker lock(&m_mutex);
        address = m_offer->downloadUrl;
    }
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // http passes here whatever the configuration says, because applyUpdateDocument has already
    // applied that switch; an empty address is an invalid QUrl and stops here.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qWarning() << "update check: no download page to open";
        return;
    }
    emit downloadPageRequested(url, QPrivateSignal());
}

bool SelfPatch::compareVersion(QString current, QString latest)
{
    return isNewerVersion(current, latest);
}

QString SelfPatch::getCurVison()
{
    QString local;
    {
        QMutexLocker lock(&m_mutex);
        local = m_localVersion;
    }
    const QString version = readVersionFile(ProgramFolder::filePath(kVersionFileName), local);
    QMutexLocker lock(&m_mutex);
    m_currentVersion = version;
    return version;
}

void SelfPatch::deleteReply()
{
    if (m_pNetworkManager == nullptr)
        return;
    m_pNetworkManager->disconnect();
    m_pNetworkManager->deleteLater();
    m_pNetworkManager = nullptr;
}
