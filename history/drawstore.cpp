#include "history/drawstore.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "history/sqlitestore.h"

using namespace Qt::StringLiterals;

namespace history {

namespace {

const QString SerialField = QString::fromUtf8(sql::SerialField);
const QString IssueField = QString::fromUtf8(sql::IssueField);
const QString DigitsField = QString::fromUtf8(sql::DigitsField);

using sql::Connection;

QByteArray quotedName(const QString &name)
{
    return sql::quoted(name.toUtf8());
}

using sql::Statement;

bool execute(sqlite3 *connection, const char *sql)
{
    return connection && sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// How the rows of one read came out.
enum class RowsRead
{
    Failed,
    Read,
    // The fast read found keys whose order only SQLite can tell: read again with its ORDER BY.
    NeedSqlOrder,
};

// Where the draw's fields stand in the rows of a SELECT * on the table (-1: missing), and how
// such a row becomes a draw. Small enough to be copied into each read loop, where its places stay
// in registers.
struct DrawFields
{
    int serial = -1;
    int issue = -1;
    int digits = -1;

    bool hasKeys() const
    {
        return serial >= 0 && issue >= 0;
    }

    // Appends the draw in the current row. With plainKeys, every 序号 and 期号 must be a stored
    // integer of 32 bits, the only values whose order a sort of the list reproduces exactly; on
    // any other value nothing is appended and the result is false.
    bool append(sqlite3_stmt *row, bool plainKeys, DrawList &draws) const
    {
        bool plain = true;
        const qint32 serialValue = key(row, serial, plainKeys, plain);
        const qint32 issueValue = key(row, issue, plainKeys, plain);
        if (!plain) {
            return false;
        }
        const auto *text = digits < 0 ? nullptr : sqlite3_column_text(row, digits);
        draws.append(
            serialValue,
            issueValue,
            QByteArrayView(reinterpret_cast<const char *>(text), text ? sqlite3_column_bytes(row, digits) : 0));
        return true;
    }

    // A missing field reads as 0, any other value as its low 32 bits.
    static qint32 key(sqlite3_stmt *row, int column, bool plainKeys, bool &plain)
    {
        if (column < 0) {
            return 0;
        }
        // The type is asked first: a conversion by sqlite3_column_int64() may change it.
        const bool integer = !plainKeys || sqlite3_column_type(row, column) == SQLITE_INTEGER;
        const sqlite3_int64 value = sqlite3_column_int64(row, column);
        if (plainKeys) {
            plain = plain && integer && value >= std::numeric_limits<qint32>::min()
                    && value <= std::numeric_limits<qint32>::max();
        }
        return static_cast<qint32>(value);
    }
};

// The table's field names, from a statement that selects all of them, and the draw's places.
struct TableFields
{
    explicit TableFields(sqlite3_stmt *row)
    {
        for (int column = 0; column < sqlite3_column_count(row); ++column) {
            names.append(QString::fromUtf8(sqlite3_column_name(row, column)));
        }
        draw = {static_cast<int>(names.indexOf(SerialField)),
                static_cast<int>(names.indexOf(IssueField)),
                static_cast<int>(names.indexOf(DigitsField))};
    }

    QStringList names;
    DrawFields draw;
};

// A row SQLite cannot give (a damaged page of the file) keeps its place in the list, as 序号 0,
// 期号 0 and an empty 开奖号码, and the rows after it still come.
void appendUnreadable(DrawList &draws)
{
    draws.append(0, 0, {});
}

// A name under which SQLite gives the table's rowid, one that none of its columns has taken;
// empty when all have been.
QByteArray rowidName(const QStringList &columns)
{
    for (const char *name : {"_rowid_", "rowid", "oid"}) {
        if (!columns.contains(QLatin1StringView(name), Qt::CaseInsensitive)) {
            return name;
        }
    }
    return {};
}

bool newerFirst(const DrawList &draws, qsizetype a, qsizetype b)
{
    return draws.serial(a) != draws.serial(b) ? draws.serial(a) > draws.serial(b) : draws.issue(a) > draws.issue(b);
}

// Puts draws read in any order newest first; the unreadable rows (indexes, rising) are left out
// of the comparison. False when two draws have the same 序号 and 期号, as SQL leaves their order to
// SQLite, or when readable draws are out of order around an unreadable one: only SQLite's sort of
// the keys can tell that one's place.
bool sortNewestFirst(DrawList &draws, const std::vector<qsizetype> &unreadable)
{
    const qsizetype count = draws.size();
    bool sorted = true;
    if (unreadable.empty()) {
        for (qsizetype i = 1; i < count && sorted; ++i) {
            sorted = newerFirst(draws, i - 1, i);
        }
    } else {
        qsizetype previous = -1;
        auto skip = unreadable.cbegin();
        for (qsizetype i = 0; i < count && sorted; ++i) {
            if (skip != unreadable.cend() && *skip == i) {
                ++skip;
                continue;
            }
            sorted = previous < 0 || newerFirst(draws, previous, i);
            previous = i;
        }
        if (!sorted) {
            return false;
        }
    }
    if (sorted) {
        return true;
    }
    QList<qsizetype> order(count);
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(), [&draws](qsizetype a, qsizetype b) {
        return newerFirst(draws, a, b);
    });
    for (qsizetype i = 1; i < count; ++i) {
        if (!newerFirst(draws, order[i - 1], order[i])) {
            return false;
        }
    }
    draws = draws.reordered(order);
    return true;
}

// Draws are stored with rising 序号, so the table read backwards is nearly always newest first
// already, without the sort that ORDER BY 序号 would cost; the order is checked, and mended here
// or left to SQLite's ORDER BY where only SQLite can tell it. After a row that fails, the read
// goes on at the row stored before it.
RowsRead
readBackwards(sqlite3 *db, const QByteArray &table, const TableFields &fields, qsizetype records, DrawList &draws)
{
    const QByteArray rowid = rowidName(fields.names);
    const DrawFields draw = fields.draw;
    if (!draw.hasKeys() || rowid.isEmpty()) {
        return RowsRead::NeedSqlOrder;
    }
    const QByteArray from = " FROM " + table + " WHERE " + rowid + " <= ?1 ORDER BY " + rowid + " DESC";
    Statement rows(db, "SELECT *" + from);
    // The rowid of a row that failed: the next one after those read since the read last began.
    Statement failed(db, "SELECT " + rowid + from + " LIMIT 1 OFFSET ?2");
    if (!rows.isValid() || !failed.isValid()) {
        return RowsRead::NeedSqlOrder;
    }
    std::vector<qsizetype> unreadable;
    sqlite3_int64 bound = std::numeric_limits<sqlite3_int64>::max();
    // Where the list stood when the read last began.
    qsizetype startOfRead = 0;
    sqlite3_bind_int64(rows.get(), 1, bound);
    // Five digits a draw is the usual case; the arena grows for longer texts.
    draws.reserve(records, records * 5);
    while (draws.size() < records) {
        const int step = sqlite3_step(rows.get());
        if (step == SQLITE_ROW) {
            if (!draw.append(rows.get(), true, draws)) {
                return RowsRead::NeedSqlOrder;
            }
            continue;
        }
        sqlite3_reset(rows.get());
        // Fewer rows than counted: rowids that are not the table's own (a view's), for one.
        if (step == SQLITE_DONE) {
            return RowsRead::NeedSqlOrder;
        }
        sqlite3_bind_int64(failed.get(), 1, bound);
        sqlite3_bind_int64(failed.get(), 2, draws.size() - startOfRead);
        const bool found = sqlite3_step(failed.get()) == SQLITE_ROW;
        const sqlite3_int64 failedRowid = found ? sqlite3_column_int64(failed.get(), 0) : 0;
        sqlite3_reset(failed.get());
        if (!found) {
            return RowsRead::NeedSqlOrder;
        }
        unreadable.push_back(draws.size());
        appendUnreadable(draws);
        if (failedRowid == std::numeric_limits<sqlite3_int64>::min()) {
            break;
        }
        bound = failedRowid - 1;
        startOfRead = draws.size();
        sqlite3_bind_int64(rows.get(), 1, bound);
    }
    return sortNewestFirst(draws, unreadable) ? RowsRead::Read : RowsRead::NeedSqlOrder;
}

// SQLite's sort of the keys alone, with each row then read by its rowid: slower, but a row that
// fails takes only itself out. False when the keys themselves cannot all be read.
bool readByRowid(sqlite3 *db,
                 const QByteArray &table,
                 const TableFields &fields,
                 const QByteArray &order,
                 qsizetype records,
                 DrawList &draws)
{
    const QByteArray rowid = rowidName(fields.names);
    if (rowid.isEmpty()) {
        return false;
    }
    const DrawFields draw = fields.draw;
    Statement keys(db, "SELECT " + rowid + " FROM " + table + order);
    Statement row(db, "SELECT * FROM " + table + " WHERE " + rowid + " = ?1");
    if (!keys.isValid() || !row.isValid()) {
        return false;
    }
    int step = SQLITE_ROW;
    while (draws.size() < records && (step = sqlite3_step(keys.get())) == SQLITE_ROW) {
        sqlite3_bind_int64(row.get(), 1, sqlite3_column_int64(keys.get(), 0));
        if (sqlite3_step(row.get()) == SQLITE_ROW) {
            draw.append(row.get(), false, draws);
        } else {
            appendUnreadable(draws);
        }
        sqlite3_reset(row.get());
    }
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

// The table in the order of SQLite's own ORDER BY 序号 DESC, 期号 DESC.
RowsRead readSorted(sqlite3 *db, const QByteArray &table, const TableFields &fields, qsizetype records, DrawList &draws)
{
    const QByteArray order = " ORDER BY " + quotedName(SerialField) + " DESC, " + quotedName(IssueField) + " DESC";
    Statement sorted(db, "SELECT * FROM " + table + order);
    if (!sorted.isValid()) {
        return RowsRead::Failed;
    }
    const DrawFields draw = fields.draw;
    draws.reserve(records, records * 5);
    int step = SQLITE_ROW;
    while (draws.size() < records && (step = sqlite3_step(sorted.get())) == SQLITE_ROW) {
        draw.append(sorted.get(), false, draws);
    }
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        // One failed row ends SQLite's sort for all, or for every row after it.
        DrawList byRowid;
        if (readByRowid(db, table, fields, order, records, byRowid)) {
            draws = std::move(byRowid);
        }
    }
    while (draws.size() < records) {
        appendUnreadable(draws);
    }
    return RowsRead::Read;
}

// Whether a result code means another connection held the lock for longer than the wait.
bool isLockCode(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// How one read of the table ended.
enum class TableRead
{
    Read,
    Failed,
    Locked,
};

// Reads the table inside one read transaction, so the count and the rows see the same table. The
// list holds exactly as many draws as the table counts: a row that cannot be read keeps its place.
TableRead readTable(const QString &path, DrawList &draws)
{
    Connection connection;
    if (connection.open(path, Connection::Mode::ReadOnly) != SQLITE_OK) {
        return TableRead::Failed;
    }
    sqlite3 *db = connection.handle();
    if (!execute(db, "BEGIN")) {
        return TableRead::Failed;
    }
    TableRead read = TableRead::Failed;
    {
        const QByteArray table = sql::quoted(sql::Table);
        Statement count(db, "SELECT COUNT(*) FROM " + table);
        // Prepared only, for the names of the fields.
        Statement all(db, "SELECT * FROM " + table);
        const int counted = count.isValid() && all.isValid() ? sqlite3_step(count.get()) : count.prepared();
        if (counted == SQLITE_ROW) {
            const qsizetype records = sqlite3_column_int64(count.get(), 0);
            const TableFields fields(all.get());
            RowsRead result = readBackwards(db, table, fields, records, draws);
            if (result == RowsRead::NeedSqlOrder) {
                draws = {};
                result = readSorted(db, table, fields, records, draws);
            }
            read = result == RowsRead::Read ? TableRead::Read : TableRead::Failed;
            draws.squeeze();
            draws.setFieldNames(fields.names);
        } else if (isLockCode(counted)) {
            read = TableRead::Locked;
        }
    }
    if (read != TableRead::Read) {
        draws = {};
    }
    execute(db, "ROLLBACK");
    return read;
}

// An append cut short by a crash leaves a hot journal that a read-only connection cannot roll
// back; a writing connection restores the last saved state.
bool recoverJournal(const QString &path)
{
    Connection connection;
    if (connection.open(path, Connection::Mode::ReadWrite) != SQLITE_OK) {
        return false;
    }
    Statement probe(connection.handle(), "SELECT COUNT(*) FROM sqlite_master");
    return probe.isValid() && sqlite3_step(probe.get()) == SQLITE_ROW;
}

// Binds one draw; a null text would be stored as NULL, and the field holds text.
void bindDraw(
    sqlite3_stmt *statement, int serial, int issue, int digits, const DrawRecord &draw, const QByteArray &text)
{
    sqlite3_bind_int(statement, serial, draw.serial);
    sqlite3_bind_int(statement, issue, draw.issue);
    sqlite3_bind_text(statement, digits, text.isNull() ? "" : text.constData(), int(text.size()), SQLITE_STATIC);
}

} // namespace

QString databasePath(const QString &programDirectory)
{
    return QDir::toNativeSeparators(programDirectory) + QDir::separator() + u"kerudat.mdb"_s;
}

DrawList readDraws(const QString &databasePath)
{
    return readStoredDraws(databasePath).draws;
}

StoredDraws readStoredDraws(const QString &databasePath)
{
    StoredDraws stored;
    const TableRead read = readTable(databasePath, stored.draws);
    // The journal of a program that holds the file locked is its own, not one left by a crash.
    if (read == TableRead::Locked) {
        stored.locked = true;
    } else if (read == TableRead::Failed && QFileInfo::exists(databasePath + u"-journal"_s)
               && recoverJournal(databasePath)) {
        stored.draws = {};
        stored.locked = readTable(databasePath, stored.draws) == TableRead::Locked;
    }
    return stored;
}

bool appendDraws(const QString &databasePath, const QList<DrawRecord> &page)
{
    return appendPage(databasePath, page) == AppendResult::Stored;
}

AppendResult appendPage(const QString &databasePath, const QList<DrawRecord> &page)
{
    Connection connection;
    if (connection.open(databasePath, Connection::Mode::ReadWrite) != SQLITE_OK) {
        return AppendResult::Failed;
    }
    sqlite3 *db = connection.handle();
    const auto failure = [](int code) {
        return isLockCode(code) ? AppendResult::Locked : AppendResult::Failed;
    };
    // The write lock is taken up front: a file another program holds is given up after one wait,
    // not once for every row.
    if (const int began = connection.execute("BEGIN IMMEDIATE"); began != SQLITE_OK) {
        return failure(began);
    }
    const QByteArray table = sql::quoted(sql::Table);
    const QByteArray serial = quotedName(SerialField);
    const QByteArray issue = quotedName(IssueField);
    const QByteArray digits = quotedName(DigitsField);
    const QByteArray columns = " (" + serial + ", " + issue + ", " + digits + ") VALUES (?1, ?2, ?3)";
    // OR ABORT overrides a ROLLBACK that the file declares on a column: a rejected row undoes its own
    // statement only, never the rows stored before it.
    Statement insert(db,
                     "INSERT OR ABORT INTO " + table + columns + " ON CONFLICT (" + issue + ") DO UPDATE SET " + serial
                         + " = excluded." + serial + ", " + digits + " = excluded." + digits);
    // Without a unique 期号 in the file, the same replacement is an update before the insert.
    const bool plain = !insert.isValid();
    Statement update(plain ? db : nullptr,
                     "UPDATE OR ABORT " + table + " SET " + serial + " = ?1, " + digits + " = ?3 WHERE " + issue
                         + " = ?2");
    Statement plainInsert(plain ? db : nullptr, "INSERT OR ABORT INTO " + table + columns);
    sqlite3_stmt *const adding = plain ? plainInsert.get() : insert.get();
    if (!adding) {
        // Not a draw table: the file is left exactly as it was.
        execute(db, "ROLLBACK");
        return failure(insert.prepared());
    }
    // Stores one draw: SQLITE_DONE, or the result of the statement that failed.
    const auto store = [&](const DrawRecord &draw) {
        const QByteArray text = draw.digits.toUtf8();
        if (update.isValid()) {
            bindDraw(update.get(), 1, 2, 3, draw, text);
            const int result = sqlite3_step(update.get());
            sqlite3_reset(update.get());
            if (result == SQLITE_DONE && sqlite3_changes(db) > 0) {
                return result;
            }
            if (result != SQLITE_DONE && sqlite3_get_autocommit(db)) {
                return result;
            }
        }
        bindDraw(adding, 1, 2, 3, draw, text);
        const int result = sqlite3_step(adding);
        sqlite3_reset(adding);
        return result;
    };
    // Rows whose rejection took the whole transaction with it: left out when the page is replayed.
    std::vector<bool> dropped(std::size_t(page.size()), false);
    bool allStored = true;
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (dropped[std::size_t(i)]) {
            continue;
        }
        const int result = store(page.at(i));
        if (result == SQLITE_DONE) {
            continue;
        }
        allStored = false;
        // A rejected row fails alone: SQLite undoes that statement and the transaction goes on.
        if (!sqlite3_get_autocommit(db)) {
            continue;
        }
        // The transaction is gone. A trigger's RAISE(ROLLBACK) rejects its row that way: the page is
        // begun again without that row. After an I/O error, a full disk, a lock it could not get or a
        // lack of memory, the page is given up: each later row would be stored on its own, part of
        // a page. Each replay drops one more row, so a page replays at most once per row.
        if ((result & 0xff) != SQLITE_CONSTRAINT) {
            return failure(result);
        }
        if (const int began = connection.execute("BEGIN IMMEDIATE"); began != SQLITE_OK) {
            return failure(began);
        }
        dropped[std::size_t(i)] = true;
        i = -1;
    }
    if (const int committed = connection.execute("COMMIT"); committed != SQLITE_OK) {
        if (!sqlite3_get_autocommit(db)) {
            execute(db, "ROLLBACK");
        }
        return failure(committed);
    }
    return allStored ? AppendResult::Stored : AppendResult::SomeRejected;
}

StoreState checkStore(const QString &databasePath)
{
    const QFileInfo file(databasePath);
    if (!file.exists()) {
        return StoreState::Missing;
    }
    if (!file.isFile()) {
        return StoreState::NotADrawStore;
    }
    Connection connection;
    const int opened = connection.open(databasePath, Connection::Mode::ReadWrite);
    if (opened != SQLITE_OK) {
        return (opened & 0xff) == SQLITE_CANTOPEN ? StoreState::ReadOnly : StoreState::NotADrawStore;
    }
    int version = 0;
    {
        const QByteArray fields = "SELECT " + quotedName(SerialField) + ", " + quotedName(IssueField) + ", "
                                  + quotedName(DigitsField) + " FROM " + sql::quoted(sql::Table) + " LIMIT 0";
        const sql::Statement select(connection, fields);
        if (!select.isValid()) {
            const int code = select.prepared() & 0xff;
            return isLockCode(code) ? StoreState::Locked : StoreState::NotADrawStore;
        }
        sql::Statement userVersion(connection, "PRAGMA user_version");
        if (userVersion.step() == SQLITE_ROW) {
            version = sqlite3_column_int(userVersion.get(), 0);
        }
    }
    if (connection.isReadOnly()) {
        return StoreState::ReadOnly;
    }
    // Writing the header's user version back unchanged makes SQLite write its journal beside the
    // file; the rollback then leaves the file untouched.
    sql::Transaction transaction(connection, sql::Transaction::Kind::Immediate);
    int code = transaction.began();
    if (code == SQLITE_OK) {
        const QByteArray write = "PRAGMA user_version = " + QByteArray::number(version);
        code = connection.execute(write.constData());
    }
    transaction.rollback();
    if (code == SQLITE_OK) {
        return StoreState::Usable;
    }
    return isLockCode(code) ? StoreState::Locked : StoreState::ReadOnly;
}

bool compactStore(const QString &databasePath)
{
    Connection connection;
    if (connection.open(databasePath, Connection::Mode::ReadWrite) != SQLITE_OK) {
        return false;
    }
    // Only a sound draw database is rewritten: a foreign or damaged file is left exactly as it is.
    {
        sql::Statement table(connection, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
        if (!table.isValid()) {
            return false;
        }
        sqlite3_bind_text(table.get(), 1, sql::Table, -1, SQLITE_STATIC);
        if (table.step() != SQLITE_ROW || sqlite3_column_int(table.get(), 0) != 1) {
            return false;
        }
        sql::Statement check(connection, "PRAGMA quick_check");
        if (check.step() != SQLITE_ROW
            || QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0))) != "ok") {
            return false;
        }
    }
    return connection.execute("VACUUM") == SQLITE_OK;
}

} // namespace history
