#pragma once

#include <photo_lens/photo_lens_export.h>

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class ImgLabel;
class QPushButton;
class ShowTool;

// What PhotoLens::transferPhoto does.
enum EPHOTOTRANSFER {
    EPHOTOTRANSFER_RESET = 1,  // forget the zoom step, keep the scale
    EPHOTOTRANSFER_EXPAND = 2, // zoom in one step
    EPHOTOTRANSFER_SCALE = 3,  // zoom out one step
};

// The image viewer: one picture at a time in a frameless, translucent,
// always-on-top window, with zoom steps, panning, quarter turns, full screen
// and saving. GIF files play. There is one viewer per process; closing it only
// hides it.
class PHOTO_LENS_EXPORT PhotoLens : public QWidget
{
    Q_OBJECT
public:
    // The single viewer, created without a parent on first use, never deleted.
    static PhotoLens *GetInstance();

    // Loads the picture at `path` and fits the window to it. False for an
    // empty path or a file whose extension is not a picture's.
    bool setPhotoLensUrl(QString path);
    // Centres the window on the available area of its screen and shows it.
    void photoLens();

    void transferPhoto(EPHOTOTRANSFER transfer);
    // The next zoom-in increment.
    int getCurrentTransferNumber();
    void doRotationAction();

    int getMaxWidth();
    int getMaxHeight();
    QRect getDesktopSize();
    int getScreenNumber();
    QRect getCurrentClientRect();
    int getMinWidth();
    int getMinHeight();
    // True when the picture as drawn fits inside the window.
    bool compareRect();

public slots:
    void slot_Close();
    void slot_Resize();
    void slot_ShowTool_Save();
    void slot_ShowTool_Expand();
    void slot_ShowTool_Scale();
    void slot_ShowTool_Screenfull(bool isCheck);
    void slot_ShowTool_Rotate();
    void slot_ShowTool_Restore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit PhotoLens(QWidget *parent = nullptr);
    ~PhotoLens() override;
    void resizeWnd();
    void zoomIn();
    void zoomOut();

    static PhotoLens *m_sPhotoLensFrom;

    ImgLabel *m_pImgLabel = nullptr;
    ShowTool *m_pShowTool = nullptr;
    QPushButton *m_pPbtnClose = nullptr;
    int m_n = 0;
    int m_rotation = 0;
    QRect m_normalGeometry;
    bool m_bWindowDrag = false;
    QPoint m_windowPos;
    QPoint m_pressGlobalPos;
    QPoint m_dragOffset;
    bool m_bPan = false;
    QPoint m_lastPanPos;
};
