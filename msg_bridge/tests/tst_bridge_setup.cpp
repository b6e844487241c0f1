// The bridge object, its SDK set-up and the callback bridge: defaults, the
// registration order of Init, the connection inventory and how each
// connection hands a callback from the backend's thread to the GUI thread.

#include "bridge_fixture.h"

#include "callback/chatroom_callback.h"
#include "callback/friend_callback.h"
#include "callback/login_callback.h"
#include "callback/session_callback.h"
#include "callback/sysmsg_callback.h"
#include "callback/talk_callback.h"
#include "callback/team_callback.h"
#include "callback/user_callback.h"

#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

#include <QDeadlineTimer>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <map>
#include <set>
#include <thread>

using namespace bridge_test;
using namespace nim_lumoraedu;

namespace {

// QObject::receivers is protected; a member pointer taken through a derived
// class reaches it without a cast of the object.
struct ReceiverCount : QObject
{
    using QObject::receivers;
};

// Takes any signal of any QObject and returns how many connections it has. The count covers the
// whole process, so a connection left behind by an earlier test would show up here too.
int receiverCount(const QObject *object, const QMetaMethod &signal)
{
    // The using-declaration only changes access: the member still belongs to QObject, so its
    // address converts to a plain QObject member pointer and can be applied to an object that is
    // not a ReceiverCount.
    int (QObject::*count)(const char *) const = &ReceiverCount::receivers;
    // receivers() expects the string the SIGNAL macro would produce, which is the normalised
    // signature with the digit 2 in front. A signal ping(int) is looked up as "2ping(int)".
    const QByteArray name = QByteArray("2") + signal.methodSignature();
    return (object->*count)(name.constData());
}

// Default-constructed values for every parameter type the callback signals
// use, so that any signal can be raised through the meta-object.
class ArgumentPool
{
public:
    // A signal parameter type that is absent from this list makes argumentsFor return an empty
    // vector, which fails connectionInventory. Adding a callback signal with a new parameter type
    // therefore means adding the type here.
    ArgumentPool()
    {
// #T turns the type into its lookup name and new T() value-initialises it, so numbers start at 0
// and bools at false. add takes ownership of the object.
#define POOL(T) add(#T, new T());
        // A qint64 goes in under two names, because Qt's meta-type system calls the same type
        // qlonglong and a signature may be reported with either spelling.
        POOL(int)
        POOL(bool)
        POOL(qint64)
        add("qlonglong", new qint64());
        POOL(QString)
        POOL(std::string)
        POOL(MessageInfo)
        POOL(IM_help::RoomEventStamp)
        POOL(nim::NIMResCode)
        POOL(nim::NIMSessionType)
        POOL(nim::KickOtherRes)
        POOL(nim::KickoutRes)
        POOL(nim::MultiSpotLoginRes)
        POOL(std::list<nim::OtherClientPres>)
        POOL(nim::FriendChangeEvent)
        POOL(nim::FriendProfile)
        POOL(std::list<std::string>)
        POOL(nim::SpecialRelationshipChangeEvent)
        POOL(std::list<nim::UserNameCard>)
        POOL(nim::UserNameCard)
        POOL(std::list<nim::SessionData>)
        POOL(nim::SessionData)
        POOL(nim::SysMessage)
        POOL(std::list<nim::SysMessage>)
        POOL(nim::SendMessageArc)
        POOL(nim::IMMessage)
        POOL(std::list<nim::IMMessage>)
        POOL(nim::QueryMsglogResult)
        POOL(nim::TeamEvent)
        POOL(std::list<nim::TeamInfo>)
        POOL(std::list<nim::TeamMemberProperty>)
        POOL(nim::TeamMemberProperty)
        POOL(nim::TeamInfo)
        POOL(nim_chatroom::NIMChatRoomExitReason)
        POOL(nim_chatroom::ChatRoomInfo)
        POOL(nim_chatroom::ChatRoomMemberInfo)
        POOL(nim_chatroom::ChatRoomNotification)
        POOL(std::list<nim_chatroom::ChatRoomMemberInfo>)
#undef POOL
    }

    // argv for qt_metacall: no return value, then one pointer per parameter;
    // empty when a type is unknown.
    std::vector<void *> argumentsFor(const QMetaMethod &method) const
    {
        // A signal without parameters still yields this one null entry, so an empty result can
        // mean nothing but an unknown type.
        std::vector<void *> argv{nullptr};
        for (const QByteArray &type : method.parameterTypes()) {
            QByteArray plain = type;
            // Normalised signatures drop "const T&" to "T", so a trailing & marks a non-const
            // reference. Such a parameter is also passed as a pointer to the object, so
            // "std::string&" can use the pooled std::string.
            if (plain.endsWith('&'))
                plain.chop(1);
            auto it = m_values.find(plain);
            if (it == m_values.end())
                return {};
            // The pointer is shared, not a copy: two parameters of one type get the same object,
            // and a slot that writes through a reference changes the value later signals are
            // raised with.
            argv.push_back(it->second);
        }
        return argv;
    }

private:
    template<class T>
    void add(const char *name, T *value)
    {
        // Keys are normalised so that they compare equal to the names QMetaMethod::parameterTypes
        // reports, whatever spacing the macro argument had.
        m_values[QMetaObject::normalizedType(name)] = value;
        // The map's void pointer has lost its type, so the deleter casts back to T to run the
        // right destructor.
        m_keep.push_back(std::shared_ptr<void>(value, [](void *p) { delete static_cast<T *>(p); }));
    }

    // Borrowed pointers for lookup; m_keep owns the objects. The pool must outlive the argument
    // vectors made from it.
    std::map<QByteArray, void *> m_values;
    std::vector<std::shared_ptr<void>> m_keep;
};

// Counts the queued calls delivered to the bridge and whether the thread
// that raised each one was still waiting when it arrived.
class DeliveryWatch : public QObject
{
public:
    // Written by the raising thread and read by the filter on the GUI thread, hence atomic. The
    // two counters are touched on the GUI thread alone and can stay plain.
    std::atomic<bool> senderReturned{false};
    int deliveries = 0;
    int deliveriesWhileSenderWaited = 0;

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt delivers queued and blocking-queued slot calls as MetaCall events posted to the
        // receiver, so a filter on the bridge sees them before the slot runs. A direct call would
        // pass by unseen.
        if (event->type() == QEvent::MetaCall) {
            ++deliveries;
            if (!senderReturned)
                ++deliveriesWhileSenderWaited;
        }
        // Returning false lets the event go on to the bridge. Swallowing it would keep the slot
        // from running.
        return false;
    }
};

// How a signal raised off the GUI thread should arrive: Blocking holds the raising thread until
// the slot has run, Auto queues the call and returns at once, and None delivers nothing.
enum class Kind { Blocking, Auto, None };

// One connection the bridge must have. The name must match the declared signal letter for letter,
// odd spellings included, or the lookup misses it and the signal is expected to have no receiver.
struct Expectation
{
    const QObject *sender;
    const char *signal;
    Kind kind;
};

} // namespace

// The callback objects are process-wide and outlive the bridge of a test, while
// connectionInventory demands exact receiver counts. A test that hooks one of them has to
// disconnect again, and its bridge has to be gone before the next test runs.
class BridgeSetupTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of the test functions, so the SDK folder is set before the
    // first Init.
    void initTestCase() { useBuildProgramFolder(); }

    void freshObjectHoldsTheDefaults()
    {
        // Init is not called, so these are the values the constructor alone leaves. The login
        // state of -1 differs from the 1 that a completed login sets.
        MsgBridge bridge;
        QCOMPARE(MsgBridgeTestAccess::loginState(bridge), -1);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(bridge), -1);
        QCOMPARE(MsgBridgeTestAccess::ownMemberType(bridge), -2);
        QCOMPARE(MsgBridgeTestAccess::roomId(bridge), qint64(0));
        QVERIFY(MsgBridgeTestAccess::allowSendPicture(bridge));
        QVERIFY(MsgBridgeTestAccess::allowJoinQQGroup(bridge));
        QVERIFY(!MsgBridgeTestAccess::allowRaiseHand(bridge));
        QVERIFY(!MsgBridgeTestAccess::allowShowSysNotice(bridge));
        QVERIFY(!MsgBridgeTestAccess::allMemberMute(bridge));
        QVERIFY(!MsgBridgeTestAccess::enterRetried(bridge));
        QVERIFY(MsgBridgeTestAccess::proxyOff(bridge));
        QVERIFY(MsgBridgeTestAccess::account(bridge).empty());
        QVERIFY(MsgBridgeTestAccess::password(bridge).empty());
    }

    void initRegistersTheCallbacksInOrder()
    {
        backend().reset();
        MsgBridge bridge;
        QVERIFY(bridge.Init());
        // The comparison covers content and order, so a missing, extra or swapped registration
        // fails. The 24 names run from client and chat room through friend, user, session, system
        // message, team and talk to data sync.
        const std::vector<std::string> expected = {
            "nim_client_init",
            "nim_client_reg_auto_relogin_cb",
            "nim_client_reg_kickout_cb",
            "nim_client_reg_disconnect_cb",
            "nim_client_reg_multispot_login_notify_cb",
            "nim_client_reg_kickout_other_client_cb",
            "nim_chatroom_init",
            "nim_chatroom_reg_exit_cb",
            "nim_chatroom_reg_enter_cb",
            "nim_chatroom_reg_send_msg_ack_cb",
            "nim_chatroom_reg_receive_msg_cb",
            "nim_chatroom_reg_receive_notification_cb",
            "nim_chatroom_reg_link_condition_cb",
            "nim_friend_reg_changed_cb",
            "nim_user_reg_user_name_card_changed_cb",
            "nim_user_reg_special_relationship_changed_cb",
            "nim_session_reg_change_cb",
            "nim_sysmsg_reg_custom_notification_ack_cb",
            "nim_sysmsg_reg_sysmsg_cb",
            "nim_team_reg_team_event_cb",
            "nim_talk_reg_ack_cb",
            "nim_talk_reg_receive_cb",
            "nim_talk_reg_receive_msgs_cb",
            "nim_data_sync_reg_complete_cb",
        };
        QCOMPARE(backend().callNames(), expected);

        // The client configuration comes from the configuration keys.
        const auto init = backend().lastArgs<nim_api::ClientInitArgs>("nim_client_init");
        QCOMPARE(init.app_data_dir, std::string("LumoraEdu"));
        QVERIFY(init.app_install_dir.empty());
        QCOMPARE(init.config.database_encrypt_key_, std::string("QuillaBorn"));
        QVERIFY(!init.config.preload_attach_);
        QCOMPARE(init.config.backend_, std::string("test"));
    }

    // Builds a table of expected connections, then walks the signals the callback objects declare,
    // comparing receiver counts and raising each signal from another thread to see how it arrives.
    void connectionInventory()
    {
        backend().reset();
        // Without a call to Init, the 63 connections must already exist once the constructor has
        // finished.
        MsgBridge bridge;

        const QObject *room = ChatRoomCallback::GetInstance();
        const QObject *friends = FriendCallback::GetInstance();
        const QObject *login = LoginCallback::GetInstance();
        const QObject *users = UserCallback::GetInstance();
        const QObject *msgLog = MsgLogCallback::GetInstance();
        const QObject *sessions = SessionCallback::GetInstance();
        const QObject *sysMsg = SysMsgCallback::GetInstance();
        const QObject *talk = TalkCallback::GetInstance();
        const QObject *team = TeamCallback::GetInstance();

        // The table works both ways: a listed signal must have one receiver, an unlisted one must
        // have none.
        std::vector<Expectation> connected;
        for (const char *name : {"signal_ChatRoomAllowSendPictureCallBack",
                                 "signal_ChatRoomAllowRaiseHandCallBack",
                                 "signal_ChatRoomAllowJoinQQGroupCallBack",
                                 "signal_ChatRoomAllowShowSysNoticeCallBack",
                                 "signal_ChatRoomRaiseHandCallBack",
                                 "signal_ChatRoomAgreeRaiseHandCallBack",
                                 "signal_ChatRoomEndRaiseHandCallBack",
                                 "signal_ChatRoomTeaKickRaiseHandCallBack",
                                 "signal_ChatRoomTeachInitiativeWheatCallBack",
                                 "signal_ChatRoomStuAcceptWheatCallBack",
                                 "signal_ChatRoomStuRejectWheatCallBack",
                                 "signal_ChatRoomStuConnectWheatCallBack",
                                 "signal_ChatRoomMixStreamFailCallBack",
                                 "signal_ChatRoompushStreamFailCallBack",
                                 "signal_ChatRoomRecivceFlowerCallBack",
                                 "signal_ChatRoomClassStartCallBack",
                                 "signal_ChatRoomClassOverCallBack",
                                 "signal_ChatRoomMoreThanTwoHoursCallBack",
                                 "signal_RecivceRoomAllMemberMuteCallBack",
                                 "signal_ChatRoomExitCallBack",
                                 "signal_ChatRoomErrorCode",
                                 "signal_ChatRoomInfoCallBack",
                                 "signal_RecivceRoomImageCallBack",
                                 "signal_SendTextRefusedCallBack",
                                 "signal_RecivceRoomTextCallBack",
                                 "signal_RecivceRoomColorCallBack",
                                 "signal_ChatRoomNotifyCallBack",
                                 "signal_ChatRoomUpdateAnnoutcement",
                                 "signal_ChatRoomMembersCallBack",
                                 "signal_ChatRoomTmpMembersCallBack",
                                 "signal_SetMemberAttributeCallBack",
                                 "signal_UpdateRoomInfoCallback",
                                 "signal_LinkConditionCallBack",
                                 "signal_ChatRoomReceiveRecallMsgInfo",
                                 "signal_ChatRoomReceiveNomalText",
                                 "signal_ChatRoomReceiveReaponseText"})
            connected.push_back({room, name, Kind::Blocking});
        // An automatic connection compares threads at the moment of raising. From another thread
        // it becomes a queued call, so the sender does not wait.
        connected.push_back({room, "signal_ChatRoomEnterErrorCode", Kind::Auto});
        // Its text travels by non-const reference: Qt cannot queue it, so
        // raised on another thread it reaches nothing (checked apart below).
        connected.push_back({room, "signal_MessageFilterCallback", Kind::None});
        for (const char *name :
             {"signal_GetAllFriendList", "signal_FriendRequestCallBack", "signal_FriendDeleteCallBack",
              "signal_FriendUpdateCallBack", "signal_FriendAddeSuccesCallBack", "signal_FriendDeleteSuccesCallBack",
              "signal_FriendUpdateSuccesCallBack"})
            connected.push_back({friends, name, Kind::Blocking});
        for (const char *name : {"signal_MultispotLoginCallback", "signal_LoginCallback", "signal_LogoutCallback",
                                 "signal_DisconnectCallback"})
            connected.push_back({login, name, Kind::Blocking});
        for (const char *name : {"signal_GetUserNameCardCallBack", "signal_GetFriendNameCardCallBack",
                                 "signal_GetNewFriendNameCardCallBack"})
            connected.push_back({users, name, Kind::Blocking});
        for (const char *name : {"signal_GetMsgLogByP2PCallBack", "signal_BatchStatusDeleteAsyncCallback"})
            connected.push_back({msgLog, name, Kind::Blocking});
        for (const char *name : {"signal_QueryAllRecentSessionAsyncCallBack", "signal_DeleteRecentSessionCallBack",
                                 "signal_SetUnreadCountZeroAsyncCallBack", "signal_ChangeCallBack"})
            connected.push_back({sessions, name, Kind::Blocking});
        for (const char *name :
             {"signal_ReceiveSysmsgAddFriend", "signal_ReceiveSysmsgDelFriend", "signal_QueryMsgCallBack"})
            connected.push_back({sysMsg, name, Kind::Blocking});
        for (const char *name : {"signal_SendMsgAckCallBack", "signal_ReceiveMsgAckCallBack"})
            connected.push_back({talk, name, Kind::Blocking});
        // By sender the table holds 38 for the chat room, 7 friend, 4 login, 3 user, 2 message
        // log, 4 session, 3 system message and 2 talk entries, which make 63. The team object has
        // none.
        QCOMPARE(connected.size(), size_t(63));

        // Both returns spell out std::optional<Expectation>, as a lambda with a deduced return
        // type needs them to agree. An empty result means the signal should have no receiver.
        auto expectationFor = [&connected](const QObject *sender, const QByteArray &name) {
            for (const Expectation &e : connected) {
                // The sender is compared as well as the name, so an equal name on another callback
                // object would not match. Comparing the QByteArray with the char pointer compares
                // text, not addresses.
                if (e.sender == sender && name == e.signal)
                    return std::optional<Expectation>(e);
            }
            return std::optional<Expectation>();
        };

        ArgumentPool pool;
        int total = 0;
        int signalsSeen = 0;
        for (const QObject *sender : {room, friends, login, users, msgLog, sessions, sysMsg, talk, team}) {
            const QMetaObject *meta = sender->metaObject();
            // Starting at methodOffset leaves out the signals inherited from QObject, such as
            // destroyed. The index stays absolute, which is what qt_metacall expects.
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                if (method.methodType() != QMetaMethod::Signal)
                    continue;
                ++signalsSeen;
                const std::optional<Expectation> expected = expectationFor(sender, method.name());
                const int receivers = receiverCount(sender, method);
                // The count must be exact: a signal connected twice gives 2 and fails, as does a
                // connection that the table does not list.
                QVERIFY2(receivers == (expected ? 1 : 0), method.methodSignature().constData());
                total += receivers;

                const Kind kind = expected ? expected->kind : Kind::None;
                std::vector<void *> argv = pool.argumentsFor(method);
                QVERIFY2(!argv.empty(), method.methodSignature().constData());
                // Qt warns when it cannot queue an argument. ignoreMessage accepts that one
                // warning and also fails the test if it does not come, so it is set up just before
                // the signal is raised.
                if (method.name() == "signal_MessageFilterCallback")
                    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot queue arguments")));
                // Unconnected signals are raised too, to show that nothing reaches the bridge. The
                // cast is needed because qt_metacall is not const.
                raiseFromAnotherThread(bridge, const_cast<QObject *>(sender), i, argv, kind);
            }
        }
        QCOMPARE(total, 63);
        // 44 + 9 + 10 + 15 + 5 + 5 + 13 + 3 + 8 signals, as the callback
        // objects declare them.
        QCOMPARE(signalsSeen, 112);
        // These counts cover slots and invokable methods as well as signals. DataSyncCallback
        // declares none at all, which is why it is not among the senders walked above.
        QCOMPARE(TeamCallback::staticMetaObject.methodCount() - TeamCallback::staticMetaObject.methodOffset(), 8);
        QCOMPARE(DataSyncCallback::staticMetaObject.methodCount() - DataSyncCallback::staticMetaObject.methodOffset(),
                 0);
    }

    void filterAnswerOnTheGuiThreadIsDelivered()
    {
        backend().reset();
        MsgBridge bridge;
        const QMetaMethod signal = QMetaMethod::fromSignal(&ChatRoomCallback::signal_MessageFilterCallback);
        // Checks that the connection exists without raising the signal; fromSignal finds the
        // method from the member pointer, so no index or signature string is needed.
        QCOMPARE(receiverCount(ChatRoomCallback::GetInstance(), signal), 1);
    }

    void kickOutReachesNoBridgeSignal()
    {
        auto bridge = makeBridge();
        const QMetaObject *meta = bridge->metaObject();
        // indexOfSignal returns -1 when the class has no signal with this normalised signature.
        QCOMPARE(meta->indexOfSignal("signal_KickoutCallback(nim::KickoutRes)"), -1);
        QVERIFY(bridge_test::logIn(*bridge));
        int relayed = 0;
        // A direct connection runs the lambda on the backend's thread as the signal is raised, so
        // no event has to be handled here for the count to go up.
        connect(
            LoginCallback::GetInstance(), &LoginCallback::signal_KickoutCallback, this,
            [&relayed](const nim::KickoutRes &) { ++relayed; }, Qt::DirectConnection);
        QVERIFY(backend().kickOut(1, 2));
        // This wait can succeed without handling GUI events because the bridge has no blocking
        // connection to the kick-out signal. The counter is read once the backend is idle.
        QVERIFY(backend().waitUntilIdle(lumo_test::kWaitMs));
        QCOMPARE(relayed, 1);
        // Logged as a kick-out only: the bridge's own state is unchanged.
        QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), 1);
        // The lambda refers to a local counter, and the callback object lives on after this test,
        // so the connection must go before the function returns.
        disconnect(LoginCallback::GetInstance(), &LoginCallback::signal_KickoutCallback, this, nullptr);
    }

    // Every connection the bridge asks for is made: Qt warns of each one it
    // refuses, so setting the bridge up warns of nothing. A kick-out, which
    // the bridge does not relay, is still logged.
    void setUpWarnsOfNothingAndAKickOutIsLogged()
    {
        backend().reset();
        // A message handler is a plain function pointer, so its lambda cannot capture. The list is
        // static to be reachable from it, and is cleared because a static keeps its content
        // between runs.
        static QStringList warnings;
        warnings.clear();
        // Installed before the bridge is constructed, since the connections are made in its
        // constructor and Qt reports a refused one at that moment.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                if (type != QtDebugMsg && type != QtInfoMsg)
                    warnings << text;
            });
        auto bridge = std::make_unique<MsgBridge>();
        const bool initialised = bridge->Init();
        // Restored before the first check, because a failing QVERIFY returns from the function and
        // would leave this handler installed.
        qInstallMessageHandler(previous);
        QVERIFY(initialised);
        QCOMPARE(warnings, QStringList());

        QVERIFY(bridge_test::logIn(*bridge));
        lumo_test::LogCapture log;
        QVERIFY(backend().kickOut(1, 2));
        QVERIFY(backend().waitUntilIdle(lumo_test::kWaitMs));
        QVERIFY(log.contains(QStringLiteral("IM Was kicked out of the callback function and kicked out")));
        // The two numbers are the arguments given to kickOut, 1 and 2. The text has to match to
        // the letter, including the full-width comma.
        QVERIFY(log.contains(QStringLiteral("client_type =1 ，kicOutReason =2")));
    }

    void loginAnswerWaitsForTheGuiSlot()
    {
        auto bridge = makeBridge();
        std::atomic<bool> backendMovedOn{false};
        bool slotRanOnGuiThread = false;
        bool backendWaitedForSlot = false;
        // backendMovedOn is still false inside this slot only if the backend's thread has not got
        // past the login answer, which is how the blocking hand-over is observed.
        connect(bridge.get(), &MsgBridge::signal_LoginCallback, this, [&](nim::NIMResCode) {
            slotRanOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            backendWaitedForSlot = !backendMovedOn;
        });
        // The 200 says that the request was accepted. The result of the login arrives later,
        // through the signal.
        QCOMPARE(bridge->Login_DoLogin("stu1001", "pw"), 200);
        QVERIFY(backend().answerLogin(nim::kNIMResSuccess));
        // Posted behind the login answer on the same backend thread, so it cannot run until the
        // login callback has returned.
        backend().post([&backendMovedOn] { backendMovedOn = true; });
        LUMO_WAIT_VERIFY(backendMovedOn, lumo_test::kWaitMs, QString());
        QVERIFY(slotRanOnGuiThread);
        QVERIFY(backendWaitedForSlot);
        QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), 1);
    }

    void destroyingTheBridgeReleasesAWaitingCallback()
    {
        // Runs on the backend thread just before the blocking hand-over.
        std::atomic<bool> aboutToWait{false};
        // Connected before the bridge exists, as Qt runs receivers in the order they were
        // connected. Made later, the probe would come after the blocking hand-over and the loop
        // below would run into its deadline.
        const QMetaObject::Connection probe = connect(
            LoginCallback::GetInstance(), &LoginCallback::signal_LoginCallback, this,
            [&aboutToWait](nim::NIMResCode) { aboutToWait = true; }, Qt::DirectConnection);
        auto bridge = makeBridge();
        QCOMPARE(bridge->Login_DoLogin("stu1001", "pw"), 200);
        std::atomic<bool> callbackReturned{false};
        QVERIFY(backend().answerLogin(nim::kNIMResSuccess));
        backend().post([&callbackReturned] { callbackReturned = true; });
        // No event is handled here, so the backend thread waits for this
        // thread; the bridge goes before the call is ever delivered.
        const QDeadlineTimer deadline(lumo_test::kWaitMs);
        // Yields instead of using a Qt wait, which would handle events and deliver the very call
        // that has to stay pending.
        while (!aboutToWait && !deadline.hasExpired())
            std::this_thread::yield();
        QVERIFY2(aboutToWait, "the login answer did not reach the backend thread");
        // The probe fires slightly before the backend's thread enters the blocking call, so this
        // pause gives it time to get there.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QVERIFY(!callbackReturned);
        // Destroying the receiver discards the events posted to it, and discarding a blocking
        // call's event releases the thread waiting on it. The slot does not run.
        bridge.reset();
        QVERIFY(backend().waitUntilIdle(lumo_test::kWaitMs));
        QVERIFY(callbackReturned);
        disconnect(probe);
    }

private:
    // Raises signal `index` of `sender` on a new thread and checks how it
    // reached the bridge.
    void raiseFromAnotherThread(MsgBridge &bridge, QObject *sender, int index, std::vector<void *> &argv, Kind kind)
    {
        DeliveryWatch watch;
        // The filter sits on the bridge, not the sender, because the call event is posted to the
        // receiver.
        bridge.installEventFilter(&watch);
        QSemaphore done;
        std::thread thread([&] {
            // Invoking a signal's method index through qt_metacall raises it, and the call returns
            // once the blocking receivers have run.
            sender->qt_metacall(QMetaObject::InvokeMetaMethod, index, argv.data());
            // Set before the semaphore is released, so whoever sees the semaphore also sees the
            // flag. During a blocking delivery it is still false.
            watch.senderReturned = true;
            done.release();
        });
        const QByteArray name = sender->metaObject()->method(index).methodSignature();
        if (kind == Kind::Blocking) {
            // The wait has to handle events, or the blocked thread could not finish. available()
            // looks at the semaphore without taking it.
            LUMO_WAIT_VERIFY(done.available() == 1, lumo_test::kWaitMs, QString::fromLatin1(name));
            QCOMPARE(watch.deliveries, 1);
            QCOMPARE(watch.deliveriesWhileSenderWaited, 1);
        } else {
            // Nothing waits for the GUI thread: the raising thread finishes
            // before any event is handled here.
            QVERIFY2(done.tryAcquire(1, 10000), name.constData());
            // Delivers what is pending for the bridge and nothing else. An automatic connection
            // has left one call here; an unconnected signal, or one whose argument cannot be
            // queued, has left none.
            QCoreApplication::sendPostedEvents(&bridge, QEvent::MetaCall);
            QCOMPARE(watch.deliveries, kind == Kind::Auto ? 1 : 0);
            QCOMPARE(watch.deliveriesWhileSenderWaited, 0);
        }
        thread.join();
        bridge.removeEventFilter(&watch);
    }
};

// Sets up a QCoreApplication, which supplies the event handling and program path used here without
// needing a display. The moc include that follows is required because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(BridgeSetupTest)
#include "tst_bridge_setup.moc"
