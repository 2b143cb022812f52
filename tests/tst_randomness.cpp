#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <span>

#include <QByteArray>
#include <QRandomGenerator>
#include <QTest>

#include "plans/randomness.h"
#include "plans/trendstats.h"

using namespace Qt::StringLiterals;
using plans::RandomnessTest;
using plans::RandomnessVerdict;

namespace {

// Draws made up here, oldest first, issues numbered from 1. A draw given as text (not the game's
// digits) stays as it is.
class MadeDraws final : public plans::DrawSequence
{
public:
    qsizetype size() const override
    {
        return m_digits.size();
    }
    plans::RecordDraw at(qsizetype index) const override
    {
        return {qint32(index + 1), QAnyStringView(m_digits.at(index))};
    }
    void append(std::span<const int> digits)
    {
        QByteArray text;
        for (const int digit : digits)
            text.append(char('0' + digit));
        m_digits.append(text);
    }
    void appendText(const QByteArray &text)
    {
        m_digits.append(text);
    }

private:
    QList<QByteArray> m_digits;
};

enum class Fault
{
    None,
    // The digit at the position sticks to the previous draw's: it repeats with chance 0.17 (fair:
    // 0.1), the other digits of its 大小 and 单双 class lose what it gains, so the 大小 and 单双
    // sequences and the digits' shares stay those of fair draws.
    Sticky,
    // 大小 at the position changes from draw to draw with chance 0.56 (fair: 0.5).
    AlternatingBigSmall,
    // No digit at the position stays away 18 draws: the one that has comes up.
    RegularGaps,
    // The digits of a draw all differ (the positions each stay fair).
    NoRepeatInDraw,
    // 7 comes up at the position with chance 0.15 (fair: 0.1).
    OneDigitTooOften,
};

// The planted faults act at this position; every other stays fair.
constexpr int FaultPosition = 1;

// The class of a digit by 大小 and 单双, and how many digits share it: 小双 {0 2 4}, 小单 {1 3},
// 大单 {5 7 9}, 大双 {6 8}.
int bigOddClass(int digit)
{
    return (digit >= 5 ? 2 : 0) + digit % 2;
}
int classSize(int digit)
{
    return (digit >= 5) == (digit % 2 == 1) ? 3 : 2;
}

std::unique_ptr<MadeDraws> madeHistory(int length, qsizetype draws, Fault fault, quint32 seed)
{
    QRandomGenerator random(seed);
    auto history = std::make_unique<MadeDraws>();
    std::array<int, plans::MaxDrawLength> digits{};
    int previous = -1;
    std::array<qint64, 10> lastSeen{};
    lastSeen.fill(-1);
    for (qsizetype draw = 0; draw < draws; ++draw) {
        for (int p = 0; p < length; ++p)
            digits[std::size_t(p)] = int(random.bounded(10));
        int &digit = digits[std::size_t(FaultPosition)];
        switch (fault) {
        case Fault::None:
            break;
        case Fault::Sticky:
            // A fair digit of the previous digit's class (chance 0.1 c) is drawn again within the
            // class: the previous digit with chance 0.17, each other one (0.1 c - 0.17) / (c - 1).
            if (previous >= 0 && bigOddClass(digit) == bigOddClass(previous)) {
                if (random.generateDouble() * 0.1 * classSize(previous) < 0.17) {
                    digit = previous;
                } else {
                    QList<int> others;
                    for (int d = 0; d < 10; ++d) {
                        if (bigOddClass(d) == bigOddClass(previous) && d != previous)
                            others.append(d);
                    }
                    digit = others.at(random.bounded(int(others.size())));
                }
            }
            break;
        case Fault::AlternatingBigSmall:
            if (previous >= 0) {
                const bool big = (previous >= 5) != (random.generateDouble() < 0.56);
                digit = int(random.bounded(5)) + (big ? 5 : 0);
            }
            break;
        case Fault::RegularGaps: {
            const auto longest = std::min_element(lastSeen.begin(), lastSeen.end());
            if (draw - *longest - 1 >= 18)
                digit = int(longest - lastSeen.begin());
            break;
        }
        case Fault::NoRepeatInDraw: {
            std::array<int, 10> deck{};
            std::iota(deck.begin(), deck.end(), 0);
            for (int p = 0; p < length; ++p) {
                std::swap(deck[std::size_t(p)], deck[std::size_t(p + int(random.bounded(10 - p)))]);
                digits[std::size_t(p)] = deck[std::size_t(p)];
            }
            break;
        }
        case Fault::OneDigitTooOften:
            // 7 with chance q, else a fair digit: 0.1 + 0.9 q = 0.15.
            if (random.generateDouble() < 0.05 / 0.9)
                digit = 7;
            break;
        }
        previous = digit;
        lastSeen[std::size_t(digit)] = draw;
        history->append(std::span<const int>(digits.data(), std::size_t(length)));
    }
    return history;
}

// Every position counts 0 1 2 ... 9 0 1 ..., position p starting at p.
std::unique_ptr<MadeDraws> cyclingHistory(int length, qsizetype draws)
{
    auto history = std::make_unique<MadeDraws>();
    std::array<int, plans::MaxDrawLength> digits{};
    for (qsizetype draw = 0; draw < draws; ++draw) {
        for (int p = 0; p < length; ++p)
            digits[std::size_t(p)] = int((draw + p) % 10);
        history->append(std::span<const int>(digits.data(), std::size_t(length)));
    }
    return history;
}

const plans::RandomnessResult &resultOf(const plans::RandomnessBattery &battery, RandomnessTest test, int position)
{
    for (const plans::RandomnessResult &result : battery.results) {
        if (result.test == test && result.position == position)
            return result;
    }
    qFatal("no such test");
}

QStringList notRandom(const plans::RandomnessBattery &battery)
{
    QStringList flagged;
    for (const plans::RandomnessResult &result : battery.results) {
        if (result.verdict == RandomnessVerdict::NotRandom)
            flagged.append(u"%1@%2"_s.arg(plans::randomnessTestName(result.test)).arg(result.position));
    }
    return flagged;
}

// Closed forms of the chi-square tail: even df, e^(-x/2) sum over j < df/2 of (x/2)^j / j!; odd
// df, erfc(sqrt(x/2)) + sqrt(2x/pi) e^(-x/2) sum over 1 <= j <= (df-1)/2 of x^(j-1) / (1 3 ... (2j-1)).
double closedFormTail(double x, int df)
{
    double sum = 0;
    double term = 1;
    if (df % 2 == 0) {
        for (int j = 0; j < df / 2; ++j) {
            sum += term;
            term *= x / 2.0 / (j + 1);
        }
        return std::exp(-x / 2.0) * sum;
    }
    for (int j = 1; j <= (df - 1) / 2; ++j) {
        term = j == 1 ? 1.0 : term * x / (2 * j - 1);
        sum += term;
    }
    return std::erfc(std::sqrt(x / 2.0)) + std::sqrt(2.0 * x / M_PI) * std::exp(-x / 2.0) * sum;
}

} // namespace

class TestRandomness : public QObject
{
    Q_OBJECT

private slots:
    void chiSquareTail_data();
    void chiSquareTail();
    void plantedFaults_data();
    void plantedFaults();
    void fairHistoriesRarelyLookUnfair_data();
    void fairHistoriesRarelyLookUnfair();
    void frequencyOfAWorkedTable();
    void serialPairsOfACountingSequence();
    void runsOfAWorkedSequence();
    void pokerClasses_data();
    void pokerClasses();
    void pokerChiSquareOfAllDifferentDraws();
    void minimums_data();
    void minimums();
    void summaryBelowEveryMinimum();
    void runsNeedEnoughOfEachKind();
    void batteryReadsOnlyItsRange();
    void drawsOfOtherDigitsAreSkipped();
};

void TestRandomness::chiSquareTail_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("df");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance"); // relative
    // The tables' critical values.
    QTest::newRow("df 1 at 5%") << 3.841458820694124 << 1 << 0.05 << 1e-12;
    QTest::newRow("df 9 at 1%") << 21.665994333461924 << 9 << 0.01 << 1e-12;
    QTest::newRow("df 99 at 1%") << 134.642 << 99 << 0.01 << 1e-4;
    // The closed forms, near the middle and far out in the tail.
    for (const int df : {1, 2, 9, 81, 99, 100}) {
        for (const double x : {0.5, double(df), 2.0 * df + 10, 4.0 * df + 60}) {
            QTest::addRow("df %d at %g", df, x) << x << df << closedFormTail(x, df) << 1e-10;
        }
    }
}

void TestRandomness::chiSquareTail()
{
    QFETCH(double, x);
    QFETCH(int, df);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    const double p = plans::chiSquarePValue(x, df);
    QVERIFY2(std::abs(p - expected) <= tolerance * expected,
             qPrintable(u"%1 against %2"_s.arg(p, 0, 'g', 17).arg(expected, 0, 'g', 17)));
    if (df == 9)
        QVERIFY(std::abs(p - plans::chiSquare9PValue(x)) <= 1e-12 * p + 1e-300);
}

void TestRandomness::plantedFaults_data()
{
    QTest::addColumn<int>("game");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<RandomnessTest>("caughtBy");
    for (const int game : {0, 1}) {
        const QString name = plans::Games[std::size_t(game)].name.toString();
        QTest::addRow("%s sticky digit", qPrintable(name)) << game << Fault::Sticky << RandomnessTest::SerialPairs;
        QTest::addRow("%s alternating 大小", qPrintable(name))
            << game << Fault::AlternatingBigSmall << RandomnessTest::BigSmallRuns;
        QTest::addRow("%s regular gaps", qPrintable(name)) << game << Fault::RegularGaps << RandomnessTest::Gaps;
        QTest::addRow("%s no repeat in a draw", qPrintable(name))
            << game << Fault::NoRepeatInDraw << RandomnessTest::WithinDraw;
        QTest::addRow("%s one digit too often", qPrintable(name))
            << game << Fault::OneDigitTooOften << RandomnessTest::Frequency;
    }
}

void TestRandomness::plantedFaults()
{
    QFETCH(int, game);
    QFETCH(Fault, fault);
    QFETCH(RandomnessTest, caughtBy);
    const plans::Game &shape = plans::Games[std::size_t(game)];
    const std::unique_ptr<MadeDraws> draws = madeHistory(shape.drawLength, 2000, fault, 1);
    const plans::TrendHistory history(shape, *draws);
    const plans::RandomnessBattery battery = plans::randomnessBattery(history, 2000);
    const int position = caughtBy == RandomnessTest::WithinDraw ? -1 : FaultPosition;
    QCOMPARE(notRandom(battery), QStringList{u"%1@%2"_s.arg(plans::randomnessTestName(caughtBy)).arg(position)});
    const qsizetype tests = 5 * shape.drawLength + 1;
    QCOMPARE(qsizetype(battery.results.size()), tests);
    const QString where = position < 0 ? QString() : shape.positions()[std::size_t(position)] + u"的"_s;
    QCOMPARE(plans::randomnessSummary(shape, battery, plans::BatteryRange::Newest),
             u"最近2000期：%1%2不像随机，其余 %3 项与随机无异"_s.arg(where, plans::randomnessTestName(caughtBy))
                 .arg(tests - 1));
    // The same history without the fault is quiet.
    const std::unique_ptr<MadeDraws> fair = madeHistory(shape.drawLength, 2000, Fault::None, 1);
    const plans::RandomnessBattery fairBattery = plans::randomnessBattery(plans::TrendHistory(shape, *fair), 2000);
    QCOMPARE(notRandom(fairBattery), QStringList());
}

void TestRandomness::fairHistoriesRarelyLookUnfair_data()
{
    QTest::addColumn<int>("game");
    QTest::newRow("重庆时时彩") << 0;
    QTest::newRow("福彩3D") << 1;
}

// 1,000 fair histories of 1,000 draws, each judged on all its tests after Holm at 0.01: at most
// 1 % of them may be called 不像随机 anywhere. A battery whose verdicts were not corrected would
// call about 23 % of them so (26 tests at 0.01); one test whose far tail ran too wide (the runs
// test without its continuity correction, the gap test with bins of an expected 5) took these
// seeds to 11 and 12.
void TestRandomness::fairHistoriesRarelyLookUnfair()
{
    QFETCH(int, game);
    const plans::Game &shape = plans::Games[std::size_t(game)];
    constexpr int Histories = 1000;
    int alarms = 0;
    for (int seed = 1; seed <= Histories; ++seed) {
        const std::unique_ptr<MadeDraws> draws = madeHistory(shape.drawLength, 1000, Fault::None, quint32(seed));
        const plans::RandomnessBattery battery = plans::randomnessBattery(plans::TrendHistory(shape, *draws), 1000);
        for (const plans::RandomnessResult &result : battery.results)
            QVERIFY(result.pValue.has_value());
        alarms += notRandom(battery).isEmpty() ? 0 : 1;
    }
    qInfo("%d of %d fair histories look unfair somewhere", alarms, Histories);
    QVERIFY2(alarms <= Histories / 100, qPrintable(u"%1 of %2"_s.arg(alarms).arg(Histories)));
}

// 50 draws, at 万位 counts 10 5 5 5 5 5 5 5 5 0: against 5 each, chi-square (25 + 25) / 5 = 10.
void TestRandomness::frequencyOfAWorkedTable()
{
    MadeDraws draws;
    const QList<int> counts = {10, 5, 5, 5, 5, 5, 5, 5, 5, 0};
    int other = 0;
    for (int digit = 0; digit < 10; ++digit) {
        for (int k = 0; k < counts.at(digit); ++k) {
            const std::array<int, 5> digits = {digit, other % 10, (other / 10) % 10, 3, 4};
            draws.append(digits);
            ++other;
        }
    }
    const plans::RandomnessBattery battery = plans::randomnessBattery(plans::TrendHistory(plans::Games[0], draws), 50);
    const plans::RandomnessResult &result = resultOf(battery, RandomnessTest::Frequency, 0);
    QCOMPARE(result.draws, 50);
    QCOMPARE(result.degreesOfFreedom, 9);
    QVERIFY(std::abs(*result.statistic - 10.0) < 1e-12);
    QVERIFY(std::abs(*result.pValue - plans::chiSquare9PValue(10.0)) < 1e-12);
    // 百位 and 十位 of the draws count 0 ... 49 (every digit five times), 十位 and 个位 stay 3 and 4.
    QVERIFY(std::abs(*resultOf(battery, RandomnessTest::Frequency, 1).statistic) < 1e-12);
    QVERIFY(std::abs(*resultOf(battery, RandomnessTest::Frequency, 3).statistic - 450.0) < 1e-9);
}

// 501 draws counting 0 1 ... 9 0 ...: 500 pairs, (d, d + 1) 50 times each. Rows and columns hold 50
// each, so every cell expects 50 * 50 / 500 = 5: 10 cells of (50 - 5)^2 / 5 and 90 of 25 / 5, 4500.
void TestRandomness::serialPairsOfACountingSequence()
{
    const std::unique_ptr<MadeDraws> draws = cyclingHistory(3, 501);
    const plans::RandomnessBattery battery =
        plans::randomnessBattery(plans::TrendHistory(plans::Games[1], *draws), 501);
    for (int position = 0; position < 3; ++position) {
        const plans::RandomnessResult &result = resultOf(battery, RandomnessTest::SerialPairs, position);
        QCOMPARE(result.degreesOfFreedom, 81);
        QVERIFY(std::abs(*result.statistic - 4500.0) < 1e-9);
        QCOMPARE(result.verdict, RandomnessVerdict::NotRandom);
    }
}

// 40 draws at 万位: 0 1 0 1 ... (20, 小) then 6 5 6 5 ... (20, 大). 大小: two runs; 单双 alternates
// throughout: 40 runs. With 20 of each kind the runs count has mean 1 + 2 * 400 / 40 = 21 and
// variance 2 * 400 * (800 - 40) / (1600 * 39) = 760 / 78; half a run nearer the mean for the
// continuity, z = -(19 - 0.5) / sqrt(760 / 78) = -5.926690 and +(19 - 0.5) / sqrt(760 / 78) = +5.926690.
void TestRandomness::runsOfAWorkedSequence()
{
    MadeDraws draws;
    for (int k = 0; k < 40; ++k) {
        const int digit = k < 20 ? k % 2 : 6 - k % 2;
        const std::array<int, 5> digits = {digit, k % 10, (k + 3) % 10, 1, 2};
        draws.append(digits);
    }
    const plans::RandomnessBattery battery = plans::randomnessBattery(plans::TrendHistory(plans::Games[0], draws), 40);
    const plans::RandomnessResult &bigSmall = resultOf(battery, RandomnessTest::BigSmallRuns, 0);
    const plans::RandomnessResult &oddEven = resultOf(battery, RandomnessTest::OddEvenRuns, 0);
    QCOMPARE(bigSmall.degreesOfFreedom, 0);
    QVERIFY(std::abs(*bigSmall.statistic + 5.926690) < 1e-6);
    QVERIFY(std::abs(*oddEven.statistic - 5.926690) < 1e-6);
    QVERIFY(std::abs(*bigSmall.pValue - std::erfc(5.9266903 / std::sqrt(2.0))) < 1e-15);
    QCOMPARE(bigSmall.verdict, RandomnessVerdict::NotRandom);
    QCOMPARE(oddEven.verdict, RandomnessVerdict::NotRandom);
}

void TestRandomness::pokerClasses_data()
{
    QTest::addColumn<QList<int>>("digits");
    QTest::addColumn<int>("expectedClass");
    QTest::addColumn<double>("chance");
    QTest::newRow("全不同") << QList<int>{1, 2, 3, 4, 5} << 0 << 0.3024;
    QTest::newRow("一对") << QList<int>{9, 1, 2, 9, 0} << 1 << 0.504;
    QTest::newRow("两对") << QList<int>{1, 2, 1, 2, 3} << 2 << 0.108;
    QTest::newRow("三条") << QList<int>{4, 0, 4, 8, 4} << 3 << 0.072;
    QTest::newRow("葫芦") << QList<int>{1, 2, 1, 2, 1} << 4 << 0.009;
    QTest::newRow("四条") << QList<int>{7, 7, 3, 7, 7} << 5 << 0.0045;
    QTest::newRow("五条") << QList<int>{0, 0, 0, 0, 0} << 6 << 0.0001;
    QTest::newRow("组六") << QList<int>{1, 2, 3} << 0 << 0.72;
    QTest::newRow("组三") << QList<int>{0, 9, 9} << 1 << 0.27;
    QTest::newRow("豹子") << QList<int>{5, 5, 5} << 2 << 0.01;
    QTest::newRow("2+1+1") << QList<int>{3, 6, 3, 1} << 1 << 0.432;
}

void TestRandomness::pokerClasses()
{
    QFETCH(QList<int>, digits);
    QFETCH(int, expectedClass);
    QFETCH(double, chance);
    QCOMPARE(plans::pokerClassOf(digits), expectedClass);
    const std::vector<plans::PokerClass> classes = plans::pokerClasses(int(digits.size()));
    QVERIFY(std::abs(classes[std::size_t(expectedClass)].chance - chance) < 1e-15);
    QCOMPARE(plans::pokerClassName(classes[std::size_t(expectedClass)], int(digits.size())),
             QString::fromUtf8(QTest::currentDataTag()));
    double sum = 0;
    for (const plans::PokerClass &pokerClass : classes)
        sum += pokerClass.chance;
    QVERIFY(std::abs(sum - 1.0) < 1e-15);
}

// At the fewest draws, 67, the five-digit classes make two bins: 全不同 (0.3024 * 67 = 20.3) and the
// rest. With every draw 全不同 the chi-square is n(1 - p)^2 / (np) + (n(1 - p))^2 / (n(1 - p)) =
// n (1 - p) / p = 67 * 0.6976 / 0.3024.
void TestRandomness::pokerChiSquareOfAllDifferentDraws()
{
    QCOMPARE(plans::pokerMinimumDraws(5), 67);
    QCOMPARE(plans::pokerMinimumDraws(3), 72);
    const std::unique_ptr<MadeDraws> draws = cyclingHistory(5, 67);
    const plans::RandomnessBattery battery = plans::randomnessBattery(plans::TrendHistory(plans::Games[0], *draws), 67);
    const plans::RandomnessResult &result = resultOf(battery, RandomnessTest::WithinDraw, -1);
    QCOMPARE(result.degreesOfFreedom, 1);
    QVERIFY(std::abs(*result.statistic - 67 * 0.6976 / 0.3024) < 1e-9);
}

void TestRandomness::minimums_data()
{
    QTest::addColumn<int>("game");
    QTest::addColumn<RandomnessTest>("test");
    QTest::addColumn<qint64>("minimum");
    for (const int game : {0, 1}) {
        const QString name = plans::Games[std::size_t(game)].name.toString();
        const auto row = [&](const char *label, RandomnessTest test, qint64 minimum) {
            QTest::addRow("%s %s", qPrintable(name), label) << game << test << minimum;
        };
        row("频率", RandomnessTest::Frequency, 50);
        row("大小游程", RandomnessTest::BigSmallRuns, 40);
        row("单双游程", RandomnessTest::OddEvenRuns, 40);
        row("相邻两期", RandomnessTest::SerialPairs, 501);
        row("遗漏长度", RandomnessTest::Gaps, 250);
        row("一期之内", RandomnessTest::WithinDraw, game == 0 ? 67 : 72);
    }
}

// One draw short of the minimum the test gives no statistic and no p-value, and reads 期数不足;
// at the minimum it has both.
void TestRandomness::minimums()
{
    QFETCH(int, game);
    QFETCH(RandomnessTest, test);
    QFETCH(qint64, minimum);
    const plans::Game &shape = plans::Games[std::size_t(game)];
    const QList<int> positions =
        test == RandomnessTest::WithinDraw ? QList<int>{-1} : QList<int>{0, 1, shape.drawLength - 1};
    for (const qint64 draws : {minimum - 1, minimum}) {
        const std::unique_ptr<MadeDraws> made = cyclingHistory(shape.drawLength, draws);
        const plans::RandomnessBattery battery = plans::randomnessBattery(plans::TrendHistory(shape, *made), draws);
        for (const int position : positions) {
            const plans::RandomnessResult &result = resultOf(battery, test, position);
            QCOMPARE(result.minimumDraws, minimum);
            QCOMPARE(result.draws, draws);
            if (draws < minimum) {
                QCOMPARE(result.verdict, RandomnessVerdict::TooFewDraws);
                QVERIFY(!result.pValue && !result.statistic && !result.adjustedP);
            } else {
                QVERIFY(result.pValue && result.statistic && result.adjustedP);
                QVERIFY(result.verdict != RandomnessVerdict::TooFewDraws);
            }
        }
    }
}

void TestRandomness::summaryBelowEveryMinimum()
{
    const std::unique_ptr<MadeDraws> draws = madeHistory(5, 30, Fault::None, 3);
    const plans::TrendHistory history(plans::Games[0], *draws);
    const plans::RandomnessBattery battery = plans::randomnessBattery(history, 30);
    for (const plans::RandomnessResult &result : battery.results)
        QCOMPARE(result.verdict, RandomnessVerdict::TooFewDraws);
    QCOMPARE(plans::randomnessSummary(plans::Games[0], battery, plans::BatteryRange::Newest),
             u"最近30期：26 项检验都期数不足，最少的一项要 40 期"_s);
    // 300 draws: all but the five 相邻两期 are judged.
    const std::unique_ptr<MadeDraws> more = madeHistory(3, 300, Fault::None, 3);
    const plans::RandomnessBattery judged = plans::randomnessBattery(plans::TrendHistory(plans::Games[1], *more), 300);
    QCOMPARE(plans::randomnessSummary(plans::Games[1], judged, plans::BatteryRange::All),
             u"全部300期：13 项检验都与随机无异，3 项期数不足"_s);
    QCOMPARE(plans::randomnessSummary(plans::Games[1], judged, plans::BatteryRange::NewestDay),
             u"最新一天的300期：13 项检验都与随机无异，3 项期数不足"_s);
}

// 60 draws with 大 only 15 times at 万位: the runs test wants 20 of each kind, at least 65 draws.
void TestRandomness::runsNeedEnoughOfEachKind()
{
    MadeDraws draws;
    for (int k = 0; k < 60; ++k) {
        const std::array<int, 5> digits = {k % 4 == 0 ? 7 : k % 5, k % 10, (k + 1) % 10, (k + 2) % 10, (k + 3) % 10};
        draws.append(digits);
    }
    const plans::RandomnessBattery battery = plans::randomnessBattery(plans::TrendHistory(plans::Games[0], draws), 60);
    const plans::RandomnessResult &result = resultOf(battery, RandomnessTest::BigSmallRuns, 0);
    QCOMPARE(result.verdict, RandomnessVerdict::TooFewDraws);
    QVERIFY(!result.pValue);
    QCOMPARE(result.minimumDraws, 65);
    QVERIFY(resultOf(battery, RandomnessTest::OddEvenRuns, 0).pValue.has_value());
}

// 2,000 draws whose older 1,000 never repeat a digit within a draw: the newest 1,000 are fair.
void TestRandomness::batteryReadsOnlyItsRange()
{
    const std::unique_ptr<MadeDraws> older = madeHistory(5, 1000, Fault::NoRepeatInDraw, 5);
    const std::unique_ptr<MadeDraws> newer = madeHistory(5, 1000, Fault::None, 6);
    MadeDraws draws;
    for (const MadeDraws *part : {older.get(), newer.get()}) {
        for (qsizetype index = 0; index < part->size(); ++index)
            draws.appendText(part->at(index).digits.toString().toLatin1());
    }
    const plans::TrendHistory history(plans::Games[0], draws);
    const plans::RandomnessBattery newest = plans::randomnessBattery(history, 1000);
    QCOMPARE(newest.first, 1000);
    QCOMPARE(newest.length, 1000);
    QCOMPARE(notRandom(newest), QStringList());
    const plans::RandomnessBattery all = plans::randomnessBattery(history, 5000);
    QCOMPARE(all.first, 0);
    QCOMPARE(all.length, 2000);
    QCOMPARE(notRandom(all), QStringList{u"一期之内@-1"_s});
    QCOMPARE(plans::randomnessSummary(plans::Games[0], all, plans::BatteryRange::All),
             u"全部2000期：一期之内不像随机，其余 25 项与随机无异"_s);
}

// Draws that are not the game's digits are no observation: the figures are those of the history
// without them.
void TestRandomness::drawsOfOtherDigitsAreSkipped()
{
    const std::unique_ptr<MadeDraws> plain = madeHistory(3, 700, Fault::None, 9);
    MadeDraws withOthers;
    for (qsizetype index = 0; index < plain->size(); ++index) {
        if (index % 50 == 7)
            withOthers.appendText(index % 100 == 7 ? "12345" : "x1");
        withOthers.appendText(plain->at(index).digits.toString().toLatin1());
    }
    const plans::RandomnessBattery a = plans::randomnessBattery(plans::TrendHistory(plans::Games[1], *plain), 700);
    const plans::RandomnessBattery b =
        plans::randomnessBattery(plans::TrendHistory(plans::Games[1], withOthers), withOthers.size());
    QCOMPARE(b.length, 714);
    QCOMPARE(a.results.size(), b.results.size());
    for (std::size_t k = 0; k < a.results.size(); ++k) {
        QCOMPARE(b.results[k].draws, 700);
        QCOMPARE(b.results[k].statistic, a.results[k].statistic);
        QCOMPARE(b.results[k].pValue, a.results[k].pValue);
    }
}

QTEST_GUILESS_MAIN(TestRandomness)
#include "tst_randomness.moc"
