/*
 * Sizes windows to the available area of their screen and keeps them inside it. The first fit()
 * attaches a Keeper to the window, which stores the request and applies it. The Keeper applies it
 * again when the window changes screens or the available area changes. whenRefitted() registers a
 * callback for those later runs, so it has to come after fit().
 */
#include "widget_kit/window_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace window_fit {

namespace {

QScreen *screenOf(const QWidget *window)
{
    QScreen *screen = nullptr;
    if (window != nullptr) {
        // A window not yet shown has no handle of its own: it opens on the
        // screen of the window it belongs to.
        const QWidget *top = window->window();
        if (top->windowHandle() == nullptr && top->parentWidget() != nullptr)
            top = top->parentWidget()->window();
        screen = top->screen();
    }
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// What a fitted window wants, kept with it so that it can take the bounds of
// another screen when it goes there.
class Keeper : public QObject
{
public:
    // The window becomes the parent, so the Keeper is destroyed along with it.
    Keeper(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("window_fit_keeper"));
        window->installEventFilter(this);
        // Covers a window that already has its native handle; for others the event filter catches
        // it later.
        watchHandle();
    }

    // Kept as requested, before any reduction, so a size cut down on a small screen can grow back
    // on a larger one.
    QSize wanted;
    QSize ownMinimum; // the window's own smallest size when it was first fitted
    int shadow = 0;
    Take take = Take::SizeAndMinimum;
    // Called after a refit from takeBounds; fit() returns the size to its caller instead.
    std::function<void(const QSize &)> taken;

    QSize apply()
    {
        const QRect area = availableArea(m_window);
        const QSize size = sizeOnScreen(wanted, area.size(), shadow);
        switch (take) {
        case Take::SizeAndMinimum:
            m_window->setMinimumSize(size);
            m_window->resize(size);
            break;
        case Take::MinimumOnly: {
            m_window->setMinimumSize(size);
            // Its own size, but never more than the screen holds.
            const QSize room = sizeOnScreen(m_window->size(), area.size(), shadow).expandedTo(size);
            if (room != m_window->size())
                m_window->resize(room);
            break;
        }
        case Take::SizeOnly:
            // resize() cannot go below the minimum, so that is cut to the screen first: 900 high
            // becomes 700 where 700 is available and the shadow is 0. Starting from ownMinimum
            // restores it on a larger screen.
            m_window->setMinimumSize(ownMinimum.boundedTo(sizeOnScreen(ownMinimum, area.size(), shadow)));
            m_window->resize(size);
            break;
        case Take::Fixed:
            m_window->setFixedSize(size);
            break;
        }
        return size;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
            watchHandle();
        return false;
    }

private:
    void watchHandle()
    {
        QWindow *handle = m_window->windowHandle();
        // Show comes more than once for the same handle, and a second connect would run takeScreen
        // twice per change.
        if (handle == nullptr || handle == m_handle)
            return;
        if (m_handle)
            disconnect(m_handle, nullptr, this, nullptr);
        m_handle = handle;
        connect(handle, &QWindow::screenChanged, this, &Keeper::takeScreen);
        watchScreen(handle->screen());
    }

    void watchScreen(QScreen *screen)
    {
        // Otherwise changes to the screen the window has left would still refit it.
        if (m_screen)
            disconnect(m_screen, nullptr, this, nullptr);
        m_screen = screen;
        if (screen != nullptr)
            connect(screen, &QScreen::availableGeometryChanged, this, &Keeper::takeBounds);
    }

    void takeScreen(QScreen *screen)
    {
        watchScreen(screen);
        takeBounds();
    }

    void takeBounds()
    {
        if (m_window->isFullScreen() || m_window->isMaximized())
            return;
        const QSize size = apply();
        // Runs before the position is worked out, so a resize made by the callback is taken into
        // account below.
        if (taken)
            taken(size);
        const QRect area = availableArea(m_window);
        const QPoint inside = keepInside(m_window->pos(), m_window->size(), area, shadow);
        if (inside != m_window->pos())
            m_window->move(inside);
    }

    QWidget *m_window;
    // Guarded pointers become null when the handle or screen is destroyed, which the checks before
    // disconnect depend on.
    QPointer<QWindow> m_handle;
    QPointer<QScreen> m_screen;
};

Keeper *keeperOf(const QWidget *window)
{
    // Keeper has no Q_OBJECT macro, which qobject_cast would need. The result is null for a window
    // that was not fitted.
    return dynamic_cast<Keeper *>(
        window->findChild<QObject *>(QStringLiteral("window_fit_keeper"), Qt::FindDirectChildrenOnly));
}

} // namespace

// Width and height are limited separately. Wanting 1200 by 900 with 1366 by 728 available and a
// shadow of 10 leaves room for 1346 by 708 and gives 1200 by 708.
QSize sizeOnScreen(const QSize &wanted, const QSize &available, int shadow)
{
    if (available.isEmpty())
        return wanted;
    const QSize room(std::max(0, available.width() - 2 * shadow), std::max(0, available.height() - 2 * shadow));
    return wanted.boundedTo(room);
}

QRect availableArea(const QWidget *window)
{
    const QScreen *screen = screenOf(window);
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QPoint keepInside(const QPoint &topLeft, const QSize &size, const QRect &available, int shadow)
{
    if (!available.isValid())
        return topLeft;
    const QRect room = available.adjusted(shadow, shadow, -shadow, -shadow);
    // Right and bottom first: where the window is larger than the room, its
    // title bar (top) and its left edge win.
    const auto keep = [](int start, int length, int first, int end) {
        // For a room from 10 to 1356, a start of 1200 with length 400 moves back to 956. A length
        // of 1500 would give -144, so the start becomes 10.
        return std::max(first, std::min(start, end - length));
    };
    // left() + width() is the true end; QRect's right() is one pixel less.
    return QPoint(keep(topLeft.x(), size.width(), room.left(), room.left() + room.width()),
                  keep(topLeft.y(), size.height(), room.top(), room.top() + room.height()));
}

QPoint centred(const QSize &size, const QRect &available, int shadow)
{
    const QPoint centre(available.x() + (available.width() - size.width()) / 2,
                        available.y() + (available.height() - size.height()) / 2);
    return keepInside(centre, size, available, shadow);
}

QSize fit(QWidget *window, const QSize &wanted, int shadow, Take take)
{
    if (window == nullptr)
        return wanted;
    Keeper *keeper = keeperOf(window);
    if (keeper == nullptr) {
        keeper = new Keeper(window);
        // Read once, before apply() sets a minimum that would otherwise be taken for the window's
        // own.
        keeper->ownMinimum = window->minimumSize();
    }
    keeper->wanted = wanted;
    keeper->shadow = shadow;
    keeper->take = take;
    return keeper->apply();
}

void whenRefitted(QWidget *window, std::function<void(const QSize &)> taken)
{
    if (window == nullptr)
        return;
    if (Keeper *keeper = keeperOf(window))
        keeper->taken = std::move(taken);
}

} // namespace window_fit
