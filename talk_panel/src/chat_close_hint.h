/*
 * Declares a question box that reports the user's choice through signals and leaves the closing
 * itself to whoever connects to them.
 */
#pragma once

#include <widget_kit/my_dialog.h>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Asked before the conversation window closes several conversations: close
// all of them or only the one shown, and whether always to close all.
class ChatCloseHint : public myDialog
{
    Q_OBJECT
public:
    explicit ChatCloseHint(QWidget *parent);

signals:
    // The title bar's close button was pressed: neither choice was made.
    void signal_closeChatCloseHint();
    void signal_closeAll();
    void signal_closeCurrent();
    // status is true while the box for always closing all is ticked, so a receiver that stores
    // whether to show the question must invert it.
    void signal_isCloseChatinterfaceShow(bool status);

public slots:
    void slot_checkboxclose(bool status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();

    // Created in setupUi and deleted by their Qt parents.
    QGridLayout *gridLayout = nullptr;
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget_title = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QPushButton *pushButton_close = nullptr;
    QWidget *widget_content = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QWidget *widget_2 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QWidget *widget_bottom = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QCheckBox *checkBox = nullptr;
    QPushButton *pushButton_closeAll = nullptr;
    QPushButton *pushButton_closeCur = nullptr;
};
