#pragma once

#include <array>
#include <optional>

#include <QAnyStringView>
#include <QDate>
#include <QList>
#include <QString>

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

// Whether the issue next directly follows the issue previous: previous + 1, or next is the first
// issue (issueNumber() = 1) of the day after previous's day.
bool followsDirectly(qint32 previous, qint32 next);

// The five digits of a draw's text, if it is exactly five ASCII digits.
std::optional<std::array<quint8, 5>> drawDigits(QAnyStringView digits);

// An issue number is yymmddNNN (the year 2000 + yy, NNN the day's draw from 001), kept as an
// integer: those of 2000 to 2009 lose their leading zero (090102001 is 90102001, 000102001 is
// 102001). One of ten digits, yymmddNNNN, is told by its size, so it is read from 2010 on only.
// The parts are found by arithmetic on the integer, never from its decimal text.

// The day of an issue number; invalid where its yymmdd is no date.
QDate issueDay(qint32 issue);
// The draw of the day: the last three digits, or the last four of a ten-digit issue number.
int issueNumber(qint32 issue);
// An issue number as the record and the trend chart show it: a positive one below ten digits with
// all nine (090102001), any other in decimal.
QString issueText(qint32 issue);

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
// (latest L, previous P, the tail of L's issue number), if T directly follows L and T, L and P are
// five ASCII digits each. Otherwise nothing is judged there, and the staking and the losing runs
// start again.
PlanRecord buildRecord(const DrawSequence &draws, const Stakes &stakes = {});

// The numbers plan (an index into Derivation::plans) bets on after the draws previous and latest,
// as the record judges them. Both must be five ASCII digits; otherwise there are none.
QList<int> recordedPlanNumbers(std::size_t plan, QStringView latest, QStringView previous);

// A rate as a percentage with one decimal, "53.8%"; "-" for none.
QString rateText(std::optional<double> rate);
// "48.1%-59.4%"; "-" for none.
QString intervalText(std::optional<Interval> interval);

} // namespace plans
