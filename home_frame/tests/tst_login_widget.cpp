/*
 * Drives the sign-in page LoginWidgetUi and the country code picker InternationalCode directly,
 * with no manager between. The tests type into fields, click buttons or call slots, then read the
 * signals, the error labels and the current page of the stacked widget. A valid submit emits a
 * signal and switches to the loading page, where the form stays away until setLoginErrMsg() or
 * setLoginSuccess(2) brings it back; an invalid one shows a message and emits nothing. Two further
 * tests compare screenshots taken at two screen scales.
 */
#include "login/international_code.h"
#include "login/login_widget_ui.h"

#include "lesson_test_support.h"

#include <test_support/browser_catcher.h>
#include <test_support/screen_scale_override.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

class TestLoginWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    // The defaults that the other tests build on: they type a phone number without choosing a tab
    // first, and expect the 86 prefix without picking a country.
    void startsOnThePhoneTab()
    {
        LoginWidgetUi page;
        QCOMPARE(page.stackedWidget_loginType->currentWidget(), page.page_phoneLogin);
        QCOMPARE(page.stackedWidget->currentWidget(), page.page_login);
        QVERIFY(page.btnPhone->isChecked());
        QVERIFY(!page.btnAccount->isChecked());
        QVERIFY(page.lbError->isHidden());
        QCOMPARE(page.leCode_2->text(), QStringLiteral("+86"));
        QCOMPARE(page.lePassword->echoMode(), QLineEdit::Password);
        // In milliseconds, so one call of slot_CodeTimer() stands for one second of the countdown.
        QCOMPARE(page.codeTimer()->interval(), 1000);
        QVERIFY(page.picker()->isHidden());
        QCOMPARE(page.windowTitle(), QStringLiteral("登录"));
    }

    void phoneValidation_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error"); // empty: submitted
        // Each failing row breaks one rule and keeps the other field valid, so the message can
        // come from that rule alone.
        QTest::newRow("phone empty") << ""
                                     << "1234"
                                     << "手机号码不能为空";
        // 12 characters is the shortest number that is too long; the row with 11 below covers the
        // other side of the limit.
        QTest::newRow("12 characters") << "138001380001"
                                       << "1234"
                                       << "手机号码长度不能大于11";
        QTest::newRow("code empty") << "13800138000"
                                    << ""
                                    << "手机验证码不能为空";
        QTest::newRow("11 characters") << "13800138000"
                                       << "1234"
                                       << "";
        // The form checks for empty fields and for length, not for digits: a number of 5
        // characters with letters and a blank is submitted as typed.
        QTest::newRow("letters and blanks pass") << "ab 12"
                                                 << "x"
                                                 << "";
    }

    // An empty error column selects the branch for a successful submit, so one function serves
    // both outcomes.
    void phoneValidation()
    {
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(QString, error);
        LoginWidgetUi page;
        QSignalSpy login(&page, &LoginWidgetUi::signal_LoginWidgetUi_PhoneLogin);
        page.lePhone->setText(phone);
        page.lePhoenCode->setText(code);
        page.btnPhoneLogin->click();
        if (error.isEmpty()) {
            QCOMPARE(login.count(), 1);
            // The number goes out as country code, hyphen and phone, without the plus sign shown
            // in the code box: "+86" and "13800138000" become "86-13800138000".
            QCOMPARE(login.first().at(0).toString(), QStringLiteral("86-") + phone);
            QCOMPARE(login.first().at(1).toString(), code);
            QCOMPARE(page.stackedWidget->currentWidget(), page.page_loading);
            // The social sign-in row goes away while the page waits for an answer, so no second
            // sign-in can be started from it.
            QVERIFY(page.btnQQ->isHidden() && page.btnRegister->isHidden() && page.lbOhter->isHidden());
        } else {
            QCOMPARE(login.count(), 0);
            QVERIFY(!page.lbError->isHidden());
            QCOMPARE(page.lbError->text(), error);
            // A refused submit must leave the form in place, or the user could not correct the
            // field.
            QCOMPARE(page.stackedWidget->currentWidget(), page.page_login);
        }
    }

    void accountValidation_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("account empty") << ""
                                       << "secret"
                                       << "用户名不能为空";
        QTest::newRow("password empty") << "lily"
                                        << ""
                                        << "密码不能为空";
        QTest::newRow("both given") << "lily"
                                    << "secret"
                                    << "";
    }

    void accountValidation()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, error);
        LoginWidgetUi page;
        QSignalSpy login(&page, &LoginWidgetUi::signal_LoginWidgetUi_AccountLogin);
        // The page opens on the phone tab, so the account form has to be chosen first.
        page.btnAccount->click();
        QCOMPARE(page.stackedWidget_loginType->currentWidget(), page.page_account_Login);
        page.leAccount->setText(account);
        page.lePassword->setText(password);
        page.btnAccountLogin->click();
        QCOMPARE(login.count(), error.isEmpty() ? 1 : 0);
        if (error.isEmpty()) {
            // A spy entry is the list of the signal's arguments, so this compares account and
            // password and their order in one go. The account form adds no prefix.
            QCOMPARE(login.first(), (QList<QVariant>{account, password}));
            QCOMPARE(page.stackedWidget->currentWidget(), page.page_loading);
            // An answer brings the form and the social row back.
            page.setLoginErrMsg(QStringLiteral("密码错误"));
            QCOMPARE(page.stackedWidget->currentWidget(), page.page_login);
            // With the account tab open the message goes to lbError_2, the label of that form; the
            // phone form uses lbError.
            QCOMPARE(page.lbError_2->text(), QStringLiteral("密码错误"));
            QVERIFY(!page.btnQQ->isHidden());
        } else {
            QCOMPARE(page.lbError_2->text(), error);
            QVERIFY(!page.lbError_2->isHidden());
        }
    }

    void pickerCodeGoesIntoTheNumbers()
    {
        LoginWidgetUi page;
        QSignalSpy code(&page, &LoginWidgetUi::signal_LoginWidgetUi_UpdatePhoneCode);
        QSignalSpy login(&page, &LoginWidgetUi::signal_LoginWidgetUi_PhoneLogin);
        page.lePhone->setText(QStringLiteral("91234567"));
        page.btnPhoneCode->click();
        // takeFirst() also removes the entry, so the next read in this test finds the next request
        // and not this one again.
        QCOMPARE(code.takeFirst().first().toString(), QStringLiteral("86-91234567"));

        page.insertInternationalCode({{QStringLiteral("中国香港"), QStringLiteral("852")}});
        // Calls the slot as a click on the first row would. The picker sends the bare "852"; the
        // page puts the plus sign before it for display and closes the list.
        page.picker()->slot_CodeListClicked(page.picker()->model()->index(0));
        QCOMPARE(page.leCode_2->text(), QStringLiteral("+852"));
        QVERIFY(page.picker()->isHidden());
        page.slot_PhoneCode(); // the button is disabled while it counts down
        QCOMPARE(code.takeFirst().first().toString(), QStringLiteral("852-91234567"));
        page.lePhoenCode->setText(QStringLiteral("1234"));
        page.btnPhoneLogin->click();
        // The chosen code must reach the login signal as well as the code request, or the code
        // would be sent to one number and the login tried with another.
        QCOMPARE(login.first().first().toString(), QStringLiteral("852-91234567"));
    }

    // A request without a number is turned down before anything starts: the button stays usable
    // and the timer idle, so the user can type a number and try again at once. The wording differs
    // from the message for a login without a number.
    void codeRequestWithoutPhone()
    {
        LoginWidgetUi page;
        QSignalSpy code(&page, &LoginWidgetUi::signal_LoginWidgetUi_UpdatePhoneCode);
        page.btnPhoneCode->click();
        QCOMPARE(code.count(), 0);
        QCOMPARE(page.lbError->text(), QStringLiteral("手机不能为空"));
        QVERIFY(page.btnPhoneCode->isEnabled());
        QVERIFY(!page.codeTimer()->isActive());
    }

    // Calls the timer's slot by hand, so a countdown of over a minute takes no real time. The loop
    // makes 61 calls, showing 60 down to 0, and the call after it is the 62nd, which ends the
    // countdown.
    void countdownAndItsReset()
    {
        LoginWidgetUi page;
        page.lePhone->setText(QStringLiteral("13800138000"));
        page.btnPhoneCode->click();
        QVERIFY(page.codeTimer()->isActive());
        QVERIFY(!page.btnPhoneCode->isEnabled());
        for (int count = 60; count >= 0; --count) {
            page.slot_CodeTimer();
            QCOMPARE(page.btnPhoneCode->text(), QStringLiteral("重新获取%1S").arg(count));
            // The button has to stay disabled at 0 too; it is the next tick that frees it.
            QVERIFY(!page.btnPhoneCode->isEnabled());
        }
        page.slot_CodeTimer();
        QCOMPARE(page.btnPhoneCode->text(), QStringLiteral("发送验证码"));
        QVERIFY(page.btnPhoneCode->isEnabled());
        // A timer left running would go on calling the slot and change the label of a button that
        // is free again.
        QVERIFY(!page.codeTimer()->isActive());

        // A new request counts from 60; an error answer stops it at once.
        page.btnPhoneCode->click();
        page.slot_CodeTimer();
        page.slot_CodeTimer();
        // The first tick shows 60 and the second 59, so the counter was set back after the full
        // run above.
        QCOMPARE(page.btnPhoneCode->text(), QStringLiteral("重新获取59S"));
        // A failed request must not make the user wait out the countdown, so the error resets
        // timer, label and button together.
        page.setLoginErrMsg(QStringLiteral("验证码发送失败"));
        QVERIFY(!page.codeTimer()->isActive());
        QCOMPARE(page.btnPhoneCode->text(), QStringLiteral("发送验证码"));
        QVERIFY(page.btnPhoneCode->isEnabled());
        page.btnPhoneCode->click();
        page.slot_CodeTimer();
        // The countdown was broken off at 59, yet the next one begins at 60: stopping early resets
        // the counter as well.
        QCOMPARE(page.btnPhoneCode->text(), QStringLiteral("重新获取60S"));
        // A successful login clears the countdown too, so the form is fresh when it is shown
        // again.
        QVERIFY(page.setLoginSuccess(2));
        QCOMPARE(page.btnPhoneCode->text(), QStringLiteral("发送验证码"));
    }

    void successAndTabSetters()
    {
        LoginWidgetUi page;
        page.setLoginDisplayTab(1);
        QCOMPARE(page.stackedWidget->currentWidget(), page.page_loading);
        // Code 3 is refused and leaves the loading page up; only the later call with 2 returns to
        // the form.
        QVERIFY(!page.setLoginSuccess(3));
        QCOMPARE(page.stackedWidget->currentWidget(), page.page_loading);
        page.setLoginDisplayTab(2);
        // Neither 2 nor -1 moves the page away from loading, so a value other than 1 cannot be
        // used to bring the form back.
        page.setLoginDisplayTab(-1);
        QCOMPARE(page.stackedWidget->currentWidget(), page.page_loading);
        QVERIFY(page.setLoginSuccess(2));
        QCOMPARE(page.stackedWidget->currentWidget(), page.page_login);
        page.setVersionInfo(QStringLiteral("4.1.7.4300"));
        QCOMPARE(page.lbVersion->text(), QStringLiteral("4.1.7.4300"));
    }

    void prefillOrder()
    {
        LoginWidgetUi page;
        QSignalSpy remember(&page, &LoginWidgetUi::signal_LoginWidgetUi_RemberPassWordCheck);
        // An old password is put in first to show the order inside setLoginFormAccountAndPwd(): a
        // change of account clears the password, so the account has to be set before the password.
        // The other way round, "secret" would be wiped.
        page.lePassword->setText(QStringLiteral("old"));
        page.setLoginFormAccountAndPwd(QStringLiteral("lily"), QStringLiteral("secret"), true);
        QCOMPARE(page.leAccount->text(), QStringLiteral("lily"));
        QCOMPARE(page.lePassword->text(), QStringLiteral("secret"));
        QVERIFY(page.cbRemember->isChecked());
        // Without the remember flag the password passed in is dropped: the account becomes "tom"
        // and the password field ends up empty.
        page.setLoginFormAccountAndPwd(QStringLiteral("tom"), QStringLiteral("secret"), false);
        QCOMPARE(page.lePassword->text(), QString());
        QVERIFY(!page.cbRemember->isChecked());
        QCOMPARE(remember.count(), 0); // only a click reports the box
        page.lePassword->setText(QStringLiteral("typed"));
        // Editing the account by one letter clears the typed password, since it belonged to the
        // account that stood there before.
        page.leAccount->setText(QStringLiteral("toma"));
        QCOMPARE(page.lePassword->text(), QString());
        page.cbRemember->click();
        QCOMPARE(remember.takeFirst().first().toBool(), true);
    }

    void returnSubmitsAndItsMessageStays()
    {
        LoginWidgetUi page;
        QSignalSpy login(&page, &LoginWidgetUi::signal_LoginWidgetUi_PhoneLogin);
        // The key is sent to the page itself and acts on release, without focus on a button.
        QTest::keyRelease(&page, Qt::Key_Return);
        QCOMPARE(login.count(), 0);
        // A key release hides the old message and Return then submits, so the hiding has to come
        // first. In the other order the message just raised would vanish with the same key.
        QVERIFY(!page.lbError->isHidden());
        QCOMPARE(page.lbError->text(), QStringLiteral("手机号码不能为空"));
        // The next key release hides it.
        QTest::keyRelease(&page, Qt::Key_A);
        QVERIFY(page.lbError->isHidden());

        page.lePhone->setText(QStringLiteral("13800138000"));
        page.lePhoenCode->setText(QStringLiteral("1234"));
        // Key_Enter is the key on the number pad, which Qt reports apart from Key_Return; both
        // have to submit.
        QTest::keyRelease(&page, Qt::Key_Enter);
        QCOMPARE(login.count(), 1);

        // A second page with the account tab open shows that the key submits the form in view, not
        // the phone form each time.
        LoginWidgetUi account;
        QSignalSpy accountLogin(&account, &LoginWidgetUi::signal_LoginWidgetUi_AccountLogin);
        account.btnAccount->click();
        account.leAccount->setText(QStringLiteral("lily"));
        QTest::keyRelease(&account, Qt::Key_Return);
        QCOMPARE(account.lbError_2->text(), QStringLiteral("密码不能为空"));
        QVERIFY(!account.lbError_2->isHidden());
        account.lePassword->setText(QStringLiteral("pw"));
        QTest::keyRelease(&account, Qt::Key_Return);
        QCOMPARE(accountLogin.count(), 1);
    }

    void buttonsAndWindowRequests()
    {
        LoginWidgetUi page;
        QSignalSpy third(&page, &LoginWidgetUi::signal_LoginWidgetUi_ThirdLogin);
        QSignalSpy quit(&page, &LoginWidgetUi::signal_LoginWidgetUi_Quit);
        QSignalSpy min(&page, &LoginWidgetUi::signal_LoginWidgetUi_Min);
        page.btnQQ->click();
        page.btnWechat->click();
        page.btnWebo->click();
        QCOMPARE(third.count(), 3);
        // The enum travels inside a QVariant, so value<>() needs the type to be known to Qt's
        // meta-type system.
        QCOMPARE(third.at(0).first().value<login_def::ThirdLoginType>(), login_def::QQ);
        QCOMPARE(third.at(1).first().value<login_def::ThirdLoginType>(), login_def::WeChat);
        QCOMPARE(third.at(2).first().value<login_def::ThirdLoginType>(), login_def::Weibo);
        QCOMPARE(page.btnWebo->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        page.btnMin->click();
        page.btnQuit->click();
        QCOMPARE(min.count(), 1);
        QCOMPARE(quit.count(), 1);
        page.show();
        // close() returns false because the page refuses the close event and sends a quit request
        // in its place. The window stays until whoever receives the signal decides, hence the
        // count of 2 and the page still visible.
        QVERIFY(!page.close());
        QCOMPARE(quit.count(), 2);
        QVERIFY(page.isVisible());

        // One button switches both ways: the first click shows the password as text, the second
        // hides it again.
        page.btnVisble->click();
        QCOMPARE(page.lePassword->echoMode(), QLineEdit::Normal);
        page.btnVisble->click();
        QCOMPARE(page.lePassword->echoMode(), QLineEdit::Password);

        // Collects the addresses the page asks to open, so that no real browser starts; the list
        // keeps the order of the clicks.
        lumo_test::BrowserCatcher browser;
        page.btnFindPassword->click();
        page.btnRegister->click();
        QCOMPARE(browser.opened,
                 (QList<QUrl>{QUrl(QStringLiteral("https://www.lumora-edu.example/user/resetPassword.html")),
                              QUrl(QStringLiteral("https://www.lumora-edu.example/user/register.html"))}));
    }

    void pickerOpensUnderTheCodeBox()
    {
        LoginWidgetUi page;
        page.show();
        // The position check below works in screen coordinates, which are dependable only once the
        // window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.btnSearch->click();
        QVERIFY(page.picker()->isVisible());
        QCOMPARE(page.picker()->height(), 230);
        // The picker is a window of its own, so its position is global: level with the left edge
        // of the code box and 10 pixels below its lower edge.
        QCOMPARE(page.picker()->pos(),
                 page.leCode_2->mapToGlobal(QPoint(0, 0)) + QPoint(0, page.leCode_2->height() + 10));
        QVERIFY(page.picker()->windowFlags() & Qt::Popup);
        page.picker()->hide();
    }

    // The logo and the social sign-in pictures grow with the screen: what a
    // student sees of each (its light ink on the blue) is half as large again
    // at 150 % as at 100 %.
    void logoAndSocialPicturesFollowTheScreenScale()
    {
        // Sizes by object name, filled in the round at 1.0 and read in the round at 1.5, so the
        // smaller scale has to come first in the list.
        QMap<QString, QSize> inkAt100;
        for (const float scale : {1.0f, 1.5f}) {
            showAtScale(scale, [&](const LoginWidgetUi &page, const QImage &shot) {
                for (QWidget *picture :
                     std::initializer_list<QWidget *>{page.lbLog, page.btnQQ, page.btnWebo, page.btnWechat}) {
                    const QString name = picture->objectName();
                    const QSize ink = inkOf(page, shot, picture);
                    // Without ink at 100 % the later comparison would mean nothing: a picture that
                    // was not found would give size 0, and any size is at least 1.3 times that.
                    QVERIFY2(!ink.isEmpty(), qPrintable(name));
                    if (scale == 1.0f) {
                        inkAt100.insert(name, ink);
                        continue;
                    }
                    const QSize small = inkAt100.value(name);
                    const QString what = QStringLiteral("%1 %2x%3 -> %4x%5")
                                             .arg(name)
                                             .arg(small.width())
                                             .arg(small.height())
                                             .arg(ink.width())
                                             .arg(ink.height());
                    // Asks for 1.3 and not the full 1.5, which leaves room for rounding and soft
                    // edges. Ink 20 pixels wide has to grow to at least 26, where an exact scaling
                    // gives 30.
                    QVERIFY2(ink.width() >= small.width() * 1.3 && ink.height() >= small.height() * 1.3,
                             qPrintable(what));
                }
            });
            // A failed check inside the lambda leaves only the lambda. Without this test the loop
            // would go on to 1.5 and compare with sizes that were never stored.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The minimise and close buttons grow with the screen, and so do their
    // pictures: half as large again at 150 % as at 100 %.
    void windowButtonsFollowTheScreenScale()
    {
        QMap<QString, int> inkAt100;
        for (const float scale : {1.0f, 1.5f}) {
            showAtScale(scale, [&](const LoginWidgetUi &page, const QImage &shot) {
                for (QPushButton *button : {page.btnMin, page.btnQuit}) {
                    const QString name = button->objectName();
                    // The button itself scales exactly: 34 by 34 at 1.0 and 51 by 51 at 1.5.
                    QCOMPARE(button->size(), QSize(34, 34) * scale);
                    // Only the width is compared here, unlike the test above, which takes both
                    // directions.
                    const int ink = inkOf(page, shot, button).width();
                    QVERIFY2(ink > 0, qPrintable(name));
                    if (scale == 1.0f) {
                        inkAt100.insert(name, ink);
                        continue;
                    }
                    const int small = inkAt100.value(name);
                    QVERIFY2(ink >= small * 1.3,
                             qPrintable(QStringLiteral("%1 ink %2 -> %3 px wide").arg(name).arg(small).arg(ink)));
                }
            });
            // As above, a failure in the lambda has to end the loop by hand.
            if (QTest::currentTestFailed())
                return;
        }
    }

private:
    // Shows a sign-in page on a screen of `scale`, its pictures found from the
    // program folder as in the client, and hands it with its image to `look`.
    template<typename Look>
    static void showAtScale(float scale, Look look)
    {
        // Has to come before the page is built, so that the page finds its pictures in the folder
        // named by the environment variable.
        ProgramFolder::overrideForTesting(qEnvironmentVariable("LUMO_SKIN_FOLDER"));
        // The guard puts the override back on every way out, including the early return of a
        // failed QVERIFY, so that later tests do not inherit the folder.
        const auto restore = qScopeGuard([] { ProgramFolder::overrideForTesting(QString()); });
        // Declared before the page and therefore destroyed after it: the scale holds for the
        // page's whole life.
        lumo_test::ScreenScaleOverride screen(scale);
        LoginWidgetUi page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The page ends with this function, so `look` must not keep a reference to it after
        // returning.
        look(page, page.grab().toImage());
    }

    // The size of the light ink a student sees of `widget` in `shot` of `page`.
    static QSize inkOf(const LoginWidgetUi &page, const QImage &shot, const QWidget *widget)
    {
        // The screenshot starts at the page's corner, while a nested widget's own position counts
        // from its parent; mapTo() turns it into page coordinates before the rectangle is cut out.
        return lesson_test::lightInk(shot, QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size())).size();
    }
};

// Tests the picker without a page around it: its model, the signal for a chosen row and the
// painting of its rows.
class TestCountryCodePicker : public QObject
{
    Q_OBJECT

private slots:
    void rowsSortedReplacedAndEmitted()
    {
        InternationalCode picker;
        CodeModel *model = picker.model();
        // An empty list is valid input and leaves an empty model.
        picker.insertInternationalCode({});
        QCOMPARE(model->rowCount(), 0);
        // Given out of order, and with code 1 twice: entries that share a code must both stay, as
        // the country name tells them apart.
        picker.insertInternationalCode({{QStringLiteral("美国"), QStringLiteral("1")},
                                        {QStringLiteral("加拿大"), QStringLiteral("1")},
                                        {QStringLiteral("Zambia"), QStringLiteral("260")},
                                        {QStringLiteral("Albania"), QStringLiteral("355")}});
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row).data(CodeModel::NameRole).toString();
        // Code unit order: Latin before CJK, 加 (U+52A0) before 美 (U+7F8E).
        QCOMPARE(names, (QStringList{"Albania", "Zambia", "加拿大", "美国"}));
        QCOMPARE(model->index(2).data(CodeModel::CodeRole).toString(), QStringLiteral("1"));
        // The model answers its own roles and not DisplayRole, so a default delegate would draw
        // blank rows; the text has to be painted from NameRole and CodeRole.
        QVERIFY(!model->index(0).data(Qt::DisplayRole).isValid());
        // Row 9 does not exist, so the index is invalid and the model has to answer with an empty
        // QVariant, not read past its data.
        QVERIFY(!model->data(model->index(9), CodeModel::NameRole).isValid());

        picker.insertInternationalCode({{QStringLiteral("中国"), QStringLiteral("86")}});
        // A new list takes the place of the old one: 1 row, not 5.
        QCOMPARE(model->rowCount(), 1);
        QSignalSpy chosen(&picker, &InternationalCode::signal_SendInternationalCode);
        picker.slot_CodeListClicked(model->index(0));
        QCOMPARE(chosen.takeFirst().first().toString(), QStringLiteral("86"));
        // The row size is fixed and does not depend on the text or on the empty style option
        // passed in.
        QCOMPARE(picker.listView()->itemDelegate()->sizeHint(QStyleOptionViewItem(), model->index(0)), QSize(210, 25));
        QCOMPARE(picker.listView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    // Calls the delegate's paint() straight on an image, so the test needs neither a shown list
    // nor a real mouse pointer.
    void hoveredRowIsBlue()
    {
        InternationalCode picker;
        picker.insertInternationalCode({{QStringLiteral("中国"), QStringLiteral("86")}});
        QImage row(210, 25, QImage::Format_ARGB32);
        for (bool hovered : {false, true}) {
            // Black is neither of the expected colours, so a delegate that left the background
            // unpainted would fail in both rounds.
            row.fill(Qt::black);
            QPainter painter(&row);
            QStyleOptionViewItem option;
            option.rect = row.rect();
            option.state = hovered ? QStyle::State_MouseOver : QStyle::State_None;
            // The row counts as selected both times, which shows that only the mouse turns it blue
            // and a selected row stays white.
            option.state |= QStyle::State_Selected;
            picker.listView()->itemDelegate()->paint(&painter, option, picker.model()->index(0));
            // Finishes the drawing before the pixel is read back from the image.
            painter.end();
            QCOMPARE(QColor(row.pixel(100, 20)), QColor(hovered ? "#3982f6" : "#ffffff"));
        }
    }
};

// Two test classes need a hand-written main(), as QTEST_MAIN runs just one. The results are joined
// with |=, so a failure in the first class is still reported when the second passes.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestLoginWidget login;
        status |= QTest::qExec(&login, argc, argv);
    }
    {
        TestCountryCodePicker picker;
        status |= QTest::qExec(&picker, argc, argv);
    }
    return status;
}

#include "tst_login_widget.moc"
