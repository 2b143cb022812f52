#include "history/drawexport.h"

#include <algorithm>
#include <charconv>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include "history/drawlines.h"
#include "history/drawstore.h"

using namespace Qt::StringLiterals;

namespace history {

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseSensitive;
#endif

// The first bytes of every SQLite database file.
const QByteArray SqliteHeader = QByteArrayLiteral("SQLite format 3\0");

// Written out in pieces of about this size.
constexpr qsizetype PieceBytes = 1024 * 1024;

void appendNumber(QByteArray &out, qint32 value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// A real issue of the game keeps all its digits, as the program shows it (plans::issueText()):
// yymmddNNN has nine, for the draws of 2000 to 2009 are stored as numbers of eight digits or
// fewer and the import reads an issue only with its nine; yyyyNNN has seven.
void appendIssue(QByteArray &out, const plans::Game &game, qint32 issue)
{
    if (plans::isValidIssue(game, issue)) {
        const int width = plans::issueDigits(game);
        char digits[plans::MaxIssueDigits];
        for (int i = width - 1; i >= 0; --i, issue /= 10) {
            digits[i] = char('0' + issue % 10);
        }
        out.append(digits, width);
    } else {
        appendNumber(out, issue);
    }
}

// A text with a comma, a quote or a line break in it is quoted, as Excel does.
void appendField(QByteArray &out, QUtf8StringView text)
{
    const QByteArrayView bytes(text.data(), text.size());
    const bool plain = std::none_of(bytes.begin(), bytes.end(), [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    if (plain) {
        out.append(bytes);
        return;
    }
    out.append('"');
    for (const char c : bytes) {
        if (c == '"') {
            out.append('"');
        }
        out.append(c);
    }
    out.append('"');
}

} // namespace

ExportTarget::ExportTarget(const QString &path)
    : m_file(path)
{}

ExportTarget::~ExportTarget() = default;

bool ExportTarget::open()
{
    return m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool ExportTarget::write(QByteArrayView bytes)
{
    return m_file.write(bytes.data(), bytes.size()) == bytes.size();
}

bool ExportTarget::sync()
{
    // QSaveFile syncs before its rename too, but does not say whether that worked.
    const int handle = m_file.handle();
#ifdef Q_OS_WIN
    return handle != -1 && _commit(handle) == 0;
#else
    return handle != -1 && ::fsync(handle) == 0;
#endif
}

bool ExportTarget::commit()
{
    return m_file.commit();
}

void ExportTarget::discard()
{
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        // After a cancel, commit() only removes the new file.
        (void)m_file.commit();
    }
}

namespace {

// SQLite keeps these beside a database, named after it; it removes or rewrites them as it sees fit.
const QStringList SqliteSideSuffixes = {u"-journal"_s, u"-wal"_s, u"-shm"_s};

// The file's name in its folder with the folder's links resolved, where the file itself need not
// be there; empty where the folder is not.
QString inCanonicalFolder(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + u'/' + info.fileName();
}

// The file that writing to path would write: a file that is there (through a link too) by its
// canonical path; a link to no file yet by the file it names; else the path's own name.
QString canonicalName(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) {
        return canonical;
    }
    return inCanonicalFolder(info.isSymbolicLink() ? info.symLinkTarget() : info.absoluteFilePath());
}

// The side files SQLite may keep for a database: named after the database's name as given, or
// after the file a link of that name leads to.
QStringList sideFileNames(const QString &database)
{
    QStringList names;
    if (database.isEmpty()) {
        return names;
    }
    for (const QString &base : {inCanonicalFolder(database), canonicalName(database)}) {
        for (const QString &suffix : SqliteSideSuffixes) {
            if (!base.isEmpty()) {
                names << base + suffix;
            }
        }
    }
    return names;
}

} // namespace

bool isOwnFile(const QString &path, const QStringList &ownFiles)
{
    const QFileInfo target(path);
    if (target.exists()) {
        const QString canonical = target.canonicalFilePath();
        const bool listed = std::any_of(ownFiles.begin(), ownFiles.end(), [&canonical](const QString &own) {
            const QString ownCanonical = QFileInfo(own).canonicalFilePath();
            return !ownCanonical.isEmpty() && ownCanonical.compare(canonical, FileNameCase) == 0;
        });
        if (listed) {
            return true;
        }
    }
    // An own file's side files, there or not: SQLite deletes or rewrites whatever is under their
    // names.
    const QString written = canonicalName(path);
    const bool side =
        !written.isEmpty() && std::any_of(ownFiles.begin(), ownFiles.end(), [&written](const QString &own) {
            const QStringList names = sideFileNames(own);
            return std::any_of(names.begin(), names.end(), [&written](const QString &name) {
                return name.compare(written, FileNameCase) == 0;
            });
        });
    if (side) {
        return true;
    }
    // Any store, the one beside the program and a hard link or copy of the user's own included.
    QFile file(path);
    return target.exists() && file.open(QIODevice::ReadOnly) && file.read(SqliteHeader.size()) == SqliteHeader;
}

ExportResult DrawStore::exportTo(const QString &filePath, const QStringList &ownFiles)
{
    ExportTarget target(filePath);
    return exportTo(filePath, ownFiles, target);
}

ExportResult DrawStore::exportTo(const QString &filePath, const QStringList &ownFiles, ExportTarget &target)
{
    ExportResult result;
    if (isOwnFile(filePath, QStringList(ownFiles) << m_path)) {
        result.error = ExportError::OwnFile;
        return result;
    }
    const StoredDraws stored = load();
    const DrawList &draws = stored.draws;
    if (draws.fieldNames().isEmpty()) {
        result.error = stored.locked ? ExportError::StoreLocked : ExportError::StoreUnreadable;
        return result;
    }
    if (!target.open()) {
        result.error = ExportError::CannotCreate;
        return result;
    }
    QByteArray piece;
    piece.reserve(PieceBytes + 256);
    piece.append("\xEF\xBB\xBF");
    piece.append(u"序号,期号,开奖号码\r\n"_s.toUtf8());
    bool written = true;
    for (qsizetype i = 0; i < draws.size() && written; ++i) {
        appendNumber(piece, draws.serial(i));
        piece.append(',');
        appendIssue(piece, m_game, draws.issue(i));
        piece.append(',');
        appendField(piece, draws.digitsUtf8(i));
        piece.append("\r\n");
        if (piece.size() >= PieceBytes) {
            written = target.write(piece);
            piece.clear();
        }
    }
    // Each step runs only when the one before it worked; the file takes the name last of all.
    written = written && target.write(piece) && target.sync() && target.commit();
    if (!written) {
        target.discard();
        result.error = ExportError::WriteFailed;
        return result;
    }
    result.draws = draws.size();
    return result;
}

} // namespace history
