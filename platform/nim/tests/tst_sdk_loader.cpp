// The SDK libraries' loader and the test backend's threading contract.

#include <nim/nim_sdk.h>
#include <nim/test_backend.h>
#include <test_support/wait_for.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

QString builtLibrary(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).filePath(name);
}

} // namespace

class SdkLoaderTest : public QObject
{
    Q_OBJECT

private slots:
    // Library present or absent, function present or absent.
    void loaderTable_data()
    {
        QTest::addColumn<QString>("library"); // file copied in as libnim.so; empty: none
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("hasInit");
        QTest::addColumn<bool>("hasLogin");
        QTest::newRow("full library") << builtLibrary(QStringLiteral("libnim.so")) << true << true << true;
        QTest::newRow("library without login")
            << QString::fromLocal8Bit(qgetenv("NIM_PARTIAL_LIBRARY")) << true << true << false;
        QTest::newRow("no library") << QString() << false << false << false;
    }

    void loaderTable()
    {
        QFETCH(QString, library);
        QFETCH(bool, loads);
        QFETCH(bool, hasInit);
        QFETCH(bool, hasLogin);
        QTemporaryDir folder;
        if (!library.isEmpty())
            QVERIFY(QFile::copy(library, folder.filePath(QStringLiteral("libnim.so"))));
        nim::SdkLibrary sdk(nim::SdkLibrary::Kind::Client);
        QCOMPARE(sdk.load(folder.path().toStdString()), loads);
        QCOMPARE(sdk.isLoaded(), loads);
        QCOMPARE(sdk.hasFunction("nim_client_init"), hasInit);
        QCOMPARE(sdk.hasFunction("nim_client_login"), hasLogin);

        // A missing function does nothing: the caller's result stays, the
        // user data is released at once and the callback never comes.
        bool called = false;
        int released = 0;
        bool ret = false;
        nim_api::ClientLoginArgs args;
        if (!hasLogin) {
            sdk.function("nim_client_login")(
                &args, &ret, [](const void *, void *ud) { *static_cast<bool *>(ud) = true; }, &called, [](void *) {});
            nim::detail::call<nim::LoginRes>(sdk, "nim_client_login", args, &ret,
                                             nim::LoginCallback([&called](const nim::LoginRes &) { called = true; }));
            sdk.function("nim_client_login")(&args, &ret, nullptr, &released,
                                             [](void *ud) { ++*static_cast<int *>(ud); });
            QCOMPARE(released, 1);
            QVERIFY(!ret);
            QVERIFY(!called);
        }
    }

    void loadsFromTheProgramFolderOnly()
    {
        // The program folder decides, never a search path: an empty folder
        // means the program folder, which has no libnim_chatroom.so here.
        QTemporaryDir folder;
        nim::SdkLibrary::setProgramFolderForTesting(folder.path().toStdString());
        nim::SdkLibrary sdk(nim::SdkLibrary::Kind::ChatRoom);
        QVERIFY(!sdk.load(std::string()));
        nim::SdkLibrary::setProgramFolderForTesting(std::string());
    }

    void backendAnswersOnItsOwnThread()
    {
        nim::SdkLibrary::setProgramFolderForTesting(builtLibrary(QString()).toStdString());
        nim::SDKConfig config;
        config.backend_ = "test";
        QVERIFY(nim::Client::Init("key", "data", "", config));
        nim_backend::TestBackend &backend = nim_backend::TestBackend::instance();
        backend.reset();

        std::atomic<bool> insideCall{false};
        std::atomic<bool> answered{false};
        std::thread::id answerThread;
        insideCall = true;
        QVERIFY(nim::Client::Login("key", "a", "p", [&](const nim::LoginRes &res) {
            QVERIFY(!insideCall);
            answerThread = std::this_thread::get_id();
            QCOMPARE(res.res_code_, nim::kNIMResUidPassError);
            answered = true;
        }));
        insideCall = false;
        QCOMPARE(backend.pendingCount("nim_client_login"), 1);
        QVERIFY(backend.answer("nim_client_login", [] {
            nim::LoginRes res;
            res.res_code_ = nim::kNIMResUidPassError;
            return res;
        }()));
        QVERIFY(backend.waitUntilIdle(lumo_test::kWaitMs));
        QVERIFY(answered);
        QCOMPARE(answerThread, backend.threadId());
        QCOMPARE(backend.pendingCount("nim_client_login"), 0);
        // A one-shot call is answered once.
        QVERIFY(!backend.answer("nim_client_login", nim::LoginRes()));
    }

    void callsAreRecordedInOrder()
    {
        nim_backend::TestBackend &backend = nim_backend::TestBackend::instance();
        backend.reset();
        nim::Client::GetLoginState();
        nim::Friend::GetList(nullptr);
        QVERIFY(nim::Friend::Request("u1", nim::kNIMVerifyTypeAdd, "", nullptr));
        QVERIFY(!nim::Friend::Request("", nim::kNIMVerifyTypeAdd, "", nullptr)); // refused before the SDK
        QCOMPARE(backend.callNames(),
                 (std::vector<std::string>{"nim_client_get_login_state", "nim_friend_get_list", "nim_friend_request"}));
        QCOMPARE(nim::Client::GetLoginState(), 2);
        backend.setClientLoginState(1);
        QCOMPARE(nim::Client::GetLoginState(), 1);
    }

    void registrationsAnswerEveryEvent()
    {
        nim_backend::TestBackend &backend = nim_backend::TestBackend::instance();
        backend.reset();
        std::atomic<int> events{0};
        nim::Client::RegDisconnectCb([&events] { ++events; });
        QVERIFY(backend.disconnect());
        QVERIFY(backend.disconnect());
        QVERIFY(backend.waitUntilIdle(lumo_test::kWaitMs));
        QCOMPARE(events.load(), 2);
        nim::Client::RegDisconnectCb(nullptr); // unregisters
        QVERIFY(!backend.disconnect());
    }
};

QTEST_GUILESS_MAIN(SdkLoaderTest)
#include "tst_sdk_loader.moc"
