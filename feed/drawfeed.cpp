#include "feed/drawfeed.h"

#include <QUrl>

#include "feed/drawparser.h"
#include "history/drawstore.h"

using namespace Qt::StringLiterals;

namespace feed {

QUrl drawChartUrl(const QString &host)
{
    return QUrl(u"http://"_s + host + u"/ssc/3jbzs.php"_s);
}

FetchResult storeDraws(const DownloadResult *download, const QString &databasePath)
{
    const bool downloaded = download && download->isOk();
    // The store is opened even for an empty page, and a rejected row is not a reason to stop:
    // the refresh goes on to show whatever the database holds.
    const QList<history::DrawRecord> rows = parseDraws(downloaded ? download->body : QByteArray());
    FetchResult result;
    result.downloaded = downloaded;
    result.rowsFound = rows.size();
    result.allStored = history::appendDraws(databasePath, rows);
    if (!download)
        result.failure = FetchResult::Failure::NoHost;
    else if (!downloaded)
        result.failure = FetchResult::Failure::Download;
    result.downloadError = download ? download->error : DownloadError::None;
    return result;
}

void fetchDraws(HttpFetcher &fetcher,
                const QString &host,
                const QString &databasePath,
                const QObject *context,
                std::function<void(const FetchResult &)> done)
{
    if (host.isEmpty()) {
        done(storeDraws(nullptr, databasePath));
        return;
    }
    DownloadRequest *request = fetcher.get(drawChartUrl(host));
    QObject::connect(request,
                     &DownloadRequest::finished,
                     context,
                     [databasePath, done = std::move(done)](const DownloadResult &download) {
                         done(storeDraws(&download, databasePath));
                     });
}

} // namespace feed
