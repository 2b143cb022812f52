// The draw database under faults that tst_drawstore does not set up: tables laid out by another
// tool, a directory the program may not write to, a disk that fills up in the middle of an
// append, and two instances of the program refreshing the same file at once. In each case the
// draws stored before are all still there afterwards and the file passes its integrity check.

#include <memory>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "history/drawrecord.h"
#include "history/drawstore.h"
#include "tests/support/drawstorefile.h"
#include "tests/support/faultvfs.h"
#include "tests/support/loadedgrid.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using history::DrawRecord;
using support::LoadedGrid;
namespace DrawSchema = support::DrawSchema;
namespace FaultVfs = support::FaultVfs;
using support::createDrawStoreFile;
using support::drawSeries;
using support::integrityCheck;
using support::newestFirst;
using support::readDrawStoreFile;
using ui::HistoryModel;

Q_DECLARE_METATYPE(FaultVfs::Operation)

namespace {

QStringList gridRow(const HistoryModel &grid, int row)
{
    QStringList cells;
    for (int column = 0; column < grid.columnCount(); ++column)
        cells.append(grid.cellText(row, column));
    return cells;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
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
    void abandonedTransaction_data();
    void abandonedTransaction();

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
}

void TestStoreFaults::tableOfAnotherTool_data()
{
    QTest::addColumn<QStringList>("schema");
    QTest::addColumn<QStringList>("header");

    QTest::newRow("columns in another order")
        << DrawSchema::ColumnsReordered << QStringList{u"开奖号码"_s, u"期号"_s, u"序号"_s};
    QTest::newRow("numbers declared as text and real")
        << DrawSchema::NumbersAsTextAndReal << QStringList{u"序号"_s, u"期号"_s, u"开奖号码"_s};
    QTest::newRow("untyped columns and a fourth one")
        << DrawSchema::UntypedWithAFourthColumn << QStringList{u"序号"_s, u"期号"_s, u"开奖号码"_s, u"备注"_s};
    QTest::newRow("strict table without a key")
        << DrawSchema::StrictWithoutKey << QStringList{u"序号"_s, u"期号"_s, u"开奖号码"_s};
}

// The grid's header follows the file, its data columns stay 序号, 期号, 开奖号码; an append
// adds the new draws and replaces a draw it already holds.
void TestStoreFaults::tableOfAnotherTool()
{
    QFETCH(QStringList, schema);
    QFETCH(QStringList, header);
    const QList<DrawRecord> stored = drawSeries(20240001, 20);
    QVERIFY(createDrawStoreFile(m_path, stored, schema));

    const QList<DrawRecord> page = drawSeries(20240019, 5);
    QCOMPARE(history::DrawStore(m_path, plans::DefaultGame).append(page), history::AppendResult::Stored);
    QCOMPARE(history::DrawStore(m_path, plans::DefaultGame).append(page), history::AppendResult::Stored);

    QCOMPARE(integrityCheck(m_path), u"ok"_s);
    const QList<DrawRecord> expected = newestFirst(drawSeries(20240001, 23));
    QCOMPARE(readDrawStoreFile(m_path), expected);
    LoadedGrid grid;
    grid.load(m_path);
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
    const QList<DrawRecord> stored = drawSeries(20240001, 20);
    QVERIFY(createDrawStoreFile(m_path, stored));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    history::DrawStore store(m_path, plans::DefaultGame);
    {
        WriteProtection protection(m_dir->path());
        if (!protection.isActive())
            QSKIP("cannot make the directory read-only for this user");

        QVERIFY(store.append(drawSeries(20240021, 3)) != history::AppendResult::Stored);
        QVERIFY(!store.compact());
        LoadedGrid grid;
        grid.load(m_path);
        QCOMPARE(grid.rowCount(), stored.size() + 1);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"kerudat.mdb"_s});
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(integrityCheck(m_path), u"ok"_s);
    QCOMPARE(store.append(drawSeries(20240021, 3)), history::AppendResult::Stored);
    QCOMPARE(readDrawStoreFile(m_path), newestFirst(drawSeries(20240001, 23)));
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
    const QList<DrawRecord> stored = drawSeries(20240001, 3000);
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
    QCOMPARE(readDrawStoreFile(m_path), newestFirst(stored));
    LoadedGrid grid;
    grid.load(m_path);
    QCOMPARE(grid.rowCount(), stored.size() + 1);
    QCOMPARE(history::DrawStore(m_path, plans::DefaultGame).append(drawSeries(20243001, 3)),
             history::AppendResult::Stored);
    QCOMPARE(readDrawStoreFile(m_path).size(), stored.size() + 3);
#endif
}

void TestStoreFaults::twoInstancesRefreshing_data()
{
    QTest::addColumn<QStringList>("schema");

    QTest::newRow("unique issue") << DrawSchema::Shipped;
    // Here only the store's own transaction keeps the two from adding the same draw twice.
    QTest::newRow("no key") << DrawSchema::WithoutUniqueIssue;
}

// Two instances refresh the same file 100 times each, at the same time, from the same site.
// Neither sees a draw twice or loses one, and the file ends with every draw served, once.
void TestStoreFaults::twoInstancesRefreshing()
{
    QFETCH(QStringList, schema);
    constexpr int Rounds = 100;
    constexpr int PageRows = 10;
    constexpr qint32 FirstIssue = 20240101;
    const QList<DrawRecord> stored = drawSeries(20240001, 100);
    QVERIFY(createDrawStoreFile(m_path, stored, schema));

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
    QCOMPARE(readDrawStoreFile(m_path), newestFirst(stored + drawSeries(FirstIssue, Rounds + PageRows - 1)));
}

void TestStoreFaults::abandonedTransaction_data()
{
    QTest::addColumn<FaultVfs::Operation>("operation");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("appendsFail");

    using Operation = FaultVfs::Operation;
    QTest::newRow("write fails") << Operation::Write << SQLITE_IOERR_WRITE << true;
    QTest::newRow("disk full on a write") << Operation::Write << SQLITE_FULL << true;
    QTest::newRow("no memory for a write") << Operation::Write << SQLITE_IOERR_NOMEM << true;
    QTest::newRow("sync fails") << Operation::Sync << SQLITE_IOERR_FSYNC << true;
    // A lock held by another program is waited for; within the wait it comes free.
    QTest::newRow("lock busy") << Operation::Lock << SQLITE_BUSY << false;
    QTest::newRow("lock fails") << Operation::Lock << SQLITE_IOERR_LOCK << true;
}

// One write, sync or lock of an append of 20,000 draws fails, at every point of the append in
// turn. SQLite may then give up the whole transaction and run the rest of the page row by row;
// whatever it does, the file stays sound and holds all of the page or none of it, a failure is
// reported, and the next append works.
void TestStoreFaults::abandonedTransaction()
{
    QFETCH(FaultVfs::Operation, operation);
    QFETCH(int, error);
    QFETCH(bool, appendsFail);
    QVERIFY(FaultVfs::install());

    // Large pages keep the number of operations moderate; a cache of a few pages makes SQLite
    // write the page of draws while the rows are added, not only at the commit.
    const QStringList schema =
        QStringList{u"PRAGMA page_size = 65536"_s, u"PRAGMA default_cache_size = 4"_s} + DrawSchema::Shipped;
    const QList<DrawRecord> stored = drawSeries(20240001, 3000);
    QVERIFY(createDrawStoreFile(m_path, stored, schema));
    const QByteArray before = fileBytes(m_path);
    // A thousand of the draws are stored already, with other serials; the page replaces them.
    QList<DrawRecord> page = drawSeries(20242001, 20000);
    for (DrawRecord &draw : page)
        draw.serial += 500000;
    const QList<DrawRecord> without = newestFirst(stored);
    const QList<DrawRecord> with = newestFirst(stored.first(2000) + page);
    // One store object, open before the first fault is armed, as the program keeps it for its run.
    history::DrawStore store(m_path, plans::DefaultGame);
    QCOMPARE(store.load().draws.size(), stored.size());

    FaultVfs::arm(operation, 0, error);
    const bool cleanRun = store.append(page) == history::AppendResult::Stored;
    const int operations = FaultVfs::count();
    FaultVfs::disarm();
    QVERIFY(cleanRun);
    QVERIFY(operations > 0);
    QCOMPARE(readDrawStoreFile(m_path), with);

    int failed = 0;
    for (int n = 1; n <= operations; ++n) {
        const QString at = u"operation %1 of %2"_s.arg(n).arg(operations);
        QVERIFY(writeFile(m_path, before));
        QFile::remove(m_path + u"-journal"_s);

        FaultVfs::arm(operation, n, error);
        const bool appended = store.append(page) == history::AppendResult::Stored;
        const bool fired = FaultVfs::fired();
        FaultVfs::disarm();
        QVERIFY2(fired, qPrintable(at));

        QVERIFY2(integrityCheck(m_path) == u"ok"_s, qPrintable(at));
        const QList<DrawRecord> rows = readDrawStoreFile(m_path);
        QVERIFY2(rows == with || rows == without, qPrintable(at + u": %1 rows"_s.arg(rows.size())));
        QVERIFY2(!appended || rows == with, qPrintable(at));
        failed += appended ? 0 : 1;

        const QList<DrawRecord> next = drawSeries(20300001, 3);
        QVERIFY2(store.append(next) == history::AppendResult::Stored, qPrintable(at));
        QCOMPARE(readDrawStoreFile(m_path), newestFirst(rows + next));
    }
    qInfo("%d operations, %d appends failed", operations, failed);
    QCOMPARE(failed > 0, appendsFail);
}

QTEST_GUILESS_MAIN(TestStoreFaults)
#include "tst_storefaults.moc"
