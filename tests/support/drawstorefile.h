#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3;

#include "history/drawrecord.h"

namespace support {

// Test fixtures for the draw database file, made and read with plain SQL so that a test does
// not rely on the code it checks.
namespace DrawSchema {

inline const QString Table = QStringLiteral(R"(CREATE TABLE "表" ("序号" INTEGER, "期号" INTEGER, "开奖号码" TEXT))");
inline const QString UniqueIssue = QStringLiteral(R"(CREATE UNIQUE INDEX "表_期号" ON "表" ("期号"))");

// The table as the program ships it.
inline const QStringList Shipped{Table, UniqueIssue};
// Tables as other tools lay them out.
inline const QStringList WithoutUniqueIssue{Table};
inline const QStringList ColumnsReordered{
    QStringLiteral(R"(CREATE TABLE "表" ("开奖号码" TEXT, "期号" INTEGER, "序号" INTEGER))"), UniqueIssue};
inline const QStringList NumbersAsTextAndReal{
    QStringLiteral(R"(CREATE TABLE "表" ("序号" REAL, "期号" TEXT, "开奖号码" TEXT))"), UniqueIssue};
inline const QStringList UntypedWithAFourthColumn{
    QStringLiteral(R"(CREATE TABLE "表" ("序号", "期号" UNIQUE, "开奖号码", "备注" TEXT DEFAULT ''))")};
inline const QStringList StrictWithoutKey{
    QStringLiteral(R"(CREATE TABLE "表" ("序号" INTEGER, "期号" INTEGER, "开奖号码" TEXT) STRICT)")};
// Rejects 开奖号码 of more than five characters.
inline const QStringList DigitsChecked{
    QStringLiteral(
        R"(CREATE TABLE "表" ("序号" INTEGER, "期号" INTEGER, "开奖号码" TEXT CHECK (length("开奖号码") <= 5)))"),
    UniqueIssue};
// A second row with a stored 序号 rolls back the whole transaction, as the file declares.
inline const QStringList SerialRollsBack{QStringLiteral(
    R"(CREATE TABLE "表" ("序号" INTEGER UNIQUE ON CONFLICT ROLLBACK, "期号" INTEGER UNIQUE, "开奖号码" TEXT))")};
inline const QStringList SerialRollsBackWithoutUniqueIssue{QStringLiteral(
    R"(CREATE TABLE "表" ("序号" INTEGER UNIQUE ON CONFLICT ROLLBACK, "期号" INTEGER, "开奖号码" TEXT))")};
// A trigger rolls back the whole transaction for a 开奖号码 of 'dup'.
inline const QStringList TriggerRollsBack{
    Table,
    UniqueIssue,
    QStringLiteral(R"(CREATE TRIGGER "拒收" BEFORE INSERT ON "表" WHEN NEW."开奖号码" = 'dup')"
                   R"( BEGIN SELECT RAISE(ROLLBACK, '拒收'); END)")};

} // namespace DrawSchema

// A file opened with SQLite's C API, made where there is none, closed when the object ends: the
// tests' own way into a database, apart from the program's.
class SqlFile
{
public:
    explicit SqlFile(const QString &path);
    ~SqlFile();
    Q_DISABLE_COPY_MOVE(SqlFile)

    bool isOpen() const
    {
        return m_db != nullptr;
    }
    sqlite3 *handle() const
    {
        return m_db;
    }
    // Runs statements that return no rows.
    bool run(const QString &statement);
    // The rows of a query, with values bound to its ? in order: integers, reals, texts, NULL as an
    // invalid QVariant.
    QList<QVariantList> rows(const QString &query, const QVariantList &values = {});

private:
    sqlite3 *m_db = nullptr;
};

// Creates the file (or adds to it) with these statements, then inserts the rows in one
// transaction. Statements such as PRAGMA page_size go first, before the table.
bool createDrawStoreFile(const QString &path,
                         const QList<history::DrawRecord> &rows = {},
                         const QStringList &schema = DrawSchema::Shipped);
// Runs statements on an existing file, one transaction for all.
bool runSql(const QString &path, const QStringList &statements);
// Every row, ordered by 序号 descending, then 期号 descending; empty if the file cannot be read.
// A NULL 开奖号码 reads as a null text, a stored empty text as an empty one.
QList<history::DrawRecord> readDrawStoreFile(const QString &path);
// Writes over every overflow page of the file that is filled with this byte, as a damaged disk
// would: a 开奖号码 of a few pages of one byte lies on such pages. The number of pages damaged.
int damageOverflowPages(const QString &path, char filler);
// The first line of PRAGMA integrity_check: "ok" for a sound file.
QString integrityCheck(const QString &path);

// count draws from 期号 firstIssue on; 序号 is the issue's last six digits, 开奖号码 its last five.
QList<history::DrawRecord> drawSeries(qint32 firstIssue, int count);
// In the order readDrawStoreFile() and the grid give them.
QList<history::DrawRecord> newestFirst(QList<history::DrawRecord> rows);

} // namespace support
