/*
 * Turns a flat list of chapter rows into a tree for a Qt view and paints and handles that tree's
 * rows. The nodes hold nothing but row ids: the model walks them for structure and looks the id up
 * in its copied row list when a role is asked for. The delegate reads those roles to choose a
 * row's kind, height, colours and texts, and answers mouse events with signals. Hovering a button
 * makes its row the view's current one, which painting and the play click then depend on, so the
 * delegate needs its view set to react fully.
 */
#include "lesson/tree_model.h"

#include <widget_kit/auto_resize.h>

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QTreeView>

namespace {

// Chapter titles are drawn this far left of their row.
constexpr int kChapterTitleShift = -10;

// Drops the fraction towards zero, so a scaled length is not rounded up: 41 * 1.25 = 51.25 becomes
// 51, and -10.5 becomes -10.
int trunc(double value)
{
    return static_cast<int>(value);
}

} // namespace

ChapterTreeNode::ChapterTreeNode(const QVariant &value, ChapterTreeNode *parent)
    : m_value(value)
    , m_pParent(parent)
{}

// A row outside 0..childCount()-1 gives null. The test for a negative row has to precede the cast,
// which would turn -1 into a huge index.
ChapterTreeNode *ChapterTreeNode::child(int row) const
{
    return row >= 0 && row < childCount() ? m_children[static_cast<size_t>(row)].get() : nullptr;
}

int ChapterTreeNode::childCount() const
{
    return static_cast<int>(m_children.size());
}

// The position is not stored but searched for among the siblings, so the cost grows with their
// number. The root, having no parent, answers 0.
int ChapterTreeNode::row() const
{
    if (m_pParent == nullptr)
        return 0;
    for (int i = 0; i < m_pParent->childCount(); ++i) {
        if (m_pParent->child(i) == this)
            return i;
    }
    return 0;
}

ChapterTreeNode *ChapterTreeNode::appendChild(const QVariant &value)
{
    // Nodes are owned through unique_ptr, so growing the vector moves the pointers and not the
    // nodes; addresses handed out earlier stay valid until the tree is replaced.
    m_children.push_back(std::make_unique<ChapterTreeNode>(value, this));
    return m_children.back().get();
}

ChapterTreeNode *ChapterTreeNode::find(const QVariant &value)
{
    // The root holds "Title", which never equals a row id.
    if (m_value.type() == QVariant::Int && m_value == value)
        return this;
    // A child's whole subtree is searched before its next sibling, so when an id occurs twice the
    // first in depth-first order is returned.
    for (const auto &child : m_children) {
        if (ChapterTreeNode *found = child->find(value))
            return found;
    }
    return nullptr;
}

TreeModel::TreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_pRoot(std::make_unique<ChapterTreeNode>(QStringLiteral("Title"), nullptr))
{}

TreeModel::~TreeModel() = default;

// A parent has to precede its children in `rows`, because it is looked up among the nodes added so
// far. Rows given as (parent -1, id 1), (1, 5), (5, 9) nest three deep; with (1, 5) listed first,
// row 5 would find no parent and land at the top level.
void TreeModel::setChapterRows(const QList<ChapterTreeRow> &rows, bool publicCourse)
{
    // Indexes held by views carry raw node pointers into the old tree, which is destroyed below.
    // The reset brackets make the views drop those indexes.
    beginResetModel();
    m_bPublicCourse = publicCourse;
    m_rows = rows;
    m_pRoot = std::make_unique<ChapterTreeNode>(QStringLiteral("Title"), nullptr);
    for (const ChapterTreeRow &row : rows) {
        ChapterTreeNode *parent = m_pRoot->find(QVariant(row.parentId));
        (parent != nullptr ? parent : m_pRoot.get())->appendChild(QVariant(row.rowId));
    }
    endResetModel();
}

// An invalid index stands for the root, so the callers need no special case for the top level. For
// a valid one the pointer is the node that createIndex stored.
ChapterTreeNode *TreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<ChapterTreeNode *>(index.internalPointer()) : m_pRoot.get();
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex compares row and column with rowCount and columnCount, so a bad position ends here
    // with an invalid index.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    ChapterTreeNode *child = nodeOf(parent)->child(row);
    return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

// The root is kept hidden from views: a top-level node's parent is reported as an invalid index,
// which nodeOf maps back to the root.
QModelIndex TreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    ChapterTreeNode *parentNode = nodeOf(index)->parent();
    if (parentNode == nullptr || parentNode == m_pRoot.get())
        return QModelIndex();
    // The row asked for is the parent's place among its own siblings, and column 0 is the one that
    // carries children.
    return createIndex(parentNode->row(), 0, parentNode);
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return nodeOf(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex &parent) const
{
    return nodeOf(parent)->columnCount();
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // The node yields just an id and the record comes from m_rows. With duplicate ids, the first
    // record in the list answers for all of the nodes sharing it.
    const int rowId = nodeOf(index)->data(0).toInt();
    const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                  [rowId](const ChapterTreeRow &candidate) { return candidate.rowId == rowId; });
    if (row == m_rows.cend())
        return QVariant();
    switch (role) {
    case ChapterRole::ChapterId:
        return row->chapter.chapterId;
    case ChapterRole::Title:
        return row->chapter.title;
    case ChapterRole::LiveState:
        return row->chapter.liveState;
    case ChapterRole::StartText:
        return row->chapter.startText;
    case ChapterRole::VideoCount:
        return row->chapter.videos.size();
    case ChapterRole::IsVideo:
        return row->isVideo;
    case ChapterRole::ParentId:
        return row->parentId;
    case ChapterRole::ClassId:
        return row->chapter.classId;
    case ChapterRole::VideoId:
        return row->chapter.videoId;
    case ChapterRole::PublicCourse:
        return m_bPublicCourse;
    // Standard roles such as Qt::DisplayRole end here with no value; the delegate asks for the
    // ChapterRole values instead.
    default:
        return QVariant();
    }
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Section 0 gives the root's "Title" text, other sections an empty value.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_pRoot->data(section);
    return QVariant();
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}

ItemDelegate::ItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_collapsedArrow(QStringLiteral("./resources/ui/skin/MainForm/zk_press.png"))
    , m_playNormal(QStringLiteral("./resources/ui/skin/MainForm/guankan_default.png"))
    , m_playHover(QStringLiteral("./resources/ui/skin/MainForm/guankan_hover.png"))
{
    m_expandedArrow = m_collapsedArrow.transformed(QTransform().rotate(180), Qt::FastTransformation);
    // The scale is taken once, at construction; painting, row heights and the arrow offset keep
    // using this value.
    AutoResize::GetInstance()->getScreenScale(m_scale);
}

void ItemDelegate::setView(QTreeView *view)
{
    // Held as a QPointer, which turns null when the view is destroyed; this is why the users of
    // m_pView test it first.
    m_pView = view;
}

// A negative parent id decides first, so such a row is a group even if it is marked as a video. A
// row that merely names an unknown, non-negative parent sits at the top level but still counts as
// a chapter or video.
ItemDelegate::RowKind ItemDelegate::kindOf(const QModelIndex &index)
{
    if (index.data(ChapterRole::ParentId).toInt() < 0)
        return RowKind::Group;
    return index.data(ChapterRole::IsVideo).toBool() ? RowKind::Video : RowKind::Chapter;
}

// Gives the strip a row's background fills. It is measured from the view's width, not from the
// row's indented rectangle, so rows of different depth line up. With a view 300 wide, left edge 17
// and scale 1, the width is 300 - 17 - 17 = 266 and right() is 282.
QRect ItemDelegate::band(const QRect &row, double leftEdge) const
{
    const int viewWidth = m_pView != nullptr ? m_pView->width() : row.width();
    QRect result = row;
    // setLeft keeps the right edge and so changes the width; the width has to be set after it.
    result.setLeft(trunc(leftEdge));
    result.setWidth(trunc(viewWidth - leftEdge - 17 * m_scale));
    return result;
}

void ItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const double s = m_scale;
    const QRect &row = option.rect;
    const QRect g = band(row, 17 * s);
    const RowKind kind = kindOf(index);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool isExpanded = m_pView != nullptr && m_pView->isExpanded(index);
    const QFontMetrics metrics = painter->fontMetrics();

    painter->save();
    int titleShift = 0;
    QRect titleArea = row;
    switch (kind) {
    case RowKind::Group: {
        QRect shaded = g;
        // The top 9 pixels stay unpainted, which leaves a gap above a group; its title area is
        // lowered by the same amount.
        shaded.setTop(g.top() + 9);
        painter->fillRect(shaded, QColor("#e1e3e4"));
        const QString label = isExpanded ? tr("收起") : tr("展开");
        painter->setPen(QColor("#a1a1a3"));
        QRect labelArea = shaded;
        // Counted back from the band's right edge: 13 pixels for the arrow, 15 scaled ones for
        // spacing, then the label's own width, so the label ends before the arrow.
        labelArea.setLeft(trunc(g.right() - 13 - metrics.horizontalAdvance(label) - 15 * s));
        painter->drawText(labelArea, Qt::AlignVCenter | Qt::AlignLeft, label);
        titleArea.setTop(row.top() + 9);
        // The header's text starts where its chapters' texts start: they sit
        // one indentation further in and are drawn 10 pixels back.
        titleShift = (m_pView != nullptr ? m_pView->indentation() : 0) + kChapterTitleShift;
        break;
    }
    case RowKind::Chapter:
        painter->fillRect(g, QColor(hovered ? "#edf1f7" : "#ffffff"));
        painter->setPen(QColor("#e1e3e4"));
        painter->drawLine(g.bottomLeft(), g.bottomRight());
        titleShift = kChapterTitleShift;
        break;
    case RowKind::Video:
        painter->fillRect(g, QColor("#f6f6f6"));
        titleShift = -20;
        break;
    }

    // A negative shift moves the left edge out and widens the area, as the right edge stays. The
    // elision below uses the row's width instead: 400 pixels at scale 1 leave 270 for the title.
    titleArea.setLeft(titleArea.left() + titleShift);
    painter->setPen(QColor("#1f2328"));
    painter->drawText(
        titleArea, Qt::AlignVCenter | Qt::AlignLeft,
        metrics.elidedText(index.data(ChapterRole::Title).toString(), Qt::ElideRight, trunc(row.width() - 130 * s)));

    const int live = index.data(ChapterRole::LiveState).toInt();
    const bool hasVideos = index.data(ChapterRole::VideoCount).toInt() != 0;
    // Rows with videos have their state text moved 16 scaled pixels left to make room for the
    // arrow. The ended state does not use this offset; it reserves the arrow's width itself.
    const int offset = hasVideos ? -trunc(16 * s) : 0;
    const int stateTop = trunc(row.top() + 14 * s);
    const int stateHeight = trunc(20 * s);
    const auto stateText = [&](const QString &text, const QColor &colour, int leftEdge, int width) {
        painter->setPen(colour);
        painter->drawText(QRect(leftEdge, stateTop, width, stateHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
    };
    if (live == 2 && !hasVideos) {
        const QString text = tr("暂无录播");
        stateText(text, QColor("#a1a1a3"), trunc(g.right() - metrics.horizontalAdvance(text) - 10 * s), trunc(110 * s));
    } else if (live == 2) {
        const QString text = tr("已结束");
        stateText(text, QColor("#a1a1a3"), trunc(g.right() - 13 - 10 * s - metrics.horizontalAdvance(text) - 10 * s),
                  trunc(110 * s));
    } else if (live == 1) {
        QString text = tr("上课中");
        // The text is settled before it is measured, so the hover wording gets its own left edge.
        if (hovered)
            text = index.data(ChapterRole::PublicCourse).toBool() ? tr("点击观看直播") : tr("点击观看该班期直播");
        stateText(text, QColor("#54c048"), trunc(g.right() - metrics.horizontalAdvance(text) - 10 * s + offset),
                  trunc(110 * s));
    } else if (live == 0 && kind == RowKind::Chapter) {
        const QString text = index.data(ChapterRole::StartText).toString();
        const int width = metrics.horizontalAdvance(text);
        stateText(text, QColor("#a1a1a3"), trunc(g.right() - width - 10 * s + offset), width);
    } else if (live == 0 && kind == RowKind::Video) {
        // The current index serves as the hover mark: editorEvent sets it while the mouse is over
        // the button and clears it elsewhere.
        const bool current = m_pView != nullptr && m_pView->currentIndex() == index;
        painter->drawPixmap(playButton(row), current ? m_playHover : m_playNormal);
    }

    if (index.model() != nullptr && index.model()->rowCount(index) > 0) {
        QRect arrow(trunc(g.right() - 13 - 10 * s), g.top() + (row.height() - 13) / 2, 13, 13);
        if (kind == RowKind::Group) {
            // setTop leaves the bottom in place, so the height must be restored. A square from 20
            // to 32 moved to 24 would be 9 high; setHeight(13) makes it end at 36.
            arrow.setTop(arrow.top() + trunc(4 * s));
            arrow.setHeight(13);
        }
        painter->drawPixmap(arrow, isExpanded ? m_expandedArrow : m_collapsedArrow);
    }
    painter->restore();
}

// Heights follow the row's kind and the scale: at 1.25 a group is 51 pixels, a video 46 and a
// chapter 60.
QSize ItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const double s = m_scale;
    switch (kindOf(index)) {
    case RowKind::Group:
        return QSize(option.rect.width(), trunc(41 * s));
    case RowKind::Video:
        return QSize(option.rect.width(), trunc(37 * s));
    case RowKind::Chapter:
    default:
        return QSize(option.rect.width(), trunc(48 * s));
    }
}

QRect ItemDelegate::arrowSquare(const QRect &row, RowKind kind) const
{
    const QRect g = band(row, 17);
    // With a view 300 wide and scale 1 the band ends at x 282, so the square starts at 259.
    QRect square(g.right() - 23, row.top() + (row.height() - 13) / 2, 13, 13);
    if (kind == RowKind::Group) {
        square.setTop(square.top() + trunc(4 * m_scale));
        square.setHeight(13);
    }
    return square;
}

QRect ItemDelegate::liveButton(const QRect &row) const
{
    return QRect(row.left() + row.width() - 150, row.top() + (row.height() - m_playHover.height()) / 2, 110, 20);
}

// Both paint and editorEvent take the button from here, so the picture and its hot area coincide.
// A row at x 0 and 300 wide has it from 190 to 265.
QRect ItemDelegate::playButton(const QRect &row) const
{
    return QRect(row.left() + row.width() - 110, row.top() + (row.height() - m_playHover.height()) / 2, 76, 20);
}

void ItemDelegate::setViewCursor(Qt::CursorShape shape) const
{
    // Items are drawn on the viewport, so the cursor has to be set there and not on the tree view
    // itself.
    if (m_pView != nullptr)
        m_pView->viewport()->setCursor(shape);
}

bool ItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    const QRect &row = option.rect;
    const RowKind kind = kindOf(index);
    const QRect square = arrowSquare(row, kind);
    // A press counts over the row's full height in the arrow's column, while the hand cursor needs
    // the small square itself.
    const QRect column(square.left(), row.top(), square.width(), row.height());
    const QRect play = playButton(row);
    const QRect live = liveButton(row);
    const bool isMouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                         event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonDblClick;
    // The cast is valid just for mouse events; for other types the position is a dummy outside the
    // row's hot areas.
    const QPoint pos = isMouse ? static_cast<QMouseEvent *>(event)->pos() : QPoint(-1, -1);
    const bool isLive = index.data(ChapterRole::LiveState).toInt() == 1;
    const bool isCurrent = m_pView != nullptr && m_pView->currentIndex() == index;

    if (event->type() == QEvent::MouseButtonPress) {
        if (column.contains(pos))
            emit expanded(index);
        else if (live.contains(pos) && isLive)
            emit signal_ItemDelegate_enterClassRoom(index.data(ChapterRole::ClassId).toInt(),
                                                    index.data(ChapterRole::ChapterId).toInt());
    }
    // Needs a preceding move over the button, since that is what makes the row current.
    if (event->type() == QEvent::MouseButtonRelease && kind == RowKind::Video && isCurrent && play.contains(pos))
        emit signal_ItemDelegate_playVideo(index.data(ChapterRole::ClassId).toInt(),
                                           index.data(ChapterRole::VideoId).toInt());

    if (event->type() != QEvent::MouseMove) {
        setViewCursor(Qt::ArrowCursor);
    } else if (square.contains(pos)) {
        // A row without children shows no arrow, so it gets no hand cursor and the event is
        // reported as not handled.
        if (model == nullptr || model->rowCount(index) == 0)
            return false;
        if (m_pView != nullptr)
            m_pView->viewport()->update();
        setViewCursor(Qt::PointingHandCursor);
    } else if ((kind == RowKind::Video && play.contains(pos)) || (isLive && live.contains(pos))) {
        setViewCursor(Qt::PointingHandCursor);
        // Making the row current is what lets paint show the highlighted picture and lets a later
        // release start the video.
        if (m_pView != nullptr)
            m_pView->setCurrentIndex(index);
    } else {
        setViewCursor(Qt::ArrowCursor);
        if (m_pView != nullptr)
            m_pView->setCurrentIndex(QModelIndex());
    }

    // Returning true marks the event as handled, so on a video row the base class sees just the
    // events over the play button.
    if (kind == RowKind::Video && !play.contains(pos))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
