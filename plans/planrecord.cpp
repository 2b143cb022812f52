#include "plans/planrecord.h"

#include <cmath>

#include <QDate>

#include "plans/plancalculator.h"

using namespace Qt::StringLiterals;

namespace plans {

namespace {

// A plan's list as a set of the values 0 to 99.
struct NumberMask
{
    quint64 low = 0;  // 0 to 63
    quint64 high = 0; // 64 to 99
    int count = 0;

    bool contains(int value) const
    {
        return value < 64 ? (low >> value) & 1u : (high >> (value - 64)) & 1u;
    }
};

// Each plan's list for each pair of selector digits (previous * 10 + latest), the same in every
// game. Made once by the plan computation itself, from draws whose five digits are all the same:
// the plans' number sets and their choice stay in one place.
struct PlanTable
{
    std::array<std::array<NumberMask, 100>, 4> masks;
    std::array<Pair, 4> pairs;
    std::array<int, 4> numbers;
};

const PlanTable &planTable()
{
    static const PlanTable table = [] {
        PlanTable t;
        for (int previous = 0; previous < 10; ++previous) {
            for (int latest = 0; latest < 10; ++latest) {
                const Derivation derived =
                    derive(QString(5, QChar(u'0' + latest)), QString(5, QChar(u'0' + previous)), u"000"_s);
                for (std::size_t plan = 0; plan < derived.plans.size(); ++plan) {
                    NumberMask &mask = t.masks[plan][std::size_t(previous * 10 + latest)];
                    for (int value : derived.plans[plan].numbers()) {
                        if (value < 64)
                            mask.low |= quint64(1) << value;
                        else
                            mask.high |= quint64(1) << (value - 64);
                        ++mask.count;
                    }
                    t.pairs[plan] = derived.plans[plan].pair;
                    t.numbers[plan] = derived.plans[plan].number;
                }
            }
        }
        return t;
    }();
    return table;
}

// A draw as the record needs it: its issue number and, if its text is the game's digits, their
// values.
struct ParsedDraw
{
    qint32 issue = 0;
    bool digits = false;
    std::array<quint8, MaxDrawLength> values{};
};

ParsedDraw parse(const RecordDraw &draw, int length)
{
    ParsedDraw parsed;
    parsed.issue = draw.issue;
    if (const std::optional<std::array<quint8, MaxDrawLength>> values = drawDigits(draw.digits, length)) {
        parsed.digits = true;
        parsed.values = *values;
    }
    return parsed;
}

// One entry of the latest judged issues, kept small in the loop; the texts are made at the end.
struct LatestEntry
{
    qsizetype draw = 0;
    int pair = 0;
    bool hit = false;
    int multiplier = 0;
    qint64 money = 0;
};

struct PlanRun
{
    std::size_t stakeLevel = 0;
    std::array<LatestEntry, LatestIssueCount> latest{};
    qsizetype latestCount = 0;
    qsizetype latestNext = 0; // ring position of the next entry
};

RecordPoint pointOf(const PlanTally &tally)
{
    return {tally.judged,
            double(tally.hits) / double(tally.judged),
            double(tally.numbersBet) / (100.0 * double(tally.judged)),
            tally.profit(),
            tally.chanceVariance()};
}

QString percent(double fraction)
{
    return QString::number(fraction * 100.0, 'f', 1) + u'%';
}

} // namespace

std::optional<Interval> wilsonInterval(qint64 hits, qint64 n, double z)
{
    if (n <= 0)
        return std::nullopt;
    const double count = double(n);
    const double p = double(hits) / count;
    const double z2 = z * z;
    const double denominator = 1.0 + z2 / count;
    const double centre = (p + z2 / (2.0 * count)) / denominator;
    const double half = z * std::sqrt(p * (1.0 - p) / count + z2 / (4.0 * count * count)) / denominator;
    return Interval{std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

namespace {

int codeUnit(QChar c)
{
    return c.unicode();
}
int codeUnit(QLatin1Char c)
{
    return c.unicode();
}
int codeUnit(char c)
{
    return static_cast<unsigned char>(c);
}

} // namespace

std::optional<std::array<quint8, MaxDrawLength>> drawDigits(QAnyStringView digits, int length)
{
    if (length > MaxDrawLength || digits.size() != length)
        return std::nullopt;
    std::array<quint8, MaxDrawLength> values{};
    const bool isDigits = digits.visit([&values, length](auto text) {
        for (int i = 0; i < length; ++i) {
            const int c = codeUnit(text[i]);
            if (c < '0' || c > '9')
                return false;
            values[std::size_t(i)] = quint8(c - '0');
        }
        return true;
    });
    if (!isDigits)
        return std::nullopt;
    return values;
}

std::optional<double> PlanTally::hitRate() const
{
    if (judged == 0)
        return std::nullopt;
    return double(hits) / double(judged);
}

std::optional<double> PlanTally::chanceRate() const
{
    if (judged == 0)
        return std::nullopt;
    return double(numbersBet) / (100.0 * double(judged));
}

std::optional<Interval> PlanTally::interval() const
{
    return wilsonInterval(hits, judged);
}

double PlanTally::chanceVariance() const
{
    // (n/100)(1 - n/100) summed is (100 sum(n) - sum(n^2)) / 10000, exact in whole numbers.
    return double(100 * numbersBet - numbersBetSquared) / 10000.0;
}

Stakes stakesOf(const Game &game)
{
    return {game.ticketPrice, game.pairPrize};
}

PlanRecord buildRecord(const Game &game, const DrawSequence &draws, const Stakes &stakes)
{
    const PlanTable &table = planTable();
    PlanRecord record;
    const qsizetype count = draws.size();
    record.draws = count;
    record.stakes = stakes;
    std::array<PlanRun, 4> runs;
    // Every stride-th judged issue becomes a point of the charts.
    const qint64 stride = std::max<qint64>(1, (qint64(count) + SeriesPointCount - 1) / SeriesPointCount);

    const auto startAgain = [&] {
        for (std::size_t plan = 0; plan < runs.size(); ++plan) {
            runs[plan].stakeLevel = 0;
            record.plans[plan].currentLosingRun = 0;
        }
    };

    ParsedDraw previous;
    ParsedDraw latest;
    for (qsizetype index = 0; index < count; ++index) {
        const ParsedDraw draw = parse(draws.at(index), game.drawLength);
        if (index >= 2) {
            const bool follows = followsDirectly(game, latest.issue, draw.issue);
            if (!follows)
                ++record.breaks;
            if (!follows || !draw.digits || !latest.digits || !previous.digits) {
                startAgain();
            } else {
                for (std::size_t plan = 0; plan < runs.size(); ++plan) {
                    const std::size_t at = std::size_t(game.selectorCharacter(PlanKinds[plan]));
                    const NumberMask &mask = table.masks[plan][previous.values[at] * 10u + latest.values[at]];
                    PlanRun &run = runs[plan];
                    PlanTally &tally = record.plans[plan];
                    if (mask.count == 0) {
                        run.stakeLevel = 0;
                        tally.currentLosingRun = 0;
                        continue;
                    }
                    const std::array<int, 2> bet = game.characters(PlanKinds[plan].pair);
                    const int pair = draw.values[std::size_t(bet[0])] * 10 + draw.values[std::size_t(bet[1])];
                    const bool hit = mask.contains(pair);
                    const int multiplier = StakeMultipliers[run.stakeLevel];
                    const qint64 stake = qint64(mask.count) * stakes.ticketPrice * multiplier;
                    const qint64 prize = hit ? stakes.pairPrize * multiplier : 0;

                    ++tally.judged;
                    tally.numbersBet += mask.count;
                    tally.numbersBetSquared += mask.count * mask.count;
                    tally.stake += stake;
                    tally.prize += prize;
                    if (hit) {
                        ++tally.hits;
                        tally.currentLosingRun = 0;
                        run.stakeLevel = 0;
                    } else {
                        tally.longestLosingRun = std::max(tally.longestLosingRun, ++tally.currentLosingRun);
                        run.stakeLevel = (run.stakeLevel + 1) % StakeMultipliers.size();
                    }
                    run.latest[std::size_t(run.latestNext)] = {index, pair, hit, multiplier, prize - stake};
                    run.latestNext = (run.latestNext + 1) % LatestIssueCount;
                    run.latestCount = std::min<qsizetype>(run.latestCount + 1, LatestIssueCount);
                    if (tally.judged % stride == 0)
                        tally.series.append(pointOf(tally));
                }
            }
        }
        previous = latest;
        latest = draw;
    }

    for (std::size_t plan = 0; plan < runs.size(); ++plan) {
        PlanRun &run = runs[plan];
        PlanTally &tally = record.plans[plan];
        if (tally.judged > 0 && (tally.series.isEmpty() || tally.series.constLast().judged != tally.judged))
            tally.series.append(pointOf(tally));
        tally.latest.reserve(run.latestCount);
        for (qsizetype i = 1; i <= run.latestCount; ++i) {
            const LatestEntry &entry =
                run.latest[std::size_t((run.latestNext - i + LatestIssueCount) % LatestIssueCount)];
            const RecordDraw draw = draws.at(entry.draw);
            tally.latest.append({draw.issue,
                                 draw.digits.toString(),
                                 entry.pair,
                                 entry.hit ? Outcome::Hit : Outcome::Miss,
                                 entry.multiplier,
                                 entry.money});
        }
        tally.pair = table.pairs[plan];
        tally.number = table.numbers[plan];
        tally.pendingMultiplier = StakeMultipliers[run.stakeLevel];
    }
    return record;
}

QList<int> recordedPlanNumbers(const Game &game, std::size_t plan, QStringView latest, QStringView previous)
{
    const ParsedDraw latestDraw = parse({0, latest}, game.drawLength);
    const ParsedDraw previousDraw = parse({0, previous}, game.drawLength);
    if (plan >= PlanKinds.size() || !latestDraw.digits || !previousDraw.digits)
        return {};
    const std::size_t at = std::size_t(game.selectorCharacter(PlanKinds[plan]));
    const NumberMask &mask = planTable().masks[plan][previousDraw.values[at] * 10u + latestDraw.values[at]];
    QList<int> numbers;
    for (int value = 0; value < 100; ++value) {
        if (mask.contains(value))
            numbers.append(value);
    }
    return numbers;
}

QString rateText(std::optional<double> rate)
{
    return rate ? percent(*rate) : u"-"_s;
}

QString intervalText(std::optional<Interval> interval)
{
    return interval ? percent(interval->low) + u'-' + percent(interval->high) : u"-"_s;
}

} // namespace plans
