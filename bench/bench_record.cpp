// Times the plan record against the grid load on a file made by bench/record.sh.
//   bench_record FILE   best of three: loading the grid (ms), taking the draws from the grid
//                       and building the record (ms), and building the record alone (ms); then
//                       opening the record window on the grid, as the program does, with its
//                       chart and without it (ms, best of nine)

#include <limits>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <qcustomplot.h>

#include "app/planrecordsource.h"
#include "history/drawstore.h"
#include "history/historymodel.h"
#include "plans/planrecord.h"

using namespace Qt::StringLiterals;

namespace {

// From the grid's draws to the window painted on the screen: the record built, its texts and
// points made, the window built, filled, shown and painted. Without the chart the window shows
// no chart and is given no points for it.
qint64 openRecordWindow(const HistoryModel &grid, bool withChart)
{
    QElapsedTimer timer;
    timer.start();
    const GridDraws draws(grid);
    RecordContents contents = recordContents(plans::buildRecord(draws));
    RecordWindow window;
    if (!withChart) {
        for (RecordContents::Plan &plan : contents.plans) {
            plan.hitRate.clear();
            plan.chanceRate.clear();
            plan.profit.clear();
        }
        window.chartView()->hide();
    }
    window.setContents(contents);
    window.show();
    QCoreApplication::processEvents();
    window.repaint();
    return timer.nsecsElapsed() / 1000;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
    // Best of nine, taken in turn, so that both meet the same state of the machine.
    auto grid = std::make_unique<HistoryModel>();
    grid->setDraws(history::readDraws(arguments.at(1)));
    qint64 withChart = Never;
    qint64 withoutChart = Never;
    for (int run = 0; run < 9; ++run) {
        withoutChart = std::min(withoutChart, openRecordWindow(*grid, false));
        withChart = std::min(withChart, openRecordWindow(*grid, true));
    }
    QTextStream(stdout) << "rows " << rows << "\njudged " << judged << "\nload_ms " << load << "\nrecord_ms " << record
                        << "\nrecord_core_ms " << core << "\nwindow_chart_ms " << withChart / 1000.0
                        << "\nwindow_nochart_ms " << withoutChart / 1000.0 << '\n';
    return rows > 0 && judged > 0 ? 0 : 1;
}
