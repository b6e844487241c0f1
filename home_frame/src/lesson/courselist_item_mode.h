#pragma once

#include <home_frame/home_records.h>

#include <QAbstractListModel>
#include <QItemDelegate>
#include <QMap>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <vector>

class OrbThreadEngine;
class QAbstractItemView;
class QMovie;
class QPixmapDownTask;

namespace course_card_rules {
struct CourseFacts;
}

// Roles of the course list, one per member of the course record.
namespace CourseRole {
enum {
    CourseId = 256,
    ChapterNum = 257,
    CoverUrl = 258,
    Title = 259,
    StartTime = 260,
    MainTeacher = 261,
    StateCode = 263,
    EndChapterNumber = 264,
    IsPublic = 265,
    Living = 267,
    Cover = 268,
    PlacementStatus = 269,
    Period = 270,
    ClassId = 271,
    ClassFinished = 272,
    ButtonStatus = 273,
};
}

// The courses of one grid. Covers are fetched once per course into "pic"
// through the image pool and kept in memory at card size.
class CourselistItemMode : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit CourselistItemMode(QObject *parent = nullptr);
    ~CourselistItemMode() override;

    // Adds a page; courses already listed (same id above 0) are skipped.
    void AppendCourseList(QList<LessonWigetHelper::CourseStruct> courses);
    void DeleteCourse(int courseId);
    void ClearCourseList();
    // The stored record, valid until that course is removed; null if unknown.
    LessonWigetHelper::CourseStruct *FindCourse(int courseId);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

public slots:
    void slot_CourselistItemMode_DownloadFinished(QString url, QString path);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void loadCover(int courseId, const QString &path);

    std::vector<std::unique_ptr<LessonWigetHelper::CourseStruct>> m_items;
    QMap<int, QPixmap> m_covers;
    OrbThreadEngine *m_pEngine = nullptr;
    QPixmapDownTask *m_pTask = nullptr;
};

// Paints one course card and reports presses on its delete icon.
class CourseDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CourseDelegate(QObject *parent = nullptr);
    ~CourseDelegate() override;

    void setView(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // True on the public grid: no delete icon there.
    bool hideDelete = false;

    static course_card_rules::CourseFacts factsOf(const QModelIndex &index);

signals:
    void deleteItem(const QModelIndex &index);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QRect deleteSquare(const QRect &item) const;

    QPixmap m_liveFrame;
    QPixmap m_liveBadge;
    QPixmap m_publicBadge;
    QPixmap m_paidBadge;
    QPixmap m_deleteIcon;
    QMovie *m_pMovie = nullptr;
    QPointer<QAbstractItemView> m_pView;
    float m_scale = 1.0f;
};
