// The social sign-in over the real engine library (Qt WebEngine), offscreen:
// a page served by the fixture server sends the browser to a token host's
// "syncAuthStatus" address; the page takes that navigation over and repeats it
// with the cookie the first page set.

#include "login/third_login_ui.h"

#include "lesson_test_support.h"

#include <test_support/fixture_server.h>
#include <test_support/temp_program_folder.h>

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;

class TestThirdLoginEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    void navigationToTheTokenHostIsTakenOver()
    {
        FixtureServer api;
        api.setAnswer("GET", "/auth/syncAuthStatus",
                      CannedAnswer::json("{\"status\":\"0\",\"token\":\"tok-web\",\"stateKey\":\"st\"}"));
        FixtureServer provider(FixtureServer::Scheme::Http);
        CannedAnswer page =
            CannedAnswer::text("<html><body>provider<script>setTimeout(function(){location.href='" +
                               api.baseUrl().toUtf8() + "/auth/syncAuthStatus';},300);</script></body></html>");
        page.contentType = "text/html";
        page.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=web-cookie; Path=/")));
        provider.setAnswer("GET", "/authorize", page);

        lumo_test::TempProgramFolder folder;
        folder.writeConfig({{QStringLiteral("social/tokenHosts"), QStringLiteral("127.0.0.1")},
                            {QStringLiteral("tls/caBundle"), FixtureServer::caCertificatePath()}});
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libwke.so"),
                            folder.filePath(QStringLiteral("libwke.so"))));

        ThirdLoginUi login;
        login.resize(647, 421);
        login.show();
        QSignalSpy token(&login, &ThirdLoginUi::signal_ThirdLoginUi_token);
        login.setThirdLoginUrl(provider.baseUrl() + QStringLiteral("/authorize"));
        QVERIFY(login.webView());
        QTRY_COMPARE_WITH_TIMEOUT(token.count(), 1, 60000);
        QCOMPARE(token.first().at(0).value<UserInfoHelp::UserSelf>().token, QStringLiteral("tok-web"));
        QCOMPARE(provider.requests().first().path, QByteArray("/authorize"));
        const QList<lumo_test::RecordedRequest> requests = api.requests();
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.first().path, QByteArray("/auth/syncAuthStatus"));
        QVERIFY(requests.first().header("cookie").contains("sid=web-cookie"));
    }
};

int main(int argc, char **argv)
{
    // The engine's sandbox refuses to run as root; the offscreen platform has
    // no GPU context to share.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestThirdLoginEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_third_login_engine.moc"
