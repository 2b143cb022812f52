#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringView>

// Choosing a number set by a digit difference, and the text of one plan.
namespace plans {

enum class NumberSet
{
    A,
    B,
    C
};

struct PlanChoice
{
    NumberSet numberSet;
    // Only the difference "0" puts an empty line after the first line.
    bool hasExtraBlankLine;

    friend bool operator==(const PlanChoice &, const PlanChoice &) = default;
};

// The choice for a digit difference that is exactly one of "0" to "9"; nothing for any other
// text (empty, a minus sign, two characters, a full-width digit).
std::optional<PlanChoice> choosePlan(const QString &digitDifference);

// The numbers of a set, two digits each, ascending, separated by single spaces.
QStringView numberSetText(NumberSet numberSet);

// The same numbers as values 0 to 99, ascending.
QList<int> numberSetValues(NumberSet numberSet);

// The plan text: "<issue>期：<pair>单式", an empty line only with the extra blank line,
// "<pair>单式(方案<n>)", an empty line, the number set and the staking line, joined by CR LF with
// no break after the last line. The issue number is taken unchanged and may be empty.
QString planText(const QString &issueNumber, QStringView pairWord, int planNumber, const PlanChoice &choice);
// The same with the bet the first line names given on its own: "<issue>期：<bet>", where a game
// names its bets otherwise ("十个位2D").
QString
planText(const QString &issueNumber, QStringView bet, QStringView pairWord, int planNumber, const PlanChoice &choice);

} // namespace plans
