#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVariant>

class QNetworkAccessManager;
class QNetworkReply;

// The avatars of the friend and session lists: one 38 x 38 round picture per
// account, read from the shared "icon" cache or downloaded over https into it.
class AvatarBook : public QObject
{
    Q_OBJECT
public:
    // With `keepFirstPicture`, an account that has a picture keeps it.
    AvatarBook(bool keepFirstPicture, QObject *parent);

    // Shows the account's cached picture, or starts its download, or gives it
    // the default picture; returns the cache file's path (empty when the
    // address is not a secure one).
    QString resolve(const QString &accid, const QString &url);
    // The account's round picture, or an invalid value.
    QVariant picture(const QString &accid) const;
    int pendingCount() const { return m_pending.size(); }

    // A round picture as the lists draw it, cut to the shape of the default
    // picture; the default picture itself when `path` cannot be read.
    static QPixmap roundPicture(const QString &path);

signals:
    // A download ended and changed what the list shows.
    void pictureArrived();

private slots:
    void replyFinished(QNetworkReply *reply);

private:
    struct Pending
    {
        QString accid;
        QString path;
    };

    void setAvatar(const QString &accid, const QString &path);

    bool m_bKeepFirstPicture = false;
    QNetworkAccessManager *m_pManager = nullptr;
    QHash<QNetworkReply *, Pending> m_pending;
    QHash<QString, QPixmap> m_pictures;
};
