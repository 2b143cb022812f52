#include "feed/httpfetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

bool isHttpScheme(const QString &scheme)
{
    return scheme == "http"_L1 || scheme == "https"_L1;
}

bool isSuccess(const QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply.error() == QNetworkReply::NoError && status >= 200 && status <= 299;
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

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, u"suanhaotong/1.0"_s);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_limits.maxRedirects);

    QNetworkReply *reply = manager.get(request);
    QByteArray body;
    bool gaveUp = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);

    const auto giveUp = [&] {
        gaveUp = true;
        reply->abort();
    };
    QObject::connect(&deadline, &QTimer::timeout, &loop, giveUp);
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &target) {
        if (!isHttpScheme(target.scheme())) {
            giveUp();
            return;
        }
        body.clear();
        emit reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > m_limits.maxBodyBytes)
            giveUp();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > m_limits.maxBodyBytes)
            giveUp();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    deadline.start(m_limits.timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    if (gaveUp || !isSuccess(*reply))
        return std::nullopt;
    body += reply->readAll();
    if (body.size() > m_limits.maxBodyBytes)
        return std::nullopt;
    return body;
}
