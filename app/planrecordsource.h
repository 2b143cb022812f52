#pragma once

#include <QList>
#include <QString>

#include "plans/planrecord.h"
#include "ui/recordwindow.h"

class HistoryModel;

// The draws the history grid holds, as the plan record reads them: oldest first, each with its
// issue number and drawn digits. Taken from the grid's rows once, so that the record follows
// exactly what the grid shows, without reading the store again.
class GridDraws final : public plans::DrawSequence
{
public:
    explicit GridDraws(const HistoryModel &grid);

    qsizetype size() const override;
    plans::RecordDraw at(qsizetype index) const override;

private:
    QList<qint32> m_issues;
    // The digits of draw i are m_digits from m_starts[i] to m_starts[i + 1].
    QList<qsizetype> m_starts;
    QString m_digits;
};

// The texts and points the plan record window shows for a record.
RecordContents recordContents(const plans::PlanRecord &record);
