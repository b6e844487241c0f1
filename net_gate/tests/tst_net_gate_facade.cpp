#include "thread/thread_manage_obj.h"

#include <net_gate/net_gate.h>

#include <test_support/wait_for.h>

#include <QMetaMethod>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

// The facade as the main program sees it, read from the meta-objects and from
// the connections that really exist: which pool signal feeds which facade
// signal, and whether the worker waits for the receiving slots.
namespace {

// Facade signals that nothing feeds.
const QList<QByteArray> kNotForwarded{
    "signal_http_CreateImageCodeSucc",    "signal_http_CreateImageCodeFail", "signal_http_SingleQueryUserTagSucc",
    "signal_http_SingleQueryUserTagFail", "signal_http_GetChatRoomInfoSucc", "signal_http_GetChatRoomInfoFailed",
};

// Facade signals delivered queued with copies: the worker goes on at once.
// Every other forward is blocking queued.
const QList<QByteArray> kAutoForwards{
    "signal_http_CheckLoginSucc",
    "signal_http_SendSMSIdentifyComdResultSucc",
    "signal_http_SendSMSIdentifyComdResultFail",
    "signal_http_GetSigSucc",
    "signal_http_GetSigFail",
    "signal_http_ModPersonalInfoFailed",
    "signal_http_TeacherClickStartClassFail",
    "signal_http_TeacherClickStopClassFail",
    "signal_http_SuggestSucc",
    "signal_http_SuggestFail",
    "signal_http_GetPublishTypeFromServerFail",
    "signal_http_ModOtherInfoFailed",
    "signal_http_RemoveClassFailed",
    "signal_http_GetStudentPublicClassFailed",
};

QList<QMetaMethod> ownSignals(const QMetaObject &meta)
{
    QList<QMetaMethod> found;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        // Not the shorter forms of a signal with a defaulted trailing argument.
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal && !(method.attributes() & QMetaMethod::Cloned))
            found << method;
    }
    return found;
}

// A signal by name; pool signal names are matched regardless of case
// ("Signal_SendErrorLogSucc").
QMetaMethod signalNamed(const QMetaObject &meta, const QByteArray &name)
{
    for (const QMetaMethod &method : ownSignals(meta)) {
        if (method.name().toLower() == name.toLower())
            return method;
    }
    return QMetaMethod();
}

// Emits a pool signal from a thread of its own with default values, the way a
// worker does.
class Emitter : public QThread
{
public:
    explicit Emitter(QMetaMethod poolSignal)
        : m_signal(poolSignal)
    {}

    bool built = false;

protected:
    void run() override
    {
        std::vector<std::shared_ptr<void>> values;
        QGenericArgument arguments[10];
        for (int i = 0; i < m_signal.parameterCount(); ++i) {
            const int type = m_signal.parameterType(i);
            if (type == QMetaType::UnknownType)
                return;
            values.emplace_back(QMetaType::create(type), [type](void *value) { QMetaType::destroy(type, value); });
            arguments[i] = QGenericArgument(QMetaType::typeName(type), values.back().get());
        }
        built = true;
        m_signal.invoke(CThreadManageObj::GetInstance(), Qt::DirectConnection, arguments[0], arguments[1], arguments[2],
                        arguments[3], arguments[4], arguments[5], arguments[6], arguments[7], arguments[8],
                        arguments[9]);
    }

private:
    QMetaMethod m_signal;
};

// Receives one facade signal on the GUI thread and looks at the emitting
// thread meanwhile.
class Arrival : public QObject
{
    Q_OBJECT
public:
    Emitter *emitter = nullptr;
    bool waitForEmitter = true;
    bool arrived = false;
    bool emitterWasRunning = false;
    bool emitterFinished = false;

public slots:
    void onArrival()
    {
        arrived = true;
        emitterWasRunning = emitter->isRunning();
        // A queued delivery lets the emitter end while this slot runs; a
        // blocking one holds it here (the wait would give up).
        if (waitForEmitter)
            emitterFinished = emitter->wait(20000);
    }
};

// The pool signal of the same name ("signal_http_X" from "signal_X"), but for
// the few that the facade names otherwise.
QByteArray poolNameFor(const QByteArray &facadeName)
{
    static const QMap<QByteArray, QByteArray> renamed{
        {"signal_http_PhoneLoginMotifyAccount", "signal_PhoneLoginMultipleAccount"},
        {"signal_http_PhoneBindSucc", "signal_BindPhoneSucc"},
        {"signal_http_PhoneBindFailed", "signal_BindPhoneFailed"},
        {"signal_http_StudentSendPushSucResponseFailed", "signal_StudentSendPushSucResponseFail"},
        {"signal_http_RemoveClassSucc", "signal_RemoveStudentClassSucc"},
        {"signal_http_RemoveClassFailed", "signal_RemoveStudentClassFailed"},
    };
    if (renamed.contains(facadeName))
        return renamed.value(facadeName);
    QByteArray name = facadeName;
    name.replace("signal_http_", "signal_");
    return name;
}

} // namespace

class TestNetGateFacade : public QObject
{
    Q_OBJECT

private slots:
    void declaresItsResultSignals()
    {
        const QList<QMetaMethod> facade = ownSignals(NetGate::staticMetaObject);
        QCOMPARE(facade.size(), 124);
        for (const QMetaMethod &method : facade)
            QVERIFY2(method.name().startsWith("signal_http_"), method.methodSignature().constData());
        QCOMPARE(ownSignals(CThreadManageObj::staticMetaObject).size(), 134);
    }

    // Every facade signal but six is fed by its pool signal, through a
    // connection that really exists (disconnecting it succeeds), and no other
    // pool signal reaches the facade.
    void eachForwardedSignalHasItsFeedingPoolSignal()
    {
        NetGate gate;
        CThreadManageObj *pool = CThreadManageObj::GetInstance();
        int forwarded = 0;
        for (const QMetaMethod &facadeSignal : ownSignals(NetGate::staticMetaObject)) {
            const QByteArray name = facadeSignal.name();
            if (kNotForwarded.contains(name))
                continue;
            const QMetaMethod poolSignal = signalNamed(CThreadManageObj::staticMetaObject, poolNameFor(name));
            QVERIFY2(poolSignal.isValid(), name.constData());
            // A forward made by member pointer (a non-const reference passed
            // on as a const one) is not found by its facade method.
            QVERIFY2(QObject::disconnect(pool, poolSignal, &gate, facadeSignal) ||
                         (name == "signal_http_ReqMsgFilterConfig" &&
                          QObject::disconnect(pool, poolSignal, &gate, QMetaMethod())),
                     name.constData());
            ++forwarded;
        }
        QCOMPARE(forwarded, 118);
        for (const QMetaMethod &poolSignal : ownSignals(CThreadManageObj::staticMetaObject))
            QVERIFY2(!QObject::disconnect(pool, poolSignal, &gate, QMetaMethod()), poolSignal.name().constData());
    }

    void autoForwardsDoNotHoldTheirWorker_data()
    {
        QTest::addColumn<QByteArray>("facadeSignal");
        QTest::addColumn<bool>("blocking");
        for (const QByteArray &name : kAutoForwards)
            QTest::newRow(name.constData()) << name << false;
        // The blocking counterpart of the same shape: the worker waits.
        QTest::newRow("signal_http_GetUserRoleSucc (blocking)") << QByteArray("signal_http_GetUserRoleSucc") << true;
        QTest::newRow("signal_http_GetUserRoleFail (blocking)") << QByteArray("signal_http_GetUserRoleFail") << true;
    }

    void autoForwardsDoNotHoldTheirWorker()
    {
        QFETCH(QByteArray, facadeSignal);
        QFETCH(bool, blocking);
        NetGate gate;
        const QMetaMethod facadeMethod = signalNamed(NetGate::staticMetaObject, facadeSignal);
        const QByteArray poolName = poolNameFor(facadeSignal);
        const QMetaMethod poolMethod = signalNamed(CThreadManageObj::staticMetaObject, poolName);
        QVERIFY2(facadeMethod.isValid() && poolMethod.isValid(), poolName.constData());

        Emitter emitter(poolMethod);
        Arrival arrival;
        arrival.emitter = &emitter;
        arrival.waitForEmitter = !blocking;
        QVERIFY(QObject::connect(&gate, facadeMethod, &arrival,
                                 arrival.metaObject()->method(arrival.metaObject()->indexOfSlot("onArrival()"))));
        emitter.start();
        LUMO_WAIT_VERIFY(arrival.arrived, lumo_test::kWaitMs, QString());
        QVERIFY(emitter.built);
        QVERIFY(emitter.wait(lumo_test::kWaitMs));
        if (blocking) {
            QVERIFY(arrival.emitterWasRunning); // it could not end before the slot returned
        } else {
            QVERIFY(arrival.emitterFinished);
        }
    }

    void queuedArgumentTypesAreRegistered()
    {
        NetGate gate;
        for (const char *name : {"std::string", "User_Info", "User_Base_Data", "NetGateHelper::User_Base_Data"})
            QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    }
};

QTEST_GUILESS_MAIN(TestNetGateFacade)
#include "tst_net_gate_facade.moc"
