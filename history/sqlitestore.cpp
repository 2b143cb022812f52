#include "history/sqlitestore.h"

#include <QFileInfo>

namespace history::sql {

QByteArray quoted(QByteArrayView name)
{
    QByteArray text = name.toByteArray();
    text.replace('"', "\"\"");
    return '"' + text + '"';
}

const QList<QByteArray> &shippedSchema()
{
    const QByteArray index = QByteArray(Table) + "_" + IssueField;
    static const QList<QByteArray> schema = {
        QByteArray("CREATE TABLE " + quoted(Table) + " (" + quoted(SerialField) + " INTEGER, " + quoted(IssueField)
                   + " INTEGER, " + quoted(DigitsField) + " TEXT)"),
        QByteArray("CREATE UNIQUE INDEX " + quoted(index) + " ON " + quoted(Table) + " (" + quoted(IssueField) + ")"),
    };
    return schema;
}

QByteArray countRowsSql()
{
    return "SELECT COUNT(*) FROM " + quoted(Table);
}

QByteArray insertDrawSql()
{
    return "INSERT INTO " + quoted(Table) + " (" + quoted(SerialField) + ", " + quoted(IssueField) + ", "
           + quoted(DigitsField) + ") VALUES (?1, ?2, ?3)";
}

QByteArray rowsWithRowidSql()
{
    return "SELECT _rowid_, " + quoted(SerialField) + ", " + quoted(IssueField) + ", " + quoted(DigitsField) + " FROM "
           + quoted(Table);
}

QByteArray digitsOfRowSql()
{
    return "SELECT " + quoted(DigitsField) + " FROM " + quoted(Table) + " WHERE _rowid_ = ?1";
}

QByteArray setSerialOfRowSql()
{
    return "UPDATE " + quoted(Table) + " SET " + quoted(SerialField) + " = ?1 WHERE _rowid_ = ?2";
}

Connection::~Connection()
{
    close();
}

int Connection::open(const QString &path, Mode mode)
{
    close();
    const QFileInfo file(path);
    if (mode != Mode::Create && !file.isFile()) {
        return SQLITE_CANTOPEN;
    }
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    // SQLite takes file names in UTF-8 on every system; QFile::encodeName would give Windows' ANSI
    // code page, in which a folder such as %LOCALAPPDATA%\算号通 cannot be opened.
    const int result = sqlite3_open_v2(file.absoluteFilePath().toUtf8().constData(), &m_db, flags, nullptr);
    if (result != SQLITE_OK) {
        close();
        return result;
    }
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    return SQLITE_OK;
}

void Connection::close()
{
    // Every statement is finalized by its owner before; a close that still fails leaves nothing
    // to do but let SQLite free the handle once they are.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

int Connection::execute(const char *sql)
{
    return m_db ? sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE;
}

bool Connection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

bool Connection::isReadOnly() const
{
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

Statement::Statement(const Connection &connection, const QByteArray &sql)
    : Statement(connection.handle(), sql)
{}

Statement::Statement(sqlite3 *connection, const QByteArray &sql)
{
    if (!connection) {
        return;
    }
    m_prepared = sqlite3_prepare_v2(connection, sql.data(), int(sql.size()), &m_statement, nullptr);
    if (m_prepared != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

int Statement::step()
{
    return m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE;
}

int Statement::run()
{
    const int result = step();
    reset();
    return result;
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
}

Transaction::Transaction(Connection &connection, Kind kind)
    : m_connection(connection)
{
    m_began = m_connection.execute(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
    m_open = m_began == SQLITE_OK;
}

Transaction::~Transaction()
{
    rollback();
}

int Transaction::commit()
{
    if (!m_open) {
        return SQLITE_MISUSE;
    }
    const int result = m_connection.execute("COMMIT");
    if (result != SQLITE_OK) {
        rollback();
    }
    m_open = false;
    return result;
}

void Transaction::rollback()
{
    // After an I/O error, a full disk or a lack of memory SQLite may have undone the transaction
    // by itself; whatever is still open is undone here.
    if (m_open && m_connection.inTransaction()) {
        m_connection.execute("ROLLBACK");
    }
    m_open = false;
}

} // namespace history::sql
