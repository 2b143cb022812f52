// Times the trend chart window against the grid load on a file made by bench/trend.sh.
//   bench_trend FILE   loading the draws (ms, best of three); the memory the trend window adds,
//                      open on them with 全部 (KiB of resident memory, after a window on no draws
//                      has loaded what any window needs); opening the window as the program does
//                      with 全部 (history read, figures computed, window shown and painted; ms);
//                      switching the open window from 最近100期 to 全部 (ms) and painting one
//                      screen of rows (ms); bringing the 随机性检验 page to the front on 全部
//                      (its tests worked out and painted; ms) and switching it from 最近100期
//                      to 全部 (ms); best of five, painting best of nine

#include <limits>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTextStream>

#include "history/drawstore.h"
#include "plans/trendstats.h"
#include "ui/randomnesspage.h"
#include "ui/trendchart.h"
#include "ui/trendwindow.h"

using namespace Qt::StringLiterals;

namespace {

qint64 residentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void openOn(ui::TrendWindow &window, const history::DrawHistory::Draws &list)
{
    window.resize(1080, 720);
    window.chooseRange(ui::TrendWindow::Range::All);
    window.setDraws(list);
    window.show();
    QCoreApplication::processEvents();
    window.repaint();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: bench_trend FILE\n";
        return 2;
    }
    constexpr qint64 Never = std::numeric_limits<qint64>::max();
    qint64 load = Never;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const history::DrawList list = history::DrawStore(arguments.at(1), plans::DefaultGame).load().draws;
        load = std::min(load, timer.elapsed());
    }
    const auto list =
        std::make_shared<const history::DrawList>(history::DrawStore(arguments.at(1), plans::DefaultGame).load().draws);
    const auto none = std::make_shared<const history::DrawList>();

    qint64 added = 0;
    {
        ui::TrendWindow warm;
        openOn(warm, none);
    }
    QCoreApplication::processEvents();
    {
        const qint64 before = residentKiB();
        ui::TrendWindow window;
        openOn(window, list);
        added = residentKiB() - before;
    }

    qint64 open = Never;
    qint64 change = Never;
    qint64 paint = Never; // microseconds
    qint64 pageOpen = Never;
    qint64 pageChange = Never;
    qsizetype rows = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        ui::TrendWindow window;
        openOn(window, list);
        open = std::min(open, timer.nsecsElapsed() / 1000);
        rows = window.model().drawRows();

        window.chooseRange(ui::TrendWindow::Range::Last100);
        QCoreApplication::processEvents();
        timer.restart();
        window.chooseRange(ui::TrendWindow::Range::All);
        window.repaint();
        change = std::min(change, timer.nsecsElapsed() / 1000);

        for (int screen = 0; screen < 9; ++screen) {
            timer.restart();
            window.chart()->viewport()->repaint();
            paint = std::min(paint, timer.nsecsElapsed() / 1000);
        }

        timer.restart();
        window.pages()->setCurrentWidget(window.randomnessPage());
        window.repaint();
        pageOpen = std::min(pageOpen, timer.nsecsElapsed() / 1000);
        window.chooseRange(ui::TrendWindow::Range::Last100);
        QCoreApplication::processEvents();
        timer.restart();
        window.chooseRange(ui::TrendWindow::Range::All);
        window.repaint();
        pageChange = std::min(pageChange, timer.nsecsElapsed() / 1000);
    }
    QTextStream(stdout) << "rows " << rows << "\nload_ms " << load << "\nopen_ms " << open / 1000.0 << "\nchange_ms "
                        << change / 1000.0 << "\npaint_ms " << paint / 1000.0 << "\npage_open_ms " << pageOpen / 1000.0
                        << "\npage_change_ms " << pageChange / 1000.0 << "\nadded_kib " << added << '\n';
    return rows == list->size() && rows > 0 ? 0 : 1;
}
