#pragma once

#include <QList>
#include <QString>

#include "history/drawlist.h"
#include "history/drawrecord.h"

namespace support {

// Draws given oldest first, as the store gives them out: newest first, under the table's fields.
inline history::DrawList newestFirst(const QList<history::DrawRecord> &draws)
{
    history::DrawList list;
    list.setFieldNames({QStringLiteral("序号"), QStringLiteral("期号"), QStringLiteral("开奖号码")});
    for (qsizetype i = draws.size() - 1; i >= 0; --i)
        list.append(draws.at(i));
    return list;
}

} // namespace support
