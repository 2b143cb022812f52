#include "tests/support/drawstorefile.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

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

bool createDrawStoreFile(const QString &path, const QList<DrawRecord> &rows)
{
    return withDatabase(path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        bool ok = query.exec(u"CREATE TABLE \"表\" (\"序号\" INTEGER, \"期号\" INTEGER, \"开奖号码\" TEXT)"_s)
                  && query.exec(u"CREATE UNIQUE INDEX \"表_期号\" ON \"表\" (\"期号\")"_s);
        db.transaction();
        for (const DrawRecord &row : rows) {
            ok = ok && query.prepare(u"INSERT INTO \"表\" VALUES (?, ?, ?)"_s);
            query.addBindValue(row.serial);
            query.addBindValue(row.issue);
            query.addBindValue(row.digits);
            ok = ok && query.exec();
        }
        return db.commit() && ok;
    });
}

QList<DrawRecord> readDrawStoreFile(const QString &path)
{
    return withDatabase(path, [](QSqlDatabase &db) {
        QList<DrawRecord> rows;
        QSqlQuery query(db);
        query.exec(u"SELECT \"序号\", \"期号\", \"开奖号码\" FROM \"表\" ORDER BY \"序号\" DESC, \"期号\" DESC"_s);
        while (query.next())
            rows.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toString()});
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
