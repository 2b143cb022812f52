#include "plans/plancalculator.h"

#include <limits>

#include "plans/planconstants.h"
#include "plans/textrules.h"

namespace plans {

QString digitDifference(const QString &previous, const QString &latest)
{
    return lastChars(decimalText(numericValue(previous) - numericValue(latest)), 1);
}

QString issueTail(const QString &issueNumber)
{
    return lastChars(issueNumber, 3);
}

QString nextIssueNumber(const QString &issueTail)
{
    const qint64 tail = integerValue(issueTail);
    // Saturated tails (beyond 19 digits) are no issue numbers; they only must not overflow.
    const qint64 next = tail < std::numeric_limits<qint64>::max() ? tail + 1 : tail;
    return lastChars(decimalText(next), 3);
}

Plan makePlan(const Game &game, Pair pair, int number, const QString &selector, const QString &nextIssue)
{
    Plan plan{pair, number, selector, choosePlan(selector), std::nullopt};
    if (plan.choice)
        plan.text = planText(nextIssue, game.pairBets[pairIndex(pair)], pairWord(pair), number, *plan.choice);
    return plan;
}

QList<int> Plan::numbers() const
{
    return choice ? numberSetValues(choice->numberSet) : QList<int>();
}

Derivation derive(const QString &latestDraw, const QString &previousDraw, const QString &issueTail)
{
    return derive(DefaultGame, latestDraw, previousDraw, nextIssueNumber(issueTail));
}

Derivation derive(const Game &game, const QString &latestDraw, const QString &previousDraw, const QString &nextIssue)
{
    Derivation d;
    // Each value is cut from the one before it, the way the characters are taken one by one:
    // the fourth character is the first of the last two, and so on.
    d.previousLastTwo = lastChars(previousDraw, 2);
    d.latestLastTwo = lastChars(latestDraw, 2);
    d.previousFirstTwo = firstChars(previousDraw, 2);
    d.latestFirstTwo = firstChars(latestDraw, 2);
    d.previousFirst = firstChars(d.previousFirstTwo, 1);
    d.latestFirst = firstChars(d.latestFirstTwo, 1);
    d.firstDifference = digitDifference(d.previousFirst, d.latestFirst);
    d.previousFourth = firstChars(d.previousLastTwo, 1);
    d.latestFourth = firstChars(d.latestLastTwo, 1);
    d.fourthDifference = digitDifference(d.previousFourth, d.latestFourth);
    d.nextIssue = nextIssue;
    d.previousSecond = lastChars(d.previousFirstTwo, 1);
    d.latestSecond = lastChars(d.latestFirstTwo, 1);
    d.secondDifference = digitDifference(d.previousSecond, d.latestSecond);
    d.previousFifth = lastChars(d.previousLastTwo, 1);
    d.latestFifth = lastChars(d.latestLastTwo, 1);
    d.fifthDifference = digitDifference(d.previousFifth, d.latestFifth);

    for (std::size_t plan = 0; plan < PlanKinds.size(); ++plan) {
        const PlanKind &kind = PlanKinds[plan];
        d.plans[plan] = makePlan(game, kind.pair, kind.number, d.differenceOf(kind), d.nextIssue);
    }
    return d;
}

QString Derivation::differenceOf(const PlanKind &kind) const
{
    if (kind.pair == Pair::LastTwo)
        return kind.number == 1 ? fourthDifference : fifthDifference;
    return kind.number == 1 ? firstDifference : secondDifference;
}

QString Inputs::issueTail() const
{
    return plans::issueTail(latestIssue);
}

Derivation derive(const Game &game, const Inputs &inputs, QDate today)
{
    return derive(game, inputs.latestDraw, inputs.previousDraw, nextIssue(game, inputs.latestIssue, today));
}

} // namespace plans
