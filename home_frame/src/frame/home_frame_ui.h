#pragma once

#include <widget_kit/base_widget.h>

#include <QPointer>
#include <QRect>

class QVBoxLayout;

// The one top-level window of the home frame: frameless, carrying one page at
// a time, surrounded by the drop shadow, dragged by any free spot of its page,
// maximised and restored by a double click when resizable.
class HomeFrameUI : public BaseWidget
{
    Q_OBJECT
public:
    explicit HomeFrameUI(QWidget *parent = nullptr);
    ~HomeFrameUI() override;

    void setPageWidget(QWidget *page);
    void clearPageWidgets();
    void setResizable(bool resizable);
    void setMovable(bool movable);
    void moveToScreenCenter();
    void showHost();
    void showMaximizedToDesktop();
    void showNormalGeometry();
    // The window size that gives a page `pageSize`: the same, or grown by the
    // shadow drawn inside the window where no compositing manager runs.
    QSize sizeForPage(const QSize &pageSize) const;
    // What the window adds around its page (the shadow drawn inside it where
    // no compositing manager runs, and the line below), and how far its
    // shadow reaches outside it (where one runs): a page is no larger than
    // its screen holds with both.
    static QSize frameAroundPage();
    static int shadowOutside();

    bool isResizable() const { return resizable; }
    bool isMovable() const { return movable; }
    bool isMaximized() const { return maximized; }
    QWidget *currentPageWidget() const { return currentPage; }
    QRect normalGeometryRect() const { return normalGeometry; }

    // Where a drag restores a maximised window so that the cursor keeps its
    // relative place: `desk` is the available area, `normal` the geometry to
    // restore. On the second screen the x position is measured from its left.
    static QPoint restoreByDragPosition(const QRect &normal, const QRect &desk, const QPoint &cursor,
                                        bool onSecondScreen, int firstScreenRight, int secondScreenLeft);
    // The top-left corner that centres a window of `size` in `available`, in
    // desktop coordinates (the screen's own origin is not added).
    static QPoint centredPosition(const QSize &size, const QRect &available);

signals:
    void signal_HomeFrameUI_ShowMaxStatus(bool maximised);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool onSecondScreen() const;
    void applyPageMargins();

    QVBoxLayout *pageLayout = nullptr;
    bool resizable = true;
    bool maximized = false;
    bool leftPressed = false;
    bool movable = true;
    QPoint dragOffset;
    QPointer<QWidget> currentPage;
    QRect normalGeometry;
};
