#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include <QDate>
#include <QRandomGenerator>
#include <QTest>

#include "plans/plancalculator.h"
#include "plans/planrecord.h"
#include "plans/trendstats.h"
#include "tests/support/listeddraws.h"

using namespace Qt::StringLiterals;
using plans::PlanRecord;
using plans::PlanTally;

namespace {

using support::ListedDraws;
using support::ListedDrawsOf;
using ByteDraws = ListedDrawsOf<QByteArray>;

// Each judged issue of a plan, oldest first, as 中 or 挂.
QString verdicts(const PlanTally &tally)
{
    QString text;
    // latest holds the newest issue first, so it is walked backwards to read in the order of the
    // draws.
    for (auto it = tally.latest.crbegin(); it != tally.latest.crend(); ++it)
        text += it->outcome == plans::Outcome::Hit ? u'中' : u'挂';
    return text;
}

// Per plan: verdicts oldest first, 投入, 返奖, longest and current losing run, chance rate text.
struct Expected
{
    // The rows fill the fields by position, so a change of order here changes the meaning of the
    // numeric columns without a compile error.
    QString verdicts;
    qint64 stake;
    qint64 prize;
    qint64 longestRun;
    qint64 currentRun;
    QString chanceRate;
};

using ExpectedPlans = std::array<Expected, 4>;

QString fiveDigits(QRandomGenerator &random)
{
    // Padded with zeros to five places, since a text of another length is not judged: 42 becomes
    // 00042.
    return u"%1"_s.arg(random.bounded(100000), 5, 10, QChar(u'0'));
}

// The issue number yymmddNNN of a day's draw, as the store keeps it.
qint32 issueOf(QDate day, int number)
{
    // 2 January 2019, draw 1, gives (190000 + 100 + 2) * 1000 + 1 = 190102001. For 2000 the year
    // part is 0, so 1 January, draw 1, is just 101001. Three places are left for the number, so it
    // must stay below 1000 or it runs into the day. The largest result, for year 99, still fits in
    // 32 bits.
    return (day.year() % 100 * 10000 + day.month() * 100 + day.day()) * 1000 + number;
}

// count draws, 120 a day from first on, each day's numbered from 001, held the way the grid's
// list holds them (issues as integers, the digits in one byte arena), so that a million take
// about 9 MB and are made in a moment.
class DaysOfDraws final : public plans::DrawSequence
{
public:
    // Fills both stores once; nothing changes them afterwards, so the views handed out by at()
    // stay valid as long as the object lives.
    DaysOfDraws(QDate first, qsizetype count)
    {
        m_issues.reserve(std::size_t(count));
        m_digits.resize(std::size_t(count) * 5);
        for (qsizetype i = 0; i < count; ++i) {
            // Draw i falls on day i / 120 with number i % 120 + 1: index 119 is number 120 of the
            // first day, index 120 is number 001 of the second.
            m_issues.push_back(issueOf(first.addDays(i / 120), int(i % 120) + 1));
            // 7919 shares no factor with 100000, so the digits repeat only after 100000 draws. The
            // first value is 12345. The product passes 32 bits near the end of a million draws,
            // hence the wide index type.
            qint64 value = (i * 7919 + 12345) % 100000;
            // Written from the last digit to the first, always five times, so small values keep
            // their leading zeros.
            for (qsizetype at = 4; at >= 0; --at, value /= 10)
                m_digits[std::size_t(i * 5 + at)] = char('0' + value % 10);
        }
    }

    qsizetype size() const override
    {
        return qsizetype(m_issues.size());
    }

    plans::RecordDraw at(qsizetype index) const override
    {
        // The digits are a view into the arena, not a copy: draw 2 is the five bytes from offset
        // 10. The index is not checked, so callers stay within 0 to size() - 1.
        return {m_issues[std::size_t(index)], QLatin1StringView(m_digits.data() + index * 5, 5)};
    }

private:
    std::vector<qint32> m_issues;
    std::string m_digits;
};

} // namespace

// Placed at global scope because the macro specialises a Qt template, and before the first
// addColumn and QFETCH that name the type.
Q_DECLARE_METATYPE(ExpectedPlans)

class TestPlanRecord : public QObject
{
    Q_OBJECT

private slots:
    void smallHistories_data();
    void smallHistories();
    void digitsInAnyTextForm();
    void staking_data();
    void staking();
    void followsDirectly_data();
    void followsDirectly();
    void threeDigitIssuesFollow_data();
    void threeDigitIssuesFollow();
    void threeDigitRecord();
    void recordedPlansOfThreeDigitDraws();
    void issueParts_data();
    void issueParts();
    void dayTurnsOfEveryDecade_data();
    void dayTurnsOfEveryDecade();
    void millionDrawsFrom2000AreAllJudged();
    void wilsonInterval_data();
    void wilsonInterval();
    void summaryTexts();
    void recordedPlansAreTheComputedPlans();
    void recordAgreesWithThePlansOnALongHistory();
    void latestIssuesAndSeriesAreBounded();
    void plansInTheOrderOfTheComputation_data();
    void plansInTheOrderOfTheComputation();
};

// The histories are worked out by hand from the number sets: set A (differences 0, 1, 4, 7) has
// no tens 2, 5 or 8; set B (2, 5, 8) is 52 numbers and holds 10-17; 54 numbers at 2 元 and 2x
// cost 216, 52 numbers 208.
//   00000, 00000 -> every difference 0, set A everywhere.
//   then 25000: 后二 "00" is in A (hit), 前二 "25" is not (miss).
//   00000, 25000 -> 后二 differences 0 (A), 前二 differences 2 and 5 (B).
//   then 17052: 后二 "52" is not in A (miss), 前二 "17" is in B (hit).
void TestPlanRecord::smallHistories_data()
{
    // Column names and types must match the QFETCH lines of smallHistories(), which are resolved
    // only at run time.
    QTest::addColumn<QStringList>("draws");
    QTest::addColumn<qsizetype>("breaks");
    QTest::addColumn<ExpectedPlans>("expected");

    // 后二 hit at 2x (-16), then miss at 2x (-216); 前二 miss at 2x with A (-216), then hit at 6x
    // with B (stake 624, prize 600).
    const Expected lastTwo{u"中挂"_s, 432, 200, 1, 1, u"54.0%"_s};
    // Stake 216 + 52 * 2 * 6 = 840, prize 6 * 100 = 600. The miss makes the longest run 1 and the
    // hit after it brings the current run back to 0. The chance rate is the mean share of the
    // hundred pairs bet on: (54 + 52) / 200 = 53.0%.
    const Expected firstTwo{u"挂中"_s, 840, 600, 1, 0, u"53.0%"_s};
    const ExpectedPlans hitsAndMisses{lastTwo, lastTwo, firstTwo, firstTwo};
    QTest::newRow("hits and misses of each plan")
        << QStringList{u"140101001 00000"_s, u"140101002 00000"_s, u"140101003 25000"_s, u"140101004 17052"_s}
        << qsizetype(0) << hitsAndMisses;

    // Only the last draw is judged, at 2x: 后二 miss (-216), 前二 hit with B (-8).
    const Expected lastTwoAfterBreak{u"挂"_s, 216, 0, 1, 1, u"54.0%"_s};
    // The draw after the break is not judged, but it still serves as a reference. 17052 is judged
    // from 25000 and the 00000 before the break, which gives 前二 the differences 2 and 5 and so set
    // B. What must join up is the judged draw and the one just before it, not the two references.
    const Expected firstTwoAfterBreak{u"中"_s, 208, 200, 0, 0, u"52.0%"_s};
    const ExpectedPlans afterBreak{lastTwoAfterBreak, lastTwoAfterBreak, firstTwoAfterBreak, firstTwoAfterBreak};
    QTest::newRow("break inside a day") << QStringList{u"140101001 00000"_s,
                                                       u"140101002 00000"_s,
                                                       u"140101004 25000"_s,
                                                       u"140101005 17052"_s}
                                        << qsizetype(1) << afterBreak;
    // A new day joins on only with its 001; starting at 002 means a draw is missing.
    QTest::newRow("break across a day, not the first issue")
        << QStringList{u"140101119 00000"_s, u"140101120 00000"_s, u"140102002 25000"_s, u"140102003 17052"_s}
        << qsizetype(1) << afterBreak;
    QTest::newRow("break across two days")
        << QStringList{u"140101119 00000"_s, u"140101120 00000"_s, u"140103001 25000"_s, u"140103002 17052"_s}
        << qsizetype(1) << afterBreak;
    // 006 to 003 counts as one break, then 003 to 004 runs on as usual, so the outcome is that of
    // a gap.
    QTest::newRow("issue going backwards")
        << QStringList{u"140101005 00000"_s, u"140101006 00000"_s, u"140101003 25000"_s, u"140101004 17052"_s}
        << qsizetype(1) << afterBreak;

    QTest::newRow("120 followed by the next day's 001")
        << QStringList{u"140101119 00000"_s, u"140101120 00000"_s, u"140102001 25000"_s, u"140102002 17052"_s}
        << qsizetype(0) << hitsAndMisses;
    QTest::newRow("end of February in a leap year")
        << QStringList{u"160229119 00000"_s, u"160229120 00000"_s, u"160301001 25000"_s, u"160301002 17052"_s}
        << qsizetype(0) << hitsAndMisses;
    QTest::newRow("end of the year") << QStringList{u"141231119 00000"_s,
                                                    u"141231120 00000"_s,
                                                    u"150101001 25000"_s,
                                                    u"150101002 17052"_s}
                                     << qsizetype(0) << hitsAndMisses;

    // 2500a is judged neither as the drawn nor as a reference draw; the issue numbers run on,
    // so there is no break. 00000, 00000 then 25000 at the end: 后二 hit, 前二 miss, at 2x.
    const Expected lastTwoOnce{u"中"_s, 216, 200, 0, 0, u"54.0%"_s};
    // A draw is judged only if it and both draws before it have five digits. The bad third draw
    // therefore rules out the third, fourth and fifth, and the sixth is the first one judged.
    const Expected firstTwoOnce{u"挂"_s, 216, 0, 1, 1, u"54.0%"_s};
    const ExpectedPlans once{lastTwoOnce, lastTwoOnce, firstTwoOnce, firstTwoOnce};
    QTest::newRow("a draw that is not five digits") << QStringList{u"140101001 00000"_s,
                                                                   u"140101002 00000"_s,
                                                                   u"140101003 2500a"_s,
                                                                   u"140101004 00000"_s,
                                                                   u"140101005 00000"_s,
                                                                   u"140101006 25000"_s}
                                                    << qsizetype(0) << once;
    // Three forms that do not count as digits: full-width characters, four digits and six digits.
    // They come first, so 004 and 005 lack a usable pair of references and only 006 is judged.
    QTest::newRow("full-width and short digits") << QStringList{u"140101001 ２５０００"_s,
                                                                u"140101002 0000"_s,
                                                                u"140101003 000000"_s,
                                                                u"140101004 00000"_s,
                                                                u"140101005 00000"_s,
                                                                u"140101006 25000"_s}
                                                 << qsizetype(0) << once;

    // With nothing judged there is no rate to show, so the text is a dash and not 0.0%.
    const Expected nothing{QString(), 0, 0, 0, 0, u"-"_s};
    const ExpectedPlans none{nothing, nothing, nothing, nothing};
    // Two draws supply the references but leave none to judge.
    QTest::newRow("two draws") << QStringList{u"140101001 00000"_s, u"140101002 25000"_s} << qsizetype(0) << none;
    QTest::newRow("one draw") << QStringList{u"140101001 00000"_s} << qsizetype(0) << none;
    QTest::newRow("empty") << QStringList() << qsizetype(0) << none;
}

void TestPlanRecord::smallHistories()
{
    QFETCH(QStringList, draws);
    QFETCH(qsizetype, breaks);
    QFETCH(ExpectedPlans, expected);

    const PlanRecord record =
        plans::buildRecord(plans::DefaultGame, ListedDraws(draws), plans::stakesOf(plans::DefaultGame));
    QCOMPARE(record.draws, draws.size());
    QCOMPARE(record.breaks, breaks);
    const QStringList names = {u"后二1"_s, u"后二2"_s, u"前二1"_s, u"前二2"_s};
    for (std::size_t plan = 0; plan < record.plans.size(); ++plan) {
        const PlanTally &tally = record.plans[plan];
        const Expected &want = expected[plan];
        const QByteArray where = names.at(qsizetype(plan)).toUtf8();
        QVERIFY2(verdicts(tally) == want.verdicts, QByteArray(where + ": " + verdicts(tally).toUtf8()).constData());
        QCOMPARE(tally.judged, want.verdicts.size());
        QCOMPARE(tally.hits, want.verdicts.count(u'中'));
        QCOMPARE(tally.misses(), want.verdicts.count(u'挂'));
        QCOMPARE(tally.stake, want.stake);
        QCOMPARE(tally.prize, want.prize);
        QCOMPARE(tally.profit(), want.prize - want.stake);
        QCOMPARE(tally.longestLosingRun, want.longestRun);
        QCOMPARE(tally.currentLosingRun, want.currentRun);
        QCOMPARE(plans::rateText(tally.chanceRate()), want.chanceRate);
        QCOMPARE(tally.hitRate().has_value(), tally.judged > 0);
        QCOMPARE(tally.series.isEmpty(), tally.judged == 0);
        qint64 money = 0;
        for (const plans::JudgedIssue &issue : tally.latest)
            money += issue.money;
        QCOMPARE(money, tally.profit());
    }
}

// Whatever form the draws' texts come in, the record is the same.
void TestPlanRecord::digitsInAnyTextForm()
{
    const QStringList draws = {u"140101119 00000"_s,
                               u"140101120 00000"_s,
                               u"140102001 25000"_s,
                               u"140102002 17052"_s,
                               u"140102003 2500a"_s,
                               u"140102004 98765"_s,
                               u"140102005 13579"_s};
    const PlanRecord wide =
        plans::buildRecord(plans::DefaultGame, ListedDraws(draws), plans::stakesOf(plans::DefaultGame));
    const PlanRecord bytes =
        plans::buildRecord(plans::DefaultGame, ByteDraws(draws), plans::stakesOf(plans::DefaultGame));
    for (std::size_t plan = 0; plan < wide.plans.size(); ++plan) {
        QCOMPARE(bytes.plans[plan].latest, wide.plans[plan].latest);
        QCOMPARE(bytes.plans[plan].stake, wide.plans[plan].stake);
        QCOMPARE(bytes.plans[plan].pendingMultiplier, wide.plans[plan].pendingMultiplier);
    }
    QCOMPARE(wide.plans[0].judged, 2);
}

// 后二 plan 1 only: every draw has 0 as its fourth digit, so its difference is always 0 and its
// list set A (54 numbers), which holds 00 but not 09. A draw ending in 00 is a hit, one ending
// in 09 a miss.
void TestPlanRecord::staking_data()
{
    // The multiplier goes 2, 6, 15 with each miss and starts again at 2 after a hit or after a
    // miss at 15. pendingMultiplier is the one that the next judged draw would use.
    QTest::addColumn<QStringList>("draws");
    QTest::addColumn<int>("ticketPrice");
    QTest::addColumn<int>("pairPrize");
    QTest::addColumn<QList<int>>("multipliers");
    QTest::addColumn<QList<qint64>>("money");
    QTest::addColumn<int>("pendingMultiplier");

    const QStringList start = {u"140101001 00000"_s, u"140101002 00000"_s};
    // 54 numbers at 2 and 2x cost 216 and the hit pays 2 * 100, so even a hit loses 16 at these
    // prices.
    QTest::newRow("a hit at 2x") << start + QStringList{u"140101003 00000"_s} << 2 << 100 << QList<int>{2}
                                 << QList<qint64>{200 - 216} << 2;
    QTest::newRow("a miss then a hit at 6x") << start + QStringList{u"140101003 00009"_s, u"140101004 00000"_s} << 2
                                             << 100 << QList<int>{2, 6} << QList<qint64>{-216, 600 - 648} << 2;
    // The stakes are 54 * 2 * 6 = 648 and 54 * 2 * 15 = 1620. The fourth miss is back at 2x, which
    // leaves 6 pending.
    QTest::newRow("three misses, then 2x again")
        << start + QStringList{u"140101003 00009"_s, u"140101004 00009"_s, u"140101005 00009"_s, u"140101006 00009"_s}
        << 2 << 100 << QList<int>{2, 6, 15, 2} << QList<qint64>{-216, -648, -1620, -216} << 6;
    QTest::newRow("a hit at 15x, then 2x")
        << start + QStringList{u"140101003 00009"_s, u"140101004 00009"_s, u"140101005 00000"_s, u"140101006 00009"_s}
        << 2 << 100 << QList<int>{2, 6, 15, 2} << QList<qint64>{-216, -648, 1500 - 1620, -216} << 6;
    // 003 misses at 2x, 005 comes after the gap and is not judged, and 006 is judged at 2x again.
    // The break restarts the multiplier; otherwise 006 would stand at 6x and cost 648.
    QTest::newRow("a break in the middle")
        << start + QStringList{u"140101003 00009"_s, u"140101005 00000"_s, u"140101006 00009"_s} << 2 << 100
        << QList<int>{2, 2} << QList<qint64>{-216, -216} << 6;
    // An unreadable draw restarts the multiplier like a break: 003 misses at 2x, 004 to 006 are
    // not judged, and 007 is bet at 2x, not 6x.
    QTest::newRow("a draw that is not digits in the middle")
        << start
               + QStringList{u"140101003 00009"_s,
                             u"140101004 0000-"_s,
                             u"140101005 00000"_s,
                             u"140101006 00000"_s,
                             u"140101007 00009"_s}
        << 2 << 100 << QList<int>{2, 2} << QList<qint64>{-216, -216} << 6;
    // Both prices differ from the defaults, so a fixed 2 or 100 in the calculation would show: 54
    // * 1 * 2 = 108 lost, then 582 won for 324 staked.
    QTest::newRow("other prices") << start + QStringList{u"140101003 00009"_s, u"140101004 00000"_s} << 1 << 97
                                  << QList<int>{2, 6} << QList<qint64>{-108, 6 * 97 - 324} << 2;
    QTest::newRow("pending after a 6x miss") << start + QStringList{u"140101003 00009"_s, u"140101004 00009"_s} << 2
                                             << 100 << QList<int>{2, 6} << QList<qint64>{-216, -648} << 15;
}

void TestPlanRecord::staking()
{
    QFETCH(QStringList, draws);
    QFETCH(int, ticketPrice);
    QFETCH(int, pairPrize);
    QFETCH(QList<int>, multipliers);
    QFETCH(QList<qint64>, money);
    QFETCH(int, pendingMultiplier);

    const PlanRecord record =
        plans::buildRecord(plans::DefaultGame, ListedDraws(draws), plans::Stakes{ticketPrice, pairPrize});
    const PlanTally &tally = record.plans[0];
    QList<int> gotMultipliers;
    QList<qint64> gotMoney;
    qint64 stake = 0;
    for (auto it = tally.latest.crbegin(); it != tally.latest.crend(); ++it) {
        gotMultipliers.append(it->multiplier);
        gotMoney.append(it->money);
        stake += qint64(54) * ticketPrice * it->multiplier;
    }
    QCOMPARE(gotMultipliers, multipliers);
    QCOMPARE(gotMoney, money);
    QCOMPARE(tally.stake, stake);
    QCOMPARE(tally.prize - tally.stake, std::accumulate(money.cbegin(), money.cend(), qint64(0)));
    QCOMPARE(tally.pendingMultiplier, pendingMultiplier);
    // The window words the money with the prices the record was counted with.
    QCOMPARE(record.stakes.ticketPrice, ticketPrice);
    QCOMPARE(record.stakes.pairPrize, pairPrize);
}

void TestPlanRecord::followsDirectly_data()
{
    // Two issues join on if the second is one higher, or if it is the first draw of the next
    // calendar day.
    QTest::addColumn<qint32>("previous");
    QTest::addColumn<qint32>("next");
    QTest::addColumn<bool>("follows");

    QTest::newRow("next issue") << 140101041 << 140101042 << true;
    QTest::newRow("same issue") << 140101041 << 140101041 << false;
    QTest::newRow("one missing") << 140101041 << 140101043 << false;
    QTest::newRow("120 to next day's 001") << 140101120 << 140102001 << true;
    // A day may end before 120; what counts is that the next one begins with 001 on the following
    // date.
    QTest::newRow("any issue to next day's 001") << 140101097 << 140102001 << true;
    QTest::newRow("120 to next day's 002") << 140101120 << 140102002 << false;
    QTest::newRow("120 to the same day's 001") << 140101120 << 140101001 << false;
    QTest::newRow("two days on") << 140101120 << 140103001 << false;
    QTest::newRow("end of January") << 140131120 << 140201001 << true;
    QTest::newRow("28 February, not a leap year") << 140228120 << 140301001 << true;
    // In 2016 the day after 28 February is the 29th, so 1 March leaves out a whole day.
    QTest::newRow("28 February, leap year") << 160228120 << 160301001 << false;
    QTest::newRow("29 February") << 160228120 << 160229001 << true;
    QTest::newRow("end of the year") << 141231120 << 150101001 << true;
    // 32 January is no date, so it has no following day, even though 1 February might look like
    // one.
    QTest::newRow("no such day") << 140132120 << 140201001 << false;
    // One higher is enough on its own; the numbers need not contain a date. The next row does need
    // one, and 1 and 2 are not dates.
    QTest::newRow("short numbers") << 5 << 6 << true;
    QTest::newRow("short number to 001") << 1120 << 2001 << false;
    // One more than the largest value does not fit the type, and a wrapped sum would be exactly
    // the second number here. The answer has to be false all the same.
    QTest::newRow("largest") << std::numeric_limits<qint32>::max() << std::numeric_limits<qint32>::min() << false;
    QTest::newRow("negative") << -140101120 << -140102001 << false;
    // 2000 to 2009 are kept without the leading zero: 000101120 is 101120.
    QTest::newRow("2000, next day's 001") << 101120 << 102001 << true;
    QTest::newRow("2000, 28 to 29 February") << 228120 << 229001 << true;
    QTest::newRow("2000, the same day's 001") << 102120 << 102001 << false;
    QTest::newRow("2009, next day's 001") << 90101120 << 90102001 << true;
    QTest::newRow("2009, two days on") << 90101120 << 90103001 << false;
    QTest::newRow("end of 2009") << 91231120 << 100101001 << true;
    // Ten digits mean a four-digit draw number: 2101011200 is draw 1200 of 210101, and the next
    // day starts with 0001.
    QTest::newRow("ten digits, next day's 0001") << 2101011200 << 2101020001 << true;
    // 1001 ends in 001 but is not the first draw of its day, so looking at the last three digits
    // alone would be wrong for ten-digit issues.
    QTest::newRow("ten digits, next day's 1001") << 2101010500 << 2101021001 << false;
}

void TestPlanRecord::followsDirectly()
{
    QFETCH(qint32, previous);
    QFETCH(qint32, next);
    QFETCH(bool, follows);
    QCOMPARE(plans::followsDirectly(plans::DefaultGame, previous, next), follows);
}

// 福彩3D draws once a day, its issues yyyyNNN. The number of a year's last draw changes from year
// to year (358 in one, 359 in another), so the record cannot tell a year's last draw: the new
// year's 001 follows any issue of the year before it, and nothing else that is not the next number.
void TestPlanRecord::threeDigitIssuesFollow_data()
{
    QTest::addColumn<qint32>("previous");
    QTest::addColumn<qint32>("next");
    QTest::addColumn<bool>("follows");

    QTest::newRow("next issue") << 2026001 << 2026002 << true;
    QTest::newRow("next issue, late in the year") << 2025357 << 2025358 << true;
    QTest::newRow("358 to the new year's 001") << 2025358 << 2026001 << true;
    QTest::newRow("357 to the new year's 001") << 2025357 << 2026001 << true;
    QTest::newRow("one missing") << 2026005 << 2026007 << false;
    QTest::newRow("same issue") << 2026005 << 2026005 << false;
    QTest::newRow("going backwards") << 2026002 << 2026001 << false;
    QTest::newRow("358 to the new year's 002") << 2025358 << 2026002 << false;
    QTest::newRow("a year missing") << 2024358 << 2026001 << false;
    QTest::newRow("to the same year's 001") << 2026005 << 2026001 << false;
}

void TestPlanRecord::threeDigitIssuesFollow()
{
    QFETCH(qint32, previous);
    QFETCH(qint32, next);
    QFETCH(bool, follows);
    QCOMPARE(plans::followsDirectly(plans::Games[1], previous, next), follows);
}

// A small 福彩3D record, worked by hand from the number sets: a difference of 0, 1, 4 or 7 chooses
// set A (54 numbers, no tens 2, 5, 8, and 10-16 but not 17), 2, 5 or 8 set B (52: 10-17, 40-44,
// 46-49, 70-71, no tens 0, 3, 6), 3, 6 or 9 set C (52: 00-07, 30-35, 37-39, 60-62, no tens 1, 4,
// 7). 后二 plan 1 is chosen by the 十位 (the second digit), plan 2 by the 个位, 前二 plan 1 by the
// 百位, plan 2 by the 十位; 后二 bets on 十位个位, 前二 on 百位十位. A number costs 2 元 at 1倍, a
// hit pays 104 元: 54 numbers at 2倍 cost 216, 52 numbers 208, a hit at 2倍 pays 208.
//   2025357 000, 2025358 000 -> A everywhere.
//   2026001 123 (the new year's 001 follows): 后二 "23" misses A, 前二 "12" hits A.
//   000, 123 -> 后二 十位 0-2 B, 个位 0-3 C; 前二 百位 0-1 A, 十位 0-2 B.
//   2026002 347: 后二 "47" hits B at 6倍 (624, 624), misses C at 6倍 (624); 前二 "34" hits A at
//   2倍 (216, 208), misses B at 2倍 (208).
//   123, 347 -> 后二 十位 2-4 B, 个位 3-7 A; 前二 百位 1-3 B, 十位 2-4 B.
//   2026003 617: 后二 "17" hits B at 2倍 (208, 208), misses A at 15倍 (1620); 前二 "61" misses B
//   at 2倍 (208) and at 6倍 (624).
//   2026005 000: a break, nothing judged, the staking starts again at 2倍.
//   617, 000 -> 后二 十位 1-0 A, 个位 7-0 A; 前二 百位 6-0 C, 十位 1-0 A.
//   2026006 000: "00" hits A and C at 2倍 (216 or 208 staked, 208 paid).
void TestPlanRecord::threeDigitRecord()
{
    const plans::Game &game = plans::Games[1];
    const ListedDraws draws(QStringList{u"2025357 000"_s,
                                        u"2025358 000"_s,
                                        u"2026001 123"_s,
                                        u"2026002 347"_s,
                                        u"2026003 617"_s,
                                        u"2026005 000"_s,
                                        u"2026006 000"_s});
    const PlanRecord record = plans::buildRecord(game, draws, plans::stakesOf(game));
    QCOMPARE(record.stakes.ticketPrice, 2);
    QCOMPARE(record.stakes.pairPrize, 104);
    QCOMPARE(record.draws, 7);
    QCOMPARE(record.breaks, 1);

    struct Worked
    {
        QString verdicts;
        QList<int> pairs;
        QList<int> multipliers;
        QList<qint64> money;
        qint64 stake;
        qint64 prize;
        qint64 longestRun;
        QString chanceRate;
    };
    // Oldest first: 2026001, 2026002, 2026003, 2026006.
    const std::array<Worked, 4> expected = {{
        {u"挂中中中"_s, {23, 47, 17, 0}, {2, 6, 2, 2}, {-216, 0, 0, -8}, 1264, 1040, 1, u"53.0%"_s},
        {u"挂挂挂中"_s, {23, 47, 17, 0}, {2, 6, 15, 2}, {-216, -624, -1620, -8}, 2676, 208, 3, u"53.5%"_s},
        {u"中中挂中"_s, {12, 34, 61, 0}, {2, 2, 2, 2}, {-8, -8, -208, 0}, 848, 624, 1, u"53.0%"_s},
        {u"中挂挂中"_s, {12, 34, 61, 0}, {2, 2, 6, 2}, {-8, -208, -624, -8}, 1264, 416, 2, u"53.0%"_s},
    }};
    const QList<qint32> issues = {2026001, 2026002, 2026003, 2026006};
    const QStringList digits = {u"123"_s, u"347"_s, u"617"_s, u"000"_s};
    for (std::size_t plan = 0; plan < record.plans.size(); ++plan) {
        const PlanTally &tally = record.plans[plan];
        const Worked &want = expected[plan];
        QCOMPARE(tally.pair, plans::PlanKinds[plan].pair);
        QCOMPARE(tally.number, plans::PlanKinds[plan].number);
        QCOMPARE(verdicts(tally), want.verdicts);
        QCOMPARE(tally.judged, 4);
        QCOMPARE(tally.stake, want.stake);
        QCOMPARE(tally.prize, want.prize);
        QCOMPARE(tally.longestLosingRun, want.longestRun);
        QCOMPARE(tally.currentLosingRun, 0);
        QCOMPARE(tally.pendingMultiplier, 2);
        QCOMPARE(plans::rateText(tally.chanceRate()), want.chanceRate);
        QList<qint32> gotIssues;
        QStringList gotDigits;
        QList<int> pairs;
        QList<int> multipliers;
        QList<qint64> money;
        for (auto it = tally.latest.crbegin(); it != tally.latest.crend(); ++it) {
            gotIssues.append(it->issue);
            gotDigits.append(it->digits);
            pairs.append(it->pair);
            multipliers.append(it->multiplier);
            money.append(it->money);
        }
        QCOMPARE(gotIssues, issues);
        QCOMPARE(gotDigits, digits);
        QCOMPARE(pairs, want.pairs);
        QCOMPARE(multipliers, want.multipliers);
        QCOMPARE(money, want.money);
    }

    // Three digits are no 时时彩 draw: by its rules nothing here is judged.
    const PlanRecord asFiveDigits = plans::buildRecord(plans::DefaultGame, draws, plans::stakesOf(plans::DefaultGame));
    for (const PlanTally &tally : asFiveDigits.plans)
        QCOMPARE(tally.judged, 0);
}

// The record's lists of three-digit draws are the plan computation's for the game, and those of
// draws that are not three digits are none.
void TestPlanRecord::recordedPlansOfThreeDigitDraws()
{
    const plans::Game &game = plans::Games[1];
    for (int previousValue = 0; previousValue < 1000; previousValue += 7) {
        for (int latestValue = 0; latestValue < 1000; latestValue += 11) {
            const QString previous = u"%1"_s.arg(previousValue, 3, 10, QChar(u'0'));
            const QString latest = u"%1"_s.arg(latestValue, 3, 10, QChar(u'0'));
            const plans::Derivation derived = plans::derive(game, latest, previous, u"2026002"_s);
            for (std::size_t plan = 0; plan < derived.plans.size(); ++plan) {
                QVERIFY2(plans::recordedPlanNumbers(game, plan, latest, previous) == derived.plans[plan].numbers(),
                         qPrintable(u"plan %1 after %2, %3"_s.arg(plan).arg(previous, latest)));
            }
        }
    }
    // 后二 plan 1 after 123, 347: the 十位 2 and 4 differ by 2, set B.
    QCOMPARE(plans::recordedPlanNumbers(game, 0, u"347"_s, u"123"_s).size(), 52);
    QVERIFY(plans::recordedPlanNumbers(game, 0, u"12345"_s, u"12345"_s).isEmpty());
    QVERIFY(plans::recordedPlanNumbers(game, 0, u"34"_s, u"123"_s).isEmpty());
}

void TestPlanRecord::issueParts_data()
{
    QTest::addColumn<qint32>("issue");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    // Day and number are split by the length of the issue, and the text is filled up to nine
    // digits: 90102001 is shown as 090102001.
    QTest::newRow("2019") << 190102001 << QDate(2019, 1, 2) << 1 << u"190102001"_s;
    QTest::newRow("2009") << 90102001 << QDate(2009, 1, 2) << 1 << u"090102001"_s;
    QTest::newRow("2000") << 102001 << QDate(2000, 1, 2) << 1 << u"000102001"_s;
    QTest::newRow("first draw of 2000") << 101001 << QDate(2000, 1, 1) << 1 << u"000101001"_s;
    QTest::newRow("last draw of 2000") << 1231120 << QDate(2000, 12, 31) << 120 << u"001231120"_s;
    QTest::newRow("ten digits") << 2101020001 << QDate(2021, 1, 2) << 1 << u"2101020001"_s;
    QTest::newRow("ten digits, draw 1001") << 2101021001 << QDate(2021, 1, 2) << 1001 << u"2101021001"_s;
    // An impossible date gives an invalid QDate, yet the number and the padded text are still
    // delivered.
    QTest::newRow("no such month") << 91302001 << QDate() << 1 << u"091302001"_s;
    QTest::newRow("short") << 5 << QDate() << 5 << u"000000005"_s;
    // Zero and negative issues are shown as plain numbers without padding, and have no day and
    // draw number 0.
    QTest::newRow("zero") << 0 << QDate() << 0 << u"0"_s;
    QTest::newRow("negative") << -140101001 << QDate() << 0 << u"-140101001"_s;
}

void TestPlanRecord::issueParts()
{
    QFETCH(qint32, issue);
    QFETCH(QDate, day);
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(plans::issueDay(plans::DefaultGame, issue), day);
    QCOMPARE(plans::issueNumber(plans::DefaultGame, issue), number);
    QCOMPARE(plans::issueText(plans::DefaultGame, issue), text);
}

// The draws 117 to 120 of a day and 001, 002 of the next are judged alike in every decade: the
// record judges the four after the first two, and neither it nor the trend sees a 断档.
void TestPlanRecord::dayTurnsOfEveryDecade_data()
{
    QTest::addColumn<QDate>("day");

    QTest::newRow("2000, first day") << QDate(2000, 1, 1);
    QTest::newRow("2000, leap day") << QDate(2000, 2, 28);
    QTest::newRow("2009") << QDate(2009, 1, 1);
    QTest::newRow("2009 into 2010") << QDate(2009, 12, 31);
    QTest::newRow("2019") << QDate(2019, 1, 1);
}

void TestPlanRecord::dayTurnsOfEveryDecade()
{
    QFETCH(QDate, day);
    const QStringList digits = {u"00000"_s, u"00000"_s, u"25000"_s, u"17052"_s, u"98765"_s, u"13579"_s};
    const auto draws = [&digits](QDate first) {
        QStringList listed;
        for (int i = 0; i < 6; ++i) {
            const qint32 issue = i < 4 ? issueOf(first, 117 + i) : issueOf(first.addDays(1), i - 3);
            // Written with all nine digits, as a draw file has them.
            listed.append(u"%1 %2"_s.arg(issue, 9, 10, QChar(u'0')).arg(digits.at(i)));
        }
        return listed;
    };
    const ListedDraws turn(draws(day));
    QCOMPARE(turn.at(4).issue, issueOf(day.addDays(1), 1));

    const PlanRecord record = plans::buildRecord(plans::DefaultGame, turn, plans::stakesOf(plans::DefaultGame));
    const PlanRecord reference = plans::buildRecord(
        plans::DefaultGame, ListedDraws(draws(QDate(2019, 6, 1))), plans::stakesOf(plans::DefaultGame));
    QCOMPARE(record.breaks, 0);
    for (std::size_t plan = 0; plan < record.plans.size(); ++plan) {
        QCOMPARE(record.plans[plan].judged, 4);
        QCOMPARE(verdicts(record.plans[plan]), verdicts(reference.plans[plan]));
        QCOMPARE(record.plans[plan].profit(), reference.plans[plan].profit());
        QCOMPARE(record.plans[plan].latest.constFirst().issue, issueOf(day.addDays(1), 2));
    }

    const plans::TrendHistory trend(plans::DefaultGame, turn);
    for (qsizetype draw = 0; draw < trend.size(); ++draw)
        QVERIFY2(!trend.isBreak(draw), qPrintable(QString::number(turn.at(draw).issue)));
    QCOMPARE(trend.newestDayCount(), 2);
    QCOMPARE(trend.newestDay(), day.addDays(1));
}

// A million draws from 1 January 2000 run on without a gap into 2022: every draw after the first
// two is judged, and the trend sees no 断档.
void TestPlanRecord::millionDrawsFrom2000AreAllJudged()
{
    const DaysOfDraws draws(QDate(2000, 1, 1), 1000000);
    QCOMPARE(draws.at(0).issue, 101001);
    QCOMPARE(draws.at(999999).issue, issueOf(QDate(2000, 1, 1).addDays(8333), 40));

    const PlanRecord record = plans::buildRecord(plans::DefaultGame, draws, plans::stakesOf(plans::DefaultGame));
    QCOMPARE(record.breaks, 0);
    for (const PlanTally &tally : record.plans)
        QCOMPARE(tally.judged, 999998);

    const plans::TrendHistory trend(plans::DefaultGame, draws);
    qsizetype breaks = 0;
    for (qsizetype draw = 0; draw < trend.size(); ++draw)
        breaks += trend.isBreak(draw) ? 1 : 0;
    QCOMPARE(breaks, 0);
    QCOMPARE(trend.newestDayCount(), 40);
}

void TestPlanRecord::wilsonInterval_data()
{
    QTest::addColumn<qint64>("hits");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("text");

    // (p + z²/2n ± z·sqrt(p(1-p)/n + z²/4n²)) / (1 + z²/n), z = 1.959964.
    QTest::newRow("none of 10") << qint64(0) << qint64(10) << 0.0 << 0.2775328 << u"0.0%-27.8%"_s;
    QTest::newRow("all of 10") << qint64(10) << qint64(10) << 0.7224672 << 1.0 << u"72.2%-100.0%"_s;
    QTest::newRow("54 of 100") << qint64(54) << qint64(100) << 0.4426486 << 0.6343919 << u"44.3%-63.4%"_s;
    QTest::newRow("538 of 1000") << qint64(538) << qint64(1000) << 0.5070133 << 0.5686959 << u"50.7%-56.9%"_s;
}

void TestPlanRecord::wilsonInterval()
{
    QFETCH(qint64, hits);
    QFETCH(qint64, n);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, text);
    const std::optional<plans::Interval> interval = plans::wilsonInterval(hits, n);
    // Must come before the lines below, which read the optional without asking again; a failed
    // QVERIFY leaves the function.
    QVERIFY(interval);
    // The table holds seven decimals, too few for the much finer tolerance of QCOMPARE on doubles.
    QVERIFY2(std::abs(interval->low - low) < 1e-6, QByteArray::number(interval->low, 'f', 8));
    QVERIFY2(std::abs(interval->high - high) < 1e-6, QByteArray::number(interval->high, 'f', 8));
    QCOMPARE(plans::intervalText(interval), text);
}

void TestPlanRecord::summaryTexts()
{
    // Without any trials the formula would divide by zero, so there is no interval, and its text
    // is the same dash as for a missing rate.
    QVERIFY(!plans::wilsonInterval(0, 0));
    QCOMPARE(plans::intervalText(std::nullopt), u"-"_s);
    QCOMPARE(plans::rateText(std::nullopt), u"-"_s);
    QCOMPARE(plans::rateText(0.538), u"53.8%"_s);
    QCOMPARE(plans::rateText(0.0), u"0.0%"_s);
    QCOMPARE(plans::rateText(1.0), u"100.0%"_s);
    // Rounded to one decimal of a percent: 53.84615 becomes 53.8.
    QCOMPARE(plans::rateText(0.5384615), u"53.8%"_s);
}

// The record's lists, taken from a table made once, are the plan computation's for any pair of
// draws.
void TestPlanRecord::recordedPlansAreTheComputedPlans()
{
    QRandomGenerator random(20240610);
    for (int round = 0; round < 20000; ++round) {
        const QString latest = fiveDigits(random);
        const QString previous = fiveDigits(random);
        const plans::Derivation derived = plans::derive(latest, previous, u"041"_s);
        for (std::size_t plan = 0; plan < derived.plans.size(); ++plan) {
            QVERIFY2(plans::recordedPlanNumbers(plans::DefaultGame, plan, latest, previous)
                         == derived.plans[plan].numbers(),
                     qPrintable(u"plan %1 after %2, %3"_s.arg(plan).arg(previous, latest)));
        }
    }
    QVERIFY(plans::recordedPlanNumbers(plans::DefaultGame, 0, u"1234"_s, u"12345"_s).isEmpty());
    QVERIFY(plans::recordedPlanNumbers(plans::DefaultGame, 4, u"12345"_s, u"12345"_s).isEmpty());
}

// A long random history judged here with derive() itself, issue by issue, against the record.
void TestPlanRecord::recordAgreesWithThePlansOnALongHistory()
{
    QRandomGenerator random(7);
    QStringList draws;
    qint32 day = 140101;
    int number = 1;
    for (int i = 0; i < 5000; ++i) {
        const int roll = int(random.bounded(200));
        QString digits = fiveDigits(random);
        if (roll == 0)
            digits = u"1234"_s;
        if (roll == 1)
            ++number; // a missing issue
        draws.append(u"%1%2 %3"_s.arg(day).arg(number, 3, 10, QChar(u'0')).arg(digits));
        if (++number > 120) {
            number = 1;
            day = QDate::fromString(QString::number(20000000 + day), u"yyyyMMdd"_s)
                      .addDays(1)
                      .toString(u"yyMMdd"_s)
                      .toInt();
        }
    }

    const PlanRecord record =
        plans::buildRecord(plans::DefaultGame, ListedDraws(draws), plans::stakesOf(plans::DefaultGame));
    std::array<qint64, 4> judged{};
    std::array<qint64, 4> hits{};
    std::array<qint64, 4> bet{};
    std::array<qint64, 4> betSquared{};
    qsizetype breaks = 0;
    for (qsizetype t = 2; t < draws.size(); ++t) {
        const QStringList previous = draws.at(t - 2).split(u' ');
        const QStringList latest = draws.at(t - 1).split(u' ');
        const QStringList drawn = draws.at(t).split(u' ');
        const qint32 latestIssue = latest.at(0).toInt();
        const qint32 drawnIssue = drawn.at(0).toInt();
        const bool sameDay = drawnIssue == latestIssue + 1;
        const bool nextDay = drawn.at(0).endsWith(u"001"_s)
                             && QDate::fromString(u"20"_s + latest.at(0).left(6), u"yyyyMMdd"_s).addDays(1)
                                    == QDate::fromString(u"20"_s + drawn.at(0).left(6), u"yyyyMMdd"_s);
        if (!sameDay && !nextDay) {
            ++breaks;
            continue;
        }
        if (previous.at(1).size() != 5 || latest.at(1).size() != 5 || drawn.at(1).size() != 5)
            continue;
        const plans::Derivation derived = plans::derive(latest.at(1), previous.at(1), plans::issueTail(latest.at(0)));
        for (std::size_t plan = 0; plan < 4; ++plan) {
            const QList<int> numbers = derived.plans[plan].numbers();
            const QString pair =
                derived.plans[plan].pair == plans::Pair::LastTwo ? drawn.at(1).right(2) : drawn.at(1).left(2);
            ++judged[plan];
            bet[plan] += numbers.size();
            betSquared[plan] += numbers.size() * numbers.size();
            hits[plan] += numbers.contains(pair.toInt()) ? 1 : 0;
        }
    }
    QVERIFY(breaks > 10);
    QCOMPARE(record.breaks, breaks);
    for (std::size_t plan = 0; plan < 4; ++plan) {
        QCOMPARE(record.plans[plan].judged, judged[plan]);
        QCOMPARE(record.plans[plan].hits, hits[plan]);
        QCOMPARE(record.plans[plan].numbersBet, bet[plan]);
        QCOMPARE(record.plans[plan].numbersBetSquared, betSquared[plan]);
        QVERIFY(record.plans[plan].hits > 0 && record.plans[plan].misses() > 0);
    }
}

void TestPlanRecord::latestIssuesAndSeriesAreBounded()
{
    QStringList draws;
    for (int i = 0; i < 12000; ++i)
        draws.append(u"%1 %2"_s.arg(100000000 + i).arg((i * 7919) % 100000, 5, 10, QChar(u'0')));
    const PlanRecord record =
        plans::buildRecord(plans::DefaultGame, ListedDraws(draws), plans::stakesOf(plans::DefaultGame));
    for (const PlanTally &tally : record.plans) {
        QCOMPARE(tally.judged, 11998);
        QCOMPARE(tally.latest.size(), plans::LatestIssueCount);
        // Newest first.
        QCOMPARE(tally.latest.first().issue, 100000000 + 11999);
        QCOMPARE(tally.latest.first().digits, draws.last().mid(10));
        QCOMPARE(tally.latest.last().issue, 100000000 + 11900);
        QVERIFY(tally.series.size() <= plans::SeriesPointCount + 1);
        QVERIFY(tally.series.size() >= plans::SeriesPointCount / 2);
        const plans::RecordPoint &last = tally.series.last();
        QCOMPARE(last.judged, tally.judged);
        QCOMPARE(last.profit, tally.profit());
        QCOMPARE(last.hitRate, *tally.hitRate());
        QCOMPARE(last.chanceRate, *tally.chanceRate());
        QCOMPARE(last.chanceVariance, tally.chanceVariance());
        for (qsizetype i = 1; i < tally.series.size(); ++i)
            QVERIFY(tally.series.at(i).judged > tally.series.at(i - 1).judged);
    }
}

// The record names its plans in the order the computation makes them, with or without draws.
void TestPlanRecord::plansInTheOrderOfTheComputation_data()
{
    QTest::addColumn<QStringList>("draws");
    QTest::newRow("three draws") << QStringList{u"140101118 98765"_s, u"140101119 30861"_s, u"140101120 57924"_s};
    // An empty history must still name pair and number for each plan, as they do not depend on any
    // judged draw.
    QTest::newRow("empty") << QStringList();
}

void TestPlanRecord::plansInTheOrderOfTheComputation()
{
    QFETCH(QStringList, draws);
    const PlanRecord record =
        plans::buildRecord(plans::DefaultGame, ListedDraws(draws), plans::stakesOf(plans::DefaultGame));
    const plans::Derivation derived = plans::derive(u"57924"_s, u"30861"_s, u"120"_s);
    for (std::size_t plan = 0; plan < 4; ++plan) {
        QCOMPARE(record.plans[plan].pair, derived.plans[plan].pair);
        QCOMPARE(record.plans[plan].number, derived.plans[plan].number);
    }
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPlanRecord)
#include "tst_planrecord.moc"
