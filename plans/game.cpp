#include "plans/game.h"

#include <algorithm>
#include <limits>

#include "plans/plancalculator.h"
#include "plans/textrules.h"

using namespace Qt::StringLiterals;

namespace plans {

namespace {

// Below this a day issue is yymmddNNN, from it on yymmddNNNN.
constexpr qint32 TenDigits = 1000000000;

constexpr int FirstYear = 2000;
constexpr int LastYear = 2099;

int issueYear(qint64 issue)
{
    return int(issue / 1000);
}

} // namespace

QString Game::pairPositions(Pair pair) const
{
    const std::array<int, 2> at = characters(pair);
    return positionNames[std::size_t(at[0])].toString() + positionNames[std::size_t(at[1])];
}

const Game *findGame(QStringView key)
{
    const auto found = std::find_if(Games.cbegin(), Games.cend(), [key](const Game &game) {
        return game.key == key;
    });
    return found == Games.cend() ? nullptr : &*found;
}

std::size_t gameIndex(const Game &game)
{
    return std::size_t(&game - Games.data());
}

bool isValidIssue(const Game &game, qint64 issue)
{
    const qint64 number = issue % 1000;
    if (issue < 1 || number < 1 || number > game.maxDrawNumber)
        return false;
    switch (game.issueForm) {
    case IssueForm::DayAndDraw: {
        if (issue > 991231999)
            return false;
        const int day = int(issue / 1000 % 100);
        const int month = int(issue / 100000 % 100);
        const int year = FirstYear + int(issue / 10000000);
        return QDate::isValid(year, month, day);
    }
    case IssueForm::YearAndDraw:
        return issueYear(issue) >= FirstYear && issueYear(issue) <= LastYear;
    }
    return false;
}

bool followsDirectly(const Game &game, qint32 previous, qint32 next)
{
    if (qint64(previous) + 1 == qint64(next))
        return true;
    if (issueNumber(game, next) != 1)
        return false;
    switch (game.issueForm) {
    case IssueForm::DayAndDraw: {
        const QDate day = issueDay(game, next);
        const QDate previousDay = issueDay(game, previous);
        return day.isValid() && previousDay.isValid() && previousDay.addDays(1) == day;
    }
    case IssueForm::YearAndDraw:
        return previous > 0 && issueYear(previous) + 1 == issueYear(next);
    }
    return false;
}

QDate issueDay(const Game &game, qint32 issue)
{
    if (game.issueForm != IssueForm::DayAndDraw || issue <= 0)
        return {};
    const int day = issue < TenDigits ? issue / 1000 : issue / 10000;
    return QDate(FirstYear + day / 10000, day / 100 % 100, day % 100);
}

int issueNumber(const Game &game, qint32 issue)
{
    if (issue <= 0)
        return 0;
    const bool tenDigitDay = game.issueForm == IssueForm::DayAndDraw && issue >= TenDigits;
    return tenDigitDay ? issue % 10000 : issue % 1000;
}

QString issueText(const Game &game, qint32 issue)
{
    if (game.issueForm != IssueForm::DayAndDraw || issue <= 0 || issue >= TenDigits)
        return QString::number(issue);
    return u"%1"_s.arg(issue, issueDigits(game), 10, QChar(u'0'));
}

QString nextIssue(const Game &game, const QString &latestIssue, QDate today)
{
    switch (game.issueForm) {
    case IssueForm::DayAndDraw:
        return nextIssueNumber(issueTail(latestIssue));
    case IssueForm::YearAndDraw: {
        const qint64 latest = integerValue(latestIssue);
        if (!isValidIssue(game, latest))
            return decimalText(latest < std::numeric_limits<qint64>::max() ? latest + 1 : latest);
        // The newest draw of a year that has ended was that year's last: the next is the first of
        // the year after it.
        if (today.isValid() && issueYear(latest) < today.year())
            return decimalText(qint64(issueYear(latest) + 1) * 1000 + 1);
        return decimalText(latest + 1);
    }
    }
    return {};
}

} // namespace plans
