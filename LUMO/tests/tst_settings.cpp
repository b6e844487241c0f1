// The update offer and the home window's settings requests: the offer's box
// and the updater it starts, quitting, logging out, the profile refresh, the
// feedback, the version check, "update now" and the audio devices.

#include "shell_fixture.h"

#include <home_frame/home_frame.h>
#include <lecture_hall/class_room_manager.h>
#include <self_patch/self_patch.h>
#include <stream_resi/stream_resident.h>
#include <test_support/private_sound_server.h>
#include <test_support/wait_for.h>

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QThread>
#include <QUrlQuery>
#include <QtTest>

#include <atomic>

using namespace shell_test;

namespace {

constexpr int kNoLaunchTick = 24 * 3600 * 1000;
constexpr int kWaitMs = lumo_test::kWaitMs;

// The one widget of that object name among all the program's widgets.
template<typename Widget>
Widget *widgetNamed(const QString &name)
{
    Widget *found = nullptr;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() != name)
            continue;
        if (found != nullptr)
            return nullptr; // ambiguous
        found = qobject_cast<Widget *>(widget);
    }
    return found;
}

QString labelText(const char *name)
{
    QLabel *label = widgetNamed<QLabel>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// The label's text once it was shown (the feedback result is hidden until
// a result arrives, with a text of its own).
QString shownLabelText(const char *name)
{
    QLabel *label = widgetNamed<QLabel>(QString::fromLatin1(name));
    return label != nullptr && !label->isHidden() ? label->text() : QStringLiteral("<hidden>");
}

QStringList comboTexts(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QString savedSetting(const ShellFixture &shell, const QString &key)
{
    QSettings file(shell.folder.filePath(QStringLiteral("systemSetting.ini")), QSettings::IniFormat);
    return file.value(QStringLiteral("systemSetting/") + key).toString();
}

QByteArray decodedQueryValue(const QByteArray &query, const QString &key)
{
    return QUrlQuery(QString::fromLatin1(query)).queryItemValue(key, QUrl::FullyDecoded).toUtf8();
}

// Takes the https pages the program opens in the browser, with the thread
// each was opened from, for as long as it lives.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    BrowserStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~BrowserStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;
    QList<QThread *> openedOn;

public slots:
    void open(const QUrl &url)
    {
        opened << url;
        openedOn << QThread::currentThread();
    }
};

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

    lumo_test::PrivateSoundServer soundServer;
    std::unique_ptr<ShellFixture> shell;
    std::shared_ptr<ScriptedTips::State> tips;
    std::shared_ptr<QVector<RecordingLauncher::Start>> starts;

    MainApapter *makeAdapter()
    {
        MainApapter::setLaunchDelayForTesting(kNoLaunchTick);
        return adapterWithSeams(tips, starts);
    }

    // An updater in the program folder that writes its three arguments,
    // one start a line, into "updater-started.txt".
    QString installUpdater()
    {
        const QString path = shell->folder.filePath(QStringLiteral("SelfPatch"));
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            return QString();
        script.write(
            "#!/bin/sh\nprintf '%s;%s;%s\\n' \"$1\" \"$2\" \"$3\" >> \"$(dirname \"$0\")/updater-started.txt\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return shell->folder.filePath(QStringLiteral("updater-started.txt"));
    }

    static QStringList linesOf(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A question answered with OK or otherwise.
    static void answerRows()
    {
        QTest::addColumn<bool>("okPressed");
        QTest::newRow("OK") << true;
        QTest::newRow("cancel") << false;
    }

private slots:
    void initTestCase()
    {
        // A sound server of our own, so that the desktop's device lists hold
        // two speakers and their monitors as microphones.
        QVERIFY(soundServer.start());
    }

    void init()
    {
        shell = std::make_unique<ShellFixture>();
        tips = std::make_shared<ScriptedTips::State>();
        starts = std::make_shared<QVector<RecordingLauncher::Start>>();
    }

    void cleanup() { shell.reset(); }

    void updateOffer_data()
    {
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("okPressed");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("updaterStarted");
        const QString optional = QStringLiteral("发现新版本，是否升级\n 修复若干问题");
        const QString forced = QStringLiteral("发现新版本，请升级\n 修复若干问题");
        QTest::newRow("optional, OK") << false << true << 0 << optional << true;
        QTest::newRow("optional, cancel") << false << false << 0 << optional << false;
        QTest::newRow("forced, OK") << true << true << 1 << forced << true;
        QTest::newRow("forced, closed otherwise") << true << false << 1 << forced << true;
    }

    // The updater gets the installed version, the update-info address and the
    // download page; the client itself goes on (no restart, no teardown).
    // The update check has not started here (it still lives on this thread):
    // the start reaches the updater all the same, with its addresses intact.
    void updateOffer()
    {
        QFETCH(bool, force);
        QFETCH(bool, okPressed);
        QFETCH(int, page);
        QFETCH(QString, message);
        QFETCH(bool, updaterStarted);
        const QString started = installUpdater();
        QVERIFY(!started.isEmpty());
        MainApapter *adapter = makeAdapter();
        tips->answer = okPressed;

        adapter->slot_SelfPatch_startUpdate(
            force, QStringLiteral("4.1.7.4300"), QStringLiteral("https://res.lumo.test/info.json"),
            QStringLiteral("https://www.lumo.test/download"), QStringLiteral("修复若干问题"));

        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown[0].page, page);
        QCOMPARE(tips->shown[0].message, message);
        QVERIFY(tips->shown[0].closeHide);
        if (!updaterStarted) {
            // A start queued after the answer shows up alone: none came before.
            SelfPatch::getInstance()->queueStartSelfPatch(QStringLiteral("probe"), QStringLiteral("a"),
                                                          QStringLiteral("b"));
        }
        const QStringList expected{
            updaterStarted ? QStringLiteral("4.1.7.4300;https://res.lumo.test/info.json;https://www.lumo.test/download")
                           : QStringLiteral("probe;a;b")};
        LUMO_WAIT_COMPARE(linesOf(started), expected, kWaitMs);
        QVERIFY(!MainApapterTestAccess::tornDown(*adapter));
        QVERIFY(starts->isEmpty());
    }

    // Accepting the offer of the start-up check hands over to the updater on
    // the update check's own thread, whose network manager it cuts off.
    // Without an updater the document's download page opens, in the browser
    // started from the GUI thread.
    void acceptedOfferIsHandedOverOnTheUpdateThread()
    {
        shell->api.setAnswer(
            "GET", kUpdateDocumentPath,
            CannedAnswer::json(
                "{\"version\":\"9.9.9\",\"isforce\":0,\"updatefileurl\":\"https://res.lumo.test/i.json\","
                "\"downloadurl\":\"https://www.lumo.test/d\",\"updateinfo\":\"新功能\"}"));
        BrowserStandIn browser;
        MainApapter *adapter = makeAdapter();
        tips->answer = true;
        SelfPatch *updateCheck = SelfPatch::getInstance();
        std::atomic<QThread *> requestedOn{nullptr};
        QObject requestWatch;
        connect(
            updateCheck, &SelfPatch::downloadPageRequested, &requestWatch,
            [&requestedOn](const QUrl &) { requestedOn = QThread::currentThread(); }, Qt::DirectConnection);

        MainApapterTestAccess::buildUpdateCheck(*adapter);

        LUMO_WAIT_COMPARE(browser.opened.size(), 1, kWaitMs);
        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown[0].message, QStringLiteral("发现新版本，是否升级\n 新功能"));
        QThread *updateThread = updateCheck->thread();
        QVERIFY(updateThread != QThread::currentThread());
        QCOMPARE(requestedOn.load(), updateThread);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://www.lumo.test/d"))});
        QCOMPARE(browser.openedOn.value(0), QThread::currentThread());
    }

    void quit_data() { answerRows(); }

    // OK quits without a restart; anything else changes nothing.
    void quit()
    {
        QFETCH(bool, okPressed);
        MainApapter *adapter = makeAdapter();
        tips->answer = okPressed;
        emit MainApapterTestAccess::home(*adapter)->signal_HomeFrame_Quit();
        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown[0].message, QStringLiteral("您是否要退出程序?"));
        QCOMPARE(tips->shown[0].page, 0);
        QVERIFY(!tips->shown[0].closeHide);
        QCOMPARE(MainApapterTestAccess::tornDown(*adapter), okPressed);
        QVERIFY(starts->isEmpty());
    }

    void logout_data() { answerRows(); }

    // With a classroom open, OK leaves the classroom first and then restarts
    // the program at the login window.
    void logout()
    {
        QFETCH(bool, okPressed);
        MainApapter *adapter = makeAdapter();
        ClassRoomManager::GetInstance()->setClassRoomClassId(77);
        tips->answer = okPressed;
        int startsWhenClassroomLeft = -1;
        adapter->setSlotWatcherForTesting([&](const char *slot) {
            if (qstrcmp(slot, "slot_classRoom_close") == 0)
                startsWhenClassroomLeft = starts->size();
            return true;
        });

        emit MainApapterTestAccess::home(*adapter)->signal_HomeFrame_LogoutCurrentAccount();

        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown[0].message, QStringLiteral("您确定要退出登录吗？"));
        QCOMPARE(tips->shown[0].page, 0);
        if (!okPressed) {
            QCOMPARE(startsWhenClassroomLeft, -1);
            QVERIFY(starts->isEmpty());
            QVERIFY(!MainApapterTestAccess::tornDown(*adapter));
            return;
        }
        QCOMPARE(startsWhenClassroomLeft, 0);
        QCOMPARE(starts->size(), 1);
        QCOMPARE(starts->at(0).program, shell->folder.filePath(QStringLiteral("LUMO")));
        QVERIFY(MainApapterTestAccess::tornDown(*adapter));
    }

    // Before the live-video facade exists, the settings window gets empty
    // lists (its "no device" entries) and nothing touches a facade.
    void deviceListsBeforeTheVideoFacade()
    {
        SystemInformation *settings = SystemInformation::getInstance();
        settings->SpeakerDevice = QStringLiteral("扬声器 A");
        settings->MicDevice = QStringLiteral("麦克风 B");
        settings->WriteSysConfINI();
        MainApapter *adapter = makeAdapter();
        // The settings window belongs to the lesson page, which is connected
        // once shown.
        MainApapterTestAccess::home(*adapter)->showLessonForm();
        QComboBox *speakers = widgetNamed<QComboBox>(QStringLiteral("comboBox_Play"));
        QComboBox *microphones = widgetNamed<QComboBox>(QStringLiteral("comboBox_Mic"));
        QVERIFY(speakers != nullptr && microphones != nullptr);
        QCOMPARE(speakers->count(), 0);

        emit MainApapterTestAccess::home(*adapter)->signal_HomeFrame_GetCurDev();

        QCOMPARE(comboTexts(speakers), QStringList{QStringLiteral("当前没有扬声器设备")});
        QCOMPARE(comboTexts(microphones), QStringList{QStringLiteral("当前没有麦克风设备")});
        QVERIFY(!speakers->isEnabled() && !microphones->isEnabled());
        // Filling the lists is no choice: the saved devices stay.
        QCOMPARE(settings->SpeakerDevice, QStringLiteral("扬声器 A"));
        QCOMPARE(settings->MicDevice, QStringLiteral("麦克风 B"));
        QCOMPARE(savedSetting(*shell, QStringLiteral("SpeakerDevice")), QStringLiteral("扬声器 A"));
        QCOMPARE(savedSetting(*shell, QStringLiteral("MicDevice")), QStringLiteral("麦克风 B"));
    }

    void savedDevicesMissingFromTheListsStay_data()
    {
        QTest::addColumn<bool>("atSignIn");
        QTest::newRow("filled at sign-in") << true;
        QTest::newRow("filled as the settings window opens") << false;
    }

    // The headset the student chose is unplugged: the lists hold other
    // devices, the window shows the first of each, and the saved names stay
    // until the student picks another device, which is saved at once.
    void savedDevicesMissingFromTheListsStay()
    {
        QFETCH(bool, atSignIn);
        SystemInformation *settings = SystemInformation::getInstance();
        settings->SpeakerDevice = QStringLiteral("USB 耳机 (已拔出)");
        settings->MicDevice = QStringLiteral("USB 耳机麦克风 (已拔出)");
        settings->WriteSysConfINI();
        MainApapter *adapter = makeAdapter();
        MainApapterTestAccess::buildVideo(*adapter);
        StreamResident *video = MainApapterTestAccess::video(*adapter);
        QVERIFY(video != nullptr);
        const QStringList speakerNames = video->GetPlayerDevList();
        const QStringList micNames = video->GetMicDevList();
        QVERIFY2(speakerNames.size() >= 2 && micNames.size() >= 2,
                 qPrintable((speakerNames + micNames).join(QLatin1Char(','))));
        HomeFrame *home = MainApapterTestAccess::home(*adapter);
        home->showLessonForm();
        QComboBox *speakers = widgetNamed<QComboBox>(QStringLiteral("comboBox_Play"));
        QComboBox *microphones = widgetNamed<QComboBox>(QStringLiteral("comboBox_Mic"));
        QVERIFY(speakers != nullptr && microphones != nullptr);

        if (atSignIn)
            MainApapterTestAccess::initSetWindow(*adapter);
        else
            emit home->signal_HomeFrame_GetCurDev();

        QCOMPARE(comboTexts(speakers), speakerNames);
        QCOMPARE(speakers->currentText(), speakerNames.first());
        QCOMPARE(comboTexts(microphones), micNames);
        QCOMPARE(microphones->currentText(), micNames.first());
        QCOMPARE(savedSetting(*shell, QStringLiteral("SpeakerDevice")), QStringLiteral("USB 耳机 (已拔出)"));
        QCOMPARE(savedSetting(*shell, QStringLiteral("MicDevice")), QStringLiteral("USB 耳机麦克风 (已拔出)"));

        speakers->setCurrentIndex(1);
        microphones->setCurrentIndex(1);
        QCOMPARE(savedSetting(*shell, QStringLiteral("SpeakerDevice")), speakerNames.at(1));
        QCOMPARE(savedSetting(*shell, QStringLiteral("MicDevice")), micNames.at(1));
    }

    void deviceChoiceIsSavedAtOnce_data()
    {
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("key");
        QTest::newRow("microphone") << true << QStringLiteral("MicDevice");
        QTest::newRow("speaker") << false << QStringLiteral("SpeakerDevice");
    }

    void deviceChoiceIsSavedAtOnce()
    {
        QFETCH(bool, microphone);
        QFETCH(QString, key);
        MainApapter *adapter = makeAdapter();
        HomeFrame *home = MainApapterTestAccess::home(*adapter);
        const QString name = QStringLiteral("USB 设备 (2)");
        if (microphone)
            emit home->signal_HomeFrame_mic(name);
        else
            emit home->signal_HomeFrame_play(name);
        QCOMPARE(savedSetting(*shell, key), name);
    }

    // The server's profile reaches the profile panel; the own-user record
    // keeps what it had.
    void profileRefresh()
    {
        shell->api.setAnswer(
            "GET", "/api/userInfo/mine",
            CannedAnswer::json(
                "{\"status\":0,\"data\":{\"userDetail\":{\"uid\":9,\"account\":\"stu9\",\"nickname\":\"小明\","
                "\"headImg\":\"\",\"email\":\"m@lumo.test\",\"phone\":\"13800000009\",\"qq\":\"10009\"}}}"));
        MainApapter *adapter = makeAdapter();
        UserInfoHelp::UserSelf *own = MainApapterTestAccess::userSelf(*adapter);
        own->token = QStringLiteral("tok-9");
        own->nickname = QStringLiteral("旧昵称");

        emit MainApapterTestAccess::home(*adapter)->signal_HomeFrame_RefreshNick();

        LUMO_WAIT_COMPARE(labelText("labelNick"), QStringLiteral("小明"), kWaitMs);
        QCOMPARE(labelText("labelAccount"), QStringLiteral("stu9"));
        QCOMPARE(labelText("labelMailbox"), QStringLiteral("m@lumo.test"));
        QCOMPARE(labelText("labelPhone"), QStringLiteral("13800000009"));
        QCOMPARE(labelText("labelQQ"), QStringLiteral("10009"));
        LUMO_WAIT_COMPARE(shell->requestsTo("/api/userInfo/mine"), 1, kWaitMs);
        for (const auto &request : shell->api.requests()) {
            if (request.path == "/api/userInfo/mine")
                QCOMPARE(decodedQueryValue(request.query, QStringLiteral("token")), QByteArray("tok-9"));
        }
        QCOMPARE(own->nickname, QStringLiteral("旧昵称"));
    }

    void feedback_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accepted") << QByteArray("{\"status\":0}") << QStringLiteral("反馈成功");
        QTest::newRow("refused") << QByteArray("{\"status\":500,\"msg\":\"busy\"}") << QStringLiteral("反馈失败");
    }

    void feedback()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        shell->api.setAnswer("GET", "/api/system/suggest", CannedAnswer::json(answer));
        MainApapter *adapter = makeAdapter();

        emit MainApapterTestAccess::home(*adapter)->signal_HomeFrame_SendFeedback(QStringLiteral("标题 & 1"),
                                                                                  QStringLiteral("内容"));

        LUMO_WAIT_COMPARE(shownLabelText("label_feedback_"), shown, kWaitMs);
        LUMO_WAIT_COMPARE(shell->requestsTo("/api/system/suggest"), 1, kWaitMs);
        const QByteArray query = shell->api.requests().last().query;
        QCOMPARE(decodedQueryValue(query, QStringLiteral("title")), QStringLiteral("标题 & 1").toUtf8());
        QCOMPARE(decodedQueryValue(query, QStringLiteral("content")), QStringLiteral("内容").toUtf8());
    }

    // The version check only reports: the settings window shows the
    // published version and no offer follows.
    void versionCheckOnlyReports()
    {
        MainApapter *adapter = makeAdapter();
        MainApapterTestAccess::buildUpdateCheck(*adapter);
        LUMO_WAIT_COMPARE(shell->requestsTo(kUpdateDocumentPath), 1, kWaitMs);
        shell->api.setAnswer(
            "GET", kUpdateDocumentPath,
            CannedAnswer::json(
                "{\"version\":\"9.9.9\",\"isforce\":1,\"updatefileurl\":\"https://res.lumo.test/i.json\","
                "\"downloadurl\":\"https://www.lumo.test/d\",\"updateinfo\":\"x\"}"));
        QSignalSpy requests(adapter, &MainApapter::signal_requestLatestVison);

        emit MainApapterTestAccess::home(*adapter)->signal_HomeFrame_requestLatestVer();

        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0][0].toString(), shell->api.baseUrl() + QLatin1String(kUpdateDocumentPath));
        QCOMPARE(requests[0][1].toBool(), false);
        LUMO_WAIT_COMPARE(labelText("label_Version"), QStringLiteral("9.9.9"), kWaitMs);
        QCOMPARE(labelText("label_numbel"), QStringLiteral("新版本: "));
        QTest::qWait(100);
        QVERIFY(tips->shown.isEmpty());
    }

    // "Update now" runs the offer check on the update check's own thread,
    // and the offer it emits reaches the adapter's box.
    void updateNowRunsOnTheUpdateThread()
    {
        shell->api.setAnswer(
            "GET", kUpdateDocumentPath,
            CannedAnswer::json(
                "{\"version\":\"9.9.9\",\"isforce\":0,\"updatefileurl\":\"https://res.lumo.test/i.json\","
                "\"downloadurl\":\"https://www.lumo.test/d\",\"updateinfo\":\"新功能\"}"));
        MainApapter *adapter = makeAdapter();
        MainApapterTestAccess::buildUpdateCheck(*adapter);
        // The start-up check offers the update once (answered "返回").
        LUMO_WAIT_COMPARE(tips->shown.size(), 1, kWaitMs);
        SelfPatch *updateCheck = SelfPatch::getInstance();
        QThread *updateThread = updateCheck->thread();
        QVERIFY(updateThread != QThread::currentThread());
        std::atomic<QThread *> offeredOn{nullptr};
        connect(
            updateCheck, &SelfPatch::signal_SelfPatch_startUpdate, updateCheck,
            [&offeredOn](bool, const QString &, const QString &, const QString &, const QString &) {
                offeredOn = QThread::currentThread();
            },
            Qt::DirectConnection);

        emit MainApapterTestAccess::home(*adapter)->signal_HomeFrame_requestUpdate();

        LUMO_WAIT_COMPARE(tips->shown.size(), 2, kWaitMs);
        QCOMPARE(offeredOn.load(), updateThread);
        QCOMPARE(tips->shown[1].message, QStringLiteral("发现新版本，是否升级\n 新功能"));
    }
};

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
