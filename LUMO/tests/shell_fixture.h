#pragma once

// What the shell's tests share: a temporary program folder whose
// configuration points the web API, the name resolver and the update check at
// fixture servers on 127.0.0.1, access to the adapter's private state, and
// stand-ins for the two seams.

#include <lumo_shell/main_apapter.h>

#include "classroom/class_seat.h"

#include <core_kit/system_information.h>
#include <test_support/fixture_server.h>
#include <test_support/temp_program_folder.h>

#include <QMetaMethod>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class MainApapterTestAccess
{
public:
    static NetGate *net(MainApapter &a) { return a.m_pUserCenterAdapter; }
    static MsgBridge *im(MainApapter &a) { return a.m_pImAdapter; }
    static HomeFrame *home(MainApapter &a) { return a.m_pHomeFrame; }
    static UserInfoHelp::UserSelf *userSelf(MainApapter &a) { return a.m_pUserSelf; }
    static bool tornDown(const MainApapter &a) { return a.m_tornDown; }
    static void buildNet(MainApapter &a) { a.UserCenterAdaConstruction(); }
    static void buildHome(MainApapter &a) { a.HomeFrameConstruction(); }
    static void buildIm(MainApapter &a) { a.ImAdaConstruction(); }
    static void releaseAll(MainApapter &a) { a.releaseAllAdapters(); }
    static void setTray(MainApapter &a, TrayIconAdapter *tray) { a.m_pTrayIconAdapter = tray; }
    static void setProfilePane(MainApapter &a, ProfilePane *pane) { a.m_pProfilePane = pane; }
    static void putRetryCounter(MainApapter &a, const QString &name, int value)
    {
        a.m_retryCounters.insert(name, value);
    }
    // Courses and classroom.
    static int coursePage(const MainApapter &a) { return a.m_coursePage; }
    static int publicCoursePage(const MainApapter &a) { return a.m_publicCoursePage; }
    static void setStream(MainApapter &a, StreamResident *stream) { a.m_pStreamResAdapter = stream; }
    static bool stopPlayAfterPublish(const MainApapter &a) { return a.m_stopPlayAfterPublish; }
    static bool imEnterSuccess(const MainApapter &a) { return a.m_IMResEnterSuccess; }
    static quint64 awaitedEntryRequest(const MainApapter &a) { return a.m_awaitedEntryRequest; }
    static void awaitEntryRequest(MainApapter &a, quint64 request) { a.m_awaitedEntryRequest = request; }
    static void setBannedNoticeDelay(MainApapter &a, int ms) { a.m_bannedNoticeDelayMs = ms; }
    // The interval the waits before a failed read is asked again are counted in.
    static void setReadRetryUnit(MainApapter &a, int ms) { a.m_readRetryUnitMs = ms; }
    // The classroom's requests reach the adapter, as after an entry.
    static void wireClassroom(MainApapter &a) { a.ClassRoomAdaConstruction(); }
    static bool enterChatRoom(MainApapter &a, qint64 room, bool showStatus)
    {
        return a.IMEnterClassRoom(room, 0, showStatus);
    }
    static void buildUpdateCheck(MainApapter &a) { a.UpdateAdaConstruction(); }
    static void buildProfilePane(MainApapter &a) { a.PersonalDataConstruction(); }
    static ProfilePane *profilePane(MainApapter &a) { return a.m_pProfilePane; }
    // Chat-room events and the on-mic road.
    static NetGateHelper::RspMsgFilterConfig &msgFilter(MainApapter &a) { return a.m_msgFilterConfig; }
    // The student asked for the mic in `room` (0: he asked nothing in the open
    // class), by a raised hand or an accepted invitation, and the school
    // answered the request.
    static void askInRoom(MainApapter &a, qint64 room, bool invitation = false)
    {
        const class_seat::ClassIds ids = MainApapter::seatClass(a.classroomRequestIds());
        class_seat::ClassSeat &seat = a.seat();
        if (room == 0)
            seat.openClass(seat.room(), ids);
        else
            seat.assumeAskedForTesting(room, ids, invitation);
    }
    static bool asksForTheMic(MainApapter &a) { return a.seat().hasRequest(); }
    static QPair<QString, QString> pictureOfAttachment(const std::string &attachment)
    {
        const MainApapter::ChatPicture picture = MainApapter::pictureOfAttachment(attachment);
        return {picture.url, picture.ext};
    }
    static YBClassRoomHelp::ClassRoomMember toClassRoomMember(const IM_help::ClassRoomMemberInfo &info)
    {
        return MainApapter::toClassRoomMember(info);
    }
    static void toWheatListStruct(const std::string &accid, const std::string &nickname, const std::string &headIcon,
                                  int status, YBClassRoomHelp::WheatListStruct &entry)
    {
        MainApapter::toWheatListStruct({accid, nickname, headIcon}, status, entry);
    }
    // Live video and tray
    static TrayIconAdapter *tray(MainApapter &a) { return a.m_pTrayIconAdapter; }
    static void buildTray(MainApapter &a) { a.TrayIconAdaConstruction(); }
    static void setTrayAvailable(MainApapter &a, bool available) { a.m_trayAvailableForTesting = available ? 1 : 0; }
    static StreamResident *video(MainApapter &a) { return a.m_pStreamResAdapter; }
    static void buildVideo(MainApapter &a) { a.StreamResAdaConstruction(); }
    static void initSetWindow(MainApapter &a) { a.initSetWindow(); }
    static bool startPlay(MainApapter &a, int publishType) { return a.StreamResStartPlay(publishType); }
    static bool startPublish(MainApapter &a) { return a.StreamResStartPublish(); }
    static bool stopPublish(MainApapter &a) { return a.StreamResStopPublish(); }
    // A microphone publish in this room wanted, as a start request the video
    // layer took leaves it.
    static void wantPublishIn(MainApapter &a, int room)
    {
        a.m_publishWanted = true;
        a.m_wantedPublishRoom = room;
    }
    static void setStopPlayAfterPublish(MainApapter &a, bool on) { a.m_stopPlayAfterPublish = on; }
    static bool quitAfterStopPlay(const MainApapter &a) { return a.m_quitAfterStopPlay; }
    static void setDeviceChoice(MainApapter &a, bool choose) { a.m_deviceChoiceForTesting = choose ? 1 : 0; }
    static void setQuitFallback(MainApapter &a, int milliseconds) { a.m_quitFallbackMs = milliseconds; }
    // Sign-in, services and binding.
    static int loginKind(const MainApapter &a) { return a.m_loginKind; }
    static void setLoginKind(MainApapter &a, int kind) { a.m_loginKind = kind; }
    static bool phoneChoice(const MainApapter &a) { return a.m_phoneChoice; }
    static void setPhoneChoice(MainApapter &a, bool set) { a.m_phoneChoice = set; }
    static void setAccountChoice(MainApapter &a, bool set) { a.m_accountChoice = set; }
    static void setSocialLoginState(MainApapter &a, const QString &state) { a.m_socialLoginState = state; }
    static std::string phone(const MainApapter &a) { return a.m_phone; }
    static bool checkLoginValid(MainApapter &a, qint64 uid, int kind) { return a.CheckLoginVaild(uid, kind); }
    static bool hasSkinDownloader(const MainApapter &a) { return a.m_pUpdateSkin != nullptr; }
    static void fillOwnUserRecord(UserInfoHelp::UserSelf *own, const NetGateHelper::User_Base_Data &data)
    {
        MainApapter::fillOwnUserRecord(own, data);
    }
    static int imLoginRetries(const MainApapter &a) { return a.m_imLoginRetries; }
    static void sendImLogin(MainApapter &a) { a.sendImLogin(); }
};

namespace shell_test {

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;

// The path of the dialling codes on the resource host.
constexpr const char *kDiallingCodesPath = "/res/code/state-region-code.json";
constexpr const char *kUpdateDocumentPath = "/update/pc/update.json";

struct ShellFixture
{
    lumo_test::TempProgramFolder folder;
    FixtureServer api{FixtureServer::Scheme::Https};
    FixtureServer plain{FixtureServer::Scheme::Http};

    ShellFixture()
    {
        QMap<QString, QString> config = lumo_test::webApiConfig(api, plain, FixtureServer::caCertificatePath());
        config.insert(QStringLiteral("update/document"), api.baseUrl() + QLatin1String(kUpdateDocumentPath));
        // The video layer's test backend with ids of its own, so that the
        // start-up after sign-in can set the video SDK up.
        config.insert(QStringLiteral("video/backend"), QStringLiteral("test"));
        config.insert(QStringLiteral("video/appId"), QStringLiteral("1400000001"));
        config.insert(QStringLiteral("video/accountType"), QStringLiteral("12345"));
        folder.writeConfig(config);
        plain.setAnswer("GET", "/d", CannedAnswer::text("127.0.0.1"));
        api.setAnswer("GET", kUpdateDocumentPath, CannedAnswer::json(R"({"version":"4.1.7.4300"})"));
        SystemInformation::resetForTesting();
    }

    ~ShellFixture()
    {
        // No request of this test may outlive it: it would read the
        // configuration and the folder the next test replaces.
        if (!MainApapter::resetForTesting())
            qFatal("a web API request of this test still runs a minute after the adapter was dropped");
        SystemInformation::resetForTesting();
    }

    int requestsTo(const QByteArray &path) const
    {
        int count = 0;
        for (const auto &request : api.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
};

// Answers every box at once with a scripted result and records what it
// showed; `during` runs while the "box" is open, where a nested event loop
// would run.
class ScriptedTips : public TipPresenter
{
public:
    struct State
    {
        QVector<TipRequest> shown;
        bool answer = false;
        std::function<void()> during;
    };
    explicit ScriptedTips(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {}
    bool present(const TipRequest &request) override
    {
        m_state->shown << request;
        if (m_state->during)
            m_state->during();
        return m_state->answer;
    }

private:
    std::shared_ptr<State> m_state;
};

// Records what would start instead of starting it.
class RecordingLauncher : public ProcessLauncher
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
    };
    explicit RecordingLauncher(std::shared_ptr<QVector<Start>> starts)
        : m_starts(std::move(starts))
    {}
    bool startDetached(const QString &program, const QStringList &arguments, const QString &) override
    {
        *m_starts << Start{program, arguments};
        return true;
    }

private:
    std::shared_ptr<QVector<Start>> m_starts;
};

// Whether a signal of `sender` has a receiver (QObject keeps that question
// for the sender itself; a member pointer taken through a subclass may ask).
inline bool hasReceiver(const QObject *sender, const QMetaMethod &signal)
{
    struct Peek : QObject
    {
        static auto question() { return &Peek::isSignalConnected; }
    };
    return (sender->*Peek::question())(signal);
}

// The adapter singleton with both seams replaced.
inline MainApapter *adapterWithSeams(const std::shared_ptr<ScriptedTips::State> &tips,
                                     const std::shared_ptr<QVector<RecordingLauncher::Start>> &starts)
{
    MainApapter *adapter = MainApapter::GetInstance();
    adapter->setTipPresenter(std::make_unique<ScriptedTips>(tips));
    adapter->setProcessLauncher(std::make_unique<RecordingLauncher>(starts));
    return adapter;
}

} // namespace shell_test
