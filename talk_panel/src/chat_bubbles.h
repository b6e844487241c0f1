#pragma once

#include <talk_panel/chat_interface_help.h>

#include <QWidget>

class BaseRoundLabel;
class MyTextBrowser;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QMovie;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

// What both message bubbles are made of: the sender's round avatar, a tail,
// the read-only text view and a small status area (failed mark or loading
// animation). The row is always 32 px taller than the text view, and the
// view is as wide as its text up to the room the row leaves.
class ChatBubbleBase : public QWidget
{
    Q_OBJECT
public:
    MyTextBrowser *textView() const { return textEdit; }
    // The status area: hidden, or on page 0 (failed mark) or 1 (loading).
    bool statusShown() const;
    int statusPage() const;
    // The row gives up its list item (the list is about to delete it).
    void forgetItem() { item = nullptr; }
    // How long a picture download may stall before it fails (30 s); tests
    // shorten it.
    static void setDownloadTimeoutForTesting(int milliseconds);

public slots:
    void slot_HeightChanged(int height);
    void slot_PhotoLensPath(QString filePath);

protected:
    ChatBubbleBase(QListWidgetItem *item, QString folderAccount, bool ownSide, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    void showStatusFailed();
    void showStatusLoading();
    void hideStatus();
    // Starts downloading msg's picture into the account's picture folder;
    // false (and no request) when its address or name is refused.
    bool startDownload();
    // Shows msg's address as a link instead of a picture when it is one not
    // fetched for where it lies; false otherwise.
    bool showAsLink();
    // Shows a picture file in the view, replacing what it showed.
    void showPicture(const QString &path);
    void showPlaceholder();
    // The sender's avatar, or the default picture without one.
    void showAvatar(QString url);
    void fitText();
    void releaseManager();
    virtual void downloadFinished(QNetworkReply *reply) = 0;

    QListWidgetItem *item;
    QString folderAccount;
    QString downloadPath;
    QNetworkAccessManager *manager = nullptr;
    QMovie *movie = nullptr;
    ChatInterfaceHelp::ChatRoomMsgStruct msg;
    bool ownSide;

    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *verticalLayout_headIcon = nullptr;
    BaseRoundLabel *label_icon = nullptr;
    QWidget *widget = nullptr;
    QWidget *textwidget = nullptr;
    QLabel *label = nullptr;
    MyTextBrowser *textEdit = nullptr;
    QStackedWidget *msgStatus = nullptr;
    QPushButton *pushButton_msgStatus = nullptr;
    QLabel *label_load = nullptr;
    QLineEdit *lineEdit = nullptr;

private:
    void setupUi();
};

// A message received from the partner. A picture is downloaded by the bubble
// itself; a failed download shows the reload button.
class BaseChatWidgetLeft : public ChatBubbleBase
{
    Q_OBJECT
public:
    BaseChatWidgetLeft(QListWidgetItem *item, QString folderAccount, QWidget *parent);

    void setTextMsg(ChatInterfaceHelp::ChatRoomMsgStruct m);
    void setImageMsg(ChatInterfaceHelp::ChatRoomMsgStruct m);
    // 0 status hidden, 1 failed (reload button), 2 loading.
    void setLoadStatus(int status);

signals:
    void signal_reportMainHisChatFailed(QString senderID, QString content, int type, QString uuid);

public slots:
    void replyFinished(QNetworkReply *reply);
    void slot_reLoadingMsg();

protected:
    void downloadFinished(QNetworkReply *reply) override { replyFinished(reply); }
};

// A message of the signed-in user: it shows the send in progress, fails
// after a time-out without a result, and resends (or, for a picture that did
// not load, downloads again) from its failed mark.
class BaseChatWidgetRight : public ChatBubbleBase
{
    Q_OBJECT
public:
    enum FailKind { NotFailed = 0, SendFailed = 1, LoadFailed = 2 };

    BaseChatWidgetRight(QListWidgetItem *item, QString folderAccount, QWidget *parent);

    void setTextMsg(ChatInterfaceHelp::ChatRoomMsgStruct m, bool history);
    bool setImageMsg(ChatInterfaceHelp::ChatRoomMsgStruct m, bool history);
    void setSendStatus(int status);
    void setAvatar(QString url);

    bool isFailed() const { return failed; }
    int failureKind() const { return failKind; }
    bool isWaitingForResult() const;

    // How long a send waits for its result (4600 ms); tests shorten it.
    static void setSendTimeoutForTesting(int milliseconds);

signals:
    void signal_sendFailedTextMsgAgain(QString senderID, QString senderNick, QString senderIcon, QString text,
                                       QString uuid);
    void signal_sendFailedTextMsgAgain(QString senderID, QString senderNick, QString senderIcon, QString text,
                                       QString uuid, QString ext);
    void signal_sendFailedIMGMsgAgain(QString senderID, QString senderNick, QString senderIcon, QString img,
                                      QString uuid);
    void signal_sendFailedIMGMsgAgain(QString senderID, QString senderNick, QString senderIcon, QString img,
                                      QString uuid, QString ext);
    void signal_reportMainHisChatFailed(QString senderID, QString content, int type, QString uuid);

public slots:
    void slot_reSendMsg();
    void replyFinished(QNetworkReply *reply);
    void slot_timeout();

protected:
    void downloadFinished(QNetworkReply *reply) override { replyFinished(reply); }

private:
    void showSending();
    void showFailed(int kind);

    bool failed = false;
    int failKind = NotFailed;
    QTimer *sendTimer = nullptr;
};

// A time line between messages: a small grey centred text.
class ChatSyeMsgWidget : public QWidget
{
    Q_OBJECT
public:
    ChatSyeMsgWidget(QListWidgetItem *item, QWidget *parent);

    void setSysText(QString text, QString second);
    void setHighlightText(QString text);
    QString text() const;
    void forgetItem() { item = nullptr; }

private:
    QListWidgetItem *item;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_msg = nullptr;
    QLabel *label_icon = nullptr;
};
