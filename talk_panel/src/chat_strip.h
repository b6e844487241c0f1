#pragma once

#include <talk_panel/chat_interface_help.h>

#include <widget_kit/base_round_label.h>

#include <QItemDelegate>
#include <QListWidgetItem>
#include <QObject>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;

// The round avatar of a tile: the picture with its rim cut away, a light
// overlay while the mouse is over it, and a click signal for the left button.
class chatIcon : public BaseRoundLabel
{
    Q_OBJECT
public:
    explicit chatIcon(QWidget *parent);

    bool isHovered() const { return hover; }

signals:
    void signal_clickChatIcon();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool hover = false;
};

// One tile of the conversation strip: avatar, name cut to three characters,
// an unread mark, a delete button shown while the mouse is over the tile and
// a selection frame.
class ChatTableIcon : public QWidget
{
    Q_OBJECT
public:
    explicit ChatTableIcon(QListWidget *parent);

    void setUserInfo(ChatInterfaceHelp::UserInfo info);
    void updateUserInfo(ChatInterfaceHelp::UserInfo info);
    void setRemark(QString remark);
    void setNewMsgMark(bool on);
    void setSelected(bool on);
    void setHeadIcon(QString url);
    void setNickName(QString nickName, QString remark, bool useRemark);

    ChatInterfaceHelp::UserInfo storedInfo() const { return userInfo; }

signals:
    void signal_selectChatObject(ChatInterfaceHelp::UserInfo userinfo);
    void signal_DelectCahtObject(QString userID);

public slots:
    void slot_selectChatObject();
    void slot_DeleteChatObject();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setupUi();
    void showName(const QString &name);

    ChatInterfaceHelp::UserInfo userInfo;
    QGridLayout *gridLayout = nullptr;
    QWidget *widget = nullptr;
    QWidget *widget_icon = nullptr;
    chatIcon *label_icon = nullptr;
    QLabel *label_newMsg = nullptr;
    QPushButton *pushButton_delete = nullptr;
    QLabel *label_nick = nullptr;
};

// The delegate of the strip and of the message list: paints nothing of its
// own (no hover, selection or focus marks), so the row widgets show through.
class chatListDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    chatListDelegate(QObject *parent, bool hoverColour);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool hoverColour;
};

// An item of the message list, ordered by the 64-bit key in role 262.
class chatListItem
    : public QObject
    , public QListWidgetItem
{
    Q_OBJECT
public:
    static constexpr int OrderRole = Qt::UserRole + 6;

    explicit chatListItem(QListWidget *list);

    bool operator<(const QListWidgetItem &other) const override;
};
