/*
 * Copies the stored draws into the grid in one pass: it sizes the grid, lays down colours,
 * headings and centring, then writes the records below the heading in the order the store's cursor
 * gives them. The store is opened before the grid's batch begins and closed before it ends, so
 * views are told only once the grid is filled.
 */
#include "history/historyloader.h"

#include "history/drawrecord.h"
#include "history/drawstore.h"
#include "history/historymodel.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int HeaderHeight = 30;
constexpr int CentredFormat = 2;
constexpr quint32 IssueBackground = 0x80A080;
constexpr quint32 IssueText = 0x00FFFF;
constexpr quint32 DigitsBackground = 0xFF8080;
constexpr quint32 DigitsText = 0x00FF00;

} // namespace

void loadHistoryGrid(const QString &databasePath, HistoryModel &grid)
{
    const QString serialField = u"序号"_s;
    const QString issueField = u"期号"_s;
    const QString digitsField = u"开奖号码"_s;

    DrawStore store;
    store.openDatabase(databasePath, QString());
    store.openTableSorted(u"表"_s, u"序号 desc"_s);

    grid.beginBatch();
    // Sizes come first because the grid clips ranges to its current size and ignores writes
    // outside it.
    grid.setColumnCount(store.fieldCount());
    grid.setRowCount(store.recordCount() + 1);
    grid.setRowHeight(0, HeaderHeight);

    // With no records the last row, 0, lies above the first, 1, and the grid drops the range.
    grid.setRangeColourA(1, 1, store.recordCount(), 1, IssueBackground);
    grid.setRangeColourB(1, 1, store.recordCount(), 1, IssueText);
    grid.setRangeColourA(1, 2, store.recordCount(), 2, DigitsBackground);
    grid.setRangeColourB(1, 2, store.recordCount(), 2, DigitsText);

    for (int column = 0; column < store.fieldCount(); ++column) {
        grid.writeCell(0, column, store.fieldName(column));
    }
    grid.setRangeFormat(0, 0, grid.rowCount() - 1, grid.columnCount() - 1, CentredFormat);

    DrawRecord row;
    const int records = store.recordCount();
    // The cursor and r advance together, so the first record lands in row 1.
    for (int r = 1; r <= records; ++r) {
        store.readIntegerField(serialField, row.serial);
        grid.writeCell(r, 0, row.serial);
        store.readIntegerField(issueField, row.issue);
        grid.writeCell(r, 1, row.issue);
        store.readTextField(digitsField, row.digits);
        grid.writeCell(r, 2, row.digits);
        store.moveNext();
    }

    store.closeRecordset();
    store.closeConnection();
    grid.endBatch();
}
