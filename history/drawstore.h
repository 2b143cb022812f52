#pragma once

#include <QList>
#include <QString>

#include "history/drawlist.h"
#include "history/drawrecord.h"

// The draw database: table 表 of an SQLite file beside the program. Every call opens its own
// connection and closes it before it returns; nothing here creates the file or the table, and a
// file that cannot be used is left exactly as it was.
namespace history {

// The program directory, the platform's separator and "kerudat.mdb".
QString databasePath(const QString &programDirectory);

// Every draw, newest first: by 序号 descending, equal 序号 by 期号 descending. The field names are
// the table's own, in the file's order; the draws' values come from the fields 序号, 期号 and
// 开奖号码 wherever they stand. There are as many draws as the table counts rows: a row SQLite
// cannot read (a damaged page) keeps its place as 序号 0, 期号 0 and an empty 开奖号码, and the rows
// after it still come. A file that cannot be read gives no field names and no draws.
DrawList readDraws(const QString &databasePath);

// A read that tells a store another program holds locked from one without draws.
struct StoredDraws
{
    DrawList draws;
    // Another program held the file locked for longer than the wait: no draws were read, though
    // the file may hold many.
    bool locked = false;
};
StoredDraws readStoredDraws(const QString &databasePath);

// Appends one page of draws in one transaction: a draw whose 期号 is already stored replaces that
// row's 序号 and 开奖号码, a row the table rejects is dropped alone, also where the file declares a
// rollback for it (a constraint's ON CONFLICT ROLLBACK, a trigger's RAISE(ROLLBACK)). Should SQLite
// give up the whole transaction for an I/O error, a full disk, or a lock or memory it could not
// get, nothing of the page is stored. True when every row was stored.
[[nodiscard]] bool appendDraws(const QString &databasePath, const QList<DrawRecord> &page);

// How an append ended.
enum class AppendResult
{
    Stored,
    // The table rejected some rows; the others were stored.
    SomeRejected,
    // Another program held the file locked for longer than the wait: nothing was stored.
    Locked,
    // Nothing was stored: no file, no draw table, a write that failed.
    Failed,
};
// The same append, telling a locked store from one that cannot take draws at all.
[[nodiscard]] AppendResult appendPage(const QString &databasePath, const QList<DrawRecord> &page);

// Whether the program can keep draws in the store at databasePath.
enum class StoreState
{
    Usable,
    // No file there.
    Missing,
    // A file that is no SQLite database holding table 表 (garbage, another program's file).
    NotADrawStore,
    // The file or its folder cannot be written: no download or import could be kept.
    ReadOnly,
    // Another program holds the file locked, longer than the wait: draws cannot be read or kept
    // until it lets go.
    Locked,
};

// Finds out by trying: the file is opened for writing and a write is begun and undone, which needs
// the folder too (SQLite's journal lies beside the file). The file's bytes are left as they are.
// A store another program holds locked, longer than the wait, is Locked.
StoreState checkStore(const QString &databasePath);

// Compacts the file in place, as the program does at exit. Touches nothing unless the file
// exists, is a sound SQLite file holding table 表 and can be locked.
[[nodiscard]] bool compactStore(const QString &databasePath);

} // namespace history
