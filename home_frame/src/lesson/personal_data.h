/*
 * Declares a widget that holds one personal data record and exposes its child widgets as public
 * pointers, so outside code can reach them directly. Requests leave through the refresh,
 * cancellation and changed-person signals, and whoever connects to these decides what follows.
 */
#pragma once

#include <home_frame/home_records.h>

#include <QWidget>

// Forward declarations are enough here because the members are pointers; code that calls into one
// of them has to include that class's own header.
class BaseRoundLabel;
class QFrame;
class QLabel;
class QPushButton;

// The popup under the student's avatar: own avatar, nickname, account,
// phone, e-mail and QQ, with refresh, edit and log-off buttons that only
// emit signals.
class PersonalData : public QWidget
{
    Q_OBJECT
public:
    explicit PersonalData(QWidget *parent = nullptr);

    void setPersonalData(const LessonWigetHelper::PersonalDataStruct &data);
    // Returns a reference into this widget, not a copy: it must not outlive the popup, and a
    // caller that needs the old values across a change has to copy them first.
    const LessonWigetHelper::PersonalDataStruct &personalData() const { return m_data; }

    QLabel *label = nullptr;
    QWidget *widget = nullptr;
    BaseRoundLabel *labelHead = nullptr;
    QLabel *labelNick = nullptr;
    QPushButton *pushButtonModify = nullptr;
    QFrame *line = nullptr;
    QLabel *labelError = nullptr;
    QLabel *label_account = nullptr;
    QLabel *labelAccount = nullptr;
    QLabel *labelPhoneText = nullptr;
    QLabel *labelPhone = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *labelMailbox = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *labelQQ = nullptr;
    QPushButton *pushButtonEdit = nullptr;
    QPushButton *pushButtonCancellation = nullptr;

signals:
    void signal_PersonalData_RefreshNick();
    void signal_PersonalData_Cancellation();
    void signal_PersonalData_ChangedPerson();

public slots:
    void slot_PersonalData_EditPersonalData();
    void slot_PersonalData_Cancellation();
    void slot_PersonalData_RefreshNick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();
    void retranslateUi();

    LessonWigetHelper::PersonalDataStruct m_data;
};
