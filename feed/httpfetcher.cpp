#include "feed/httpfetcher.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace feed {

namespace {

bool isHttpScheme(const QString &scheme)
{
    return scheme == "http"_L1 || scheme == "https"_L1;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A body shorter or longer than the length the server announced is not the page it meant to
// send: a connection that broke off mid-body can reach here without an error, depending on when
// the reset is seen. A compressed body is unpacked by the manager, so its length is not comparable.
bool isCutShort(const QNetworkReply &reply, const QByteArray &body)
{
    const QVariant declared = reply.header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!declared.isValid() || !(encoding.isEmpty() || encoding == "identity"))
        return false;
    return body.size() != declared.toLongLong();
}

struct Response
{
    int status = 0;
    QByteArray body;
    QUrl location;
};

// One request without following redirects. Gives nothing on a network error, an error status,
// a body over the limit or when the deadline passes first.
std::optional<Response>
fetchOnce(QNetworkAccessManager &manager, const QUrl &url, const QDeadlineTimer &deadline, qint64 maxBodyBytes)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, u"suanhaotong/1.0"_s);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // The manager owns the reply and deletes it when the download is over.
    QNetworkReply *reply = manager.get(request);
    QByteArray body;
    bool gaveUp = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);

    const auto giveUp = [&] {
        gaveUp = true;
        reply->abort();
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, giveUp);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > maxBodyBytes)
            giveUp();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > maxBodyBytes)
            giveUp();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    if (!deadline.isForever())
        timer.start(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 0)));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (!gaveUp && reply->error() == QNetworkReply::NoError)
        body += reply->readAll();
    Response response{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      body,
                      reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl()};
    const bool failed =
        gaveUp || reply->error() != QNetworkReply::NoError || body.size() > maxBodyBytes || isCutShort(*reply, body);
    reply->deleteLater();
    if (failed)
        return std::nullopt;
    return response;
}

} // namespace

QtHttpFetcher::QtHttpFetcher(FetchLimits limits)
    : m_limits(limits)
{}

std::optional<QByteArray> QtHttpFetcher::get(const QUrl &url)
{
    // The access manager would also read file:, qrc: and data: URLs; the feed only ever asks a web site.
    if (!url.isValid() || !isHttpScheme(url.scheme()))
        return std::nullopt;

    // One manager per download: no connection, cookie or cache outlives the call.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    const QDeadlineTimer deadline(m_limits.timeoutMs);

    // Redirects are followed here rather than by the manager, so that each hop's scheme is checked
    // before it is asked and every hop shares the one deadline.
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        std::optional<Response> response = fetchOnce(manager, current, deadline, m_limits.maxBodyBytes);
        if (!response)
            return std::nullopt;
        if (response->status >= 200 && response->status <= 299)
            return std::move(response->body);
        if (!isRedirect(response->status) || response->location.isEmpty() || redirects >= m_limits.maxRedirects)
            return std::nullopt;
        current = current.resolved(response->location);
        if (!current.isValid() || !isHttpScheme(current.scheme()))
            return std::nullopt;
    }
}

} // namespace feed
