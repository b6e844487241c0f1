/*
 * Records what the host callbacks report as plain text lines in one list shared by the whole
 * process, so a test can compare an exchange with the strings it expects. Engine puts the backend
 * and presenter in place before initSDK() and then registers the callbacks. These format their
 * arguments and append through hear(), often on the backend's thread, while the test reads with
 * heard() and starts afresh with forget(). One mutex guards the list on every path.
 */
#pragma once

// What av_engine's tests share: the test backend in place of the configured
// one, a memory presenter, and host callbacks that write down what they got.

#include "av_engine_state.h"

#include <av_engine/av_engine.h>
#include <ilive/test_backend.h>

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace av_test {

// Lines the host callbacks wrote ("join 0", "login 7 refused", ...).
inline QMutex &heardMutex()
{
    static QMutex mutex;
    return mutex;
}

inline QStringList &heardLines()
{
    static QStringList lines;
    return lines;
}

inline void hear(const QString &line)
{
    // Callbacks and the test body run on different threads, so the append needs the same lock as
    // heard() and forget().
    QMutexLocker locker(&heardMutex());
    heardLines().append(line);
}

inline QStringList heard()
{
    // The copy is made under the lock, so the caller can compare it at leisure while callbacks go
    // on appending.
    QMutexLocker locker(&heardMutex());
    return heardLines();
}

inline void forget()
{
    QMutexLocker locker(&heardMutex());
    heardLines().clear();
}

inline QString result(const char *name, int code, const char *text)
{
    // A null text drops the third part: code 0 without text gives "join 0", while 1004 with a text
    // gives "disconnect 1004 network lost".
    return text ? QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(code).arg(QString::fromUtf8(text))
                : QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(code);
}

// These callbacks receive only a code and a text, nothing that says which one was called, so each
// gets a function with its label built in.
#define AV_TEST_RESULT_CALLBACK(fn, label)                                                                             \
    inline void fn(int code, const char *text)                                                                         \
    {                                                                                                                  \
        hear(result(label, code, text));                                                                               \
    }
AV_TEST_RESULT_CALLBACK(onLogin, "login")
AV_TEST_RESULT_CALLBACK(onLoginOther, "loginOther")
AV_TEST_RESULT_CALLBACK(onLogout, "logout")
AV_TEST_RESULT_CALLBACK(onCreateJoin, "createJoin")
AV_TEST_RESULT_CALLBACK(onJoin, "join")
AV_TEST_RESULT_CALLBACK(onQuit, "quit")
AV_TEST_RESULT_CALLBACK(onChangeRole, "changeRole")
AV_TEST_RESULT_CALLBACK(onPushStop, "pushStop")
AV_TEST_RESULT_CALLBACK(onRoomDisconnect, "disconnect")
#undef AV_TEST_RESULT_CALLBACK

inline void onForceOffline()
{
    hear(QStringLiteral("forceOffline"));
}

inline void onAux(int a, int b, int c, int d, int e)
{
    hear(QStringLiteral("aux %1 %2 %3 %4 %5").arg(a).arg(b).arg(c).arg(d).arg(e));
}

inline void onPushStart(int code, const char *text, std::map<int, std::string> *urls)
{
    QStringList parts{result("pushStart", code, text)};
    // The map is walked in ascending key order, so the line is the same on each run. The pointer
    // is followed unchecked and must not be null, even for a failed start.
    for (const auto &entry : *urls)
        parts << QStringLiteral("%1=%2").arg(entry.first).arg(QString::fromStdString(entry.second));
    hear(parts.join(QLatin1Char(' ')));
}

inline void onDeviceOperation(int operation, int code)
{
    hear(QStringLiteral("device %1 %2").arg(operation).arg(code));
}

inline void onPublishQuality(int frameRate, int bitRate)
{
    hear(QStringLiteral("publishQuality %1 %2").arg(frameRate).arg(bitRate));
}

inline void onPlayQuality(int frameRate, int bitRate, int roundTrip, float lossRate)
{
    hear(QStringLiteral("playQuality %1 %2 %3 %4").arg(frameRate).arg(bitRate).arg(roundTrip).arg(lossRate));
}

// Sets av_engine up over a fresh test backend and a memory presenter, with
// every callback registered; releases it all again on destruction.
class Engine
{
public:
    Engine()
        : presenter(std::make_shared<MemoryPresenter>())
    {
        auto owned = std::make_unique<ilive::TestBackend>();
        // Ownership moves to replaceBackend() two lines on; this plain pointer only lets the tests
        // script and question the backend.
        backend = owned.get();
        backend->setQualityInterval(0); // reports only when a test delivers them
        ilive::replaceBackend(std::move(owned));
        av_engine_state::usePresenter(presenter);
        // The list outlives each Engine, so lines left by an earlier test are dropped here.
        forget();
        initSDK(1400000001, 12345, 0);
        RegistCallBack(onLogin, onLogout, onForceOffline, onAux);
        RegistAVRoomRelatedCallBack(onCreateJoin, onJoin, onQuit, onChangeRole, onPushStart, onPushStop,
                                    onRoomDisconnect, onDeviceOperation, onPublishQuality, onPlayQuality);
        // Setting up may send requests of its own; clearing them lets a test compare the whole
        // request list.
        backend->clearRequests();
    }

    ~Engine()
    {
        // The release comes first, while the callbacks, presenter and backend it was set up with
        // are still in place.
        releaseSDK();
        uninitAVRoomRelatedCallBack();
        av_engine_state::usePresenter(nullptr);
        ilive::replaceBackend(nullptr);
    }

    // Lets the backend answer everything it was asked so far.
    void settle() { backend->waitUntilIdle(); }

    ilive::TestBackend *backend = nullptr;
    std::shared_ptr<MemoryPresenter> presenter;
};

} // namespace av_test
