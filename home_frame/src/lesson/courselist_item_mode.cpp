/*
 * Holds the course list and draws it as cards. Appended courses are copied into m_items; their
 * covers come from the "pic" cache at once, or from a download task whose finished signal fills
 * m_covers and marks the row changed. The delegate reads courses only through the model's roles,
 * lets course_card_rules decide the texts and the bar width, and places them by offsets multiplied
 * by m_scale. Its timer fetches the current animation frame and repaints the living cards, which
 * needs an earlier call of setView().
 */
#include "lesson/courselist_item_mode.h"

#include "lesson/course_card_rules.h"
#include "lesson/orb_thread_engine.h"
#include "lesson/picture_download.h"
#include "lesson/text_shortening.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/screen_sized.h>

#include <QAbstractItemView>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QToolTip>

using LessonWigetHelper::CourseStruct;

namespace {

constexpr int kCoverWidth = 170;
constexpr int kCoverHeight = 96;
// The delete mark of a public course card, in its lower right corner, at 100 %.
constexpr int kDeleteSquareSide = 20;

// Cuts the fraction off, so 16.5 becomes 16. Drawing, size hint and tooltip area share it, which
// keeps their edges on matching pixels.
int trunc(double value)
{
    return static_cast<int>(value);
}

} // namespace

CourselistItemMode::CourselistItemMode(QObject *parent)
    : QAbstractListModel(parent)
    , m_pTask(new QPixmapDownTask(nullptr))
{
    // Connected before the task is registered, so that no finished download goes unheard. The task
    // has no parent because ReleaseTask() ends its life.
    connect(m_pTask, &QPixmapDownTask::signal_QPixmapDownTask_DownloadFinished, this,
            &CourselistItemMode::slot_CourselistItemMode_DownloadFinished);
    m_pEngine = OrbThreadEngine::GetInstance();
    m_pEngine->RegisterTask(this, m_pTask);
}

CourselistItemMode::~CourselistItemMode()
{
    // Deleted on its own thread before the model goes, so that no download
    // ends into a model that no longer exists.
    m_pEngine->ReleaseTask(this, m_pTask);
}

void CourselistItemMode::AppendCourseList(QList<CourseStruct> courses)
{
    for (const CourseStruct &incoming : qAsConst(courses)) {
        // Only positive ids count as known, so courses with an id of 0 or less are appended every
        // time. m_items grows inside the loop, so a repeated id within one batch is skipped too.
        const bool known = std::any_of(m_items.cbegin(), m_items.cend(), [&](const auto &item) {
            return item->courseId > 0 && item->courseId == incoming.courseId;
        });
        if (known)
            continue;
        auto copy = std::make_unique<CourseStruct>(incoming);
        const QString local = picture_download::cacheFilePath(QStringLiteral("pic"), copy->coverUrl);
        // A cached file replaces the address in the copy. A web address without a file is queued
        // and stays in coverUrl, where the finished slot looks for it. Anything else is left as it
        // is.
        if (!local.isEmpty() && QFileInfo(local).isFile()) {
            copy->coverUrl = local;
        } else if (!local.isEmpty() && picture_download::isWebAddress(copy->coverUrl)) {
            m_pTask->SetSaveDir(QStringLiteral("pic"));
            m_pEngine->slot_OrbThreadEngine_AppendNew(this, copy->coverUrl.toUtf8()); // read back as UTF-8
        }
        // Loads a cached cover now. A web address is no readable file, so for a queued download
        // this stores nothing and the cover follows later.
        loadCover(copy->courseId, copy->coverUrl);
        m_items.push_back(std::move(copy));
    }
    beginResetModel();
    endResetModel();
}

void CourselistItemMode::DeleteCourse(int courseId)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [courseId](const auto &item) { return item->courseId == courseId; });
    beginResetModel();
    // An unknown id removes nothing, but the views are still reset.
    if (it != m_items.end())
        m_items.erase(it);
    endResetModel();
}

void CourselistItemMode::ClearCourseList()
{
    beginResetModel();
    // m_covers is kept, so a course that returns under the same id has its former cover before a
    // new one is loaded.
    m_items.clear();
    endResetModel();
}

// The pointer leads to the model's own object and ends with the course's removal. Changes made
// through it send no dataChanged, unlike those made by setData().
CourseStruct *CourselistItemMode::FindCourse(int courseId)
{
    for (const auto &item : m_items) {
        if (item->courseId == courseId)
            return item.get();
    }
    return nullptr;
}

int CourselistItemMode::rowCount(const QModelIndex &) const
{
    return static_cast<int>(m_items.size());
}

QVariant CourselistItemMode::data(const QModelIndex &index, int role) const
{
    // The row is compared with the present list, since an index made before courses were removed
    // may point past the end.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const CourseStruct &course = *m_items[static_cast<size_t>(index.row())];
    switch (role) {
    case CourseRole::CourseId:
        return course.courseId;
    case CourseRole::ChapterNum:
        return course.chapterNum;
    case CourseRole::CoverUrl:
        return course.coverUrl;
    case CourseRole::Title:
        return course.title;
    case CourseRole::StartTime:
        return course.startTime;
    case CourseRole::MainTeacher:
        return course.mainTeacher;
    case CourseRole::StateCode:
        return course.stateCode;
    case CourseRole::EndChapterNumber:
        return course.endChapterNumber;
    case CourseRole::IsPublic:
        return course.isPublic;
    case CourseRole::Living:
        return course.living;
    case CourseRole::Cover: {
        // Covers are keyed by course id, not by row, so they stay with their course when rows move
        // up. Until one is loaded the value is invalid and paint() draws no picture.
        const auto cover = m_covers.constFind(course.courseId);
        return cover == m_covers.cend() ? QVariant() : QVariant(*cover);
    }
    case CourseRole::PlacementStatus:
        return course.placementStatus;
    case CourseRole::Period:
        return course.period;
    case CourseRole::ClassId:
        return course.classId;
    case CourseRole::ClassFinished:
        return course.classFinished;
    case CourseRole::ButtonStatus:
        return course.buttonStatus;
    default:
        return QVariant();
    }
}

bool CourselistItemMode::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return false;
    CourseStruct &course = *m_items[static_cast<size_t>(index.row())];
    switch (role) {
    case CourseRole::CourseId:
        course.courseId = value.toInt();
        break;
    case CourseRole::ChapterNum:
        course.chapterNum = value.toInt();
        break;
    case CourseRole::CoverUrl:
        course.coverUrl = value.toString();
        if (m_covers.contains(course.courseId))
            m_covers[course.courseId] = QPixmap(course.coverUrl);
        break;
    case CourseRole::Title:
        course.title = value.toString();
        break;
    case CourseRole::StartTime:
        course.startTime = value.toString();
        break;
    case CourseRole::MainTeacher:
        course.mainTeacher = value.toString();
        break;
    case CourseRole::StateCode:
        course.stateCode = value.toInt();
        break;
    case CourseRole::EndChapterNumber:
        course.endChapterNumber = value.toInt();
        break;
    case CourseRole::IsPublic:
        course.isPublic = value.toBool();
        break;
    case CourseRole::Living:
        course.living = value.toBool();
        break;
    case CourseRole::PlacementStatus:
        course.placementStatus = value.toInt();
        break;
    case CourseRole::Period:
        course.period = value.toString();
        break;
    case CourseRole::ClassId:
        course.classId = value.toInt();
        break;
    case CourseRole::ClassFinished:
        course.classFinished = value.toBool();
        break;
    case CourseRole::ButtonStatus:
        course.buttonStatus = value.toInt();
        break;
    default:
        return false;
    }
    // The empty role list tells the views that any role may have changed. Roles without a case
    // above, Cover among them, have already returned false without a signal.
    emit dataChanged(index, index, {});
    return true;
}

void CourselistItemMode::slot_CourselistItemMode_DownloadFinished(QString url, QString path)
{
    for (int row = 0; row < int(m_items.size()); ++row) {
        const auto &item = m_items.at(row);
        // The loop goes on after a match, because courses can share one address and each needs its
        // own entry in m_covers. Rows whose coverUrl became a cache path do not match.
        if (item->coverUrl != url)
            continue;
        loadCover(item->courseId, path);
        // The view repaints the card only when told.
        emit dataChanged(index(row), index(row), {CourseRole::Cover});
    }
}

void CourselistItemMode::timerEvent(QTimerEvent *)
{
    // A reset makes the views read all rows again, and they also lose their selection and current
    // item.
    beginResetModel();
    endResetModel();
}

void CourselistItemMode::loadCover(int courseId, const QString &path)
{
    // Ids of 0 or less may belong to several courses, which would then all show the same cover.
    if (courseId <= 0 || path.isEmpty())
        return;
    QPixmap cover(path);
    // An unreadable file leaves a cover stored earlier in place.
    if (cover.isNull())
        return;
    // A 1920 x 1080 picture goes to 680 x 384 and then to 170 x 96; a 600 x 300 one takes only the
    // second step. Proportions are not kept, so the result fills the cover area. It is stored for
    // 100 % and paint() fits it to the screen scale.
    if (cover.width() > 4 * kCoverWidth || cover.height() > 4 * kCoverHeight)
        cover = cover.scaled(4 * kCoverWidth, 4 * kCoverHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_covers.insert(courseId, cover.scaled(kCoverWidth, kCoverHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Badges are scaled once here rather than at each paint. The delete icon's path has no suffix, so
// Qt tries those of the formats it knows. The movie has no parent and is left to the destructor.
CourseDelegate::CourseDelegate(QObject *parent)
    : QItemDelegate(parent)
    , m_liveBadge(pictureByScreenScale(QPixmap(QStringLiteral("./resources/ui/skin/MainForm/zhibo.png"))))
    , m_publicBadge(pictureByScreenScale(QPixmap(QStringLiteral("./resources/ui/skin/MainForm/gkk.png"))))
    , m_paidBadge(pictureByScreenScale(QPixmap(QStringLiteral("./resources/ui/skin/MainForm/vip.png"))))
    , m_deleteIcon(pictureByScreenScale(QPixmap(QStringLiteral("./resources/ui/skin/MainForm/yicu2"))))
    , m_pMovie(new QMovie(QStringLiteral("./resources/ui/skin/MainForm/LivingAnimation.gif")))
{
    AutoResize::GetInstance()->getScreenScale(m_scale);
    m_pMovie->start();
    // Cards show the animation at about ten frames a second, whatever the frame times in the GIF.
    startTimer(100, Qt::CoarseTimer);
}

CourseDelegate::~CourseDelegate()
{
    m_pMovie->deleteLater();
}

void CourseDelegate::setView(QAbstractItemView *view)
{
    m_pView = view;
}

// A role that the model does not answer becomes 0, false or an empty text here, not the -1 that
// CourseFacts starts its chapter counts with.
course_card_rules::CourseFacts CourseDelegate::factsOf(const QModelIndex &index)
{
    course_card_rules::CourseFacts facts;
    facts.chapterNum = index.data(CourseRole::ChapterNum).toInt();
    facts.endChapterNumber = index.data(CourseRole::EndChapterNumber).toInt();
    facts.startTime = index.data(CourseRole::StartTime).toString();
    facts.isPublic = index.data(CourseRole::IsPublic).toBool();
    facts.living = index.data(CourseRole::Living).toBool();
    facts.placementStatus = index.data(CourseRole::PlacementStatus).toInt();
    facts.period = index.data(CourseRole::Period).toString();
    facts.classFinished = index.data(CourseRole::ClassFinished).toBool();
    facts.buttonStatus = index.data(CourseRole::ButtonStatus).toInt();
    return facts;
}

void CourseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using text_shortening::truncateText;
    const double s = m_scale;
    const QRect &item = option.rect;
    const int left = item.left();
    const int top = item.top();
    // The limit for shortened texts stays at 22 from 100 % upwards and drops below that: a scale
    // of 0.75 gives 16.5, cut to 16.
    const int budget = trunc(qMin(1.0, s) * 22);
    const course_card_rules::CourseFacts facts = factsOf(index);

    // The view draws its cards with one painter, so the font, pen and hints set below must be
    // undone by restore(). An early return in between would carry them into the next card.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->fillRect(item, QColor("#ffffff"));
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(item, QColor("#f2f2f2"));

    const int coverWidth = trunc(kCoverWidth * s);
    const int coverHeight = trunc(kCoverHeight * s);
    const QRect cover(left, top, coverWidth, coverHeight);
    // QRect edges are inclusive, so at 100 % the last cover row is top + 95. The caption and title
    // are measured from this row, the bar and lower texts from item.bottom().
    const int coverBottom = top + coverHeight - 1;
    const QVariant picture = index.data(CourseRole::Cover);
    if (picture.isValid()) {
        const QPixmap scaled =
            picture.value<QPixmap>().scaled(cover.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(cover.topLeft(), scaled);
    }
    painter->drawPixmap(left, top, facts.isPublic ? m_publicBadge : m_paidBadge);
    // A paid course shows the live badge only with placement status 0. Before the first timer tick
    // m_liveFrame is still null, and the badge appears without its animation.
    if (facts.living && (facts.isPublic || facts.placementStatus == 0)) {
        // The badges are pictures for 100 %, enlarged but never shrunk, and
        // so is the animation inside the live badge.
        const int badgeLeft = cover.right() - m_liveBadge.width();
        painter->drawPixmap(badgeLeft, top + byScreenScale(2), m_liveBadge);
        painter->drawPixmap(QRect(QPoint(badgeLeft + byScreenScale(7), top + byScreenScale(6)),
                                  QSize(byScreenScale(m_liveFrame.width()), byScreenScale(m_liveFrame.height()))),
                            m_liveFrame);
    }

    // At 100 % the strip covers top + 71 to top + 95, which is 25 rows. It is half transparent and
    // must be drawn after the cover to darken it.
    const QRect strip(QPoint(left, trunc(coverBottom - 24 * s)), QPoint(left + coverWidth - 1, coverBottom));
    painter->fillRect(strip, QColor(31, 35, 40, 127));

    QFont font(QStringLiteral("微软雅黑"));
    // The caption is never smaller than 11 pixels: a scale of 0.75 would give 9 and is raised to
    // 11, while 1.5 gives 18. The texts below the cover stop at 12.
    font.setPixelSize(trunc(qMax(11.0, 12 * s)));
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(QRect(QPoint(trunc(left + 8.5 * s), trunc(strip.top() + 6 * s)),
                            QPoint(left + coverWidth - 1, trunc(coverBottom - 6 * s))),
                      Qt::AlignVCenter | Qt::AlignLeft, course_card_rules::statusText(facts));

    font.setPixelSize(trunc(qMax(12.0, 12 * s)));
    painter->setFont(font);
    painter->setPen(QColor(31, 35, 40));
    painter->drawText(QRect(QPoint(trunc(left + 10 * s), trunc(coverBottom + 12 * s)),
                            QPoint(left + trunc(160 * s) - 1, trunc(coverBottom + 30 * s))),
                      Qt::AlignVCenter | Qt::AlignLeft, truncateText(index.data(CourseRole::Title).toString(), budget));

    // At 100 % the bar runs from left + 9 to left + 151, so it is 143 wide and two rows high.
    // progressFill() gets this real width, so a completed course fills it to the last pixel.
    const QRect bar(QPoint(trunc(left + 9 * s), trunc(item.bottom() - 34 * s)),
                    QPoint(left + trunc(152 * s) - 1, trunc(item.bottom() - 33 * s)));
    painter->fillRect(bar, QColor(225, 227, 228));
    const int fill = course_card_rules::progressFill(facts, bar.width());
    if (fill > 0)
        painter->fillRect(QRect(bar.left(), bar.top(), fill, bar.height()), QColor(67, 192, 82));

    painter->setPen(QColor(161, 161, 163));
    const course_card_rules::LowerTexts lower = course_card_rules::lowerTexts(facts);
    if (facts.isPublic) {
        // This form of QRect takes a height instead of a last row, hence the + 1: at 100 % the
        // rows from -26 to -12 make 15.
        painter->drawText(QRect(trunc(left + 9 * s), trunc(item.bottom() - 26 * s), trunc(153 * s),
                                trunc(item.bottom() - 12 * s) - trunc(item.bottom() - 26 * s) + 1),
                          Qt::AlignVCenter | Qt::AlignLeft, truncateText(lower.progress, budget));
    } else {
        painter->drawText(QRect(QPoint(trunc(left + 9 * s), trunc(item.bottom() - 26 * s)),
                                QPoint(trunc(left + 59 * s), trunc(item.bottom() - 12 * s))),
                          Qt::AlignVCenter | Qt::AlignLeft, lower.classText);
        if (!lower.progress.isEmpty())
            painter->drawText(QRect(QPoint(trunc(item.right() - 120 * s), trunc(item.bottom() - 28 * s)),
                                    QPoint(trunc(item.right() - 10 * s), trunc(item.bottom() - 12 * s))),
                              Qt::AlignVCenter | Qt::AlignRight, truncateText(lower.progress, budget));
    }

    if (!hideDelete && facts.isPublic)
        painter->drawPixmap(deleteSquare(item).topLeft(), m_deleteIcon);
    painter->restore();
}

// At 100 % the cover takes 96 of the 165 rows and leaves 69 for the rest. Since paint() measures
// some parts from the top and others from the bottom, a lower card would make them overlap.
QSize CourseDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(trunc(170 * m_scale), trunc(165 * m_scale));
}

// Used for both drawing and clicking, so the icon and its active area stay together. In a 170 x
// 165 card at the origin, right is 169 and bottom 164, so a side of 20 starts at (149, 144) and
// stops one pixel short of both edges.
QRect CourseDelegate::deleteSquare(const QRect &item) const
{
    const int side = byScreenScale(kDeleteSquareSide);
    return QRect(item.right() - side, item.bottom() - side, side, side);
}

bool CourseDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    // The type is tested before the cast, because only a mouse event may be read as QMouseEvent.
    // The other conditions match those in paint(), so an icon that is not drawn cannot be pressed.
    if (!hideDelete && index.data(CourseRole::IsPublic).toBool() && event->type() == QEvent::MouseButtonPress &&
        deleteSquare(option.rect).contains(static_cast<QMouseEvent *>(event)->pos())) {
        // A receiver may remove the row at once, so index must not be used after this signal.
        emit deleteItem(index);
        return true;
    }
    return QItemDelegate::editorEvent(event, model, option, index);
}

bool CourseDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        const double s = m_scale;
        const QRect &item = option.rect;
        // Only the title line reacts. In a card at the origin at 100 % this is columns 0 to 159
        // and rows 108 to 120, inside the title's rows 107 to 125.
        const QRect hot(QPoint(item.left(), trunc(item.bottom() - 56 * s)),
                        QPoint(item.left() + trunc(160 * s) - 1, trunc(item.bottom() - 44 * s)));
        QString text = index.data(CourseRole::Title).toString();
        // Qt shows text that looks like HTML as rich text; without angle brackets the title stays
        // plain.
        text.replace(QLatin1Char('<'), QLatin1Char(' ')).replace(QLatin1Char('>'), QLatin1Char(' '));
        if (!text.isEmpty() && hot.contains(event->pos()))
            QToolTip::showText(event->globalPos(), text, view, hot, 1000);
    }
    // Other help events are reported as handled too, and the base class is not asked.
    return true;
}

void CourseDelegate::timerEvent(QTimerEvent *)
{
    // Fetched before the view is checked, so paint() has a current frame even if no view is set.
    m_liveFrame = m_pMovie->currentPixmap();
    if (m_pView == nullptr || m_pView->model() == nullptr)
        return;
    QAbstractItemModel *model = m_pView->model();
    // An invalid index marks the end of the list. Rows that are not living cost one role lookup
    // per tick and no repaint.
    for (int row = 0;; ++row) {
        const QModelIndex index = model->index(row, 0);
        if (!index.isValid())
            break;
        if (index.data(CourseRole::Living).toBool())
            m_pView->update(index);
    }
}
