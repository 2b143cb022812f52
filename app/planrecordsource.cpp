/*
 * Turns a plan record into the texts and chart points its window shows, and lets the record read
 * the grid's draws in its own order. GridDraws mirrors each index into the grid's newest-first
 * list, so the record walks from the oldest draw to the newest. recordContents then flattens each
 * tally of the finished record into strings and points, so every number format is settled here.
 */
#include "app/planrecordsource.h"

#include "history/historymodel.h"

using namespace Qt::StringLiterals;

namespace {

QString planName(const plans::Plan &plan)
{
    return plans::pairWord(plan.pair) + u"方案"_s + QString::number(plan.number);
}

QString multiplierText(int multiplier)
{
    return QString::number(multiplier) + u'倍';
}

} // namespace

GridDraws::GridDraws(const HistoryModel &grid)
    : m_draws(grid.draws())
{}

qsizetype GridDraws::size() const
{
    return m_draws.size();
}

plans::RecordDraw GridDraws::at(qsizetype index) const
{
    // With 10 draws, index 0 maps to position 9, the oldest, and index 9 to position 0. The index
    // must lie in 0 to size() - 1, as nothing here checks it.
    const qsizetype newestFirst = m_draws.size() - 1 - index;
    return {m_draws.issue(newestFirst), m_draws.digitsUtf8(newestFirst)};
}

RecordContents recordContents(const plans::PlanRecord &record)
{
    RecordContents contents;
    for (const plans::PlanTally &tally : record.plans) {
        RecordContents::Plan plan;
        // These texts are told apart only by position, so inserting or moving one shifts the
        // meaning of those after it.
        plan.summary = {planName(tally.pending),
                        QString::number(tally.judged),
                        QString::number(tally.hits),
                        QString::number(tally.misses()),
                        plans::rateText(tally.hitRate()),
                        plans::intervalText(tally.interval()),
                        plans::rateText(tally.chanceRate()),
                        QString::number(tally.longestLosingRun),
                        QString::number(tally.currentLosingRun),
                        QString::number(tally.stake),
                        QString::number(tally.prize),
                        QString::number(tally.profit())};
        plan.pairWord = plans::pairWord(tally.pending.pair).toString();
        for (const plans::JudgedIssue &issue : tally.latest) {
            plan.latest.append({QString::number(issue.issue),
                                issue.digits,
                                u"%1"_s.arg(issue.pair, 2, 10, QChar(u'0')),
                                issue.hit ? u"中"_s : u"挂"_s,
                                multiplierText(issue.multiplier),
                                QString::number(issue.money)});
        }
        if (tally.pending.text) {
            plan.pendingHeading = u"下期计划（按"_s + multiplierText(tally.pendingMultiplier) + u"投注）"_s;
            plan.pendingText = *tally.pending.text;
        } else {
            // pendingText is set only when the plan has a text.
            plan.pendingHeading = u"下期无计划"_s;
        }
        for (const plans::RecordPoint &point : tally.series) {
            // The three curves share the number of judged issues as x. Rates are scaled to
            // percent, 0.02 becoming 2, while profit stays unscaled.
            const double x = double(point.judged);
            plan.hitRate.append({x, point.hitRate * 100.0});
            plan.chanceRate.append({x, point.chanceRate * 100.0});
            plan.profit.append({x, double(point.profit)});
        }
        contents.plans.append(plan);
    }
    return contents;
}
