/*
 * Drives the third-party sign-in page against a recording test backend in place of the browser
 * engine, and against a local HTTPS server. A typical test writes a SignInFolder, builds the page,
 * calls setThirdLoginUrl() to create the window, adds cookies to the backend and then fires a
 * navigation. When the address is a token address, the page takes it from the engine, repeats the
 * request itself with those cookies and reports through its signals. The backend is shared by the
 * whole class and reset before each test or data row, while folder, server and page are local to a
 * test.
 */
#include "login/third_login_ui.h"

#include "lesson_test_support.h"

#include <test_support/fixture_server.h>
#include <test_support/log_capture.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>
#include <wke/wke_backend.h>

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;

namespace {

// A program folder with the engine library in it and a configuration that
// trusts the test CA and accepts tokens from 127.0.0.1.
struct SignInFolder
{
    // The folder member is built before this body runs, so it can be used here although it is
    // declared below. Keep the object in scope while the page is in use, and create it first,
    // because the page depends on its configuration and library.
    explicit SignInFolder(bool withEngine = true, bool trustTestCa = true)
    {
        QMap<QString, QString> config{{QStringLiteral("social/tokenHosts"), QStringLiteral("127.0.0.1")}};
        if (trustTestCa)
            config.insert(QStringLiteral("tls/caBundle"), FixtureServer::caCertificatePath());
        folder.writeConfig(config);
        if (withEngine)
            QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libwke.so"),
                        folder.filePath(QStringLiteral("libwke.so")));
    }
    lumo_test::TempProgramFolder folder;
};

// Without an expiry the result is a session cookie. The cookie is marked HttpOnly, so the header
// checks in exchange() also show that cookies hidden from page scripts are sent along.
wke::Cookie cookie(const QString &name, const QString &value, std::optional<qint64> expires = std::nullopt)
{
    wke::Cookie result;
    result.name = name;
    result.value = value;
    result.domain = QStringLiteral("127.0.0.1");
    result.path = QStringLiteral("/");
    result.httpOnly = true;
    result.expires = expires;
    return result;
}

QWidget *openNotFoundBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Visibility is part of the test because a closed box may still exist as a widget; callers
        // use a null result to see that the box has gone.
        if (widget->objectName() == QLatin1String("wkeApiNotFound") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

class TestThirdLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(lesson_test::useBuildSkin());
        // The backend is handed over by address, so it has to outlive the pages that use it; as a
        // member of the test class it does.
        wke::installBackend(&m_backend);
    }
    void init() { m_backend.reset(); }

    void takeOver_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("taken");
        // An address is taken when the scheme is https, the host equals a configured token host
        // and the last segment is exactly "syncAuthStatus", case included. The port and the path
        // before that segment don't matter.
        QTest::newRow("token host over https") << "https://127.0.0.1:8443/api/syncAuthStatus" << true;
        // The query belongs to the last segment, which is then "syncAuthStatus?code=1" and no
        // longer equals the word.
        QTest::newRow("query after the word") << "https://127.0.0.1/api/syncAuthStatus?code=1" << false;
        QTest::newRow("other segment") << "https://127.0.0.1/api/syncAuthStatusX" << false;
        QTest::newRow("case differs") << "https://127.0.0.1/api/syncauthstatus" << false;
        QTest::newRow("plain http") << "http://127.0.0.1/api/syncAuthStatus" << false;
        QTest::newRow("other host") << "https://evil.example/api/syncAuthStatus" << false;
        QTest::newRow("host as a prefix") << "https://127.0.0.1.evil.example/syncAuthStatus" << false;
        // Text before the @ is user info, so the host here is evil.example. A search for the token
        // host within the address text would wrongly match this row and the one above.
        QTest::newRow("host in user info") << "https://127.0.0.1@evil.example/syncAuthStatus" << false;
        QTest::newRow("provider page") << "https://graph.qq.example/oauth2.0/authorize" << false;
    }

    void takeOver()
    {
        QFETCH(QString, url);
        QFETCH(bool, taken);
        SignInFolder place;
        QCOMPARE(ThirdLoginUi::takesOver(url), taken);
        QCOMPARE(ThirdLoginUi::urlLastSegment(QStringLiteral("https://h/a/b?x=1")), QStringLiteral("b?x=1"));
        QCOMPARE(ThirdLoginUi::urlLastSegment(QStringLiteral("plain")), QStringLiteral("plain"));
    }

    void jsonString_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("top level") << "{\"account\":\"lily\"}"
                                   << "account"
                                   << "lily";
        QTest::newRow("nested") << "{\"data\":{\"account\":\"lily\"}}"
                                << "account"
                                << "lily";
        // The search goes into nested objects, and the result of a later one overwrites an earlier
        // hit even when the key isn't in it: "lily" is found first, then "data" yields an empty
        // string. In the next row the object comes before the hit, so "lily" stays.
        QTest::newRow("later object replaces the hit") << "{\"account\":\"lily\",\"data\":{\"x\":1}}"
                                                       << "account"
                                                       << "";
        QTest::newRow("earlier object, later hit") << "{\"a\":{\"x\":1},\"account\":\"lily\"}"
                                                   << "account"
                                                   << "lily";
        QTest::newRow("number 0") << "{\"status\":0}"
                                  << "status"
                                  << "0";
        // Numbers are read as int before they become text. 1.5 is no whole number and 3000000000
        // exceeds the int maximum of 2147483647, so both give "0", while a boolean gives an empty
        // string.
        QTest::newRow("fraction") << "{\"status\":1.5}"
                                  << "status"
                                  << "0";
        QTest::newRow("too big") << "{\"status\":3000000000}"
                                 << "status"
                                 << "0";
        QTest::newRow("boolean") << "{\"status\":true}"
                                 << "status"
                                 << "";
        QTest::newRow("not JSON") << "status=0"
                                  << "status"
                                  << "";
        QTest::newRow("array at the top") << "[{\"status\":\"0\"}]"
                                          << "status"
                                          << "";
        QTest::newRow("empty key") << "{\"\":\"x\"}"
                                   << ""
                                   << "";
    }

    void jsonString()
    {
        QFETCH(QString, json);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(ThirdLoginUi::getJsonStringValue(json, key), value);
    }

    void jsonInt_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("value");
        QTest::newRow("number") << "{\"uid\":1234}" << 1234;
        QTest::newRow("negative") << "{\"uid\":-7}" << -7;
        // Text is not parsed as a number here, whereas the string lookup does turn numbers into
        // text. A result of 0 can therefore mean a real zero, a wrong type, null or unreadable
        // JSON.
        QTest::newRow("string reads 0") << "{\"uid\":\"1234\"}" << 0;
        QTest::newRow("nested") << "{\"data\":{\"uid\":42}}" << 42;
        QTest::newRow("later object replaces") << "{\"uid\":5,\"user\":{\"x\":1}}" << 0;
        QTest::newRow("null") << "{\"uid\":null}" << 0;
        QTest::newRow("not JSON") << "uid" << 0;
    }

    void jsonInt()
    {
        QFETCH(QString, json);
        QFETCH(int, value);
        QCOMPARE(ThirdLoginUi::getJsonIntValue(json, QStringLiteral("uid")), value);
    }

    void cookieConversion()
    {
        const long long expires = 1800000000;
        // The two ints are the secure flag and then the HttpOnly flag; this call and the one below
        // set them the opposite way round so that a swap would show. The expiry is passed by
        // pointer in epoch seconds, and a null pointer makes a session cookie.
        const QNetworkCookie lasting =
            ThirdLoginUi::cookieFrom("sid", "abc", ".school.example", "/api", 1, 0, &expires);
        QCOMPARE(lasting.name(), QByteArray("sid"));
        QCOMPARE(lasting.domain(), QStringLiteral(".school.example"));
        QVERIFY(lasting.isSecure());
        QVERIFY(!lasting.isHttpOnly());
        QCOMPARE(lasting.expirationDate().toSecsSinceEpoch(), expires);
        const QNetworkCookie session = ThirdLoginUi::cookieFrom("sid", "abc", "h", "/", 0, 1, nullptr);
        QVERIFY(session.isSessionCookie());
        QVERIFY(session.isHttpOnly());
    }

    void loadsTheAddressInAFreshWindow()
    {
        SignInFolder place;
        ThirdLoginUi page;
        page.resize(647, 421);
        QFile stale(place.folder.filePath(QStringLiteral("cookies.dat")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        // The return value is false even when the window was made and the address loaded, so
        // success has to be read from webView().
        QVERIFY(!page.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/authorize?client=1")));
        QVERIFY(page.webView());
        // The order matters: the navigation callback is registered before the load so that the
        // first navigation is already seen, and old cookies are cleared before the load so that
        // they don't go out with it.
        QCOMPARE(m_backend.calls(),
                 (QStringList{"initialize", "create", "onLoadUrlBegin", "clearCookies", "cookieEnabled:1",
                              "load:https://graph.qq.example/authorize?client=1", "show:1"}));
        QVERIFY(!QFile::exists(place.folder.filePath(QStringLiteral("cookies.dat"))));
        // A second address reuses the window.
        page.setThirdLoginUrl(QStringLiteral("https://weibo.example/authorize"));
        QCOMPARE(m_backend.windowCount(), 1);
        QCOMPARE(m_backend.loads().last(), QStringLiteral("https://weibo.example/authorize"));
        // Hiding blanks the window.
        page.show();
        // The page is shown first so that hide() is a real change of visibility.
        page.hide();
        QCOMPARE(m_backend.loads().last(), QStringLiteral("about:blank"));
    }

    void windowThatCannotBeMadeLoadsNothing()
    {
        SignInFolder place;
        m_backend.setCreateFails(true);
        ThirdLoginUi page;
        QVERIFY(!page.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/authorize")));
        QVERIFY(!page.webView());
        QVERIFY(m_backend.loads().isEmpty());
        m_backend.setCreateFails(false);
        // A failed creation is not remembered: the same page tries again on the next call and gets
        // its window.
        page.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/authorize"));
        QVERIFY(page.webView());
    }

    void missingEngineShowsANonBlockingBox()
    {
        SignInFolder place(false);
        ThirdLoginUi page;
        page.show();
        // This call has to return while the box is still open; a modal loop inside it would block
        // the test here, before the button can be clicked.
        QVERIFY(!page.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/authorize")));
        QWidget *box = openNotFoundBox();
        QVERIFY(box);
        auto *message = qobject_cast<QMessageBox *>(box);
        QCOMPARE(message->text(), QStringLiteral("wke api not found"));
        QCOMPARE(message->windowTitle(), QStringLiteral("libwke.so"));
        message->button(QMessageBox::Ok)->click();
        LUMO_WAIT_VERIFY(!openNotFoundBox(), lumo_test::kWaitMs, QString());
        // The library is looked for in the program folder before the backend is used, so even an
        // installed backend gets no call, not even "initialize".
        QVERIFY(m_backend.calls().isEmpty());
    }

    void exchange_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("tokenReported");
        // The text "0" and the number 0 both read as the string "0", which is the one status that
        // counts as success. A missing key reads as an empty string and so ends like status 1.
        QTest::newRow("status text 0") << QByteArray("\"status\":\"0\"") << true;
        QTest::newRow("status number 0") << QByteArray("\"status\":0") << true;
        QTest::newRow("status 1") << QByteArray("\"status\":\"1\"") << false;
        QTest::newRow("no status") << QByteArray("\"state\":\"0\"") << false;
    }

    void exchange()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, tokenReported);
        SignInFolder place;
        FixtureServer server;
        server.setAnswer("GET", "/auth/syncAuthStatus",
                         CannedAnswer::json("{" + status + ",\"token\":\"tok-1\",\"stateKey\":\"st-9\"}"));
        // The values sit one level down in "data", which holds no further object, so nothing
        // overwrites a hit during the lookup.
        server.setAnswer("GET", "/auth/mine",
                         CannedAnswer::json("{\"data\":{\"account\":\"lily\",\"uid\":1234,\"nickname\":\"莉莉\","
                                            "\"birthday\":\"--\",\"gender\":\"女\",\"headImg\":\"https://h/a.png\"}}"));
        ThirdLoginUi page;
        QSignalSpy token(&page, &ThirdLoginUi::signal_ThirdLoginUi_token);
        QSignalSpy finished(&page, &ThirdLoginUi::signal_ThirdLoginUi_finished);
        QSignalSpy closed(&page, &ThirdLoginUi::signal_ThirdLoginUi_close);
        page.show();
        page.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/authorize"));
        // Cookies are added after setThirdLoginUrl() because that call clears the engine's
        // cookies, and before the navigation because the page collects them when it takes the
        // address over. One is a session cookie and one has an expiry; both must be sent.
        m_backend.addCookie(cookie(QStringLiteral("sid"), QStringLiteral("s3cr3t")));
        m_backend.addCookie(cookie(QStringLiteral("lasting"), QStringLiteral("v"), 4102444800));

        // The provider's own pages stay with the engine.
        QVERIFY(!m_backend.fireNavigation(QStringLiteral("https://graph.qq.example/login")));
        QVERIFY(m_backend.fireNavigation(server.baseUrl() + QStringLiteral("/auth/syncAuthStatus")));
        if (tokenReported) {
            LUMO_WAIT_COMPARE(finished.count(), 1, lumo_test::kWaitMs);
            QCOMPARE(token.count(), 1);
            QCOMPARE(token.first().at(0).value<UserInfoHelp::UserSelf>().token, QStringLiteral("tok-1"));
            QCOMPARE(token.first().at(1).toString(), QStringLiteral("st-9"));
            const auto user = finished.first().first().value<UserInfoHelp::UserSelf>();
            QCOMPARE(user.account, QStringLiteral("lily"));
            QCOMPARE(user.uid, qint64(1234));
            // The profile gives uid as a number; the page keeps it both as an integer and as text.
            QCOMPARE(user.uidText, QStringLiteral("1234"));
            QCOMPARE(user.nickname, QStringLiteral("莉莉"));
            // The placeholder "--" is turned into an empty birthday.
            QCOMPARE(user.birthday, QString());
            QCOMPARE(user.gender, QStringLiteral("女"));
            QCOMPARE(user.headImg, QStringLiteral("https://h/a.png"));
            const QList<lumo_test::RecordedRequest> requests = server.requests();
            // The token reply is followed by exactly one more request, for the profile under the
            // same "/auth/" path. Both carry the cookies and a JSON content type, although they
            // are GET requests.
            QCOMPARE(requests.size(), 2);
            QCOMPARE(requests.at(1).path, QByteArray("/auth/mine"));
            for (const lumo_test::RecordedRequest &request : requests) {
                QVERIFY(request.header("cookie").contains("sid=s3cr3t"));
                QVERIFY(request.header("cookie").contains("lasting=v"));
                QCOMPARE(request.header("content-type"), QByteArray("application/json"));
            }
            // After a successful exchange the page doesn't emit its close signal; that happens on
            // a refused status or when the user closes it.
            QCOMPARE(closed.count(), 0);
        } else {
            LUMO_WAIT_COMPARE(closed.count(), 1, lumo_test::kWaitMs);
            QVERIFY(page.isHidden());
            QVERIFY(page.cookieList().isEmpty());
            // Runs the event loop a little longer so that a profile request sent by mistake would
            // still be counted.
            QTest::qWait(50);
            QCOMPARE(server.requestCount(), 1);
            QCOMPARE(token.count(), 0);
        }
    }

    void noCookiesNoRequest()
    {
        SignInFolder place;
        FixtureServer server;
        ThirdLoginUi page;
        page.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/authorize"));
        // The navigation is still taken from the engine, so without cookies neither the engine nor
        // the page asks the server.
        QVERIFY(m_backend.fireNavigation(server.baseUrl() + QStringLiteral("/auth/syncAuthStatus")));
        QTest::qWait(100);
        QCOMPARE(server.requestCount(), 0);
    }

    void untrustedCertificateIsRefused()
    {
        SignInFolder place(true, false);
        FixtureServer server;
        server.setAnswer("GET", "/auth/syncAuthStatus", CannedAnswer::json("{\"status\":\"0\",\"token\":\"t\"}"));
        ThirdLoginUi page;
        QSignalSpy token(&page, &ThirdLoginUi::signal_ThirdLoginUi_token);
        QSignalSpy closed(&page, &ThirdLoginUi::signal_ThirdLoginUi_close);
        page.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/authorize"));
        // The cookie is needed for the test to mean anything: without one no request would be
        // sent, whatever the certificate.
        m_backend.addCookie(cookie(QStringLiteral("sid"), QStringLiteral("s")));
        QVERIFY(m_backend.fireNavigation(server.baseUrl() + QStringLiteral("/auth/syncAuthStatus")));
        // The handshake fails before any request reaches the server.
        QTest::qWait(500);
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(token.count(), 0);
        // A failed connection leaves the page open, unlike a reply with a status other than 0,
        // which closes it.
        QCOMPARE(closed.count(), 0);
    }

    void closeAndHideClearCookies()
    {
        SignInFolder place;
        FixtureServer server;
        // The answer never completes, so the exchange is still pending when the button is clicked
        // and no reply can close the page first.
        server.setAnswer("GET", "/auth/syncAuthStatus", CannedAnswer::stall());
        ThirdLoginUi page;
        QSignalSpy closed(&page, &ThirdLoginUi::signal_ThirdLoginUi_close);
        page.show();
        page.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/authorize"));
        m_backend.addCookie(cookie(QStringLiteral("sid"), QStringLiteral("s")));
        m_backend.fireNavigation(server.baseUrl() + QStringLiteral("/auth/syncAuthStatus"));
        // The list is filled by the time fireNavigation() returns, with no wait for the server.
        QCOMPARE(page.cookieList().size(), 1);
        QFile file(place.folder.filePath(QStringLiteral("cookies.dat")));
        // The file is created only now because setThirdLoginUrl() removes cookies.dat itself; made
        // earlier, it would be gone before the click.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        page.findChild<QPushButton *>(QStringLiteral("m_pPushButton"))->click();
        // The click also hides the page, yet the two together give a single close signal.
        QCOMPARE(closed.count(), 1);
        QVERIFY(page.isHidden());
        QVERIFY(page.cookieList().isEmpty());
        QVERIFY(!file.exists());
    }

    void traceLinesKeepTheirPlaces()
    {
        SignInFolder place;
        // Capturing starts before the page is built, so lines logged during its construction are
        // caught too.
        lumo_test::LogCapture log;
        ThirdLoginUi page;
        page.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/authorize"));
        m_backend.addCookie(cookie(QStringLiteral("sid"), QStringLiteral("s")));
        m_backend.fireNavigation(QStringLiteral("https://127.0.0.1:1/auth/syncAuthStatus"));
        // The function name and the number after "#" are compared as literal text, so a change to
        // either in the logged message must be repeated here.
        QVERIFY(log.contains(QStringLiteral("start  //third_login_ui:setWidgetLayout()#50.")));
        QVERIFY(log.contains(QStringLiteral("start  //third_login_ui:HandleLoadUrlBegin()#119.")));
        QVERIFY(log.contains(QStringLiteral("start  //third_login_ui:handleUrl()#161.")));
        QVERIFY(
            log.contains(QStringLiteral("https://127.0.0.1:1/auth/syncAuthStatus  //third_login_ui:handleUrl()#163.")));
        // The address may appear in the log, but a cookie in its "name=value" form may not.
        QVERIFY(!log.contains(QStringLiteral("sid=")));
    }

private:
    // Pages are locals of the test functions, so they are destroyed before init() resets this
    // object for the next test.
    wke::TestBackend m_backend;
};

QTEST_MAIN(TestThirdLogin)
#include "tst_third_login.moc"
