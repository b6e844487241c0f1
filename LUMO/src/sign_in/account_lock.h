#pragma once

// One account signed in once per user session: an exclusive flock on a
// per-account file in the user's runtime folder. The kernel drops the lock
// when the holding process ends, however it ends, so a crashed or killed
// client never locks its account for good.

#include <QObject>
#include <QString>

// A Qt child of its owner, so the owner's header needs only its name.
class AccountLock : public QObject
{
    Q_OBJECT

public:
    explicit AccountLock(QObject *parent = nullptr);
    ~AccountLock() override;

    // Takes the account's lock, giving up any other account's first. False
    // when another holder (another process, or this object already) has it.
    bool acquire(qint64 uid);
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // "<runtime folder>/lumo-account-<uid>.lock"; empty without a runtime folder.
    static QString lockFilePath(qint64 uid);

private:
    int m_fd = -1;
    qint64 m_uid = 0;
};
