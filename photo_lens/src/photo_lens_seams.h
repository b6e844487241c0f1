#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QWidget;

// What the viewer asks of the desktop and the user, replaceable in tests: the
// available area of the screen showing a widget, and the save dialog.
namespace photo_lens_seams {

extern std::function<QRect(QWidget *widget)> availableArea;
extern std::function<QString(QWidget *parent, const QString &title, const QString &filter)> askSaveName;

} // namespace photo_lens_seams
