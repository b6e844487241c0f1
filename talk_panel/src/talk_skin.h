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

// The windows' shadow: the skin's "shadow.png" as a nine-part frame with
// 20 px borders over the whole window.
void paintTalkWindowShadow(QPainter &painter, const QWidget &window);
