#pragma once

#include "lecture_hall/yb_class_room_help.h"

#include <widget_kit/my_dialog.h>

#include <QLabel>
#include <QWidget>

class BaseRoundLabel;
class QPushButton;
class QTimer;

// The teacher's invitation to go on the microphone, with a countdown: the
// student accepts or refuses; when the count runs out the invitation counts
// as refused. The window only reports the answer.
class ActiveOnWheat : public myDialog
{
    Q_OBJECT
public:
    explicit ActiveOnWheat(QWidget *parent = nullptr);
    ~ActiveOnWheat() override;

    // Shows `seconds` and counts down once per tick (a second unless a test
    // set another interval).
    void startCountDown(int seconds);
    // Stops the count without answering: the caller answers for the window.
    void stopCountDown();
    void setTickInterval(int milliseconds) { m_tickInterval = milliseconds; }
    int secondsLeft() const { return m_secondsLeft; }
    bool isCounting() const;

signals:
    void signal_agreeOnWheatInvite();
    void signal_refuseOnWheatInvite();

public slots:
    void slot_agreeOnWheatInvite();
    void slot_refuseOnWheatInvite();
    void slot_timeOut();

private:
    void setupUi();

    QTimer *m_pTimer = nullptr;
    int m_secondsLeft = 0;
    int m_tickInterval = 1000;
    QWidget *widget_title = nullptr;
    QPushButton *pushButton_close = nullptr;
    QLabel *label = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_timer = nullptr;
    QLabel *label_timer_2 = nullptr;
    QPushButton *pushButton_ok = nullptr;
    QPushButton *pushButton_cancel = nullptr;
};

// The hover card of a queue entry: avatar, nickname, a status icon and text on
// a speech bubble coloured by the status.
class WheatWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WheatWidget(QWidget *parent = nullptr);
    ~WheatWidget() override;

    void setWheatInfo(QString nick, QString headIcon, int status);

private:
    void setupUi();
    void showPlaceholderAvatar();

    QWidget *widget = nullptr;
    BaseRoundLabel *label_icon = nullptr;
    QLabel *label_nick = nullptr;
    QLabel *label_status = nullptr;
    QLabel *label_text = nullptr;
};

// One entry of the raise-hand and on-microphone queue: a circle coloured by
// the entry's status with the first character of the nickname. Hovering shows
// the card above it; a right-button release asks for the queue's menu.
class WheatLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WheatLabel(QWidget *parent = nullptr);
    ~WheatLabel() override;

    void setWheatData(YBClassRoomHelp::WheatListStruct data);
    WheatWidget *card() const { return m_pWheatWidget; }
    YBClassRoomHelp::WheatListStruct entry() const { return m_data; }

    // The style sheet of the circle for a status ("" when the status has none).
    static QString circleStyle(int status);

signals:
    void signal_OnRightbutton(YBClassRoomHelp::WheatListStruct &data);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    WheatWidget *m_pWheatWidget;
    YBClassRoomHelp::WheatListStruct m_data;
};
