#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;

// The chat room's announcement over the chat page. Closed, a 40 x 30 icon
// button at the top right; open, a light-blue panel across the page, 108 px
// high, with the title, the text and a close button. A new text opens it.
// The text is rich text: only the teacher or the server sets it.
class Annoucement : public QWidget
{
    Q_OBJECT
public:
    explicit Annoucement(QWidget *parent);
    ~Annoucement() override;

    void setAnnounceText(QString text);

    bool isOpen() const;
    QTextEdit *textView() const { return m_pTextEdit; }

    // The rich text shown for an announcement.
    static QString announcementHtml(QString text);

public slots:
    void slot_showAnnounce();
    void slot_closeAnnounce();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int parentWidth() const;
    void fitToParent();

    QTextEdit *m_pTextEdit = nullptr;
    QPushButton *m_pButton = nullptr;
    QPushButton *m_pIconButton = nullptr;
    QWidget *m_pPanel = nullptr;
};

// A one-line bar telling the user that someone mentioned him: the sender's
// nick, "：" and the message, cut to 28 GBK bytes (the tool tip holds it whole).
// Clicking the text hands back the message's id; the close button asks the
// owner to remove the bar.
class AtaPrompt : public QWidget
{
    Q_OBJECT
public:
    explicit AtaPrompt(QWidget *parent);
    ~AtaPrompt() override;

    void setPrompt(QString text, QString uid);
    QLabel *promptLabel() const { return label_prompt; }

signals:
    void signal_AtaPrompt_close();
    void signal_AtaPrompt_click(QString strUid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();

    QString m_id;
    QWidget *BaseBoard = nullptr;
    QLabel *label_prompt = nullptr;
    QPushButton *pushButton_close = nullptr;
};
