#include "banned_time_item.h"

#include <core_kit/program_folder.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kShadowBorder = 20;

} // namespace

BannedTimeItem::BannedTimeItem(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

BannedTimeItem::~BannedTimeItem()
{
    removeMouseHook();
}

void BannedTimeItem::installMouseHook()
{
    if (m_hookInstalled)
        return;
    qApp->installEventFilter(this);
    m_hookInstalled = true;
}

void BannedTimeItem::removeMouseHook()
{
    if (!m_hookInstalled)
        return;
    qApp->removeEventFilter(this);
    m_hookInstalled = false;
}

void BannedTimeItem::hideEvent(QHideEvent *event)
{
    removeMouseHook();
    QWidget::hideEvent(event);
}

bool BannedTimeItem::eventFilter(QObject *watched, QEvent *event)
{
    // Moves never count; every button press outside the shown popup hides it
    // (the edges belong to the popup).
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && isVisible()) {
        const QPoint cursor = static_cast<QMouseEvent *>(event)->globalPos();
        const QRect popup(mapToGlobal(QPoint(0, 0)), size());
        if (!popup.contains(cursor))
            hide();
    }
    return QWidget::eventFilter(watched, event);
}

void BannedTimeItem::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    const QPixmap shadow(ProgramFolder::filePath(QStringLiteral("resources/ui/skin/shadow.png")));
    if (shadow.isNull())
        return;
    QPainter painter(this);
    paintShadowFrame(painter, shadow, size());
}

void BannedTimeItem::paintShadowFrame(QPainter &painter, const QPixmap &shadow, const QSize &size)
{
    const int b = kShadowBorder;
    const int iw = shadow.width() - 2 * b;
    const int ih = shadow.height() - 2 * b;
    const int ww = size.width() - 2 * b;
    const int wh = size.height() - 2 * b;
    const int iRight = shadow.width() - b;
    const int iBottom = shadow.height() - b;
    const int wRight = size.width() - b;
    const int wBottom = size.height() - b;
    // Corners.
    painter.drawPixmap(QRect(0, 0, b, b), shadow, QRect(0, 0, b, b));
    painter.drawPixmap(QRect(wRight, 0, b, b), shadow, QRect(iRight, 0, b, b));
    painter.drawPixmap(QRect(0, wBottom, b, b), shadow, QRect(0, iBottom, b, b));
    painter.drawPixmap(QRect(wRight, wBottom, b, b), shadow, QRect(iRight, iBottom, b, b));
    // Edges.
    painter.drawPixmap(QRect(b, 0, ww, b), shadow, QRect(b, 0, iw, b));
    painter.drawPixmap(QRect(b, wBottom, ww, b), shadow, QRect(b, iBottom, iw, b));
    painter.drawPixmap(QRect(0, b, b, wh), shadow, QRect(0, b, b, ih));
    painter.drawPixmap(QRect(wRight, b, b, wh), shadow, QRect(iRight, b, b, ih));
    // Centre.
    painter.drawPixmap(QRect(b, b, ww, wh), shadow, QRect(b, b, iw, ih));
}
