/*
 * Converts chat text between emoji tokens such as "[OK]" and HTML image tags, and trims, measures
 * and searches the HTML around them. One table, m_mapFace, links picture file names to tokens; it
 * is filled in the constructor and then read in both directions. Most functions edit the string
 * passed by reference, so the caller's text is the result and a return value only reports what
 * happened. The HTML is handled by plain searches and regular expressions, not by a parser, so
 * exact spellings matter, such as the space before "/>".
 */
#include <widget_kit/rich_text_analysis.h>

#include <QFileInfo>
#include <QRegExp>

namespace {

// Tokens of the emoji table, in row order.
const char *const kFaceTokens[] = {
    QT_TR_NOOP("[大笑]"),     QT_TR_NOOP("[可爱]"),     QT_TR_NOOP("[色]"),     QT_TR_NOOP("[嘘]"),
    QT_TR_NOOP("[亲]"),       QT_TR_NOOP("[呆]"),       QT_TR_NOOP("[口水]"),   QT_TR_NOOP("[呲牙]"),
    QT_TR_NOOP("[鬼脸]"),     QT_TR_NOOP("[害羞]"),     QT_TR_NOOP("[偷笑]"),   QT_TR_NOOP("[调皮]"),
    QT_TR_NOOP("[可怜]"),     QT_TR_NOOP("[敲]"),       QT_TR_NOOP("[惊讶]"),   QT_TR_NOOP("[流感]"),
    QT_TR_NOOP("[委屈]"),     QT_TR_NOOP("[流泪]"),     QT_TR_NOOP("[嚎哭]"),   QT_TR_NOOP("[惊恐]"),
    QT_TR_NOOP("[怒]"),       QT_TR_NOOP("[酷]"),       QT_TR_NOOP("[不说]"),   QT_TR_NOOP("[鄙视]"),
    QT_TR_NOOP("[阿弥陀佛]"), QT_TR_NOOP("[奸笑]"),     QT_TR_NOOP("[睡着]"),   QT_TR_NOOP("[口罩]"),
    QT_TR_NOOP("[努力]"),     QT_TR_NOOP("[抠鼻孔]"),   QT_TR_NOOP("[疑问]"),   QT_TR_NOOP("[怒骂]"),
    QT_TR_NOOP("[晕]"),       QT_TR_NOOP("[呕吐]"),     QT_TR_NOOP("[强]"),     QT_TR_NOOP("[弱]"),
    QT_TR_NOOP("[OK]"),       QT_TR_NOOP("[拳头]"),     QT_TR_NOOP("[胜利]"),   QT_TR_NOOP("[鼓掌]"),
    QT_TR_NOOP("[发怒]"),     QT_TR_NOOP("[骷髅]"),     QT_TR_NOOP("[便便]"),   QT_TR_NOOP("[火]"),
    QT_TR_NOOP("[溜]"),       QT_TR_NOOP("[爱心]"),     QT_TR_NOOP("[心碎]"),   QT_TR_NOOP("[钟情]"),
    QT_TR_NOOP("[唇]"),       QT_TR_NOOP("[戒指]"),     QT_TR_NOOP("[钻石]"),   QT_TR_NOOP("[太阳]"),
    QT_TR_NOOP("[有时晴]"),   QT_TR_NOOP("[多云]"),     QT_TR_NOOP("[雷]"),     QT_TR_NOOP("[雨]"),
    QT_TR_NOOP("[雪花]"),     QT_TR_NOOP("[爱人]"),     QT_TR_NOOP("[帽子]"),   QT_TR_NOOP("[皇冠]"),
    QT_TR_NOOP("[篮球]"),     QT_TR_NOOP("[足球]"),     QT_TR_NOOP("[垒球]"),   QT_TR_NOOP("[网球]"),
    QT_TR_NOOP("[台球]"),     QT_TR_NOOP("[咖啡]"),     QT_TR_NOOP("[啤酒]"),   QT_TR_NOOP("[干杯]"),
    QT_TR_NOOP("[柠檬汁]"),   QT_TR_NOOP("[餐具]"),     QT_TR_NOOP("[汉堡]"),   QT_TR_NOOP("[鸡腿]"),
    QT_TR_NOOP("[面条]"),     QT_TR_NOOP("[冰淇淋]"),   QT_TR_NOOP("[沙冰]"),   QT_TR_NOOP("[生日蛋糕]"),
    QT_TR_NOOP("[蛋糕]"),     QT_TR_NOOP("[糖果]"),     QT_TR_NOOP("[葡萄]"),   QT_TR_NOOP("[西瓜]"),
    QT_TR_NOOP("[光碟]"),     QT_TR_NOOP("[手机]"),     QT_TR_NOOP("[电话]"),   QT_TR_NOOP("[电视]"),
    QT_TR_NOOP("[声音开启]"), QT_TR_NOOP("[声音关闭]"), QT_TR_NOOP("[铃铛]"),   QT_TR_NOOP("[锁头]"),
    QT_TR_NOOP("[放大镜]"),   QT_TR_NOOP("[灯泡]"),     QT_TR_NOOP("[锤头]"),   QT_TR_NOOP("[烟]"),
    QT_TR_NOOP("[炸弹]"),     QT_TR_NOOP("[枪]"),       QT_TR_NOOP("[刀]"),     QT_TR_NOOP("[药]"),
    QT_TR_NOOP("[打针]"),     QT_TR_NOOP("[钱袋]"),     QT_TR_NOOP("[钞票]"),   QT_TR_NOOP("[银行卡]"),
    QT_TR_NOOP("[手柄]"),     QT_TR_NOOP("[麻将]"),     QT_TR_NOOP("[调色板]"), QT_TR_NOOP("[电影]"),
    QT_TR_NOOP("[麦克风]"),   QT_TR_NOOP("[耳机]"),     QT_TR_NOOP("[音乐]"),   QT_TR_NOOP("[吉他]"),
    QT_TR_NOOP("[火箭]"),     QT_TR_NOOP("[飞机]"),     QT_TR_NOOP("[火车]"),   QT_TR_NOOP("[公交]"),
    QT_TR_NOOP("[轿车]"),     QT_TR_NOOP("[出租车]"),   QT_TR_NOOP("[警车]"),   QT_TR_NOOP("[自行车]"),
    QT_TR_NOOP("[汗]"),       QT_TR_NOOP("[惊喜]"),     QT_TR_NOOP("[流汗]"),   QT_TR_NOOP("[卖萌]"),
    QT_TR_NOOP("[默契眨眼]"), QT_TR_NOOP("[烧香拜佛]"), QT_TR_NOOP("[拜一拜]"), QT_TR_NOOP("[晚安]"),
    QT_TR_NOOP("[握手]"),
};

// Together with the nine numbers below this covers the 125 tokens above. A token added at the end
// needs a number there too, and one inserted among the first 116 rows shifts the file names of
// those after it.
constexpr int kNumberedFaces = 116; // rows 0..115 are "emoji_<row>.png"
// File numbers of the rows after the numbered ones.
constexpr int kLaterFaceNumbers[] = {145, 153, 154, 155, 156, 157, 158, 159, 167};

QString faceFileName(int number)
{
    // Padded to at least two digits: 7 gives "emoji_07.png", 145 gives "emoji_145.png".
    return QStringLiteral("emoji_%1.png").arg(number, 2, 10, QLatin1Char('0'));
}

// The link expression: a scheme link, a "www." link (followed by a space), or
// a bare name with a dot and a two- to four-letter ending.
const QString kLinkPattern = QStringLiteral(
    "((http[s]{0,1}|ftp)://[a-zA-Z0-9\\.\\-]+\\.([a-zA-Z]{2,4})(:\\d+)?(/[a-zA-Z0-9\\.\\-~!@#$%^&*+?:_/=<>]*)?)"
    "|(www.[a-zA-Z0-9\\.\\-]+\\.([a-zA-Z]{2,4})(:\\d+)?(/[a-zA-Z0-9\\.\\-~!@#$%^&*+?:_/=<>]*)?) "
    "|([a-zA-Z0-9\\.\\-]+\\.([a-zA-Z]{2,4})(:\\d+)?(/[a-zA-Z0-9\\.\\-~!@#$%^&*+?:_/=<>]*)?)");

// The space before "/>" is required. Qt's own HTML output writes images this way, while the tags
// built by ParseText2Face() have no space and do not match.
const QString kClosedImageTag = QStringLiteral("<img [^>]* />");

// Removes every match of the pattern, searching again from where the last
// match stood; true when there was one.
bool removeAllMatches(QString &html, const QString &pattern)
{
    const QRegExp expression(pattern);
    bool found = false;
    int position = 0;
    // The search resumes at the same position, because the removal has moved the following text
    // there.
    while ((position = expression.indexIn(html, position)) != -1) {
        html.remove(position, expression.matchedLength());
        found = true;
    }
    return found;
}

// Keeps what follows the first start marker and precedes the last end marker
// (up to the end when there is none). False when the start marker is missing.
bool keepBetween(QString &html, const QString &start, const QString &end)
{
    const int begin = html.indexOf(start);
    if (begin < 0)
        return false;
    html = html.mid(begin + start.size());
    // Searched only after the front was cut off, so an end marker standing before the start marker
    // cannot match.
    const int finish = html.lastIndexOf(end);
    if (finish >= 0)
        html.truncate(finish);
    if (html == QLatin1String("<br />"))
        html.clear();
    return true;
}

} // namespace

RichTextAnalysis *RichTextAnalysis::m_pRichTextAnalysis = nullptr;

RichTextAnalysis *RichTextAnalysis::GetInstance()
{
    // The first call also builds the emoji table, through the constructor.
    if (!m_pRichTextAnalysis)
        m_pRichTextAnalysis = new RichTextAnalysis();
    return m_pRichTextAnalysis;
}

RichTextAnalysis::RichTextAnalysis(QObject *parent)
    : QObject(parent)
{
    SetFaceList();
}

RichTextAnalysis::~RichTextAnalysis() = default;

QString RichTextAnalysis::emojiFolder()
{
    return QStringLiteral("./resources/ui/skin/Emoji/Emoji/");
}

void RichTextAnalysis::SetFaceList()
{
    int row = 0;
    for (const char *token : kFaceTokens) {
        const int number = row < kNumberedFaces ? row : kLaterFaceNumbers[row - kNumberedFaces];
        // The file name is the key and the token the value. The token is translated at this
        // moment, so the map keeps the language that was active when it was filled.
        m_mapFace.insert(tr(qPrintable(faceFileName(number))), tr(token));
        ++row;
    }
}

bool RichTextAnalysis::MatchFace(QString &name)
{
    // On a miss the name is left as it was.
    const auto it = m_mapFace.constFind(name);
    if (it == m_mapFace.constEnd())
        return false;
    name = it.value();
    return true;
}

bool RichTextAnalysis::MatchText(QString &token)
{
    // The map is keyed by file name, so finding a token means walking through the values.
    for (auto it = m_mapFace.cbegin(); it != m_mapFace.cend(); ++it) {
        if (it.value() == token) {
            token = it.key();
            return true;
        }
    }
    return false;
}

bool RichTextAnalysis::ParseText2Face(QString &text)
{
    QString result;
    QString remainder = text;
    bool converted = false;
    // Each pass moves text from the front of the remainder to the result, so the loop ends. For
    // "a[b[OK]" the first pass moves "a[b", and the second looks up "[OK]", which is row 36 and so
    // "emoji_36.png".
    while (remainder.contains(QLatin1Char('[')) && remainder.contains(QLatin1Char(']'))) {
        const int open = remainder.indexOf(QLatin1Char('['));
        result += remainder.leftRef(open);
        remainder.remove(0, open);
        const int close = remainder.indexOf(QLatin1Char(']'), 1);
        // Here the only "]" stood before the "[". The unread remainder is put back after the loop.
        if (close < 0)
            break;
        const int secondOpen = remainder.indexOf(QLatin1Char('['), 1);
        if (secondOpen >= 0 && secondOpen < close) {
            // The first "[" opens no token: it stays plain text.
            result += remainder.leftRef(secondOpen);
            remainder.remove(0, secondOpen);
            continue;
        }
        const QString piece = remainder.left(close + 1);
        remainder.remove(0, close + 1);
        // Only a token of the table can name a picture, so no other text ever
        // reaches the file system.
        QString name = piece;
        // MatchText() overwrites its argument with the file name, so the lookup works on a copy
        // and the piece can still be output unchanged.
        if (MatchText(name)) {
            const QString path = emojiFolder() + name;
            // The folder is relative, so the check depends on the process's working directory. A
            // token whose picture is not found stays as text.
            if (QFileInfo(path).isFile()) {
                result += QStringLiteral("<img src=\"%1\"/>").arg(path);
                converted = true;
                continue;
            }
        }
        result += piece;
    }
    // The caller's text is replaced only when at least one picture went in.
    if (converted)
        text = result + remainder;
    return converted;
}

void RichTextAnalysis::GetHyperlink(QString text, QList<HyperlinkInfo> &links)
{
    const QRegExp expression(kLinkPattern);
    int position = 0;
    while ((position = expression.indexIn(text, position)) != -1) {
        const int length = expression.matchedLength();
        // Position and length refer to the text as passed in, which is not altered here. Links are
        // added to the list without clearing it first.
        links.append(HyperlinkInfo{position, length, expression.cap(0)});
        position += qMax(length, 1);
    }
}

int RichTextAnalysis::ParseFace2Text(QString &tag)
{
    const int lastSlash = tag.lastIndexOf(QLatin1Char('/'));
    // Without this check the count for left() could turn negative, and left() would then return
    // the whole tag.
    if (lastSlash < 2)
        return -1;
    // Drops the closing quote, the space and "/>".
    const QString source = tag.left(lastSlash - 2);
    const QString fileName = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
    const auto it = m_mapFace.constFind(fileName);
    if (it == m_mapFace.constEnd())
        return -1;
    // The result is the change in length, or -1 when the picture is not in the table. A 30
    // character tag around "emoji_36.png" turned into "[OK]" gives -26.
    const int change = it.value().size() - tag.size();
    tag = it.value();
    return change;
}

void RichTextAnalysis::ParseHtmlMessage(QString &html)
{
    const QRegExp expression(kClosedImageTag);
    int position = 0;
    while ((position = expression.indexIn(html, position)) != -1) {
        QString tag = expression.cap(0);
        // The first image that is not an emoji ends the pass, so the tags after it stay as they
        // are.
        if (ParseFace2Text(tag) == -1)
            break;
        html.replace(position, expression.matchedLength(), tag);
        position += tag.size();
    }
}

void RichTextAnalysis::ParseHtmlDocuments(QString &html)
{
    const int paragraph = html.indexOf(QLatin1String("<p"));
    if (paragraph < 0)
        return;
    // Everything up to the end of the first tag starting with "<p" goes, then everything from the
    // last "</p>". Paragraph tags in between stay: "<p>a</p><p>b</p>" becomes "a</p><p>b".
    html.remove(0, paragraph);
    const int tagEnd = html.indexOf(QLatin1Char('>'));
    html.remove(0, tagEnd + 1);
    const int closing = html.lastIndexOf(QLatin1String("</p>"));
    if (closing >= 0)
        html.truncate(closing);
    if (html == QLatin1String("<br />"))
        html.clear();
}

void RichTextAnalysis::ParseHtmlDocumentsFra(QString &html)
{
    static const QLatin1String kStart("<!--StartFragment-->"), kStartSpaced("<!--StartFragment -->");
    static const QLatin1String kEnd("<!--EndFragment-->"), kEndSpaced("<!--EndFragment -->");
    // The markers occur with and without a space before the closing dashes. Text with neither form
    // of the start marker passes through unchanged.
    keepBetween(html, kStart, kEnd);
    keepBetween(html, kStart, kEndSpaced);
    keepBetween(html, kStartSpaced, kEnd);
    keepBetween(html, kStartSpaced, kEndSpaced);
}

void RichTextAnalysis::ExtractText(QString &html)
{
    // The class excludes "/", so besides images a tag with a slash after its name, such as "<br
    // />", is kept.
    removeAllMatches(html, QStringLiteral("(</?(?!(IMG|img))[^>/]*>)"));
}

bool RichTextAnalysis::EraseHtmlDocumentsFormat(QString &html)
{
    // Stricter than ExtractText(): "<br />" goes as well, and only lower-case "<img" tags are
    // spared.
    return removeAllMatches(html, QStringLiteral("<(?!(img))[^>]*>"));
}

bool RichTextAnalysis::SeparateHtmlImageAndText(QString &html, QList<QString> paths)
{
    const QRegExp expression(QStringLiteral("<(?!(img))[^>]*>"));
    bool found = false;
    int position = 0;
    while ((position = expression.indexIn(html, position)) != -1) {
        QString tag = expression.cap(0);
        const QString path = GetImagePath(tag);
        if (!path.isEmpty())
            paths.append(path);
        html.remove(position, expression.matchedLength());
        found = true;
    }
    return found;
}

QString RichTextAnalysis::GetImagePath(QString &tag)
{
    const int marker = tag.indexOf(QLatin1String("file:///"));
    if (marker < 0)
        return QString();
    // "file://" and an absolute path: the path keeps its leading slash.
    const int start = marker + int(qstrlen("file://"));
    const int quote = tag.indexOf(QLatin1Char('"'), start);
    return quote < 0 ? tag.mid(start) : tag.mid(start, quote - start);
}

void RichTextAnalysis::CalculatedHtmlLength(QString &html)
{
    const QRegExp expression(kClosedImageTag);
    int position = 0;
    while ((position = expression.indexIn(html, position)) != -1) {
        // Each image then weighs four characters. The text itself is changed for this, so pass a
        // copy if the tags are still needed.
        html.replace(position, expression.matchedLength(), QStringLiteral("****"));
        ++position;
    }
}

void RichTextAnalysis::InsertImageSize(QString &html, QString &attributes)
{
    for (const QLatin1String marker : {QLatin1String("<img"), QLatin1String("<IMG")}) {
        int position = html.indexOf(marker);
        while (position >= 0) {
            // After the tag name and the character that follows it.
            const int insertAt = qMin(position + 5, html.size());
            // The attributes land directly before the existing ones, so they must end with their
            // own space: "<img src" with "width=5 " becomes "<img width=5 src".
            html.insert(insertAt, attributes);
            // Continuing behind the inserted text keeps the search from finding anything inside
            // it.
            position = html.indexOf(marker, insertAt + attributes.size());
        }
    }
}

int RichTextAnalysis::getInsertPos(QString html, int n)
{
    // There are never more visible characters than characters, so a larger n can be refused at
    // once.
    if (html.isEmpty() || n < 0 || n > html.size())
        return -1;
    if (n == 0)
        return 0;
    static const QLatin1String kImageStart("<img src=\""), kImageEnd("\" />");
    int visible = 0;
    int index = 0;
    while (index < html.size()) {
        int next = index + 1;
        if (html.midRef(index).startsWith(kImageStart)) {
            // An image tag counts as one visible character.
            const int end = html.indexOf(kImageEnd, index + kImageStart.size());
            if (end >= 0)
                next = end + kImageEnd.size();
        }
        index = next;
        // The index just behind the n-th visible character. In a<img src="x" />b, n = 2 gives 16,
        // the position of "b". Tags other than images are counted letter by letter.
        if (++visible == n)
            return index;
    }
    // Image tags used up so many characters that fewer than n are visible.
    return -1;
}
