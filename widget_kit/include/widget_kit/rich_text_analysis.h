#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// One link found in a text.
struct HyperlinkInfo
{
    int nPosition = 0; // index of its first character
    int nLength = 0;   // number of characters
    QString strUrl;    // the matched text
};

// Converts between the chat wire text (plain text in which every emoji is its
// bracketed token, such as "[大笑]") and the HTML the chat views show, and owns
// the emoji table that maps the emoji picture file names to their tokens.
class WIDGET_KIT_EXPORT RichTextAnalysis : public QObject
{
    Q_OBJECT
public:
    static RichTextAnalysis *GetInstance();
    ~RichTextAnalysis() override;

    // Folder of the emoji pictures, relative to the current directory, with
    // its trailing slash.
    static QString emojiFolder();

    // Fills the emoji table; filling it again changes nothing.
    void SetFaceList();
    // A picture file name becomes its token (true); anything else stays.
    bool MatchFace(QString &name);
    // A token becomes its picture file name (true); anything else stays.
    bool MatchText(QString &token);
    // Every known token whose picture exists becomes an image tag; true when
    // at least one did.
    bool ParseText2Face(QString &text);
    // Appends every link of the text, in text order.
    void GetHyperlink(QString text, QList<HyperlinkInfo> &links);
    // One emoji image tag ending in "\" />" becomes its token; the result is
    // the change of length, or -1 when the tag names no emoji.
    int ParseFace2Text(QString &tag);
    // Emoji image tags become tokens, up to the first image that is no emoji.
    void ParseHtmlMessage(QString &html);
    // Keeps the inside of the first paragraph.
    void ParseHtmlDocuments(QString &html);
    // Keeps the inside of the clipboard's fragment markers.
    void ParseHtmlDocumentsFra(QString &html);
    // Removes opening and closing tags other than image tags.
    void ExtractText(QString &html);
    // Removes tags whose name does not begin "img"; true when any was removed.
    bool EraseHtmlDocumentsFormat(QString &html);
    bool SeparateHtmlImageAndText(QString &html, QList<QString> paths);
    // The local path of the first "file:///" address, up to the next double
    // quote.
    QString GetImagePath(QString &tag);
    // Every image tag becomes "****".
    void CalculatedHtmlLength(QString &html);
    // Inserts the attributes into every image tag.
    void InsertImageSize(QString &html, QString &attributes);
    // Index just after the first n visible characters (an image tag counts
    // one), or -1.
    int getInsertPos(QString html, int n);

private:
    explicit RichTextAnalysis(QObject *parent = nullptr);

    QMap<QString, QString> m_mapFace; // picture file name -> token
    static RichTextAnalysis *m_pRichTextAnalysis;
};
