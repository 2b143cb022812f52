#pragma once

#include <memory>
#include <utility>

#include <QString>

#include "history/drawlist.h"
#include "history/drawstore.h"
#include "ui/historymodel.h"

namespace support {

// The grid's model over draws read from a store, as the window's grid shows them.
class LoadedGrid final : public ui::HistoryModel
{
public:
    void show(history::DrawList draws)
    {
        setDraws(std::make_shared<const history::DrawList>(std::move(draws)));
    }
    void load(const QString &databasePath)
    {
        show(history::DrawStore(databasePath, plans::DefaultGame).load().draws);
    }
};

} // namespace support
