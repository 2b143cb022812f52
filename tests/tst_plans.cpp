/*
 * Exercises the plan computation from the bottom up: first the text and number helpers, then the
 * choice of a number set by a digit difference, then whole derivations for a five-digit and a
 * three-digit game. Most tests take their rows from a data function, and expected values are
 * worked out by hand or written out again here. A derivation takes the latest draw, the previous
 * draw and an issue, cuts digits out of both draws, and uses the difference at each position to
 * pick a set and build a text. The tests share only constants, so no test depends on another
 * having run.
 */
#include <limits>

#include <QStringEncoder>
#include <QStringList>
#include <QTest>

#include "plans/game.h"
#include "plans/plancalculator.h"
#include "plans/planconstants.h"
#include "plans/plankinds.h"
#include "plans/plantext.h"
#include "plans/textrules.h"

using namespace Qt::StringLiterals;
using namespace plans;

namespace {

// Written out here once more, so that a slip in the program's own copies shows.
const QString SetA = u"00 01 02 03 04 05 06 07 10 11 12 13 14 15 16 30 31 32 33 34 37 38 39 40 41 42 43 46 47 48 "
                     u"49 60 61 64 65 66 67 68 69 70 73 74 75 76 77 78 79 92 93 94 95 96 97 98"_s;
const QString SetB = u"10 11 12 13 14 15 16 17 20 21 22 23 24 25 26 28 29 40 41 42 43 44 46 47 48 49 50 51 52 53 "
                     u"55 56 57 58 59 70 71 73 74 75 76 77 78 79 82 83 84 85 86 87 88 89"_s;
const QString SetC = u"00 01 02 03 04 05 06 07 20 21 22 23 24 25 26 28 29 30 31 32 33 34 35 37 38 39 50 51 52 53 "
                     u"55 56 57 58 59 60 61 62 64 65 66 67 68 69 82 83 84 85 86 87 88 89"_s;
// This colon is the half-width one, while the colon after 期 in the first line of a plan is
// full-width. The exact comparisons and the GBK byte counts depend on the difference.
const QString Staking = u"请按倍数投资:2倍 6倍 15倍"_s;

const QString LastTwo = u"后二"_s;
const QString FirstTwo = u"前二"_s;

// The set is found from the end, as the line before the staking line. Counting from the start
// would not do, because a plan for difference 0 has an extra blank line near the top. A text of
// fewer than two lines gives an empty string.
QString numberSetOf(const QString &plan)
{
    const QStringList lines = plan.split(u"\r\n"_s);
    return lines.size() >= 2 ? lines.at(lines.size() - 2) : QString();
}

// The two-digit numbers of a set text as values.
QList<int> valuesOf(const QString &numberSet)
{
    QList<int> values;
    // toInt() gives 0 for what it cannot read, so a doubled space in a set text shows up as an
    // extra 0 in the list. "00 01" gives 0 and 1.
    for (const QString &number : numberSet.split(u' '))
        values.append(number.toInt());
    return values;
}

// A draw of five zeros with one character (1 to 5) set to the digit.
QString drawWith(int position, int digit)
{
    // The position counts from 1 and the digit must be 0 to 9, since it is added to the character
    // 0. Position 4 with digit 6 gives 00060.
    QString draw = u"00000"_s;
    draw[position - 1] = QChar(u'0' + digit);
    return draw;
}

} // namespace

// Declares Pair to Qt's meta-type system, through which the Pair columns of the data tables are
// stored and fetched. The macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(plans::Pair)

class TestPlans : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds its tests through these slots and runs them in the order declared. A slot
    // whose name ends in _data is not a test itself: it fills the rows for the slot of the same
    // name without the ending. A test function that is not declared as a private slot does not
    // run.
    void firstAndLastChars_data();
    void firstAndLastChars();
    void numericValue_data();
    void numericValue();
    void decimalText_data();
    void decimalText();
    void digitDifference_data();
    void digitDifference();
    void nextIssueNumber_data();
    void nextIssueNumber();

    // Declared ahead of the byte counts, so that a Qt without a GBK converter is reported here
    // first, under a name that tells the cause.
    void gbkEncoderIsAvailable();
    void planTextLengthInGbk_data();
    void planTextLengthInGbk();
    void selection_data();
    void selection();
    void exactPlanTexts_data();
    void exactPlanTexts();
    void selectorThatIsNoDigitGivesNoPlan_data();
    void selectorThatIsNoDigitGivesNoPlan();
    void numberSetValues();

    void issueTail_data();
    void issueTail();
    void workedExample();
    void valuesAreCutFromOneAnother();
    void eachBoxFollowsItsOwnSelector_data();
    void eachBoxFollowsItsOwnSelector();
    void secondRunGivesTheSameValues();
    void planKindsAreThePlansTheComputationMakes_data();
    void planKindsAreThePlansTheComputationMakes();

    void gameNextIssue_data();
    void gameNextIssue();
    void threeDigitPlans_data();
    void threeDigitPlans();
    void gamesByKey();
};

void TestPlans::firstAndLastChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("n");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // QCOMPARE takes a null and an empty QString as equal, so these rows ask only for an empty
    // result, not for a null one.
    QTest::newRow("empty text") << QString() << qsizetype(2) << QString() << QString();
    // A text no longer than n comes back whole from both ends. Draws and issue tails may be
    // shorter than expected, and the cuts made from them rely on this.
    QTest::newRow("shorter than n") << u"7"_s << qsizetype(2) << u"7"_s << u"7"_s;
    QTest::newRow("exactly n") << u"24"_s << qsizetype(2) << u"24"_s << u"24"_s;
    QTest::newRow("draw, two") << u"57924"_s << qsizetype(2) << u"57"_s << u"24"_s;
    QTest::newRow("draw, one") << u"57924"_s << qsizetype(1) << u"5"_s << u"4"_s;
    QTest::newRow("three-character draw") << u"123"_s << qsizetype(2) << u"12"_s << u"23"_s;
    QTest::newRow("issue tail") << u"20240123"_s << qsizetype(3) << u"202"_s << u"123"_s;
    QTest::newRow("n is zero") << u"57924"_s << qsizetype(0) << QString() << QString();
    QTest::newRow("n is negative") << u"57924"_s << qsizetype(-1) << QString() << QString();
    // The count is in characters, not bytes: two of 后二单式 are 后二.
    QTest::newRow("chinese") << u"后二单式"_s << qsizetype(2) << u"后二"_s << u"单式"_s;
}

void TestPlans::firstAndLastChars()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, n);
    QFETCH(QString, first);
    QFETCH(QString, last);

    QCOMPARE(firstChars(text, n), first);
    QCOMPARE(lastChars(text, n), last);
}

void TestPlans::numericValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("integer");

    // Text that is not a number counts as 0 rather than as an error. The later rows with empty or
    // lettered draws build on that.
    QTest::newRow("empty") << QString() << 0.0 << qint64(0);
    QTest::newRow("digit") << u"7"_s << 7.0 << qint64(7);
    QTest::newRow("leading zeros") << u"023"_s << 23.0 << qint64(23);
    QTest::newRow("minus") << u"-7"_s << -7.0 << qint64(-7);
    QTest::newRow("plus") << u"+3"_s << 3.0 << qint64(3);
    // The integer form cuts the fraction off toward zero and does not round: 1.9 gives 1 and -1.9
    // gives -1.
    QTest::newRow("fraction truncates") << u"1.9"_s << 1.9 << qint64(1);
    QTest::newRow("negative fraction truncates toward zero") << u"-1.9"_s << -1.9 << qint64(-1);
    QTest::newRow("letter") << u"a"_s << 0.0 << qint64(0);
    QTest::newRow("minus sign alone") << u"-"_s << 0.0 << qint64(0);
    // A number must fill the whole text. A readable beginning is not enough, so 12a gives 0 and
    // not 12.
    QTest::newRow("digits then letter") << u"12a"_s << 0.0 << qint64(0);
    QTest::newRow("leading space") << u" 1"_s << 0.0 << qint64(0);
    QTest::newRow("point without fraction") << u"1."_s << 0.0 << qint64(0);
    QTest::newRow("exponent") << u"1e3"_s << 0.0 << qint64(0);
    // QChar::isDigit() accepts digits of other scripts too. This row and the next hold the helper
    // to the plain digits 0 to 9.
    QTest::newRow("full-width digit") << u"５"_s << 0.0 << qint64(0);
    QTest::newRow("arabic-indic digit") << u"\u0663"_s << 0.0 << qint64(0);
    // 1e20 lies beyond the qint64 range, and converting such a double directly is undefined in
    // C++. The limit has to be applied before the conversion, which gives 9223372036854775807
    // here.
    QTest::newRow("beyond 64 bits saturates")
        << u"99999999999999999999"_s << 1e20 << std::numeric_limits<qint64>::max();
    // 400 nines exceed the largest double, about 1.8e308. Such a text counts as 0 in both forms,
    // unlike the row above, where the double still holds the value and only the integer is capped.
    QTest::newRow("beyond double range") << QString(400, u'9') << 0.0 << qint64(0);
}

void TestPlans::numericValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(qint64, integer);

    // The namespace is spelled out because the test slot has the same name as the function it
    // tests; without it the name would find the slot. The same holds for the other slots named
    // after their function.
    QCOMPARE(plans::numericValue(text), value);
    QCOMPARE(integerValue(text), integer);
}

void TestPlans::decimalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << u"0"_s;
    // Negative zero equals zero but can print as "-0", so the sign must not reach the text.
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
    QTest::newRow("whole") << 24.0 << u"24"_s;
    QTest::newRow("negative") << -7.0 << u"-7"_s;
    QTest::newRow("fraction") << 1.5 << u"1.5"_s;
    QTest::newRow("shortest fraction") << 0.1 << u"0.1"_s;
    // A general number format would turn to an exponent at this size; the text must show all 21
    // digits.
    QTest::newRow("large, no exponent") << 1e20 << u"100000000000000000000"_s;
}

void TestPlans::decimalText()
{
    QFETCH(double, value);
    QFETCH(QString, text);

    QCOMPARE(plans::decimalText(value), text);
    if (value == static_cast<double>(static_cast<int>(value)))
        QCOMPARE(plans::decimalText(static_cast<int>(value)), text);
}

void TestPlans::digitDifference_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("difference");

    // All hundred pairs of digits run, so the result is checked in both directions: previous 3
    // with latest 5 gives 2, and so does previous 5 with latest 3.
    for (int previous = 0; previous <= 9; ++previous) {
        for (int latest = 0; latest <= 9; ++latest) {
            QTest::addRow("previous %d, latest %d", previous, latest)
                << QString::number(previous) << QString::number(latest) << QString::number(qAbs(previous - latest));
        }
    }
    // A side that is empty or not a number counts as 0, so the difference is then the other side's
    // digit.
    QTest::newRow("both empty") << QString() << QString() << u"0"_s;
    QTest::newRow("previous empty") << QString() << u"5"_s << u"5"_s;
    QTest::newRow("latest empty") << u"3"_s << QString() << u"3"_s;
    QTest::newRow("previous a letter") << u"a"_s << u"4"_s << u"4"_s;
    QTest::newRow("latest a minus sign") << u"6"_s << u"-"_s << u"6"_s;
    QTest::newRow("both letters") << u"x"_s << u"y"_s << u"0"_s;
    QTest::newRow("two digits, positive") << u"12"_s << u"3"_s << u"9"_s;
    // The result stays one character even when the difference does not: 10 and 25 are 15 apart,
    // and only the 5 is kept. The set is chosen by a single digit, so a longer result would choose
    // none.
    QTest::newRow("two digits, negative") << u"10"_s << u"25"_s << u"5"_s;
}

void TestPlans::digitDifference()
{
    QFETCH(QString, previous);
    QFETCH(QString, latest);
    QFETCH(QString, difference);

    QCOMPARE(plans::digitDifference(previous, latest), difference);
}

void TestPlans::nextIssueNumber_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("next");

    // The tail is read as a number, so its zeros are lost and nothing pads the result again: 023
    // becomes 23, then 24.
    QTest::newRow("leading zero dropped") << u"023"_s << u"24"_s;
    QTest::newRow("two leading zeros") << u"009"_s << u"10"_s;
    QTest::newRow("carry to three digits") << u"099"_s << u"100"_s;
    QTest::newRow("no wrap after 120") << u"120"_s << u"121"_s;
    // Only the last three characters of the sum are kept. 999 plus 1 is 1000, which leaves 000,
    // the one way zeros come to lead in these rows.
    QTest::newRow("999 gives 000") << u"999"_s << u"000"_s;
    QTest::newRow("998") << u"998"_s << u"999"_s;
    QTest::newRow("zero tail") << u"000"_s << u"1"_s;
    QTest::newRow("empty") << QString() << u"1"_s;
    QTest::newRow("letters") << u"abc"_s << u"1"_s;
    QTest::newRow("digits and a letter") << u"12a"_s << u"1"_s;
    QTest::newRow("one digit") << u"9"_s << u"10"_s;
    QTest::newRow("longer tail keeps last three") << u"12345"_s << u"346"_s;
    QTest::newRow("minus one") << u"-1"_s << u"0"_s;
    // The cut counts characters, sign included: -99 is three characters long and stays whole.
    QTest::newRow("negative") << u"-100"_s << u"-99"_s;
    QTest::newRow("fraction truncated first") << u"1.9"_s << u"2"_s;
    // The value is capped at 9223372036854775807 and adding 1 there would overflow. The maximum is
    // kept as it is, so its last three digits, 807, are expected and not 808.
    QTest::newRow("saturated, no overflow") << u"99999999999999999999"_s << u"807"_s;
}

void TestPlans::nextIssueNumber()
{
    QFETCH(QString, tail);
    QFETCH(QString, next);

    QCOMPARE(plans::nextIssueNumber(tail), next);
}

void TestPlans::gbkEncoderIsAvailable()
{
    // GBK is not one of the encodings built into QStringConverter, so whether this encoder is
    // valid depends on how Qt was built and on the platform.
    QStringEncoder encoder("GBK");
    QVERIFY(encoder.isValid());
    // encode() returns an object that converts only when it is turned into a byte array, hence the
    // explicit QByteArray. Four Chinese characters take two bytes each.
    QCOMPARE(QByteArray(encoder.encode(u"更新成功"_s)).size(), 8);
    QCOMPARE(toGbk(u"  更新成功"_s), "  \xB8\xFC\xD0\xC2\xB3\xC9\xB9\xA6"_ba);
}

void TestPlans::planTextLengthInGbk_data()
{
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("pairWord");
    QTest::addColumn<int>("planNumber");
    QTest::addColumn<int>("bytes");

    // Indexed by the digit difference. A set of n two-digit numbers takes 3n - 1 bytes with its
    // spaces, and the rest of the text takes 60. Set A has 54 numbers, 161 bytes, so 221 in all; B
    // and C have 52, 155 bytes, so 215. Difference 0 uses set A and adds one line break, which
    // gives 223.
    const int lengths[] = {223, 221, 215, 215, 221, 215, 215, 221, 215, 215};
    for (int digit = 0; digit <= 9; ++digit) {
        for (int planNumber = 1; planNumber <= 2; ++planNumber) {
            QTest::addRow("last two, plan %d, difference %d", planNumber, digit)
                << QString::number(digit) << LastTwo << planNumber << lengths[digit];
            // The same lengths serve both pairs and both plan numbers, since 后二 and 前二 are equally
            // long and the plan number is one digit.
            QTest::addRow("first two, plan %d, difference %d", planNumber, digit)
                << QString::number(digit) << FirstTwo << planNumber << lengths[digit];
        }
    }
}

// Without the issue number: set A gives 221 bytes, B and C 215, and the blank line of "0" two more.
void TestPlans::planTextLengthInGbk()
{
    QFETCH(QString, difference);
    QFETCH(QString, pairWord);
    QFETCH(int, planNumber);
    QFETCH(int, bytes);

    const std::optional<PlanChoice> choice = choosePlan(difference);
    // The choice is an optional. This check ends the test before the dereference below could read
    // an empty one.
    QVERIFY(choice);
    const QString text = planText(QString(), pairWord, planNumber, *choice);
    QStringEncoder encoder("GBK");
    const QByteArray encoded = encoder.encode(text);
    // The error flag tells something only after the conversion on the line before. A character
    // that cannot be encoded may be replaced in the output, and the byte count alone might not
    // reveal it.
    QVERIFY(!encoder.hasError());
    QCOMPARE(encoded.size(), bytes);
    // 期 and the full-width colon open the text when the issue number is empty.
    QVERIFY(encoded.startsWith("\xC6\xDA\xA3\xBA"_ba));
    QVERIFY(!text.endsWith(u'\n'));
    QVERIFY(!text.endsWith(u'\r'));
}

void TestPlans::selection_data()
{
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("pairWord");
    QTest::addColumn<int>("planNumber");
    QTest::addColumn<QString>("numberSet");
    QTest::addColumn<bool>("blankLine");

    // Indexed by the digit difference: 1, 4 and 7 give set A, 2, 5 and 8 set B, 3, 6 and 9 set C.
    // Zero breaks the pattern of threes and gives set A; the blank line then tells it apart from
    // the others.
    const QString sets[] = {SetA, SetA, SetB, SetC, SetA, SetB, SetC, SetA, SetB, SetC};
    for (int digit = 0; digit <= 9; ++digit) {
        for (int planNumber = 1; planNumber <= 2; ++planNumber) {
            QTest::addRow("last two, plan %d, difference %d", planNumber, digit)
                << QString::number(digit) << LastTwo << planNumber << sets[digit] << (digit == 0);
            QTest::addRow("first two, plan %d, difference %d", planNumber, digit)
                << QString::number(digit) << FirstTwo << planNumber << sets[digit] << (digit == 0);
        }
    }
}

// Each plan, for each digit difference at its own position, through the whole computation.
void TestPlans::selection()
{
    QFETCH(QString, difference);
    QFETCH(QString, pairWord);
    QFETCH(int, planNumber);
    QFETCH(QString, numberSet);
    QFETCH(bool, blankLine);

    // 后二 plan 1 follows the fourth character, plan 2 the fifth; 前二 plan 1 the first, plan 2 the
    // second. The previous draw is all zeros, so the latest draw's digit is the difference.
    const bool lastTwo = pairWord == LastTwo;
    // The position counts from 1, as drawWith expects: 后二 plan 2 gives 3 + 2 = 5, 前二 plan 2 gives
    // 2.
    const int position = lastTwo ? 3 + planNumber : planNumber;
    // The plans stand in the order 后二 1, 后二 2, 前二 1, 前二 2, so 前二 plan 2 has index 2 + 1 = 3.
    const std::size_t index = (lastTwo ? 0 : 2) + (planNumber - 1);
    // The arguments are latest, previous, tail. For 后二 plan 1 and difference 6 the latest draw is
    // 00060, which leaves the other three plans at difference 0; a plan that followed the wrong
    // position would therefore show.
    const Derivation derived = derive(drawWith(position, difference.toInt()), u"00000"_s, u"023"_s);
    const Plan &plan = derived.plans.at(index);

    QCOMPARE(plan.pair, lastTwo ? Pair::LastTwo : Pair::FirstTwo);
    QCOMPARE(plan.number, planNumber);
    QCOMPARE(plan.selector, difference);
    QVERIFY(plan.choice);
    QVERIFY(plan.text);
    QStringList expected = {u"24期："_s + pairWord + u"单式"_s};
    if (blankLine)
        expected << QString();
    // After the heading comes a blank line that is there for each difference. The one added above
    // for 0 stands before the heading.
    expected << pairWord + u"单式(方案"_s + QString::number(planNumber) + u")"_s << QString() << numberSet << Staking;
    QCOMPARE(plan.text->split(u"\r\n"_s), expected);
    QCOMPARE(plan.numbers(), valuesOf(numberSet));
    // The derivation must give the same text as building it directly from the difference. The 24
    // is the issue after tail 023.
    QCOMPARE(*plan.text, planText(u"24"_s, pairWord, planNumber, *choosePlan(difference)));
}

void TestPlans::exactPlanTexts_data()
{
    QTest::addColumn<Pair>("pair");
    QTest::addColumn<int>("planNumber");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("text");

    // These texts are written out whole, line breaks included, so they check the layout without
    // leaning on the split and join used by other tests.
    QTest::newRow("last two plan 1, difference 0")
        << Pair::LastTwo << 1 << u"0"_s
        << u"24期：后二单式\r\n\r\n后二单式(方案1)\r\n\r\n"_s + SetA + u"\r\n请按倍数投资:2倍 6倍 15倍"_s;
    QTest::newRow("first two plan 2, difference 8")
        << Pair::FirstTwo << 2 << u"8"_s
        << u"24期：前二单式\r\n前二单式(方案2)\r\n\r\n"_s + SetB + u"\r\n请按倍数投资:2倍 6倍 15倍"_s;
}

void TestPlans::exactPlanTexts()
{
    QFETCH(Pair, pair);
    QFETCH(int, planNumber);
    QFETCH(QString, difference);
    QFETCH(QString, text);

    // The difference goes straight into makePlan, so no draw is cut here and a failure points at
    // the choice or the text.
    const Plan plan = makePlan(DefaultGame, pair, planNumber, difference, u"24"_s);
    // Comparing with an optional lets a plan without a text fail the test instead of being
    // dereferenced.
    QCOMPARE(plan.text, std::optional<QString>(text));
    QCOMPARE(plan.selector, difference);
}

void TestPlans::selectorThatIsNoDigitGivesNoPlan_data()
{
    QTest::addColumn<QString>("selector");

    // A selector must be exactly one of the characters 0 to 9. Unlike the number helpers, which
    // read odd text as 0, the choice refuses it. In a derivation, letters in a draw have already
    // become a numeric difference by this step.
    QTest::newRow("empty") << QString();
    QTest::newRow("minus sign") << u"-"_s;
    QTest::newRow("two digits") << u"12"_s;
    QTest::newRow("negative digit") << u"-7"_s;
    QTest::newRow("digit and space") << u"1 "_s;
    QTest::newRow("letter") << u"a"_s;
    QTest::newRow("full-width digit") << u"０"_s;
}

void TestPlans::selectorThatIsNoDigitGivesNoPlan()
{
    QFETCH(QString, selector);

    QVERIFY(!choosePlan(selector));
    for (const Pair pair : {Pair::LastTwo, Pair::FirstTwo}) {
        const Plan plan = makePlan(DefaultGame, pair, 1, selector, u"24"_s);
        // A plan without a choice still says which pair and selector it stands for. Its choice and
        // text are empty optionals and its number list is empty, so code that shows a plan has to
        // test them first.
        QCOMPARE(plan.pair, pair);
        QCOMPARE(plan.selector, selector);
        QVERIFY(!plan.choice);
        QVERIFY(!plan.text);
        QVERIFY(plan.numbers().isEmpty());
    }
}

void TestPlans::numberSetValues()
{
    QCOMPARE(plans::numberSetValues(NumberSet::A), valuesOf(SetA));
    QCOMPARE(plans::numberSetValues(NumberSet::B), valuesOf(SetB));
    QCOMPARE(plans::numberSetValues(NumberSet::C), valuesOf(SetC));
    // The counts guard the copies at the top as well: a number dropped from both copies alike
    // would pass the comparisons above.
    QCOMPARE(plans::numberSetValues(NumberSet::A).size(), 54);
    QCOMPARE(plans::numberSetValues(NumberSet::B).size(), 52);
    QCOMPARE(plans::numberSetValues(NumberSet::C).size(), 52);
    QCOMPARE(plans::numberSetValues(NumberSet::A).first(), 0);
    QCOMPARE(plans::numberSetValues(NumberSet::C).last(), 89);
}

void TestPlans::issueTail_data()
{
    QTest::addColumn<QString>("issue");
    QTest::addColumn<QString>("tail");

    // The tail is the last three characters as text, with the leading zero kept; it is dropped
    // only when the next issue is computed.
    QTest::newRow("issue number") << u"261213023"_s << u"023"_s;
    QTest::newRow("short") << u"45"_s << u"45"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestPlans::issueTail()
{
    QFETCH(QString, issue);
    QFETCH(QString, tail);

    QCOMPARE(plans::issueTail(issue), tail);
}

void TestPlans::workedExample()
{
    const Derivation d = derive(u"57924"_s, u"30861"_s, u"023"_s);

    // In the order they are written.
    const QStringList values = {d.previousLastTwo,
                                d.latestLastTwo,
                                d.previousFirstTwo,
                                d.latestFirstTwo,
                                d.previousFirst,
                                d.latestFirst,
                                d.firstDifference,
                                d.previousFourth,
                                d.latestFourth,
                                d.fourthDifference,
                                d.nextIssue,
                                d.previousSecond,
                                d.latestSecond,
                                d.secondDifference,
                                d.previousFifth,
                                d.latestFifth,
                                d.fifthDifference};
    // Traced from the draws: previous 30861 gives 30 and 61, latest 57924 gives 57 and 24. The
    // differences are 3 and 5 = 2, 6 and 2 = 4, 0 and 7 = 7, 1 and 4 = 3, and tail 023 gives 24.
    const QStringList expected = {u"61"_s,
                                  u"24"_s,
                                  u"30"_s,
                                  u"57"_s,
                                  u"3"_s,
                                  u"5"_s,
                                  u"2"_s,
                                  u"6"_s,
                                  u"2"_s,
                                  u"4"_s,
                                  u"24"_s,
                                  u"0"_s,
                                  u"7"_s,
                                  u"7"_s,
                                  u"1"_s,
                                  u"4"_s,
                                  u"3"_s};
    QCOMPARE(values, expected);

    // The four plans follow the fourth, fifth, first and second difference in that order: 4, 3, 2
    // and 7 choose sets A, C, B and A.
    QCOMPARE(d.plans[0].text,
             std::optional<QString>(u"24期：后二单式\r\n后二单式(方案1)\r\n\r\n"_s + SetA + u"\r\n"_s + Staking));
    QCOMPARE(d.plans[1].text,
             std::optional<QString>(u"24期：后二单式\r\n后二单式(方案2)\r\n\r\n"_s + SetC + u"\r\n"_s + Staking));
    QCOMPARE(d.plans[2].text,
             std::optional<QString>(u"24期：前二单式\r\n前二单式(方案1)\r\n\r\n"_s + SetB + u"\r\n"_s + Staking));
    QCOMPARE(d.plans[3].text,
             std::optional<QString>(u"24期：前二单式\r\n前二单式(方案2)\r\n\r\n"_s + SetA + u"\r\n"_s + Staking));
    QCOMPARE(d.plans[0].numbers(), valuesOf(SetA));
    QCOMPARE(d.plans[1].numbers(), valuesOf(SetC));
    QCOMPARE(d.plans[2].numbers(), valuesOf(SetB));
    QCOMPARE(d.plans[3].numbers(), valuesOf(SetA));
    // The note follows 后二 plan 1.
    QCOMPARE(d.plans[Derivation::AnnouncedPlan].pair, Pair::LastTwo);
    QCOMPARE(d.plans[Derivation::AnnouncedPlan].number, 1);
}

// Each part is cut from the part before it, as the characters are taken one by one; for texts of
// other lengths this differs from cutting the draw itself.
void TestPlans::valuesAreCutFromOneAnother()
{
    // One character: the last two are that character, the fourth and fifth both it.
    const Derivation one = derive(u"7"_s, u"2"_s, u"5"_s);
    QCOMPARE(one.latestLastTwo, u"7"_s);
    QCOMPARE(one.latestFourth, u"7"_s);
    QCOMPARE(one.latestFifth, u"7"_s);
    QCOMPARE(one.latestFirst, u"7"_s);
    QCOMPARE(one.latestSecond, u"7"_s);
    // Both draws shrink to one digit, so each position compares 2 with 7 and gives 5.
    QCOMPARE(one.fourthDifference, u"5"_s);
    QCOMPARE(one.fifthDifference, u"5"_s);
    QCOMPARE(one.nextIssue, u"6"_s);

    // Seven characters: the fourth is character 6, not 4.
    const Derivation seven = derive(u"1234567"_s, u"0000000"_s, u"023"_s);
    QCOMPARE(seven.latestLastTwo, u"67"_s);
    QCOMPARE(seven.latestFourth, u"6"_s);
    QCOMPARE(seven.fourthDifference, u"6"_s);
    // The second digit is the last of the first two, 12, so the extra length does not move it.
    QCOMPARE(seven.latestSecond, u"2"_s);
}

void TestPlans::eachBoxFollowsItsOwnSelector_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("tail");
    // First, second, fourth and fifth digit differences.
    QTest::addColumn<QStringList>("selectors");
    // 后二 plan 1, 后二 plan 2, 前二 plan 1, 前二 plan 2
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("nextIssue");

    QTest::newRow("fourth 6, fifth 1") << u"00000"_s << u"00061"_s << u"023"_s
                                       << QStringList{u"0"_s, u"0"_s, u"6"_s, u"1"_s}
                                       << QStringList{SetC, SetA, SetA, SetA} << u"24"_s;
    QTest::newRow("second 7, fifth 2") << u"00000"_s << u"07002"_s << u"120"_s
                                       << QStringList{u"0"_s, u"7"_s, u"0"_s, u"2"_s}
                                       << QStringList{SetA, SetB, SetA, SetA} << u"121"_s;
    // Four characters split into two pairs with no digit between them: 29 and 92 against 92 and
    // 29, so each of the four positions differs by 7.
    QTest::newRow("mirrored pairs") << u"2992"_s << u"9229"_s << u"999"_s << QStringList{u"7"_s, u"7"_s, u"7"_s, u"7"_s}
                                    << QStringList{SetA, SetA, SetA, SetA} << u"000"_s;
    QTest::newRow("all three sets") << u"12345"_s << u"17014"_s << u"099"_s
                                    << QStringList{u"0"_s, u"5"_s, u"3"_s, u"1"_s}
                                    << QStringList{SetC, SetA, SetA, SetB} << u"100"_s;
    // With three characters the pairs overlap, and the middle digit serves as both second and
    // fourth. 123 against 000 gives 1, 2, 2, 3.
    QTest::newRow("three-character draws")
        << u"123"_s << u"000"_s << u"009"_s << QStringList{u"1"_s, u"2"_s, u"2"_s, u"3"_s}
        << QStringList{SetB, SetC, SetA, SetB} << u"10"_s;
    // Nothing to cut still gives four plans: each difference is 0, and the empty tail counts as 0,
    // so the issue is 1.
    QTest::newRow("empty inputs") << QString() << QString() << QString() << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s}
                                  << QStringList{SetA, SetA, SetA, SetA} << u"1"_s;
    QTest::newRow("letters count as 0") << u"abcde"_s << u"12345"_s << u"xyz"_s
                                        << QStringList{u"1"_s, u"2"_s, u"4"_s, u"5"_s}
                                        << QStringList{SetA, SetB, SetA, SetB} << u"1"_s;
}

void TestPlans::eachBoxFollowsItsOwnSelector()
{
    QFETCH(QString, previous);
    QFETCH(QString, latest);
    QFETCH(QString, tail);
    QFETCH(QStringList, selectors);
    QFETCH(QStringList, sets);
    QFETCH(QString, nextIssue);

    const Derivation d = derive(latest, previous, tail);

    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{d.firstDifference, d.secondDifference, d.fourthDifference, d.fifthDifference}), selectors);
    QCOMPARE(d.nextIssue, nextIssue);

    const QStringList heads = {u"期：后二单式"_s, u"期：后二单式"_s, u"期：前二单式"_s, u"期：前二单式"_s};
    // The column lists the differences by position in the draw, while the plans go 后二 first. Plans
    // 0 to 3 therefore read entries 2, 3, 0 and 1.
    const QStringList selectorOfPlan = {selectors.at(2), selectors.at(3), selectors.at(0), selectors.at(1)};
    for (std::size_t i = 0; i < d.plans.size(); ++i) {
        const Plan &plan = d.plans[i];
        const int n = static_cast<int>(i);
        QCOMPARE(plan.selector, selectorOfPlan.at(n));
        QVERIFY(plan.text);
        QVERIFY2(plan.text->startsWith(nextIssue + heads.at(n) + u"\r\n"_s), qPrintable(*plan.text));
        // The set is checked twice, once as printed in the text and once as the plan's own values,
        // so the two cannot drift apart.
        QCOMPARE(numberSetOf(*plan.text), sets.at(n));
        QCOMPARE(plan.numbers(), valuesOf(sets.at(n)));
        // The second line is empty only in a plan for difference 0; otherwise the heading stands
        // there.
        const bool blankLine = plan.text->split(u"\r\n"_s).at(1).isEmpty();
        QCOMPARE(blankLine, selectorOfPlan.at(n) == u"0"_s);
    }
}

void TestPlans::secondRunGivesTheSameValues()
{
    const Derivation first = derive(u"57924"_s, u"30861"_s, u"023"_s);
    const Derivation second = derive(u"57924"_s, u"30861"_s, u"023"_s);
    // Equal inputs must give equal results, so nothing may be carried over from one run to the
    // next. The two checks below show that the comparison notices a change: 30862 makes the fifth
    // difference 2 instead of 3, and tail 024 makes the next issue 25.
    QVERIFY(first == second);
    QVERIFY(!(first == derive(u"57924"_s, u"30862"_s, u"023"_s)));
    QVERIFY(!(first == derive(u"57924"_s, u"30861"_s, u"024"_s)));
}

// The description every window reads against what the computation does for each plan box.
void TestPlans::planKindsAreThePlansTheComputationMakes_data()
{
    QTest::addColumn<int>("plan");
    QTest::addColumn<Pair>("pair");
    QTest::addColumn<int>("number");
    // The draw character (0 to 4) whose digit difference chooses the number set.
    QTest::addColumn<int>("selectorCharacter");
    QTest::addColumn<QString>("heading");

    // The row names are data too: the test compares planName() with the current row's name, so
    // renaming a row makes it fail.
    QTest::newRow("后二方案1") << 0 << Pair::LastTwo << 1 << 3 << u"后二单式(方案1)"_s;
    QTest::newRow("后二方案2") << 1 << Pair::LastTwo << 2 << 4 << u"后二单式(方案2)"_s;
    QTest::newRow("前二方案1") << 2 << Pair::FirstTwo << 1 << 0 << u"前二单式(方案1)"_s;
    QTest::newRow("前二方案2") << 3 << Pair::FirstTwo << 2 << 1 << u"前二单式(方案2)"_s;
}

void TestPlans::planKindsAreThePlansTheComputationMakes()
{
    QFETCH(int, plan);
    QFETCH(Pair, pair);
    QFETCH(int, number);
    QFETCH(int, selectorCharacter);
    QFETCH(QString, heading);

    const PlanKind &kind = PlanKinds[std::size_t(plan)];
    QCOMPARE(kind.pair, pair);
    QCOMPARE(kind.number, number);
    QCOMPARE(DefaultGame.selectorCharacter(kind), selectorCharacter);
    QCOMPARE(planName(kind), QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(planHeading(kind), heading);

    // Every character's difference differs (previous 1 to 5 against latest 0), and so does every
    // digit of the latest draw: each value shows which character it came from.
    const QString previous = u"12345"_s;
    const QString latest = u"00000"_s;
    const Derivation d = derive(latest, previous, u"023"_s);
    const Plan &made = d.plans[std::size_t(plan)];
    QCOMPARE(made.pair, pair);
    QCOMPARE(made.number, number);
    // The differences are 1 to 5 from left to right, so the selector is the character's index plus
    // 1. Index 3 gives 4.
    QCOMPARE(made.selector, QString::number(selectorCharacter + 1));
    QVERIFY(made.text);
    // The heading is the second line here only because no difference is 0; a 0 would put the blank
    // line in its place.
    QCOMPARE(made.text->split(u"\r\n"_s).at(1), heading);

    // The pair's characters are the ones the computation cuts the pair from.
    const std::array<int, 2> characters = DefaultGame.characters(pair);
    QVERIFY(characters[0] == selectorCharacter || characters[1] == selectorCharacter);
    // Five different digits show which characters were cut and in what order: characters 3 and 4
    // give 79, characters 0 and 1 give 13. Using one draw for both arguments is enough, as only
    // the cuts are read.
    const QString drawn = u"13579"_s;
    const Derivation cut = derive(drawn, drawn, u"023"_s);
    const QString cutPair = pair == Pair::LastTwo ? cut.latestLastTwo : cut.latestFirstTwo;
    QCOMPARE(cutPair, QString(drawn.at(characters[0])) + drawn.at(characters[1]));
    // The expected word is taken from the digits actually cut, not from the row's pair, which ties
    // the word to the characters it names.
    QCOMPARE(pairWord(pair).toString(), cutPair == u"79"_s ? u"后二"_s : u"前二"_s);
}

// Tests address the games by index, 0 and 1, so changing the order of the table breaks them.
// gamesByKey checks that this entry is the one found under fc3d.
const Game &Fc3d = Games[1];

// The number that heads the plans: 时时彩 by the issue tail alone, whatever the date; 福彩3D the
// issue plus one, and after a year that has ended the first issue of the year after it.
void TestPlans::gameNextIssue_data()
{
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("next");

    // Only the last three digits count for this game: 120 gives 121 even though the date is years
    // later.
    QTest::newRow("ssc tail") << 0 << u"190330120"_s << QDate(2027, 1, 3) << u"121"_s;
    QTest::newRow("ssc 2009") << 0 << u"90102023"_s << QDate(2009, 1, 2) << u"24"_s;
    QTest::newRow("3d same year") << 1 << u"2026026"_s << QDate(2026, 1, 26) << u"2026027"_s;
    QTest::newRow("3d later that year") << 1 << u"2026026"_s << QDate(2026, 12, 31) << u"2026027"_s;
    // The first four digits are the year. Once today's year is past it, the count starts again at
    // 001 instead of going on to 359.
    QTest::newRow("3d year's last draw") << 1 << u"2025358"_s << QDate(2026, 1, 1) << u"2026001"_s;
    // The new year is the one after the draw's, not today's: 2024300 read in 2026 gives 2025001.
    QTest::newRow("3d stale history") << 1 << u"2024300"_s << QDate(2026, 6, 1) << u"2025001"_s;
    // The number stays padded to three digits here, while the other game would give 10 without
    // zeros after 009.
    QTest::newRow("3d 009 to 010") << 1 << u"2026009"_s << QDate(2026, 1, 9) << u"2026010"_s;
    QTest::newRow("3d 099 to 100") << 1 << u"2026099"_s << QDate(2026, 4, 9) << u"2026100"_s;
    QTest::newRow("3d no draw") << 1 << QString() << QDate(2026, 1, 1) << u"1"_s;
}

void TestPlans::gameNextIssue()
{
    QFETCH(int, game);
    QFETCH(QString, latest);
    QFETCH(QDate, today);
    QFETCH(QString, next);
    QCOMPARE(nextIssue(Games[std::size_t(game)], latest, today), next);
}

// Two 3D draws give four plans by the same rules as two 时时彩 draws: 后二 reads 十位 个位 (the
// second and third digits), 前二 百位 十位, each plan's set chosen by its digits' difference, and
// the texts name the 2D bets a 3D player buys. Worked by hand from the selection table.
void TestPlans::threeDigitPlans_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("latestIssue");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("next");
    // The differences of 十位, 个位, 百位 and 十位 again, the selectors of 后二 1 and 2, 前二 1 and 2.
    QTest::addColumn<QString>("selectors");
    // One letter for each plan, in plan order, naming its number set.
    QTest::addColumn<QString>("sets");

    // 十位 2-9 = 7 (A), 个位 3-9 = 6 (C), 百位 1-0 = 1 (A), 十位 7 (A).
    QTest::newRow("123 then 099") << u"123"_s << u"099"_s << u"2026026"_s << QDate(2026, 1, 26) << u"2026027"_s
                                  << u"7617"_s << u"ACAA"_s;
    // 十位 5-5 = 0 (A, with the blank line), 个位 0-8 = 8 (B), 百位 9-4 = 5 (B), 十位 0.
    QTest::newRow("950 then 458, the year's last")
        << u"950"_s << u"458"_s << u"2025358"_s << QDate(2026, 1, 2) << u"2026001"_s << u"0850"_s << u"ABBA"_s;
    // Equal draws: every difference 0.
    QTest::newRow("same draw twice") << u"333"_s << u"333"_s << u"2026100"_s << QDate(2026, 4, 10) << u"2026101"_s
                                     << u"0000"_s << u"AAAA"_s;
    // 十位 9-0 = 9 (C), 个位 1-2 = 1 (A), 百位 0-9 = 9 (C), 十位 9 (C).
    QTest::newRow("091 then 902") << u"091"_s << u"902"_s << u"2026200"_s << QDate(2026, 7, 20) << u"2026201"_s
                                  << u"9199"_s << u"CACC"_s;
}

void TestPlans::threeDigitPlans()
{
    QFETCH(QString, previous);
    QFETCH(QString, latest);
    QFETCH(QString, latestIssue);
    QFETCH(QDate, today);
    QFETCH(QString, next);
    QFETCH(QString, selectors);
    QFETCH(QString, sets);

    // This overload takes the game, the full latest issue instead of its tail, and the date, which
    // decides whether the year has turned.
    const Derivation d = derive(Fc3d, Inputs{latest, previous, latestIssue}, today);
    QCOMPARE(d.nextIssue, next);
    // Only the first line of the text names the bet by its positions; the headings below keep 后二
    // and 前二 as in the five-digit game.
    const QStringList bets = {u"十个位2D"_s, u"十个位2D"_s, u"百十位2D"_s, u"百十位2D"_s};
    const QStringList headings = {
        u"后二单式(方案1)"_s, u"后二单式(方案2)"_s, u"前二单式(方案1)"_s, u"前二单式(方案2)"_s};
    for (std::size_t plan = 0; plan < 4; ++plan) {
        const Plan &made = d.plans[plan];
        QCOMPARE(made.selector, QString(selectors.at(qsizetype(plan))));
        // The program's own set texts are used here, so this test checks the choice and the
        // layout; the contents of the sets are checked against the copies above in other tests. A
        // letter other than A or B is taken as C.
        const QStringView set = sets.at(qsizetype(plan)) == u'A'   ? text::NumberSetA
                                : sets.at(qsizetype(plan)) == u'B' ? text::NumberSetB
                                                                   : text::NumberSetC;
        QStringList lines{next + u"期：" + bets.at(qsizetype(plan))};
        if (made.selector == u"0"_s)
            lines << QString();
        lines << headings.at(qsizetype(plan)) << QString() << set.toString() << u"请按倍数投资:2倍 6倍 15倍"_s;
        QVERIFY(made.text);
        QCOMPARE(*made.text, lines.join(u"\r\n"_s));
    }
}

void TestPlans::gamesByKey()
{
    // Addresses are compared, so findGame must hand out the table's own entry and not a copy.
    QCOMPARE(findGame(u"cqssc"), &DefaultGame);
    QCOMPARE(findGame(u"fc3d"), &Fc3d);
    // Keys match by exact case, and an unknown or empty key gives a null pointer that callers have
    // to check.
    QCOMPARE(findGame(u"FC3D"), nullptr);
    QCOMPARE(findGame(u""), nullptr);
    for (const Game &game : Games) {
        QCOMPARE(gameIndex(game) < Games.size(), true);
        // A game names one position for each character of its draw. The loop below then checks
        // that the characters of both pairs are indexes from 0 to below the draw length, since
        // they are used to index the draw.
        QCOMPARE(qsizetype(game.positions().size()), qsizetype(game.drawLength));
        for (const Pair pair : Pairs) {
            for (const int at : game.characters(pair))
                QVERIFY(at >= 0 && at < game.drawLength);
        }
    }
    // In the three-digit game 十位 belongs to both pairs, which is why 后二 plan 1 and 前二 plan 2 share
    // a selector there.
    QCOMPARE(Fc3d.pairPositions(Pair::LastTwo), u"十位个位"_s);
    QCOMPARE(Fc3d.pairPositions(Pair::FirstTwo), u"百位十位"_s);
    QCOMPARE(DefaultGame.pairPositions(Pair::FirstTwo), u"万位千位"_s);
}

// Runs the tests under QCoreApplication, so no display is needed. The include after it is required
// because a class with Q_OBJECT is defined in this source file: its generated meta-object code has
// to be compiled where the class is visible.
QTEST_GUILESS_MAIN(TestPlans)
#include "tst_plans.moc"
