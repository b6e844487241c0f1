#pragma once

#include <QString>
#include <QStringList>

class QTextCursor;
class QTextDocument;

// Reading chat wire text out of a chat field's document, and the names under
// which pictures live in it.
namespace chat_document {

// How an image that is neither an emoji nor a local picture file is read.
enum class OtherImages {
    ListByName, // the input: an image name with a picture suffix is listed and removed
    KeepInText, // the view: it stays as U+FFFC
};

struct WireText
{
    QString text;      // plain text, emoji as tokens, listed pictures removed
    QStringList paths; // listed pictures, in document order
    int length = 0;    // length of the message as it will be sent
};

WireText read(const QTextDocument &document, OtherImages others);

// The name under which a local picture file is kept in a chat document:
// "file:///" followed by the path (whose own leading slash is not doubled).
QString imageNameOfLocalFile(const QString &path);
// The local path of an image name that begins "file:///" (up to a line
// break), empty for any other name.
QString localFileOfImageName(const QString &name);
// What a double click on the image reports: the local path of a picture file,
// any other name unchanged.
QString reportedPathOfImageName(const QString &name);

// The image name at the end of the visual line under the cursor, or a null
// string when that line does not end with an image.
QString imageAtEndOfLine(const QTextCursor &cursor);

// True for the picture suffixes the chat accepts ("image" extension type).
bool isPictureSuffix(QString suffix);

} // namespace chat_document
