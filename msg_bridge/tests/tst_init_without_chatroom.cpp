// Init with a program folder that holds the client library but not the
// chat-room library: Init fails, the login callbacks still work, and the
// services registered after the chat room (friends here) never deliver.
// A program of its own: each SDK library is loaded once per process.

#include "bridge_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace bridge_test;

class InitWithoutChatRoomTest : public QObject
{
    Q_OBJECT

private slots:
    void initFailsButLoginWorks()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libnim.so");
        QVERIFY(QFile::copy(built, folder.filePath(QStringLiteral("libnim.so"))));
        nim::SdkLibrary::setProgramFolderForTesting(folder.path().toStdString());

        backend().reset();
        MsgBridge bridge;
        QVERIFY(!bridge.Init());
        QCOMPARE(backend().callCount("nim_client_reg_auto_relogin_cb"), 1);
        QCOMPARE(backend().callCount("nim_chatroom_init"), 0); // the library is not there
        QVERIFY(!backend().isRegistered("nim_friend_reg_changed_cb"));
        QVERIFY(!backend().isRegistered("nim_talk_reg_receive_cb"));

        QVERIFY(logIn(bridge));

        nim::FriendChangeEvent event;
        event.type_ = nim::kNIMFriendChangeTypeRequest;
        event.add_.accid_ = "stu2002";
        QVERIFY(!backend().friendChange(event)); // nobody registered for it
    }

    void missingClientLibraryFailsToo()
    {
        nim::SdkLibrary library(nim::SdkLibrary::Kind::Client);
        QTemporaryDir empty;
        QVERIFY(!library.load(empty.path().toStdString()));
    }
};

QTEST_GUILESS_MAIN(InitWithoutChatRoomTest)
#include "tst_init_without_chatroom.moc"
