// Times the program serving each game on stores made by bench/games.sh, with the desktop and the
// network faked as in the window tests (no download, no pause before the plans):
//   bench_games STOREDIR   STOREDIR holds kerudat.mdb and fc3d.mdb. For each game: the start-up
//                          (the window shown, the store read, the plans computed); the switch from
//                          it to the other game (its store read, the window in its shape, the plans
//                          computed) and back; the record and the trend windows opened on its draws
//                          and painted; and the switch to the other game again with both windows
//                          open, each then in the other game's shape. Best of five, in ms.

#include <limits>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include "app/controller.h"
#include "history/drawhistory.h"
#include "plans/game.h"
#include "tests/support/windowfixture.h"
#include "ui/mainwindow.h"
#include "ui/recordwindow.h"
#include "ui/trendwindow.h"

using namespace Qt::StringLiterals;

namespace {

// Until every step has ended and the whole table has been read.
void waitUntilIdle(const support::WindowFixture &app)
{
    while (app.controller().isBusy() || app.controller().drawHistory().isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Figures
{
    double start = std::numeric_limits<double>::max();
    double record = std::numeric_limits<double>::max();
    double trend = std::numeric_limits<double>::max();
    double switched = std::numeric_limits<double>::max();
    double switchedWithWindows = std::numeric_limits<double>::max();
    qsizetype draws = 0;
};

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool run(const QString &storeDirectory, const plans::Game &game, Figures &figures)
{
    support::WindowFixture app;
    for (const plans::Game &each : plans::Games) {
        const QString target = app.storeDirectory() + u'/' + each.storeFile;
        QFile::remove(target);
        if (!QFile::copy(storeDirectory + u'/' + each.storeFile, target))
            return false;
    }
    app.settings.game = &game;

    QElapsedTimer timer;
    timer.start();
    if (!app.start())
        return false;
    waitUntilIdle(app);
    app.window().repaint();
    figures.start = std::min(figures.start, elapsedMs(timer));
    figures.draws = app.controller().drawHistory().draws()->size();

    const plans::Game &other = plans::Games[(plans::gameIndex(game) + 1) % plans::Games.size()];
    const auto choose = [&app](const plans::Game &chosen) {
        app.window().gameActions().at(qsizetype(plans::gameIndex(chosen)))->trigger();
        waitUntilIdle(app);
        app.window().repaint();
    };
    timer.restart();
    choose(other);
    figures.switched = std::min(figures.switched, elapsedMs(timer));
    choose(game);

    timer.restart();
    if (!app.triggerAction(u"planRecordAction"_s))
        return false;
    waitUntilIdle(app);
    app.controller().recordWindow()->repaint();
    figures.record = std::min(figures.record, elapsedMs(timer));

    timer.restart();
    if (!app.triggerAction(u"trendChartAction"_s))
        return false;
    waitUntilIdle(app);
    app.controller().trendWindow()->repaint();
    figures.trend = std::min(figures.trend, elapsedMs(timer));

    timer.restart();
    choose(other);
    app.controller().recordWindow()->repaint();
    app.controller().trendWindow()->repaint();
    figures.switchedWithWindows = std::min(figures.switchedWithWindows, elapsedMs(timer));
    return &app.controller().game() == &other;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ui::MainWindow::installFontSubstitutions();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: bench_games STOREDIR\n";
        return 2;
    }
    QTextStream out(stdout);
    for (const plans::Game &game : plans::Games) {
        Figures figures;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!run(arguments.at(1), game, figures)) {
                QTextStream(stderr) << "bench_games: the " << game.key.toString() << " run failed\n";
                return 1;
            }
        }
        const QString key = game.key.toString();
        out << key << "_draws " << figures.draws << '\n'
            << key << "_start_ms " << figures.start << '\n'
            << key << "_record_ms " << figures.record << '\n'
            << key << "_trend_ms " << figures.trend << '\n'
            << key << "_switch_ms " << figures.switched << '\n'
            << key << "_switch_windows_ms " << figures.switchedWithWindows << '\n';
    }
    return 0;
}
