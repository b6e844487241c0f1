#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

class QAction;
class QMovie;

// The read-only view in which chat is shown: lines of a coloured sender name
// and the message, with links made clickable and emoji tokens shown as
// pictures; pictures (animated when they are GIF files); system lines. Text
// and names are always shown as text, never as markup. A view can follow its
// content: it fixes its height to its text, narrows to the text's natural
// width and reports its height.
class WIDGET_KIT_EXPORT MyTextBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit MyTextBrowser(QWidget *parent = nullptr);
    ~MyTextBrowser() override;

    // Read-only views only: true makes the view follow content changes.
    void SetOpenHeightAdaptive(bool follow);
    void SetOpenWidthAdaptive(bool follow);
    int GetTextHeight();

    // A text line without sender (chat bubbles). Always true.
    bool ShowConntentString(const QString &text);
    // The name, "：" and the text, coloured for the own user or another.
    bool ShowLeftOrRightConntentString(const QString &name, const QString &text, bool self);
    // A classroom message line; highlight shows its text purple.
    void ShowSpecialConntentString(const QString &name, const QString &text, const bool &highlight);
    // A system text in a colour, optionally followed by a picture. False when
    // both are empty.
    bool ShowSysMsg(const QString &text, const QString &imagePath, QColor colour);
    // A picture aligned left or right (chat bubbles). False when the file is
    // no picture.
    bool ShowConntentImage(const QString &path, bool left);
    // The name, "：" and a picture (classroom). Always true.
    bool ShowConntentImage(const QString &name, const QString &path, bool self);
    // The HTML of a name and text line, without adding it.
    QString ShowContentFace(const QString &name, const QString &text, bool self);
    // Adds a text in a black 16 px span.
    bool ShowContentFace(const QString &text);
    // The wire text and picture paths of the view's content. Always true.
    bool GetTextImageMsg(QString &text, QStringList &paths);

signals:
    void signal_MyTextBrowserHeight(int height);
    // A picture was double-clicked.
    void signal_PhotoLensPath(QString filepath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void slot_textAreaChange();
    void slot_anchorClicked(const QUrl &url);
    void slot_subAnimate(int frame);

private:
    struct LineColours
    {
        QString name;
        QString text;
        QString link;
    };
    QString setFontStyle(const QString &text, int pixelSize, const QString &colour, const QString &family) const;
    QString linkSpan(const QString &text, const QString &colour) const;
    QString messageHtml(const QString &nameSpan, const QString &text, const LineColours &colours) const;
    void addTextLine(const QString &nameSpan, const QString &text, const LineColours &colours);
    QTextCursor endCursor() const;
    void alignLastBlock(Qt::Alignment alignment, bool withMargins);
    void addPicture(const QString &path);

    QAction *m_pActionCopy = nullptr;
    int m_nTextHeight = 0;
    bool m_bWidthAdaptive = false;
    int m_nIdealWidth = 0;
    bool m_bMenuShowing = false;
    QHash<QMovie *, QUrl> m_hashMovie;
    int m_nFontPixelSize = 14;
};
