#pragma once

#include <QLabel>
#include <QPixmap>
#include <QRect>

#include <memory>

class QMovie;

// The viewer's canvas: draws one picture (or the current frame of a GIF) at a
// scale in percent, centred, optionally turned by quarter turns.
class ImgLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ImgLabel(QWidget *parent = nullptr);
    ~ImgLabel() override;

    // False when the path's extension is not a picture's. A picture file
    // that cannot be decoded is accepted and shows nothing.
    bool setImage(QString path);
    void setScale(int scale);
    void resetScale(int scale);
    int scale() const { return m_scale; }
    int rotationStep() const { return m_step; }
    void setRotationStep(int step);
    // Pans the picture, but never so far that a gap opens at an edge that
    // was outside the label.
    void moveImage(int dx, int dy);
    QRect imageRect() const { return m_drawRect; }
    QPixmap currentPixmap() const;
    int pixmapWidth() const;
    int pixmapHeight() const;
    bool isAnimated() const { return m_movie != nullptr; }

public slots:
    void slot_subAnimate(int frame);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect centredRect(int percent) const;

    QString m_path;
    std::unique_ptr<QPixmap> m_pixmap;
    QMovie *m_movie = nullptr;
    int m_scale = 100;
    QRect m_drawRect;
    float m_angle = 0.0f;
    int m_step = 0;
};
