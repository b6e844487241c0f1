#pragma once

#include <profile_pane/profile_pane_export.h>
#include <profile_pane/profile_pane_help.h>

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <memory>
#include <string>

class ErrorHint;
class QNetworkAccessManager;
class QNetworkReply;
class QPixmap;
namespace Ui {
class profile_pane;
}

// The personal data of one user (the signed-in user, a friend or a stranger)
// in a small frameless window. A friend's remark can be changed: the window
// asks through a signal and is told the outcome. The avatar is downloaded and
// kept in "./icon".
class PROFILE_PANE_EXPORT ProfilePane : public QDialog
{
    Q_OBJECT
public:
    explicit ProfilePane(QWidget *parent = nullptr);
    ~ProfilePane() override;

    // Fills the window for info.type (0 self, 1 friend, 2 stranger); other
    // types change nothing.
    void setPersonalInfo(const ProfilePaneHelp::PerWindowInfo &info);
    void showProfilePaneUi();
    void modifyRemarkSuccess(const QString &uid, const QString &remark);
    void modifyNickSuccess(const QString &uid, const QString &nick);
    // Shows `text` in the error tooltip beside the QQ row.
    void modifyFail(QString text);

signals:
    void signal_ProfilePane_ModifyRemark(std::string uid, std::string &remark);
    void signal_ProfilePane_ModifySelfInfo();

private slots:
    void slot_Quit();
    void slot_ModifyNickOrRemark();
    void slot_CommitModify();
    void slot_ReplyPixmapLoad(QNetworkReply *reply);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initUI();
    void fitRemarkField();
    void connectInfo();
    void setButNoFocus();
    void errorHintUI();
    void showSelfWindowData(const ProfilePaneHelp::PerWindowInfo &info);
    void showFriendWindowData(const ProfilePaneHelp::PerWindowInfo &info);
    void showStrangeWindowData(const ProfilePaneHelp::PerWindowInfo &info);
    void disPlayNomalData(const ProfilePaneHelp::PerWindowInfo &info);
    void disPlayRemarkOrNick(bool isSelf, QString what);
    void setName(const QString &name);
    void showTypedTextPlainly();
    void loadIcon(QUrl url);
    QString cacheFolder() const;
    void showAvatar(const QPixmap &picture);

    std::unique_ptr<Ui::profile_pane> ui;
    ErrorHint *errorHint = nullptr;
    QNetworkAccessManager *networkManager = nullptr;
    QUrl headIconUrl;
    QString iconDir = QStringLiteral("./icon");
    bool isMove = false;
    QPoint movePoint;
};
