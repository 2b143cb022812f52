#include <functional>
#include <limits>

#include <QHash>
#include <QStringEncoder>
#include <QStringList>
#include <QTest>

#include "plans/plancalculator.h"
#include "plans/planconstants.h"
#include "plans/planhost.h"
#include "plans/plantext.h"
#include "plans/textrules.h"

using namespace Qt::StringLiterals;

namespace {

// Written out here once more, so that a slip in the program's own copies shows.
const QString SetA = u"00 01 02 03 04 05 06 07 10 11 12 13 14 15 16 30 31 32 33 34 37 38 39 40 41 42 43 46 47 48 "
                     u"49 60 61 64 65 66 67 68 69 70 73 74 75 76 77 78 79 92 93 94 95 96 97 98"_s;
const QString SetB = u"10 11 12 13 14 15 16 17 20 21 22 23 24 25 26 28 29 40 41 42 43 44 46 47 48 49 50 51 52 53 "
                     u"55 56 57 58 59 70 71 73 74 75 76 77 78 79 82 83 84 85 86 87 88 89"_s;
const QString SetC = u"00 01 02 03 04 05 06 07 20 21 22 23 24 25 26 28 29 30 31 32 33 34 35 37 38 39 50 51 52 53 "
                     u"55 56 57 58 59 60 61 62 64 65 66 67 68 69 82 83 84 85 86 87 88 89"_s;
const QString Staking = u"请按倍数投资:2倍 6倍 15倍"_s;
const QString Note = u"  更新成功"_s;

const QString LastTwo = u"后二"_s;
const QString FirstTwo = u"前二"_s;

// Every field the computation derives, in the order it writes them, with the plan boxes and the
// note where they belong.
const QStringList WriteOrder = {
    u"write 编辑框3"_s,  u"write 编辑框4"_s,  u"write 编辑框15"_s, u"write 编辑框16"_s, u"write 编辑框17"_s,
    u"write 编辑框18"_s, u"write 编辑框19"_s, u"write 编辑框5"_s,  u"write 编辑框6"_s,  u"write 编辑框7"_s,
    u"write 编辑框12"_s, u"write 编辑框21"_s, u"write 编辑框22"_s, u"write 编辑框20"_s, u"write 编辑框8"_s,
    u"note"_s,           u"write 编辑框9"_s,  u"write 编辑框10"_s, u"write 编辑框13"_s, u"write 编辑框14"_s,
    u"write 编辑框23"_s, u"write 编辑框24"_s,
};

const QStringList PlanBoxes = {u"编辑框8"_s, u"编辑框14"_s, u"编辑框23"_s, u"编辑框24"_s};

// The window's edit boxes as a map. Records every wait, read, write and note in one log, and keeps
// a copy of all fields as they stand while the note is shown.
class FakePlanHost final : public PlanHost
{
public:
    QString fieldText(const QString &name) const override
    {
        operations << u"read "_s + name;
        return fields.value(name);
    }

    void setFieldText(const QString &name, const QString &text) override
    {
        operations << u"write "_s + name;
        fields.insert(name, storedText ? storedText(name, text) : text);
    }

    void wait(int milliseconds) override
    {
        operations << u"wait"_s;
        waits << milliseconds;
    }

    void showNote(const QString &text) override
    {
        operations << u"note"_s;
        notes << text;
        fieldsAtNote = fields;
    }

    QStringList writesAndNotes() const
    {
        QStringList result;
        for (const QString &operation : operations) {
            if (operation.startsWith(u"write "_s) || operation == u"note"_s)
                result << operation;
        }
        return result;
    }

    QHash<QString, QString> fields;
    // What a box keeps of a written text; the text itself when unset.
    std::function<QString(const QString &name, const QString &text)> storedText;
    mutable QStringList operations;
    QList<int> waits;
    QStringList notes;
    QHash<QString, QString> fieldsAtNote;
};

QString numberSetOf(const QString &plan)
{
    const QStringList lines = plan.split(u"\r\n"_s);
    return lines.size() >= 2 ? lines.at(lines.size() - 2) : QString();
}

} // namespace

class TestPlans : public QObject
{
    Q_OBJECT

private slots:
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

    void gbkEncoderIsAvailable();
    void planTextLengthInGbk_data();
    void planTextLengthInGbk();
    void selection_data();
    void selection();
    void exactPlanTexts_data();
    void exactPlanTexts();
    void selectorThatIsNoDigitChangesNothing_data();
    void selectorThatIsNoDigitChangesNothing();

    void workedExample();
    void stepsReadTheFieldsBack();
    void eachBoxFollowsItsOwnSelector_data();
    void eachBoxFollowsItsOwnSelector();
    void secondRunGivesTheSameFields();
};

void TestPlans::firstAndLastChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("n");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("empty text") << QString() << qsizetype(2) << QString() << QString();
    QTest::newRow("shorter than n") << u"7"_s << qsizetype(2) << u"7"_s << u"7"_s;
    QTest::newRow("exactly n") << u"24"_s << qsizetype(2) << u"24"_s << u"24"_s;
    QTest::newRow("draw, two") << u"57924"_s << qsizetype(2) << u"57"_s << u"24"_s;
    QTest::newRow("draw, one") << u"57924"_s << qsizetype(1) << u"5"_s << u"4"_s;
    QTest::newRow("three-character draw") << u"123"_s << qsizetype(2) << u"12"_s << u"23"_s;
    QTest::newRow("issue tail") << u"20240123"_s << qsizetype(3) << u"202"_s << u"123"_s;
    QTest::newRow("n is zero") << u"57924"_s << qsizetype(0) << QString() << QString();
    QTest::newRow("n is negative") << u"57924"_s << qsizetype(-1) << QString() << QString();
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

    QTest::newRow("empty") << QString() << 0.0 << qint64(0);
    QTest::newRow("digit") << u"7"_s << 7.0 << qint64(7);
    QTest::newRow("leading zeros") << u"023"_s << 23.0 << qint64(23);
    QTest::newRow("minus") << u"-7"_s << -7.0 << qint64(-7);
    QTest::newRow("plus") << u"+3"_s << 3.0 << qint64(3);
    QTest::newRow("fraction truncates") << u"1.9"_s << 1.9 << qint64(1);
    QTest::newRow("negative fraction truncates toward zero") << u"-1.9"_s << -1.9 << qint64(-1);
    QTest::newRow("letter") << u"a"_s << 0.0 << qint64(0);
    QTest::newRow("minus sign alone") << u"-"_s << 0.0 << qint64(0);
    QTest::newRow("digits then letter") << u"12a"_s << 0.0 << qint64(0);
    QTest::newRow("leading space") << u" 1"_s << 0.0 << qint64(0);
    QTest::newRow("point without fraction") << u"1."_s << 0.0 << qint64(0);
    QTest::newRow("exponent") << u"1e3"_s << 0.0 << qint64(0);
    QTest::newRow("full-width digit") << u"５"_s << 0.0 << qint64(0);
    QTest::newRow("arabic-indic digit") << u"\u0663"_s << 0.0 << qint64(0);
    QTest::newRow("beyond 64 bits saturates")
        << u"99999999999999999999"_s << 1e20 << std::numeric_limits<qint64>::max();
    QTest::newRow("beyond double range") << QString(400, u'9') << 0.0 << qint64(0);
}

void TestPlans::numericValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(qint64, integer);

    QCOMPARE(::numericValue(text), value);
    QCOMPARE(integerValue(text), integer);
}

void TestPlans::decimalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << u"0"_s;
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
    QTest::newRow("whole") << 24.0 << u"24"_s;
    QTest::newRow("negative") << -7.0 << u"-7"_s;
    QTest::newRow("fraction") << 1.5 << u"1.5"_s;
    QTest::newRow("shortest fraction") << 0.1 << u"0.1"_s;
    QTest::newRow("large, no exponent") << 1e20 << u"100000000000000000000"_s;
}

void TestPlans::decimalText()
{
    QFETCH(double, value);
    QFETCH(QString, text);

    QCOMPARE(::decimalText(value), text);
    if (value == static_cast<double>(static_cast<int>(value)))
        QCOMPARE(::decimalText(static_cast<int>(value)), text);
}

void TestPlans::digitDifference_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("difference");

    for (int previous = 0; previous <= 9; ++previous) {
        for (int latest = 0; latest <= 9; ++latest) {
            QTest::addRow("previous %d, latest %d", previous, latest)
                << QString::number(previous) << QString::number(latest) << QString::number(qAbs(previous - latest));
        }
    }
    QTest::newRow("both empty") << QString() << QString() << u"0"_s;
    QTest::newRow("previous empty") << QString() << u"5"_s << u"5"_s;
    QTest::newRow("latest empty") << u"3"_s << QString() << u"3"_s;
    QTest::newRow("previous a letter") << u"a"_s << u"4"_s << u"4"_s;
    QTest::newRow("latest a minus sign") << u"6"_s << u"-"_s << u"6"_s;
    QTest::newRow("both letters") << u"x"_s << u"y"_s << u"0"_s;
    QTest::newRow("two digits, positive") << u"12"_s << u"3"_s << u"9"_s;
    QTest::newRow("two digits, negative") << u"10"_s << u"25"_s << u"5"_s;
}

void TestPlans::digitDifference()
{
    QFETCH(QString, previous);
    QFETCH(QString, latest);
    QFETCH(QString, difference);

    QCOMPARE(::digitDifference(previous, latest), difference);
}

void TestPlans::nextIssueNumber_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("next");

    QTest::newRow("leading zero dropped") << u"023"_s << u"24"_s;
    QTest::newRow("two leading zeros") << u"009"_s << u"10"_s;
    QTest::newRow("carry to three digits") << u"099"_s << u"100"_s;
    QTest::newRow("no wrap after 120") << u"120"_s << u"121"_s;
    QTest::newRow("999 gives 000") << u"999"_s << u"000"_s;
    QTest::newRow("998") << u"998"_s << u"999"_s;
    QTest::newRow("zero tail") << u"000"_s << u"1"_s;
    QTest::newRow("empty") << QString() << u"1"_s;
    QTest::newRow("letters") << u"abc"_s << u"1"_s;
    QTest::newRow("digits and a letter") << u"12a"_s << u"1"_s;
    QTest::newRow("one digit") << u"9"_s << u"10"_s;
    QTest::newRow("longer tail keeps last three") << u"12345"_s << u"346"_s;
    QTest::newRow("minus one") << u"-1"_s << u"0"_s;
    QTest::newRow("negative") << u"-100"_s << u"-99"_s;
    QTest::newRow("fraction truncated first") << u"1.9"_s << u"2"_s;
    QTest::newRow("saturated, no overflow") << u"99999999999999999999"_s << u"807"_s;
}

void TestPlans::nextIssueNumber()
{
    QFETCH(QString, tail);
    QFETCH(QString, next);

    QCOMPARE(::nextIssueNumber(tail), next);
}

void TestPlans::gbkEncoderIsAvailable()
{
    QStringEncoder encoder("GBK");
    QVERIFY(encoder.isValid());
    QCOMPARE(QByteArray(encoder.encode(u"更新成功"_s)).size(), 8);
    QCOMPARE(toGbk(Note), "  \xB8\xFC\xD0\xC2\xB3\xC9\xB9\xA6"_ba);
}

void TestPlans::planTextLengthInGbk_data()
{
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("pairWord");
    QTest::addColumn<int>("planNumber");
    QTest::addColumn<int>("bytes");

    const int lengths[] = {223, 221, 215, 215, 221, 215, 215, 221, 215, 215};
    for (int digit = 0; digit <= 9; ++digit) {
        for (int planNumber = 1; planNumber <= 2; ++planNumber) {
            QTest::addRow("last two, plan %d, difference %d", planNumber, digit)
                << QString::number(digit) << LastTwo << planNumber << lengths[digit];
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
    QVERIFY(choice);
    const QString text = planText(QString(), pairWord, planNumber, *choice);
    QStringEncoder encoder("GBK");
    const QByteArray encoded = encoder.encode(text);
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

void TestPlans::selection()
{
    QFETCH(QString, difference);
    QFETCH(QString, pairWord);
    QFETCH(int, planNumber);
    QFETCH(QString, numberSet);
    QFETCH(bool, blankLine);

    FakePlanHost host;
    host.fields = {{u"编辑框12"_s, u"24"_s}, {u"编辑框7"_s, difference}};
    const bool withNote = pairWord == LastTwo && planNumber == 1;
    writePlan(host, u"编辑框7"_s, u"编辑框8"_s, pairWord, planNumber, withNote);

    QStringList expected = {u"24期："_s + pairWord + u"单式"_s};
    if (blankLine)
        expected << QString();
    expected << pairWord + u"单式(方案"_s + QString::number(planNumber) + u")"_s << QString() << numberSet << Staking;
    QCOMPARE(host.fields.value(u"编辑框8"_s).split(u"\r\n"_s), expected);
    QCOMPARE(host.notes, withNote ? QStringList{Note} : QStringList{});
    if (withNote)
        QCOMPARE(host.fieldsAtNote.value(u"编辑框8"_s), host.fields.value(u"编辑框8"_s));
}

void TestPlans::exactPlanTexts_data()
{
    QTest::addColumn<QString>("selectorField");
    QTest::addColumn<QString>("planBox");
    QTest::addColumn<QString>("pairWord");
    QTest::addColumn<int>("planNumber");
    QTest::addColumn<bool>("withNote");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("text");

    QTest::newRow("last two plan 1, difference 0")
        << u"编辑框7"_s << u"编辑框8"_s << LastTwo << 1 << true << u"0"_s
        << u"24期：后二单式\r\n\r\n后二单式(方案1)\r\n\r\n"_s + SetA + u"\r\n请按倍数投资:2倍 6倍 15倍"_s;
    QTest::newRow("first two plan 2, difference 8")
        << u"编辑框20"_s << u"编辑框24"_s << FirstTwo << 2 << false << u"8"_s
        << u"24期：前二单式\r\n前二单式(方案2)\r\n\r\n"_s + SetB + u"\r\n请按倍数投资:2倍 6倍 15倍"_s;
}

void TestPlans::exactPlanTexts()
{
    QFETCH(QString, selectorField);
    QFETCH(QString, planBox);
    QFETCH(QString, pairWord);
    QFETCH(int, planNumber);
    QFETCH(bool, withNote);
    QFETCH(QString, difference);
    QFETCH(QString, text);

    FakePlanHost host;
    host.fields = {{u"编辑框12"_s, u"24"_s}, {selectorField, difference}};
    writePlan(host, selectorField, planBox, pairWord, planNumber, withNote);

    QCOMPARE(host.fields.value(planBox), text);
    QCOMPARE(host.writesAndNotes(),
             withNote ? QStringList({u"write "_s + planBox, u"note"_s}) : QStringList({u"write "_s + planBox}));
    QCOMPARE(host.notes, withNote ? QStringList{Note} : QStringList{});
}

void TestPlans::selectorThatIsNoDigitChangesNothing_data()
{
    QTest::addColumn<QString>("selector");

    QTest::newRow("empty") << QString();
    QTest::newRow("minus sign") << u"-"_s;
    QTest::newRow("two digits") << u"12"_s;
    QTest::newRow("negative digit") << u"-7"_s;
    QTest::newRow("digit and space") << u"1 "_s;
    QTest::newRow("letter") << u"a"_s;
    QTest::newRow("full-width digit") << u"０"_s;
}

void TestPlans::selectorThatIsNoDigitChangesNothing()
{
    QFETCH(QString, selector);

    FakePlanHost host;
    host.fields = {{u"编辑框12"_s, u"24"_s}, {u"编辑框7"_s, selector}, {u"编辑框8"_s, u"earlier plan"_s}};
    writePlan(host, u"编辑框7"_s, u"编辑框8"_s, LastTwo, 1, true);

    QCOMPARE(host.fields.value(u"编辑框8"_s), u"earlier plan"_s);
    QVERIFY(host.notes.isEmpty());
    QVERIFY(host.writesAndNotes().isEmpty());
}

void TestPlans::workedExample()
{
    FakePlanHost host;
    host.fields = {{u"编辑框1"_s, u"57924"_s}, {u"编辑框2"_s, u"30861"_s}, {u"编辑框11"_s, u"023"_s}};
    const QStringList untilNoteClosed = {
        u"编辑框9"_s, u"编辑框10"_s, u"编辑框13"_s, u"编辑框14"_s, u"编辑框23"_s, u"编辑框24"_s};
    for (const QString &field : untilNoteClosed)
        host.fields.insert(field, u"before "_s + field);

    computePlans(host);

    const QHash<QString, QString> derived = {
        {u"编辑框3"_s, u"61"_s},  {u"编辑框4"_s, u"24"_s},    {u"编辑框15"_s, u"30"_s},   {u"编辑框16"_s, u"57"_s},
        {u"编辑框17"_s, u"3"_s},  {u"编辑框18"_s, u"5"_s},    {u"编辑框19"_s, u"2"_s},    {u"编辑框5"_s, u"6"_s},
        {u"编辑框6"_s, u"2"_s},   {u"编辑框7"_s, u"4"_s},     {u"编辑框21"_s, u"0"_s},    {u"编辑框22"_s, u"7"_s},
        {u"编辑框20"_s, u"7"_s},  {u"编辑框9"_s, u"1"_s},     {u"编辑框10"_s, u"4"_s},    {u"编辑框13"_s, u"3"_s},
        {u"编辑框12"_s, u"24"_s}, {u"编辑框1"_s, u"57924"_s}, {u"编辑框2"_s, u"30861"_s}, {u"编辑框11"_s, u"023"_s},
    };
    for (auto it = derived.cbegin(); it != derived.cend(); ++it)
        QCOMPARE(host.fields.value(it.key()), it.value());

    QCOMPARE(host.fields.value(u"编辑框8"_s),
             u"24期：后二单式\r\n后二单式(方案1)\r\n\r\n"_s + SetA + u"\r\n"_s + Staking);
    QCOMPARE(host.fields.value(u"编辑框14"_s),
             u"24期：后二单式\r\n后二单式(方案2)\r\n\r\n"_s + SetC + u"\r\n"_s + Staking);
    QCOMPARE(host.fields.value(u"编辑框23"_s),
             u"24期：前二单式\r\n前二单式(方案1)\r\n\r\n"_s + SetB + u"\r\n"_s + Staking);
    QCOMPARE(host.fields.value(u"编辑框24"_s),
             u"24期：前二单式\r\n前二单式(方案2)\r\n\r\n"_s + SetA + u"\r\n"_s + Staking);

    // The pause comes before anything is read, and every step in its place.
    QCOMPARE(host.waits, QList<int>{1500});
    QCOMPARE(host.operations.first(), u"wait"_s);
    QCOMPARE(host.writesAndNotes(), WriteOrder);

    // While the note is open: the 后二 plan-1 box is written, the fifth-digit fields and the other
    // boxes hold what they held before the run.
    QCOMPARE(host.notes, QStringList{Note});
    QCOMPARE(host.fieldsAtNote.value(u"编辑框8"_s), host.fields.value(u"编辑框8"_s));
    QCOMPARE(host.fieldsAtNote.value(u"编辑框7"_s), u"4"_s);
    QCOMPARE(host.fieldsAtNote.value(u"编辑框20"_s), u"7"_s);
    for (const QString &field : untilNoteClosed)
        QCOMPARE(host.fieldsAtNote.value(field), u"before "_s + field);
}

// A field that keeps something else than was written passes that on to the later steps.
void TestPlans::stepsReadTheFieldsBack()
{
    FakePlanHost host;
    host.fields = {{u"编辑框1"_s, u"57924"_s}, {u"编辑框2"_s, u"30861"_s}, {u"编辑框11"_s, u"023"_s}};
    host.storedText = [](const QString &name, const QString &text) {
        if (name == u"编辑框3"_s)
            return u"88"_s;
        if (name == u"编辑框12"_s)
            return u"N"_s;
        return text;
    };

    computePlans(host);

    QCOMPARE(host.fields.value(u"编辑框5"_s), u"8"_s);
    QCOMPARE(host.fields.value(u"编辑框9"_s), u"8"_s);
    QCOMPARE(host.fields.value(u"编辑框7"_s), u"6"_s);
    QCOMPARE(host.fields.value(u"编辑框13"_s), u"4"_s);
    QVERIFY(host.fields.value(u"编辑框8"_s).startsWith(u"N期：后二单式\r\n"_s));
    QCOMPARE(numberSetOf(host.fields.value(u"编辑框8"_s)), SetC);
    QCOMPARE(numberSetOf(host.fields.value(u"编辑框14"_s)), SetA);
}

void TestPlans::eachBoxFollowsItsOwnSelector_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("tail");
    // 编辑框19, 编辑框20, 编辑框7, 编辑框13
    QTest::addColumn<QStringList>("selectors");
    // 编辑框8, 编辑框14, 编辑框23, 编辑框24
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("nextIssue");

    QTest::newRow("fourth 6, fifth 1") << u"00000"_s << u"00061"_s << u"023"_s
                                       << QStringList{u"0"_s, u"0"_s, u"6"_s, u"1"_s}
                                       << QStringList{SetC, SetA, SetA, SetA} << u"24"_s;
    QTest::newRow("second 7, fifth 2") << u"00000"_s << u"07002"_s << u"120"_s
                                       << QStringList{u"0"_s, u"7"_s, u"0"_s, u"2"_s}
                                       << QStringList{SetA, SetB, SetA, SetA} << u"121"_s;
    QTest::newRow("mirrored pairs") << u"2992"_s << u"9229"_s << u"999"_s << QStringList{u"7"_s, u"7"_s, u"7"_s, u"7"_s}
                                    << QStringList{SetA, SetA, SetA, SetA} << u"000"_s;
    QTest::newRow("all three sets") << u"12345"_s << u"17014"_s << u"099"_s
                                    << QStringList{u"0"_s, u"5"_s, u"3"_s, u"1"_s}
                                    << QStringList{SetC, SetA, SetA, SetB} << u"100"_s;
    QTest::newRow("three-character draws")
        << u"123"_s << u"000"_s << u"009"_s << QStringList{u"1"_s, u"2"_s, u"2"_s, u"3"_s}
        << QStringList{SetB, SetC, SetA, SetB} << u"10"_s;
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

    FakePlanHost host;
    host.fields = {{u"编辑框1"_s, latest}, {u"编辑框2"_s, previous}, {u"编辑框11"_s, tail}};
    computePlans(host);

    const QStringList selectorFields = {u"编辑框19"_s, u"编辑框20"_s, u"编辑框7"_s, u"编辑框13"_s};
    for (int i = 0; i < selectorFields.size(); ++i)
        QCOMPARE(host.fields.value(selectorFields.at(i)), selectors.at(i));
    QCOMPARE(host.fields.value(u"编辑框12"_s), nextIssue);

    const QStringList heads = {u"期：后二单式"_s, u"期：后二单式"_s, u"期：前二单式"_s, u"期：前二单式"_s};
    const QStringList selectorOfBox = {selectors.at(2), selectors.at(3), selectors.at(0), selectors.at(1)};
    for (int i = 0; i < PlanBoxes.size(); ++i) {
        const QString plan = host.fields.value(PlanBoxes.at(i));
        QVERIFY2(plan.startsWith(nextIssue + heads.at(i) + u"\r\n"_s), qPrintable(PlanBoxes.at(i)));
        QCOMPARE(numberSetOf(plan), sets.at(i));
        const bool blankLine = plan.split(u"\r\n"_s).at(1).isEmpty();
        QCOMPARE(blankLine, selectorOfBox.at(i) == u"0"_s);
    }
    QCOMPARE(host.notes, QStringList{Note});
}

void TestPlans::secondRunGivesTheSameFields()
{
    FakePlanHost host;
    host.fields = {{u"编辑框1"_s, u"57924"_s}, {u"编辑框2"_s, u"30861"_s}, {u"编辑框11"_s, u"023"_s}};
    computePlans(host);
    const QHash<QString, QString> afterFirstRun = host.fields;

    computePlans(host);

    QCOMPARE(host.fields, afterFirstRun);
    QCOMPARE(host.notes, QStringList({Note, Note}));
    QCOMPARE(host.waits, QList<int>({1500, 1500}));
    // On the second run the note sees the first run's boxes 14, 23 and 24, now rewritten alike.
    for (const QString &box : PlanBoxes)
        QCOMPARE(host.fieldsAtNote.value(box), afterFirstRun.value(box));
}

QTEST_GUILESS_MAIN(TestPlans)
#include "tst_plans.moc"
