#pragma once

#include <array>
#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include "plans/game.h"
#include "plans/plankinds.h"
#include "plans/plantext.h"

// The plan computation: from the latest draw, the previous draw and the latest issue tail, the
// digit differences, the next issue number and the four plans. Values in, values out; what is
// shown where, and when, is up to the caller.
namespace plans {

// The last character of the decimal text of previous minus latest (numeric values of the texts).
// For two digits this is their absolute difference: "3","5" -> "2", "2","9" -> "7", "4","4" -> "0".
QString digitDifference(const QString &previous, const QString &latest);

// The last three characters of an issue number, the form the computation takes it in.
QString issueTail(const QString &issueNumber);

// The last three characters of the decimal text of the tail's integer value plus one:
// "023" -> "24", "099" -> "100", "999" -> "000", "" -> "1". No wrap at the end of a day.
QString nextIssueNumber(const QString &issueTail);

struct Plan
{
    Pair pair;
    int number; // 1 or 2
    // The digit difference that chooses the number set.
    QString selector;
    // Only a selector that is exactly one of "0" to "9" chooses a plan; otherwise there is
    // neither a choice nor a text.
    std::optional<PlanChoice> choice;
    std::optional<QString> text;

    // The two-digit numbers bet on, as values 0 to 99, ascending; none without a choice.
    QList<int> numbers() const;

    friend bool operator==(const Plan &, const Plan &) = default;
};

// One plan of the game, chosen by its selector and headed by the next issue number.
Plan makePlan(const Game &game, Pair pair, int number, const QString &selector, const QString &nextIssue);

// Everything derived from one pair of draws. The seventeen values are declared in the order in
// which the compute handler writes them; the four digit differences are the plans' selectors.
struct Derivation
{
    QString previousLastTwo;
    QString latestLastTwo;
    QString previousFirstTwo;
    QString latestFirstTwo;
    QString previousFirst;
    QString latestFirst;
    QString firstDifference;
    QString previousFourth;
    QString latestFourth;
    QString fourthDifference;
    QString nextIssue;
    QString previousSecond;
    QString latestSecond;
    QString secondDifference;
    QString previousFifth;
    QString latestFifth;
    QString fifthDifference;

    // The plans of PlanKinds, in its order (the order their boxes are written), each chosen by
    // the difference of its pair's first or second digits: 后二 plan 1 by the first of the last two
    // (a five-digit draw's fourth), 后二 plan 2 by the last (the fifth), 前二 plan 1 by the first
    // and 前二 plan 2 by the second. A three-digit draw's last two are its second and third.
    std::array<Plan, 4> plans;

    // The plan after which the user is told that the plans are up to date: 后二 plan 1. Once it
    // has been shown, the fifth-digit values and the other three plans follow.
    static constexpr std::size_t AnnouncedPlan = 0;

    // The digit difference that chooses the plan's number set.
    QString differenceOf(const PlanKind &kind) const;

    friend bool operator==(const Derivation &, const Derivation &) = default;
};

// Draw texts are normally five digits and the tail three, but any texts give a result: a part
// that is not a number counts as 0, a short text yields what it has. The 时时彩 computation, its
// plans headed by nextIssueNumber(issueTail).
Derivation derive(const QString &latestDraw, const QString &previousDraw, const QString &issueTail);
// The same for the game's draws, its plans headed by nextIssue and naming its bets.
Derivation derive(const Game &game, const QString &latestDraw, const QString &previousDraw, const QString &nextIssue);

// The reference draws the plans are computed from: the newest stored draw and the one before it,
// as texts, empty where there is no such draw.
struct Inputs
{
    QString latestDraw;
    QString previousDraw;
    // The newest draw's whole issue number; the computation takes its last three characters.
    QString latestIssue;

    QString issueTail() const;

    friend bool operator==(const Inputs &, const Inputs &) = default;
};

// The game's plans from its reference draws; the next issue follows the newest by the game's rule,
// which may need today's date (a year's last draw).
Derivation derive(const Game &game, const Inputs &inputs, QDate today = QDate::currentDate());

} // namespace plans
