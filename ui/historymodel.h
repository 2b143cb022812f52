#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include "history/drawlist.h"

namespace ui {

// The history grid: row 0 holds the table's field names, rows 1 to N the draws newest first, in
// the fixed columns 序号, 期号 and 开奖号码 (a table with more fields shows them as empty columns).
// The view hides its own headers. Before the first setDraws() the grid is empty; a table that
// could not be read leaves the header row alone, without columns. It shows a list its caller
// owns and never changes it.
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

    // Shows these draws instead of the ones before: one model reset, then rowHeightChanged() for
    // the header row, whose height a view forgets on the reset. The list must outlive the model,
    // and whoever changes it calls setDraws() again before the next event is served.
    void setDraws(const history::DrawList &draws);
    void setDraws(history::DrawList &&) = delete;

    // What the cell shows; a cell outside the grid gives an empty text.
    QString cellText(int row, int column) const;
    // 0 is the view's default height.
    int rowHeight(int row) const;

signals:
    void rowHeightChanged(int row, int pixels);

private:
    const history::DrawList *m_draws = nullptr;
};

} // namespace ui
