#include "plans/plancalculator.h"

#include <limits>

#include "plans/planconstants.h"
#include "plans/planhost.h"
#include "plans/plantext.h"
#include "plans/textrules.h"

namespace {

QString read(const PlanHost &host, QStringView field)
{
    return host.fieldText(field.toString());
}

void write(PlanHost &host, QStringView field, const QString &text)
{
    host.setFieldText(field.toString(), text);
}

// Each step reads its sources from the host when it runs, so it sees what the window holds,
// not what an earlier step meant to write.
void writeFirstChars(PlanHost &host, QStringView target, QStringView source, qsizetype n)
{
    write(host, target, firstChars(read(host, source), n));
}

void writeLastChars(PlanHost &host, QStringView target, QStringView source, qsizetype n)
{
    write(host, target, lastChars(read(host, source), n));
}

void writeDifference(PlanHost &host, QStringView target, QStringView previous, QStringView latest)
{
    write(host, target, digitDifference(read(host, previous), read(host, latest)));
}

void runPlanStep(PlanHost &host,
                 QStringView selectorField,
                 QStringView planBox,
                 QStringView pairWord,
                 int planNumber,
                 bool showSuccessNote)
{
    ::writePlan(host, selectorField.toString(), planBox.toString(), pairWord.toString(), planNumber, showSuccessNote);
}

} // namespace

QString digitDifference(const QString &previous, const QString &latest)
{
    return lastChars(decimalText(numericValue(previous) - numericValue(latest)), 1);
}

QString nextIssueNumber(const QString &issueTail)
{
    const qint64 tail = integerValue(issueTail);
    // Saturated tails (beyond 19 digits) are no issue numbers; they only must not overflow.
    const qint64 next = tail < std::numeric_limits<qint64>::max() ? tail + 1 : tail;
    return lastChars(decimalText(next), 3);
}

void writePlan(PlanHost &host,
               const QString &selectorField,
               const QString &planBox,
               const QString &pairWord,
               int planNumber,
               bool showSuccessNote)
{
    const std::optional<PlanChoice> choice = choosePlan(host.fieldText(selectorField));
    if (!choice)
        return;
    host.setFieldText(planBox, planText(read(host, WorkField::NextIssue), pairWord, planNumber, *choice));
    if (showSuccessNote)
        host.showNote(PlanText::SuccessNote.toString());
}

void computePlans(PlanHost &host)
{
    using namespace WorkField;

    host.wait(PlanTiming::WaitMilliseconds);

    writeLastChars(host, PreviousLastTwo, PreviousDraw, 2);
    writeLastChars(host, LatestLastTwo, LatestDraw, 2);
    writeFirstChars(host, PreviousFirstTwo, PreviousDraw, 2);
    writeFirstChars(host, LatestFirstTwo, LatestDraw, 2);
    writeFirstChars(host, PreviousFirst, PreviousFirstTwo, 1);
    writeFirstChars(host, LatestFirst, LatestFirstTwo, 1);
    writeDifference(host, FirstDifference, PreviousFirst, LatestFirst);
    writeFirstChars(host, PreviousFourth, PreviousLastTwo, 1);
    writeFirstChars(host, LatestFourth, LatestLastTwo, 1);
    writeDifference(host, FourthDifference, PreviousFourth, LatestFourth);
    write(host, NextIssue, nextIssueNumber(read(host, IssueTail)));
    writeLastChars(host, PreviousSecond, PreviousFirstTwo, 1);
    writeLastChars(host, LatestSecond, LatestFirstTwo, 1);
    writeDifference(host, SecondDifference, PreviousSecond, LatestSecond);

    runPlanStep(host, FourthDifference, LastTwoPlan1Box, PlanText::LastTwo, 1, true);

    // The note above is modal: the fifth-digit fields and the other three boxes change only after
    // the user has closed it.
    writeLastChars(host, PreviousFifth, PreviousLastTwo, 1);
    writeLastChars(host, LatestFifth, LatestLastTwo, 1);
    writeDifference(host, FifthDifference, PreviousFifth, LatestFifth);

    runPlanStep(host, FifthDifference, LastTwoPlan2Box, PlanText::LastTwo, 2, false);
    runPlanStep(host, FirstDifference, FirstTwoPlan1Box, PlanText::FirstTwo, 1, false);
    runPlanStep(host, SecondDifference, FirstTwoPlan2Box, PlanText::FirstTwo, 2, false);
}
