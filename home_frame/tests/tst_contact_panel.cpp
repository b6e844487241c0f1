#include "lesson/friend_list_model.h"
#include "lesson/lesson_widget_form.h"
#include "lesson/lesson_widget_ui.h"
#include "lesson/modify_remark.h"
#include "lesson/personnel_menu_form.h"
#include "lesson/session_list_mode.h"

#include "lesson_test_support.h"

#include <test_support/temp_program_folder.h>
#include <widget_kit/base_line_edit.h>
#include <widget_kit/page_animations.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

void addContact(QStandardItemModel &model, const QString &accid, const QString &nick, const QString &remark)
{
    auto *row = new QStandardItem;
    row->setData(accid, FriendRole::Accid);
    row->setData(QStringLiteral("https://img.test/%1.png").arg(accid), FriendRole::AvatarUrl);
    row->setData(nick, FriendRole::Nickname);
    row->setData(remark, FriendRole::Remark);
    model.appendRow(row);
}

} // namespace

class TestContactPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        QVERIFY(lesson_test::linkBuildSkin(m_folder->path()));
        m_page = std::make_unique<LessonWidgetUi>();
        m_ui = m_page->form();
        m_friends.clear();
        m_found.clear();
        m_sessions.clear();
        addContact(m_friends, QStringLiteral("f1"), QStringLiteral("小明"), QStringLiteral("同桌"));
        addContact(m_friends, QStringLiteral("f2"), QStringLiteral("小红"), QString());
        addContact(m_found, QStringLiteral("s1"), QStringLiteral("小刚"), QStringLiteral("班长"));
        addContact(m_sessions, QStringLiteral("c1"), QStringLiteral("王老师"), QString());
        addContact(m_sessions, QString(), QStringLiteral("无账号"), QString());
        m_page->setFriendModel(&m_friends);
        m_page->setFriendSearchModel(&m_found);
        m_page->setSessionModel(&m_sessions);
        m_page->setFriendState(0);
        m_page->setSessionState(0);
    }
    void cleanup()
    {
        m_page.reset();
        m_folder.reset();
    }

    void theUnreadBadgeFollowsTheTotal_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("9") << 9 << true << "9" << 15;
        QTest::newRow("10") << 10 << true << "10" << 23;
        QTest::newRow("98") << 98 << true << "98" << 23;
        QTest::newRow("99 is already 99+") << 99 << true << "99+" << 23;
        QTest::newRow("100") << 100 << true << "99+" << 29;
        QTest::newRow("0") << 0 << false << "" << 15;
        QTest::newRow("negative") << -3 << false << "" << 15;
    }

    void theUnreadBadgeFollowsTheTotal()
    {
        QFETCH(int, count);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QFETCH(int, width);
        m_page->show();
        QCOMPARE(m_ui->tabWidget->currentIndex(), 0);
        m_page->setUnreadCount(count);
        QLabel *badge = m_page->unreadBadge();
        QVERIFY(badge);
        QCOMPARE(badge->objectName(), QStringLiteral("m_unReadMsgCount"));
        QCOMPARE(badge->parentWidget(), m_ui->tabWidget);
        QCOMPARE(m_ui->tabWidget->currentIndex(), 1); // the first count, whatever it is
        QCOMPARE(badge->isVisible(), shown);
        QCOMPARE(badge->size(), QSize(width, 15));
        if (shown)
            QCOMPARE(badge->text(), text);
        const QRect tab = m_ui->tabWidget->tabBar()->tabRect(1);
        QCOMPARE(badge->pos(), QPoint(tab.left() + tab.width() / 2, 6));
        // Later counts no longer switch the tab.
        m_ui->tabWidget->setCurrentIndex(0);
        m_page->setUnreadCount(count + 1);
        QCOMPARE(m_ui->tabWidget->currentIndex(), 0);
    }

    void typingSearchesAndEmptyingLeavesTheSearch()
    {
        QSignalSpy search(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_SearchFriend);
        m_ui->le_content->setText(QStringLiteral("小"));
        QCOMPARE(search.count(), 1);
        QCOMPARE(search.first().first().toString(), QStringLiteral("小"));
        QCOMPARE(m_ui->friendStackWidget->currentIndex(), 1);
        QVERIFY(m_ui->pb_search->isHidden());
        QVERIFY(!m_ui->pb_close->isHidden());
        QVERIFY(m_ui->searchWidget->styleSheet().contains(QLatin1String("#3073f4")));

        m_page->setSearchResultCount(0);
        QCOMPARE(m_ui->lb_search->text(), QStringLiteral("( \"无搜索结果\" )"));
        m_page->setSearchResultCount(3);
        QCOMPARE(m_ui->lb_search->text(), QStringLiteral("搜索结果 (3)"));

        m_ui->le_content->clear();
        QCOMPARE(search.count(), 1);
        QCOMPARE(m_ui->friendStackWidget->currentIndex(), 0);
        QVERIFY(!m_ui->pb_search->isHidden());
        QVERIFY(m_ui->pb_close->isHidden());
        QCOMPARE(m_ui->le_content->placeholderText(), QStringLiteral("搜索"));

        m_ui->le_content->setText(QStringLiteral("红"));
        m_ui->pb_close->click();
        QCOMPARE(m_ui->friendStackWidget->currentIndex(), 0);
        QVERIFY(m_ui->le_content->text().isEmpty());
    }

    void aFriendCountEndsTheSearch_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::newRow("five") << 5 << 0;
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("negative") << -1 << 1;
    }

    void aFriendCountEndsTheSearch()
    {
        QFETCH(int, count);
        QFETCH(int, page);
        m_page->setFriendState(3);
        m_ui->le_content->setText(QStringLiteral("小"));
        m_page->setFriendCount(count);
        QVERIFY(!m_page->friendTimer()->isActive());
        QVERIFY(m_ui->le_content->text().isEmpty());
        QCOMPARE(m_ui->friendStackWidget->currentIndex(), 0);
        QCOMPARE(m_ui->friendListStackedWidget->currentIndex(), page);
        QCOMPARE(m_ui->lb_friendNum->text(), QStringLiteral("(%1)").arg(count));
    }

    void onlyARightPressOpensTheRowMenu_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << int(Qt::RightButton) << true;
        QTest::newRow("left") << int(Qt::LeftButton) << false;
        QTest::newRow("middle") << int(Qt::MiddleButton) << false;
    }

    void onlyARightPressOpensTheRowMenu()
    {
        QFETCH(int, button);
        QFETCH(bool, opens);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QListView *view = m_ui->listView_friend;
        const QRect row = view->visualRect(m_friends.index(0, 0));
        QVERIFY(row.isValid());
        QTest::mousePress(view->viewport(), Qt::MouseButton(button), {}, row.center());
        QCOMPARE(m_page->menuForm() != nullptr, opens);
        QTest::mouseRelease(view->viewport(), Qt::MouseButton(button), {}, row.center());
        if (opens) {
            QVERIFY(m_page->menuForm()->isVisible());
            QCOMPARE(m_page->menuForm()->pos(), QCursor::pos() + QPoint(8, 8));
        }
        // A press beside the rows names no row.
        QPointer<PersonnelMenuForm> before = m_page->menuForm();
        m_page->slot_friendListDo(QModelIndex());
        QCOMPARE(m_page->menuForm(), before.data());
    }

    void menuEntriesActOnTheRowTheMenuWasOpenedOn()
    {
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QSignalSpy chat(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_StartChat);
        QSignalSpy removed(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_DelFriend);
        QSignalSpy profile(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_CheckPersonInfo);
        const auto rightPress = [](QListView *view, const QModelIndex &index) {
            QTest::mousePress(view->viewport(), Qt::RightButton, {}, view->visualRect(index).center());
            QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, view->visualRect(index).center());
        };
        rightPress(m_ui->listView_friend, m_friends.index(0, 0));
        QPointer<PersonnelMenuForm> first = m_page->menuForm();
        m_ui->friendStackWidget->setCurrentIndex(1);
        rightPress(m_ui->listView_search, m_found.index(0, 0));
        QVERIFY(m_page->menuForm() != first.data());
        QTRY_VERIFY(first.isNull()); // the previous menu is gone
        emit m_page->menuForm()->signal_buttonClicked(1);
        QVERIFY(m_page->menuForm()->isHidden());
        QCOMPARE(chat.count(), 1);
        QCOMPARE(chat.first(), (QList<QVariant>{"s1", "小刚", "https://img.test/s1.png", "班长"}));

        m_ui->friendStackWidget->setCurrentIndex(0);
        rightPress(m_ui->listView_friend, m_friends.index(1, 0));
        emit m_page->menuForm()->signal_buttonClicked(0);
        emit m_page->menuForm()->signal_buttonClicked(2);
        QCOMPARE(removed.first().first().toString(), QStringLiteral("f2"));
        QCOMPARE(profile.first().first().toString(), QStringLiteral("f2"));

        rightPress(m_ui->listView_friend, m_friends.index(0, 0));
        emit m_page->menuForm()->signal_buttonClicked(3);
        QVERIFY(m_page->modifyRemarkDialog()->isVisible());
        QCOMPARE(m_page->modifyRemarkDialog()->lineEdit->text(), QStringLiteral("同桌"));
        QSignalSpy remark(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_ModRemark);
        m_page->modifyRemarkDialog()->lineEdit->setText(QStringLiteral("老同学"));
        m_page->modifyRemarkDialog()->pb_ok->click();
        QVERIFY(m_page->modifyRemarkDialog()->isHidden());
        QCOMPARE(remark.count(), 1);
        QCOMPARE(remark.first(), (QList<QVariant>{"f1", "老同学"}));
    }

    void theSessionMenuHasNoRemarkAndNeedsAnAccount()
    {
        m_page->show();
        m_ui->tabWidget->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QSignalSpy removed(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_DelSession);
        QSignalSpy chat(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_StartChat);
        QListView *view = m_ui->sessionListView;
        const auto rightPress = [view](int row) {
            const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
            QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
            QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
        };
        rightPress(0);
        QVERIFY(m_page->menuForm());
        QVERIFY(m_page->menuForm()->toolButton_remark->isHidden());
        emit m_page->menuForm()->signal_buttonClicked(0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().first().toString(), QStringLiteral("c1"));

        rightPress(1); // a row without an account
        emit m_page->menuForm()->signal_buttonClicked(1);
        QCOMPARE(chat.count(), 0);
    }

    void doubleClicksAndDeleteIconsActAtOnce()
    {
        QSignalSpy chat(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_StartChat);
        QSignalSpy removed(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_DelSession);
        auto *friendPainter = qobject_cast<FriendItemDelegate *>(m_ui->listView_search->itemDelegate());
        auto *sessionPainter = qobject_cast<SessionItemDelegate *>(m_ui->sessionListView->itemDelegate());
        QVERIFY(friendPainter && sessionPainter);
        emit friendPainter->signal_FriendItemDelegate_DdClicked(m_found.index(0, 0));
        emit sessionPainter->signal_SessionItemDelegate_DoubelClick(m_sessions.index(0, 0));
        emit sessionPainter->signal_SessionItemDelegate_DeleteSessionItem(m_sessions.index(0, 0));
        QCOMPARE(chat.count(), 2);
        QCOMPARE(chat.at(0).first().toString(), QStringLiteral("s1"));
        QCOMPARE(chat.at(1), (QList<QVariant>{"c1", "王老师", "https://img.test/c1.png", ""}));
        QCOMPARE(removed.first().first().toString(), QStringLiteral("c1"));
        QVERIFY(!m_page->menuForm());
    }

private:
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    std::unique_ptr<LessonWidgetUi> m_page;
    Ui::LessonWidgetUi *m_ui = nullptr;
    QStandardItemModel m_friends;
    QStandardItemModel m_found;
    QStandardItemModel m_sessions;
};

QTEST_MAIN(TestContactPanel)
#include "tst_contact_panel.moc"
