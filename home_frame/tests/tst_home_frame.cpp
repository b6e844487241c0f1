/*
 * Tests HomeFrame as the facade over one host window, four pages (login, third-party login,
 * account binding, lessons) and the login and lesson managers. Calls on the facade switch the
 * host's page, title, size and resizability, while signals from the pages and the lesson manager
 * travel the other way and come out under facade names. The table kRelays pairs those signals, and
 * relays() walks it through the Qt meta-object system instead of naming each signal in code. A
 * test backend for the embedded browser is installed once before the tests and reset after each,
 * so its recorded loads do not mix.
 */
#include "home_frame/home_frame.h"

#include "frame/home_frame_ui.h"
#include "frame/native_shadow.h"
#include "lesson/lesson_widget_form.h"
#include "lesson/lesson_widget_manager.h"
#include "lesson/lesson_widget_ui.h"
#include "login/bind_account_ui.h"
#include "login/login_widget_manager.h"
#include "login/login_widget_ui.h"
#include "login/third_login_ui.h"

#include "lesson_test_support.h"

#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>
#include <wke/wke_backend.h>

#include <QCheckBox>
#include <QFile>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Counts the emissions of any signal connected to it.
class Counter : public QObject
{
    Q_OBJECT
public:
    int count = 0;
public slots:
    // Takes no arguments, because Qt lets a slot accept fewer arguments than the signal sends; one
    // slot therefore fits signals of any signature.
    void hit() { ++count; }
};

// The search starts at methodOffset(), so it covers the signals declared by the object's own class
// and not inherited ones. The first match wins; moc lists the full signature ahead of the shorter
// forms made by default arguments. Without a match the result is an invalid QMetaMethod, which
// callers test with isValid().
QMetaMethod signalNamed(const QObject *object, const QByteArray &name)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == name)
            return method;
    }
    return QMetaMethod();
}

// Emits `name` on `sender` with default-made arguments of its parameter types.
bool emitWithDefaults(QObject *sender, const QByteArray &name)
{
    const QMetaMethod method = signalNamed(sender, name);
    if (!method.isValid())
        return false;
    QVector<QVariant> values;
    // QMetaMethod::invoke() takes ten arguments at most, and a default-made QGenericArgument
    // stands for an unused place.
    QGenericArgument arguments[10];
    const QList<QByteArray> types = method.parameterTypes();
    // The arguments keep raw pointers to data that may lie inside the QVariant elements. Reserving
    // the full size up front keeps append() from moving elements that earlier arguments already
    // point to.
    values.reserve(types.size());
    for (int i = 0; i < types.size(); ++i) {
        QByteArray plain = types.at(i);
        // The type lookup needs the bare name: a parameter listed as "QString&" is looked up as
        // "QString".
        plain.replace("const ", "").replace("&", "");
        // A type the meta-type system does not know yields UnknownType, and the function then
        // gives up without emitting. That is why initTestCase() registers the program's own types.
        const int id = QMetaType::type(plain.constData());
        if (id == QMetaType::UnknownType)
            return false;
        // With a null source pointer QVariant default-constructs a value of the type.
        values.append(QVariant(id, nullptr));
        // The name pointer belongs to `types` and the data pointer to `values`, so both containers
        // must stay alive and unchanged until invoke() returns.
        arguments[i] = QGenericArgument(types.at(i).constData(), values.last().constData());
    }
    // A direct connection emits the signal inside this call, so the argument storage is still
    // valid while the receivers run.
    return method.invoke(sender, Qt::DirectConnection, arguments[0], arguments[1], arguments[2], arguments[3],
                         arguments[4], arguments[5], arguments[6], arguments[7], arguments[8], arguments[9]);
}

// One row ties a facade signal to the signal that feeds it. Names are kept as text because
// relays() resolves both ends at run time.
struct Relay
{
    // Also serves as the key of the row's counter in relays().
    const char *facadeSignal;
    // Null together with sourceSignal when no page or manager feeds the signal; relays() then
    // expects a count of zero.
    const char *source; // "login", "third", "bind" or "lesson" (the lesson manager)
    const char *sourceSignal;
};

// Every facade signal and what feeds it; two are declared but never fed, and
// the close without a tray is fed only where the owner finds no tray
// (closeWithoutATray).
const Relay kRelays[] = {
    {"signal_HomeFrame_LoginOnMobile", "login", "signal_LoginWidgetUi_PhoneLogin"},
    {"signal_HomeFrame_UpdatePhoneCode", "login", "signal_LoginWidgetUi_UpdatePhoneCode"},
    {"signal_HomeFrame_Login", "login", "signal_LoginWidgetUi_AccountLogin"},
    {"signal_HomeFrame_RemberPassWord", "login", "signal_LoginWidgetUi_RemberPassWordCheck"},
    {"signal_HomeFrame_ThirdLogin", "login", "signal_LoginWidgetUi_ThirdLogin"},
    {"signal_HomeFrame_Quit", "login", "signal_LoginWidgetUi_Quit"},
    {"signal_HomeFrame_thirdLoginFinished", "third", "signal_ThirdLoginUi_finished"},
    {"signal_HomeFrame_thirdLoginToken", "third", "signal_ThirdLoginUi_token"},
    {"signal_HomeFrame_BindAccountPhoneNumber", "bind", "signal_BindAccountUI_phoneNumber"},
    {"signal_HomeFrame_BindAccountOnMobile", "bind", "signal_BindAccountUI_onMobile"},
    {"signal_HomeFrame_BindAccountLogin", "bind", "signal_BindAccountUI_login"},
    {"signal_HomeFrame_BindAccountOk", "bind", "signal_BindAccountUI_ok"},
    {"signal_HomeFrame_BindAccountQuit", nullptr, nullptr},
    {"signal_HomeFrame_UpdateImageCode", nullptr, nullptr},
    {"signal_HomeFrame_GetStudentCourse", "lesson", "signal_LessonWidgetManager_GetStudentCourse"},
    {"signal_HomeFrame_AddFriend", "lesson", "signal_LessonWidgetManager_AddFriend"},
    {"signal_HomeFrame_CheckPersonInfo", "lesson", "signal_LessonWidgetManager_CheckPersonInfo"},
    {"signal_HomeFrame_DeleteFriend", "lesson", "signal_LessonWidgetManager_DeleteFriend"},
    {"signal_HomeFrame_DeleteSession", "lesson", "signal_LessonWidgetManager_DeleteSession"},
    {"signal_HomeFrame_EnterClass", "lesson", "signal_LessonWidgetManager_EnterClass"},
    {"signal_HomeFrame_GetClassChapterList", "lesson", "signal_LessonWidgetManager_GetClassChapterList"},
    {"signal_HomeFrame_GetStudentCourseDetail", "lesson", "signal_LessonWidgetManager_GetStudentCourseDetail"},
    {"signal_HomeFrame_LogoutCurrentAccount", "lesson", "signal_LessonWidgetManager_LogoutCurrentAccount"},
    {"signal_HomeFrame_RefreshNick", "lesson", "signal_LessonWidgetManager_RefreshNick"},
    {"signal_HomeFrame_MotifyRemark", "lesson", "signal_LessonWidgetManager_MotifyRemark"},
    {"signal_HomeFrame_RefreshFriend", "lesson", "signal_LessonWidgetManager_RefreshFriend"},
    {"signal_HomeFrame_RefreshSession", "lesson", "signal_LessonWidgetManager_RefreshSession"},
    {"signal_HomeFrame_SendFeedback", "lesson", "signal_LessonWidgetManager_SendFeedback"},
    {"signal_HomeFrame_SetSessionHasRead", "lesson", "signal_LessonWidgetManager_SetSessionHasRead"},
    {"signal_HomeFrame_StartChat", "lesson", "signal_LessonWidgetManager_StartChat"},
    {"signal_HomeFrame_requestLatestVer", "lesson", "signal_LessonWidgetManager_requestLatestVer"},
    {"signal_HomeFrame_requestUpdate", "lesson", "signal_LessonWidgetManager_requestUpdate"},
    {"signal_HomeFrame_mic", "lesson", "signal_LessonWidgetManager_mic"},
    {"signal_HomeFrame_play", "lesson", "signal_LessonWidgetManager_play"},
    {"signal_HomeFrame_GetCurDev", "lesson", "signal_LessonWidgetManager_GetCurDev"},
    {"signal_HomeFrame_Course", "lesson", "signal_LessonWidgetManager_Course"},
    {"signal_HomeFrame_DeleteCourse", "lesson", "signal_LessonWidgetManager_DeleteCourse"},
    {"signal_HomeFrame_CloseWithoutTray", nullptr, nullptr},
};

} // namespace

// Each test function that needs a HomeFrame builds its own, so the current page, title and sign-in
// state start afresh for each data row.
class TestHomeFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(lesson_test::useBuildSkin());
        // These types appear as signal parameters, and emitWithDefaults() can build them only
        // after their names are registered.
        qRegisterMetaType<UserInfoHelp::UserSelf>();
        qRegisterMetaType<BindAccountHelp::Spinner>();
        qRegisterMetaType<LessonWigetHelper::DetailCourseStruct>();
        qRegisterMetaType<login_def::ThirdLoginType>();
        // Installed before the first HomeFrame exists, so page loads are recorded by the test
        // backend.
        wke::installBackend(&m_backend);
    }
    // Runs after each data row too, so signInCalls() can compare the complete list of loads.
    void cleanup() { m_backend.reset(); }

    // A new frame has the login page selected but its window not yet on screen; showHomeFrameUi()
    // is what shows it.
    void constructionState()
    {
        HomeFrame frame;
        HomeFrameUI *host = frame.hostWindowForTesting();
        QVERIFY(!host->isVisible());
        QCOMPARE(host->currentPageWidget(), frame.loginPageForTesting());
        QVERIFY(!host->isResizable());
        QCOMPARE(host->windowTitle(), QStringLiteral("登录"));
        // The login page counts as not hidden although the host is not visible yet, so this answer
        // does not follow the window's visibility.
        QVERIFY(!frame.getLoginWindowIsHide());
        // isHidden() reports the page's own hidden state. isVisible() would be false for the four
        // pages here, as their window is not shown.
        QVERIFY(frame.thirdLoginPageForTesting()->isHidden());
        QVERIFY(frame.bindPageForTesting()->isHidden());
        QVERIFY(frame.lessonPageForTesting()->isHidden());
        // The initializer list is typed as QWidget * because the pages have different classes.
        // Being children of the host, the pages are destroyed with it.
        for (QWidget *page :
             std::initializer_list<QWidget *>{frame.loginPageForTesting(), frame.thirdLoginPageForTesting(),
                                              frame.bindPageForTesting(), frame.lessonPageForTesting()})
            QCOMPARE(page->parentWidget(), host);
        QCOMPARE(frame.loginManagerForTesting()->parent(), &frame);
        QCOMPARE(frame.lessonManagerForTesting()->parent(), &frame);
        // Counts the signals HomeFrame itself declares. Both this number and the table size are
        // held at 38, so a signal added to the class without a row in kRelays fails here.
        int facadeSignals = 0;
        for (int i = frame.metaObject()->methodOffset(); i < frame.metaObject()->methodCount(); ++i)
            facadeSignals += frame.metaObject()->method(i).methodType() == QMetaMethod::Signal;
        QCOMPARE(facadeSignals, 38);
        QCOMPARE(int(std::size(kRelays)), 38);
        frame.showHomeFrameUi();
        QVERIFY(host->isVisible());
        QVERIFY(!frame.loginPageForTesting()->isHidden());
    }

    void pageSwitching_data()
    {
        // The number is an index into the `pages` list of pageSwitching() and also selects the
        // call in its switch, so the three must keep the same order.
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<QString>("title");
        QTest::newRow("login") << 0 << false << "登录";
        QTest::newRow("social") << 1 << false << "三方登录";
        QTest::newRow("binding") << 2 << false << "登录"; // the title stays
        QTest::newRow("lessons") << 3 << true << "Lumora课堂";
    }

    void pageSwitching()
    {
        QFETCH(int, page);
        QFETCH(bool, resizable);
        QFETCH(QString, title);
        HomeFrame frame;
        const QList<QWidget *> pages{frame.loginPageForTesting(), frame.thirdLoginPageForTesting(),
                                     frame.bindPageForTesting(), frame.lessonPageForTesting()};
        // Taken before the switch, because the host is expected to adopt the size the page has on
        // its own.
        const QSize pageSize = pages.at(page)->size();
        switch (page) {
        case 0:
            // The login page is current from the start, so the test goes to the lessons first;
            // otherwise showLoginForm() would have nothing to change.
            frame.showLessonForm();
            frame.showLoginForm();
            break;
        case 1:
            frame.showThirdLoginForm();
            break;
        case 2:
            frame.showBindAccountForm();
            break;
        default:
            frame.showLessonForm();
        }
        HomeFrameUI *host = frame.hostWindowForTesting();
        QCOMPARE(host->currentPageWidget(), pages.at(page));
        QCOMPARE(host->isResizable(), resizable);
        // The shadow's hit test follows the same flag: with resizing off, the shadow must not
        // react either.
        QCOMPARE(ShadowFrame::shadowHitTest(), resizable);
        QCOMPARE(host->windowTitle(), title);
        QCOMPARE(host->size(), pageSize);
        // Exactly one page may be unhidden, the one just selected.
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(pages.at(i)->isHidden(), i != page);
        frame.hideAllChildForm();
        for (QWidget *each : pages)
            QVERIFY(each->isHidden());
        // Hiding the pages does not deselect: the host still names the last page as current.
        QCOMPARE(host->currentPageWidget(), pages.at(page));
    }

    // Shown as the program shows it, the home window lies inside the screen
    // it is on with its shadow, the home page's title bar buttons with it.
    // Also run on a screen that a desktop scaling every program makes lower
    // than the page's height.
    void windowLiesInsideItsScreen_data()
    {
        QTest::addColumn<bool>("lessons");
        QTest::newRow("login") << false;
        QTest::newRow("lessons") << true;
    }
    void windowLiesInsideItsScreen()
    {
        QFETCH(bool, lessons);
        HomeFrame frame;
        if (lessons)
            frame.showLessonForm();
        // Called after the page is chosen, so the window first appears with that page's size.
        frame.showHomeFrameUi();
        HomeFrameUI *host = frame.hostWindowForTesting();
        // The frame geometry is dependable only once the window system has shown the window.
        QVERIFY(QTest::qWaitForWindowExposed(host));
        const QRect screen = host->screen()->availableGeometry();
        const int shadow = HomeFrameUI::shadowOutside();
        // The shadow lies outside the frame, so the rectangle grows by its width on all four
        // sides. With a width of 10, a frame at (100, 100) would need the screen to reach back to
        // (90, 90).
        const QRect withShadow = host->frameGeometry().adjusted(-shadow, -shadow, shadow, shadow);
        QVERIFY2(screen.contains(withShadow), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                             .arg(withShadow.x())
                                                             .arg(withShadow.y())
                                                             .arg(withShadow.width())
                                                             .arg(withShadow.height())
                                                             .arg(screen.width())
                                                             .arg(screen.height())));
        if (!lessons)
            return;
        Ui::LessonWidgetUi *ui = frame.lessonPageForTesting()->form();
        for (QWidget *button : QList<QWidget *>{ui->pb_min, ui->pb_max, ui->pb_mainClose}) {
            QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
            // A button's position is relative to its parent, so its corner is mapped to screen
            // coordinates before the comparison.
            QVERIFY2(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())),
                     qPrintable(button->objectName()));
        }
    }

    // Connects a counter to each facade signal, emits the source signals page by page and compares
    // the counts.
    void relays()
    {
        HomeFrame frame;
        // Resolves the source names used in kRelays. The lesson rows are fed by the manager, not
        // by the lesson page.
        QHash<QByteArray, QObject *> sources{{"login", frame.loginPageForTesting()},
                                             {"third", frame.thirdLoginPageForTesting()},
                                             {"bind", frame.bindPageForTesting()},
                                             {"lesson", frame.lessonManagerForTesting()}};
        QHash<QByteArray, Counter *> counters;
        // connect() with a QMetaMethod as signal needs the slot as a QMetaMethod too.
        const QMetaMethod hit = Counter::staticMetaObject.method(Counter::staticMetaObject.indexOfSlot("hit()"));
        for (const Relay &relay : kRelays) {
            auto *counter = new Counter;
            // The parent frees the counters if a failing check leaves the test before
            // qDeleteAll().
            counter->setParent(this);
            const QMetaMethod facadeSignal = signalNamed(&frame, relay.facadeSignal);
            QVERIFY2(facadeSignal.isValid(), relay.facadeSignal);
            QVERIFY(connect(&frame, facadeSignal, counter, hit));
            counters.insert(relay.facadeSignal, counter);
        }
        // Emits the source signals of one page, skipping rows without a source. The wrap in
        // QByteArray makes the comparison go by text and not by pointer.
        const auto fire = [&](const char *source) {
            for (const Relay &relay : kRelays) {
                if (relay.source && QByteArray(relay.source) == source)
                    QVERIFY2(emitWithDefaults(sources.value(relay.source), relay.sourceSignal), relay.sourceSignal);
            }
        };
        // A page has to be shown before its signals are fired, since the facade passes them on
        // only while that page is in use.
        frame.showLoginForm();
        fire("login");
        frame.showThirdLoginForm();
        fire("third");
        frame.showBindAccountForm();
        fire("bind");
        frame.showLessonForm();
        fire("lesson");
        // A count of exactly one rules out a missing relay, a doubled one and two facade signals
        // fed by the same source by mistake.
        for (const Relay &relay : kRelays)
            QVERIFY2(counters.value(relay.facadeSignal)->count == (relay.source ? 1 : 0), relay.facadeSignal);

        // Hidden pages reach nothing.
        fire("login");
        // The lesson page is current at this point, so both the login and the bind page are
        // hidden.
        fire("bind");
        QCOMPARE(counters.value("signal_HomeFrame_LoginOnMobile")->count, 1);
        QCOMPARE(counters.value("signal_HomeFrame_BindAccountOk")->count, 1);
        // Showing the login page again restores its relay once: the count goes from 1 to 2. A
        // connection added on top of an old one would give 3.
        frame.showLoginForm();
        fire("login");
        QCOMPARE(counters.value("signal_HomeFrame_LoginOnMobile")->count, 2);
        qDeleteAll(counters);
    }

    // These signals act on the host window itself and are not part of the table in kRelays.
    void windowRequestsFromPages()
    {
        HomeFrame frame;
        HomeFrameUI *host = frame.hostWindowForTesting();
        frame.showHomeFrameUi();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        emit frame.loginPageForTesting()->signal_LoginWidgetUi_Min();
        // Minimizing is confirmed by the window system, possibly later, so the state is polled.
        LUMO_WAIT_VERIFY(host->isMinimized(), lumo_test::kWaitMs, QString());

        frame.showThirdLoginForm();
        // Closing the third-party login leads back to the login page and leaves the window open.
        emit frame.thirdLoginPageForTesting()->signal_ThirdLoginUi_close();
        QCOMPARE(host->currentPageWidget(), frame.loginPageForTesting());

        frame.showLessonForm();
        // The lesson page is shown first because it is the page that makes the host resizable.
        emit frame.lessonManagerForTesting()->signal_LessonWidgetManager_showMax();
        QVERIFY(host->isMaximized());
        emit frame.lessonManagerForTesting()->signal_LessonWidgetManager_showNormal();
        QVERIFY(!host->isMaximized());
        // No tray check is set in this test, so closing hides the window.
        emit frame.lessonManagerForTesting()->signal_LessonWidgetManager_close();
        QVERIFY(!host->isVisible());
    }

    void closeWithoutATray_data()
    {
        QTest::addColumn<int>("tray"); // -1: no check set
        // With no callback set, HomeFrame behaves as if a tray were there.
        QTest::newRow("no check: hidden for the tray") << -1;
        QTest::newRow("a tray: hidden") << 1;
        QTest::newRow("no tray: stays, and the owner is told") << 0;
    }

    // The lesson page's close button hides the window for the tray icon to
    // bring back; where the desktop has no tray, the window stays as it was.
    void closeWithoutATray()
    {
        QFETCH(int, tray);
        HomeFrame frame;
        // The callback captures `tray` by value and answers true for 1 and false for 0; the -1 row
        // never reaches this call.
        if (tray >= 0)
            frame.setTrayAvailableCheck([tray] { return tray == 1; });
        QSignalSpy told(&frame, &HomeFrame::signal_HomeFrame_CloseWithoutTray);
        HomeFrameUI *host = frame.hostWindowForTesting();
        frame.showLessonForm();
        frame.showHomeFrameUi();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        // Found by its object name so that a real click runs the whole way from the button to the
        // host, instead of a signal emitted by hand.
        auto *close = frame.lessonPageForTesting()->findChild<QPushButton *>(QStringLiteral("pb_mainClose"));
        QVERIFY(close != nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        const bool stays = tray == 0;
        QCOMPARE(host->isVisible(), stays);
        QCOMPARE(told.count(), stays ? 1 : 0);
        // The lesson page stays selected in all three rows, so a window brought back later shows
        // it again.
        QCOMPARE(host->currentPageWidget(), frame.lessonPageForTesting());
        if (stays)
            QVERIFY(frame.lessonPageForTesting()->isVisible());
    }

    void leavingTheBindPage_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("signed in") << true;
    }

    // Quitting the bind page leads to the lessons when signed in and to the login page otherwise;
    // title and resizability follow the page reached.
    void leavingTheBindPage()
    {
        QFETCH(bool, signedIn);
        HomeFrame frame;
        // The sign-in state must be set before the quit signal, which is when the target page is
        // decided.
        frame.setWindowLoginState(signedIn);
        frame.setLoginDisplayTab(1);
        frame.showBindAccountForm();
        emit frame.bindPageForTesting()->signal_BindAccountUI_quit();
        HomeFrameUI *host = frame.hostWindowForTesting();
        // The two pages have different pointer types, and the conditional operator needs one of
        // them cast to QWidget * to find a common type.
        QCOMPARE(host->currentPageWidget(),
                 signedIn ? static_cast<QWidget *>(frame.lessonPageForTesting()) : frame.loginPageForTesting());
        QCOMPARE(host->isResizable(), signedIn);
        QCOMPARE(host->windowTitle(), signedIn ? QStringLiteral("Lumora课堂") : QStringLiteral("登录"));
        // Checked in both rows: the login page is back on page_login, whatever
        // setLoginDisplayTab(1) selected earlier.
        QCOMPARE(frame.loginPageForTesting()->stackedWidget->currentWidget(), frame.loginPageForTesting()->page_login);
    }

    void signInCalls()
    {
        // This class has no init() that makes a program folder, so the test keeps its own,
        // declared before the frame and so destroyed after it.
        lumo_test::TempProgramFolder folder;
        // The browser library is linked into the program folder before the frame is built and a
        // page is opened.
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libwke.so"),
                            folder.filePath(QStringLiteral("libwke.so"))));
        HomeFrame frame;
        HomeFrameUI *host = frame.hostWindowForTesting();
        // The result is false although the call works: the page becomes current, the title changes
        // and the backend records the address. Callers cannot read false as a failure here.
        QVERIFY(!frame.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/authorize")));
        QCOMPARE(host->currentPageWidget(), frame.thirdLoginPageForTesting());
        QCOMPARE(host->windowTitle(), QStringLiteral("三方登录"));
        QCOMPARE(m_backend.loads(), QStringList{QStringLiteral("https://graph.qq.example/authorize")});

        // The return value depends on the argument: 3 is answered with false and 2 with true.
        QVERIFY(!frame.setLoginSuccess(3));
        QVERIFY(frame.setLoginSuccess(2));
        QVERIFY(frame.setLoginErrMsg(QStringLiteral("错误")));
        QVERIFY(frame.setVersionInfo(QStringLiteral("4.1.7.4300")));
        QVERIFY(!frame.setLoginFormAccountAndPwd(QStringLiteral("a"), QStringLiteral("b"), true));
        QString ignored;
        // These calls have no result to compare. What matters is that none of them leaves the
        // third-party login page, as checked after the last one.
        frame.setLoginMode(1, QStringLiteral("x"), QStringLiteral("y"));
        frame.setBingAccountErrMsg(ignored);
        frame.setWindowPos(QPoint(5, 5));
        frame.setWindowSize(10, 10);
        QCOMPARE(host->currentPageWidget(), frame.thirdLoginPageForTesting());

        frame.showBindAccountForm();
        // The binding steps share one page and differ in title, so the title is checked after each
        // call.
        frame.setBindAccountShow();
        QCOMPARE(host->windowTitle(), QStringLiteral("账号绑定"));
        frame.setBindAccount2RegisterShow();
        QCOMPARE(host->windowTitle(), QStringLiteral("完成注册"));
        // One default-made account is enough, as only the title and the inner page are checked.
        QVector<BindAccountHelp::Spinner> accounts(1);
        frame.setAccountChoiceShow(accounts);
        QCOMPARE(host->windowTitle(), QStringLiteral("选择账号"));
        QCOMPARE(frame.bindPageForTesting()->stackedWidget_2->currentIndex(), 1);

        QMap<QString, QString> codes{{QStringLiteral("中国"), QStringLiteral("86")}};
        frame.insertInternationalCode(codes);
        // Both flags can be set from outside at any page: the bind page is current and starts out
        // not resizable, yet the host takes the new value.
        frame.setHomeFrameMovable(false);
        QVERIFY(!host->isMovable());
        frame.setHomeFrameResizable(true);
        QVERIFY(host->isResizable());
    }

private:
    // Installed by address, so it has to outlive the frames; as a member it lives as long as the
    // test object.
    wke::TestBackend m_backend;
};

QTEST_MAIN(TestHomeFrame)
#include "tst_home_frame.moc"
