// Times the plan record against the grid load on a file made by bench/record.sh.
//   bench_record FILE   best of three: loading the draws (ms), taking them as the record reads
//                       them and building the record (ms), and building the record alone (ms)

#include <limits>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "app/recorddraws.h"
#include "history/drawstore.h"
#include "plans/planrecord.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: bench_record FILE\n";
        return 2;
    }
    constexpr qint64 Never = std::numeric_limits<qint64>::max();
    qint64 load = Never;
    qint64 record = Never;
    qint64 core = Never;
    qint64 judged = 0;
    int rows = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const history::DrawList list = history::readDraws(arguments.at(1));
        load = std::min(load, timer.elapsed());
        rows = int(list.size());

        timer.restart();
        const app::RecordDraws draws(list);
        const qint64 taken = timer.nsecsElapsed();
        const plans::PlanRecord built = plans::buildRecord(draws);
        const qint64 total = timer.nsecsElapsed();
        record = std::min(record, total / 1000000);
        core = std::min(core, (total - taken) / 1000000);
        judged = built.plans[0].judged;
    }
    QTextStream(stdout) << "rows " << rows << "\njudged " << judged << "\nload_ms " << load << "\nrecord_ms " << record
                        << "\nrecord_core_ms " << core << '\n';
    return rows > 0 && judged > 0 ? 0 : 1;
}
