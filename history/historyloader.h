#pragma once

#include <QString>

class HistoryModel;

// Fills the history grid with the whole of table 表, newest 序号 first, under a header row of the
// table's field names. A file that cannot be read leaves the grid with one row and no columns.
void loadHistoryGrid(const QString &databasePath, HistoryModel &grid);
