/*
 * Runs one update as a small window driven by the event loop. start() stops the client and fetches
 * the update document; slot_downloadFinishReply() then takes the listed files one by one, each
 * into a ".tmp" copy checked by MD5. updateFinish() puts the copies in place, rewrites the version
 * file and starts the client. m_fileIter marks the file in hand, m_replaceList holds the checked
 * names and m_createdFiles the paths a failed run deletes. Old files are kept through
 * m_transaction, so a failure before commit() can roll them back.
 */
#include "update.h"

#include "file_mode.h"
#include "install_transaction.h"
#include "process_killer.h"
#include "safe_path.h"
#include "ui_update_widget.h"
#include "update_log.h"
#include "version_file.h"

#include <zipkit/zip_package.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>
#include <QUrl>

// Q_INIT_RESOURCE declares a function and cannot be used inside a namespace, so this helper stands
// outside the unnamed one.
static void initUpdatePictures()
{
    Q_INIT_RESOURCE(update_pictures);
}

namespace {

// The client's program file, and this program's, on this platform.
const QString kClientProgram = QStringLiteral("LUMO");
const QString kUpdaterProgram = QStringLiteral("SelfPatch");
// The update-info document is always saved under this name, whatever its
// address ends in.
const QString kDocumentName = QStringLiteral("updateInfo.json");
const QString kVersionFile = QStringLiteral("pc.bin");
const QString kTempSuffix = QStringLiteral(".tmp");
constexpr qint64 kUnzipPiece = 16384;

} // namespace

Update::Update(QWidget *parent)
    : Update(UpdateSettings(), parent)
{}

Update::Update(const UpdateSettings &settings, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::UpdateWidget>())
    , m_settings(settings)
{
    m_folder = settings.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : settings.programFolder;
    // Absolute and cleaned, because isRunningUpdater() compares paths as text with one built from
    // this folder.
    m_folder = QDir::cleanPath(QDir(m_folder).absolutePath());
    m_config = UpdaterConfig::load(m_folder);
    m_sslConfiguration = m_config.sslConfiguration();
    m_transaction = std::make_unique<InstallTransaction>(m_folder);
    // No file is in hand until the document has been read.
    m_fileIter = m_fileMap.end();
    initUi();
    initNetwork();
    ULOG_DEBUG("=========================Update=========================");
    // The window filters its own events, so eventFilter() sees them before the normal handlers do.
    installEventFilter(this);
}

Update::~Update()
{
    disconnectAll();
}

void Update::initUi()
{
    initUpdatePictures();
    // The skin names a Windows font; this machine has WenQuanYi Micro Hei.
    const QStringList installed{QStringLiteral("WenQuanYi Micro Hei")};
    for (const char *family : {"Microsoft YaHei", "Microsoft YaHei UI", "微软雅黑"})
        QFont::insertSubstitutions(QString::fromUtf8(family), installed);

    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowIcon(QIcon(QStringLiteral(":/Update/Resources/logo.ico")));
    setWindowTitle(Update::tr("自动更新"));
    ui->m_pushbutton_close->hide();
}

void Update::initNetwork()
{
    m_manager = new QNetworkAccessManager(this);
    // The manager emits this for failed replies as well, so the slot has to look at the reply's
    // error first.
    connect(m_manager, &QNetworkAccessManager::finished, this, &Update::slot_downloadFinishReply);
    m_timer = new QTimer(this);
    m_timer->setInterval(m_settings.watchdogIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &Update::slot_timeOut);
    connect(ui->m_pushbutton_min, &QPushButton::clicked, this, &Update::slot_widgetMin);
}

// Empty when the name is refused, so callers handling a name for the first time must test the
// result.
QString Update::filePath(const QString &name) const
{
    return safe_path::childPath(m_folder, name);
}

void Update::start()
{
    ULOG_DEBUG("Update::Update Start SelfPatch");
    const QStringList arguments = m_settings.arguments.isEmpty() ? QCoreApplication::arguments() : m_settings.arguments;
    // Argument 0 is the program itself; the version, the document's address and the download page
    // follow it, which makes four.
    if (arguments.size() < 4) {
        ULOG_ERROR("Update::Update  error arguments less than four");
        endProgram(0);
        return;
    }
    ULOG_DEBUG("Update::Update arguments than four");
    m_localVersion = arguments.at(1);
    m_infoUrl = arguments.at(2);
    m_downloadPage = arguments.at(3);
    ui->label->setText(m_localVersion);

    // The client has to be gone before its files are replaced. If it cannot be stopped, nothing is
    // downloaded and the user is sent to the download page.
    if (!killLUMO(kClientProgram)) {
        ULOG_ERROR("Update::Update Kill LUMO.exe faild!");
        setTipText(Update::tr("主程序退出失败！-_-！即将跳转官方下载地址"));
        openPage(m_downloadPage);
        endProgram(0);
        return;
    }
    setTipText(Update::tr("状态检测中......请稍后！-_-！"));
    // Tells slot_downloadFinishReply() to read the next finished download as the document and not
    // as a listed file.
    m_fetchingDocument = true;
    if (!startDownloadFile(m_infoUrl, kDocumentName))
        updateFailed();
}

// An exitProgram function in the settings takes the place of leaving the event loop. Without one
// the exit is queued, because QCoreApplication::exit() has no effect while no loop is running.
void Update::endProgram(int code)
{
    m_runEnded = true;
    if (m_settings.exitProgram) {
        m_settings.exitProgram(code);
        return;
    }
    // start() runs before the event loop; leave it as soon as it runs.
    QMetaObject::invokeMethod(
        qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

bool Update::killLUMO(const QString &exeName)
{
    // An empty name means there is nothing to stop, which counts as success.
    if (exeName.isEmpty()) {
        ULOG_DEBUG("Update::Kill_LUMO running program!");
        return true;
    }
    const process_killer::Outcome outcome =
        process_killer::stopProcesses(QDir(m_folder).filePath(exeName), m_settings.killGraceMs);
    if (!outcome.ok) {
        ULOG_ERROR("Update::Kill_LUMO Terminate the running program faild，{}  error code:{}", outcome.reason,
                   outcome.errorCode);
        return false;
    }
    for (int i = 0; i < outcome.stopped; ++i)
        ULOG_DEBUG("Update::Kill_LUMO Terminate the running program success!");
    if (outcome.stopped == 0)
        ULOG_DEBUG("Update::Kill_LUMO No running LUMO.exe!");
    return true;
}

// Returns true once a request is under way. On false nothing was requested, and the caller has to
// end the run with updateFailed(). The address is checked before a file is created, so a refused
// one leaves nothing behind.
bool Update::startDownloadFile(const QString &strUrl, const QString &fileName)
{
    ULOG_DEBUG("Update::startDownloadFile strurl={} filename={}!", strUrl, fileName);
    if (!m_config.isAcceptedUrl(strUrl)) {
        ULOG_ERROR("Update::startDownloadFile error refused {}: https only", strUrl);
        return false;
    }
    if (!createDownloadFile(strUrl, fileName))
        return false;
    // The counters start afresh so that the watchdog judges this download alone; the timer is
    // restarted below to give it a full interval before the first tick.
    m_lastBytes = 0;
    m_receivedBytes = 0;
    m_watchdogTicks = 0;
    setTipText(fileName);
    m_timer->stop();

    const QUrl url(strUrl);
    QNetworkRequest request(url);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        request.setSslConfiguration(m_sslConfiguration);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/jason"));
    }
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &Update::slot_readyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Update::slot_downloadProgress);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &Update::slot_readReplyError);
    m_timer->start(m_settings.watchdogIntervalMs);
    return true;
}

bool Update::createDownloadFile(const QString &strUrl, const QString &fileName)
{
    // An address whose path ends in "/" has no file name and is refused. The name found here is
    // only tested; the file is saved under fileName.
    const QString lastPart = QUrl(strUrl).fileName(QUrl::FullyDecoded);
    if (lastPart.isEmpty() || fileName.isEmpty()) {
        ULOG_ERROR("Update::createDownloadFile  error url is empty!");
        return false;
    }
    closeFile();
    const QString path = filePath(fileName);
    if (path.isEmpty()) {
        ULOG_ERROR("Update::createDownloadFile error refused the file name {}", fileName);
        return false;
    }
    // A folder that could not be made shows up as a failed open below.
    createDir(dirOfPath(path));
    // A leftover (or a link) of that name is not written through.
    const QFileInfo existing(path);
    // isFile() follows links and is false for a dangling one, so links are asked for separately.
    // QFile::remove() deletes the link and not what it points to.
    if (existing.isSymLink() || existing.isFile())
        QFile::remove(path);
    auto *file = new QFile(path, this);
    // Open for reading too, because the update document is read back through this same handle.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        ULOG_ERROR("Update::createDownloadFile error open {} file failed!", fileName);
        delete file;
        return false;
    }
    m_file = file;
    // Recorded as soon as the file exists, so that a failure at any later point can delete it.
    m_createdFiles.append(path);
    return true;
}

bool Update::createDir(const QString &path)
{
    if (QDir(path).exists())
        return true;
    if (!m_transaction->makeFolder(path)) {
        ULOG_ERROR("Update::CreateDownloadFile error mkpath {} file failed!", path);
        return false;
    }
    return true;
}

// Cuts at the last slash of either kind: "/opt/a/b.zip" gives "/opt/a". lastIndexOf() gives -1 for
// a kind that is absent, so qMax picks the other; with neither present the path comes back
// unchanged.
QString Update::dirOfPath(const QString &path)
{
    const int slash = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? path : path.left(slash);
}

void Update::slot_readyRead()
{
    if (m_file == nullptr || m_reply == nullptr || m_runEnded)
        return;
    const QByteArray data = m_reply->readAll();
    // A short write, as on a full disk, ends the run here and does not wait for the MD5 check.
    if (m_file->write(data) != data.size()) {
        ULOG_ERROR("Update::slot_readyRead error write {} failed!", m_file->fileName());
        updateFailed();
        return;
    }
    // slot_timeOut() takes a change in this number as the sign that the download is alive.
    m_receivedBytes = m_file->size();
}

void Update::slot_downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (bytesTotal == 0)
        return;
    ui->m_progress_bar->setMaximum(int(bytesTotal));
    ui->m_progress_bar->setValue(int(bytesReceived));
}

// Fails a download that brings no bytes for a whole interval, however long it has run in total. If
// 500 bytes arrive before the first tick, that tick stores 500; if the count is still 500 at the
// second, the run fails.
void Update::slot_timeOut()
{
    ++m_watchdogTicks;
    if (m_receivedBytes != m_lastBytes) {
        m_lastBytes = m_receivedBytes;
        return;
    }
    // Between downloads there is no reply to time out.
    if (m_reply == nullptr)
        return;
    ULOG_ERROR("Update::slot_timeOut download file timeOut,network breakoff");
    slot_readReplyError(QNetworkReply::TimeoutError);
}

// Reached from the reply's own error signal and, with TimeoutError, from the watchdog. The kind of
// error makes no difference: the run fails in the same way.
void Update::slot_readReplyError(QNetworkReply::NetworkError error)
{
    Q_UNUSED(error)
    if (m_runEnded)
        return;
    ULOG_ERROR("Update::slot_readReplyError connect timeout or error");
    updateFailed();
}

// Moves the run one step per finished reply. The document leads to the first listed file, and a
// file with the right MD5 leads to the next one or, after the last, to updateFinish(). Files are
// therefore fetched strictly one at a time.
void Update::slot_downloadFinishReply(QNetworkReply *reply)
{
    m_timer->stop();
    // Errors reach slot_readReplyError; a finished run takes no more replies.
    if (reply->error() != QNetworkReply::NoError || m_runEnded)
        return;
    if (m_file == nullptr || m_reply == nullptr || reply != m_reply) {
        ULOG_ERROR("Update::slot_downloadFinishReply error reply connect or file error");
        updateFailed();
        return;
    }
    // Bytes may be left that no readyRead signal has delivered; they must be in the file before it
    // is read back or hashed.
    const QByteArray rest = m_reply->readAll();
    if (m_file->write(rest) != rest.size()) {
        ULOG_ERROR("Update::slot_readyRead error write {} failed!", m_file->fileName());
        updateFailed();
        return;
    }
    closeReply();

    if (m_fetchingDocument) {
        m_fetchingDocument = false;
        // Writing left the position at the end of the file, so readAll() would return nothing
        // without this.
        m_file->seek(0);
        const QByteArray text = m_file->readAll();
        closeFile();
        if (!parseUpdateInfo(text)) {
            updateFailed();
            return;
        }
        // With no files listed the run still goes through updateFinish(), which writes the version
        // and starts the client.
        if (m_fileMap.isEmpty()) {
            updateFinish();
            return;
        }
        // Must be set before downFileUrl(), which reads the published MD5 through the iterator.
        m_fileIter = m_fileMap.begin();
        if (!downFileUrl(m_fileIter.value().url, m_fileIter.key()))
            updateFailed();
        return;
    }

    // The path is taken first because closeFile() clears m_file. The file is closed before hashing
    // because fileMd5() opens it anew by name and must find the buffered bytes on disk.
    const QString tempPath = m_file->fileName();
    closeFile();
    // Both sums are brought to upper case, so the document may write its hex digits either way.
    const QString downloaded = QString::fromLatin1(fileMd5(tempPath).toHex().toUpper());
    const QString published = m_fileIter.value().md5.toUpper();
    ULOG_DEBUG("Update::slot_downloadFinishReply local_filename={} DownLoadFinsh compare {} temp md5:{} ==== sever "
               "md5:{}",
               tempPath, m_fileIter.key(), downloaded, published);
    if (downloaded != published) {
        ULOG_ERROR("Update::slot_downloadFinishReply error md5 compare failed!");
        updateFailed();
        return;
    }
    // The final name is stored, without ".tmp". Files skipped as already current do not get into
    // this list.
    m_replaceList.append(m_fileIter.key());
    ++m_fileIter;
    if (m_fileIter == m_fileMap.end()) {
        updateFinish();
        return;
    }
    setTipText(m_fileIter.key());
    if (!downFileUrl(m_fileIter.value().url, m_fileIter.key()))
        updateFailed();
}

// Accepts the document as a whole or not at all: m_fileMap changes only after each entry has
// passed, and a refused document leaves m_newVersion at the local version.
bool Update::parseUpdateInfo(const QByteArray &text)
{
    const UpdateDocument document = readUpdateDocument(text, m_localVersion);
    m_newVersion = m_localVersion;
    if (!document.problem.isEmpty()) {
        ULOG_ERROR("Update::parseUpdateInfo error the update document is refused: {}", document.problem);
        return false;
    }
    // Every name must stay inside the program folder and every address must
    // be one the updater may download from, before anything is fetched.
    for (auto it = document.files.constBegin(); it != document.files.constEnd(); ++it) {
        // The ".tmp" name is tested too, because the download is written there and an existing
        // link of that name could lead out of the folder.
        if (filePath(it.key()).isEmpty() || filePath(it.key() + kTempSuffix).isEmpty()) {
            ULOG_ERROR("Update::parseUpdateInfo error refused the file name {}", it.key());
            return false;
        }
        if (!m_config.isAcceptedUrl(it.value().url)) {
            ULOG_ERROR("Update::parseUpdateInfo error refused the address {} of {}: https only", it.value().url,
                       it.key());
            return false;
        }
    }
    m_fileMap = document.files;
    m_newVersion = document.newVersion;
    return true;
}

// A file that cannot be opened gives an empty result. That differs from a published sum of 32 hex
// digits, so downFileUrl() fetches a file that is not there yet.
QByteArray Update::fileMd5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("file open error.");
        return QByteArray();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qint64 size = file.size();
    qint64 done = 0;
    while (done < size) {
        const QByteArray piece = file.read(4096);
        // A read error or a file that shrank gives an empty piece; without the break the loop
        // would not end.
        if (piece.isEmpty())
            break;
        hash.addData(piece);
        done += piece.size();
    }
    file.close();
    return hash.result();
}

// Starts the next download that is needed, passing over files whose local MD5 already matches.
// With three files listed and the first two current, the loop moves m_fileIter twice and downloads
// the third. The arguments must belong to the entry at m_fileIter, since the published sum comes
// from there.
bool Update::downFileUrl(const QString &strUrl, const QString &fileName)
{
    QString url = strUrl;
    QString name = fileName;
    for (;;) {
        const QString local = QString::fromLatin1(fileMd5(filePath(name)).toHex().toUpper());
        const QString published = m_fileIter.value().md5.toUpper();
        if (local != published)
            return startDownloadFile(url, name + kTempSuffix);
        ULOG_DEBUG("Update::DownFileUrl filename={} Local Compare server md5:{} ==== local md5:{}", name, published,
                   local);
        ++m_fileIter;
        if (m_fileIter == m_fileMap.end()) {
            // The list ended with current files. True is returned even if updateFinish() failed,
            // because it has dealt with its own failure.
            updateFinish();
            return true;
        }
        url = m_fileIter.value().url;
        name = m_fileIter.key();
    }
}

// Puts one checked copy in place: set its mode, keep the old file, rename the copy, then unpack it
// if it is a package. Both the final name and the ".tmp" name are accepted as path. A failed step
// returns false and leaves the undoing to updateFailed().
bool Update::replaceFile(const QString &path)
{
    ULOG_DEBUG("replace file={}!", path);
    QString target = path;
    QString copy = path + kTempSuffix;
    if (path.endsWith(kTempSuffix)) {
        target = path.left(path.size() - kTempSuffix.size());
        copy = path;
    }
    // The copy takes the mode of the file it will replace before anything
    // moves, so the client stays executable and a private file stays private.
    if (!takeModeOf(target, copy))
        return false;
    // The running updater is never replaced: its ".tmp" copy waits for the
    // client, which swaps it in at its next start.
    if (isRunningUpdater(target))
        return true;

    // Asked before keep(), since the answer can differ afterwards.
    const bool existed = QFileInfo::exists(target);
    if (!m_transaction->keep(target)) {
        setTipText(Update::tr("删除文件失败"));
        ULOG_ERROR("Update::replace_file error remove file {} failed!", target);
        return false;
    }
    if (existed)
        ULOG_DEBUG("Update::replace_file remove file={}!", target);
    // QFile::rename() does not overwrite an existing file, so keep() must have freed the name by
    // now.
    if (!QFile::rename(copy, target)) {
        setTipText(Update::tr("替换文件失败"));
        ULOG_ERROR("Update::replace_file error rename file  {} failed!", target);
        return false;
    }
    ULOG_DEBUG("Update::replace_file rename file={}!", target);
    // The test is on the end of the name alone, without a dot. The package itself stays in the
    // folder after unpacking.
    if (target.endsWith(QLatin1String("zip"))) {
        if (!unzipFile(target))
            return false;
        ULOG_DEBUG("Update::replace_file unzipFile file={}!", target);
    }
    return true;
}

// The first test matches the updater's name in the program folder, even if no such file exists
// there. The second finds the running program under another path or through a link. A missing file
// has an empty canonical path, so an empty self must not be compared: it would match every missing
// file.
bool Update::isRunningUpdater(const QString &path) const
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return path == QDir(m_folder).filePath(kUpdaterProgram) ||
           (!self.isEmpty() && QFileInfo(path).canonicalFilePath() == self);
}

bool Update::takeModeOf(const QString &target, const QString &copy)
{
    if (file_mode::give(copy, file_mode::ofFile(target)))
        return true;
    setTipText(Update::tr("替换文件失败"));
    ULOG_ERROR("Update::replace_file error set the mode of {} failed!", copy);
    return false;
}

bool Update::unzipFile(const QString &packagePath)
{
    zipkit::ZipPackage package;
    if (!package.open(packagePath)) {
        ULOG_ERROR("Update::unzipFile error open {} failed!", packagePath);
        return false;
    }
    // Gets one entry per item, folders included, so that the item's index serves both lists.
    QVector<ItemTarget> targets;
    if (!unpackTargets(package, packagePath, &targets))
        return false;
    QByteArray buffer(int(kUnzipPiece), '\0');
    // Items are unpacked in package order. One that fails stops the rest, and those already
    // written are left to the transaction and removeUpdate().
    for (int index = 0; index < package.itemCount(); ++index) {
        const bool unpacked = package.item(index).isFolder ? createDir(targets.at(index).output)
                                                           : unpackItem(package, index, targets.at(index), buffer);
        if (!unpacked)
            return false;
    }
    package.close();
    return true;
}

bool Update::unpackTargets(const zipkit::ZipPackage &package, const QString &packagePath,
                           QVector<ItemTarget> *targets) const
{
    // Every item must land inside the package's folder before one is written.
    const QString folder = dirOfPath(packagePath);
    for (int index = 0; index < package.itemCount(); ++index) {
        const zipkit::ItemInfo item = package.item(index);
        QString name = item.name;
        // A folder's name ends in "/". Left on, "res/" would split into "res" and an empty
        // segment, which childPath() refuses.
        if (item.isFolder)
            name.chop(1);
        const QString output = safe_path::childPath(folder, name);
        if (output.isEmpty() || item.isEncrypted) {
            ULOG_ERROR("Update::unzipFile error refused the item {} of {}", item.name, packagePath);
            return false;
        }
        // Like its download, a packed updater waits beside the running one.
        if (!item.isFolder && isRunningUpdater(output))
            targets->append({output + kTempSuffix, output});
        else
            targets->append({output, output});
    }
    return true;
}

bool Update::unpackItem(zipkit::ZipPackage &package, int index, const ItemTarget &target, QByteArray &buffer)
{
    const QString &output = target.output;
    // Read before makeRoomForItem(), which may take away the file the mode comes from.
    const auto mode = file_mode::ofFile(target.replaces);
    if (!createDir(dirOfPath(output)) || !makeRoomForItem(target)) {
        ULOG_ERROR("Update::unzipFile error cannot write {}", output);
        return false;
    }
    QFile file(output);
    // NewOnly makes the open fail if the name is still taken, so nothing existing is written
    // through. The mode is set before the first byte goes in, so the content does not appear under
    // a wider one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file_mode::give(output, mode)) {
        ULOG_ERROR("Update::unzipFile error create {} failed!", output);
        return false;
    }
    for (;;) {
        qint64 size = 0;
        const zipkit::UnpackResult result = package.unpack(index, buffer.data(), kUnzipPiece, &size);
        if (result == zipkit::UnpackResult::Error) {
            ULOG_ERROR("Update::unzipFile error unpack {} failed!", output);
            return false;
        }
        // The last bytes may come together with Done, so they are written before the result is
        // tested for the end.
        if (size > 0 && file.write(buffer.constData(), size) != size) {
            ULOG_ERROR("Update::unzipFile error write {} failed!", output);
            return false;
        }
        if (result == zipkit::UnpackResult::Done)
            break;
    }
    // QFile buffers its writes. Without this, an error in the last ones would surface only when
    // the file closes, where nobody looks at it.
    if (!file.flush()) {
        ULOG_ERROR("Update::unzipFile error write {} failed!", output);
        return false;
    }
    return true;
}

// Frees the name an item will be written to. An ordinary item replaces the file of its own name,
// which the transaction keeps; the updater's copy goes to a ".tmp" name beside the running program
// and is handled below.
bool Update::makeRoomForItem(const ItemTarget &target)
{
    const QString &output = target.output;
    if (output == target.replaces)
        return m_transaction->keep(output);
    // The updater's waiting copy is a file the run made, like its download: a
    // failed run removes it (and puts back one an earlier run left).
    if (m_createdFiles.contains(output))
        return !QFileInfo::exists(output) || QFile::remove(output);
    if (!m_transaction->keep(output))
        return false;
    // Listed as made by this run although an older copy may have been kept: abandonInstall()
    // deletes the new one first, and only then lets the transaction restore the old.
    m_createdFiles.append(output);
    return true;
}

bool Update::modifyVersion()
{
    ULOG_DEBUG("Update::updateFinish change pc.bin vison={}", m_newVersion);
    const QString path = QDir(m_folder).filePath(kVersionFile);
    // The old file is kept before it is rewritten; if that fails, the rewrite is not tried.
    if (!m_transaction->keepCopy(path) || !version_file::rewrite(path, m_newVersion)) {
        ULOG_ERROR("Update::updateFinish error write pc.bin faild!");
        return false;
    }
    ULOG_DEBUG("Update::updateFinish open pc.bin sucess");
    ULOG_DEBUG("Update::updateFinish close pc.bin sucess");
    return true;
}

// Installs what was downloaded. It runs only after the last listed file has been checked or
// skipped, so a failed download leaves the client's files as they were.
void Update::updateFinish()
{
    // Set first, so that replies or errors arriving from now on are ignored by their slots.
    m_runEnded = true;
    m_timer->stop();
    ULOG_DEBUG("Update::updateFinish replace file size = {}", m_replaceList.size());
    for (const QString &name : qAsConst(m_replaceList)) {
        if (!replaceFile(filePath(name))) {
            updateFailed();
            return;
        }
    }
    closeReply();
    setTipText(Update::tr("更新完成！-_-"));
    if (!modifyVersion())
        updateFailed(); // puts the old files back; the client is still started below

    ULOG_DEBUG("Update::updateFinish try start LUMO.exe");
    const QString client = QDir(m_folder).filePath(kClientProgram);
    // Where the version step has already failed, this second updateFailed() returns at once.
    if (!QFileInfo::exists(client)) {
        ULOG_ERROR("Update::updateFinish error LUMO.exe not existent!");
        updateFailed();
        return;
    }
    if (QProcess::startDetached(client, {}, m_folder)) {
        ULOG_TRACE("Update::updateFinish startDetached LUMO.exe sucess!");
        // Only here are the replaced files made final: the client has started and no step failed.
        // After a failed version step the rollback has already been done, so there is nothing to
        // commit.
        if (!m_failed)
            m_transaction->commit();
    } else {
        ULOG_ERROR("Update::updateFinish startDetached LUMO.exe failed!");
        slot_processError(QProcess::FailedToStart);
        return;
    }
    closeLater();
}

// Called directly when the client does not start. It undoes the install like updateFailed(), but
// opens no page: the message asks the user to start the client by hand.
void Update::slot_processError(QProcess::ProcessError error)
{
    Q_UNUSED(error)
    abandonInstall();
    ULOG_ERROR("Update::slot_processError startDetached LUMO.exe failed!");
    setTipText(Update::tr("启动Lumora课堂失败！-_-！请手动启动"));
    closeLater();
}

// The order matters. The download is closed before it is deleted, and the run's own files are
// deleted before the rollback; the other way round, a ".tmp" file restored from an earlier run
// would be deleted again.
void Update::abandonInstall()
{
    m_runEnded = true;
    m_timer->stop();
    closeReply();
    closeFile();
    removeUpdate();
    if (!m_transaction->rollback())
        ULOG_ERROR("Update::updateFailed error the old files could not all be put back!");
}

void Update::updateFailed()
{
    // Several steps can report the same failure. Only the first report acts, so the message and
    // the pages appear once.
    if (m_failed)
        return;
    m_failed = true;
    // The old files are back before the message box waits for the user.
    abandonInstall();
    setTipText(Update::tr("Lumora课堂更新失败！-_-！即将跳转官方下载地址"));
    confirmJump();
    openPage(m_downloadPage);
    openPage(m_config.installerUrl);
    closeLater();
}

void Update::removeUpdate()
{
    for (const QString &path : qAsConst(m_createdFiles)) {
        // A copy that was renamed into place no longer exists under its ".tmp" path; the
        // transaction deals with the file it became.
        if (QFileInfo::exists(path)) {
            ULOG_ERROR("Update::removeUpdate remove fileName{}", path);
            QFile::remove(path);
        }
    }
}

bool Update::confirmJump()
{
    QMessageBox box;
    box.setWindowTitle(Update::tr("提示"));
    box.setText(Update::tr("立即跳到下载地址？"));
    box.addButton(Update::tr("确定(&Y)"), QMessageBox::YesRole);
    // exec() runs its own event loop, so timers and network signals can still arrive while the box
    // is open. It has a single button, and the callers go on whatever is returned.
    box.exec();
    return true;
}

void Update::openPage(const QString &url)
{
    const QUrl address(url);
    // The addresses come from the command line and the configuration. Only web pages are passed
    // on, since openUrl() would hand another scheme, such as "file", to whatever program the
    // desktop has for it. An empty address is refused here too.
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        ULOG_ERROR("Update::openPage error refused to open {}", url);
        return;
    }
    QDesktopServices::openUrl(address);
}

void Update::closeLater()
{
    // The delay leaves the last message on screen for a while; the window then closes through
    // closeEvent().
    QTimer::singleShot(m_settings.closeDelayMs, this, &QWidget::close);
}

void Update::setTipText(const QString &text)
{
    ui->m_plabel_file_name->setText(text);
}

void Update::closeReply()
{
    if (m_reply == nullptr)
        return;
    // Disconnected first, so that no slot runs for a reply the run has dropped. deleteLater() is
    // needed because this can be called from within one of the reply's own signals.
    m_reply->disconnect();
    m_reply->deleteLater();
    m_reply = nullptr;
}

// Closing also writes out what is still buffered. With m_file cleared, a second call does nothing,
// so failure paths may call this at any stage.
void Update::closeFile()
{
    if (m_file == nullptr)
        return;
    m_file->close();
    m_file->deleteLater();
    m_file = nullptr;
}

void Update::disconnectAll()
{
    // Called on closing and again on destruction, so that a late reply does not reach a window
    // that is going away.
    if (m_manager != nullptr)
        m_manager->disconnect();
    if (m_reply != nullptr)
        m_reply->disconnect();
}

bool Update::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Returning true swallows the key, so these keys do not act on the window.
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
                return true;
            break;
        }
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_windowPos = pos();
                m_pressPos = mouse->globalPos();
                // The frameless window has no title bar, so it is dragged by its surface. With the
                // window at (100,100) and a press at (130,110) the offset is (30,10); a move to
                // (150,140) then puts the window at (120,130).
                m_dragOffset = m_pressPos - m_windowPos;
            }
            break;
        }
        case QEvent::MouseMove:
            move(static_cast<QMouseEvent *>(event)->globalPos() - m_dragOffset);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Update::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A QWidget subclass draws its style sheet's background itself.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    // The border is drawn after the background, which would otherwise cover it.
    painter.setPen(QPen(QColor(QStringLiteral("#D9D9D9")), 2));
    painter.drawRect(rect());
    QWidget::paintEvent(event);
}

void Update::closeEvent(QCloseEvent *event)
{
    disconnectAll();
    // The watchdog must not report a timeout for a window that has been closed.
    m_timer->stop();
    event->accept();
}

void Update::slot_widgetMin()
{
    showMinimized();
}
