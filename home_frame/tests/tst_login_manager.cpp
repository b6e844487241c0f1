/*
 * Checks that LoginWidgetManager builds its three pages, passes page signals on while a page is
 * shown, and fills the pages with the data it is given. Each test makes its own host widget and
 * manager, then acts at one end and looks at the other: it emits a page signal and counts what the
 * manager sends out, or calls the manager and reads the page's fields. The host is never shown, so
 * the tests ask isHidden(), which tells a widget's own state whatever its parent does.
 */
#include "login/bind_account_ui.h"
#include "login/international_code.h"
#include "login/login_widget_manager.h"
#include "login/login_widget_ui.h"
#include "login/third_login_ui.h"

#include "lesson_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

class TestLoginManager : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the tests of the class, so a missing skin shows up as one
    // error and not as many.
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    // The second calls pass nullptr as parent: getting the first pointer back shows that a later
    // call builds no new page. For the login page the test also checks that it stays under its
    // first parent.
    void pagesAreMadeOnce()
    {
        QWidget host;
        LoginWidgetManager manager;
        LoginWidgetUi *login = manager.createLoginWidgetUi(&host);
        QCOMPARE(manager.createLoginWidgetUi(nullptr), login);
        QCOMPARE(login->parentWidget(), &host);
        ThirdLoginUi *third = manager.createThirdLoginUi(&host);
        QCOMPARE(manager.createThirdLoginUi(nullptr), third);
        BindAccountUI *bind = manager.createBindAccountUI(&host);
        QCOMPARE(manager.createBindAccountUI(nullptr), bind);
    }

    // Two shows must leave one connection per signal; a second plain connect would make each
    // request arrive twice.
    void showingTwiceDeliversOnce()
    {
        QWidget host;
        LoginWidgetManager manager;
        LoginWidgetUi *login = manager.createLoginWidgetUi(&host);
        manager.createBindAccountUI(&host);
        QSignalSpy quit(&manager, &LoginWidgetManager::signal_LoginWidgetManager_Quit);
        QSignalSpy min(&manager, &LoginWidgetManager::signal_LoginWidgetManager_Min);
        // False is the normal result here and no sign of failure: the signals emitted below still
        // arrive.
        QVERIFY(!manager.showLoginWidget());
        QVERIFY(!manager.showLoginWidget());
        emit login->signal_LoginWidgetUi_Quit();
        emit login->signal_LoginWidgetUi_Min();
        QCOMPARE(quit.count(), 1);
        QCOMPARE(min.count(), 1);

        // Hidden: nothing reaches the manager, and the page's own wiring to
        // its buttons' slots is untouched (clicks still produce page signals).
        manager.hideLoginWidget();
        QVERIFY(login->isHidden());
        QVERIFY(manager.getLoginWindowIsHide());
        // Emitted on the page itself, so the unchanged count proves a cut connection and not just
        // a button out of reach.
        emit login->signal_LoginWidgetUi_Quit();
        QCOMPARE(quit.count(), 1);
        manager.showLoginWidget();
        emit login->signal_LoginWidgetUi_Quit();
        // Showing again connects again, once: the earlier request plus this one make 2.
        QCOMPARE(quit.count(), 2);
    }

    void thirdPageConnectsOnlyWhileShown()
    {
        QWidget host;
        LoginWidgetManager manager;
        manager.hideThirdLoginWidget(); // no page yet: nothing happens
        // Showing is allowed before the page exists as well; the page made next still delivers
        // once after the second show.
        manager.showThirdLoginWidget();
        ThirdLoginUi *third = manager.createThirdLoginUi(&host);
        QSignalSpy closed(&manager, &LoginWidgetManager::signal_LoginWidgetManager_thirdLoginClose);
        manager.showThirdLoginWidget();
        emit third->signal_ThirdLoginUi_close();
        QCOMPARE(closed.count(), 1);
        manager.hideThirdLoginWidget();
        emit third->signal_ThirdLoginUi_close();
        QCOMPARE(closed.count(), 1);
    }

    void bindPageShowsAndForwards()
    {
        QWidget host;
        LoginWidgetManager manager;
        manager.createLoginWidgetUi(&host);
        BindAccountUI *bind = manager.createBindAccountUI(&host);
        QSignalSpy phone(&manager, &LoginWidgetManager::signal_LoginWidgetManager_BindAccountQhoneNumber);
        QSignalSpy ok(&manager, &LoginWidgetManager::signal_LoginWidgetManager_BindAccountOk);
        // Leaves the page in a used state, so that index 0 and the empty phone field below can
        // come only from showBindAccountWidget().
        bind->stackedWidget_2->setCurrentIndex(1);
        bind->lineEditPhones->setText(QStringLiteral("123"));
        QVERIFY(manager.showBindAccountWidget());
        QCOMPARE(bind->stackedWidget_2->currentIndex(), 0);
        QVERIFY(bind->lineEditPhones->text().isEmpty());
        QVERIFY(!bind->isHidden());
        emit bind->signal_BindAccountUI_phoneNumber(QStringLiteral("86-1"));
        QCOMPARE(phone.count(), 1);

        QVector<BindAccountHelp::Spinner> accounts(2);
        accounts[0].account = QStringLiteral("a");
        accounts[1].account = QStringLiteral("b");
        // Offering two accounts turns the page to index 1 and makes one list row for each.
        QVERIFY(manager.setAccountChoiceShow(accounts));
        QCOMPARE(bind->stackedWidget_2->currentIndex(), 1);
        QCOMPARE(bind->listWidget->count(), 2);
        // An empty choice will do, since only the number of forwarded signals is checked. The
        // phone count staying at 1 shows that the two signals are not mixed up.
        BindAccountHelp::Spinner chosen;
        emit bind->signal_BindAccountUI_ok(chosen);
        QCOMPARE(ok.count(), 1);
        QCOMPARE(phone.count(), 1);
    }

    void bindAndRegisterForms()
    {
        QWidget host;
        LoginWidgetManager manager;
        manager.createLoginWidgetUi(&host);
        BindAccountUI *bind = manager.createBindAccountUI(&host);
        bind->show();
        manager.setBindAccountShow();
        QCOMPARE(bind->phoneState(), 1);
        QCOMPARE(bind->labelAccounts->text(), QStringLiteral("账号绑定"));
        QVERIFY(bind->lineEditPSDs->isHidden());
        // A registration asks for the password and nickname again.
        manager.setBindAccount2RegisterShow();
        QCOMPARE(bind->labelAccounts->text(), QStringLiteral("完成注册"));
        QCOMPARE(bind->phoneState(), -1);
        QVERIFY(!bind->lineEditPSDs->isHidden() && !bind->lineEditNicks->isHidden());
        QSignalSpy submitted(bind, &BindAccountUI::signal_BindAccountUI_onMobile);
        // Phone and code are filled in but no password is typed. Its length 0 falls short of 6, so
        // the click submits nothing and the toast names the rule.
        bind->lineEditPhones->setText(QStringLiteral("13800138000"));
        bind->lineEditCodes->setText(QStringLiteral("1234"));
        bind->pushButtonCompletes->click();
        QCOMPARE(submitted.count(), 0);
        QCOMPARE(bind->errorToast()->errorText(), QStringLiteral("密码长度为6-20个字符"));
    }

    void codesReachTheRightPickers()
    {
        QWidget host;
        LoginWidgetManager manager;
        LoginWidgetUi *login = manager.createLoginWidgetUi(&host);
        BindAccountUI *bind = manager.createBindAccountUI(&host);
        manager.insertInternationalCode({{QStringLiteral("中国"), QStringLiteral("86")}});
        QCOMPARE(login->picker()->model()->rowCount(), 1);
        QCOMPARE(bind->picker()->model()->rowCount(), 1);
        // This call reaches the login page's picker only, and it replaces the list: the count goes
        // from 1 to 2, not to 3, while the bind page keeps its single row.
        manager.setAdapterIntervalNumber(
            {{QStringLiteral("日本"), QStringLiteral("81")}, {QStringLiteral("韩国"), QStringLiteral("82")}});
        QCOMPARE(login->picker()->model()->rowCount(), 2);
        QCOMPARE(bind->picker()->model()->rowCount(), 1);
    }

    void forwardsAndResults()
    {
        QWidget host;
        LoginWidgetManager manager;
        LoginWidgetUi *login = manager.createLoginWidgetUi(&host);
        QVERIFY(manager.setLoginErrMsg(QStringLiteral("网络错误")));
        QCOMPARE(login->lbError->text(), QStringLiteral("网络错误"));
        // Returns false although the fields are filled, so a caller cannot read the result as
        // success or failure.
        QVERIFY(!manager.setLoginFormAccountAndPwd(QStringLiteral("lily"), QStringLiteral("pw"), true));
        QCOMPARE(login->lePassword->text(), QStringLiteral("pw"));
        QVERIFY(manager.setVersionInfo(QStringLiteral("v1")));
        // The result depends on the code passed in: 3 is refused and 2 is accepted.
        QVERIFY(!manager.setLoginSuccess(3));
        QVERIFY(manager.setLoginSuccess(2));
        QVERIFY(!manager.setThirdLoginUrl(QStringLiteral("https://x.example/"))); // no page yet
    }

    // The QPointers turn null when their widgets are deleted, which makes the ownership visible:
    // the login and third-party pages go with the manager, while the bind page lives on until its
    // parent, the host, is destroyed.
    void deletingTheManagerKeepsTheBindPage()
    {
        QWidget host;
        QPointer<LoginWidgetUi> login;
        QPointer<ThirdLoginUi> third;
        QPointer<BindAccountUI> bind;
        {
            LoginWidgetManager manager;
            login = manager.createLoginWidgetUi(&host);
            third = manager.createThirdLoginUi(&host);
            bind = manager.createBindAccountUI(&host);
        }
        QVERIFY(!login);
        QVERIFY(!third);
        QVERIFY(bind);
        QCOMPARE(bind->parentWidget(), &host);
    }
};

// One test class, so the macro's own main() is enough. The include after it brings in the moc
// output, which a Q_OBJECT class defined in a .cpp needs in order to link.
QTEST_MAIN(TestLoginManager)
#include "tst_login_manager.moc"
