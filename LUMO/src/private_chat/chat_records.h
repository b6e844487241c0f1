#pragma once

// How the IM service's private messages become the conversation window's
// records.

#include <msg_bridge/im_help.h>
#include <talk_panel/chat_interface_help.h>

#include <QList>
#include <QString>

#include <list>
#include <string>

namespace chat_records {

constexpr int kTextMessage = 0;
constexpr int kPictureMessage = 1;

struct PictureAttachment
{
    QString url;
    QString ext; // always starts with "."
};

// The address and extension of a picture message's attachment. Anything that
// is not a JSON object holding strings leaves the fields empty; an extension
// without its leading "." gets one.
PictureAttachment pictureAttachment(const std::string &attachment);

// A page of history as the window takes it: one-to-one messages only, in the
// order given; a kind other than text and picture keeps an empty text record
// in its place.
QList<ChatInterfaceHelp::ChatRoomMsgStruct> historyPage(const std::list<IM_help::IMMsg> &messages);

// The sex of the conversation window's record from the own gender text.
int sexOf(const QString &gender);

} // namespace chat_records
