#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>

#include "feed/httpfetcher.h"

namespace support {

// Serves canned bodies by URL and records every URL asked for. A URL without a page of its own
// gets the common page; without that it fails like a download that fetched nothing.
class FakeHttpFetcher final : public feed::HttpFetcher
{
public:
    std::optional<QByteArray> get(const QUrl &url) override;

    QHash<QUrl, QByteArray> pages;
    std::optional<QByteArray> page;
    QList<QUrl> requests;
    // Runs on every request before the answer, as a slow download lets other events run.
    std::function<void()> onGet;
};

} // namespace support
