#pragma once

#include <array>

#include <QStringView>

// The names of the window's hidden work fields and of its four plan boxes. The window gives its
// edit boxes these names, and the handlers address them by them.
namespace ui {

namespace WorkField {
// Written by the refresh cycle, read by the plan computation.
inline constexpr QStringView LatestDraw = u"编辑框1";
inline constexpr QStringView PreviousDraw = u"编辑框2";
inline constexpr QStringView IssueTail = u"编辑框11";

// Written by the plan computation.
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
} // namespace WorkField

namespace PlanBox {
inline constexpr QStringView LastTwoPlan1 = u"编辑框8";
inline constexpr QStringView LastTwoPlan2 = u"编辑框14";
inline constexpr QStringView FirstTwoPlan1 = u"编辑框23";
inline constexpr QStringView FirstTwoPlan2 = u"编辑框24";

// In the order of their pages: 后二 plan 1 and 2, 前二 plan 1 and 2.
inline constexpr std::array<QStringView, 4> All = {LastTwoPlan1, LastTwoPlan2, FirstTwoPlan1, FirstTwoPlan2};
} // namespace PlanBox

} // namespace ui
