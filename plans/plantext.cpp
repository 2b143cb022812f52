#include "plans/plantext.h"

#include <array>

#include <QStringList>

#include "plans/planconstants.h"
#include "plans/plankinds.h"

namespace plans {

namespace {

// Indexed by the digit difference.
constexpr std::array<PlanChoice, 10> SelectionTable{{
    {NumberSet::A, true},
    {NumberSet::A, false},
    {NumberSet::B, false},
    {NumberSet::C, false},
    {NumberSet::A, false},
    {NumberSet::B, false},
    {NumberSet::C, false},
    {NumberSet::A, false},
    {NumberSet::B, false},
    {NumberSet::C, false},
}};

QList<int> valuesOf(QStringView numbers)
{
    QList<int> values;
    for (const QStringView number : numbers.split(u' '))
        values.append(number.toInt());
    return values;
}

} // namespace

std::optional<PlanChoice> choosePlan(const QString &digitDifference)
{
    if (digitDifference.size() != 1)
        return std::nullopt;
    const char16_t c = digitDifference.front().unicode();
    if (c < u'0' || c > u'9')
        return std::nullopt;
    return SelectionTable[c - u'0'];
}

QStringView numberSetText(NumberSet numberSet)
{
    switch (numberSet) {
    case NumberSet::A:
        return text::NumberSetA;
    case NumberSet::B:
        return text::NumberSetB;
    case NumberSet::C:
        return text::NumberSetC;
    }
    Q_UNREACHABLE();
}

QList<int> numberSetValues(NumberSet numberSet)
{
    // Read from the texts once, so that the values can never differ from what a plan shows.
    static const std::array<QList<int>, 3> Values = {
        valuesOf(text::NumberSetA), valuesOf(text::NumberSetB), valuesOf(text::NumberSetC)};
    return Values[static_cast<std::size_t>(numberSet)];
}

QString planText(const QString &issueNumber, QStringView pairWord, int planNumber, const PlanChoice &choice)
{
    const QString bet = pairWord % text::BetKind;
    return planText(issueNumber, bet, pairWord, planNumber, choice);
}

QString
planText(const QString &issueNumber, QStringView bet, QStringView pairWord, int planNumber, const PlanChoice &choice)
{
    QStringList lines;
    lines << issueNumber % text::IssueSuffix % bet;
    if (choice.hasExtraBlankLine)
        lines << QString();
    lines << planHeading(pairWord, planNumber);
    lines << QString();
    lines << numberSetText(choice.numberSet).toString();
    lines << text::StakingLine.toString();
    return lines.join(text::LineBreak);
}

} // namespace plans
