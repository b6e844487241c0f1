#include "xmpp_local_records.h"

#include <journal_core/journal_core.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace nim_backend {

namespace {

const char *const kTables[] = {
    "CREATE TABLE IF NOT EXISTS accounts (account TEXT PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS read_marks (account TEXT NOT NULL, peer TEXT NOT NULL, archive_id TEXT NOT NULL, "
    "PRIMARY KEY (account, peer))",
    "CREATE TABLE IF NOT EXISTS handed (account TEXT PRIMARY KEY, archive_id TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS failed_sends (account TEXT NOT NULL, peer TEXT NOT NULL, identity TEXT NOT NULL, "
    "client_id TEXT NOT NULL, type INTEGER NOT NULL, time INTEGER NOT NULL, content TEXT NOT NULL, "
    "attach TEXT NOT NULL, server_ext TEXT NOT NULL, PRIMARY KEY (account, peer, identity))",
};

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// Runs a prepared statement; a failure is logged, not thrown: a record that
// cannot be written costs the mark after a restart, never the session.
bool run(QSqlQuery &query, const char *what)
{
    if (query.exec())
        return true;
    JLOG_WARN("xmpp: the local records could not {}: {}", what, query.lastError().text().toStdString());
    return false;
}

} // namespace

LocalRecords::LocalRecords(QString path)
    : m_path(std::move(path))
    , m_connection(QStringLiteral("xmpp-records-%1").arg(quintptr(this), 0, 16))
{}

LocalRecords::~LocalRecords()
{
    if (!m_opened)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString LocalRecords::connection()
{
    if (m_opened)
        return m_connection;
    m_opened = true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path.isEmpty() ? QStringLiteral(":memory:") : m_path);
    // Another process of the client may be writing for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open() && !m_path.isEmpty()) {
        JLOG_WARN("xmpp: the local records \"{}\" cannot be opened ({}); they are kept in memory", m_path.toStdString(),
                  db.lastError().text().toStdString());
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
    }
    for (const char *table : kTables) {
        QSqlQuery query(db);
        query.prepare(QLatin1String(table));
        run(query, "make their tables");
    }
    return m_connection;
}

void LocalRecords::keepFailed(const std::string &account, const FailedSend &failed)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO failed_sends (account, peer, identity, client_id, type, time, "
                                 "content, attach, server_ext) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const nim::IMMessage &m = failed.message;
    for (const QVariant &value :
         {QVariant(text(account)), QVariant(text(failed.peer)), QVariant(text(failed.identity)),
          QVariant(text(m.client_msg_id_)), QVariant(int(m.type_)), QVariant(qint64(m.timetag_)),
          QVariant(text(m.content_)), QVariant(text(m.attach_)), QVariant(text(m.msg_setting_.server_ext_))})
        query.addBindValue(value);
    run(query, "keep a failed send");
}

void LocalRecords::dropFailed(const std::string &account, const std::string &peer, const std::string &identity)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("DELETE FROM failed_sends WHERE account = ? AND peer = ? AND identity = ?"));
    query.addBindValue(text(account));
    query.addBindValue(text(peer));
    query.addBindValue(text(identity));
    run(query, "drop a failed send");
}

std::vector<LocalRecords::FailedSend> LocalRecords::failed(const std::string &account, const std::string &peer)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("SELECT peer, identity, client_id, type, time, content, attach, server_ext FROM "
                                 "failed_sends WHERE account = ? AND (? = '' OR peer = ?) ORDER BY time, identity"));
    query.addBindValue(text(account));
    query.addBindValue(text(peer));
    query.addBindValue(text(peer));
    std::vector<FailedSend> out;
    if (!run(query, "read the failed sends"))
        return out;
    while (query.next()) {
        FailedSend failed;
        failed.peer = query.value(0).toString().toStdString();
        failed.identity = query.value(1).toString().toStdString();
        nim::IMMessage &m = failed.message;
        m.session_type_ = nim::kNIMSessionTypeP2P;
        m.receiver_accid_ = failed.peer;
        m.client_msg_id_ = query.value(2).toString().toStdString();
        m.type_ = static_cast<nim::NIMMessageType>(query.value(3).toInt());
        m.timetag_ = query.value(4).toLongLong();
        m.content_ = query.value(5).toString().toStdString();
        m.attach_ = query.value(6).toString().toStdString();
        m.msg_setting_.server_ext_ = query.value(7).toString().toStdString();
        m.status_ = nim::kNIMMsgLogStatusSendFailed;
        out.push_back(std::move(failed));
    }
    return out;
}

std::optional<std::string> LocalRecords::readMark(const std::string &account, const std::string &peer)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("SELECT archive_id FROM read_marks WHERE account = ? AND peer = ?"));
    query.addBindValue(text(account));
    query.addBindValue(text(peer));
    if (!run(query, "read a read mark") || !query.next())
        return std::nullopt;
    return query.value(0).toString().toStdString();
}

void LocalRecords::setReadMark(const std::string &account, const std::string &peer, const std::string &archiveId)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO read_marks (account, peer, archive_id) VALUES (?, ?, ?)"));
    query.addBindValue(text(account));
    query.addBindValue(text(peer));
    query.addBindValue(text(archiveId));
    run(query, "keep a read mark");
}

std::map<std::string, std::string> LocalRecords::readMarks(const std::string &account)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("SELECT peer, archive_id FROM read_marks WHERE account = ?"));
    query.addBindValue(text(account));
    std::map<std::string, std::string> marks;
    if (!run(query, "read the read marks"))
        return marks;
    while (query.next())
        marks.emplace(query.value(0).toString().toStdString(), query.value(1).toString().toStdString());
    return marks;
}

void LocalRecords::notePartner(const std::string &account, const std::string &peer)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO read_marks (account, peer, archive_id) VALUES (?, ?, '')"));
    query.addBindValue(text(account));
    query.addBindValue(text(peer));
    run(query, "note a partner");
}

std::optional<std::string> LocalRecords::handedUpTo(const std::string &account)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("SELECT archive_id FROM handed WHERE account = ?"));
    query.addBindValue(text(account));
    if (!run(query, "read how far the archive was handed out") || !query.next())
        return std::nullopt;
    return query.value(0).toString().toStdString();
}

void LocalRecords::setHandedUpTo(const std::string &account, const std::string &archiveId)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO handed (account, archive_id) VALUES (?, ?)"));
    query.addBindValue(text(account));
    query.addBindValue(text(archiveId));
    run(query, "keep how far the archive was handed out");
}

bool LocalRecords::knowsAccount(const std::string &account)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("SELECT 1 FROM accounts WHERE account = ?"));
    query.addBindValue(text(account));
    return run(query, "look up an account") && query.next();
}

void LocalRecords::noteAccount(const std::string &account)
{
    QSqlQuery query(QSqlDatabase::database(connection()));
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO accounts (account) VALUES (?)"));
    query.addBindValue(text(account));
    run(query, "note an account");
}

} // namespace nim_backend
