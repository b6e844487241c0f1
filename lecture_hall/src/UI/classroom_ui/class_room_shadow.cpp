/*
 * Puts a shadow around a host window with four translucent top-level strips, which also serve as
 * handles for resizing it. Alpha tables are built once from a skin picture, and each strip's image
 * is made from them for the current frame size and colour. The host is set first, init creates the
 * strips, and syncWithHost then follows the host by comparing its frame with the last one. The
 * strips ask the single ClassRoomShadow for the host, the frame and the depth whenever the mouse
 * acts on them. The same tables also feed a shadow painted inside a rectangle.
 */
#include "UI/classroom_ui/class_room_shadow.h"

#include "skin_pictures.h"

#include <widget_kit/window_translucency.h>

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>

// A strip has no parent widget, so destroyWindows has to delete it. It refuses the focus, so a
// press on the shadow does not take the keyboard from the host.
ShadowStrip::ShadowStrip(int index)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , m_index(index)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hovering.
    setMouseTracking(true);
    setObjectName(QStringLiteral("ClassRoomShadow%1").arg(index));
}

void ShadowStrip::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void ShadowStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode replaces the pixels together with their alpha; blending would add the new shadow
    // to the old content.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_picture);
}

void ShadowStrip::mouseMoveEvent(QMouseEvent *event)
{
    switch (codeAt(event->globalPos())) {
    case ClassRoomShadow::HitTop:
    case ClassRoomShadow::HitBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case ClassRoomShadow::HitLeft:
    case ClassRoomShadow::HitRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case ClassRoomShadow::HitTopLeft:
    case ClassRoomShadow::HitBottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    // The remaining codes are the top right and bottom left corners, which share this diagonal.
    default:
        setCursor(Qt::SizeBDiagCursor);
        break;
    }
}

// Does nothing without a host or before the host has a native window, since the resize is started
// on that window.
void ShadowStrip::mousePressEvent(QMouseEvent *event)
{
    QWidget *host = ClassRoomShadow::instance().host();
    if (event->button() != Qt::LeftButton || host == nullptr || host->windowHandle() == nullptr)
        return;
    Qt::Edges edges;
    switch (codeAt(event->globalPos())) {
    case ClassRoomShadow::HitTop:
        edges = Qt::TopEdge;
        break;
    case ClassRoomShadow::HitBottom:
        edges = Qt::BottomEdge;
        break;
    case ClassRoomShadow::HitLeft:
        edges = Qt::LeftEdge;
        break;
    case ClassRoomShadow::HitRight:
        edges = Qt::RightEdge;
        break;
    case ClassRoomShadow::HitTopLeft:
        edges = Qt::TopEdge | Qt::LeftEdge;
        break;
    case ClassRoomShadow::HitTopRight:
        edges = Qt::TopEdge | Qt::RightEdge;
        break;
    case ClassRoomShadow::HitBottomLeft:
        edges = Qt::BottomEdge | Qt::LeftEdge;
        break;
    // Only the bottom right corner is left here.
    default:
        edges = Qt::BottomEdge | Qt::RightEdge;
        break;
    }
    // The press on the shadow band resizes the window from that edge.
    host->activateWindow();
    // From here the window system runs the drag. The strip does not compute a size itself; it is
    // moved and redrawn by the next syncWithHost.
    host->windowHandle()->startSystemResize(edges);
}

// A strip never closes on its own: the request is passed to the host, whose own close handling
// decides.
void ShadowStrip::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (QWidget *host = ClassRoomShadow::instance().host())
        host->close();
}

// Uses the frame of the last sync. The horizontal position is not needed, because the strip's
// index already tells the side.
int ShadowStrip::codeAt(const QPoint &global) const
{
    const ClassRoomShadow &shadow = ClassRoomShadow::instance();
    return ClassRoomShadow::hitCode(m_index, global.y(), shadow.lastFrame(), shadow.tables().depth);
}

// The picture is laid into a transparent square, so a smaller one is padded and a larger one cut.
// A null source leaves the square transparent, and every table entry becomes 1.
ClassRoomShadow::Tables ClassRoomShadow::buildTables(const QImage &source)
{
    QImage picture(PictureSide, PictureSide, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (!source.isNull()) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, source.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    Tables t;
    t.alpha.resize(TableSide * TableSide);
    for (int r = 0; r < TableSide; ++r) {
        for (int c = 0; c < TableSide; ++c) {
            // The picture is shifted by 2 * Offset in both directions; entries before it, and
            // fully transparent pixels, get 1 and never 0.
            uchar a = 1;
            if (c >= 2 * Offset && r >= 2 * Offset)
                a = uchar(std::max(1, qAlpha(picture.pixel(c - 2 * Offset, r - 2 * Offset))));
            t.alpha[r * TableSide + c] = a;
        }
    }
    // The band's profile: the non-decreasing run at the start of the last row.
    t.profile.append(t.at(0, TableSide - 1));
    for (int c = 1; c < TableSide; ++c) {
        const uchar a = t.at(c, TableSide - 1);
        // Equal values continue the run, a smaller one ends it: 1, 1, 3, 9, 20, 15 gives a profile
        // of five values ending in 20.
        if (a < t.profile.last())
            break;
        t.profile.append(a);
    }
    t.depth = t.profile.size() - 2 * Offset;
    return t;
}

ClassRoomShadow::Frame ClassRoomShadow::frameFor(const QRect &host, int depth)
{
    // The smallest side on which the corner pieces of stripImage do not overlap: in a side strip
    // the upper one takes PictureSide + 2 * Offset rows and the lower one PictureSide.
    const int least = 2 * (PictureSide + Offset);
    Frame f;
    f.frame = QRect(host.x() - depth, host.y() - depth, std::max(host.width() + 2 * depth, least),
                    std::max(host.height() + 2 * depth, least));
    const int x0 = f.frame.x();
    const int y0 = f.frame.y();
    const int w = f.frame.width();
    const int h = f.frame.height();
    // The side strips own the corners and the other two run between them. With depth 10 and a host
    // at (100, 100) of 800 x 600, if above the minimum, the frame is (90, 90) 820 x 620, the top
    // strip (100, 90) 800 x 10 and the right one (900, 90) 10 x 620.
    f.strips[Top] = QRect(x0 + depth, y0, w - 2 * depth, depth);
    f.strips[Right] = QRect(x0 + w - depth, y0, depth, h);
    f.strips[Bottom] = QRect(x0 + depth, y0 + h - depth, w - 2 * depth, depth);
    f.strips[Left] = QRect(x0, y0, depth, h);
    return f;
}

// Only the side strips have corners, one depth high at each end. For a frame at y 90, 620 high,
// with depth 10, y 90 to 99 is an upper corner and 700 to 709 a lower one.
int ClassRoomShadow::hitCode(int strip, int y, const QRect &frame, int depth)
{
    switch (strip) {
    case Top:
        return HitTop;
    case Bottom:
        return HitBottom;
    case Right:
        if (y < frame.y() + depth)
            return HitTopRight;
        if (y >= frame.y() + frame.height() - depth)
            return HitBottomRight;
        return HitRight;
    default:
        if (y < frame.y() + depth)
            return HitTopLeft;
        if (y >= frame.y() + frame.height() - depth)
            return HitBottomLeft;
        return HitLeft;
    }
}

// Fills an alpha mask first, with corners from the table and the straight middle from the profile,
// then tints it. A depth or length of zero or less gives a null image.
QImage ClassRoomShadow::stripImage(int strip, const QRect &frame, const Tables &t, const QColor &colour)
{
    const int d = t.depth;
    const int s = PictureSide;
    const int o = Offset;
    // Indexes past the end of the profile use its last value, the one next to the window.
    const auto p = [&t](int i) { return t.profile.value(std::min(i, t.profile.size() - 1)); };
    const bool horizontal = strip == Top || strip == Bottom;
    const int length = horizontal ? frame.width() - 2 * d : frame.height();
    if (d <= 0 || length <= 0)
        return QImage();
    QImage alpha(horizontal ? length : d, horizontal ? d : length, QImage::Format_Alpha8);

    if (horizontal) {
        // Pixels at each end that still belong to a corner. The table is read from column depth +
        // Offset on, because the side strips cover the part before it.
        const int cap = s - d + o;
        for (int y = 0; y < d; ++y) {
            // The band row y of the top strip, or k counted from the window
            // for the bottom strip.
            const int k = strip == Top ? y : d - 1 + 2 * o - y;
            uchar *line = alpha.scanLine(y);
            for (int x = 0; x < length; ++x) {
                // The distance to the nearer end mirrors one corner to both sides: for length 800,
                // x 0 and x 799 both give 0.
                const int fromEnd = std::min(x, length - 1 - x);
                uchar a;
                if (strip == Top && y < 2 * o)
                    a = p(0);
                else if (fromEnd < cap)
                    a = t.at(d + o + fromEnd, k);
                else
                    a = p(k);
                line[x] = a;
            }
        }
    } else {
        for (int y = 0; y < length; ++y) {
            uchar *line = alpha.scanLine(y);
            for (int column = 0; column < d; ++column) {
                // x counts from the outer edge of the strip.
                const int x = strip == Left ? column : d - 1 - column;
                uchar a;
                if (x < o || y < 2 * o)
                    a = p(0);
                else if (y < s + 2 * o)
                    a = t.at(o + x, y);
                else if (y >= length - s)
                    a = t.at(o + x, (length - 1 - y) + 2 * o);
                else
                    a = p(x + o);
                line[column] = a;
            }
        }
    }

    QImage image(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *in = alpha.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), in[x]));
    }
    return image;
}

ClassRoomShadow &ClassRoomShadow::instance()
{
    static ClassRoomShadow shadow;
    return shadow;
}

// Only stores the pointer. Call it before init, which makes no strips without a host.
void ClassRoomShadow::setHost(QWidget *host)
{
    m_host = host;
}

void ClassRoomShadow::loadTables()
{
    if (m_tablesLoaded)
        return;
    m_tables = buildTables(QImage(skinPicturePath(QStringLiteral("ClassRoom/shadow.png"))));
    m_tablesLoaded = true;
}

// Returns true if the strips exist afterwards. When they already do, only the colour changes;
// after a false return it can be called again, as nothing was created.
bool ClassRoomShadow::init(QColor colour)
{
    loadTables();
    setColor(colour);
    if (hasWindows())
        return true;
    // Without a compositing manager every transparent pixel would show black.
    if (m_host == nullptr || m_tables.depth <= 0 || !WindowTranslucency::available())
        return false;
    for (int i = 0; i < 4; ++i)
        m_strips[i] = new ShadowStrip(i);
    m_hidden = true;
    // A last size of zero differs from any real frame, so the first sync draws and places all four
    // strips.
    m_lastX = m_lastY = m_lastWidth = m_lastHeight = 0;
    return true;
}

void ClassRoomShadow::setColor(QColor colour)
{
    // Drops the colour's alpha, since the strength of the shadow comes from the tables.
    m_colour = QColor(colour.red(), colour.green(), colour.blue());
    if (!hasWindows())
        return;
    // Forces both size comparisons in syncWithHost to fail, so every strip is redrawn. With an
    // invisible host the zeros stay and the redraw happens at a later sync.
    m_lastWidth = m_lastHeight = 0;
    syncWithHost(Moved | Resized);
}

bool ClassRoomShadow::hasWindows() const
{
    // One strip stands for all, as init creates and destroyWindows deletes the four together.
    return !m_strips[Top].isNull();
}

ShadowStrip *ClassRoomShadow::strip(int index) const
{
    return m_strips[index].data();
}

void ClassRoomShadow::redrawStrip(int index)
{
    // Undoes frameFor to get the host's rectangle back, so the last frame must be stored before
    // this is called.
    const Frame f = frameFor(QRect(m_lastX + m_tables.depth, m_lastY + m_tables.depth, m_lastWidth - 2 * m_tables.depth,
                                   m_lastHeight - 2 * m_tables.depth),
                             m_tables.depth);
    m_strips[index]->setPicture(stripImage(index, f.frame, m_tables, m_colour));
    ++m_redraws;
}

// Of the flags only ShowChanged, Painted and Restack are tested; moves and size changes are found
// by comparing frames. ShowChanged just hides the strips, and a later call with Painted shows them
// again.
void ClassRoomShadow::syncWithHost(int flags, int)
{
    if (m_host == nullptr || !hasWindows())
        return;
    if (flags & ShowChanged) {
        if (!m_hidden) {
            for (auto &strip : m_strips)
                strip->hide();
            m_hidden = true;
        }
        return;
    }
    // Returns before the last frame is updated, so changes made while the host is invisible are
    // noticed later.
    if (!m_host->isVisible())
        return;

    const Frame f = frameFor(m_host->frameGeometry(), m_tables.depth);
    const bool widthChanged = f.frame.width() != m_lastWidth;
    const bool heightChanged = f.frame.height() != m_lastHeight;
    const bool moved = f.frame.x() != m_lastX || f.frame.y() != m_lastY;
    m_lastX = f.frame.x();
    m_lastY = f.frame.y();
    m_lastWidth = f.frame.width();
    m_lastHeight = f.frame.height();

    for (int i = 0; i < 4; ++i) {
        const bool horizontal = i == Top || i == Bottom;
        const bool lengthChanged = horizontal ? widthChanged : heightChanged;
        if (lengthChanged)
            redrawStrip(i);
        // A strip moves when the frame moved, or when the other direction
        // changed (the bottom strip follows the height, the right one the
        // width).
        if (lengthChanged || moved || (horizontal ? heightChanged : widthChanged))
            m_strips[i]->setGeometry(f.strips[i]);
    }

    if (m_hidden && (flags & Painted)) {
        for (auto &strip : m_strips) {
            // Showing creates the native window, so the transient parent can be set only
            // afterwards.
            strip->show();
            if (strip->windowHandle() != nullptr && m_host->windowHandle() != nullptr)
                strip->windowHandle()->setTransientParent(m_host->windowHandle());
        }
        m_hidden = false;
    }
    if (flags & Restack) {
        for (auto &strip : m_strips)
            strip->lower();
    }
}

// Deleting a strip that is already gone is harmless, and init can create new ones afterwards.
void ClassRoomShadow::destroyWindows()
{
    for (auto &strip : m_strips) {
        delete strip.data();
        strip = nullptr;
    }
    m_hidden = true;
}

void ClassRoomShadow::paintInnerShadow(QPainter &painter, const QRect &rect, int band) const
{
    if (m_tables.profile.isEmpty() || band <= 0)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int last = m_tables.profile.size() - 1;
    // Draws one outline per pixel of the band, going inwards. With last 20 and band 5 the step is
    // 2 and the indexes are 19, 17, 15, 13, 11; a short profile steps by 1 and stops at 0.
    for (int i = 0; i < band; ++i) {
        // The darkest values lie next to the window's edge; inwards the band
        // fades as the outer shadow does outwards.
        const int index = std::max(0, last - 1 - i * std::max(1, last / (2 * band)));
        QColor c = m_colour;
        c.setAlpha(m_tables.profile[index]);
        painter.setPen(c);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
        // extra 1.
        painter.drawRect(rect.adjusted(i, i, -i - 1, -i - 1));
    }
    painter.restore();
}
