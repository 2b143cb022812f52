#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "plans/game.h"
#include "plans/trendstats.h"

// 随机性检验: the tests a regulator runs on a range of draws to see whether they look like fair
// draws, each against the law fair draws follow, with the fewest draws at which that law holds,
// and verdicts corrected (Holm) over every test of the range together. Numbers and their few
// words; the trend window lays them out.
//
// Per position (the game's positions):
// - 频率: the ten 出现次数 against ten equal shares, chi-square with 9 degrees of freedom.
// - 大小游程 / 单双游程: the Wald-Wolfowitz runs test on the 大小 (0-4 小, 5-9 大) and the 单双
//   sequence: the number of runs against its mean and variance given how many of each kind there
//   are, two-sided, by the normal law, its distance from the mean taken half a run shorter (the
//   runs count is a whole number; uncorrected, the normal tails overstate how rare it is).
// - 相邻两期: the 10 x 10 table of (the previous draw's digit, this draw's digit) tested for
//   independence: Pearson's chi-square of the table against the products of its row and column
//   shares, (10 - 1)^2 = 81 degrees of freedom. The plain chi-square of the table against 100
//   equal shares is no chi-square with 99 degrees of freedom where the pairs overlap (each draw
//   is in two of them; Good 1953): it spreads wider, and it also grows with a digit that is
//   merely too frequent, which 频率 judges. Against the table's own shares, it looks only at what
//   the previous draw tells of the next (Anderson and Goodman 1957).
// - 遗漏长度: Knuth's gap test (TAOCP vol. 2, 3.3.2 D) on the ten digits' gaps pooled: every draw
//   at which a digit comes up again after r >= 1 draws without it adds one gap of length r; in
//   fair draws r = 1, 2, ... has the chance 0.1 * 0.9^(r-1). Back-to-back repeats (r = 0) are
//   the diagonal of 相邻两期 and left to it, so each pattern is one test's. The lengths are binned
//   1, 2, ..., t-1 and >= t, t as large as keeps every expected count at least 20 (bins of an
//   expected 5 to 20 fatten the chi-square's far tail, where Holm judges it); chi-square with
//   t - 1 degrees of freedom. The gaps of different digits are not quite independent of one
//   another (a short gap of one digit makes one of another likelier), yet over 8,000 fair
//   positions of 1,000 draws the pooled chi-square's mean and variance came within 1 % and 4 % of
//   its law's.
// Within a draw:
// - 一期之内: the poker test on the draw's digits: the classes by how the digits repeat (five
//   digits: 全不同, 一对, 两对, 三条, 葫芦, 四条, 五条; three: 组六, 组三, 豹子), against their
//   exact chances; the rarest classes are merged into the next more common one until every
//   expected count is at least 20 (five digits in 1,000 draws: 全不同, 一对, 两对, 三条及以上;
//   three digits below 2,000 draws: 组六 and 组三 with 豹子). Chi-square with bins - 1 degrees
//   of freedom.
//
// Draws of the range that are not the game's digits are no observation: they are skipped, and
// the draws on either side of one count as consecutive.
namespace plans {

enum class RandomnessTest
{
    Frequency,    // 频率
    BigSmallRuns, // 大小游程
    OddEvenRuns,  // 单双游程
    SerialPairs,  // 相邻两期
    Gaps,         // 遗漏长度
    WithinDraw,   // 一期之内
};

// The test's name on the page.
QStringView randomnessTestName(RandomnessTest test);

enum class RandomnessVerdict
{
    LikeChance,  // 与随机无异
    NotRandom,   // 不像随机
    TooFewDraws, // 期数不足
};

QStringView randomnessVerdictName(RandomnessVerdict verdict);

// The level the Holm-adjusted p-value of a test is judged at.
inline constexpr double RandomnessLevel = 0.01;

// The fewest draws of the game's digits each test needs. 频率: 10 cells of 1/10, 50 draws for an
// expected 5 in each. 相邻两期: 100 cells of 1/100 over the draws - 1 pairs, 501 draws.
// 游程: the normal law of the runs count is close enough (the exact tables stop there) where each
// kind comes up at least RunsMinimumOfEachKind times, which 40 draws can hold. 遗漏长度: 250
// draws, about 215 gaps, enough for two bins of an expected 20 or more; fewer gaps than
// GapsMinimumCount leave no two bins. 一期之内: found from the classes' chances (pokerMinimumDraws).
inline constexpr qint64 FrequencyMinimumDraws = 50;
inline constexpr qint64 SerialMinimumDraws = 501;
inline constexpr qint64 RunsMinimumOfEachKind = 20;
inline constexpr qint64 RunsMinimumDraws = 2 * RunsMinimumOfEachKind;
inline constexpr qint64 GapsMinimumDraws = 250;
inline constexpr qint64 GapsMinimumCount = 200;

struct RandomnessResult
{
    RandomnessTest test = RandomnessTest::Frequency;
    // The position (0 = the game's first); -1 for 一期之内.
    int position = -1;
    // Chi-square, or for the runs tests the normal z of the runs count; nothing below the minimum.
    std::optional<double> statistic;
    // Of the chi-square; 0 for the runs tests.
    int degreesOfFreedom = 0;
    // As the test gives it, and after Holm's adjustment over every test of the range with a
    // p-value; nothing below the minimum.
    std::optional<double> pValue;
    std::optional<double> adjustedP;
    // The fewest draws the test needs. Where the draws given reach the usual minimum but their
    // makeup still leaves the test without its law (a kind of the runs test fewer than 20 times,
    // fewer than 50 gaps), the fewest draws that could make up for it.
    qint64 minimumDraws = 0;
    // The range's draws of the game's digits.
    qint64 draws = 0;
    RandomnessVerdict verdict = RandomnessVerdict::TooFewDraws;
};

struct RandomnessBattery
{
    qsizetype first = 0; // the oldest draw of the range
    qsizetype length = 0;
    // 频率, 大小游程, 单双游程, 相邻两期, 遗漏长度, each for every position in order, then 一期之内.
    std::vector<RandomnessResult> results;
};

// The tests of the newest length draws (all of them where there are fewer), the range of
// rangeFigures. One pass over the range; nothing allocated per draw.
RandomnessBattery randomnessBattery(const TrendHistory &history, qsizetype length);

// How the summary names the range.
enum class BatteryRange
{
    Newest,    // 最近N期
    NewestDay, // 最新一天的N期
    All,       // 全部N期
};

// One plain line over the page: "最近100期：26 项检验都与随机无异", or which tests at which
// positions do not look random, or how many could not be judged for too few draws.
QString randomnessSummary(const Game &game, const RandomnessBattery &battery, BatteryRange range);

// The upper tail of the chi-square law with df degrees of freedom at x: the regularized upper
// incomplete gamma function Q(df/2, x/2). 1 for x <= 0.
double chiSquarePValue(double x, int df);

// The regularized upper incomplete gamma function Q(a, x) = Gamma(a, x) / Gamma(a), a > 0,
// x >= 0: by its power series below x = a + 1, by its continued fraction above, each to a
// relative 1e-15 of its own terms.
double upperGammaQ(double a, double x);

// The two-sided normal tail: the chance that |Z| >= |z|.
double normalTwoSided(double z);

// The poker test's classes of a draw of length digits (1 to MaxDrawLength): how many times each
// digit that comes up comes up, largest first, e.g. {2, 2, 1} (两对); ordered by the number of
// different digits, most first, then by the largest count, smallest first (the order of the names
// above). Each class's chance in fair draws is exact.
struct PokerClass
{
    std::array<int, MaxDrawLength> counts{};
    double chance = 0;
};
std::vector<PokerClass> pokerClasses(int length);

// A class's name in draws of length digits: 全不同, 一对, 两对, 三条, 葫芦, 四条, 五条 for five,
// 组六, 组三, 豹子 for three; for other lengths its counts, e.g. "2+1+1".
QString pokerClassName(const PokerClass &pokerClass, int length);

// The class of a draw's digits, an index into pokerClasses(digits.size()).
int pokerClassOf(std::span<const int> digits);

// The fewest draws at which the poker test of draws of that length has two or more bins of an
// expected 20 or more: 67 for five digits, 72 for three.
qint64 pokerMinimumDraws(int length);

} // namespace plans
