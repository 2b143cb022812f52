#include <array>
#include <cmath>
#include <thread>
#include <vector>

#include <QDate>
#include <QRandomGenerator>
#include <QTest>

#include "plans/planrecord.h"
#include "plans/recordfigures.h"
#include "plans/trendstats.h"
#include "plans/worstmiss.h"
#include "tests/support/listeddraws.h"

using namespace Qt::StringLiterals;

namespace {

using support::ListedDraws;

// The hand-worked history, oldest first: a draw that is no five digits (2), a 断档 (3 follows
// 003 with 005) and the next day's first draw, which directly follows the day's last stored one.
const QStringList Worked = {u"240101001 12345"_s,
                            u"240101002 12340"_s,
                            u"240101003 x1234"_s,
                            u"240101005 55345"_s,
                            u"240101006 12395"_s,
                            u"240102001 12395"_s};

// A 福彩3D history, oldest first: the year's turn (2026001 after 2025358) directly follows, a draw
// of five digits (3) is no 3D draw, and 2026004 after 2026002 is a 断档.
// 百位 1 4 1 - 4 1, 十位 2 5 2 - 2 5, 个位 3 6 9 - 9 9.
const QStringList Worked3D = {
    u"2025357 123"_s, u"2025358 456"_s, u"2026001 129"_s, u"2026002 12345"_s, u"2026004 429"_s, u"2026005 159"_s};

const plans::Game &Fc3d = *plans::findGame(u"fc3d");

// Draws on consecutive issues of one day whose every position shows the digit given.
QStringList repeatedDigits(const QList<int> &digits)
{
    QStringList draws;
    // Issues run on without a gap, so no break arises: digits {7, 2} give "240101001 77777" and
    // "240101002 22222".
    for (qsizetype i = 0; i < digits.size(); ++i)
        draws.append(u"%1 %2"_s.arg(240101001 + i).arg(QString(5, QChar(u'0' + digits.at(i)))));
    return draws;
}

// Each digit as often as counts says, in that order.
QList<int> digitsCounted(const QList<int> &counts)
{
    QList<int> digits;
    // The index is the digit and the value its count: {2, 0, 1} gives 0 0 2. The parentheses in
    // QList<int>(count, digit) matter, since braces would make a list of those two numbers.
    for (int digit = 0; digit < counts.size(); ++digit)
        digits.append(QList<int>(counts.at(digit), digit));
    return digits;
}

// Draws of the game on consecutive issues whose first position shows the digits given and every
// other position the draw's index modulo 10.
QStringList firstPositionDigits(const plans::Game &game, const QList<int> &digits)
{
    QStringList draws;
    const qint64 first = game.issueForm == plans::IssueForm::DayAndDraw ? 240101001 : 2024001;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        QString draw = QString::number(digits.at(i));
        for (int position = 1; position < game.drawLength; ++position)
            draw += QString::number(i % 10);
        draws.append(u"%1 %2"_s.arg(first + i).arg(draw));
    }
    return draws;
}

// Seeded fair draws of the game on consecutive issues, except that the digit absent never comes up
// at position from draw absentFrom on for absentFor draws (another digit stands in).
QStringList plantedAbsence(const plans::Game &game, int draws, int position, int absent, int absentFrom, int absentFor)
{
    QRandomGenerator random(quint32(draws + game.drawLength));
    QStringList listed;
    const qint64 first = game.issueForm == plans::IssueForm::DayAndDraw ? 240101001 : 2024001;
    for (int i = 0; i < draws; ++i) {
        QString digits;
        for (int at = 0; at < game.drawLength; ++at) {
            int digit = int(random.bounded(10));
            if (at == position && i >= absentFrom && i < absentFrom + absentFor && digit == absent)
                digit = (absent + 1 + int(random.bounded(9))) % 10;
            digits += QChar(u'0' + digit);
        }
        listed.append(u"%1 %2"_s.arg(first + i).arg(digits));
    }
    return listed;
}

} // namespace

class TestTrendStats : public QObject
{
    Q_OBJECT

private slots:
    void missesOfTheWorkedHistory_data();
    void missesOfTheWorkedHistory();
    void missesAgreeWithAScanBackwards();
    void breaksAndDigitsFollowTheRecordsRules();
    void rangeFiguresOfTheWorkedHistory_data();
    void rangeFiguresOfTheWorkedHistory();
    void threeDigitHistory();
    void rangeFiguresOfAThreeDigitHistory_data();
    void rangeFiguresOfAThreeDigitHistory();
    void pairsOfAThreeDigitHistory_data();
    void pairsOfAThreeDigitHistory();
    void spreadOfAThreeDigitHistoryCountsItsDraws();
    void pairsOfTheWorkedHistory_data();
    void pairsOfTheWorkedHistory();
    void meanMissRoundsHalfUp_data();
    void meanMissRoundsHalfUp();
    void pValuesMatchTheChiSquareTable_data();
    void pValuesMatchTheChiSquareTable();
    void spreadVerdicts_data();
    void spreadVerdicts();
    void spreadCorrectedOverThePositions_data();
    void spreadCorrectedOverThePositions();
    void expectedLongestRunByHand_data();
    void expectedLongestRunByHand();
    void expectedLongestRunAgreesWithEveryOutcome();
    void expectedLongestRunAgreesWithTheRecordsRunChance_data();
    void expectedLongestRunAgreesWithTheRecordsRunChance();
    void expectedWorstMissAgreesWithLongSimulations_data();
    void expectedWorstMissAgreesWithLongSimulations();
    void worstMissChanceOfAPlantedAbsence_data();
    void worstMissChanceOfAPlantedAbsence();
    void lawsAreMeasuredOnceWhicheverThreadAsks();
    void coverChancesByHand();
    void worstPairMissByHand();
    void worstPairMissOfAHistory();
    void newestDay_data();
    void newestDay();
};

// draw is an index from 0, oldest first, and position runs from 0 for 万位 to 4 for 个位. A miss is
// the number of draws since the digit last came: 个位 0 came at draw 1, so at draw 4 it is 4 - 1 =
// 3. A digit not drawn so far counts each draw up to and including this one, draw + 1.
void TestTrendStats::missesOfTheWorkedHistory_data()
{
    QTest::addColumn<int>("draw");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("digit");
    QTest::addColumn<int>("miss");

    QTest::newRow("drawn digit is 0") << 0 << 0 << 1 << 0;
    QTest::newRow("never drawn yet: draw + 1") << 0 << 0 << 5 << 1;
    QTest::newRow("never drawn at all") << 5 << 0 << 0 << 6;
    QTest::newRow("no-digit draw counts as absent") << 2 << 0 << 1 << 1;
    QTest::newRow("across the no-digit draw") << 3 << 0 << 1 << 2;
    QTest::newRow("drawn after the break") << 3 << 0 << 5 << 0;
    QTest::newRow("last 5 at 万位 two draws back") << 5 << 0 << 5 << 2;
    QTest::newRow("个位 0 once, at draw 1") << 4 << 4 << 0 << 3;
    QTest::newRow("个位 5 drawn again") << 3 << 4 << 5 << 0;
    QTest::newRow("个位 5 at the no-digit draw") << 2 << 4 << 5 << 2;
    QTest::newRow("十位 9 drawn again") << 5 << 3 << 9 << 0;
    QTest::newRow("十位 4 last at draw 3") << 5 << 3 << 4 << 2;
}

void TestTrendStats::missesOfTheWorkedHistory()
{
    QFETCH(int, draw);
    QFETCH(int, position);
    QFETCH(int, digit);
    QFETCH(int, miss);
    const plans::TrendHistory history{plans::DefaultGame, ListedDraws(Worked)};
    QCOMPARE(history.size(), Worked.size());
    QCOMPARE(history.missesAt(draw)[std::size_t(position * 10 + digit)], miss);
}

void TestTrendStats::missesAgreeWithAScanBackwards()
{
    // Long enough to cross several of the history's stored points, with draws that are no digits.
    QRandomGenerator random(26);
    QStringList draws;
    for (int i = 0; i < 700; ++i) {
        QString digits;
        for (int position = 0; position < 5; ++position)
            digits += QChar(u'0' + int(random.bounded(i < 300 ? 10 : 3)));
        if (random.bounded(40) == 0)
            digits = u"-"_s;
        draws.append(u"%1 %2"_s.arg(240101001 + i).arg(digits));
    }
    const ListedDraws listed(draws);
    const plans::TrendHistory history(plans::DefaultGame, listed);
    for (qsizetype draw = 0; draw < listed.size(); ++draw) {
        const plans::CellMisses misses = history.missesAt(draw);
        for (int cell = 0; cell < plans::TrendCells; ++cell) {
            qint32 expected = qint32(draw + 1);
            for (qsizetype back = draw; back >= 0; --back) {
                const QString digits = draws.at(back).mid(10);
                if (digits.size() == 5 && digits.at(cell / 10) == QChar(u'0' + cell % 10)) {
                    expected = qint32(draw - back);
                    break;
                }
            }
            if (misses[std::size_t(cell)] != expected)
                QFAIL(qPrintable(u"draw %1 cell %2: %3, expected %4"_s.arg(draw)
                                     .arg(cell)
                                     .arg(misses[std::size_t(cell)])
                                     .arg(expected)));
        }
    }
}

void TestTrendStats::breaksAndDigitsFollowTheRecordsRules()
{
    const plans::TrendHistory history{plans::DefaultGame, ListedDraws(Worked)};
    QList<bool> breaks;
    QList<bool> digits;
    for (qsizetype draw = 0; draw < history.size(); ++draw) {
        breaks.append(history.isBreak(draw));
        digits.append(history.hasDigits(draw));
    }
    QCOMPARE(breaks, (QList<bool>{false, false, false, true, false, false}));
    QCOMPARE(digits, (QList<bool>{true, true, false, true, true, true}));
    QCOMPARE(history.digit(2, 0), -1);
    QCOMPARE(history.digit(3, 1), 5);
    QCOMPARE(history.digit(4, 3), 9);

    // A history whose first draw is not a digit text starts with no break either.
    const plans::TrendHistory odd{plans::DefaultGame, ListedDraws({u"1 abc"_s, u"5 12345"_s})};
    QCOMPARE(odd.isBreak(0), false);
    QCOMPARE(odd.isBreak(1), true);
}

// The mean divides the absent draws by the gaps around the appearances, one more than the
// appearances, and rounds. 万位 5 comes once in six draws: (6 - 1) / (1 + 1) = 2.5, so 3. 万位 1 comes
// four times: (6 - 4) / (4 + 1) = 0.4, so 0.
void TestTrendStats::rangeFiguresOfTheWorkedHistory_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("digit");
    QTest::addColumn<QList<qint64>>("figures"); // 出现次数, 平均遗漏, 最大遗漏, 最大连出

    // 万位 over all six draws: 1 1 - 5 1 1.
    QTest::newRow("all: 万位 1") << 6 << 0 << 1 << QList<qint64>{4, 0, 2, 2};
    QTest::newRow("all: 万位 5") << 6 << 0 << 5 << QList<qint64>{1, 3, 3, 1};
    QTest::newRow("all: 万位 0 never") << 6 << 0 << 0 << QList<qint64>{0, 6, 6, 0};
    // 个位: 5 0 - 5 5 5.
    QTest::newRow("all: 个位 5") << 6 << 4 << 5 << QList<qint64>{4, 0, 2, 3};
    QTest::newRow("all: 个位 0") << 6 << 4 << 0 << QList<qint64>{1, 3, 4, 1};
    // The newest three draws: 万位 5 1 1, 个位 5 5 5; 遗漏 before the range does not count.
    QTest::newRow("newest 3: 万位 1") << 3 << 0 << 1 << QList<qint64>{2, 0, 1, 2};
    QTest::newRow("newest 3: 万位 5") << 3 << 0 << 5 << QList<qint64>{1, 1, 2, 1};
    QTest::newRow("newest 3: 个位 0") << 3 << 4 << 0 << QList<qint64>{0, 3, 3, 0};
    QTest::newRow("newest 3: 个位 5") << 3 << 4 << 5 << QList<qint64>{3, 0, 0, 3};
    // The newest four start at the no-digit draw, which counts as absent everywhere.
    QTest::newRow("newest 4: 万位 1") << 4 << 0 << 1 << QList<qint64>{2, 1, 2, 2};
    QTest::newRow("newest 4: 千位 2") << 4 << 1 << 2 << QList<qint64>{2, 1, 2, 2};
    // A length beyond the history is cut to its six draws, so the figures equal those of the first
    // row.
    QTest::newRow("longer than the history") << 100 << 0 << 1 << QList<qint64>{4, 0, 2, 2};
    QTest::newRow("empty range") << 0 << 0 << 1 << QList<qint64>{0, 0, 0, 0};
}

void TestTrendStats::rangeFiguresOfTheWorkedHistory()
{
    QFETCH(int, length);
    QFETCH(int, position);
    QFETCH(int, digit);
    QFETCH(QList<qint64>, figures);
    const plans::TrendHistory history{plans::DefaultGame, ListedDraws(Worked)};
    const plans::RangeFigures range = plans::rangeFigures(history, length);
    QCOMPARE(range.length, std::min<qsizetype>(length, Worked.size()));
    QCOMPARE(range.first, Worked.size() - range.length);
    const plans::PositionFigures &at = range.positions[std::size_t(position)];
    const auto d = std::size_t(digit);
    QCOMPARE((QList<qint64>{at.appearances[d], at.meanMiss[d], at.longestMiss[d], at.longestRun[d]}), figures);
}

void TestTrendStats::threeDigitHistory()
{
    const plans::TrendHistory history{Fc3d, ListedDraws(Worked3D)};
    QCOMPARE(history.positions(), 3);
    QList<bool> breaks;
    QList<bool> digits;
    for (qsizetype draw = 0; draw < history.size(); ++draw) {
        breaks.append(history.isBreak(draw));
        digits.append(history.hasDigits(draw));
    }
    QCOMPARE(breaks, (QList<bool>{false, false, false, false, true, false}));
    QCOMPARE(digits, (QList<bool>{true, true, true, false, true, true}));
    QCOMPARE(history.digit(2, 2), 9);
    QCOMPARE(history.digit(3, 0), -1);
    // At the newest draw: 百位 4 last at draw 4, 个位 3 only at draw 0, 百位 7 never.
    const plans::CellMisses misses = history.missesAt(5);
    QCOMPARE(misses[0 * 10 + 4], 1);
    QCOMPARE(misses[0 * 10 + 1], 0);
    QCOMPARE(misses[2 * 10 + 3], 5);
    QCOMPARE(misses[0 * 10 + 7], 6);
    // The five-digit draw is no 3D draw: its 4 and 5 are nowhere.
    QCOMPARE(history.missesAt(3)[1 * 10 + 2], 1);
    QCOMPARE(history.missesAt(3)[2 * 10 + 3], 3);
    // Its issues name no day.
    QCOMPARE(history.newestDay(), QDate());
}

void TestTrendStats::rangeFiguresOfAThreeDigitHistory_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("digit");
    QTest::addColumn<QList<qint64>>("figures"); // 出现次数, 平均遗漏, 最大遗漏, 最大连出

    // 百位 1 4 1 - 4 1: (6 - 3) / 4 rounds to 1; the longest stretch without 1 is draws 3 and 4.
    QTest::newRow("百位 1") << 6 << 0 << 1 << QList<qint64>{3, 1, 2, 1};
    QTest::newRow("百位 4") << 6 << 0 << 4 << QList<qint64>{2, 1, 2, 1};
    QTest::newRow("百位 0 never") << 6 << 0 << 0 << QList<qint64>{0, 6, 6, 0};
    // 十位 2 5 2 - 2 5.
    QTest::newRow("十位 2") << 6 << 1 << 2 << QList<qint64>{3, 1, 1, 1};
    QTest::newRow("十位 5") << 6 << 1 << 5 << QList<qint64>{2, 1, 3, 1};
    // 个位 3 6 9 - 9 9: 9 twice running at the newest two, across no other draw.
    QTest::newRow("个位 9") << 6 << 2 << 9 << QList<qint64>{3, 1, 2, 2};
    QTest::newRow("个位 3") << 6 << 2 << 3 << QList<qint64>{1, 3, 5, 1};
    // The newest three start at the five-digit draw, whose 1 2 3 count nowhere; 遗漏 before the
    // range does not count.
    QTest::newRow("newest 3: 个位 3") << 3 << 2 << 3 << QList<qint64>{0, 3, 3, 0};
    QTest::newRow("newest 3: 十位 2") << 3 << 1 << 2 << QList<qint64>{1, 1, 1, 1};
}

void TestTrendStats::rangeFiguresOfAThreeDigitHistory()
{
    QFETCH(int, length);
    QFETCH(int, position);
    QFETCH(int, digit);
    QFETCH(QList<qint64>, figures);
    const plans::TrendHistory history{Fc3d, ListedDraws(Worked3D)};
    const plans::RangeFigures range = plans::rangeFigures(history, length);
    const plans::PositionFigures &at = range.positions[std::size_t(position)];
    const auto d = std::size_t(digit);
    QCOMPARE((QList<qint64>{at.appearances[d], at.meanMiss[d], at.longestMiss[d], at.longestRun[d]}), figures);
}

void TestTrendStats::pairsOfAThreeDigitHistory_data()
{
    QTest::addColumn<bool>("lastTwo");
    QTest::addColumn<int>("pair");
    QTest::addColumn<qint64>("miss");
    QTest::addColumn<qint64>("appearances");

    // 后二 (十位个位): 23 56 29 - 29 59; 前二 (百位十位): 12 45 12 - 42 15.
    QTest::newRow("后二 59 drawn last") << true << 59 << qint64(0) << qint64(1);
    QTest::newRow("后二 29") << true << 29 << qint64(1) << qint64(2);
    QTest::newRow("后二 23 at the oldest") << true << 23 << qint64(5) << qint64(1);
    QTest::newRow("后二 45, the five-digit draw's 十位个位") << true << 45 << qint64(6) << qint64(0);
    QTest::newRow("前二 15 drawn last") << false << 15 << qint64(0) << qint64(1);
    QTest::newRow("前二 12") << false << 12 << qint64(3) << qint64(2);
    QTest::newRow("前二 42") << false << 42 << qint64(1) << qint64(1);
    QTest::newRow("前二 21 is not 12") << false << 21 << qint64(6) << qint64(0);
}

void TestTrendStats::pairsOfAThreeDigitHistory()
{
    QFETCH(bool, lastTwo);
    QFETCH(int, pair);
    QFETCH(qint64, miss);
    QFETCH(qint64, appearances);
    const plans::TrendHistory history{Fc3d, ListedDraws(Worked3D)};
    const plans::RangeFigures range = plans::rangeFigures(history, history.size());
    const plans::PairFigures &figures = range.pairs[lastTwo ? 0 : 1];
    QCOMPARE(figures.misses[std::size_t(pair)], miss);
    QCOMPARE(figures.appearances[std::size_t(pair)], appearances);
}

void TestTrendStats::spreadOfAThreeDigitHistoryCountsItsDraws()
{
    const plans::TrendHistory history{Fc3d, ListedDraws(Worked3D)};
    const plans::RangeFigures range = plans::rangeFigures(history, history.size());
    // Five three-digit draws, 0.5 expected of each digit. 百位 1 three times and 4 twice:
    // (2.5² + 1.5² + 8 x 0.5²) / 0.5 = 21.0, likewise 十位; 个位 3, 6 once and 9 three times:
    // (2 x 0.5² + 2.5² + 7 x 0.5²) / 0.5 = 17.0. With the five-digit draw they would be of six.
    for (int position = 0; position < 3; ++position) {
        const plans::PositionFigures &figures = range.positions[std::size_t(position)];
        qint64 observed = 0;
        for (const qint64 seen : figures.appearances)
            observed += seen;
        QCOMPARE(observed, 5);
        QCOMPARE(figures.observed, 5);
        // Five draws are far short of the 50 the test needs: no figure, no verdict.
        QVERIFY(!figures.chiSquare.has_value());
        QVERIFY(!figures.pValue.has_value());
        QCOMPARE(figures.verdict, plans::SpreadVerdict::TooFewDraws);
    }
    // No fourth or fifth position, though one draw has five digits.
    for (std::size_t position = 3; position < range.positions.size(); ++position) {
        QVERIFY(!range.positions[position].chiSquare.has_value());
        QCOMPARE(range.positions[position].appearances, (std::array<qint64, plans::TrendDigits>{}));
    }
}

// A pair is its two digits read as one number, so 00 is 0 and 45 is not 54. 后二 45 last came at
// draw 3, which makes its miss 5 - 3 = 2 at the newest draw.
void TestTrendStats::pairsOfTheWorkedHistory_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("lastTwo");
    QTest::addColumn<int>("pair");
    QTest::addColumn<qint64>("miss");
    QTest::addColumn<qint64>("appearances");

    // 后二: 45 40 - 45 95 95; 前二: 12 12 - 55 12 12.
    QTest::newRow("后二 95 drawn last") << 6 << true << 95 << qint64(0) << qint64(2);
    QTest::newRow("后二 45 three back") << 6 << true << 45 << qint64(2) << qint64(2);
    QTest::newRow("后二 40 once, long ago") << 6 << true << 40 << qint64(4) << qint64(1);
    QTest::newRow("后二 00 never") << 6 << true << 0 << qint64(6) << qint64(0);
    QTest::newRow("后二 54 is not 45") << 6 << true << 54 << qint64(6) << qint64(0);
    QTest::newRow("前二 12") << 6 << false << 12 << qint64(0) << qint64(4);
    QTest::newRow("前二 55") << 6 << false << 55 << qint64(2) << qint64(1);
    QTest::newRow("前二 21 is not 12") << 6 << false << 21 << qint64(6) << qint64(0);
    // The range counts its own draws only; the 遗漏 is the whole history's.
    QTest::newRow("newest 2: 后二 40") << 2 << true << 40 << qint64(4) << qint64(0);
    QTest::newRow("newest 2: 前二 12") << 2 << false << 12 << qint64(0) << qint64(2);
}

void TestTrendStats::pairsOfTheWorkedHistory()
{
    QFETCH(int, length);
    QFETCH(bool, lastTwo);
    QFETCH(int, pair);
    QFETCH(qint64, miss);
    QFETCH(qint64, appearances);
    const plans::TrendHistory history{plans::DefaultGame, ListedDraws(Worked)};
    const plans::RangeFigures range = plans::rangeFigures(history, length);
    const plans::PairFigures &figures = range.pairs[lastTwo ? 0 : 1];
    QCOMPARE(figures.misses[std::size_t(pair)], miss);
    QCOMPARE(figures.appearances[std::size_t(pair)], appearances);
    QCOMPARE(history.pairMisses(lastTwo ? plans::Pair::LastTwo : plans::Pair::FirstTwo), figures.misses);
}

// The expected value is (length - appearances) / (appearances + 1), with a half rounded up. Length
// 5 with 3 appearances gives 2 / 4 = 0.5, so 1; length 3 with 2 gives 1 / 3, so 0; length 100 with
// 10 gives 90 / 11 = 8.18, so 8.
void TestTrendStats::meanMissRoundsHalfUp_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("appearances");
    QTest::addColumn<qint64>("mean");

    QTest::newRow("empty range") << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("never drawn: the whole range") << qint64(100) << qint64(0) << qint64(100);
    QTest::newRow("exactly half rounds up") << qint64(5) << qint64(3) << qint64(1);
    QTest::newRow("2.5 rounds up") << qint64(6) << qint64(1) << qint64(3);
    QTest::newRow("a third rounds down") << qint64(3) << qint64(2) << qint64(0);
    QTest::newRow("1.75 rounds up") << qint64(10) << qint64(3) << qint64(2);
    QTest::newRow("8.18 for a fair 100") << qint64(100) << qint64(10) << qint64(8);
    QTest::newRow("drawn every time") << qint64(30) << qint64(30) << qint64(0);
}

void TestTrendStats::meanMissRoundsHalfUp()
{
    QFETCH(qint64, length);
    QFETCH(qint64, appearances);
    QFETCH(qint64, mean);
    QCOMPARE(plans::meanMiss(length, appearances), mean);
}

// The p-value is the chance of a result at least this large, so it falls as chi-square grows:
// 1.735 goes with 0.995 and 27.877 with 0.001.
void TestTrendStats::pValuesMatchTheChiSquareTable_data()
{
    QTest::addColumn<double>("chiSquare");
    QTest::addColumn<double>("pValue");

    // Critical values of the chi-square distribution with 9 degrees of freedom, as printed in the
    // usual tables (NIST/SEMATECH e-Handbook, 1.3.6.7.4), to three decimals.
    QTest::newRow("0.995") << 1.735 << 0.995;
    QTest::newRow("0.99") << 2.088 << 0.99;
    QTest::newRow("0.95") << 3.325 << 0.95;
    QTest::newRow("0.90") << 4.168 << 0.90;
    QTest::newRow("0.50") << 8.343 << 0.50;
    QTest::newRow("0.10") << 14.684 << 0.10;
    QTest::newRow("0.05") << 16.919 << 0.05;
    QTest::newRow("0.025") << 19.023 << 0.025;
    QTest::newRow("0.01") << 21.666 << 0.01;
    QTest::newRow("0.001") << 27.877 << 0.001;
}

void TestTrendStats::pValuesMatchTheChiSquareTable()
{
    QFETCH(double, chiSquare);
    QFETCH(double, pValue);
    // The table's three decimals move p by well under 0.1% of itself.
    const double got = plans::chiSquare9PValue(chiSquare);
    // The tolerance is relative: at p = 0.001 it allows a difference of just 0.000001, which a
    // fixed 0.001 would not hold to.
    QVERIFY2(std::abs(got - pValue) <= 0.001 * pValue, qPrintable(QString::number(got, 'g', 8)));
    QCOMPARE(plans::chiSquare9PValue(0.0), 1.0);
}

void TestTrendStats::spreadVerdicts_data()
{
    QTest::addColumn<QList<int>>("digits");
    QTest::addColumn<double>("chiSquare");
    QTest::addColumn<bool>("rawUneven");
    QTest::addColumn<bool>("uneven");

    // Every position holds the same digits, so the five p-values are equal and Holm makes each
    // five times as large.
    QTest::newRow("each digit five times") << digitsCounted({5, 5, 5, 5, 5, 5, 5, 5, 5, 5}) << 0.0 << false << false;
    // 100 draws: deviations +10 -10 +3 -3 +1 -1 give 22.0, just past 21.666, the 1% point; five
    // times its p (0.0089) is far above 0.01.
    QTest::newRow("22.0: uneven alone, not five times")
        << digitsCounted({20, 0, 13, 7, 11, 9, 10, 10, 10, 10}) << 22.0 << true << false;
    // +10 -10 +2 -2 +1 -1 give 21.0, just short of it.
    QTest::newRow("21.0: like chance") << digitsCounted({20, 0, 12, 8, 11, 9, 10, 10, 10, 10}) << 21.0 << false
                                       << false;
    QTest::newRow("one digit only") << QList<int>(50, 7) << 450.0 << true << true;
}

void TestTrendStats::spreadVerdicts()
{
    QFETCH(QList<int>, digits);
    QFETCH(double, chiSquare);
    QFETCH(bool, rawUneven);
    QFETCH(bool, uneven);
    const plans::TrendHistory history{plans::DefaultGame, ListedDraws(repeatedDigits(digits))};
    const plans::RangeFigures range = plans::rangeFigures(history, history.size());
    for (const plans::PositionFigures &position : range.positions) {
        QVERIFY(position.chiSquare.has_value());
        QCOMPARE(*position.chiSquare + 1.0, chiSquare + 1.0);
        QCOMPARE(*position.pValue < 0.01, rawUneven);
        QCOMPARE(*position.adjustedPValue, std::min(1.0, 5 * *position.pValue));
        QCOMPARE(position.verdict == plans::SpreadVerdict::Uneven, uneven);
    }

    // Draws that are no digits are no observation: the same test with them among the draws.
    QStringList withGaps = repeatedDigits(digits);
    withGaps.insert(1, u"240101999 -"_s);
    withGaps.append(u"240101998 1234"_s);
    const plans::TrendHistory gapped{plans::DefaultGame, ListedDraws(withGaps)};
    const plans::RangeFigures gappedRange = plans::rangeFigures(gapped, gapped.size());
    QCOMPARE(*gappedRange.positions[0].chiSquare + 1.0, chiSquare + 1.0);
}

void TestTrendStats::spreadCorrectedOverThePositions_data()
{
    QTest::addColumn<const plans::Game *>("game");
    QTest::addColumn<QList<int>>("digits");
    QTest::addColumn<double>("rawP");
    QTest::addColumn<bool>("uneven");

    const QList<int> skewed = digitsCounted({20, 0, 13, 7, 11, 9, 10, 10, 10, 10}); // 22.0
    // +20 -10 -10 and seven at 10: (400 + 100 + 100) / 10 = 60.0.
    const QList<int> stuck = digitsCounted({30, 0, 0, 10, 10, 10, 10, 10, 10, 10});
    for (const plans::Game &game : plans::Games) {
        const QByteArray name = game.key.toLatin1();
        // One position of p 0.0089 among even ones: Holm makes it m times as large (5 or 3).
        QTest::newRow(QByteArray(name + ", 22.0 at the first position").constData())
            << &game << skewed << 0.0089 << false;
        QTest::newRow(QByteArray(name + ", 60.0 at the first position").constData())
            << &game << stuck << 1.3e-9 << true;
    }
}

// Holm over the game's positions: the smallest p-value times the number of positions tested, the
// rest at least as large; the verdict from the corrected p, the raw p kept.
void TestTrendStats::spreadCorrectedOverThePositions()
{
    QFETCH(const plans::Game *, game);
    QFETCH(QList<int>, digits);
    QFETCH(double, rawP);
    QFETCH(bool, uneven);
    const plans::TrendHistory history{*game, ListedDraws(firstPositionDigits(*game, digits))};
    const plans::RangeFigures range = plans::rangeFigures(history, history.size());
    const plans::PositionFigures &first = range.positions[0];
    QVERIFY2(std::abs(*first.pValue - rawP) < 0.05 * rawP, qPrintable(QString::number(*first.pValue)));
    QCOMPARE(*first.adjustedPValue, game->drawLength * *first.pValue);
    QCOMPARE(first.verdict == plans::SpreadVerdict::Uneven, uneven);
    for (int position = 1; position < game->drawLength; ++position) {
        const plans::PositionFigures &other = range.positions[std::size_t(position)];
        QCOMPARE(*other.pValue, 1.0);
        QCOMPARE(*other.adjustedPValue, 1.0);
        QCOMPARE(other.verdict, plans::SpreadVerdict::LikeChance);
    }
    // The minimum: 49 draws give no p-value at any position, 50 give one at every position.
    for (const qsizetype length : {49, 50}) {
        const plans::RangeFigures shorter = plans::rangeFigures(history, length);
        for (int position = 0; position < game->drawLength; ++position) {
            const plans::PositionFigures &figures = shorter.positions[std::size_t(position)];
            QCOMPARE(figures.observed, length);
            QCOMPARE(figures.pValue.has_value(), length == 50);
            QCOMPARE(figures.verdict == plans::SpreadVerdict::TooFewDraws, length == 49);
        }
    }
}

// The mean of the longest run is the sum of P(longest >= k) over k = 1, 2 and so on. A run is of
// draws in which a digit with chance 0.1 is absent: for two draws 0.99 + 0.81 = 1.8, for three
// 0.999 + 0.891 + 0.729 = 2.619.
void TestTrendStats::expectedLongestRunByHand_data()
{
    QTest::addColumn<qint64>("draws");
    QTest::addColumn<double>("expected");

    QTest::newRow("none") << qint64(0) << 0.0;
    QTest::newRow("one: 0.9") << qint64(1) << 0.9;
    // P(>=1) = 1 - 0.01, P(>=2) = 0.81.
    QTest::newRow("two: 1.8") << qint64(2) << 1.8;
    // P(>=1) = 0.999, P(>=2) = 0.81 + 0.1 x 0.81, P(>=3) = 0.729.
    QTest::newRow("three: 2.619") << qint64(3) << 2.619;
}

void TestTrendStats::expectedLongestRunByHand()
{
    QFETCH(qint64, draws);
    QFETCH(double, expected);
    QCOMPARE(plans::expectedLongestRun(draws) + 1.0, expected + 1.0);
}

void TestTrendStats::expectedLongestRunAgreesWithEveryOutcome()
{
    // Every sequence of present and absent in up to 14 draws, weighted by its chance.
    for (int draws = 1; draws <= 14; ++draws) {
        double expected = 0.0;
        // Each bit is a draw, set meaning absent. With three draws, outcome 5 is absent, present,
        // absent: chance 0.9 x 0.1 x 0.9 = 0.081 and longest run 1. Fourteen draws make 16,384
        // outcomes.
        for (int outcome = 0; outcome < (1 << draws); ++outcome) {
            double chance = 1.0;
            int run = 0;
            int longest = 0;
            for (int draw = 0; draw < draws; ++draw) {
                const bool absent = outcome & (1 << draw);
                chance *= absent ? 0.9 : 0.1;
                // A present draw ends the run, while longest keeps the best one seen.
                run = absent ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            expected += chance * longest;
        }
        QVERIFY2(std::abs(plans::expectedLongestRun(draws) - expected) < 1e-12, qPrintable(QString::number(draws)));
    }
}

void TestTrendStats::expectedLongestRunAgreesWithTheRecordsRunChance_data()
{
    QTest::addColumn<qint64>("draws");
    QTest::newRow("100, the default range") << qint64(100);
    QTest::newRow("2,000") << qint64(2000);
    // Far past where the recurrence gives way to its settled factor.
    QTest::newRow("60,000") << qint64(60000);
}

void TestTrendStats::expectedLongestRunAgreesWithTheRecordsRunChance()
{
    QFETCH(qint64, draws);
    // The record's own chance of a run, worked issue by issue, summed over the run lengths.
    double expected = 0.0;
    // Adds P(longest >= run) for growing runs, which gives the mean longest run. The 0.1 is the
    // chance of the digit coming, so a losing draw has chance 0.9.
    for (qint64 run = 1; run <= draws; ++run) {
        const double chance = plans::losingRunChance(draws, run, 0.1);
        expected += chance;
        // The chances fall as the run grows, so even 60,000 further terms below 1e-17 add less
        // than 1e-12, far under the 1e-9 allowed below. With 100 draws the loop runs to its end,
        // as 0.9^100 is still about 0.00003.
        if (chance < 1e-17)
            break;
    }
    const double got = plans::expectedLongestRun(draws);
    QVERIFY2(std::abs(got - expected) < 1e-9,
             qPrintable(u"%1 against %2"_s.arg(got, 0, 'g', 15).arg(expected, 0, 'g', 15)));
}

void TestTrendStats::expectedWorstMissAgreesWithLongSimulations_data()
{
    QTest::addColumn<qint64>("draws");
    QTest::addColumn<double>("simulated");
    QTest::addColumn<double>("error");
    // The worst of ten digits' 最大遗漏, by seeded simulations of 10^6 histories (30, 100 draws) and
    // 2 x 10^5 (500, 1,362 draws, standard error 0.03). The window's own measure is a smaller
    // simulation up to SimulatedUpTo draws (standard error about 0.01 at 30 draws, 0.05 at 100,
    // 0.11 at 500) and the long-range formula beyond, which reads 0.1-0.2 low.
    QTest::newRow("30") << qint64(30) << 26.78 << 0.05;
    QTest::newRow("100") << qint64(100) << 45.27 << 0.15;
    QTest::newRow("500") << qint64(500) << 63.21 << 0.35;
    QTest::newRow("1362") << qint64(1362) << 73.18 << 0.25;
}

void TestTrendStats::expectedWorstMissAgreesWithLongSimulations()
{
    QFETCH(qint64, draws);
    QFETCH(double, simulated);
    QFETCH(double, error);
    const std::shared_ptr<const plans::WorstMissLaw> law = plans::WorstMissLaw::of(draws);
    QVERIFY2(std::abs(law->expected() - simulated) < error, qPrintable(QString::number(law->expected())));
    QCOMPARE(law->histories() > 0, draws <= plans::SimulatedUpTo);
    // Far above the one digit's expectation, which the worst of ten exceeds almost always.
    QVERIFY(law->expected() > plans::expectedLongestRun(draws) + 5);
    QCOMPARE(plans::WorstMissLaw::of(draws).get(), law.get());
    // Where both are measured, the formula and the simulation tell the same story.
    if (draws >= 500) {
        const plans::WorstMissLaw simulatedLaw = plans::WorstMissLaw::simulated(draws, 4000, 7);
        const plans::WorstMissLaw formulaLaw = plans::WorstMissLaw::formula(draws);
        for (const qint64 gap : {qint64(50), qint64(60), qint64(70), qint64(80), qint64(90)})
            QVERIFY2(std::abs(simulatedLaw.atLeast(gap) - formulaLaw.atLeast(gap)) < 0.04,
                     qPrintable(u"%1: %2 %3"_s.arg(gap).arg(simulatedLaw.atLeast(gap)).arg(formulaLaw.atLeast(gap))));
    }
}

void TestTrendStats::worstMissChanceOfAPlantedAbsence_data()
{
    QTest::addColumn<const plans::Game *>("game");
    QTest::addColumn<int>("draws");
    QTest::addColumn<int>("absentFor");
    QTest::addColumn<double>("atMost");
    // 250 draws without a 7 in 1,362 fair ones: about 1,362 x 0.9^250, 5 x 10^-9 (formula); 90 in
    // 100: no simulated history shows it.
    QTest::newRow("时时彩 1362") << &plans::DefaultGame << 1362 << 250 << 1e-7;
    QTest::newRow("3D 1362") << &Fc3d << 1362 << 250 << 1e-7;
    QTest::newRow("时时彩 100") << &plans::DefaultGame << 100 << 90 << 1e-3;
    QTest::newRow("3D 100") << &Fc3d << 100 << 90 << 1e-3;
}

void TestTrendStats::worstMissChanceOfAPlantedAbsence()
{
    QFETCH(const plans::Game *, game);
    QFETCH(int, draws);
    QFETCH(int, absentFor);
    QFETCH(double, atMost);
    const int position = game->drawLength - 1;
    const int from = (draws - absentFor) / 2;
    const plans::TrendHistory history{*game, ListedDraws(plantedAbsence(*game, draws, position, 7, from, absentFor))};
    const plans::RangeFigures range = plans::rangeFigures(history, history.size());
    const std::shared_ptr<const plans::WorstMissLaw> law = plans::WorstMissLaw::of(draws);
    QCOMPARE(range.expectedWorstMiss, law->expected());
    for (int at = 0; at < game->drawLength; ++at) {
        const plans::PositionFigures &figures = range.positions[std::size_t(at)];
        QCOMPARE(figures.worstMiss, *std::max_element(figures.longestMiss.begin(), figures.longestMiss.end()));
        QCOMPARE(figures.worstMissChance, law->atLeast(figures.worstMiss));
        if (at == position) {
            QVERIFY(figures.worstMiss >= absentFor);
            QVERIFY2(figures.worstMissChance < atMost, qPrintable(QString::number(figures.worstMissChance)));
        } else {
            // The fair positions: nothing out of the way.
            QVERIFY2(figures.worstMissChance > 0.01, qPrintable(QString::number(figures.worstMissChance)));
        }
    }
}

// Threads that ask for the same lengths at once, while another measures them ahead, all get the
// one law measured for each length.
void TestTrendStats::lawsAreMeasuredOnceWhicheverThreadAsks()
{
    constexpr std::array<qint64, 3> Lengths = {41, 42, 43};
    std::array<std::array<const plans::WorstMissLaw *, Lengths.size()>, 4> seen{};
    std::vector<std::thread> askers;
    for (std::size_t asker = 0; asker < seen.size(); ++asker) {
        askers.emplace_back([&seen, &Lengths, asker] {
            for (std::size_t k = 0; k < Lengths.size(); ++k) {
                // Each asker starts at another length, so that lengths are measured side by side.
                const std::size_t at = (k + asker) % Lengths.size();
                seen[asker][at] = plans::WorstMissLaw::of(Lengths[at]).get();
            }
        });
    }
    plans::WorstMissLaw::measureAhead(Lengths);
    for (std::thread &asker : askers)
        asker.join();
    for (std::size_t at = 0; at < Lengths.size(); ++at) {
        const plans::WorstMissLaw *law = plans::WorstMissLaw::of(Lengths[at]).get();
        QCOMPARE(law->draws(), Lengths[at]);
        for (const auto &asked : seen)
            QCOMPARE(asked[at], law);
    }
}

void TestTrendStats::coverChancesByHand()
{
    // Two values: all of them in m draws but for the 2 x 2^-m where one is missing.
    const std::vector<double> two = plans::coverChances(2, 4);
    QCOMPARE(two, (std::vector<double>{0.0, 0.0, 0.5, 0.75, 0.875}));
    // Three values in three draws: 3! of the 27 orders; in four: 36 of the 81.
    const std::vector<double> three = plans::coverChances(3, 4);
    QVERIFY(std::abs(three[3] - 6.0 / 27.0) < 1e-15);
    QVERIFY(std::abs(three[4] - 36.0 / 81.0) < 1e-15);
}

void TestTrendStats::worstPairMissByHand()
{
    // Fewer than 100 draws cannot show the 100 pairs: some pair has never come up, its 遗漏 is the
    // whole history.
    QCOMPARE(plans::worstPairMissChance(50, 50), 1.0);
    QCOMPARE(plans::worstPairMissChance(50, 51), 0.0);
    QCOMPARE(plans::worstPairMissChance(50, 0), 1.0);
    QCOMPARE(plans::expectedWorstPairMiss(50), 50.0);
    // 100 draws show every pair only in the 100! orders of 100^100 that hold each once.
    const double allOnce = std::exp(std::lgamma(101.0) - 100.0 * std::log(100.0));
    QCOMPARE(plans::worstPairMissChance(100, 100), 1.0 - allOnce);
    QVERIFY(std::abs(plans::expectedWorstPairMiss(100) - (100.0 - allOnce)) < 1e-12);
    // The worst current 遗漏 reaches 101 in 101 draws unless they show every pair: the 100! x
    // C(101, 2) orders that hold one pair twice and the others once.
    const double allIn101 = allOnce * 101.0 * 100.0 / 2.0 / 100.0;
    QVERIFY(std::abs(plans::worstPairMissChance(101, 101) - (1.0 - allIn101)) < 1e-15);
    // Long histories: counting back from the newest draw, every pair has come up after 100 H(100)
    // = 518.74 draws on average (the coupon collector), the last of them with a 遗漏 one less; the
    // chance falls like 100 x 0.99^g.
    QVERIFY(std::abs(plans::expectedWorstPairMiss(1'000'000) - 517.74) < 0.01);
    QVERIFY(std::abs(plans::worstPairMissChance(1'000'000, 1500) / (100.0 * std::pow(0.99, 1500.0)) - 1.0) < 0.01);
}

void TestTrendStats::worstPairMissOfAHistory()
{
    // Five draws: no pair can have come up in all; the worst is the whole history, as chance says.
    const plans::TrendHistory history{Fc3d, ListedDraws(Worked3D)};
    const plans::RangeFigures range = plans::rangeFigures(history, 3);
    for (const plans::Pair pair : plans::Pairs) {
        const plans::PairFigures &pairs = range.pairs[plans::pairIndex(pair)];
        QCOMPARE(pairs.worstMiss, qint64(6));
        QCOMPARE(pairs.expectedWorstMiss, 6.0);
        QCOMPARE(pairs.worstMissChance, 1.0);
    }
    const plans::TrendHistory planted{plans::DefaultGame,
                                      ListedDraws(plantedAbsence(plans::DefaultGame, 3000, 4, 7, 1000, 2000))};
    // The range does not matter: the pairs' 遗漏 are current, over the whole history.
    const plans::RangeFigures all = plans::rangeFigures(planted, 30);
    // 后二 (十位个位) shows no x7 in the newest 2,000 of 3,000 draws: about 100 x 0.99^2000, 2 x 10^-7.
    const plans::PairFigures &back = all.pairs[plans::pairIndex(plans::Pair::LastTwo)];
    QVERIFY(back.worstMiss >= 2000);
    QCOMPARE(back.worstMissChance, plans::worstPairMissChance(3000, back.worstMiss));
    QVERIFY2(back.worstMissChance < 1e-6, qPrintable(QString::number(back.worstMissChance)));
    QCOMPARE(back.expectedWorstMiss, plans::expectedWorstPairMiss(3000));
    // 前二 is fair there.
    const plans::PairFigures &front = all.pairs[plans::pairIndex(plans::Pair::FirstTwo)];
    QVERIFY(front.worstMiss < 1000);
    QVERIFY2(front.worstMissChance > 0.05, qPrintable(QString::number(front.worstMissChance)));
}

void TestTrendStats::newestDay_data()
{
    QTest::addColumn<QStringList>("draws");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QDate>("day");

    QTest::newRow("no draws") << QStringList() << qsizetype(0) << QDate();
    // The count takes in the draw without digits: it belongs to the day by its issue.
    QTest::newRow("one day") << Worked.mid(0, 5) << qsizetype(5) << QDate(2024, 1, 1);
    QTest::newRow("the next day's first") << Worked << qsizetype(1) << QDate(2024, 1, 2);
    QTest::newRow("ten-digit issues") << QStringList{u"2101010001 12345"_s,
                                                     u"2101020001 12345"_s,
                                                     u"2101020002 12345"_s}
                                      << qsizetype(2) << QDate(2021, 1, 2);
    QTest::newRow("2009, without the leading zero")
        << QStringList{u"090101120 12345"_s, u"090102001 12345"_s, u"090102002 12345"_s} << qsizetype(2)
        << QDate(2009, 1, 2);
    QTest::newRow("2000, without the leading zeros")
        << QStringList{u"000101120 12345"_s, u"000102001 12345"_s} << qsizetype(1) << QDate(2000, 1, 2);
    // Counting goes back from the newest draw and stops at the first one of another day, so the
    // earlier draw of January 2 is left out and the count is 1.
    QTest::newRow("an older draw of the day below another day")
        << QStringList{u"240102001 12345"_s, u"240101120 12345"_s, u"240102002 12345"_s} << qsizetype(1)
        << QDate(2024, 1, 2);
    // Issues 5 and 6 hold no date: the day is invalid, and the newest draw counts alone and is not
    // grouped with the other.
    QTest::newRow("no day in the newest issue") << QStringList{u"5 12345"_s, u"6 12345"_s} << qsizetype(1) << QDate();
}

void TestTrendStats::newestDay()
{
    QFETCH(QStringList, draws);
    QFETCH(qsizetype, count);
    QFETCH(QDate, day);
    const plans::TrendHistory history{plans::DefaultGame, ListedDraws(draws)};
    QCOMPARE(history.newestDayCount(), count);
    QCOMPARE(history.newestDay(), day);
}

QTEST_GUILESS_MAIN(TestTrendStats)
#include "tst_trendstats.moc"
