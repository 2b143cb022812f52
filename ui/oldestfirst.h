#pragma once

#include "history/drawhistory.h"
#include "plans/planrecord.h"

namespace ui {

// The draws the grid shows (newest first), as the plan record and the trend chart read them:
// oldest first, each with its issue number and drawn digits. The one place where the list is read
// backwards; it shares the list, so it never copies a draw and stays valid as long as it is kept.
class OldestFirst final : public plans::DrawSequence
{
public:
    // Null reads as no draws.
    explicit OldestFirst(history::DrawHistory::Draws draws);

    qsizetype size() const override;
    plans::RecordDraw at(qsizetype index) const override;
    // The draw's index in the list as the grid holds it.
    qsizetype listed(qsizetype index) const
    {
        return size() - 1 - index;
    }

private:
    history::DrawHistory::Draws m_draws;
};

} // namespace ui
