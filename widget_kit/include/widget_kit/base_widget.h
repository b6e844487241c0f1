#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QCursor>
#include <QWidget>

// A frameless window that can still be resized from its border: a band of
// `setBorderWidth` pixels along each resizable side shows the resize cursors
// and hands a drag to the window system. A side is resizable when the
// window's minimum and maximum differ in that direction.
class WIDGET_KIT_EXPORT BaseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BaseWidget(QWidget *parent);
    ~BaseWidget() override;

    // Turns the border handling on or off.
    void setCursor(bool handleFrame);
    // Keeps setCursor(Qt::ArrowCursor) and setCursor(QCursor) meaning what
    // they mean for every widget, despite the overload above.
    void setCursor(Qt::CursorShape shape) { QWidget::setCursor(shape); }
    void setCursor(const QCursor &cursor) { QWidget::setCursor(cursor); }
    void setBorderWidth(long width);
    void setWidgetBorderless(const QWidget *widget);

    // The border hit code of a point in global coordinates (0: not on a
    // resizable border), as the window system's frame would answer.
    int frameHitTest(const QPoint &globalPos) const;

    // Drops a translucent background the desktop cannot show (no compositing
    // manager on X11) before the window is first shown.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void windowBorderless();

private:
    class FrameFilter;
    friend class FrameFilter;

    bool m_bHandleFrame = true;
    long m_nBorderWidth = 4;
    FrameFilter *m_pFrameFilter = nullptr;
};
