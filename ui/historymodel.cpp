/*
 * Shows a draw history as a table with the field names in row 0 and one draw in each row below.
 * The table is empty until follow() finds draws or the history announces them. After that a reset
 * replaces the whole table, while older draws are inserted as rows, and data() reads its texts
 * from the draws held at that moment.
 */
#include "ui/historymodel.h"

#include <QBrush>

namespace ui {

HistoryModel::HistoryModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_draws) {
        return 0;
    }
    // The header row counts too: 120 draws make 121 rows, and a loaded history without draws still
    // has 1.
    return static_cast<int>(m_draws->size()) + 1;
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_draws ? 0 : static_cast<int>(m_draws->fieldNames().size());
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    if (!index.isValid() || row >= rowCount() || column >= columnCount()) {
        return {};
    }
    const bool drawRow = row != HeaderRow;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::BackgroundRole:
        if (drawRow && column == IssueColumn) {
            return QBrush(IssueBackground);
        }
        if (drawRow && column == DigitsColumn) {
            return QBrush(DigitsBackground);
        }
        return {};
    case Qt::ForegroundRole:
        if (drawRow && column == IssueColumn) {
            return QBrush(IssueText);
        }
        if (drawRow && column == DigitsColumn) {
            return QBrush(DigitsText);
        }
        return {};
    case Qt::TextAlignmentRole:
        return static_cast<int>(CellAlignment);
    default:
        return {};
    }
}

void HistoryModel::follow(const history::DrawHistory &history)
{
    // The connections end with the history: the lambdas never outlive it.
    connect(&history, &history::DrawHistory::drawsReset, this, [this, &history] {
        setDraws(history.draws());
    });
    connect(&history, &history::DrawHistory::olderDrawsAdded, this, [this, &history](qsizetype first, qsizetype last) {
        // Without draws there is no header row either, so an insertion would leave row 0
        // unannounced; a reset covers both.
        if (!m_draws) {
            setDraws(history.draws());
            return;
        }
        // Row 0 is the header row: draw i is row i + 1.
        beginInsertRows({}, int(first) + 1, int(last) + 1);
        // Must stand between begin and end, because rowCount() reads m_draws. With 100 draws held,
        // draws 100 to 149 become rows 101 to 150.
        m_draws = history.draws();
        endInsertRows();
    });
    // Covers a history that already had its draws before the signals were connected.
    if (history.draws())
        setDraws(history.draws());
}

void HistoryModel::setDraws(history::DrawHistory::Draws draws)
{
    beginResetModel();
    m_draws = std::move(draws);
    endResetModel();
    emit rowHeightChanged(HeaderRow, HeaderHeight);
}

QString HistoryModel::cellText(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
        return {};
    }
    if (row == HeaderRow) {
        return m_draws->fieldNames().at(column);
    }
    // Undoes the header's offset: row 1 shows draw 0.
    return m_draws->fieldText(row - 1, column);
}

int HistoryModel::rowHeight(int row) const
{
    // Draw rows get 0, as does the header row while there are no draws.
    return row == HeaderRow && rowCount() > 0 ? HeaderHeight : 0;
}

} // namespace ui
