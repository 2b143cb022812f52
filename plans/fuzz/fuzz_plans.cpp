// Feeds arbitrary texts to the plan computation as the three inputs the refresh cycle takes from
// the grid (latest draw, previous draw, issue tail). The draw database can be written by other
// tools, so these texts can be anything. Input: the three texts as UTF-8, separated by 0x00
// bytes. Checks what every result must satisfy, and that it equals a plain reference that takes
// the steps one by one, each reading its sources back from a table of named values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "plans/plancalculator.h"
#include "plans/textrules.h"

namespace {

using namespace plans;

// The steps in their order, on values named by what they hold.
QHash<QString, QString> referenceSteps(const QString &latest, const QString &previous, const QString &tail)
{
    QHash<QString, QString> v{{"latest", latest}, {"previous", previous}, {"tail", tail}};
    const auto first = [&](const char *target, const char *source, qsizetype n) {
        v[target] = firstChars(v.value(source), n);
    };
    const auto last = [&](const char *target, const char *source, qsizetype n) {
        v[target] = lastChars(v.value(source), n);
    };
    const auto difference = [&](const char *target, const char *previousPart, const char *latestPart) {
        v[target] = digitDifference(v.value(previousPart), v.value(latestPart));
    };
    last("previousLastTwo", "previous", 2);
    last("latestLastTwo", "latest", 2);
    first("previousFirstTwo", "previous", 2);
    first("latestFirstTwo", "latest", 2);
    first("previousFirst", "previousFirstTwo", 1);
    first("latestFirst", "latestFirstTwo", 1);
    difference("firstDifference", "previousFirst", "latestFirst");
    first("previousFourth", "previousLastTwo", 1);
    first("latestFourth", "latestLastTwo", 1);
    difference("fourthDifference", "previousFourth", "latestFourth");
    v["nextIssue"] = nextIssueNumber(v.value("tail"));
    last("previousSecond", "previousFirstTwo", 1);
    last("latestSecond", "latestFirstTwo", 1);
    difference("secondDifference", "previousSecond", "latestSecond");
    last("previousFifth", "previousLastTwo", 1);
    last("latestFifth", "latestLastTwo", 1);
    difference("fifthDifference", "previousFifth", "latestFifth");
    return v;
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = input.split('\0');
    const QString latest = QString::fromUtf8(parts.value(0));
    const QString previous = QString::fromUtf8(parts.value(1));
    const QString tail = QString::fromUtf8(parts.value(2));

    const Derivation d = derive(latest, previous, tail);
    const QHash<QString, QString> r = referenceSteps(latest, previous, tail);

    const QList<std::pair<const char *, const QString *>> values = {
        {"previousLastTwo", &d.previousLastTwo},
        {"latestLastTwo", &d.latestLastTwo},
        {"previousFirstTwo", &d.previousFirstTwo},
        {"latestFirstTwo", &d.latestFirstTwo},
        {"previousFirst", &d.previousFirst},
        {"latestFirst", &d.latestFirst},
        {"firstDifference", &d.firstDifference},
        {"previousFourth", &d.previousFourth},
        {"latestFourth", &d.latestFourth},
        {"fourthDifference", &d.fourthDifference},
        {"nextIssue", &d.nextIssue},
        {"previousSecond", &d.previousSecond},
        {"latestSecond", &d.latestSecond},
        {"secondDifference", &d.secondDifference},
        {"previousFifth", &d.previousFifth},
        {"latestFifth", &d.latestFifth},
        {"fifthDifference", &d.fifthDifference},
    };
    for (const auto &[name, value] : values)
        require(r.value(name) == *value);

    // Differences are one character or empty, the next issue number one to three characters.
    for (const QString *difference : {&d.firstDifference, &d.secondDifference, &d.fourthDifference, &d.fifthDifference})
        require(difference->size() <= 1);
    require(!d.nextIssue.isEmpty() && d.nextIssue.size() <= 3);

    // Each plan follows its own selector: a text exactly for one digit, headed by the next issue
    // number, and a number list exactly with the text.
    const QString *selectors[] = {&d.fourthDifference, &d.fifthDifference, &d.firstDifference, &d.secondDifference};
    for (std::size_t i = 0; i < d.plans.size(); ++i) {
        const Plan &plan = d.plans[i];
        const QString &selector = *selectors[i];
        const bool oneDigit = selector.size() == 1 && selector.at(0) >= u'0' && selector.at(0) <= u'9';
        require(plan.selector == selector);
        require(plan.text.has_value() == oneDigit && plan.choice.has_value() == oneDigit);
        require(!oneDigit || plan.text->startsWith(QString(d.nextIssue + u"期：")));
        require(plan.numbers().isEmpty() != oneDigit);
        require(plan.number == (i % 2 == 0 ? 1 : 2));
        require(plan.pair == (i < 2 ? Pair::LastTwo : Pair::FirstTwo));
    }
    return 0;
}
