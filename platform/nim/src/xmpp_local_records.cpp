#include "xmpp_local_records.h"

#include "nim/nim_json.h"

#include <core_kit/safe_path.h>
#include <journal_core/journal_core.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <utility>

namespace nim_backend {

namespace {

struct Table
{
    const char *name;
    const char *create;
    int columns;
};

const Table kTables[] = {
    {"accounts", "CREATE TABLE IF NOT EXISTS accounts (account TEXT PRIMARY KEY)", 1},
    {"read_marks",
     "CREATE TABLE IF NOT EXISTS read_marks (account TEXT NOT NULL, peer TEXT NOT NULL, archive_id TEXT NOT NULL, "
     "PRIMARY KEY (account, peer))",
     3},
    {"handed", "CREATE TABLE IF NOT EXISTS handed (account TEXT PRIMARY KEY, archive_id TEXT NOT NULL)", 2},
    {"failed_sends",
     "CREATE TABLE IF NOT EXISTS failed_sends (account TEXT NOT NULL, peer TEXT NOT NULL, identity TEXT NOT NULL, "
     "client_id TEXT NOT NULL, type INTEGER NOT NULL, time INTEGER NOT NULL, content TEXT NOT NULL, "
     "attach TEXT NOT NULL, server_ext TEXT NOT NULL, PRIMARY KEY (account, peer, identity))",
     9},
    {"open_sends",
     "CREATE TABLE IF NOT EXISTS open_sends (account TEXT NOT NULL, peer TEXT NOT NULL, identity TEXT NOT NULL, "
     "after_id TEXT NOT NULL, since_ms INTEGER NOT NULL, PRIMARY KEY (account, peer, identity))",
     5},
    {"settled",
     "CREATE TABLE IF NOT EXISTS settled (account TEXT NOT NULL, peer TEXT NOT NULL, archive_id TEXT NOT NULL, "
     "mark TEXT NOT NULL, unread INTEGER NOT NULL, newest_received TEXT NOT NULL, msg_id TEXT NOT NULL, "
     "sender TEXT NOT NULL, time INTEGER NOT NULL, type INTEGER NOT NULL, content TEXT NOT NULL, "
     "attach TEXT NOT NULL, status INTEGER NOT NULL, PRIMARY KEY (account, peer))",
     13},
};

// The files SQLite keeps beside a database while it writes: a journal left
// by a write that did not end belongs to its database and must go where it
// goes, or a new file in its place would take it for its own.
const char *const kCompanions[] = {"-journal", "-wal", "-shm"};

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// Whether an error says the file itself cannot serve (SQLite's primary
// codes): damaged or not a database, read-only, the disk full or failing,
// the file gone. A file another process is writing for a moment (busy,
// locked) still serves, and so does a statement of ours that failed.
bool fileUnusable(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return false;
    switch (code) {
    case 3:  // SQLITE_PERM
    case 8:  // SQLITE_READONLY
    case 10: // SQLITE_IOERR
    case 11: // SQLITE_CORRUPT
    case 13: // SQLITE_FULL
    case 14: // SQLITE_CANTOPEN
    case 26: // SQLITE_NOTADB
        return true;
    default:
        return false;
    }
}

std::string describe(const QSqlError &error)
{
    return error.text().toStdString();
}

bool moveWithCompanions(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        return false;
    for (const char *companion : kCompanions) {
        if (QFileInfo::exists(from + QLatin1String(companion)))
            QFile::rename(from + QLatin1String(companion), to + QLatin1String(companion));
    }
    return true;
}

// The records and the kept pictures hold private messages: the student's
// alone, whatever the umask or an earlier client left. SQLite gives its
// journals the mode of their database.
void makePrivate(const QString &path, mode_t mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// A database file that is not there yet is made empty and private before
// SQLite opens it; one that is there loses what others may do with it (a
// read-only file stays read-only).
void prepareDatabaseFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    struct stat info;
    if (::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        ::chmod(name.constData(), info.st_mode & 0700);
}

std::optional<LocalRecords::FileIdentity> identityOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return LocalRecords::FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

} // namespace

LocalRecords::LocalRecords(QString path)
    : m_path(std::move(path))
    , m_connectionBase(QStringLiteral("xmpp-records-%1").arg(quintptr(this), 0, 16))
{}

LocalRecords::~LocalRecords()
{
    closeConnection();
}

void LocalRecords::closeConnection()
{
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

bool LocalRecords::openConnection(const QString &databaseName, QSqlError *error)
{
    closeConnection();
    const bool onDisk = databaseName != QLatin1String(":memory:");
    if (onDisk)
        prepareDatabaseFile(databaseName);
    m_connection = m_connectionBase + QLatin1Char('-') + QString::number(++m_connections);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(databaseName);
    // Another process of the client may be writing for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) {
        *error = db.lastError();
        return false;
    }
    // The file this connection holds, which stays its file when another
    // process sets it aside.
    m_fileIdentity = onDisk ? identityOf(databaseName) : std::nullopt;
    for (const Table &table : kTables) {
        QSqlQuery query(db);
        if (!query.exec(QLatin1String(table.create))) {
            *error = query.lastError();
            return false;
        }
    }
    return true;
}

void LocalRecords::openOnFirstUse()
{
    if (m_store != Store::None)
        return;
    if (m_path.isEmpty())
        return openInMemory({});
    QSqlError error;
    if (openConnection(m_path, &error)) {
        m_store = Store::File;
        return;
    }
    if (!QFileInfo::exists(m_path)) {
        // Nothing to set aside, and no file can be made there (a folder
        // that is not there, or not ours).
        JLOG_WARN("xmpp: the local records \"{}\" cannot be opened ({}); they are kept in memory", m_path.toStdString(),
                  describe(error));
        return openInMemory({});
    }
    replaceUnusableFile(error);
}

LocalRecords::Contents LocalRecords::readableContents()
{
    Contents contents;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return contents;
    for (const Table &table : kTables) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table.name))))
            continue; // a damaged table gives what it can: nothing
        std::vector<QVariantList> &rows = contents[table.name];
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < table.columns; ++i)
                row << query.value(i);
            rows.push_back(std::move(row));
        }
    }
    return contents;
}

bool LocalRecords::writeContents(const Contents &contents, bool replace)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return false;
    for (const Table &table : kTables) {
        auto rows = contents.find(table.name);
        if (rows == contents.end())
            continue;
        QStringList marks;
        for (int i = 0; i < table.columns; ++i)
            marks << QStringLiteral("?");
        QSqlQuery query(db);
        // Into another's file, what it holds is newer than what was read here.
        bool written = query.prepare(QStringLiteral("INSERT OR %1 INTO %2 VALUES (%3)")
                                         .arg(replace ? QLatin1String("REPLACE") : QLatin1String("IGNORE"),
                                              QLatin1String(table.name), marks.join(QLatin1Char(','))));
        for (auto row = rows->second.begin(); written && row != rows->second.end(); ++row) {
            for (int i = 0; i < row->size(); ++i)
                query.bindValue(i, row->at(i));
            written = query.exec();
        }
        if (!written) {
            query = QSqlQuery();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

void LocalRecords::openInMemory(const Contents &contents)
{
    QSqlError error;
    if (!openConnection(QStringLiteral(":memory:"), &error) || !writeContents(contents))
        JLOG_WARN("xmpp: the local records cannot be kept even in memory ({})", describe(error));
    m_store = Store::Memory;
}

// The file is set aside under its name and the time, so that what it holds
// can still be looked at, and a new one takes its place with all that could
// be read from it. Where no new file can be made (the disk full, the folder
// read-only) the records live in memory for this process, with what could
// be read, and the file stays where it was for the next one.
void LocalRecords::replaceUnusableFile(const QSqlError &reason)
{
    if (fileSetAsideElsewhere()) {
        // Another process found it out first: its new file is the records.
        const Contents contents = readableContents();
        QSqlError error;
        if (openConnection(m_path, &error) && writeContents(contents, false)) {
            m_store = Store::File;
            JLOG_WARN("xmpp: the local records \"{}\" cannot be used ({}); another process set the file aside, "
                      "and this one goes on in the new one",
                      m_path.toStdString(), describe(reason));
            return;
        }
        closeConnection();
        openInMemory(contents);
        JLOG_WARN("xmpp: the local records \"{}\" cannot be used ({}), nor the new file another process made ({}); "
                  "they are kept in memory for this process",
                  m_path.toStdString(), describe(reason), describe(error));
        return;
    }
    const Contents contents = readableContents();
    closeConnection();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = m_path + QStringLiteral(".unusable-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".unusable-") + stamp + QLatin1Char('-') + QString::number(n);
    if (moveWithCompanions(m_path, aside)) {
        QSqlError error;
        if (openConnection(m_path, &error) && writeContents(contents)) {
            m_store = Store::File;
            JLOG_WARN("xmpp: the local records \"{}\" cannot be used ({}); the file was set aside as \"{}\" and a "
                      "new one made with what could be read from it",
                      m_path.toStdString(), describe(reason), aside.toStdString());
            return;
        }
        closeConnection();
        for (const char *companion : kCompanions)
            QFile::remove(m_path + QLatin1String(companion));
        QFile::remove(m_path);
        moveWithCompanions(aside, m_path);
    }
    openInMemory(contents);
    JLOG_WARN("xmpp: the local records \"{}\" cannot be used ({}) and no new file can be made beside it; they are "
              "kept in memory for this process",
              m_path.toStdString(), describe(reason));
}

bool LocalRecords::fileSetAsideElsewhere() const
{
    return m_store == Store::File && m_fileIdentity && identityOf(m_path) != m_fileIdentity;
}

// Whatever this process writes to a file another one set aside is lost to
// both: it goes on in the file now at the records' place.
void LocalRecords::followFileSetAside()
{
    if (!fileSetAsideElsewhere())
        return;
    QSqlError error;
    if (openConnection(m_path, &error)) {
        JLOG_INFO("xmpp: the local records \"{}\" were set aside by another process; this one goes on in the new "
                  "file",
                  m_path.toStdString());
        return;
    }
    closeConnection();
    m_store = Store::None;
    openOnFirstUse();
}

std::optional<QSqlQuery> LocalRecords::run(const QString &sql, const QVariantList &values, const char *what)
{
    openOnFirstUse();
    followFileSetAside();
    // A file that fails is replaced by a new file, and that at most by
    // memory, which does not fail this way.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSqlQuery query(QSqlDatabase::database(m_connection, false));
        bool done = query.prepare(sql);
        if (done) {
            for (const QVariant &value : values)
                query.addBindValue(value);
            done = query.exec();
        }
        if (done)
            return query;
        const QSqlError error = query.lastError();
        if (m_store == Store::File && fileUnusable(error)) {
            query = QSqlQuery();
            replaceUnusableFile(error);
            continue;
        }
        // A record that cannot be written costs the mark after a restart,
        // never the session.
        JLOG_WARN("xmpp: the local records could not {}: {}", what, describe(error));
        return std::nullopt;
    }
    return std::nullopt;
}

nim::IMMessage LocalRecords::keepFailed(const std::string &account, const FailedSend &failed)
{
    const nim::IMMessage m = withKeptPicture(account, failed);
    run(QStringLiteral("INSERT OR REPLACE INTO failed_sends (account, peer, identity, client_id, type, time, "
                       "content, attach, server_ext) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {text(account), text(failed.peer), text(failed.identity), text(m.client_msg_id_), int(m.type_),
         qint64(m.timetag_), text(m.content_), text(m.attach_), text(m.msg_setting_.server_ext_)},
        "keep a failed send");
    return m;
}

void LocalRecords::dropFailed(const std::string &account, const std::string &peer, const std::string &identity)
{
    if (run(QStringLiteral("DELETE FROM failed_sends WHERE account = ? AND peer = ? AND identity = ?"),
            {text(account), text(peer), text(identity)}, "drop a failed send"))
        dropKeptPicture(account, peer, identity);
    settleOpen(account, peer, identity);
}

void LocalRecords::keepOpen(const std::string &account, const OpenSend &open)
{
    keepFailed(account, open.send);
    markOpen(account, open.send.peer, open.send.identity, open.afterId, open.sinceMs);
}

void LocalRecords::markOpen(const std::string &account, const std::string &peer, const std::string &identity,
                            const std::string &afterId, int64_t sinceMs)
{
    run(QStringLiteral(
            "INSERT OR REPLACE INTO open_sends (account, peer, identity, after_id, since_ms) VALUES (?, ?, ?, ?, ?)"),
        {text(account), text(peer), text(identity), text(afterId), qint64(sinceMs)}, "keep an open send");
}

std::vector<LocalRecords::OpenSend> LocalRecords::open(const std::string &account)
{
    std::vector<OpenSend> out;
    std::map<std::pair<std::string, std::string>, std::pair<std::string, int64_t>> places;
    {
        std::optional<QSqlQuery> query =
            run(QStringLiteral("SELECT peer, identity, after_id, since_ms FROM open_sends WHERE account = ?"),
                {text(account)}, "read the open sends");
        if (!query)
            return out;
        while (query->next())
            places[{query->value(0).toString().toStdString(), query->value(1).toString().toStdString()}] = {
                query->value(2).toString().toStdString(), query->value(3).toLongLong()};
    }
    if (places.empty())
        return out;
    for (FailedSend &failed : this->failed(account)) {
        auto place = places.find({failed.peer, failed.identity});
        if (place != places.end())
            out.push_back(OpenSend{std::move(failed), place->second.first, place->second.second});
    }
    return out;
}

void LocalRecords::settleOpen(const std::string &account, const std::string &peer, const std::string &identity)
{
    run(QStringLiteral("DELETE FROM open_sends WHERE account = ? AND peer = ? AND identity = ?"),
        {text(account), text(peer), text(identity)}, "settle an open send");
}

QString LocalRecords::picturesFolder() const
{
    if (m_path.isEmpty())
        return QString();
    const QFileInfo records(m_path);
    return records.absoluteDir().filePath(records.completeBaseName() + QStringLiteral("-pictures"));
}

// The folder of a message's kept file, named by a digest of the message's
// place, so that no text of the message or its partner becomes part of a path.
QString LocalRecords::keptPictureName(const std::string &account, const std::string &peer,
                                      const std::string &identity) const
{
    const std::string place = account + '\n' + peer + '\n' + identity;
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(place), QCryptographicHash::Sha1).toHex());
}

nim::IMMessage LocalRecords::withKeptPicture(const std::string &account, const FailedSend &failed) const
{
    nim::IMMessage m = failed.message;
    if (m.type_ != nim::kNIMMessageTypeImage)
        return m;
    nim::IMImage image;
    nim_json::imageFromJson(m.attach_, image);
    const QFileInfo original(QString::fromStdString(m.local_res_path_));
    QString kept = original.isFile() ? original.absoluteFilePath() : QString();
    const QString folder = picturesFolder();
    if (!folder.isEmpty()) {
        // One folder per message; the copy keeps the file's own name, which
        // its upload and so the partner sees.
        const QDir place(QDir(folder).filePath(keptPictureName(account, failed.peer, failed.identity)));
        const QStringList earlier = place.entryList(QDir::Files);
        if (kept.isEmpty()) {
            // Gone since an earlier failure of this message: its copy stays.
            if (!earlier.isEmpty())
                kept = place.filePath(earlier.first());
        } else if (original.canonicalPath() != QFileInfo(place.path()).canonicalFilePath()) {
            const QString copy = SafePath::childPath(place.path(), original.fileName());
            if (!copy.isEmpty() && QDir().mkpath(place.path())) {
                makePrivate(folder, 0700);
                makePrivate(place.path(), 0700);
                for (const QString &file : earlier)
                    QFile::remove(place.filePath(file));
                if (QFile::copy(kept, copy)) {
                    makePrivate(copy, 0600);
                    kept = copy;
                } else {
                    JLOG_WARN("xmpp: the file of a failed picture could not be kept beside the local records");
                }
            }
        } // else sent again from its kept copy, which it names already
    }
    if (kept.isEmpty())
        return m; // nothing here to keep: its address, if any, stays
    image.url_ = kept.toStdString();
    m.attach_ = nim_json::imageToJson(image);
    m.local_res_path_ = image.url_;
    return m;
}

void LocalRecords::dropKeptPicture(const std::string &account, const std::string &peer,
                                   const std::string &identity) const
{
    const QString folder = picturesFolder();
    if (!folder.isEmpty())
        QDir(QDir(folder).filePath(keptPictureName(account, peer, identity))).removeRecursively();
}


std::vector<LocalRecords::FailedSend> LocalRecords::failed(const std::string &account, const std::string &peer)
{
    std::optional<QSqlQuery> query =
        run(QStringLiteral("SELECT peer, identity, client_id, type, time, content, attach, server_ext FROM "
                           "failed_sends WHERE account = ? AND (? = '' OR peer = ?) ORDER BY time, identity"),
            {text(account), text(peer), text(peer)}, "read the failed sends");
    std::vector<FailedSend> out;
    if (!query)
        return out;
    while (query->next()) {
        FailedSend failed;
        failed.peer = query->value(0).toString().toStdString();
        failed.identity = query->value(1).toString().toStdString();
        nim::IMMessage &m = failed.message;
        m.session_type_ = nim::kNIMSessionTypeP2P;
        m.receiver_accid_ = failed.peer;
        m.client_msg_id_ = query->value(2).toString().toStdString();
        m.type_ = static_cast<nim::NIMMessageType>(query->value(3).toInt());
        m.timetag_ = query->value(4).toLongLong();
        m.content_ = query->value(5).toString().toStdString();
        m.attach_ = query->value(6).toString().toStdString();
        m.msg_setting_.server_ext_ = query->value(7).toString().toStdString();
        m.status_ = nim::kNIMMsgLogStatusSendFailed;
        if (m.type_ == nim::kNIMMessageTypeImage) {
            nim::IMImage image;
            if (nim_json::imageFromJson(m.attach_, image) && QFileInfo(QString::fromStdString(image.url_)).isFile())
                m.local_res_path_ = image.url_; // its kept file, to send it from
        }
        out.push_back(std::move(failed));
    }
    return out;
}

std::optional<std::string> LocalRecords::readMark(const std::string &account, const std::string &peer)
{
    std::optional<QSqlQuery> query =
        run(QStringLiteral("SELECT archive_id FROM read_marks WHERE account = ? AND peer = ?"),
            {text(account), text(peer)}, "read a read mark");
    if (!query || !query->next())
        return std::nullopt;
    return query->value(0).toString().toStdString();
}

void LocalRecords::setReadMark(const std::string &account, const std::string &peer, const std::string &archiveId)
{
    run(QStringLiteral("INSERT OR REPLACE INTO read_marks (account, peer, archive_id) VALUES (?, ?, ?)"),
        {text(account), text(peer), text(archiveId)}, "keep a read mark");
}

std::map<std::string, std::string> LocalRecords::readMarks(const std::string &account)
{
    std::map<std::string, std::string> marks;
    std::optional<QSqlQuery> query = run(QStringLiteral("SELECT peer, archive_id FROM read_marks WHERE account = ?"),
                                         {text(account)}, "read the read marks");
    if (!query)
        return marks;
    while (query->next())
        marks.emplace(query->value(0).toString().toStdString(), query->value(1).toString().toStdString());
    return marks;
}

void LocalRecords::notePartner(const std::string &account, const std::string &peer)
{
    run(QStringLiteral("INSERT OR IGNORE INTO read_marks (account, peer, archive_id) VALUES (?, ?, '')"),
        {text(account), text(peer)}, "note a partner");
}

std::optional<std::string> LocalRecords::handedUpTo(const std::string &account)
{
    std::optional<QSqlQuery> query = run(QStringLiteral("SELECT archive_id FROM handed WHERE account = ?"),
                                         {text(account)}, "read how far the archive was handed out");
    if (!query || !query->next())
        return std::nullopt;
    return query->value(0).toString().toStdString();
}

void LocalRecords::setHandedUpTo(const std::string &account, const std::string &archiveId)
{
    run(QStringLiteral("INSERT OR REPLACE INTO handed (account, archive_id) VALUES (?, ?)"),
        {text(account), text(archiveId)}, "keep how far the archive was handed out");
}

void LocalRecords::keepSettled(const std::string &account, const std::vector<Settled> &changed,
                               const std::vector<std::string> &dropped, const std::string &handed)
{
    std::vector<Statement> statements;
    for (const Settled &s : changed) {
        const nim::SessionData &r = s.row;
        statements.push_back(
            {QStringLiteral("INSERT OR REPLACE INTO settled (account, peer, archive_id, mark, unread, newest_received, "
                            "msg_id, sender, time, type, content, attach, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                            "?, ?, ?, ?)"),
             {text(account), text(s.peer), text(handed), text(s.mark), s.unread, text(s.newestReceived),
              text(r.msg_id_), text(r.msg_sender_accid_), qint64(r.msg_timetag_), int(r.msg_type_),
              text(r.msg_content_), text(r.msg_attach_), int(r.msg_status_)}});
    }
    for (const std::string &peer : dropped)
        statements.push_back(
            {QStringLiteral("DELETE FROM settled WHERE account = ? AND peer = ?"), {text(account), text(peer)}});
    statements.push_back(
        {QStringLiteral("UPDATE settled SET archive_id = ? WHERE account = ?"), {text(handed), text(account)}});
    statements.push_back({QStringLiteral("INSERT OR REPLACE INTO handed (account, archive_id) VALUES (?, ?)"),
                          {text(account), text(handed)}});
    // One write for all: a row moved to `handed` without its change would
    // count wrong at the next sign-in.
    runTogether(statements, "keep the sessions");
}

bool LocalRecords::runTogether(const std::vector<Statement> &statements, const char *what)
{
    openOnFirstUse();
    followFileSetAside();
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlError error;
        bool done = db.transaction();
        if (!done)
            error = db.lastError();
        for (auto statement = statements.begin(); done && statement != statements.end(); ++statement) {
            QSqlQuery query(db);
            done = query.prepare(statement->sql);
            if (done) {
                for (const QVariant &value : statement->values)
                    query.addBindValue(value);
                done = query.exec();
            }
            if (!done)
                error = query.lastError();
        }
        if (done) {
            done = db.commit();
            if (!done)
                error = db.lastError();
        }
        if (done)
            return true;
        db.rollback();
        if (m_store == Store::File && fileUnusable(error)) {
            replaceUnusableFile(error);
            continue;
        }
        JLOG_WARN("xmpp: the local records could not {}: {}", what, describe(error));
        return false;
    }
    return false;
}

std::map<std::string, LocalRecords::Settled> LocalRecords::settled(const std::string &account)
{
    std::map<std::string, Settled> out;
    std::optional<QSqlQuery> query =
        run(QStringLiteral("SELECT peer, archive_id, mark, unread, newest_received, msg_id, sender, time, type, "
                           "content, attach, status FROM settled WHERE account = ?"),
            {text(account)}, "read the kept sessions");
    if (!query)
        return out;
    while (query->next()) {
        Settled s;
        s.peer = query->value(0).toString().toStdString();
        s.archiveId = query->value(1).toString().toStdString();
        s.mark = query->value(2).toString().toStdString();
        s.unread = query->value(3).toInt();
        s.newestReceived = query->value(4).toString().toStdString();
        nim::SessionData &r = s.row;
        r.id_ = s.peer;
        r.type_ = nim::kNIMSessionTypeP2P;
        r.unread_count_ = s.unread;
        r.msg_id_ = query->value(5).toString().toStdString();
        r.msg_sender_accid_ = query->value(6).toString().toStdString();
        r.msg_timetag_ = query->value(7).toLongLong();
        r.msg_type_ = static_cast<nim::NIMMessageType>(query->value(8).toInt());
        r.msg_content_ = query->value(9).toString().toStdString();
        r.msg_attach_ = query->value(10).toString().toStdString();
        r.msg_status_ = static_cast<nim::NIMMsgLogStatus>(query->value(11).toInt());
        out.emplace(s.peer, std::move(s));
    }
    return out;
}

bool LocalRecords::knowsAccount(const std::string &account)
{
    std::optional<QSqlQuery> query =
        run(QStringLiteral("SELECT 1 FROM accounts WHERE account = ?"), {text(account)}, "look up an account");
    // Records that cannot say (another process holding them past the wait)
    // do not make the account new here: that would take his whole archive
    // for read.
    return !query || query->next();
}

void LocalRecords::noteAccount(const std::string &account)
{
    run(QStringLiteral("INSERT OR IGNORE INTO accounts (account) VALUES (?)"), {text(account)}, "note an account");
}

} // namespace nim_backend
