/*
 * Shows a picture or a playing GIF inside a label, scaled, turned and panned. setImage loads into
 * m_pixmap, which for a GIF is overwritten with each new frame. Scaling and turning recompute
 * m_drawRect around the centre, which drops any panning, while moveImage only shifts it;
 * paintEvent then draws the pixmap into that rectangle.
 */
#include "img_label.h"

#include <widget_kit/desk_top_relevant.h>

#include <QMovie>
#include <QPainter>

ImgLabel::ImgLabel(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("ImgLabel"));
}

ImgLabel::~ImgLabel() = default;

bool ImgLabel::setImage(QString path)
{
    // The turn is reset but m_scale and m_drawRect are not, so setScale must follow to fit the new
    // picture.
    m_step = 0;
    m_angle = 0.0f;
    m_path = path;
    m_pixmap.reset();
    if (m_movie) {
        disconnect(m_movie, nullptr, this, nullptr);
        delete m_movie;
        m_movie = nullptr;
    }
    DeskTopRelevant *desktop = DeskTopRelevant::GetInstance();
    const QString extension = desktop->GetFileExt(path);
    if (extension == QLatin1String("gif")) {
        // Must exist before start(), because slot_subAnimate ignores frames while there is no
        // pixmap.
        m_pixmap = std::make_unique<QPixmap>();
        m_movie = new QMovie(this);
        connect(m_movie, &QMovie::frameChanged, this, &ImgLabel::slot_subAnimate);
        m_movie->setFileName(path);
        m_movie->setCacheMode(QMovie::CacheNone);
        m_movie->start();
        *m_pixmap = m_movie->currentPixmap();
        return true;
    }
    // The movie test is exact, but a picture whose extension is written in
    // capitals ("GIF", "JPG") still opens, as a still picture.
    if (desktop->GetFileExtType(extension.toLower()) == QLatin1String("image")) {
        // The result rests on the extension alone: a file that cannot be decoded gives a null
        // pixmap and still true, and paintEvent then draws nothing.
        m_pixmap = std::make_unique<QPixmap>(path);
        return true;
    }
    return false;
}

void ImgLabel::slot_subAnimate(int)
{
    if (!m_movie || !m_pixmap)
        return;
    *m_pixmap = m_movie->currentPixmap();
    update();
}

// At 50 percent a 400 by 300 picture gets left = cx - 100 and right = left + 200, top = cy - 75
// and bottom = top + 150.
QRect ImgLabel::centredRect(int percent) const
{
    const QRect frame = frameGeometry();
    const int cx = frame.left() + (frame.right() - frame.left()) / 2;
    const int cy = frame.top() + (frame.bottom() - frame.top()) / 2;
    const int width = pixmapWidth(), height = pixmapHeight();
    QRect rect;
    rect.setLeft(cx - percent * width / 200);
    rect.setRight(rect.left() + percent * width / 100);
    rect.setTop(cy - percent * height / 200);
    rect.setBottom(rect.top() + percent * height / 100);
    return rect;
}

void ImgLabel::setScale(int scale)
{
    m_scale = scale;
    m_drawRect = centredRect(scale);
    update();
}

void ImgLabel::resetScale(int scale)
{
    setScale(scale);
}

void ImgLabel::setRotationStep(int step)
{
    m_step = step;
    static const float angles[] = {0.0f, 90.0f, 180.0f, 270.0f};
    // Adding 4 keeps the index valid for negative steps: -1 gives 3, so 270 degrees.
    m_angle = angles[((step % 4) + 4) % 4];
    m_drawRect = centredRect(m_scale);
    update();
}

void ImgLabel::moveImage(int dx, int dy)
{
    // A move that would pull the edge inside the label is dropped, not shortened: with left at
    // -30, dx 20 moves and dx 40 does nothing.
    if ((dx > 0 && m_drawRect.left() + dx < 0) || (dx < 0 && m_drawRect.right() + dx > width()))
        m_drawRect.translate(dx, 0);
    if ((dy > 0 && m_drawRect.top() + dy < 0) || (dy < 0 && m_drawRect.bottom() + dy > height()))
        m_drawRect.translate(0, dy);
    update();
}

QPixmap ImgLabel::currentPixmap() const
{
    return m_pixmap ? *m_pixmap : QPixmap();
}

int ImgLabel::pixmapWidth() const
{
    return m_pixmap ? m_pixmap->width() : 0;
}

int ImgLabel::pixmapHeight() const
{
    return m_pixmap ? m_pixmap->height() : 0;
}

void ImgLabel::paintEvent(QPaintEvent *)
{
    if (!m_pixmap || m_pixmap->isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_step != 0) {
        // Turns about the picture's centre; m_drawRect itself stays unrotated.
        const QPointF centre = QRectF(m_drawRect).center();
        painter.translate(centre);
        painter.rotate(m_angle);
        painter.translate(-centre);
    }
    // QRect counts its right edge as inside, so width() would be one more than the size
    // centredRect meant.
    painter.drawPixmap(QRect(m_drawRect.left(), m_drawRect.top(), m_drawRect.right() - m_drawRect.left(),
                             m_drawRect.bottom() - m_drawRect.top()),
                       *m_pixmap);
}
