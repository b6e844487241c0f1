/*
 * Shows a picture inside a circle, taken from a local file, a pixmap or a web address. setUrl
 * looks in the picture folder first and downloads only what is not there; replyFinished then shows
 * the picture and keeps a copy for the next time. A folder given to setUrlSavePath counts from the
 * next setUrl on. BaseCRoundLabel paints its pixmap in the same way and repaints as the mouse
 * enters or leaves.
 */
#include "widget_kit/base_round_label.h"

#include "widget_kit/network_tls.h"
#include "round_picture.h"

#include <core_kit/client_config.h>
#include <core_kit/program_folder.h>
#include <core_kit/safe_path.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace {

bool isSiteRoot(const QString &url)
{
    return url == ClientConfig::instance().apiBaseUrl(ClientConfig::ApiHost::Main) + QLatin1Char('/');
}

QString folderInProgramFolder(const QString &folder)
{
    return QDir::isAbsolutePath(folder) ? folder : QDir::cleanPath(ProgramFolder::filePath(folder));
}

} // namespace

BaseRoundLabel::BaseRoundLabel(QWidget *parent)
    : QLabel(parent)
{}

BaseRoundLabel::~BaseRoundLabel() = default;

QString BaseRoundLabel::cachePath() const
{
    return SafePath::childPath(folderInProgramFolder(m_strSavePath), m_strFileName);
}

void BaseRoundLabel::setUrl(QString &url)
{
    if (url.isEmpty() || isSiteRoot(url))
        return;
    // "pics/a.png" gives "a.png"; without a slash lastIndexOf is -1 and the whole text is the
    // name. Addresses that end alike share one cached file.
    m_strFileName = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);

    // Only the newest picture is wanted: a download still running is dropped.
    if (QNetworkReply *outdated = m_pPendingReply.data()) {
        // abort emits finished at once, so replyFinished runs inside it. With the pointer cleared
        // first, it takes the reply as outdated and leaves the manager for the request below.
        m_pPendingReply.clear();
        outdated->abort();
    }

    // The name comes from outside: one that would not stay inside the picture
    // folder (empty, "..", ...) shows nothing.
    const QString cached = cachePath();
    if (cached.isEmpty())
        return;
    if (QFileInfo::exists(cached)) {
        // A folder or a broken file gives no picture and changes nothing.
        const QPixmap copy = round_picture::scaledForLabel(QPixmap(cached), size());
        if (!copy.isNull())
            setPixmap(copy);
        return;
    }

    const QUrl address(url);
    const QString scheme = address.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return;
    if (m_pManager == nullptr) {
        m_pManager = new QNetworkAccessManager(this);
        connect(m_pManager, &QNetworkAccessManager::finished, this, &BaseRoundLabel::replyFinished);
    }
    QNetworkRequest request(address);
    if (scheme == QLatin1String("https"))
        request.setSslConfiguration(downloadTlsConfiguration());
    // Kept apart, because setUrlSavePath may change what cachePath returns while the download
    // runs.
    m_strPendingCachePath = cached;
    m_pPendingReply = m_pManager->get(request);
}

void BaseRoundLabel::replyFinished(QNetworkReply *reply)
{
    if (reply == nullptr)
        return;
    reply->deleteLater();
    if (reply != m_pPendingReply.data())
        return; // outdated by a later setUrl
    m_pPendingReply.clear();

    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray data = reply->readAll();
        QPixmap picture;
        // Only data that decodes as a picture is stored, so an error page sent as a success does
        // not end up in the folder. The received bytes are kept, not the canvas made for this
        // label's size.
        if (picture.loadFromData(data)) {
            setPixmap(round_picture::onCanvas(picture, size()));
            keepCopy(data);
        }
    }
    // Deleted later, as this slot runs from the manager's own signal. The next download makes a
    // new one.
    m_pManager->deleteLater();
    m_pManager = nullptr;
}

void BaseRoundLabel::keepCopy(const QByteArray &data) const
{
    QDir().mkpath(QFileInfo(m_strPendingCachePath).path());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short
    // write leaves no partial picture that setUrl would take for the cached one.
    QSaveFile file(m_strPendingCachePath);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size())
        file.commit();
}

void BaseRoundLabel::setUrlSavePath(QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    m_strSavePath = folder;
}

void BaseRoundLabel::setLocalUrl(QString &path)
{
    const QPixmap picture(path);
    if (!picture.isNull())
        setPixmap(round_picture::scaledForLabel(picture, size()));
}

void BaseRoundLabel::setRecPic(QPixmap picture, QPixmap second, bool flag)
{
    m_bRecFlag = flag;
    m_recPixmap = second;
    setPixmap(round_picture::onCanvas(picture, size()));
}

void BaseRoundLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

// Empty, so QLabel does not see the release; clicked went out on the press already.
void BaseRoundLabel::mouseReleaseEvent(QMouseEvent *)
{}

void BaseRoundLabel::enterEvent(QEvent *)
{
    QLabel::setCursor(Qt::PointingHandCursor);
}

void BaseRoundLabel::leaveEvent(QEvent *)
{
    QLabel::setCursor(Qt::ArrowCursor);
}

void BaseRoundLabel::paintEvent(QPaintEvent *event)
{
    if (!round_picture::paintInCircle(*this))
        QLabel::paintEvent(event);
}

BaseCRoundLabel::BaseCRoundLabel(QWidget *parent)
    : QLabel(parent)
{}

BaseCRoundLabel::~BaseCRoundLabel() = default;

void BaseCRoundLabel::enterEvent(QEvent *)
{
    update();
}

void BaseCRoundLabel::leaveEvent(QEvent *)
{
    update();
}

void BaseCRoundLabel::paintEvent(QPaintEvent *event)
{
    if (!round_picture::paintInCircle(*this))
        QLabel::paintEvent(event);
}
