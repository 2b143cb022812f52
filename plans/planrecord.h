#pragma once

#include <array>
#include <optional>

#include <QAnyStringView>
#include <QDate>
#include <QList>
#include <QString>

#include "plans/game.h"
#include "plans/plancalculator.h"

// The record of the four plans over the stored draws: for each issue whose two draws before it
// made the plans, whether each plan hit, what following its staking advice cost and paid, and
// the same figures for pure chance. Computed from the draws each time, never stored.
namespace plans {

// One stored draw: its issue number and its drawn digits, in whatever text form the store keeps
// them (UTF-16, Latin-1 or UTF-8).
struct RecordDraw
{
    qint32 issue = 0;
    QAnyStringView digits;
};

// The stored draws in the order of their serial numbers, oldest first. A view: whatever holds
// the draws gives them out one by one, without copying them.
class DrawSequence
{
public:
    DrawSequence() = default;
    virtual ~DrawSequence() = default;
    Q_DISABLE_COPY_MOVE(DrawSequence)

    virtual qsizetype size() const = 0;
    // 0 is the oldest draw, size() - 1 the newest.
    virtual RecordDraw at(qsizetype index) const = 0;
};

// What one number costs at 1x, and what a hit pays at 1x, in 元.
struct Stakes
{
    qint64 ticketPrice = 2;
    qint64 pairPrize = 100;
};

// The staking every plan text advises: 2x, after a miss 6x, after another miss 15x; after a hit,
// after the 15x plan and after an issue that was not judged, 2x again.
inline constexpr std::array<int, 3> StakeMultipliers = {2, 6, 15};
// How many judged issues a plan's record lists, newest first.
inline constexpr int LatestIssueCount = 100;
// About how many points a chart series keeps, however many issues were judged.
inline constexpr int SeriesPointCount = 2000;
// The normal quantile of a two-sided 95% interval.
inline constexpr double Wilson95 = 1.959964;

struct Interval
{
    double low = 0;
    double high = 0;
};

// The Wilson score interval of a hit rate; nothing when n is 0.
std::optional<Interval> wilsonInterval(qint64 hits, qint64 n, double z = Wilson95);

// The digits of a draw's text, if it is exactly length ASCII digits (at most MaxDrawLength).
std::optional<std::array<quint8, MaxDrawLength>> drawDigits(QAnyStringView digits, int length);

enum class Outcome
{
    Hit,  // 中
    Miss, // 挂
};

// One judged issue of a plan.
struct JudgedIssue
{
    qint32 issue = 0;
    QString digits;
    int pair = 0; // the two digits the plan bets on, as a number 0 to 99
    Outcome outcome = Outcome::Miss;
    int multiplier = 0;
    qint64 money = 0; // prize minus stake, in 元

    friend bool operator==(const JudgedIssue &, const JudgedIssue &) = default;
};

// The running figures after the judged-th judged issue.
struct RecordPoint
{
    qint64 judged = 0;
    double hitRate = 0;
    double chanceRate = 0;
    qint64 profit = 0;
    // The variance of the hits under chance over those issues: the sum of p(1 - p), p being the
    // chance of each judged list.
    double chanceVariance = 0;
};

struct PlanTally
{
    // Which plan this is: 后二 or 前二, plan 1 or 2.
    Pair pair = Pair::LastTwo;
    int number = 1;

    qint64 judged = 0;
    qint64 hits = 0;
    qint64 numbersBet = 0;        // the sizes of the judged plans' lists, summed
    qint64 numbersBetSquared = 0; // their squares, summed
    qint64 longestLosingRun = 0;
    qint64 currentLosingRun = 0;
    qint64 stake = 0; // 投入
    qint64 prize = 0; // 返奖

    // Newest first, at most LatestIssueCount.
    QList<JudgedIssue> latest;
    // Oldest first, at most about SeriesPointCount, the last judged issue always among them.
    QList<RecordPoint> series;

    // The multiplier the staking gives the plan for the issue after the newest draw.
    int pendingMultiplier = StakeMultipliers[0];

    qint64 misses() const
    {
        return judged - hits;
    }
    qint64 profit() const
    {
        return prize - stake;
    }
    // Nothing when no issue was judged.
    std::optional<double> hitRate() const;
    // The chance that a list of n numbers hits a fair draw is n/100; this is its mean over the
    // judged issues.
    std::optional<double> chanceRate() const;
    std::optional<Interval> interval() const;
    // The sum of p(1 - p) over the judged issues, p = n/100 for a list of n numbers.
    double chanceVariance() const;
};

struct PlanRecord
{
    // In the order of Derivation::plans: 后二 plan 1 and 2, 前二 plan 1 and 2.
    std::array<PlanTally, 4> plans;
    qsizetype draws = 0;
    // Draws that do not directly follow the draw before them.
    qsizetype breaks = 0;
    // The prices the money was counted with.
    Stakes stakes;
};

// Each draw T after the first two is judged against the plans made from the two draws before it
// (latest L, previous P), if T directly follows L by the game's rule and T, L and P are each as
// many ASCII digits as the game draws. Otherwise nothing is judged there, and the staking and the
// losing runs start again.
PlanRecord buildRecord(const Game &game, const DrawSequence &draws, const Stakes &stakes);

// The game's own prices.
Stakes stakesOf(const Game &game);

// The numbers plan (an index into Derivation::plans) bets on after the draws previous and latest,
// as the record judges them. Both must be the game's draws; otherwise there are none.
QList<int> recordedPlanNumbers(const Game &game, std::size_t plan, QStringView latest, QStringView previous);

// A rate as a percentage with one decimal, "53.8%"; "-" for none.
QString rateText(std::optional<double> rate);
// "48.1%-59.4%"; "-" for none.
QString intervalText(std::optional<Interval> interval);

} // namespace plans
