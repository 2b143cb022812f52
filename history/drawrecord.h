#pragma once

#include <QString>
#include <QtGlobal>

namespace history {

// One row of the draw table: 序号 (serial, the display order key), 期号 (issue number) and
// 开奖号码 (the drawn digits).
struct DrawRecord
{
    qint32 serial = 0;
    qint32 issue = 0;
    QString digits;

    friend bool operator==(const DrawRecord &, const DrawRecord &) = default;
};

} // namespace history
