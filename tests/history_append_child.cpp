// Helper of tst_drawstore and tst_storefaults: appends one large page of draws so a test can kill
// it half way or let it run out of disk. Arguments: database path, first 期号, number of rows.

#include <QCoreApplication>
#include <QStringList>

#include "history/drawstore.h"
#include "tests/support/drawstorefile.h"

using history::DrawRecord;
using support::drawSeries;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        return 2;
    }
    const QList<DrawRecord> page = drawSeries(arguments.at(2).toInt(), arguments.at(3).toInt());
    return history::DrawStore(arguments.at(1), plans::DefaultGame).append(page) == history::AppendResult::Stored ? 0
                                                                                                                 : 1;
}
