// Draw files in and out of the store: the line reader on the forms players' files take, the
// decoding of a whole file, the import's counts and 序号 rule, cancel and I/O errors (all or
// nothing), and the export read back by the import.

#include <limits>
#include <memory>
#include <sqlite3.h>

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "history/drawexport.h"
#include "history/drawimport.h"
#include "history/drawlines.h"
#include "history/drawstore.h"
#include "history/offthread.h"
#include "tests/support/drawstorefile.h"
#include "tests/support/faultvfs.h"
#include "ui/drawfiletexts.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using history::DrawRecord;
using history::ImportError;
using history::LineDraw;
namespace DrawSchema = support::DrawSchema;
namespace FaultVfs = support::FaultVfs;
using support::createDrawStoreFile;
using support::integrityCheck;
using support::newestFirst;
using support::readDrawStoreFile;
using support::runSql;

// QTest carries the values of a data column through QMetaType, so the enums that serve as columns
// below are declared to it here, outside the anonymous namespace.
Q_DECLARE_METATYPE(LineDraw::Kind)
Q_DECLARE_METATYPE(ImportError)
Q_DECLARE_METATYPE(FaultVfs::Operation)
Q_DECLARE_METATYPE(history::StoreState)

namespace {

#ifdef Q_OS_WIN
// Whether two spellings of a file name mean the same file. One row of the export's refusal test
// depends on it: KERUDAT.MDB-JOURNAL is the store's journal only where case does not count.
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseSensitive;
#endif

// A file that is missing or cannot be opened gives empty bytes, the same as an empty file. A test
// that must tell the two apart has to ask QFileInfo::exists as well, as otherGameIsRefused does.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. A short write counts as failure, so a test does not go on with
// half its input; the file is closed when the QFile leaves scope, before the caller uses the path.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// GBK is not among the encodings QStringEncoder has built in, so whether this works depends on the
// Qt build. readFile checks the encoder before it judges any row made with this.
QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// count draws of valid issues from firstDay on, 120 a day, oldest first; 序号 rises with the
// issue from firstSerial, 开奖号码 is the issue's last five digits.
QList<DrawRecord> daysOfDraws(QDate firstDay, int count, qint32 firstSerial = 1)
{
    // The tests rely on these draws being in rising order of issue with no issue given twice;
    // mid() and comparisons by position would mean something else otherwise.
    QList<DrawRecord> draws;
    for (int i = 0; i < count; ++i) {
        // Integer division moves to the next day after 120 draws: i = 119 is still firstDay, i =
        // 120 is the day after it.
        const QDate day = firstDay.addDays(i / 120);
        // Two digits each of year, month and day, then a draw number from 001 to 120. For 15
        // January 2016 and i = 119 this is 160115 * 1000 + 120 = 160115120; the greatest possible
        // value, 991231120, still fits a qint32.
        const qint32 issue = (day.year() % 100 * 10000 + day.month() * 100 + day.day()) * 1000 + i % 120 + 1;
        // Padded to five places, since the remainder can be short: issue 160101001 leaves 1001,
        // which must be stored as 01001.
        draws.append({firstSerial + i, issue, u"%1"_s.arg(issue % 100000, 5, 10, QChar(u'0'))});
    }
    return draws;
}

// The draws as lines of a results file: issue and digits.
QByteArray drawLines(const QList<DrawRecord> &draws)
{
    // The issue is written as a plain number, without a leading zero. An issue of 2000 to 2009
    // would come out too short for the reader, so the callers start at 2016. Each line is then 16
    // bytes, which the tests use to choose file sizes.
    QByteArray lines;
    for (const DrawRecord &draw : draws)
        lines += QByteArray::number(draw.issue) + ' ' + draw.digits.toLatin1() + '\n';
    return lines;
}

// UTF-8 with full-width commas; the second line has a stray Latin-1 byte and cannot be read.
const QByteArray StrayByteFile = u"160115001，1，2，3，4，5\n160115002，1，2"_s.toUtf8() + "\xE9"
                                 + u"，3，4，5\n160115003，1，2，3，4，5\n"_s.toUtf8();

#ifdef Q_OS_UNIX
// An export with room for this many bytes in any file: a file size limit stands for a full disk,
// and the write that goes past it fails.
history::ExportResult exportOnAFullDisk(const QString &store, const QString &target, qint64 room)
{
    // The limit and the signal handling belong to the whole process, so both old settings are kept
    // and put back before the function returns; a limit left in place would make later tests fail
    // on their own files.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // the write returns an error instead, which is what the export has to cope with.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. The hard limit stays as it was, because a process without
    // privileges could not raise it again afterwards.
    const rlimit small{rlim_t(room), limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const history::ExportResult result = history::DrawStore(store, plans::DefaultGame).exportTo(target);
    // The limit goes back before the signal handler does, so there is no moment in which the small
    // limit meets the default, fatal handling.
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &previous, nullptr);
    return result;
}
#endif

// The other game beside 重庆时时彩 (the default), with three digits a draw and yyyyNNN issues.
const plans::Game &Fc3d = *plans::findGame(u"fc3d");

// The result of findGame is dereferenced unchecked, so the key must be one that the game table
// knows, such as cqssc or fc3d.
const plans::Game &gameOf(const QString &key)
{
    return *plans::findGame(key);
}

// Leaves out 序号 and keeps the order of the rows. An import renumbers the table, so a copy is
// compared with its source by this, and the numbering is checked separately.
QList<std::pair<qint32, QString>> issuesAndDigits(const QList<DrawRecord> &rows)
{
    QList<std::pair<qint32, QString>> pairs;
    for (const DrawRecord &row : rows)
        pairs.append({row.issue, row.digits});
    return pairs;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// rows for the slot of the same name, and init and cleanup run around each row, so every row works
// in a folder of its own and cannot see the files of the row before.
class TestDrawImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readLine_data();
    void readLine();
    void readFc3dLine_data();
    void readFc3dLine();
    void readFile_data();
    void readFile();
    void reportedLineNumbers();

    void serialRule_data();
    void serialRule();
    void importFc3dDraws();
    void otherGameIsRefused_data();
    void otherGameIsRefused();
    void noDrawsOfEitherGame();
    void conflictsKept();
    void summaryCounts_data();
    void summaryCounts();
    void noDrawsNamesTheLinesNotRead_data();
    void noDrawsNamesTheLinesNotRead();
    void fileChangedWhileRead_data();
    void fileChangedWhileRead();
    void tableOfAnotherTool_data();
    void tableOfAnotherTool();
    void badInput_data();
    void badInput();
    void storeUnusable();
    void cancelLeavesStoreUntouched_data();
    void cancelLeavesStoreUntouched();
    void ioErrorAtEveryStep_data();
    void ioErrorAtEveryStep();

    void exportFormat();
    void exportRoundTrip();
    void exportRoundTripFc3d();
    void exportFailureLeavesNoFile_data();
    void exportFailureLeavesNoFile();
    void exportFailureKeepsTheOldFile_data();
    void exportFailureKeepsTheOldFile();
    void exportRefusesTheProgramsOwnFiles_data();
    void exportRefusesTheProgramsOwnFiles();
    void storeThatCannotKeepDraws_data();
    void storeThatCannotKeepDraws();
    void importMakesAMissingStore();
    void jobProgressPassesReportsAndCancel();
    void importOffThreadCancelsFromThisThread();

    void messages();
    void textsNameTheStoresFile_data();
    void textsNameTheStoresFile();

private:
    // Gives back the path of the file it wrote, or an empty string if the write failed. The name
    // is the same on each call, so a second file in one test replaces the first.
    QString writeImportFile(const QByteArray &bytes);

    // Owns the folder of the current row. A pointer is used so that init can make a fresh folder
    // and cleanup can remove it, while the test object lives on through all the tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the 重庆时时彩 store inside m_dir. It is only a path: a test that needs the file creates
    // it first, and several tests depend on it being absent.
    QString m_store;
};

// Makes the folder and names the store, but does not create it. QVERIFY in init keeps the row from
// running when there is no folder to work in.
void TestDrawImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = m_dir->filePath(u"kerudat.mdb"_s);
}

// Destroying the QTemporaryDir deletes the folder with everything in it, also after a row that
// failed halfway.
void TestDrawImport::cleanup()
{
    m_dir.reset();
}

QString TestDrawImport::writeImportFile(const QByteArray &bytes)
{
    const QString path = m_dir->filePath(u"draws.csv"_s);
    return writeFile(path, bytes) ? path : QString();
}

// The expected issue is the stored form, a number of nine digits without the century. Rows whose
// kind is not Draw give 0 and an empty text only to fill the columns; readLine does not compare
// them.
void TestDrawImport::readLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<LineDraw::Kind>("kind");
    QTest::addColumn<int>("issue");
    QTest::addColumn<QString>("digits");

    const auto draw = LineDraw::Kind::Draw;
    const auto reported = LineDraw::Kind::Reported;
    const auto none = LineDraw::Kind::None;

    // Issue forms.
    QTest::newRow("nine-digit issue") << u"160115120 90544"_s << draw << 160115120 << u"90544"_s;
    // The first two digits of the year are dropped: 20160115120 and 160115120 are the same issue,
    // so a file in one form finds the draws stored from a file in the other.
    QTest::newRow("eleven-digit issue") << u"20160115120 90544"_s << draw << 160115120 << u"90544"_s;
    QTest::newRow("six-digit day, separator") << u"160115-120 90544"_s << draw << 160115120 << u"90544"_s;
    QTest::newRow("eight-digit day, separator") << u"20160115-001\t01234"_s << draw << 160115001 << u"01234"_s;
    // 2016 has a 29 February. The same day in 2017 is refused further down, so the reader has to
    // check the day against the calendar and not only against 31.
    QTest::newRow("29 February of a leap year") << u"20160229-001 12345"_s << draw << 160229001 << u"12345"_s;
    QTest::newRow("issue in Chinese words") << u"第160115120期 开奖号码：90544"_s << draw << 160115120 << u"90544"_s;
    // Draw forms.
    QTest::newRow("digits with commas") << u"160115120,9,0,5,4,4"_s << draw << 160115120 << u"90544"_s;
    // Single digits parted by the same sign that parts the issue from them: the reader has to see
    // one issue and a run of five digits, not six fields of equal standing.
    QTest::newRow("digits with spaces") << u"160115120 9 0 5 4 4"_s << draw << 160115120 << u"90544"_s;
    QTest::newRow("digits with tabs") << u"160115120\t9\t0\t5\t4\t4"_s << draw << 160115120 << u"90544"_s;
    QTest::newRow("digits with bars") << u"160115120|9|0|5|4|4"_s << draw << 160115120 << u"90544"_s;
    QTest::newRow("digits with comma and space") << u"160115120: 9, 0, 5, 4, 4"_s << draw << 160115120 << u"90544"_s;
    QTest::newRow("full-width commas") << u"160115120 9，0，5，4，4"_s << draw << 160115120 << u"90544"_s;
    QTest::newRow("draw before the issue") << u"90544 160115120"_s << draw << 160115120 << u"90544"_s;
    // A line handed over with its CR still on must give the same draw, so that the CR is not taken
    // as something glued to the last digit.
    QTest::newRow("CR of a CR LF left on") << u"160115120 90544\r"_s << draw << 160115120 << u"90544"_s;
    // CSV as Excel saves it, and this program's own export.
    QTest::newRow("CSV, quoted draw") << u"160115120,\"9,0,5,4,4\""_s << draw << 160115120 << u"90544"_s;
    // A spreadsheet may spread the digits over five fields and quote each one. Quotes and commas
    // together still part single digits.
    QTest::newRow("CSV, every field quoted")
        << u"\"20160115120\",\"9\",\"0\",\"5\",\"4\",\"4\""_s << draw << 160115120 << u"90544"_s;
    QTest::newRow("CSV header") << u"期号,开奖号码"_s << none << 0 << QString();
    QTest::newRow("export header") << u"序号,期号,开奖号码"_s << none << 0 << QString();
    QTest::newRow("export, small serial") << u"3,160115120,90544"_s << draw << 160115120 << u"90544"_s;
    // The serial 12345 has the shape of a draw, just as 90544 has. The number after the issue is
    // the one expected; taking the first five digits of the line would store serials as draws.
    QTest::newRow("export, five-digit serial") << u"12345,160115120,90544"_s << draw << 160115120 << u"90544"_s;
    QTest::newRow("export, negative five-digit serial")
        << u"-12345,160115120,01234"_s << draw << 160115120 << u"01234"_s;
    // Both leading numbers have nine digits and a real day. 160114999 would be draw 999 of a day
    // with 120 draws, so it cannot be the issue, and 160114120 is taken.
    QTest::newRow("export, serial shaped like an issue")
        << u"160114999,160114120,90544"_s << draw << 160114120 << u"90544"_s;
    // The digits around the draw must not disturb it: 2016-01-15 and 10:05:00 are no issue, and
    // 22, the sum 9+0+5+4+4, is no sixth single digit because it has two places.
    QTest::newRow("date, time, sum and pattern around")
        << u"2016-01-15,10:05:00,20160115-120,9 0 5 4 4,22,组六"_s << draw << 160115120 << u"90544"_s;
    // Neither the 4 nor the 40 of 4.40 may join the draw or count as a second one.
    QTest::newRow("decimal sum after the draw") << u"160115120 90544 4.40"_s << draw << 160115120 << u"90544"_s;
    // Lines without a digit: skipped.
    QTest::newRow("blank") << QString() << none << 0 << QString();
    QTest::newRow("spaces") << u"   \t "_s << none << 0 << QString();
    QTest::newRow("title") << u"重庆时时彩开奖数据"_s << none << 0 << QString();
    // Lines with digits but no draw: reported, whatever the digits are.
    QTest::newRow("title with a year") << u"重庆时时彩 2016 年开奖数据"_s << reported << 0 << QString();
    QTest::newRow("date alone") << u"2016-01-15"_s << reported << 0 << QString();
    QTest::newRow("draw without an issue") << u"90544"_s << reported << 0 << QString();
    // Nine digits are not enough for an issue: read as year, month and day, 123456 has month 34.
    QTest::newRow("a number shaped like an issue that is no date") << u"QQ 123456789"_s << reported << 0 << QString();
    // The first eleven digits, 20160115120, would make a valid issue. A run of digits is taken
    // whole or not at all, so the timestamp gives none and the line has a draw without an issue.
    QTest::newRow("fourteen-digit timestamp and a draw") << u"20160115120000 90544"_s << reported << 0 << QString();
    // Day 090115 followed by a draw number of four places. Cutting the number to nine digits would
    // invent an issue, so the line is reported although 99999 would do as a draw.
    QTest::newRow("ten-digit issue") << u"0901150003,99999"_s << reported << 0 << QString();
    QTest::newRow("ten-digit issue, digits one by one") << u"0901150003 9,9,9,9,9"_s << reported << 0 << QString();
    QTest::newRow("several draws without an issue") << u"90544 12345 67890"_s << reported << 0 << QString();
    // Has the three fields of the program's own export, but 123 is no issue, so the good digits
    // 54321 have nothing to belong to.
    QTest::newRow("export row whose issue is none") << u"7,123,54321"_s << reported << 0 << QString();
    QTest::newRow("digits glued to letters only") << u"x86 No123"_s << reported << 0 << QString();
    // Lines with an issue but no single draw, or a draw whose issue is no date: reported.
    QTest::newRow("issue without a draw") << u"160115120 等待开奖"_s << reported << 0 << QString();
    QTest::newRow("four digits") << u"160115120 1234"_s << reported << 0 << QString();
    // 90544 must not be cut out of 905441: a number with one digit too many is as wrong as one
    // with a digit missing.
    QTest::newRow("five digits inside six") << u"160115120 905441"_s << reported << 0 << QString();
    QTest::newRow("five digits inside ten") << u"160115120 9054412345"_s << reported << 0 << QString();
    QTest::newRow("six single digits") << u"160115120 9,0,5,4,4,1"_s << reported << 0 << QString();
    QTest::newRow("four single digits") << u"160115120 9,0,5,4"_s << reported << 0 << QString();
    // A dash may part the day from the draw number, as in 160115-120, but it does not part the
    // digits of a draw.
    QTest::newRow("digits with dashes") << u"160115120 9-0-5-4-4"_s << reported << 0 << QString();
    // With two candidates behind the issue there is no telling which is the draw, so neither is
    // taken. This differs from an export row, where one of the two stands before the issue.
    QTest::newRow("two draws after the issue") << u"160115120 90544 12345"_s << reported << 0 << QString();
    QTest::newRow("two issues with a draw each") << u"160115120 90544 160115121 12345"_s << reported << 0 << QString();
    QTest::newRow("draw glued to letters") << u"160115120 abc90544"_s << reported << 0 << QString();
    QTest::newRow("draw inside a decimal number") << u"160115120 90544.5"_s << reported << 0 << QString();
    QTest::newRow("month 13") << u"161315120 90544"_s << reported << 0 << QString();
    QTest::newRow("30 February") << u"160230001 90544"_s << reported << 0 << QString();
    QTest::newRow("29 February of a common year") << u"170229001 90544"_s << reported << 0 << QString();
    QTest::newRow("draw number 000") << u"160115000 90544"_s << reported << 0 << QString();
    // Years run from 2000 to 2099. Dropping the century here would give 991231120, which is the
    // issue of 31 December 2099.
    QTest::newRow("year 1999") << u"19991231120 90544"_s << reported << 0 << QString();
    // Without the upper end of the range, this line would turn into the first draw of 1 January
    // 2000, since both years end in 00.
    QTest::newRow("year 2100") << u"21000101-001 90544"_s << reported << 0 << QString();
    // Chongqing draws 120 times a day.
    QTest::newRow("draw number 120") << u"160115120 90544"_s << draw << 160115120 << u"90544"_s;
    QTest::newRow("draw number 121") << u"160115121 90544"_s << reported << 0 << QString();
    QTest::newRow("draw number 999") << u"160115999 90544"_s << reported << 0 << QString();
    // An issue that cannot exist is reported even with an empty draw field, as the line still
    // holds digits.
    QTest::newRow("draw number 121, no draw") << u"\"20160115121\",\"\""_s << reported << 0 << QString();
    // A number column that dropped the leading zero of an issue of 2000 to 2009.
    QTest::newRow("issue of 2009 without its zero") << u"-2,90115001,12345"_s << reported << 0 << QString();
    // The stored issue is a number, so the zero is gone from it: 090115001 in the file is 90115001
    // in the table. In the file the zero is required, as the row before shows.
    QTest::newRow("issue of 2009 with its zero") << u"-2,090115001,12345"_s << draw << 90115001 << u"12345"_s;
    // Eight digits are a date without a draw number. The 90544 behind it is a draw whose issue is
    // unknown.
    QTest::newRow("eight-digit date and a draw") << u"20160115 90544"_s << reported << 0 << QString();
    // Full-width digits and signs read as ASCII ones.
    QTest::newRow("full-width digits") << u"１６０１１５１２０，９０５４４"_s << draw << 160115120 << u"90544"_s;
    // The full-width dash, comma, space and digits are mixed in one line, so all of them have to
    // be mapped before the line is split into parts.
    QTest::newRow("full-width digits one by one")
        << u"２０１６０１１５－１２０　９，０，５，４，４"_s << draw << 160115120 << u"90544"_s;
}

// Issue and digits are compared only where a draw is expected. The digits are compared as text,
// because a draw such as 01234 would lose its zero as a number.
void TestDrawImport::readLine()
{
    QFETCH(QString, line);
    QFETCH(LineDraw::Kind, kind);
    QFETCH(int, issue);
    QFETCH(QString, digits);

    const LineDraw read = history::readDrawLine(line, plans::DefaultGame);
    QCOMPARE(read.kind, kind);
    if (kind == LineDraw::Kind::Draw) {
        QCOMPARE(read.issue, issue);
        QCOMPARE(read.digitsText(), digits);
    }
}

// An issue of this game is the year times 1000 plus the draw number, so draw 26 of 2026 is
// 2026026. Draw numbers run from 001 to 366, and the digits are three.
void TestDrawImport::readFc3dLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<LineDraw::Kind>("kind");
    QTest::addColumn<int>("issue");
    QTest::addColumn<QString>("digits");

    const auto draw = LineDraw::Kind::Draw;
    const auto reported = LineDraw::Kind::Reported;
    const auto none = LineDraw::Kind::None;

    // Issue forms: yyyyNNN, and yyyy-NNN.
    QTest::newRow("seven-digit issue, comma") << u"2026026,099"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("year, separator, draw number") << u"2026-026 099"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("issue in Chinese words") << u"第2026026期 开奖号码：099"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("first draw of 2000") << u"2000001 123"_s << draw << 2000001 << u"123"_s;
    // 366 is the greatest draw number accepted, one for each day of a leap year. 367 is among the
    // reported rows below.
    QTest::newRow("draw 366 of a year") << u"2024366 123"_s << draw << 2024366 << u"123"_s;
    QTest::newRow("year 2099") << u"2099001 123"_s << draw << 2099001 << u"123"_s;
    // Draw forms.
    QTest::newRow("digits with spaces") << u"2026026 0 9 9"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("tab") << u"2026026\t099"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("digits with tabs") << u"2026026\t0\t9\t9"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("digits with commas") << u"2026026,0,9,9"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("digits with bars") << u"2026026 0|9|9"_s << draw << 2026026 << u"099"_s;
    // All zeros is an ordinary draw. It must not be mistaken for an empty or missing value.
    QTest::newRow("three zeros") << u"2026026 000"_s << draw << 2026026 << u"000"_s;
    QTest::newRow("draw before the issue") << u"099 2026026"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("CSV, quoted draw") << u"\"2026026\",\"0,9,9\""_s << draw << 2026026 << u"099"_s;
    QTest::newRow("CSV, every field quoted") << u"\"2026026\",\"0\",\"9\",\"9\""_s << draw << 2026026 << u"099"_s;
    // In 2026-01-26 only two digits follow the year's dash, so it is a date and not the issue form
    // yyyy-NNN. The 18 at the end is the sum 0+9+9 and has too few places for a draw.
    QTest::newRow("date, time, sum around") << u"2026-01-26,21:15,2026026,0 9 9,18"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("full-width digits") << u"２０２６０２６，０９９"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("full-width digits one by one") << u"２０２６－０２６　０，９，９"_s << draw << 2026026 << u"099"_s;
    // This program's own export: a serial of three digits stands before the issue, a draw's own
    // stands after it.
    QTest::newRow("export header") << u"序号,期号,开奖号码"_s << none << 0 << QString();
    QTest::newRow("export, small serial") << u"3,2026026,099"_s << draw << 2026026 << u"099"_s;
    // 358 could itself be a draw of three digits. Since 099 stands after the issue, that one
    // counts and the serial is passed over.
    QTest::newRow("export, three-digit serial") << u"358,2026026,099"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("export, five-digit serial") << u"12345,2026026,099"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("export, negative serial") << u"-358,2026026,099"_s << draw << 2026026 << u"099"_s;
    QTest::newRow("CSV header") << u"期号,开奖号码"_s << none << 0 << QString();
    // Lines that hold no 福彩3D draw: reported.
    QTest::newRow("five digits") << u"2026026 90544"_s << reported << 0 << QString();
    // Five single digits must not be read as a draw of three with two left over; the run has to
    // have exactly as many digits as the game draws.
    QTest::newRow("five single digits") << u"2026026 9,0,5,4,4"_s << reported << 0 << QString();
    QTest::newRow("four digits") << u"2026026 0991"_s << reported << 0 << QString();
    QTest::newRow("four single digits") << u"2026026 0,9,9,1"_s << reported << 0 << QString();
    QTest::newRow("two single digits") << u"2026026 0,9"_s << reported << 0 << QString();
    QTest::newRow("nine-digit issue of 时时彩") << u"160115120 099"_s << reported << 0 << QString();
    QTest::newRow("a line of 时时彩") << u"160115120,90544"_s << reported << 0 << QString();
    // The three single digits would suit this game, but the issue before them is one of the other
    // game, so the line gives nothing.
    QTest::newRow("eleven-digit issue of 时时彩") << u"20160115120 9 0 5"_s << reported << 0 << QString();
    QTest::newRow("draw number 000") << u"2026000 099"_s << reported << 0 << QString();
    QTest::newRow("draw number 367") << u"2026367 099"_s << reported << 0 << QString();
    QTest::newRow("year 1999") << u"1999001 099"_s << reported << 0 << QString();
    QTest::newRow("year 2100") << u"2100-001 099"_s << reported << 0 << QString();
    // The draw number needs its three places after the dash. 2026-26 could as well be the start of
    // a date.
    QTest::newRow("two digits after the year's separator") << u"2026-26 099"_s << reported << 0 << QString();
    // Two numbers of three digits after the issue: which one is the draw cannot be known from the
    // line.
    QTest::newRow("draw and test number") << u"2026026 099 123"_s << reported << 0 << QString();
    QTest::newRow("draw without an issue") << u"099"_s << reported << 0 << QString();
    QTest::newRow("issue without a draw") << u"2026026 等待开奖"_s << reported << 0 << QString();
    QTest::newRow("draw glued to letters") << u"2026026 abc099"_s << reported << 0 << QString();
}

// The same reader on 福彩3D's draws: its issues and its three digits.
void TestDrawImport::readFc3dLine()
{
    QFETCH(QString, line);
    QFETCH(LineDraw::Kind, kind);
    QFETCH(int, issue);
    QFETCH(QString, digits);

    const LineDraw read = history::readDrawLine(line, Fc3d);
    QCOMPARE(read.kind, kind);
    // Unlike readLine, this compares issue and digits on the reported and skipped rows too: a line
    // without a draw has to leave them at 0 and empty.
    QCOMPARE(read.issue, issue);
    QCOMPARE(read.digitsText(), digits);
}

// The expected issues are in the order of the file's lines, repeats included. For rows that expect
// an error the list is a filler, because readFile does not compare it.
void TestDrawImport::readFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ImportError>("error");
    QTest::addColumn<QList<qint32>>("issues");

    // One title and one header without digits, a plain draw and a quoted one. The same text is
    // then encoded and its line ends changed, and each variant has to give the same two issues.
    const QString text = u"重庆时时彩 开奖数据\n期号,开奖号码\n160115001,12345\n160115002,\"2,3,4,5,6\"\n"_s;
    const QList<qint32> both{160115001, 160115002};
    QTest::newRow("UTF-8") << text.toUtf8() << ImportError::None << both;
    QTest::newRow("UTF-8 with a byte-order mark") << "\xEF\xBB\xBF"_ba + text.toUtf8() << ImportError::None << both;
    QTest::newRow("CR LF") << QString(text).replace(u"\n"_s, u"\r\n"_s).toUtf8() << ImportError::None << both;
    QTest::newRow("GBK") << gbk(text) << ImportError::None << both;
    // Read as UTF-8, the GBK character would leave an ASCII letter glued to the draw.
    QTest::newRow("GBK character before the draw")
        << gbk(u"期号 开奖号码\n丄90544 160115003\n"_s) << ImportError::None << QList<qint32>{160115003};
    // Read as anything but GBK, the full-width commas would not part the digits.
    QTest::newRow("GBK full-width commas")
        << gbk(u"期号，开奖号码\n160115004，9，0，5，4，4\n"_s) << ImportError::None << QList<qint32>{160115004};
    // 5000 lines of 16 bytes make 80,000 bytes of plain ASCII before the first GBK character. A
    // decision on the encoding taken from the beginning of the file would get the last line wrong.
    QTest::newRow("GBK first seen on the last line")
        << "160115001 12345\n"_ba.repeated(5000) + gbk(u"丄90544 160115003"_s) << ImportError::None
        << QList<qint32>(5000, 160115001) + QList<qint32>{160115003};
    QTest::newRow("last line without a line end")
        << "160115001 12345"_ba << ImportError::None << QList<qint32>{160115001};
    // Old Mac files end their lines in a lone CR.
    QTest::newRow("CR only") << QString(text).replace(u"\n"_s, u"\r"_s).toUtf8() << ImportError::None << both;
    // 6000 lines of 16 bytes are 96,000 bytes, more than the 64 KiB a line may have. If a lone CR
    // did not end a line, this file would be refused with LineTooLong.
    QTest::newRow("many lines, CR only") << "160115001 12345\r"_ba.repeated(6000) << ImportError::None
                                         << QList<qint32>(6000, 160115001);
    // CR LF has to count as one line end, and the CR after it closes an empty line. Three draws
    // come out whichever way their lines end.
    QTest::newRow("CR, CR LF and LF mixed") << "160115001 12345\r160115002 12345\r\n\r160115003 12345\n"_ba
                                            << ImportError::None << QList<qint32>{160115001, 160115002, 160115003};
    // One stray byte of another code page costs its own line only: the UTF-8 lines around it, with
    // their full-width commas, are read as UTF-8.
    QTest::newRow("UTF-8 with a stray Latin-1 byte")
        << StrayByteFile << ImportError::None << QList<qint32>{160115001, 160115003};
    // The same comma has different bytes in the two lines. Each line has to be decoded on its own,
    // or one of the two would lose its separators.
    QTest::newRow("GBK and UTF-8 lines in one file")
        << gbk(u"160115001，1，2，3，4，5\n"_s) + u"160115002，1，2，3，4，5\n"_s.toUtf8() << ImportError::None
        << QList<qint32>{160115001, 160115002};

    QTest::newRow("empty") << QByteArray() << ImportError::FileEmpty << QList<qint32>();
    // The byte-order mark is no content: a file that holds only the mark is told as empty, not as
    // a file without draws.
    QTest::newRow("byte-order mark only") << "\xEF\xBB\xBF"_ba << ImportError::FileEmpty << QList<qint32>();
    // The _ba literal takes its length from the compiler, so the NUL in the middle stays in. One
    // such byte refuses the whole file, even though its first line is a good draw.
    QTest::newRow("NUL byte") << "160115001 12345\n\0\n"_ba << ImportError::FileBinary << QList<qint32>();
    // The length is given because a plain char pointer would end at the first NUL. The literal is
    // split because the escapes would otherwise run on: the 1 would become part of \xFE1, and the
    // 6 part of \06.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                          "1\0"
                                          "6\0",
                                          6)
                            << ImportError::FileBinary << QList<qint32>();
    // One byte over the limit refuses the whole file, including the draw on the line before it.
    QTest::newRow("a line longer than 64 KiB") << "160115001 12345\n"_ba + QByteArray(64 * 1024 + 1, 'x') + '\n'
                                               << ImportError::LineTooLong << QList<qint32>();
    // The limit counts the bytes of the line without its line end: 65,536 bytes followed by CR LF
    // still pass. The long line has no digit, so it is skipped without being reported.
    QTest::newRow("a line of 64 KiB") << "160115001 12345\n"_ba + QByteArray(64 * 1024, 'x') + "\r\n"
                                      << ImportError::None << QList<qint32>{160115001};
    // There is no line end to wait for here, so the reader has to notice the length while it is
    // still collecting the line.
    QTest::newRow("a megabyte without a line end")
        << QByteArray(1024 * 1024 + 10, '1') << ImportError::LineTooLong << QList<qint32>();
    QTest::newRow("no draw at all") << "期号,开奖号码\n\n160115001 等待开奖\n"_ba << ImportError::NoDraws
                                    << QList<qint32>();
}

// Feeds the bytes straight to the file reader through a QBuffer, with no file and no store
// involved, so a failure here points at the decoding or the splitting into lines.
void TestDrawImport::readFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ImportError, error);
    QFETCH(QList<qint32>, issues);
    // Without a GBK encoder the GBK rows would hold no usable bytes, and the comparison below
    // would fail for a reason that has nothing to do with the reader.
    QVERIFY(QStringEncoder("GBK").isValid());

    // QBuffer works on the byte array it is given a pointer to and does not copy it, so bytes has
    // to stay alive and unchanged until the reading is done.
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const history::DrawFile file = history::readDrawFile(buffer, plans::DefaultGame);
    QCOMPARE(file.error, error);
    QList<qint32> read;
    for (const history::FileDraw &draw : file.draws)
        read.append(draw.issue);
    // After an error the draws read up to that point do not matter, so they are compared only for
    // a file that was accepted.
    if (error == ImportError::None)
        QCOMPARE(read, issues);
}

// Line numbers count every line of the file, blank ones and headers included, so that they agree
// with what an editor shows.
void TestDrawImport::reportedLineNumbers()
{
    QByteArray bytes = "序号,期号,开奖号码\r\n160115001 12345\r\n160115002 1234\r\n\r\n161315003 12345\r\n"_ba;
    for (int i = 0; i < 20; ++i)
        bytes += "160116001 等待开奖\r\n";
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const history::DrawFile file = history::readDrawFile(buffer, plans::DefaultGame);
    QCOMPARE(file.error, ImportError::None);
    QCOMPARE(file.draws.size(), 1u);
    QCOMPARE(file.reportedLines, 22);
    // The total goes on counting to 22 while the list stops after ten entries, so a file full of
    // bad lines does not make a message without end.
    QCOMPARE(file.firstReportedLines, (QList<qint64>{3, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    const QString path = writeImportFile(bytes);
    QVERIFY(createDrawStoreFile(m_store));
    // The same file through the store: count and line numbers have to arrive in the import's
    // result unchanged, and from there in the summary, where dots stand for the lines that are not
    // listed.
    const history::ImportResult result = history::DrawStore(m_store, plans::DefaultGame).import(path);
    QCOMPARE(result.error, ImportError::None);
    QCOMPARE(result.reportedLines, 22);
    QCOMPARE(result.firstReportedLines, file.firstReportedLines);
    QVERIFY(ui::importSummaryText(result).contains(u"第 3、5、6、7、8、9、10、11、12、13…… 行"_s));

    // The line that cannot be read is named.
    QByteArray stray = StrayByteFile;
    QBuffer strayBuffer(&stray);
    QVERIFY(strayBuffer.open(QIODevice::ReadOnly));
    const history::DrawFile strayFile = history::readDrawFile(strayBuffer, plans::DefaultGame);
    QCOMPARE(strayFile.reportedLines, 1);
    QCOMPARE(strayFile.firstReportedLines, QList<qint64>{2});
}

// The expected rows are listed newest first, as readDrawStoreFile gives them. The newest row has
// the greatest 序号 and each row below it has one less.
void TestDrawImport::serialRule_data()
{
    QTest::addColumn<QList<DrawRecord>>("stored");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<DrawRecord>>("expected");
    // Issues added, already stored, in conflict with the store, in conflict within the file; lines
    // that repeat an earlier one
    QTest::addColumn<QList<qint64>>("counts");

    const qint32 least = std::numeric_limits<qint32>::min();
    // With no 序号 to continue from, the newest draw gets 0 and the older ones go below zero. The
    // order of the lines in the file plays no part.
    QTest::newRow("empty store, file out of order")
        << QList<DrawRecord>() << "160115002 22222\n160115001 11111\n160115003 33333\n"_ba
        << QList<DrawRecord>{{0, 160115003, u"33333"_s}, {-1, 160115002, u"22222"_s}, {-2, 160115001, u"11111"_s}}
        << QList<qint64>{3, 0, 0, 0, 0};
    // The greatest 序号 is 100, held by the newest draw, which keeps it. The other four rows count
    // down from there to 96, so the stored 5 and 6 become 96 and 97 although their draws did not
    // change.
    QTest::newRow("draws older and newer than the file's")
        << QList<DrawRecord>{{5, 160114120, u"00005"_s}, {6, 160115001, u"00006"_s}, {100, 160116001, u"00100"_s}}
        << "20160115-050 50505\n20160115-051 51515\n"_ba
        << QList<DrawRecord>{{100, 160116001, u"00100"_s},
                             {99, 160115051, u"51515"_s},
                             {98, 160115050, u"50505"_s},
                             {97, 160115001, u"00006"_s},
                             {96, 160114120, u"00005"_s}}
        << QList<qint64>{2, 0, 0, 0, 0};
    // 50 belongs to the oldest draw at first. After the import it has moved to the newest one,
    // since the greatest value goes with the newest issue and not with the row that held it.
    QTest::newRow("greatest serial held by an older draw")
        << QList<DrawRecord>{{50, 160114001, u"11111"_s}, {7, 160116001, u"22222"_s}} << "160115001 33333\n"_ba
        << QList<DrawRecord>{{50, 160116001, u"22222"_s}, {49, 160115001, u"33333"_s}, {48, 160114001, u"11111"_s}}
        << QList<qint64>{1, 0, 0, 0, 0};
    // The issues are compared as numbers. 2000-01-01 is stored as 101001, 2035 as 350101001 and
    // 2099 as 991231120, so the numeric order is also the order in time, in spite of the missing
    // zeros.
    QTest::newRow("a later year sorts after an earlier one")
        << QList<DrawRecord>{{1, 991231120, u"99999"_s}} << "20000101-001 00001\n20350101-001 35001\n"_ba
        << QList<DrawRecord>{{1, 991231120, u"99999"_s}, {0, 350101001, u"35001"_s}, {-1, 101001, u"00001"_s}}
        << QList<qint64>{2, 0, 0, 0, 0};
    // The rule is the same below zero: -10 is the greatest, so the new draw takes it and the
    // stored ones move down to -11 and -12.
    QTest::newRow("negative serials") << QList<DrawRecord>{{-10, 160114001, u"11111"_s}, {-20, 160113001, u"22222"_s}}
                                      << "160115001 33333\n"_ba
                                      << QList<DrawRecord>{{-10, 160115001, u"33333"_s},
                                                           {-11, 160114001, u"11111"_s},
                                                           {-12, 160113001, u"22222"_s}}
                                      << QList<qint64>{1, 0, 0, 0, 0};
    // 0 and 123 are no issues. The greatest 序号, 9, was held by such a row and still goes to the
    // newest real draw, while the two rows are kept and numbered last.
    QTest::newRow("rows that hold no issue go below, in the grid's order")
        << QList<DrawRecord>{{3, 0, u"12345"_s}, {9, 123, u"54321"_s}, {5, 160114001, u"11111"_s}}
        << "160115001 22222\n"_ba
        << QList<DrawRecord>{{9, 160115001, u"22222"_s},
                             {8, 160114001, u"11111"_s},
                             {7, 123, u"54321"_s},
                             {6, 0, u"12345"_s}}
        << QList<qint64>{1, 0, 0, 0, 0};
    // One line of each outcome: 160115001 is stored with the same digits, 160115002 with other
    // ones, which stay as they are, and 160115003 is new.
    QTest::newRow("already stored and conflicting draws")
        << QList<DrawRecord>{{1, 160115001, u"11111"_s}, {2, 160115002, u"22222"_s}}
        << "160115001 11111\n160115002 99999\n160115003 33333\n"_ba
        << QList<DrawRecord>{{2, 160115003, u"33333"_s}, {1, 160115002, u"22222"_s}, {0, 160115001, u"11111"_s}}
        << QList<qint64>{1, 1, 1, 0, 0};
    // The first line is added, the second repeats it exactly, and the third differs from what the
    // file itself gave first. It counts as a conflict within the file, since the store held
    // nothing for this issue.
    QTest::newRow("the file gives an issue three times")
        << QList<DrawRecord>() << "160115001 11111\n160115001 11111\n160115001 77777\n"_ba
        << QList<DrawRecord>{{0, 160115001, u"11111"_s}} << QList<qint64>{1, 0, 0, 1, 1};
    // The stored draw is what a repeated line is held against, not the file's first line.
    QTest::newRow("the file repeats a stored issue with the stored digits after other ones")
        << QList<DrawRecord>{{4, 160115001, u"11111"_s}} << "160115001 77777\n160115001 11111\n"_ba
        << QList<DrawRecord>{{4, 160115001, u"11111"_s}} << QList<qint64>{0, 1, 1, 0, 0};
    // Each repeat is counted in constant time: a million lines of one issue take a moment.
    QTest::newRow("one issue a million times")
        << QList<DrawRecord>() << "160115120,90544\n"_ba.repeated(1000000)
        << QList<DrawRecord>{{0, 160115120, u"90544"_s}} << QList<qint64>{1, 0, 0, 0, 999999};
    // One issue counts as already stored once, however many lines give it; the other two lines are
    // counted as repeats.
    QTest::newRow("a stored issue repeated with its stored digits")
        << QList<DrawRecord>{{4, 160115001, u"11111"_s}} << "160115001 11111\n"_ba.repeated(3)
        << QList<DrawRecord>{{4, 160115001, u"11111"_s}} << QList<qint64>{0, 1, 0, 0, 2};
    QTest::newRow("a stored issue repeated with other digits")
        << QList<DrawRecord>{{4, 160104001, u"54321"_s}} << "160104001,12345\n"_ba.repeated(1000)
        << QList<DrawRecord>{{4, 160104001, u"54321"_s}} << QList<qint64>{0, 0, 1, 0, 999};
    // The first 11111 is kept and the first 22222 is one conflict within the file. Lines three and
    // four each repeat something already seen, which makes two repeats and no further conflict.
    QTest::newRow("a new issue repeated with changing digits")
        << QList<DrawRecord>() << "160104001 11111\n160104001 22222\n160104001 11111\n160104001 22222\n"_ba
        << QList<DrawRecord>{{0, 160104001, u"11111"_s}} << QList<qint64>{1, 0, 0, 1, 2};
    QTest::newRow("nothing new, order already right")
        << QList<DrawRecord>{{8, 160115002, u"22222"_s}, {7, 160115001, u"11111"_s}}
        << "160115001 11111\n160115002 22222\n"_ba
        << QList<DrawRecord>{{8, 160115002, u"22222"_s}, {7, 160115001, u"11111"_s}} << QList<qint64>{0, 2, 0, 0, 0};
    // Counting down from the smallest qint32 would overflow. In this one case the numbers are laid
    // out from the bottom instead: the oldest row has the least value, and the newest ends up
    // above the greatest one held before.
    QTest::newRow("no room below the greatest serial")
        << QList<DrawRecord>{{least, 160114001, u"11111"_s}} << "160115001 22222\n160115002 33333\n"_ba
        << QList<DrawRecord>{{least + 2, 160115002, u"33333"_s},
                             {least + 1, 160115001, u"22222"_s},
                             {least, 160114001, u"11111"_s}}
        << QList<qint64>{2, 0, 0, 0, 0};
}

// After the import 序号 follows the issues, the newest draw keeps the greatest 序号 the table
// held, and nothing stored is overwritten.
void TestDrawImport::serialRule()
{
    QFETCH(QList<DrawRecord>, stored);
    QFETCH(QByteArray, file);
    QFETCH(QList<DrawRecord>, expected);
    QFETCH(QList<qint64>, counts);

    QVERIFY(createDrawStoreFile(m_store, stored));
    const history::ImportResult result = history::DrawStore(m_store, plans::DefaultGame).import(writeImportFile(file));
    QCOMPARE(result.error, ImportError::None);
    QCOMPARE((QList<qint64>{
                 result.added, result.alreadyStored, result.conflicts, result.fileConflicts, result.repeatedLines}),
             counts);
    QCOMPARE(readDrawStoreFile(m_store), expected);
    QCOMPARE(integrityCheck(m_store), u"ok"_s);
}

// A file of 福彩3D draws into its store: the draws kept with their three digits, 序号 by issue
// across the turn of the year, the rows whose 期号 is no 福彩3D issue below every draw; a 时时彩
// line among them is reported. Read again, the file's draws are all stored already.
void TestDrawImport::importFc3dDraws()
{
    const QString store = m_dir->filePath(u"fc3d.mdb"_s);
    // Two good draws, one row with an issue of the other game that holds the greatest 序号, and one
    // issue of this game with five digits stored for it. The import has to work around the last
    // two without dropping them.
    QVERIFY(createDrawStoreFile(
        store, {{6, 2025358, u"456"_s}, {5, 2025357, u"123"_s}, {9, 160115120, u"90544"_s}, {4, 2025356, u"12345"_s}}));
    const QString path = writeImportFile("期号,开奖号码\n"
                                         "2026002,099\n"
                                         "2025358 4 5 6\n"
                                         "\"2026001\",\"0,0,1\"\n"
                                         "2025357\t124\n"
                                         "2026-003 7|8|9\n"
                                         "2025356 123\n"
                                         "160115121,90544\n"_ba);
    // Of the seven lines after the header, 2026001 to 2026003 are new, 2025358 is stored alike,
    // 2025357 and 2025356 are stored with other digits, and the last one is no line of this game.
    const history::ImportResult result = history::DrawStore(store, Fc3d).import(path);
    QCOMPARE(result.error, ImportError::None);
    QCOMPARE(result.added, 3);
    QCOMPARE(result.alreadyStored, 1);
    QCOMPARE(result.conflicts, 2);
    const QList<history::ImportConflict> conflicts{{2025356, u"12345"_s, u"123"_s}, {2025357, u"123"_s, u"124"_s}};
    QCOMPARE(result.firstConflicts, conflicts);
    QCOMPARE(result.reportedLines, 1);
    QCOMPARE(result.firstReportedLines, QList<qint64>{8});
    // Seven rows count down from 9. The row with issue 160115120 held the 9 before and goes to the
    // bottom with 3, although as a number its issue is the greatest of all.
    const QList<DrawRecord> expected{{9, 2026003, u"789"_s},
                                     {8, 2026002, u"099"_s},
                                     {7, 2026001, u"001"_s},
                                     {6, 2025358, u"456"_s},
                                     {5, 2025357, u"123"_s},
                                     {4, 2025356, u"12345"_s},
                                     {3, 160115120, u"90544"_s}};
    QCOMPARE(readDrawStoreFile(store), expected);

    // The three draws added the first time are now stored, so with 2025358 there are four. The two
    // conflicts are found again, because the import left the stored digits alone.
    const history::ImportResult again = history::DrawStore(store, Fc3d).import(path);
    QCOMPARE(again.error, ImportError::None);
    QCOMPARE(again.added, 0);
    QCOMPARE(again.alreadyStored, 4);
    QCOMPARE(again.conflicts, 2);
    QCOMPARE(readDrawStoreFile(store), expected);
    QCOMPARE(integrityCheck(store), u"ok"_s);
}

// The rows cover both directions, once with plain files in several line forms and once with the
// other store's own export, and each direction also with no store in the folder.
void TestDrawImport::otherGameIsRefused_data()
{
    QTest::addColumn<QString>("storeGame");
    // The store's draws; no store at all where empty.
    QTest::addColumn<QList<DrawRecord>>("stored");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("fileGame");
    QTest::addColumn<QString>("message");

    const QString cqsscFile = u"这是重庆时时彩的开奖数据（五位号码），当前彩种是福彩3D。没有导入。"_s;
    const QString fc3dFile = u"这是福彩3D的开奖数据（三位号码），当前彩种是重庆时时彩。没有导入。"_s;
    const QList<DrawRecord> fc3dStored{{7, 2025358, u"456"_s}, {6, 2025357, u"123"_s}};
    const QList<DrawRecord> cqsscStored{{7, 160114120, u"22222"_s}, {6, 160114119, u"11111"_s}};
    // Three lines in three forms, so that the other game is recognised through the same reader as
    // an ordinary import and not by one fixed layout.
    const QByteArray cqsscDraws = "期号,开奖号码\r\n160115120,90544\r\n\"20160115119\",\"1,2,3,4,5\"\r\n"
                                  "160115-118 9 0 5 4 4\r\n"_ba;
    const QByteArray fc3dDraws = "期号,开奖号码\n2026026,099\n2026025 0 9 9\n\"2026024\",\"1,2,3\"\n"_ba;

    QTest::newRow("时时彩 draws into the 3D store") << u"fc3d"_s << fc3dStored << cqsscDraws << u"cqssc"_s << cqsscFile;
    // Its serials of three digits read as 3D draws, but no line holds a 3D issue.
    QTest::newRow("时时彩 export into the 3D store")
        << u"fc3d"_s << fc3dStored
        << "\xEF\xBB\xBF"_ba + u"序号,期号,开奖号码\r\n358,160115120,90544\r\n357,160115119,12345\r\n"_s.toUtf8()
        << u"cqssc"_s << cqsscFile;
    QTest::newRow("3D draws into the 时时彩 store") << u"cqssc"_s << cqsscStored << fc3dDraws << u"fc3d"_s << fc3dFile;
    // Its serials of five digits read as 时时彩 draws, but no line holds a 时时彩 issue.
    QTest::newRow("3D export into the 时时彩 store")
        << u"cqssc"_s << cqsscStored
        << "\xEF\xBB\xBF"_ba + u"序号,期号,开奖号码\r\n12345,2026026,099\r\n12344,2026025,123\r\n"_s.toUtf8()
        << u"fc3d"_s << fc3dFile;
    QTest::newRow("时时彩 draws where the 3D store is missing")
        << u"fc3d"_s << QList<DrawRecord>() << cqsscDraws << u"cqssc"_s << cqsscFile;
    QTest::newRow("3D draws where the 时时彩 store is missing")
        << u"cqssc"_s << QList<DrawRecord>() << fc3dDraws << u"fc3d"_s << fc3dFile;
}

// A file of another game is not imported: the message names both games, the store keeps every
// byte, and a store that is missing is not made for it, even where the import may make one.
void TestDrawImport::otherGameIsRefused()
{
    QFETCH(QString, storeGame);
    QFETCH(QList<DrawRecord>, stored);
    QFETCH(QByteArray, file);
    QFETCH(QString, fileGame);
    QFETCH(QString, message);

    const plans::Game &game = gameOf(storeGame);
    const QString store = history::databasePath(m_dir->path(), game);
    if (!stored.isEmpty())
        QVERIFY(createDrawStoreFile(store, stored));
    // The import file is written before the folder is listed, so that it stands in both listings
    // and only what the import itself leaves would show as a difference.
    const QString path = writeImportFile(file);
    const QByteArray before = fileBytes(store);
    const QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // The missing store may be created here, which is the harder case: the game of the file has to
    // be known before a store is made, or an empty one would be left behind.
    const history::ImportResult result =
        history::DrawStore(store, game).import(path, {}, history::MissingStore::Create);
    QCOMPARE(result.error, ImportError::OtherGame);
    // The games are compared by address. findGame and the result have to point at the same entry
    // of the game table, not at equal copies.
    QCOMPARE(result.game, &game);
    QCOMPARE(result.fileGame, &gameOf(fileGame));
    QCOMPARE(result.added, 0);
    QVERIFY(result.createdStore.isEmpty());
    QCOMPARE(ui::importErrorText(result), message);
    // Needed beside the comparison of the bytes, since a store created empty and a store that is
    // missing both read as empty bytes.
    QCOMPARE(QFileInfo::exists(store), !stored.isEmpty());
    QCOMPARE(fileBytes(store), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
    if (!stored.isEmpty())
        QCOMPARE(readDrawStoreFile(store), stored);
}

// A file with draws of neither game is told as before, in the words of the store's game.
void TestDrawImport::noDrawsOfEitherGame()
{
    const QString store = m_dir->filePath(u"fc3d.mdb"_s);
    QVERIFY(createDrawStoreFile(store));
    const QByteArray before = fileBytes(store);
    const history::ImportResult result =
        history::DrawStore(store, Fc3d)
            .import(writeImportFile("期号,开奖号码\n2026026 等待开奖\n160115120 等待开奖\n"_ba));
    QCOMPARE(result.error, ImportError::NoDraws);
    QCOMPARE(result.fileGame, nullptr);
    QCOMPARE(ui::importErrorText(result),
             u"文件中没有找到开奖数据。每行应有期号（如 2026026 或 2026-026）和三个开奖号码（如 905 或 9,0,5）。\n"
             u"无法读出开奖数据的行：2 行（第 2、3 行）"_s);
    QCOMPARE(fileBytes(store), before);
}

// Runs on a table without a unique index on 期号, so a stored issue has to be found by looking for
// it and not by an insert that is turned down.
void TestDrawImport::conflictsKept()
{
    // The stored 开奖号码 of the second draw is longer than any the feed writes.
    QVERIFY(createDrawStoreFile(
        m_store, {{1, 160115001, u"11111"_s}, {2, 160115002, u"222222"_s}}, DrawSchema::WithoutUniqueIssue));
    QByteArray file;
    // Issues 001 to 014 with digits 9999 and the last place of n, so 99991 for the first. The
    // first two meet stored draws with other digits and the other twelve are new.
    for (int n = 1; n <= 14; ++n)
        file += u"160115%1 9999%2\n"_s.arg(n, 3, 10, QChar(u'0')).arg(n % 10).toLatin1();
    const history::ImportResult result = history::DrawStore(m_store, plans::DefaultGame).import(writeImportFile(file));
    QCOMPARE(result.error, ImportError::None);
    QCOMPARE(result.added, 12);
    QCOMPARE(result.conflicts, 2);
    const QList<history::ImportConflict> conflicts{{160115001, u"11111"_s, u"99991"_s},
                                                   {160115002, u"222222"_s, u"99992"_s}};
    QCOMPARE(result.firstConflicts, conflicts);
    const QList<DrawRecord> rows = readDrawStoreFile(m_store);
    QCOMPARE(rows.size(), 14);
    // The greatest 序号 was 2 and goes to the newest of the 14 rows. The row at index 12 therefore
    // has 2 - 12 = -10 and the oldest one -11.
    QCOMPARE(rows.at(12), (DrawRecord{-10, 160115002, u"222222"_s}));
    QCOMPARE(rows.at(13), (DrawRecord{-11, 160115001, u"11111"_s}));
    const QString summary = ui::importSummaryText(result);
    QVERIFY2(summary.contains(u"第 160115002 期：已有 222222，文件中 99992"_s), qPrintable(summary));
}

// Compares the summary word for word, so a change to the counts, the order of the sentences or the
// lists of conflicts shows here. Sentences whose count is zero are left out, except for the first
// two.
void TestDrawImport::summaryCounts_data()
{
    QTest::addColumn<QList<DrawRecord>>("stored");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("summary");

    // A thousand equal lines are one conflicting issue and 999 repeats. The list shows it once,
    // with the 1000 lines that gave it.
    QTest::newRow("a conflicting line a thousand times")
        << QList<DrawRecord>{{1, 160104001, u"54321"_s}} << "160104001,12345\n"_ba.repeated(1000)
        << u"新增开奖数据：0 期\n已有的开奖数据：0 期\n"
           u"与已有数据不同的开奖号码：1 期（保留已有数据）\n"
           u"    第 160104001 期：已有 54321，文件中 12345（共 1000 行）\n"
           u"文件中重复的行：999 行"_s;
    // Twelve digits in turn: the first is kept, eleven differ, ten are listed.
    QByteArray changing;
    // The digits run from 00000 to 00011 and start over. 1000 lines are 83 full rounds and four
    // lines more, so 00000 to 00003 come 84 times and the others 83 times.
    for (int line = 0; line < 1000; ++line)
        changing += "160104001," + QByteArray::number(line % 12).rightJustified(5, '0') + '\n';
    // Ten of the eleven differing draws are listed, and dots stand for the last. Twelve of the
    // lines give something new, so 988 are repeats.
    QString listed;
    for (int digits = 1; digits <= 10; ++digits)
        listed += u"    第 160104001 期：文件中先为 00000，后又为 %1（共 %2 行）\n"_s.arg(digits, 5, 10, QChar(u'0'))
                      .arg(digits < 4 ? 84 : 83);
    QTest::newRow("one new issue with changing digits")
        << QList<DrawRecord>() << changing
        << u"新增开奖数据：1 期\n已有的开奖数据：0 期\n文件中同一期有不同的开奖号码：1 期（保留文件中先出现的）\n"_s
               + listed + u"    ……\n文件中重复的行：988 行"_s;
    // Lines three and four repeat lines one and two. They count as repeated lines and do not raise
    // the number of stored draws from two to four.
    QTest::newRow("stored draws given twice")
        << QList<DrawRecord>{{1, 160104001, u"11111"_s}, {2, 160104002, u"22222"_s}}
        << "160104001 11111\n160104002 22222\n160104001 11111\n160104002 22222\n160104003 33333\n"_ba
        << u"新增开奖数据：1 期\n已有的开奖数据：2 期\n文件中重复的行：2 行"_s;
    // The stored digits and other ones for one issue: the issue is in both counts.
    QTest::newRow("a stored issue with its digits and other ones")
        << QList<DrawRecord>{{1, 160104001, u"11111"_s}}
        << "160104001 77777\n160104001 11111\n160104001 77777\n160104001 88888\n"_ba
        << u"新增开奖数据：0 期\n已有的开奖数据：1 期\n"
           u"与已有数据不同的开奖号码：1 期（保留已有数据）\n"
           u"    第 160104001 期：已有 11111，文件中 77777（共 2 行）\n"
           u"    第 160104001 期：已有 11111，文件中 88888\n"
           u"文件中重复的行：1 行"_s;
}

// The summary counts issues as 期 and lines as 行: a line the file repeats is listed once, with
// how many lines gave it, and is no draw the store held already.
void TestDrawImport::summaryCounts()
{
    QFETCH(QList<DrawRecord>, stored);
    QFETCH(QByteArray, file);
    QFETCH(QString, summary);

    QVERIFY(createDrawStoreFile(m_store, stored));
    const history::ImportResult result = history::DrawStore(m_store, plans::DefaultGame).import(writeImportFile(file));
    QCOMPARE(result.error, ImportError::None);
    QCOMPARE(ui::importSummaryText(result), summary);
}

void TestDrawImport::noDrawsNamesTheLinesNotRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("lines");

    QTest::newRow("ten-digit issues") << "期号,开奖号码\n0901150003,99999\n0901150004,12345\n"_ba
                                      << u"无法读出开奖数据的行：2 行（第 2、3 行）"_s;
    // Each block has three lines, of which the first and the third are reported and the second is
    // blank. Six blocks give 12 reported lines, and the numbers skip 2, 5, 8 and so on. The last
    // two, 16 and 18, are only counted.
    QTest::newRow("several draws a line")
        << "160115001 12345 160115002 23456\n\n160115003 34567 45678\n"_ba.repeated(6)
        << u"无法读出开奖数据的行：12 行（第 1、3、4、6、7、9、10、12、13、15…… 行）"_s;
    // Neither line has a digit, so nothing is reported and the message consists of the first
    // sentence alone.
    QTest::newRow("no digit at all") << "期号,开奖号码\n今天没有开奖\n"_ba << QString();
}

// A file without a single draw says so, and names the lines that hold digits it could not read.
void TestDrawImport::noDrawsNamesTheLinesNotRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, lines);

    QVERIFY(createDrawStoreFile(m_store));
    const QByteArray storeBefore = fileBytes(m_store);
    const history::ImportResult result = history::DrawStore(m_store, plans::DefaultGame).import(writeImportFile(file));
    QCOMPARE(result.error, ImportError::NoDraws);
    // The text for the error alone is the beginning of the text for the whole result; the lines
    // not read are added on a new line only where there are some.
    const QString noDraws = ui::importErrorText(ImportError::NoDraws, plans::DefaultGame);
    QCOMPARE(ui::importErrorText(result), lines.isEmpty() ? noDraws : noDraws + u'\n' + lines);
    QCOMPARE(fileBytes(m_store), storeBefore);
}

// The change is named by a word that the test turns into an action on the file, and the flag says
// whether the import has to notice it.
void TestDrawImport::fileChangedWhileRead_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");

    QTest::newRow("unchanged") << u"none"_s << false;
    QTest::newRow("cut short") << u"truncate"_s << true;
    QTest::newRow("grown") << u"append"_s << true;
    QTest::newRow("rewritten, same size, new time") << u"touch"_s << true;
}

// A file that changes while it is read: what was read is imported, and the summary says the file
// changed.
void TestDrawImport::fileChangedWhileRead()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);

    // Three megabytes: read in pieces, so a cut leaves most of the file unread.
    const QList<DrawRecord> draws = daysOfDraws(QDate(2016, 1, 1), 200000);
    const QString path = writeImportFile(drawLines(draws));
    const qint64 size = QFileInfo(path).size();
    QVERIFY(createDrawStoreFile(m_store));
    // The change is made once, at the first progress call. By then the import has the file open
    // and has begun with it, but has not finished.
    bool done = false;
    const history::ImportResult result =
        history::DrawStore(m_store, plans::DefaultGame).import(path, [&](qint64, qint64) {
            // The callback answers true to go on and false to cancel. Passing on the outcome of
            // the change means that a change that did not work ends the import as cancelled, and
            // the test fails instead of checking an unchanged file.
            if (done)
                return true;
            done = true;
            QFile file(path);
            if (change == u"truncate"_s)
                return file.resize(size / 3);
            // The added line is 16 bytes long and names an issue the file already has, the first
            // one. Whether the import still reads it or not, the number of draws added stays the
            // same.
            if (change == u"append"_s)
                return file.open(QIODevice::Append) && file.write("160101001 12345\n") == 16;
            // The content stays the same, so only the time can give the change away. A minute
            // ahead is far enough for any resolution of the file system's clock, and the file has
            // to be open for its time to be set.
            if (change == u"touch"_s)
                return file.open(QIODevice::ReadWrite)
                       && file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
            return true;
        });
    QVERIFY(done);
    QCOMPARE(result.error, ImportError::None);
    QCOMPARE(result.fileChanged, changed);
    const QString sentence = u"导入期间文件被修改，可能只导入了一部分。"_s;
    const QString summary = ui::importSummaryText(result);
    // The sentence stands at the very end when the file changed and is absent when it did not; one
    // comparison covers both cases.
    QCOMPARE(summary.endsWith(u'\n' + sentence), changed);
    QVERIFY2(summary.count(sentence) <= 1, qPrintable(summary));
    // Whatever was read is kept.
    const qint64 stored = readDrawStoreFile(m_store).size();
    // The count reported must be the number of rows really in the table, also when the file was
    // cut short and the number cannot be foretold.
    QCOMPARE(result.added, stored);
    if (change == u"truncate"_s)
        QVERIFY2(stored > 0 && stored < draws.size(), qPrintable(QString::number(stored)));
    else
        QCOMPARE(stored, draws.size());
}

// Each row is a table layout that can hold the same draws but stores or declares them differently
// from the shipped one.
void TestDrawImport::tableOfAnotherTool_data()
{
    QTest::addColumn<QStringList>("schema");

    QTest::newRow("without a unique issue") << DrawSchema::WithoutUniqueIssue;
    QTest::newRow("columns in another order") << DrawSchema::ColumnsReordered;
    QTest::newRow("numbers declared as text and real") << DrawSchema::NumbersAsTextAndReal;
    QTest::newRow("untyped, with a fourth column") << DrawSchema::UntypedWithAFourthColumn;
    QTest::newRow("strict") << DrawSchema::StrictWithoutKey;
    QTest::newRow("digits checked") << DrawSchema::DigitsChecked;
}

// Tables laid out by other tools: a stored draw is found whatever type holds its 期号, so the
// same file imported twice adds nothing the second time.
void TestDrawImport::tableOfAnotherTool()
{
    QFETCH(QStringList, schema);

    // The store gets the first 100 of the 200 draws in the file, so one import has to match stored
    // issues and add new ones in the same table.
    const QList<DrawRecord> stored = daysOfDraws(QDate(2016, 1, 15), 100);
    QVERIFY(createDrawStoreFile(m_store, stored, schema));
    const QString path = writeImportFile(drawLines(daysOfDraws(QDate(2016, 1, 15), 200)));
    const history::ImportResult first = history::DrawStore(m_store, plans::DefaultGame).import(path);
    QCOMPARE(first.error, ImportError::None);
    QCOMPARE(first.added, 100);
    QCOMPARE(first.alreadyStored, 100);
    const QList<DrawRecord> rows = readDrawStoreFile(m_store);
    QCOMPARE(rows.size(), 200);
    // The stored serials were 1 to 100. The newest of 200 rows keeps 100 and the oldest comes to
    // 100 - 199 = -99.
    QCOMPARE(rows.first().serial, 100);
    QCOMPARE(rows.last().serial, -99);

    // If an issue held as text or as a real number were not recognised, the second run would add
    // its draw again or report a conflict.
    const history::ImportResult second = history::DrawStore(m_store, plans::DefaultGame).import(path);
    QCOMPARE(second.error, ImportError::None);
    QCOMPARE(second.added, 0);
    QCOMPARE(second.alreadyStored, 200);
    QCOMPARE(readDrawStoreFile(m_store), rows);
}

// The names are files that the test creates in the folder of the row, except for missing.txt,
// which is left out on purpose.
void TestDrawImport::badInput_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ImportError>("error");

    QTest::newRow("no such file") << u"missing.txt"_s << ImportError::FileUnreadable;
    QTest::newRow("a folder") << u"folder"_s << ImportError::FileUnreadable;
    QTest::newRow("larger than 256 MiB") << u"large.txt"_s << ImportError::FileTooLarge;
    QTest::newRow("empty") << u"empty.txt"_s << ImportError::FileEmpty;
    // Picking the store itself is an easy mistake in a file dialog. An SQLite file has NUL bytes
    // in its header, so it is refused as binary.
    QTest::newRow("the draw database itself") << u"kerudat.mdb"_s << ImportError::FileBinary;
    QTest::newRow("no draw") << u"nodraw.txt"_s << ImportError::NoDraws;
}

// Each bad file is refused with its own error, and the store stays as it was.
void TestDrawImport::badInput()
{
    QFETCH(QString, file);
    QFETCH(ImportError, error);

    // All the files are made for each row, though a row uses only one of them. The store holds ten
    // draws, so a store that was emptied would show.
    QVERIFY(createDrawStoreFile(m_store, daysOfDraws(QDate(2016, 1, 15), 10)));
    const QDir dir(m_dir->path());
    QVERIFY(dir.mkdir(u"folder"_s));
    QVERIFY(writeFile(dir.filePath(u"empty.txt"_s), {}));
    QVERIFY(writeFile(dir.filePath(u"nodraw.txt"_s), "期号,开奖号码\n"_ba));
    {
        // Sparse: no disk space is taken, and the import must not read it.
        QFile large(dir.filePath(u"large.txt"_s));
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(history::MaxImportFileBytes + 1));
    }
    // Taken after all the files are in place and right before the import, so that the comparison
    // covers the import alone.
    const QByteArray before = fileBytes(m_store);

    const history::ImportResult result = history::DrawStore(m_store, plans::DefaultGame).import(dir.filePath(file));
    QCOMPARE(result.error, error);
    QCOMPARE(result.added, 0);
    QCOMPARE(fileBytes(m_store), before);
}

void TestDrawImport::storeUnusable()
{
    const QString path = writeImportFile("160115001 12345\n"_ba);
    // Without MissingStore::Create, which is not the default, a store that is not there is an
    // error, and the attempt must not leave an empty database file behind.
    QCOMPARE(history::DrawStore(m_store, plans::DefaultGame).import(path).error, ImportError::StoreUnavailable);
    QVERIFY(!QFileInfo::exists(m_store));

    // A sound SQLite file without the table of draws is refused with the same error as a missing
    // one.
    QVERIFY(runSql(m_store, {u"CREATE TABLE other (a INTEGER)"_s}));
    QCOMPARE(history::DrawStore(m_store, plans::DefaultGame).import(path).error, ImportError::StoreUnavailable);

    // Another program holds the write lock beyond the wait.
    const QString other = m_dir->filePath(u"other.mdb"_s);
    QVERIFY(createDrawStoreFile(other));
    history::ImportResult busy;
    {
        support::SqlFile holder(other);
        // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first change, so the
        // import finds the store locked from its start.
        QVERIFY(holder.run(u"BEGIN IMMEDIATE"_s));
        // The result is kept in a variable outside the block, so the lock is released before
        // anything about it is compared.
        busy = history::DrawStore(other, plans::DefaultGame).import(path);
        QVERIFY(holder.run(u"ROLLBACK"_s));
    }
    QCOMPARE(busy.error, ImportError::StoreBusy);
    // With the lock gone, the same file goes in. The failure before was only a matter of the lock
    // and left nothing that hinders the next attempt.
    QCOMPARE(history::DrawStore(other, plans::DefaultGame).import(path).added, 1);
}

// Each row picks another moment to cancel. An import has several stages, and only in the later
// ones has the store something to take back.
void TestDrawImport::cancelLeavesStoreUntouched_data()
{
    QTest::addColumn<QString>("when");

    QTest::newRow("while the file is read") << u"reading"_s;
    QTest::newRow("while the store is written") << u"writing"_s;
    // Between reading the stored rows and writing, the import counts what becomes of each issue:
    // it asks again, without having come further, every few thousand issues.
    QTest::newRow("while the outcomes are counted") << u"counting"_s;
    QTest::newRow("at the last call") << u"last"_s;
}

void TestDrawImport::cancelLeavesStoreUntouched()
{
    QFETCH(QString, when);

    // The store's draws are older and newer than the file's, so every row is renumbered.
    QVERIFY(createDrawStoreFile(m_store,
                                daysOfDraws(QDate(2016, 1, 1), 3000, 500) + daysOfDraws(QDate(2017, 1, 1), 10, 9000)));
    const QString path = writeImportFile(drawLines(daysOfDraws(QDate(2016, 6, 1), 20000)));
    const QByteArray before = fileBytes(m_store);

    // These four are the record of a complete run, which is made first on a copy of the store. It
    // yields the number of calls, which the row for the last call needs.
    qint64 calls = 0;
    qint64 lastDone = -1;
    qint64 lastTotal = 0;
    bool ordered = true;
    // Checks the progress along the way: the amount done must not go back or pass the total, and
    // the total must not change after the first call. The order is recorded in a flag, since a
    // QVERIFY inside the lambda could only leave the lambda.
    const auto counting = [&](qint64 done, qint64 total) {
        ordered = ordered && done >= lastDone && done <= total && (lastTotal == 0 || total == lastTotal);
        lastDone = done;
        lastTotal = total;
        ++calls;
        return true;
    };
    const QString copy = m_dir->filePath(u"copy.mdb"_s);
    QVERIFY(writeFile(copy, before));
    // The copy has the same bytes as the store and reads the same file, so the second import makes
    // the same calls in the same order.
    QCOMPARE(history::DrawStore(copy, plans::DefaultGame).import(path, counting).added, 20000);
    QVERIFY(ordered);
    // With only a few calls the rows would all cancel at about the same place and would no longer
    // test different stages.
    QVERIFY2(calls > 8, qPrintable(QString::number(calls)));

    qint64 call = 0;
    qint64 previousDone = -1;
    const auto cancelling = [&](qint64 done, qint64 total) {
        ++call;
        // A call that reports the same amount as the one before it marks the counting stage.
        // previousDone starts at -1, so the first call is not taken for one.
        const bool asksAgain = done == previousDone;
        previousDone = done;
        if (when == u"counting"_s)
            return !asksAgain;
        if (when == u"reading"_s)
            return call < 2;
        // Goes on until a little past the middle, 55 percent of the total, so that some of the
        // writing has been done when the import is stopped.
        if (when == u"writing"_s)
            return done <= total / 2 + total / 20;
        // True for every call but the last one of the complete run. Cancelling there must still
        // undo everything, so the last question has to come before the transaction is committed.
        return call < calls;
    };
    const history::ImportResult result = history::DrawStore(m_store, plans::DefaultGame).import(path, cancelling);
    QCOMPARE(result.error, ImportError::Cancelled);
    QCOMPARE(result.added, 0);
    QCOMPARE(fileBytes(m_store), before);
    // A journal left behind would mean that the transaction was neither finished nor rolled back,
    // and the next program to open the store would have to do it.
    QVERIFY(!QFileInfo::exists(m_store + u"-journal"_s));
}

// The error is the SQLite code that the faulty operation returns. A full disk and a failing device
// both show up on a write, so that operation has two rows.
void TestDrawImport::ioErrorAtEveryStep_data()
{
    QTest::addColumn<FaultVfs::Operation>("operation");
    QTest::addColumn<int>("error");

    using Operation = FaultVfs::Operation;
    QTest::newRow("write fails") << Operation::Write << SQLITE_IOERR_WRITE;
    QTest::newRow("disk full on a write") << Operation::Write << SQLITE_FULL;
    QTest::newRow("sync fails") << Operation::Sync << SQLITE_IOERR_FSYNC;
    QTest::newRow("lock fails") << Operation::Lock << SQLITE_IOERR_LOCK;
}

// One write, sync or lock of an import of 20,000 lines fails, at every point in turn: the store
// stays sound and holds all of the file or none of it, and says so; the next import works.
void TestDrawImport::ioErrorAtEveryStep()
{
    QFETCH(FaultVfs::Operation, operation);
    QFETCH(int, error);
    QVERIFY(FaultVfs::install());

    // A thousand of the file's draws are stored already; the stored draws are older and newer
    // than the file's, so every row is renumbered.
    // Large pages keep the number of operations moderate; a cache of a few pages makes SQLite
    // write pages while the rows are added, not only at the commit.
    const QStringList schema =
        QStringList{u"PRAGMA page_size = 65536"_s, u"PRAGMA default_cache_size = 4"_s} + DrawSchema::Shipped;
    // Draws 2001 to 3000 are in the store and in the file, because mid(2000) below leaves out the
    // first 2000. The other 19,000 lines of the file are new, and the hundred draws of 2018 are
    // newer than all of them.
    const QList<DrawRecord> stored = daysOfDraws(QDate(2016, 1, 1), 3000) + daysOfDraws(QDate(2018, 1, 1), 100, 5000);
    QVERIFY(createDrawStoreFile(m_store, stored, schema));
    const QByteArray before = fileBytes(m_store);
    const QString path = writeImportFile(drawLines(daysOfDraws(QDate(2016, 1, 1), 22000).mid(2000)));

    // Armed with 0, no operation fails and they are only counted. This clean run gives the number
    // of steps for the loop and the table that a complete import leaves.
    FaultVfs::arm(operation, 0, error);
    const history::ImportResult clean = history::DrawStore(m_store, plans::DefaultGame).import(path);
    const int operations = FaultVfs::count();
    FaultVfs::disarm();
    QCOMPARE(clean.error, ImportError::None);
    QVERIFY(clean.added > 0 && clean.alreadyStored > 0);
    QVERIFY(operations > 0);
    // The two outcomes that are allowed: the table with the whole file and the table as it was.
    // Anything between them is half an import.
    const QList<std::pair<qint32, QString>> with = issuesAndDigits(readDrawStoreFile(m_store));
    const QList<std::pair<qint32, QString>> without = issuesAndDigits(newestFirst(stored));

    int failed = 0;
    // Each round starts from the same bytes and the same file, so the Nth operation is the same
    // one as in the clean run.
    for (int n = 1; n <= operations; ++n) {
        const QString at = u"operation %1 of %2"_s.arg(n).arg(operations);
        QVERIFY(writeFile(m_store, before));
        // A journal left by the round before does not belong to the restored file. SQLite would
        // take it for an interrupted transaction and roll old pages back into the new store.
        QFile::remove(m_store + u"-journal"_s);

        FaultVfs::arm(operation, n, error);
        const history::ImportResult result = history::DrawStore(m_store, plans::DefaultGame).import(path);
        // Read before disarming. Had the fault not been reached, the round would be an ordinary
        // import and would show nothing about errors.
        const bool fired = FaultVfs::fired();
        // The checks that follow open the store too. They have to run without the fault, as a
        // user's next start would.
        FaultVfs::disarm();
        QVERIFY2(fired, qPrintable(at));

        QVERIFY2(integrityCheck(m_store) == u"ok"_s, qPrintable(at));
        const QList<std::pair<qint32, QString>> rows = issuesAndDigits(readDrawStoreFile(m_store));
        // The table has to agree with what the import said: everything if it reported success, the
        // old rows if it reported an error. An import may get over a single failure, so success is
        // allowed here.
        QVERIFY2(rows == (result.error == ImportError::None ? with : without),
                 qPrintable(at + u": %1 rows, error %2"_s.arg(rows.size()).arg(int(result.error))));
        failed += result.error == ImportError::None ? 0 : 1;

        // Whether the round ended with all rows or with the old ones, one more import without a
        // fault has to arrive at the same complete table.
        const history::ImportResult next = history::DrawStore(m_store, plans::DefaultGame).import(path);
        QVERIFY2(next.error == ImportError::None, qPrintable(at));
        QCOMPARE(issuesAndDigits(readDrawStoreFile(m_store)), with);
    }
    qInfo("%d operations, %d imports failed", operations, failed);
    // If not one import had failed, the injected errors would not have reached the import at all,
    // and the loop would have proved nothing.
    QVERIFY(failed > 0);
}

// Rows come out newest first, under a byte-order mark and a header, with CR LF line ends. A field
// with a comma or a quote is put in quotes and its own quotes are doubled, so 9"0 becomes "9""0".
// A negative 序号 and a leading zero go out as they are.
void TestDrawImport::exportFormat()
{
    QVERIFY(createDrawStoreFile(
        m_store, {{-12345, 160115001, u"01234"_s}, {7, 160115003, u"1,2"_s}, {6, 160115002, u"9\"0"_s}}));
    const QString target = m_dir->filePath(u"导出.csv"_s);
    const history::ExportResult result = history::DrawStore(m_store, plans::DefaultGame).exportTo(target);
    QCOMPARE(result.error, history::ExportError::None);
    QCOMPARE(result.draws, 3);
    QCOMPARE(fileBytes(target),
             "\xEF\xBB\xBF"_ba + u"序号,期号,开奖号码\r\n"_s.toUtf8()
                 + "7,160115003,\"1,2\"\r\n6,160115002,\"9\"\"0\"\r\n-12345,160115001,01234\r\n");
}

// An exported store imported into an empty one gives the same draws in the same order.
void TestDrawImport::exportRoundTrip()
{
    // 序号 rises with the issue, from below zero to five digits; the draws of 2000 to 2009 are
    // stored as numbers of eight digits or fewer.
    QList<DrawRecord> draws = daysOfDraws(QDate(2000, 1, 1), 120, -3000) + daysOfDraws(QDate(2009, 12, 31), 240, -2000)
                              + daysOfDraws(QDate(2015, 12, 30), 3000, -1500);
    // A 序号 of five digits looks like a draw when the export is read back. The jump from 1498 also
    // shows that the gaps between serials do not carry over to the copy.
    draws.last().serial = 99999;
    QVERIFY(createDrawStoreFile(m_store, draws));
    const QString exported = m_dir->filePath(u"draws.csv"_s);
    QCOMPARE(history::DrawStore(m_store, plans::DefaultGame).exportTo(exported).error, history::ExportError::None);

    const QString empty = m_dir->filePath(u"empty.mdb"_s);
    QVERIFY(createDrawStoreFile(empty));
    const history::ImportResult result = history::DrawStore(empty, plans::DefaultGame).import(exported);
    QCOMPARE(result.error, ImportError::None);
    // 120 + 240 + 3000 draws. None may be missing or reported, which also holds for the old issues
    // that are stored without their leading zero.
    QCOMPARE(result.added, 3360);
    QCOMPARE(result.reportedLines, 0);
    // The issue is stored as 91231001. The export has to pad it to nine places, because the reader
    // does not accept the form with eight.
    QVERIFY(fileBytes(exported).contains("\r\n-2000,091231001,31001\r\n"));
    const QList<DrawRecord> source = readDrawStoreFile(m_store);
    const QList<DrawRecord> copy = readDrawStoreFile(empty);
    // Issues, digits and order have to agree; the serials do not, since the empty store numbers
    // its draws anew from 0 down to -3359.
    QCOMPARE(issuesAndDigits(copy), issuesAndDigits(source));
    QCOMPARE(copy.first().serial, 0);
    QCOMPARE(copy.last().serial, -3359);
}

// A 福彩3D store exported and imported into an empty one gives back every draw: the issues as
// yyyyNNN, the digits with their leading zeros. The 时时彩 store refuses the same file.
void TestDrawImport::exportRoundTripFc3d()
{
    QList<DrawRecord> draws;
    // Starting at -500, the serials pass through many numbers of three digits, each of which could
    // be taken for a draw when the file is read back.
    qint32 serial = -500;
    // 366 draws of 2024, 358 of 2025 and 30 of 2026 make 754, across two turns of the year and up
    // to the greatest draw number.
    for (const auto &[year, count] : {std::pair{2024, 366}, std::pair{2025, 358}, std::pair{2026, 30}}) {
        for (int number = 1; number <= count; ++number) {
            const qint32 issue = year * 1000 + number;
            // Only the draw number matters to the remainder: 2026030 * 7 = 14182210 gives 210, and
            // the first draw of each year gives 7, which has to be kept as 007.
            draws.append({serial++, issue, u"%1"_s.arg(issue * 7 % 1000, 3, 10, QChar(u'0'))});
        }
    }
    const QString store = m_dir->filePath(u"fc3d.mdb"_s);
    QVERIFY(createDrawStoreFile(store, draws));
    const QString exported = m_dir->filePath(u"draws.csv"_s);
    const history::ExportResult written = history::DrawStore(store, Fc3d).exportTo(exported);
    QCOMPARE(written.error, history::ExportError::None);
    QCOMPARE(written.draws, 754);
    const QByteArray bytes = fileBytes(exported);
    const QByteArray head = "\xEF\xBB\xBF"_ba + u"序号,期号,开奖号码\r\n"_s.toUtf8();
    // The newest draw is row 754, so its 序号 is -500 + 753 = 253. Draw 2025001 comes after the 366
    // of 2024 and has -500 + 366 = -134.
    QVERIFY(bytes.startsWith(QByteArray(head + "253,2026030,210\r\n252,2026029,203\r\n")));
    QVERIFY(bytes.contains("\r\n-134,2025001,007\r\n"));
    QVERIFY(bytes.endsWith("\r\n-500,2024001,007\r\n"));

    const QString empty = m_dir->filePath(u"empty.mdb"_s);
    QVERIFY(createDrawStoreFile(empty));
    const history::ImportResult result = history::DrawStore(empty, Fc3d).import(exported);
    QCOMPARE(result.error, ImportError::None);
    QCOMPARE(result.added, 754);
    QCOMPARE(result.reportedLines, 0);
    const QList<DrawRecord> copy = readDrawStoreFile(empty);
    QCOMPARE(issuesAndDigits(copy), issuesAndDigits(readDrawStoreFile(store)));
    QCOMPARE(copy.first().serial, 0);
    QCOMPARE(copy.last().serial, -753);

    const QString cqssc = m_dir->filePath(u"kerudat.mdb"_s);
    QVERIFY(createDrawStoreFile(cqssc));
    // The same file that the 福彩3D store took back whole is turned away by a store of the other
    // game.
    QCOMPARE(history::DrawStore(cqssc, plans::DefaultGame).import(exported).error, ImportError::OtherGame);
}

// Three different causes at three different stages: the target cannot be made, the target cannot
// be filled, and the source cannot be read.
void TestDrawImport::exportFailureLeavesNoFile_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("no such folder") << u"folder"_s;
    QTest::newRow("disk full") << u"full"_s;
    QTest::newRow("store unreadable") << u"store"_s;
}

void TestDrawImport::exportFailureLeavesNoFile()
{
    QFETCH(QString, how);

    QVERIFY(createDrawStoreFile(m_store, daysOfDraws(QDate(2016, 1, 1), 100000)));
    // The target has a folder of its own, apart from the store, so that the listing at the end
    // shows only what the export left.
    const QDir out(m_dir->filePath(u"out"_s));
    QVERIFY(out.mkpath(u"."_s));
    QString target = out.filePath(u"draws.csv"_s);
    history::ExportResult result;
    if (how == u"folder"_s) {
        // The export does not create the folder for its target. It fails there, and the listing
        // below has to be empty.
        target = out.filePath(u"missing/draws.csv"_s);
        result = history::DrawStore(m_store, plans::DefaultGame).exportTo(target);
        QCOMPARE(result.error, history::ExportError::CannotCreate);
    } else if (how == u"store"_s) {
        // An earlier file stands at the target. The store turns out to be unreadable, and that
        // must not cost the user the export made before.
        QVERIFY(writeFile(target, "kept"_ba));
        result = history::DrawStore(m_dir->filePath(u"missing.mdb"_s), plans::DefaultGame).exportTo(target);
        QCOMPARE(result.error, history::ExportError::StoreUnreadable);
    } else {
#ifdef Q_OS_UNIX
        QVERIFY(writeFile(target, "kept"_ba));
        // The export of 100,000 draws is more than two million bytes, so 512 KiB run out in the
        // middle of the file and not at its very end.
        result = exportOnAFullDisk(m_store, target, 512 * 1024);
        QCOMPARE(result.error, history::ExportError::WriteFailed);
#else
        QSKIP("no file size limit on this platform");
#endif
    }
    QCOMPARE(result.draws, 0);
    // Only what was there before: no half file, no temporary file left beside it.
    const QStringList left = out.entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, how == u"folder"_s ? QStringList() : QStringList{u"draws.csv"_s});
    if (how != u"folder"_s)
        QCOMPARE(fileBytes(target), "kept"_ba);
}

namespace {

// Fails the Nth call of one of its steps, as a full disk or a failing rename would.
class FailingTarget : public history::ExportTarget
{
public:
    // failAt counts from 1. The step is one of write, sync and commit; with any other name the
    // object behaves like a plain target.
    FailingTarget(const QString &path, QString step, int failAt)
        : ExportTarget(path)
        , m_step(std::move(step))
        , m_failAt(failAt)
    {}

    // The fault comes before the real work: a failing call does not reach the base class, so
    // nothing of that piece gets written. The same goes for sync and commit.
    bool write(QByteArrayView bytes) override
    {
        return !fails(u"write"_s) && ExportTarget::write(bytes);
    }
    bool sync() override
    {
        return !fails(u"sync"_s) && ExportTarget::sync();
    }
    bool commit() override
    {
        return !fails(u"commit"_s) && ExportTarget::commit();
    }

    // Calls of the chosen step up to the fault; the other steps are not counted.
    int calls = 0;
    // Tells the test whether the export got as far as the chosen call, which is how it finds out
    // that there are no more calls to try.
    bool fired = false;

private:
    bool fails(const QString &step)
    {
        if (step != m_step)
            return false;
        // Once the fault has fired, the count stands still at m_failAt. Each later call of the
        // step then fails as well, like a disk that stays full.
        fired = fired || ++calls == m_failAt;
        return calls == m_failAt;
    }

    QString m_step;
    int m_failAt;
};

} // namespace

void TestDrawImport::exportFailureKeepsTheOldFile_data()
{
    // Either the name of a step of FailingTarget, or the word disk with the number of bytes there
    // is room for.
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("draws");

    // A million bytes a piece: 100,000 draws are written in three.
    QTest::newRow("write") << u"write"_s << 100000;
    QTest::newRow("sync") << u"sync"_s << 100000;
    QTest::newRow("rename") << u"commit"_s << 100000;
    // A disk that fills up while the last piece, or the only one, is written.
    QTest::newRow("disk full, three draws") << u"disk 0"_s << 3;
    // Byte-order mark and header take 31 bytes, so 16 bytes end inside the header line.
    QTest::newRow("disk full in the header") << u"disk 16"_s << 3;
    // The 100,000 draws make about 2.29 million bytes. The first two pieces fit, and the room ends
    // within the third.
    QTest::newRow("disk full in the last piece") << u"disk 2000000"_s << 100000;
}

// Whichever step fails, at whichever call: the old file is there as it was, nothing else is left
// beside it, and the export says it failed.
void TestDrawImport::exportFailureKeepsTheOldFile()
{
    QFETCH(QString, step);
    QFETCH(int, draws);

    QVERIFY(createDrawStoreFile(m_store, daysOfDraws(QDate(2016, 1, 1), draws)));
    const QDir out(m_dir->filePath(u"out"_s));
    QVERIFY(out.mkpath(u"."_s));
    const QString target = out.filePath(u"prev.csv"_s);
    const QByteArray old = "old\r\n";
    if (step.startsWith(u"disk"_s)) {
#ifdef Q_OS_UNIX
        QVERIFY(writeFile(target, old));
        // The number behind the five characters of "disk " is the room in bytes.
        const history::ExportResult result = exportOnAFullDisk(m_store, target, step.mid(5).toLongLong());
        QCOMPARE(result.error, history::ExportError::WriteFailed);
        QCOMPARE(result.draws, 0);
        QCOMPARE(fileBytes(target), old);
        QCOMPARE(out.entryList(QDir::Files | QDir::Hidden), QStringList{u"prev.csv"_s});
        return;
#else
        QSKIP("no file size limit on this platform");
#endif
    }
    int failAt = 1;
    // Runs until an export finishes without reaching the fault. The number of calls is not written
    // down anywhere, so the test still covers each of them if the size of the pieces changes.
    while (true) {
        const QString at = u"%1 %2"_s.arg(step).arg(failAt);
        // The old file is put back in every round, so each round shows for itself that the file
        // outlives the failure.
        QVERIFY(writeFile(target, old));
        FailingTarget failing(target, step, failAt);
        const history::ExportResult result =
            history::DrawStore(m_store, plans::DefaultGame).exportTo(target, {}, failing);
        if (!failing.fired) {
            // Every call has failed once; the last run wrote the file whole.
            QCOMPARE(result.error, history::ExportError::None);
            // At least one round has to have failed. If the step's name matched no call, the first
            // export would succeed and the loop would end without testing anything.
            QVERIFY(failAt > 1);
            break;
        }
        QVERIFY2(result.error == history::ExportError::WriteFailed, qPrintable(at));
        QCOMPARE(result.draws, 0);
        QVERIFY2(fileBytes(target) == old, qPrintable(at));
        QVERIFY2(out.entryList(QDir::Files | QDir::Hidden) == QStringList{u"prev.csv"_s}, qPrintable(at));
        ++failAt;
    }
    QVERIFY(fileBytes(target).startsWith("\xEF\xBB\xBF"));
    // One line end for each draw and one for the header: the last export replaced the old file and
    // is complete.
    QCOMPARE(fileBytes(target).count("\r\n"), draws + 1);
}

// Names are relative to the folder of the row. The expected answer depends on which file the name
// leads to and not on how it is spelled, which is why links, .. and relative paths are among them.
void TestDrawImport::exportRefusesTheProgramsOwnFiles_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("refused");

    QTest::newRow("the store") << u"kerudat.mdb"_s << true;
    QTest::newRow("the store by a link") << u"link.mdb"_s << true;
    QTest::newRow("the settings file") << u"suanhaotong.ini"_s << true;
    // Neither the open store nor the settings, and not named to the export in any way, yet
    // refused: the export has to look at what the file is.
    QTest::newRow("another draw store") << u"copy.mdb"_s << true;
    QTest::newRow("an earlier export") << u"draws.csv"_s << false;
    // SQLite removes or rewrites the store's side files, there or not.
    QTest::newRow("the store's journal") << u"kerudat.mdb-journal"_s << true;
    QTest::newRow("the store's write-ahead log") << u"kerudat.mdb-wal"_s << true;
    QTest::newRow("the store's shared memory") << u"kerudat.mdb-shm"_s << true;
    // The ending :there is a mark for the test and no part of the name. It asks for the file to
    // exist before the export.
    QTest::newRow("the store's journal, there already") << u"kerudat.mdb-journal:there"_s << true;
    QTest::newRow("the journal through a linked folder") << u"here/kerudat.mdb-wal"_s << true;
    QTest::newRow("the journal by a path with ..") << u"sub/../kerudat.mdb-shm"_s << true;
    QTest::newRow("the journal relative to the current folder") << u"./kerudat.mdb-journal"_s << true;
    QTest::newRow("the journal by a link of another name") << u"journal-link.csv"_s << true;
    QTest::newRow("the journal in capitals") << u"KERUDAT.MDB-JOURNAL"_s << (FileNameCase == Qt::CaseInsensitive);
    QTest::newRow("the settings' journal") << u"suanhaotong.ini-journal"_s << true;
    // Only the side files of the program's own files are protected. The ending -journal alone does
    // not refuse a name.
    QTest::newRow("a journal of another file") << u"draws.csv-journal"_s << false;
    // The comparison has to take the whole name; a mere match at the beginning would refuse this
    // harmless target.
    QTest::newRow("a name that only begins like the journal") << u"kerudat.mdb-journal.csv"_s << false;
}

// The store, the settings and any other SQLite file are never written over by an export.
void TestDrawImport::exportRefusesTheProgramsOwnFiles()
{
    QFETCH(QString, target);
    QFETCH(bool, refused);

    QVERIFY(createDrawStoreFile(m_store, daysOfDraws(QDate(2016, 1, 1), 10)));
    const QString settings = m_dir->filePath(u"suanhaotong.ini"_s);
    QVERIFY(writeFile(settings, "[General]\r\ndrawChartHost=draws.test\r\n"));
    QVERIFY(QFile::copy(m_store, m_dir->filePath(u"copy.mdb"_s)));
    QVERIFY(QFile::link(m_store, m_dir->filePath(u"link.mdb"_s)));
    QVERIFY(writeFile(m_dir->filePath(u"draws.csv"_s), "old\r\n"));
    QVERIFY(QFile::link(m_dir->path(), m_dir->filePath(u"here"_s)));
    QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
    // The journal does not exist, so this link points at nothing yet. The export has to follow the
    // link to its name to see where it would write.
    QVERIFY(QFile::link(m_store + u"-journal"_s, m_dir->filePath(u"journal-link.csv"_s)));
    if (target.endsWith(u":there"_s)) {
        // Takes off the six characters of :there and leaves the real file name.
        target.chop(6);
        QVERIFY(writeFile(m_dir->filePath(target), "journal"));
    }
    // The current folder belongs to the whole process, and the one set below is deleted after the
    // row, so the old one is remembered here.
    const QString previousFolder = QDir::currentPath();
    const bool relative = target.startsWith(u"./"_s);
    if (relative)
        QVERIFY(QDir::setCurrent(m_dir->path()));
    const QString path = relative ? target : m_dir->filePath(target);
    const QByteArray before = fileBytes(path);

    // The store knows its own file, but the settings file has to be passed in as one more path
    // that must not be written.
    const history::ExportResult result = history::DrawStore(m_store, plans::DefaultGame).exportTo(path, {settings});
    // Put back before the first comparison after the export. A failing QCOMPARE leaves the
    // function, and the following tests would start in a folder that no longer exists.
    QVERIFY(QDir::setCurrent(previousFolder));
    QCOMPARE(result.error, refused ? history::ExportError::OwnFile : history::ExportError::None);
    // Refused means the same bytes as before, accepted means other bytes. For a target that did
    // not exist, the empty result of fileBytes stands for before. The path is built anew because
    // the current folder has changed back.
    QCOMPARE(fileBytes(m_dir->filePath(target)) == before, refused);
    QCOMPARE(readDrawStoreFile(m_store).size(), 10);
}

void TestDrawImport::storeThatCannotKeepDraws_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<history::StoreState>("state");

    QTest::newRow("sound") << u"sound"_s << history::StoreState::Usable;
    QTest::newRow("missing") << u"missing"_s << history::StoreState::Missing;
    QTest::newRow("garbage") << u"garbage"_s << history::StoreState::NotADrawStore;
    QTest::newRow("text") << u"text"_s << history::StoreState::NotADrawStore;
    QTest::newRow("another program's database") << u"other"_s << history::StoreState::NotADrawStore;
    QTest::newRow("a folder by that name") << u"folder"_s << history::StoreState::NotADrawStore;
    // The store is sound and is set up like the first row; the difference comes from a write that
    // fails during the check.
    QTest::newRow("its journal cannot be written") << u"journal"_s << history::StoreState::ReadOnly;
}

// Whether draws could be kept is found out by trying, and the file is left exactly as it was.
void TestDrawImport::storeThatCannotKeepDraws()
{
    QFETCH(QString, store);
    QFETCH(history::StoreState, state);

    if (store == u"sound"_s || store == u"journal"_s)
        QVERIFY(createDrawStoreFile(m_store, daysOfDraws(QDate(2016, 1, 1), 10)));
    else if (store == u"garbage"_s)
        QVERIFY(writeFile(m_store, QByteArray(4096, '\x5A')));
    else if (store == u"text"_s)
        QVERIFY(writeFile(m_store, "序号,期号,开奖号码\r\n"));
    else if (store == u"other"_s)
        QVERIFY(runSql(m_store, {u"CREATE TABLE t (a)"_s}));
    else if (store == u"folder"_s)
        QVERIFY(QDir().mkpath(m_store));
    const QByteArray before = fileBytes(m_store);
    // Side files count too: the trial write of the check must not leave a journal beside the
    // store.
    const QStringList filesBefore = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);

    if (store == u"journal"_s) {
        QVERIFY(FaultVfs::install());
        // The first write is the one that fails. The check therefore cannot begin its trial
        // change, and it has to answer ReadOnly instead of Usable.
        FaultVfs::arm(FaultVfs::Operation::Write, 1, SQLITE_IOERR_WRITE);
    }
    const history::StoreState checked = history::DrawStore(m_store, plans::DefaultGame).check();
    // Done before the comparisons, since a failing one leaves the function and an armed fault
    // would reach into the next tests.
    FaultVfs::disarm();
    QCOMPARE(checked, state);
    QCOMPARE(fileBytes(m_store), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
}

// Where there is no store at all, the import starts one, says so, and takes it away again when
// the import fails.
void TestDrawImport::importMakesAMissingStore()
{
    const QString path = writeImportFile(drawLines(daysOfDraws(QDate(2016, 1, 1), 5000)));
    // The default is to refuse, so a store is made only for a caller that asks for it.
    const history::ImportResult refused = history::DrawStore(m_store, plans::DefaultGame).import(path);
    QCOMPARE(refused.error, ImportError::StoreUnavailable);
    QVERIFY(!QFileInfo::exists(m_store));

    // The first half of the progress belongs to the reading of the file. Going past it means that
    // the new store has been begun, and the cancelled import has to remove it again.
    const history::ImportResult cancelled = history::DrawStore(m_store, plans::DefaultGame)
                                                .import(
                                                    path,
                                                    [](qint64 done, qint64 total) {
                                                        // Cancelled once the store is being written.
                                                        return done <= total / 2;
                                                    },
                                                    history::MissingStore::Create);
    QCOMPARE(cancelled.error, ImportError::Cancelled);
    QVERIFY(!QFileInfo::exists(m_store));

    const history::ImportResult made =
        history::DrawStore(m_store, plans::DefaultGame).import(path, {}, history::MissingStore::Create);
    QCOMPARE(made.error, ImportError::None);
    QCOMPARE(made.added, 5000);
    // The result names the new file in the form the platform shows, so that the summary can use it
    // as it is.
    QCOMPARE(made.createdStore, QDir::toNativeSeparators(m_store));
    QVERIFY(
        ui::importSummaryText(made).endsWith(u"没有找到开奖数据库，已新建："_s + QDir::toNativeSeparators(m_store)));
    QCOMPARE(readDrawStoreFile(m_store).size(), 5000);
    QCOMPARE(history::DrawStore(m_store, plans::DefaultGame).check(), history::StoreState::Usable);

    // A store that is there is used as it is, garbage included.
    QVERIFY(writeFile(m_store, "garbage"));
    // Create applies only where there is no file. A file that is no store is neither replaced nor
    // repaired, even though the caller allowed a new one.
    const history::ImportResult garbage =
        history::DrawStore(m_store, plans::DefaultGame).import(path, {}, history::MissingStore::Create);
    QCOMPARE(garbage.error, ImportError::StoreUnavailable);
    QCOMPARE(fileBytes(m_store), "garbage"_ba);
}

// Every error has its own message, and the summary shows what the result holds.
void TestDrawImport::messages()
{
    QStringList texts;
    // Runs over the numbers between two enumerators, so it relies on the errors having consecutive
    // values. A new error outside this range would not be tested here.
    for (int error = int(ImportError::Cancelled); error <= int(ImportError::StoreWriteFailed); ++error)
        texts.append(ui::importErrorText(ImportError(error), plans::DefaultGame));
    for (const history::ExportError error : {history::ExportError::StoreUnreadable,
                                             history::ExportError::CannotCreate,
                                             history::ExportError::WriteFailed,
                                             history::ExportError::OwnFile})
        texts.append(ui::exportErrorText(error, plans::DefaultGame));
    // removeDuplicates gives the number of entries it took out, so 0 means that no two errors
    // share a text, and that holds between import and export as well.
    QCOMPARE(texts.removeDuplicates(), 0);
    QVERIFY(!texts.contains(QString()));
    QVERIFY(ui::importErrorText(ImportError::None, plans::DefaultGame).isEmpty());

    history::ImportResult result;
    result.added = 1200;
    result.alreadyStored = 30;
    // With the other counts at zero the summary has only these two lines.
    QCOMPARE(ui::importSummaryText(result), u"新增开奖数据：1200 期\n已有的开奖数据：30 期"_s);

    // Two lines of the file for one issue are told apart from a draw the store holds.
    result.conflicts = 1;
    result.conflictingDraws = 1;
    result.firstConflicts = {{160115001, u"11111"_s, u"22222"_s}};
    result.fileConflicts = 1;
    result.fileConflictingDraws = 1;
    result.firstFileConflicts = {{160115120, u"90544"_s, u"11111"_s}};
    // The two kinds of conflict are worded differently: one sets the stored digits against the
    // file's, the other the file's first digits against its later ones.
    QCOMPARE(ui::importSummaryText(result),
             u"新增开奖数据：1200 期\n已有的开奖数据：30 期\n"
             u"与已有数据不同的开奖号码：1 期（保留已有数据）\n    第 160115001 期：已有 11111，文件中 22222\n"
             u"文件中同一期有不同的开奖号码：1 期（保留文件中先出现的）\n"
             u"    第 160115120 期：文件中先为 90544，后又为 11111"_s);
}

// The message for a file without draws differs by more than the file name: the examples of issues
// and digits have to fit the game.
void TestDrawImport::textsNameTheStoresFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("noDraws");

    QTest::newRow("重庆时时彩") << u"cqssc"_s
                                << u"文件中没有找到开奖数据。每行应有期号（如 160115120、20160115120 或 "
                                   u"20160115-120）和五个开奖号码（如 90544 或 9,0,5,4,4）。"_s;
    QTest::newRow("福彩3D") << u"fc3d"_s
                            << u"文件中没有找到开奖数据。每行应有期号（如 2026026 或 2026-026）和三个开奖号码（如 "
                               u"905 或 9,0,5）。"_s;
}

// The texts about the store name the store's own file: for 重庆时时彩 word for word as they have
// always been, for 福彩3D with its fc3d.mdb.
void TestDrawImport::textsNameTheStoresFile()
{
    QFETCH(QString, key);
    QFETCH(QString, noDraws);

    const plans::Game &game = gameOf(key);
    // The path comes from the same function the program uses for the game, so the file name in the
    // texts is tested against the real one.
    const QString path = history::databasePath(m_dir->path(), game);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString name = game.storeFile.toString();
    // The expected texts are written once, with kerudat.mdb, and the name is exchanged for the
    // store file of the row's game. The text is taken by value because replace changes it in
    // place.
    const auto named = [&name](QString text) {
        return text.replace(u"kerudat.mdb"_s, name);
    };
    QCOMPARE(ui::importErrorText(ImportError::NoDraws, game), noDraws);
    QCOMPARE(ui::importErrorText(ImportError::StoreBusy, game),
             named(u"另一个程序正在使用开奖数据库 kerudat.mdb，开奖数据没有改变。请关闭那个程序后再试。"_s));
    QCOMPARE(ui::exportErrorText(history::ExportError::StoreLocked, game),
             named(u"另一个程序正在使用开奖数据库 kerudat.mdb，没有导出。请关闭那个程序后再试。"_s));
    // Besides the file, this text names the number of draws waiting to be saved. The form without
    // a number is compared with the warning for a locked store further down.
    QCOMPARE(ui::storeLockedText(path, 2),
             named(u"另一个程序正在使用开奖数据库 kerudat.mdb，开奖数据暂时无法读取和保存：请关闭那个程序，"
                   u"然后点“刷新彩票数据”。\n\n"_s)
                 + shown + u"\n\n已下载的 2 期开奖数据正在等待保存，将在下次刷新或关闭程序时写入。"_s);
    QCOMPARE(ui::unsavedDrawsCloseText(path, 3),
             named(u"另一个程序仍在使用开奖数据库 kerudat.mdb：\n"_s) + shown
                 + u"\n\n已下载的 3 期开奖数据无法保存，关闭程序后将会丢失。\n\n仍要关闭吗？"_s);
    QCOMPARE(ui::storeWarningText(history::StoreState::Missing, path),
             u"找不到开奖数据库：\n"_s + shown
                 + named(u"\n\n下载的开奖数据无法保存。请把随程序附带的 kerudat.mdb 放回这个文件夹，"
                         u"或者在开奖数据表格上点右键，选择“导入开奖数据...”导入一个开奖数据文件，"
                         u"程序会在这里新建开奖数据库。"_s));
    QCOMPARE(ui::storeWarningText(history::StoreState::NotADrawStore, path),
             u"这个文件不是开奖数据库（可能已经损坏）：\n"_s + shown
                 + named(u"\n\n下载的开奖数据无法保存。程序不会改动这个文件。"
                         u"请从备份恢复它，或者把它移到别处，再放回随程序附带的 kerudat.mdb。"_s));
    QCOMPARE(ui::storeWarningText(history::StoreState::Locked, path), ui::storeLockedText(path));
    // Where the file of the other game goes unnamed, the store's game still is.
    QCOMPARE(ui::importErrorText(ImportError::OtherGame, game),
             u"这是另一个彩种的开奖数据，当前彩种是%1。没有导入。"_s.arg(game.name));
}

// The window's thread sees the latest report once, and a cancel from it stops the work at its
// next report.
void TestDrawImport::jobProgressPassesReportsAndCancel()
{
    history::JobProgress job;
    // Before the first report there is nothing to show, and news gives an empty value instead of a
    // report of 0 of 0.
    QVERIFY(!job.news());
    QVERIFY(job.report(1, 10));
    QVERIFY(job.report(4, 10));
    // Two reports were made and one comes out, the later one. A window that asks slowly skips
    // steps but does not fall behind.
    const std::optional<history::JobProgress::Report> news = job.news();
    QVERIFY(news);
    QCOMPARE(news->done, 4);
    QCOMPARE(news->total, 10);
    // Reading takes the report away, so the window redraws only when something has changed.
    QVERIFY(!job.news());
    QVERIFY(!job.isCancelled());
    job.cancel();
    QVERIFY(job.isCancelled());
    // The answer of report is the only way the worker learns of the cancel. The report itself is
    // still recorded, as the next line shows with its 5.
    QVERIFY(!job.report(5, 10));
    QCOMPARE(job.news()->done, 5);
}

// An import on a pool thread, cancelled from this thread once it has reported: it stops, and the
// store is as it was.
void TestDrawImport::importOffThreadCancelsFromThisThread()
{
    QVERIFY(createDrawStoreFile(m_store, daysOfDraws(QDate(2016, 1, 1), 3000, 500)));
    // 200,000 lines give the import work for long enough that the cancel arrives before it is
    // finished.
    const QString path = writeImportFile(drawLines(daysOfDraws(QDate(2016, 6, 1), 200000)));
    const QByteArray before = fileBytes(m_store);
    // Shared, because both threads use it: the worker holds its own reference and can go on
    // reporting even if the test has left this function early.
    const auto job = std::make_shared<history::JobProgress>();
    std::optional<history::ImportResult> result;
    QObject context;
    // The work takes copies of the paths and of the pointer, since it runs on another thread. The
    // second function takes result by reference and runs when the work has ended.
    history::runOffThread(
        &context,
        [store = m_store, path, job] {
            return history::DrawStore(store, plans::DefaultGame).import(path, [job](qint64 done, qint64 total) {
                return job->report(done, total);
            });
        },
        [&result](history::ImportResult imported) {
            result = std::move(imported);
        });
    bool reported = false;
    // news gives each report only once, so the flag remembers that there was one. The wait also
    // ends when the import does, and an early failure then shows in the comparison below and not
    // as a timeout.
    const auto reportedOrEnded = [&] {
        reported = reported || job->news().has_value();
        return reported || result.has_value();
    };
    // Waits with the event loop running, which is needed for the result to come back to this
    // thread; a plain sleep would not let it arrive.
    QTRY_VERIFY(reportedOrEnded());
    job->cancel();
    // The import stops at its next report after the cancel and then has to undo what it wrote, so
    // it gets more time than the usual five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    QCOMPARE(result->error, ImportError::Cancelled);
    QCOMPARE(fileBytes(m_store), before);
}

// A main function with a QCoreApplication: the tests need an event loop but no display. The moc
// file is included after it because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestDrawImport)
#include "tst_drawimport.moc"
