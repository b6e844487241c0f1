#pragma once

// The GStreamer backend behind a gate that holds one step of a publish's
// start until the test lets it go, so that a stop can be made to come exactly
// there: the microphone's opening, its answer, or the push's answer. It also
// writes down the push requests that reach the backend and the answers the
// backend gives them, in order, and counts the started pushes the backend
// reports lost through the push's own callback. It holds nothing until told
// which step to hold. A check can be run at the moment the backend reports
// the room lost, on the backend's own thread, before the report goes on.

#include <ilive/gst_backend.h>

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class HeldPublishBackend : public ilive::Backend
{
public:
    enum Step {
        MicRequest, // the driver asks to open the microphone
        MicAnswer,  // the microphone is open, the driver not yet told
        PushAnswer, // the push has started, the driver not yet told
    };

    // From now on holds `step` when it next comes, and forgets what the
    // steps and push requests before were.
    void holdNext(Step step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = step;
        m_armed = true;
        m_reached = false;
        m_micAnswered = false;
        m_heldStep = nullptr;
        m_pushRequests.clear();
        m_pushAnswers.clear();
    }

    // Whether the held step has come (it then waits for letGo).
    bool reached()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reached;
    }

    // Carries the held step on, on the calling thread.
    void letGo()
    {
        std::function<void()> step;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            step = std::move(m_heldStep);
            m_heldStep = nullptr;
        }
        if (step)
            step();
    }

    // Whether the answer to opening the microphone has been handed on.
    bool micAnswered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_micAnswered;
    }

    // A flag set once every answer the backend had queued before this call
    // has been handed on (it answers in order).
    std::shared_ptr<std::atomic<bool>> markAnswered()
    {
        auto answered = std::make_shared<std::atomic<bool>>(false);
        m_backend.logout([answered] { *answered = true; }, nullptr);
        return answered;
    }

    // "start" and "stop" for each push request the backend got.
    QStringList pushRequests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pushRequests;
    }

    // "ok" or "failed <code>: <text>" for each answer the backend gave a
    // push request, as it gave them (held or not).
    QStringList pushAnswers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pushAnswers;
    }

    // How often the backend called a push option's onLost.
    int lostPushes() const { return m_lostPushes; }

    // Runs `check` each time the backend reports the joined room lost, on
    // the thread and at the moment it does, before the report goes on; once
    // replaced, it no longer runs.
    void checkAtRoomLoss(std::function<void()> check)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_roomLossCheck = std::move(check);
    }

    ~HeldPublishBackend() override
    {
        HeldPublishBackend *self = this;
        s_reporting.compare_exchange_strong(self, nullptr);
    }

    std::string name() const override { return m_backend.name(); }
    int init(int appId, int accountType, int thirdValue) override
    {
        return m_backend.init(appId, accountType, thirdValue);
    }
    void release() override { m_backend.release(); }
    bool setLogPath(const std::string &folder) override { return m_backend.setLogPath(folder); }

    void setLocalVideoHandler(ilive::FrameHandler handler) override { m_backend.setLocalVideoHandler(handler); }
    void setRemoteVideoHandler(ilive::FrameHandler handler) override { m_backend.setRemoteVideoHandler(handler); }
    void setDeviceOperationHandler(ilive::DeviceOperationHandler handler) override
    {
        const auto pass = [this, handler](int operation, int code) {
            handler(operation, code);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_micAnswered = m_micAnswered || operation == ilive::OpenMic;
        };
        m_backend.setDeviceOperationHandler([this, pass](int operation, int code) {
            if (operation == ilive::OpenMic && hold(MicAnswer, [pass, operation, code] { pass(operation, code); }))
                return;
            pass(operation, code);
        });
    }
    void setAuxHandler(ilive::AuxHandler handler) override { m_backend.setAuxHandler(handler); }
    void setForceOfflineCallback(ilive::ForceOfflineCallback callback) override
    {
        m_backend.setForceOfflineCallback(callback);
    }

    void login(const std::string &userId, const std::string &signature, ilive::Succeeded ok,
               ilive::Failed failed) override
    {
        m_backend.login(userId, signature, ok, failed);
    }
    void logout(ilive::Succeeded ok, ilive::Failed failed) override { m_backend.logout(ok, failed); }
    void createRoom(const ilive::RoomOption &option, ilive::Succeeded ok, ilive::Failed failed) override
    {
        m_backend.createRoom(option, ok, failed);
    }
    void joinRoom(const ilive::RoomOption &option, ilive::Succeeded ok, ilive::Failed failed) override
    {
        ilive::RoomOption watched = option;
        if (option.onDisconnect) {
            // The report is a plain function: it finds this backend as the
            // one that joined last, and the report's receiver likewise.
            s_forwardRoomLoss = option.onDisconnect;
            s_reporting = this;
            watched.onDisconnect = &HeldPublishBackend::roomLost;
        }
        m_backend.joinRoom(watched, ok, failed);
    }
    void quitRoom(ilive::Succeeded ok, ilive::Failed failed) override { m_backend.quitRoom(ok, failed); }
    void changeRole(const std::string &role, ilive::Succeeded ok, ilive::Failed failed) override
    {
        m_backend.changeRole(role, ok, failed);
    }
    void startPushStream(const ilive::PushStreamOption &option, std::function<void(const ilive::PushStreamResult &)> ok,
                         ilive::Failed failed) override
    {
        note(QStringLiteral("start"));
        ilive::PushStreamOption counted = option;
        counted.onLost = [this, lost = option.onLost](int code, const std::string &text) {
            ++m_lostPushes;
            if (lost)
                lost(code, text);
        };
        m_backend.startPushStream(
            counted,
            [this, ok](const ilive::PushStreamResult &result) {
                noteAnswer(QStringLiteral("ok"));
                if (!hold(PushAnswer, [ok, result] { ok(result); }))
                    ok(result);
            },
            [this, failed](int code, const std::string &text) {
                noteAnswer(QStringLiteral("failed %1: %2").arg(code).arg(QString::fromStdString(text)));
                if (!hold(PushAnswer, [failed, code, text] { failed(code, text); }))
                    failed(code, text);
            });
    }
    void stopPushStream(std::int64_t channelId, bool screen, ilive::Succeeded ok, ilive::Failed failed) override
    {
        note(QStringLiteral("stop"));
        m_backend.stopPushStream(channelId, screen, ok, failed);
    }

    int getMicList(std::vector<ilive::DeviceEntry> &list) override { return m_backend.getMicList(list); }
    int getPlayerList(std::vector<ilive::DeviceEntry> &list) override { return m_backend.getPlayerList(list); }
    int getCameraList(std::vector<ilive::DeviceEntry> &list) override { return m_backend.getCameraList(list); }

    void openCamera(const std::string &id) override { m_backend.openCamera(id); }
    void closeCamera() override { m_backend.closeCamera(); }
    void openMic(const std::string &id) override
    {
        if (!hold(MicRequest, [this, id] { m_backend.openMic(id); }))
            m_backend.openMic(id);
    }
    void closeMic() override { m_backend.closeMic(); }
    int setMicVolume(int volume) override { return m_backend.setMicVolume(volume); }
    int getMicVolume() override { return m_backend.getMicVolume(); }
    void openPlayer(const std::string &id) override { m_backend.openPlayer(id); }
    void closePlayer() override { m_backend.closePlayer(); }
    int setPlayerVolume(int volume) override { return m_backend.setPlayerVolume(volume); }
    int getPlayerVolume() override { return m_backend.getPlayerVolume(); }

    void openScreenShareArea(int left, int top, int right, int bottom, int frameRate) override
    {
        m_backend.openScreenShareArea(left, top, right, bottom, frameRate);
    }
    void openScreenShareWindow(ilive::WindowHandle window, int frameRate) override
    {
        m_backend.openScreenShareWindow(window, frameRate);
    }
    int changeScreenShareSize(int left, int top, int right, int bottom) override
    {
        return m_backend.changeScreenShareSize(left, top, right, bottom);
    }
    void closeScreenShare() override { m_backend.closeScreenShare(); }

    void openSystemVoiceInput(const std::string &player) override { m_backend.openSystemVoiceInput(player); }
    int closeSystemVoiceInput() override { return m_backend.closeSystemVoiceInput(); }
    int setSystemVoiceInputVolume(int volume) override { return m_backend.setSystemVoiceInputVolume(volume); }
    int getSystemVoiceInputVolume() override { return m_backend.getSystemVoiceInputVolume(); }

    int setSkinSmoothGrade(int grade) override { return m_backend.setSkinSmoothGrade(grade); }
    int setSkinWhitenessGrade(int grade) override { return m_backend.setSkinWhitenessGrade(grade); }
    bool isScreenSharing() override { return m_backend.isScreenSharing(); }
    bool isCameraOpen() override { return m_backend.isCameraOpen(); }

private:
    static void roomLost(int code, const char *text)
    {
        if (HeldPublishBackend *self = s_reporting) {
            // Under the lock, so that a check taken away has ended.
            std::lock_guard<std::mutex> lock(self->m_mutex);
            if (self->m_roomLossCheck)
                self->m_roomLossCheck();
        }
        if (ilive::RoomDisconnectCallback forward = s_forwardRoomLoss)
            forward(code, text);
    }

    // Keeps `step` for letGo when it is the held one coming for the first
    // time; whether it was kept.
    bool hold(Step step, std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_armed || step != m_held || m_reached)
            return false;
        m_reached = true;
        m_heldStep = std::move(work);
        return true;
    }

    void note(const QString &request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pushRequests << request;
    }

    void noteAnswer(const QString &answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pushAnswers << answer;
    }

    std::mutex m_mutex;
    Step m_held = MicRequest;
    bool m_armed = false;
    bool m_reached = false;
    bool m_micAnswered = false;
    std::function<void()> m_heldStep;
    QStringList m_pushRequests;
    QStringList m_pushAnswers;
    std::atomic<int> m_lostPushes{0};
    std::function<void()> m_roomLossCheck;
    inline static std::atomic<HeldPublishBackend *> s_reporting{nullptr};
    inline static std::atomic<ilive::RoomDisconnectCallback> s_forwardRoomLoss{nullptr};
    ilive::GstBackend m_backend; // last: it goes first, its threads with it
};
