#pragma once

#include <QItemDelegate>
#include <QRect>
#include <QSize>

// Where the parts of one member row go. x positions of the marks and of the
// nickname are counted from the row's left edge; the role icon's from the
// view's left edge (rows always start there).
struct MemberRowLayout
{
    QRect icon;    // the role icon's box (the picture keeps its aspect inside)
    int nickLeft;  // left edge of the nickname
    int nickWidth; // widest the nickname may be before it is cut
    QRect live;    // live mark (role 4 only)
    QRect own;     // mark of the own entry
    QRect mute;    // mute mark
};

// The row of the member list: role icon, nickname in its colour, live, own and
// mute marks, a hover or focus fill and a separator line. Every size follows
// the screen scale.
class MemberDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    MemberDelegate(bool lightStyle, QObject *parent);
    ~MemberDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The places of the parts of a row. loadedIconWidth is the width of the
    // role picture as loaded (0 without one); the nickname's width is that of
    // its (cut) text. Marks not shown still get a box; later marks follow the
    // ones that are shown.
    static MemberRowLayout layoutRow(const QRect &row, float scale, int role, int loadedIconWidth, int nickTextWidth,
                                     bool live, bool own);
    static QColor nickColour(int index);
    // The skin's role picture for a role ("" for roles without one).
    static QString roleIconPath(int role);

private:
    bool lightStyle;
    float m_scale;
};
