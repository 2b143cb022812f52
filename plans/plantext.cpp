#include "plans/plantext.h"

#include <array>

#include <QStringList>

#include "plans/planconstants.h"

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
        return PlanText::NumberSetA;
    case NumberSet::B:
        return PlanText::NumberSetB;
    case NumberSet::C:
        return PlanText::NumberSetC;
    }
    Q_UNREACHABLE();
}

QString planText(const QString &issueNumber, QStringView pairWord, int planNumber, const PlanChoice &choice)
{
    QStringList lines;
    lines << issueNumber % PlanText::IssueSuffix % pairWord % PlanText::BetKind;
    if (choice.hasExtraBlankLine)
        lines << QString();
    lines << pairWord % PlanText::BetKind % PlanText::PlanOpen % QString::number(planNumber) % PlanText::PlanClose;
    lines << QString();
    lines << numberSetText(choice.numberSet).toString();
    lines << PlanText::StakingLine.toString();
    return lines.join(PlanText::LineBreak);
}
