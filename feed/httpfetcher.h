#pragma once

#include <optional>

#include <QByteArray>
#include <QtGlobal>

class QUrl;

namespace feed {

// Downloads one URL. The draw feed only needs the body of a successful GET; why a download
// failed is never shown, so every failure is simply "nothing fetched".
class HttpFetcher
{
public:
    virtual ~HttpFetcher() = default;
    virtual std::optional<QByteArray> get(const QUrl &url) = 0;
};

// Bounds on one download, so that a slow, endless or hostile server cannot hold the window or
// fill the memory.
struct FetchLimits
{
    int timeoutMs = 10000; // negative: no time limit
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    int maxRedirects = 5;
};

// HttpFetcher on QNetworkAccessManager. get() blocks: it runs a local event loop with
// QEventLoop::ExcludeUserInputEvents until the download ends, so the window keeps repainting
// and timers tick, but no click or key press is served, and no handler starts inside the one
// that is downloading.
// A time-out (for the whole request, redirects included), a connection error, a status other
// than 2xx, a body larger than maxBodyBytes (given up as soon as it is exceeded), a redirect to
// a scheme other than http/https or more than maxRedirects redirects all give std::nullopt.
// Only http and https URLs are fetched; no proxy is used.
class QtHttpFetcher final : public HttpFetcher
{
public:
    explicit QtHttpFetcher(FetchLimits limits = {});

    std::optional<QByteArray> get(const QUrl &url) override;

private:
    FetchLimits m_limits;
};

} // namespace feed
