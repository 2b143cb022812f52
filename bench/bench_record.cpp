// Times the plan record against the grid load on a file made by bench/record.sh.
//   bench_record FILE   best of three: loading the grid (ms), taking the draws from the grid
//                       and building the record (ms), and building the record alone (ms)

#include <limits>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "app/planrecordsource.h"
#include "history/drawstore.h"
#include "history/historymodel.h"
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
        auto grid = std::make_unique<HistoryModel>();
        QElapsedTimer timer;
        timer.start();
        grid->setDraws(history::readDraws(arguments.at(1)));
        load = std::min(load, timer.elapsed());
        rows = grid->rowCount() - 1;

        timer.restart();
        const GridDraws draws(*grid);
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
