/*
 * Builds the widget trees of the profile window and of its error tooltip in code. Each setupUi()
 * creates the widgets, names them, nests them in layouts and leaves pointers to them in the form,
 * through which ProfilePane and ErrorHint later set texts, sizes and visibility. Qt's parent links
 * own the objects, so the form's pointers are mere handles. Sizes are the unscaled design's, and
 * stretch factors divide the spare room in the design's proportions.
 */
#include "profile_pane_form.h"

#include <widget_kit/base_round_label.h>
#include <widget_kit/screen_sized.h>

#include <QDialog>
#include <QSpacerItem>

namespace {

// A size of 0 keeps the default size of QFont and sets the family alone.
QFont yaHei(int pointSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

// With the Minimum policy the height of 20 is a lower bound, so a row holding such a spacer does
// not get flatter than that. An Expanding width, in contrast, may shrink to nothing.
QSpacerItem *hSpace(int width, QSizePolicy::Policy policy = QSizePolicy::Fixed)
{
    return new QSpacerItem(width, 20, policy, QSizePolicy::Minimum);
}

// Here the height is a preference that can shrink to 0 or grow, while the width is a lower bound.
QSpacerItem *vSpace(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// Returns the pointer it was given, with its own type, so that creating, naming and assigning fit
// in one expression. It serves widgets and layouts alike.
template<typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// One caption and value row: spacing 15, left margin 15, stretches 36 : 263.
QHBoxLayout *infoRow(QWidget *parent, const char *name, QLabel *&caption, const char *captionName, QLabel *&value,
                     const char *valueName)
{
    // The row has no parent yet: the caller must add it to a layout, which takes it over. The
    // labels belong to `parent` from the start, and their pointers go straight into the form's
    // members through the reference parameters.
    auto *row = named(new QHBoxLayout, name);
    row->setSpacing(15);
    row->setContentsMargins(15, 0, 0, 0);
    caption = named(new QLabel(parent), captionName);
    // An explicit minimum replaces the one a label derives from its text, so a narrow window may
    // squeeze the caption below its text's width.
    caption->setMinimumWidth(36);
    caption->setMaximumWidth(70);
    caption->setFont(yaHei(10));
    value = named(new QLabel(parent), valueName);
    value->setFont(yaHei(10));
    row->addWidget(caption, 36);
    row->addWidget(value, 263);
    return row;
}

} // namespace

namespace Ui {

// The order in which items are added matters: the setStretch() calls address them by index,
// spacers and nested layouts included.
void profile_pane::setupUi(QDialog *window)
{
    window->setObjectName(QStringLiteral("profile_pane"));
    // A starting size; ProfilePane::initUI() fits the window again afterwards.
    window->resize(442, 415);
    window->setWindowTitle(QStringLiteral("profile_pane"));

    gridLayout_2 = named(new QGridLayout(window), "gridLayout_2");
    gridLayout_2->setSpacing(6);
    gridLayout_2->setContentsMargins(10, 10, 10, 10);
    widget_total = named(new QWidget(window), "widget_total");
    gridLayout_2->addWidget(widget_total, 0, 0);
    gridLayout = named(new QGridLayout(widget_total), "gridLayout");
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout_3 = named(new QVBoxLayout, "verticalLayout_3");
    verticalLayout_3->setSpacing(6);
    gridLayout->addLayout(verticalLayout_3, 0, 0);

    // The avatar, the close button and the big name.
    widget = named(new QWidget(widget_total), "widget");
    verticalLayout_4 = named(new QVBoxLayout(widget), "verticalLayout_4");
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_2 = named(new QHBoxLayout, "horizontalLayout_2");
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_2->addItem(hSpace(40, QSizePolicy::Expanding));
    label_Head = named(new BaseCRoundLabel(widget), "label_Head");
    // These bounds hold until ProfilePane::initUI() fixes the avatar to a scaled square.
    label_Head->setMinimumSize(83, 83);
    label_Head->setMaximumSize(160, 160);
    horizontalLayout_2->addWidget(label_Head);
    horizontalLayout_2->addItem(hSpace(20, QSizePolicy::Expanding));
    verticalLayout = named(new QVBoxLayout, "verticalLayout");
    pushButton_Quit = named(new QPushButton(widget), "pushButton_Quit");
    pushButton_Quit->setMinimumSize(33, 33);
    pushButton_Quit->setMaximumSize(65, 65);
    pushButton_Quit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pushButton_Quit->setCursor(Qt::PointingHandCursor);
    verticalLayout->addWidget(pushButton_Quit, 33, Qt::AlignRight | Qt::AlignTop);
    verticalLayout->addItem(vSpace(20, 40));
    // Item 1 is the spacer below the button, so the two share the column's height 33 : 67.
    verticalLayout->setStretch(1, 67);
    horizontalLayout_2->addLayout(verticalLayout);
    // Items 0 and 2 are the expanding spacers around the avatar. Spare width goes to them 135 :
    // 80, the larger part to the left, where no button column stands.
    horizontalLayout_2->setStretch(0, 135);
    horizontalLayout_2->setStretch(2, 80);
    verticalLayout_4->addLayout(horizontalLayout_2);
    label_Nick = named(new QLabel(widget), "label_Nick");
    // Equal to kNameRowHeight in profile_pane.cpp. ProfilePane::setName() sets the height anew for
    // each name and makes it larger when the ink needs more.
    label_Nick->setFixedHeight(24);
    label_Nick->setFont(yaHei(12));
    label_Nick->setAlignment(Qt::AlignCenter);
    verticalLayout_4->addWidget(label_Nick);
    verticalLayout_3->addWidget(widget);
    verticalLayout_3->addItem(vSpace(20, 20));

    horizontalLayout_3 = infoRow(widget_total, "horizontalLayout_3", label_AccountOrNick, "label_AccountOrNick",
                                 label_DisplayAccountOrNick, "label_DisplayAccountOrNick");
    horizontalLayout_4 =
        infoRow(widget_total, "horizontalLayout_4", label_UID, "label_UID", label_DisplayUID, "label_DisplayUID");
    label_DisplayUID->setMaximumHeight(50);
    horizontalLayout_5 = infoRow(widget_total, "horizontalLayout_5", label_Phone, "label_Phone", label_DisplayPhone,
                                 "label_DisplayPhone");
    horizontalLayout_6 = infoRow(widget_total, "horizontalLayout_6", label_Mailbox, "label_Mailbox",
                                 label_DisplayMailbox, "label_DisplayMailbox");
    horizontalLayout_7 =
        infoRow(widget_total, "horizontalLayout_7", label_QQ, "label_QQ", label_DisplayQQ, "label_DisplayQQ");
    // Adding the rows to the column gives the layouts their parent and makes them its items 2 to
    // 6.
    for (QHBoxLayout *row :
         {horizontalLayout_3, horizontalLayout_4, horizontalLayout_5, horizontalLayout_6, horizontalLayout_7})
        verticalLayout_3->addLayout(row);

    // The remark: shown, or being edited.
    stackedWidget_Modify = named(new QStackedWidget(widget_total), "stackedWidget_Modify");
    // A stack is at least as wide as its widest page, shown or not. The minimum that
    // fitRemarkField() gives the edit field therefore widens the window even while page_Display is
    // in front.
    stackedWidget_Modify->setMinimumHeight(20);
    stackedWidget_Modify->setMaximumHeight(50);
    // Created without a parent; the stack adopts the page in addWidget() below.
    page_Display = named(new QWidget, "page_Display");
    horizontalLayout_9 = named(new QHBoxLayout(page_Display), "horizontalLayout_9");
    horizontalLayout_9->setSpacing(0);
    horizontalLayout_9->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_9->addItem(hSpace(15));
    label_ModifyNickOrRemak = named(new QLabel(page_Display), "label_ModifyNickOrRemak");
    label_ModifyNickOrRemak->setMinimumWidth(36);
    label_ModifyNickOrRemak->setMaximumWidth(70);
    label_ModifyNickOrRemak->setFont(yaHei(10));
    horizontalLayout_9->addWidget(label_ModifyNickOrRemak);
    horizontalLayout_9->addItem(hSpace(15));
    label_DisplayNickOrRemark = named(new QLabel(page_Display), "label_DisplayNickOrRemark");
    label_DisplayNickOrRemark->setFont(yaHei(10));
    // The only item here with a stretch: it takes the spare width and keeps the button at the
    // right end.
    horizontalLayout_9->addWidget(label_DisplayNickOrRemark, 1);
    horizontalLayout_9->addItem(hSpace(8));
    pushButton_ModifyNickOrRemark = named(new QPushButton(page_Display), "pushButton_ModifyNickOrRemark");
    pushButton_ModifyNickOrRemark->setMinimumWidth(67);
    pushButton_ModifyNickOrRemark->setMaximumWidth(100);
    pushButton_ModifyNickOrRemark->setFont(yaHei(0));
    pushButton_ModifyNickOrRemark->setCursor(Qt::PointingHandCursor);
    horizontalLayout_9->addWidget(pushButton_ModifyNickOrRemark);
    horizontalLayout_9->addItem(hSpace(13));
    stackedWidget_Modify->addWidget(page_Display);

    page_Modify = named(new QWidget, "page_Modify");
    horizontalLayout_8 = named(new QHBoxLayout(page_Modify), "horizontalLayout_8");
    horizontalLayout_8->setSpacing(0);
    horizontalLayout_8->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_8->addItem(hSpace(15));
    label_ModifyText = named(new QLabel(page_Modify), "label_ModifyText");
    label_ModifyText->setFont(yaHei(10));
    horizontalLayout_8->addWidget(label_ModifyText);
    horizontalLayout_8->addItem(hSpace(15));
    lineEdit_ModifyNickOrRemark = named(new QLineEdit(page_Modify), "lineEdit_ModifyNickOrRemark");
    lineEdit_ModifyNickOrRemark->setFont(yaHei(9));
    lineEdit_ModifyNickOrRemark->setMinimumHeight(20);
    lineEdit_ModifyNickOrRemark->setMaximumHeight(50);
    horizontalLayout_8->addWidget(lineEdit_ModifyNickOrRemark);
    horizontalLayout_8->addItem(hSpace(8));
    pushButton_CommitModify = named(new QPushButton(page_Modify), "pushButton_CommitModify");
    pushButton_CommitModify->setMinimumWidth(byTextScale(67));
    pushButton_CommitModify->setCursor(Qt::PointingHandCursor);
    horizontalLayout_8->addWidget(pushButton_CommitModify);
    horizontalLayout_8->addItem(hSpace(13));
    // One factor for each item in the order added: spacer, caption, spacer, field, spacer, button,
    // spacer. The spacers have fixed widths, so in effect the caption, field and button share the
    // room 36 : 186 : 67. Adding or removing an item means changing the array and the loop's count
    // together.
    const int stretches[] = {15, 36, 15, 186, 8, 67, 13};
    for (int i = 0; i < 7; ++i)
        horizontalLayout_8->setStretch(i, stretches[i]);
    stackedWidget_Modify->addWidget(page_Modify);
    stackedWidget_Modify->setCurrentIndex(0);
    verticalLayout_3->addWidget(stackedWidget_Modify);
    verticalLayout_3->addItem(vSpace(17, 13));

    horizontalLayout_10 = named(new QHBoxLayout, "horizontalLayout_10");
    horizontalLayout_10->setSpacing(0);
    // Equal expanding spacers on both sides keep the button centred.
    horizontalLayout_10->addItem(hSpace(40, QSizePolicy::Expanding));
    pushButton_Modify = named(new QPushButton(widget_total), "pushButton_Modify");
    pushButton_Modify->setMinimumSize(222, 30);
    pushButton_Modify->setCursor(Qt::PointingHandCursor);
    horizontalLayout_10->addWidget(pushButton_Modify);
    horizontalLayout_10->addItem(hSpace(40, QSizePolicy::Expanding));
    verticalLayout_3->addLayout(horizontalLayout_10);
    verticalLayout_3->addItem(vSpace(17, 13));

    // One factor for each of the column's 11 items: the head with avatar and name, a spacer, the
    // five information rows, the remark stack, a spacer, the button row and a last spacer. The
    // factors add up to 326, of which the head has 135. Minimum and maximum heights still take
    // precedence over these shares.
    const int rows[] = {135, 20, 19, 19, 19, 19, 19, 20, 13, 30, 13};
    for (int i = 0; i < 11; ++i)
        verticalLayout_3->setStretch(i, rows[i]);
}

void error_hint::setupUi(QWidget *hint)
{
    hint->setObjectName(QStringLiteral("error_hint"));
    hint->resize(180, 40);
    // The same 180 is the lower limit in ErrorHint::setText(), which sets a larger fixed width for
    // a longer message.
    hint->setFixedWidth(180);
    hint->setWindowTitle(QStringLiteral("error_hint"));
    gridLayout_2 = named(new QGridLayout(hint), "gridLayout_2");
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    widget_2 = named(new QWidget(hint), "widget_2");
    widget_2->resize(180, 40);
    gridLayout_2->addWidget(widget_2, 0, 0);
    gridLayout = named(new QGridLayout(widget_2), "gridLayout");
    gridLayout->setSpacing(0);
    // ErrorHint::setText() counts the left and right margins as 6 px in the width it needs, so a
    // change here must be made there too.
    gridLayout->setContentsMargins(3, 3, 3, 10);
    widget = named(new QWidget(widget_2), "widget");
    widget->resize(175, 23);
    gridLayout->addWidget(widget, 0, 0);
    horizontalLayout = named(new QHBoxLayout(widget), "horizontalLayout");
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    label_hintImage = named(new QLabel(widget), "label_hintImage");
    label_hintImage->setFixedSize(23, 23);
    horizontalLayout->addWidget(label_hintImage);
    label_content = named(new QLabel(widget), "label_content");
    // The least content takes 23 + 140 + 6 = 169 px, which fits into 180; at that width the label
    // gets the remaining 151.
    label_content->setMinimumSize(140, 23);
    horizontalLayout->addWidget(label_content);
}

} // namespace Ui
