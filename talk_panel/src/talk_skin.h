#pragma once

#include <QString>

class QPainter;
class QWidget;

// A skin picture's file, given its path below "resources/ui/skin/", inside
// the program folder whatever the current directory is.
QString talkSkinPicture(const QString &relative);

// The same as a style-sheet url (the program folder is the current directory
// once a skin sheet has been loaded).
QString talkSkinUrl(const QString &relative);

// Puts the skin sheet `sheetName` on a widget whose children are built and
// named. A scroll area's bars polish themselves inside the area's constructor,
// before any object name exists; when the widget already lives in a window
// with a sheet of its own, setting this sheet would not polish them again, and
// rules that reach them through object names ("#listWidget QScrollBar") would
// never apply. Polishing first makes the sheet repolish the whole tree.
void applyTalkSheet(QWidget &widget, const QString &sheetName);

// The windows' shadow: the skin's "shadow.png" as a nine-part frame with
// 20 px borders over the whole of a translucent window; an opaque window has
// its opaque frame instead.
void paintTalkWindowShadow(QPainter &painter, const QWidget &window);
