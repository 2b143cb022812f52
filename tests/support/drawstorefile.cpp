/*
 * Builds, reads and deliberately damages draw database files for tests. SqlFile owns one
 * connection, and the functions that speak SQL each open their own for the length of the call, so
 * they share nothing but the file on disk. The writers carry a running flag that skips the
 * remaining statements after the first failure. damageOverflowPages() goes round SQLite and
 * rewrites the raw bytes.
 */
#include "tests/support/drawstorefile.h"

#include <algorithm>

#include <sqlite3.h>

#include <QFile>

namespace support {

using namespace Qt::StringLiterals;

SqlFile::SqlFile(const QString &path)
{
    // SQLite usually hands back a connection even when opening fails, and that one must be closed
    // too. With m_db null again, run() and rows() give up early.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

SqlFile::~SqlFile()
{
    sqlite3_close(m_db);
}

bool SqlFile::run(const QString &statement)
{
    return m_db && sqlite3_exec(m_db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QList<QVariantList> SqlFile::rows(const QString &query, const QVariantList &values)
{
    QList<QVariantList> rows;
    sqlite3_stmt *statement = nullptr;
    // A closed database or a query that does not compile gives an empty list, just like a query
    // without matches.
    if (!m_db || sqlite3_prepare_v2(m_db, query.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return rows;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        // Parameters count from 1. The UTF-8 bytes live only until the end of the call, so
        // SQLITE_TRANSIENT makes SQLite copy them. Anything but a QString is bound as a 64-bit
        // integer.
        if (value.typeId() == QMetaType::QString)
            sqlite3_bind_text(statement, i + 1, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
    }
    // Any result other than a row ends the loop, an error included; rows read before it are still
    // returned.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QVariantList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            case SQLITE_INTEGER:
                row.append(qint64(sqlite3_column_int64(statement, column)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(statement, column));
                break;
            default:
                row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                             sqlite3_column_bytes(statement, column)));
            }
        }
        rows.append(row);
    }
    sqlite3_finalize(statement);
    return rows;
}

bool createDrawStoreFile(const QString &path, const QList<history::DrawRecord> &rows, const QStringList &schema)
{
    SqlFile db(path);
    bool ok = db.isOpen();
    for (const QString &statement : schema)
        ok = ok && db.run(statement);
    ok = ok && db.run(u"BEGIN"_s);
    sqlite3_stmt *insert = nullptr;
    if (ok && !rows.isEmpty()) {
        // Naming the columns lets one insert fit schemas with another column order or an extra
        // column.
        ok = sqlite3_prepare_v2(db.handle(), R"(INSERT INTO "表" ("序号", "期号", "开奖号码") VALUES (?, ?, ?))", -1, &insert,
                                nullptr)
             == SQLITE_OK;
    }
    for (const history::DrawRecord &row : rows) {
        if (!ok)
            break;
        sqlite3_bind_int(insert, 1, row.serial);
        sqlite3_bind_int(insert, 2, row.issue);
        // NULL needs its own call: toUtf8() of a null text gives a non-null pointer to no bytes,
        // which would be stored as an empty text.
        if (row.digits.isNull()) {
            sqlite3_bind_null(insert, 3);
        } else {
            const QByteArray text = row.digits.toUtf8();
            sqlite3_bind_text(insert, 3, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // COMMIT stands first so that it runs even when ok is false: if the third row breaks a unique
    // index, the first two stay and the result is false. After a schema's own rollback there is no
    // transaction left, so COMMIT fails too.
    return db.run(u"COMMIT"_s) && ok;
}

bool runSql(const QString &path, const QStringList &statements)
{
    SqlFile db(path);
    bool ok = db.run(u"BEGIN"_s);
    for (const QString &statement : statements)
        ok = ok && db.run(statement);
    return db.run(u"COMMIT"_s) && ok;
}

QList<history::DrawRecord> readDrawStoreFile(const QString &path)
{
    QList<history::DrawRecord> rows;
    SqlFile db(path);
    const auto read = db.rows(uR"(SELECT "序号", "期号", "开奖号码" FROM "表" ORDER BY "序号" DESC, "期号" DESC)"_s);
    for (const QVariantList &row : read) {
        const QVariant &digits = row.at(2);
        // An empty text becomes a non-null empty string, so isNull() on the result tells a stored
        // NULL from it.
        rows.append({qint32(row.at(0).toLongLong()),
                     qint32(row.at(1).toLongLong()),
                     digits.isNull()               ? QString()
                     : digits.toString().isEmpty() ? u""_s
                                                   : digits.toString()});
    }
    return rows;
}

QString integrityCheck(const QString &path)
{
    SqlFile db(path);
    const auto rows = db.rows(u"PRAGMA integrity_check"_s);
    return rows.isEmpty() ? u"unreadable"_s : rows.first().first().toString();
}

int damageOverflowPages(const QString &path, char filler)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return 0;
    QByteArray bytes = file.readAll();
    // The page size stands big-endian at byte 16 of the header; 1 means 65536.
    if (bytes.size() < 100)
        return 0;
    const int sizeField = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
    const qsizetype pageSize = sizeField == 1 ? 65536 : sizeField;
    // An overflow page is the number of the next one, then content from byte 4 on.
    const QByteArray content(256, filler);
    int damaged = 0;
    // Starts at the second page, as the first holds the file header. A page counts when its first
    // 256 content bytes are the filler, so a chain's last page with fewer is left alone.
    for (qsizetype page = pageSize; page + pageSize <= bytes.size(); page += pageSize) {
        if (bytes.sliced(page + 4, content.size()) == content) {
            bytes.replace(page, pageSize, QByteArray(pageSize, char(0xff)));
            ++damaged;
        }
    }
    file.seek(0);
    return file.write(bytes) == bytes.size() ? damaged : 0;
}

QList<history::DrawRecord> drawSeries(qint32 firstIssue, int count)
{
    QList<history::DrawRecord> rows;
    rows.reserve(count);
    // Issue 1200045 gives serial 200045 and digits "00045", padded to five places.
    for (qint32 issue = firstIssue; issue < firstIssue + count; ++issue)
        rows.append({issue % 1000000, issue, u"%1"_s.arg(issue % 100000, 5, 10, QChar(u'0'))});
    return rows;
}

QList<history::DrawRecord> newestFirst(QList<history::DrawRecord> rows)
{
    // Serial decides before issue, so after a wrap issue 1000000 (serial 0) sorts behind issue
    // 999999.
    std::stable_sort(rows.begin(), rows.end(), [](const history::DrawRecord &a, const history::DrawRecord &b) {
        return a.serial != b.serial ? a.serial > b.serial : a.issue > b.issue;
    });
    return rows;
}

} // namespace support
