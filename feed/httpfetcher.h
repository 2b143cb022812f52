#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <QtGlobal>

namespace feed {

// Why a download gave no page.
enum class DownloadError
{
    None,
    // Not an http or https URL: nothing was asked.
    UnsupportedUrl,
    // No answer: the connection was refused or broke off, or the host is unknown.
    ConnectionFailed,
    TimedOut,
    // An answer whose status is neither 2xx nor a redirect that may be followed.
    ErrorStatus,
    // A body longer than the limit, announced or as it came.
    TooLarge,
    // A body shorter or longer than its announced length.
    CutShort,
    // A redirect to a scheme other than http or https, or without a place to go.
    BadRedirect,
    TooManyRedirects,
};

// What one download gave: the body of a 2xx answer, or why there is none.
struct DownloadResult
{
    DownloadError error = DownloadError::None;
    // The status of the last answer; 0 where none came.
    int status = 0;
    QByteArray body;

    bool isOk() const
    {
        return error == DownloadError::None;
    }
};

// One download under way. finished() comes once, from the event loop (never from inside the
// call that started it); the request deletes itself afterwards.
class DownloadRequest : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadRequest)

public:
    using QObject::QObject;

signals:
    void finished(const feed::DownloadResult &result);
};

// Starts downloads of one URL each. Requests still running when the fetcher goes are dropped
// without finishing.
class HttpFetcher
{
public:
    virtual ~HttpFetcher() = default;
    virtual DownloadRequest *get(const QUrl &url) = 0;
};

// Bounds on one download, so that a slow, endless or hostile server cannot hold the refresh or
// fill the memory.
struct FetchLimits
{
    int timeoutMs = 10000; // negative: no time limit
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    int maxRedirects = 5;
};

// HttpFetcher on QNetworkAccessManager, one manager per download, so that no connection, cookie
// or cache outlives it. The time limit holds for the whole request, redirects included; a body
// larger than maxBodyBytes is given up as soon as it is exceeded. Only http and https URLs are
// fetched, and followed in redirects; no proxy is used.
class QtHttpFetcher final : public HttpFetcher
{
public:
    explicit QtHttpFetcher(FetchLimits limits = {});
    ~QtHttpFetcher() override;

    DownloadRequest *get(const QUrl &url) override;

private:
    FetchLimits m_limits;
    // Parent of the requests under way.
    QObject m_requests;
};

} // namespace feed
