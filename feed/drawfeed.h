#pragma once

#include <functional>

#include <QString>

class HttpFetcher;

// The window title while the draws are being brought up to date; the refresh countdown puts the
// normal title back.
inline const QString UpdatingTitle = QStringLiteral("云鹊重庆时时彩二星 V2.0  算号通正在更新彩票数据！");

// Brings the draw database up to date: downloads http://<host>/ssc/3jbzs.php (host may carry a
// port), appends every draw row of the page in page order, and finally shows UpdatingTitle
// through setTitle. A failed download, an empty host (no request is made) or a page without rows
// appends nothing; the title is set in every case. The download is the only wait; see
// QtHttpFetcher for what the window does meanwhile.
void fetchDraws(HttpFetcher &fetcher,
                const QString &host,
                const QString &databasePath,
                const std::function<void(const QString &)> &setTitle);
