#pragma once

#include <QWidget>

class QButtonGroup;
class QPushButton;
class QVBoxLayout;

// The small context menu of a member: a popup column of buttons. The owner
// hides what does not apply, fits the height, shows it at the mouse and gets
// the clicked button's id through signal_buttonClicked. The menu itself knows
// nothing about members.
class PersonnelOperatForm : public QWidget
{
    Q_OBJECT
public:
    enum MenuButtonId {
        ADD_FRIEND = 0,
        AT = 1,
        DETAIL = 2,
        MUTE = 3,
        PRIVATE_CHAT = 4,
        SPECIFY = 5,
        LINK = 6,
    };

    // The argument is not used: the menu is always a window of its own.
    explicit PersonnelOperatForm(QWidget *parent = nullptr);
    ~PersonnelOperatForm() override;

    void hideAddFriend();
    void hideAt();
    void hideDetail();
    void hideMute();
    void hidePrivateChat();
    void hideSpecify();
    void hideLink();
    void setSpecifyText(QString text);
    // Fixes the height to the visible buttons' heights plus 10.
    void adjustHeight();

    QPushButton *button(MenuButtonId id) const;

signals:
    void signal_buttonClicked(int i);

public slots:
    void slot_btnClicked(int id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();

    QVBoxLayout *verticalLayout_2 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *pushButton_At = nullptr;
    QPushButton *pushButton_Link = nullptr;
    QPushButton *pushButton_Detail = nullptr;
    QPushButton *pushButton_Addfriend = nullptr;
    QPushButton *pushButton_PrivateChat = nullptr;
    QPushButton *pushButton_Mute = nullptr;
    QPushButton *pushButton_Specify = nullptr;
    QButtonGroup *m_pButtonGroup = nullptr;
};
