/*
 * Builds the widget tree of the lesson page in code and gives it its texts. Small helpers create
 * named widgets, set size ranges, fonts and cursors, and make layouts and spacers; setupUi
 * combines them top-down into a top bar, a left stack (course lists or course detail) and a right
 * tab panel (friends and sessions). Each state of a list is a page in a stacked widget, so the
 * order of the addWidget calls fixes the index that selects it. setupUi calls retranslateUi once
 * every widget exists, because that method dereferences the members filled before it, and picks
 * the opening pages last.
 */
#include "lesson_widget_form.h"

#include "app_code.h"

#include <widget_kit/base_line_edit.h>
#include <widget_kit/base_round_label.h>
#include <widget_kit/page_animations.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace Ui {
namespace {

// Qt's own "no limit" value. Passing it as a maximum lifts an earlier limit instead of setting a
// new one.
constexpr int kUnbounded = QWIDGETSIZE_MAX;

// W needs a constructor taking a QWidget parent. The parent owns the result, so nothing here is
// deleted by hand. The object name is the handle for "#name" style sheet selectors and findChild,
// so renaming one can silently detach a style; it is read as Latin-1, so keep names plain ASCII.
template<typename W>
W *make(QWidget *parent, const char *name)
{
    auto *widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A null parent is allowed for widgets that a container adopts later, as with the scroll area's
// contents and the two tab pages. Until that adoption nothing owns them.
QWidget *plain(QWidget *parent, const char *name)
{
    return make<QWidget>(parent, name);
}

// Both limits are written on every call: leaving out the maximum also removes one set earlier.
// Equal values pin the width, as with 1 and 1 for the separator line.
void widthRange(QWidget *widget, int minimum, int maximum = kUnbounded)
{
    widget->setMinimumWidth(minimum);
    widget->setMaximumWidth(maximum);
}

// Same contract as widthRange, for the height. A later call of fixed, or of this function,
// replaces both limits.
void heightRange(QWidget *widget, int minimum, int maximum = kUnbounded)
{
    widget->setMinimumHeight(minimum);
    widget->setMaximumHeight(maximum);
}

// With minimum equal to maximum, neither stretch factors nor expanding neighbours can resize the
// widget; a layout only decides where it stands.
void fixed(QWidget *widget, int width, int height)
{
    widget->setMinimumSize(width, height);
    widget->setMaximumSize(width, height);
}

// Only attributes set on the fresh QFont count as explicit. Without a positive pointSize the size
// is therefore still inherited from the parent or the application, and only the family is pinned.
// Qt substitutes another family where this one is not installed.
void yahei(QWidget *widget, int pointSize = -1)
{
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    widget->setFont(font);
}

void hand(QWidget *widget)
{
    widget->setCursor(Qt::PointingHandCursor);
}

// Takes the widget out of the Tab order and stops a click on it from pulling keyboard focus out of
// a field the user is typing in.
void noFocus(QWidget *widget)
{
    widget->setFocusPolicy(Qt::NoFocus);
}

// Constructing the layout with an owner installs it as that widget's top-level layout. A widget
// can have just one: Qt refuses a second with a warning, so call this once per widget. Margins
// default to 0 here, not to the style's own values.
template<typename L>
L *layoutOf(QWidget *owner, int spacing, int left = 0, int top = 0, int right = 0, int bottom = 0)
{
    auto *layout = new L(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

// Unlike layoutOf, the layout starts without an owner and must be handed to another layout with
// addLayout, which takes it over. Widgets put into it before that already have their parent from
// make, so a block can be filled first and attached afterwards.
template<typename L>
L *nested(int spacing, int left = 0, int top = 0, int right = 0, int bottom = 0)
{
    auto *layout = new L;
    layout->setSpacing(spacing);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

// The 20 is a height hint with a Minimum policy, so the gap also asks for at least 20 pixels of
// height in its row.
QSpacerItem *hFixed(int width)
{
    return new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

// Counterpart of hFixed: exact in height, while asking for at least 20 pixels of width in its
// column.
QSpacerItem *vFixed(int height)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// The 40 is only a preferred width. The Expanding policy lets the gap shrink to nothing when space
// is short and take the surplus when there is some, which pushes its neighbours apart.
QSpacerItem *hExpanding()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem *vExpanding()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// A block kept in the middle of its page by four expanding spacers around it.
void centre(QWidget *page, QLayout *block, int spacing = 6, int margins = 11)
{
    // The block sits in the middle cell of a 3 by 3 grid and the corner cells stay empty. Opposite
    // spacers share the surplus equally: a block 352 wide on a page 590 wide, with no margins,
    // leaves 238, so 119 on each side. The page must not have a layout yet, and the grid takes
    // over the block.
    auto *grid = layoutOf<QGridLayout>(page, spacing, margins, margins, margins, margins);
    grid->addItem(vExpanding(), 0, 1);
    grid->addItem(hExpanding(), 1, 0);
    grid->addLayout(block, 1, 1);
    grid->addItem(hExpanding(), 1, 2);
    grid->addItem(vExpanding(), 2, 1);
}

// A single widget filling its page.
void fill(QWidget *page, QWidget *content, int left = 0, int top = 0, int right = 0, int bottom = 0)
{
    // The single cell takes the whole page inside the margins, so the content follows each resize.
    // As with centre, this installs the page's only layout.
    auto *grid = layoutOf<QGridLayout>(page, 0, left, top, right, bottom);
    grid->addWidget(content, 0, 0);
}

// The font size stays inherited, because yahei is called without one. Callers add the width
// limits, since the texts differ in length from page to page.
QLabel *centredText(QWidget *parent, const char *name)
{
    auto *label = make<QLabel>(parent, name);
    yahei(label);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Sets appearance and focus only. Each caller adds its own size limits, and no signal is connected
// here.
QPushButton *refreshButton(QWidget *parent, const char *name)
{
    auto *button = make<QPushButton>(parent, name);
    yahei(button, 10);
    hand(button);
    noFocus(button);
    return button;
}

// Shared by the push buttons at the right end of the top bar. The return type is QPushButton,
// which is why the checkbox pb_max repeats the same limits by hand.
QPushButton *topButton(QWidget *parent, const char *name)
{
    auto *button = make<QPushButton>(parent, name);
    widthRange(button, 34, 70);
    heightRange(button, 30, 90);
    hand(button);
    noFocus(button);
    return button;
}

} // namespace

// Call once, with a non-null page that has no layout yet. All widgets end up owned by the page,
// directly or through containers, so the member pointers are valid only as long as the page lives.
void LessonWidgetUi::setupUi(QWidget *page)
{
    // A name the caller has already chosen is kept, so style sheets and lookups that use it go on
    // working.
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("LessonWidgetUi"));
    // Only a starting size; the 628 by 450 minimum is what keeps holding when the user shrinks the
    // window.
    page->resize(938, 640);
    page->setMinimumSize(628, 450);
    auto *pageLayout = layoutOf<QVBoxLayout>(page, 0);

    MainFormWidget = plain(page, "MainFormWidget");
    MainFormWidget->setMinimumSize(628, 339);
    auto *mainLayout = layoutOf<QVBoxLayout>(MainFormWidget, 0);

    // Top bar.
    widget_top = plain(MainFormWidget, "widget_top");
    heightRange(widget_top, 50, 90);
    auto *topOuter = layoutOf<QHBoxLayout>(widget_top, 0);
    auto *top = nested<QHBoxLayout>(0);
    top->addItem(hFixed(20));
    label_logo = make<QLabel>(widget_top, "label_logo");
    fixed(label_logo, 115, 19);
    top->addWidget(label_logo);
    // This expanding gap and the one after label_2 share the bar's spare width equally, which
    // keeps label_2 between the logo and the controls rather than against either.
    top->addItem(hExpanding());
    label_2 = make<QLabel>(widget_top, "label_2");
    label_2->setMinimumWidth(399);
    heightRange(label_2, 50, 90);
    top->addWidget(label_2);
    top->addItem(hExpanding());
    // Icon and nickname get a row of their own because the bar's spacing is 0; the 6 pixels here
    // apply between these two only.
    auto *self = nested<QHBoxLayout>(6);
    label_personalIcon = make<BaseRoundLabel>(widget_top, "label_personalIcon");
    fixed(label_personalIcon, 24, 24);
    hand(label_personalIcon);
    self->addWidget(label_personalIcon);
    lb_nick = make<QLabel>(widget_top, "lb_nick");
    heightRange(lb_nick, 30, 50);
    yahei(lb_nick);
    self->addWidget(lb_nick);
    top->addLayout(self);
    pb_mainPage = make<QPushButton>(widget_top, "pb_mainPage");
    widthRange(pb_mainPage, 34, 90);
    heightRange(pb_mainPage, 30, 90);
    hand(pb_mainPage);
    noFocus(pb_mainPage);
    top->addWidget(pb_mainPage);
    lb_app = make<AppLabel>(widget_top, "lb_app");
    widthRange(lb_app, 34, 34);
    heightRange(lb_app, 30, 50);
    // label_code lies inside lb_app with no margins, so it covers that widget, and the hand cursor
    // set on it shows across the covered area.
    auto *appLayout = layoutOf<QGridLayout>(lb_app, 0);
    label_code = make<QLabel>(lb_app, "label_code");
    label_code->setMaximumWidth(70);
    heightRange(label_code, 30, 90);
    hand(label_code);
    appLayout->addWidget(label_code, 0, 0);
    top->addWidget(lb_app);
    top->addItem(hFixed(10));
    line = make<QFrame>(widget_top, "line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    widthRange(line, 1, 1);
    heightRange(line, 14, 30);
    top->addWidget(line);
    top->addItem(hFixed(10));
    pb_setting = topButton(widget_top, "pb_setting");
    top->addWidget(pb_setting);
    pb_min = topButton(widget_top, "pb_min");
    top->addWidget(pb_min);
    // A checkbox, not a push button, so the control carries a checked state of its own that can
    // tell two window states apart.
    pb_max = make<QCheckBox>(widget_top, "pb_max");
    widthRange(pb_max, 34, 70);
    heightRange(pb_max, 30, 90);
    hand(pb_max);
    noFocus(pb_max);
    top->addWidget(pb_max);
    pb_mainClose = topButton(widget_top, "pb_mainClose");
    top->addWidget(pb_mainClose);
    topOuter->addLayout(top);
    mainLayout->addWidget(widget_top);

    auto *body = nested<QHBoxLayout>(0);

    // Left area, page 0: the course lists.
    stackedWidget = make<TranStackedWidget>(MainFormWidget, "stackedWidget");
    page_class = plain(stackedWidget, "page_class");
    auto *classLayout = layoutOf<QVBoxLayout>(page_class, 0, 0, 0, 1, 0);
    widget_6 = plain(page_class, "widget_6");
    // The bar is pinned to 90: the tab row takes 38, the search row 30 and the bottom margin 8,
    // which leaves 14 for the expanding gap between the rows. Making either row taller eats into
    // those 14 pixels.
    heightRange(widget_6, 90, 90);
    auto *barLayout = layoutOf<QVBoxLayout>(widget_6, 0, 10, 0, 0, 8);
    auto *tabs = nested<QHBoxLayout>(6);
    pb_student = make<QPushButton>(widget_6, "pb_student");
    // This button and btnPublicCourse are both checkable, but no button group or auto-exclusive
    // flag links them. Checking one leaves the other as it was, so code that switches lists has to
    // update both.
    pb_student->setCheckable(true);
    pb_student->setMinimumWidth(60);
    heightRange(pb_student, 38, 38);
    pb_student->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    yahei(pb_student, 10);
    hand(pb_student);
    noFocus(pb_student);
    tabs->addWidget(pb_student);
    tabs->addItem(hFixed(15));
    btnPublicCourse = make<QPushButton>(widget_6, "btnPublicCourse");
    btnPublicCourse->setCheckable(true);
    btnPublicCourse->setMinimumWidth(60);
    heightRange(btnPublicCourse, 38, 38);
    yahei(btnPublicCourse, 10);
    hand(btnPublicCourse);
    tabs->addWidget(btnPublicCourse);
    tabs->addItem(hExpanding());
    pb_refresh = make<QPushButton>(widget_6, "pb_refresh");
    fixed(pb_refresh, 50, 38);
    yahei(pb_refresh, 14);
    hand(pb_refresh);
    noFocus(pb_refresh);
    tabs->addWidget(pb_refresh);
    barLayout->addLayout(tabs);
    barLayout->addItem(vExpanding());
    auto *search = nested<QHBoxLayout>(12);
    widgetSearch = plain(widget_6, "widgetSearch");
    // Of the 259 pixels, 16 go to the side margins, 14 to the icon and 6 to the spacing, so
    // leSearch is left with 223. Its height of 28 leaves one pixel free above and below inside the
    // 30.
    fixed(widgetSearch, 259, 30);
    auto *searchLayout = layoutOf<QHBoxLayout>(widgetSearch, 6, 8, 0, 8, 0);
    leSearch = make<QLineEdit>(widgetSearch, "leSearch");
    heightRange(leSearch, 28, 28);
    yahei(leSearch, 8);
    searchLayout->addWidget(leSearch);
    lbSearch = make<QLabel>(widgetSearch, "lbSearch");
    fixed(lbSearch, 14, 14);
    searchLayout->addWidget(lbSearch);
    search->addWidget(widgetSearch);
    btnSearchPub = make<QPushButton>(widget_6, "btnSearchPub");
    btnSearchPub->setMinimumWidth(79);
    heightRange(btnSearchPub, 30, 30);
    yahei(btnSearchPub, 8);
    hand(btnSearchPub);
    search->addWidget(btnSearchPub);
    btnReset = make<QPushButton>(widget_6, "btnReset");
    btnReset->setMinimumWidth(79);
    heightRange(btnReset, 30, 30);
    yahei(btnReset, 8);
    hand(btnReset);
    search->addWidget(btnReset);
    search->addItem(hExpanding());
    barLayout->addLayout(search);
    classLayout->addWidget(widget_6);

    // The order of the addWidget calls gives the indices: 0 own courses, 1 empty, 2 error, 3
    // loading, 4 public courses. They agree with the course states described in LessonWidgetData,
    // so inserting a page in between would shift that match. State 5 has no page of its own here.
    courseStackedWidget = make<QStackedWidget>(page_class, "courseStackedWidget");
    page_sCourse = plain(courseStackedWidget, "page_sCourse");
    listView_sCourse = make<QListView>(page_sCourse, "listView_sCourse");
    listView_sCourse->setViewMode(QListView::IconMode);
    listView_sCourse->setFlow(QListView::LeftToRight);
    // Set through the property system, which ends in setWrapping. Wrapping starts a new row of
    // cards at the view's edge instead of one endless line.
    listView_sCourse->setProperty("isWrapping", true);
    // In icon mode the default is to lay the items out once. Adjust repeats the layout whenever
    // the view changes size, so the number of cards per row follows the window.
    listView_sCourse->setResizeMode(QListView::Adjust);
    listView_sCourse->setSpacing(19);
    listView_sCourse->setLineWidth(0);
    listView_sCourse->setWordWrap(false);
    listView_sCourse->setLayoutDirection(Qt::LeftToRight);
    listView_sCourse->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fill(page_sCourse, listView_sCourse, 1, 20, 0, 0);
    courseStackedWidget->addWidget(page_sCourse);

    page_11 = plain(courseStackedWidget, "page_11");
    auto *empty = nested<QGridLayout>(6);
    label_noneCourse = make<QLabel>(page_11, "label_noneCourse");
    label_noneCourse->setMinimumSize(130, 110);
    label_noneCourse->setMaximumSize(110, 110);
    empty->addWidget(label_noneCourse, 0, 0);
    label_10 = centredText(page_11, "label_10");
    label_10->setMinimumWidth(300);
    heightRange(label_10, 22, 22);
    empty->addWidget(label_10, 2, 0);
    pb_gotoCousrse = refreshButton(page_11, "pb_gotoCousrse");
    widthRange(pb_gotoCousrse, 88, 150);
    heightRange(pb_gotoCousrse, 32, 32);
    // The alignment keeps the button at its preferred width, within 88 to 150, and centres it
    // under the text. Without it the cell, at least 300 wide, would stretch the button to its
    // maximum.
    empty->addWidget(pb_gotoCousrse, 3, 0, Qt::AlignHCenter);
    centre(page_11, empty);
    courseStackedWidget->addWidget(page_11);

    page_12 = plain(courseStackedWidget, "page_12");
    auto *failed = nested<QVBoxLayout>(6);
    label_classError = make<QLabel>(page_12, "label_classError");
    fixed(label_classError, 129, 96);
    failed->addWidget(label_classError, 0, Qt::AlignHCenter);
    label_26 = centredText(page_12, "label_26");
    label_26->setMinimumWidth(300);
    label_26->setMaximumHeight(22);
    failed->addWidget(label_26);
    pb_startRefresh = refreshButton(page_12, "pb_startRefresh");
    widthRange(pb_startRefresh, 88, 150);
    heightRange(pb_startRefresh, 32, 32);
    failed->addWidget(pb_startRefresh, 0, Qt::AlignHCenter);
    centre(page_12, failed);
    courseStackedWidget->addWidget(page_12);

    page_13 = plain(courseStackedWidget, "page_13");
    auto *loading = nested<QGridLayout>(0);
    lb_CourseMovie = make<QLabel>(page_13, "lb_CourseMovie");
    fixed(lb_CourseMovie, 352, 88);
    loading->addWidget(lb_CourseMovie, 0, 0);
    // Spacing and margins are 0 here because the animation label is already 352 wide; the default
    // 11 on each side would only ask the page for more room.
    centre(page_13, loading, 0, 0);
    courseStackedWidget->addWidget(page_13);

    page_pCourse = plain(courseStackedWidget, "page_pCourse");
    listView_pCourse = make<QListView>(page_pCourse, "listView_pCourse");
    // Enables only the view's half of drag and drop. Which items can be dragged or dropped on is
    // decided by the flags of the model set on this view.
    listView_pCourse->setDragDropMode(QAbstractItemView::DragDrop);
    listView_pCourse->setFlow(QListView::LeftToRight);
    listView_pCourse->setResizeMode(QListView::Adjust);
    listView_pCourse->setSpacing(19);
    // Icon mode switches wrapping on by itself as long as it was never set explicitly, so this
    // list wraps without the property used for listView_sCourse.
    listView_pCourse->setViewMode(QListView::IconMode);
    fill(page_pCourse, listView_pCourse, 1, 10, 0, 0);
    courseStackedWidget->addWidget(page_pCourse);
    classLayout->addWidget(courseStackedWidget);
    // Being a child of the stack does not make a widget one of its pages; this call does. As the
    // first one added, the course page gets index 0 and the course detail, added later, gets 1.
    stackedWidget->addWidget(page_class);

    // Left area, page 1: the detail of one course.
    page_chapterDetail = plain(stackedWidget, "page_chapterDetail");
    auto *detailLayout = layoutOf<QVBoxLayout>(page_chapterDetail, 0);
    widget = plain(page_chapterDetail, "widget");
    auto *returnBar = layoutOf<QHBoxLayout>(widget, 0);
    returnBar->addItem(hFixed(14));
    pb_return = make<QPushButton>(widget, "pb_return");
    fixed(pb_return, 80, 38);
    yahei(pb_return);
    hand(pb_return);
    noFocus(pb_return);
    returnBar->addWidget(pb_return);
    // Pushes the return button to the left edge and the refresh button to the right, whatever the
    // width.
    returnBar->addItem(hExpanding());
    pb_refreshChapter = make<QPushButton>(widget, "pb_refreshChapter");
    fixed(pb_refreshChapter, 40, 38);
    yahei(pb_refreshChapter);
    hand(pb_refreshChapter);
    noFocus(pb_refreshChapter);
    returnBar->addWidget(pb_refreshChapter);
    returnBar->addItem(hFixed(19));
    detailLayout->addWidget(widget);

    auto *detailBody = nested<QVBoxLayout>(0);
    widget_3 = plain(page_chapterDetail, "widget_3");
    widget_3->setMinimumWidth(426);
    heightRange(widget_3, 134, 134);
    // The 18 pixel margins above and below leave 98 of the fixed 134 for the content, so the cover
    // never reaches its own maximum height of 100 here.
    auto *header = layoutOf<QHBoxLayout>(widget_3, 0, 20, 18, 40, 18);
    auto *coverAndTexts = nested<QHBoxLayout>(15);
    courseIcon = plain(widget_3, "courseIcon");
    // Never narrower than its two badges side by side (50 + 74): on a small
    // screen the live badge was cut at the cover's edge.
    widthRange(courseIcon, 124, 178);
    heightRange(courseIcon, 68, 100);
    auto *coverLayout = layoutOf<QVBoxLayout>(courseIcon, 0);
    widget_20 = plain(courseIcon, "widget_20");
    heightRange(widget_20, 20, 50);
    auto *badges = layoutOf<QHBoxLayout>(widget_20, 0);
    publicIcon = plain(widget_20, "publicIcon");
    widthRange(publicIcon, 50, 50);
    heightRange(publicIcon, 20, 50);
    badges->addWidget(publicIcon);
    badges->addItem(hExpanding());
    widget_21 = plain(widget_20, "widget_21");
    fixed(widget_21, 74, 22);
    badges->addWidget(widget_21);
    coverLayout->addWidget(widget_20);
    coverLayout->addItem(vExpanding());
    labVip = make<QLabel>(publicIcon, "labVip");
    // publicIcon has no layout, so its labels are placed by hand. labVip and labPub both start at
    // 0,0 and overlap; labPub is created later and lies on top when both are visible, so show only
    // the one that applies.
    labVip->setGeometry(0, 0, 43, 18);
    widthRange(labVip, 43, 43);
    heightRange(labVip, 18, 50);
    labVip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    labPub = make<QLabel>(publicIcon, "labPub");
    labPub->setGeometry(0, 0, 45, 16);
    fixed(labPub, 45, 16);
    labPub->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    labLive = make<QLabel>(widget_21, "labLive");
    labLive->setGeometry(0, 0, 74, 22);
    widthRange(labLive, 74, 74);
    heightRange(labLive, 22, 50);
    label_movie = make<QLabel>(widget_21, "label_movie");
    // Lies over the left part of labLive, from x 10 to 26. It has to be created after that label,
    // since later siblings are drawn above earlier ones.
    label_movie->setGeometry(10, 0, 16, 20);
    coverAndTexts->addWidget(courseIcon);

    auto *texts = nested<QVBoxLayout>(0);
    DetailCourseName = make<QLabel>(widget_3, "DetailCourseName");
    heightRange(DetailCourseName, 22, 50);
    DetailCourseName->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    yahei(DetailCourseName, 13);
    texts->addWidget(DetailCourseName);
    texts->addItem(vExpanding());
    auto *stageRow = nested<QHBoxLayout>(6);
    DetailCourseStage = make<QLabel>(widget_3, "DetailCourseStage");
    DetailCourseStage->setMaximumHeight(50);
    yahei(DetailCourseStage);
    stageRow->addWidget(DetailCourseStage);
    stageRow->addItem(hExpanding());
    texts->addLayout(stageRow);
    texts->addItem(vFixed(7));
    DetailCourseTime = make<QLabel>(widget_3, "DetailCourseTime");
    heightRange(DetailCourseTime, 14, 50);
    DetailCourseTime->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    yahei(DetailCourseTime);
    texts->addWidget(DetailCourseTime);
    texts->addItem(vFixed(7));
    DetailMainTeacher = make<QLabel>(widget_3, "DetailMainTeacher");
    heightRange(DetailMainTeacher, 14, 50);
    DetailMainTeacher->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    yahei(DetailMainTeacher);
    texts->addWidget(DetailMainTeacher);
    coverAndTexts->addLayout(texts);
    // These factors nest: 170 and 265 add up to the 435 that the outer row sets against 86 for the
    // button column. With 521 pixels to share, the inner row gets 435; less its spacing of 15,
    // that is about 164 for the cover and 256 for the texts, as far as size limits allow.
    coverAndTexts->setStretch(0, 170);
    coverAndTexts->setStretch(1, 265);
    header->addLayout(coverAndTexts);
    auto *enter = nested<QVBoxLayout>(6);
    // The expanding gap above the button holds it at the lower edge of the header, in line with
    // the last text row.
    enter->addItem(vExpanding());
    DetailEnterClass = refreshButton(widget_3, "DetailEnterClass");
    fixed(DetailEnterClass, 86, 32);
    enter->addWidget(DetailEnterClass);
    enter->setStretch(0, 62);
    enter->setStretch(1, 32);
    header->addLayout(enter);
    header->setStretch(0, 435);
    header->setStretch(1, 86);
    detailBody->addWidget(widget_3);

    widget_9 = plain(page_chapterDetail, "widget_9");
    heightRange(widget_9, 38, 50);
    widget_9->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto *periodBar = layoutOf<QHBoxLayout>(widget_9, 0, 14, 0, 0, 0);
    label = make<QLabel>(widget_9, "label");
    widthRange(label, 56, 100);
    yahei(label, 10);
    periodBar->addWidget(label);
    detailCourseState = make<QLabel>(widget_9, "detailCourseState");
    detailCourseState->setMaximumWidth(300);
    yahei(detailCourseState);
    periodBar->addWidget(detailCourseState);
    periodBar->addItem(hExpanding());
    comboBox = make<QComboBox>(widget_9, "comboBox");
    comboBox->setMinimumSize(230, 30);
    periodBar->addWidget(comboBox);
    periodBar->addItem(hFixed(10));
    detailBody->addWidget(widget_9);

    // There is no empty page in this stack, so its indices differ from the other lists: 0
    // chapters, 1 error, 2 loading. A page number that is right for the course or friend stack
    // selects a different kind of page here.
    chapterStackedWidget = make<QStackedWidget>(page_chapterDetail, "chapterStackedWidget");
    page_chapter = plain(chapterStackedWidget, "page_chapter");
    widget_11 = plain(page_chapter, "widget_11");
    scrollArea_4 = make<QScrollArea>(widget_11, "scrollArea_4");
    scrollArea_4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the contents follow the size of the scroll area. The small geometry given to them
    // below is therefore only a starting value.
    scrollArea_4->setWidgetResizable(true);
    // Created without a parent because setWidget below reparents it and takes ownership. A
    // declaration without a selector in its style sheet also reaches its children, so the tree
    // gets the white background too.
    scrollAreaWidgetContents = plain(nullptr, "scrollAreaWidgetContents");
    scrollAreaWidgetContents->setGeometry(0, 0, 98, 71);
    scrollAreaWidgetContents->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    treeView = make<QTreeView>(scrollAreaWidgetContents, "treeView");
    treeView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    treeView->header()->setDefaultSectionSize(0);
    fill(scrollAreaWidgetContents, treeView);
    scrollArea_4->setWidget(scrollAreaWidgetContents);
    fill(widget_11, scrollArea_4, 12, 0, 12, 12);
    fill(page_chapter, widget_11);
    chapterStackedWidget->addWidget(page_chapter);

    page_chapterError = plain(chapterStackedWidget, "page_chapterError");
    auto *chapterFailed = nested<QVBoxLayout>(6);
    label_chapterError = make<QLabel>(page_chapterError, "label_chapterError");
    label_chapterError->setMinimumSize(129, 96);
    chapterFailed->addWidget(label_chapterError, 0, Qt::AlignHCenter);
    label_ChapterErrprText = centredText(page_chapterError, "label_ChapterErrprText");
    label_ChapterErrprText->setMinimumWidth(300);
    label_ChapterErrprText->setMaximumHeight(50);
    chapterFailed->addWidget(label_ChapterErrprText);
    pb_refreshChapter_2 = refreshButton(page_chapterError, "pb_refreshChapter_2");
    pb_refreshChapter_2->setMaximumWidth(88);
    heightRange(pb_refreshChapter_2, 32, 32);
    chapterFailed->addWidget(pb_refreshChapter_2, 0, Qt::AlignHCenter);
    centre(page_chapterError, chapterFailed);
    chapterStackedWidget->addWidget(page_chapterError);

    page_chapterLoading = plain(chapterStackedWidget, "page_chapterLoading");
    auto *chapterLoading = nested<QGridLayout>(0);
    lb_ChapterMovie = make<QLabel>(page_chapterLoading, "lb_ChapterMovie");
    lb_ChapterMovie->setMinimumSize(352, 88);
    chapterLoading->addWidget(lb_ChapterMovie, 0, 0, 1, 2);
    centre(page_chapterLoading, chapterLoading, 0, 0);
    chapterStackedWidget->addWidget(page_chapterLoading);
    detailBody->addWidget(chapterStackedWidget);
    // The header is pinned to 134 by its own limits and the period bar stops at 50, so further
    // height goes to the chapter stack, which has the largest share, 376 of 549.
    detailBody->setStretch(0, 134);
    detailBody->setStretch(1, 39);
    detailBody->setStretch(2, 376);
    detailLayout->addLayout(detailBody);
    stackedWidget->addWidget(page_chapterDetail);
    body->addWidget(stackedWidget);

    // Right panel: friends and recent sessions.
    tabWidget = make<QTabWidget>(MainFormWidget, "tabWidget");
    tabWidget->setMinimumWidth(290);
    tabWidget->setCursor(Qt::ArrowCursor);
    noFocus(tabWidget);
    // Both tab pages start without a parent; addTab adopts them. Their titles and tooltips are set
    // in retranslateUi, which looks the pages up by pointer.
    tab_friend = plain(nullptr, "tab_friend");
    tab_friend->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);\n"));
    auto *friendTab = layoutOf<QGridLayout>(tab_friend, 0);
    auto *searchRow = nested<QGridLayout>(6, 11, 11, 18, 0);
    searchWidget = plain(tab_friend, "searchWidget");
    heightRange(searchWidget, 30, 30);
    auto *searchBox = layoutOf<QHBoxLayout>(searchWidget, 0, 11, 0, 1, 0);
    le_content = make<BaseLineEdit>(searchWidget, "le_content");
    heightRange(le_content, 14, 25);
    yahei(le_content);
    // A click gives the field the keyboard focus, while moving through the page with Tab skips it.
    le_content->setFocusPolicy(Qt::ClickFocus);
    searchBox->addWidget(le_content);
    widget_23 = plain(searchWidget, "widget_23");
    fixed(widget_23, 36, 14);
    searchBox->addWidget(widget_23);
    pb_close = make<QPushButton>(widget_23, "pb_close");
    // pb_close and pb_search share this geometry inside widget_23, and pb_search, created later,
    // covers pb_close. Hide one to make the other reachable. The offset of -10 cuts off the left
    // 10 of their 36 pixels, so 26 remain visible and clickable.
    pb_close->setGeometry(-10, 0, 36, 14);
    fixed(pb_close, 36, 14);
    noFocus(pb_close);
    pb_search = make<QPushButton>(widget_23, "pb_search");
    pb_search->setGeometry(-10, 0, 36, 14);
    fixed(pb_search, 36, 14);
    hand(pb_search);
    noFocus(pb_search);
    searchRow->addWidget(searchWidget, 0, 0);
    friendTab->addLayout(searchRow, 0, 0);

    friendStackWidget = make<QStackedWidget>(tab_friend, "friendStackWidget");
    page_friend = plain(friendStackWidget, "page_friend");
    // With no selector, the rule applies to the page and everything below it, which removes the
    // frames of its list view as well.
    page_friend->setStyleSheet(QStringLiteral("border:none;"));
    auto *friendPage = layoutOf<QVBoxLayout>(page_friend, 0);
    auto *countRow = nested<QHBoxLayout>(0, 14, 10, 0, 10);
    label_friendText = make<QLabel>(page_friend, "label_friendText");
    heightRange(label_friendText, 20, 50);
    label_friendText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    yahei(label_friendText, 10);
    countRow->addWidget(label_friendText);
    lb_friendNum = make<QLabel>(page_friend, "lb_friendNum");
    heightRange(lb_friendNum, 20, 50);
    yahei(lb_friendNum, 10);
    countRow->addWidget(lb_friendNum);
    // Keeps the count close behind the title: of 264 pixels the title gets 57 and the count the
    // other 207. A title that needs more than its share still gets it, because the layout respects
    // its minimum size first.
    countRow->setStretch(0, 57);
    countRow->setStretch(1, 207);
    friendPage->addLayout(countRow);

    // Indices follow the addWidget calls: 0 list, 1 no friends, 2 error, 3 loading. This agrees
    // with friendState, which starts at 3. The stack sits inside page_friend, so the title and
    // count above it stay visible in all four.
    friendListStackedWidget = make<QStackedWidget>(page_friend, "friendListStackedWidget");
    page_28 = plain(friendListStackedWidget, "page_28");
    listView_friend = make<QListView>(page_28, "listView_friend");
    yahei(listView_friend);
    listView_friend->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listView_friend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set on the viewport rather than the view, so the hand appears over the rows and not over the
    // scroll bar.
    listView_friend->viewport()->setCursor(Qt::PointingHandCursor);
    fill(page_28, listView_friend);
    friendListStackedWidget->addWidget(page_28);

    page_friendNull = plain(friendListStackedWidget, "page_friendNull");
    auto *friendEmpty = nested<QVBoxLayout>(6);
    label_nullFriend = make<QLabel>(page_friendNull, "label_nullFriend");
    label_nullFriend->setMinimumSize(114, 46);
    friendEmpty->addWidget(label_nullFriend);
    label_40 = centredText(page_friendNull, "label_40");
    label_40->setMinimumWidth(200);
    label_40->setMaximumWidth(114);
    label_40->setMaximumHeight(50);
    friendEmpty->addWidget(label_40);
    centre(page_friendNull, friendEmpty);
    friendListStackedWidget->addWidget(page_friendNull);

    page_30 = plain(friendListStackedWidget, "page_30");
    auto *friendFailed = nested<QVBoxLayout>(10);
    label_friendError = make<QLabel>(page_30, "label_friendError");
    label_friendError->setMinimumSize(114, 46);
    friendFailed->addWidget(label_friendError);
    label_42 = centredText(page_30, "label_42");
    label_42->setMinimumWidth(200);
    label_42->setMaximumHeight(50);
    friendFailed->addWidget(label_42);
    pb_refreshFriend = refreshButton(page_30, "pb_refreshFriend");
    fixed(pb_refreshFriend, 88, 32);
    friendFailed->addWidget(pb_refreshFriend, 0, Qt::AlignHCenter);
    centre(page_30, friendFailed);
    friendListStackedWidget->addWidget(page_30);

    page_31 = plain(friendListStackedWidget, "page_31");
    auto *friendLoading = nested<QVBoxLayout>(10);
    lb_FriendMovie = make<QLabel>(page_31, "lb_FriendMovie");
    widthRange(lb_FriendMovie, 114, 114);
    lb_FriendMovie->setMinimumHeight(46);
    friendLoading->addWidget(lb_FriendMovie, 0, Qt::AlignHCenter);
    label_43 = centredText(page_31, "label_43");
    label_43->setMinimumWidth(200);
    label_43->setMaximumWidth(114);
    label_43->setMaximumHeight(55);
    friendLoading->addWidget(label_43);
    centre(page_31, friendLoading);
    friendListStackedWidget->addWidget(page_31);
    friendPage->addWidget(friendListStackedWidget);
    friendStackWidget->addWidget(page_friend);

    // Index 1 of friendStackWidget. Search results replace the whole friend page, including its
    // title row and state stack, so returning to index 0 shows the friend list in the state it was
    // left in.
    page_findResult = plain(friendStackWidget, "page_findResult");
    page_findResult->setStyleSheet(QStringLiteral("border:none;"));
    auto *resultPage = layoutOf<QVBoxLayout>(page_findResult, 0);
    auto *resultHead = nested<QGridLayout>(6);
    resultHead->addItem(hFixed(25), 0, 0);
    lb_search = make<QLabel>(page_findResult, "lb_search");
    lb_search->setMinimumWidth(180);
    heightRange(lb_search, 32, 32);
    yahei(lb_search, 10);
    resultHead->addWidget(lb_search, 0, 1);
    resultPage->addLayout(resultHead);
    listView_search = make<QListView>(page_findResult, "listView_search");
    listView_search->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listView_search->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView_search->viewport()->setCursor(Qt::PointingHandCursor);
    resultPage->addWidget(listView_search);
    friendStackWidget->addWidget(page_findResult);
    friendTab->addWidget(friendStackWidget, 1, 0);
    tabWidget->addTab(tab_friend, QString());

    tab_hisChat = plain(nullptr, "tab_hisChat");
    auto *sessionTab = layoutOf<QVBoxLayout>(tab_hisChat, 0);
    // Same order as the friend list: 0 sessions, 1 none, 2 error, 3 loading. The borderless style
    // is set on the stack itself here, so it reaches all four pages at once.
    SessionStackedWidget = make<QStackedWidget>(tab_hisChat, "SessionStackedWidget");
    SessionStackedWidget->setStyleSheet(QStringLiteral("border:none;"));
    page_history = plain(SessionStackedWidget, "page_history");
    sessionListView = make<QListView>(page_history, "sessionListView");
    yahei(sessionListView);
    sessionListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fill(page_history, sessionListView);
    SessionStackedWidget->addWidget(page_history);

    page_hisNull = plain(SessionStackedWidget, "page_hisNull");
    auto *sessionEmpty = nested<QVBoxLayout>(10);
    label_nullHisChat = make<QLabel>(page_hisNull, "label_nullHisChat");
    fixed(label_nullHisChat, 46, 46);
    sessionEmpty->addWidget(label_nullHisChat, 0, Qt::AlignHCenter);
    label_45 = centredText(page_hisNull, "label_45");
    widthRange(label_45, 114, 114);
    sessionEmpty->addWidget(label_45);
    centre(page_hisNull, sessionEmpty);
    SessionStackedWidget->addWidget(page_hisNull);

    page_hisError = plain(SessionStackedWidget, "page_hisError");
    auto *sessionFailed = nested<QVBoxLayout>(10);
    label_hisDataError = make<QLabel>(page_hisError, "label_hisDataError");
    label_hisDataError->setMinimumSize(130, 46);
    sessionFailed->addWidget(label_hisDataError);
    // Not made with centredText, so the label keeps the default left alignment.
    label_47 = make<QLabel>(page_hisError, "label_47");
    label_47->setMinimumWidth(130);
    label_47->setMaximumHeight(22);
    yahei(label_47);
    sessionFailed->addWidget(label_47);
    // Built by hand instead of with refreshButton: the font size stays inherited and the button
    // keeps its normal focus policy, so Tab can reach it.
    pb_refreshSession = make<QPushButton>(page_hisError, "pb_refreshSession");
    fixed(pb_refreshSession, 88, 32);
    yahei(pb_refreshSession);
    hand(pb_refreshSession);
    sessionFailed->addWidget(pb_refreshSession, 0, Qt::AlignHCenter);
    centre(page_hisError, sessionFailed);
    SessionStackedWidget->addWidget(page_hisError);

    page_hisLoading = plain(SessionStackedWidget, "page_hisLoading");
    auto *sessionLoading = nested<QVBoxLayout>(10);
    lb_SessionMovie = make<QLabel>(page_hisLoading, "lb_SessionMovie");
    lb_SessionMovie->setMinimumSize(114, 46);
    sessionLoading->addWidget(lb_SessionMovie);
    label_48 = centredText(page_hisLoading, "label_48");
    widthRange(label_48, 114, 114);
    label_48->setMaximumHeight(22);
    sessionLoading->addWidget(label_48);
    centre(page_hisLoading, sessionLoading);
    SessionStackedWidget->addWidget(page_hisLoading);
    sessionTab->addWidget(SessionStackedWidget);
    tabWidget->addTab(tab_hisChat, QString());
    body->addWidget(tabWidget);
    // Splits the width 590 to 290 between the course area and the side panel. At the starting
    // width of 938 that is about 629 and 309; the panel never goes below its minimum of 290, so on
    // a narrow window the left side gives way.
    body->setStretch(0, 590);
    body->setStretch(1, 290);

    mainLayout->addLayout(body);
    // The factors are the heights at the starting size, 50 + 590 = 640. A taller window widens the
    // top bar in proportion, to 75 at a height of 960, until its maximum of 90 stops it.
    mainLayout->setStretch(0, 50);
    mainLayout->setStretch(1, 590);
    pageLayout->addWidget(MainFormWidget);

    // Has to come after the last addTab and the last member assignment: it writes to the widgets
    // through their members and asks tabWidget for the positions of its pages.
    retranslateUi(page);

    // Opening pages: the course detail outside, public courses in the course stack, the error page
    // for chapters, the friend tab with its list, and the empty page for sessions. They are
    // constants, not read from LessonWidgetData, and they come last because a stack ignores an
    // index it has no page for.
    stackedWidget->setCurrentIndex(1);
    courseStackedWidget->setCurrentIndex(4);
    chapterStackedWidget->setCurrentIndex(1);
    tabWidget->setCurrentIndex(0);
    friendStackWidget->setCurrentIndex(0);
    friendListStackedWidget->setCurrentIndex(0);
    SessionStackedWidget->setCurrentIndex(1);
}

// Can be called again after a language change, but it resets every text it touches: the nickname
// and the friend search are cleared and the friend count returns to "(0)". A caller that repeats
// it has to fill in the live data again. The page is passed in because it is needed for the window
// title.
void LessonWidgetUi::retranslateUi(QWidget *page)
{
    // The Chinese source text is itself the lookup key, together with the context name. With no
    // matching translation Qt returns the source text, so editing a string here also disconnects
    // its existing translations.
    const auto tr = [](const char *text) { return QCoreApplication::translate("LessonWidgetUi", text); };
    page->setWindowTitle(tr("LessonWidgetUi"));
    label_logo->setText(QString());
    label_2->setText(QString());
    label_personalIcon->setText(QString());
    lb_nick->setText(QString());
    pb_mainPage->setText(QString());
    label_code->setText(QString());
    pb_setting->setText(QString());
    pb_min->setText(QString());
    pb_max->setText(QString());
    pb_mainClose->setText(QString());
    pb_student->setText(tr("我的课程表"));
    btnPublicCourse->setText(tr("免费公开课"));
    pb_refresh->setText(QString());
    leSearch->setPlaceholderText(tr("输入课程名"));
    lbSearch->setText(QString());
    btnSearchPub->setText(tr("搜索公开课"));
    btnReset->setToolTip(tr("重置搜索条件和内容"));
    btnReset->setText(tr("重置"));
    label_noneCourse->setText(QString());
    label_10->setText(tr("您还未添加课程！"));
    pb_gotoCousrse->setText(tr("前往课程"));
    label_classError->setText(QString());
    label_26->setText(tr("数据异常,请重试刷新~"));
    pb_startRefresh->setText(tr("立即刷新"));
    lb_CourseMovie->setText(QString());
    pb_return->setText(QString());
    pb_refreshChapter->setText(QString());
    labVip->setText(QString());
    labPub->setText(QString());
    labLive->setText(QString());
    label_movie->setText(QString());
    // Filler for the detail header, not course data. A repeated call writes it over whatever these
    // labels show at that moment.
    DetailCourseName->setText(tr("TextLabelj"));
    DetailCourseStage->setText(tr("TextLabel"));
    DetailCourseTime->setText(tr("TextLabel"));
    DetailMainTeacher->setText(tr("TextLabel"));
    DetailEnterClass->setText(tr("进入教室"));
    label->setText(tr("章节信息"));
    detailCourseState->setText(tr("TextLabel"));
    label_chapterError->setText(QString());
    label_ChapterErrprText->setText(tr("数据异常,请重试刷新~"));
    pb_refreshChapter_2->setText(tr("立即刷新"));
    lb_ChapterMovie->setText(QString());
    le_content->setText(QString());
    le_content->setPlaceholderText(tr("搜索"));
    pb_close->setText(QString());
    pb_search->setText(QString());
    label_friendText->setText(tr("我的好友"));
    lb_friendNum->setText(tr("(0)"));
    label_nullFriend->setText(QString());
    label_40->setText(tr("暂无任何好友"));
    label_friendError->setText(QString());
    label_42->setText(tr("数据异常,请尝试刷新"));
    pb_refreshFriend->setText(tr("立即刷新"));
    lb_FriendMovie->setText(QString());
    label_43->setText(tr("努力加载中"));
    lb_search->setText(tr("TextLabel"));
    // Looked up by pointer, so the order of the tabs can change without touching this. The title
    // is left empty, which makes the tooltip the only text set here that names the tab.
    tabWidget->setTabText(tabWidget->indexOf(tab_friend), QString());
    tabWidget->setTabToolTip(tabWidget->indexOf(tab_friend), tr("好友"));
    label_nullHisChat->setText(QString());
    label_45->setText(tr("暂无任何会话"));
    label_hisDataError->setText(QString());
    label_47->setText(tr("数据异常,请尝试刷新"));
    pb_refreshSession->setText(tr("立即刷新"));
    lb_SessionMovie->setText(QString());
    label_48->setText(tr("努力加载中"));
    tabWidget->setTabText(tabWidget->indexOf(tab_hisChat), QString());
    tabWidget->setTabToolTip(tabWidget->indexOf(tab_hisChat), tr("会话列表"));
}

} // namespace Ui
