#include "tests/support/drawstorefile.h"

#include <algorithm>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace support {

using namespace Qt::StringLiterals;

namespace {

template <typename Work> auto withDatabase(const QString &path, Work work)
{
    const QString name = u"fixture-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    decltype(work(std::declval<QSqlDatabase &>())) result{};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (db.open())
            result = work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

bool createDrawStoreFile(const QString &path, const QList<history::DrawRecord> &rows, const QStringList &schema)
{
    return withDatabase(path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        bool ok = true;
        for (const QString &statement : schema)
            ok = ok && query.exec(statement);
        ok = ok && db.transaction();
        if (!rows.isEmpty())
            ok = ok && query.prepare(uR"(INSERT INTO "表" ("序号", "期号", "开奖号码") VALUES (?, ?, ?))"_s);
        for (const history::DrawRecord &row : rows) {
            query.addBindValue(row.serial);
            query.addBindValue(row.issue);
            query.addBindValue(row.digits);
            ok = ok && query.exec();
        }
        return db.commit() && ok;
    });
}

bool runSql(const QString &path, const QStringList &statements)
{
    return withDatabase(path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        bool ok = db.transaction();
        for (const QString &statement : statements)
            ok = ok && query.exec(statement);
        return db.commit() && ok;
    });
}

QList<history::DrawRecord> readDrawStoreFile(const QString &path)
{
    return withDatabase(path, [](QSqlDatabase &db) {
        QList<history::DrawRecord> rows;
        QSqlQuery query(db);
        query.exec(uR"(SELECT "序号", "期号", "开奖号码" FROM "表" ORDER BY "序号" DESC, "期号" DESC)"_s);
        while (query.next()) {
            const QVariant digits = query.value(2);
            rows.append({query.value(0).toInt(),
                         query.value(1).toInt(),
                         digits.isNull()               ? QString()
                         : digits.toString().isEmpty() ? u""_s
                                                       : digits.toString()});
        }
        return rows;
    });
}

QString integrityCheck(const QString &path)
{
    return withDatabase(path, [](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.exec(u"PRAGMA integrity_check"_s) || !query.next())
            return u"unreadable"_s;
        return query.value(0).toString();
    });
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
    for (qint32 issue = firstIssue; issue < firstIssue + count; ++issue)
        rows.append({issue % 1000000, issue, u"%1"_s.arg(issue % 100000, 5, 10, QChar(u'0'))});
    return rows;
}

QList<history::DrawRecord> newestFirst(QList<history::DrawRecord> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const history::DrawRecord &a, const history::DrawRecord &b) {
        return a.serial != b.serial ? a.serial > b.serial : a.issue > b.issue;
    });
    return rows;
}

} // namespace support
