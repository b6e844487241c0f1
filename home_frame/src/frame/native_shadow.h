#pragma once

#include <widget_kit/frame_hit.h>

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QVector>

class QWidget;
class ShadowStripWindow;

// The soft shadow around the frameless host window, drawn by four borderless
// translucent tool windows (top, right, bottom, left strip) that follow the
// host. Each strip is painted pixel by pixel from a small corner picture. The
// strips double as resize handles: a press on one starts the host's own
// system resize from that edge or corner.
//
// Where no compositing manager runs, translucent windows would show black, so
// no strip window is made; the host then reserves an inner margin of the
// shadow's thickness and paints the same strips inside itself
// (`paintInnerShadow`).
class ShadowFrame
{
public:
    enum Change { MoveChange = 1, SizeChange = 2, PaintChange = 4, HideChange = 8 };
    enum Strip { Top = 0, Right = 1, Bottom = 2, Left = 3 };

    // Edge and corner codes a strip answers: the frame hit test's own codes
    // (frame_hit::edgesOf and cursorOf read them).
    enum HitCode {
        HitLeft = frame_hit::HTLEFT,
        HitRight = frame_hit::HTRIGHT,
        HitTop = frame_hit::HTTOP,
        HitTopLeft = frame_hit::HTTOPLEFT,
        HitTopRight = frame_hit::HTTOPRIGHT,
        HitBottom = frame_hit::HTBOTTOM,
        HitBottomLeft = frame_hit::HTBOTTOMLEFT,
        HitBottomRight = frame_hit::HTBOTTOMRIGHT
    };

    static constexpr int kCornerSize = 19;
    static constexpr int kOffset = 1;
    static constexpr int kMapSize = kCornerSize + 2 * kOffset;
    static constexpr int kMinimumFrame = 2 * (kCornerSize + kOffset);

    // Pure computations, shared by the strip windows and the inner margin.
    struct Tables
    {
        QVector<uchar> cornerMap; // kMapSize x kMapSize, row by row
        QVector<uchar> edgeProfile;
        int thickness = 0;
        uchar map(int row, int column) const { return cornerMap.at(row * kMapSize + column); }
    };
    // Reads the alpha of the corner picture (a null image counts as all 0).
    static Tables buildTables(const QImage &corner);
    // The shadow frame around a host rectangle.
    static QRect frameFor(const QRect &host, int thickness);
    // Pixels of one strip for a shadow frame of `frameSize`: top and bottom
    // strips are (W - 2T) x T, left and right T x H.
    static QImage paintStrip(const Tables &tables, Strip strip, const QSize &frameSize, const QColor &colour);
    // The code a strip answers for a point at global height `y`.
    static int hitCode(Strip strip, int y, const QRect &frame, int thickness);
    // The host's geometry after its `edges` moved by `moved` from `start`,
    // never below `minimum`.
    static QRect resizedGeometry(const QRect &start, Qt::Edges edges, const QPoint &moved, const QSize &minimum);

    // The process-wide shadow.
    static void setShadowHost(QWidget *host);
    // Builds the tables from the skin's corner picture and, on a composited
    // desktop, the four strip windows. False when no strip window was made.
    static bool create(const QColor &colour);
    static void refresh(int changes);
    static void setShadowHitTest(bool on);
    static bool shadowHitTest();
    static void release();
    // The inner-margin shadow of a host on a desktop without compositing.
    static bool usesInnerMargin();
    static int thickness();
    static void paintInnerShadow(QWidget *host);

    // For tests.
    static QRect lastFrame();
    static bool isHidden();
    static int stripPaintCount(); // how often strip pictures were made
    static QWidget *stripWindow(Strip strip);
    static void forceInnerMarginForTesting(bool inner);
    static void resetForTesting();
};
