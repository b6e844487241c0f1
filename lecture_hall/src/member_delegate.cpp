/*
 * Paints one row of the member list from the model's values. paint reads the row, cuts the
 * nickname to fit and asks layoutRow for the boxes, which depend only on the numbers passed in;
 * then it draws the fills, the icon, the nickname and the marks over one another. A picture that
 * cannot be loaded is left out. The screen scale is read once, in the constructor, so a later
 * change does not reach an existing delegate.
 */
#include "member_delegate.h"

#include "member_list_item_model.h"
#include "skin_pictures.h"

#include <widget_kit/auto_resize.h>

#include <QPainter>
#include <QPixmap>

namespace {

const char kIndifyFolder[] = "ClassRoom/ClassRoomNew/indify/";

QPixmap picture(const QString &path)
{
    return path.isEmpty() ? QPixmap() : QPixmap(skinPicturePath(path));
}

} // namespace

MemberDelegate::MemberDelegate(bool lightStyle, QObject *parent)
    : QItemDelegate(parent)
    , lightStyle(lightStyle)
    , m_scale(1.0f)
{
    AutoResize::GetInstance()->getScreenScale(m_scale);
    // Smaller scales count as 1, so a row is at least 40 pixels high.
    if (m_scale < 1.0f)
        m_scale = 1.0f;
}

MemberDelegate::~MemberDelegate() = default;

QSize MemberDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), static_cast<int>(40 * m_scale));
}

QColor MemberDelegate::nickColour(int index)
{
    static const char *const colours[] = {"#1f2328", "#e24752", "#f48814", "#f4ce1c",
                                          "#3fdc20", "#41d8bd", "#4d92df", "#d152d9"};
    // An index outside 0 to 7 takes the first colour instead of reading past the table.
    if (index < 0 || index > 7)
        index = 0;
    return QColor(colours[index]);
}

QString MemberDelegate::roleIconPath(int role)
{
    switch (role) {
    case -1:
    case 0:
        return QLatin1String(kIndifyFolder) + QStringLiteral("students.png");
    case 1:
        return QLatin1String(kIndifyFolder) + QStringLiteral("supvise.png");
    case 2:
        return QLatin1String(kIndifyFolder) + QStringLiteral("assistant.png");
    case 3:
    case 4:
        return QLatin1String(kIndifyFolder) + QStringLiteral("teacher.png");
    default:
        return QString();
    }
}

// Works from left to right with x as the end of the last part shown. At scale 1, with a loaded
// icon 37 wide and a nickname 60 wide, the nickname starts at 10 + 37 + 15 = 62 and ends at 122.
// With both marks shown, live is at 132, own at 158 and mute at 178; without the live mark, own
// moves up to 132 and mute to 152.
MemberRowLayout MemberDelegate::layoutRow(const QRect &r, float s, int role, int loadedIconWidth, int nickTextWidth,
                                          bool live, bool own)
{
    MemberRowLayout layout;
    const int iconWidth = role == 1 ? int(57 * s) : int(37 * s);
    layout.icon = QRect(int(10 * s), int(r.top() + 13 * s), iconWidth, int(18 * s));

    // The gap jumps with the scale: 15 pixels at scale 1, 18.75 at 1.25, but 52.5 at 1.5.
    const float gap = s <= 1.25f ? 15.0f : 35.0f;
    int x = int(int(10 * s) + loadedIconWidth + gap * s);
    layout.nickLeft = x;
    layout.nickWidth = int(r.width() - 100 * s);
    x += nickTextWidth;

    const int liveX = int(x + 10 * s);
    layout.live = QRect(r.left() + liveX, r.top() + 14, int(16 * s), int(13 * s));
    if (live)
        x = liveX + 16; // not scaled: the mark is followed by a fixed gap

    const int ownX = int(x + 10 * s);
    layout.own = QRect(r.left() + ownX, int(r.top() + 14 * s), int(10 * s), int(13 * s));
    if (own)
        x = int(ownX + 10 * s);

    const int muteX = int(x + 10 * s);
    layout.mute = QRect(r.left() + muteX, r.top() + 14, int(13 * s), int(13 * s));
    return layout;
}

void MemberDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const float s = m_scale;
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QFont font;
    font.setPixelSize(int(14 * s));
    font.setFamily(tr("微软雅黑"));
    // The font has to be set before fontMetrics is asked below, since both the cut and the
    // measured width depend on it.
    painter->setFont(font);

    const int role = index.data(MEMBER_ROLE).toInt();
    const bool live = role == 4;
    const QPixmap roleIcon = picture(roleIconPath(role));

    QStyleOptionViewItem state(option);
    if (state.state & QStyle::State_HasFocus) {
        painter->fillRect(r, QColor(lightStyle ? "#e8e8e8" : "#d5d5d5"));
        state.state &= ~QStyle::State_HasFocus;
    }
    // Painted after the focus fill, so a row with both shows the hover colour.
    if (state.state & QStyle::State_MouseOver)
        painter->fillRect(r, QColor(lightStyle ? "#f2f2f2" : "#e8e8e8"));

    const QString elided =
        painter->fontMetrics().elidedText(index.data(MEMBER_NICK).toString(), Qt::ElideRight, int(r.width() - 100 * s));
    const bool own = index.data(MEMBER_MYSELF).toBool();
    // The width of the cut text is passed, so the marks follow what is drawn and not the full
    // nickname.
    const MemberRowLayout layout = layoutRow(r, s, role, roleIcon.isNull() ? 0 : roleIcon.width(),
                                             painter->fontMetrics().horizontalAdvance(elided), live, own);

    if (!roleIcon.isNull()) {
        const QPixmap scaled = roleIcon.scaled(layout.icon.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(layout.icon.topLeft(), scaled);
    }

    painter->setPen(nickColour(index.data(MEMBER_NICK_COLOUR).toInt()));
    QRect nickRect = r;
    nickRect.setLeft(r.left() + layout.nickLeft);
    painter->drawText(nickRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);

    const auto drawMark = [painter](const QString &path, const QRect &box) {
        const QPixmap mark = picture(path);
        if (!mark.isNull())
            painter->drawPixmap(box.topLeft(), mark.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    if (live)
        drawMark(QLatin1String(kIndifyFolder) + QStringLiteral("live.png"), layout.live);
    if (own)
        drawMark(QLatin1String(kIndifyFolder) + QStringLiteral("i.png"), layout.own);
    // Either mute shows the same mark; the model already reports the room-wide one as false for
    // managers.
    if (index.data(MEMBER_ALL_MUTED).toBool() || index.data(MEMBER_MUTED).toBool())
        drawMark(QStringLiteral("ClassRoom/ClassRoomNew/jy_n_default.png"), layout.mute);

    painter->setPen(QColor(225, 227, 228));
    painter->drawLine(0, r.bottom(), r.width(), r.bottom());
    painter->restore();
}
