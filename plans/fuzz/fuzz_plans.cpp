// Feeds arbitrary texts to the plan computation as the three work fields the refresh cycle fills
// from the grid (latest draw, previous draw, issue tail). The draw database can be written by
// other tools, so these texts can be anything. Input: the three texts as UTF-8, separated by
// 0x00 bytes. Checks what every run must satisfy.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "plans/plancalculator.h"
#include "plans/planconstants.h"
#include "plans/planhost.h"

namespace {

class MapHost final : public PlanHost
{
public:
    QString fieldText(const QString &name) const override
    {
        return fields.value(name);
    }

    void setFieldText(const QString &name, const QString &text) override
    {
        fields.insert(name, text);
    }

    void wait(int milliseconds) override
    {
        if (milliseconds != 1500)
            std::abort();
        ++waits;
    }

    void showNote(const QString &) override
    {
        ++notes;
    }

    QHash<QString, QString> fields;
    int waits = 0;
    int notes = 0;
};

QString field(const MapHost &host, QStringView name)
{
    return host.fieldText(name.toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = input.split('\0');
    MapHost host;
    host.setFieldText(WorkField::LatestDraw.toString(), QString::fromUtf8(parts.value(0)));
    host.setFieldText(WorkField::PreviousDraw.toString(), QString::fromUtf8(parts.value(1)));
    host.setFieldText(WorkField::IssueTail.toString(), QString::fromUtf8(parts.value(2)));

    computePlans(host);

    if (host.waits != 1 || host.notes > 1)
        std::abort();
    // Differences are one character or empty, the next issue number at most three.
    for (const QStringView name : {WorkField::FirstDifference,
                                   WorkField::SecondDifference,
                                   WorkField::FourthDifference,
                                   WorkField::FifthDifference}) {
        if (field(host, name).size() > 1)
            std::abort();
    }
    const QString next = field(host, WorkField::NextIssue);
    if (next.isEmpty() || next.size() > 3)
        std::abort();
    // A plan box is written only for a difference of one digit, and then starts with the next
    // issue number; the note comes with the first 后二 plan.
    const auto checkBox = [&](QStringView selector, QStringView box) {
        const QString difference = field(host, selector);
        const bool chosen = difference.size() == 1 && difference.at(0) >= u'0' && difference.at(0) <= u'9';
        const QString text = field(host, box);
        if (chosen != !text.isEmpty() || (chosen && !text.startsWith(next)))
            std::abort();
        return chosen;
    };
    const bool noted = checkBox(WorkField::FourthDifference, WorkField::LastTwoPlan1Box);
    checkBox(WorkField::FifthDifference, WorkField::LastTwoPlan2Box);
    checkBox(WorkField::FirstDifference, WorkField::FirstTwoPlan1Box);
    checkBox(WorkField::SecondDifference, WorkField::FirstTwoPlan2Box);
    if (noted != (host.notes == 1))
        std::abort();
    return 0;
}
