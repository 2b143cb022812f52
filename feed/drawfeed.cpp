#include "feed/drawfeed.h"

#include <QUrl>

#include "feed/drawparser.h"
#include "feed/httpfetcher.h"
#include "history/drawstore.h"

using namespace Qt::StringLiterals;

void fetchDraws(HttpFetcher &fetcher,
                const QString &host,
                const QString &databasePath,
                const std::function<void(const QString &)> &setTitle)
{
    std::optional<QByteArray> page;
    if (!host.isEmpty())
        page = fetcher.get(QUrl(u"http://"_s + host + u"/ssc/3jbzs.php"_s));

    // The store is opened even for an empty page, and a rejected row is not a reason to stop:
    // the refresh goes on to show whatever the database holds.
    const bool allStored = appendDraws(databasePath, parseDraws(page.value_or(QByteArray())));
    Q_UNUSED(allStored)

    setTitle(UpdatingTitle);
}
