// Times the draw store on a file made by bench/history.sh.
//   bench_history load FILE                 best of three loads into the grid (ms) and the grid's
//                                           memory: resident growth and the draw list's own (KiB)
//   bench_history append FILE FIRST COUNT   one append of COUNT new draws from 期号 FIRST (ms)
//   bench_history newest FILE COUNT         best of three loads of the newest COUNT draws (ms)

#include <limits>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include "history/drawstore.h"
#include "ui/historymodel.h"

using namespace Qt::StringLiterals;
using history::DrawRecord;
using ui::HistoryModel;

namespace {

qint64 residentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

int benchLoad(const QString &path)
{
    QTextStream out(stdout);
    qint64 best = std::numeric_limits<qint64>::max();
    qint64 memory = 0;
    qsizetype listBytes = 0;
    int rows = 0;
    for (int run = 0; run < 3; ++run) {
        const qint64 before = residentKiB();
        // As the program holds them: the history shares the list, the grid's model shows it.
        auto grid = std::make_unique<HistoryModel>();
        QElapsedTimer timer;
        timer.start();
        const auto draws =
            std::make_shared<const history::DrawList>(history::DrawStore(path, plans::DefaultGame).load().draws);
        grid->setDraws(draws);
        best = std::min(best, timer.elapsed());
        memory = std::max(memory, residentKiB() - before);
        rows = grid->rowCount() - 1;
        listBytes = draws->memoryBytes();
    }
    out << "rows " << rows << "\nload_ms " << best << "\nmemory_kib " << memory << "\nlist_kib " << listBytes / 1024
        << '\n';
    return rows > 0 ? 0 : 1;
}

int benchNewest(const QString &path, qsizetype count)
{
    qint64 best = std::numeric_limits<qint64>::max();
    qsizetype rows = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const history::StoredDraws newest = history::DrawStore(path, plans::DefaultGame).loadNewest(count);
        best = std::min(best, timer.elapsed());
        rows = newest.draws.size();
    }
    QTextStream(stdout) << "rows " << rows << "\nnewest_ms " << best << '\n';
    return rows == count ? 0 : 1;
}

int benchAppend(const QString &path, qint32 first, qint32 count)
{
    QList<DrawRecord> page;
    page.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        page.append({first + i, first + i, u"%1"_s.arg((first + i) % 100000, 5, 10, QChar(u'0'))});
    }
    QElapsedTimer timer;
    timer.start();
    const bool stored = history::DrawStore(path, plans::DefaultGame).append(page) == history::AppendResult::Stored;
    QTextStream(stdout) << "append_ms " << timer.elapsed() << '\n';
    return stored ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"load"_s) {
        return benchLoad(arguments.at(2));
    }
    if (arguments.size() == 5 && arguments.at(1) == u"append"_s) {
        return benchAppend(arguments.at(2), arguments.at(3).toInt(), arguments.at(4).toInt());
    }
    if (arguments.size() == 4 && arguments.at(1) == u"newest"_s) {
        return benchNewest(arguments.at(2), arguments.at(3).toInt());
    }
    QTextStream(stderr) << "usage: bench_history load FILE | append FILE FIRST COUNT | newest FILE COUNT\n";
    return 2;
}
