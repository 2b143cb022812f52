#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include "history/drawhistory.h"

namespace ui {

// The history grid: row 0 holds the table's field names, rows 1 to N the draws newest first, in
// the fixed columns 序号, 期号 and 开奖号码 (a table with more fields shows them as empty columns).
// The view hides its own headers. Before the first draws the grid is empty; a table that could not
// be read leaves the header row alone, without columns. It shares the list it shows and never
// changes it.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        SerialColumn = history::DrawList::SerialField,
        IssueColumn = history::DrawList::IssueField,
        DigitsColumn = history::DrawList::DigitsField
    };

    static constexpr int HeaderRow = 0;
    static constexpr int HeaderHeight = 30;
    // Every cell, the header row's too.
    static constexpr Qt::Alignment CellAlignment = Qt::AlignCenter;
    // The draw rows of 期号 and 开奖号码; 序号 and the header row keep the view's colours.
    static inline const QColor IssueBackground{128, 160, 128};
    static inline const QColor IssueText{255, 255, 0};
    static inline const QColor DigitsBackground{128, 128, 255};
    static inline const QColor DigitsText{0, 255, 0};

    explicit HistoryModel(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(HistoryModel)

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Shows the history's draws from now on, and whatever it holds later: a new list as a reset,
    // older draws read after the newest as rows inserted below the ones shown.
    void follow(const history::DrawHistory &history);
    // Shows these draws instead of the ones before: one model reset, then rowHeightChanged() for
    // the header row, whose height a view forgets on the reset. Null shows nothing.
    void setDraws(history::DrawHistory::Draws draws);

    // What the cell shows; a cell outside the grid gives an empty text.
    QString cellText(int row, int column) const;
    // 0 is the view's default height.
    int rowHeight(int row) const;

signals:
    void rowHeightChanged(int row, int pixels);

private:
    history::DrawHistory::Draws m_draws;
};

} // namespace ui
