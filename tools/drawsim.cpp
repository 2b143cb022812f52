// The draw-chart simulator of make demo: serves a page of simulated draws at
// http://127.0.0.1:<port>/ssc/3jbzs.php on a free port, with a new draw every interval, until it
// is ended. Prints "127.0.0.1:<port>" on its first line of output once it listens.
//   sht_drawsim [--interval-ms N]     (default 30000)

#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

#include "tools/drawsimulator.h"
#include "tools/loopback/loopbackhttpserver.h"

using namespace Qt::StringLiterals;
using tools::DrawSimulator;
using tools::LoopbackHttpServer;

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    // Ends with the script that started it, however that script ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Serves simulated draws for the program's demo."_s);
    parser.addHelpOption();
    const QCommandLineOption intervalOption(u"interval-ms"_s,
                                            u"Milliseconds between two draws."_s,
                                            u"ms"_s,
                                            QString::number(DrawSimulator::DefaultInterval.count()));
    parser.addOption(intervalOption);
    parser.process(app);
    bool ok = false;
    const int intervalMs = parser.value(intervalOption).toInt(&ok);
    if (!ok || intervalMs <= 0) {
        std::fprintf(stderr, "sht_drawsim: --interval-ms takes a positive number\n");
        return 2;
    }

    LoopbackHttpServer server;
    if (!server.isListening()) {
        std::fprintf(stderr, "sht_drawsim: cannot listen on 127.0.0.1\n");
        return 1;
    }
    DrawSimulator simulator(
        QDateTime::currentDateTime(), std::chrono::milliseconds(intervalMs), QRandomGenerator::global()->generate());
    simulator.serve(server);
    std::printf("%s\n", qPrintable(server.hostAndPort()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
