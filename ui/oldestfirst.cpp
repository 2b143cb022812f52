/*
 * Turns the newest-first list round by index arithmetic alone: of three draws, index 0 here is
 * listed draw 2.
 */
#include "ui/oldestfirst.h"

namespace ui {

OldestFirst::OldestFirst(history::DrawHistory::Draws draws)
    : m_draws(std::move(draws))
{}

qsizetype OldestFirst::size() const
{
    return m_draws ? m_draws->size() : 0;
}

plans::RecordDraw OldestFirst::at(qsizetype index) const
{
    const qsizetype newestFirst = listed(index);
    return {m_draws->issue(newestFirst), m_draws->digitsUtf8(newestFirst)};
}

} // namespace ui
