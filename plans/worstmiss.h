#pragma once

#include <memory>
#include <span>
#include <vector>

#include <QtGlobal>

// What chance makes of the worst of many 遗漏: the longest stretch without any one of the ten
// digits at a position over a range of fair draws (最大遗漏's worst), and the longest current 遗漏
// of the 100 pairs of two positions (二星遗漏's worst). These are the yardsticks a row of ten (or a
// table of a hundred) is read against: a single digit's expectation is exceeded by the worst of
// ten almost always.
namespace plans {

// Ranges up to this many draws are measured by a seeded simulation of fair draws; longer ones by
// the long-range formula below.
inline constexpr qint64 SimulatedUpTo = 500;
// The simulation runs about this many fair draws in all for one length (more histories for a
// short range), and never fewer than MinHistories histories.
inline constexpr qint64 SimulatedDraws = 6'000'000;
inline constexpr qint64 MaxHistories = 100'000;
inline constexpr qint64 MinHistories = 6'000;

// The law of the worst of the ten digits' longest stretches without them at one position, over
// draws fair draws (the stretches before the first and after the last appearance counted, as
// 最大遗漏 counts them).
class WorstMissLaw
{
public:
    // The chance that the worst reaches gap draws: 1 for gap <= 0, 0 beyond the range.
    double atLeast(qint64 gap) const;
    // The expected worst.
    double expected() const
    {
        return m_expected;
    }
    qint64 draws() const
    {
        return m_draws;
    }
    // How many fair histories measured it; 0 where the long-range formula did.
    qint64 histories() const
    {
        return m_histories;
    }

    // Measured once for a length and kept; safe from any thread. A length being measured by
    // another thread is waited for, another one is measured meanwhile.
    static std::shared_ptr<const WorstMissLaw> of(qint64 draws);
    // Measures the lengths now (a few milliseconds each up to SimulatedUpTo), so that a window
    // that shows them later need not: for a thread other than the window's.
    static void measureAhead(std::span<const qint64> lengths);
    // By simulation: histories seeded fair histories of draws draws each.
    static WorstMissLaw simulated(qint64 draws, qint64 histories, quint64 seed);
    // By the long-range formula: the worst stays below r where the first r draws show every digit
    // and no later window of r draws misses one; a window first misses a digit where the draw
    // before it was that digit and the r - 1 after show the other nine, 0.9^r cover9(r - 1) of the
    // windows, and counting that as a steady chance for each window after windows that all showed
    // every digit (cover10(r) of them),
    //   P(worst >= r) = 1 - cover10(r) (1 - 0.9^r cover9(r - 1) / cover10(r))^(draws - r),
    // coverK(m) the chance that m draws among K equally likely digits show all K. It reads about
    // 0.1 to 0.2 draws low in the expected worst from 500 to 2,000 draws (73.06 for 73.18 at 1,362).
    static WorstMissLaw formula(qint64 draws);

private:
    qint64 m_draws = 0;
    qint64 m_histories = 0;
    // P(worst >= r) for r = 0 ... size() - 1; 0 beyond.
    std::vector<double> m_atLeast;
    double m_expected = 0;
};

// The chance that m draws among k equally likely values show all k, for m = 0 ... maxDraws; exact
// (a short recurrence over how many values have been seen).
std::vector<double> coverChances(int k, qint64 maxDraws);

// The 100 pairs' current 遗漏 after draws fair draws: their worst reaches gap exactly where the
// newest gap draws do not show all 100 pairs. Exact.
double worstPairMissChance(qint64 draws, qint64 gap);
// The expected worst of the 100 pairs' current 遗漏 after draws fair draws. Exact.
double expectedWorstPairMiss(qint64 draws);

} // namespace plans
