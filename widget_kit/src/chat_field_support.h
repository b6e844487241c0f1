#pragma once

class QUrl;

// What the chat input and the chat message view share.
namespace chat_field_support {

// Pixel size of chat text: 14 times the screen scale, at least 14.
int fontPixelSize();

// Opens a clicked or double-clicked link with the desktop's handler. An
// address without a scheme is taken as "http://" and its text; only http,
// https and ftp addresses are opened. True when the link was handed on.
bool openLink(const QUrl &url);

} // namespace chat_field_support
