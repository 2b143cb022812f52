#include "plans/randomness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <QList>
#include <QStringList>

#include "plans/recordfigures.h"

using namespace Qt::StringLiterals;

namespace plans {

namespace {

constexpr int Digits = TrendDigits;
// The least expected count of a bin of the chi-square tests here.
constexpr double LeastExpected = 5.0;
// The poker test merges its classes further, to 20: a class of an expected 5 to 20 (豹子 in 1,000
// draws: 10) makes the chi-square's far tail, where Holm over the range judges it, too thin; in
// fair histories such a test came out 不像随机 about 1.7 times as often as its level says.
constexpr double PokerLeastExpected = 20.0;
// The gap test's bins too: its tail bins of an expected 5 to 20 fatten the far tail the same way.
constexpr double GapsLeastExpected = 20.0;
// Gaps of this length or more share the last bin of the count; the binning never reaches it
// (its bin t - 1 would need 50 / 0.9^510 gaps).
constexpr int GapCap = 512;
// The chance that a digit comes up at a position of a fair draw.
constexpr double DigitChance = 1.0 / Digits;

// pokerClasses(length) as a table by the sum of the squares of the counts, which tells every
// class of up to five digits apart (5 digits: 5 7 9 11 13 17 25; 3: 3 5 9).
constexpr int SquareSums = MaxDrawLength * MaxDrawLength + 1;

// The partitions of n into parts of at most largest, largest part first, each appended to out.
void partitions(int n,
                int largest,
                std::array<int, MaxDrawLength> &parts,
                int used,
                std::vector<std::array<int, MaxDrawLength>> &out)
{
    if (n == 0) {
        out.push_back(parts);
        return;
    }
    // n is at most the draw's length, so the parts never run out before n does; the compiler
    // cannot tell.
    if (std::size_t(used) >= parts.size())
        return;
    for (int part = std::min(n, largest); part >= 1; --part) {
        parts[std::size_t(used)] = part;
        partitions(n - part, part, parts, used + 1, out);
        parts[std::size_t(used)] = 0;
    }
}

double factorial(int n)
{
    double value = 1;
    for (int k = 2; k <= n; ++k)
        value *= k;
    return value;
}

// The bins of a chi-square over classes of the given chances, in their order, the rarest merged:
// walking from the last class, the classes are merged into one bin until its expected count
// reaches least; the bins before it stay single. Each bin is the range of classes [first, next
// bin's first). Empty where any bin stays below 5 or fewer than two bins remain.
std::vector<int> mergedBins(const std::vector<double> &chances, double total, double least = PokerLeastExpected)
{
    std::vector<int> firsts;
    double tail = 0;
    int first = int(chances.size());
    while (first > 0 && tail * total < least)
        tail += chances[std::size_t(--first)];
    if (tail * total < least || first == 0)
        return {};
    for (int k = 0; k < first; ++k) {
        if (chances[std::size_t(k)] * total < least)
            return {};
        firsts.push_back(k);
    }
    firsts.push_back(first);
    return firsts;
}

// The chi-square of observed class counts against their chances over the bins of mergedBins.
double binnedChiSquare(std::span<const qint64> observed,
                       const std::vector<double> &chances,
                       const std::vector<int> &firsts,
                       double total)
{
    double chiSquare = 0;
    for (std::size_t bin = 0; bin < firsts.size(); ++bin) {
        const int from = firsts[bin];
        const int to = bin + 1 < firsts.size() ? firsts[bin + 1] : int(chances.size());
        double seen = 0;
        double chance = 0;
        for (int k = from; k < to; ++k) {
            seen += double(observed[std::size_t(k)]);
            chance += chances[std::size_t(k)];
        }
        const double expected = chance * total;
        chiSquare += (seen - expected) * (seen - expected) / expected;
    }
    return chiSquare;
}

// What one position's pass gathers.
struct PositionTally
{
    std::array<qint64, Digits> appearances{};
    // (previous digit) * 10 + (this digit).
    std::array<qint64, Digits * Digits> pairs{};
    // Each digit's last draw (in the count of draws with digits); -1 before its first.
    std::array<qint64, Digits> last{};
    std::array<qint64, GapCap + 1> gaps{};
    qint64 gapCount = 0;
    int previous = -1;
    qint64 big = 0;
    qint64 odd = 0;
    qint64 bigSmallRuns = 0;
    qint64 oddEvenRuns = 0;
};

RandomnessResult tooFew(RandomnessTest test, int position, qint64 minimum, qint64 draws)
{
    RandomnessResult result;
    result.test = test;
    result.position = position;
    result.minimumDraws = minimum;
    result.draws = draws;
    return result;
}

RandomnessResult
judged(RandomnessTest test, int position, qint64 minimum, qint64 draws, double statistic, int df, double pValue)
{
    RandomnessResult result = tooFew(test, position, minimum, draws);
    result.statistic = statistic;
    result.degreesOfFreedom = df;
    result.pValue = pValue;
    return result;
}

RandomnessResult frequencyTest(const PositionTally &tally, int position, qint64 draws)
{
    if (draws < FrequencyMinimumDraws)
        return tooFew(RandomnessTest::Frequency, position, FrequencyMinimumDraws, draws);
    const double expected = double(draws) * DigitChance;
    double chiSquare = 0;
    for (const qint64 seen : tally.appearances)
        chiSquare += (double(seen) - expected) * (double(seen) - expected) / expected;
    return judged(RandomnessTest::Frequency,
                  position,
                  FrequencyMinimumDraws,
                  draws,
                  chiSquare,
                  Digits - 1,
                  chiSquarePValue(chiSquare, Digits - 1));
}

// Wald-Wolfowitz: with n1 of one kind and n2 of the other in n = n1 + n2, the runs count R has
// mean 1 + 2 n1 n2 / n and variance 2 n1 n2 (2 n1 n2 - n) / (n^2 (n - 1)).
RandomnessResult runsTest(RandomnessTest test, int position, qint64 draws, qint64 ofOneKind, qint64 runs)
{
    const qint64 fewer = std::min(ofOneKind, draws - ofOneKind);
    if (draws < RunsMinimumDraws || fewer < RunsMinimumOfEachKind)
        return tooFew(test, position, std::max(RunsMinimumDraws, draws + RunsMinimumOfEachKind - fewer), draws);
    const double n1 = double(ofOneKind);
    const double n2 = double(draws - ofOneKind);
    const double n = double(draws);
    const double mean = 1.0 + 2.0 * n1 * n2 / n;
    const double variance = 2.0 * n1 * n2 * (2.0 * n1 * n2 - n) / (n * n * (n - 1.0));
    // The runs count is a whole number: its distance from the mean is taken half a run shorter
    // (the continuity correction), without which the normal law's tails overstate it.
    const double distance = double(runs) - mean;
    const double z = std::copysign(std::max(0.0, std::abs(distance) - 0.5), distance) / std::sqrt(variance);
    return judged(test, position, RunsMinimumDraws, draws, z, 0, normalTwoSided(z));
}

RandomnessResult serialTest(const PositionTally &tally, int position, qint64 draws)
{
    if (draws < SerialMinimumDraws)
        return tooFew(RandomnessTest::SerialPairs, position, SerialMinimumDraws, draws);
    std::array<double, Digits> rows{};
    std::array<double, Digits> columns{};
    for (int from = 0; from < Digits; ++from) {
        for (int to = 0; to < Digits; ++to) {
            const double seen = double(tally.pairs[std::size_t(from * Digits + to)]);
            rows[std::size_t(from)] += seen;
            columns[std::size_t(to)] += seen;
        }
    }
    const double pairs = double(draws - 1);
    double chiSquare = 0;
    for (int from = 0; from < Digits; ++from) {
        for (int to = 0; to < Digits; ++to) {
            const double expected = rows[std::size_t(from)] * columns[std::size_t(to)] / pairs;
            if (expected <= 0)
                continue;
            const double seen = double(tally.pairs[std::size_t(from * Digits + to)]);
            chiSquare += (seen - expected) * (seen - expected) / expected;
        }
    }
    // A digit that never comes up takes its row and column out of the table.
    const auto present = [](const std::array<double, Digits> &sums) {
        return int(std::count_if(sums.begin(), sums.end(), [](double sum) {
            return sum > 0;
        }));
    };
    const int df = (present(rows) - 1) * (present(columns) - 1);
    if (df <= 0)
        return judged(RandomnessTest::SerialPairs, position, SerialMinimumDraws, draws, chiSquare, 0, 1.0);
    return judged(RandomnessTest::SerialPairs,
                  position,
                  SerialMinimumDraws,
                  draws,
                  chiSquare,
                  df,
                  chiSquarePValue(chiSquare, df));
}

// Gap r (r >= 1) has the chance 0.1 * 0.9^(r-1); the last bin, >= t, 0.9^(t-1).
RandomnessResult gapTest(const PositionTally &tally, int position, qint64 draws)
{
    const qint64 count = tally.gapCount;
    if (draws < GapsMinimumDraws || count < GapsMinimumCount)
        return tooFew(
            RandomnessTest::Gaps, position, std::max(GapsMinimumDraws, draws + GapsMinimumCount - count), draws);
    const double total = double(count);
    // The longest single bin t - 1: the largest r with 0.1 * 0.9^(r-1) * count >= 20.
    int t = 2;
    while (t < GapCap && DigitChance * std::pow(1.0 - DigitChance, double(t - 1)) * total >= GapsLeastExpected)
        ++t;
    double chiSquare = 0;
    qint64 beyond = count;
    for (int r = 1; r < t; ++r) {
        const double expected = DigitChance * std::pow(1.0 - DigitChance, double(r - 1)) * total;
        const double seen = double(tally.gaps[std::size_t(r)]);
        chiSquare += (seen - expected) * (seen - expected) / expected;
        beyond -= tally.gaps[std::size_t(r)];
    }
    const double expected = std::pow(1.0 - DigitChance, double(t - 1)) * total;
    chiSquare += (double(beyond) - expected) * (double(beyond) - expected) / expected;
    return judged(
        RandomnessTest::Gaps, position, GapsMinimumDraws, draws, chiSquare, t - 1, chiSquarePValue(chiSquare, t - 1));
}

} // namespace

QStringView randomnessTestName(RandomnessTest test)
{
    switch (test) {
    case RandomnessTest::Frequency:
        return u"频率";
    case RandomnessTest::BigSmallRuns:
        return u"大小游程";
    case RandomnessTest::OddEvenRuns:
        return u"单双游程";
    case RandomnessTest::SerialPairs:
        return u"相邻两期";
    case RandomnessTest::Gaps:
        return u"遗漏长度";
    case RandomnessTest::WithinDraw:
        return u"一期之内";
    }
    return {};
}

QStringView randomnessVerdictName(RandomnessVerdict verdict)
{
    switch (verdict) {
    case RandomnessVerdict::LikeChance:
        return u"与随机无异";
    case RandomnessVerdict::NotRandom:
        return u"不像随机";
    case RandomnessVerdict::TooFewDraws:
        return u"期数不足";
    }
    return {};
}

double upperGammaQ(double a, double x)
{
    if (!(x > 0.0))
        return 1.0;
    constexpr double Epsilon = 1e-15;
    constexpr int MaxTerms = 100000;
    // x^a e^-x / Gamma(a), the factor both expansions share.
    const double front = std::exp(a * std::log(x) - x - std::lgamma(a));
    if (x < a + 1.0) {
        // P(a, x) = x^a e^-x / Gamma(a + 1) * sum over n >= 0 of x^n / ((a + 1) ... (a + n)); its
        // terms fall at least by x / (a + n) < 1 from the first on.
        double term = 1.0 / a;
        double sum = term;
        for (int n = 1; n < MaxTerms; ++n) {
            term *= x / (a + n);
            sum += term;
            if (std::abs(term) < std::abs(sum) * Epsilon)
                break;
        }
        return std::clamp(1.0 - front * sum, 0.0, 1.0);
    }
    // Q(a, x) = x^a e^-x / Gamma(a) * 1 / (x + 1 - a - 1 (1 - a) / (x + 3 - a - 2 (2 - a) / (x + 5 - a - ...))),
    // by the modified Lentz method.
    constexpr double Tiny = std::numeric_limits<double>::min() / Epsilon;
    double b = x + 1.0 - a;
    double c = 1.0 / Tiny;
    double d = 1.0 / b;
    double fraction = d;
    for (int i = 1; i < MaxTerms; ++i) {
        const double an = -double(i) * (double(i) - a);
        b += 2.0;
        d = an * d + b;
        if (std::abs(d) < Tiny)
            d = Tiny;
        c = b + an / c;
        if (std::abs(c) < Tiny)
            c = Tiny;
        d = 1.0 / d;
        const double step = d * c;
        fraction *= step;
        if (std::abs(step - 1.0) < Epsilon)
            break;
    }
    return std::clamp(front * fraction, 0.0, 1.0);
}

double chiSquarePValue(double x, int df)
{
    if (df <= 0)
        return 1.0;
    return upperGammaQ(df / 2.0, x / 2.0);
}

double normalTwoSided(double z)
{
    return std::erfc(std::abs(z) / std::sqrt(2.0));
}

// A class with counts c_1 >= c_2 >= ... >= c_k of length L = c_1 + ... + c_k digits: the k
// different digits can be chosen in 10! / (10 - k)! ordered ways, of which those that only swap
// digits of equal counts give the same draw set, so 10! / (10 - k)! / (m_1! m_2! ...) where m_j is
// how many counts equal j; and the L places can be shared out among them in L! / (c_1! ... c_k!)
// ways. Over 10^L draws:
//   five digits: 全不同 30240 (0.3024), 一对 50400 (0.504), 两对 10800 (0.108), 三条 7200 (0.072),
//                葫芦 900 (0.009), 四条 450 (0.0045), 五条 10 (0.0001); 100000 in all.
//   three digits: 组六 720 (0.72), 组三 270 (0.27), 豹子 10 (0.01); 1000 in all.
std::vector<PokerClass> pokerClasses(int length)
{
    std::vector<std::array<int, MaxDrawLength>> all;
    std::array<int, MaxDrawLength> parts{};
    partitions(length, length, parts, 0, all);
    const auto partCount = [](const std::array<int, MaxDrawLength> &counts) {
        return int(std::count_if(counts.begin(), counts.end(), [](int count) {
            return count > 0;
        }));
    };
    std::stable_sort(all.begin(), all.end(), [&partCount](const auto &a, const auto &b) {
        if (partCount(a) != partCount(b))
            return partCount(a) > partCount(b);
        return a[0] < b[0];
    });
    std::vector<PokerClass> classes;
    const double draws = std::pow(double(Digits), double(length));
    for (const auto &counts : all) {
        const int k = partCount(counts);
        double ways = factorial(Digits) / factorial(Digits - k) * factorial(length);
        std::array<int, MaxDrawLength + 1> equal{};
        for (int c = 0; c < k; ++c) {
            ways /= factorial(counts[std::size_t(c)]);
            ++equal[std::size_t(counts[std::size_t(c)])];
        }
        for (const int m : equal)
            ways /= factorial(m);
        classes.push_back({counts, ways / draws});
    }
    return classes;
}

QString pokerClassName(const PokerClass &pokerClass, int length)
{
    struct Named
    {
        int length;
        std::array<int, MaxDrawLength> counts;
        QStringView name;
    };
    static constexpr std::array<Named, 10> Names = {{
        {5, {1, 1, 1, 1, 1}, u"全不同"},
        {5, {2, 1, 1, 1}, u"一对"},
        {5, {2, 2, 1}, u"两对"},
        {5, {3, 1, 1}, u"三条"},
        {5, {3, 2}, u"葫芦"},
        {5, {4, 1}, u"四条"},
        {5, {5}, u"五条"},
        {3, {1, 1, 1}, u"组六"},
        {3, {2, 1}, u"组三"},
        {3, {3}, u"豹子"},
    }};
    for (const Named &named : Names) {
        if (named.length == length && named.counts == pokerClass.counts)
            return named.name.toString();
    }
    QStringList counts;
    for (const int count : pokerClass.counts) {
        if (count > 0)
            counts.append(QString::number(count));
    }
    return counts.join(u'+');
}

int pokerClassOf(std::span<const int> digits)
{
    std::array<int, Digits> seen{};
    for (const int digit : digits)
        ++seen[std::size_t(digit)];
    std::array<int, MaxDrawLength> counts{};
    std::size_t k = 0;
    for (const int count : seen) {
        if (count > 0)
            counts[k++] = count;
    }
    std::sort(counts.begin(), counts.end(), std::greater<>());
    const std::vector<PokerClass> classes = pokerClasses(int(digits.size()));
    for (std::size_t index = 0; index < classes.size(); ++index) {
        if (classes[index].counts == counts)
            return int(index);
    }
    return -1;
}

qint64 pokerMinimumDraws(int length)
{
    std::vector<double> chances;
    for (const PokerClass &pokerClass : pokerClasses(length))
        chances.push_back(pokerClass.chance);
    // Past 1 / (the commonest chance) * 5 * classes draws every class would stand alone.
    for (qint64 draws = 1;; ++draws) {
        if (!mergedBins(chances, double(draws)).empty())
            return draws;
    }
}

RandomnessBattery randomnessBattery(const TrendHistory &history, qsizetype length)
{
    RandomnessBattery battery;
    const qsizetype count = history.size();
    length = std::clamp<qsizetype>(length, 0, count);
    battery.first = count - length;
    battery.length = length;
    const int positions = history.positions();

    // The poker classes by the sum of the squares of a draw's digit counts.
    const std::vector<PokerClass> classes = pokerClasses(positions);
    std::array<int, SquareSums> classBySquares{};
    for (std::size_t index = 0; index < classes.size(); ++index) {
        int squares = 0;
        for (const int c : classes[index].counts)
            squares += c * c;
        classBySquares[std::size_t(squares)] = int(index);
    }
    std::vector<qint64> classCounts(classes.size(), 0);

    std::array<PositionTally, TrendPositions> tallies{};
    for (PositionTally &tally : tallies)
        tally.last.fill(-1);
    qint64 draws = 0;
    for (qsizetype index = battery.first; index < count; ++index) {
        if (!history.hasDigits(index))
            continue;
        std::array<int, Digits> seen{};
        int squares = 0;
        for (int position = 0; position < positions; ++position) {
            PositionTally &tally = tallies[std::size_t(position)];
            const int digit = history.digit(index, position);
            const std::size_t d = std::size_t(digit);
            ++tally.appearances[d];
            const bool big = digit >= 5;
            const bool odd = digit % 2 == 1;
            if (tally.previous < 0) {
                tally.bigSmallRuns = 1;
                tally.oddEvenRuns = 1;
            } else {
                ++tally.pairs[std::size_t(tally.previous * Digits + digit)];
                tally.bigSmallRuns += big != (tally.previous >= 5);
                tally.oddEvenRuns += odd != (tally.previous % 2 == 1);
            }
            tally.big += big;
            tally.odd += odd;
            if (tally.last[d] >= 0) {
                const qint64 gap = draws - tally.last[d] - 1;
                if (gap > 0) {
                    ++tally.gaps[std::size_t(std::min<qint64>(gap, GapCap))];
                    ++tally.gapCount;
                }
            }
            tally.last[d] = draws;
            tally.previous = digit;
            squares += 2 * seen[d] + 1;
            ++seen[d];
        }
        ++classCounts[std::size_t(classBySquares[std::size_t(squares)])];
        ++draws;
    }

    for (int position = 0; position < positions; ++position)
        battery.results.push_back(frequencyTest(tallies[std::size_t(position)], position, draws));
    for (int position = 0; position < positions; ++position) {
        const PositionTally &tally = tallies[std::size_t(position)];
        battery.results.push_back(
            runsTest(RandomnessTest::BigSmallRuns, position, draws, tally.big, tally.bigSmallRuns));
    }
    for (int position = 0; position < positions; ++position) {
        const PositionTally &tally = tallies[std::size_t(position)];
        battery.results.push_back(runsTest(RandomnessTest::OddEvenRuns, position, draws, tally.odd, tally.oddEvenRuns));
    }
    for (int position = 0; position < positions; ++position)
        battery.results.push_back(serialTest(tallies[std::size_t(position)], position, draws));
    for (int position = 0; position < positions; ++position)
        battery.results.push_back(gapTest(tallies[std::size_t(position)], position, draws));

    std::vector<double> chances;
    for (const PokerClass &pokerClass : classes)
        chances.push_back(pokerClass.chance);
    const qint64 pokerMinimum = pokerMinimumDraws(positions);
    const std::vector<int> bins = mergedBins(chances, double(draws));
    if (draws < pokerMinimum || bins.empty()) {
        battery.results.push_back(tooFew(RandomnessTest::WithinDraw, -1, pokerMinimum, draws));
    } else {
        const double chiSquare = binnedChiSquare(classCounts, chances, bins, double(draws));
        const int df = int(bins.size()) - 1;
        battery.results.push_back(
            judged(RandomnessTest::WithinDraw, -1, pokerMinimum, draws, chiSquare, df, chiSquarePValue(chiSquare, df)));
    }

    // Holm over every test with a p-value.
    QList<double> raw;
    for (const RandomnessResult &result : battery.results) {
        if (result.pValue)
            raw.append(*result.pValue);
    }
    const QList<double> adjusted = holmAdjusted(raw);
    qsizetype next = 0;
    for (RandomnessResult &result : battery.results) {
        if (!result.pValue)
            continue;
        result.adjustedP = adjusted.at(next++);
        result.verdict =
            *result.adjustedP < RandomnessLevel ? RandomnessVerdict::NotRandom : RandomnessVerdict::LikeChance;
    }
    return battery;
}

QString randomnessSummary(const Game &game, const RandomnessBattery &battery, BatteryRange range)
{
    QString name;
    switch (range) {
    case BatteryRange::Newest:
        name = u"最近%1期"_s.arg(battery.length);
        break;
    case BatteryRange::NewestDay:
        name = u"最新一天的%1期"_s.arg(battery.length);
        break;
    case BatteryRange::All:
        name = u"全部%1期"_s.arg(battery.length);
        break;
    }
    QStringList flagged;
    qsizetype like = 0;
    qsizetype tooFew = 0;
    qint64 leastMinimum = std::numeric_limits<qint64>::max();
    for (const RandomnessResult &result : battery.results) {
        switch (result.verdict) {
        case RandomnessVerdict::NotRandom:
            flagged.append(result.position < 0 ? randomnessTestName(result.test).toString()
                                               : u"%1的%2"_s.arg(game.positions()[std::size_t(result.position)],
                                                                 randomnessTestName(result.test)));
            break;
        case RandomnessVerdict::LikeChance:
            ++like;
            break;
        case RandomnessVerdict::TooFewDraws:
            ++tooFew;
            leastMinimum = std::min(leastMinimum, result.minimumDraws);
            break;
        }
    }
    const QString tooFewText = tooFew > 0 ? u"，%1 项期数不足"_s.arg(tooFew) : QString();
    if (!flagged.isEmpty()) {
        const QString rest = like > 0 ? u"，其余 %1 项与随机无异"_s.arg(like) : QString();
        return u"%1：%2不像随机%3%4"_s.arg(name, flagged.join(u'、'), rest, tooFewText);
    }
    if (like > 0)
        return u"%1：%2 项检验都与随机无异%3"_s.arg(name).arg(like).arg(tooFewText);
    return u"%1：%2 项检验都期数不足，最少的一项要 %3 期"_s.arg(name).arg(tooFew).arg(leastMinimum);
}

} // namespace plans
