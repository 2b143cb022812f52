// Times the draw page parser on a page of about 1 MiB, for bench/feed.sh.
//   bench_parse generate FILE   writes the page: about 5,000 draw rows among other cells
//   bench_parse parse FILE      parses it seven times; prints rows and the best time (µs)

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTextStream>

#include "feed/drawparser.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype PageBytes = 1024 * 1024;

// Rows as the chart site writes them: the digits backwards at bytes 21 to 25 of the third cell,
// followed by the chart's other cells, which open with attributes and so are no rows.
QByteArray makePage()
{
    QStringEncoder gbk("GBK");
    QByteArray page = "<html><head><title>"_ba + QByteArray(gbk.encode(u"重庆时时彩二星走势图"_s))
                      + "</title></head><body><table>\r\n"_ba;
    const QByteArray tail = "</table></body></html>\r\n"_ba;
    for (int serial = 1; page.size() < PageBytes - 512; ++serial) {
        const QByteArray issue = QByteArray::number(140000000 + serial);
        QByteArray digits = QByteArray::number(serial % 100000).rightJustified(5, '0');
        std::reverse(digits.begin(), digits.end());
        page += "<tr><td >"_ba + QByteArray::number(serial) + "</td>\r\n<td >"_ba + issue
                + "</td>\r\n<td ><span class=\"d\">abcd"_ba + digits + "</span></td>"_ba;
        for (int cell = 0; cell < 5; ++cell)
            page += "<td class=\"z\">"_ba + QByteArray::number((serial + cell) % 10) + "</td>"_ba;
        page += "</tr>\r\n"_ba;
    }
    return page + tail;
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
        rows = parseDraws(page).size();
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
