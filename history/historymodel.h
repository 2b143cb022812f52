#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

// The history grid's cells, row heights, colours and formats; row 0 is the grid's header row, so
// the view hides its own headers. Cells hold integers or text without one heap object per cell;
// colours and formats are kept as rectangles, a later one winning over an earlier one.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit HistoryModel(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(HistoryModel)

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Rows or columns beyond the new count are dropped with their colours and formats; new cells
    // are empty and take the view's defaults.
    void setRowCount(int rows);
    void setColumnCount(int columns);

    // 0 is the view's default height. A row outside the table changes nothing.
    void setRowHeight(int row, int pixels);
    int rowHeight(int row) const;

    // Rectangles are inclusive; the part outside the table is ignored, and one with first > last
    // covers no cell. Colours are Windows values 0x00BBGGRR: A is the background, B the text.
    void setRangeColourA(int firstRow, int firstColumn, int lastRow, int lastColumn, quint32 colour);
    void setRangeColourB(int firstRow, int firstColumn, int lastRow, int lastColumn, quint32 colour);
    // Format code 2 centres the text; any other code keeps the view's default alignment.
    void setRangeFormat(int firstRow, int firstColumn, int lastRow, int lastColumn, int code);

    // Cells outside the table are not written; cellText() gives them an empty text.
    void writeCell(int row, int column, qint32 value);
    void writeCell(int row, int column, const QString &text);
    QString cellText(int row, int column) const;

    // Between these calls the model sends one reset instead of a signal per change; heights set in
    // between are announced after the reset, because a view sets its rows back to default on it.
    // The calls nest.
    void beginBatch();
    void endBatch();

signals:
    void rowHeightChanged(int row, int pixels);

private:
    // length -1: the integer is in data; otherwise the text is m_text.mid(data, length).
    struct Cell
    {
        qint32 data = 0;
        qint32 length = 0;
    };
    struct Range
    {
        int firstRow;
        int firstColumn;
        int lastRow;
        int lastColumn;
        quint32 value;
    };

    bool contains(int row, int column) const;
    Cell &cell(int row, int column);
    const Cell &cell(int row, int column) const;
    void dropText(const Cell &dropped);
    void compactText();
    void addRange(QList<Range> &ranges, Range range, int role);
    void clipRanges();
    const Range *findRange(const QList<Range> &ranges, int row, int column) const;
    void cellChanged(int row, int column);

    int m_rows = 0;
    int m_columns = 0;
    QList<Cell> m_cells; // row by row
    QString m_text;
    qsizetype m_unusedText = 0;
    QHash<int, int> m_rowHeights;
    QList<Range> m_background;
    QList<Range> m_foreground;
    QList<Range> m_formats;
    int m_batchDepth = 0;
};
