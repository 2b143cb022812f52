#pragma once

#include "history/drawlist.h"
#include "plans/planrecord.h"
#include "ui/recordwindow.h"

class HistoryModel;

// The draws the history grid holds, as the plan record reads them: oldest first, each with its
// issue number and drawn digits. A view of the grid's own list, so that the record follows
// exactly what the grid shows, without reading the store again or copying a draw.
class GridDraws final : public plans::DrawSequence
{
public:
    explicit GridDraws(const HistoryModel &grid);

    qsizetype size() const override;
    plans::RecordDraw at(qsizetype index) const override;

private:
    // Newest first, as the grid shows them.
    const history::DrawList &m_draws;
};

// The texts and points the plan record window shows for a record.
RecordContents recordContents(const plans::PlanRecord &record);
