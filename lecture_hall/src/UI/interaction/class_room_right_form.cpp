/*
 * Builds the widget tree of the interaction side in code: an on-microphone panel on top and below
 * it a tab widget with a chat tab and a member tab. The helpers in the unnamed namespace make
 * fonts, spacers and tool buttons; setupUi uses them while it works from the outer layouts inwards
 * and stores the widgets in the struct's pointers. Qt's parent chain owns what is built, so the
 * pointers hold as long as the side lives. Sizes that go through byScreenScale follow the screen's
 * scale, the plain numbers do not.
 */
#include "class_room_right_form.h"

#include <widget_kit/base_line_edit.h>
#include <widget_kit/my_text_edit.h>
#include <widget_kit/screen_sized.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A size of 0 or less keeps the point size of the application's font, which a default QFont starts
// from; yaHei(10) sets 10 pt, yaHei() changes the family alone.
QFont yaHei(int pointSize = 0)
{
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

// Takes the spare width of a row: one before and one after a widget centre it, a single one pushes
// what follows to the right edge. The 40 px are a hint and may shrink to nothing, but the height
// of 20 px is a minimum, so a row holding this spacer is at least 20 px high. The layout it is
// added to owns it.
QSpacerItem *hStretch()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Neither grows nor shrinks, so `height` counts in full towards the minimum height of the page;
// vAtMost is the choice where the gap may give way.
QSpacerItem *vFixed(int height)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// A gap of `height` where there is room for it, less in a short page, so
// that the rows above it keep their place.
QSpacerItem *vAtMost(int height)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Maximum);
}

// The same in a row: a gap of exactly `width`, used to set the parts of the search field apart.
QSpacerItem *hFixed(int width)
{
    return new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

// The chat tools' side at 100 %; their pictures fill the whole button.
constexpr int kChatToolSide = 20;

// `Button` cannot be deduced from the arguments, so the caller names it:
// rowButton<QPushButton>(...). The name is read as Latin-1 and must match what the style sheet
// selects. The button comes back as a child of `parent` but in no layout yet; the caller has to
// add it to its row.
template<typename Button>
Button *rowButton(QWidget *parent, const char *name, const QString &tip)
{
    auto *button = new Button(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(byScreenScale(kChatToolSide), byScreenScale(kChatToolSide));
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Meant to run once, on a `side` without a layout: the QVBoxLayout installs itself there, and Qt
// does not accept a second one. The order of the addWidget and addTab calls fixes the page and tab
// numbers that later code uses, so a new page or tab belongs at the end or the numbers have to
// follow.
void ClassRoomRightForm::setupUi(QWidget *side)
{
    side->setObjectName(QStringLiteral("ClassRoomRight"));
    // A starting size only; the layout of the parent may change it, while the minimum width of 235
    // below stays in force.
    side->resize(235, 686);
    side->setMinimumWidth(235);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setSpacing(0);
    sideLayout->setContentsMargins(0, 0, 0, 0);

    // The on-microphone panel.
    widget_onWheat = new QWidget(side);
    widget_onWheat->setObjectName(QStringLiteral("widget_onWheat"));
    widget_onWheat->setMinimumSize(235, byScreenScale(100));
    // Minimum and maximum height are equal, so the height is fixed and only the width may vary,
    // from 235 to 500. ClassRoomRightUI::slot_swithOnWheatList replaces the height when the panel
    // is folded.
    widget_onWheat->setMaximumSize(500, byScreenScale(100));
    auto *wheatLayout = new QVBoxLayout(widget_onWheat);
    wheatLayout->setSpacing(0);
    wheatLayout->setContentsMargins(0, 0, 0, 0);
    auto *wheatColumn = new QVBoxLayout();
    wheatColumn->setContentsMargins(23, 5, 0, 0);
    wheatColumn->setSpacing(4);
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(2);
    label_wheat = new QLabel(widget_onWheat);
    label_wheat->setObjectName(QStringLiteral("label_wheat"));
    label_wheat->setMinimumSize(13, 16);
    label_wheat->setMaximumHeight(byScreenScale(16));
    titleRow->addWidget(label_wheat);
    label_text = new QLabel(widget_onWheat);
    label_text->setObjectName(QStringLiteral("label_text"));
    label_text->setMinimumHeight(10);
    label_text->setMaximumHeight(byScreenScale(15));
    label_text->setFont(yaHei());
    titleRow->addWidget(label_text);
    titleRow->addItem(hStretch());
    wheatColumn->addLayout(titleRow);
    WheatListWidget = new QListWidget(widget_onWheat);
    WheatListWidget->setObjectName(QStringLiteral("WheatListWidget"));
    // At a scale of 100 % the column needs 5 px margin, 20 for the title row (its spacer's
    // minimum), 4 spacing and these 52, together 81; with the 15 of the check box that makes 96 of
    // the panel's 100. A higher list needs a higher panel.
    WheatListWidget->setFixedHeight(byScreenScale(52));
    WheatListWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WheatListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The entries stand side by side in one row. setViewMode below adapts just those properties
    // that were not set by hand, so this flow survives it.
    WheatListWidget->setFlow(QListView::LeftToRight);
    WheatListWidget->setViewMode(QListView::ListMode);
    wheatColumn->addWidget(WheatListWidget);
    wheatLayout->addLayout(wheatColumn);
    checkBox_status = new QCheckBox(widget_onWheat);
    checkBox_status->setObjectName(QStringLiteral("checkBox_status"));
    checkBox_status->setMinimumSize(240, 15);
    checkBox_status->setMaximumHeight(15);
    checkBox_status->setCursor(Qt::PointingHandCursor);
    wheatLayout->addWidget(checkBox_status);
    // The factors 100 here and 515 for the tabs would share the height, but the panel's height is
    // pinned, so the tabs take the rest: of 686 px at 100 %, 586 are left for them, and the full
    // height once the panel is hidden.
    sideLayout->addWidget(widget_onWheat, 100);

    tabWidget = new QTabWidget(side);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setMinimumWidth(235);
    tabWidget->setFont(yaHei(10));
    tabWidget->setFocusPolicy(Qt::ClickFocus);

    // The chat tab.
    tab_chat = new QWidget();
    // Made without a parent: addTab below takes the page over, as addWidget does for the pages of
    // the chat stack.
    tab_chat->setObjectName(QStringLiteral("tab_chat"));
    tab_chat->setMinimumWidth(240);
    auto *chatLayout = new QVBoxLayout(tab_chat);
    chatLayout->setSpacing(0);
    chatLayout->setContentsMargins(0, 0, 0, 0);
    widget_2 = new QWidget(tab_chat);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    auto *chatAreaLayout = new QGridLayout(widget_2);
    chatAreaLayout->setSpacing(0);
    chatAreaLayout->setContentsMargins(0, 0, 0, 0);
    stackedWidget_chatRoom = new QStackedWidget(widget_2);
    // The order in which the pages are added gives their index: 0 the chat, 1 the error page, 2
    // the loading page. ClassRoomRightUI::setChatRoomPage selects them by these numbers.
    stackedWidget_chatRoom->setObjectName(QStringLiteral("stackedWidget_chatRoom"));

    page_chat = new QWidget();
    page_chat->setObjectName(QStringLiteral("page_chat"));
    auto *pageChatLayout = new QGridLayout(page_chat);
    pageChatLayout->setSpacing(0);
    pageChatLayout->setContentsMargins(0, 0, 0, 0);
    listWidget_chat = new QListWidget(page_chat);
    listWidget_chat->setObjectName(QStringLiteral("listWidget_chat"));
    listWidget_chat->setMaximumWidth(500);
    listWidget_chat->setFocusPolicy(Qt::StrongFocus);
    listWidget_chat->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listWidget_chat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has the rows laid out again whenever the view is resized, instead of keeping the places they
    // got at the first width.
    listWidget_chat->setResizeMode(QListView::Adjust);
    pageChatLayout->addWidget(listWidget_chat, 0, 0);
    stackedWidget_chatRoom->addWidget(page_chat);

    page_error = new QWidget();
    page_error->setObjectName(QStringLiteral("page_error"));
    auto *errorLayout = new QVBoxLayout(page_error);
    // The text starts below the open announcement, which grows with the
    // screen's scale.
    errorLayout->addItem(vFixed(byScreenScale(135)));
    auto *errorTextRow = new QHBoxLayout();
    errorTextRow->addItem(hStretch());
    label_chatRoomError = new QLabel(page_error);
    label_chatRoomError->setObjectName(QStringLiteral("label_chatRoomError"));
    label_chatRoomError->setFont(yaHei(10));
    label_chatRoomError->setAlignment(Qt::AlignCenter);
    errorTextRow->addWidget(label_chatRoomError);
    errorTextRow->addItem(hStretch());
    errorLayout->addLayout(errorTextRow);
    auto *errorButtonRow = new QHBoxLayout();
    errorButtonRow->addItem(hStretch());
    toolButton_chatRoomReLogin = new QToolButton(page_error);
    toolButton_chatRoomReLogin->setObjectName(QStringLiteral("toolButton_chatRoomReLogin"));
    toolButton_chatRoomReLogin->setFixedSize(132, 34);
    toolButton_chatRoomReLogin->setCursor(Qt::PointingHandCursor);
    errorButtonRow->addWidget(toolButton_chatRoomReLogin);
    errorButtonRow->addItem(hStretch());
    errorLayout->addLayout(errorButtonRow);
    // Together with the stretch after it this keeps the text and the button at their distance from
    // the top: a short page squeezes this gap to nothing first, a tall one lets the stretch take
    // the surplus.
    errorLayout->addItem(vAtMost(135));
    errorLayout->addStretch();
    stackedWidget_chatRoom->addWidget(page_error);

    page_loading = new QWidget();
    page_loading->setObjectName(QStringLiteral("page_loading"));
    auto *loadingLayout = new QVBoxLayout(page_loading);
    loadingLayout->addItem(vFixed(byScreenScale(131))); // below the announcement too
    auto *animationRow = new QHBoxLayout();
    animationRow->addItem(hStretch());
    label_chatLoading = new QLabel(page_loading);
    label_chatLoading->setObjectName(QStringLiteral("label_chatLoading"));
    // Fixed, so the row has its height before ClassRoomRightUI::initUI gives the label its
    // animation.
    label_chatLoading->setFixedSize(42, 42);
    animationRow->addWidget(label_chatLoading);
    animationRow->addItem(hStretch());
    loadingLayout->addLayout(animationRow);
    auto *loadingTextRow = new QHBoxLayout();
    loadingTextRow->addItem(hStretch());
    label_8 = new QLabel(page_loading);
    label_8->setObjectName(QStringLiteral("label_8"));
    label_8->setFont(yaHei(10));
    label_8->setAlignment(Qt::AlignCenter);
    loadingTextRow->addWidget(label_8);
    loadingTextRow->addItem(hStretch());
    loadingLayout->addLayout(loadingTextRow);
    loadingLayout->addItem(vAtMost(131));
    loadingLayout->addStretch();
    stackedWidget_chatRoom->addWidget(page_loading);
    chatAreaLayout->addWidget(stackedWidget_chatRoom, 0, 0);
    // Chat area and input share the height 361 : 114 as far as their minimums allow. Of 475 px the
    // input would get 114, but its minimum of 134 wins and the chat keeps 341; from about 559 px
    // on the factors decide.
    chatLayout->addWidget(widget_2, 361);

    // The input area: the button row above the editor and the send button.
    widget_chat = new QWidget(tab_chat);
    widget_chat->setObjectName(QStringLiteral("widget_chat"));
    // 134 is what the content needs at 100 %: 40 for the button row and 94 for the editor, which
    // are its 74 plus margins of 10 above and below.
    widget_chat->setMinimumSize(114, 134);
    widget_chat->setMaximumWidth(500);
    auto *inputLayout = new QVBoxLayout(widget_chat);
    inputLayout->setSpacing(0);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    widget_chatButtonGroup = new QWidget(widget_chat);
    widget_chatButtonGroup->setObjectName(QStringLiteral("widget_chatButtonGroup"));
    widget_chatButtonGroup->setMinimumSize(235, byScreenScale(40));
    widget_chatButtonGroup->setMaximumSize(600, byScreenScale(40));
    auto *buttonRow = new QHBoxLayout(widget_chatButtonGroup);
    buttonRow->setSpacing(byScreenScale(6));
    buttonRow->setContentsMargins(byScreenScale(10), 0, byScreenScale(10), 0);
    checkBox_face = rowButton<QCheckBox>(widget_chatButtonGroup, "checkBox_face", QStringLiteral("表情"));
    // A click still emits clicked, but no check mark is kept, so the face picture does not change
    // its state when the picker opens.
    checkBox_face->setCheckable(false);
    // The skin gives the face picture; its indicator is the whole button.
    checkBox_face->setStyleSheet(
        QStringLiteral("QCheckBox::indicator{width:%1px;height:%1px;}").arg(byScreenScale(kChatToolSide)));
    pushButton_cut = rowButton<QPushButton>(widget_chatButtonGroup, "pushButton_cut", QStringLiteral("截图"));
    pushButton_img = rowButton<QPushButton>(widget_chatButtonGroup, "pushButton_img", QStringLiteral("图片"));
    pushButton_response = rowButton<QPushButton>(widget_chatButtonGroup, "pushButton_response", QStringLiteral("+1"));
    pushButton_raiseHand =
        rowButton<QPushButton>(widget_chatButtonGroup, "pushButton_raiseHand", QStringLiteral("举手"));
    pushButton_flower = rowButton<QPushButton>(widget_chatButtonGroup, "pushButton_flower", QStringLiteral("送花"));
    pushButton_clear = rowButton<QPushButton>(widget_chatButtonGroup, "pushButton_clear", QStringLiteral("清屏"));
    // The list order is the order on the screen. The casts give the braces one common type;
    // without them the loop would not compile for a mix of QCheckBox and QPushButton pointers.
    for (QWidget *button : {static_cast<QWidget *>(checkBox_face), static_cast<QWidget *>(pushButton_cut),
                            static_cast<QWidget *>(pushButton_img), static_cast<QWidget *>(pushButton_response),
                            static_cast<QWidget *>(pushButton_raiseHand), static_cast<QWidget *>(pushButton_flower)})
        buttonRow->addWidget(button);
    // Sets the clear button apart at the right edge, away from the tools that add something to the
    // chat.
    buttonRow->addItem(hStretch());
    buttonRow->addWidget(pushButton_clear);
    inputLayout->addWidget(widget_chatButtonGroup);

    widget_textContent = new QWidget(widget_chat);
    widget_textContent->setObjectName(QStringLiteral("widget_textContent"));
    widget_textContent->setMinimumWidth(240);
    widget_textContent->setMaximumWidth(600);
    auto *textRow = new QHBoxLayout(widget_textContent);
    textRow->setSpacing(0);
    textRow->setContentsMargins(10, 10, 10, 10);
    widget_textEdit = new QWidget(widget_textContent);
    widget_textEdit->setObjectName(QStringLiteral("widget_textEdit"));
    widget_textEdit->setMinimumSize(160, 74);
    // The editor inside gets the same limits, so frame and editor stop growing at the same size.
    widget_textEdit->setMaximumSize(400, 200);
    auto *editLayout = new QGridLayout(widget_textEdit);
    editLayout->setSpacing(0);
    editLayout->setContentsMargins(0, 0, 0, 0);
    textEdit = new MyTextEdit(widget_textEdit);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setMinimumHeight(74);
    textEdit->setMaximumSize(400, 200);
    textEdit->setFont(yaHei(10));
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit->setReadOnly(false);
    // Has to come after setReadOnly, which sets the interaction flags itself and would drop the
    // access to links again.
    textEdit->setTextInteractionFlags(Qt::TextEditorInteraction | Qt::LinksAccessibleByMouse);
    editLayout->addWidget(textEdit, 0, 0);
    // 172 and 48 are the design widths: a content 240 px wide leaves 220 between its margins,
    // which the two factors fill exactly. In a wider side both grow in this proportion up to their
    // maximums of 400 and 150.
    textRow->addWidget(widget_textEdit, 172);
    pushButton_send = new QPushButton(widget_textContent);
    pushButton_send->setObjectName(QStringLiteral("pushButton_send"));
    pushButton_send->setMinimumWidth(48);
    pushButton_send->setMaximumSize(150, 200);
    // A push button keeps its height by default; expanding lets this one grow as high as the
    // editor beside it.
    pushButton_send->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    pushButton_send->setFont(yaHei(10));
    pushButton_send->setCursor(Qt::PointingHandCursor);
    textRow->addWidget(pushButton_send, 48);
    inputLayout->addWidget(widget_textContent);
    chatLayout->addWidget(widget_chat, 114);
    // Becomes tab 0. The texts are set by index further down, so the tabs have to exist before
    // that and keep this order.
    tabWidget->addTab(tab_chat, QString());

    // The member tab.
    tab_member = new QWidget();
    tab_member->setObjectName(QStringLiteral("tab_member"));
    auto *memberLayout = new QGridLayout(tab_member);
    memberLayout->setSpacing(0);
    // ClassRoomRightUI::fitMemberListToTab reads these margins when it works out the room left for
    // the list, so they can be changed here alone.
    memberLayout->setContentsMargins(1, 0, 0, 1);
    widget_search = new QWidget(tab_member);
    widget_search->setObjectName(QStringLiteral("widget_search"));
    // 52 are the 32 px of the search field and the margins of 10 above and below it.
    widget_search->setMinimumHeight(52);
    auto *searchLayout = new QGridLayout(widget_search);
    searchLayout->setContentsMargins(13, 10, 13, 10);
    searchLayout->setHorizontalSpacing(5);
    widget_searchContent = new QWidget(widget_search);
    widget_searchContent->setObjectName(QStringLiteral("widget_searchContent"));
    widget_searchContent->setMinimumHeight(32);
    auto *searchRow = new QHBoxLayout(widget_searchContent);
    searchRow->setSpacing(0);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addItem(hFixed(11));
    label_search = new QLabel(widget_searchContent);
    label_search->setObjectName(QStringLiteral("label_search"));
    label_search->setFixedSize(14, 14);
    searchRow->addWidget(label_search);
    lineEdit_search = new BaseLineEdit(widget_searchContent);
    lineEdit_search->setObjectName(QStringLiteral("lineEdit_search"));
    lineEdit_search->setMinimumWidth(150);
    lineEdit_search->setMaximumHeight(50);
    lineEdit_search->setFont(yaHei(10));
    // Takes the cursor on a click but not by the Tab key, so tabbing out of another field does not
    // land in the search.
    lineEdit_search->setFocusPolicy(Qt::ClickFocus);
    searchRow->addWidget(lineEdit_search);
    searchRow->addItem(hFixed(11));
    pushButton_searchClear = new QPushButton(widget_searchContent);
    pushButton_searchClear->setObjectName(QStringLiteral("pushButton_searchClear"));
    pushButton_searchClear->setFixedSize(14, 14);
    pushButton_searchClear->setCursor(Qt::PointingHandCursor);
    searchRow->addWidget(pushButton_searchClear);
    searchRow->addItem(hFixed(11));
    searchLayout->addWidget(widget_searchContent, 0, 0);
    pushButton_reflash = new QPushButton(widget_search);
    pushButton_reflash->setObjectName(QStringLiteral("pushButton_reflash"));
    pushButton_reflash->setMinimumSize(45, 14);
    pushButton_reflash->setMaximumHeight(32);
    pushButton_reflash->setCursor(Qt::PointingHandCursor);
    searchLayout->addWidget(pushButton_reflash, 0, 1);
    memberLayout->addWidget(widget_search, 0, 0);
    widget = new QWidget(tab_member);
    widget->setObjectName(QStringLiteral("widget"));
    // This 387 and the list's 330 below are the design heights. ClassRoomRightUI::initUI reads
    // them back as upper bounds before it lowers the minimums in a short tab; a change here
    // therefore carries over by itself.
    widget->setMinimumHeight(387);
    auto *listLayout = new QGridLayout(widget);
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listView_member = new QListView(widget);
    listView_member->setObjectName(QStringLiteral("listView_member"));
    listView_member->setMinimumSize(52, 330);
    listView_member->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listLayout->addWidget(listView_member, 0, 0);
    memberLayout->addWidget(widget, 1, 0);
    tabWidget->addTab(tab_member, QString());
    sideLayout->addWidget(tabWidget, 515);

    // Texts.
    label_text->setText(QStringLiteral("举手列表"));
    label_chatRoomError->setText(QStringLiteral("您已掉出聊天室，请尝试刷新界面"));
    toolButton_chatRoomReLogin->setText(QStringLiteral("立即重连"));
    label_8->setText(QStringLiteral("拼命重连中，请稍后..."));
    pushButton_send->setText(QStringLiteral("发送"));
    pushButton_reflash->setText(QStringLiteral("刷新"));
    pushButton_reflash->setToolTip(QStringLiteral("刷新成员列表"));
    // By index, 0 for the chat and 1 for the members. ClassRoomRightUI::setOnLineNumber later
    // replaces the second text with one that carries the count.
    tabWidget->setTabText(0, QStringLiteral("互动聊天"));
    tabWidget->setTabText(1, QStringLiteral("在线"));

    // The state the form leaves; ClassRoomRightUI::initUI turns to the chat tab afterwards.
    tabWidget->setCurrentIndex(1);
    stackedWidget_chatRoom->setCurrentIndex(0);
}
