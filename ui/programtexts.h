#pragma once

#include <QString>
#include <QStringBuilder>

#include "plans/game.h"

// What the player reads in the windows' titles and in the questions and notes of the refresh
// cycle, in Chinese, in one place beside ui/drawfiletexts.h (the draw files' words). No Gui.
namespace ui {

// The main window's title while the draws rest, and from the end of a download until the
// countdown ends; each names the game the window serves: "云鹊重庆时时彩二星 V2.0  算号通".
inline QString idleTitle(const plans::Game &game)
{
    return u"云鹊" % game.name % u"二星 V2.0  算号通";
}
inline QString updatingTitle(const plans::Game &game)
{
    return idleTitle(game) % u"正在更新彩票数据！";
}

// The caption of the about page's banner: "云鹊重庆时时彩二星算号通 V2.0".
inline QString bannerCaption(const plans::Game &game)
{
    return u"云鹊" % game.name % u"二星算号通 V2.0";
}

// A count from one to ten as a Chinese numeral ("五" for a draw of five digits), other counts in
// digits.
inline QString chineseNumeral(int count)
{
    constexpr QStringView Numerals = u"一二三四五六七八九十";
    return count >= 1 && count <= Numerals.size() ? Numerals.mid(count - 1, 1).toString() : QString::number(count);
}

// The question before the program closes, and the title of every question about closing.
inline const QString CloseMessage = QStringLiteral("   关   闭  ");
inline QString closeTitle(const plans::Game &game)
{
    return u"云鹊" % game.name % u"二星 V2.0";
}

// The context menus' submenu of the games, one checkable item a game by its name.
inline const QString GameMenuTitle = QStringLiteral("彩种");

// The note after the first plan of a computation is shown.
inline const QString PlansUpdatedNote = QStringLiteral("  更新成功");

// The refresh button's caption whenever the countdown does not show on it.
inline const QString RefreshCaption = QStringLiteral("刷新彩票数据");

// The secondary windows' titles, which also name them, and the context menu items that open them.
inline const QString RecordWindowTitle = QStringLiteral("计划记录");
inline const QString TrendWindowTitle = QStringLiteral("开奖走势");
inline const QString RecordWindowItem = QStringLiteral("计划记录...");
inline const QString TrendWindowItem = QStringLiteral("开奖走势...");

} // namespace ui
