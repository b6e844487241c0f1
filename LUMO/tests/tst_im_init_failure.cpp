// The IM facade that cannot initialise: one notice, a restart, and every
// facade released. A program of its own: its program folder holds the IM
// client library but not the chat-room library (the build puts it there), and
// each SDK library is loaded once per process.

#include "shell_fixture.h"

#include <msg_bridge/msg_bridge.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QtTest>

using namespace shell_test;

class ImInitFailureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The client library without the chat-room library: Init fails.
        const QDir programFolder(QCoreApplication::applicationDirPath());
        QVERIFY(programFolder.exists(QStringLiteral("libnim.so")));
        QVERIFY(!programFolder.exists(QStringLiteral("libnim_chatroom.so")));
        MainApapter::setLaunchDelayForTesting(24 * 3600 * 1000);
    }

    void oneNoticeThenRestart()
    {
        ShellFixture shell;
        auto tips = std::make_shared<ScriptedTips::State>();
        auto starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        MainApapter *adapter = adapterWithSeams(tips, starts);
        // The connections are made before Init: the facade already has them
        // while the notice is up.
        bool connectedDuringNotice = false;
        tips->during = [&] {
            MsgBridge *im = MainApapterTestAccess::im(*adapter);
            connectedDuringNotice =
                im != nullptr && hasReceiver(im, QMetaMethod::fromSignal(&MsgBridge::signal_LoginCallback));
        };

        MainApapterTestAccess::buildIm(*adapter);

        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown[0].message, QStringLiteral("聊天服务初始化失败，请重新启动Lumora课堂!!！"));
        QCOMPARE(tips->shown[0].page, 1);
        QVERIFY(connectedDuringNotice);
        QCOMPARE(starts->size(), 1);
        QCOMPARE(starts->at(0).program, shell.folder.filePath(QStringLiteral("LUMO")));
        QVERIFY(MainApapterTestAccess::tornDown(*adapter));
        QVERIFY(!MainApapterTestAccess::net(*adapter));
        QVERIFY(!MainApapterTestAccess::im(*adapter));
        QVERIFY(!MainApapterTestAccess::home(*adapter));
        QVERIFY(!MainApapterTestAccess::userSelf(*adapter));
    }

    // The user quits while the notice is up (the box's own event loop runs
    // the quit): when the box returns, no restart follows.
    void quitDuringTheNoticeMeansNoRestart()
    {
        ShellFixture shell;
        auto tips = std::make_shared<ScriptedTips::State>();
        auto starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        MainApapter *adapter = adapterWithSeams(tips, starts);
        tips->during = [adapter] { adapter->ClientWantQuit(true); };

        MainApapterTestAccess::buildIm(*adapter);

        QCOMPARE(tips->shown.size(), 1);
        QVERIFY(starts->isEmpty());
        QVERIFY(!MainApapterTestAccess::im(*adapter));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(ImInitFailureTest)
#include "tst_im_init_failure.moc"
