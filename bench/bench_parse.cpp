// Times the draw page parser on a page of about 1 MiB, for bench/feed.sh.
//   bench_parse generate FILE   writes the page: about 5,000 draw rows among other cells
//   bench_parse parse FILE      parses it seven times; prints rows and the best time (µs)

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include "feed/drawparser.h"
#include "tools/drawchartpage.h"

using namespace Qt::StringLiterals;
using history::DrawRecord;
using tools::drawChartPage;
using tools::DrawChartStyle;

namespace {

constexpr qsizetype PageBytes = 1024 * 1024;

// Rows as the chart site writes them: the digits backwards at bytes 21 to 25 of the third cell,
// followed by the chart's other cells, which open with attributes and so are no rows.
QByteArray makePage()
{
    const DrawChartStyle style{.siteDigits = true, .otherCells = 5};
    const auto draw = [](int serial) {
        return DrawRecord{serial, 140000000 + serial, u"%1"_s.arg(serial % 100000, 5, 10, QChar(u'0'))};
    };
    const qsizetype rowBytes = drawChartPage({draw(1)}, style).size() - drawChartPage({}, style).size();
    QList<DrawRecord> rows;
    for (int serial = 1; drawChartPage({}, style).size() + rows.size() * rowBytes < PageBytes; ++serial)
        rows.append(draw(serial));
    return drawChartPage(rows, style);
}

int generate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(makePage()) < 0)
        return 1;
    return 0;
}

int parse(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray page = file.readAll();
    qint64 bestNs = std::numeric_limits<qint64>::max();
    qsizetype rows = 0;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        rows = feed::parseDraws(page).size();
        bestNs = std::min(bestNs, timer.nsecsElapsed());
    }
    QTextStream out(stdout);
    out << "bytes " << page.size() << "\nrows " << rows << "\nparse_us " << bestNs / 1000 << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == "generate"_L1)
        return generate(args.at(2));
    if (args.size() == 3 && args.at(1) == "parse"_L1)
        return parse(args.at(2));
    QTextStream(stderr) << "usage: bench_parse generate|parse FILE" << Qt::endl;
    return 2;
}
