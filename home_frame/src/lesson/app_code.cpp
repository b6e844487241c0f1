/*
 * Turns the mouse crossing an icon area into show and hide signals, fills a fixed-size popup with
 * a picture from a configured address, and lays out a one-label message box. The popup looks in
 * the cache folder first and downloads only when the file is not there. The reply then arrives in
 * slot_replyFinished(), which shows the picture, stores it for later popups and drops the network
 * manager, whose existence is what isDownloading() reports.
 */
#include "lesson/app_code.h"

#include "lesson/paint_shadow_frame.h"
#include "lesson/picture_download.h"

#include <core_kit/client_config.h>
#include <widget_kit/window_translucency.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QUrl>

namespace {

constexpr int kPictureSide = 114;

QString qrAddress()
{
    return ClientConfig::instance().value(QStringLiteral("home/appQrCode"));
}

} // namespace

AppLabel::AppLabel(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void AppLabel::enterEvent(QEvent *event)
{
    // An event of another type gives a null pointer here, and the cursor's present position is
    // used instead. Both are global screen coordinates, not positions inside the label.
    const auto *enter = dynamic_cast<QEnterEvent *>(event);
    const QPoint at = enter != nullptr ? enter->globalPos() : QCursor::pos();
    emit signal_showApp(at.x(), at.y());
    event->accept();
}

void AppLabel::leaveEvent(QEvent *event)
{
    emit signal_hideApp();
    event->accept();
}

AppCode::AppCode(QWidget *parent)
    : QDialog(parent)
{
    auto *outer = new QGridLayout(this);
    auto *inner = new QWidget(this);
    m_pLabel = new QLabel(inner);
    m_pLabel->setObjectName(QStringLiteral("m_pLabel"));
    m_pLabel->setFixedSize(kPictureSide, kPictureSide);
    auto *innerLayout = new QGridLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->addWidget(m_pLabel);
    inner->setFixedSize(kPictureSide, kPictureSide);
    // Margins of 10 on each side leave 124 x 124 of the 144, enough for the 114 x 114 holder.
    setFixedSize(144, 144);
    outer->addWidget(inner);
    outer->setContentsMargins(10, 10, 10, 10);
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::FramelessWindowHint);
    WindowTranslucency::setTranslucentBackground(*this);
    loadPicture();
}

void AppCode::loadPicture()
{
    const QString url = qrAddress();
    m_fileName = QUrl(url).fileName();
    m_filePath = picture_download::cacheFilePath(QStringLiteral("icon"), url);
    if (m_filePath.isEmpty() || !picture_download::isWebAddress(url))
        return;
    if (QFileInfo::exists(m_filePath)) {
        // slot_replyFinished() saves pictures already scaled to the label, so none is scaled here.
        m_pLabel->setPixmap(QPixmap(m_filePath));
        return;
    }
    if (m_pManager == nullptr) {
        m_pManager = new QNetworkAccessManager(this);
        connect(m_pManager, &QNetworkAccessManager::finished, this, &AppCode::slot_replyFinished);
    }
    m_pManager->get(picture_download::requestFor(url));
}

void AppCode::slot_replyFinished(QNetworkReply *reply)
{
    // A failed download shows the error picture but saves nothing, so the next popup built asks
    // again. Data that cannot be decoded changes neither label nor cache.
    if (reply->error() != QNetworkReply::NoError) {
        m_pLabel->setPixmap(QPixmap(QStringLiteral("./resources/ui/skin/MainForm/loaderror.png"))
                                .scaled(m_pLabel->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        QPixmap picture;
        picture.loadFromData(reply->readAll());
        if (!picture.isNull()) {
            const QSize side = m_pLabel->size();
            // Large pictures shrink in two steps, first to fit 4 x 114 = 456 with their
            // proportions kept, then to exactly 114 x 114. A 1000 x 1000 picture takes both steps,
            // a 300 x 300 one only the second.
            if (picture.width() > 4 * side.width() || picture.height() > 4 * side.height())
                picture = picture.scaled(4 * side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            picture = picture.scaled(side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_pLabel->setPixmap(picture);
            picture.save(m_filePath);
        }
    }
    // Deletion is put off because this slot runs inside the manager's own finished signal.
    // Clearing the pointer at once lets a later loadPicture() make a new manager.
    reply->deleteLater();
    m_pManager->deleteLater();
    m_pManager = nullptr;
}

void AppCode::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    paintShadowFrame(painter, *this);
}

JoinClassRoomErrorPrompt::JoinClassRoomErrorPrompt(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("JoinClassRoomErrorPrompt"));
    resize(222, 35);
    setMinimumSize(222, 30);
    // 16777215 is Qt's own upper limit for widget sizes, so the width is free to grow while the
    // height stays between 30 and 35.
    setMaximumSize(16777215, 35);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("width:222px; height:30px;border-radius: 4px;\n"
                                        "  background-color: #3a3c45; color:#fff; font-family:'微软雅黑'; "
                                        "font-size:12px; text-align:center"));
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 0, 0);
    setWindowTitle(QCoreApplication::translate("JoinClassRoomErrorPrompt", "JoinClassRoomErrorPrompt"));
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowOpacity(0.7);
}

void JoinClassRoomErrorPrompt::setErrorText(QString text)
{
    label->setText(text);
}
