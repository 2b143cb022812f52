#include "history/drawimport.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include "history/sqlitestore.h"
#include "history/storefile.h"

using namespace Qt::StringLiterals;

namespace history {

namespace {

// Progress is told, and cancel asked, once per this many rows.
constexpr qint64 RowsPerProgress = 4096;
// Enough cache for the table and index of a few million draws, so no page is written twice. A
// file that sets its own cache size (PRAGMA default_cache_size) keeps it.
constexpr const char *CacheSize = "PRAGMA cache_size = -131072";
constexpr int SqliteDefaultCacheSize = -2000;
// Five digits give this many draws.
constexpr std::size_t DigitCodes = 100000;

ImportError storeError(int result)
{
    switch (result & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ImportError::StoreBusy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_ERROR:
        return ImportError::StoreUnavailable;
    default:
        return ImportError::StoreWriteFailed;
    }
}

// Once the store is being written, any failure but a lock is a failure to write: a journal that
// cannot be made in a read-only folder, a full disk, a row the table rejects.
ImportError writeError(int result)
{
    const ImportError error = storeError(result);
    return error == ImportError::StoreBusy ? error : ImportError::StoreWriteFailed;
}

// One row of the table as the import sees it, in 12 bytes: a store of millions of draws is read
// whole to be numbered anew. A row that does not fit (a 序号 that is no 32-bit integer, a
// 期号 that is no issue or not stored as an integer, a rowid beyond 31 bits) keeps the rest of
// what it needs in a list of its own, which ref then points into.
struct StoredRow
{
    // The valid issue, or 0.
    qint32 issue = 0;
    // 序号 as the grid reads it.
    qint32 gridSerial = 0;
    // The rowid, or OddRow | the index of the row's entry among the odd rows.
    quint32 ref = 0;
};
static_assert(sizeof(StoredRow) == 12);

constexpr quint32 OddRow = 0x80000000u;

struct OddRowData
{
    sqlite3_int64 rowid = 0;
    sqlite3_int64 serial = 0;
    // 期号 as the grid reads it.
    qint32 gridIssue = 0;
    bool integerSerial = false;
};

// What the store holds for one issue of the file.
enum class Stored : quint8
{
    No,
    SameDigits,
    OtherDigits,
};

// A 期号 as stored: an integer, or a text or real that holds one.
qint64 storedIssue(sqlite3_stmt *row, int column)
{
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(row, column);
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(row, column);
        return value >= 0 && value < 1e12 && value == double(qint64(value)) ? qint64(value) : 0;
    }
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        const int bytes = sqlite3_column_bytes(row, column);
        bool ok = false;
        const qint64 value = bytes <= 12 ? QByteArrayView(text, bytes).toLongLong(&ok) : 0;
        return ok && value >= 0 && QByteArrayView(text, bytes).front() != '+' ? value : 0;
    }
    default:
        return 0;
    }
}

QString digitsText(const std::array<char, 5> &digits)
{
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

// One import's work on an open store, inside its transaction.
class StoreImport
{
public:
    StoreImport(const sql::Connection &db, std::vector<FileDraw> &draws, ImportResult &result, const ImportProgress &progress)
        : m_db(db)
        , m_draws(draws)
        , m_result(result)
        , m_progress(progress)
    {}

    ImportError run()
    {
        sql::Statement count(m_db, sql::countRowsSql());
        if (!count.isValid()) {
            return ImportError::StoreUnavailable;
        }
        const int step = sqlite3_step(count.get());
        if (step != SQLITE_ROW) {
            return storeError(step);
        }
        const qint64 rowCount = sqlite3_column_int64(count.get(), 0);
        m_rows.reserve(std::size_t(rowCount));
        // Each row is read, sorted and numbered; each draw of the file sorted and stored.
        m_work = rowCount * 3 + qint64(m_draws.size()) * 2;
        sortDraws();
        if (!tick(qint64(m_draws.size()))) {
            return ImportError::Cancelled;
        }
        ImportError error = readRows();
        if (error != ImportError::None) {
            return error;
        }
        if (!sortRows()) {
            return ImportError::Cancelled;
        }
        if (!countOutcomes()) {
            return ImportError::Cancelled;
        }
        return write();
    }

private:
    // Oldest first; among draws of the same issue the file's first line comes first. Then one
    // entry for each issue.
    void sortDraws()
    {
        const auto byIssue = [](const FileDraw &a, const FileDraw &b) {
            return a.issue < b.issue;
        };
        const bool newestFirst = std::adjacent_find(m_draws.begin(),
                                                    m_draws.end(),
                                                    [](const FileDraw &a, const FileDraw &b) {
                                                        return a.issue <= b.issue;
                                                    })
                                 == m_draws.end();
        if (newestFirst) {
            std::reverse(m_draws.begin(), m_draws.end());
        } else if (!std::is_sorted(m_draws.begin(), m_draws.end(), byIssue)) {
            std::stable_sort(m_draws.begin(), m_draws.end(), byIssue);
        }
        m_stored.assign(m_draws.size(), Stored::No);
    }

    // The index of the first of the file's draws (sorted) for an issue, or the count of draws.
    // Stored rows mostly come in the order of their issues: the search looks first just after
    // where it last found one, and goes through the whole list only where that fails.
    std::size_t runStart(qint32 issue)
    {
        const auto before = [](const FileDraw &a, qint32 b) {
            return a.issue < b;
        };
        constexpr std::size_t Near = 8;
        auto found = m_draws.end();
        if (m_finger < m_draws.size() && m_draws[m_finger].issue <= issue) {
            const auto nearEnd = m_draws.begin() + std::ptrdiff_t(std::min(m_finger + Near, m_draws.size()));
            found = std::lower_bound(m_draws.begin() + std::ptrdiff_t(m_finger), nearEnd, issue, before);
            if (found == nearEnd && nearEnd != m_draws.end()) {
                found = std::lower_bound(nearEnd, m_draws.end(), issue, before);
            }
        } else {
            found = std::lower_bound(m_draws.begin(), m_draws.end(), issue, before);
        }
        if (found == m_draws.end() || found->issue != issue) {
            return m_draws.size();
        }
        const auto first = std::size_t(found - m_draws.begin());
        m_finger = first + 1;
        return first;
    }

    // One past the last of the file's draws for the issue of the draw at first.
    std::size_t runEnd(std::size_t first) const
    {
        std::size_t end = first + 1;
        while (end < m_draws.size() && m_draws[end].issue == m_draws[first].issue) {
            ++end;
        }
        return end;
    }

    ImportError readRows()
    {
        sql::Statement select(m_db, sql::rowsWithRowidSql());
        if (!select.isValid()) {
            return ImportError::StoreUnavailable;
        }
        sqlite3_stmt *row = select.get();
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(row)) == SQLITE_ROW) {
            const sqlite3_int64 rowid = sqlite3_column_int64(row, 0);
            const bool integerSerial = sqlite3_column_type(row, 1) == SQLITE_INTEGER;
            const sqlite3_int64 serial = sqlite3_column_int64(row, 1);
            const qint64 issue = storedIssue(row, 2);
            StoredRow stored;
            stored.issue = isValidIssue(issue) ? qint32(issue) : 0;
            stored.gridSerial = qint32(serial);
            const bool plain = stored.issue != 0 && sqlite3_column_type(row, 2) == SQLITE_INTEGER && integerSerial
                               && serial == stored.gridSerial && rowid >= 0 && rowid < sqlite3_int64(OddRow);
            if (plain) {
                stored.ref = quint32(rowid);
            } else {
                stored.ref = OddRow | quint32(m_odd.size());
                m_odd.push_back({rowid, serial, qint32(sqlite3_column_int64(row, 2)), integerSerial});
            }
            m_rows.push_back(stored);
            if (stored.issue != 0) {
                const std::size_t first = runStart(stored.issue);
                if (first < m_draws.size()) {
                    const std::array<char, 5> &digits = m_draws[first].digits;
                    const int bytes = sqlite3_column_bytes(row, 3);
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, 3));
                    const bool same = text && bytes == 5 && std::equal(digits.begin(), digits.end(), text);
                    if (same) {
                        m_stored[first] = Stored::SameDigits;
                    } else if (m_stored[first] == Stored::No) {
                        m_stored[first] = Stored::OtherDigits;
                        m_otherRows.insert(stored.issue, rowid);
                    }
                }
            }
            if (!tick()) {
                return ImportError::Cancelled;
            }
        }
        return step == SQLITE_DONE ? ImportError::None : storeError(step);
    }

    sqlite3_int64 rowid(const StoredRow &row) const
    {
        return row.ref & OddRow ? m_odd[row.ref & ~OddRow].rowid : sqlite3_int64(row.ref);
    }

    qint32 gridIssue(const StoredRow &row) const
    {
        return row.ref & OddRow ? m_odd[row.ref & ~OddRow].gridIssue : row.issue;
    }

    // Oldest first: rows that hold no issue, in the grid's order, then the draws by issue. Rows of
    // the same issue (a table without a unique 期号) keep the grid's order among themselves.
    bool olderFirst(const StoredRow &a, const StoredRow &b) const
    {
        if ((a.issue != 0) != (b.issue != 0)) {
            return a.issue == 0;
        }
        if (a.issue != b.issue) {
            return a.issue < b.issue;
        }
        if (a.gridSerial != b.gridSerial) {
            return a.gridSerial < b.gridSerial;
        }
        const qint32 issueA = gridIssue(a);
        const qint32 issueB = gridIssue(b);
        if (issueA != issueB) {
            return issueA < issueB;
        }
        return rowid(a) < rowid(b);
    }

    bool sortRows()
    {
        const auto older = [this](const StoredRow &a, const StoredRow &b) {
            return olderFirst(a, b);
        };
        if (!std::is_sorted(m_rows.begin(), m_rows.end(), older)) {
            std::sort(m_rows.begin(), m_rows.end(), older);
        }
        return tick(qint64(m_rows.size()));
    }

    QString storedText(sqlite3_int64 rowid)
    {
        sql::Statement select(m_db, sql::digitsOfRowSql());
        if (!select.isValid()) {
            return {};
        }
        sqlite3_bind_int64(select.get(), 1, rowid);
        if (sqlite3_step(select.get()) != SQLITE_ROW) {
            return {};
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(select.get(), 0));
        return QString::fromUtf8(text, sqlite3_column_bytes(select.get(), 0));
    }

    void noteConflict(qint32 issue, const QString &kept, const QString &digits, qint64 lines, bool withinFile)
    {
        qint64 &count = withinFile ? m_result.fileConflictingDraws : m_result.conflictingDraws;
        QList<ImportConflict> &first = withinFile ? m_result.firstFileConflicts : m_result.firstConflicts;
        ++count;
        if (first.size() < FirstFew) {
            first.append({issue, kept, digits, lines});
        }
    }

    static int digitsCode(const std::array<char, 5> &digits)
    {
        int code = 0;
        for (const char digit : digits) {
            code = code * 10 + (digit - '0');
        }
        return code;
    }

    // The lines of one issue's draws, from first to end, with other digits than every line before
    // them, in the file's order; how many lines gave each is in m_linesOf.
    void findDistinct(std::size_t first, std::size_t end)
    {
        m_distinct.clear();
        if (end - first == 1) {
            m_distinct.push_back(first);
            return;
        }
        if (m_linesOf.empty()) {
            m_linesOf.assign(DigitCodes, 0);
        }
        for (std::size_t line = first; line < end; ++line) {
            if (m_linesOf[std::size_t(digitsCode(m_draws[line].digits))]++ == 0) {
                m_distinct.push_back(line);
            }
        }
    }

    qint64 takeLines(std::size_t line, std::size_t first, std::size_t end)
    {
        if (end - first == 1) {
            return 1;
        }
        qint64 &lines = m_linesOf[std::size_t(digitsCode(m_draws[line].digits))];
        const qint64 taken = lines;
        lines = 0;
        return taken;
    }

    // What became of every issue of the file: new, stored already, in conflict with the store or
    // within the file; and of its lines, which repeat an earlier one. An issue with several digits
    // in the file may count both as stored already and as a conflict. This counts no work of its
    // own, but asks the progress as often as the rest does, so that a cancel is seen meanwhile;
    // false once it was.
    bool countOutcomes()
    {
        qint64 issues = 0;
        for (std::size_t first = 0, end = 0; first < m_draws.size(); first = end) {
            if (++issues % RowsPerProgress == 0 && !ask()) {
                return false;
            }
            end = runEnd(first);
            const qint32 issue = m_draws[first].issue;
            const Stored stored = m_stored[first];
            findDistinct(first, end);
            m_result.repeatedLines += qint64(end - first) - qint64(m_distinct.size());
            // The first line of an issue the store lacks is stored; the digits of every other line
            // are compared with the draw that is kept for its issue.
            const QString kept = stored == Stored::OtherDigits ? storedText(m_otherRows.value(issue))
                                                               : digitsText(m_draws[first].digits);
            bool same = false;
            bool conflict = false;
            for (const std::size_t line : m_distinct) {
                const qint64 lines = takeLines(line, first, end);
                const QString digits = digitsText(m_draws[line].digits);
                if (line == first && stored == Stored::No) {
                    ++m_newDraws;
                } else if (digits == kept) {
                    same = true;
                } else {
                    conflict = true;
                    noteConflict(issue, kept, digits, lines, stored == Stored::No);
                }
            }
            m_result.alreadyStored += same ? 1 : 0;
            if (conflict) {
                ++(stored == Stored::No ? m_result.fileConflicts : m_result.conflicts);
            }
        }
        return true;
    }

    // Walks the stored rows and the file's new draws together, oldest first, numbering each row
    // and writing the new draws and the rows whose 序号 changes.
    ImportError write()
    {
        const qint64 rows = qint64(m_rows.size()) + m_newDraws;
        qint64 top = 0;
        if (!m_rows.empty()) {
            top = std::max_element(m_rows.begin(), m_rows.end(), [](const StoredRow &a, const StoredRow &b) {
                      return a.gridSerial < b.gridSerial;
                  })->gridSerial;
        }
        top = std::max<qint64>(top, qint64(std::numeric_limits<qint32>::min()) + rows - 1);
        qint64 serial = top - rows + 1;

        sql::Statement insert(m_db, sql::insertDrawSql());
        sql::Statement renumber(m_db, sql::setSerialOfRowSql());
        if (!insert.isValid() || !renumber.isValid()) {
            return ImportError::StoreUnavailable;
        }
        auto row = m_rows.begin();
        // The first of the file's draws of the next issue the store lacks.
        std::size_t next = 0;
        while (next < m_draws.size() && m_stored[next] != Stored::No) {
            next = runEnd(next);
        }
        while (row != m_rows.end() || next < m_draws.size()) {
            const FileDraw *draw = next < m_draws.size() ? &m_draws[next] : nullptr;
            const bool takeDraw = draw && (row == m_rows.end() || (row->issue != 0 && draw->issue < row->issue));
            int result = SQLITE_DONE;
            if (takeDraw) {
                sqlite3_bind_int64(insert.get(), 1, serial);
                sqlite3_bind_int(insert.get(), 2, draw->issue);
                sqlite3_bind_text(insert.get(), 3, draw->digits.data(), 5, SQLITE_STATIC);
                result = sqlite3_step(insert.get());
                sqlite3_reset(insert.get());
                ++m_result.added;
                do {
                    next = runEnd(next);
                } while (next < m_draws.size() && m_stored[next] != Stored::No);
            } else {
                const bool odd = row->ref & OddRow;
                const bool right = odd ? m_odd[row->ref & ~OddRow].integerSerial && m_odd[row->ref & ~OddRow].serial == serial
                                       : row->gridSerial == serial;
                if (!right) {
                    sqlite3_bind_int64(renumber.get(), 1, serial);
                    sqlite3_bind_int64(renumber.get(), 2, rowid(*row));
                    result = sqlite3_step(renumber.get());
                    sqlite3_reset(renumber.get());
                }
                ++row;
            }
            if (result != SQLITE_DONE) {
                return writeError(result);
            }
            ++serial;
            if (!tick()) {
                return ImportError::Cancelled;
            }
        }
        return ImportError::None;
    }

    // Counts steps of the store's work and tells the progress now and then: at least once every
    // RowsPerProgress steps, and after every step that counts many.
    bool tick(qint64 steps = 1)
    {
        const qint64 before = m_done;
        m_done += steps;
        const bool tell = before / RowsPerProgress != m_done / RowsPerProgress;
        return !tell || ask();
    }

    // Tells the progress how far the work has come; false once it was cancelled.
    bool ask() const
    {
        return !m_progress || m_progress(m_done, std::max(m_work, m_done));
    }

    const sql::Connection &m_db;
    std::vector<FileDraw> &m_draws;
    ImportResult &m_result;
    const ImportProgress &m_progress;
    // What the store holds for each issue of the file, at the first of its draws.
    std::vector<Stored> m_stored;
    std::size_t m_finger = 0;
    // The stored rows whose digits differ from the file's, by issue, to show their digits.
    QHash<qint32, sqlite3_int64> m_otherRows;
    std::vector<StoredRow> m_rows;
    std::vector<OddRowData> m_odd;
    // While an issue's lines are counted: the first line of each of its digits, and how many
    // lines gave each digits (all zero between issues; made on the first issue of several lines).
    std::vector<std::size_t> m_distinct;
    std::vector<qint64> m_linesOf;
    qint64 m_newDraws = 0;
    qint64 m_work = 0;
    qint64 m_done = 0;
};

ImportError storeDraws(const QString &databasePath,
                       std::vector<FileDraw> &draws,
                       ImportResult &result,
                       const ImportProgress &progress)
{
    // A store that vanished is not made anew here.
    sql::Connection db;
    const int opened = db.open(databasePath, sql::Connection::Mode::ReadWrite);
    if (opened != SQLITE_OK) {
        return QFileInfo(databasePath).isFile() ? storeError(opened) : ImportError::StoreUnavailable;
    }
    if (db.isReadOnly()) {
        return ImportError::StoreWriteFailed;
    }
    {
        sql::Statement cache(db, "PRAGMA cache_size");
        if (cache.step() == SQLITE_ROW && sqlite3_column_int(cache.get(), 0) == SqliteDefaultCacheSize) {
            db.execute(CacheSize);
        }
    }
    // The write lock is taken before the table is read, so nothing changes it under the import.
    sql::Transaction transaction(db, sql::Transaction::Kind::Immediate);
    if (transaction.began() != SQLITE_OK) {
        return storeError(transaction.began());
    }
    ImportError error = ImportError::None;
    {
        StoreImport import(db, draws, result, progress);
        error = import.run();
    }
    if (error != ImportError::None) {
        return error;
    }
    const int committed = transaction.commit();
    return committed == SQLITE_OK ? ImportError::None : writeError(committed);
}

// A file's size and time, to tell whether it changed.
struct FileStamp
{
    QString path;
    qint64 size = 0;
    QDateTime modified;

    explicit FileStamp(const QFileInfo &info)
        : path(info.absoluteFilePath())
        , size(info.size())
        , modified(info.lastModified())
    {}

    bool changed() const
    {
        const QFileInfo now(path);
        return !now.isFile() || now.size() != size || now.lastModified() != modified;
    }
};

// The import from an open, seekable device; source, where given, is the file as it was before the
// device was opened.
ImportResult importDevice(const QString &databasePath,
                          QIODevice &file,
                          const ImportProgress &progress,
                          MissingStore missing,
                          const FileStamp *source)
{
    ImportResult result;
    // Reading the file is the first half of the work, writing the store the second.
    const qint64 half = std::max<qint64>(file.size(), 1);
    const ImportProgress reading = [&progress, half](qint64 done, qint64) {
        return !progress || progress(done, 2 * half);
    };
    DrawFile read = readDrawFile(file, reading);
    result.reportedLines = read.reportedLines;
    result.firstReportedLines = read.firstReportedLines;
    result.errorLine = read.errorLine;
    result.error = read.error;
    result.fileChanged = read.changed || (source && source->changed());
    if (result.error != ImportError::None) {
        return result;
    }
    const ImportProgress writing = [&progress, half](qint64 done, qint64 total) {
        return !progress || progress(half + half * done / total, 2 * half);
    };
    ImportResult stored = result;
    const bool create = missing == MissingStore::Create && !QFileInfo::exists(databasePath);
    if (create) {
        if (!createEmptyStore(databasePath)) {
            result.error = ImportError::StoreWriteFailed;
            return result;
        }
        stored.createdStore = QDir::toNativeSeparators(QFileInfo(databasePath).absoluteFilePath());
    }
    stored.error = storeDraws(databasePath, read.draws, stored, writing);
    if (stored.error != ImportError::None) {
        if (create) {
            QFile::remove(databasePath);
        }
        // Nothing was stored: no count of the store's work stands.
        result.error = stored.error;
        return result;
    }
    return stored;
}

} // namespace

ImportResult
importDraws(const QString &databasePath, const QString &filePath, const ImportProgress &progress, MissingStore missing)
{
    ImportResult result;
    const QFileInfo info(filePath);
    if (info.isFile() && info.size() > MaxImportFileBytes) {
        result.error = ImportError::FileTooLarge;
        return result;
    }
    QFile file(filePath);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        result.error = ImportError::FileUnreadable;
        return result;
    }
    const FileStamp stamp(info);
    return importDevice(databasePath, file, progress, missing, &stamp);
}

ImportResult
importDraws(const QString &databasePath, QIODevice &file, const ImportProgress &progress, MissingStore missing)
{
    return importDevice(databasePath, file, progress, missing, nullptr);
}

} // namespace history
