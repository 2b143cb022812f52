#pragma once

#include <QString>
#include <QtGlobal>

namespace feed {

class HttpFetcher;

// What one fetch did.
struct FetchResult
{
    bool downloaded = false; // a page came back (possibly empty)
    qsizetype rowsFound = 0; // draw rows found on it
    bool allStored = false;  // the store took every row (true for a page without rows)

    friend bool operator==(const FetchResult &, const FetchResult &) = default;
};

// Brings the draw database up to date: downloads http://<host>/ssc/3jbzs.php (host may carry a
// port) and appends every draw row of the page in page order. A failed download, an empty host
// (no request is made) or a page without rows appends nothing, but the store is still opened.
// The download is the only wait; see QtHttpFetcher for what the window does meanwhile.
FetchResult fetchDraws(HttpFetcher &fetcher, const QString &host, const QString &databasePath);

} // namespace feed
