#include "history/drawstore.h"

#include <array>
#include <atomic>
#include <optional>
#include <sqlite3.h>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Long enough to outwait another program's short write, short enough not to freeze the window
// for long when the file stays locked.
constexpr int BusyTimeoutMs = 1000;

enum class Access
{
    ReadOnly,
    ReadWrite
};

QString quotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

// One named QSQLITE connection, removed again when this object ends. Objects holding queries on it
// must be declared after it, so the queries go first and the removal does not warn.
class Connection
{
public:
    Connection()
        : m_name(u"sht-draws-%1"_s.arg(nextNumber()))
    {}

    ~Connection()
    {
        close();
    }

    Q_DISABLE_COPY_MOVE(Connection)

    // Opens an existing file only: SQLite would otherwise create a missing one.
    bool open(const QString &path, Access access)
    {
        close();
        const QFileInfo file(path);
        if (!file.isFile()) {
            return false;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        m_added = true;
        const QString timeout = u"QSQLITE_BUSY_TIMEOUT="_s + QString::number(BusyTimeoutMs);
        if (access == Access::ReadOnly) {
            db.setDatabaseName(file.absoluteFilePath());
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY;"_s + timeout);
        } else {
            // mode=rw keeps SQLite from creating the file should it vanish after the check above.
            db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)
                               + u"?mode=rw"_s);
            db.setConnectOptions(u"QSQLITE_OPEN_URI;"_s + timeout);
        }
        return db.open();
    }

    void close()
    {
        if (!m_added) {
            return;
        }
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_added = false;
    }

    QSqlDatabase database() const
    {
        return QSqlDatabase::database(m_name, false);
    }

private:
    static quint64 nextNumber()
    {
        static std::atomic<quint64> counter{0};
        return ++counter;
    }

    QString m_name;
    bool m_added = false;
};

// Steps through the rows of one SELECT straight on the connection's SQLite handle. Loading the
// whole table is the program's heaviest job; QSqlQuery would wrap every value in a QVariant and
// have SQLite convert every text to UTF-16 first, which makes a large load half as fast again.
class RowCursor
{
public:
    RowCursor() = default;
    RowCursor(const RowCursor &) = delete;
    RowCursor &operator=(const RowCursor &) = delete;

    ~RowCursor()
    {
        reset();
    }

    bool prepare(const QSqlDatabase &db, const QString &sql)
    {
        reset();
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return false;
        sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
        const QByteArray text = sql.toUtf8();
        if (!connection || sqlite3_prepare_v2(connection, text.constData(), -1, &m_statement, nullptr) != SQLITE_OK) {
            reset();
            return false;
        }
        return true;
    }

    // False at the end of the rows and on any error.
    bool next()
    {
        return m_statement && sqlite3_step(m_statement) == SQLITE_ROW;
    }

    int columnCount() const
    {
        return m_statement ? sqlite3_column_count(m_statement) : 0;
    }

    QString columnName(int column) const
    {
        return QString::fromUtf8(sqlite3_column_name(m_statement, column));
    }

    qint32 integer(int column) const
    {
        return sqlite3_column_int(m_statement, column);
    }

    QString text(int column) const
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column)) : QString();
    }

    // Must run before the connection closes: an unfinished statement keeps it busy.
    void reset()
    {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace

struct DrawStore::State
{
    Connection connection;
    QString path;
    QString table;

    // Reading.
    RowCursor rows;
    QStringList fieldNames;
    int recordCount = 0;
    bool hasRow = false;
    bool inReadTransaction = false;

    // Appending.
    bool appendOpen = false;
    bool inWriteTransaction = false;
    std::optional<QSqlQuery> insert;
    std::optional<QSqlQuery> update; // only for a table without a unique 期号
    std::optional<DrawRecord> pending;
    bool allRowsStored = false;

    bool beginWrite()
    {
        QSqlQuery begin(connection.database());
        inWriteTransaction = begin.exec(u"BEGIN IMMEDIATE"_s);
        return inWriteTransaction;
    }

    void storePending()
    {
        if (!pending) {
            return;
        }
        const DrawRecord row = *std::exchange(pending, std::nullopt);
        if (!inWriteTransaction && !beginWrite()) {
            allRowsStored = false;
            return;
        }
        // A null text would be stored as NULL; the field holds text.
        const QString digits = row.digits.isNull() ? u""_s : row.digits;
        if (update) {
            update->bindValue(0, row.serial);
            update->bindValue(1, digits);
            update->bindValue(2, row.issue);
            if (update->exec() && update->numRowsAffected() > 0) {
                return;
            }
        }
        insert->bindValue(0, row.serial);
        insert->bindValue(1, row.issue);
        insert->bindValue(2, digits);
        // A rejected row fails alone: SQLite undoes only the failed statement, the transaction goes on.
        if (!insert->exec()) {
            allRowsStored = false;
        }
    }

    bool readTable(const QString &tableName, const QString &orderBy)
    {
        if (!connection.open(path, Access::ReadOnly)) {
            return false;
        }
        QSqlDatabase db = connection.database();
        // One read transaction, so the count and the rows see the same table.
        inReadTransaction = db.transaction();
        QSqlQuery count(db);
        if (!count.exec(u"SELECT COUNT(*) FROM "_s + quotedName(tableName)) || !count.next()) {
            return false;
        }
        const int records = count.value(0).toInt();
        if (!rows.prepare(
                db, u"SELECT * FROM "_s + quotedName(tableName) + u" ORDER BY "_s + orderBy + u", \"期号\" DESC"_s)) {
            return false;
        }
        for (int i = 0; i < rows.columnCount(); ++i) {
            fieldNames.append(rows.columnName(i));
        }
        recordCount = records;
        hasRow = rows.next();
        return true;
    }

    bool recoverJournal()
    {
        if (inReadTransaction) {
            connection.database().rollback();
            inReadTransaction = false;
        }
        bool recovered = false;
        if (connection.open(path, Access::ReadWrite)) {
            QSqlQuery probe(connection.database());
            recovered = probe.exec(u"SELECT COUNT(*) FROM sqlite_master"_s) && probe.next();
        }
        connection.close();
        return recovered;
    }

    // The loader passes the same name objects for every row; remembering them by address spares
    // three name comparisons per row. The cache keeps a share of each name's text, so an address
    // cannot be reused for another name while it is cached.
    int fieldIndex(const QString &name) const
    {
        if (!hasRow) {
            return -1;
        }
        for (const KnownField &known : knownFields) {
            if (known.name.constData() == name.constData() && known.name.size() == name.size()) {
                return known.index;
            }
        }
        const int index = static_cast<int>(fieldNames.indexOf(name));
        knownFields[nextKnownField++ % knownFields.size()] = {name, index};
        return index;
    }

    struct KnownField
    {
        QString name;
        int index = -1;
    };
    mutable std::array<KnownField, 4> knownFields{};
    mutable std::size_t nextKnownField = 0;
};

QString drawDatabasePath(const QString &programDirectory)
{
    return QDir::toNativeSeparators(programDirectory) + QDir::separator() + u"kerudat.mdb"_s;
}

DrawStore::DrawStore()
    : d(std::make_unique<State>())
{}

DrawStore::~DrawStore()
{
    closeConnection();
}

void DrawStore::openDatabase(const QString &path, const QString &password)
{
    // SQLite files carry no password; the empty one is the only one ever passed.
    Q_UNUSED(password)
    closeConnection();
    d->path = path;
}

void DrawStore::closeConnection()
{
    closeRecordset();
    d->connection.close();
    d->path.clear();
}

void DrawStore::openTableSorted(const QString &table, const QString &sortExpression)
{
    closeRecordset();
    const QStringList sortWords = sortExpression.split(u' ', Qt::SkipEmptyParts);
    if (d->path.isEmpty() || sortWords.isEmpty()) {
        return;
    }
    const bool ascending = sortWords.value(1).compare(u"asc"_s, Qt::CaseInsensitive) == 0;
    const QString orderBy = quotedName(sortWords.at(0)) + (ascending ? u" ASC"_s : u" DESC"_s);
    if (d->readTable(table, orderBy)) {
        return;
    }
    // An append cut short by a crash leaves a journal that a read-only connection cannot roll
    // back; a writing connection restores the last saved state, then the read is tried again.
    if (QFileInfo::exists(d->path + u"-journal"_s) && d->recoverJournal()) {
        d->readTable(table, orderBy);
    }
}

void DrawStore::openTableForAppending(const QString &table, int openMode)
{
    closeRecordset();
    if (openMode != OpenForAppending || d->path.isEmpty() || !d->connection.open(d->path, Access::ReadWrite)) {
        return;
    }
    // The write lock is taken up front: a file another program holds is given up after one wait,
    // not once for every row.
    if (!d->beginWrite()) {
        return;
    }
    QSqlQuery &insert = d->insert.emplace(d->connection.database());
    if (!insert.prepare(u"INSERT INTO "_s + quotedName(table)
                        + u" (\"序号\", \"期号\", \"开奖号码\") VALUES (?, ?, ?)"_s)) {
        closeRecordset();
        return;
    }
    d->table = table;
    d->appendOpen = true;
    d->allRowsStored = true;
}

void DrawStore::setAppendOption(int option)
{
    if (!d->appendOpen || option != ReplaceSameIssue) {
        return;
    }
    QSqlDatabase db = d->connection.database();
    QSqlQuery upsert(db);
    const QString into = u"INSERT INTO "_s + quotedName(d->table);
    if (upsert.prepare(into
                       + u" (\"序号\", \"期号\", \"开奖号码\") VALUES (?, ?, ?) ON CONFLICT (\"期号\") DO UPDATE SET "
                         u"\"序号\" = excluded.\"序号\", \"开奖号码\" = excluded.\"开奖号码\""_s)) {
        *d->insert = std::move(upsert);
        return;
    }
    // The file declares no unique 期号: the same replacement, done as an update before the insert.
    QSqlQuery &update = d->update.emplace(db);
    if (!update.prepare(u"UPDATE "_s + quotedName(d->table)
                        + u" SET \"序号\" = ?, \"开奖号码\" = ? WHERE \"期号\" = ?"_s)) {
        d->update.reset();
    }
}

void DrawStore::closeRecordset()
{
    d->pending.reset();
    d->rows.reset();
    d->insert.reset();
    d->update.reset();
    if (d->inReadTransaction || d->inWriteTransaction) {
        // A row added but not saved is dropped with the rest of the unsaved append.
        d->connection.database().rollback();
    }
    d->inReadTransaction = false;
    d->inWriteTransaction = false;
    d->appendOpen = false;
    d->fieldNames.clear();
    d->knownFields = {};
    d->recordCount = 0;
    d->hasRow = false;
    d->table.clear();
}

int DrawStore::fieldCount() const
{
    return static_cast<int>(d->fieldNames.size());
}

int DrawStore::recordCount() const
{
    return d->recordCount;
}

QString DrawStore::fieldName(int position) const
{
    return d->fieldNames.value(position);
}

void DrawStore::readIntegerField(const QString &name, qint32 &value) const
{
    const int index = d->fieldIndex(name);
    value = index < 0 ? 0 : d->rows.integer(index);
}

void DrawStore::readTextField(const QString &name, QString &value) const
{
    const int index = d->fieldIndex(name);
    value = index < 0 ? QString() : d->rows.text(index);
}

void DrawStore::moveNext()
{
    if (d->hasRow) {
        d->hasRow = d->rows.next();
    }
}

void DrawStore::addRecord()
{
    if (!d->appendOpen) {
        return;
    }
    d->storePending();
    d->pending.emplace();
}

void DrawStore::writeIntegerField(const QString &name, qint32 value)
{
    if (!d->pending) {
        return;
    }
    if (name == u"序号"_s) {
        d->pending->serial = value;
    } else if (name == u"期号"_s) {
        d->pending->issue = value;
    }
}

void DrawStore::writeTextField(const QString &name, const QString &value)
{
    if (d->pending && name == u"开奖号码"_s) {
        d->pending->digits = value;
    }
}

void DrawStore::save()
{
    if (!d->appendOpen) {
        return;
    }
    d->storePending();
    if (d->inWriteTransaction) {
        QSqlDatabase db = d->connection.database();
        if (!db.commit()) {
            db.rollback();
            d->allRowsStored = false;
        }
        d->inWriteTransaction = false;
    }
}

bool DrawStore::allRowsStored() const
{
    return d->allRowsStored;
}

bool appendDraws(const QString &databasePath, const QList<DrawRecord> &rows)
{
    DrawStore store;
    store.openDatabase(databasePath, QString());
    store.openTableForAppending(u"表"_s, DrawStore::OpenForAppending);
    store.setAppendOption(DrawStore::ReplaceSameIssue);
    for (const DrawRecord &row : rows) {
        store.addRecord();
        store.writeIntegerField(u"序号"_s, row.serial);
        store.writeIntegerField(u"期号"_s, row.issue);
        store.writeTextField(u"开奖号码"_s, row.digits);
    }
    store.save();
    const bool stored = store.allRowsStored();
    store.closeRecordset();
    store.closeConnection();
    return stored;
}

bool compactDrawDatabase(const QString &databasePath)
{
    Connection connection;
    if (!connection.open(databasePath, Access::ReadWrite)) {
        return false;
    }
    QSqlQuery query(connection.database());
    // Only a sound draw database is rewritten: a foreign or damaged file is left exactly as it is.
    query.prepare(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"_s);
    query.addBindValue(u"表"_s);
    if (!query.exec() || !query.next() || query.value(0).toInt() != 1) {
        return false;
    }
    if (!query.exec(u"PRAGMA quick_check"_s) || !query.next() || query.value(0).toString() != u"ok"_s) {
        return false;
    }
    query.finish();
    return query.exec(u"VACUUM"_s);
}
