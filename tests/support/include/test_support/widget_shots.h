#pragma once

// What widget tests and screenshot programs share: synthetic mouse events
// delivered straight to a widget (the offscreen platform moves no real
// pointer), and the grey sheet a screenshot is saved on. Header-only.

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

namespace lumo_test {

// Sends one mouse event to `target` at `pos` (its own coordinates).
inline void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A left-button drag along `path`: a press at the first point, a move to each
// further point and a release at the last (a single point is a click).
inline void dragMouse(QWidget *target, const QVector<QPoint> &path)
{
    sendMouse(target, QEvent::MouseButtonPress, path.first());
    for (int i = 1; i < path.size(); ++i)
        sendMouse(target, QEvent::MouseMove, path.at(i), Qt::NoButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, path.last(), Qt::LeftButton, Qt::NoButton);
}

// A 160 x 160 avatar picture (a white bust on blue), for the picture caches
// of windows that show one.
inline QImage sampleAvatar()
{
    QImage avatar(160, 160, QImage::Format_RGB32);
    avatar.fill(QColor("#7FB3F5"));
    QPainter painter(&avatar);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor("#FFFFFF"));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(80, 62), 30, 30);
    painter.drawEllipse(QRect(35, 100, 90, 50));
    return avatar;
}

// Saves `shot` on a light grey sheet with a 32 px border to the path in the
// LUMO_SCREENSHOT environment variable; false when it could not be written.
inline bool saveScreenshot(const QImage &shot)
{
    QImage sheet(shot.width() + 64, shot.height() + 64, QImage::Format_ARGB32);
    sheet.fill(QColor(0xE4, 0xE7, 0xEC));
    {
        QPainter painter(&sheet);
        painter.drawImage(32, 32, shot);
    }
    const QString path = qEnvironmentVariable("LUMO_SCREENSHOT");
    return !path.isEmpty() && QDir().mkpath(QFileInfo(path).path()) && sheet.save(path);
}

// The object names of the labels, buttons and fields in `window` whose text
// is sized in pixels once the style sheets have been applied. Such a text
// stays the same size on a screen of 144 DPI as on one of 96; a text sized in
// points grows with the screen.
inline QStringList pixelSizedTexts(QWidget *window)
{
    QStringList found;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        const auto *label = qobject_cast<QLabel *>(child);
        const auto *button = qobject_cast<QAbstractButton *>(child);
        const bool showsText =
            (label != nullptr && label->pixmap(Qt::ReturnByValue).isNull() && !label->text().isEmpty()) ||
            (button != nullptr && !button->text().isEmpty()) || qobject_cast<QLineEdit *>(child) != nullptr;
        if (!showsText)
            continue;
        child->ensurePolished();
        if (child->font().pixelSize() > 0)
            found << child->objectName();
    }
    return found;
}

} // namespace lumo_test
