// Helper of tst_storefaults: one instance of the program's refresh (download, append, reload)
// run again and again on a draw database that another instance refreshes at the same time.
// Arguments: database path, first 期号, rounds, rows per page. Round r serves the page of
// draws first+r to first+r+rows-1, as a draw-chart site that moves on one draw at a time.
// After each reload it checks what the user would see: no draw twice, none of the draws of
// the reload before gone. Prints "stored <rounds whose page was all there> blank <failed
// reloads>"; exits 3 on a duplicate or a lost draw.

#include <cstdio>

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include "feed/drawfeed.h"
#include "feed/httpfetcher.h"
#include "history/drawstore.h"
#include "tests/support/drawstorefile.h"
#include "tests/support/fakehttpfetcher.h"
#include "tests/support/loadedgrid.h"
#include "tools/drawchartpage.h"

using namespace Qt::StringLiterals;
using support::drawSeries;
using support::FakeHttpFetcher;
using support::LoadedGrid;
using tools::drawChartPage;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    const QString path = arguments.at(1);
    const qint32 firstIssue = arguments.at(2).toInt();
    const int rounds = arguments.at(3).toInt();
    const int pageRows = arguments.at(4).toInt();

    FakeHttpFetcher fetcher;
    const QUrl pageUrl(u"http://draws.test/ssc/3jbzs.php"_s);
    LoadedGrid grid;
    QSet<int> seen;
    int stored = 0;
    int blank = 0;
    for (int round = 0; round < rounds; ++round) {
        fetcher.pages[pageUrl] = drawChartPage(drawSeries(firstIssue + round, pageRows));
        (void)support::fetchDrawsNow(fetcher, u"draws.test"_s, path);
        grid.load(path);
        if (grid.columnCount() != 3) {
            ++blank;
            continue;
        }
        QSet<int> shown;
        for (int row = 1; row < grid.rowCount(); ++row) {
            const int issue = grid.cellText(row, 1).toInt();
            if (shown.contains(issue)) {
                std::fprintf(stderr, "round %d: draw %d shown twice\n", round, issue);
                return 3;
            }
            shown.insert(issue);
        }
        for (const int issue : std::as_const(seen)) {
            if (!shown.contains(issue)) {
                std::fprintf(stderr, "round %d: draw %d lost\n", round, issue);
                return 3;
            }
        }
        seen = shown;
        bool pageThere = true;
        for (qint32 issue = firstIssue + round; issue < firstIssue + round + pageRows; ++issue)
            pageThere = pageThere && shown.contains(issue);
        stored += pageThere ? 1 : 0;
    }
    std::printf("stored %d blank %d\n", stored, blank);
    return 0;
}
