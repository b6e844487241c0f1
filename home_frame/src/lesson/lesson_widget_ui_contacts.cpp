// The contact panel of the lesson page: friend search, friend count, the row
// menus of friends and sessions, and the unread badge.

#include "lesson_widget_ui.h"

#include "friend_list_model.h"
#include "lesson_widget_form.h"
#include "modify_remark.h"
#include "personnel_menu_form.h"

#include <widget_kit/base_line_edit.h>
#include <widget_kit/desk_top_relevant.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace LessonWigetHelper;

void LessonWidgetUi::setSearchMode(bool searching)
{
    if (searching) {
        ui->pb_search->hide();
        ui->pb_close->show();
        ui->searchWidget->setStyleSheet(QStringLiteral(
            "QWidget#searchWidget{border-radius: 4px;background-color: #ffffff;border: 1px solid #3073f4; }"));
        ui->widget_23->setStyleSheet(QStringLiteral("QWidget#widget_23{background-color: #ffffff;border:none;}"));
        ui->friendStackWidget->setCurrentIndex(1);
        return;
    }
    ui->le_content->clear();
    ui->pb_search->show();
    ui->pb_close->hide();
    ui->searchWidget->setStyleSheet(QStringLiteral(
        "QWidget#searchWidget{border-radius: 4px;background-color: #f6f6f6;border: 1px solid #e1e3e4; }"));
    ui->widget_23->setStyleSheet(QStringLiteral("QWidget#widget_23{background-color: #f6f6f6;border:none;}"));
    ui->le_content->setStyleSheet(
        QStringLiteral("QLineEdit#le_content{border:none;background:transparent;color:#a1a1a3;}"));
    ui->pb_search->setStyleSheet(QStringLiteral("QPushButton#pb_search{background:transparent;color:#a1a1a3;}"));
    ui->friendStackWidget->setCurrentIndex(0);
    ui->le_content->setPlaceholderText(tr("搜索"));
}

void LessonWidgetUi::slot_SearchFriend(QString text)
{
    setSearchMode(true);
    if (text.isEmpty()) {
        setSearchMode(false);
        return;
    }
    emit signal_LessonWidgetUi_SearchFriend(text);
}

void LessonWidgetUi::slot_CloseSearch()
{
    setSearchMode(false);
}

void LessonWidgetUi::setSearchResultCount(int count)
{
    ui->lb_search->setText(count < 1 ? tr("( \"无搜索结果\" )") : tr("搜索结果 (%1)").arg(count));
}

void LessonWidgetUi::setFriendCount(int count)
{
    m_pFriendTimer->stop();
    // Clearing the box reports an empty text, which leaves search mode too.
    setSearchMode(false);
    m_pFriendLoadingMovie->stop();
    ui->friendListStackedWidget->setCurrentIndex(count <= 0 ? 1 : 0);
    ui->lb_friendNum->setText(tr("(%1)").arg(count));
}

FriendStruct LessonWidgetUi::contactOf(const QModelIndex &index)
{
    FriendStruct contact;
    contact.accid = index.data(FriendRole::Accid).toString();
    contact.avatarUrl = index.data(FriendRole::AvatarUrl).toString();
    contact.nickname = index.data(FriendRole::Nickname).toString();
    contact.remark = index.data(FriendRole::Remark).toString();
    return contact;
}

void LessonWidgetUi::openContactMenu(QListView *view, const QModelIndex &index, bool sessionMenu)
{
    if (QGuiApplication::mouseButtons() != Qt::RightButton || !index.isValid())
        return;
    const QPoint at = QCursor::pos();
    if (sessionMenu) {
        m_sessionMenuInfo = contactOf(index);
    } else {
        m_bMenuFromFriendList = view == ui->listView_friend;
        (m_bMenuFromFriendList ? m_friendMenuInfo : m_searchMenuInfo) = contactOf(index);
    }
    // The previous menu may be the sender of the press that got us here only
    // in theory; deleting it later is safe either way.
    if (m_pMenuForm)
        m_pMenuForm->deleteLater();
    m_pMenuForm = new PersonnelMenuForm(this);
    if (sessionMenu) {
        connect(m_pMenuForm, &PersonnelMenuForm::signal_buttonClicked, this, &LessonWidgetUi::slot_SessionMenuForm);
        m_pMenuForm->hideRemarkEntry();
        m_pMenuForm->setSessionMode();
    } else {
        connect(m_pMenuForm, &PersonnelMenuForm::signal_buttonClicked, this, &LessonWidgetUi::slot_PersonnelMenuForm);
    }
    m_pMenuForm->move(DeskTopRelevant::KeepOnScreen(at + QPoint(8, 8), m_pMenuForm->size(), at));
    m_pMenuForm->show();
}

void LessonWidgetUi::slot_friendListDo(QModelIndex index)
{
    openContactMenu(ui->listView_friend, index, false);
}

void LessonWidgetUi::slot_SeaFriCourseListDo(QModelIndex index)
{
    openContactMenu(ui->listView_search, index, false);
}

void LessonWidgetUi::slot_SessionListDo(QModelIndex index)
{
    openContactMenu(ui->sessionListView, index, true);
}

// Entries 1 (chat) and 2 (profile) mean the same in both menus.
void LessonWidgetUi::actOnContactEntry(int id, const FriendStruct &row)
{
    if (id == 1)
        emit signal_LessonWidgetUi_StartChat(row.accid, row.nickname, row.avatarUrl, row.remark);
    else if (id == 2)
        emit signal_LessonWidgetUi_CheckPersonInfo(row.accid);
}

void LessonWidgetUi::slot_PersonnelMenuForm(int id)
{
    if (m_pMenuForm)
        m_pMenuForm->hide();
    const FriendStruct &row = m_bMenuFromFriendList ? m_friendMenuInfo : m_searchMenuInfo;
    if (id == 0) {
        emit signal_LessonWidgetUi_DelFriend(row.accid);
    } else if (id == 3) {
        if (m_pModifyRemark) {
            m_pModifyRemark->setRemarkInfo(row.accid, row.remark, row.nickname);
            m_pModifyRemark->show();
        }
    } else {
        actOnContactEntry(id, row);
    }
}

void LessonWidgetUi::slot_SessionMenuForm(int flag)
{
    if (m_pMenuForm)
        m_pMenuForm->hide();
    const FriendStruct &row = m_sessionMenuInfo;
    if (row.accid.isEmpty())
        return;
    if (flag == 0)
        emit signal_LessonWidgetUi_DelSession(row.accid);
    else
        actOnContactEntry(flag, row);
}

void LessonWidgetUi::slot_GetRemark(QString account, QString remark)
{
    m_pModifyRemark->hide();
    emit signal_LessonWidgetUi_ModRemark(account, remark);
}

void LessonWidgetUi::slot_friendDbClicked(QModelIndex index)
{
    const FriendStruct row = contactOf(index);
    emit signal_LessonWidgetUi_StartChat(row.accid, row.nickname, row.avatarUrl, row.remark);
}

void LessonWidgetUi::slot_SessionDbClicked(QModelIndex index)
{
    const FriendStruct row = contactOf(index);
    emit signal_LessonWidgetUi_StartChat(row.accid, row.nickname, row.avatarUrl, row.remark);
}

void LessonWidgetUi::slot_DeleteSessionItem(QModelIndex index)
{
    emit signal_LessonWidgetUi_DelSession(index.data(FriendRole::Accid).toString());
}

void LessonWidgetUi::setUnreadCount(int total)
{
    QTabWidget *tabs = ui->tabWidget;
    if (!m_pUnreadBadge) {
        m_pUnreadBadge = new QLabel(tabs);
        m_pUnreadBadge->setObjectName(QStringLiteral("m_unReadMsgCount"));
        m_pUnreadBadge->setStyleSheet(QStringLiteral(
            "QLabel#m_unReadMsgCount{padding-left:1px;max-width:29px;max-height:15px;border-style: solid;\t"
            "border-radius:7px;background-color:#ff433e;font-size:12px;text-align:center;color: #ffffff;"
            "font-family: '微软雅黑';}"));
        m_pUnreadBadge->adjustSize();
        const QRect tab = tabs->tabBar()->tabRect(1);
        m_pUnreadBadge->move(tab.left() + tab.width() / 2, 6);
        m_pUnreadBadge->hide();
        tabs->setCurrentIndex(1);
    }
    const int width = total <= 9 ? 15 : (total <= 99 ? 23 : 29);
    m_pUnreadBadge->resize(width, 15);
    if (total <= 0) {
        m_pUnreadBadge->hide();
        return;
    }
    m_pUnreadBadge->setAlignment(Qt::AlignCenter);
    m_pUnreadBadge->setText(total >= 99 ? QStringLiteral("99+") : QString::number(total));
    m_pUnreadBadge->show();
    m_pUnreadBadge->raise();
}
