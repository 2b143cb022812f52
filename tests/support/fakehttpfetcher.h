#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>

#include "feed/httpfetcher.h"

// Serves canned bodies by URL and records every URL asked for; a URL without a page fails
// like a download that fetched nothing.
class FakeHttpFetcher final : public HttpFetcher
{
public:
    std::optional<QByteArray> get(const QUrl &url) override;

    QHash<QUrl, QByteArray> pages;
    QList<QUrl> requests;
};
