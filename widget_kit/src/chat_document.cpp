/*
 * Turns a rich-text chat document into plain text plus a list of picture paths, and converts
 * between local paths and the image names used in documents. read collects the inline images in
 * document order, then takes each placeholder character out of the text, swaps it for a face token
 * or leaves it. Local files are told from other images by their name prefix, and a null string
 * from localFileOfImageName means "not a local file".
 */
#include "chat_document.h"

#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/rich_text_analysis.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace chat_document {

namespace {

const QLatin1String kFileMarker("file:///");
constexpr QChar kObjectReplacement(0xFFFC);

// The position is the one in the untouched document; read corrects it for earlier replacements.
struct Image
{
    int position;
    QString name;
};

// The list runs in ascending position, which the running shift in read relies on.
QList<Image> imagesOf(const QTextDocument &document)
{
    QList<Image> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            // Identical images side by side share one fragment.
            const QString name = fragment.charFormat().toImageFormat().name();
            const QString text = fragment.text();
            // A fragment at position 5 holding two placeholders yields images at 5 and 6.
            for (int i = 0; i < text.size(); ++i) {
                if (text.at(i) == kObjectReplacement)
                    images.append(Image{fragment.position() + i, name});
            }
        }
    }
    return images;
}

QString suffixOfFileName(const QString &path)
{
    // The folder part is cut off first, so a dot in a folder name is not taken for a suffix:
    // "/a.b/c" has none.
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

} // namespace

bool isPictureSuffix(QString suffix)
{
    return !suffix.isEmpty() && DeskTopRelevant::GetInstance()->GetFileExtType(suffix) == QLatin1String("image");
}

WireText read(const QTextDocument &document, OtherImages others)
{
    WireText result;
    result.text = document.toPlainText();
    // Taken before any replacement, so each placeholder already counts one.
    result.length = result.text.size();
    int shift = 0; // how far the images after the last replacement have moved
    for (const Image &image : imagesOf(document)) {
        // After a removed picture and a 4-character face token, shift is -1 + 3 = 2, so an image
        // at position 6 is found at index 8.
        const int index = image.position + shift;
        if (index < 0 || index >= result.text.size() || result.text.at(index) != kObjectReplacement)
            continue;
        const QString localFile = localFileOfImageName(image.name);
        if (!localFile.isNull()) {
            if (isPictureSuffix(suffixOfFileName(localFile))) {
                result.paths.append(localFile);
                result.text.remove(index, 1);
                --shift;
                // Removing the placeholder does not lower the length, so one more makes two: "a",
                // a picture and "b" give the text "ab" and length 4.
                ++result.length; // a picture counts two
            }
            // A local file that is not a picture keeps its placeholder and is not tried as a face.
            continue;
        }
        QString fileName = image.name;
        QString token = DeskTopRelevant::GetInstance()->GetFileNameFormFilePath(fileName);
        if (RichTextAnalysis::GetInstance()->MatchFace(token)) {
            result.text.replace(index, 1, token);
            shift += token.size() - 1;
            result.length += token.size() - 1;
            continue;
        }
        // Such an image is listed under its name unchanged and still counts one; without
        // ListByName its placeholder stays in the text.
        if (others == OtherImages::ListByName && isPictureSuffix(suffixOfFileName(image.name))) {
            result.paths.append(image.name);
            result.text.remove(index, 1);
            --shift;
        }
    }
    return result;
}

QString imageNameOfLocalFile(const QString &path)
{
    // An absolute path brings its own slash: "/tmp/a.png" is "file:///tmp/a.png".
    if (path.startsWith(QLatin1Char('/')))
        return QStringLiteral("file://") + path;
    return kFileMarker + path;
}

QString localFileOfImageName(const QString &name)
{
    if (!name.startsWith(kFileMarker))
        return QString();
    QString path = name.mid(kFileMarker.size());
    const int lineBreak = path.indexOf(QLatin1Char('\n'));
    // The path ends at the first line break; whatever follows it in the name is dropped.
    if (lineBreak >= 0)
        path.truncate(lineBreak);
#ifndef Q_OS_WIN
    // A file address of an absolute path carries the path's own slash after
    // "file://": "file:///tmp/a.png" names "/tmp/a.png".
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
#endif
    return path;
}

QString reportedPathOfImageName(const QString &name)
{
    const QString localFile = localFileOfImageName(name);
    // The test is for null, so names that are not local files pass through unchanged.
    return localFile.isNull() ? name : localFile;
}

QString imageAtEndOfLine(const QTextCursor &cursor)
{
    // Working on a copy leaves the caller's position and selection alone.
    QTextCursor line(cursor);
    line.clearSelection();
    line.select(QTextCursor::LineUnderCursor);
    // After the selection the cursor stands at the line's end, and charFormat describes the
    // character just before it, so only an image that ends the line is found.
    const QTextCharFormat format = line.charFormat();
    // On an empty line the format belongs to no character of that line, hence the selection check.
    if (!line.hasSelection() || !format.isImageFormat())
        return QString();
    return format.toImageFormat().name();
}

} // namespace chat_document
