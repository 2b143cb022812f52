// Feeds arbitrary bytes to the draw file reader, as one line and as a whole file, and checks what
// every draw read must satisfy.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include "history/drawlines.h"

namespace {

// A draw's issue is a real day and draw number, and its digits are five ASCII digits.
void checkDraw(qint32 issue, const std::array<char, 5> &digits)
{
    if (!history::isValidIssue(issue))
        std::abort();
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            std::abort();
    }
}

// The line as the reader sees it: full-width forms as their ASCII letters, digits and signs, the
// ideographic space as a space.
QString asciiForms(QString line)
{
    for (QChar &c : line) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(char16_t(c.unicode() - 0xFEE0));
        else if (c.unicode() == 0x3000)
            c = QChar(u' ');
    }
    return line;
}

// Lines end in LF, CR LF or a lone CR.
qint64 lineCount(const QByteArray &bytes)
{
    qint64 ends = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n' || (bytes.at(i) == '\r' && (i + 1 == bytes.size() || bytes.at(i + 1) != '\n')))
            ++ends;
    }
    return ends + 1;
}

// Both the issue's draw number and the five digits, in their order, stand in the line.
void checkInLine(const QString &text, const history::LineDraw &draw)
{
    const QString line = asciiForms(text);
    const QString issue = QString::number(draw.issue).rightJustified(9, u'0');
    if (!line.contains(issue.left(6)) || !line.contains(issue.right(3)))
        std::abort();
    qsizetype at = 0;
    for (const char digit : draw.digits) {
        at = line.indexOf(QLatin1Char(digit), at);
        if (at < 0)
            std::abort();
        ++at;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const QString line = QString::fromUtf8(bytes);
    const history::LineDraw draw = history::readDrawLine(line);
    if (draw.kind == history::LineDraw::Kind::Draw) {
        checkDraw(draw.issue, draw.digits);
        checkInLine(line, draw);
    } else if (draw.issue != 0) {
        std::abort();
    }

    QByteArray copy = bytes;
    QBuffer device(&copy);
    if (!device.open(QIODevice::ReadOnly))
        std::abort();
    const history::DrawFile file = history::readDrawFile(device);
    const qint64 lines = lineCount(bytes);
    if (qint64(file.draws.size()) + file.reportedLines > lines)
        std::abort();
    if (file.error == history::ImportError::None && file.draws.empty())
        std::abort();
    for (const history::FileDraw &read : file.draws)
        checkDraw(read.issue, read.digits);
    return 0;
}
