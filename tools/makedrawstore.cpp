// Build tool: leaves an empty draw database at the path given, unless a file is already there.
// The program itself never creates the store, so the build ships one beside it.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

bool createStore(const QString &path)
{
    const QString connectionName = u"sht-make-store"_s;
    bool created = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            created = query.exec(u"CREATE TABLE \"表\" (\"序号\" INTEGER, \"期号\" INTEGER, \"开奖号码\" TEXT)"_s)
                      && query.exec(u"CREATE UNIQUE INDEX \"表_期号\" ON \"表\" (\"期号\")"_s);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return created;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        return 2;
    }
    const QString path = arguments.at(1);
    if (QFileInfo::exists(path)) {
        return 0;
    }
    // Built aside and renamed, so an interrupted build leaves no half-made store behind.
    const QString partial = path + u".part"_s;
    QFile::remove(partial);
    if (!createStore(partial)) {
        QFile::remove(partial);
        return 1;
    }
    // rename() never replaces an existing file.
    const bool renamed = QFile::rename(partial, path);
    QFile::remove(partial);
    return renamed || QFileInfo::exists(path) ? 0 : 1;
}
