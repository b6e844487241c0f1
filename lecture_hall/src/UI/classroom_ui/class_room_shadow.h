#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

class QPainter;

// One strip of the shadow: a frameless tool window that shows its picture
// with per-pixel alpha, hands a press to the host as an edge resize, and
// turns its own close into the host's close question.
class ShadowStrip : public QWidget
{
public:
    explicit ShadowStrip(int index);
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int codeAt(const QPoint &global) const;

    int m_index;
    QImage m_picture;
};

// The drop shadow around the classroom window. Where the desktop composes
// translucent windows, four frameless tool windows, one strip along each
// edge, follow the window and carry the shadow with per-pixel alpha; they
// also act as resize handles for the frameless window. Where nothing
// composes, no strip is made and the window draws the inner part of the same
// shadow into a thin band of its own (paintInnerShadow).
//
// The shadow comes from a small picture whose alpha channel is the top-left
// corner of the shadow; tables, strip geometry and hit codes are pure
// functions below, so they can be checked without a window system.
class ClassRoomShadow
{
public:
    // Strip indices.
    enum Strip { Top = 0, Right = 1, Bottom = 2, Left = 3 };
    // Hit codes of the edges and corners (the frame's edge numbering).
    enum HitCode {
        HitLeft = 10,
        HitRight = 11,
        HitTop = 12,
        HitTopLeft = 13,
        HitTopRight = 14,
        HitBottom = 15,
        HitBottomLeft = 16,
        HitBottomRight = 17,
    };
    // What syncWithHost is told.
    enum SyncFlag { Moved = 1, Resized = 2, Painted = 4, ShowChanged = 8, Restack = 16 };

    static constexpr int PictureSide = 19;                     // S
    static constexpr int Offset = 1;                           // O
    static constexpr int TableSide = PictureSide + 2 * Offset; // N

    struct Tables
    {
        QVector<uchar> alpha;   // N x N, row by row: A(c, r) = alpha[r * N + c]
        QVector<uchar> profile; // P: alpha across the band, outermost first
        int depth = 0;          // D: thickness of every strip
        uchar at(int c, int r) const { return alpha[r * TableSide + c]; }
    };
    // Builds the tables from the shadow picture (any size; only its 19 x 19
    // top-left part is read, a null picture gives alpha 1 everywhere).
    static Tables buildTables(const QImage &picture);

    struct Frame
    {
        QRect frame;     // the whole shadow frame around the host
        QRect strips[4]; // Top, Right, Bottom, Left
    };
    // The frame around a host at `host` (global frame geometry): D outside
    // each edge, at least 2 * (S + O) in each direction; the side strips carry
    // the corners.
    static Frame frameFor(const QRect &host, int depth);
    // The hit code of a point at global y on a strip of `frame`.
    static int hitCode(int strip, int y, const QRect &frame, int depth);
    // The picture of one strip of `frame`, premultiplied ARGB, in `colour`.
    static QImage stripImage(int strip, const QRect &frame, const Tables &tables, const QColor &colour);

    // The process-wide shadow of the classroom window.
    static ClassRoomShadow &instance();

    void setHost(QWidget *host);
    QWidget *host() const { return m_host; }
    // Builds the tables and, where translucency is available, the strips.
    // False when no strip could be made (the window then draws the inner
    // shadow itself).
    bool init(QColor colour);
    void setColor(QColor colour);
    void syncWithHost(int flags, int = 0);
    void destroyWindows();

    bool hasWindows() const;
    bool isHidden() const { return m_hidden; }
    const Tables &tables() const { return m_tables; }
    QRect lastFrame() const { return QRect(m_lastX, m_lastY, m_lastWidth, m_lastHeight); }
    ShadowStrip *strip(int index) const;
    // How many times a strip picture was rebuilt (a move rebuilds nothing).
    int redrawCount() const { return m_redraws; }

    // The inner shadow band of a window drawn without translucency: the
    // darkest `band` pixels of the profile, darkest at the window's edge.
    void paintInnerShadow(QPainter &painter, const QRect &rect, int band) const;

private:
    ClassRoomShadow() = default;
    void loadTables();
    void redrawStrip(int index);

    QPointer<QWidget> m_host;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    Tables m_tables;
    bool m_tablesLoaded = false;
    bool m_hidden = true;
    QColor m_colour = QColor(0, 0, 0);
    QPointer<ShadowStrip> m_strips[4];
    int m_redraws = 0;
};
