// Helper of tst_drawstore: appends one large page of draws so the test can kill it half way.
// Arguments: database path, first 期号, number of rows.

#include <QCoreApplication>
#include <QStringList>

#include "history/drawstore.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        return 2;
    }
    const qint32 firstIssue = arguments.at(2).toInt();
    const qint32 count = arguments.at(3).toInt();
    QList<DrawRecord> page;
    page.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        page.append({firstIssue + i, firstIssue + i, u"%1"_s.arg(i % 100000, 5, 10, QChar(u'0'))});
    }
    return appendDraws(arguments.at(1), page) ? 0 : 1;
}
