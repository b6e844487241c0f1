#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QString>
#include <QStringList>
#include <QTextEdit>

class QAction;
class QImage;
class QMimeData;
class QUrl;

// The rich-text field in which the user writes chat messages: text, emoji
// pictures and pictures. It writes the chat wire text (emoji as tokens, the
// pictures listed apart), counts the message's length against a maximum,
// shows a placeholder while empty, leaves Return and Enter to the hosting
// window, and can fix its height to its content.
class WIDGET_KIT_EXPORT MyTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit MyTextEdit(QWidget *parent = nullptr);
    ~MyTextEdit() override;

    // The wire text of the content and the local paths of its pictures, in
    // document order. Always true.
    bool GetTextImageMsg(QString &text, QStringList &paths);
    // The length the message will have: an emoji counts its token, a picture
    // file two, any other image one.
    int CalculateTextNumber();
    // 0 or less switches the limit off.
    void SetTextMaxLength(int maxLength);
    void setPlaceholderText(const QString &placeholder);
    // Inserts a picture at the cursor, scaled to fit half the field.
    void dropImage(const QUrl &url, const QImage &image, bool unused = false);
    void setTextEditAcceptDrops(bool accept);
    void SetOpenHeightAdaptive(bool follow);
    void SetOpenWidthAdaptive(bool follow);
    int GetTextHeight();

signals:
    void signal_MyTextEditHeight(int height);
    // An edit made the message too long and was undone.
    void signal_MyTextMaxLength();
    // A picture was double-clicked.
    void signal_PhotoLensPath(QString filepath);

protected:
    void TextEditClear();
    void dropTextFile(const QUrl &url);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private slots:
    void slot_textChanged();
    void slot_textAreaChanged();

private:
    void showPlaceholder();
    void pastePicture(const QImage &image);
    void dropUrl(const QUrl &url);
    void reportPasteFailure(const QString &reason);
    void openLinkOfParagraph(const QString &paragraph);

    QAction *m_pActionCut = nullptr;
    QAction *m_pActionCopy = nullptr;
    QAction *m_pActionPaste = nullptr;
    int m_nMaxLength = 500;
    int m_nTextHeight = 0;
    bool m_bWidthAdaptive = false;
    int m_nIdealWidth = 0;
    QString m_strPlaceholder;
    bool m_bMenuShowing = false;
};
