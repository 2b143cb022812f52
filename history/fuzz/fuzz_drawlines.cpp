// Feeds arbitrary bytes to the draw file reader, as one line and as a whole file, read as the draws
// of each game, and checks what every draw read must satisfy.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include "history/drawlines.h"

namespace {

// A draw's issue is an issue of its game, and its digits are as many ASCII digits as the game's
// draw has, the rest zero.
void checkDraw(const plans::Game &game, qint32 issue, const std::array<char, plans::MaxDrawLength> &digits)
{
    if (!plans::isValidIssue(game, issue))
        std::abort();
    for (int i = 0; i < plans::MaxDrawLength; ++i) {
        const char digit = digits[std::size_t(i)];
        if (i < game.drawLength ? digit < '0' || digit > '9' : digit != 0)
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

// Both the issue's draw number and the draw's digits, in their order, stand in the line.
void checkInLine(const plans::Game &game, const QString &text, const history::LineDraw &draw)
{
    const QString line = asciiForms(text);
    const QString issue = plans::issueText(game, draw.issue);
    if (!line.contains(issue.left(issue.size() - 3)) || !line.contains(issue.right(3)))
        std::abort();
    qsizetype at = 0;
    for (const QChar digit : draw.digitsText()) {
        at = line.indexOf(digit, at);
        if (at < 0)
            std::abort();
        ++at;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const QString line = QString::fromUtf8(bytes);
    QByteArray copy = bytes;
    QBuffer device(&copy);
    if (!device.open(QIODevice::ReadOnly))
        std::abort();
    const qint64 lines = lineCount(bytes);
    // The same bytes, read as the draws of each game.
    for (const plans::Game &game : plans::Games) {
        const history::LineDraw draw = history::readDrawLine(line, game);
        if (draw.kind == history::LineDraw::Kind::Draw) {
            checkDraw(game, draw.issue, draw.digits);
            checkInLine(game, line, draw);
        } else if (draw.issue != 0) {
            std::abort();
        }

        const history::DrawFile file = history::readDrawFile(device, game);
        if (qint64(file.draws.size()) + file.reportedLines > lines)
            std::abort();
        if (file.error == history::ImportError::None && file.draws.empty())
            std::abort();
        for (const history::FileDraw &read : file.draws)
            checkDraw(game, read.issue, read.digits);
    }
    return 0;
}
