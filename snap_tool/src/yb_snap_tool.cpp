/*
 * Shows a frozen picture of the desktop, lets the user select, move, resize and annotate a
 * rectangle of it, and saves that part as PNG. Mouse events change m_state and the points and ask
 * for a repaint; paintEvent turns them into m_selection, the handle squares and the places of the
 * tool bar and the board. The buttons and the hit test of the next press therefore work on what
 * was last painted. The saved picture comes from the same paintEvent, run with the outline,
 * handles and size label left out.
 */
#include "yb_snap_tool.h"

#include "snap_geometry.h"

#include <core_kit/program_folder.h>
#include <widget_kit/base_tip_window.h>
#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/ss_draw_board_form.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

using namespace snap_geometry;

namespace {

const QColor kAccent(26, 111, 227);

// Child widgets inherit the cross cursor of the capture, so each button sets the arrow itself. The
// object name lets a style sheet address the button.
QPushButton *barButton(QWidget *bar, const QString &text, const char *name)
{
    auto *button = new QPushButton(text, bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::ArrowCursor);
    button->setFixedSize(62, 32);
    return button;
}

Qt::CursorShape handleCursor(int handle)
{
    switch (handle) {
    case TopLeft:
    case BottomRight:
        return Qt::SizeFDiagCursor;
    case TopRight:
    case BottomLeft:
        return Qt::SizeBDiagCursor;
    case TopMiddle:
    case BottomMiddle:
        return Qt::SizeVerCursor;
    case RightMiddle:
    case LeftMiddle:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

YBSnapTool::YBSnapTool()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("YBSnapTool"));
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    setWindowState(Qt::WindowFullScreen | Qt::WindowActive);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    reset();

    m_pToolBar = new QWidget(this);
    m_pToolBar->setObjectName(QStringLiteral("widget_snapToolBar"));
    m_pFinishButton = barButton(m_pToolBar, tr("确定"), "finishPixmapAction");
    m_pSaveButton = barButton(m_pToolBar, tr("保存"), "savePixmapAction");
    m_pReselectButton = barButton(m_pToolBar, tr("重选"), "cancelAction");
    m_pQuitButton = barButton(m_pToolBar, tr("取消"), "quitAction");
    m_pToolBarLayout = new QHBoxLayout(m_pToolBar);
    m_pToolBarLayout->setContentsMargins(6, 4, 6, 4);
    m_pToolBarLayout->setSpacing(4);
    m_pToolBarLayout->addWidget(m_pReselectButton);
    m_pToolBarLayout->addWidget(m_pQuitButton);
    m_pToolBarLayout->addWidget(m_pSaveButton);
    m_pToolBarLayout->addWidget(m_pFinishButton);
    // Gives the bar the size of its layout, whose width placeToolBar() relies on: four 62 px
    // buttons, three 4 px gaps and two 6 px margins make 272.
    m_pToolBar->adjustSize();
    m_pToolBar->hide();
    connect(m_pFinishButton, &QPushButton::clicked, this, &YBSnapTool::slot_pushButton_finishPixmap);
    connect(m_pSaveButton, &QPushButton::clicked, this, &YBSnapTool::slot_pushButton_savePixmap);
    connect(m_pReselectButton, &QPushButton::clicked, this, &YBSnapTool::slot_pushButton_cancelSelected);
    connect(m_pQuitButton, &QPushButton::clicked, this, &YBSnapTool::slot_pushButton_quit);

    m_pBoardHost = new QWidget(this);
    m_pBoardHost->setObjectName(QStringLiteral("widget_boardHost"));
    m_pBoard = new SSDrawBoardForm(m_pBoardHost);
    m_pBoard->hide();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("snap_tool")));

    // The desktop grab, the file dialog and the failure box are called through these members, so
    // each can be exchanged without touching the capture logic.
    takeShot = [this] { return grabDesktop(this); };
    askSaveName = [](QWidget *parent, const QString &title, const QString &suggestion, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, title, suggestion, filter);
    };
    showFailure = [](const QString &message) {
        BaseTipWindow box;
        box.setPage(1);
        box.setMsg(message);
        box.exec();
    };
}

YBSnapTool::~YBSnapTool() = default;

YBSnapTool::DesktopShot YBSnapTool::grabDesktop(QWidget *widget)
{
    DesktopShot shot;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return shot;
    const QRect desktop = primary->virtualGeometry();
    if (desktop.x() < 0) {
        // A screen lies left of the primary one: the whole desktop window.
        shot.picture = primary->grabWindow(0);
        const QRect available = DeskTopRelevant::GetInstance()->GetDeskTopSize(widget);
        shot.area = QRect(QPoint(0, 0), available.size());
        shot.widgetGeometry = QRect(widget->pos(), available.size());
    } else {
        shot.picture = primary->grabWindow(0, desktop.x(), desktop.y(), desktop.width(), desktop.height());
        shot.widgetGeometry = desktop;
        shot.area = desktop;
    }
    return shot;
}

void YBSnapTool::start()
{
    // Has to come before show(), or the capture window would be in its own picture.
    const DesktopShot shot = takeShot();
    m_screenPicture = shot.picture;
    m_area = shot.area;
    // cancel() drops the stay-on-top flag, so it is set again here. Qt hides a widget when its
    // flags change, which is why show() has to come later.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(shot.widgetGeometry.size());
    setGeometry(shot.widgetGeometry);
    reset();
    m_pBoard->resetBoard();
    m_pBoardHost->setGeometry(QRect());
    show();
    m_pReselectButton->show();
    m_pQuitButton->show();
    m_pSaveButton->show();
    m_pFinishButton->show();
    activateWindow();
}

void YBSnapTool::reset()
{
    m_state = Idle;
    m_handle = NoHandle;
    m_firstCorner = m_secondCorner = QPoint(0, 0);
    m_moveStart = m_movePoint = QPoint(0, 0);
    // Null rectangles contain no point, so handleAt() finds nothing until a paint has filled in
    // the real squares.
    m_handles = QVector<QRect>(8);
    m_selection = QRect();
    setCursor(Qt::CrossCursor);
}

void YBSnapTool::hideAll()
{
    m_pBoard->hide();
    hide();
    m_pToolBar->hide();
}

// Also the way out after a failed save: the receiver then gets the cancel signal and no finish
// signal.
void YBSnapTool::cancel()
{
    setWindowFlags(Qt::FramelessWindowHint);
    hideAll();
    emit signal_SnapTool_Cancle();
}

// Not const, because movedRect() writes the limited offset back into m_movePoint. The two corners
// keep their values from before the drag, so each mouse event is worked out from the starting
// rectangle and rounding or limiting does not add up.
QRect YBSnapTool::currentRect()
{
    const QRect normal = normalRect(m_firstCorner, m_secondCorner);
    switch (m_state) {
    case Moving:
        if (!m_bMovable)
            return normal;
        return movedRect(normal, m_moveStart, m_movePoint, m_area.size());
    case Moved:
        return movedRect(normal, m_moveStart, m_movePoint, m_area.size());
    case Resizing:
    case Resized:
        return resizedRect(normal, m_handle, m_movePoint);
    default:
        return normal;
    }
}

// Mouse and keys -------------------------------------------------------------

void YBSnapTool::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    m_bBoardUsed = m_pBoard->isClickedFunction();
    m_bMovable = !m_bBoardUsed;
    const bool left = event->button() == Qt::LeftButton;
    if (left && m_state == Idle) {
        m_state = Selecting;
        m_firstCorner = pos;
    }
    // Evaluated after the step above, so the press that starts a selection cannot also grab a
    // handle or begin a move.
    const bool chosen = m_state != Idle && m_state != Selecting;
    const int handle = chosen ? handleAt(m_handles, pos) : NoHandle;
    // Handles win over moving, as their squares reach a few pixels into the selection. When the
    // board reports a clicked function, only the move is blocked; resizing still works.
    if (m_bMovable && left && chosen && handle == NoHandle && currentRect().contains(pos)) {
        m_state = Moving;
        // The rectangle stays put until the pointer moves.
        m_moveStart = m_movePoint = pos;
    }
    if (left && handle != NoHandle) {
        m_state = Resizing;
        m_handle = handle;
        m_moveStart = m_movePoint = pos;
        // True means that the board is still to be hidden. The first move hides a visible board
        // and clears the flag, and the release shows it again only if that happened; a click
        // without a move leaves the board alone.
        m_bBoardHiddenByResize = true;
    }
    if (event->button() == Qt::RightButton) {
        cancel();
        return;
    }
    m_bPressedOnce = true;
}

void YBSnapTool::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    if (m_state == Selecting) {
        m_secondCorner = pos;
        update();
    } else if (m_bMovable && m_state == Moving) {
        m_movePoint = pos;
        update();
    } else if (m_state == Resizing) {
        if (m_bBoardHiddenByResize && m_pBoard->isVisible()) {
            m_pBoard->hide();
            m_bBoardHiddenByResize = false;
        }
        m_movePoint = pos;
        update();
    }
    updateCursor(pos);
    // Without tracking, move events arrive only while a button is held; from here on the cursor
    // shape also follows the free pointer.
    setMouseTracking(true);
}

void YBSnapTool::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->pos();
    if (m_state == Selecting) {
        m_state = Selected;
        m_secondCorner = pos;
        update();
    } else if (m_bMovable && m_state == Moving) {
        m_state = Moved;
        m_movePoint = pos;
        update();
    } else if (m_state == Resizing) {
        m_state = Resized;
        if (!m_bBoardHiddenByResize && m_pBoard->isHidden())
            m_pBoard->show();
        m_movePoint = pos;
        update();
    }
}

void YBSnapTool::mouseDoubleClickEvent(QMouseEvent *)
{
    m_bPressedOnce = false;
    slot_pushButton_finishPixmap();
}

void YBSnapTool::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reset();
        m_pBoard->resetBoard();
        hideAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void YBSnapTool::updateCursor(const QPoint &pos)
{
    switch (m_state) {
    case Idle:
    case Selecting:
        setCursor(Qt::CrossCursor);
        break;
    case Selected:
    case Moved:
    case Resized:
        if (!currentRect().contains(pos))
            setCursor(handleCursor(handleAt(m_handles, pos)));
        else
            setCursor(m_bBoardUsed ? Qt::CrossCursor : Qt::ArrowCursor);
        break;
    case Moving:
        setCursor(m_bMovable ? Qt::SizeAllCursor : Qt::ArrowCursor);
        break;
    case Resizing:
        setCursor(handleCursor(m_handle));
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

// Painting ---------------------------------------------------------------------

void YBSnapTool::paintEvent(QPaintEvent *)
{
    const QColor overlay = m_bPressedOnce ? QColor(0, 0, 0, 180) : QColor(0, 0, 0, 0);
    const bool selecting = m_state != Idle;
    m_painter.begin(this);
    m_painter.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    m_painter.drawPixmap(m_area.topLeft(), m_screenPicture);
    m_painter.fillRect(m_area, overlay);
    if (selecting) {
        // Apart from reset(), m_selection is set only here, so a changed state or point has no
        // effect on the buttons before the next paint.
        m_selection = currentRect();
        m_selectedPicture = m_screenPicture.copy(m_selection);
        if (!m_bRenderingResult)
            m_painter.drawRect(m_selection);
        // QPixmap::copy() returns the whole picture for an empty rectangle, and that must not be
        // drawn at the corner of a selection without size.
        if (m_selection.width() > 0 && m_selection.height() != 0)
            m_painter.drawPixmap(m_selection.topLeft(), m_selectedPicture);
        m_handles = handleRects(m_selection);
        if (!m_bRenderingResult) {
            for (const QRect &handle : qAsConst(m_handles))
                m_painter.fillRect(handle, kAccent);
        }
        m_pBoardHost->setGeometry(m_selection);
    }
    const bool decorate = m_bPressedOnce && selecting && !m_bRenderingResult;
    if (decorate)
        drawSizeLabel();
    m_painter.end();
    if (decorate)
        placeToolBar();

    // Moved and Resized last only until this paint. The dragged rectangle becomes the new pair of
    // corners, without which the next drag would start from the old place. With left 10 and width
    // 20 the corners are 10 and 30, from which normalRect() gets 20 again; right(), which is 29,
    // would lose a pixel with each drag.
    if (m_state == Moved || m_state == Resized) {
        // The far corner is one past the last pixel, so that the corners
        // span the selection's whole size again.
        m_firstCorner = m_selection.topLeft();
        m_secondCorner = m_selection.topLeft() + QPoint(m_selection.width(), m_selection.height());
        m_moveStart = m_movePoint = QPoint(0, 0);
        m_state = Selected;
    }
}

// Uses the painter that paintEvent has open, so it must run between begin() and end().
void YBSnapTool::drawSizeLabel()
{
    const QRect label = sizeLabelRect(m_selection);
    m_painter.fillRect(label, QColor(0, 0, 0, 60));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(20);
    m_painter.setFont(font);
    m_painter.setPen(Qt::white);
    m_painter.drawText(label, Qt::AlignCenter, tr("%1 X %2").arg(m_selection.width()).arg(m_selection.height()));
}

void YBSnapTool::placeToolBar()
{
    const int right = m_selection.left() + m_selection.width();
    // The bar hangs below the selection, right edges aligned: with left 100, width 400 and a bar
    // of 272, x is 228.
    m_pToolBar->move(right - m_pToolBar->width(), m_selection.top() + m_selection.height());
    m_pToolBar->show();
    m_pToolBar->setMouseTracking(true);
    if (m_state == Resizing)
        return; // the board comes back when the resize ends
    // Read after the bar has moved, because the board is placed from the button's new position on
    // the screen.
    QPoint anchor = m_pReselectButton->mapToGlobal(QPoint(0, 5));
    QRect reference = m_pReselectButton->frameGeometry();
    m_pBoard->setBoardPos(anchor, reference, true, true);
    m_pBoard->show();
}

// Tool bar ----------------------------------------------------------------------

bool YBSnapTool::selectionIsUsable() const
{
    // Nothing is left of a selection of 6 px or less once its edge is cut.
    return resultRect(m_selection).isValid();
}

QPixmap YBSnapTool::resultPicture()
{
    // The capture as it stands (frozen desktop, selection and annotations),
    // rendered from the widget rather than grabbed from the screen again, and
    // without the outline and handles.
    m_bRenderingResult = true;
    // grab() runs paintEvent at once, while the flag is set. The flag is cleared straight after,
    // or the following normal paints would lack the outline, the handles and the label.
    const QPixmap picture = grab(resultRect(m_selection));
    m_bRenderingResult = false;
    return picture;
}

void YBSnapTool::finishWith(const QPixmap &picture, const QString &path, bool toClipboard)
{
    // An empty path means that there was no folder to save in; it ends in the same message as a
    // failed write, and the clipboard stays untouched.
    if (path.isEmpty() || picture.isNull() || !picture.save(path, "PNG")) {
        showFailure(tr("截图保存失败，请检查保存位置是否可写"));
        cancel();
        return;
    }
    if (toClipboard)
        QApplication::clipboard()->setImage(picture.toImage());
    // Hidden before the signal goes out, so the capture no longer covers the screen when a
    // directly connected receiver runs.
    hideAll();
    emit signal_SnapTool_Finish(path);
}

void YBSnapTool::slot_pushButton_finishPixmap()
{
    if (!selectionIsUsable())
        return;
    m_selectedPicture = resultPicture();
    const QString folderName = m_saveFolder.isEmpty() ? QStringLiteral("image") : m_saveFolder;
    const QString folder = DeskTopRelevant::GetInstance()->CreateDirPath(folderName);
    QString path;
    // Without a real folder the path stays empty and finishWith() reports the failure. Otherwise
    // the time makes the name: 5 March 2024, 14:07:09 gives LMimage20240305140709.png.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        path = folder + QStringLiteral("/LMimage") + clock().toString(QStringLiteral("yyyyMMddhhmmss")) +
               QStringLiteral(".png");
    finishWith(m_selectedPicture, path, true);
}

void YBSnapTool::slot_pushButton_savePixmap()
{
    if (!selectionIsUsable())
        return;
    m_selectedPicture = resultPicture();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString name =
        askSaveName(this, tr("保存图片"), QDir(desktop).filePath(QStringLiteral("save.png")), tr("(*.png)"));
    // An empty name means that the dialog was dismissed; the capture stays open with its
    // selection.
    if (name.isEmpty())
        return;
    finishWith(m_selectedPicture, withPngSuffix(name), false);
}

// Goes back to Idle over the same frozen picture, so the next left press starts a new selection.
// The bar has to be hidden here, because paintEvent shows it for a selection but does not hide it
// when there is none.
void YBSnapTool::slot_pushButton_cancelSelected()
{
    reset();
    m_pBoard->resetBoard();
    m_pToolBar->hide();
    update();
    m_pBoard->hide();
}

void YBSnapTool::slot_pushButton_quit()
{
    cancel();
}
