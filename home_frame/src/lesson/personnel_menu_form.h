#pragma once

#include <QWidget>

class QButtonGroup;
class QToolButton;
class QVBoxLayout;

// The pop-up menu of a friend or session row: view profile, chat, delete and
// (for friends) change the remark. It only reports the chosen entry's id:
// 0 delete, 1 chat, 2 profile, 3 remark.
class PersonnelMenuForm : public QWidget
{
    Q_OBJECT
public:
    explicit PersonnelMenuForm(QWidget *parent = nullptr);

    // A session's menu: the delete entry reads "删除会话".
    void setSessionMode();
    void hideRemarkEntry();

    QToolButton *toolButton_check = nullptr;
    QToolButton *toolButton_chat = nullptr;
    QToolButton *toolButton_friend = nullptr;
    QToolButton *toolButton_remark = nullptr;
    QWidget *widget = nullptr;

signals:
    void signal_buttonClicked(int i);

private:
    void setupUi();
    void retranslateUi();

    QButtonGroup *m_pGroup = nullptr;
};
