#pragma once

namespace ui {

// What the record window's chart shows of the chosen plan: its running hit rate against the chance
// rate, or its running 盈亏.
enum class ChartKind
{
    HitRate,
    Profit,
};

} // namespace ui
