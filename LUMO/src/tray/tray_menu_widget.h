#pragma once

// The tray icon's small menu: "打开主面板" and "退出". Each button hides the
// menu and reports its action.

#include "banned_time_item.h"

class QFrame;
class QPushButton;
class QVBoxLayout;

// The menu's actions.
enum en_trayAction { TRAY_ACTION_OPEN_MAIN_FORM = 0, TRAY_ACTION_EXIT = 1 };

class TrayMenuWidget : public BannedTimeItem
{
    Q_OBJECT

public:
    explicit TrayMenuWidget(QWidget *parent = nullptr);
    ~TrayMenuWidget() override;

signals:
    void signal_TrayMenuWidget_TrayAction(en_trayAction trayactive);

private slots:
    void on_pushButton_exit_clicked();
    void on_pushButton_openMainFrom_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupForm();
    QPushButton *addButton(const char *objectName, const QString &text, const QString &corners);

    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *pushButton_openMainFrom = nullptr;
    QFrame *line = nullptr;
    QPushButton *pushButton_exit = nullptr;
};
