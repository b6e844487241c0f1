#pragma once

// What the XMPP backend must find again after a restart and the server does
// not hold for it: the own private messages whose send failed (the server
// never took them, so its archive cannot show them; or whether it took them
// is still open: a send is kept from its press until its proof, and the
// archive is asked at the next sign-in) and, per conversation,
// the last received message the student has read (so that what came after
// counts as unread, whenever it came), the partners who wrote, and how far
// the archive was handed out. One SQLite file keeps them for every
// account signed in on this machine, keyed by the account's address; two
// processes of the client may use it at once (the one signing out and the
// one starting), which SQLite's own locking serves. The file and the kept
// pictures are the student's alone (0600, their folders 0700).
//
// Lives on the backend's thread: the database connection is made on first
// use, on that thread, and closed with the object. Without a file (an empty
// path, or one that cannot be opened, which the log tells) the records are
// kept in memory and last as long as the object. A file that opens is not
// yet one that works: where its tables cannot be made, read or written (it
// is damaged, read-only, or its disk is full) it is set aside under its name
// and the time and a new one made with what could still be read from it, or,
// where no new file can be made either, the records are kept in memory for
// the process; the log says it once, and the statement that found it out
// runs again on what replaced the file, so nothing of this process is lost.
// A process whose file another one set aside meanwhile goes on in the new
// file at the records' place and sets nothing aside.
//
// A failed picture is kept with its file: a copy in a folder beside the
// records file ("<records>-pictures/<digest>/<its name>"), which its
// attachment's address then names, so that its chat shows it and it can be
// sent again after a restart whatever became of the original. The copy goes
// with its record.

#include "nim/nim_backend_export.h"
#include "nim/nim_records.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QSqlError;

namespace nim_backend {

class NIM_BACKEND_EXPORT LocalRecords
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
    // Returns the message as kept (a picture names its kept file).
    nim::IMMessage keepFailed(const std::string &account, const FailedSend &failed);
    void dropFailed(const std::string &account, const std::string &peer, const std::string &identity);
    // The account's failed sends with `peer` (all peers when empty), oldest first.
    std::vector<FailedSend> failed(const std::string &account, const std::string &peer = std::string());

    // A failed send whose fate was still open when its session ended: the
    // place the own archive stood at before it was sent (after the item
    // `afterId`; without one, from `sinceMs` on, 0: the archive's start),
    // where the next sign-in looks for it.
    struct OpenSend
    {
        FailedSend send;
        std::string afterId;
        int64_t sinceMs = 0;
    };
    // Keeps it failed, and to be looked for.
    void keepOpen(const std::string &account, const OpenSend &open);
    // A failed send kept already is to be looked for after that place.
    void markOpen(const std::string &account, const std::string &peer, const std::string &identity,
                  const std::string &afterId, int64_t sinceMs);
    // The account's failed sends still to be looked for, oldest first.
    std::vector<OpenSend> open(const std::string &account);
    // Looked for and not found: it stays failed, and is looked for no more.
    // (Dropping a failed send drops this too.)
    void settleOpen(const std::string &account, const std::string &peer, const std::string &identity);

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
    // A conversation as the session list showed it when the archive had
    // been handed out up to `archiveId`: its row, the read mark it was
    // counted from, what was unread after it, and the newest received
    // message. A sign-in whose pages pass that id and bring nothing older of
    // him need not read the conversation again.
    struct Settled
    {
        std::string peer;
        std::string archiveId;
        std::string mark;
        int unread = 0;
        std::string newestReceived;
        nim::SessionData row;
    };
    // Keeps the rows of `changed`, drops those of `dropped`, and moves every
    // kept row of the account (and how far the archive was handed out) to
    // `handed`, at once.
    void keepSettled(const std::string &account, const std::vector<Settled> &changed,
                     const std::vector<std::string> &dropped, const std::string &handed);
    std::map<std::string, Settled> settled(const std::string &account);
    // Whether the account signed in with these records before; noting it
    // makes it known.
    bool knowsAccount(const std::string &account);
    void noteAccount(const std::string &account);

    // The folder of the kept pictures' files.
    QString picturesFolder() const;

private:
    enum class Store { None, File, Memory };
    // Each table's rows, by table name.
    using Contents = std::map<std::string, std::vector<QVariantList>>;

    // Runs one statement with its values (opening the records on first
    // use), once more on what replaced the file when the file turned out
    // unusable; none when it failed (logged).
    std::optional<QSqlQuery> run(const QString &sql, const QVariantList &values, const char *what);
    struct Statement
    {
        QString sql;
        QVariantList values;
    };
    // Runs statements in one transaction, all again on what replaced the
    // file when the file turned out unusable; false when they failed (logged).
    bool runTogether(const std::vector<Statement> &statements, const char *what);
    void openOnFirstUse();
    // A new connection to `databaseName`, with the tables made.
    bool openConnection(const QString &databaseName, QSqlError *error);
    void closeConnection();
    void openInMemory(const Contents &contents);
    void replaceUnusableFile(const QSqlError &reason);
    Contents readableContents();
    // `replace`: rows read here replace the file's rows of the same key;
    // else the file's stay.
    bool writeContents(const Contents &contents, bool replace = true);
    // Whether the file at the records' place is no longer the one this
    // connection holds: another process set it aside.
    bool fileSetAsideElsewhere() const;
    void followFileSetAside();
    // The message as it is kept: a picture's file copied (see above).
    nim::IMMessage withKeptPicture(const std::string &account, const FailedSend &failed) const;
    void dropKeptPicture(const std::string &account, const std::string &peer, const std::string &identity) const;
    QString keptPictureName(const std::string &account, const std::string &peer, const std::string &identity) const;

public:
    struct FileIdentity
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity &o) const { return device == o.device && inode == o.inode; }
        bool operator!=(const FileIdentity &o) const { return !(*this == o); }
    };

private:
    QString m_path;
    std::optional<FileIdentity> m_fileIdentity;
    QString m_connectionBase;
    QString m_connection; // empty while none is open
    int m_connections = 0;
    Store m_store = Store::None;
};

} // namespace nim_backend
