/*
 * Runs the frameless window that carries the pages and does by hand what a system frame would do:
 * dragging, maximising and restoring. The mouse handlers share maximized, normalGeometry and
 * dragOffset. The flag must be set before each setGeometry, because resizeEvent records
 * normalGeometry only while maximized is false. The shadow lives in ShadowFrame, which the window
 * tells of its shows, hides, moves, resizes and paints. The constructor sets the shadow's host
 * before creating the shadow, since create gives up without one.
 */
#include "frame/home_frame_ui.h"

#include "frame/native_shadow.h"

#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/skin_handle.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The available area of the screen with this index (an empty rectangle when
// there is no such screen).
QRect screenArea(int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return index >= 0 && index < screens.size() ? screens.at(index)->availableGeometry() : QRect();
}

} // namespace

HomeFrameUI::HomeFrameUI(QWidget *parent)
    : BaseWidget(parent)
{
    pageLayout = new QVBoxLayout(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    ShadowFrame::setShadowHost(this);
    ShadowFrame::create(QColor(0, 0, 0));
}

HomeFrameUI::~HomeFrameUI()
{
    // The strips belong to this window; they go with it.
    ShadowFrame::release();
    ShadowFrame::setShadowHost(nullptr);
}

void HomeFrameUI::setPageWidget(QWidget *page)
{
    if (!page)
        return;
    // The strips go away while the page changes; the next paintEvent shows them again.
    ShadowFrame::refresh(ShadowFrame::HideChange);
    pageLayout->addWidget(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    setLayout(pageLayout);
    applyPageMargins();
    page->show();
    maximized = false;
    // A new page starts in the normal state, so an earlier maximised geometry cannot be restored
    // onto it.
    normalGeometry = frameGeometry();
    currentPage = page;
}

// With an inner shadow of 10 pixels the margins are 10, 10, 10 and 11; without one they are 0, 0,
// 0 and 1.
void HomeFrameUI::applyPageMargins()
{
    // One pixel row stays free at the bottom for the line the window paints;
    // without compositing the shadow is drawn inside the window, around it.
    const int inner = ShadowFrame::usesInnerMargin() ? ShadowFrame::thickness() : 0;
    setContentsMargins(inner, inner, inner, inner + 1);
}

// Runs backwards because takeAt shortens the layout. Deleting the item frees only the layout's
// entry: the page itself stays alive, hidden, and can be placed again later.
void HomeFrameUI::clearPageWidgets()
{
    for (int i = pageLayout->count() - 1; i >= 0; --i) {
        QLayoutItem *item = pageLayout->takeAt(i);
        if (QWidget *widget = item->widget()) {
            widget->hide();
            pageLayout->removeWidget(widget);
        }
        delete item;
    }
}

void HomeFrameUI::setResizable(bool value)
{
    resizable = value;
    ShadowFrame::setShadowHitTest(value);
    BaseWidget::setCursor(value);
}

void HomeFrameUI::setMovable(bool value)
{
    movable = value;
}

QPoint HomeFrameUI::centredPosition(const QSize &size, const QRect &available)
{
    return QPoint((available.width() - size.width()) / 2, (available.height() - size.height()) / 2);
}

void HomeFrameUI::moveToScreenCenter()
{
    move(centredPosition(size(), QApplication::desktop()->availableGeometry(this)));
}

void HomeFrameUI::showHost()
{
    show();
    if (currentPage)
        currentPage->show();
}

// Uses setGeometry rather than Qt's maximised state, so Qt still sees a normal window and the
// maximized flag alone tells the difference.
void HomeFrameUI::showMaximizedToDesktop()
{
    maximized = true;
    setGeometry(DeskTopRelevant::GetInstance()->GetDeskTopSize(this));
}

void HomeFrameUI::showNormalGeometry()
{
    maximized = false;
    setGeometry(normalGeometry);
}

QSize HomeFrameUI::sizeForPage(const QSize &pageSize) const
{
    if (!ShadowFrame::usesInnerMargin())
        return pageSize;
    const int inner = ShadowFrame::thickness();
    return pageSize + QSize(2 * inner, 2 * inner);
}

QSize HomeFrameUI::frameAroundPage()
{
    const int inner = ShadowFrame::usesInnerMargin() ? ShadowFrame::thickness() : 0;
    return QSize(2 * inner, 2 * inner + 1);
}

int HomeFrameUI::shadowOutside()
{
    return ShadowFrame::usesInnerMargin() ? 0 : ShadowFrame::thickness();
}

bool HomeFrameUI::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

void HomeFrameUI::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        leftPressed = true;
        // Keeps where the window was gripped: pressed at (500, 300) with the corner at (400, 250),
        // the offset is (100, 50), and a move to (520, 310) puts the corner at (420, 260).
        dragOffset = event->globalPos() - frameGeometry().topLeft();
    }
    event->accept();
}

void HomeFrameUI::mouseReleaseEvent(QMouseEvent *event)
{
    leftPressed = false;
    // mouseMoveEvent records the geometry before each move and so lags one step behind; this
    // stores the final place.
    if (!maximized)
        normalGeometry = frameGeometry();
    event->accept();
}

// Qt sends this in place of the second press, so leftPressed stays false and a small movement
// afterwards does not drag the window just maximised.
void HomeFrameUI::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (resizable) {
        if (maximized) {
            maximized = false;
            setGeometry(normalGeometry);
            emit signal_HomeFrameUI_ShowMaxStatus(false);
        } else {
            maximized = true;
            setGeometry(DeskTopRelevant::GetInstance()->GetDeskTopSize(this));
            emit signal_HomeFrameUI_ShowMaxStatus(true);
        }
    }
    event->accept();
}

// Scales the cursor position by the share of the desk the window leaves free. For a 960 x 520
// window on a 1920 x 1040 desk both shares are 0.5, so a cursor at (1000, 10) gives the corner
// (500, 5). The desk must not be empty, as its width and height are divisors.
QPoint HomeFrameUI::restoreByDragPosition(const QRect &normal, const QRect &desk, const QPoint &cursor,
                                          bool secondScreen, int firstScreenRight, int secondScreenLeft)
{
    const double xShare = 1.0 - double(normal.width()) / double(desk.width());
    const double yShare = 1.0 - double(normal.height()) / double(desk.height());
    const int y = int(yShare * cursor.y());
    const int x =
        secondScreen ? int(xShare * (cursor.x() - firstScreenRight)) + secondScreenLeft : int(xShare * cursor.x());
    return QPoint(x, y);
}

bool HomeFrameUI::onSecondScreen() const
{
    return QApplication::desktop()->screenNumber(this) == 1 && x() > 0;
}

void HomeFrameUI::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!leftPressed)
        return;
    if (maximized) {
        maximized = false;
        const QRect desk = DeskTopRelevant::GetInstance()->GetDeskTopSize(this);
        const bool second = onSecondScreen();
        const QPoint corner =
            restoreByDragPosition(normalGeometry, desk, event->globalPos(), second, second ? screenArea(0).right() : 0,
                                  second ? screenArea(1).left() : 0);
        setGeometry(corner.x(), corner.y(), normalGeometry.width(), normalGeometry.height());
        emit signal_HomeFrameUI_ShowMaxStatus(false);
        return;
    }
    normalGeometry = frameGeometry();
    if (movable)
        move(event->globalPos() - dragOffset);
}

// The inner shadow comes first because it fills the whole window with white, which would cover the
// line. With a height of 321 and a shadow of 10, the line is at row 310, just below the page.
void HomeFrameUI::paintEvent(QPaintEvent *)
{
    ShadowFrame::paintInnerShadow(this);
    QPainter painter(this);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    const int inner = ShadowFrame::usesInnerMargin() ? ShadowFrame::thickness() : 0;
    const int bottom = height() - 1 - inner;
    painter.drawLine(inner, bottom, width() - inner, bottom);
    ShadowFrame::refresh(ShadowFrame::PaintChange);
}

void HomeFrameUI::resizeEvent(QResizeEvent *event)
{
    if (!maximized)
        normalGeometry = frameGeometry();
    // Keeps a drag going when it restores the window. Maximised at (0, 0) and pressed at (1000,
    // 10), the offset is (1000, 10); once the corner is at (500, 5) it becomes (500, 5), so the
    // next move does not jump. Outside a drag the value does not matter, as the next press sets it
    // anew.
    const QPoint topLeft = frameGeometry().topLeft();
    if (onSecondScreen())
        dragOffset = dragOffset + screenArea(1).topLeft() - topLeft;
    else
        dragOffset = dragOffset - topLeft;
    ShadowFrame::refresh(ShadowFrame::SizeChange);
    event->accept();
}

void HomeFrameUI::moveEvent(QMoveEvent *event)
{
    ShadowFrame::refresh(ShadowFrame::MoveChange);
    BaseWidget::moveEvent(event);
}

// Hides the strips even on show: they return with the first paint, not before the window has
// content.
void HomeFrameUI::showEvent(QShowEvent *event)
{
    ShadowFrame::refresh(ShadowFrame::HideChange);
    BaseWidget::showEvent(event);
}

void HomeFrameUI::hideEvent(QHideEvent *event)
{
    ShadowFrame::refresh(ShadowFrame::HideChange);
    BaseWidget::hideEvent(event);
}
