// Build tool: leaves an empty draw database at the path given, unless a file is already there.
// The program itself never creates the store beside it, so the build ships one there.

#include <QCoreApplication>

#include "history/storefile.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        return 2;
    }
    return history::createEmptyStore(arguments.at(1)) ? 0 : 1;
}
