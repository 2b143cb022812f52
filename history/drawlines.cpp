#include "history/drawlines.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <QIODevice>
#include <QStringDecoder>
#include <QVarLengthArray>

#include "history/gbktext.h"

using namespace Qt::StringLiterals;

namespace history {

namespace {

// Read in pieces this large; a line may run over into the next piece.
constexpr qint64 PieceBytes = 1024 * 1024;
// Progress is told, and cancel asked, once per this many lines.
constexpr qint64 LinesPerProgress = 4096;
// The bytes of the shortest line that holds a draw of the game, "160115120 90544" or
// "2026026 099" and its line end: room for this many draws is set aside up front, so the list
// never grows by copying itself.
qint64 leastBytesPerDraw(const plans::Game &game)
{
    return plans::issueDigits(game) + 1 + game.drawLength + 1;
}

template <typename Char> class LineScanner
{
public:
    LineScanner(const Char *text, qsizetype length, const plans::Game &game)
        : m_text(text)
        , m_length(length)
        , m_game(game)
        , m_drawLength(game.drawLength)
    {}

    LineDraw scan()
    {
        findRuns();
        findCandidates();
        return pair();
    }

private:
    struct Run
    {
        qsizetype begin = 0;
        qsizetype end = 0;
        bool inert = false;

        qsizetype size() const
        {
            return end - begin;
        }
    };

    struct Candidate
    {
        bool isIssue = false;
        bool valid = false;
        qint32 issue = 0;
        std::array<char, plans::MaxDrawLength> digits{};
    };

    // The code unit at i, 0 outside the line. Full-width forms read as their ASCII letters, digits
    // and signs, the ideographic space as a space, as Unicode's compatibility mapping (NFKC) has
    // them: Chinese text often writes "１６０１１５１２０，９０５４４".
    char32_t at(qsizetype i) const
    {
        if (i < 0 || i >= m_length) {
            return 0;
        }
        const auto c = char32_t(static_cast<std::make_unsigned_t<Char>>(m_text[i]));
        if (c >= 0xFF01 && c <= 0xFF5E) {
            return c - 0xFEE0;
        }
        return c == 0x3000 ? u' ' : c;
    }

    static bool isDigit(char32_t c)
    {
        return c >= u'0' && c <= u'9';
    }

    static bool isLetter(char32_t c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    }

    // What may stand between the digits of a draw written one by one (full-width commas and
    // spaces read as these).
    static bool isDigitSeparator(char32_t c)
    {
        return c == u',' || c == u' ' || c == u'\t' || c == u'|' || c == u'"';
    }

    qint64 value(const Run &run) const
    {
        qint64 number = 0;
        for (qsizetype i = run.begin; i < run.end; ++i) {
            number = number * 10 + (at(i) - u'0');
        }
        return number;
    }

    void findRuns()
    {
        for (qsizetype i = 0; i < m_length;) {
            if (!isDigit(at(i))) {
                ++i;
                continue;
            }
            Run run{i, i};
            while (isDigit(at(run.end))) {
                ++run.end;
            }
            const char32_t before = at(run.begin - 1);
            const char32_t after = at(run.end);
            const bool glued = isLetter(before) || isLetter(after);
            const bool decimal =
                (before == u'.' && isDigit(at(run.begin - 2))) || (after == u'.' && isDigit(at(run.end + 1)));
            const bool negative = before == u'-' && !isDigit(at(run.begin - 2));
            run.inert = glued || decimal || negative;
            m_runs.append(run);
            i = run.end;
        }
    }

    // Whether a run of that many digits, before a '-' and the three digits of a draw number,
    // is the head of an issue of the game's form: yymmdd or yyyymmdd of a day, yyyy of a year.
    bool isIssueHead(qsizetype digits) const
    {
        switch (m_game.issueForm) {
        case plans::IssueForm::DayAndDraw:
            return digits == 6 || digits == 8;
        case plans::IssueForm::YearAndDraw:
            return digits == 4;
        }
        return false;
    }

    // The head of an issue (see isIssueHead()) and a draw number, as the game's issue: yymmddNNN
    // (yyyymmdd of the years 2000 to 2099 only), yyyyNNN.
    Candidate issueOf(qint64 head, qsizetype headDigits, qint64 number) const
    {
        Candidate candidate;
        candidate.isIssue = true;
        if (m_game.issueForm == plans::IssueForm::DayAndDraw && headDigits == 8) {
            if (head / 1000000 != 20) {
                return candidate;
            }
            head %= 1000000;
        }
        const qint64 issue = head * 1000 + number;
        candidate.valid = plans::isValidIssue(m_game, issue);
        candidate.issue = candidate.valid ? qint32(issue) : 0;
        return candidate;
    }

    void addDraw(const Run *const *runs, int count)
    {
        Candidate candidate;
        for (int digit = 0; digit < m_drawLength; ++digit) {
            const Run &run = *runs[count == 1 ? 0 : digit];
            candidate.digits[std::size_t(digit)] = char(at(run.begin + (count == 1 ? digit : 0)));
        }
        m_candidates.append(candidate);
    }

    // As many one-digit runs in a row as a draw has digits make a draw; any other number of them
    // makes none.
    void endChain()
    {
        if (m_chain.size() == m_drawLength) {
            addDraw(m_chain.constData(), m_drawLength);
        }
        m_chain.clear();
    }

    bool onlySeparatorsBetween(qsizetype begin, qsizetype end) const
    {
        for (qsizetype i = begin; i < end; ++i) {
            if (!isDigitSeparator(at(i))) {
                return false;
            }
        }
        return true;
    }

    void findCandidates()
    {
        for (qsizetype r = 0; r < m_runs.size(); ++r) {
            const Run &run = m_runs.at(r);
            if (!run.inert && run.size() == 1) {
                if (!m_chain.isEmpty() && !onlySeparatorsBetween(m_chain.last()->end, run.begin)) {
                    endChain();
                }
                m_chain.append(&run);
                continue;
            }
            endChain();
            if (run.inert) {
                continue;
            }
            const bool separatedNumber = r + 1 < m_runs.size() && isIssueHead(run.size()) && at(run.end) == u'-'
                                         && m_runs.at(r + 1).begin == run.end + 1 && m_runs.at(r + 1).size() == 3
                                         && !m_runs.at(r + 1).inert;
            if (separatedNumber) {
                m_candidates.append(issueOf(value(run), run.size(), value(m_runs.at(r + 1))));
                ++r;
            } else if (isIssueHead(run.size() - 3)) {
                // The whole issue in one run: the head and its draw number's three digits.
                m_candidates.append(issueOf(value(run) / 1000, run.size() - 3, value(run) % 1000));
            } else if (run.size() == m_drawLength) {
                const Run *single = &run;
                addDraw(&single, 1);
            }
        }
        endChain();
    }

    LineDraw pair() const
    {
        LineDraw line;
        int issues = 0;
        int drawsBeforeAnIssue = 0;
        int pairs = 0;
        bool crowded = false;
        const Candidate *issue = nullptr;
        const Candidate *draw = nullptr;
        for (qsizetype c = 0; c < m_candidates.size();) {
            const Candidate &candidate = m_candidates.at(c);
            if (!candidate.isIssue) {
                drawsBeforeAnIssue += issues == 0 ? 1 : 0;
                draw = issues == 0 ? &candidate : draw;
                ++c;
                continue;
            }
            ++issues;
            qsizetype next = c + 1;
            while (next < m_candidates.size() && !m_candidates.at(next).isIssue) {
                ++next;
            }
            const qsizetype own = next - c - 1;
            if (own == 1) {
                ++pairs;
                issue = &candidate;
                draw = &m_candidates.at(c + 1);
            }
            crowded = crowded || own > 1;
            c = next;
        }
        const bool onlyDrawInFront = issues == 1 && drawsBeforeAnIssue == 1 && pairs == 0 && !crowded;
        if (onlyDrawInFront) {
            issue = &*std::find_if(m_candidates.cbegin(), m_candidates.cend(), [](const Candidate &candidate) {
                return candidate.isIssue;
            });
        }
        if ((pairs == 1 && !crowded) || onlyDrawInFront) {
            if (issue->valid) {
                line.kind = LineDraw::Kind::Draw;
                line.issue = issue->issue;
                line.digits = draw->digits;
            } else {
                line.kind = LineDraw::Kind::Reported;
            }
            return line;
        }
        // Whatever digits the line holds, the player is told it was not read: a mistyped issue
        // or a line of several draws is not lost without a word.
        line.kind = m_runs.isEmpty() ? LineDraw::Kind::None : LineDraw::Kind::Reported;
        return line;
    }

    const Char *m_text;
    qsizetype m_length;
    const plans::Game &m_game;
    const int m_drawLength;
    QVarLengthArray<Run, 32> m_runs;
    QVarLengthArray<const Run *, 8> m_chain;
    QVarLengthArray<Candidate, 8> m_candidates;
};

template <typename Char> LineDraw scanLine(const Char *text, qsizetype length, const plans::Game &game)
{
    return LineScanner<Char>(text, length, game).scan();
}

bool isAscii(const char *text, qsizetype length)
{
    unsigned char high = 0;
    for (qsizetype i = 0; i < length; ++i) {
        high |= static_cast<unsigned char>(text[i]);
    }
    return high < 0x80;
}

// Reads a file line by line, in pieces.
class FileReader
{
public:
    FileReader(QIODevice &device, const plans::Game &game, const ImportProgress &progress)
        : m_device(device)
        , m_game(game)
        , m_progress(progress)
    {}

    void read(DrawFile &file)
    {
        const qint64 size = m_device.size();
        file.draws.reserve(std::size_t(size / leastBytesPerDraw(m_game) + 1));
        if (!m_device.seek(0)) {
            file.error = ImportError::FileUnreadable;
            return;
        }
        // A small file takes a small buffer; a long line makes it grow up to the longest allowed.
        const qint64 piece = std::clamp<qint64>(size, 1, PieceBytes);
        QByteArray buffer(piece, Qt::Uninitialized);
        qsizetype begin = 0;
        qsizetype filled = 0;
        qint64 bytesRead = 0;
        qint64 consumed = 0;
        qint64 lineNumber = 0;
        bool marked = false;
        bool atEnd = false;
        while (true) {
            const char *data = buffer.constData();
            // A line ends at LF, CR LF or a lone CR (old Mac files). A CR at the end of what was
            // read so far may be the first half of a CR LF: more is read first.
            const char *lineStart = data + begin;
            const auto *lf = static_cast<const char *>(std::memchr(lineStart, '\n', std::size_t(filled - begin)));
            const char *limit = lf ? lf : data + filled;
            const auto *cr = static_cast<const char *>(std::memchr(lineStart, '\r', std::size_t(limit - lineStart)));
            const bool crAtEdge = cr && !lf && cr + 1 == data + filled && !atEnd;
            const char *end = cr && !crAtEdge ? cr : lf;
            if (!end && !atEnd) {
                if (filled - begin > MaxImportLineBytes + 1) {
                    file.error = ImportError::LineTooLong;
                    file.errorLine = lineNumber + 1;
                    return;
                }
                std::memmove(buffer.data(), lineStart, std::size_t(filled - begin));
                filled -= begin;
                begin = 0;
                if (buffer.size() < filled + piece) {
                    buffer.resize(filled + piece);
                }
                const qint64 got = m_device.read(buffer.data() + filled, piece);
                if (got < 0) {
                    file.error = ImportError::FileUnreadable;
                    return;
                }
                if (std::memchr(buffer.constData() + filled, '\0', std::size_t(got))) {
                    file.error = ImportError::FileBinary;
                    return;
                }
                if (bytesRead == 0 && got >= 3 && std::memcmp(buffer.constData(), "\xEF\xBB\xBF", 3) == 0) {
                    begin = 3;
                    consumed = 3;
                    marked = true;
                }
                bytesRead += got;
                filled += got;
                atEnd = got == 0;
                continue;
            }
            if (!end && begin == filled) {
                break;
            }
            const qsizetype length = (end ? end : data + filled) - lineStart;
            // The line end's own bytes: CR LF two, LF or CR one, none at the end of the file.
            const qsizetype endBytes = !end ? 0 : (end == cr && cr + 1 == lf) ? 2 : 1;
            ++lineNumber;
            if (length > MaxImportLineBytes) {
                file.error = ImportError::LineTooLong;
                file.errorLine = lineNumber;
                return;
            }
            readLine(lineStart, length, lineNumber, file);
            consumed += length + endBytes;
            begin += length + endBytes;
            if (lineNumber % LinesPerProgress == 0 && m_progress && !m_progress(consumed, size)) {
                file.error = ImportError::Cancelled;
                return;
            }
        }
        file.changed = bytesRead != size || m_device.size() != size;
        if (bytesRead == (marked ? 3 : 0)) {
            file.error = ImportError::FileEmpty;
        } else if (m_progress && !m_progress(size, size)) {
            file.error = ImportError::Cancelled;
        } else if (file.draws.empty()) {
            file.error = ImportError::NoDraws;
        }
    }

private:
    // Each line is read in its own encoding: UTF-8 where its bytes are valid UTF-8, GBK where they
    // are not. A file saved as UTF-8 with one stray byte of another code page then loses at most
    // that line, which is reported, and a file that mixes both is read whole.
    void readLine(const char *bytes, qsizetype length, qint64 lineNumber, DrawFile &file)
    {
        LineDraw line;
        if (isAscii(bytes, length)) {
            line = scanLine(bytes, length, m_game);
        } else {
            m_utf8.resetState();
            m_text.resize(m_utf8.requiredSpace(length));
            const QChar *end = m_utf8.appendToBuffer(m_text.data(), QByteArrayView(bytes, length));
            if (m_utf8.hasError()) {
                m_text = m_gbk.decode(QByteArrayView(bytes, length));
            } else {
                m_text.truncate(end - m_text.constData());
            }
            line = scanLine(reinterpret_cast<const char16_t *>(m_text.constData()), m_text.size(), m_game);
        }
        if (line.kind == LineDraw::Kind::Draw) {
            file.draws.push_back({line.issue, line.digits});
        } else if (line.kind == LineDraw::Kind::Reported) {
            ++file.reportedLines;
            if (file.firstReportedLines.size() < FirstFew) {
                file.firstReportedLines.append(lineNumber);
            }
        }
    }

    QIODevice &m_device;
    const plans::Game &m_game;
    const ImportProgress &m_progress;
    QStringDecoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    GbkDecoder m_gbk;
    QString m_text;
};

} // namespace

QString LineDraw::digitsText() const
{
    const auto end = std::find(digits.cbegin(), digits.cend(), '\0');
    return QString::fromLatin1(digits.data(), qsizetype(end - digits.cbegin()));
}

LineDraw readDrawLine(QStringView line, const plans::Game &game)
{
    return scanLine(line.utf16(), line.size(), game);
}

DrawFile readDrawFile(QIODevice &device, const plans::Game &game, const ImportProgress &progress)
{
    DrawFile file;
    if (device.size() > MaxImportFileBytes) {
        file.error = ImportError::FileTooLarge;
        return file;
    }
    FileReader reader(device, game, progress);
    reader.read(file);
    return file;
}

} // namespace history
