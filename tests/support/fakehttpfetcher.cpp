#include "tests/support/fakehttpfetcher.h"

std::optional<QByteArray> FakeHttpFetcher::get(const QUrl &url)
{
    requests.append(url);
    const auto page = pages.constFind(url);
    if (page == pages.cend())
        return std::nullopt;
    return *page;
}
