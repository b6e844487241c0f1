/*
 * Holds the pointers to the widgets of the lesson page, from the window buttons to the friend and
 * chat lists, so that page code can reach each widget by name. setupUi takes the page as the
 * parent to build under, and retranslateUi is a separate step that takes the same page. Until a
 * pointer is assigned it is null, so page code must not touch a widget before the setup has run.
 * The object keeps plain pointers and has no destructor of its own, which means that destroying it
 * frees no widget.
 */
#pragma once

#include <QtGlobal>

// Forward declarations are enough because the class below holds pointers only. A source file that
// calls a member of one of these widgets has to include that widget's own header.
class AppLabel;
class BaseLineEdit;
class BaseRoundLabel;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTreeView;
class QWidget;
class TranStackedWidget;

namespace Ui {

// The widget tree of the lesson page. The object names are what the page's
// behaviour and the skin's style sheet address, so they must not change.
class LessonWidgetUi
{
public:
    // Must come before any use of the fields. A second call on the same object would overwrite
    // pointers to widgets that still exist.
    void setupUi(QWidget *page);
    // Kept apart from setupUi after the convention of Qt forms, so that texts can be set again
    // after a language change without rebuilding the widgets.
    void retranslateUi(QWidget *page);

    QWidget *MainFormWidget = nullptr;
    // Top bar.
    QWidget *widget_top = nullptr;
    QLabel *label_logo = nullptr;
    QLabel *label_2 = nullptr;
    BaseRoundLabel *label_personalIcon = nullptr;
    QLabel *lb_nick = nullptr;
    QPushButton *pb_mainPage = nullptr;
    AppLabel *lb_app = nullptr;
    QLabel *label_code = nullptr;
    QFrame *line = nullptr;
    QPushButton *pb_setting = nullptr;
    QPushButton *pb_min = nullptr;
    // A check box, unlike the plain buttons beside it, because it has two lasting states. The page
    // reports them with separate signals for maximised and normal, and the manager sends the real
    // window state back through setMaxState.
    QCheckBox *pb_max = nullptr;
    QPushButton *pb_mainClose = nullptr;
    // Left area: course lists.
    TranStackedWidget *stackedWidget = nullptr;
    QWidget *page_class = nullptr;
    QWidget *widget_6 = nullptr;
    QPushButton *pb_student = nullptr;
    QPushButton *btnPublicCourse = nullptr;
    QPushButton *pb_refresh = nullptr;
    QWidget *widgetSearch = nullptr;
    QLineEdit *leSearch = nullptr;
    QLabel *lbSearch = nullptr;
    QPushButton *btnSearchPub = nullptr;
    QPushButton *btnReset = nullptr;
    // Stack for the course lists. A stack shows one page at a time, so the two list views and the
    // pages declared between them never appear together.
    QStackedWidget *courseStackedWidget = nullptr;
    QWidget *page_sCourse = nullptr;
    QListView *listView_sCourse = nullptr;
    QWidget *page_11 = nullptr;
    QLabel *label_noneCourse = nullptr;
    QLabel *label_10 = nullptr;
    QPushButton *pb_gotoCousrse = nullptr;
    QWidget *page_12 = nullptr;
    QLabel *label_classError = nullptr;
    QLabel *label_26 = nullptr;
    QPushButton *pb_startRefresh = nullptr;
    QWidget *page_13 = nullptr;
    QLabel *lb_CourseMovie = nullptr;
    QWidget *page_pCourse = nullptr;
    QListView *listView_pCourse = nullptr;
    // Left area: course detail.
    QWidget *page_chapterDetail = nullptr;
    QWidget *widget = nullptr;
    QPushButton *pb_return = nullptr;
    QPushButton *pb_refreshChapter = nullptr;
    QWidget *widget_3 = nullptr;
    QWidget *courseIcon = nullptr;
    QWidget *widget_20 = nullptr;
    QWidget *publicIcon = nullptr;
    QLabel *labVip = nullptr;
    QLabel *labPub = nullptr;
    QWidget *widget_21 = nullptr;
    QLabel *labLive = nullptr;
    QLabel *label_movie = nullptr;
    QLabel *DetailCourseName = nullptr;
    QLabel *DetailCourseStage = nullptr;
    QLabel *DetailCourseTime = nullptr;
    QLabel *DetailMainTeacher = nullptr;
    QPushButton *DetailEnterClass = nullptr;
    QWidget *widget_9 = nullptr;
    QLabel *label = nullptr;
    QLabel *detailCourseState = nullptr;
    QComboBox *comboBox = nullptr;
    // A stack of its own for the chapters: its error and loading pages can replace the tree while
    // the course details above stay visible.
    QStackedWidget *chapterStackedWidget = nullptr;
    QWidget *page_chapter = nullptr;
    QWidget *widget_11 = nullptr;
    QScrollArea *scrollArea_4 = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QTreeView *treeView = nullptr;
    QWidget *page_chapterError = nullptr;
    QLabel *label_chapterError = nullptr;
    QLabel *label_ChapterErrprText = nullptr;
    QPushButton *pb_refreshChapter_2 = nullptr;
    QWidget *page_chapterLoading = nullptr;
    QLabel *lb_ChapterMovie = nullptr;
    // Right panel.
    QTabWidget *tabWidget = nullptr;
    QWidget *tab_friend = nullptr;
    QWidget *searchWidget = nullptr;
    BaseLineEdit *le_content = nullptr;
    QWidget *widget_23 = nullptr;
    QPushButton *pb_close = nullptr;
    QPushButton *pb_search = nullptr;
    QStackedWidget *friendStackWidget = nullptr;
    QWidget *page_friend = nullptr;
    QLabel *label_friendText = nullptr;
    QLabel *lb_friendNum = nullptr;
    // Nested in the friend area, so the state of the friend list can change independently of the
    // outer friendStackWidget, which also has page_findResult for searches.
    QStackedWidget *friendListStackedWidget = nullptr;
    QWidget *page_28 = nullptr;
    QListView *listView_friend = nullptr;
    QWidget *page_friendNull = nullptr;
    QLabel *label_nullFriend = nullptr;
    QLabel *label_40 = nullptr;
    QWidget *page_30 = nullptr;
    QLabel *label_friendError = nullptr;
    QLabel *label_42 = nullptr;
    QPushButton *pb_refreshFriend = nullptr;
    QWidget *page_31 = nullptr;
    QLabel *lb_FriendMovie = nullptr;
    QLabel *label_43 = nullptr;
    QWidget *page_findResult = nullptr;
    QLabel *lb_search = nullptr;
    QListView *listView_search = nullptr;
    QWidget *tab_hisChat = nullptr;
    // Has the same four kinds of page as the friend list: rows, empty, error with a refresh
    // button, and loading.
    QStackedWidget *SessionStackedWidget = nullptr;
    QWidget *page_history = nullptr;
    QListView *sessionListView = nullptr;
    QWidget *page_hisNull = nullptr;
    QLabel *label_nullHisChat = nullptr;
    QLabel *label_45 = nullptr;
    QWidget *page_hisError = nullptr;
    QLabel *label_hisDataError = nullptr;
    QLabel *label_47 = nullptr;
    QPushButton *pb_refreshSession = nullptr;
    QWidget *page_hisLoading = nullptr;
    QLabel *lb_SessionMovie = nullptr;
    QLabel *label_48 = nullptr;
};

} // namespace Ui
