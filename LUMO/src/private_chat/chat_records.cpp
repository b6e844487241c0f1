/*
 * Converts private messages from the IM service into records for the conversation window. The
 * history function filters and copies the messages, and calls the attachment parser for pictures,
 * whose address and extension arrive as JSON text. The functions keep no state.
 */
#include "private_chat/chat_records.h"

#include <nim/nim_records.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace chat_records {

PictureAttachment pictureAttachment(const std::string &attachment)
{
    PictureAttachment picture;
    // Malformed JSON gives a null document whose object is empty, so the lookups below find no
    // strings and need no separate error path.
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(attachment)).object();
    if (object.value(QStringLiteral("url")).isString())
        picture.url = object.value(QStringLiteral("url")).toString();
    if (object.value(QStringLiteral("ext")).isString())
        picture.ext = object.value(QStringLiteral("ext")).toString();
    // "png" becomes ".png" and ".png" stays. An empty extension gets the dot as well, so an
    // unreadable attachment yields an empty url and ".".
    if (!picture.ext.startsWith(QLatin1Char('.')))
        picture.ext.prepend(QLatin1Char('.'));
    return picture;
}

QList<ChatInterfaceHelp::ChatRoomMsgStruct> historyPage(const std::list<IM_help::IMMsg> &messages)
{
    QList<ChatInterfaceHelp::ChatRoomMsgStruct> page;
    for (const IM_help::IMMsg &msg : messages) {
        if (msg.sessionType != nim::kNIMSessionTypeP2P)
            continue;
        // A fresh record for each message: kinds other than picture keep the struct's default
        // type, and nothing carries over from the message before.
        ChatInterfaceHelp::ChatRoomMsgStruct record;
        record.senderID = QString::fromStdString(msg.senderId);
        if (msg.messageType == kTextMessage) {
            record.content = QString::fromStdString(msg.content);
        } else if (msg.messageType == kPictureMessage) {
            const PictureAttachment picture = pictureAttachment(msg.attach);
            record.content = picture.url;
            record.ext = picture.ext;
            record.type = kPictureMessage;
        }
        // Set for each kind, so even a record without content keeps its id, time and failure mark.
        record.uuid = QString::fromStdString(msg.clientMsgId);
        record.time = msg.timetag;
        record.sendFailed = msg.isFailed;
        page << record;
    }
    return page;
}

// Compares the whole text: 1 for male, 2 for female, 0 for anything else, including an empty text.
int sexOf(const QString &gender)
{
    if (gender == QStringLiteral("男"))
        return 1;
    if (gender == QStringLiteral("女"))
        return 2;
    return 0;
}

} // namespace chat_records
