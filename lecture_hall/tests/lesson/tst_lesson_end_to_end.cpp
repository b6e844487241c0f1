// A whole lesson, end to end, on the IM and video test backends: the student
// enters the classroom and its video, hears from the teacher and classmates,
// writes and sends a picture, raises the hand, goes on the microphone when the
// teacher (and only the teacher) agrees, is muted with the room, sees the class
// end, and leaves.

#include "lesson_wiring.h"

#include "class_room_data.h"
#include "classroom_probe.h"
#include "member_list_item_model.h"

#include <lecture_hall/class_room_manager.h>
#include <msg_bridge/msg_bridge.h>
#include <stream_resi/stream_resident.h>

#include <ilive/test_backend.h>
#include <nim/nim_json.h>
#include <nim/nim_sdk.h>
#include <nim/test_backend.h>

#include <test_support/fixture_server.h>
#include <test_support/modal_answerer.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <widget_kit/my_text_edit.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Beyond 32 bits: the chat room must get the whole id, the live video (whose
// rooms are 32-bit numbers) its low 32 bits.
constexpr qint64 kRoom = (qint64(1) << 32) + 4242;
// A string because it is pasted into the expected request line. kRoom is 4294967296 + 4242 =
// 4294971538, and its low 32 bits are 4242.
const std::string kLiveRoom = "4242";
// Has to be decimal digits: the video login turns it into a number, and the JSON events below name
// the same "1001" as accid.
const QString kStudent = QStringLiteral("1001");
const QString kClassmate = QStringLiteral("1002");
// Must agree with publishUser 9001 in the classStart event and with the teacher id given to
// enterClass, since the lesson tells the teacher from classmates by the sender's id.
const std::string kTeacher = "9001";

nim_backend::TestBackend &im()
{
    return nim_backend::TestBackend::instance();
}

// Builds a message as the room would deliver it. The counter keeps messages distinct and in time
// order: the first gets time 1700000000000 and id "msg-1", the second 1700000000001 and "msg-2".
// The content, text or JSON, goes in attach; ext carries extras such as mentions.
nim_chatroom::ChatRoomMessage roomMessage(nim_chatroom::NIMChatRoomMsgType type, const std::string &from,
                                          const std::string &nick, const std::string &attach,
                                          const std::string &ext = std::string())
{
    static int sequence = 0;
    nim_chatroom::ChatRoomMessage message;
    message.room_id_ = kRoom;
    message.from_id_ = from;
    message.from_nick_ = nick;
    message.timetag_ = 1700000000000 + sequence;
    message.msg_type_ = type;
    message.msg_attach_ = attach;
    message.client_msg_id_ = "msg-" + std::to_string(++sequence);
    message.msg_setting_.ext_ = ext;
    return message;
}

// The type defaults to 0 for the student and the classmate; only the teacher is listed with the
// creator type.
nim_chatroom::ChatRoomMemberInfo roomMember(const std::string &accid, const std::string &nick, int type = 0)
{
    nim_chatroom::ChatRoomMemberInfo member;
    member.room_id_ = kRoom;
    member.account_id_ = accid;
    member.nick_ = nick;
    member.type_ = type;
    member.state_ = 1;
    return member;
}

// Encodes a 48 x 32 picture in memory. The picture message in the lesson announces the same width
// and height, so change both together.
QByteArray pngBytes(const QColor &colour)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// One fixture serves one long test: initTestCase builds the backends, the logins and the wiring,
// aWholeLesson walks through the lesson in order, and cleanupTestCase takes everything down. Each
// stage of the lesson relies on the state the stage before it left, so stages cannot be reordered
// or run alone.
class TestLessonEndToEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<lumo_test::TempProgramFolder> folder;
    std::unique_ptr<lumo_test::FixtureServer> pictures;
    // Borrowed: ownership goes to ilive::replaceBackend in initTestCase, so use it only until
    // cleanupTestCase replaces the backend.
    ilive::TestBackend *video = nullptr;
    std::unique_ptr<StreamResident> resident;
    std::unique_ptr<MsgBridge> bridge;
    std::unique_ptr<LessonWiring> wiring;

    ClassRoomManager *classroom() const { return ClassRoomManager::GetInstance(); }
    // A borrowed pointer, fetched anew on each call; the manager is what keeps the window alive.
    ClassRoomUI *window() const { return classroom()->getClassRoomUIPtr().get(); }

    ClassroomProbe probe() const { return ClassroomProbe(window()); }
    template<class T>
    T *part(const char *name) const
    {
        return probe().part<T>(name);
    }
    QStringList chatLines() const { return probe().chatLines(); }
    // Matches a whole row, nickname and full-width colon included, so "老师好" alone would not match
    // "小明：老师好".
    bool chatShows(const QString &line) const { return chatLines().contains(line); }
    // For rows whose full text is not known in advance, such as one holding a picture.
    bool chatHasRowContaining(const QString &text) const
    {
        for (const QString &line : chatLines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

    // Lets both backends and the GUI thread run until nothing more moves.
    void settle()
    {
        // Several rounds, because an answer handled on the GUI thread may start a new request in
        // either backend. The IM backend is polled with a zero wait inside qWaitFor so that GUI
        // events keep running meanwhile. A timeout is ignored here; it shows up in the check that
        // follows.
        for (int round = 0; round < 4; ++round) {
            (void)QTest::qWaitFor([] { return im().waitUntilIdle(0); }, lumo_test::kWaitMs);
            video->waitUntilIdle();
            // The second pass gives events posted by handlers in the first pass their turn.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    }

    // Delivers the message and returns once its effects have settled, so callers can check the
    // window at once. A failing QVERIFY leaves only this helper: the test is marked failed, but
    // the calling function runs on.
    void receive(const nim_chatroom::ChatRoomMessage &message)
    {
        QVERIFY(im().receiveRoomMessage(kRoom, message));
        settle();
    }
    // The JSON travels as the attachment of a custom message sent by kTeacher. Events that must
    // come from someone else are built with roomMessage directly.
    void teacherEvent(const char *json)
    {
        receive(roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, kTeacher, "王老师", json));
    }

    // The chat-room messages the student sent, in order.
    std::vector<nim_chatroom::ChatRoomMessage> sentMessages() const
    {
        // Rebuilt on each call from all the calls recorded so far, so the count grows over the
        // lesson: 1 after the text, 2 after the picture.
        std::vector<nim_chatroom::ChatRoomMessage> sent;
        for (const nim_backend::TestBackend::RecordedCall &call : im().calls()) {
            if (call.function != "nim_chatroom_send_msg")
                continue;
            nim_chatroom::ChatRoomMessage message;
            // The cast must name the exact type recorded for this function; any_cast throws on
            // another one.
            nim_json::chatRoomMessageFromJson(std::any_cast<nim_api::ChatRoomSendArgs>(call.args).msg_json, message);
            sent.push_back(message);
        }
        return sent;
    }

    // Counts over the whole lesson, not since the last call. rfind with position 0 matches only at
    // the start of a line, so a prefix found further in does not count.
    int videoRequests(const std::string &prefix) const
    {
        int count = 0;
        for (const std::string &line : video->requests())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        const QString buildFolder = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        QVERIFY(!buildFolder.isEmpty());
        // The server speaks HTTPS, which is why the configuration below names the test CA: the
        // window's picture download has to accept its certificate.
        pictures = std::make_unique<lumo_test::FixtureServer>(lumo_test::FixtureServer::Scheme::Https);
        QVERIFY(pictures->isListening());

        // The client's program folder: its configuration, its skin, and the
        // IM libraries it loads by name.
        folder = std::make_unique<lumo_test::TempProgramFolder>();
        folder->writeConfig({{QStringLiteral("im/backend"), QStringLiteral("test")},
                             {QStringLiteral("video/backend"), QStringLiteral("test")},
                             {QStringLiteral("video/appId"), QStringLiteral("1400000001")},
                             {QStringLiteral("video/accountType"), QStringLiteral("12345")},
                             {QStringLiteral("tls/caBundle"), lumo_test::FixtureServer::testDataPath("test-ca.pem")}});
        QVERIFY(QFile::link(buildFolder + QStringLiteral("/resources"), folder->filePath(QStringLiteral("resources"))));
        nim::SdkLibrary::setProgramFolderForTesting(buildFolder.toStdString());

        // Video: the test backend with small, quick pictures.
        auto backend = std::make_unique<ilive::TestBackend>();
        // Taken before the move below, which leaves the unique_ptr empty.
        video = backend.get();
        video->setQualityInterval(0);
        video->setRemoteVideo({64, 36, 10, 1, 0});
        // Comes before the StreamResident is created and initialised, so that its video work goes
        // to the test backend.
        ilive::replaceBackend(std::move(backend));
        resident = std::make_unique<StreamResident>();
        QVERIFY(resident->initTx());
        // The spy has to exist before the login starts. wait() counts only a signal that arrives
        // while it runs, so the login result must come through the event loop, not from inside
        // loginTx.
        QSignalSpy videoLogin(resident.get(), &StreamResident::signal_StreamResident_LoginStatus);
        resident->loginTx(kStudent.toULongLong(), "video-signature");
        QVERIFY(videoLogin.wait(lumo_test::kWaitMs));
        // The signal's second argument tells whether the login succeeded; its arrival alone does
        // not.
        QCOMPARE(videoLogin.first().at(1).toBool(), true);

        // IM: logged in as the student.
        im().reset();
        bridge = std::make_unique<MsgBridge>();
        QVERIFY(bridge->Init());
        // The answer is scripted before the login is asked for. The 200 returned by the call below
        // is only its immediate result; the outcome comes later through signal_LoginCallback.
        im().scriptLogin(nim::kNIMResSuccess);
        bool loggedIn = false;
        connect(bridge.get(), &MsgBridge::signal_LoginCallback, this,
                [&loggedIn](nim::NIMResCode code) { loggedIn = code == nim::kNIMResSuccess; });
        QCOMPARE(bridge->Login_DoLogin(kStudent.toStdString(), "pw"), 200);
        QVERIFY(QTest::qWaitFor([&loggedIn] { return loggedIn; }, lumo_test::kWaitMs));
        im().clearLoginScript();

        // Built last because it works on both the bridge and the resident. The nickname here is
        // the one expected before the student's own rows, as in "小林：明白了".
        wiring =
            std::make_unique<LessonWiring>(*bridge, *resident, LessonWiring::Student{kStudent, QStringLiteral("小林")});
    }

    void cleanupTestCase()
    {
        // The reverse of the setup: the wiring goes before the bridge and the resident it was
        // given, and the resident before the video backend is replaced. The video pointer must not
        // be used after that.
        wiring.reset();
        ClassRoomManager::Destory();
        bridge.reset();
        resident.reset();
        ilive::replaceBackend(nullptr);
        folder.reset();
    }

    void aWholeLesson()
    {
        // ---- entering: the window for the class, the chat room, the members.
        YBClassRoomHelp::MyClassInfo lesson;
        // The same 501 stands as courseId in the classStart and classOver events below.
        lesson.classId = 501;
        lesson.title = QStringLiteral("高等数学");
        // Shown in the window title behind the class name: "高等数学" and "3" give "高等数学[3期]".
        lesson.period = QStringLiteral("3");
        lesson.scheduleId = 7;
        lesson.mainTeacher = QStringLiteral("王老师");
        lesson.currentChapter = QStringLiteral("第三章 极限");
        lesson.chatRoomId = kRoom;
        // Entering asks for this token, so the answer has to be ready before enterClass.
        im().scriptRequestEnter(200, "enter-token");
        wiring->enterClass(lesson, QString::fromStdString(kTeacher));
        QVERIFY(window()->isVisible());
        QCOMPARE(probe().title(), QStringLiteral("高等数学[3期]"));
        // Page 0 is the hint card and page 1 the player, as the checks after the first frames and
        // after the class show.
        QCOMPARE(probe().lessonPage(), 0);
        QCOMPARE(probe().cardText(), QStringLiteral("老师不在教室"));

        QVERIFY(QTest::qWaitFor([] { return im().callCount("nim_chatroom_enter") > 0; }, lumo_test::kWaitMs));
        // Compared as the whole 4294971538; an id cut to 32 bits would arrive as 4242 and fail
        // here.
        QCOMPARE(im().lastArgs<nim_api::RoomArgs>("nim_plugin_chatroom_request_enter_async").room_id, kRoom);
        QCOMPARE(im().lastArgs<nim_api::ChatRoomEnterArgs>("nim_chatroom_enter").room_id, kRoom);
        // The test plays the chat service: it reports the final entering step with code 200, which
        // makes the client ask for the online members.
        nim_api::EnterResult entered;
        entered.room_id = kRoom;
        entered.step = nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver;
        entered.error_code = 200;
        entered.info.id_ = kRoom;
        entered.info.creator_id_ = "creator0";
        entered.info.ext_ = "{}";
        entered.my_info = roomMember(kStudent.toStdString(), "小林");
        QVERIFY(im().enterStep(entered));
        // The request must have been made before the test can answer it.
        QVERIFY(QTest::qWaitFor([] { return im().callCount("nim_chatroom_get_members_online_async") > 0; },
                                lumo_test::kWaitMs));
        nim_api::MembersResult members;
        members.room_id = kRoom;
        members.error_code = 200;
        members.members = {roomMember(kTeacher, "王老师", nim_chatroom::kNIMChatRoomMemberTypeCreator),
                           roomMember(kClassmate.toStdString(), "小明"), roomMember(kStudent.toStdString(), "小林")};
        QVERIFY(im().answer("nim_chatroom_get_members_online_async", members));
        settle();
        QCOMPARE(classroom()->getClassRoomDataPtr()->memberModel()->rowCount(), 3);

        // ---- the teacher starts the class: the video plays in the window.
        teacherEvent(R"({"msgType":"classStart","publishType":1,"publishUser":9001,"courseId":501,)"
                     R"("nickName":"王老师","headIcon":""})");
        QVERIFY(chatShows(QStringLiteral("老师开始上课")));
        // Joining takes several trips between the GUI and the backend, so each try settles again
        // before looking.
        QVERIFY(QTest::qWaitFor(
            [this] {
                settle();
                return video->inRoom();
            },
            lumo_test::kWaitMs));
        // The space after the room number ends the match there: "joinRoom 2 42420 " would not
        // count. Exactly one join is expected.
        QCOMPARE(videoRequests("joinRoom 2 " + kLiveRoom + " "), 1);
        // Being in the video room is not enough: the window stays on loading until the stream's
        // report below.
        QVERIFY(probe().loading());
        // The teacher's stream reports its first frames: the player shows.
        ilive::QualityReport report;
        report.streams.push_back({0, 150, 800});
        video->deliverQuality(report);
        QVERIFY(QTest::qWaitFor(
            [this] {
                settle();
                return probe().lessonPage() == 1;
            },
            lumo_test::kWaitMs));

        // ---- teacher and classmates talk; a classmate mentions the student
        // and sends a picture (downloaded by the window before its row shows).
        receive(roomMessage(nim_chatroom::kNIMChatRoomMsgTypeText, kTeacher, "王老师", "同学们好"));
        receive(roomMessage(nim_chatroom::kNIMChatRoomMsgTypeText, kClassmate.toStdString(), "小明", "老师好"));
        QVERIFY(chatShows(QStringLiteral("王老师：同学们好")));
        QVERIFY(chatShows(QStringLiteral("小明：老师好")));
        // The mention is carried by the extension, which lists the student's id 1001; the row
        // still shows the plain text.
        receive(roomMessage(nim_chatroom::kNIMChatRoomMsgTypeText, kClassmate.toStdString(), "小明", "@小林 一起做题",
                            R"({"AtaMsg":[{"id":"1001","nick":"小林"}],"roleType":0})"));
        QVERIFY(chatShows(QStringLiteral("小明：@小林 一起做题")));
        lumo_test::CannedAnswer picture = lumo_test::CannedAnswer::text(pngBytes(Qt::darkGreen));
        picture.contentType = "image/png";
        // Set before the message arrives, since receiving it starts the download.
        pictures->setAnswer("GET", "/pic/board", picture);
        const std::string pictureUrl = (pictures->baseUrl() + QStringLiteral("/pic/board")).toStdString();
        receive(roomMessage(nim_chatroom::kNIMChatRoomMsgTypeImage, kClassmate.toStdString(), "小明",
                            R"({"url":")" + pictureUrl + R"(","ext":"png","w":48,"h":32})"));
        // U+FFFC is the character Qt's text documents put where an embedded object such as a
        // picture stands.
        QVERIFY(QTest::qWaitFor([this] { return chatHasRowContaining(QStringLiteral("小明：\uFFFC")); },
                                lumo_test::kWaitMs));
        QCOMPARE(pictures->requestCount(), 1);

        // ---- the student writes a line and sends a picture through the input.
        MyTextEdit *input = probe().input();
        QAbstractButton *send = part<QAbstractButton>("pushButton_send");
        QVERIFY(input && send);
        input->setFocus();
        input->setPlainText(QStringLiteral("明白了"));
        send->click();
        settle();
        QVERIFY(chatShows(QStringLiteral("小林：明白了")));
        QCOMPARE(sentMessages().size(), size_t(1));
        QCOMPARE(QString::fromStdString(sentMessages().back().msg_attach_), QStringLiteral("明白了"));

        const QString picturePath = folder->filePath(QStringLiteral("answer.png"));
        QImage answer(40, 30, QImage::Format_RGB32);
        answer.fill(Qt::darkBlue);
        QVERIFY(answer.save(picturePath));
        // Scripted before the click, because sending a picture uploads the file first and then
        // sends the message.
        im().scriptUpload(nim::kNIMResSuccess, "https://nos.lumo.test/answer");
        classroom()->SetSendMsgTime(0);
        input->clear();
        input->dropImage(QUrl::fromLocalFile(picturePath), answer, true);
        // Taken after the picture is put in the input and before sending, so the difference is
        // what the send itself adds.
        const int rowsBefore = chatLines().size();
        send->click();
        settle();
        QCOMPARE(chatLines().size(), rowsBefore + 1); // the own picture row, at once
        QVERIFY(chatLines().last().startsWith(QStringLiteral("小林：")));
        QCOMPARE(im().lastArgs<nim_api::FilePathArgs>("nim_nos_upload").path, picturePath.toStdString());
        QCOMPARE(sentMessages().size(), size_t(2));
        QCOMPARE(sentMessages().back().msg_type_, nim_chatroom::kNIMChatRoomMsgTypeImage);
        // The service's acknowledgement, which names the student as the
        // sender, is not shown a second time.
        nim_chatroom::ChatRoomMessage acknowledged = sentMessages().back();
        // The acknowledgement is a copy of the message actually sent, with only the sender filled
        // in, so its other fields still match the sent one.
        acknowledged.from_id_ = kStudent.toStdString();
        acknowledged.from_nick_ = "小林";
        QVERIFY(im().roomSendAck(kRoom, 200, acknowledged));
        settle();
        QCOMPARE(chatLines().size(), rowsBefore + 1);

        // ---- raising the hand: allowed by the teacher, asked through the
        // school's server, which tells the room.
        teacherEvent(R"({"msgType":"allowRaiseHand","allow":true})");
        QVERIFY(chatShows(QStringLiteral("老师已允许连麦")));
        // The click only raises a request. The test then stands in for the school's server by
        // delivering the startRaiseHand message itself.
        QSignalSpy raised(wiring.get(), &LessonWiring::raiseHandRequested);
        part<QAbstractButton>("pushButton_raiseHand")->click();
        QCOMPARE(raised.count(), 1);
        receive(roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, kStudent.toStdString(), "小林",
                            R"({"msgType":"startRaiseHand","accid":"1001","nickname":"小林","headIcon":""})"));

        // A classmate forging the teacher's consent changes nothing.
        receive(roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, kClassmate.toStdString(), "小明",
                            R"({"msgType":"agreeRaiseHand","accid":"1001","nickname":"小林","headIcon":""})"));
        // The forged event carries the same JSON as the real one below and differs only in its
        // sender, 1002 instead of 9001. The classroom's state, the requests made and the
        // microphone itself are all checked.
        QVERIFY(!classroom()->isLinkWheat());
        QCOMPARE(videoRequests("openMic"), 0);
        QVERIFY(!video->micOpen());

        // The teacher's consent puts the student on the microphone.
        teacherEvent(R"({"msgType":"agreeRaiseHand","accid":"1001","nickname":"小林","headIcon":""})");
        QVERIFY(classroom()->isLinkWheat());
        // The classroom's state changes with the event, while the microphone opens later through
        // the video backend, hence the wait.
        QVERIFY(QTest::qWaitFor(
            [this] {
                settle();
                return video->micOpen();
            },
            lumo_test::kWaitMs));
        QCOMPARE(videoRequests("openMic"), 1);

        // ---- the teacher mutes the room: the input closes.
        teacherEvent(R"({"msgType":"classMute","mute":true})");
        QVERIFY(chatShows(QStringLiteral("教室设置全体禁言")));
        QVERIFY(classroom()->isAllMute());
        QVERIFY(!input->isEnabled());

        // ---- class over: off the microphone, out of the video, the window
        // back on its card, the room unmuted.
        QSignalSpy offMic(wiring.get(), &LessonWiring::leaveMicRequested);
        // mid() from this count yields just the rows added by the end of the class, so the
        // comparison fixes their number, text and order.
        const int rowsBeforeOver = chatLines().size();
        teacherEvent(R"({"msgType":"classOver","courseId":501,"outRoom":false})");
        QVERIFY(QTest::qWaitFor(
            [this] {
                settle();
                return !video->inRoom();
            },
            lumo_test::kWaitMs));
        QCOMPARE(offMic.count(), 1);
        QVERIFY(!video->micOpen());
        QCOMPARE(chatLines().mid(rowsBeforeOver),
                 QStringList({QStringLiteral("老师已禁止连麦"), QStringLiteral("教室已被解除禁言"),
                              QStringLiteral("老师下课了")}));
        QCOMPARE(probe().lessonPage(), 0);
        QCOMPARE(probe().cardText(), QStringLiteral("老师不在教室"));
        QVERIFY(!classroom()->isAllMute());
        QVERIFY(input->isEnabled());

        // ---- leaving: the close button, confirmed.
        lumo_test::ModalAnswerer answerer;
        // Armed before the click: the confirmation is modal and runs its own event loop, so
        // click() does not return until the box is answered.
        answerer.answerNext(lumo_test::ModalAnswerer::clickButton(QStringLiteral("m_pPushButtonOk")));
        part<QAbstractButton>("pushButton_close")->click();
        settle();
        // Leaving hides the window but does not destroy it, so the probe can still read its chat.
        // Class id 0 stands for no class.
        QVERIFY(!window()->isVisible());
        QCOMPARE(classroom()->getClassRoomClassId(), qint64(0));
        QVERIFY(chatLines().isEmpty());
        QVERIFY(im().callCount("nim_chatroom_exit") > 0);
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestLessonEndToEnd)
#include "tst_lesson_end_to_end.moc"
