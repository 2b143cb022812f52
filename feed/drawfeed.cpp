#include "feed/drawfeed.h"

#include <QUrl>

#include "feed/drawparser.h"
#include "feed/httpfetcher.h"
#include "history/drawstore.h"

using namespace Qt::StringLiterals;

namespace feed {

FetchResult fetchDraws(HttpFetcher &fetcher, const QString &host, const QString &databasePath)
{
    std::optional<QByteArray> page;
    if (!host.isEmpty())
        page = fetcher.get(QUrl(u"http://"_s + host + u"/ssc/3jbzs.php"_s));

    // The store is opened even for an empty page, and a rejected row is not a reason to stop:
    // the refresh goes on to show whatever the database holds.
    const QList<history::DrawRecord> rows = parseDraws(page.value_or(QByteArray()));
    const bool allStored = history::appendDraws(databasePath, rows);
    return {page.has_value(), rows.size(), allStored};
}

} // namespace feed
