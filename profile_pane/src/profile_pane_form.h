/*
 * Groups the widget pointers of two windows into plain classes, so that window code can reach a
 * label or button by field instead of searching for it. setupUi() takes the window to fill, and
 * the pointers are null until they are assigned, so it has to run before a field is dereferenced.
 * Neither class has a destructor that deletes widgets: destroying one of these objects frees no
 * widget.
 */
#pragma once

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

// A pointer field needs only the name of the type; a source file that calls into the label has to
// include its full header.
class BaseCRoundLabel;
class QDialog;

namespace Ui {

// The profile window's widgets: the avatar and big name, five caption and
// value rows, the remark row (display and edit pages) and the edit button.
class profile_pane
{
public:
    QGridLayout *gridLayout_2 = nullptr;
    QWidget *widget_total = nullptr;
    QGridLayout *gridLayout = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    BaseCRoundLabel *label_Head = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *pushButton_Quit = nullptr;
    QLabel *label_Nick = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *label_AccountOrNick = nullptr;
    QLabel *label_DisplayAccountOrNick = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *label_UID = nullptr;
    QLabel *label_DisplayUID = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QLabel *label_Phone = nullptr;
    QLabel *label_DisplayPhone = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QLabel *label_Mailbox = nullptr;
    QLabel *label_DisplayMailbox = nullptr;
    QHBoxLayout *horizontalLayout_7 = nullptr;
    QLabel *label_QQ = nullptr;
    QLabel *label_DisplayQQ = nullptr;
    // Page 0 shows the remark and page 1 edits it. The tests check the current index by these
    // numbers, so the order of the pages matters.
    QStackedWidget *stackedWidget_Modify = nullptr;
    QWidget *page_Display = nullptr;
    QHBoxLayout *horizontalLayout_9 = nullptr;
    QLabel *label_ModifyNickOrRemak = nullptr;
    QLabel *label_DisplayNickOrRemark = nullptr;
    QPushButton *pushButton_ModifyNickOrRemark = nullptr;
    QWidget *page_Modify = nullptr;
    QHBoxLayout *horizontalLayout_8 = nullptr;
    QLabel *label_ModifyText = nullptr;
    QLineEdit *lineEdit_ModifyNickOrRemark = nullptr;
    QPushButton *pushButton_CommitModify = nullptr;
    QHBoxLayout *horizontalLayout_10 = nullptr;
    QPushButton *pushButton_Modify = nullptr;

    void setupUi(QDialog *window);
};

// The error tooltip's widgets: a hint picture and the message.
class error_hint
{
public:
    QGridLayout *gridLayout_2 = nullptr;
    QWidget *widget_2 = nullptr;
    QGridLayout *gridLayout = nullptr;
    QWidget *widget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_hintImage = nullptr;
    QLabel *label_content = nullptr;

    void setupUi(QWidget *hint);
};

} // namespace Ui
