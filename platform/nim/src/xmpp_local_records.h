#pragma once

// What the XMPP backend must find again after a restart and the server does
// not hold for it: the own private messages whose send failed (the server
// never took them, so its archive cannot show them) and, per conversation,
// the last received message the student has read (so that what came after
// counts as unread, whenever it came), the partners who wrote, and how far
// the archive was handed out. One SQLite file keeps them for every
// account signed in on this machine, keyed by the account's address; two
// processes of the client may use it at once (the one signing out and the
// one starting), which SQLite's own locking serves.
//
// Lives on the backend's thread: the database connection is made on first
// use, on that thread, and closed with the object. Without a file (an empty
// path, or one that cannot be opened, which the log tells) the records are
// kept in memory and last as long as the object.

#include "nim/nim_records.h"

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nim_backend {

class LocalRecords
{
public:
    explicit LocalRecords(QString path);
    ~LocalRecords();
    LocalRecords(const LocalRecords &) = delete;
    LocalRecords &operator=(const LocalRecords &) = delete;

    // An own message whose send failed, as its conversation shows it.
    struct FailedSend
    {
        std::string peer;
        std::string identity; // its identity in the conversation
        nim::IMMessage message;
    };

    // `account` is the account's bare address throughout.
    void keepFailed(const std::string &account, const FailedSend &failed);
    void dropFailed(const std::string &account, const std::string &peer, const std::string &identity);
    // The account's failed sends with `peer` (all peers when empty), oldest first.
    std::vector<FailedSend> failed(const std::string &account, const std::string &peer = std::string());

    // The archive id of the last received message read in the conversation
    // with `peer`; none when nothing was ever read there.
    std::optional<std::string> readMark(const std::string &account, const std::string &peer);
    void setReadMark(const std::string &account, const std::string &peer, const std::string &archiveId);
    // Every partner the records know, with his read mark; an empty id: a
    // partner who wrote here and of whom nothing was read yet.
    std::map<std::string, std::string> readMarks(const std::string &account);
    // A partner who wrote: known from now on (his mark, if any, stays).
    void notePartner(const std::string &account, const std::string &peer);
    // The newest archive id the account was handed on this machine, so that
    // the next sign-in knows how far back whoever wrote since can be.
    std::optional<std::string> handedUpTo(const std::string &account);
    void setHandedUpTo(const std::string &account, const std::string &archiveId);
    // Whether the account signed in with these records before; noting it
    // makes it known.
    bool knowsAccount(const std::string &account);
    void noteAccount(const std::string &account);

private:
    // The connection, opened (with its tables) on first use.
    QString connection();

    QString m_path;
    QString m_connection;
    bool m_opened = false;
};

} // namespace nim_backend
