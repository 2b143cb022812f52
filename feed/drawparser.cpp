#include "feed/drawparser.h"

#include <limits>
#include <optional>

#include <QRegularExpression>
#include <QString>

#include "history/gbktext.h"

using namespace Qt::StringLiterals;

namespace {

// The page's bytes are searched as Latin-1 text, one character per byte, so every length and
// position below counts bytes. The classes are spelt out so that they keep their byte meaning
// whatever the engine's options: a Unicode-aware \s would take 0x85 or 0xA0, which in a GBK page
// are halves of a Chinese character. Vertical tab is written \x0B because the engine's \v means
// all vertical space, 0x85 included. "." stops at a line feed, so a third cell never spans lines.
const QRegularExpression &rowPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression p(
            u"<td >([0-9]*)</td>[ \\t\\n\\r\\f\\x0B]*<td >([0-9]*)</td>[ \\t\\n\\r\\f\\x0B]*<td >(.*?)</td>"_s);
        p.optimize();
        return p;
    }();
    return pattern;
}

// The cell holds ASCII digits only; leading zeros are allowed and any length is bounded here.
std::optional<qint32> cellNumber(QByteArrayView digits)
{
    qint64 value = 0;
    for (const char digit : digits) {
        value = value * 10 + (digit - '0');
        if (value > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return static_cast<qint32>(value);
}

// A long third cell carries the drawn digits backwards at bytes 21 to 25.
QByteArray drawnDigitBytes(QByteArrayView cell)
{
    constexpr qsizetype KeptUnchanged = 5;
    constexpr qsizetype FirstPosition = 21;
    constexpr qsizetype LastPosition = 25;
    if (cell.size() <= KeptUnchanged)
        return cell.toByteArray();
    QByteArray bytes;
    for (qsizetype position = LastPosition; position >= FirstPosition; --position) {
        if (position <= cell.size())
            bytes += cell.at(position - 1);
    }
    return bytes;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

namespace feed {

QList<history::DrawRecord> parseDraws(const QByteArray &page)
{
    QList<history::DrawRecord> rows;
    if (page.isEmpty())
        return rows;

    const QString text = QString::fromLatin1(page);
    const QByteArrayView bytes(page);
    const auto group = [&](const QRegularExpressionMatch &match, int number) {
        return bytes.sliced(match.capturedStart(number), match.capturedLength(number));
    };
    // Each cell is decoded afresh: a lead byte left over at the end of one row must not join the
    // next row's text.
    history::GbkDecoder gbk;

    QRegularExpressionMatchIterator it = rowPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<qint32> serial = cellNumber(group(match, 1));
        const std::optional<qint32> issue = cellNumber(group(match, 2));
        if (!serial || !issue)
            continue;
        const QByteArray digits = drawnDigitBytes(group(match, 3));
        rows.append(history::DrawRecord{
            *serial, *issue, isAscii(digits) ? QString::fromLatin1(digits) : gbk.decode(digits)});
    }
    return rows;
}

} // namespace feed
