/*
 * Shows one picture in a frameless, always-on-top window that is created once and then reused.
 * Loading hands the path to the canvas, sizes the window to the picture and puts the tool bar back
 * in place; a separate call centres and shows the window. Tool bar signals, wheel turns and
 * outside calls end in the same two zoom functions, which move a step index together with the
 * scale and pass the new scale to both canvas and bar. One event filter handles the mouse for
 * panning the picture and dragging the window.
 */
#include "photo_lens/photo_lens.h"

#include "img_label.h"
#include "photo_lens_seams.h"
#include "show_tool.h"

#include <core_kit/program_folder.h>
#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_translucency.h>

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>
#include <QtMath>

namespace photo_lens_seams {

std::function<QRect(QWidget *)> availableArea = [](QWidget *widget) {
    return DeskTopRelevant::GetInstance()->GetDeskTopSize(widget);
};

// A cancelled dialog gives a null string, which is how slot_ShowTool_Save recognises it; a
// replacement must do the same.
std::function<QString(QWidget *, const QString &, const QString &)> askSaveName =
    [](QWidget *parent, const QString &title, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, title, QString(), filter);
    };

} // namespace photo_lens_seams

namespace {

// Both bounds are tested before a step, not after it: zooming in at 2399 with step 0 still goes to
// 2416, while 2400 stays put.
constexpr int kMaxScale = 2400;
constexpr int kMinScale = 5;

// The zoom increment at step n: 2^((n + 16) / 4) + 1, truncated.
int zoomIncrement(int n)
{
    // Steps 0, 1 and 2 give 17, 20 and 23, which takes the scale from 100 to 117, 137 and 160. The
    // added 1 keeps the result at 1 or more for very negative steps, so a zoom always moves.
    return int(std::pow(2.0f, float(n + 16) * 0.25f) + 1.0f);
}

} // namespace

PhotoLens *PhotoLens::m_sPhotoLensFrom = nullptr;

// The first call creates the window without a parent, so the QApplication must exist by then.
// Closing only hides it, and the same object serves the next picture.
PhotoLens *PhotoLens::GetInstance()
{
    if (!m_sPhotoLensFrom)
        m_sPhotoLensFrom = new PhotoLens;
    return m_sPhotoLensFrom;
}

// Besides building the window this changes the working directory of the whole process, so relative
// paths elsewhere are affected too.
PhotoLens::PhotoLens(QWidget *parent)
    : QWidget(parent)
{
    // The skin's relative picture paths resolve against the program folder.
    QDir::setCurrent(ProgramFolder::path());
    setMinimumSize(480, 300);
    m_pImgLabel = new ImgLabel(this);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pImgLabel, 0, 0);
    // Without a frame there is no title bar, so the close button and the dragging in eventFilter
    // take its place.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    WindowTranslucency::setTranslucentBackground(*this);
    setMouseTracking(false);

    m_pShowTool = new ShowTool(this);
    connect(m_pShowTool, &ShowTool::signal_Tool_Save, this, &PhotoLens::slot_ShowTool_Save);
    connect(m_pShowTool, &ShowTool::signal_Tool_Expand, this, &PhotoLens::slot_ShowTool_Expand);
    connect(m_pShowTool, &ShowTool::signal_Tool_Scale, this, &PhotoLens::slot_ShowTool_Scale);
    connect(m_pShowTool, &ShowTool::signal_Tool_Screenfull, this, &PhotoLens::slot_ShowTool_Screenfull);
    connect(m_pShowTool, &ShowTool::signal_Tool_Rotate, this, &PhotoLens::slot_ShowTool_Rotate);
    connect(m_pShowTool, &ShowTool::signal_Tool_Restore, this, &PhotoLens::slot_ShowTool_Restore);
    m_pShowTool->setAutoFillBackground(true);
    m_pShowTool->installEventFilter(this);

    m_pPbtnClose = new QPushButton(this);
    m_pPbtnClose->setObjectName(QStringLiteral("m_pPbtnClose"));
    m_pPbtnClose->setToolTip(tr("关闭"));
    connect(m_pPbtnClose, &QPushButton::clicked, this, &PhotoLens::slot_Close);
    m_pPbtnClose->installEventFilter(this);
    // This reads both the tool bar and the close button, so it has to come after both are created.
    slot_Resize();
    m_pShowTool->hide();

    m_pImgLabel->installEventFilter(this);
    // The window filters its own events too; the "watched == this" branch of eventFilter depends
    // on it.
    installEventFilter(this);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("PhotoLens"));
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("photo_lens")));
}

PhotoLens::~PhotoLens() = default;

// Loads a picture without showing the window; photoLens does that. On a refusal the window's size
// and zoom step stay as they were.
bool PhotoLens::setPhotoLensUrl(QString path)
{
    if (path.isEmpty())
        return false;
    if (!m_pImgLabel->setImage(path))
        return false;
    // The step must be cleared before resizeWnd, which sets it only for a picture wider than the
    // screen. The canvas must already hold the new picture, because its size is read there.
    m_n = 0;
    resizeWnd();
    slot_Resize();
    return true;
}

void PhotoLens::photoLens()
{
    // Centres with the current size, so a picture should be loaded first. Adding the area's origin
    // keeps the window on its own screen when that does not start at 0, 0.
    const QRect area = getDesktopSize();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    show();
}

void PhotoLens::resizeWnd()
{
    m_pShowTool->setScale(100);
    float ratio = 1.0f;
    const QRect area = getDesktopSize();
    const int pictureWidth = m_pImgLabel->pixmapWidth();
    const int pictureHeight = m_pImgLabel->pixmapHeight();
    // The width follows the picture between the window's minimum and the screen: 100 pixels give
    // 480, 800 stay 800, and 3000 on a 1920 wide area give 1920.
    const int width = qMin(qMax(getMinWidth(), pictureWidth), area.width());
    if (pictureWidth > area.width() && pictureWidth > 0) {
        ratio = float(area.width()) / float(pictureWidth);
        m_pShowTool->setScale(int(ratio * 100));
        // Puts the step near the fitted scale so that zooming goes on in suitable amounts. For
        // 1920 / 3000 = 0.64, log2 times 4 is about -2.58, cut to -2, and the next zoom in adds 12
        // instead of 17.
        m_n = int(std::log2(ratio) * 4.0f);
    }
    const int height = qMin(qMax(getMinHeight(), pictureHeight), area.height());
    resize(width, height);
    // The layout would place the canvas only when the window handles its resize, which Qt puts off
    // while it is hidden. Setting the geometry here gives the canvas its size at once, before the
    // scale is reset.
    m_pImgLabel->setGeometry(0, 0, width, height);
    m_pImgLabel->resetScale(int(ratio * 100));
}

// Zoom and rotation ------------------------------------------------------------

void PhotoLens::zoomIn()
{
    int scale = m_pImgLabel->scale();
    if (scale >= kMaxScale)
        return;
    // The increment is taken before the step moves up, and zoomOut moves down before taking it.
    // Both therefore use the same amount, and 117 goes back to exactly 100.
    scale += zoomIncrement(m_n);
    ++m_n;
    m_pShowTool->setScale(scale);
    m_pImgLabel->setScale(scale);
}

void PhotoLens::zoomOut()
{
    int scale = m_pImgLabel->scale();
    if (scale <= kMinScale)
        return;
    --m_n;
    // A picture fitted to a narrow screen starts between steps; the scale
    // never reaches 0.
    scale = qMax(1, scale - zoomIncrement(m_n));
    m_pShowTool->setScale(scale);
    m_pImgLabel->setScale(scale);
}

void PhotoLens::transferPhoto(EPHOTOTRANSFER transfer)
{
    switch (transfer) {
    case EPHOTOTRANSFER_RESET:
        m_n = 0;
        break;
    case EPHOTOTRANSFER_EXPAND:
        zoomIn();
        break;
    // SCALE is the zoom-out direction here, as in the tool bar's signal of that name.
    case EPHOTOTRANSFER_SCALE:
        zoomOut();
        break;
    }
}

int PhotoLens::getCurrentTransferNumber()
{
    // The amount the next zoom in would add, not the scale itself: 17 at step 0.
    return zoomIncrement(m_n);
}

void PhotoLens::doRotationAction()
{
    slot_ShowTool_Rotate();
}

void PhotoLens::slot_ShowTool_Expand()
{
    zoomIn();
}

void PhotoLens::slot_ShowTool_Scale()
{
    zoomOut();
}

void PhotoLens::slot_ShowTool_Restore()
{
    // Scale 100 and step 0 belong together; with both restored the next zoom in gives 117 again.
    m_pImgLabel->resetScale(100);
    m_n = 0;
    m_pShowTool->setScale(100);
}

void PhotoLens::slot_ShowTool_Rotate()
{
    ++m_rotation;
    // The counter runs on and its remainder picks the quarter turn, so a count of 5 gives step 1.
    m_pImgLabel->setRotationStep(m_rotation % 4);
    m_pShowTool->setScale(100);
}

void PhotoLens::slot_ShowTool_Screenfull(bool isCheck)
{
    if (isCheck) {
        // Saved before the window grows, for the way back. The window has no frame, so its frame
        // geometry can be passed to setGeometry unchanged. Leaving full screen relies on this
        // having been stored.
        m_normalGeometry = frameGeometry();
        setGeometry(getDesktopSize());
    } else {
        setGeometry(m_normalGeometry);
    }
    slot_Resize();
    m_pImgLabel->setGeometry(rect());
    m_pImgLabel->update();
    m_pImgLabel->setRotationStep(m_pImgLabel->rotationStep());
    m_pShowTool->setScale(100);
}

void PhotoLens::slot_ShowTool_Save()
{
    const QString path = photo_lens_seams::askSaveName(this, tr("Save Image"), tr("Images (*.png *.bmp *.jpg *.gif)"));
    if (path.isNull())
        return;
    // Qt picks the file format from the extension of the chosen name.
    m_pImgLabel->currentPixmap().save(path);
}

void PhotoLens::slot_Close()
{
    hide();
}

void PhotoLens::slot_Resize()
{
    // No layout manages the bar and the close button, so code that changes the window's size must
    // call this afterwards. In an 800 x 600 window the 436 x 44 bar lands at 182, 554 and the
    // button at 768, 0.
    const QSize bar = m_pShowTool->minimumSize();
    m_pShowTool->setGeometry((width() - bar.width()) / 2, height() - bar.height() - 2, bar.width(), bar.height());
    m_pPbtnClose->setGeometry(width() - 32, 0, 32, 32);
}

// The screen ------------------------------------------------------------------

QRect PhotoLens::getDesktopSize()
{
    return photo_lens_seams::availableArea(this);
}

int PhotoLens::getMaxWidth()
{
    return getDesktopSize().width();
}

int PhotoLens::getMaxHeight()
{
    return getDesktopSize().height();
}

int PhotoLens::getScreenNumber()
{
    // An index into Qt's current list of screens, or -1 if the window's screen is not in it.
    return QGuiApplication::screens().indexOf(screen());
}

QRect PhotoLens::getCurrentClientRect()
{
    return frameGeometry();
}

int PhotoLens::getMinWidth()
{
    return minimumWidth();
}

int PhotoLens::getMinHeight()
{
    return minimumHeight();
}

bool PhotoLens::compareRect()
{
    if (!m_pImgLabel)
        return false;
    // True when the drawn picture fits inside the window in both directions. The filter uses this
    // to decide whether a press on the picture may drag the window.
    const QRect drawn = m_pImgLabel->imageRect();
    return drawn.width() <= width() && drawn.height() <= height();
}

// Input and painting -------------------------------------------------------------

bool PhotoLens::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Swallowed for every object that has this filter. Otherwise Space, for one, would click
        // the close button when it has the focus.
        if (key == Qt::Key_Space || key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
        break;
    }
    default:
        break;
    }

    if (watched == m_pImgLabel) {
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // Pixel deltas, as touchpads send them, take precedence over the angle. Either way one
            // event makes one zoom step, however large its delta.
            if (!wheel->pixelDelta().isNull()) {
                if (wheel->pixelDelta().y() == 0)
                    return false; // sideways
                if (wheel->pixelDelta().y() > 0)
                    zoomIn();
                else
                    zoomOut();
            } else {
                // Fine-grained wheels send less than a notch at a time; the
                // turn's direction decides, not whether it made a full step.
                const int angle = wheel->angleDelta().y();
                if (angle == 0)
                    return false;
                if (angle > 0)
                    zoomIn();
                else
                    zoomOut();
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            // QLabel leaves the press unhandled, so it travels on to the window and reaches the
            // "watched == this" branch as well. That branch decides separately whether the window
            // is dragged.
            m_lastPanPos = static_cast<QMouseEvent *>(event)->pos();
            m_bPan = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_bPan = false;
        } else if (event->type() == QEvent::MouseMove && m_bPan && m_pImgLabel->rotationStep() == 0) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
            m_pImgLabel->moveImage(pos.x() - m_lastPanPos.x(), pos.y() - m_lastPanPos.y());
            // Moving the reference point each time means moveImage gets only the distance since
            // the last event, not since the press.
            m_lastPanPos = pos;
        }
    } else if (watched == m_pPbtnClose) {
        // The cursor is set on the window, and the button shows it because it has none of its own.
        if (event->type() == QEvent::Enter)
            setCursor(Qt::ArrowCursor);
        else if (event->type() == QEvent::Leave)
            setCursor(Qt::PointingHandCursor);
    } else if (watched == this) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_windowPos = pos();
                m_pressGlobalPos = mouse->globalPos();
                // Keeps the grabbed point under the pointer. With the window at 100, 100 and a
                // press at 150, 130 the offset is 50, 30; a pointer at 250, 130 then moves the
                // window to 200, 100.
                m_dragOffset = m_pressGlobalPos - m_windowPos;
                m_pPbtnClose->show();
                // The window is dragged if the picture fits in it or the press lies beside the
                // picture; a press on an overflowing picture is left to panning. The canvas starts
                // at 0, 0 in the window, so both positions share coordinates.
                m_bWindowDrag = compareRect() || !m_pImgLabel->imageRect().contains(mouse->pos());
            }
        } else if (event->type() == QEvent::MouseMove && m_bWindowDrag) {
            move(static_cast<QMouseEvent *>(event)->globalPos() - m_dragOffset);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_bWindowDrag = false;
        } else if (event->type() == QEvent::Enter) {
            // The bar is a child, so moving the pointer onto it does not count as leaving the
            // window and does not hide it.
            m_pShowTool->show();
        } else if (event->type() == QEvent::Leave) {
            m_pShowTool->hide();
        }
    }
    // Lets the watched widgets handle the event themselves; the filter mostly just observes.
    return false;
}

void PhotoLens::paintEvent(QPaintEvent *)
{
    // Dark glass over the desktop; where the desktop cannot show it, the
    // same dark without the glass.
    QPainter painter(this);
    const int alpha = WindowTranslucency::isTranslucent(*this) ? 210 : 255;
    painter.fillRect(rect(), QColor(35, 39, 39, alpha));
}
