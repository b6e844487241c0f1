// Sending into the chat room: texts, mention texts, the classroom's custom
// texts, pictures with their upload, and the result codes.

#include "chatroom_fixture.h"

#include <nim/nim_json.h>

#include <test_support/wait_for.h>

#include <QImage>
#include <QTemporaryDir>

using namespace room_test;

namespace {

// The messages handed to the SDK since the last clearCalls, read back.
std::vector<nim_chatroom::ChatRoomMessage> sentMessages()
{
    std::vector<nim_chatroom::ChatRoomMessage> sent;
    for (const auto &call : sdk().calls()) {
        // The name is checked first because the recorded arguments differ by function, and
        // any_cast throws when the stored type is another one.
        if (call.function != "nim_chatroom_send_msg")
            continue;
        const auto args = std::any_cast<nim_api::ChatRoomSendArgs>(call.args);
        nim_chatroom::ChatRoomMessage message;
        // A message that cannot be read back is skipped without a word, so callers compare the
        // size before they index into the result.
        if (nim_json::chatRoomMessageFromJson(args.msg_json, message)) {
            // The room is a separate argument of the SDK call, so it is copied in from there for
            // the tests to check.
            message.room_id_ = args.room_id;
            sent.push_back(message);
        }
    }
    return sent;
}

} // namespace

class TestChatRoomSend : public QObject
{
    Q_OBJECT

    std::unique_ptr<MsgBridge> bridge;
    // Belongs to the test object, so the folder is removed with its files when the program's tests
    // are over.
    QTemporaryDir folder;

private slots:
    void init()
    {
        bridge = loggedInBridge();
        QVERIFY(bridge);
        QVERIFY(enterRoom(*bridge));
    }
    void cleanup()
    {
        idle();
        bridge.reset();
    }

    void texts()
    {
        std::string id = "cid-1";
        QCOMPARE(bridge->ChatRoom_SendTextMsg("你好", 1, id), 200);
        QMap<QString, QString> mentions{{QStringLiteral("stu2"), QStringLiteral("小红")}};
        std::string id2 = "cid-2";
        bridge->ChatRoom_SendSpecialTextMsg("@小红 hi", mentions, true, 0, id2);
        std::string id3 = "cid-3";
        bridge->ChatRoom_SendCustomText("hi", id3);
        std::string id4 = "cid-4";
        bridge->ChatRoom_SendFllowOneText("+1", id4);
        const auto sent = sentMessages();
        // One SDK call per send, in the order of the sends, so the indexes below follow cid-1 to
        // cid-4.
        QCOMPARE(sent.size(), size_t(4));
        QCOMPARE(sent[0].room_id_, kRoom);
        QCOMPARE(int(sent[0].msg_type_), 0);
        QCOMPARE(sent[0].client_msg_id_, std::string("cid-1"));
        // The text itself travels in the attachment as plain UTF-8, while the nick in the
        // extension below is escaped to ASCII.
        QCOMPARE(sent[0].msg_attach_, std::string("你好"));
        // The extension goes in twice: as the body and as the setting's extension.
        QCOMPARE(sent[0].msg_setting_.ext_, std::string("{\"roleType\":1}\n"));
        QCOMPARE(sent[0].msg_body_, sent[0].msg_setting_.ext_);
        // The map's key becomes "id" and its value "nick"; the flag and role given as true and 0
        // leave just "roleType":0 visible here.
        QCOMPARE(sent[1].msg_setting_.ext_,
                 std::string("{\"AtaMsg\":[{\"id\":\"stu2\",\"nick\":\"\\u5c0f\\u7ea2\"}],\"roleType\":0}\n"));
        QCOMPARE(int(sent[2].msg_type_), 100);
        QCOMPARE(sent[2].client_msg_id_, std::string("cid-3"));
        // Custom texts are written indented and extensions on one line; both end in a newline, and
        // the comparison covers the white space.
        QCOMPARE(sent[2].msg_attach_, std::string("{\n   \"content\" : \"hi\",\n   \"msgType\" : \"normalText\"\n}\n"));
        QVERIFY(sent[2].msg_setting_.ext_.empty());
        QCOMPARE(sent[3].msg_attach_, std::string("{\n   \"content\" : \"+1\",\n   \"msgType\" : \"followOne\"\n}\n"));
    }

    void outsideTheRoom()
    {
        sdk().setRoomLoginState(kRoom, 2);
        std::string id = "cid";
        QCOMPARE(bridge->ChatRoom_SendTextMsg("t", 0, id), 13008);
        // The path does not exist, yet the answer is the room's code: the room is checked before
        // the file plays any part.
        QCOMPARE(bridge->ChatRoom_SendImageMsg(QStringLiteral("/nonexistent.png")), 13008);
        QCOMPARE(bridge->ChatRoom_SendCustomMsg("{}"), 13008);
        QCOMPARE(bridge->ChatRoom_SendHeartBeatMsg("1.0", 1, "A"), 13008);
        QCOMPARE(bridge->ChatRoom_SendUpdateNotice("n"), 13008);
        QCOMPARE(sdk().callCount("nim_chatroom_send_msg"), 0);
        QCOMPARE(sdk().callCount("nim_nos_upload"), 0);
        // These have no room check: the SDK gets them all the same.
        QMap<QString, QString> none;
        bridge->ChatRoom_SendSpecialTextMsg("t", none, false, 2, id);
        bridge->ChatRoom_SendCustomText("t", id);
        const auto sent = sentMessages();
        QCOMPARE(sent.size(), size_t(2));
        QCOMPARE(sent[0].msg_setting_.ext_, std::string("{\"AtaMsg\":null,\"roleType\":2}\n"));
    }

    // While the room the student wants is not the room he is in, a text or a
    // picture is refused as outside the room, also while the room being left
    // still reads as entered (the backend takes the exit on its own thread).
    void refusedWhileTheWantedRoomIsNotEntered_data()
    {
        QTest::addColumn<bool>("anotherClass");
        QTest::addColumn<bool>("exitAnswered");
        QTest::newRow("leaving") << false << false;
        QTest::newRow("leaving, another class asked") << true << false;
        QTest::newRow("left, entering another class") << true << true;
    }
    void refusedWhileTheWantedRoomIsNotEntered()
    {
        QFETCH(bool, anotherClass);
        QFETCH(bool, exitAnswered);
        // Replaces the SDK's answer to the exit with nothing, so the exit stays pending until the
        // test answers it by hand.
        sdk().setHandler("nim_chatroom_exit", [](nim_backend::Call &) {});
        // Says that the request was accepted, not that the room has been left.
        QCOMPARE(bridge->ChatRoom_Exit(), 200);
        // Only the third row gets here: the old room is confirmed as left before the other class
        // is asked for.
        if (exitAnswered) {
            nim_api::ExitResult answer;
            answer.room_id = kRoom;
            answer.error_code = 200;
            QVERIFY(sdk().exitRoom(answer));
            idle();
        }
        if (anotherClass)
            QCOMPARE(bridge->ChatRoom_Enter(kRoom + 1), 200);
        idle();
        std::string id = "cid";
        QCOMPARE(bridge->ChatRoom_SendTextMsg("t", 0, id), 13008);
        // Refused before the upload starts; the zero count of nim_nos_upload below confirms it.
        QCOMPARE(bridge->ChatRoom_SendImageMsg(QStringLiteral("/nonexistent.png")), 13008);
        idle();
        QCOMPARE(sdk().callCount("nim_chatroom_send_msg"), 0);
        QCOMPARE(sdk().callCount("nim_nos_upload"), 0);
    }

    void customMessageAndHeartbeat()
    {
        QCOMPARE(bridge->ChatRoom_SendCustomMsg("{\"x\":1}"), 200);
        const auto sent = sentMessages();
        QCOMPARE(sent.size(), size_t(1));
        // This call takes no id, so the bridge makes one: a UUID of 36 characters plus its two
        // braces gives 38.
        QCOMPARE(sent[0].client_msg_id_.size(), size_t(38));
        QCOMPARE(sent[0].client_msg_id_.front(), '{');
        QCOMPARE(sent[0].msg_attach_, std::string("{\"x\":1}"));
        // Without this the custom message above would still be counted, and the zero for the
        // heartbeat could not hold.
        sdk().clearCalls();
        // Answers 200 although no message reaches the SDK.
        QCOMPARE(bridge->ChatRoom_SendHeartBeatMsg("2.0", 7, "A"), 200);
        QCOMPARE(sdk().callCount("nim_chatroom_send_msg"), 0);
    }

    void pictures()
    {
        // The upper-case ending is deliberate test data: the picture record must keep ".PNG" as it
        // stands.
        const QString path = folder.filePath(QStringLiteral("shot.PNG"));
        // Width and height differ, so exchanging them would show.
        QImage picture(12, 7, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path, "PNG"));

        sdk().scriptUpload(nim::kNIMResSuccess, "http://127.0.0.1/up/shot.png");
        // Returns before the message is sent. The message needs the address from the upload, so
        // the test has to wait for the send.
        QCOMPARE(bridge->ChatRoom_SendImageMsg(path), 200);
        QCOMPARE(sdk().lastArgs<nim_api::FilePathArgs>("nim_nos_upload").path, path.toStdString());
        LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_send_msg"), 1, lumo_test::kWaitMs);
        const auto sent = sentMessages();
        QCOMPARE(int(sent[0].msg_type_), 1);
        QCOMPARE(sent[0].room_id_, kRoom);
        QVERIFY(!sent[0].client_msg_id_.empty());
        nim::IMImage image;
        QVERIFY(nim_json::imageFromJson(sent[0].msg_attach_, image));
        QCOMPARE(image.url_, std::string("http://127.0.0.1/up/shot.png"));
        QCOMPARE(image.file_extension_, std::string(".PNG"));
        QCOMPARE(image.width_, 12);
        QCOMPARE(image.height_, 7);
        QCOMPARE(image.size_, QFileInfo(path).size());
        QCOMPARE(image.md5_.size(), size_t(32));

        // A failed upload sends nothing.
        sdk().clearCalls();
        sdk().scriptUpload(nim::kNIMResTimeoutError, "");
        // The result is 200 again, as the upload's failure is not known when the call returns.
        QCOMPARE(bridge->ChatRoom_SendImageMsg(path), 200);
        LUMO_WAIT_COMPARE(sdk().callCount("nim_nos_upload"), 1, lumo_test::kWaitMs);
        // Gives a wrongly sent message the chance to show up before the count is compared with
        // zero.
        idle();
        QCOMPARE(sdk().callCount("nim_chatroom_send_msg"), 0);
    }

    // With pictures switched off by the teacher, an ordinary member is refused.
    void picturesSwitchedOff()
    {
        deliver({roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, "creator0",
                             R"({"msgType":"allowSendPicture","allow":false})", "off")});
        // The third digit stands for the picture switch and reads 1 when pictures are off; the
        // other four stay 0.
        QCOMPARE(MsgBridgeTestAccess::flags(*bridge), QStringLiteral("00100"));
        QCOMPARE(bridge->ChatRoom_SendImageMsg(QStringLiteral("/nonexistent.png")), 13007);
        QCOMPARE(sdk().callCount("nim_nos_upload"), 0);
        // A member of another type still sends.
        MsgBridgeTestAccess::setOwnMemberType(*bridge, nim_chatroom::kNIMChatRoomMemberTypeManager);
        // The file is missing here too, but the call gets as far as the upload, so the refusal
        // above was due to the member type.
        QCOMPARE(bridge->ChatRoom_SendImageMsg(QStringLiteral("/nonexistent.png")), 200);
        QCOMPARE(sdk().callCount("nim_nos_upload"), 1);
    }
};

QTEST_GUILESS_MAIN(TestChatRoomSend)
#include "tst_chatroom_send.moc"
