// Times a program's start-up from outside, as the screen shows it: starts the program and
// watches single pixels of the X screen until every one has its expected colour, then prints the
// milliseconds since the start and ends the program. It never looks into the program.
//
// usage: bench_startup_probe [--timeout-ms N] X,Y=R,G,B... -- PROGRAM [ARGUMENTS...]
//   Each channel may be off by 8. Prints "startup_ms N"; exit code 1 on a time-out, 2 on a
//   usage error.

#include <cstdio>
#include <cstdlib>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

struct PixelCheck
{
    int x = 0;
    int y = 0;
    QRgb colour = 0;
};

int usage(const char *why)
{
    std::fprintf(stderr,
                 "bench_startup_probe: %s\n"
                 "usage: bench_startup_probe [--timeout-ms N] X,Y=R,G,B... -- PROGRAM [ARGUMENTS...]\n",
                 why);
    return 2;
}

bool holds(QScreen &screen, const PixelCheck &check)
{
    constexpr int Tolerance = 8;
    const QRgb actual = screen.grabWindow(0, check.x, check.y, 1, 1).toImage().pixel(0, 0);
    return std::abs(qRed(actual) - qRed(check.colour)) <= Tolerance
           && std::abs(qGreen(actual) - qGreen(check.colour)) <= Tolerance
           && std::abs(qBlue(actual) - qBlue(check.colour)) <= Tolerance;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStringList args = QGuiApplication::arguments().mid(1);

    int timeoutMs = 60000;
    if (args.size() >= 2 && args.first() == u"--timeout-ms"_s) {
        args.removeFirst();
        timeoutMs = args.takeFirst().toInt();
    }
    static const QRegularExpression checkPattern(u"\\A(\\d+),(\\d+)=(\\d+),(\\d+),(\\d+)\\z"_s);
    QList<PixelCheck> checks;
    while (!args.isEmpty() && args.first() != u"--"_s) {
        const QRegularExpressionMatch m = checkPattern.match(args.takeFirst());
        if (!m.hasMatch())
            return usage("bad check");
        checks.append({m.captured(1).toInt(),
                       m.captured(2).toInt(),
                       qRgb(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt())});
    }
    if (checks.isEmpty() || args.size() < 2)
        return usage("need checks, -- and a program");
    args.removeFirst();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return usage("no screen");

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setProgram(args.takeFirst());
    program.setArguments(args);
    QElapsedTimer clock;
    clock.start();
    program.start();

    qint64 shownMs = -1;
    while (clock.elapsed() < timeoutMs) {
        bool all = true;
        for (const PixelCheck &check : std::as_const(checks)) {
            if (!holds(*screen, check)) {
                all = false;
                break;
            }
        }
        if (all) {
            shownMs = clock.elapsed();
            break;
        }
        QThread::msleep(2);
    }
    program.kill();
    program.waitForFinished();
    if (shownMs < 0) {
        std::fprintf(stderr, "bench_startup_probe: the screen did not show it within %d ms\n", timeoutMs);
        return 1;
    }
    std::printf("startup_ms %lld\n", static_cast<long long>(shownMs));
    return 0;
}
