#pragma once

#include <utility>

#include <QString>

#include "history/drawlist.h"
#include "history/drawstore.h"
#include "ui/historymodel.h"

namespace support {

// The grid's model over draws it keeps itself, the way the controller keeps the list that the
// window's grid shows.
class LoadedGrid final : public ui::HistoryModel
{
public:
    void show(history::DrawList draws)
    {
        m_draws = std::move(draws);
        setDraws(m_draws);
    }
    void load(const QString &databasePath)
    {
        show(history::DrawStore(databasePath).load().draws);
    }

private:
    history::DrawList m_draws;
};

} // namespace support
