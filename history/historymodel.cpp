/*
 * Holds a grid of numbers and texts for Qt views. Cells lie row by row in one list, and each holds
 * either a number or the place of its text in one string shared by the whole grid. Colours and
 * formats are kept apart from the cells, as rectangles searched when a view asks for a role.
 * Outside a batch the setters send their own signals; inside one they stay silent, and the end of
 * the outermost batch resets the model and then announces the row heights.
 */
#include "history/historymodel.h"

#include <algorithm>
#include <limits>

#include <QBrush>
#include <QColor>

namespace {

constexpr int CentredFormat = 2;
// Rewritten cells leave their old text behind; it is dropped once it outweighs the text in use.
constexpr qsizetype CompactAfterChars = 4096;

// Red sits in the lowest byte and blue in the third, the reverse of Qt's usual order: 0x00FFFF
// gives red 255, green 255, blue 0, which is yellow.
QColor windowsColour(quint32 value)
{
    return QColor(static_cast<int>(value & 0xFFu),
                  static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

} // namespace

HistoryModel::HistoryModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rows;
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !contains(index.row(), index.column())) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::BackgroundRole:
        if (const Range *range = findRange(m_background, row, column)) {
            return QBrush(windowsColour(range->value));
        }
        return {};
    case Qt::ForegroundRole:
        if (const Range *range = findRange(m_foreground, row, column)) {
            return QBrush(windowsColour(range->value));
        }
        return {};
    case Qt::TextAlignmentRole:
        // Only the newest range over the cell counts: one with another code hides an older centred
        // one and leaves the alignment to the view.
        if (const Range *range = findRange(m_formats, row, column); range && range->value == CentredFormat) {
            return static_cast<int>(Qt::AlignCenter);
        }
        return {};
    default:
        return {};
    }
}

void HistoryModel::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows == m_rows) {
        return;
    }
    // A batch has already begun a model reset, and row signals must not be nested inside it.
    const bool signal = m_batchDepth == 0;
    if (rows > m_rows) {
        if (signal) {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
        }
        // Cells are stored row by row, so added rows go at the end and no existing cell moves.
        m_cells.resize(qsizetype(rows) * m_columns);
        m_rows = rows;
        if (signal) {
            endInsertRows();
        }
        return;
    }
    if (signal) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
    }
    // The text of the removed cells must be counted as unused while those cells still exist,
    // before the list is cut.
    for (qsizetype i = qsizetype(rows) * m_columns; i < m_cells.size(); ++i) {
        dropText(m_cells.at(i));
    }
    m_cells.resize(qsizetype(rows) * m_columns);
    m_rows = rows;
    // A height left behind would come back on a new row of the same number once the grid grows
    // again.
    m_rowHeights.removeIf([rows](const auto &height) {
        return height.key() >= rows;
    });
    clipRanges();
    compactText();
    if (signal) {
        endRemoveRows();
    }
}

void HistoryModel::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == m_columns) {
        return;
    }
    const bool signal = m_batchDepth == 0;
    const bool growing = columns > m_columns;
    if (signal) {
        if (growing) {
            beginInsertColumns(QModelIndex(), m_columns, columns - 1);
        } else {
            beginRemoveColumns(QModelIndex(), columns, m_columns - 1);
        }
    }
    // The column count is the stride of the list, so a new count moves cells: going from 2 columns
    // to 3, row 1 column 0 moves from item 2 to item 3. The cells are copied to a new list while
    // m_columns still holds the old stride, which cell() needs.
    QList<Cell> cells(qsizetype(m_rows) * columns);
    const int kept = std::min(columns, m_columns);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const Cell &old = cell(row, column);
            if (column < kept) {
                cells[qsizetype(row) * columns + column] = old;
            } else {
                dropText(old);
            }
        }
    }
    m_cells = std::move(cells);
    m_columns = columns;
    clipRanges();
    compactText();
    if (signal) {
        if (growing) {
            endInsertColumns();
        } else {
            endRemoveColumns();
        }
    }
}

void HistoryModel::setRowHeight(int row, int pixels)
{
    if (row < 0 || row >= m_rows) {
        return;
    }
    pixels = std::max(pixels, 0);
    // Zero means the row has no height of its own, which is also what rowHeight() returns for a
    // row never set.
    if (pixels == 0) {
        m_rowHeights.remove(row);
    } else {
        m_rowHeights.insert(row, pixels);
    }
    if (m_batchDepth == 0) {
        emit rowHeightChanged(row, pixels);
    }
}

int HistoryModel::rowHeight(int row) const
{
    return m_rowHeights.value(row, 0);
}

void HistoryModel::setRangeColourA(int firstRow, int firstColumn, int lastRow, int lastColumn, quint32 colour)
{
    addRange(m_background, {firstRow, firstColumn, lastRow, lastColumn, colour}, Qt::BackgroundRole);
}

void HistoryModel::setRangeColourB(int firstRow, int firstColumn, int lastRow, int lastColumn, quint32 colour)
{
    addRange(m_foreground, {firstRow, firstColumn, lastRow, lastColumn, colour}, Qt::ForegroundRole);
}

void HistoryModel::setRangeFormat(int firstRow, int firstColumn, int lastRow, int lastColumn, int code)
{
    addRange(
        m_formats, {firstRow, firstColumn, lastRow, lastColumn, static_cast<quint32>(code)}, Qt::TextAlignmentRole);
}

void HistoryModel::writeCell(int row, int column, qint32 value)
{
    if (!contains(row, column)) {
        return;
    }
    Cell &target = cell(row, column);
    dropText(target);
    // A length of -1 marks a number held in the cell itself; zero or more marks text, with data as
    // its offset.
    target = {value, -1};
    cellChanged(row, column);
}

void HistoryModel::writeCell(int row, int column, const QString &text)
{
    if (!contains(row, column)) {
        return;
    }
    dropText(cell(row, column));
    // Compacting moves texts, so it has to come before the new text's offset is taken from the
    // string's size.
    compactText();
    // Offsets and lengths are kept in 32 bits, so the shared string may not grow past that range.
    if (m_text.size() + text.size() > std::numeric_limits<qint32>::max()) {
        cell(row, column) = {};
        return;
    }
    cell(row, column) = {static_cast<qint32>(m_text.size()), static_cast<qint32>(text.size())};
    m_text.append(text);
    cellChanged(row, column);
}

QString HistoryModel::cellText(int row, int column) const
{
    if (!contains(row, column)) {
        return {};
    }
    const Cell &source = cell(row, column);
    if (source.length < 0) {
        return QString::number(source.data);
    }
    return m_text.mid(source.data, source.length);
}

void HistoryModel::beginBatch()
{
    // Batches nest: only the outermost begins the reset.
    if (m_batchDepth++ == 0) {
        beginResetModel();
    }
}

void HistoryModel::endBatch()
{
    // A call without a matching beginBatch() is ignored, and inner calls only lower the depth.
    if (m_batchDepth == 0 || --m_batchDepth > 0) {
        return;
    }
    endResetModel();
    // Heights set during the batch were not signalled, so they are sent after the reset, in row
    // order.
    QList<int> rows = m_rowHeights.keys();
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        emit rowHeightChanged(row, m_rowHeights.value(row));
    }
}

bool HistoryModel::contains(int row, int column) const
{
    return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
}

HistoryModel::Cell &HistoryModel::cell(int row, int column)
{
    // With 3 columns, row 2 column 1 is item 7. The position is not checked here, so callers must
    // pass one inside the grid.
    return m_cells[qsizetype(row) * m_columns + column];
}

const HistoryModel::Cell &HistoryModel::cell(int row, int column) const
{
    return m_cells.at(qsizetype(row) * m_columns + column);
}

void HistoryModel::dropText(const Cell &dropped)
{
    // Numbers (-1) and empty texts (0) take no room in the shared string. The characters
    // themselves stay there until compactText() runs.
    if (dropped.length > 0) {
        m_unusedText += dropped.length;
    }
}

void HistoryModel::compactText()
{
    // Both limits must be reached: 5000 unused of 9000 characters compacts, 5000 of 12000 does
    // not. This keeps the cost of copying the whole string rare.
    if (m_unusedText < CompactAfterChars || m_unusedText * 2 < m_text.size()) {
        return;
    }
    QString text;
    text.reserve(m_text.size() - m_unusedText);
    for (Cell &kept : m_cells) {
        if (kept.length > 0) {
            const qsizetype offset = text.size();
            // The old string stays whole until the loop ends, so changing this cell's offset
            // cannot disturb the cells still to be copied.
            text.append(QStringView(m_text).mid(kept.data, kept.length));
            kept.data = static_cast<qint32>(offset);
        }
    }
    m_text = std::move(text);
    m_unusedText = 0;
}

void HistoryModel::addRange(QList<Range> &ranges, Range range, int role)
{
    // Clipping comes before the test for covered ranges, so both sides are compared within the
    // grid. A range wholly outside it ends up inverted and is dropped.
    range.firstRow = std::max(range.firstRow, 0);
    range.firstColumn = std::max(range.firstColumn, 0);
    range.lastRow = std::min(range.lastRow, m_rows - 1);
    range.lastColumn = std::min(range.lastColumn, m_columns - 1);
    if (range.firstRow > range.lastRow || range.firstColumn > range.lastColumn) {
        return;
    }
    // A rectangle hidden entirely under the new one can never show again; repeated loads would
    // otherwise pile up rectangles.
    ranges.removeIf([&range](const Range &old) {
        // A new range over rows 1 to 10 removes an old one over rows 1 to 5 of the same columns,
        // but keeps one over rows 1 to 12, which still shows below it.
        return old.firstRow >= range.firstRow && old.lastRow <= range.lastRow && old.firstColumn >= range.firstColumn
               && old.lastColumn <= range.lastColumn;
    });
    ranges.append(range);
    if (m_batchDepth == 0) {
        emit dataChanged(index(range.firstRow, range.firstColumn), index(range.lastRow, range.lastColumn), {role});
    }
}

void HistoryModel::clipRanges()
{
    // Cutting is lasting: a range over rows 1 to 20 in a grid shrunk to 10 rows ends at row 9 and
    // does not stretch when rows are added again.
    for (QList<Range> *ranges : {&m_background, &m_foreground, &m_formats}) {
        for (Range &range : *ranges) {
            range.lastRow = std::min(range.lastRow, m_rows - 1);
            range.lastColumn = std::min(range.lastColumn, m_columns - 1);
        }
        ranges->removeIf([](const Range &range) {
            return range.firstRow > range.lastRow || range.firstColumn > range.lastColumn;
        });
    }
}

const HistoryModel::Range *HistoryModel::findRange(const QList<Range> &ranges, int row, int column) const
{
    // New ranges are appended, so searching from the end lets the latest one win where several
    // overlap.
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        if (row >= it->firstRow && row <= it->lastRow && column >= it->firstColumn && column <= it->lastColumn) {
            return &*it;
        }
    }
    return nullptr;
}

void HistoryModel::cellChanged(int row, int column)
{
    if (m_batchDepth == 0) {
        const QModelIndex changed = index(row, column);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
}
