#pragma once

#include "history/drawlist.h"
#include "plans/planrecord.h"

namespace app {

// The draws the controller loaded, as the plan record reads them: oldest first, each with its
// issue number and drawn digits. A view of the same list the grid shows, so that the record
// follows exactly what the grid shows, without reading the store again or copying a draw.
class RecordDraws final : public plans::DrawSequence
{
public:
    explicit RecordDraws(const history::DrawList &draws);

    qsizetype size() const override;
    plans::RecordDraw at(qsizetype index) const override;

private:
    // Newest first, as DrawStore::load() gives them.
    const history::DrawList &m_draws;
};

} // namespace app
