#pragma once

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QList>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextLayout>

namespace support {

// Checks on what a grid's cells show, measured the way Qt's styles lay out and draw a view item,
// independently of how the program chose its column widths.

// The style option a grid's delegate paints a cell with.
inline QStyleOptionViewItem cellOption(const QTableView &grid, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.widget = &grid;
    option.font = grid.font();
    option.rect = grid.visualRect(index);
    option.text = index.data(Qt::DisplayRole).toString();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    option.textElideMode = grid.textElideMode();
    return option;
}

// The width a cell's column needs to show the cell whole, by the delegate's own size hint and the
// grid line.
inline int cellNeed(const QTableView &grid, const QModelIndex &index)
{
    return grid.itemDelegateForIndex(index)->sizeHint(cellOption(grid, index), index).width() + (grid.showGrid() ? 1 : 0);
}

// Every cell of the grid (of these columns; all when none are named) whose text its item delegate
// would cut short, as "row r column c 'text': ...". Two measures, both from Qt itself:
// - the room: the cell QTableView paints (visualRect, without the grid line), the style's text
//   rectangle for the item in it, less PM_FocusFrameHMargin + 1 on either side; the text's laid-out
//   line must be no wider, and QFontMetrics must leave it unelided in that room;
// - the delegate's own size hint for the cell, plus the grid line, must fit the column.
inline QStringList cutCells(const QTableView &grid, const QList<int> &columns = {})
{
    QStringList cut;
    const QAbstractItemModel *model = grid.model();
    if (!model)
        return cut;
    QStyle *style = grid.style();
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (!columns.isEmpty() && !columns.contains(column))
                continue;
            const QModelIndex index = model->index(row, column);
            const QStyleOptionViewItem option = cellOption(grid, index);
            const QRect room =
                style->subElementRect(QStyle::SE_ItemViewItemText, &option, &grid).adjusted(textMargin, 0, -textMargin, 0);

            QTextLayout layout(option.text, grid.font());
            QTextOption textOption;
            textOption.setWrapMode(QTextOption::ManualWrap);
            layout.setTextOption(textOption);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(room.width());
            layout.endLayout();
            const qreal textWidth = line.isValid() ? line.naturalTextWidth() : 0;

            const bool elided = QFontMetricsF(grid.font()).elidedText(option.text, Qt::ElideRight, room.width()) != option.text;
            const int need = cellNeed(grid, index);
            const int columnWidth = grid.columnWidth(column);
            if (textWidth > room.width() || elided || need > columnWidth) {
                cut.append(QStringLiteral("row %1 column %2 '%3': text %4 px in %5 px, the delegate asks %6 of %7 px")
                               .arg(row)
                               .arg(column)
                               .arg(option.text)
                               .arg(textWidth)
                               .arg(room.width())
                               .arg(need)
                               .arg(columnWidth));
            }
        }
    }
    return cut;
}

// Per column, the width that shows every cell of it whole, by the delegate's size hints.
inline QList<int> columnNeeds(const QTableView &grid)
{
    QList<int> needs;
    const QAbstractItemModel *model = grid.model();
    for (int column = 0; model && column < model->columnCount(); ++column) {
        int need = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            need = std::max(need, cellNeed(grid, model->index(row, column)));
        needs.append(need);
    }
    return needs;
}

// The sum of the grid's column widths.
inline int columnsWidth(const QTableView &grid)
{
    int width = 0;
    for (int column = 0; column < grid.horizontalHeader()->count(); ++column)
        width += grid.columnWidth(column);
    return width;
}

} // namespace support
