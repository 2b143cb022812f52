#pragma once

#include <array>
#include <cstddef>

#include <QString>
#include <QStringView>

// The four plans, described once: which two digits of the next draw each bets on, which of its
// pair's two plans it is, and which digit's difference chooses its number set. The plan
// computation, the record and every window read the plans from here, in the order of PlanKinds.
namespace plans {

// Which two digits of the next draw a plan bets on; the game names the characters (Game::characters).
enum class Pair
{
    LastTwo,  // 后二: the last two digits of a draw (时时彩 十位 个位, 3D 十位 个位)
    FirstTwo, // 前二: the first two (时时彩 万位 千位, 3D 百位 十位)
};

// Both pairs, in the order of Pair; arrays kept by pair are indexed by pairIndex().
inline constexpr std::array<Pair, 2> Pairs = {Pair::LastTwo, Pair::FirstTwo};

constexpr std::size_t pairIndex(Pair pair)
{
    return pair == Pair::LastTwo ? 0 : 1;
}

// "后二" or "前二".
QStringView pairWord(Pair pair);

struct PlanKind
{
    Pair pair;
    // 1 or 2: plan 1's number set is chosen by the difference of the pair's first digits, plan 2's
    // by its second (Game::selectorCharacter).
    int number;

    friend constexpr bool operator==(const PlanKind &, const PlanKind &) = default;
};

// 后二 plan 1, 后二 plan 2, 前二 plan 1 and 前二 plan 2: the order of the plan boxes, of
// Derivation::plans and of the record's rows.
inline constexpr std::array<PlanKind, 4> PlanKinds = {{
    {Pair::LastTwo, 1},
    {Pair::LastTwo, 2},
    {Pair::FirstTwo, 1},
    {Pair::FirstTwo, 2},
}};

// The plan's name in the record and the trend chart: "后二方案1".
QString planName(Pair pair, int number);
QString planName(const PlanKind &kind);

// The heading of the plan's text and the caption of its page: "后二单式(方案1)".
QString planHeading(QStringView pairWord, int number);
QString planHeading(const PlanKind &kind);

} // namespace plans
