// Scripting of the test backend for private messages, friends, name cards,
// sessions, system messages and the tools.

#include "nim/test_backend.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>

namespace nim_backend {

void TestBackend::installTalkHandlers()
{
    m_builtInHandlers["nim_tool_get_uuid"] = [](Call &call) {
        if (!call.ret.has_value())
            call.ret = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    };
    // A value from setReturn() wins. Otherwise the file is really read, and the result is 32
    // lower-case hex digits. A file that cannot be opened adds no data, so it gives the same hash
    // as an empty file.
    m_builtInHandlers["nim_tool_get_file_md5"] = [](Call &call) {
        if (call.ret.has_value())
            return;
        QFile file(QString::fromStdString(call.argsAs<nim_api::FilePathArgs>().path));
        QCryptographicHash hash(QCryptographicHash::Md5);
        if (file.open(QIODevice::ReadOnly))
            hash.addData(&file);
        call.ret = hash.result().toHex().toStdString();
    };
}

bool TestBackend::receiveMessage(const nim::IMMessage &message)
{
    return fire("nim_talk_reg_receive_cb", message);
}

// Goes to a different registration than receiveMessage(): the whole list arrives in one callback,
// and a test must have registered that batch callback.
bool TestBackend::receiveMessages(const std::list<nim::IMMessage> &messages)
{
    return fire("nim_talk_reg_receive_msgs_cb", nim_api::IMMessageListResult{messages});
}

bool TestBackend::talkAck(const nim::SendMessageArc &ack)
{
    return fire("nim_talk_reg_ack_cb", ack);
}

bool TestBackend::friendChange(const nim::FriendChangeEvent &event)
{
    return fire("nim_friend_reg_changed_cb", event);
}

bool TestBackend::systemMessage(const nim::SysMessage &message)
{
    return fire("nim_sysmsg_reg_sysmsg_cb", message);
}

bool TestBackend::sessionChange(const nim_api::SessionChangeResult &change)
{
    return fire("nim_session_reg_change_cb", change);
}

bool TestBackend::dataSyncComplete(int syncType, int status)
{
    return fire("nim_data_sync_reg_complete_cb", nim_api::DataSyncResult{syncType, status, std::string()});
}

// The answer follows the order of the requested accounts, not of the cards. Accounts without a
// card are left out, and the first card wins if two share an id. With cards a and b, a request for
// b, x, b yields b, b. The script holds its own copy of the cards and stays until it is replaced
// or reset.
void TestBackend::scriptNameCards(const std::list<nim::UserNameCard> &cards)
{
    setHandler("nim_user_get_user_name_card_online", [this, cards](Call &call) {
        nim_api::UserNameCardListResult result;
        for (const std::string &accid : call.argsAs<nim_api::AccountListArgs>().accids) {
            for (const nim::UserNameCard &card : cards) {
                if (card.accid_ == accid) {
                    result.cards.push_back(card);
                    break;
                }
            }
        }
        // The result is built during the call, but the reply goes out from the backend thread. The
        // copy keeps it usable after the Call has ended.
        Reply reply = call.reply;
        post([reply, result] { reply.send(result); });
    });
}

} // namespace nim_backend
