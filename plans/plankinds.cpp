#include "plans/plankinds.h"

#include <QStringBuilder>

#include "plans/planconstants.h"

using namespace Qt::StringLiterals;

namespace plans {

QStringView pairWord(Pair pair)
{
    return pair == Pair::LastTwo ? text::LastTwo : text::FirstTwo;
}

QString planName(Pair pair, int number)
{
    return pairWord(pair) % text::PlanName % QString::number(number);
}

QString planName(const PlanKind &kind)
{
    return planName(kind.pair, kind.number);
}

QString planHeading(QStringView pairWord, int number)
{
    return pairWord % text::BetKind % text::PlanOpen % QString::number(number) % text::PlanClose;
}

QString planHeading(const PlanKind &kind)
{
    return planHeading(pairWord(kind.pair), kind.number);
}

} // namespace plans
