/*
 * Drives the account binding page through its own widgets and slots and watches the result in
 * signals, the toast and the row widgets. The first half of the page is a form whose fields are
 * checked on submit; the second is a list of accounts from which one is picked and confirmed.
 * Timer slots are called directly, so countdowns and toast timeouts are tested without waiting.
 * Some tests replace the screen scale or the program folder, and must do so before the widgets
 * that depend on them are built.
 */
#include "login/bind_account_ui.h"
#include "login/international_code.h"

#include "lesson_test_support.h"

#include <test_support/client_dpi_main.h>
#include <test_support/screen_scale_override.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

namespace {

BindAccountHelp::Spinner candidate(const QString &account, const QString &nick, int type, int vip)
{
    BindAccountHelp::Spinner spinner;
    spinner.account = account;
    spinner.nickname = nick;
    spinner.loginType = type;
    spinner.vipCount = vip;
    return spinner;
}

// The cast gives null when the item holds no SpinnerForm, and callers use the result unchecked, so
// the row must exist. Rows are looked up again for each use because refilling the list replaces
// them.
SpinnerForm *rowAt(BindAccountUI &page, int row)
{
    return qobject_cast<SpinnerForm *>(page.listWidget->itemWidget(page.listWidget->item(row)));
}

// The font pixel size of every text on `page` by object name (0: sized in
// points), merged into `sizes`.
void collectPixelSizes(QWidget *page, QMap<QString, int> &sizes)
{
    const QList<QWidget *> parts = page->findChildren<QWidget *>();
    for (QWidget *part : parts) {
        const auto *label = qobject_cast<QLabel *>(part);
        const auto *button = qobject_cast<QAbstractButton *>(part);
        // Labels and buttons without text are skipped, as their font shows nowhere; line edits
        // count even when empty, since the user types into them.
        if ((label == nullptr || label->text().isEmpty()) && (button == nullptr || button->text().isEmpty()) &&
            qobject_cast<QLineEdit *>(part) == nullptr)
            continue;
        // A widget that was never shown may not have its style sheet font yet; polishing applies
        // it before the size is read.
        part->ensurePolished();
        // pixelSize() is -1 for a font sized in points, which becomes 0 here. Names are the keys,
        // so a widget collected twice keeps the size from the later look.
        sizes.insert(part->objectName(), qMax(0, part->font().pixelSize()));
    }
}

// The pages at `scale` in each of their looks: the binding form with the
// green 完成, the code button counting down and the toast; the account
// choice with its green 完成.
QMap<QString, int> pixelSizesAt(float scale)
{
    // Declared before the page, so the scale is in force while the page is built and is released
    // only after the page is destroyed.
    lumo_test::ScreenScaleOverride screen(scale);
    QMap<QString, int> sizes;
    BindAccountUI page;
    page.show();
    page.lineEditPhones->setText(QStringLiteral("13800138000"));
    page.pushButtonCodes->click();
    // With the real timer stopped, the one direct slot_timer() call alone puts the counting text
    // on the button.
    page.countdownTimerObject()->stop();
    page.slot_timer();
    page.showErrorMsg(QStringLiteral("提示"));
    collectPixelSizes(&page, sizes);
    page.setAccountChoiceList({candidate("a", "甲", 1, 2)});
    // Picking a row enables the confirm button, so its enabled look is the one measured in the
    // second collection.
    rowAt(page, 0)->slot_radioButtonOK();
    collectPixelSizes(&page, sizes);
    return sizes;
}

} // namespace

class TestBindAccount : public QObject
{
    Q_OBJECT

private slots:
    // If this fails, Qt Test runs none of the tests, so a missing skin shows up once and not as
    // many unrelated failures.
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    // Each failing row breaks one rule and keeps the other fields acceptable for its phoneState,
    // so the expected message can come from that rule alone. The lengths sit right beside the
    // limits: 12 for a phone of at most 11, 3 and 5 for a code of 4, 5 and 21 for a password of 6
    // to 20, 1 and 16 for a nickname of 2 to 15.
    void submitRules_data()
    {
        QTest::addColumn<int>("phoneState");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("error"); // empty: submitted
        QTest::addColumn<bool>("redCode");
        // Ten letters and ten digits make 20 characters, the longest password accepted; adding "x"
        // gives the 21 that is refused.
        const QString ok20 = QStringLiteral("abcdefghij0123456789");
        QTest::newRow("phone empty") << -1 << ""
                                     << "1234"
                                     << "secret"
                                     << "莉莉"
                                     << "手机不能为空" << false;
        QTest::newRow("phone 12") << -1 << "138001380001"
                                  << "1234"
                                  << "secret"
                                  << "莉莉"
                                  << "手机长度不能超过11位" << false;
        QTest::newRow("code empty") << -1 << "13800138000"
                                    << ""
                                    << "secret"
                                    << "莉莉"
                                    << "手机验证码错误" << true;
        QTest::newRow("code 3") << -1 << "13800138000"
                                << "123"
                                << "secret"
                                << "莉莉"
                                << "手机验证码长度只能为4个字符" << true;
        QTest::newRow("code 5") << -1 << "13800138000"
                                << "12345"
                                << "secret"
                                << "莉莉"
                                << "手机验证码长度只能为4个字符" << true;
        QTest::newRow("password 5") << -1 << "13800138000"
                                    << "1234"
                                    << "abcde"
                                    << "莉莉"
                                    << "密码长度为6-20个字符" << false;
        QTest::newRow("password 21") << -1 << "13800138000"
                                     << "1234" << ok20 + "x"
                                     << "莉莉"
                                     << "密码长度为6-20个字符" << false;
        QTest::newRow("nick 1") << -1 << "13800138000"
                                << "1234" << ok20 << "莉"
                                << "昵称长度为2-15个字符" << false;
        QTest::newRow("nick 16") << -1 << "13800138000"
                                 << "1234"
                                 << "secret" << QString(16, QLatin1Char('n')) << "昵称长度为2-15个字符" << false;
        // Password and nickname are at their upper limits, 20 and 15. The phone has 11 characters,
        // two of them letters, so submitting checks its length and not its digits.
        QTest::newRow("all six pass") << -1 << "ab345678901"
                                      << "1234" << ok20 << QString(15, QLatin1Char('n')) << "" << false;
        // With phoneState 1 the password and nickname are not asked for, so empty ones pass, while
        // the code rule in the next row still holds.
        QTest::newRow("bound: phone and code only") << 1 << "13800138000"
                                                    << "1234"
                                                    << ""
                                                    << ""
                                                    << "" << false;
        QTest::newRow("bound: code still checked") << 1 << "13800138000"
                                                   << "12"
                                                   << ""
                                                   << ""
                                                   << "手机验证码长度只能为4个字符" << true;
    }

    void submitRules()
    {
        QFETCH(int, phoneState);
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, nick);
        QFETCH(QString, error);
        QFETCH(bool, redCode);
        BindAccountUI page;
        QSignalSpy submitted(&page, &BindAccountUI::signal_BindAccountUI_onMobile);
        page.setPhoneState(phoneState);
        // setText() bypasses a line edit's validator, so these values reach the checks made on
        // submit even where typing would have been filtered.
        page.lineEditPhones->setText(phone);
        page.lineEditCodes->setText(code);
        page.lineEditPSDs->setText(password);
        page.lineEditNicks->setText(nick);
        page.pushButtonCompletes->click();
        if (error.isEmpty()) {
            QCOMPARE(submitted.count(), 1);
            // The signal carries phone, code, password and nickname in this order. The dialling
            // code is put before the phone without its plus sign, and is 86 on a page where none
            // was picked, as in "86-13800138000".
            QCOMPARE(submitted.first(), (QList<QVariant>{QStringLiteral("86-") + phone, code, password, nick}));
            // isHidden() is used because the page is never shown here: isVisible() would be false
            // for the toast in both branches and prove nothing.
            QVERIFY(page.errorToast()->isHidden());
        } else {
            QCOMPARE(submitted.count(), 0);
            QCOMPARE(page.errorToast()->errorText(), error);
            QVERIFY(!page.errorToast()->isHidden());
            QVERIFY(page.rect().contains(page.errorToast()->geometry()));
        }
        // Only errors about the code turn its field red; phone, password and nickname errors leave
        // it as it was.
        QCOMPARE(page.lineEditCodes->styleSheet().contains(QStringLiteral("#b60000")), redCode);
    }

    void validators()
    {
        BindAccountUI page;
        // Key clicks pass through the validator as real typing does, so the letter is dropped and
        // the digits around it stay.
        QTest::keyClicks(page.lineEditCodes, QStringLiteral("12a3"));
        QCOMPARE(page.lineEditCodes->text(), QStringLiteral("123"));
        const QValidator *password = page.lineEditPSDs->validator();
        for (const QString &text : {QStringLiteral("abc`!@#$%^&*()_+,./';"), QStringLiteral("Az09")}) {
            // validate() takes its text and position by non-const reference, so it needs a copy of
            // the loop's constant string.
            QString input = text;
            int position = 0;
            QCOMPARE(password->validate(input, position), QValidator::Acceptable);
        }
        // Invalid, not Intermediate, is required: a line edit refuses a key that makes its text
        // Invalid but lets an Intermediate one through. The last text holds a single backslash.
        for (const QString &text : {QStringLiteral("ab c"), QStringLiteral("密码"), QStringLiteral("a\\b")}) {
            QString input = text;
            int position = 0;
            QCOMPARE(password->validate(input, position), QValidator::Invalid);
        }
    }

    void codeRequestAndCountdown()
    {
        BindAccountUI page;
        QSignalSpy request(&page, &BindAccountUI::signal_BindAccountUI_phoneNumber);
        page.pushButtonCodes->click();
        QCOMPARE(request.count(), 0);
        QCOMPARE(page.errorToast()->errorText(), QStringLiteral("手机不能为空"));
        page.lineEditPhones->setText(QStringLiteral("123456789012"));
        page.pushButtonCodes->click();
        QCOMPARE(page.errorToast()->errorText(), QStringLiteral("手机长度不能超过11位"));
        // A refused request must not start the countdown, or the user would be locked out of the
        // button after a typing mistake.
        QVERIFY(!page.countdownTimerObject()->isActive());

        page.insertInternationalCode({{QStringLiteral("中国澳门"), QStringLiteral("853")}});
        page.picker()->slot_CodeListClicked(page.picker()->model()->index(0));
        QCOMPARE(page.lineEditCode->text(), QStringLiteral("+853"));
        page.lineEditPhones->setText(QStringLiteral("66123456"));
        // A code typed earlier belongs to an earlier request; asking for a new one must empty the
        // field.
        page.lineEditCodes->setText(QStringLiteral("99"));
        page.pushButtonCodes->click();
        // takeFirst() also removes the signal from the spy, so the count of 2 further down covers
        // only the later clicks.
        QCOMPARE(request.takeFirst().first().toString(), QStringLiteral("853-66123456"));
        QVERIFY(page.lineEditCodes->text().isEmpty());
        QVERIFY(page.countdownTimerObject()->isActive());
        QCOMPARE(page.countdownTimerObject()->interval(), 1000);
        // The slot shows the count and then lowers it: 61 calls show 60 down to 0 with the button
        // disabled, and the call after the loop restores the text, enables the button and stops
        // the timer. No event loop runs here, so the real timer adds no tick.
        for (int count = 60; count >= 0; --count) {
            page.slot_timer();
            QCOMPARE(page.pushButtonCodes->text(), QStringLiteral("重新获取%1S").arg(count));
            QVERIFY(!page.pushButtonCodes->isEnabled());
        }
        page.slot_timer();
        QCOMPARE(page.pushButtonCodes->text(), QStringLiteral("发送验证码"));
        QVERIFY(page.pushButtonCodes->isEnabled());
        QVERIFY(!page.countdownTimerObject()->isActive());
        // Twice within the first second: two requests, counting from 60.
        page.pushButtonCodes->click();
        page.slot_timer();
        // click() does nothing on a disabled button, so it is enabled by hand to get a second
        // request during the countdown.
        page.pushButtonCodes->setEnabled(true);
        page.pushButtonCodes->click();
        QCOMPARE(request.count(), 2);
        page.slot_timer();
        // The first tick showed 60 and this one shows 59, so the second request did not set the
        // count back.
        QCOMPARE(page.pushButtonCodes->text(), QStringLiteral("重新获取59S"));
        // Resetting the form leaves the countdown running.
        page.showBindForm();
        QVERIFY(page.countdownTimerObject()->isActive());
        QCOMPARE(page.lineEditCode->text(), QStringLiteral("+853"));
    }

    void toastRestartsItsTimer()
    {
        BindAccountUI page;
        page.showErrorMsg(QStringLiteral("第一"));
        QVERIFY(page.errorTimerObject()->isActive());
        QCOMPARE(page.errorTimerObject()->interval(), 5000);
        // Every message starts the 5000 ms again, whatever ran before.
        page.errorTimerObject()->stop();
        // The timer was stopped just before, so finding it active afterwards proves that this call
        // started it.
        page.showErrorMsg(QStringLiteral("第二"));
        QCOMPARE(page.errorToast()->errorText(), QStringLiteral("第二"));
        QVERIFY(page.errorTimerObject()->isActive());
        QCOMPARE(page.errorTimerObject()->interval(), 5000);
        QVERIFY(!page.errorToast()->isHidden());
        page.slot_timerError();
        QVERIFY(page.errorToast()->isHidden());
        QVERIFY(!page.errorTimerObject()->isActive());
    }

    // Wherever the toast shows, on both pages, at the scale of this screen
    // (the test runs on a 100 % and a 150 % screen), it leaves every field,
    // hint and button in sight and shows its whole text.
    void toastCoversNothing_data()
    {
        QTest::addColumn<int>("phoneState");
        QTest::newRow("binding") << 1;
        QTest::newRow("registration") << -1;
    }

    void toastCoversNothing()
    {
        QFETCH(int, phoneState);
        // 96 dots per inch is 100 %, so a screen at 144 gives 144 / 96 = 1.5. The override has to
        // precede the page, which is laid out at that scale.
        lumo_test::ScreenScaleOverride screen(float(QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0));
        BindAccountUI page;
        page.setPhoneState(phoneState);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.lineEditPhones->setText(QStringLiteral("13800138000"));
        // In the registration row the password and nickname are empty as well, yet the message is
        // about the code: the code is checked before them.
        page.lineEditCodes->setText(QStringLiteral("12"));
        page.pushButtonCompletes->click();
        const ErrorMsg *toast = page.errorToast();
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->errorText(), QStringLiteral("手机验证码长度只能为4个字符"));
        QVERIFY(page.rect().contains(toast->geometry()));
        const QList<QWidget *> parts = page.findChildren<QWidget *>();
        for (QWidget *part : parts) {
            const bool shows =
                qobject_cast<QLabel *>(part) || qobject_cast<QLineEdit *>(part) || qobject_cast<QPushButton *>(part);
            // Hidden parts can't be covered, and the toast's own label lies inside the toast, so
            // both are left out.
            if (!shows || !part->isVisible() || toast->isAncestorOf(part))
                continue;
            // A part may sit inside nested containers, so its corner is mapped to the page before
            // it is compared with the toast's rectangle.
            const QRect area(part->mapTo(&page, QPoint(0, 0)), part->size());
            QVERIFY2(!toast->geometry().intersects(area), qPrintable(part->objectName()));
        }
        auto *text = toast->findChild<QLabel *>();
        // Compares the room inside the label with what its font needs for the text, which catches
        // clipping that the toast's outer size would not show.
        QVERIFY(text->contentsRect().width() >= text->fontMetrics().horizontalAdvance(text->text()));
        QVERIFY(text->contentsRect().height() >= text->fontMetrics().height());
    }

    // No text of the pages, the toast and the buttons' changing faces
    // included, keeps a fixed pixel size on a 150 % screen: each is sized in
    // points or grows with the screen's scale.
    void textsGrowWithTheScreen()
    {
        const QMap<QString, int> at100 = pixelSizesAt(1.0f);
        const QMap<QString, int> at150 = pixelSizesAt(1.5f);
        // Makes sure the toast's label was really collected; with nothing collected, the loop
        // below would pass without checking anything.
        QVERIFY(at100.contains(QStringLiteral("m_pLabelError")));
        QStringList fixed;
        for (auto it = at150.cbegin(); it != at150.cend(); ++it) {
            const int before = at100.value(it.key());
            // Exact growth would be 1.5; 1.3 leaves room for rounding. A 14 px text should reach
            // 21 and is reported below 18.2. Sizes of 0, in points or absent at 100 %, are
            // skipped.
            if (before > 0 && it.value() > 0 && it.value() < before * 1.3)
                fixed << QStringLiteral("%1 %2->%3 px").arg(it.key()).arg(before).arg(it.value());
        }
        // Comparing the joined list with an empty string makes a failure print every text that did
        // not grow, with both sizes.
        QCOMPARE(fixed.join(QStringLiteral(", ")), QString());
    }

    // The account list shows its scroll bar only when its rows need it.
    void accountListScrollsOnlyWhenFull()
    {
        BindAccountUI page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setAccountChoiceList({candidate("a", "甲", 1, 2), candidate("b", "乙", 2, 0)});
        // Lets the pending layout work finish; the scroll bar's visibility is settled only after
        // that.
        QCoreApplication::processEvents();
        QVERIFY(!page.listWidget->verticalScrollBar()->isVisible());
        QVector<BindAccountHelp::Spinner> many;
        for (int i = 0; i < 12; ++i)
            many << candidate(QStringLiteral("a%1").arg(i), QStringLiteral("甲"), 1, i);
        page.setAccountChoiceList(many);
        QCoreApplication::processEvents();
        QVERIFY(page.listWidget->verticalScrollBar()->isVisible());
    }

    void phoneStateRows()
    {
        BindAccountUI page;
        // isVisible() is true only when all parents are visible too, so the page has to be shown
        // before the rows can be told apart.
        page.show();
        QVERIFY(page.lineEditPSDs->isVisible() && page.lineEditNicks->isVisible());
        page.setPhoneState(1);
        QVERIFY(!page.lineEditPSDs->isVisible() && !page.labelNicks->isVisible() && !page.widget_2->isVisible());
        // Going back to -1 must bring the rows back, since the same page object serves both
        // states.
        page.setPhoneState(-1);
        QCOMPARE(page.phoneState(), -1);
        QVERIFY(page.lineEditPSDs->isVisible() && page.labelPasswords->isVisible() && page.widget_3->isVisible());
        page.setTitleText(QStringLiteral("完成注册"));
        QCOMPARE(page.labelAccounts->text(), QStringLiteral("完成注册"));
        QCOMPARE(page.windowTitle(), QStringLiteral("完成注册"));
        QVERIFY(page.pushButtonContacts->text().startsWith(QStringLiteral("客服热线：400-")));
    }

    void choiceRowsAndTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::newRow("QQ") << 1 << "QQ绑定  该账号包含0个VIP课程" << true;
        QTest::newRow("WeChat") << 2 << "微信绑定  该账号包含0个VIP课程" << true;
        QTest::newRow("Weibo") << 3 << "微博绑定  该账号包含0个VIP课程" << true;
        // An unlisted type still gets a usable row: the course count stands alone, with no binding
        // text before it and no picture.
        QTest::newRow("other") << 7 << "该账号包含0个VIP课程" << false;
    }

    void choiceRowsAndTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, picture);
        // The row's pictures are relative to the program folder.
        ProgramFolder::overrideForTesting(qEnvironmentVariable("LUMO_SKIN_FOLDER"));
        // The folder is replaced only while the row is constructed, so the row must take what it
        // needs from it there; setSpinner() runs after the override has been changed again.
        SpinnerForm row;
        ProgramFolder::overrideForTesting(QString());
        row.setSpinner(candidate(QStringLiteral("lily01"), QStringLiteral("莉莉"), type, 0));
        QCOMPARE(row.accountNickText(), QStringLiteral("lily01(莉莉)"));
        QCOMPARE(row.curriculumText(), text);
        QCOMPARE(row.hasPicture(), picture);
        QVERIFY(row.windowFlags() & Qt::FramelessWindowHint);
    }

    void choiceSelection()
    {
        BindAccountUI page;
        QSignalSpy ok(&page, &BindAccountUI::signal_BindAccountUI_ok);
        // An empty list still switches to the choice page, where nothing can be confirmed until a
        // row is picked.
        page.setAccountChoiceList({});
        QCOMPARE(page.stackedWidget_2->currentIndex(), 1);
        QCOMPARE(page.listWidget->count(), 0);
        QVERIFY(!page.pushButtonDetermine->isEnabled());

        // Rows 0 and 2 share the account "a" but differ in nickname and course count, which lets
        // the checks below tell which row's data was taken.
        page.setAccountChoiceList(
            {candidate("a", "甲", 1, 2), candidate("b", "乙", 2, 0), candidate("a", "甲2", 3, 5)});
        QCOMPARE(page.listWidget->count(), 3);
        QCOMPARE(page.listWidget->item(1)->data(Qt::UserRole).toString(), QStringLiteral("b"));
        QCOMPARE(page.listWidget->item(0)->sizeHint(), rowAt(page, 0)->sizeHint());
        QVERIFY(page.listWidget->item(0)->sizeHint().height() >= 38);
        QTest::mouseClick(rowAt(page, 1)->findChild<QRadioButton *>(), Qt::LeftButton);
        QVERIFY(page.pushButtonDetermine->isEnabled());
        QVERIFY(rowAt(page, 1)->isChecked());
        // The same account in two rows: both checked; the other row unchecked.
        rowAt(page, 0)->slot_radioButtonOK();
        QVERIFY(rowAt(page, 0)->isChecked() && rowAt(page, 2)->isChecked());
        QVERIFY(!rowAt(page, 1)->isChecked());
        // Both rows of the account are checked, but the selection comes from the row that was
        // picked: 2 courses from row 0, not 5 from row 2.
        QCOMPARE(page.selected().vipCount, 2);
        // Picking the chosen row again must leave it checked; the slot selects and does not
        // toggle.
        rowAt(page, 0)->slot_radioButtonOK();
        QVERIFY(rowAt(page, 0)->isChecked());

        // A refill keeps the choice made before it.
        page.setAccountChoiceList({candidate("c", "丙", 0, 1)});
        QCOMPARE(page.listWidget->count(), 1);
        QVERIFY(page.pushButtonDetermine->isEnabled());
        page.pushButtonDetermine->click();
        QCOMPARE(ok.count(), 1);
        // The list now holds only "c", yet the selection is still row 0 of the earlier list, so
        // confirming reports "a" with its first nickname.
        QCOMPARE(page.selected().account, QStringLiteral("a"));
        QCOMPARE(page.selected().nickname, QStringLiteral("甲"));
        page.showBindForm();
        QCOMPARE(page.stackedWidget_2->currentIndex(), 0);
    }

    // Both pages of the stack have their own quit and minimise buttons wired to the same signals,
    // so one click on each gives a count of 2; the login button exists once. click() works without
    // showing the page.
    void windowButtons()
    {
        BindAccountUI page;
        QSignalSpy quit(&page, &BindAccountUI::signal_BindAccountUI_quit);
        QSignalSpy min(&page, &BindAccountUI::signal_BindAccountUI_Min);
        QSignalSpy login(&page, &BindAccountUI::signal_BindAccountUI_login);
        page.pushButtonQuits->click();
        page.pushButtonQuits_2->click();
        page.pushButtonMins->click();
        page.pushButtonMins_2->click();
        page.pushButtonLogins->click();
        QCOMPARE(quit.count(), 2);
        QCOMPARE(min.count(), 2);
        QCOMPARE(login.count(), 1);
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(TestBindAccount)
#include "tst_bind_account.moc"
