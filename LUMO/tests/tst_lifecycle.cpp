// The adapter's life: the version file in the program folder, the login
// window's start, the retry counters, the teardown order, the two ways out,
// and slots that arrive after the teardown.

#include "shell_fixture.h"
#include "tray/tray_icon_adapter.h"

#include <home_frame/home_frame.h>
#include <lecture_hall/class_room_manager.h>
#include <msg_bridge/msg_bridge.h>
#include <net_gate/net_gate.h>
#include <profile_pane/profile_pane.h>
#include <self_patch/self_patch.h>
#include <talk_panel/chat_interface_adapter.h>
#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QtTest>

using namespace shell_test;

namespace {

constexpr int kNoLaunchTick = 24 * 3600 * 1000;

bool switchLoginSaved(const ShellFixture &shell)
{
    QSettings file(shell.folder.filePath(QStringLiteral("systemSetting.ini")), QSettings::IniFormat);
    return file.value(QStringLiteral("systemSetting/SwtichLogin")).toBool();
}

} // namespace

class LifecycleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    std::shared_ptr<ScriptedTips::State> tips;
    std::shared_ptr<QVector<RecordingLauncher::Start>> starts;

    MainApapter *makeAdapter(int launchDelay = kNoLaunchTick)
    {
        MainApapter::setLaunchDelayForTesting(launchDelay);
        return adapterWithSeams(tips, starts);
    }

private slots:
    void init()
    {
        shell = std::make_unique<ShellFixture>();
        tips = std::make_shared<ScriptedTips::State>();
        starts = std::make_shared<QVector<RecordingLauncher::Start>>();
    }

    void cleanup() { shell.reset(); }

    // The version file is the program folder's; one in the working directory
    // is not read.
    void versionFileLivesInTheProgramFolder()
    {
        QTemporaryDir workingDir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workingDir.path()));
        QFile planted(workingDir.filePath(QStringLiteral("pc.bin")));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("version=9.9.9");
        planted.close();

        MainApapter *adapter = makeAdapter();
        QDir::setCurrent(previous);
        QCOMPARE(adapter->getCurVersion(), QStringLiteral("4.1.7.4300"));
        QFile written(shell->folder.filePath(QStringLiteral("pc.bin")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("version=4.1.7.4300"));
    }

    void switchLoginIsClearedAtTheLoginWindow()
    {
        SystemInformation::getInstance()->SwtichLogin = true;
        SystemInformation::getInstance()->WriteSysConfINI();
        lumo_test::LogCapture log;
        makeAdapter()->LoginFormShow();
        QVERIFY(!log.find(QStringLiteral("bIsSwtichLogin=true")).isEmpty());
        QVERIFY(!SystemInformation::getInstance()->SwtichLogin);
        QVERIFY(!switchLoginSaved(*shell));
    }

    void retryCounters()
    {
        MainApapter *adapter = makeAdapter();
        QCOMPARE(adapter->getRetryCount(QStringLiteral("slot_StreamResident_LoginStatus")), -1);
        adapter->setRetryCount(QStringLiteral("slot_StreamResident_LoginStatus"), 2);
        QCOMPARE(adapter->getRetryCount(QStringLiteral("slot_StreamResident_LoginStatus")), -1);
        MainApapterTestAccess::putRetryCounter(*adapter, QStringLiteral("slot_StreamResident_LoginStatus"), 0);
        adapter->setRetryCount(QStringLiteral("slot_StreamResident_LoginStatus"), 2);
        QCOMPARE(adapter->getRetryCount(QStringLiteral("slot_StreamResident_LoginStatus")), 2);
    }

    // The objects go in the fixed order.
    void teardownOrder()
    {
        MainApapter *adapter = makeAdapter();
        QStringList gone;
        // A child records its parent's end: the teardown cuts every
        // connection of a facade, destroyed() included, but not its children.
        struct Sentinel : QObject
        {
            Sentinel(QObject *parent, QStringList &gone, QString name)
                : QObject(parent)
                , gone(gone)
                , name(std::move(name))
            {}
            ~Sentinel() override { gone << name; }
            QStringList &gone;
            QString name;
        };
        const auto watch = [&gone](QObject *object, const QString &name) { new Sentinel(object, gone, name); };
        watch(MainApapterTestAccess::net(*adapter), QStringLiteral("web API"));
        watch(MainApapterTestAccess::home(*adapter), QStringLiteral("home window"));
        auto *tray = new TrayIconAdapter;
        watch(tray, QStringLiteral("tray"));
        MainApapterTestAccess::setTray(*adapter, tray);
        auto *profile = new ProfilePane(nullptr);
        watch(profile, QStringLiteral("profile"));
        MainApapterTestAccess::setProfilePane(*adapter, profile);
        watch(SelfPatch::getInstance(), QStringLiteral("update check"));
        watch(ChatInterfaceAdapter::GetInstance(), QStringLiteral("conversations"));
        watch(ClassRoomManager::GetInstance(), QStringLiteral("classroom"));

        adapter->ClientWantQuit(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(MainApapterTestAccess::userSelf(*adapter) == nullptr);
        // The conversation facade's own destroy leaves its deletion to the
        // event loop, so it is gone after the steps that delete at once.
        QCOMPARE(gone, (QStringList{QStringLiteral("web API"), QStringLiteral("home window"), QStringLiteral("tray"),
                                    QStringLiteral("profile"), QStringLiteral("update check"),
                                    QStringLiteral("classroom"), QStringLiteral("conversations")}));
        QVERIFY(!switchLoginSaved(*shell));
        QVERIFY(starts->isEmpty());
    }

    // A restart: the switch-login setting saved, the program folder's LUMO
    // started, the facades released and the event loop left.
    void restartStartsANewCopy()
    {
        MainApapter *adapter = makeAdapter();
        QTimer::singleShot(0, adapter, [adapter] { adapter->ClientWantQuit(false); });
        QCOMPARE(QCoreApplication::exec(), 0); // returns: the loop was left
        QVERIFY(switchLoginSaved(*shell));
        QCOMPARE(starts->size(), 1);
        QCOMPARE(starts->at(0).program, shell->folder.filePath(QStringLiteral("LUMO")));
        QVERIFY(starts->at(0).arguments.isEmpty());
        QVERIFY(!MainApapterTestAccess::net(*adapter) && !MainApapterTestAccess::home(*adapter));

        // A second way out after the teardown starts nothing and releases
        // nothing more.
        adapter->ClientWantQuit(false);
        adapter->SwitchLogin();
        adapter->ClientWantQuit(true);
        QCOMPARE(starts->size(), 1);
        QVERIFY(switchLoginSaved(*shell));
    }

    // A result queued before the teardown and delivered after it does nothing.
    void queuedResultAfterTeardownDoesNothing()
    {
        MainApapter *adapter = makeAdapter();
        const std::vector<NetGateHelper::Bind_InternationalCode_Info> codes{{"A", "1"}};
        QMetaObject::invokeMethod(
            adapter, [adapter, codes] { adapter->slot_http_BindInternationalCodeSucc(codes); }, Qt::QueuedConnection);
        adapter->ClientWantQuit(true);
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(shell->folder.filePath(QStringLiteral("interCode.json"))));
    }

    // The launch timer firing after the teardown does nothing: its slot is
    // entered and returns at once.
    void launchTickAfterTeardownDoesNothing()
    {
        lumo_test::LogCapture log;
        MainApapter *adapter = makeAdapter(50);
        QStringList entered;
        adapter->setSlotWatcherForTesting([&entered](const char *slot) {
            entered << QString::fromLatin1(slot);
            return true;
        });
        adapter->ClientWantQuit(true);
        LUMO_WAIT_COMPARE(entered, QStringList{QStringLiteral("slot_STimeOut_Lunch_Init")}, lumo_test::kWaitMs);
        QTest::qWait(100);
        for (const QString &line : log.texts())
            QVERIFY2(!line.contains(QLatin1String("slot_STimeOut_Lunch_Init()")), qPrintable(line));
        QCOMPARE(shell->api.requestCount(), 0);
    }
};

QTEST_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
