/*
 * Runs network requests on a fixed set of worker threads and hands their results back as Qt
 * signals. A Do method gives startRequest a type number and a callback; startRequest picks an idle
 * worker, numbers the request and calls the callback, which passes the arguments to that worker's
 * Start method. Results leave through the Emit methods, which must run off the GUI thread because
 * a delivery may block until that thread has handled it. At shutdown new requests are refused,
 * transfers are aborted and the workers are waited for. The version and user id texts are separate
 * shared state under one mutex.
 */
#include "thread/thread_manage_obj.h"

#include "http_interface/http_client.h"
#include "thread/function_thread.h"
#include "thread/request_catalogue.h"

#include <journal_core/journal_core.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

namespace {

// Returns a reference, so GetInstance() can write the pointer and the shutdown routine can read
// it. The slot stays null until the constructor of the pool has returned.
CThreadManageObj *&poolSlot()
{
    // A null pointer is set up before any code runs, so the slot can be read at any time without
    // depending on the order in which other statics are initialised.
    static CThreadManageObj *instance = nullptr;
    return instance;
}

// A plain function without arguments, because qAddPostRoutine() accepts nothing else. Qt calls it
// while the application object is being destroyed.
void stopPoolWithApplication()
{
    // Reads the slot instead of calling GetInstance(), so shutdown can never create a pool. If
    // aboutToQuit has already stopped the workers, the call ends at the m_stopped check.
    if (CThreadManageObj *pool = poolSlot())
        pool->stopWorkers();
}

} // namespace

// The first call builds the pool; C++ makes other threads that call at the same moment wait until
// it is complete. The constructor must therefore not call GetInstance() itself, since re-entering
// the initialisation of the same static is undefined.
CThreadManageObj *CThreadManageObj::GetInstance()
{
    // The pool lives until the process ends; its workers stop when the
    // application quits.
    static CThreadManageObj *instance = poolSlot() = new CThreadManageObj;
    return instance;
}

// Creates all workers up front and registers two ways to be stopped, since either end of the
// program may come without the other. stopWorkers() tolerates being reached by both.
CThreadManageObj::CThreadManageObj()
{
    // kWorkerCount is the limit on requests in progress at once, as startRequest() neither adds
    // workers nor queues. The workers get no parent, so Qt's object tree does not delete them
    // along with the pool.
    for (int i = 0; i < kWorkerCount; ++i)
        m_workers.append(new CFunctionThread(nullptr));
    // If the pool is first used before the application object exists, this connection is skipped
    // for good and only the post routine below stops the workers.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        // A direct connection runs stopWorkers() inside the emission of aboutToQuit. A queued call
        // might wait for an event loop that is already ending and never be carried out.
        connect(application, &QCoreApplication::aboutToQuit, this, &CThreadManageObj::stopWorkers,
                Qt::DirectConnection);
    }
    // Also when the program leaves main() without quitting an event loop.
    qAddPostRoutine(stopPoolWithApplication);
}

// Shuts the pool down once, with no way back: m_stopped is not cleared here, so later requests
// stay refused. It returns when no worker is running, however long that takes.
void CThreadManageObj::stopWorkers()
{
    // exchange() lets only the first caller through. A second call returns at once, even while the
    // first is still waiting. Setting the flag before the other steps also matters for slots that
    // run during the wait: a request they try to start is refused instead of keeping the pool
    // busy.
    if (m_stopped.exchange(true))
        return;
    // Results now go nowhere; a worker already waiting for a blocking-queued
    // delivery is released below by handing the delivery over.
    disconnect(this, nullptr, nullptr, nullptr);
    // Comes before the wait, so that the wait need not last until a slow transfer ends by itself.
    CHttpClient::abortAllTransfers();
    // A negative timeout means no limit, so the result can only be true and is not looked at.
    waitForWorkers(-1);
}

// Returns true once a full pass over the workers finds none running, and false if the time runs
// out first. With timeoutMs 0 an idle pool still gives true, because the workers are checked
// before the deadline; a busy one gets a single wait of up to 10 ms. It must not be called from a
// pool worker, as a thread cannot wait for its own end.
bool CThreadManageObj::waitForWorkers(int timeoutMs)
{
    // Every negative value is turned into -1, the value QDeadlineTimer documents as endless; so -5
    // behaves like -1. One deadline covers all the workers together, not each of them in turn.
    const QDeadlineTimer deadline(timeoutMs < 0 ? -1 : timeoutMs); // -1: never expires
    // Without an application object this is false and the loop below only waits. On any other
    // thread it is false too, because posted events have to be delivered by the thread their
    // receivers live in.
    const bool onApplicationThread =
        QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
    // A result handed over may start another request on a worker already
    // passed: look again until a whole round finds every one idle.
    for (;;) {
        // Each round looks for the first running worker from the start of the list. With workers
        // idle, running, idle it stops at the second, waits for it, then begins again at the
        // first, which may have been given work meanwhile.
        CFunctionThread *running = nullptr;
        for (CFunctionThread *worker : m_workers) {
            if (worker->isRunning()) {
                running = worker;
                break;
            }
        }
        if (running == nullptr)
            return true;
        // The wait is cut into slices of 10 ms so that deliveries and the deadline are looked at
        // in between. As soon as the worker ends, wait() returns true and the outer loop starts a
        // new round without checking the deadline.
        while (!running->wait(10)) {
            // A worker blocked on a delivery to this thread cannot finish until the call is
            // handled, while this thread is waiting for the worker; without this step both would
            // stand still for ever. Only queued calls are delivered, so timers, input and painting
            // stay pending, but slots of any object in this thread may run here.
            if (onApplicationThread)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            // Checked only after a slice has passed with the worker still running, so the limit
            // can be overrun. With timeoutMs 25 the checks come after about 10, 20 and 30 ms, and
            // the third returns false; slots run in between add their own time.
            if (deadline.hasExpired())
                return false;
        }
    }
}

// Takes the first idle worker in list order, or null when all are busy. The worker is not
// reserved: it counts as free until its thread is started. Choosing and starting are not one
// locked step, so requests rely on being started by one thread at a time.
CFunctionThread *CThreadManageObj::GetFreeThread() const
{
    for (CFunctionThread *worker : m_workers) {
        // A worker whose result is being handled through a blocking delivery is still running. A
        // slot that starts a follow-up request therefore gets another worker, and is turned down
        // if there is no other one idle.
        if (!worker->isRunning())
            return worker;
    }
    return nullptr;
}

// Replaces the text under the lock, so a reader sees the old value or the new one, never a
// half-written string. It cannot refuse a value: the result is true for an empty text too.
bool CThreadManageObj::SetCurVersion(std::string version)
{
    QMutexLocker lock(&m_textsMutex);
    // The argument is this method's own copy, so it can be moved from, which keeps the time under
    // the lock short.
    m_curVersion = std::move(version);
    return true;
}

// Shares m_textsMutex with the version text. Each setter locks for itself, so a thread that reads
// both texts may see one of them updated and the other not yet.
bool CThreadManageObj::SetOwnUserid(std::string userId)
{
    QMutexLocker lock(&m_textsMutex);
    m_ownUserid = std::move(userId);
    return true;
}

// Returns a copy, not a reference, because a reference would be read after the lock is gone, when
// SetCurVersion() may be replacing the string.
std::string CThreadManageObj::GetCurVersion() const
{
    QMutexLocker lock(&m_textsMutex);
    // The copy for the caller is made before the locker is destroyed, so it is still protected
    // here.
    return m_curVersion;
}

// The caller gets a snapshot; a later SetOwnUserid() does not change the string already returned.
std::string CThreadManageObj::GetOwnUserid() const
{
    QMutexLocker lock(&m_textsMutex);
    return m_ownUserid;
}

// Called first in every Emit method below, so that a wrong caller is stopped with a message before
// the emission can hang. It rules out the GUI thread only and does not check that the caller
// belongs to the pool. Qt removes the check from builds without assertions, so callers have to
// keep the rule themselves.
void CThreadManageObj::assertOnWorkerThread()
{
    // Most results are delivered blocking queued to the GUI thread; emitting
    // one there would wait for itself for ever.
    Q_ASSERT_X(QCoreApplication::instance() == nullptr ||
                   QThread::currentThread() != QCoreApplication::instance()->thread(),
               "CThreadManageObj", "a result signal was emitted on the GUI thread");
}

// Common path of all Do methods. True means a worker was given the request, not that the request
// succeeded; that is told later by a signal. False means it was not taken, either because the pool
// is stopping or because every worker is busy; only the first case is logged, and nothing is
// queued for a later try.
bool CThreadManageObj::startRequest(int type, const std::function<void(CFunctionThread *)> &store, quint64 *serial)
{
    // The type serves only for this check and for the log line below; it is not passed to the
    // worker. Which request runs is decided by the Start method that the callback calls, so number
    // and Start method must be kept in step by hand.
    Q_ASSERT_X(findRequestKind(type) != nullptr, "CThreadManageObj", "every request method has its handler");
    // Cleared before any return, so that after a refusal the caller holds 0 and not the number of
    // an earlier request.
    if (serial != nullptr)
        *serial = 0;
    // Tested before a worker is looked for, since workers that became idle during shutdown would
    // otherwise be handed new work.
    if (m_stopped.load()) {
        JLOG_ERROR("CThreadManageObj:: request type {} refused: the application is quitting", type);
        return false;
    }
    CFunctionThread *worker = GetFreeThread();
    if (worker == nullptr)
        return false;
    // Numbers are used up only by requests that got a worker. If the last one was 41, this request
    // becomes 42, and a refused call leaves the count at 41.
    const quint64 taken = ++m_lastRequestSerial;
    worker->setRequestSerial(taken);
    // Filled in before the request is handed over, so the caller can already compare numbers if a
    // result arrives quickly. The worker receives its serial before store() for the same reason:
    // its Start method must find it in place.
    if (serial != nullptr)
        *serial = taken;
    // Called before this method returns and not kept. That is what allows the Do methods to
    // capture their parameters by reference in the lambdas they pass.
    store(worker);
    return true;
}

// Pattern for the methods that follow: a fixed type number, a lambda that forwards the arguments
// unchanged, and the result of startRequest(). Arguments are not checked here, so empty texts or
// negative ids reach the worker as they are. A new method needs a number with an entry in the
// catalogue, or the assertion in startRequest() fails.
bool CThreadManageObj::DoAccountLoginVerify(std::string account, std::string password)
{
    return startRequest(1, [&](CFunctionThread *worker) { worker->StartAccountLoginVerify(account, password); });
}

// modifyText has no meaning by itself; modifyType says which item it is for, so the two must be
// chosen together.
bool CThreadManageObj::DoModifyPersonalInfo(std::string token, NetGateHelper::User_RequestType modifyType,
                                            std::string modifyText)
{
    return startRequest(
        2, [&](CFunctionThread *worker) { worker->StartModifyPersonalInfo(token, modifyType, modifyText); });
}

bool CThreadManageObj::DoModifyOtherInfo(std::string token, const NetGateHelper::UserOther_Info &otherInfo)
{
    return startRequest(3, [&](CFunctionThread *worker) { worker->StartModifyOtherInfo(token, otherInfo); });
}

// The page values are passed on without a range check, as in the other paged requests below.
bool CThreadManageObj::DoGetSignupCourse(std::string token, int pageIndex, int pageSize)
{
    return startRequest(4, [&](CFunctionThread *worker) { worker->StartGetSignupCourse(token, pageIndex, pageSize); });
}

// Takes the text by non-const reference, so the caller needs a variable; a literal or a temporary
// does not compile. The lambda refers to the caller's own string, which only has to last until
// this call returns.
bool CThreadManageObj::DoSendSMSIdentifyCode(std::string &phone)
{
    return startRequest(6, [&](CFunctionThread *worker) { worker->StartSendSMSIdentifyCode(phone); });
}

bool CThreadManageObj::DoPhoneLoginVerify(std::string &phone, std::string &code)
{
    return startRequest(9, [&](CFunctionThread *worker) { worker->StartPhoneLoginVerify(phone, code); });
}

// Here chapterId follows classId directly. All three ids are ints, so the compiler does not notice
// if they are swapped.
bool CThreadManageObj::DoTeacherClickStartClass(std::string token, int courseId, int classId, int chapterId,
                                                NetGateHelper::PublishType publishType)
{
    return startRequest(10, [&](CFunctionThread *worker) {
        worker->StartTeacherClickStartClass(token, courseId, classId, chapterId, publishType);
    });
}

bool CThreadManageObj::DoTeacherClickStopClass(std::string token, int courseId, int classId, int chapterId)
{
    return startRequest(
        11, [&](CFunctionThread *worker) { worker->StartTeacherClickStopClass(token, courseId, classId, chapterId); });
}

// The one request that gives its serial to the caller. The matching failure signal carries the
// same number, so a late failure of an earlier call can be told from that of the current one. The
// two flags stand before chapterId, unlike the order used for starting and stopping a class, and a
// bool silently converts to int and back.
bool CThreadManageObj::DoGetLiveClassroomChatroomId(std::string token, int courseId, int classId, bool teachFlag1,
                                                    bool teachFlag2, int chapterId, quint64 *requestSerial)
{
    return startRequest(
        12,
        [&](CFunctionThread *worker) {
            worker->StartGetLiveClassroomChatroomId(token, courseId, classId, teachFlag1, teachFlag2, chapterId);
        },
        requestSerial);
}

// Takes a worker for its whole duration even though it has a single argument; small requests count
// against the limit like large ones.
bool CThreadManageObj::DoGetSig(std::string token)
{
    return startRequest(13, [&](CFunctionThread *worker) { worker->StartGetSig(token); });
}

bool CThreadManageObj::DoCancelMute(std::string token, int courseId, int classId)
{
    return startRequest(14, [&](CFunctionThread *worker) { worker->StartCancelMute(token, courseId, classId); });
}

// A separate type from DoCancelMute(), not a flag on one request. The two may run on different
// workers at the same time, so calling one after the other does not fix which finishes first.
bool CThreadManageObj::DoActivateMute(std::string token, int courseId, int classId)
{
    return startRequest(15, [&](CFunctionThread *worker) { worker->StartActivateMute(token, courseId, classId); });
}

bool CThreadManageObj::DoSuggest(std::string title, std::string content)
{
    return startRequest(16, [&](CFunctionThread *worker) { worker->StartSuggest(title, content); });
}

bool CThreadManageObj::DoCheckSignupCourse(std::string token, int courseId)
{
    return startRequest(17, [&](CFunctionThread *worker) { worker->StartCheckSignupCourse(token, courseId); });
}

bool CThreadManageObj::DoRequestTeacherClass(std::string token, int pageIndex, int pageSize)
{
    return startRequest(18,
                        [&](CFunctionThread *worker) { worker->StartRequestTeacherClass(token, pageIndex, pageSize); });
}

bool CThreadManageObj::DoRequestStudentClass(std::string token, int pageIndex, int pageSize)
{
    return startRequest(19,
                        [&](CFunctionThread *worker) { worker->StartRequestStudentClass(token, pageIndex, pageSize); });
}

// Needs no token, in contrast to most class requests, so nothing in the arguments tells who is
// asking.
bool CThreadManageObj::DoGetPublishTypeFromServer(int courseId, int classId)
{
    return startRequest(20, [&](CFunctionThread *worker) { worker->StartGetPublishTypeFromServer(courseId, classId); });
}

// Has nothing to pass on, so the type number and the chosen Start method are the entire request.
// The same holds for the two third-party logins that follow.
bool CThreadManageObj::DoThirdQQLogin()
{
    return startRequest(21, [&](CFunctionThread *worker) { worker->StartThirdQQLogin(); });
}

bool CThreadManageObj::DoThirdWeiBoLogin()
{
    return startRequest(22, [&](CFunctionThread *worker) { worker->StartThirdWeiBoLogin(); });
}

bool CThreadManageObj::DoThirdWeiXinLogin()
{
    return startRequest(23, [&](CFunctionThread *worker) { worker->StartThirdWeiXinLogin(); });
}

bool CThreadManageObj::DoQueryHotCourse()
{
    return startRequest(24, [&](CFunctionThread *worker) { worker->StartQueryHotCourse(); });
}

bool CThreadManageObj::DoGetUserRole(std::string token)
{
    return startRequest(25, [&](CFunctionThread *worker) { worker->StartGetUserRole(token); });
}

// studentId is a text while the course and class ids are numbers. tagValue is forwarded as it is,
// without a check of its range.
bool CThreadManageObj::DoAddOrModifyUserTag(std::string token, int courseId, int classId, std::string studentId,
                                            int tagValue)
{
    return startRequest(26, [&](CFunctionThread *worker) {
        worker->StartAddOrModifyUserTag(token, courseId, classId, studentId, tagValue);
    });
}

bool CThreadManageObj::DoBatchQueryUserTag(std::string token, int courseId, int classId)
{
    return startRequest(27, [&](CFunctionThread *worker) { worker->StartBatchQueryUserTag(token, courseId, classId); });
}

bool CThreadManageObj::DoRaiseHand(std::string token, int courseId, int classId)
{
    return startRequest(28, [&](CFunctionThread *worker) { worker->StartRaiseHand(token, courseId, classId); });
}

// Besides the token of the caller it names a second person by studentId. DoKickStudent() and
// DoInviteStudent() take the same arguments in the same order, so only the method name separates
// three quite different actions.
bool CThreadManageObj::DoAgreeInChannel(std::string token, int courseId, int classId, std::string studentId)
{
    return startRequest(
        29, [&](CFunctionThread *worker) { worker->StartAgreeInChannel(token, courseId, classId, studentId); });
}

bool CThreadManageObj::DoOutChannel(std::string token, int courseId, int classId)
{
    return startRequest(30, [&](CFunctionThread *worker) { worker->StartOutChannel(token, courseId, classId); });
}

bool CThreadManageObj::DoKickStudent(std::string token, int courseId, int classId, std::string studentId)
{
    return startRequest(
        31, [&](CFunctionThread *worker) { worker->StartKickStudent(token, courseId, classId, studentId); });
}

bool CThreadManageObj::DoInviteStudent(std::string token, int courseId, int classId, std::string studentId)
{
    return startRequest(
        32, [&](CFunctionThread *worker) { worker->StartInviteStudent(token, courseId, classId, studentId); });
}

// Has a counterpart, DoStudentSendPushFail(), with identical arguments under type 38. The outcome
// being reported is expressed by the choice of method, not by a parameter.
bool CThreadManageObj::DoStudentSendPushSuc(std::string token, int courseId, int classId)
{
    return startRequest(33,
                        [&](CFunctionThread *worker) { worker->StartStudentSendPushSuc(token, courseId, classId); });
}

bool CThreadManageObj::DoSendFlower(std::string token, int courseId, int classId, std::string nickname)
{
    return startRequest(34,
                        [&](CFunctionThread *worker) { worker->StartSendFlower(token, courseId, classId, nickname); });
}

bool CThreadManageObj::DoGetOthersInfo(std::string token, int courseId, int classId, std::string userId)
{
    return startRequest(35,
                        [&](CFunctionThread *worker) { worker->StartGetOthersInfo(token, courseId, classId, userId); });
}

// Type 37 comes right after 35, because the catalogue serves no type 36. The numbers are
// identifiers, so they must not be closed up to remove the gap.
bool CThreadManageObj::DoUpdateFunctionConfig(std::string token, int courseId, int classId,
                                              NetGateHelper::ClassFunctionCode functionCode)
{
    return startRequest(37, [&](CFunctionThread *worker) {
        worker->StartUpdateFunctionConfig(token, courseId, classId, functionCode);
    });
}

bool CThreadManageObj::DoStudentSendPushFail(std::string token, int courseId, int classId)
{
    return startRequest(38,
                        [&](CFunctionThread *worker) { worker->StartStudentSendPushFail(token, courseId, classId); });
}

bool CThreadManageObj::DoStudentAgreeWheatInvite(std::string token, int courseId, int classId)
{
    return startRequest(
        39, [&](CFunctionThread *worker) { worker->StartStudentAgreeWheatInvite(token, courseId, classId); });
}

bool CThreadManageObj::DoStudentRefuseWheatInvite(std::string token, int courseId, int classId)
{
    return startRequest(
        40, [&](CFunctionThread *worker) { worker->StartStudentRefuseWheatInvite(token, courseId, classId); });
}

bool CThreadManageObj::DoAddListenRecord(std::string token, int courseId, int classId, bool listenFlag)
{
    return startRequest(
        41, [&](CFunctionThread *worker) { worker->StartAddListenRecord(token, courseId, classId, listenFlag); });
}

bool CThreadManageObj::DoQueryListenRecord(std::string token, int pageIndex, int pageSize)
{
    return startRequest(42,
                        [&](CFunctionThread *worker) { worker->StartQueryListenRecord(token, pageIndex, pageSize); });
}

bool CThreadManageObj::DoPhoneIsAvailable(std::string phone)
{
    return startRequest(43, [&](CFunctionThread *worker) { worker->StartPhoneIsAvailable(phone); });
}

bool CThreadManageObj::DoQueryByPhone(std::string phone)
{
    return startRequest(44, [&](CFunctionThread *worker) { worker->StartQueryByPhone(phone); });
}

// Five texts in a row, and the compiler cannot tell them apart: phone, code, state, password,
// nickname. The variants for the other two platforms keep this order.
bool CThreadManageObj::DoQQBindPhone(std::string phone, std::string code, std::string state, std::string password,
                                     std::string nickname)
{
    return startRequest(
        45, [&](CFunctionThread *worker) { worker->StartQQBindPhone(phone, code, state, password, nickname); });
}

bool CThreadManageObj::DoWeiBoBindPhone(std::string phone, std::string code, std::string state, std::string password,
                                        std::string nickname)
{
    return startRequest(
        46, [&](CFunctionThread *worker) { worker->StartWeiBoBindPhone(phone, code, state, password, nickname); });
}

bool CThreadManageObj::DoWeiXinBindPhone(std::string phone, std::string code, std::string state, std::string password,
                                         std::string nickname)
{
    return startRequest(
        47, [&](CFunctionThread *worker) { worker->StartWeiXinBindPhone(phone, code, state, password, nickname); });
}

// The tail differs from the bind methods above: here nickname comes before password. Copying an
// argument list from one to the other compiles, yet would send the password as the nickname.
bool CThreadManageObj::DoSelectAccountLogin(std::string phone, std::string code, std::string platformType,
                                            std::string account, std::string nickname, std::string password)
{
    return startRequest(48, [&](CFunctionThread *worker) {
        worker->StartSelectAccountLogin(phone, code, platformType, account, nickname, password);
    });
}

bool CThreadManageObj::DoQueryCurrentAccountBindingStatus(std::string token)
{
    return startRequest(49, [&](CFunctionThread *worker) { worker->StartQueryCurrentAccountBindingStatus(token); });
}

bool CThreadManageObj::DoThirdFirstLogin(std::string token)
{
    return startRequest(50, [&](CFunctionThread *worker) { worker->StartThirdFirstLogin(token); });
}

// The code stands before the phone here, whereas DoPhoneLoginVerify() takes the phone first, and
// the token comes last rather than first. All three are texts, so a wrong order is not caught when
// compiling.
bool CThreadManageObj::DoBindPhone(std::string code, std::string phone, std::string token)
{
    return startRequest(51, [&](CFunctionThread *worker) { worker->StartBindPhone(code, phone, token); });
}

bool CThreadManageObj::DoGetTeacherClassDetail(std::string token, int courseId, int classId)
{
    return startRequest(52,
                        [&](CFunctionThread *worker) { worker->StartGetTeacherClassDetail(token, courseId, classId); });
}

bool CThreadManageObj::DoGetStudentClassDetail(std::string token, int courseId)
{
    return startRequest(53, [&](CFunctionThread *worker) { worker->StartGetStudentClassDetail(token, courseId); });
}

bool CThreadManageObj::DoGetChapterInfo(int courseId, int classId)
{
    return startRequest(54, [&](CFunctionThread *worker) { worker->StartGetChapterInfo(courseId, classId); });
}

bool CThreadManageObj::DoModifyChatroomAnnouncement(std::string token, int courseId, int classId,
                                                    std::string announcement)
{
    return startRequest(55, [&](CFunctionThread *worker) {
        worker->StartModifyChatroomAnnouncement(token, courseId, classId, announcement);
    });
}

bool CThreadManageObj::DoBindInternationalCode()
{
    return startRequest(56, [&](CFunctionThread *worker) { worker->StartBindInternationalCode(); });
}

bool CThreadManageObj::DoQueryRaiseHandList(std::string token, int courseId, int classId)
{
    return startRequest(57,
                        [&](CFunctionThread *worker) { worker->StartQueryRaiseHandList(token, courseId, classId); });
}

bool CThreadManageObj::DoGetCateInfo()
{
    return startRequest(58, [&](CFunctionThread *worker) { worker->StartGetCateInfo(); });
}

// The three level values are plain ints in the order one, two, three, after the title. They are
// not checked against each other here.
bool CThreadManageObj::DoGetTeachQuality(std::string token, int courseId, std::string title, int onelevel, int twolevel,
                                         int threelevel)
{
    return startRequest(59, [&](CFunctionThread *worker) {
        worker->StartGetTeachQuality(token, courseId, title, onelevel, twolevel, threelevel);
    });
}

bool CThreadManageObj::DoGetTeacherPersonalInfo(std::string token)
{
    return startRequest(60, [&](CFunctionThread *worker) { worker->StartGetTeacherPersonalInfo(token); });
}

// Gets no priority over other requests. When all workers are busy it returns false and the report
// is not kept, so a caller that needs it sent has to try again.
bool CThreadManageObj::DoSendErrorLog(std::string errcode, std::string errlevel)
{
    return startRequest(61, [&](CFunctionThread *worker) { worker->StartSendErrorLog(errcode, errlevel); });
}

bool CThreadManageObj::DoGetUserInfro(std::string token)
{
    return startRequest(62, [&](CFunctionThread *worker) { worker->StartGetUserInfro(token); });
}

// Searches by a text and takes no token; searchKey may be empty, as nothing here rejects it.
bool CThreadManageObj::DoGetStudentPublicClass(std::string searchKey, int pageIndex, int pageSize)
{
    return startRequest(
        63, [&](CFunctionThread *worker) { worker->StartGetStudentPublicClass(searchKey, pageIndex, pageSize); });
}

bool CThreadManageObj::DoRemoveStudentPublicClass(std::string token, int courseId)
{
    return startRequest(64, [&](CFunctionThread *worker) { worker->StartRemoveStudentPublicClass(token, courseId); });
}

// courseId is 64 bits wide here, while the other requests in this class take an int. Narrowing it
// to match them would cut off large ids.
bool CThreadManageObj::DoGetMsgFilterConfig(std::string token, qint64 courseId, int classId)
{
    return startRequest(65,
                        [&](CFunctionThread *worker) { worker->StartGetMsgFilterConfig(token, courseId, classId); });
}

bool CThreadManageObj::DoStudentSignUpPublicCourse(std::string token, int courseId)
{
    return startRequest(66, [&](CFunctionThread *worker) { worker->StartStudentSignUpPublicCourse(token, courseId); });
}

// emit is an ordinary call: it returns after direct and blocking receivers have run, one after
// another in the order they were connected. The worker stays busy for that time. Once
// stopWorkers() has disconnected everything, it returns at once and the result is dropped.
void CThreadManageObj::EmitCheckLoginSucc(const NetGateHelper::User_Base_Data &stUserBaseData)
{
    assertOnWorkerThread();
    emit signal_CheckLoginSucc(stUserBaseData);
}

// Has an extra type in front of the usual code, message and message id. Both type and errCode are
// ints, so their order has to be watched.
void CThreadManageObj::EmitCheckLoginFailed(int type, int errCode, std::string errMsg, std::string err_msgId)
{
    assertOnWorkerThread();
    emit signal_CheckLoginFailed(type, errCode, errMsg, err_msgId);
}

void CThreadManageObj::EmitSendSMSIdentifyComdResultSucc()
{
    assertOnWorkerThread();
    emit signal_SendSMSIdentifyComdResultSucc();
}

// The usual form of a failure: a number, a text and the id of the message. The two texts stand
// side by side and could be exchanged without a compile error.
void CThreadManageObj::EmitSendSMSIdentifyComdResultFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_SendSMSIdentifyComdResultFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetSigSucc(std::string strSig)
{
    assertOnWorkerThread();
    emit signal_GetSigSucc(strSig);
}

void CThreadManageObj::EmitGetSigFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetSigFail(errCode, errMsg, errMsgId);
}

// Success delivers a url, not user data such as EmitCheckLoginSucc() carries.
void CThreadManageObj::EmitThirdQQLoginSucc(std::string url)
{
    assertOnWorkerThread();
    emit signal_ThirdQQLoginSucc(url);
}

void CThreadManageObj::EmitThirdQQLoginFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_ThirdQQLoginFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitThirdWeiBoLoginSucc(std::string url)
{
    assertOnWorkerThread();
    emit signal_ThirdWeiBoLoginSucc(url);
}

void CThreadManageObj::EmitThirdWeiBoLoginFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_ThirdWeiBoLoginFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitThirdWeiXinLoginSucc(std::string url)
{
    assertOnWorkerThread();
    emit signal_ThirdWeiXinLoginSucc(url);
}

void CThreadManageObj::EmitThirdWeiXinLoginFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_ThirdWeiXinLoginFail(errCode, errMsg, errMsgId);
}

// isTeacher is an int and is passed on as one, so receivers may see values other than 0 and 1 if
// the worker supplies them.
void CThreadManageObj::EmitGetUserRoleSucc(int isTeacher)
{
    assertOnWorkerThread();
    emit signal_GetUserRoleSucc(isTeacher);
}

void CThreadManageObj::EmitGetUserRoleFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetUserRoleFail(errCode, errMsg, errMsgId);
}

// An empty list is emitted like any other, so receivers must not take the first element for
// granted.
void CThreadManageObj::EmitBindInternationalCodeSucc(
    std::vector<NetGateHelper::Bind_InternationalCode_Info> InternationalCodeInfo)
{
    assertOnWorkerThread();
    emit signal_BindInternationalCodeSucc(InternationalCodeInfo);
}

void CThreadManageObj::EmitBindInternationalCodeFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_BindInternationalCodeFailed(errCode, errMsg, errMsgId);
}

// Success concerns the request, not the answer: false also travels through this signal and must
// not be treated as an error.
void CThreadManageObj::EmitPhoneIsAvailableSucc(bool isAvailabe)
{
    assertOnWorkerThread();
    emit signal_PhoneIsAvailableSucc(isAvailabe);
}

void CThreadManageObj::EmitPhoneIsAvailableFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_PhoneIsAvailableFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitQueryByPhoneSucc(std::vector<NetGateHelper::Account_Info> vecAccountInfo)
{
    assertOnWorkerThread();
    emit signal_QueryByPhoneSucc(vecAccountInfo);
}

void CThreadManageObj::EmitQueryByPhoneFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_QueryByPhoneFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitQQBindPhoneSucc(std::string token)
{
    assertOnWorkerThread();
    emit signal_QQBindPhoneSucc(token);
}

void CThreadManageObj::EmitQQBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_QQBindPhoneFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitWeiBoBindPhoneSucc(std::string token)
{
    assertOnWorkerThread();
    emit signal_WeiBoBindPhoneSucc(token);
}

void CThreadManageObj::EmitWeiBoBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_WeiBoBindPhoneFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitWeiXinBindPhoneSucc(std::string token)
{
    assertOnWorkerThread();
    emit signal_WeiXinBindPhoneSucc(token);
}

void CThreadManageObj::EmitWeiXinBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_WeiXinBindPhoneFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitSelectAccountFailed(int type, int errCode, std::string errMsg, std::string err_msgId)
{
    assertOnWorkerThread();
    emit signal_SelectAccountFailed(type, errCode, errMsg, err_msgId);
}

// Count and phone are forwarded side by side without being compared, so a receiver has to allow
// for an empty phone whatever the count says.
void CThreadManageObj::EmitQueryCurrentAccountBindingStatusSucc(int count, std::string phone)
{
    assertOnWorkerThread();
    emit signal_QueryCurrentAccountBindingStatusSucc(count, phone);
}

void CThreadManageObj::EmitQueryCurrentAccountBindingStatusFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_QueryCurrentAccountBindingStatusFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitThirdFirstLoginFailed(int type, int rescode, std::string errMsg, std::string err_msgId)
{
    assertOnWorkerThread();
    emit signal_ThirdFirstLoginFailed(type, rescode, errMsg, err_msgId);
}

// Carries a code together with a list of accounts, so it is neither a plain success nor the usual
// failure with texts. Receivers need a path of its own for it.
void CThreadManageObj::EmitAccountLoginMultipleAccount(int errcode, std::vector<NetGateHelper::Account_Info> bindlist)
{
    assertOnWorkerThread();
    emit signal_AccountLoginMultipleAccount(errcode, bindlist);
}

// Differs from the account variant by a status between code and list. Both leading values are
// ints, so mixing them up is not noticed by the compiler.
void CThreadManageObj::EmitPhoneLoginMultipleAccount(int errcode, int status,
                                                     std::vector<NetGateHelper::Account_Info> bindlist)
{
    assertOnWorkerThread();
    emit signal_PhoneLoginMultipleAccount(errcode, status, bindlist);
}

void CThreadManageObj::EmitBindPhoneSucc()
{
    assertOnWorkerThread();
    emit signal_BindPhoneSucc();
}

void CThreadManageObj::EmitBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_BindPhoneFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetLiveClassroomChatroomIdSucc(
    NetGateHelper::User_Live_Classroom_Data stUserLiveClassroomData)
{
    assertOnWorkerThread();
    emit signal_GetLiveClassroomChatroomIdSucc(stUserLiveClassroomData);
}

// Hands on the serial that startRequest() gave the request. A receiver that stored 42 can ignore a
// failure marked 41, which belongs to an earlier call.
void CThreadManageObj::EmitGetLiveClassroomChatroomIdFail(int errCode, std::string errMsg, std::string errMsgId,
                                                          quint64 requestSerial)
{
    assertOnWorkerThread();
    emit signal_GetLiveClassroomChatroomIdFail(errCode, errMsg, errMsgId, requestSerial);
}

// The total is passed separately and is not taken from the size of the list. As the request is
// paged, a total of 45 may come with a list of 20, so neither value can stand in for the other.
void CThreadManageObj::EmitRequestTeacherClassSucc(int total, std::vector<NetGateHelper::Course_Info> CourseInfo)
{
    assertOnWorkerThread();
    emit signal_RequestTeacherClassSucc(total, CourseInfo);
}

void CThreadManageObj::EmitRequestTeacherClassFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_RequestTeacherClassFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitRequestStudentClassSucc(int totalCount, std::vector<NetGateHelper::Course_Info> CourseInfo)
{
    assertOnWorkerThread();
    emit signal_RequestStudentClassSucc(totalCount, CourseInfo);
}

void CThreadManageObj::EmitRequestStudentClassFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_RequestStudentClassFail(errCode, errMsg, errMsgId);
}

// Course and chapters go out in one signal, so a receiver never has to join two results or handle
// one arriving without the other.
void CThreadManageObj::EmitGetTeacherClassDetailSucc(NetGateHelper::Course_Info stCourseInfo,
                                                     std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo)
{
    assertOnWorkerThread();
    emit signal_GetTeacherClassDetailSucc(stCourseInfo, vecUserChapterInfo);
}

void CThreadManageObj::EmitGetTeacherClassDetailFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetTeacherClassDetailFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetStudentClassDetailSucc(NetGateHelper::Course_Info stCourseInfo,
                                                     std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo)
{
    assertOnWorkerThread();
    emit signal_GetStudentClassDetailSucc(stCourseInfo, vecUserChapterInfo);
}

void CThreadManageObj::EmitGetStudentClassDetailFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetStudentClassDetailFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetChapterInfoSucc(std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo)
{
    assertOnWorkerThread();
    emit signal_GetChapterInfoSucc(vecUserChapterInfo);
}

void CThreadManageObj::EmitGetChapterInfoFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetChapterInfoFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitModPersonalInfoSucc(std::string change)
{
    assertOnWorkerThread();
    emit signal_ModPersonalInfoSucc(change);
}

void CThreadManageObj::EmitModPersonalInfoFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_ModPersonalInfoFailed(errCode, errMsg, errMsgId);
}

// Carries no course, class or serial. A receiver must remember what it asked for, and cannot tell
// two such requests apart when both are under way.
void CThreadManageObj::EmitTeacherClickStartClassSucc()
{
    assertOnWorkerThread();
    emit signal_TeacherClickStartClassSucc();
}

void CThreadManageObj::EmitTeacherClickStartClassFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_TeacherClickStartClassFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitTeacherClickStopClassSucc()
{
    assertOnWorkerThread();
    emit signal_TeacherClickStopClassSucc();
}

void CThreadManageObj::EmitTeacherClickStopClassFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_TeacherClickStopClassFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitCancelMuteSucc()
{
    assertOnWorkerThread();
    emit signal_CancelMuteSucc();
}

void CThreadManageObj::EmitCancelMuteFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_CancelMuteFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitActivateMuteSucc()
{
    assertOnWorkerThread();
    emit signal_ActivateMuteSucc();
}

void CThreadManageObj::EmitActivateMuteFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_ActivateMuteFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitModifyChatroomAnnouncementSucc()
{
    assertOnWorkerThread();
    emit signal_ModifyChatroomAnnouncementSucc();
}

void CThreadManageObj::EmitModifyChatroomAnnouncementFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_ModifyChatroomAnnouncementFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitAddOrModifyUserTagSucc()
{
    assertOnWorkerThread();
    emit signal_AddOrModifyUserTagSucc();
}

void CThreadManageObj::EmitAddOrModifyUserTagFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_AddOrModifyUserTagFail(errCode, errMsg, errMsgId);
}

// A std::map holds one entry per key and is sorted by key, so the order in which the entries were
// found is not preserved.
void CThreadManageObj::EmitBatchQueryUserTagSucc(std::map<std::string, NetGateHelper::User_Tag_Info> mapUserTagInfo)
{
    assertOnWorkerThread();
    emit signal_BatchQueryUserTagSucc(mapUserTagInfo);
}

void CThreadManageObj::EmitBatchQueryUserTagFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_BatchQueryUserTagFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitUpdateFunctionConfigSucc(NetGateHelper::Function_Config_Info stFunctionConfigInfo)
{
    assertOnWorkerThread();
    emit signal_UpdateFunctionConfigSucc(stFunctionConfigInfo);
}

void CThreadManageObj::EmitUpdateFunctionConfigFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_UpdateFunctionConfigFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetOthersInfoSucc(NetGateHelper::User_Base_Data stUserBaseData)
{
    assertOnWorkerThread();
    emit signal_GetOthersInfoSucc(stUserBaseData);
}

void CThreadManageObj::EmitGetOthersInfoFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetOthersInfoFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitSuggestSucc()
{
    assertOnWorkerThread();
    emit signal_SuggestSucc();
}

void CThreadManageObj::EmitSuggestFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_SuggestFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitSendFlowerImSucc()
{
    assertOnWorkerThread();
    emit signal_SendFlowerImSucc();
}

void CThreadManageObj::EmitSendFlowerImFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_SendFlowerImFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetPublishTypeFromServerSucc(NetGateHelper::PublishType publishType)
{
    assertOnWorkerThread();
    emit signal_GetPublishTypeFromServerSucc(publishType);
}

void CThreadManageObj::EmitGetPublishTypeFromServerFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetPublishTypeFromServerFail(errCode, errMsg, errMsgId);
}

// Sends a whole list and not a single change. Several of the emitters below use the same list type
// but keep their own signals, so a receiver can tell which action the list answers.
void CThreadManageObj::EmitRaiseHandSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    assertOnWorkerThread();
    emit signal_RaiseHandSucc(stRaiseHandInfo);
}

void CThreadManageObj::EmitRaiseHandFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_RaiseHandFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitAgreeInChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    assertOnWorkerThread();
    emit signal_AgreeInChannelSucc(stRaiseHandInfo);
}

void CThreadManageObj::EmitAgreeInChannelFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_AgreeInChannelFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitOutChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    assertOnWorkerThread();
    emit signal_OutChannelSucc(stRaiseHandInfo);
}

void CThreadManageObj::EmitOutChannelFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_OutChannelFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitKickStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    assertOnWorkerThread();
    emit signal_KickStudentSucc(stRaiseHandInfo);
}

void CThreadManageObj::EmitKickStudentFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_KickStudentFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitInviteStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    assertOnWorkerThread();
    emit signal_InviteStudentSucc(stRaiseHandInfo);
}

void CThreadManageObj::EmitInviteStudentFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_InviteStudentFailed(errCode, errMsg, errMsgId);
}

// The first "Suc" belongs to what was reported, the last to the request itself. A failure
// signalled by the next method therefore means the report failed, not the push.
void CThreadManageObj::EmitStudentSendPushSucResponseSuc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    assertOnWorkerThread();
    emit signal_StudentSendPushSucResponseSuc(stRaiseHandInfo);
}

void CThreadManageObj::EmitStudentSendPushSucResponseFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_StudentSendPushSucResponseFail(errCode, errMsg, errMsgId);
}

// Success here means that the report of a failed push went through. This pair and the two
// invitation pairs below pass a StudentWheat_Result in both cases, so the details of a failure are
// in the struct and not in a code and two texts.
void CThreadManageObj::EmitStudentSendPushFailSucc(NetGateHelper::StudentWheat_Result result)
{
    assertOnWorkerThread();
    emit signal_StudentSendPushFailSucc(result);
}

void CThreadManageObj::EmitStudentSendPushFailFailed(NetGateHelper::StudentWheat_Result result)
{
    assertOnWorkerThread();
    emit signal_StudentSendPushFailFailed(result);
}

void CThreadManageObj::EmitStudentAgreeWheatInviteSucc(NetGateHelper::StudentWheat_Result result)
{
    assertOnWorkerThread();
    emit signal_StudentAgreeWheatInviteSucc(result);
}

void CThreadManageObj::EmitStudentAgreeWheatInviteFailed(NetGateHelper::StudentWheat_Result result)
{
    assertOnWorkerThread();
    emit signal_StudentAgreeWheatInviteFailed(result);
}

void CThreadManageObj::EmitStudentRefuseWheatInviteSucc(NetGateHelper::StudentWheat_Result result)
{
    assertOnWorkerThread();
    emit signal_StudentRefuseWheatInviteSucc(result);
}

void CThreadManageObj::EmitStudentRefuseWheatInviteFailed(NetGateHelper::StudentWheat_Result result)
{
    assertOnWorkerThread();
    emit signal_StudentRefuseWheatInviteFailed(result);
}

// Uses the list type of the raise-hand actions, but answers a query; the list may be empty.
void CThreadManageObj::EmitQueryRaiseHandListSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    assertOnWorkerThread();
    emit signal_QueryRaiseHandListSucc(stRaiseHandInfo);
}

void CThreadManageObj::EmitQueryRaiseHandListFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_QueryRaiseHandListFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetCateInfoSucc(std::vector<NetGateHelper::CATE_INFO> vecCateInfo)
{
    assertOnWorkerThread();
    emit signal_GetCateInfoSucc(vecCateInfo);
}

void CThreadManageObj::EmitGetCateInfoFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetCateInfoFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetTeachQualitySucc(int totalSize, std::vector<NetGateHelper::Course_Info> CourseInfo)
{
    assertOnWorkerThread();
    emit signal_GetTeachQualitySucc(totalSize, CourseInfo);
}

void CThreadManageObj::EmitGetTeachQualityFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetTeachQualityFailed(errCode, errMsg, errMsgId);
}

// This signal and its failure partner are spelled with a capital S, unlike the others. A
// connection made by text with the usual small letter would compile and fail only at run time.
void CThreadManageObj::EmitSendErrorLogSucc()
{
    assertOnWorkerThread();
    emit Signal_SendErrorLogSucc();
}

void CThreadManageObj::EmitSendErrorLogFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit Signal_SendErrorLogFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitAddListenRecordSucc()
{
    assertOnWorkerThread();
    emit signal_AddListenRecordSucc();
}

void CThreadManageObj::EmitAddListenRecordFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_AddListenRecordFailed(errCode, errMsg, errMsgId);
}

// As with the course lists, count is a value of its own and may differ from the number of entries
// in this page.
void CThreadManageObj::EmitQueryListenRecordSucc(int count, std::vector<NetGateHelper::History_Info> vecHistory_Info)
{
    assertOnWorkerThread();
    emit signal_QueryListenRecordSucc(count, vecHistory_Info);
}

void CThreadManageObj::EmitQueryListenRecordFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_QueryListenRecordFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetTeacherPersonalInfoSucc(NetGateHelper::User_Base_Data stUserBaseData)
{
    assertOnWorkerThread();
    emit signal_GetTeacherPersonalInfoSucc(stUserBaseData);
}

void CThreadManageObj::EmitGetTeacherPersonalInfoFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetTeacherPersonalInfoFailed(errCode, errMsg, errMsgId);
}

// The argument is the caller's own object and not a copy, so it has to stay alive and unchanged by
// other threads until the emission returns.
void CThreadManageObj::EmitModOtherInfoSucc(NetGateHelper::UserOther_Info &otherInfo)
{
    assertOnWorkerThread();
    emit signal_ModOtherInfoSucc(otherInfo);
}

void CThreadManageObj::EmitModOtherInfoFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_ModOtherInfoFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitQueryHotCourseSucc(std::list<NetGateHelper::Course_Link> CourseLink)
{
    assertOnWorkerThread();
    emit signal_QueryHotCourseSucc(CourseLink);
}

void CThreadManageObj::EmitQueryHotCourseFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_QueryHotCourseFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetUserInfoSucc(const NetGateHelper::User_Base_Data &stUserBaseData)
{
    assertOnWorkerThread();
    emit signal_GetUserInfoSucc(stUserBaseData);
}

void CThreadManageObj::EmitGetUserInfoFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetUserInfoFailed(errCode, errMsg, errMsgId);
}

// Has no error code, only the message and its id, so receivers can tell causes apart by the texts
// alone.
void CThreadManageObj::EmitRemoveStudentClassFailed(std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_RemoveStudentClassFailed(errMsg, errMsgId);
}

void CThreadManageObj::EmitRemoveStudentClassSucc()
{
    assertOnWorkerThread();
    emit signal_RemoveStudentClassSucc();
}

void CThreadManageObj::EmitGetStudentPublicClassSucc(NetGateHelper::Course_Result courseResult)
{
    assertOnWorkerThread();
    emit signal_GetStudentPublicClassSucc(courseResult);
}

void CThreadManageObj::EmitGetStudentPublicClassFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetStudentPublicClassFailed(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitSignUpPublicClassSucc()
{
    assertOnWorkerThread();
    emit signal_SignUpPublicClassSucc();
}

// The code comes last here, whereas the other failure emitters that have one put it before the
// texts. The signal keeps the same unusual order, so slots must match it.
void CThreadManageObj::EmitSignUpPublicClassFailed(std::string errMsg, std::string errMsgId, int errCode)
{
    assertOnWorkerThread();
    emit signal_SignUpPublicClassFailed(errMsg, errMsgId, errCode);
}

// Passes the caller's object by non-const reference; it must outlive the emission.
void CThreadManageObj::EmitReqMsgFilterConfig(NetGateHelper::RspMsgFilterConfig &rspInfo)
{
    assertOnWorkerThread();
    emit signal_ReqMsgFilterConfig(rspInfo);
}

void CThreadManageObj::EmitDisableAccount(std::string errmsg)
{
    assertOnWorkerThread();
    emit signal_DisableAccount(errmsg);
}

// The image travels in a std::string, which may contain zero bytes. Its length has to be taken
// from size(), since reading it as a C string could stop too early.
void CThreadManageObj::EmitGetAppImageSucc(std::string mark, std::string imageData)
{
    assertOnWorkerThread();
    emit signal_GetAppImageSucc(mark, imageData);
}

void CThreadManageObj::EmitGetAppImageFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetAppImageFail(errCode, errMsg, errMsgId);
}

void CThreadManageObj::EmitGetTokenByAppAuthMaskSucc(const NetGateHelper::User_Base_Data &stUserData)
{
    assertOnWorkerThread();
    emit signal_GetTokenByAppAuthMaskSucc(stUserData);
}

void CThreadManageObj::EmitGetTokenByAppAuthMaskFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetTokenByAppAuthMaskFail(errCode, errMsg, errMsgId);
}

// A QList shares its contents between copies until one is changed, so passing it by value is cheap
// even for a long course list.
void CThreadManageObj::EmitAllCourseData(QList<ClassItemInfo> courseList)
{
    assertOnWorkerThread();
    emit signal_AllCourseData(courseList);
}

void CThreadManageObj::EmitChangeHeadImage(std::string &headImage)
{
    assertOnWorkerThread();
    emit signal_ChangeHeadImage(headImage);
}

// errMsg is a non-const reference while errMsgId is a value, so the message must come from a
// variable; a literal is accepted only for the id.
void CThreadManageObj::EmitChangeHeadImageFailed(int errcode, std::string &errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_ChangeHeadImageFailed(errcode, errMsg, errMsgId);
}

// Gives two separate answers, a number and a yes or no. Neither is derived from the other here, so
// receivers should use the one they need.
void CThreadManageObj::EmitCheckSignupCourseSucc(int count, bool isCheck)
{
    assertOnWorkerThread();
    emit signal_CheckSignupCourseSucc(count, isCheck);
}

void CThreadManageObj::EmitCheckSignupCourseFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_CheckSignupCourseFail(errCode, errMsg, errMsgId);
}

// Brings no total although the request is paged, unlike EmitRequestTeacherClassSucc(). A receiver
// sees only the entries of this page and cannot read from the signal whether more follow.
void CThreadManageObj::EmitGetSignupCourseSucc(std::vector<NetGateHelper::Course_Info> CourseInfo)
{
    assertOnWorkerThread();
    emit signal_GetSignupCourseSucc(CourseInfo);
}

void CThreadManageObj::EmitGetSignupCourseFail(int errCode, std::string errMsg, std::string errMsgId)
{
    assertOnWorkerThread();
    emit signal_GetSignupCourseFail(errCode, errMsg, errMsgId);
}
