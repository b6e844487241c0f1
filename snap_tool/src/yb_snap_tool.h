#pragma once

#include <QDateTime>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;
class SSDrawBoardForm;

// The capture itself: a full-screen, frameless, always-on-top widget showing a
// frozen, dimmed picture of the desktop in which the user draws, moves and
// resizes a selection, annotates it with the drawing board and finishes,
// saves, reselects or cancels from a small tool bar below it.
class YBSnapTool : public QWidget
{
    Q_OBJECT
public:
    enum State {
        Idle = 0,
        Selecting = 1,
        Selected = 2,
        Moving = 4,
        Moved = 5,
        Resizing = 6,
        Resized = 7,
    };

    // What the capture starts from: the desktop's picture, the widget's
    // geometry and the capture area (where the picture is drawn, and how far
    // a selection may move).
    struct DesktopShot
    {
        QPixmap picture;
        QRect widgetGeometry;
        QRect area;
    };

    // Seams: where the desktop picture, the time, the save dialog's answer and
    // the failure message come from. Tests replace them.
    std::function<DesktopShot()> takeShot;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::function<QString(QWidget *parent, const QString &title, const QString &suggestion, const QString &filter)>
        askSaveName;
    std::function<void(const QString &message)> showFailure;

    YBSnapTool();
    ~YBSnapTool() override;

    // Grabs the desktop, resets the selection and shows the capture.
    void start();
    void setSaveFolder(const QString &folder) { m_saveFolder = folder; }
    QString saveFolder() const { return m_saveFolder; }

    int state() const { return m_state; }
    QRect selection() const { return m_selection; }
    QRect currentRect();
    QWidget *boardHost() const { return m_pBoardHost; }
    SSDrawBoardForm *board() const { return m_pBoard; }
    QWidget *toolBar() const { return m_pToolBar; }

signals:
    void signal_SnapTool_Finish(QString fileName);
    void signal_SnapTool_Cancle();

public slots:
    void slot_pushButton_finishPixmap();
    void slot_pushButton_savePixmap();
    void slot_pushButton_cancelSelected();
    void slot_pushButton_quit();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reset();
    void hideAll();
    void cancel();
    bool selectionIsUsable() const;
    QPixmap resultPicture();
    // Saves the picture (and puts it on the clipboard if asked) and ends the
    // capture with the finish signal; a failure is shown and cancels the
    // capture instead.
    void finishWith(const QPixmap &picture, const QString &path, bool toClipboard);
    void updateCursor(const QPoint &pos);
    void drawSizeLabel();
    void placeToolBar();
    static DesktopShot grabDesktop(QWidget *widget);

    QVector<QRect> m_handles;
    QHBoxLayout *m_pToolBarLayout = nullptr;
    QWidget *m_pToolBar = nullptr;
    QWidget *m_pBoardHost = nullptr;
    QPainter m_painter;
    QPoint m_firstCorner;
    QPoint m_secondCorner;
    QPoint m_moveStart;
    QPoint m_movePoint;
    QRect m_selection;
    QPixmap m_screenPicture;
    QPixmap m_selectedPicture;
    int m_state = Idle;
    int m_handle = 0;
    QPushButton *m_pFinishButton = nullptr;
    QPushButton *m_pSaveButton = nullptr;
    QPushButton *m_pReselectButton = nullptr;
    QPushButton *m_pQuitButton = nullptr;
    QRect m_area;
    int m_labelWidth = 100;
    int m_labelHeight = 50;
    SSDrawBoardForm *m_pBoard = nullptr;
    bool m_bMovable = true;
    bool m_bBoardUsed = false;
    bool m_bBoardHiddenByResize = false;
    QString m_saveFolder;
    bool m_bPressedOnce = false;
    bool m_bRenderingResult = false;
};
