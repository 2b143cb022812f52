#pragma once

#include <QStringView>

// The fixed texts of the plans.
namespace plans::text {
// Bet on the last two digits of the next draw, and on the first two.
inline constexpr QStringView LastTwo = u"后二";
inline constexpr QStringView FirstTwo = u"前二";

// "期" and a full-width colon, between the next issue number and the bet type.
inline constexpr QStringView IssueSuffix = u"期：";
inline constexpr QStringView BetKind = u"单式";
inline constexpr QStringView PlanOpen = u"(方案";
inline constexpr QStringView PlanClose = u")";
// Between the pair and the number in a plan's name: "后二方案1".
inline constexpr QStringView PlanName = u"方案";
inline constexpr QStringView StakingLine = u"请按倍数投资:2倍 6倍 15倍";
inline constexpr QStringView LineBreak = u"\r\n";

inline constexpr QStringView NumberSetA =
    u"00 01 02 03 04 05 06 07 10 11 12 13 14 15 16 30 31 32 33 34 37 38 39 40 41 42 "
    u"43 46 47 48 49 60 61 64 65 66 67 68 69 70 73 74 75 76 77 78 79 92 93 94 95 "
    u"96 97 98";
inline constexpr QStringView NumberSetB =
    u"10 11 12 13 14 15 16 17 20 21 22 23 24 25 26 28 29 40 41 42 43 44 46 47 48 49 "
    u"50 51 52 53 55 56 57 58 59 70 71 73 74 75 76 77 78 79 82 83 84 85 86 87 88 "
    u"89";
inline constexpr QStringView NumberSetC =
    u"00 01 02 03 04 05 06 07 20 21 22 23 24 25 26 28 29 30 31 32 33 34 35 37 38 39 "
    u"50 51 52 53 55 56 57 58 59 60 61 62 64 65 66 67 68 69 82 83 84 85 86 87 88 "
    u"89";
} // namespace plans::text
