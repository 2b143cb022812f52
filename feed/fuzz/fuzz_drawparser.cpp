// Feeds arbitrary bytes to the draw page parser and checks what every parsed row must satisfy.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "feed/drawparser.h"

namespace {

// The shortest possible row: three empty cells with nothing between them.
constexpr qsizetype ShortestRowBytes = 30;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray page = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<history::DrawRecord> rows = feed::parseDraws(page);

    if (rows.size() > page.size() / ShortestRowBytes)
        std::abort();
    for (const history::DrawRecord &row : rows) {
        // Numbers are digit runs, and a run past the 32-bit range drops its row.
        if (row.serial < 0 || row.issue < 0)
            std::abort();
        // At most five bytes are kept, and GBK never makes more characters than bytes.
        if (row.digits.size() > 5)
            std::abort();
    }
    return 0;
}
