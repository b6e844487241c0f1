#pragma once

#include <home_frame/home_records.h>

#include <QAbstractListModel>
#include <QDateTime>
#include <QFontMetrics>
#include <QItemDelegate>
#include <QPixmap>

class AvatarBook;

namespace SessionRole {
enum {
    Accid = 256,
    AvatarUrl = 257,
    Nickname = 258,
    Remark = 259,
    SessionType = 260,
    LastMsgText = 261,
    UnreadCount = 262,
    LastMsgTime = 263,
    LastMsgType = 264,
    LastMsgState = 265,
    IsFriend = 266,
    ExtraText = 267,
    Avatar = 268,
};
}

// The recent private-chat sessions, one row per partner, with their avatars
// and the unread total.
class SessionListMode : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit SessionListMode(QObject *parent = nullptr);

    void addSession(LessonWigetHelper::SessionStruct session);
    void setSessionList(const QList<LessonWigetHelper::SessionStruct> &sessions);
    void deleteSession(const QString &accountId);
    void clearSessions();
    void setSessionMsgState(const QString &accountId, LessonWigetHelper::enMsgState state);
    void setSessionUnReadNum(const QString &accountId, int count);
    void updateFriendRemark(const QString &accountId, const QString &remark);
    void updateSingleSessionUserInfo(const LessonWigetHelper::SessionPersonStruct &person);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    AvatarBook *avatars() const { return m_pAvatars; }

    // The last message as the list shows it: "[图片]" for a picture, a text
    // with "<" escaped and line feeds as spaces, any other kind unchanged.
    static QString listedText(const QString &text, int messageType);
    // "9:05" for today, "昨天", or "24/3/5" (short form); the long form adds
    // the clock to the day. Times from 1001000000000 on are milliseconds.
    static QString formatMsgTime(qint64 time, bool shortForm, const QDateTime &now = QDateTime::currentDateTime());
    // The name a row shows: the remark of a friend, else the nickname, else
    // the account id.
    static QString displayName(const QModelIndex &index);

signals:
    void signal_UpdateUnReadNum(int unReadTotal);

private:
    int rowOf(const QString &accountId) const;
    void reset();
    void emitUnreadTotal();

    QList<LessonWigetHelper::SessionStruct> m_rows;
    AvatarBook *m_pAvatars = nullptr;
};

// Paints a session row and reports presses on its delete icon and double
// clicks.
class SessionItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit SessionItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    struct Badge
    {
        int width = 0; // 0: no badge
        QString text;
        int roundness = 0;
    };
    // The unread badge for `count` at scale `scale`.
    static Badge badgeFor(int count, double scale);
    QRect deleteSquare(const QRect &row) const;
    // Where the last message of a row at `scale` goes (after the sending or
    // failed mark when `marked`); the unread badge follows its right edge.
    static QRect messageRect(const QRect &item, double scale, bool marked);
    static int messagePixelSize(double scale);
    // Where the time of the last message of a row `row` at `scale` goes; it
    // is drawn in the last message's font.
    static QRect timeRect(const QRect &row, double scale);
    // The last message as the row shows it in a box `width` pixels wide.
    static QString shownMessage(const QString &text, double scale, const QFontMetrics &metrics, int width);

signals:
    void signal_SessionItemDelegate_DeleteSessionItem(QModelIndex index);
    void signal_SessionItemDelegate_DoubelClick(QModelIndex index);

private:
    QPixmap m_sending;
    QPixmap m_failed;
    QPixmap m_delete;
    float m_scale = 1.0f;
};
