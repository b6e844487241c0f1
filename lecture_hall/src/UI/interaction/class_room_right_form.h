#pragma once

class BaseLineEdit;
class MyTextEdit;
class QCheckBox;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QWidget;

// The widgets of the interaction side, built in code; the object names are
// the ones its style sheet selects.
struct ClassRoomRightForm
{
    QWidget *widget_onWheat = nullptr;
    QLabel *label_wheat = nullptr;
    QLabel *label_text = nullptr;
    QListWidget *WheatListWidget = nullptr;
    QCheckBox *checkBox_status = nullptr;

    QTabWidget *tabWidget = nullptr;
    QWidget *tab_chat = nullptr;
    QWidget *widget_2 = nullptr;
    QStackedWidget *stackedWidget_chatRoom = nullptr;
    QWidget *page_chat = nullptr;
    QListWidget *listWidget_chat = nullptr;
    QWidget *page_error = nullptr;
    QLabel *label_chatRoomError = nullptr;
    QToolButton *toolButton_chatRoomReLogin = nullptr;
    QWidget *page_loading = nullptr;
    QLabel *label_chatLoading = nullptr;
    QLabel *label_8 = nullptr;

    QWidget *widget_chat = nullptr;
    QWidget *widget_chatButtonGroup = nullptr;
    QCheckBox *checkBox_face = nullptr;
    QPushButton *pushButton_cut = nullptr;
    QPushButton *pushButton_img = nullptr;
    QPushButton *pushButton_response = nullptr;
    QPushButton *pushButton_raiseHand = nullptr;
    QPushButton *pushButton_flower = nullptr;
    QPushButton *pushButton_clear = nullptr;
    QWidget *widget_textContent = nullptr;
    QWidget *widget_textEdit = nullptr;
    MyTextEdit *textEdit = nullptr;
    QPushButton *pushButton_send = nullptr;

    QWidget *tab_member = nullptr;
    QWidget *widget_search = nullptr;
    QWidget *widget_searchContent = nullptr;
    QLabel *label_search = nullptr;
    BaseLineEdit *lineEdit_search = nullptr;
    QPushButton *pushButton_searchClear = nullptr;
    QPushButton *pushButton_reflash = nullptr;
    QWidget *widget = nullptr;
    QListView *listView_member = nullptr;

    // Builds the widgets on `side` and sets their texts. Ends with the member
    // tab current and the chat stack on its chat page.
    void setupUi(QWidget *side);
};
