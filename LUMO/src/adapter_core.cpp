// The adapter's core: the singleton, its construction and launch timer, the
// version file, the update check's wiring, the dialling-code cache, the
// shared box, the retry counters, the error report and the two ways out.

#include <lumo_shell/main_apapter.h>

#include <lumo_shell/built_in_version.h>
#include <lumo_shell/program_files.h>

#include "classroom/class_seat.h"
#include "dialling_code_cache.h"
#include "sign_in/account_lock.h"
#include "version_file.h"

#include <core_kit/client_config.h>
#include <core_kit/name_password_information.h>
#include <core_kit/program_folder.h>
#include <core_kit/system_information.h>
#include <home_frame/home_frame.h>
#include <journal_core/journal_core.h>
#include <lecture_hall/class_room_manager.h>
#include <net_gate/net_gate.h>
#include <self_patch/self_patch.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

// Holds the adapter from launch to exit. The constructor settles the version, builds the user
// centre and home frame parts and arms a one-shot timer; when that fires, the update check is
// wired up and the dialling codes come from the cache or, if it yields none, are requested. Slots
// pass through enterSlot first, which refuses them once m_tornDown is set. Both ways out, quitting
// and switching the login, run through ClientWantQuit, which saves the switch flag, releases the
// adapters and ends the event loop.
MainApapter *MainApapter::s_instance = nullptr;
// Read once, when the constructor arms its timer, so a changed delay only counts for an instance
// built afterwards.
int MainApapter::s_launchDelayMs = 500;

MainApapter *MainApapter::GetInstance()
{
    // Never deleted while the process runs (only a test drops it).
    if (s_instance == nullptr)
        s_instance = new MainApapter;
    return s_instance;
}

// The delete runs the full release through the destructor, and clearing the pointer makes the next
// GetInstance build a fresh adapter. The result is that of the wait for running requests.
bool MainApapter::resetForTesting()
{
    delete s_instance;
    s_instance = nullptr;
    // A request still running reads the configuration and the program folder
    // that the next test replaces.
    return NetGate::waitForRequestsForTesting(60000);
}

void MainApapter::setLaunchDelayForTesting(int milliseconds)
{
    s_launchDelayMs = milliseconds;
}

void MainApapter::setSlotWatcherForTesting(SlotWatcher watcher)
{
    m_slotWatcher = std::move(watcher);
}

// The version comes first because the launch step and the login form later read m_curVersion. The
// launch work is left to the timer, so it runs from the event loop and not inside GetInstance.
// With this as the timer's context, an adapter deleted before the delay is over gets no call.
MainApapter::MainApapter()
    : QObject(nullptr)
    , m_tipPresenter(std::make_unique<MessageBoxPresenter>())
    , m_processLauncher(std::make_unique<DetachedProcessLauncher>())
{
    JLOG_TRACE("MainApapter::MainApapter Contruction...");
    m_pUserSelf = new UserInfoHelp::UserSelf;
    m_retryCounters.clear();
    CheckVerInfo();
    UserCenterAdaConstruction();
    HomeFrameConstruction();
    QTimer::singleShot(s_launchDelayMs, Qt::PreciseTimer, this, &MainApapter::slot_STimeOut_Lunch_Init);
}

// After ClientWantQuit the release has already run, and this second call returns at once on
// m_tornDown.
MainApapter::~MainApapter()
{
    JLOG_TRACE("MainApapter::~MainApapter Destruction...");
    releaseAllAdapters();
}

// Gatekeeper at the top of the slots. The watcher is asked first, so it sees calls that arrive
// after the teardown too, and its false swallows the slot. Without a watcher only m_tornDown
// decides.
bool MainApapter::enterSlot(const char *slotName)
{
    if (m_slotWatcher && !m_slotWatcher(slotName))
        return false;
    return !m_tornDown;
}

// A null presenter brings the message box back, so showTipWindow can call the presenter without a
// check.
void MainApapter::setTipPresenter(std::unique_ptr<TipPresenter> presenter)
{
    m_tipPresenter = presenter ? std::move(presenter) : std::make_unique<MessageBoxPresenter>();
}

// Null restores the detached launcher, which ClientWantQuit relies on without testing the pointer.
void MainApapter::setProcessLauncher(std::unique_ptr<ProcessLauncher> launcher)
{
    m_processLauncher = launcher ? std::move(launcher) : std::make_unique<DetachedProcessLauncher>();
}

QString MainApapter::getCurVersion() const
{
    return m_curVersion;
}

// The built-in version goes in as the default and the outcome lands in m_curVersion. The return
// value is true in every case and says nothing about the file.
bool MainApapter::CheckVerInfo()
{
    const QString builtIn = QString::fromLatin1(lumo_shell::kBuiltInVersion);
    JLOG_TRACE("MainApapter::CheckVerInfo Begin... default Version = {}", lumo_shell::kBuiltInVersion);
    m_curVersion = version_file::readOrAppend(ProgramFolder::filePath(program_files::versionFile()), builtIn);
    JLOG_TRACE("MainApapter::CheckVerInfo End... CurVersion = {}", m_curVersion.toStdString());
    return true;
}

// Cached codes go straight to the home frame and no request is made. Only an empty cache asks the
// user centre; slot_http_BindInternationalCodeSucc then fills both the cache and the frame.
void MainApapter::slot_STimeOut_Lunch_Init()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("***START***");
    UpdateAdaConstruction();
    QMap<QString, QString> codes;
    readInterCodeToFile(codes);
    if (!codes.isEmpty()) {
        if (m_pHomeFrame != nullptr)
            m_pHomeFrame->insertInternationalCode(codes);
    } else if (m_pUserCenterAdapter != nullptr) {
        m_pUserCenterAdapter->DoBindInternationalCode();
    }
    JLOG_TRACE("***END***");
}

void MainApapter::UpdateAdaConstruction()
{
    JLOG_TRACE("***START***");
    SelfPatch *updateCheck = SelfPatch::getInstance();
    connect(updateCheck, &SelfPatch::signal_SelfPatch_getLastVison, this, &MainApapter::slot_SelfPatch_getLastVersion);
    connect(updateCheck, &SelfPatch::signal_SelfPatch_networkError, this, &MainApapter::slot_SelfPatch_networkError);
    connect(updateCheck, &SelfPatch::signal_SelfPatch_serverDataError, this,
            &MainApapter::slot_SelfPatch_serverDataError);
    connect(updateCheck, &SelfPatch::signal_SelfPatch_startUpdate, this, &MainApapter::slot_SelfPatch_startUpdate);
    // Queued, so the request emitted below runs only when the receiver's event loop gets to it,
    // after this method has finished its setup.
    connect(this, &MainApapter::signal_requestLatestVison, updateCheck, &SelfPatch::requestLatestVison,
            Qt::QueuedConnection);
    // Must come before the request is processed; as a direct call it takes effect ahead of the
    // queued one.
    updateCheck->setLocalVsion(m_curVersion);
    emit signal_requestLatestVison(ClientConfig::instance().value(QStringLiteral("update/document")), true);
    JLOG_TRACE("***END***");
}

void MainApapter::UpdateAdaDestruction()
{
    JLOG_TRACE("***START***");
    SelfPatch::destroy();
    JLOG_TRACE("***END***");
}

void MainApapter::readInterCodeToFile(QMap<QString, QString> &codes)
{
    codes = dialling_code_cache::read(ProgramFolder::filePath(program_files::diallingCodeCache()));
}

void MainApapter::saveInterCodeToFile(QMap<QString, QString> codes)
{
    dialling_code_cache::write(ProgramFolder::filePath(program_files::diallingCodeCache()), codes);
}

// Collecting into a map keeps one code per region name: if a name comes twice, first with 1 and
// then with 2, only 2 is stored and shown. The cache is written before the frame is told, and also
// when there is no frame.
void MainApapter::slot_http_BindInternationalCodeSucc(
    std::vector<NetGateHelper::Bind_InternationalCode_Info> InternationalCodeInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" size={}", InternationalCodeInfo.size());
    QMap<QString, QString> codes;
    for (const NetGateHelper::Bind_InternationalCode_Info &region : InternationalCodeInfo)
        codes.insert(QString::fromStdString(region.name), QString::fromStdString(region.code));
    saveInterCodeToFile(codes);
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->insertInternationalCode(codes);
}

void MainApapter::slot_http_BindInternationalCodeFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainAdapter::slot_http_BindInternationalCodeFailed  Faild from Usercenter errCode={},errMsg={} "
               "msg_id={}",
               errCode, errMsg, errMsgId);
}

bool MainApapter::showTipWindow(QString message, int page, QString title, QString cancelText, QString okText,
                                bool closeHide)
{
    TipRequest request;
    request.message = message;
    request.page = page;
    request.title = title;
    request.cancelText = cancelText;
    request.okText = okText;
    request.closeHide = closeHide;
    return m_tipPresenter->present(request);
}

// Returns -1 for a name that has no counter, which keeps it apart from a counter standing at 0.
int MainApapter::getRetryCount(const QString &name) const
{
    return m_retryCounters.value(name, -1);
}

// Changes existing counters only. An unknown name is ignored, not created, so getRetryCount goes
// on answering -1 for it.
void MainApapter::setRetryCount(const QString &name, int value)
{
    auto counter = m_retryCounters.find(name);
    if (counter != m_retryCounters.end())
        *counter = value;
}

void MainApapter::slot_send_errocode(int code, int level)
{
    if (!enterSlot(__func__))
        return;
    if (m_pUserCenterAdapter != nullptr)
        m_pUserCenterAdapter->DoSendErrorLog(std::to_string(code), std::to_string(level));
}

// Runs once; later calls return early, which lets both ClientWantQuit and the destructor call it.
// The account lock is let go before the user data and the adapters are taken down.
void MainApapter::releaseAllAdapters()
{
    if (m_tornDown)
        return; // released already; nothing is held any more
    // First, so that nothing the steps below set off reaches a slot.
    m_tornDown = true;
    if (m_accountLock != nullptr)
        m_accountLock->release();
    delete m_pUserSelf;
    // ownToken tests this pointer and gives an empty token once it is null.
    m_pUserSelf = nullptr;
    StreamResAdaDestruction();
    UserCenterAdaDestruction();
    ImAdaDestruction();
    HomeFrameDestruction();
    TrayIconAdaDestruction();
    PersonalDataDestruction();
    UpdateAdaDestruction();
    ChatAdaInstanceDestruction();
    ClassRoomAdaDestruction();
}

// True ends the client; false ends it too but first starts a second copy for another login. The
// open class has to be left before releaseAllAdapters, while the adapters still exist.
void MainApapter::ClientWantQuit(bool quit)
{
    JLOG_TRACE("MainApapter::ClientWantQuit Being Called {}", quit ? "true" : "false");
    if (m_tornDown)
        return; // already on the way out: no second copy, nothing left to release
    // A class still open ends with the client, left as the student's close
    // leaves it: the school must not keep him on the mic, in its queue or
    // invited after the restart, nor the chat room keep him in. The roads
    // that left the class first find none open.
    if (ClassRoomManager::hasInstance() && ClassRoomManager::GetInstance()->getClassRoomClassId() != 0)
        leaveClass();
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->hideAllChildForm();
    SystemInformation *settings = SystemInformation::getInstance();
    if (quit) {
        settings->SwtichLogin = false;
        settings->WriteSysConfINI();
        JLOG_TRACE("MainApapter::=======================App Already Quit=======================End");
    } else {
        settings->SwtichLogin = true;
        // Saved before the new copy starts, so that the flag is already stored when that process
        // reads its settings.
        settings->WriteSysConfINI();
        const QString client = ProgramFolder::filePath(program_files::client());
        // The result only decides about the log line; release and quit follow either way.
        if (m_processLauncher->startDetached(client, QStringList(), QDir::currentPath()))
            JLOG_TRACE("MainApapter::ClientWantQuit Swtich Login");
    }
    releaseAllAdapters();
    // Only asks the event loop to end, so control still returns to the caller, with the adapters
    // already gone.
    QCoreApplication::quit();
}

// Fills the login form from the latest saved account and passes the version to the frame and the
// user centre.
void MainApapter::LoginFormShow()
{
    JLOG_TRACE("***START***");
    if (m_pHomeFrame != nullptr) {
        m_pHomeFrame->showHomeFrameUi();
        m_pHomeFrame->setVersionInfo(m_curVersion);
    }
    SystemInformation *settings = SystemInformation::getInstance();
    const structLogin saved = NamePasswordInformation::getInstance()->getLatestAccountSt();
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->setLoginFormAccountAndPwd(saved.id, saved.password, settings->RemerberPassword);
    JLOG_TRACE("bIsSwtichLogin={}", settings->SwtichLogin);
    // The flag counts for one start: ClientWantQuit(false) sets it, and it is cleared and saved
    // here so that the next ordinary start does not find it still set.
    if (settings->SwtichLogin) {
        settings->SwtichLogin = false;
        settings->WriteSysConfINI();
    }
    if (m_pUserCenterAdapter != nullptr)
        m_pUserCenterAdapter->SetCurVersion(m_curVersion.toStdString());
    JLOG_TRACE("***END***");
}

void MainApapter::SwitchLogin()
{
    JLOG_TRACE("MainApapter::SwitchLogin Being Called");
    ClientWantQuit(false);
}
