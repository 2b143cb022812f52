#include "history/drawhistory.h"

namespace history {

namespace {

// Whether shown holds exactly the first draws of all, with the same field names.
bool isHeadOf(const DrawList &shown, const DrawList &all)
{
    if (shown.size() > all.size() || shown.fieldNames() != all.fieldNames())
        return false;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.serial(i) != all.serial(i) || shown.issue(i) != all.issue(i)
            || shown.digitsUtf8(i) != all.digitsUtf8(i))
            return false;
    }
    return true;
}

} // namespace

DrawHistory::DrawHistory(QObject *parent)
    : QObject(parent)
{}

DrawHistory::~DrawHistory() = default;

void DrawHistory::reset(DrawList draws)
{
    m_loading = false;
    m_whole = true;
    m_draws = std::make_shared<const DrawList>(std::move(draws));
    emit drawsReset();
    emit completed();
}

void DrawHistory::showNewest(DrawList newest)
{
    m_loading = true;
    // What is shown begins with these draws already: it stays until the whole table tells what
    // changed, if anything did.
    if (m_draws && isHeadOf(newest, *m_draws))
        return;
    m_whole = false;
    m_draws = std::make_shared<const DrawList>(std::move(newest));
    emit drawsReset();
}

void DrawHistory::complete(DrawList draws)
{
    if (!m_draws || !isHeadOf(*m_draws, draws)) {
        reset(std::move(draws));
        return;
    }
    m_loading = false;
    const qsizetype shown = m_draws->size();
    if (shown == draws.size()) {
        // The table is the one shown: followers that waited for it read what they have.
        if (!m_whole) {
            m_whole = true;
            emit completed();
        }
        return;
    }
    m_whole = true;
    m_draws = std::make_shared<const DrawList>(std::move(draws));
    emit olderDrawsAdded(shown, m_draws->size() - 1);
    emit completed();
}

} // namespace history
