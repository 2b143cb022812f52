// Times the plan record against the grid load on a file made by bench/record.sh.
//   bench_record FILE   best of three: loading the draws (ms), taking them as the record reads
//                       them and building the record (ms), building the record alone (ms), and
//                       the record's figures beside chance on top of it (ms); then opening the
//                       record window on those draws, as the program does, with its chart and
//                       without it (ms, best of nine)

#include <limits>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <qcustomplot.h>

#include "history/drawstore.h"
#include "plans/planrecord.h"
#include "plans/recordfigures.h"
#include "ui/oldestfirst.h"
#include "ui/recordwindow.h"

using namespace Qt::StringLiterals;

namespace {

// From the draws to the window painted on the screen: the record built, the window built,
// filled, shown and painted. Without the chart the window shows no chart and is given no points
// for it.
qint64 openRecordWindow(const history::DrawHistory::Draws &list, bool withChart)
{
    QElapsedTimer timer;
    timer.start();
    const ui::OldestFirst draws(list);
    plans::PlanRecord record = plans::buildRecord(plans::DefaultGame, draws, plans::stakesOf(plans::DefaultGame));
    ui::RecordWindow window;
    if (!withChart) {
        for (plans::PlanTally &tally : record.plans)
            tally.series.clear();
        window.chartView()->hide();
    }
    window.setRecord(record);
    window.show();
    QCoreApplication::processEvents();
    window.repaint();
    return timer.nsecsElapsed() / 1000;
}

// Every figure the record window shows beside chance, for all four plans (the window works out
// the losing run's chance for the chosen plan only): the verdicts, the losing runs, the lost
// round and the band at every point of the chart. The sum keeps the work from being left out.
double figuresOf(const plans::PlanRecord &record)
{
    double sum = 0;
    for (const plans::PlanFigures &figures : plans::recordFigures(record))
        sum += figures.pValue.value_or(0) + figures.returnRate.value_or(0);
    for (const plans::PlanTally &tally : record.plans) {
        const double chanceRate = tally.chanceRate().value_or(0);
        sum += plans::losingRunChance(tally.judged, tally.longestLosingRun, chanceRate);
        sum += plans::lostRoundChance(chanceRate);
        for (const plans::RecordPoint &point : tally.series)
            sum += plans::chanceBand(point).high;
    }
    return sum;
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
    qint64 figures = Never; // microseconds
    double figuresSum = 0;
    qint64 judged = 0;
    int rows = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto list = std::make_shared<const history::DrawList>(
            history::DrawStore(arguments.at(1), plans::DefaultGame).load().draws);
        load = std::min(load, timer.elapsed());
        rows = int(list->size());

        timer.restart();
        const ui::OldestFirst draws(std::move(list));
        const qint64 taken = timer.nsecsElapsed();
        const plans::PlanRecord built =
            plans::buildRecord(plans::DefaultGame, draws, plans::stakesOf(plans::DefaultGame));
        const qint64 total = timer.nsecsElapsed();
        figuresSum += figuresOf(built);
        const qint64 withFigures = timer.nsecsElapsed();
        record = std::min(record, total / 1000000);
        core = std::min(core, (total - taken) / 1000000);
        figures = std::min(figures, (withFigures - total) / 1000);
        judged = built.plans[0].judged;
    }
    // Best of nine, taken in turn, so that both meet the same state of the machine.
    const auto list =
        std::make_shared<const history::DrawList>(history::DrawStore(arguments.at(1), plans::DefaultGame).load().draws);
    qint64 withChart = Never;
    qint64 withoutChart = Never;
    for (int run = 0; run < 9; ++run) {
        withoutChart = std::min(withoutChart, openRecordWindow(list, false));
        withChart = std::min(withChart, openRecordWindow(list, true));
    }
    QTextStream(stdout) << "rows " << rows << "\njudged " << judged << "\nload_ms " << load << "\nrecord_ms " << record
                        << "\nrecord_core_ms " << core << "\nfigures_ms " << figures / 1000.0 << "\nwindow_chart_ms "
                        << withChart / 1000.0 << "\nwindow_nochart_ms " << withoutChart / 1000.0 << '\n';
    return rows > 0 && judged > 0 && figuresSum > 0 ? 0 : 1;
}
