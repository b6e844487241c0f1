// Signing in through the adapter: the login page's requests at the fixture
// server, the own-user record, the per-account guard (also across processes),
// the remembered login, the lesson pages after a sign-in, the failure texts,
// the social sign-in, the account binding and the unbind page, and that no
// secret reaches the log.

#include "home_pages.h"
#include "sign_in_shell.h"

#include "sign_in/account_lock.h"
#include "sign_in/sign_in_texts.h"

#include <core_kit/name_password_information.h>
#include <home_frame/home_frame.h>
#include <test_support/log_capture.h>
#include <wke/wke_backend.h>

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <csignal>
#include <thread>

using namespace shell_test;

namespace {

// The product is 86,400,000, which fits a 32-bit int. init() hands it to the adapter class before
// the adapter of a test is built.
constexpr int kNoLaunchTick = 24 * 3600 * 1000;
constexpr int kWaitMs = SignInShell::kWaitMs;
// guardAcrossProcesses() sets this variable for the child it starts and main() looks for it, so
// both sides must use this one constant.
constexpr const char *kHoldAccountVariable = "LUMO_TEST_HOLD_ACCOUNT";
// Compared by content with the name the slot watcher receives, so it has to match the slot's
// spelling letter for letter. If the slot is renamed without this string, the watcher lets the
// services start up and the 300 ms check waits in vain.
const char *const kServicesStart = "slot_STimeOut_LoginSucces_Init";

// Builds the answer of a successful sign-in. The default uid 10086 is the same number
// guardAcrossProcesses() gives its child as text; if one changes, the two no longer compete for
// the same account.
NetGateHelper::User_Base_Data student(qint64 uid = 10086)
{
    NetGateHelper::User_Base_Data data;
    data.uid = uid;
    data.account = "stu_lin";
    data.nickname = "林同学";
    data.email = "lin@school.test";
    data.phone = "13800000001";
    data.qq = "12345";
    data.headImg = "https://img.school.test/lin.png";
    // The characters +, / and = have a meaning of their own in a query string, so a token sent
    // without percent-encoding shows up in the request checks.
    data.token = "tok-en+/=1";
    return data;
}

// Receives what QDesktopServices would open in a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it must stay a
    // slot named "open" that takes a QUrl.
    void open(const QUrl &url) { opened << url; }
};

} // namespace

// Each test function, and each data row, runs between init() and cleanup() with a fixture and an
// adapter of its own. Tests drive the adapter by emitting the home window's signals or calling its
// slots, then look at four places: the requests at the fixture server, the recorded boxes in tips,
// the recorded program starts in starts, and the page on show. The slot watcher set in init()
// decides which slots may run, and blockWebResults steers it.
class SignInTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInShell> fx;
    // Points into fx and owns nothing; it is valid from init() until cleanup() destroys the
    // fixture.
    ShellFixture *shell = nullptr;
    // Lives as long as the test object, not just one test, so init() has to reset it or the loads
    // of an earlier row would still be listed.
    wke::TestBackend webEngine;
    // Shared with the adapter's tip seam: a test sets answer before the call that opens a box and
    // afterwards reads from shown what was asked. Setting answer too late leaves the former value
    // in force.
    std::shared_ptr<ScriptedTips::State> tips;
    // A restart appears here as an entry instead of a running program, so tests read its size: 0
    // for no restart, 1 for exactly one.
    std::shared_ptr<QVector<RecordingLauncher::Start>> starts;
    // Slot names in the order the watcher saw them, including those it then refused to let run.
    QStringList entered;
    // Results of the web API arrive later on their own; the tests call the
    // result slots themselves, so the answers' own deliveries are kept out.
    bool blockWebResults = true;
    MainApapter *adapter = nullptr;

    HomeFrame *home() { return MainApapterTestAccess::home(*adapter); }
    // A reference to the adapter's own record, not a copy: assigning own().token in a test changes
    // what the adapter sends next.
    UserInfoHelp::UserSelf &own() { return *MainApapterTestAccess::userSelf(*adapter); }
    QString currentPage() { return home_pages::current(); }
    bool lessonPageShown() { return currentPage() == QLatin1String(home_pages::kLesson); }
    QString windowTitle() { return home_pages::windowTitle(); }
    bool loginPageShows(const QString &text) { return home_pages::loginPageShows(text); }
    bool waitForRequest(const QByteArray &path) { return fx->waitForRequest(path); }
    // Returns whether a request came, not whether the expectation was met. Callers therefore write
    // !requestArrivesAt(path, false) for "none came", or compare the result with the expected
    // flag.
    bool requestArrivesAt(const QByteArray &path, bool expected) { return fx->requestArrivesAt(path, expected); }
    QByteArray sentTo(const QByteArray &path) { return fx->sentTo(path); }
    // Calls a result slot as NetGate would deliver it.
    template<class Call>
    void deliver(Call call)
    {
        // Keeps the former value rather than assuming true, so a call made while a test has
        // already opened the gate does not close it. Only what runs inside call() gets through; an
        // answer that is delivered later by the event loop meets the gate as it was before.
        const bool blocked = blockWebResults;
        blockWebResults = false;
        call();
        blockWebResults = blocked;
    }

private slots:
    // The order matters: the program folder, the page engine and the launch delay are prepared
    // before the adapter is built, and the watcher is in place before the login page shows. A
    // failed QVERIFY here leaves init() early, and QtTest then does not run the test function.
    void init()
    {
        fx = std::make_unique<SignInShell>();
        QVERIFY(fx->runtime.isValid());
        shell = &fx->shell;
        // The social sign-in page's engine, from the program folder.
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libwke.so"),
                            shell->folder.filePath(QStringLiteral("libwke.so"))));
        // Empties the list of loads, on which socialLinksReachThePage() relies when it compares
        // the whole list with a single link.
        webEngine.reset();
        wke::installBackend(&webEngine);
        // Done here and again in cleanup(), so that a login remembered in one test is not found in
        // memory by the next.
        NamePasswordInformation::resetForTesting();
        // New objects instead of cleared ones: anything that still holds the state of the previous
        // test writes into that old state and not into this test's records.
        tips = std::make_shared<ScriptedTips::State>();
        starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        entered.clear();
        // QtTest runs all functions and rows on one test object, so plain members survive from
        // test to test. Several tests leave the gate open at their end, and this closes it again.
        blockWebResults = true;
        // A static setting of the class, made before the adapter exists so that it already holds
        // while the adapter is being built.
        MainApapter::setLaunchDelayForTesting(kNoLaunchTick);
        adapter = adapterWithSeams(tips, starts);
        // The return value decides whether the slot's body runs. The lambda reads blockWebResults
        // at the time of each call, so changing the member takes effect at once without setting a
        // new watcher.
        adapter->setSlotWatcherForTesting([this](const char *slot) {
            const QByteArray name(slot);
            // Recorded before the decision below; this is how signInResultShowsTheLessonPages()
            // can see the services' start although the slot itself is refused.
            entered << QString::fromLatin1(name);
            if (name == kServicesStart)
                return false; // the services' start-up is the services test's
            // With the gate closed "slot_http_CheckLoginSucc" gives false and is held back, while
            // "slot_HomeFrame_Login" gives true. With the gate open both run.
            return !(blockWebResults && name.startsWith("slot_http_"));
        });
        // Tests start from the visible login page; those that need another page, such as the
        // hidden-page row of failureAnswers(), switch to it themselves.
        adapter->LoginFormShow();
    }

    void cleanup()
    {
        fx.reset();
        NamePasswordInformation::resetForTesting();
    }

    // The expected links follow one rule: the text "&scope=snsapi_login" is taken out wherever it
    // stands and put back once, before the last ampersand that remains.
    void wechatLinkRewrite_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown");
        QTest::newRow("scope before the last parameter") << "https://wx.test/qr?a=1&scope=snsapi_login&c=3"
                                                         << "https://wx.test/qr?a=1&scope=snsapi_login&c=3";
        // Taking the scope out leaves a=1&b=2&c=3. The last ampersand is the one before c, so the
        // scope lands between b and c.
        QTest::newRow("a, scope, b, c becomes a, b, scope, c") << "https://wx.test/qr?a=1&scope=snsapi_login&b=2&c=3"
                                                               << "https://wx.test/qr?a=1&b=2&scope=snsapi_login&c=3";
        // Without the scope only "?scope=x" is left, which has no ampersand to put the scope in
        // front of, so it does not come back. The first parameter stays because it has another
        // value and no leading ampersand.
        QTest::newRow("only ampersand is the scope's") << "https://wx.test/qr?scope=x&scope=snsapi_login"
                                                       << "https://wx.test/qr?scope=x";
        QTest::newRow("scope alone is lost") << "https://wx.test/qr?&scope=snsapi_login"
                                             << "https://wx.test/qr?";
        // Both copies go, leaving a=1&b=2&c=3, and a single one returns before c. Taking out just
        // the first copy would leave two in the result.
        QTest::newRow("twice, moved once") << "https://wx.test/qr?a=1&scope=snsapi_login&b=2&scope=snsapi_login&c=3"
                                           << "https://wx.test/qr?a=1&b=2&scope=snsapi_login&c=3";
        QTest::newRow("without it unchanged") << "https://wx.test/qr?a=1&b=2"
                                              << "https://wx.test/qr?a=1&b=2";
        QTest::newRow("case matters") << "https://wx.test/qr?a=1&SCOPE=snsapi_login&b=2"
                                      << "https://wx.test/qr?a=1&SCOPE=snsapi_login&b=2";
    }

    void wechatLinkRewrite()
    {
        QFETCH(QString, link);
        QFETCH(QString, shown);
        QCOMPARE(sign_in::wechatLinkWithScopeLast(link), shown);
    }

    // The QQ and Weibo links reach the social sign-in page unchanged; the
    // WeChat link with its scope moved.
    void socialLinksReachThePage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("loaded");
        // One link for all three rows, so a difference in what is loaded can come only from the
        // kind. For WeChat the order a, scope, b, c turns into a, b, scope, c.
        const QString wechat = QStringLiteral("https://wx.test/qr?a=1&scope=snsapi_login&b=2&c=3");
        QTest::newRow("QQ") << 1 << wechat << wechat;
        QTest::newRow("WeChat") << 2 << wechat << "https://wx.test/qr?a=1&b=2&scope=snsapi_login&c=3";
        QTest::newRow("Weibo") << 3 << wechat << wechat;
    }

    void socialLinksReachThePage()
    {
        QFETCH(int, kind);
        QFETCH(QString, link);
        QFETCH(QString, loaded);
        // The gate is closed here, so a direct call of a result slot would be held back by the
        // watcher; deliver() opens it for this one call.
        deliver([&] {
            if (kind == 1)
                adapter->slot_http_ThirdQQLoginSucc(link.toStdString());
            else if (kind == 2)
                adapter->slot_http_ThirdWeiXinLoginSucc(link.toStdString());
            else
                adapter->slot_http_ThirdWeiBoLoginSucc(link.toStdString());
        });
        QCOMPARE(currentPage(), QStringLiteral("ThirdLoginUi"));
        // Comparing the whole list also shows that the page was loaded exactly once.
        QCOMPARE(webEngine.loads(), QStringList{loaded});
    }

    void accountLoginAsksTheServer()
    {
        // Emitting the home window's signal, instead of calling the slot, covers the connection
        // between window and adapter as well.
        emit home()->signal_HomeFrame_Login(QStringLiteral("stu_lin"), QStringLiteral("s3cret"));
        QVERIFY(waitForRequest("/api/login/standard"));
        const QByteArray query = sentTo("/api/login/standard");
        QVERIFY(query.contains("account=stu_lin"));
        // The typed password must not appear as plain text in the query that carries the account
        // name.
        QVERIFY(!query.contains("s3cret"));
    }

    // No phone sign-in before a code was asked for; after one request, any
    // phone and code go out.
    void phoneLoginNeedsACodeRequestFirst()
    {
        // The adapter is fresh from init() and no code was asked for yet, so the sign-in is
        // answered on the login page with a hint.
        adapter->slot_HomeFrame_LoginOnMobile(QStringLiteral("13800000001"), QStringLiteral("1234"));
        QVERIFY(loginPageShows(QStringLiteral("请先获取验证码")));
        adapter->slot_HomeFrame_UpdatePhoneCode(QStringLiteral("13800000001"));
        QVERIFY(waitForRequest("/api/verify/available/phone"));
        QVERIFY(sentTo("/api/verify/available/phone").contains("phone=13800000001"));
        // Asking for a code only checks the phone number; it must not start a sign-in by itself.
        QVERIFY(!requestArrivesAt("/login/phone", false));
        // Number and code differ on purpose from the request above (13900000002 against
        // 13800000001): what counts is that a code was asked for, not for which phone.
        adapter->slot_HomeFrame_LoginOnMobile(QStringLiteral("13900000002"), QStringLiteral("5678"));
        QVERIFY(waitForRequest("/login/phone"));
        const QByteArray sent = sentTo("/login/phone");
        QVERIFY(sent.contains("phone=13900000002"));
        QVERIFY(sent.contains("code=5678"));
    }

    void phoneAvailability()
    {
        adapter->slot_HomeFrame_UpdatePhoneCode(QStringLiteral("13800000001"));
        blockWebResults = false;
        adapter->slot_http_PhoneIsAvailableSucc(true); // no account uses it: the registration page
        QCOMPARE(currentPage(), QLatin1String(home_pages::kBind));
        QCOMPARE(windowTitle(), QStringLiteral("完成注册"));
        // For an unused number the registration page opens and no SMS goes out yet.
        QVERIFY(!requestArrivesAt("/verify/sms/send", false));
        blockWebResults = true;
        // The opposite answer: an account uses the number, so the code is sent. The answer is a
        // bare flag, hence the number in the SMS request must be the one the adapter kept from
        // slot_HomeFrame_UpdatePhoneCode().
        deliver([&] { adapter->slot_http_PhoneIsAvailableSucc(false); });
        QVERIFY(waitForRequest("/verify/sms/send"));
        QVERIFY(sentTo("/verify/sms/send").contains("phone=13800000001"));
    }

    void socialButtons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("QQ") << 1 << QByteArray("/api/login/qq/authorizeLink");
        QTest::newRow("WeChat") << 2 << QByteArray("/api/login/wechat/qrcode");
        QTest::newRow("Weibo") << 3 << QByteArray("/api/login/weibo/authorizeLink");
        // A value outside the three known kinds; the empty path marks the row as "no request
        // expected".
        QTest::newRow("other") << 7 << QByteArray();
    }

    void socialButtons()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, path);
        adapter->slot_HomeFrame_ThirdLogin(static_cast<login_def::ThirdLoginType>(type));
        // The kind is taken over before any answer arrives, and also for the unknown value 7.
        QCOMPARE(MainApapterTestAccess::loginKind(*adapter), type);
        if (path.isEmpty()) {
            // That nothing is sent can only be checked by giving it time. The count covers every
            // path, so a request to a wrong address fails the row too.
            QTest::qWait(300);
            QCOMPARE(shell->api.requestCount(), 0);
        } else {
            QVERIFY(waitForRequest(path));
        }
    }

    void ownUserRecordFromTheAnswer()
    {
        UserInfoHelp::UserSelf record;
        // Filled beforehand to tell two cases apart: the nickname must be replaced by the answer,
        // while the birthday must survive it.
        record.birthday = QStringLiteral("2001-01-01");
        record.nickname = QStringLiteral("old");
        // Larger than any 32-bit number (the unsigned limit is 4,294,967,295), so a uid that
        // passes through an int on its way to uid or uidText comes out changed.
        NetGateHelper::User_Base_Data data = student(7000000001LL);
        // The two spare texts carry the gender and the description, as the comparisons of
        // record.gender and record.description below show.
        data.spareText1 = "男";
        data.spareText2 = "";
        MainApapterTestAccess::fillOwnUserRecord(&record, data);
        QCOMPARE(record.uid, 7000000001LL);
        QCOMPARE(record.uidText, QStringLiteral("7000000001"));
        QCOMPARE(record.account, QStringLiteral("stu_lin"));
        QCOMPARE(record.nickname, QStringLiteral("林同学"));
        QCOMPARE(record.gender, QStringLiteral("男"));
        QCOMPARE(record.email, QStringLiteral("lin@school.test"));
        QCOMPARE(record.phone, QStringLiteral("13800000001"));
        QCOMPARE(record.qq, QStringLiteral("12345"));
        QCOMPARE(record.headImg, QStringLiteral("https://img.school.test/lin.png"));
        QCOMPARE(record.description, QString());
        QCOMPARE(record.token, QStringLiteral("tok-en+/=1"));
        // The answer brings no password, so the record's password stays empty.
        QCOMPARE(record.password, QString());
        QCOMPARE(record.birthday, QStringLiteral("2001-01-01")); // not a field of the answer
        QCOMPARE(record.imPassword, QStringLiteral("790482"));   // the configured default
    }

    // The remember box is saved at once; a sign-in result is remembered only
    // with it on, with the password typed for that account (kept in the
    // session's secret store, which scripts/test.sh starts).
    void rememberedLogin_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void rememberedLogin()
    {
        QFETCH(bool, remember);
        // The box is set before the sign-in, because the sign-in result looks at it when it
        // decides whether to remember the login.
        emit home()->signal_HomeFrame_RemberPassWord(remember);
        QSettings saved(shell->folder.filePath(QStringLiteral("systemSetting.ini")), QSettings::IniFormat);
        // Read from the settings file right after the signal, with no waiting in between: the
        // choice must already be written.
        QCOMPARE(saved.value(QStringLiteral("systemSetting/RemerberPassword")).toBool(), remember);
        // The sign-in result has no password in it, so the one to be remembered has to be kept
        // from this call. The account typed here is the one student() answers with.
        adapter->slot_HomeFrame_Login(QStringLiteral("stu_lin"), QStringLiteral("typed-pw"));
        deliver([&] { adapter->slot_http_CheckLoginSucc(student()); });
        // Drops the instance in memory, so the next getInstance() has to get the login back from
        // where it was stored.
        NamePasswordInformation::resetForTesting();
        const structLogin latest = NamePasswordInformation::getInstance()->getLatestAccountSt();
        // With the box off all three fields come back empty, not only the password.
        QCOMPARE(latest.id, remember ? QStringLiteral("stu_lin") : QString());
        QCOMPARE(latest.password, remember ? QStringLiteral("typed-pw") : QString());
        QCOMPARE(latest.headiconurl, remember ? QStringLiteral("https://img.school.test/lin.png") : QString());
        // The clear password is in no file of the program folder.
        for (const QString &name : QDir(shell->folder.path()).entryList(QDir::Files)) {
            QFile file(shell->folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("typed-pw"), qPrintable(name));
        }
    }

    // The course request goes out and the lesson page shows in its loading
    // state at once; the services start 300 ms later.
    void signInResultShowsTheLessonPages()
    {
        QElapsedTimer clock;
        // Started before the result is delivered, so the time measured at the end includes the
        // whole delay and cannot come out too short.
        clock.start();
        deliver([&] { adapter->slot_http_CheckLoginSucc(student()); });
        QVERIFY(lessonPageShown());
        // Checked before the first wait: the start of the services must come from a later event
        // and not from within the result slot.
        QVERIFY(!entered.contains(QLatin1String(kServicesStart)));
        QVERIFY(waitForRequest("/api/course/queryByStudent"));
        const QByteArray query = sentTo("/api/course/queryByStudent");
        QVERIFY(query.contains("pageIndex=1"));
        QVERIFY(query.contains("pageSize=20"));
        // The token tok-en+/=1 in encoded form: + becomes %2B, / becomes %2F, = becomes %3D, and
        // the hyphen stays. An unencoded + would be read as a space by many servers.
        QVERIFY(query.contains("token=tok-en%2B%2F%3D1"));
        QVERIFY(waitForRequest("/api/userInfo/query-phone-status"));
        // The watcher notes the slot's name and then refuses it, so this waits for the attempt
        // while no service really starts.
        LUMO_WAIT_VERIFY(entered.contains(QLatin1String(kServicesStart)), kWaitMs, QString());
        QVERIFY(clock.elapsed() >= 300);
        // An account sign-in leaves the login kind at 4, the value the binding tests use for
        // "account".
        QCOMPARE(MainApapterTestAccess::loginKind(*adapter), 4);
        QVERIFY(MainApapterTestAccess::hasSkinDownloader(*adapter));
        QCOMPARE(own().uidText, QStringLiteral("10086"));
    }

    // Which sign-in result leads where: the lesson pages, the unbind notice
    // (after an account was chosen among several) or the binding-status
    // request.
    void acceptingASignInResult_data()
    {
        QTest::addColumn<bool>("isPhone");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("phoneChoice");
        QTest::addColumn<bool>("accountChoice");
        QTest::addColumn<bool>("lessonPage");
        QTest::addColumn<bool>("unbindNotice");
        QTest::addColumn<bool>("statusAsked");
        // The only row that asks for the binding status: an account result with no choice among
        // several accounts before it.
        QTest::newRow("account") << false << 0 << false << false << true << false << true;
        // After a choice it is already known that the phone has several accounts, so the notice
        // comes at once and the status is not asked for.
        QTest::newRow("account chosen among several") << false << 4 << false << true << true << true << false;
        QTest::newRow("phone") << true << 0 << false << false << true << false << false;
        QTest::newRow("phone, account chosen") << true << 0 << true << false << true << true << false;
        // The kind is 4 from an earlier account sign-in, so a phone result changes nothing: no
        // page, no box, no request.
        QTest::newRow("phone after an account sign-in") << true << 4 << false << false << false << false << false;
    }

    void acceptingASignInResult()
    {
        QFETCH(bool, isPhone);
        QFETCH(int, kind);
        QFETCH(bool, phoneChoice);
        QFETCH(bool, accountChoice);
        QFETCH(bool, lessonPage);
        QFETCH(bool, unbindNotice);
        QFETCH(bool, statusAsked);
        // The three values are the adapter's memory of the steps before the result; setting them
        // directly replaces playing those steps through.
        MainApapterTestAccess::setLoginKind(*adapter, kind);
        MainApapterTestAccess::setPhoneChoice(*adapter, phoneChoice);
        MainApapterTestAccess::setAccountChoice(*adapter, accountChoice);
        NetGateHelper::User_Base_Data data = student();
        data.isPhoneLogin = isPhone;
        deliver([&] { adapter->slot_http_CheckLoginSucc(data); });
        QCOMPARE(lessonPageShown(), lessonPage);
        QCOMPARE(tips->shown.size(), unbindNotice ? 1 : 0);
        if (unbindNotice)
            QCOMPARE(tips->shown.first().message,
                     QStringLiteral("您的账号与其他账号绑定同一台手机，请到网页端解绑账号。"));
        // Takes both outcomes: the status request must come in the first row and must stay away in
        // the others.
        QCOMPARE(requestArrivesAt("/api/userInfo/query-phone-status", statusAsked), statusAsked);
    }

    // A second client of the same account is refused while the first runs;
    // once the first is killed the account can be taken at once.
    void guardAcrossProcesses()
    {
        // The second client is this same test program, started again with the variable that makes
        // main() call holdAccount() instead of running tests.
        QProcess holder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Must be the uid of student(), or the two processes would hold different accounts and the
        // refusal below would not happen.
        environment.insert(QString::fromLatin1(kHoldAccountVariable), QStringLiteral("10086"));
        holder.setProcessEnvironment(environment);
        holder.start(QCoreApplication::applicationFilePath(), QStringList());
        // The child prints only after it has the guard, so waiting for its line rules out that
        // this process tries first and wins.
        QVERIFY(holder.waitForReadyRead(kWaitMs));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

        deliver([&] { adapter->slot_http_CheckLoginSucc(student()); });
        QVERIFY(loginPageShows(QStringLiteral("该账号已经登录")));
        QVERIFY(!lessonPageShown());
        QVERIFY(!requestArrivesAt("/api/course/queryByStudent", false));

        ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
        // Waits until the child has really ended. SIGKILL lets it run no code of its own, so the
        // guard must become free through the end of the process alone.
        QVERIFY(holder.waitForFinished(kWaitMs));
        // The same adapter tries again, which shows that a refusal leaves it able to sign in
        // later.
        deliver([&] { adapter->slot_http_CheckLoginSucc(student()); });
        QVERIFY(lessonPageShown());
    }

    // Within one process the guard is taken once: a second attempt fails
    // like another client's.
    void guardTakenOncePerProcess()
    {
        QVERIFY(MainApapterTestAccess::checkLoginValid(*adapter, 555, 2));
        // The account is the same and only the last argument differs (3 instead of 2), so the
        // account alone decides about the refusal.
        QVERIFY(!MainApapterTestAccess::checkLoginValid(*adapter, 555, 3));
        QVERIFY(loginPageShows(QStringLiteral("该账号已经登录")));
        AccountLock other;
        // A separate lock object in the same process is refused as well; the guard does not let
        // its own process in twice.
        QVERIFY(!other.acquire(555));
        // The neighbouring uid is free: the guard holds one account, not the whole program.
        QVERIFY(other.acquire(556));
    }

    // The teardown (a quit or a switch of account) gives the account up at
    // once, before the process has ended.
    void teardownReleasesTheGuard()
    {
        QVERIFY(MainApapterTestAccess::checkLoginValid(*adapter, 557, 2));
        AccountLock other;
        // Shows that the account is really held before the teardown; without this the last check
        // would prove nothing.
        QVERIFY(!other.acquire(557));
        MainApapterTestAccess::releaseAll(*adapter);
        // This process is still running, so the guard can only have been given up by releaseAll().
        QVERIFY(other.acquire(557));
    }

    void failureAnswers_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("loginPageHidden");
        QTest::addColumn<QString>("pageText");
        QTest::addColumn<QString>("boxText");
        const QString msg = QStringLiteral("服务器说不行");
        QTest::newRow("sign-in failed, page visible") << "CheckLoginFailed" << false << msg << QString();
        // With the login page hidden, its text line would not be seen, so the same message goes
        // into a box. The two sign-in rows differ only in this flag.
        QTest::newRow("sign-in failed, page hidden") << "CheckLoginFailed" << true << QString() << msg;
        QTest::newRow("phone check failed") << "PhoneIsAvailableFailed" << false << msg << QString();
        QTest::newRow("SMS failed") << "SendSMSIdentifyComdResultFail" << false << msg << QString();
        QTest::newRow("QQ link failed") << "ThirdQQLoginFail" << false << msg << QString();
        QTest::newRow("Weibo link failed") << "ThirdWeiBoLoginFail" << false << msg << QString();
        QTest::newRow("WeChat link failed") << "ThirdWeiXinLoginFail" << false << msg << QString();
    }

    void failureAnswers()
    {
        // The name selects the call in the chain below. A name that is not listed there ends in
        // the last branch, the WeChat one, so a new row needs a branch of its own.
        QFETCH(QString, slot);
        QFETCH(bool, loginPageHidden);
        QFETCH(QString, pageText);
        QFETCH(QString, boxText);
        blockWebResults = false;
        if (loginPageHidden)
            home()->showBindAccountForm();
        const std::string msg = "服务器说不行";
        if (slot == QLatin1String("CheckLoginFailed"))
            adapter->slot_http_CheckLoginFailed(0, 8403001, msg, "m1");
        else if (slot == QLatin1String("PhoneIsAvailableFailed"))
            adapter->slot_http_PhoneIsAvailableFailed(1, msg, "m1");
        else if (slot == QLatin1String("SendSMSIdentifyComdResultFail"))
            adapter->slot_http_SendSMSIdentifyComdResultFail(1, msg, "m1");
        else if (slot == QLatin1String("ThirdQQLoginFail"))
            adapter->slot_http_ThirdQQLoginFail(1, msg, "m1");
        else if (slot == QLatin1String("ThirdWeiBoLoginFail"))
            adapter->slot_http_ThirdWeiBoLoginFail(1, msg, "m1");
        else
            adapter->slot_http_ThirdWeiXinLoginFail(1, msg, "m1");
        if (pageText.isEmpty()) {
            QVERIFY(!loginPageShows(QStringLiteral("服务器说不行")));
        } else {
            // Text and box exclude each other: a row with a page text expects no box, and the
            // hidden-page row expects a box and no text.
            QVERIFY(loginPageShows(pageText));
            QCOMPARE(currentPage(), QLatin1String(home_pages::kLogin));
        }
        QCOMPARE(tips->shown.size(), boxText.isEmpty() ? 0 : 1);
        if (!boxText.isEmpty()) {
            QCOMPARE(tips->shown.first().message, boxText);
            QCOMPARE(tips->shown.first().page, 1);
        }
        // None of these failures may restart the program, unlike a disabled account.
        QVERIFY(starts->isEmpty());
    }

    void disabledAccountRestarts()
    {
        blockWebResults = false;
        // The words passed in must not be shown: the box below has a fixed text of the program's
        // own.
        adapter->slot_http_DisableAccount("the server's own words");
        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown.first().message, QStringLiteral("帐号被禁用请联系客服!!！"));
        QCOMPARE(tips->shown.first().page, 1);
        // One start of LUMO together with the teardown makes up the restart.
        QCOMPARE(starts->size(), 1);
        QVERIFY(starts->first().program.endsWith(QLatin1String("/LUMO")));
        QVERIFY(MainApapterTestAccess::tornDown(*adapter));
    }

    // A token with an empty state is only recorded; the page's user record
    // then signs the student in.
    void socialSignInCompletes()
    {
        // The social page reports in two steps, first the token with its state and then the user
        // record, and this test follows the same order.
        UserInfoHelp::UserSelf fromPage;
        fromPage.token = QStringLiteral("social-token");
        adapter->slot_HomeFrame_thirdLoginToken(fromPage, QString());
        QCOMPARE(own().token, QStringLiteral("social-token"));
        // The token alone must not sign in; the lesson page waits for the second step.
        QVERIFY(!lessonPageShown());
        fromPage.uid = 4242;
        fromPage.account = QStringLiteral("qq_user");
        fromPage.nickname = QStringLiteral("企鹅");
        // An empty password in the page's record must not overwrite the configured one, which is
        // compared below.
        fromPage.imPassword = QString(); // empty: keeps the default
        adapter->slot_HomeFrame_thirdLoginFinished(fromPage);
        QVERIFY(lessonPageShown());
        QCOMPARE(own().uid, 4242);
        QCOMPARE(own().account, QStringLiteral("qq_user"));
        QCOMPARE(own().imPassword, QStringLiteral("790482"));
        // Once completed, a social sign-in is treated like an account sign-in: the kind is 4.
        QCOMPARE(MainApapterTestAccess::loginKind(*adapter), 4);
        QVERIFY(waitForRequest("/api/userInfo/query-phone-status"));
        QVERIFY(sentTo("/api/userInfo/query-phone-status").contains("token=social-token"));
    }

    void socialSignInOutcomes_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("title");
        // A state means that this social account still needs a phone, so the page for completing
        // the registration opens, without a box.
        QTest::newRow("state: bind a phone") << "st-1"
                                             << "t"
                                             << "a" << QString() << false << "完成注册";
        // Signed in at the social service but no account came with it: the box is followed by a
        // restart.
        QTest::newRow("token, no account") << ""
                                           << "t"
                                           << ""
                                           << "不好意思登录失败~" << true << QString();
        // Without a token the failure is only reported; the program goes on without a restart.
        QTest::newRow("no token") << ""
                                  << ""
                                  << ""
                                  << "第三方登录失败，请重新登录" << false << QString();
    }

    void socialSignInOutcomes()
    {
        QFETCH(QString, state);
        QFETCH(QString, token);
        QFETCH(QString, account);
        QFETCH(QString, box);
        QFETCH(bool, restart);
        QFETCH(QString, title);
        UserInfoHelp::UserSelf fromPage;
        fromPage.token = token;
        adapter->slot_HomeFrame_thirdLoginToken(fromPage, state);
        fromPage.uid = 4243;
        fromPage.account = account;
        // With a state the flow stops at the binding page, so the second step is left out for that
        // row.
        if (state.isEmpty())
            adapter->slot_HomeFrame_thirdLoginFinished(fromPage);
        // In the rows without a state both slots have run, so a count of 1 also shows that only
        // one of them opens a box.
        QCOMPARE(tips->shown.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QCOMPARE(tips->shown.first().message, box);
        QCOMPARE(starts->size(), restart ? 1 : 0);
        if (!title.isEmpty())
            QCOMPARE(windowTitle(), title);
        if (!restart)
            QVERIFY(!lessonPageShown());
    }

    void socialGuardRefused()
    {
        // Takes the account's guard in advance, so the sign-in below meets it as already held.
        QVERIFY(MainApapterTestAccess::checkLoginValid(*adapter, 4244, 2));
        // Leaves the login page first; otherwise the later check that the login page is current
        // would hold without the refusal doing anything.
        home()->showBindAccountForm();
        UserInfoHelp::UserSelf fromPage;
        fromPage.uid = 4244;
        fromPage.account = QStringLiteral("qq_user");
        adapter->slot_HomeFrame_thirdLoginFinished(fromPage);
        QVERIFY(loginPageShows(QStringLiteral("该账号已经登录")));
        QCOMPARE(currentPage(), QLatin1String(home_pages::kLogin));
        // A refused account must not get into the own-user record.
        QCOMPARE(own().account, QString());
    }

    // ---- account binding ---------------------------------------------

    void bindingRequestByLoginKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArrayList>("sent");
        // The lists name parts that must be in the request and not the whole query. Every row has
        // the phone; the social rows add the state, and the account row adds the own token.
        QTest::newRow("0 register") << 0 << QByteArray("/login/phone")
                                    << QByteArrayList{"phone=13700000003", "code=9911", "nickname=nick"};
        QTest::newRow("1 QQ") << 1 << QByteArray("/api/login/qq/bindphone")
                              << QByteArrayList{"phone=13700000003", "code=9911", "state=st%26x"};
        QTest::newRow("2 WeChat") << 2 << QByteArray("/api/login/wechat/bindphone")
                                  << QByteArrayList{"phone=13700000003", "state=st%26x"};
        QTest::newRow("3 Weibo") << 3 << QByteArray("/api/login/weibo/bindphone")
                                 << QByteArrayList{"phone=13700000003", "state=st%26x"};
        QTest::newRow("4 account") << 4 << QByteArray("/api/bind/phone")
                                   << QByteArrayList{"phone=13700000003", "code=9911", "token=own-token"};
        // An unknown kind with an empty path: the binding button must send nothing at all.
        QTest::newRow("other") << 9 << QByteArray() << QByteArrayList();
    }

    void bindingRequestByLoginKind()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, path);
        QFETCH(QByteArrayList, sent);
        MainApapterTestAccess::setLoginKind(*adapter, kind);
        // The ampersand would split the parameter if it were sent as it is; the social rows
        // therefore expect st%26x.
        MainApapterTestAccess::setSocialLoginState(*adapter, QStringLiteral("st&x"));
        // Set for every kind, like the state above, so which of the two is sent depends on the
        // kind and not on what happens to be present.
        own().token = QStringLiteral("own-token");
        adapter->slot_HomeFrame_BindAccountOnMobile(QStringLiteral("13700000003"), QStringLiteral("9911"),
                                                    QStringLiteral("pw"), QStringLiteral("nick"));
        if (path.isEmpty()) {
            QTest::qWait(300);
            QCOMPARE(shell->api.requestCount(), 0);
            return;
        }
        QVERIFY(waitForRequest(path));
        const QByteArray request = sentTo(path);
        for (const QByteArray &part : sent)
            QVERIFY2(request.contains(part), request.constData());
    }

    void accountsOfAPhone_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("accounts");
        QTest::addColumn<bool>("codeSent");
        QTest::addColumn<bool>("registerPage");
        QTest::addColumn<bool>("notice");
        // A number without an account leads to registration and still gets its code; with exactly
        // one account only the code is sent.
        QTest::newRow("none: register and send") << 1 << 0 << true << true << false;
        QTest::newRow("one: send") << 1 << 1 << true << false << false;
        QTest::newRow("two during QQ binding: notice") << 1 << 2 << false << false << true;
        // Differs from the row above only in the kind: 0 instead of 1, and the several accounts
        // are passed over in silence.
        QTest::newRow("two without an account: nothing") << 0 << 2 << false << false << false;
    }

    void accountsOfAPhone()
    {
        QFETCH(int, kind);
        QFETCH(int, accounts);
        QFETCH(bool, codeSent);
        QFETCH(bool, registerPage);
        QFETCH(bool, notice);
        MainApapterTestAccess::setLoginKind(*adapter, kind);
        home()->showBindAccountForm();
        home()->setBindAccountShow();
        adapter->slot_HomeFrame_BindAccountPhoneNumber(QStringLiteral("13600000004"));
        QVERIFY(waitForRequest("/api/userInfo/query-by-phone"));
        blockWebResults = false;
        // The entries are default-built and blank, so the decision can rest only on how many there
        // are.
        adapter->slot_http_QueryByPhoneSucc(std::vector<NetGateHelper::Account_Info>(accounts));
        // Closed again before the waiting below. While the event loop runs, the fixture server's
        // own answer to the query may arrive and would otherwise enter a result slot a second
        // time.
        blockWebResults = true;
        QCOMPARE(requestArrivesAt("/verify/sms/send", codeSent), codeSent);
        if (codeSent)
            QVERIFY(sentTo("/verify/sms/send").contains("phone=13600000004"));
        // Checked in both directions: the registration title must appear for no account and must
        // not appear in the other rows.
        QCOMPARE(windowTitle() == QStringLiteral("完成注册"), registerPage);
        QCOMPARE(tips->shown.size(), notice ? 1 : 0);
        if (notice) {
            QCOMPARE(tips->shown.first().message, QStringLiteral("您的手机已经绑定多个账号，请更换手机号码绑定！"));
            QCOMPARE(tips->shown.first().page, 0);
        }
    }

    void socialBindingAccepted_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("QQ") << 1;
        QTest::newRow("WeChat") << 2;
        QTest::newRow("Weibo") << 3;
    }

    void socialBindingAccepted()
    {
        QFETCH(int, kind);
        blockWebResults = false;
        // A different token for each kind, so the record and the request can be traced to this
        // row's call.
        const std::string token = "new-token-" + std::to_string(kind);
        if (kind == 1)
            adapter->slot_http_QQBindPhoneSucc(token);
        else if (kind == 2)
            adapter->slot_http_WeiXinBindPhoneSucc(token);
        else
            adapter->slot_http_WeiBoBindPhoneSucc(token);
        blockWebResults = true;
        QCOMPARE(own().token, QString::fromStdString(token));
        QVERIFY(waitForRequest("/api/userInfo/mine"));
        // The new token is not only recorded but already used for the profile request that
        // follows.
        QVERIFY(sentTo("/api/userInfo/mine").contains("token=" + QByteArray::fromStdString(token)));
    }

    void chooseAnAccount_data()
    {
        QTest::addColumn<bool>("afterAccountSignIn");
        QTest::newRow("after an account sign-in") << true;
        QTest::newRow("after a phone sign-in") << false;
    }

    void chooseAnAccount()
    {
        QFETCH(bool, afterAccountSignIn);
        NetGateHelper::Account_Info first;
        first.account = QStringLiteral("acc_one");
        first.nickname = QStringLiteral("一号");
        first.loginType = 2;
        first.vipcount = 3;
        first.spareText = QStringLiteral("unused");
        // A copy that differs in the account name alone, so the later request can only be told
        // apart by that name.
        NetGateHelper::Account_Info second = first;
        second.account = QStringLiteral("acc_two");
        blockWebResults = false;
        if (afterAccountSignIn) {
            adapter->slot_HomeFrame_Login(QStringLiteral("shared_name"), QStringLiteral("typed-pw"));
            QVERIFY(waitForRequest("/api/login/standard"));
            adapter->slot_http_AccountLoginMultipleAccount(1010, {first, second});
            QCOMPARE(MainApapterTestAccess::loginKind(*adapter), 4);
            // In this flow the field named phone holds the typed account name, so code that reads
            // it must not take it for a number.
            QCOMPARE(MainApapterTestAccess::phone(*adapter), std::string("shared_name"));
        } else {
            adapter->slot_HomeFrame_UpdatePhoneCode(QStringLiteral("13500000005"));
            // Works only after the code request one line above; without it the adapter would ask
            // for a code first and send nothing.
            adapter->slot_HomeFrame_LoginOnMobile(QStringLiteral("13500000005"), QStringLiteral("4321"));
            QVERIFY(waitForRequest("/login/phone"));
            adapter->slot_http_PhoneLoginMotifyAccount(0, 1010, {first, second});
            QVERIFY(MainApapterTestAccess::phoneChoice(*adapter));
        }
        blockWebResults = true;
        QCOMPARE(windowTitle(), QStringLiteral("选择账号"));
        // The choice goes to the same address as the first sign-in. Without clearing, the wait
        // below would be satisfied by the old request, which has no chosen account in it.
        shell->api.clearRequests();
        BindAccountHelp::Spinner chosen;
        chosen.account = QStringLiteral("acc_two");
        chosen.nickname = QStringLiteral("二号");
        chosen.loginType = 2;
        // Repeats the sign-in of the branch taken above, now with the chosen account name.
        adapter->slot_HomeFrame_BindAccountOk(chosen);
        if (afterAccountSignIn) {
            QVERIFY(waitForRequest("/api/login/standard"));
            QVERIFY(sentTo("/api/login/standard").contains("account=acc_two"));
            return;
        }
        QVERIFY(waitForRequest("/login/phone"));
        // Phone and code are those of the first attempt, which the adapter must have kept since
        // the choice does not contain them; platformType is the chosen entry's loginType.
        const QByteArray sent = sentTo("/login/phone");
        for (const QByteArray part : {"phone=13500000005", "code=4321", "platformType=2", "account=acc_two"})
            QVERIFY2(sent.contains(part), sent.constData());
    }

    void phoneAnswerWithoutSeveralAccounts()
    {
        const QString title = windowTitle();
        adapter->slot_http_PhoneLoginMotifyAccount(0, 1000, std::vector<NetGateHelper::Account_Info>(2));
        QVERIFY(!MainApapterTestAccess::phoneChoice(*adapter));
        QCOMPARE(windowTitle(), title);
        QCOMPARE(currentPage(), QLatin1String(home_pages::kLogin));
    }

    void selectAccountFailed_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("phoneChoice");
        QTest::addColumn<bool>("okPressed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("restart");
        // The fixed text and the restart need three things together: code 3030, a phone choice
        // made before, and a kind other than 4. The rows after it take away one of them at a time.
        QTest::newRow("3030 after a phone choice, OK")
            << 3030 << 0 << true << true << "登录已失效，请点击确定重新登录~" << true;
        // The same box answered the other way leaves the program running.
        QTest::newRow("3030 after a phone choice, back")
            << 3030 << 0 << true << false << "登录已失效，请点击确定重新登录~" << false;
        QTest::newRow("3030 in an account sign-in") << 3030 << 4 << true << true << "服务器消息" << false;
        QTest::newRow("3030 without a phone choice") << 3030 << 0 << false << true << "服务器消息" << false;
        // This code has a text of its own, and even OK does not restart, although a phone choice
        // was made.
        QTest::newRow("1010") << 1010 << 0 << true << true << "您的手机号已绑定多个账号！" << false;
        QTest::newRow("other") << 5 << 0 << false << true << "服务器消息" << false;
    }

    void selectAccountFailed()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(bool, phoneChoice);
        QFETCH(bool, okPressed);
        QFETCH(QString, text);
        QFETCH(bool, restart);
        MainApapterTestAccess::setLoginKind(*adapter, kind);
        MainApapterTestAccess::setPhoneChoice(*adapter, phoneChoice);
        tips->answer = okPressed;
        blockWebResults = false;
        adapter->slot_http_SelectAccountFailed(1, code, "服务器消息", "m9");
        QCOMPARE(tips->shown.size(), 1);
        // A reference into the recorded list, valid as long as no further box is added; nothing
        // below opens one.
        const TipRequest &box = tips->shown.first();
        QCOMPARE(box.message, text);
        QCOMPARE(box.page, 0);
        QCOMPARE(box.title, QStringLiteral("关闭"));
        QCOMPARE(box.cancelText, QStringLiteral("返回"));
        QCOMPARE(box.okText, QString());
        QCOMPARE(box.closeHide, false);
        QCOMPARE(starts->size(), restart ? 1 : 0);
        // Restart and teardown go together: one without the other fails the row.
        QCOMPARE(MainApapterTestAccess::tornDown(*adapter), restart);
    }

    void bindingStatus_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("okPressed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("title");
        QTest::newRow("0, later") << 0 << false << "您好检测到您的账号尚未绑定手机号，您可以选择是否需要绑定账号~"
                                  << QString();
        QTest::newRow("0, bind") << 0 << true << "您好检测到您的账号尚未绑定手机号，您可以选择是否需要绑定账号~"
                                 << "账号绑定";
        QTest::newRow("1") << 1 << true << QString() << QString();
        // Only an exact 0 counts as unbound; a negative number is passed over like 1, without a
        // box.
        QTest::newRow("negative") << -1 << true << QString() << QString();
    }

    void bindingStatus()
    {
        QFETCH(int, count);
        QFETCH(bool, okPressed);
        QFETCH(QString, box);
        QFETCH(QString, title);
        tips->answer = okPressed;
        // Starts on the lesson page, so "nothing happens" can be seen: the page is still the same
        // afterwards.
        home()->showLessonForm();
        blockWebResults = false;
        adapter->slot_http_QueryCurrentAccountBindingStatusSucc(count, "13800000001");
        QCOMPARE(tips->shown.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QCOMPARE(tips->shown.first().message, box);
            QCOMPARE(tips->shown.first().cancelText, QStringLiteral("知道了"));
            QCOMPARE(tips->shown.first().okText, QStringLiteral("去绑定"));
        }
        if (title.isEmpty()) {
            QVERIFY(lessonPageShown());
        } else {
            // OK leads from the lesson page to the binding page under the title for an existing
            // account, not the one for registration.
            QCOMPARE(currentPage(), QLatin1String(home_pages::kBind));
            QCOMPARE(windowTitle(), title);
        }
    }

    // The unbind page gets the phone and the token percent-encoded, and only
    // after OK.
    void unbindPage()
    {
        UrlCatcher catcher;
        // Takes over https links for this process, so the page lands in catcher.opened and no
        // browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        MainApapterTestAccess::setLoginKind(*adapter, 1);
        // This call makes the adapter keep the phone. Its plus, space, ampersand and equals sign
        // would each damage a query that was put together without encoding.
        adapter->slot_HomeFrame_BindAccountPhoneNumber(QStringLiteral("+86 138&x=1"));
        own().token = QStringLiteral("a+b/c=d&e#f");
        blockWebResults = false;
        tips->answer = false;
        // A count of 2 brings up the unbind notice. The phone argument is empty here and in the
        // second call, so the number in the link must be the one kept above.
        adapter->slot_http_QueryCurrentAccountBindingStatusSucc(2, "");
        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown.first().message, QStringLiteral("您的账号与其他账号绑定同一台手机，请到网页端解绑账号。"));
        QVERIFY(catcher.opened.isEmpty());
        tips->answer = true;
        adapter->slot_http_QueryCurrentAccountBindingStatusSucc(2, "");
        // Removed before the comparisons below, which leave the function when they fail, because
        // the handler is a local object that ends with it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.opened.size(), 1);
        const QUrl page = catcher.opened.first();
        QCOMPARE(page.scheme(), QStringLiteral("https"));
        QCOMPARE(page.host(), QStringLiteral("www.lumora-edu.example"));
        QCOMPARE(page.path(), QStringLiteral("/user/unbind.html"));
        const QUrlQuery query(page);
        // Exactly two parameters: an unencoded ampersand in the phone or the token would add more.
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded), QStringLiteral("+86 138&x=1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QStringLiteral("a+b/c=d&e#f"));
        // Looks at the encoded form itself, since decoding could hide a difference: a+b/c=d&e#f
        // becomes a%2Bb%2Fc%3Dd%26e%23f. A bare # would end the query and start the fragment.
        QVERIFY(page.toEncoded().contains("token=a%2Bb%2Fc%3Dd%26e%23f"));
    }

    void bindingFailures_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("lessonPage");
        QTest::newRow("QQ binding refused") << "QQBindPhoneFailed"
                                            << "绑定被拒" << false;
        QTest::newRow("WeChat binding refused") << "WeiXinBindPhoneFailed"
                                                << "绑定被拒" << false;
        QTest::newRow("Weibo binding refused") << "WeiBoBindPhoneFailed"
                                               << "绑定被拒" << false;
        QTest::newRow("phone binding refused") << "PhoneBindFailed"
                                               << "绑定被拒" << false;
        QTest::newRow("phone bound") << "PhoneBindSucc" << QString() << true;
        // If the status cannot be found out, the student still gets to the lessons and sees no
        // message.
        QTest::newRow("status unknown") << "QueryCurrentAccountBindingStatusFailed" << QString() << true;
        // The one failure here that shows neither a box nor the lesson page.
        QTest::newRow("completing a social binding failed") << "ThirdFirstLoginFailed" << QString() << false;
    }

    void bindingFailures()
    {
        // Selects the call in the chain below; a name without a branch there runs the last one,
        // slot_http_ThirdFirstLoginFailed().
        QFETCH(QString, slot);
        QFETCH(QString, box);
        QFETCH(bool, lessonPage);
        blockWebResults = false;
        const std::string msg = "绑定被拒";
        if (slot == QLatin1String("QQBindPhoneFailed"))
            adapter->slot_http_QQBindPhoneFailed(1, msg, "m");
        else if (slot == QLatin1String("WeiXinBindPhoneFailed"))
            adapter->slot_http_WeiXinBindPhoneFailed(1, msg, "m");
        else if (slot == QLatin1String("WeiBoBindPhoneFailed"))
            adapter->slot_http_WeiBoBindPhoneFailed(1, msg, "m");
        else if (slot == QLatin1String("PhoneBindFailed"))
            adapter->slot_http_PhoneBindFailed(1, msg, "m");
        else if (slot == QLatin1String("PhoneBindSucc"))
            adapter->slot_http_PhoneBindSucc();
        else if (slot == QLatin1String("QueryCurrentAccountBindingStatusFailed"))
            adapter->slot_http_QueryCurrentAccountBindingStatusFailed(1, msg, "m");
        else
            adapter->slot_http_ThirdFirstLoginFailed(1, 1, msg, "m");
        QCOMPARE(tips->shown.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QCOMPARE(tips->shown.first().message, box);
            QCOMPARE(tips->shown.first().page, 0);
        }
        QCOMPARE(lessonPageShown(), lessonPage);
        QVERIFY(starts->isEmpty());
    }

    // The binding window's log-in button: only after a social sign-in.
    void bindingWindowLogin_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("phoneChoice");
        QTest::addColumn<bool>("lessonPage");
        QTest::addColumn<bool>("firstLogin");
        // Kinds 1 and 2 show the two ways on: with a choice made the lesson page opens directly,
        // without one the profile is requested first.
        QTest::newRow("QQ, chosen") << 1 << true << true << false;
        QTest::newRow("WeChat, not chosen") << 2 << false << false << true;
        // The choice is set here as well, so it is the kind 4 alone that makes the button do
        // nothing.
        QTest::newRow("account") << 4 << true << false << false;
    }

    void bindingWindowLogin()
    {
        QFETCH(int, kind);
        QFETCH(bool, phoneChoice);
        QFETCH(bool, lessonPage);
        QFETCH(bool, firstLogin);
        MainApapterTestAccess::setLoginKind(*adapter, kind);
        MainApapterTestAccess::setPhoneChoice(*adapter, phoneChoice);
        own().token = QStringLiteral("tk");
        adapter->slot_HomeFrame_BindAccountLogin();
        QCOMPARE(lessonPageShown(), lessonPage);
        QCOMPARE(requestArrivesAt("/api/userInfo/mine", firstLogin), firstLogin);
    }

    // Tokens, signatures and passwords never reach the log in the clear.
    void noSecretInTheLog()
    {
        // Created before the first call, so that the lines written by the sign-in itself are
        // captured too.
        lumo_test::LogCapture log;
        // Stays open to the end, since two of the secrets enter through result slots called
        // directly below.
        blockWebResults = false;
        adapter->slot_HomeFrame_Login(QStringLiteral("stu_lin"), QStringLiteral("Pa55-word"));
        UserInfoHelp::UserSelf fromPage;
        fromPage.token = QStringLiteral("SOCIAL-TOKEN-1");
        adapter->slot_HomeFrame_thirdLoginToken(fromPage, QStringLiteral("st"));
        adapter->slot_http_QQBindPhoneSucc("BOUND-TOKEN-2");
        // Needed before the phone sign-in on the next line, which otherwise stops at the hint to
        // get a code and never sends CODE-4.
        adapter->slot_HomeFrame_UpdatePhoneCode(QStringLiteral("13800000001"));
        adapter->slot_HomeFrame_LoginOnMobile(QStringLiteral("13800000001"), QStringLiteral("CODE-4"));
        own().uid = 5; // a usable signature: no restart
        adapter->slot_http_GetSigSucc("VIDEO-SIG-3");
        // The request threads log each request once it is answered.
        const auto logged = [&log](const char *path) {
            // Both parts must be in the same line: the mark of the request log and the path. A
            // path mentioned elsewhere does not count.
            for (const QString &text : log.texts()) {
                if (text.contains(QLatin1String("CHttpClient::Gets:")) && text.contains(QLatin1String(path)))
                    return true;
            }
            return false;
        };
        // The requests carry the token and the code, and their log lines come from other threads.
        // Without waiting for all four, the search below could run before the very lines it is
        // meant to look through.
        for (const char *path :
             {"/api/login/standard", "/api/userInfo/mine", "/api/verify/available/phone", "/login/phone"})
            LUMO_WAIT_VERIFY(logged(path), kWaitMs, QString::fromLatin1(path));
        // The masked lines must be present. Otherwise the search for secrets would also pass if
        // nothing had been logged.
        QVERIFY(log.contains(QStringLiteral("3rdLogin get Token ***...")));
        QVERIFY(log.contains(QStringLiteral(" token = ***")));
        QVERIFY(log.contains(QStringLiteral(" Succ strSig= ***")));
        // Goes through every captured line and prints the whole line on failure, which shows where
        // the text came from.
        for (const auto &line : log.lines()) {
            const QString text = QString::fromStdString(line.text);
            for (const char *secret : {"Pa55-word", "SOCIAL-TOKEN-1", "BOUND-TOKEN-2", "VIDEO-SIG-3", "CODE-4"})
                QVERIFY2(!text.contains(QLatin1String(secret)), qPrintable(text));
        }
    }
};

// Run with LUMO_TEST_HOLD_ACCOUNT=<uid>: holds that account's guard as
// another client would, says "held", and waits to be killed.
static int holdAccount(const QByteArray &uid)
{
    // Held for the life of the process, because the loop below never returns and the destructor
    // never runs.
    AccountLock lock;
    // Ends without printing "held", so the parent's check of the child's output fails instead of
    // going on without a held account.
    if (!lock.acquire(uid.toLongLong()))
        return 2;
    std::printf("held\n");
    // Standard output to a pipe is normally fully buffered; without the flush the line would stay
    // in the child and the parent would wait until its time limit.
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Written out in place of QTEST_MAIN because the variable has to be checked first. A child that
// went on to the tests would start further children from guardAcrossProcesses() and never report
// "held".
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kHoldAccountVariable))
        return holdAccount(qgetenv(kHoldAccountVariable));
    QApplication app(argc, argv);
    // Declared after the application object, so it is destroyed before it; widgets and other GUI
    // objects need a living QApplication.
    SignInTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sign_in.moc"
