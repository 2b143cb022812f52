/*
 * Presents a newest-first draw list oldest first by mirroring each index: of 10 draws, index 0
 * reads position 9.
 */
#include "app/recorddraws.h"

namespace app {

RecordDraws::RecordDraws(const history::DrawList &draws)
    : m_draws(draws)
{}

qsizetype RecordDraws::size() const
{
    return m_draws.size();
}

plans::RecordDraw RecordDraws::at(qsizetype index) const
{
    const qsizetype newestFirst = m_draws.size() - 1 - index;
    return {m_draws.issue(newestFirst), m_draws.digitsUtf8(newestFirst)};
}

} // namespace app
