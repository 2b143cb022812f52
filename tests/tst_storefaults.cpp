// The draw database under faults that tst_drawstore does not set up: tables laid out by another
// tool, a directory the program may not write to, a disk that fills up in the middle of an
// append, and two instances of the program refreshing the same file at once. In each case the
// draws stored before are all still there afterwards and the file passes its integrity check.

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "history/drawrecord.h"
#include "history/drawstore.h"
#include "history/historyloader.h"
#include "history/historymodel.h"
#include "tests/support/drawstorefile.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QString FixtureConnection = u"storefaults"_s;

// The draws the helpers write: 序号 and 开奖号码 follow from 期号.
QList<DrawRecord> draws(qint32 firstIssue, int count)
{
    QList<DrawRecord> rows;
    for (qint32 issue = firstIssue; issue < firstIssue + count; ++issue)
        rows.append({issue % 1000000, issue, u"%1"_s.arg(issue % 100000, 5, 10, QChar(u'0'))});
    return rows;
}

QList<DrawRecord> sortedRows(QList<DrawRecord> rows)
{
    std::sort(rows.begin(), rows.end(), [](const DrawRecord &a, const DrawRecord &b) {
        return a.serial != b.serial ? a.serial > b.serial : a.issue > b.issue;
    });
    return rows;
}

bool runSql(const QString &path, const QStringList &statements, const QList<DrawRecord> &rows = {})
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, FixtureConnection);
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        QSqlQuery query(db);
        for (const QString &statement : statements)
            ok = ok && query.exec(statement);
        for (const DrawRecord &row : rows) {
            ok = ok && query.prepare(u"INSERT INTO \"表\" (\"序号\", \"期号\", \"开奖号码\") VALUES (?, ?, ?)"_s);
            query.addBindValue(row.serial);
            query.addBindValue(row.issue);
            query.addBindValue(row.digits);
            ok = ok && query.exec();
        }
        ok = db.commit() && ok;
    }
    QSqlDatabase::removeDatabase(FixtureConnection);
    return ok;
}

QStringList gridRow(const HistoryModel &grid, int row)
{
    QStringList cells;
    for (int column = 0; column < grid.columnCount(); ++column)
        cells.append(grid.cellText(row, column));
    return cells;
}

// Makes a directory or file unwritable even for the superuser, who ignores permission bits.
class WriteProtection
{
public:
    explicit WriteProtection(const QString &path)
        : m_path(path)
    {
        m_permissions = QFile::permissions(path);
        QFile::setPermissions(path, m_permissions & ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
        QFile probe(QDir(path).filePath(u"probe"_s));
        if (!probe.open(QIODevice::WriteOnly)) {
            m_active = true;
            return;
        }
        probe.remove();
        m_immutable = QProcess::execute(u"chattr"_s, {u"+i"_s, path}) == 0;
        m_active = m_immutable && !probe.open(QIODevice::WriteOnly);
    }

    ~WriteProtection()
    {
        if (m_immutable)
            QProcess::execute(u"chattr"_s, {u"-i"_s, m_path});
        QFile::setPermissions(m_path, m_permissions);
    }

    Q_DISABLE_COPY_MOVE(WriteProtection)

    bool isActive() const
    {
        return m_active;
    }

private:
    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_immutable = false;
    bool m_active = false;
};

} // namespace

class TestStoreFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tableOfAnotherTool_data();
    void tableOfAnotherTool();
    void readOnlyDirectory();
    void diskFullDuringAppend_data();
    void diskFullDuringAppend();
    void twoInstancesRefreshing_data();
    void twoInstancesRefreshing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestStoreFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(u"kerudat.mdb"_s);
}

void TestStoreFaults::cleanup()
{
    m_dir.reset();
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void TestStoreFaults::tableOfAnotherTool_data()
{
    QTest::addColumn<QStringList>("schema");
    QTest::addColumn<QStringList>("header");

    const QString uniqueIssue = u"CREATE UNIQUE INDEX \"表_期号\" ON \"表\" (\"期号\")"_s;
    QTest::newRow("columns in another order")
        << QStringList{u"CREATE TABLE \"表\" (\"开奖号码\" TEXT, \"期号\" INTEGER, \"序号\" INTEGER)"_s, uniqueIssue}
        << QStringList{u"开奖号码"_s, u"期号"_s, u"序号"_s};
    QTest::newRow("numbers declared as text and real")
        << QStringList{u"CREATE TABLE \"表\" (\"序号\" REAL, \"期号\" TEXT, \"开奖号码\" TEXT)"_s, uniqueIssue}
        << QStringList{u"序号"_s, u"期号"_s, u"开奖号码"_s};
    QTest::newRow("untyped columns and a fourth one")
        << QStringList{u"CREATE TABLE \"表\" (\"序号\", \"期号\" UNIQUE, \"开奖号码\", \"备注\" TEXT DEFAULT '')"_s}
        << QStringList{u"序号"_s, u"期号"_s, u"开奖号码"_s, u"备注"_s};
    QTest::newRow("strict table without a key")
        << QStringList{u"CREATE TABLE \"表\" (\"序号\" INTEGER, \"期号\" INTEGER, \"开奖号码\" TEXT) STRICT"_s}
        << QStringList{u"序号"_s, u"期号"_s, u"开奖号码"_s};
}

// The grid's header follows the file, its data columns stay 序号, 期号, 开奖号码; an append
// adds the new draws and replaces a draw it already holds.
void TestStoreFaults::tableOfAnotherTool()
{
    QFETCH(QStringList, schema);
    QFETCH(QStringList, header);
    const QList<DrawRecord> stored = draws(20240001, 20);
    QVERIFY(runSql(m_path, schema, stored));

    const QList<DrawRecord> page = draws(20240019, 5);
    QVERIFY(appendDraws(m_path, page));
    QVERIFY(appendDraws(m_path, page));

    QCOMPARE(integrityCheck(m_path), u"ok"_s);
    const QList<DrawRecord> expected = sortedRows(draws(20240001, 23));
    QCOMPARE(readDrawStoreFile(m_path), expected);
    HistoryModel grid;
    loadHistoryGrid(m_path, grid);
    QCOMPARE(grid.rowCount(), expected.size() + 1);
    QCOMPARE(gridRow(grid, 0), header);
    QCOMPARE(gridRow(grid, 1).first(3),
             (QStringList{QString::number(expected.first().serial),
                          QString::number(expected.first().issue),
                          expected.first().digits}));
}

// Without a place for its journal the store cannot write: the append and the compaction at exit
// give up and the file stays as it was, but the draws are still shown.
void TestStoreFaults::readOnlyDirectory()
{
    const QList<DrawRecord> stored = draws(20240001, 20);
    QVERIFY(createDrawStoreFile(m_path, stored));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        WriteProtection protection(m_dir->path());
        if (!protection.isActive())
            QSKIP("cannot make the directory read-only for this user");

        QVERIFY(!appendDraws(m_path, draws(20240021, 3)));
        QVERIFY(!compactDrawDatabase(m_path));
        HistoryModel grid;
        loadHistoryGrid(m_path, grid);
        QCOMPARE(grid.rowCount(), stored.size() + 1);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"kerudat.mdb"_s});
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(integrityCheck(m_path), u"ok"_s);
    QVERIFY(appendDraws(m_path, draws(20240021, 3)));
    QCOMPARE(readDrawStoreFile(m_path), sortedRows(draws(20240001, 23)));
}

void TestStoreFaults::diskFullDuringAppend_data()
{
    QTest::addColumn<qint64>("room");

    // Bytes the files may grow by: none, a few pages, part of the page of draws.
    QTest::newRow("no room") << qint64(0);
    QTest::newRow("a few pages") << qint64(16 * 1024);
    QTest::newRow("half the page") << qint64(400 * 1024);
}

// The append runs in a child whose files may not grow past a limit, as on a full disk (the
// signal that would end it is ignored, so writes fail with an error instead). It must report
// the failure and leave the stored draws and a sound file; the next append works.
void TestStoreFaults::diskFullDuringAppend()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit for a child process");
#else
    QFETCH(qint64, room);
    const QList<DrawRecord> stored = draws(20240001, 3000);
    QVERIFY(createDrawStoreFile(m_path, stored));
    const auto limit = static_cast<rlim_t>(QFileInfo(m_path).size() + room);

    QProcess child;
    child.setChildProcessModifier([limit] {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, nullptr);
        const rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
    });
    child.start(QStringLiteral(SHT_APPEND_CHILD), {m_path, u"30000000"_s, u"20000"_s});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);

    QCOMPARE(integrityCheck(m_path), u"ok"_s);
    QCOMPARE(readDrawStoreFile(m_path), sortedRows(stored));
    HistoryModel grid;
    loadHistoryGrid(m_path, grid);
    QCOMPARE(grid.rowCount(), stored.size() + 1);
    QVERIFY(appendDraws(m_path, draws(20243001, 3)));
    QCOMPARE(readDrawStoreFile(m_path).size(), stored.size() + 3);
#endif
}

void TestStoreFaults::twoInstancesRefreshing_data()
{
    QTest::addColumn<QStringList>("schema");

    const QString table = u"CREATE TABLE \"表\" (\"序号\" INTEGER, \"期号\" INTEGER, \"开奖号码\" TEXT)"_s;
    QTest::newRow("unique issue") << QStringList{table, u"CREATE UNIQUE INDEX \"表_期号\" ON \"表\" (\"期号\")"_s};
    // Here only the store's own transaction keeps the two from adding the same draw twice.
    QTest::newRow("no key") << QStringList{table};
}

// Two instances refresh the same file 100 times each, at the same time, from the same site.
// Neither sees a draw twice or loses one, and the file ends with every draw served, once.
void TestStoreFaults::twoInstancesRefreshing()
{
    QFETCH(QStringList, schema);
    constexpr int Rounds = 100;
    constexpr int PageRows = 10;
    constexpr qint32 FirstIssue = 20240101;
    const QList<DrawRecord> stored = draws(20240001, 100);
    QVERIFY(runSql(m_path, schema, stored));

    const QStringList arguments{
        m_path, QString::number(FirstIssue), QString::number(Rounds), QString::number(PageRows)};
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(SHT_REFRESHER), arguments);
    second.start(QStringLiteral(SHT_REFRESHER), arguments);
    QVERIFY(first.waitForFinished(240000));
    QVERIFY(second.waitForFinished(240000));

    for (QProcess *instance : {&first, &second}) {
        const QByteArray output = instance->readAllStandardOutput();
        qInfo("%s", output.trimmed().constData());
        QVERIFY2(instance->exitStatus() == QProcess::NormalExit && instance->exitCode() == 0,
                 instance->readAllStandardError().constData());
        // Every reload showed the table; a wait for the other instance that ran out would
        // have left the grid empty for that round.
        QVERIFY2(output.endsWith(" blank 0\n"_ba), output.constData());
    }
    QCOMPARE(integrityCheck(m_path), u"ok"_s);
    QCOMPARE(readDrawStoreFile(m_path), sortedRows(stored + draws(FirstIssue, Rounds + PageRows - 1)));
}

QTEST_GUILESS_MAIN(TestStoreFaults)
#include "tst_storefaults.moc"
