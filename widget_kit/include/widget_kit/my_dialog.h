#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QCursor>
#include <QWidget>

class CUINcFramelessHelper;

// A frameless window that moves when dragged inside and resizes when dragged
// on its border (6 pixels), showing resize cursors over the border.
class WIDGET_KIT_EXPORT myDialog : public QWidget
{
    Q_OBJECT
public:
    explicit myDialog(QWidget *parent);
    ~myDialog() override;

    void setWidgetMovable(bool movable);
    void setWidgetResizable(bool resizable);
    // Which resize cursors the border shows: bit 0 horizontal, bit 1 vertical
    // (diagonal ones unless 0). Dragging the border resizes regardless.
    virtual void setCursor(int cursorMode);
    // Keep setCursor(Qt::ArrowCursor) and setCursor(QCursor) setting the
    // widget's cursor, despite the overload above.
    void setCursor(Qt::CursorShape shape) { QWidget::setCursor(shape); }
    void setCursor(const QCursor &cursor) { QWidget::setCursor(cursor); }

    // Drops a translucent background the desktop cannot show (no compositing
    // manager on X11) before the window is first shown.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    CUINcFramelessHelper *m_pHelper = nullptr;
};
