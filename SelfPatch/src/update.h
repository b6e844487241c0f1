#pragma once

#include "update_document.h"
#include "updater_config.h"

#include <QMap>
#include <QNetworkReply>
#include <QPoint>
#include <QProcess>
#include <QSslConfiguration>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class InstallTransaction;
class QFile;
class QNetworkAccessManager;
class QTimer;

namespace Ui {
class UpdateWidget;
}
namespace zipkit {
class ZipPackage;
}

// What a run may be given besides its command line; the defaults are the
// program's. Tests shorten the waits and point it at a folder of their own.
struct UpdateSettings
{
    QString programFolder; // empty: the folder of the running program
    QStringList arguments; // empty: the process's command line
    int watchdogIntervalMs = 15000;
    int killGraceMs = 5000;               // SIGTERM to SIGKILL
    int closeDelayMs = 1500;              // the last tip stays this long
    std::function<void(int)> exitProgram; // empty: leaves the event loop with the code
};

// The updater's window, which also runs the update: it stops the client,
// fetches the update-info document, downloads and verifies every changed file,
// puts them in place (unpacking packages), records the new version in
// "pc.bin" and starts the client again. Any failure puts the program folder
// back as it was before the run, and points the user to the download page.
class Update : public QWidget
{
    Q_OBJECT

public:
    explicit Update(QWidget *parent = nullptr);
    explicit Update(const UpdateSettings &settings, QWidget *parent = nullptr);
    ~Update() override;

    void start();

    bool killLUMO(const QString &exeName);
    bool startDownloadFile(const QString &strUrl, const QString &fileName);
    bool createDownloadFile(const QString &strUrl, const QString &fileName);
    bool createDir(const QString &path);
    static QString dirOfPath(const QString &path);
    bool parseUpdateInfo(const QByteArray &text);
    static QByteArray fileMd5(const QString &path);
    bool downFileUrl(const QString &strUrl, const QString &fileName);
    bool replaceFile(const QString &path);
    bool unzipFile(const QString &packagePath);
    bool modifyVersion();
    void updateFinish();
    void updateFailed();
    void removeUpdate();
    bool confirmJump();
    void setTipText(const QString &text);
    void closeReply();
    void closeFile();
    void disconnectAll();

    bool eventFilter(QObject *watched, QEvent *event) override;

    // For tests: watchdog ticks of the running download.
    int watchdogTicks() const { return m_watchdogTicks; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void slot_timeOut();
    void slot_readyRead();
    void slot_readReplyError(QNetworkReply::NetworkError error);
    void slot_downloadFinishReply(QNetworkReply *reply);
    void slot_downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void slot_processError(QProcess::ProcessError error);
    void slot_widgetMin();

private:
    void initUi();
    void initNetwork();
    QString filePath(const QString &name) const;
    void openPage(const QString &url);
    void endProgram(int code);
    void closeLater();
    void abandonInstall();
    bool isRunningUpdater(const QString &path) const;
    bool takeModeOf(const QString &target, const QString &copy);
    // Where a package item is written, and the file it takes the place (and
    // the mode) of: the same path, except for the updater's waiting copy.
    struct ItemTarget
    {
        QString output;
        QString replaces;
    };
    bool unpackTargets(const zipkit::ZipPackage &package, const QString &packagePath,
                       QVector<ItemTarget> *targets) const;
    bool unpackItem(zipkit::ZipPackage &package, int index, const ItemTarget &target, QByteArray &buffer);
    bool makeRoomForItem(const ItemTarget &target);

    std::unique_ptr<Ui::UpdateWidget> ui;
    QPoint m_windowPos;
    QPoint m_pressPos;
    QPoint m_dragOffset;

    UpdateSettings m_settings;
    QString m_folder;
    UpdaterConfig m_config;
    QSslConfiguration m_sslConfiguration;

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_timer = nullptr;
    QFile *m_file = nullptr;
    qint64 m_receivedBytes = 0;
    qint64 m_lastBytes = 0;
    QString m_localVersion;
    QString m_newVersion;
    QString m_infoUrl;
    QString m_downloadPage;
    QMap<QString, UpdateFileInfo> m_fileMap;
    QMap<QString, UpdateFileInfo>::iterator m_fileIter;
    QStringList m_replaceList;
    QStringList m_createdFiles;

    std::unique_ptr<InstallTransaction> m_transaction;
    bool m_fetchingDocument = false;
    bool m_runEnded = false; // finished or failed: late network signals are ignored
    bool m_failed = false;
    int m_watchdogTicks = 0;
};
