/*
 * Keeps one small picture per account and fetches those not yet on disk. resolve() settles an
 * account at once from the cache or the default picture, or notes the running reply in m_pending;
 * replyFinished() later takes that note back, writes the file and stores the picture. Each stored
 * picture passes through setAvatar() and roundPicture(), so picture() returns it ready to draw.
 */
#include "lesson/avatar_book.h"

#include "lesson/picture_download.h"

#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>

namespace {

constexpr int kSide = 38;
constexpr int kTransferTimeoutMs = 30000;

QString defaultPicturePath()
{
    return QStringLiteral("./resources/ui/skin/MainForm/defaultTx.png");
}

} // namespace

AvatarBook::AvatarBook(bool keepFirstPicture, QObject *parent)
    : QObject(parent)
    , m_bKeepFirstPicture(keepFirstPicture)
    , m_pManager(new QNetworkAccessManager(this))
{
    connect(m_pManager, &QNetworkAccessManager::finished, this, &AvatarBook::replyFinished);
}

QString AvatarBook::resolve(const QString &accid, const QString &url)
{
    // Only secure addresses are fetched; an address that is not, or whose
    // file name would leave the cache folder, shows the default picture.
    const QString path = url.startsWith(QLatin1String("https")) && picture_download::isWebAddress(url)
                             ? picture_download::cacheFilePath(QStringLiteral("icon"), url)
                             : QString();
    if (path.isEmpty()) {
        setAvatar(accid, QString());
        return QString();
    }
    if (QFileInfo::exists(path)) {
        setAvatar(accid, path);
        return path;
    }
    QNetworkRequest request = picture_download::requestFor(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    // Several downloads can run at once and end in any order, so the reply itself is the key.
    // Until it ends, the account keeps its former picture or none, although the returned path
    // already names the coming file.
    m_pending.insert(m_pManager->get(request), Pending{accid, path});
    return path;
}

QVariant AvatarBook::picture(const QString &accid) const
{
    const auto it = m_pictures.constFind(accid);
    return it == m_pictures.cend() ? QVariant() : QVariant(*it);
}

QPixmap AvatarBook::roundPicture(const QString &path)
{
    const QPixmap fallback(defaultPicturePath());
    QPixmap picture(path);
    if (picture.isNull())
        return fallback.isNull() ? QPixmap()
                                 : fallback.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // The default picture serves as a stencil: it goes first onto the transparent canvas, then
    // SourceIn keeps the avatar's pixels only where the canvas already has alpha. The order of the
    // two draws and the alpha channel are both needed.
    QImage canvas(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawPixmap(0, 0, fallback.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawPixmap(0, 0, picture.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap round = QPixmap::fromImage(canvas);
    if (round.width() > 4 * kSide || round.height() > 4 * kSide)
        round = round.scaled(4 * kSide, 4 * kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return round.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void AvatarBook::setAvatar(const QString &accid, const QString &path)
{
    // A default picture counts as the first one too.
    if (m_bKeepFirstPicture && m_pictures.contains(accid))
        return;
    m_pictures.insert(accid, roundPicture(path));
}

void AvatarBook::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // The note is removed whatever the outcome, so pendingCount() also falls on failure. An error
    // leaves the account's picture as it was and sends no signal.
    const Pending pending = m_pending.take(reply);
    if (reply->error() != QNetworkReply::NoError || pending.accid.isEmpty())
        return;
    const QImage body = QImage::fromData(reply->readAll());
    if (body.isNull()) {
        setAvatar(pending.accid, QString());
    } else {
        // The file must be written first, because setAvatar() reads the picture back from this
        // path.
        body.save(pending.path);
        setAvatar(pending.accid, pending.path);
    }
    emit pictureArrived();
}
