#pragma once

#include <self_patch/self_patch_export.h>

#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;
struct UpdateOffer;

namespace SelfPatch_help {

// The result of SelfPatch::startUpdate.
enum UpdateError : int {
    UpdateOffered = 0,      // a newer version is offered; signal_SelfPatch_startUpdate was emitted
    NoCurrentVersion = 1,   // no installed version is set
    NoPublishedVersion = 2, // no published version is known
    Unused = 3,
    NotNewer = 4,       // the published version is not newer than the installed one
    MissingAddress = 5, // the document lacks the update-info or the download page address
};

} // namespace SelfPatch_help

// Checks whether a newer version of the client is published and hands over to
// the updater program. Once the installed version is set, the object lives on
// a thread of its own: reach requestLatestVison, startUpdate and
// startSelfPatch through queued calls; its results arrive as queued signals.
//
// The update document and the addresses in it are accepted over https only,
// with certificate checks, unless the configuration key
// "update/allowPlainHttp" is "true".
class SELF_PATCH_EXPORT SelfPatch : public QObject
{
    Q_OBJECT

public:
    static SelfPatch *getInstance();
    // Deletes the object on its own thread, then ends that thread. Call it
    // from the GUI thread.
    static void destroy();

    // Stores the installed version and moves the object to its own thread.
    void setLocalVsion(const QString &version);

    SelfPatch_help::UpdateError startUpdate();
    // Starts the updater program "SelfPatch" of the program folder with the
    // installed version, the update-info address and the download page
    // address; without an updater, opens the download page of the update
    // document. Call it on the object's thread (queued, once the check has
    // started); the browser is opened from the GUI thread (see
    // downloadPageRequested).
    void startSelfPatch(QString currentVersion, QString updateFileUrl, QString downloadUrl);
    // Queues startSelfPatch to the object's own thread, after whatever was
    // queued to it before; the addresses travel as copies. Callable from any
    // thread; before the check has started the call waits in the queue of
    // the thread the object lives on.
    void queueStartSelfPatch(const QString &currentVersion, const QString &updateFileUrl, const QString &downloadUrl);

signals:
    void signal_SelfPatch_getLastVison(QString version);
    void signal_SelfPatch_networkError(int code);
    void signal_SelfPatch_serverDataError(QString text);
    void signal_SelfPatch_startUpdate(bool bForce, const QString &currentVersion, const QString &updateFileUrl,
                                      const QString &downloadUrl, const QString &updateInfo);
    // The download page to open in the browser, emitted on the object's
    // thread. The desktop's browser may only be started from the GUI thread:
    // the object itself connects this to the application object, so the page
    // opens there, queued when the object lives on its own thread.
    void downloadPageRequested(const QUrl &page, QPrivateSignal);

public slots:
    void requestLatestVison(const QString &url, bool updateFlag);

private slots:
    void slot_replyFinish(QNetworkReply *reply);

private:
    explicit SelfPatch(QObject *parent = nullptr);
    ~SelfPatch() override;

    bool compareVersion(QString current, QString latest);
    QString getCurVison();
    void deleteReply();
    void openDownloadPage();
    void connectDownloadPageToGuiThread();

    static SelfPatch *m_pSelfPatch;

    QNetworkAccessManager *m_pNetworkManager = nullptr;
    mutable QMutex m_mutex; // guards what follows: the GUI thread reads it too
    std::unique_ptr<UpdateOffer> m_offer;
    QString m_currentVersion;
    QString m_localVersion;
    bool m_bUpdate = false;
    QThread *m_thread = nullptr;
};
