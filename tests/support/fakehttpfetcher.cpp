#include "tests/support/fakehttpfetcher.h"

namespace support {

std::optional<QByteArray> FakeHttpFetcher::get(const QUrl &url)
{
    requests.append(url);
    if (onGet)
        onGet();
    const auto own = pages.constFind(url);
    return own != pages.cend() ? std::optional(*own) : page;
}

} // namespace support
