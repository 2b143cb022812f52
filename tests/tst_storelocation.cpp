/*
 * Checks which folder the program picks for its draw store and which settings file it reads and
 * edits, for folders that can and cannot be written. The tests of chooseFileLocations lay out a
 * program folder and, where the case needs it, a user folder below a fresh temporary root. They
 * lock paths last, because nothing can be put into a folder once it is read-only. They then judge
 * both the returned paths and what is really on disk: the rows of the store, the entries of a
 * folder, and the bytes and time of the shipped file. The last test covers the user folder's name,
 * which comes from the environment.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/storelocation.h"
#include "history/drawstore.h"
#include "tests/support/drawstorefile.h"
#include "tests/support/readonly.h"

using namespace Qt::StringLiterals;
using app::canKeepStoreIn;
using app::chooseFileLocations;
using app::FileLocations;
using app::Form;
using app::userDataDirectory;
using history::DrawRecord;
using support::createDrawStoreFile;
using support::drawSeries;
using support::newestFirst;
using support::readDrawStoreFile;
using support::ReadOnly;

namespace {

const char *const CannotMakeReadOnly = "cannot make a folder read-only here (chattr +i, mount --bind -o ro or bits)";

// Makes the paths read-only until the end of the test function, or skips it.
#define READ_ONLY(paths)                                                                                               \
    const ReadOnly readOnly(paths);                                                                                    \
    if (!readOnly.held())                                                                                              \
    QSKIP(CannotMakeReadOnly)

// A file's bytes and modification time, to show it was not touched.
struct FileState
{
    // A file that does not exist leaves the hash empty and the time invalid, and two such states
    // compare equal. Tests without a shipped store therefore use the same comparison to show that
    // none was created.
    explicit FileState(const QString &path)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        modified = QFileInfo(path).lastModified();
    }

    bool operator==(const FileState &) const = default;

    QByteArray hash;
    QDateTime modified;
};

// Issues 240101001 to 240101003. The tests store other draws under later days, so no issue
// coincides and row counts simply add up.
const QList<DrawRecord> ShippedDraws = drawSeries(240101001, 3);

// Names of the folder's entries, dot files included.
QStringList entries(const QString &directory)
{
    // QDir sorts by name by default, so two listings of an unchanged folder compare equal as
    // lists.
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestStoreLocation : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writableFolderKeepsTheStoreBeside_data();
    void writableFolderKeepsTheStoreBeside();
    void readOnlyFolderGivesTheUserAStore_data();
    void readOnlyFolderGivesTheUserAStore();
    void readOnlyStoreInAWritableFolder();
    void userStoreAlreadyThereIsKept();
    void copyOfAReadOnlyStoreCanBeWritten();
    void userFolderThatCannotBeMadeLeavesTheStoreBeside();
    void installedFormNeverKeepsTheStoreBeside_data();
    void installedFormNeverKeepsTheStoreBeside();
    void installedFormNamesTheUserStoreThatCannotBeMade();
    void settingsBesideOrInTheUserFolder_data();
    void settingsBesideOrInTheUserFolder();
    void userFolderFollowsXdgDataHome();

private:
    QString programDir() const;
    QString userDir() const;
    QString shippedStore() const;
    QString userStore() const;

    // Owns everything a test puts on disk; replacing or destroying it deletes the folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_root;
};

// Qt Test calls this before every test function and every data row, so no row sees another's
// files. Only the program folder is made: the user folder and its parent "data" stay absent, so
// that a test can tell whether the code under test created them.
void TestStoreLocation::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir(m_root->path()).mkdir(u"program"_s));
}

QString TestStoreLocation::programDir() const
{
    return m_root->filePath(u"program"_s);
}

QString TestStoreLocation::userDir() const
{
    // Two levels below the root, neither of which exists at first, so whoever creates a store here
    // has to make the parent as well.
    return m_root->filePath(u"data/suanhaotong"_s);
}

QString TestStoreLocation::shippedStore() const
{
    return QDir(programDir()).filePath(u"kerudat.mdb"_s);
}

QString TestStoreLocation::userStore() const
{
    return QDir(userDir()).filePath(u"kerudat.mdb"_s);
}

void TestStoreLocation::writableFolderKeepsTheStoreBeside_data()
{
    QTest::addColumn<bool>("storeBeside");
    QTest::newRow("with a store") << true;
    QTest::newRow("without a store") << false;
}

void TestStoreLocation::writableFolderKeepsTheStoreBeside()
{
    QFETCH(bool, storeBeside);
    if (storeBeside)
        QVERIFY(createDrawStoreFile(shippedStore(), ShippedDraws));
    // Taken after the optional store is created and before the first call, so any difference later
    // comes from the code under test.
    const QStringList before = entries(programDir());

    QVERIFY(canKeepStoreIn(programDir()));
    QCOMPARE(chooseFileLocations(programDir(), userDir()).storeDirectory, programDir());
    // No probe is left behind, and nothing is made for the user.
    QCOMPARE(entries(programDir()), before);
    // Looks for the parent "data" rather than the user folder itself, so even a half-made path
    // would be noticed.
    QVERIFY(!QFileInfo::exists(m_root->filePath(u"data"_s)));
}

void TestStoreLocation::readOnlyFolderGivesTheUserAStore_data()
{
    QTest::addColumn<bool>("storeBeside");
    QTest::newRow("copied from the store beside") << true;
    QTest::newRow("new and empty") << false;
}

void TestStoreLocation::readOnlyFolderGivesTheUserAStore()
{
    QFETCH(bool, storeBeside);
    if (storeBeside)
        QVERIFY(createDrawStoreFile(shippedStore(), ShippedDraws));
    const FileState shipped(shippedStore());
    // The outer parentheses keep the commas inside the braces from splitting the macro's argument.
    // The store is listed as well as its folder because a read-only folder stops entries from
    // being added or removed, but not an existing file from being written.
    READ_ONLY((storeBeside ? QStringList{shippedStore(), programDir()} : QStringList{programDir()}));

    QVERIFY(!canKeepStoreIn(programDir()));
    QCOMPARE(chooseFileLocations(programDir(), userDir()).storeDirectory, userDir());
    QCOMPARE(readDrawStoreFile(userStore()), storeBeside ? newestFirst(ShippedDraws) : QList<DrawRecord>{});
    // A store the program works on: the table with its three fields, and a page stored in it.
    QCOMPARE(history::DrawStore(userStore(), plans::DefaultGame).load().draws.fieldNames(),
             (QStringList{u"序号"_s, u"期号"_s, u"开奖号码"_s}));
    const QList<DrawRecord> page = drawSeries(240102001, 2);
    QCOMPARE(history::DrawStore(userStore(), plans::DefaultGame).append(page), history::AppendResult::Stored);
    // With a store beside, 3 copied draws and 2 new ones make 5; without one, only the 2 new ones
    // are there.
    QCOMPARE(readDrawStoreFile(userStore()).size(), (storeBeside ? ShippedDraws.size() : 0) + page.size());
    // The partial file was renamed into place.
    QCOMPARE(entries(userDir()), QStringList{u"kerudat.mdb"_s});
    QVERIFY(FileState(shippedStore()) == shipped);
}

void TestStoreLocation::readOnlyStoreInAWritableFolder()
{
    QVERIFY(createDrawStoreFile(shippedStore(), ShippedDraws));
    // Only the file is locked. The folder still accepts new files, so the refusal below has to
    // come from looking at the store itself.
    READ_ONLY(QStringList{shippedStore()});

    QVERIFY(!canKeepStoreIn(programDir()));
    QCOMPARE(chooseFileLocations(programDir(), userDir()).storeDirectory, userDir());
    QCOMPARE(readDrawStoreFile(userStore()), newestFirst(ShippedDraws));
}

void TestStoreLocation::userStoreAlreadyThereIsKept()
{
    QVERIFY(createDrawStoreFile(shippedStore(), ShippedDraws));
    QVERIFY(QDir().mkpath(userDir()));
    // Five draws of another day: overwriting them with the shipped store would leave 3 rows and
    // merging the two would leave 8, so the comparison below catches either.
    const QList<DrawRecord> own = drawSeries(240105001, 5);
    QVERIFY(createDrawStoreFile(userStore(), own));
    READ_ONLY((QStringList{shippedStore(), programDir()}));

    QCOMPARE(chooseFileLocations(programDir(), userDir()).storeDirectory, userDir());
    QCOMPARE(readDrawStoreFile(userStore()), newestFirst(own));
}

void TestStoreLocation::copyOfAReadOnlyStoreCanBeWritten()
{
    // A store installed read-only for everyone: the user's copy is still the user's to write,
    // which the store's own writes show for a user other than root.
    QVERIFY(createDrawStoreFile(shippedStore(), ShippedDraws));
    QVERIFY(QFile::setPermissions(shippedStore(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    READ_ONLY(QStringList{programDir()});

    QCOMPARE(chooseFileLocations(programDir(), userDir()).storeDirectory, userDir());
    // Both flags must be set. Root can write whatever the bits say, so the append below would not
    // reveal a copy that had kept the shipped file's read-only bits; this check does.
    QVERIFY(QFile::permissions(userStore()).testFlags(QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(history::DrawStore(userStore(), plans::DefaultGame).append(drawSeries(240102001, 1)),
             history::AppendResult::Stored);
}

void TestStoreLocation::userFolderThatCannotBeMadeLeavesTheStoreBeside()
{
    QVERIFY(createDrawStoreFile(shippedStore(), ShippedDraws));
    READ_ONLY((QStringList{shippedStore(), programDir()}));

    // The user's folder would be inside the read-only folder.
    const QString unreachable = QDir(programDir()).filePath(u"data/suanhaotong"_s);
    // With neither folder usable for writing, the program's folder is the answer, so the draws
    // shipped there can at least be read, as the load below shows.
    QCOMPARE(chooseFileLocations(programDir(), unreachable).storeDirectory, programDir());
    QCOMPARE(history::DrawStore(shippedStore(), plans::DefaultGame).load().draws.size(), ShippedDraws.size());
}

void TestStoreLocation::installedFormNeverKeepsTheStoreBeside_data()
{
    QTest::addColumn<bool>("storeBeside");
    QTest::addColumn<bool>("ownStore");
    QTest::newRow("copied from the store beside") << true << false;
    QTest::newRow("new and empty") << false << false;
    QTest::newRow("the user's own store kept") << true << true;
}

// A program installed for everyone keeps its store in the user's folder although its own folder
// can be written (as /usr/bin can by root), and leaves that folder exactly as it was.
void TestStoreLocation::installedFormNeverKeepsTheStoreBeside()
{
    QFETCH(bool, storeBeside);
    QFETCH(bool, ownStore);
    if (storeBeside)
        QVERIFY(createDrawStoreFile(shippedStore(), ShippedDraws));
    const QList<DrawRecord> own = drawSeries(240105001, 5);
    if (ownStore) {
        QVERIFY(QDir().mkpath(userDir()));
        QVERIFY(createDrawStoreFile(userStore(), own));
    }
    const FileState shipped(shippedStore());
    const QStringList before = entries(programDir());
    // Establishes that the folder would do for a store, so the user folder chosen next is due to
    // the installed form and not to a failed write.
    QVERIFY(canKeepStoreIn(programDir()));

    QCOMPARE(chooseFileLocations(programDir(), userDir(), Form::Installed).storeDirectory, userDir());
    // The user's own store comes first, then a copy of the shipped one, then an empty one. In the
    // third row both stores exist and the 5 own draws are expected, not the 3 shipped.
    const QList<DrawRecord> expected = ownStore ? own : storeBeside ? ShippedDraws : QList<DrawRecord>{};
    QCOMPARE(readDrawStoreFile(userStore()), newestFirst(expected));
    // Writes before the program folder is compared, so a stray write there by the store would show
    // up too.
    QCOMPARE(history::DrawStore(userStore(), plans::DefaultGame).append(drawSeries(240106001, 1)),
             history::AppendResult::Stored);
    QCOMPARE(entries(programDir()), before);
    QVERIFY(FileState(shippedStore()) == shipped);
}

void TestStoreLocation::installedFormNamesTheUserStoreThatCannotBeMade()
{
    QVERIFY(createDrawStoreFile(shippedStore(), ShippedDraws));
    const FileState shipped(shippedStore());
    // The user's folder would be inside a file.
    QFile blocker(m_root->filePath(u"data"_s));
    // A file named "data" makes it impossible to create "data/suanhaotong", even for root, so this
    // test needs no read-only lock and never skips for lack of one.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The user folder is named although it cannot exist; the installed form does not fall back to
    // the program's folder as the preceding fallback test expects when no form is given.
    QCOMPARE(chooseFileLocations(programDir(), userDir(), Form::Installed).storeDirectory, userDir());
    QVERIFY(!QFileInfo::exists(userStore()));
    QCOMPARE(entries(programDir()), QStringList{u"kerudat.mdb"_s});
    QVERIFY(FileState(shippedStore()) == shipped);
}

void TestStoreLocation::settingsBesideOrInTheUserFolder_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("inUserFolder");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("chosen"); // "program" or "user"
    QTest::addColumn<QString>("named");  // the file to edit: "program" or "user"

    QTest::newRow("beside only") << Form::Portable << true << false << false << u"program"_s << u"program"_s;
    QTest::newRow("both: beside wins") << Form::Portable << true << true << false << u"program"_s << u"program"_s;
    QTest::newRow("user folder only") << Form::Portable << false << true << false << u"user"_s << u"user"_s;
    // The one row where the two answers differ: with no file anywhere, the settings are looked for
    // in the user folder, but the file named for editing is the one beside the program, whose
    // folder can be written here.
    QTest::newRow("neither: the user folder's name")
        << Form::Portable << false << false << false << u"user"_s << u"program"_s;
    // A settings file beside the program still wins in a read-only folder, for reading and for
    // editing, even though the user folder has one too.
    QTest::newRow("read-only folder, beside") << Form::Portable << true << true << true << u"program"_s << u"program"_s;
    QTest::newRow("read-only folder, user folder only")
        << Form::Portable << false << true << true << u"user"_s << u"user"_s;
    // Same as the writable case without files, except that the name to edit moves to the user
    // folder because nothing can be created beside the program.
    QTest::newRow("read-only folder, neither") << Form::Portable << false << false << true << u"user"_s << u"user"_s;
    QTest::newRow("installed, both: the user's wins")
        << Form::Installed << true << true << false << u"user"_s << u"user"_s;
    QTest::newRow("installed, beside only")
        << Form::Installed << true << false << false << u"program"_s << u"program"_s;
    QTest::newRow("installed, neither: the user folder's name")
        << Form::Installed << false << false << false << u"user"_s << u"user"_s;
}

void TestStoreLocation::settingsBesideOrInTheUserFolder()
{
    QFETCH(Form, form);
    QFETCH(bool, besideProgram);
    QFETCH(bool, inUserFolder);
    QFETCH(bool, readOnly);
    QFETCH(QString, chosen);
    QFETCH(QString, named);

    // A failing QVERIFY in here returns from the lambda only: the failure is recorded, but the
    // test function goes on.
    const auto write = [](const QString &directory) {
        QVERIFY(QDir().mkpath(directory));
        QFile ini(QDir(directory).filePath(u"suanhaotong.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        QVERIFY(ini.write("[General]\n") > 0);
    };
    if (besideProgram)
        write(programDir());
    if (inUserFolder)
        write(userDir());
    // Held in an optional at function level because only some rows lock the folder. READ_ONLY
    // inside the if block would release the lock at its closing brace, before the locations are
    // chosen.
    std::optional<ReadOnly> locked;
    if (readOnly) {
        locked.emplace(QStringList{programDir()});
        if (!locked->held())
            QSKIP(CannotMakeReadOnly);
    }

    // Turns the table's word into a path; anything but "program" means the user folder.
    const auto fileIn = [this](const QString &folder) {
        return QDir(folder == u"program"_s ? programDir() : userDir()).filePath(u"suanhaotong.ini"_s);
    };
    const FileLocations locations = chooseFileLocations(programDir(), userDir(), form);
    QCOMPARE(locations.settingsFile, fileIn(chosen));
    QCOMPARE(locations.settingsFileToEdit, fileIn(named));
}

void TestStoreLocation::userFolderFollowsXdgDataHome()
{
#ifdef Q_OS_WIN
    QSKIP("the user's folder on Windows is under %LOCALAPPDATA%");
#else
    // qgetenv gives an empty array both for an unset and for an empty variable, so being set is
    // asked separately and an unset one is restored as unset.
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("XDG_DATA_HOME") ? std::optional(qgetenv("XDG_DATA_HOME")) : std::nullopt;
    qputenv("XDG_DATA_HOME", m_root->filePath(u"xdg"_s).toUtf8());
    const QString chosen = userDataDirectory();
    if (saved)
        qputenv("XDG_DATA_HOME", *saved);
    else
        qunsetenv("XDG_DATA_HOME");
    // Compared only after the environment is restored, because a failing QCOMPARE returns at once
    // and would leave the changed variable behind for the rest of the process.
    QCOMPARE(chosen, m_root->filePath(u"xdg/suanhaotong"_s));
#endif
}

QTEST_GUILESS_MAIN(TestStoreLocation)
#include "tst_storelocation.moc"
