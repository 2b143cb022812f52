// Times the import and the export of draw files on files made by bench/import.sh.
//   bench_import import STORE FILE   one import of FILE into STORE (ms), the draws added, the
//                                    longest time the import went without asking its progress
//                                    (ms: how late a cancel can be seen) and the process's
//                                    resident memory before it and at its peak (KiB)
//   bench_import export STORE FILE   best of three exports of STORE to FILE (ms)

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include "history/drawexport.h"
#include "history/drawimport.h"
#include "history/drawstore.h"

using namespace Qt::StringLiterals;

namespace {

// A field of /proc/self/status in KiB: VmRSS now, VmHWM the peak so far.
qint64 statusKiB(const QByteArray &field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':'))) {
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

int benchImport(const QString &store, const QString &file)
{
    const qint64 before = statusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    qint64 lastAsked = 0;
    qint64 longestGap = 0;
    const history::ImportResult result =
        history::DrawStore(store, plans::DefaultGame).import(file, [&](qint64, qint64) {
            const qint64 now = timer.elapsed();
            longestGap = std::max(longestGap, now - lastAsked);
            lastAsked = now;
            return true;
        });
    const qint64 took = timer.elapsed();
    longestGap = std::max(longestGap, took - lastAsked);
    QTextStream(stdout) << "import_ms " << took << "\nadded " << result.added << "\nalready " << result.alreadyStored
                        << "\nrepeated " << result.repeatedLines << "\nlongest_gap_ms " << longestGap << "\nbase_kib "
                        << before << "\npeak_kib " << statusKiB("VmHWM") << '\n';
    return result.error == history::ImportError::None ? 0 : 1;
}

int benchExport(const QString &store, const QString &file)
{
    qint64 best = std::numeric_limits<qint64>::max();
    history::ExportResult result;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        result = history::DrawStore(store, plans::DefaultGame).exportTo(file);
        best = std::min(best, timer.elapsed());
    }
    QTextStream(stdout) << "export_ms " << best << "\ndraws " << result.draws << '\n';
    return result.error == history::ExportError::None ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == u"import"_s) {
        return benchImport(arguments.at(2), arguments.at(3));
    }
    if (arguments.size() == 4 && arguments.at(1) == u"export"_s) {
        return benchExport(arguments.at(2), arguments.at(3));
    }
    QTextStream(stderr) << "usage: bench_import import STORE FILE | export STORE FILE\n";
    return 2;
}
