// The course side of the lesson page: card presses, the detail header, the
// class-period box, the chapter tree and the detail page's actions.

#include "lesson_widget_ui.h"

#include "app_code.h"
#include "courselist_item_mode.h"
#include "lesson_widget_form.h"
#include "tree_model.h"

#include <core_kit/safe_path.h>
#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/network_tls.h>
#include <widget_kit/page_animations.h>

#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

using namespace LessonWigetHelper;

namespace {

const char kEnterGreen[] =
    "QPushButton#DetailEnterClass{border-radius:2px;background:#43c052;border:1px solid #43c052;color:white;}"
    "QPushButton#DetailEnterClass:hover{background:#44b251;}QPushButton#DetailEnterClass:pressed{background:#"
    "2d9c3a}";
const char kEnterGrey[] =
    "QPushButton#DetailEnterClass{border:none;border-radius: 2px;background-color: #a1a1a3;color: #ffffff;}";

} // namespace

void LessonWidgetUi::slot_sCourseListDo(QModelIndex index)
{
    if (!index.isValid())
        return;
    const int id = index.data(CourseRole::CourseId).toInt();
    const bool isPublic = index.data(CourseRole::IsPublic).toBool();
    if (index.data(CourseRole::ClassFinished).toBool()) {
        showErrorToast(tr("您所在班期已结束，请联系班级老师或刷新"));
        return;
    }
    m_bRotating = true;
    if (sender() == ui->listView_pCourse)
        emit signal_showCourseInfo(id, true);
    else if (sender() == ui->listView_sCourse)
        emit signal_showCourseInfo(id, false);
    if (id < 1)
        return;
    showChapterLoading();
    emit signal_LessonWidgetUi_GetStuCourseDetailInfo(id, isPublic);
}

QString LessonWidgetUi::periodItemText(const CoursePeriodStruct &period)
{
    return period.period + tr("期 :") + period.startDate + QLatin1Char('-') + period.endDate;
}

void LessonWidgetUi::showCourseInfo(CourseStruct course)
{
    fillPeriodBox(course);
    if (m_bRotating)
        ui->stackedWidget->rotate(1);
    loadCourseIcon(course.coverUrl);
    setElidedText(course.title, ui->DetailCourseName);

    // Without its seconds; a text shorter than that part is shown whole.
    const QString time = course.startTime.left(course.startTime.size() - 3);
    const auto ruleT = [&course, &time, this]() {
        if (course.endChapterNumber != 0) {
            if (course.endChapterNumber >= 1 && course.endChapterNumber <= course.chapterNum - 1)
                return tr("上课时间：%1 上课").arg(time);
            return tr("上课时间：暂无新章节");
        }
        return course.living ? tr("上课时间：%1 上课").arg(time) : tr("上课时间：%1 开课").arg(time);
    };
    QString teacher;
    QString when;
    if (course.isPublic) {
        ui->DetailCourseStage->hide();
        teacher = tr("主讲老师：%1").arg(course.mainTeacher);
        when = ruleT();
    } else {
        ui->DetailCourseStage->show();
        if (course.buttonStatus == 2) {
            ui->DetailCourseStage->setText(tr("课程权限已到期"));
            teacher = tr("主讲老师：待定");
            when = tr("上课时间：待定");
        } else if (course.placementStatus != 0) {
            ui->DetailCourseStage->setText(tr("待分班"));
            teacher = tr("主讲老师：待定");
            when = tr("上课时间：待定");
        } else {
            ui->DetailCourseStage->setText(course.period + tr("期 "));
            teacher = tr("主讲老师：%1").arg(course.mainTeacher);
            when = course.classFinished ? tr("该班期已结束") : ruleT();
        }
    }
    setElidedText(teacher, ui->DetailMainTeacher);
    setElidedText(when, ui->DetailCourseTime);
    ui->DetailEnterClass->hide();
    ui->labPub->setVisible(course.isPublic);
    ui->labVip->setVisible(!course.isPublic);
    const bool live = course.living && (course.isPublic || course.placementStatus == 0);
    ui->labLive->setVisible(live);
    ui->label_movie->setVisible(live);
    if (live)
        m_pLivingMovie->start();
    else
        m_pLivingMovie->stop();
    ui->detailCourseState->setText(tr("（共%1节,已更新%2节）").arg(course.chapterNum).arg(course.endChapterNumber));
}

void LessonWidgetUi::setElidedText(const QString &text, QLabel *label)
{
    label->setTextFormat(Qt::PlainText); // titles and names the school's staff typed
    m_elidedTexts.insert(label, text);
    fitElidedTexts();
}

// The label's whole text where it fits `width` pixels, without a tool tip
// (one left from an earlier course would name that course); otherwise the
// text shortened with "…" to them, and the whole text as the tool tip.
void LessonWidgetUi::showElidedText(QLabel *label, int width)
{
    const QString text = m_elidedTexts.value(label);
    const QFontMetrics metrics(label->font());
    if (metrics.horizontalAdvance(text) <= width) {
        label->setText(text);
        label->setToolTip(QString());
        return;
    }
    label->setText(metrics.elidedText(text, Qt::ElideRight, width));
    QString tip = text;
    tip.replace(QLatin1Char('<'), QLatin1Char(' ')).replace(QLatin1Char('>'), QLatin1Char(' '));
    label->setToolTip(tip);
}

// The header's texts are shortened to trunc(289·s) pixels, and the header
// lays its labels out for them. Where it still gives a label less room than
// its text needs (the fonts keep their full size on a small screen at 96
// DPI), the text is shortened to the room the label has, so that it ends in
// "…" instead of being cut through a character.
void LessonWidgetUi::fitElidedTexts()
{
    for (auto it = m_elidedTexts.cbegin(); it != m_elidedTexts.cend(); ++it)
        showElidedText(it.key(), static_cast<int>(289 * m_scale));
    if (!ui->widget_3->isVisible())
        return; // fitted when the detail page shows
    ui->widget_3->layout()->activate();
    for (auto it = m_elidedTexts.cbegin(); it != m_elidedTexts.cend(); ++it) {
        QLabel *label = it.key();
        if (label->sizeHint().width() > label->width()) // the label's own measure, which its layout takes
            showElidedText(label, label->contentsRect().width());
    }
}

void LessonWidgetUi::fillPeriodBox(const CourseStruct &course)
{
    QComboBox *box = ui->comboBox;
    box->clear();
    disconnect(box, &QComboBox::currentTextChanged, this, &LessonWidgetUi::slot_ScheduleSearchChanged);
    m_nPeriodIndex = -1;
    if (course.periods.isEmpty() || course.isPublic) {
        box->hide();
    } else {
        auto *model = new QStandardItemModel(this);
        // The completer goes with its model, and the model with the next
        // course's: the box then holds one pair at a time.
        auto *completer = new QCompleter(model, model);
        for (const CoursePeriodStruct &period : course.periods) {
            auto *item = new QStandardItem(periodItemText(period));
            item->setToolTip(item->text());
            model->appendRow(item);
        }
        QAbstractItemModel *previous = box->model();
        const bool previousIsOurs = previous && previous->parent() == this;
        box->setModel(model);
        box->setCompleter(completer);
        if (previousIsOurs)
            previous->deleteLater();
        box->show();
    }
    const int status = course.buttonStatus;
    const bool green =
        course.liveState != 0 || course.isPublic || status == 0 || status == 5 || status < -1 || status > 6;
    ui->DetailEnterClass->setStyleSheet(QString::fromLatin1(green ? kEnterGreen : kEnterGrey));
    for (int i = 0; i < course.periods.size(); ++i) {
        m_nPeriodIndex = i;
        if (course.periods.at(i).classId == course.classId)
            break;
    }
    connect(box, &QComboBox::currentTextChanged, this, &LessonWidgetUi::slot_ScheduleSearchChanged);
    box->setCurrentIndex(m_nPeriodIndex);
}

void LessonWidgetUi::slot_ScheduleSearchChanged(QString text)
{
    if (text.isEmpty())
        return;
    emit signal_LessonWidgetUi_GetClassChapter(text.section(tr("期"), 0, 0));
}

void LessonWidgetUi::slot_RefreshChapter()
{
    m_bRotating = false;
    showChapterLoading();
    QComboBox *box = ui->comboBox;
    if (box->isHidden() || m_nPeriodIndex == -1)
        emit signal_LessonWidgetUi_ReftrshCourseDetailInfo();
    else if (box->currentIndex() == m_nPeriodIndex)
        slot_ScheduleSearchChanged(box->itemText(m_nPeriodIndex));
    else
        box->setCurrentIndex(m_nPeriodIndex);
}

void LessonWidgetUi::setCourseDetail(DetailCourseStruct detail)
{
    m_pChapterTimer->stop();
    m_pErrorPrompt->hide();
    m_curCourse = detail.course;
    if (m_bRotating)
        showChapterLoading();
    else
        buildChapterTree(detail.chapters);
    showCourseInfo(detail.course);
    ui->DetailEnterClass->show();
    fitElidedTexts(); // the button takes its room from the texts
}

void LessonWidgetUi::setChapterList(QList<ChapterStruct> chapters)
{
    buildChapterTree(chapters);
}

void LessonWidgetUi::buildChapterTree(const QList<ChapterStruct> &chapters)
{
    QList<ChapterTreeRow> rows;
    constexpr int kEndedGroup = 0;
    constexpr int kUpcomingGroup = 1;
    bool hasEnded = false;
    bool hasUpcoming = false;
    for (int i = 0; i < chapters.size(); ++i) {
        const ChapterStruct &chapter = chapters.at(i);
        const bool ended = chapter.liveState == 2;
        bool &present = ended ? hasEnded : hasUpcoming;
        if (!present) {
            present = true;
            ChapterTreeRow group;
            group.parentId = -1;
            group.rowId = ended ? kEndedGroup : kUpcomingGroup;
            group.chapter.title = ended ? tr("已结束章节") : tr("待开课章节");
            rows.append(group);
        }
        ChapterTreeRow row;
        row.parentId = ended ? kEndedGroup : kUpcomingGroup;
        row.rowId = (i + 1) * 10;
        row.chapter = chapter;
        rows.append(row);
        for (int j = 0; j < chapter.videos.size(); ++j) {
            ChapterTreeRow video;
            video.parentId = (i + 1) * 10;
            video.rowId = (i + 1) * 1000 + j;
            video.isVideo = true;
            video.chapter.videoId = chapter.videos.at(j).videoId;
            video.chapter.courseId = chapter.courseId;
            video.chapter.chapterId = chapter.chapterId;
            video.chapter.classId = chapter.classId;
            video.chapter.title = chapter.videos.at(j).videoName;
            rows.append(video);
        }
    }
    m_pTreeModel->setChapterRows(rows, m_curCourse.isPublic);
    if (hasUpcoming)
        ui->treeView->expand(m_pTreeModel->index(hasEnded ? 1 : 0, 0));
}

void LessonWidgetUi::slot_expandTreeView(QModelIndex index)
{
    QTreeView *tree = ui->treeView;
    if (tree->isExpanded(index)) {
        tree->collapse(index);
        return;
    }
    tree->expand(index);
    if (index.data(ChapterRole::VideoCount).toInt() >= 1)
        emit signal_LessonWidgetUi_GetGuidStep(2, tree->visualRect(m_pTreeModel->index(0, 0, index)));
}

void LessonWidgetUi::slot_DetailEnterClass()
{
    if (m_curCourse.buttonStatus == 2) {
        showErrorToast(tr("你的权限已到期，请联系课程老师"));
        return;
    }
    emit signal_LessonWidgetUi_CourseDetailEnterClass();
}

void LessonWidgetUi::slot_EnterClassRoom(int classId, int chapterId)
{
    if (m_curCourse.buttonStatus == 2) {
        showErrorToast(tr("您的学习权限已到期，请联系班级老师"));
        return;
    }
    emit signal_LessonWidgetUi_ChapterEnterClass(classId, chapterId);
}

void LessonWidgetUi::slot_PlayVideo(int classId, int videoId)
{
    if (m_curCourse.buttonStatus == 2) {
        showErrorToast(tr("你的学习权限已到期，请联系班级老师"));
        return;
    }
    emit signal_LessonWidgetUi_PlayVideo(classId, videoId);
}

void LessonWidgetUi::slot_Return()
{
    m_pErrorPrompt->hide();
    ui->stackedWidget->rotate(0);
}

void LessonWidgetUi::slot_Animation_Finish()
{
    m_bRotating = false;
    emit signal_ShowChapterList();
}

// Covers are kept in "pic" under the last segment of their address. A name
// that could leave that folder is not used: the cover is then not shown.
void LessonWidgetUi::loadCourseIcon(const QString &url)
{
    m_courseIconUrl = url;
    const QString folder = DeskTopRelevant::GetInstance()->CreateDirPath(QStringLiteral("pic"));
    QString name = url;
    name = DeskTopRelevant::GetInstance()->GetFilenameAndExt(name);
    const QString path = SafePath::childPath(folder, name);
    if (path.isEmpty()) {
        ui->courseIcon->setStyleSheet(QString());
        return;
    }
    if (QFileInfo::exists(path)) {
        ui->courseIcon->setStyleSheet(QStringLiteral("QWidget#courseIcon{border-image: url(%1);}").arg(path));
        return;
    }
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    if (!m_pIconManager) {
        m_pIconManager = new QNetworkAccessManager(this);
        connect(m_pIconManager, &QNetworkAccessManager::finished, this, &LessonWidgetUi::slot_ReplyPixmapLoad);
    }
    QNetworkRequest request(address);
    request.setSslConfiguration(downloadTlsConfiguration());
    m_pIconManager->get(request);
}

// Each reply is stored under the name of its own address; it becomes the
// header's picture only while it is still the cover asked for last.
void LessonWidgetUi::slot_ReplyPixmapLoad(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QString url = reply->request().url().toString();
    QString name = url;
    name = DeskTopRelevant::GetInstance()->GetFilenameAndExt(name);
    const QString path =
        SafePath::childPath(DeskTopRelevant::GetInstance()->CreateDirPath(QStringLiteral("pic")), name);
    if (path.isEmpty())
        return;
    QPixmap picture;
    if (!picture.loadFromData(reply->readAll()) || !picture.save(path))
        return;
    if (reply->request().url() == QUrl(m_courseIconUrl))
        ui->courseIcon->setStyleSheet(QStringLiteral("QWidget#courseIcon{border-image: url(%1);}").arg(path));
}
