/*
 * Ties an application-wide event filter to the time the popup is on screen: a press outside leads
 * through hide() to hideEvent(), which takes the filter away again.
 */
#include "banned_time_item.h"

#include <core_kit/program_folder.h>
#include <widget_kit/window_translucency.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

BannedTimeItem::BannedTimeItem(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    WindowTranslucency::setTranslucentBackground(*this);
}

BannedTimeItem::~BannedTimeItem()
{
    // By the time QWidget's destructor runs, this class's hideEvent() can no longer be reached, so
    // the filter is removed here.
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
        // Screen coordinates, since the press may belong to another widget. A popup 128 wide at x
        // 100 covers 100 to 227.
        const QRect popup(mapToGlobal(QPoint(0, 0)), size());
        if (!popup.contains(cursor))
            hide();
    }
    // The base returns false, so the press still goes on to its own widget.
    return QWidget::eventFilter(watched, event);
}

void BannedTimeItem::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    WindowTranslucency::paintShadow(painter, *this,
                                    QPixmap(ProgramFolder::filePath(QStringLiteral("resources/ui/skin/shadow.png"))));
}
