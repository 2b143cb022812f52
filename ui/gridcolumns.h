#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAbstractItemModel;
class QFontMetricsF;
class QTableView;

// Column widths of the history grid, taken from what the columns must show: 序号 as wide as the
// widest serial, 期号 as wide as a nine-digit issue number, 开奖号码 the rest of the grid's width.
namespace ui::gridcolumns {

enum Column
{
    Serial = 0,
    Issue = 1,
    Digits = 2,
};

// What a cell adds to its text's width: the grid line and the item delegate's text margins
// (the style's focus frame margin and one pixel more, on each side of the text).
int cellPadding(const QTableView &grid);

// The narrowest column that shows each text whole, with every digit in it drawn as the face's
// widest digit: so a text stands for every number of its length and sign.
int widthForTexts(const QFontMetricsF &metrics, int padding, const QStringList &texts);

// Shares the width among columns that need these widths. What is left over goes to 开奖号码. When
// the needs exceed the width, 序号 gives way first, then any column after 开奖号码 (the last one
// first), then 开奖号码, and 期号 last. The widths add up to the whole width.
QList<int> shareWidth(QList<int> needs, int available);

// Keeps the columns of a grid laid out like the history grid (header row 0 with the field names,
// draw rows below it ordered by 序号 descending) fitted to what they show. It follows whichever
// model is set on the grid, through the model's signals and cell texts alone: each reload, a
// change of the grid's font or style, and the vertical scroll bar coming or going. It reads only
// the header row and the first and last draw rows, whatever the number of draws.
class ColumnFitter final : public QObject
{
public:
    explicit ColumnFitter(QTableView *grid);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The widths for what the grid shows now, and for its current font, style and width.
    void fit();

private:
    void follow(QAbstractItemModel *model);

    QTableView *m_grid;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace ui::gridcolumns
