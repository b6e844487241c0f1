#pragma once

#include <widget_kit/my_dialog.h>

class QLabel;
class QLineEdit;
class QPushButton;

// The dialog in which the student types a new remark for a friend.
class ModifyRemark : public myDialog
{
    Q_OBJECT
public:
    ModifyRemark(QString text, QWidget *parent);

    // The friend being edited; the field shows the remark, else the nickname.
    void setRemarkInfo(QString account, QString remark, QString nickname);

    QLabel *label_2 = nullptr;
    QPushButton *pb_close = nullptr;
    QLabel *label = nullptr;
    QLineEdit *lineEdit = nullptr;
    QPushButton *pb_ok = nullptr;
    QPushButton *pb_cancel = nullptr;

signals:
    void signal_sendRemark(QString account, QString remark);

public slots:
    void slot_sendRemark();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    // Keeps the button row off the line edit where the dialog is too low.
    void fitButtonRow();

    QString m_account;
    QString m_lastText;
};
