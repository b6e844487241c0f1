#pragma once

#include <QtGlobal>

#include <functional>

class QFile;
class QString;
class QTextDocument;
class QTextEdit;
class QUrl;

// What the chat input and the chat message view share.
namespace chat_field_support {

// Pixel size of chat text: 14 times the screen scale, at least 14.
int fontPixelSize();

// Opens a clicked or double-clicked link with the desktop's handler. An
// address without a scheme is taken as "http://" and its text; only http,
// https and ftp addresses are opened. True when the link was handed on.
bool openLink(const QUrl &url);

// A content change of a field that follows its content: the document's
// natural width goes to idealWidth, the field's height is fixed to the
// document's height (also kept in textHeight when it changed). Returns the
// height to report, or -1 for an empty field.
int followContent(QTextEdit &field, QTextDocument &document, int &idealWidth, int &textHeight);

// A resize of such a field: it narrows to idealWidth when that fits, and wraps
// anywhere otherwise; with widthAdaptive its height follows the document.
// Returns the height to report, or -1.
int fitOnResize(QTextEdit &field, int idealWidth, bool widthAdaptive);

// A new file "<folder>/<number>.jpg" that did not exist before, opened for
// writing in `file`: it is created exclusively, so an existing file of the
// chosen name is never overwritten; another number is drawn instead, at most
// 100 times. False when the folder is missing or not writable, or no free
// name was found. Numbers come from `nextNumber` (tests) or a random source.
bool createUniquePictureFile(const QString &folder, QFile &file, const std::function<quint32()> &nextNumber = nullptr);

} // namespace chat_field_support
