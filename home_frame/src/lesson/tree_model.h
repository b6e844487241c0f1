#pragma once

#include <home_frame/home_records.h>

#include <QAbstractItemModel>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>

#include <memory>
#include <vector>

class QTreeView;

// One row of the chapter tree as the detail page lists it: a group, a chapter
// or a replay video, naming its parent by id.
struct ChapterTreeRow
{
    int parentId = -1; // an id no row has puts the row at the top level
    int rowId = 0;
    bool isVideo = false;
    int reserved = -1;
    LessonWigetHelper::ChapterStruct chapter;
};

namespace ChapterRole {
enum {
    ChapterId = 256,
    Title = 257,
    LiveState = 258,
    StartText = 259,
    VideoCount = 260,
    IsVideo = 261,
    ParentId = 262,
    ClassId = 263,
    VideoId = 265,
    PublicCourse = 266,
};
}

class ChapterTreeNode
{
public:
    ChapterTreeNode(const QVariant &value, ChapterTreeNode *parent);

    ChapterTreeNode *child(int row) const;
    int childCount() const;
    int columnCount() const { return 1; }
    QVariant data(int column) const { return column == 0 ? m_value : QVariant(); }
    ChapterTreeNode *parent() const { return m_pParent; }
    int row() const;
    ChapterTreeNode *appendChild(const QVariant &value);
    // The first node, depth first from this one, whose value is `value`.
    ChapterTreeNode *find(const QVariant &value);

private:
    std::vector<std::unique_ptr<ChapterTreeNode>> m_children;
    QVariant m_value;
    ChapterTreeNode *m_pParent = nullptr;
};

// The chapters of one class period, built from a flat list of rows.
class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TreeModel(QObject *parent = nullptr);
    ~TreeModel() override;

    void setChapterRows(const QList<ChapterTreeRow> &rows, bool publicCourse);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ChapterTreeNode *nodeOf(const QModelIndex &index) const;

    std::unique_ptr<ChapterTreeNode> m_pRoot;
    QList<ChapterTreeRow> m_rows;
    bool m_bPublicCourse = false;
};

// Paints group, chapter and video rows and turns presses on the arrow, the
// live button and the play button into signals.
class ItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ItemDelegate(QObject *parent = nullptr);

    void setView(QTreeView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    enum class RowKind { Group, Chapter, Video };
    static RowKind kindOf(const QModelIndex &index);

    // Hot areas of a row, as the mouse handling uses them.
    QRect arrowSquare(const QRect &row, RowKind kind) const;
    QRect liveButton(const QRect &row) const;
    QRect playButton(const QRect &row) const;

signals:
    void expanded(const QModelIndex &index);
    void signal_ItemDelegate_enterClassRoom(int classId, int chapterId);
    void signal_ItemDelegate_playVideo(int classId, int videoId);

private:
    QRect band(const QRect &row, double leftEdge) const;
    void setViewCursor(Qt::CursorShape shape) const;

    QPointer<QTreeView> m_pView;
    QSize m_arrowSize{13, 13};
    QPixmap m_collapsedArrow;
    QPixmap m_expandedArrow;
    QPixmap m_playNormal;
    QPixmap m_playHover;
    float m_scale = 1.0f;
};
