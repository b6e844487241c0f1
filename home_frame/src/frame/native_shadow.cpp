/*
 * Draws a soft shadow around one host window, as four strip windows where translucency is
 * available and otherwise as a band inside the host. create turns a corner picture into tables of
 * alpha values, and paintStrip builds the image of each strip from them. refresh, called by the
 * host on its events, keeps the strips placed, painted, shown or hidden. The strips also take the
 * mouse, so that a press on one resizes the host. Everything works on one shared state, so there
 * is one host at a time, and setShadowHost has to come before create.
 */
#include "frame/native_shadow.h"

#include <core_kit/program_folder.h>
#include <widget_kit/window_translucency.h>

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <array>

namespace {

QRgb colourOf(const QColor &colour, uchar alpha)
{
    return qRgba(colour.red(), colour.green(), colour.blue(), alpha);
}

} // namespace

// One strip: shows its picture with per-pixel alpha and passes presses on to
// the host's system resize.
class ShadowStripWindow : public QWidget
{
public:
    // The flags and WA_ShowWithoutActivating keep a strip from taking the focus from its host.
    // Mouse tracking is on because the resize cursor has to change while no button is pressed.
    explicit ShadowStripWindow(ShadowFrame::Strip strip)
        : QWidget(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
        , m_strip(strip)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMouseTracking(true);
        setObjectName(QStringLiteral("shadowStrip%1").arg(int(strip)));
    }

    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        update();
    }
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Replaces the pixels instead of blending, so the picture's alpha becomes the window's own
        // and repeated paints do not darken the shadow.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_picture);
    }
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *) override { m_trackedEdges = {}; }
    // Closing a strip closes the window it belongs to.
    void closeEvent(QCloseEvent *event) override;

private:
    ShadowFrame::Strip m_strip;
    QImage m_picture;
    // Where the window system cannot resize for us, the strip follows the
    // mouse itself.
    Qt::Edges m_trackedEdges;
    // The host's geometry and the cursor at the press. Each move is computed from these two, not
    // from the previous move, so reaching the minimum size does not make the edge drift from the
    // cursor.
    QRect m_trackStart;
    QPoint m_pressPoint;
};

namespace {

struct ShadowState
{
    // Becomes null by itself when the host is destroyed; the code tests it before use.
    QPointer<QWidget> host;
    bool hitTest = true;
    bool created = false;
    bool innerMargin = false;
    bool forceInner = false;
    bool hidden = true;
    QColor colour = Qt::black;
    ShadowFrame::Tables tables;
    // The frame the strips were last laid out for, in global coordinates. refresh compares against
    // it, and the mouse handlers use it to find the corners.
    QRect lastFrame;
    int paintCount = 0;
    std::array<ShadowStripWindow *, 4> windows{};
};

ShadowState &state()
{
    static ShadowState shadow;
    return shadow;
}

// The side strips run the full height and own the corners; top and bottom fill the space between.
// For a frame of 320 x 220 at (0, 0) and t = 10, Top is (10, 0, 300, 10), Bottom (10, 210, 300,
// 10), Right (310, 0, 10, 220) and Left (0, 0, 10, 220).
QRect stripGeometry(ShadowFrame::Strip strip, const QRect &frame, int t)
{
    switch (strip) {
    case ShadowFrame::Top:
        return QRect(frame.x() + t, frame.y(), frame.width() - 2 * t, t);
    case ShadowFrame::Bottom:
        return QRect(frame.x() + t, frame.y() + frame.height() - t, frame.width() - 2 * t, t);
    case ShadowFrame::Right:
        return QRect(frame.x() + frame.width() - t, frame.y(), t, frame.height());
    case ShadowFrame::Left:
        break;
    }
    return QRect(frame.x(), frame.y(), t, frame.height());
}

} // namespace

// Moves the dragged edges and holds the opposite ones, stopping at the minimum size. QRect's
// right() is left + width - 1, hence the ones. With left 100, width 400, a minimum of 300 and the
// left edge moved by 150, left becomes min(250, 200) = 200, which leaves a width of 300.
QRect ShadowFrame::resizedGeometry(const QRect &start, Qt::Edges edges, const QPoint &moved, const QSize &minimum)
{
    QRect result = start;
    if (edges & Qt::LeftEdge)
        result.setLeft(qMin(start.left() + moved.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        result.setRight(qMax(start.right() + moved.x(), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        result.setTop(qMin(start.top() + moved.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        result.setBottom(qMax(start.bottom() + moved.y(), start.top() + minimum.height() - 1));
    return result;
}

void ShadowStripWindow::closeEvent(QCloseEvent *event)
{
    // The strip itself must stay, since the shared state still points to it; release deletes it.
    event->ignore();
    if (QWidget *host = state().host)
        host->close();
}

void ShadowStripWindow::mouseMoveEvent(QMouseEvent *event)
{
    const ShadowState &shadow = state();
    if (!shadow.hitTest || !shadow.host) {
        unsetCursor();
        return;
    }
    if (m_trackedEdges && (event->buttons() & Qt::LeftButton)) {
        shadow.host->setGeometry(ShadowFrame::resizedGeometry(
            m_trackStart, m_trackedEdges, event->globalPos() - m_pressPoint, shadow.host->minimumSize()));
        return;
    }
    setCursor(frame_hit::cursorOf(
        ShadowFrame::hitCode(m_strip, event->globalPos().y(), shadow.lastFrame, shadow.tables.thickness)));
}

void ShadowStripWindow::mousePressEvent(QMouseEvent *event)
{
    const ShadowState &shadow = state();
    if (event->button() != Qt::LeftButton || !shadow.hitTest || !shadow.host || !shadow.host->windowHandle())
        return;
    const int code = ShadowFrame::hitCode(m_strip, event->globalPos().y(), shadow.lastFrame, shadow.tables.thickness);
    // The strip does not accept focus, so a press on it has to activate the host explicitly.
    shadow.host->activateWindow();
    const Qt::Edges edges = frame_hit::edgesOf(code);
    // A false result means the platform does not do the resize; the strip then notes the start,
    // and mouseMoveEvent does the work until the button is released.
    if (!shadow.host->windowHandle()->startSystemResize(edges)) {
        m_trackedEdges = edges;
        m_trackStart = shadow.host->geometry();
        m_pressPoint = event->globalPos();
    }
}

// Shifts the picture by two pixels into the map and raises each alpha to at least 1. Pixels
// outside the picture also count as 1, so a picture that failed to load gives a map of ones. The
// last row yields the edge profile: 1, 1, 3, 8, 20, 12 would give 1, 1, 3, 8, 20, ending at the
// drop to 12.
ShadowFrame::Tables ShadowFrame::buildTables(const QImage &corner)
{
    Tables tables;
    tables.cornerMap.resize(kMapSize * kMapSize);
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            uchar value = 1;
            if (x >= 2 && y >= 2) {
                const QPoint pixel(x - 2, y - 2);
                const int alpha = corner.valid(pixel) ? qAlpha(corner.pixel(pixel)) : 0;
                value = alpha < 2 ? 1 : uchar(alpha);
            }
            tables.cornerMap[y * kMapSize + x] = value;
        }
    }
    // The band runs from the outside in along the last row: it keeps rising
    // (or staying level) up to the darkest value and ends at the first drop.
    int previous = 0;
    for (int x = 0; x < kMapSize; ++x) {
        const uchar value = tables.map(kMapSize - 1, x);
        if (value < previous)
            break;
        tables.edgeProfile.append(value);
        previous = value;
    }
    tables.thickness = tables.edgeProfile.size() - 2 * kOffset;
    return tables;
}

// Grows the host by t on each side. A very small host still gets a frame of kMinimumFrame, which
// then extends to the right and downwards.
QRect ShadowFrame::frameFor(const QRect &host, int t)
{
    return QRect(host.x() - t, host.y() - t, qMax(host.width() + 2 * t, kMinimumFrame),
                 qMax(host.height() + 2 * t, kMinimumFrame));
}

QImage ShadowFrame::paintStrip(const Tables &tables, Strip strip, const QSize &frameSize, const QColor &colour)
{
    const int t = tables.thickness;
    const int c = kCornerSize;
    const int s = kOffset;
    const QRgb a0 = colourOf(colour, tables.edgeProfile.value(0));
    const auto m = [&](int row, int column) { return colourOf(colour, tables.map(row, column)); };
    const auto p = [&](int index) { return colourOf(colour, tables.edgeProfile.value(index)); };
    const int w = frameSize.width();
    const int h = frameSize.height();

    if (strip == Top || strip == Bottom) {
        QImage image(qMax(0, w - 2 * t), t, QImage::Format_ARGB32);
        image.fill(a0);
        const int width = image.width();
        const int endWidth = c + s - t;
        for (int v = 0; v < t; ++v) {
            int j = v;
            if (strip == Top) {
                if (v < 2 * s)
                    continue;
            } else {
                // The bottom strip reads the profile from its dark end, as its first row touches
                // the host. With t = 10 and s = 1, row 0 reads index 11 and row 9 reads index 2.
                j = t + 2 * s - 1 - v;
            }
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(v));
            for (int u = 0; u < width; ++u)
                line[u] = p(j);
            // Both ends continue the corner that the side strips begin: those use map columns s to
            // s + t - 1, so these start at s + t. The test against width keeps a short strip
            // within its line.
            for (int u = 0; u < endWidth && u < width; ++u) {
                line[u] = m(j, s + t + u);
                line[width - 1 - u] = m(j, s + t + u);
            }
        }
        return image;
    }

    // Built as the left strip and mirrored for the right one. The corner map fills the top, the
    // edge profile the middle, and the last c rows read the map upside down, the bottom row taking
    // map row 2 * s.
    QImage left(t, qMax(0, h), QImage::Format_ARGB32);
    left.fill(a0);
    for (int v = 2 * s; v < left.height(); ++v) {
        auto *line = reinterpret_cast<QRgb *>(left.scanLine(v));
        for (int u = s; u < t; ++u) {
            if (v < c + 2 * s)
                line[u] = m(v, s + u);
            else if (v < h - c)
                line[u] = p(u + s);
            else
                line[u] = m((h - 1 - v) + 2 * s, s + u);
        }
    }
    return strip == Left ? left : left.mirrored(true, false);
}

// Only y is needed, as the strip already tells the side. For a frame with y = 100, height 200 and
// t = 10, a side strip is a top corner up to 109, an edge from 110 to 289 and a bottom corner from
// 290.
int ShadowFrame::hitCode(Strip strip, int y, const QRect &frame, int t)
{
    switch (strip) {
    case Top:
        return HitTop;
    case Bottom:
        return HitBottom;
    case Right:
        if (y < frame.y() + t)
            return HitTopRight;
        return y >= frame.y() + frame.height() - t ? HitBottomRight : HitRight;
    case Left:
        break;
    }
    if (y < frame.y() + t)
        return HitTopLeft;
    return y >= frame.y() + frame.height() - t ? HitBottomLeft : HitLeft;
}

void ShadowFrame::setShadowHost(QWidget *host)
{
    state().host = host;
}

// Returns true only when strip windows were made; false means no host or a shadow drawn inside.
// The tables are built before either test, because the inner shadow and thickness need them too.
// Clearing lastFrame makes the next refresh paint the strips.
bool ShadowFrame::create(const QColor &colour)
{
    ShadowState &shadow = state();
    release();
    shadow.colour = QColor(colour.red(), colour.green(), colour.blue());
    shadow.tables =
        buildTables(QImage(ProgramFolder::filePath(QStringLiteral("resources/ui/skin/HomeFrame/shadow_corner.png"))));
    shadow.hidden = true;
    shadow.lastFrame = QRect();
    if (!shadow.host)
        return false;
    shadow.innerMargin = shadow.forceInner || !WindowTranslucency::available();
    if (shadow.innerMargin)
        return false;
    for (int i = 0; i < 4; ++i) {
        shadow.windows[i] = new ShadowStripWindow(Strip(i));
        // Keeps the strips with their host in the window manager's eyes.
        shadow.windows[i]->winId();
        // windowHandle() is null until the native window exists, so winId has to come first to
        // create it.
        shadow.windows[i]->windowHandle()->setTransientParent(shadow.host->window()->windowHandle());
    }
    shadow.created = true;
    return true;
}

void ShadowFrame::refresh(int changes)
{
    ShadowState &shadow = state();
    if (!shadow.host || !shadow.created)
        return;
    // HideChange wins over the other bits and returns before any layout.
    if (changes & HideChange) {
        if (!shadow.hidden) {
            for (ShadowStripWindow *window : shadow.windows)
                window->hide();
            shadow.hidden = true;
        }
        return;
    }
    if (!shadow.host->isVisible())
        return;
    const int t = shadow.tables.thickness;
    const QRect frame = frameFor(shadow.host->frameGeometry(), t);
    // A new size repaints all four pictures, a mere move only shifts the windows, and an unchanged
    // frame costs nothing.
    if (frame.size() != shadow.lastFrame.size()) {
        ++shadow.paintCount;
        for (int i = 0; i < 4; ++i) {
            shadow.windows[i]->setPicture(paintStrip(shadow.tables, Strip(i), frame.size(), shadow.colour));
            shadow.windows[i]->setGeometry(stripGeometry(Strip(i), frame, t));
        }
    } else if (frame.topLeft() != shadow.lastFrame.topLeft()) {
        for (int i = 0; i < 4; ++i)
            shadow.windows[i]->move(stripGeometry(Strip(i), frame, t).topLeft());
    }
    shadow.lastFrame = frame;
    // Only a paint of the host brings hidden strips back, by which time they have been placed for
    // the current frame.
    if (shadow.hidden && (changes & PaintChange)) {
        for (ShadowStripWindow *window : shadow.windows)
            window->show();
        shadow.hidden = false;
    }
}

void ShadowFrame::setShadowHitTest(bool on)
{
    state().hitTest = on;
}

bool ShadowFrame::shadowHitTest()
{
    return state().hitTest;
}

// May be called at any time, also twice, as deleting null does nothing. With created false,
// refresh has no effect until the next create.
void ShadowFrame::release()
{
    ShadowState &shadow = state();
    for (ShadowStripWindow *&window : shadow.windows) {
        delete window;
        window = nullptr;
    }
    shadow.created = false;
    shadow.innerMargin = false;
}

bool ShadowFrame::usesInnerMargin()
{
    return state().innerMargin;
}

int ShadowFrame::thickness()
{
    return state().tables.thickness;
}

// Treats the host's own area as the frame, so the strip images and places are the same as outside.
// White goes underneath because the strips are partly transparent. A widget other than the host is
// left alone.
void ShadowFrame::paintInnerShadow(QWidget *host)
{
    const ShadowState &shadow = state();
    if (!shadow.innerMargin || host != shadow.host)
        return;
    const int t = shadow.tables.thickness;
    const QRect frame(QPoint(0, 0), host->size());
    QPainter painter(host);
    painter.fillRect(frame, Qt::white);
    for (int i = 0; i < 4; ++i)
        painter.drawImage(stripGeometry(Strip(i), frame, t).topLeft(),
                          paintStrip(shadow.tables, Strip(i), frame.size(), shadow.colour));
}

QRect ShadowFrame::lastFrame()
{
    return state().lastFrame;
}

bool ShadowFrame::isHidden()
{
    return state().hidden;
}

int ShadowFrame::stripPaintCount()
{
    return state().paintCount;
}

QWidget *ShadowFrame::stripWindow(Strip strip)
{
    return state().windows[strip];
}

// Takes effect at the next create, which is where the choice between strips and inner shadow is
// made.
void ShadowFrame::forceInnerMarginForTesting(bool inner)
{
    state().forceInner = inner;
}

// Leaves the colour and the tables as they are, since create sets both again.
void ShadowFrame::resetForTesting()
{
    release();
    ShadowState &shadow = state();
    shadow.host = nullptr;
    shadow.hitTest = true;
    shadow.hidden = true;
    shadow.lastFrame = QRect();
    shadow.paintCount = 0;
    shadow.forceInner = false;
}
