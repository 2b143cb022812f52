#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QtGlobal>

#include "history/drawrecord.h"

// Path of the draw database: the program directory, the platform's separator and "kerudat.mdb".
QString drawDatabasePath(const QString &programDirectory);

// Appends one page of draws in one transaction: a row whose 期号 is already stored replaces that
// row's 序号 and 开奖号码, a row the store rejects is dropped alone. Never creates the file or the
// table. True when every row was stored.
[[nodiscard]] bool appendDraws(const QString &databasePath, const QList<DrawRecord> &rows);

// Compacts the draw database in place at program exit. Touches nothing unless the file exists, is
// a sound SQLite file holding table 表 and can be locked; a failure leaves the file as it was.
[[nodiscard]] bool compactDrawDatabase(const QString &databasePath);

// The connection to the draw database and the recordset on table 表, as one object that lives for
// one load or one append. Every operation may be called in any state: one that cannot do its work
// changes nothing, and a table that failed to open reports zero fields and zero rows. Nothing here
// creates the file or the table.
class DrawStore
{
public:
    // Open mode of openTableForAppending() and the append option that makes a row with a stored
    // 期号 replace that row.
    static constexpr int OpenForAppending = 2;
    static constexpr int ReplaceSameIssue = 3;

    DrawStore();
    ~DrawStore();
    Q_DISABLE_COPY_MOVE(DrawStore)

    // The file is reached lazily: the open of the table decides between read-only and read-write.
    void openDatabase(const QString &path, const QString &password);
    void closeConnection();

    // sortExpression is "<field> desc" or "<field> asc"; rows with an equal sort key come by 期号
    // descending.
    void openTableSorted(const QString &table, const QString &sortExpression);
    void openTableForAppending(const QString &table, int openMode);
    void setAppendOption(int option);
    void closeRecordset();

    int fieldCount() const;
    int recordCount() const;
    QString fieldName(int position) const;
    void readIntegerField(const QString &name, qint32 &value) const;
    void readTextField(const QString &name, QString &value) const;
    void moveNext();

    void addRecord();
    void writeIntegerField(const QString &name, qint32 value);
    void writeTextField(const QString &name, const QString &value);
    // Stores the row under construction and commits every row added since the table was opened.
    void save();

    // True when the table opened for appending and no row or commit has failed since.
    bool allRowsStored() const;

private:
    struct State;
    std::unique_ptr<State> d;
};
