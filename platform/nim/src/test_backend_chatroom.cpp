// Chat-room scripting of the test backend: request-enter answers, enter and
// exit reports, link events, room messages, notifications, send
// acknowledgements and uploads.

#include "nim/nim_json.h"
#include "nim/test_backend.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <atomic>

namespace nim_backend {

void TestBackend::installChatRoomHandlers()
{
    m_builtInHandlers["nim_chatroom_init"] = [](Call &call) { call.ret = true; };
    m_builtInHandlers["nim_chatroom_get_login_state"] = [this](Call &call) {
        // A value set with setReturn() wins over the tracked state. roomLoginState() locks m_mutex
        // itself, which works because invoke() has released it by now.
        if (!call.ret.has_value())
            call.ret = roomLoginState(call.argsAs<nim_api::RoomArgs>().room_id);
    };
    m_builtInHandlers["nim_chatroom_exit"] = [this](Call &call) {
        // Changes the state at once on the calling thread and sends no exit report; a test
        // triggers that report with exitRoom().
        setRoomLoginState(call.argsAs<nim_api::RoomArgs>().room_id, 2);
    };
    // The tools that sending uses: a new id per call, a file's MD5.
    m_builtInHandlers["nim_tool_get_uuid"] = [](Call &call) {
        if (call.ret.has_value())
            return;
        static std::atomic<unsigned> counter{0};
        call.ret = QStringLiteral("test-uuid-%1").arg(counter.fetch_add(1) + 1, 8, 10, QLatin1Char('0')).toStdString();
    };
    m_builtInHandlers["nim_tool_get_file_md5"] = [](Call &call) {
        QFile file(QString::fromStdString(call.argsAs<nim_api::FilePathArgs>().path));
        QCryptographicHash hash(QCryptographicHash::Md5);
        if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
            call.ret = hash.result().toHex().toStdString();
        else
            call.ret = std::string();
    };
}

// The token is passed on together with any error code, so a failing answer can carry one too.
void TestBackend::scriptRequestEnter(int errorCode, const std::string &token)
{
    autoAnswer("nim_plugin_chatroom_request_enter_async", nim_api::RequestEnterResult{errorCode, token});
}

// Decides just what the enter call returns, until it is set again or reset() clears it. The
// progress of entering is reported separately through enterStep().
void TestBackend::scriptEnterAccepted(bool accepted)
{
    setReturn("nim_chatroom_enter", accepted);
}

// Returns false if no enter callback is registered, and then the room state stays as it was. True
// means the report was handed to post(), not that the callback has already run.
bool TestBackend::enterStep(const nim_api::EnterResult &result)
{
    Reply reply = registered("nim_chatroom_reg_enter_cb");
    if (!reply.isValid())
        return false;
    post([this, reply, result] {
        // Other steps, and a final step with another code, are reported without marking the room
        // as entered. The state changes before the reply is sent, so a callback that asks for it
        // already sees 1.
        if (result.step == nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver && result.error_code == 200)
            setRoomLoginState(result.room_id, 1);
        reply.send(result);
    });
    return true;
}

// The room becomes logged out whatever the result says, but only if an exit callback is
// registered. As in enterStep(), the state is set before the callback runs.
bool TestBackend::exitRoom(const nim_api::ExitResult &result)
{
    Reply reply = registered("nim_chatroom_reg_exit_cb");
    if (!reply.isValid())
        return false;
    post([this, reply, result] {
        setRoomLoginState(result.room_id, 2);
        reply.send(result);
    });
    return true;
}

// Does not itself touch the room's login state; enterStep() and exitRoom() are the reports that
// do.
bool TestBackend::linkCondition(int64_t roomId, int condition)
{
    return fire("nim_chatroom_reg_link_condition_cb", nim_api::LinkConditionResult{roomId, condition});
}

bool TestBackend::receiveRoomMessage(int64_t roomId, const nim_chatroom::ChatRoomMessage &message)
{
    return fire("nim_chatroom_reg_receive_msg_cb", nim_api::ReceiveMsgResult{roomId, message});
}

bool TestBackend::roomNotification(int64_t roomId, const nim_chatroom::ChatRoomNotification &notification)
{
    return fire("nim_chatroom_reg_receive_notification_cb", nim_api::NotificationResult{roomId, notification});
}

// No earlier send is looked up: the acknowledgement carries exactly the room, code and message
// given here, so the caller has to supply the message it wants acknowledged.
bool TestBackend::roomSendAck(int64_t roomId, int errorCode, const nim_chatroom::ChatRoomMessage &message)
{
    return fire("nim_chatroom_reg_send_msg_ack_cb", nim_api::SendAckResult{roomId, errorCode, message});
}

void TestBackend::scriptUpload(nim::NIMResCode code, const std::string &url)
{
    autoAnswer("nim_nos_upload", nim_api::UploadResult{code, url});
}

} // namespace nim_backend
