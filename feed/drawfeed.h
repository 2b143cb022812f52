#pragma once

#include <functional>

#include <QString>
#include <QtGlobal>

#include "feed/httpfetcher.h"

class QObject;

namespace feed {

// What one fetch did.
struct FetchResult
{
    bool downloaded = false; // the site answered with a page (possibly empty)
    qsizetype rowsFound = 0; // draw rows found on it
    bool allStored = false;  // the store took every row (true for a page without rows)
    // Why no page came: NoHost where no host is set and nothing was asked, else the download's
    // reason; None when a page came.
    enum class Failure
    {
        None,
        NoHost,
        Download,
    } failure = Failure::None;
    DownloadError downloadError = DownloadError::None;

    friend bool operator==(const FetchResult &, const FetchResult &) = default;
};

// The draw chart's page on host (which may carry a port).
QUrl drawChartUrl(const QString &host);

// The append step of a fetch: every draw row of the downloaded page, in page order. A failed
// download (nothing when no host is set) appends nothing, but the store is still opened.
FetchResult storeDraws(const DownloadResult *download, const QString &databasePath);

// Brings the draw database up to date: downloads the draw chart from host and appends its rows,
// then calls done with what it did, unless context is gone by then. With an empty host no
// request is made and done runs before fetchDraws returns; otherwise it runs from the event loop.
void fetchDraws(HttpFetcher &fetcher,
                const QString &host,
                const QString &databasePath,
                const QObject *context,
                std::function<void(const FetchResult &)> done);

} // namespace feed
