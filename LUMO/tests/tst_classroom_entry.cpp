// Entering a live classroom from the lesson page, the entry answer, the chat
// room's progress, the classroom's chat requests and both ways out, through
// the real adapter on the IM and video test backends.

#include "chat_room_join.h"
#include "classroom/classroom_records.h"
#include "shell_fixture.h"

#include <home_frame/home_frame.h>
#include <lecture_hall/class_room_manager.h>
#include <msg_bridge/msg_bridge.h>
#include <net_gate/net_gate.h>
#include <stream_resi/stream_resident.h>

#include <ilive/ilive_sdk.h>
#include <ilive/test_backend.h>
#include <nim/test_backend.h>

#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTextCodec>
#include <QTextEdit>
#include <QUrlQuery>
#include <QtTest>

#include <algorithm>

using namespace shell_test;

namespace {

constexpr qint64 kOwnUid = 1001;
constexpr const char *kTeacher = "88001";
constexpr const char *kEnterPath = "/api/live/enter";
constexpr const char *kFilterPath = "/api/interaction/getMsgFilterConfig";

nim_backend::TestBackend &im()
{
    return nim_backend::TestBackend::instance();
}

bool imIdle()
{
    const bool idle = QTest::qWaitFor([] { return im().waitUntilIdle(0); }, lumo_test::kWaitMs);
    QCoreApplication::processEvents();
    return idle;
}

LessonWigetHelper::DetailCourseStruct lesson(int courseId, int classId = 30)
{
    LessonWigetHelper::DetailCourseStruct detail;
    detail.course.courseId = courseId;
    detail.course.classId = classId;
    detail.course.title = QStringLiteral("高等数学");
    detail.course.period = QStringLiteral("3");
    detail.course.endChapterNumber = 1;
    for (int i = 0; i < 3; ++i) {
        LessonWigetHelper::ChapterStruct chapter;
        chapter.chapterId = 100 + i;
        chapter.title = QStringLiteral("第%1讲").arg(i + 1);
        chapter.startText = QStringLiteral("2018-06-1%1 19:30").arg(i + 1);
        detail.chapters << chapter;
    }
    return detail;
}

// The web API's answer to an entry request.
NetGateHelper::User_Live_Classroom_Data answer(const std::string &roomId = "4242", int permission = 0)
{
    NetGateHelper::User_Live_Classroom_Data data;
    data.roomInfo.chatroomId = roomId;
    data.permission = permission;
    data.teacherInfo.teacherIMAccount = kTeacher;
    data.teacherInfo.teacherNickName = "王老师";
    return data;
}

nim_api::EnterResult entered(qint64 room)
{
    return chat_room_join::entered(room, std::to_string(kOwnUid));
}

nim_chatroom::ChatRoomMessage customMessage(qint64 room, const std::string &from, const std::string &attach)
{
    static int serial = 0;
    nim_chatroom::ChatRoomMessage message;
    message.room_id_ = room;
    message.from_id_ = from;
    message.from_nick_ = from;
    message.timetag_ = 1700000000123;
    message.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeCustom;
    message.msg_attach_ = attach;
    message.client_msg_id_ = "m" + std::to_string(++serial);
    return message;
}

// Whether any widget on screen shows `text` (labels, text views).
bool onScreen(const QString &text)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *label = qobject_cast<QLabel *>(widget); label && label->text().contains(text))
            return true;
        if (auto *view = qobject_cast<QTextEdit *>(widget); view && view->toPlainText().contains(text))
            return true;
    }
    return false;
}

QString queryValue(const lumo_test::RecordedRequest &request, const char *key)
{
    return QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(QLatin1String(key));
}

// The composed room messages handed to the IM layer since the last
// clearCalls.
QStringList sentMessages()
{
    QStringList sent;
    for (const auto &call : im().calls()) {
        if (call.function == "nim_chatroom_send_msg")
            sent << QString::fromStdString(std::any_cast<nim_api::ChatRoomSendArgs>(call.args).msg_json);
    }
    return sent;
}

// How a composed message travels: the school's custom kinds or plain text.
QString kindOf(const QString &message)
{
    for (const char *custom : {"normalText", "followOne"}) {
        if (message.contains(QLatin1String(custom)))
            return QLatin1String(custom);
    }
    return QStringLiteral("plain");
}

} // namespace

class ClassroomEntryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    std::shared_ptr<ScriptedTips::State> tips;
    MainApapter *adapter = nullptr;
    QStringList slotsEntered;
    // The web API's own entry answers are held back, so that each test gives
    // the answer it is about.
    bool entryAnswerFromTest = false;
    bool webEntryAnswers = false;
    // Only which slot a signal reaches counts, not what the slot does.
    bool slotBodiesOff = false;
    // The numbers of the adapter's entry requests made in this test, and of
    // the requests that have ended, as their (held back) failures from the
    // web API carry them; only this test's requests count.
    QList<quint64> madeEntryRequests;
    QList<quint64> endedEntryRequests;
    QMetaObject::Connection entryFailures;

    // The number of the adapter's `nth` entry request in this test (1: the
    // first), once `made` of this test's requests (at least nth) have ended;
    // the numbers grow in the order the requests were made. 0 when they do
    // not end.
    quint64 entryRequest(int nth, int made = 0)
    {
        made = std::max(made, nth);
        if (!lumo_test::waitFor([&] { return endedRequestsOfThisTest().size() >= made; }, lumo_test::kWaitMs)) {
            qWarning("entry request %d of %d did not end", nth, made);
            return 0;
        }
        return endedRequestsOfThisTest().at(nth - 1);
    }

    QList<quint64> endedRequestsOfThisTest() const
    {
        QList<quint64> ended;
        for (quint64 request : endedEntryRequests) {
            if (madeEntryRequests.contains(request))
                ended << request;
        }
        std::sort(ended.begin(), ended.end());
        return ended;
    }

    // Gives the adapter `data` as the web API's answer to entry request
    // `request`.
    void giveAnswer(NetGateHelper::User_Live_Classroom_Data data, quint64 request)
    {
        data.requestSerial = request;
        entryAnswerFromTest = true;
        adapter->slot_http_GetLiveClassroomChatroomIdSucc(data);
        entryAnswerFromTest = false;
    }

    void giveFailure(quint64 request, const std::string &message = "later")
    {
        entryAnswerFromTest = true;
        adapter->slot_http_GetLiveClassroomChatroomIdFail(1, message, "m1", request);
        entryAnswerFromTest = false;
    }

    MsgBridge *bridge() const { return MainApapterTestAccess::im(*adapter); }
    ClassRoomManager *room() const { return ClassRoomManager::GetInstance(); }
    int requestsTo(const char *path) const { return shell->requestsTo(path); }

    bool logIn()
    {
        im().scriptLogin(nim::kNIMResSuccess);
        bool answered = false;
        const auto connection = connect(bridge(), &MsgBridge::signal_LoginCallback, this,
                                        [&answered](nim::NIMResCode) { answered = true; });
        const bool accepted = bridge()->Login_DoLogin(std::to_string(kOwnUid), "pw") == 200;
        const bool done = accepted && QTest::qWaitFor([&answered] { return answered; }, lumo_test::kWaitMs);
        disconnect(connection);
        if (!done)
            return false;
        im().clearLoginScript();
        return imIdle();
    }

    // The answer of the web API to the entry, with the chat room entered on
    // the IM backend when the adapter asks for it.
    bool answerEntry(const NetGateHelper::User_Live_Classroom_Data &data, qint64 roomId, quint64 request)
    {
        im().scriptRequestEnter(200, "enter-token");
        giveAnswer(data, request);
        if (!QTest::qWaitFor([] { return im().callCount("nim_chatroom_enter") > 0; }, lumo_test::kWaitMs)) {
            qWarning("the answer to entry request %llu entered no chat room; IM calls: %s", request,
                     qPrintable(imCallsSoFar()));
            return false;
        }
        im().enterStep(entered(roomId));
        if (!imIdle()) {
            qWarning("the IM backend stayed busy after the chat room was entered");
            return false;
        }
        return true;
    }

    static QString imCallsSoFar()
    {
        QStringList names;
        for (const std::string &name : im().callNames())
            names << QString::fromStdString(name);
        return names.join(QLatin1String(", "));
    }

    void enter(int courseId) { enter(lesson(courseId)); }

    // Enters from the lesson page, noting the entry request this makes.
    void enter(LessonWigetHelper::DetailCourseStruct detail)
    {
        emit MainApapterTestAccess::home(*adapter)->signal_HomeFrame_EnterClass(detail, 101);
        const quint64 request = MainApapterTestAccess::awaitedEntryRequest(*adapter);
        if (request != 0 && !madeEntryRequests.contains(request))
            madeEntryRequests << request;
    }

private slots:
    void init()
    {
        MainApapter::setLaunchDelayForTesting(24 * 3600 * 1000);
        shell = std::make_unique<ShellFixture>();
        shell->api.setAnswer("GET", kEnterPath, CannedAnswer::json(R"({"status":1,"message":"later"})"));
        tips = std::make_shared<ScriptedTips::State>();
        im().reset();
        adapter = adapterWithSeams(tips, std::make_shared<QVector<RecordingLauncher::Start>>());
        UserInfoHelp::UserSelf *own = MainApapterTestAccess::userSelf(*adapter);
        own->uid = kOwnUid;
        own->uidText = QString::number(kOwnUid);
        own->nickname = QStringLiteral("小林");
        own->token = QStringLiteral("tok");
        own->imPassword = QStringLiteral("im-pw");
        MainApapterTestAccess::buildIm(*adapter);
        QVERIFY(bridge());
        slotsEntered.clear();
        entryAnswerFromTest = false;
        webEntryAnswers = false;
        slotBodiesOff = false;
        madeEntryRequests.clear();
        endedEntryRequests.clear();
        entryFailures =
            connect(MainApapterTestAccess::net(*adapter), &NetGate::signal_http_GetLiveClassroomChatroomIdFail, this,
                    [this](int, std::string, std::string, quint64 request) { endedEntryRequests << request; });
        adapter->setSlotWatcherForTesting([this](const char *slot) {
            const QString name = QString::fromLatin1(slot);
            slotsEntered << name;
            if (slotBodiesOff)
                return false;
            if (name.startsWith(QLatin1String("slot_http_GetLiveClassroomChatroomId")))
                return entryAnswerFromTest || webEntryAnswers;
            return true;
        });
    }

    void cleanup()
    {
        disconnect(entryFailures);
        imIdle();
        shell.reset(); // the adapter's teardown destroys the classroom
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- entering from the lesson page ------------------------------------------

    void entryAsksTheWebApiAndOpensTheWindow()
    {
        webEntryAnswers = true;
        enter(7);
        // The classroom opens at once, before the web API's (failed) answer
        // can close it again: check it before any event is processed.
        QCOMPARE(room()->getClassRoomClassId(), qint64(7));
        QCOMPARE(room()->getClasssScheduleId(), 30);
        QVERIFY(onScreen(QStringLiteral("高等数学")));
        LUMO_WAIT_COMPARE(requestsTo(kEnterPath), 1, lumo_test::kWaitMs);
        const auto request = shell->api.requests().constLast();
        QCOMPARE(queryValue(request, "courseId"), QStringLiteral("7"));
        QCOMPARE(queryValue(request, "classId"), QStringLiteral("30"));
        QCOMPARE(queryValue(request, "token"), QStringLiteral("tok"));
        // The failed answer: the lesson page says so, the classroom closes.
        LUMO_WAIT_VERIFY(slotsEntered.contains(QStringLiteral("slot_http_GetLiveClassroomChatroomIdFail")),
                         lumo_test::kWaitMs, QString());
        QCOMPARE(room()->getClassRoomClassId(), qint64(0));
    }

    // The open course again: only to the front. Another course: asked first;
    // "返回" keeps the open one, OK closes it and enters the new one.
    void enteringWhileAClassIsOpen_data()
    {
        QTest::addColumn<int>("course");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("asked");
        QTest::addColumn<qint64>("openAfter");
        QTest::addColumn<int>("entryRequests");
        QTest::newRow("same course") << 7 << true << 0 << qint64(7) << 1;
        QTest::newRow("other course, cancel") << 8 << false << 1 << qint64(7) << 1;
        QTest::newRow("other course, OK") << 8 << true << 1 << qint64(8) << 2;
    }
    void enteringWhileAClassIsOpen()
    {
        QFETCH(int, course);
        QFETCH(bool, ok);
        QFETCH(int, asked);
        QFETCH(qint64, openAfter);
        QFETCH(int, entryRequests);
        enter(7);
        LUMO_WAIT_COMPARE(requestsTo(kEnterPath), 1, lumo_test::kWaitMs);
        slotsEntered.clear();
        tips->answer = ok;
        enter(course);
        QCOMPARE(tips->shown.size(), asked);
        if (asked)
            QCOMPARE(tips->shown[0].message, QStringLiteral("您已经在教室内，是否关闭之前的教室!"));
        QCOMPARE(slotsEntered.contains(QStringLiteral("slot_classRoom_close")), ok && asked);
        QCOMPARE(room()->getClassRoomClassId(), openAfter);
        LUMO_WAIT_COMPARE(requestsTo(kEnterPath), entryRequests, lumo_test::kWaitMs);
        // And no request beyond those.
        QTest::qWait(300);
        QCOMPARE(requestsTo(kEnterPath), entryRequests);
    }

    // The box's answer may come after a teardown ran inside it (a tray quit
    // or a forced log-out while the question is open): nothing more runs.
    // The teardown is the quit's release of every facade; the quit's request
    // to leave the event loop would end this program's later waits.
    void teardownWhileTheCloseQuestionIsOpen()
    {
        enter(7);
        LUMO_WAIT_COMPARE(requestsTo(kEnterPath), 1, lumo_test::kWaitMs);
        tips->answer = true;
        tips->during = [this] { MainApapterTestAccess::releaseAll(*adapter); };
        LessonWigetHelper::DetailCourseStruct detail = lesson(8);
        adapter->slot_HomeFrame_EnterClass(detail, 101);
        QCOMPARE(tips->shown.size(), 1);
        QVERIFY(MainApapterTestAccess::tornDown(*adapter));
        QVERIFY(!slotsEntered.contains(QStringLiteral("slot_classRoom_close")));
        QTest::qWait(200);
        QCOMPARE(requestsTo(kEnterPath), 1);
    }

    // The classroom's 19 requests, each to its slot, once, however often the
    // student entered.
    void classroomWiring()
    {
        enter(7);
        enter(7);
        enter(8);
        slotBodiesOff = true;
        ClassRoomManager *c = room();
        QString text;
        QMap<QString, QString> mentions;
        const YBClassRoomHelp::ClassRoomMember member;
        const QList<QPair<std::function<void()>, QString>> rows{
            {[&] { emit c->signal_ClassRoom_RefreshMember(); }, "slot_classRoom_ReflashMember"},
            {[&] { emit c->signal_ClassRoom_ReqWheatData(); }, "slot_classRoom_ReqWheatData"},
            {[&] { emit c->signal_ClassRoom_Exit(); }, "slot_classRoom_close"},
            {[&] { emit c->signal_ClassRoom_SendText(QString(), QString(), text); }, "slot_classRoom_SendTextMsg"},
            {[&] { emit c->signal_ClassRoom_SendImage(QString(), QString(), QString()); }, "slot_classRoom_SendImage"},
            {[&] { emit c->signal_ClassRoom_SendSpecialText(QString(), QString(), mentions, text, true); },
             "slot_classRoom_SendSpecialTextMsg"},
            {[&] { emit c->signal_ClassRoom_StartChat(member); }, "slot_classRoom_StartChat"},
            {[&] { emit c->signal_ClassRoom_ViewPersonData(QString()); }, "slot_classRoom_ShowPersonalData"},
            {[&] { emit c->signal_ClassRoom_ReloginChatRoom(1); }, "slot_classRoom_ReloginChatRoom"},
            {[&] { emit c->signal_ClassRoom_SetPlayerVolume(1); }, "slot_classroom_setPlayerVolume"},
            {[&] { emit c->signal_ClassRoom_SetPlayerVStatus(true); }, "slot_classroom_setPlayerVStatus"},
            {[&] { emit c->signal_ClassRoom_SetMicVolume(1); }, "slot_classroom_setMicVolume"},
            {[&] { emit c->signal_ClassRoom_SetMicVStatus(true); }, "slot_classroom_setMicVStatus"},
            {[&] { emit c->signal_ClassRoom_RefreshTXPlayer(); }, "slot_classRoom_ClickRefish"},
            {[&] { emit c->signal_ClassRoom_SendFlower(QString()); }, "slot_classRoom_Flower"},
            {[&] { emit c->signal_ClassRoom_RaiseHand(QString()); }, "slot_classRoom_RaiseHand"},
            {[&] { emit c->signal_ClassRoom_StuDelOnWheat(QString()); }, "slot_classRoom_StudentDelOnWheat"},
            {[&] { emit c->signal_ClassRoom_OnWheatInvite(QString(), true); }, "slot_classRoom_StuOnWheatInvite"},
            {[&] { emit c->signal_ClassRoom_AddFriend(QString()); }, "slot_classRoom_TeacherAddFriend"},
        };
        QCOMPARE(rows.size(), 19);
        for (const auto &row : rows) {
            slotsEntered.clear();
            row.first();
            QCOMPARE(slotsEntered, QStringList{row.second});
        }
        slotsEntered.clear();
        emit c->signal_ClassRoom_SendMsgFiter(QString());
        QVERIFY(slotsEntered.isEmpty());
    }

    // ---- the entry answer ----------------------------------------------------------

    // The chat-room id keeps its whole width up to the IM entry.
    void chatRoomIdReachesTheImEntryWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("id");
        QTest::newRow("digits then letters") << "12abc" << qint64(12);
        QTest::newRow("no digit") << "abc" << qint64(0);
        QTest::newRow("above 2^31-1") << "3000000000" << qint64(3000000000LL);
        QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807LL);
        QTest::newRow("too large") << "9223372036854775808" << qint64(0);
    }
    void chatRoomIdReachesTheImEntryWhole()
    {
        QFETCH(QString, text);
        QFETCH(qint64, id);
        QCOMPARE(classroom_records::chatRoomIdFromText(text.toStdString()), id);
        QVERIFY(logIn());
        enter(7);
        QVERIFY(answerEntry(answer(text.toStdString()), id, entryRequest(1)));
        QCOMPARE(room()->getClassRoomId(), id);
        QCOMPARE(qint64(im().lastArgs<nim_api::RoomArgs>("nim_plugin_chatroom_request_enter_async").room_id), id);
        QCOMPARE(qint64(im().lastArgs<nim_api::ChatRoomEnterArgs>("nim_chatroom_enter").room_id), id);
    }

    // Only the student's last entry request counts, and only while its
    // classroom is open: the result of an earlier request (of a classroom
    // closed, or left for another course) changes nothing, whatever order
    // the results come in, and the last request's own failure is always
    // shown. Each answer is of a running class, so every answer applied asks
    // for the play (which, with no video here, says it failed).
    void lateEntryAnswers_data()
    {
        // After entering course 7: "close", "close and reopen" (7 again) or
        // "another course" (8).
        QTest::addColumn<QString>("then");
        // In arrival order, "answer N" or "failure N" of entry request N.
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<qint64>("openAfter");
        QTest::addColumn<qint64>("roomAfter"); // the chat room entered (0: none)
        QTest::addColumn<int>("failureShown"); // the request whose failure shows (0: none)
        QTest::newRow("closed, then the answer") << "close" << QStringList{"answer 1"} << qint64(0) << qint64(0) << 0;
        QTest::newRow("another course, then the first answer")
            << "another course" << QStringList{"answer 1", "answer 2", "answer 2"} << qint64(8) << qint64(5252) << 0;
        QTest::newRow("another course, then a failure")
            << "another course" << QStringList{"failure 1", "answer 2"} << qint64(8) << qint64(5252) << 0;
        QTest::newRow("another course, its failure before the first answer")
            << "another course" << QStringList{"failure 2", "answer 1"} << qint64(0) << qint64(0) << 2;
        QTest::newRow("closed and reopened, then both answers")
            << "close and reopen" << QStringList{"answer 1", "answer 2"} << qint64(7) << qint64(5252) << 0;
    }
    void lateEntryAnswers()
    {
        QFETCH(QString, then);
        QFETCH(QStringList, results);
        QFETCH(qint64, openAfter);
        QFETCH(qint64, roomAfter);
        QFETCH(int, failureShown);
        const auto failureText = [](int request) { return QStringLiteral("进入失败%1").arg(request); };
        const QString playFailed = QStringLiteral("获取播放方式-失败，请重新尝试进入课堂!!");
        QVERIFY(logIn());
        enter(7);
        tips->answer = true;
        if (then == QLatin1String("another course")) {
            enter(8);
        } else {
            adapter->slot_classRoom_close();
            if (then == QLatin1String("close and reopen"))
                enter(7);
        }
        const int made = then == QLatin1String("close") ? 1 : 2;
        QVERIFY(entryRequest(made, made) != 0);
        im().clearCalls();
        im().scriptRequestEnter(200, "enter-token");
        slotsEntered.clear();
        tips->shown.clear();
        for (const QString &result : results) {
            const int nth = result.back().digitValue();
            if (result.startsWith(QLatin1String("answer"))) {
                NetGateHelper::User_Live_Classroom_Data data = answer(nth == 1 ? "4242" : "5252");
                data.publishType = NetGateHelper::PublishType(1);
                giveAnswer(data, entryRequest(nth, made));
            } else {
                giveFailure(entryRequest(nth, made), failureText(nth).toStdString());
            }
        }
        QVERIFY(imIdle());
        QCOMPARE(room()->getClassRoomClassId(), openAfter);
        QCOMPARE(room()->getClassRoomId(), roomAfter);
        const int applied = roomAfter != 0 ? 1 : 0;
        QCOMPARE(slotsEntered.count(QStringLiteral("slot_http_GetPublishTypeFromServerSucc")), applied);
        int playFailures = 0;
        for (const auto &tip : tips->shown)
            playFailures += tip.message == playFailed ? 1 : 0;
        QCOMPARE(playFailures, applied);
        for (int request = 1; request <= made; ++request)
            QCOMPARE(onScreen(failureText(request)), request == failureShown);
        QCOMPARE(im().callCount("nim_plugin_chatroom_request_enter_async"), applied);
        if (!applied)
            return;
        QCOMPARE(qint64(im().lastArgs<nim_api::RoomArgs>("nim_plugin_chatroom_request_enter_async").room_id),
                 roomAfter);
        LUMO_WAIT_VERIFY(im().callCount("nim_chatroom_enter") > 0, lumo_test::kWaitMs, QString());
        im().enterStep(entered(roomAfter));
        QVERIFY(imIdle());
    }

    void expiredAccess_data()
    {
        QTest::addColumn<int>("permission");
        QTest::newRow("-1") << -1;
        QTest::newRow("9") << 9;
    }
    void expiredAccess()
    {
        QFETCH(int, permission);
        enter(7);
        giveAnswer(answer("4242", permission), entryRequest(1));
        QCOMPARE(room()->getClassRoomClassId(), qint64(0));
        QTest::qWait(200);
        QCOMPARE(requestsTo(kFilterPath), 0);
        QCOMPARE(im().callCount("nim_plugin_chatroom_request_enter_async"), 0);
    }

    // Spectators get both mute flags off and both volumes at 100, written to
    // the settings file; members keep theirs.
    void spectatorSettings_data()
    {
        QTest::addColumn<int>("permission");
        QTest::addColumn<bool>("reset");
        QTest::newRow("spectator") << 7 << true;
        QTest::newRow("member") << 0 << false;
    }
    void spectatorSettings()
    {
        QFETCH(int, permission);
        QFETCH(bool, reset);
        SystemInformation *settings = SystemInformation::getInstance();
        settings->SpeackMute = true;
        settings->MicMute = true;
        settings->SpeakerVolume = 30;
        settings->MicVolume = 40;
        enter(7);
        giveAnswer(answer("4242", permission), entryRequest(1));
        QSettings file(shell->folder.filePath(QStringLiteral("systemSetting.ini")), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("systemSetting"));
        if (reset) {
            QCOMPARE(file.value(QStringLiteral("SpeackMute")).toBool(), false);
            QCOMPARE(file.value(QStringLiteral("MicMute")).toBool(), false);
            QCOMPARE(file.value(QStringLiteral("SpeakerVolume")).toInt(), 100);
            QCOMPARE(file.value(QStringLiteral("MicVolume")).toInt(), 100);
        } else {
            QCOMPARE(settings->SpeakerVolume, 30);
            QVERIFY(!file.contains(QStringLiteral("SpeakerVolume")));
        }
        LUMO_WAIT_COMPARE(requestsTo(kFilterPath), 1, lumo_test::kWaitMs);
        const auto filter = shell->api.requests().constLast();
        QCOMPARE(queryValue(filter, "courseId"), QStringLiteral("7"));
        QCOMPARE(queryValue(filter, "classId"), QStringLiteral("30"));
    }

    void managersAndSupervisors()
    {
        enter(7);
        NetGateHelper::User_Live_Classroom_Data data = answer();
        data.managers = {{5703, 5703}, {5704, 5704}, {5702, 5702}, {3000, 3000}, {4000, 4000}};
        data.teachQualityInfo = {{"q", "42"}};
        giveAnswer(data, entryRequest(1));
        for (const char *manager : {"5703", "5704", "5702", "3000", "42"})
            QVERIFY2(room()->getIsManager(QString::fromLatin1(manager)), manager);
        QVERIFY(!room()->getIsManager(QStringLiteral("4000")));
        QCOMPARE(classroom_records::privilegedAccounts(data),
                 (std::list<std::string>{kTeacher, "5703", "5704", "5702", "3000"}));
    }

    // A running class starts the play; one not started shows its lesson page.
    void startedOrNot_data()
    {
        QTest::addColumn<qint64>("publishUser");
        QTest::addColumn<int>("publishType");
        QTest::addColumn<bool>("plays");
        QTest::newRow("publisher known") << qint64(5000000000LL) << 0 << true;
        QTest::newRow("publish type known") << qint64(0) << 1 << true;
        QTest::newRow("not started") << qint64(0) << 0 << false;
    }
    void startedOrNot()
    {
        QFETCH(qint64, publishUser);
        QFETCH(int, publishType);
        QFETCH(bool, plays);
        enter(7);
        NetGateHelper::User_Live_Classroom_Data data = answer();
        data.publishUser = publishUser;
        data.publishType = NetGateHelper::PublishType(publishType);
        data.chapterTime = 1;
        const quint64 request = entryRequest(1);
        slotsEntered.clear();
        giveAnswer(data, request);
        QCOMPARE(slotsEntered.contains(QStringLiteral("slot_http_GetPublishTypeFromServerSucc")), plays);
    }

    // The answer names the teacher: the teacher's control events count, the
    // same event from a classmate is dropped; the next class names its own.
    void privilegedAccountsFromTheAnswer()
    {
        QVERIFY(logIn());
        enter(7);
        QVERIFY(answerEntry(answer("4242"), 4242, entryRequest(1)));
        QSignalSpy over(bridge(), &MsgBridge::signal_ChatRoomClassOver);
        const std::string classOver = R"({"msgType":"classOver","courseId":7})";
        im().receiveRoomMessage(4242, customMessage(4242, "2002", classOver));
        QVERIFY(imIdle());
        QCOMPARE(over.size(), 0);
        im().receiveRoomMessage(4242, customMessage(4242, kTeacher, classOver));
        QVERIFY(imIdle());
        QCOMPARE(over.size(), 1);

        // Leave, then the same room again without a named teacher.
        room()->setLinkWheat(false);
        adapter->slot_classRoom_close();
        QVERIFY(imIdle());
        QCOMPARE(im().callCount("nim_chatroom_exit"), 1);
        nim_api::ExitResult left;
        left.room_id = 4242;
        left.error_code = 200;
        im().exitRoom(left);
        QVERIFY(imIdle());
        im().clearCalls();
        enter(7);
        NetGateHelper::User_Live_Classroom_Data unnamed = answer("4242");
        unnamed.teacherInfo.teacherIMAccount.clear();
        QVERIFY(answerEntry(unnamed, 4242, entryRequest(2)));
        im().receiveRoomMessage(4242, customMessage(4242, kTeacher, classOver));
        QVERIFY(imIdle());
        QCOMPARE(over.size(), 1);
    }

    // ---- the chat room -------------------------------------------------------------

    // Not logged in: one login with the own account and IM password, and no
    // entry until the student reconnects.
    void enterWhileNotLoggedIn()
    {
        QVERIFY(!MainApapterTestAccess::enterChatRoom(*adapter, 4242, true));
        QVERIFY(imIdle());
        const auto login = im().lastArgs<nim_api::ClientLoginArgs>("nim_client_login");
        QCOMPARE(login.account, std::string("1001"));
        QCOMPARE(login.password, std::string("im-pw"));
        QCOMPARE(im().callCount("nim_plugin_chatroom_request_enter_async"), 0);
    }

    // Entered before the IM login has finished: the classroom says that the
    // chat room is connecting, and the room is entered when the login
    // completes; a login that fails for good shows the drop-out page with
    // its reconnect button. A room whose classroom was closed, or left for
    // another one, before the login completed is not entered.
    void entryBeforeTheImLogin_data()
    {
        QTest::addColumn<int>("loginCode");
        QTest::addColumn<QString>("shown");
        // Before the login completes: nothing, "close", or "another" course
        // entered (8, whose answer has not come yet).
        QTest::addColumn<QString>("before");
        QTest::newRow("login completes") << 200 << "聊天室连接成功" << QString();
        QTest::newRow("network") << 408 << "网络情况不佳，请检查您的网络情况~" << QString();
        QTest::newRow("fails after its retries") << 500 << "很抱歉您已掉出聊天室，请尝试重连呦~" << QString();
        QTest::newRow("closed before the login completes") << 200 << QString() << "close";
        QTest::newRow("another classroom opened before the login completes") << 200 << QString() << "another";
    }
    void entryBeforeTheImLogin()
    {
        QFETCH(int, loginCode);
        QFETCH(QString, shown);
        QFETCH(QString, before);
        enter(7);
        im().clearCalls();
        giveAnswer(answer("4242"), entryRequest(1));
        QVERIFY(onScreen(QStringLiteral("聊天室正在连接中...")));
        QVERIFY(imIdle());
        QCOMPARE(im().callCount("nim_client_login"), 1);
        QCOMPARE(im().callCount("nim_plugin_chatroom_request_enter_async"), 0);
        const auto code = nim::NIMResCode(loginCode);
        if (!before.isEmpty()) {
            tips->answer = true;
            if (before == QLatin1String("close"))
                adapter->slot_classRoom_close();
            else
                enter(8);
            const qint64 openAfter = room()->getClassRoomClassId();
            QCOMPARE(openAfter, before == QLatin1String("close") ? qint64(0) : qint64(8));
            im().scriptRequestEnter(200, "enter-token");
            slotsEntered.clear();
            QVERIFY(im().answerLogin(code));
            LUMO_WAIT_VERIFY(slotsEntered.contains(QStringLiteral("slot_IM_LoginCallback")), lumo_test::kWaitMs,
                             QString());
            QVERIFY(imIdle());
            QCOMPARE(im().callCount("nim_plugin_chatroom_request_enter_async"), 0);
            QCOMPARE(room()->getClassRoomClassId(), openAfter);
            return;
        }
        if (loginCode == 200) {
            im().scriptRequestEnter(200, "enter-token");
            QVERIFY(im().answerLogin(code));
            QVERIFY(QTest::qWaitFor([] { return im().callCount("nim_chatroom_enter") > 0; }, lumo_test::kWaitMs));
            QCOMPARE(qint64(im().lastArgs<nim_api::RoomArgs>("nim_plugin_chatroom_request_enter_async").room_id),
                     qint64(4242));
            im().enterStep(entered(4242));
            QVERIFY(imIdle());
        } else {
            im().scriptLogin(code); // the logins sent again fail the same way
            QVERIFY(im().answerLogin(code));
            QVERIFY2(QTest::qWaitFor([&shown] { return onScreen(shown); }, lumo_test::kWaitMs), qPrintable(shown));
            QVERIFY(imIdle());
            QCOMPARE(im().callCount("nim_plugin_chatroom_request_enter_async"), 0);
        }
        QVERIFY2(onScreen(shown), qPrintable(shown));
        QCOMPARE(room()->getClassRoomClassId(), qint64(7));
    }

    // Already in the room (13009): "connected" even when no status was asked
    // for; the classroom then asks for its on-mic list again.
    void enterTheRoomAlreadyIn()
    {
        QVERIFY(logIn());
        enter(7);
        QVERIFY(answerEntry(answer("4242"), 4242, entryRequest(1)));
        slotsEntered.clear();
        QVERIFY(MainApapterTestAccess::enterChatRoom(*adapter, 4242, false));
        QVERIFY(slotsEntered.contains(QStringLiteral("slot_classRoom_ReqWheatData")));
        QVERIFY(onScreen(QStringLiteral("聊天室连接成功")));
    }

    void progressCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("membersAsked");
        QTest::newRow("200") << 200 << "聊天室正在连接中..." << false;
        QTest::newRow("10") << 10 << "聊天室连接成功" << true;
        QTest::newRow("404") << 404 << "聊天室不存在,请退出教室重新进入!!！" << false;
        QTest::newRow("408") << 408 << "进入聊天室超时，请立即重连!!！" << false;
        QTest::newRow("415") << 415 << "网络连接出错，请立即重连!!！" << false;
        QTest::newRow("13001") << 13001 << "网络连接出错，请立即重连!!！" << false;
        QTest::newRow("13002") << 13002 << "聊天室出现异常，请立即重连!!！" << false;
        QTest::newRow("13009") << 13009 << "" << false;
    }
    void progressCodes()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        QFETCH(bool, membersAsked);
        QVERIFY(logIn());
        enter(7);
        QVERIFY(answerEntry(answer("4242"), 4242, entryRequest(1)));
        im().clearCalls();
        slotsEntered.clear();
        emit bridge()->signal_ChatRoomBackCodeInfo(code, "text");
        QCOMPARE(slotsEntered.contains(QStringLiteral("slot_classRoom_ReqWheatData")), membersAsked);
        if (!shown.isEmpty())
            QVERIFY2(onScreen(shown), qPrintable(shown));
        QVERIFY(imIdle());
        QCOMPARE(im().callCount("nim_chatroom_get_members_online_async"), membersAsked ? 2 : 0);
        QCOMPARE(MainApapterTestAccess::imEnterSuccess(*adapter), membersAsked);
        QVERIFY(tips->shown.isEmpty());
        QCOMPARE(room()->getClassRoomClassId(), qint64(7));

        // The member refresh asks only while connected.
        im().clearCalls();
        emit room()->signal_ClassRoom_RefreshMember();
        QVERIFY(imIdle());
        QCOMPARE(im().callCount("nim_chatroom_get_members_online_async"), membersAsked ? 2 : 0);
        if (!membersAsked)
            QVERIFY(onScreen(QStringLiteral("很抱歉您已掉出聊天室，请尝试重连呦~")));
    }

    // The code's text comes from the bridge in GBK; the log is read as UTF-8,
    // so its line shows the text itself, not the GBK bytes.
    void backCodeTextLoggedReadable()
    {
        QVERIFY(logIn());
        enter(7);
        QVERIFY(answerEntry(answer("4242"), 4242, entryRequest(1)));
        const QString text = QStringLiteral("网络连接出错，请立即重连!!！");
        const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(text);
        lumo_test::LogCapture log;
        emit bridge()->signal_ChatRoomBackCodeInfo(13001, gbk.toStdString());
        const QString line = log.find(QStringLiteral("slot_IM_ChatRoomBackCodeInfo error_code=13001"));
        QVERIFY2(line.contains(QStringLiteral("error=") + text), qPrintable(line));
        QVERIFY(!line.contains(QChar::ReplacementCharacter));
    }

    // Banned (13003): the classroom closes, then the student is told; at once
    // from the progress, a second later from the request-enter refusal.
    void banned()
    {
        MainApapterTestAccess::setBannedNoticeDelay(*adapter, 50);
        for (const bool fromProgress : {true, false}) {
            enter(7);
            tips->shown.clear();
            if (fromProgress)
                emit bridge()->signal_ChatRoomBackCodeInfo(13003, "banned");
            else
                emit bridge()->signal_EnterChatRoomErrCode(13003);
            LUMO_WAIT_COMPARE(tips->shown.size(), 1, lumo_test::kWaitMs);
            QCOMPARE(tips->shown[0].message, QStringLiteral("您被禁止进入聊天室，请联系管理员!!！"));
            QCOMPARE(tips->shown[0].page, 1);
            QCOMPARE(room()->getClassRoomClassId(), qint64(0));
        }
        tips->shown.clear();
        emit bridge()->signal_EnterChatRoomErrCode(13002);
        QTest::qWait(150);
        QVERIFY(tips->shown.isEmpty());
    }

    // ---- sending ---------------------------------------------------------------------

    // Which IM send carries a typed text, by the filter settings and the
    // class kind; the text shows in the own chat at once.
    void textWireForm_data()
    {
        QTest::addColumn<bool>("global");
        QTest::addColumn<bool>("vip");
        QTest::addColumn<bool>("whitelist");
        QTest::addColumn<bool>("openClass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ex");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("interval");
        const QString plain = QStringLiteral("plain");
        QTest::newRow("filter off") << false << false << false << true << "你好"
                                    << "" << plain << 0;
        QTest::newRow("filter off, +1") << false << false << false << true << "1"
                                        << "1" << plain << 0;
        QTest::newRow("paid class, vip off") << true << false << false << false << "长长长长长长"
                                             << ""
                                             << "normalText" << 0;
        QTest::newRow("whitelist") << true << true << true << true << "长长长长长长"
                                   << ""
                                   << "normalText" << 0;
        QTest::newRow("open, 5 chars") << true << false << false << true << "一二三四五"
                                       << ""
                                       << "normalText" << 10;
        QTest::newRow("open, 6 chars") << true << false << false << true << "一二三四五六"
                                       << "" << plain << 10;
        QTest::newRow("open, +1") << true << false << false << true << "1"
                                  << "1"
                                  << "followOne" << 10;
    }
    void textWireForm()
    {
        QFETCH(bool, global);
        QFETCH(bool, vip);
        QFETCH(bool, whitelist);
        QFETCH(bool, openClass);
        QFETCH(QString, text);
        QFETCH(QString, ex);
        QFETCH(QString, sent);
        QFETCH(int, interval);
        NetGateHelper::RspMsgFilterConfig filter;
        filter.openGlobalFilter = global;
        filter.openVipFilter = vip;
        filter.isWhitelist = whitelist;
        QCOMPARE(classroom_records::sendInterval(filter, openClass), interval);
        const auto form = classroom_records::wireForm(filter, openClass, text);
        QCOMPARE(form == classroom_records::WireForm::Plain, sent == QLatin1String("plain"));

        // Through the adapter: the filter answer, then a typed text.
        LessonWigetHelper::DetailCourseStruct detail = lesson(7);
        detail.course.isPublic = openClass;
        enter(detail);
        QVERIFY(logIn());
        QVERIFY(answerEntry(answer("4242"), 4242, entryRequest(1)));
        adapter->slot_http_ReqMsgFilterConfig(filter);
        im().clearCalls();
        QString extension = ex;
        emit room()->signal_ClassRoom_SendText(QString(), text, extension);
        QVERIFY(imIdle());
        QVERIFY(onScreen(text));
        const QStringList messages = sentMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(kindOf(messages[0]), sent);
        QCOMPARE(extension, ex); // not written back
    }

    // A failed settings answer changes nothing; a picture after leaving only
    // logs; a mention takes a fresh id back to the classroom.
    void otherRequests()
    {
        NetGateHelper::RspMsgFilterConfig refused;
        refused.code = 1;
        refused.openGlobalFilter = true;
        refused.isWhitelist = false;
        adapter->slot_http_ReqMsgFilterConfig(refused);
        QVERIFY(logIn());
        enter(7);
        QVERIFY(answerEntry(answer("4242"), 4242, entryRequest(1)));
        im().clearCalls();
        QString ex;
        emit room()->signal_ClassRoom_SendText(QString(), QStringLiteral("hi"), ex);
        QVERIFY(imIdle());
        QCOMPARE(sentMessages().size(), 1);
        QCOMPARE(kindOf(sentMessages()[0]), QStringLiteral("plain"));

        QMap<QString, QString> mentions{{QStringLiteral("2002"), QStringLiteral("小红")}};
        QString uuid;
        emit room()->signal_ClassRoom_SendSpecialText(QString(), QStringLiteral("@小红 你好"), mentions, uuid, true);
        QVERIFY(!uuid.isEmpty());
        QVERIFY(onScreen(QStringLiteral("你好")));

        emit room()->signal_ClassRoom_AddFriend(QStringLiteral("2002"));
        QVERIFY(imIdle());
        QCOMPARE(im().lastArgs<nim_api::FriendRequestArgs>("nim_friend_request").accid, std::string("2002"));

        adapter->slot_classRoom_FeedBack(QStringLiteral("标题"), QStringLiteral("内容"));
        LUMO_WAIT_COMPARE(requestsTo("/api/system/suggest"), 1, lumo_test::kWaitMs);

        slotsEntered.clear();
        emit room()->signal_ClassRoom_ReloginChatRoom(4242);
        QVERIFY(slotsEntered.contains(QStringLiteral("slot_classRoom_ReqWheatData")));
    }

    // ---- leaving ---------------------------------------------------------------------

    // With a publish running, leaving stops the publish and leaves the play
    // to the publish-stopped status; without one the play stops at once.
    void leaving_data()
    {
        QTest::addColumn<bool>("publishing");
        QTest::newRow("publishing") << true;
        QTest::newRow("only playing") << false;
    }
    void leaving()
    {
        QFETCH(bool, publishing);
        QMap<QString, QString> config =
            lumo_test::webApiConfig(shell->api, shell->plain, FixtureServer::caCertificatePath());
        config.insert(QStringLiteral("video/appId"), QStringLiteral("1400000001"));
        config.insert(QStringLiteral("video/accountType"), QStringLiteral("12345"));
        shell->folder.writeConfig(config);
        auto backend = std::make_unique<ilive::TestBackend>();
        backend->setQualityInterval(0);
        ilive::TestBackend *video = backend.get();
        ilive::replaceBackend(std::move(backend));
        auto *stream = new StreamResident; // the adapter's from here on
        MainApapterTestAccess::setStream(*adapter, stream);
        QVERIFY(stream->initTx());
        QSignalSpy login(stream, &StreamResident::signal_StreamResident_LoginStatus);
        stream->loginTx(quint64(kOwnUid), "signature");
        QVERIFY(login.wait(lumo_test::kWaitMs));
        QSignalSpy played(stream, &StreamResident::signal_StreamResident_StartPlayStatus);
        PlayParam play;
        play.classId = 30;
        QVERIFY(stream->startPlay(play));
        QVERIFY(played.wait(lumo_test::kWaitMs));
        if (publishing) {
            QSignalSpy published(stream, &StreamResident::signal_StreamResident_StartPublishStatus);
            PublishParam publish;
            publish.classId = 30;
            QVERIFY(stream->startPublish(5, publish));
            QVERIFY(published.wait(lumo_test::kWaitMs));
        }
        QVERIFY(logIn());
        enter(7);
        QVERIFY(answerEntry(answer("4242"), 4242, entryRequest(1)));
        room()->setLinkWheat(true);
        video->clearRequests();

        emit room()->signal_ClassRoom_Exit();
        QVERIFY(imIdle());
        QCOMPARE(MainApapterTestAccess::stopPlayAfterPublish(*adapter), publishing);
        QCOMPARE(room()->getClassRoomClassId(), qint64(0));
        QCOMPARE(im().callCount("nim_chatroom_exit"), 1);
        LUMO_WAIT_COMPARE(requestsTo("/api/interaction/out-channel"), 1, lumo_test::kWaitMs);
        video->waitUntilIdle();
        // Without a publish the play stops; with one it goes on (the video
        // backend is idle: a stop it had been asked for would be done).
        if (publishing)
            QTest::qWait(100);
        LUMO_WAIT_COMPARE(stream->GetPlayStatus(), publishing, lumo_test::kWaitMs);

        // The teardown takes the stream; the backend goes after it.
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ilive::replaceBackend(nullptr);
    }

    // The forced road: stop the publish, reset, leave the chat room, never
    // stop the play.
    void wantCloseNeverStopsThePlay()
    {
        QVERIFY(logIn());
        enter(7);
        QVERIFY(answerEntry(answer("4242"), 4242, entryRequest(1)));
        adapter->slot_classRoom_wantClose();
        QVERIFY(imIdle());
        QCOMPARE(im().callCount("nim_chatroom_exit"), 1);
        QCOMPARE(room()->getClassRoomClassId(), qint64(0));
    }
};

QTEST_MAIN(ClassroomEntryTest)
#include "tst_classroom_entry.moc"
