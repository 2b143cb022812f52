#pragma once

#include <QStringView>

// The names of the work fields and plan boxes the plan computation reads and writes, and the
// fixed texts of the plans. The window gives its edit boxes these names, so they stay Chinese.
namespace WorkField {
// Written by the refresh cycle, only read by the plan computation.
inline constexpr QStringView LatestDraw = u"编辑框1";
inline constexpr QStringView PreviousDraw = u"编辑框2";
inline constexpr QStringView IssueTail = u"编辑框11";

// Derived by the plan computation.
inline constexpr QStringView PreviousLastTwo = u"编辑框3";
inline constexpr QStringView LatestLastTwo = u"编辑框4";
inline constexpr QStringView PreviousFirstTwo = u"编辑框15";
inline constexpr QStringView LatestFirstTwo = u"编辑框16";
inline constexpr QStringView PreviousFirst = u"编辑框17";
inline constexpr QStringView LatestFirst = u"编辑框18";
inline constexpr QStringView FirstDifference = u"编辑框19";
inline constexpr QStringView PreviousFourth = u"编辑框5";
inline constexpr QStringView LatestFourth = u"编辑框6";
inline constexpr QStringView FourthDifference = u"编辑框7";
inline constexpr QStringView NextIssue = u"编辑框12";
inline constexpr QStringView PreviousSecond = u"编辑框21";
inline constexpr QStringView LatestSecond = u"编辑框22";
inline constexpr QStringView SecondDifference = u"编辑框20";
inline constexpr QStringView PreviousFifth = u"编辑框9";
inline constexpr QStringView LatestFifth = u"编辑框10";
inline constexpr QStringView FifthDifference = u"编辑框13";

// The visible plan boxes, one per plan.
inline constexpr QStringView LastTwoPlan1Box = u"编辑框8";
inline constexpr QStringView LastTwoPlan2Box = u"编辑框14";
inline constexpr QStringView FirstTwoPlan1Box = u"编辑框23";
inline constexpr QStringView FirstTwoPlan2Box = u"编辑框24";
} // namespace WorkField

namespace PlanText {
// Bet on the last two digits of the next draw, and on the first two.
inline constexpr QStringView LastTwo = u"后二";
inline constexpr QStringView FirstTwo = u"前二";

// "期" and a full-width colon, between the next issue number and the bet type.
inline constexpr QStringView IssueSuffix = u"期：";
inline constexpr QStringView BetKind = u"单式";
inline constexpr QStringView PlanOpen = u"(方案";
inline constexpr QStringView PlanClose = u")";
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

// Two spaces before the words, as the note has always shown them.
inline constexpr QStringView SuccessNote = u"  更新成功";
} // namespace PlanText

namespace PlanTiming {
// The pause before the computation reads its first field.
inline constexpr int WaitMilliseconds = 1500;
} // namespace PlanTiming
