#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The one way into the draw database: SQLite's C API behind a connection, a statement and a
// transaction that clean up after themselves, the table's schema and names in one place. No Gui.
namespace history::sql {

// The table and its fields as the program ships them and addresses them.
inline constexpr char Table[] = "表";
inline constexpr char SerialField[] = "序号";
inline constexpr char IssueField[] = "期号";
inline constexpr char DigitsField[] = "开奖号码";

// An SQL name in double quotes, any quote in it doubled.
QByteArray quoted(QByteArrayView name);

// The statements that make the table as the program ships it; 期号 is unique, so a page
// downloaded again replaces its draws instead of repeating them.
const QList<QByteArray> &shippedSchema();

// Statements on the table, written once here.
QByteArray countRowsSql();
// 序号, 期号 and 开奖号码 of a new row: ?1, ?2, ?3.
QByteArray insertDrawSql();
// Every row as _rowid_, 序号, 期号, 开奖号码.
QByteArray rowsWithRowidSql();
// 开奖号码 of the row whose rowid is ?1.
QByteArray digitsOfRowSql();
// Sets 序号 to ?1 in the row whose rowid is ?2.
QByteArray setSerialOfRowSql();

// Long enough to outwait another program's short write, short enough not to freeze the window
// for long when the file stays locked.
constexpr int BusyTimeoutMs = 1000;

// One connection to a database file, closed when the object ends. Only this thread uses it, so it
// takes no locks of its own.
class Connection
{
public:
    enum class Mode
    {
        ReadOnly,
        // An existing file only: a file that vanished is not made anew.
        ReadWrite,
        // The file is made where there is none.
        Create,
    };

    Connection() = default;
    ~Connection();
    Q_DISABLE_COPY_MOVE(Connection)

    // SQLITE_OK or why the file could not be opened. ReadOnly and ReadWrite open a file that is
    // there and nothing else; every mode waits BusyTimeoutMs for another program's lock.
    int open(const QString &path, Mode mode);
    void close();

    sqlite3 *handle() const
    {
        return m_db;
    }
    bool isOpen() const
    {
        return m_db != nullptr;
    }
    // Runs statements that return no rows; SQLITE_OK or the first failure's code.
    int execute(const char *sql);
    // Whether a transaction is open: after an I/O error, a full disk or a lack of memory SQLite
    // may have ended it by itself.
    bool inTransaction() const;
    // Whether the file was opened read-only, as SQLite does where it cannot write it.
    bool isReadOnly() const;

private:
    sqlite3 *m_db = nullptr;
};

// A prepared statement, finalized when the object ends. Invalid when the SQL could not be
// prepared (no such table, not a database); its result code then tells why.
class Statement
{
public:
    Statement(const Connection &connection, const QByteArray &sql);
    // On a connection's handle; none for a null handle.
    Statement(sqlite3 *connection, const QByteArray &sql);
    ~Statement();
    Q_DISABLE_COPY_MOVE(Statement)

    bool isValid() const
    {
        return m_statement != nullptr;
    }
    // The result of preparing it.
    int prepared() const
    {
        return m_prepared;
    }
    sqlite3_stmt *get() const
    {
        return m_statement;
    }

    // The next row: SQLITE_ROW, SQLITE_DONE or an error.
    int step();
    // Runs a statement that returns no row and makes it ready to run again: SQLITE_DONE or an error.
    int run();
    void reset();

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_prepared = SQLITE_MISUSE;
};

// A transaction that is rolled back when the object ends, unless it was committed.
class Transaction
{
public:
    enum class Kind
    {
        // Reads see one state of the file.
        Deferred,
        // The write lock is taken up front, so that nothing changes the table under the writer and
        // a file another program holds is given up after one wait.
        Immediate,
    };

    Transaction(Connection &connection, Kind kind);
    ~Transaction();
    Q_DISABLE_COPY_MOVE(Transaction)

    // SQLITE_OK where the transaction began.
    int began() const
    {
        return m_began;
    }
    // SQLITE_OK or why the commit failed; the transaction is then undone.
    int commit();
    void rollback();

private:
    Connection &m_connection;
    int m_began = SQLITE_MISUSE;
    bool m_open = false;
};

} // namespace history::sql
