/*
 * Writes small ini files into a temporary directory, reads them back with readSettings() and
 * compares the resulting fields. The rows of each data function feed the test of the same name,
 * which goes through readIni() with the fallback in Defaults, so a rejected value shows up as its
 * default. The last two tests do without readIni(): one reads a path where no file exists, the
 * other reads the ini file named by the build and compares it with defaultSettings().
 */
#include <QTemporaryDir>
#include <QTest>

#include "app/settings.h"

using namespace Qt::StringLiterals;
using app::defaultSettings;
using app::isPlainHost;
using app::readSettings;
using app::Settings;

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void readsTheIniFile_data();
    void readsTheIniFile();
    void readsTheStakes_data();
    void readsTheStakes();
    void missingFileGivesTheDefaults();
    void shippedFileHoldsTheBuildDefaults();
};

namespace {

// Gives only the four strings. The ticket price and pair prize keep the values Settings itself
// supplies, which the rows below expect to be 2 and 100.
const Settings Defaults{u"draws.example.com"_s, u"10000"_s, u"vendor@example.com"_s, u"qq.com"_s};

// Writes the ini file into dir and reads it with the test's defaults.
Settings readIni(const QTemporaryDir &dir, const QByteArray &ini)
{
    // A failed or short write ends the whole run through qFatal(), because QVERIFY returns without
    // a value and cannot be used in a function that returns Settings.
    QFile file(dir.filePath(u"suanhaotong.ini"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    // QFile buffers what it writes, so the file is closed before readSettings() opens the same
    // path; otherwise the reader could find it still empty.
    file.close();
    return readSettings(file.fileName(), Defaults);
}

} // namespace

void TestSettings::readsTheIniFile_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("expected"); // host, number, e-mail, site

    const QStringList defaults = {
        Defaults.drawChartHost, Defaults.contactNumber, Defaults.contactEmail, Defaults.chatSite};
    QTest::newRow("all four") << "[General]\ndrawChartHost=127.0.0.1:8765\ncontactNumber=88886666\n"
                                 "contactEmail=a@b.cn\nchatSite=wpa.qq.com\n"_ba
                              << QStringList{u"127.0.0.1:8765"_s, u"88886666"_s, u"a@b.cn"_s, u"wpa.qq.com"_s};
    QTest::newRow("no keys") << "[General]\n"_ba << defaults;
    QTest::newRow("other section only") << "[Other]\ncontactNumber=5\n"_ba << defaults;
    // An empty host is a value in its own right and does not fall back, unlike the empty site
    // below. QString() compares equal to any empty string, null or not.
    QTest::newRow("empty host means no download")
        << "[General]\ndrawChartHost=\n"_ba << QStringList{QString(), u"10000"_s, u"vendor@example.com"_s, u"qq.com"_s};
    QTest::newRow("host with a path") << "[General]\ndrawChartHost=evil.com/x?y\n"_ba << defaults;
    QTest::newRow("host with user info") << "[General]\ndrawChartHost=user@evil.com\n"_ba << defaults;
    // Ports end at 65535, so 70000 rejects the whole host and not just its port.
    QTest::newRow("host with a port too large") << "[General]\ndrawChartHost=example.com:70000\n"_ba << defaults;
    QTest::newRow("host with a space") << "[General]\ndrawChartHost=\"exa mple.com\"\n"_ba << defaults;
    QTest::newRow("number with letters") << "[General]\ncontactNumber=123abc\n"_ba << defaults;
    // In a URL query the & would begin another parameter, so the number is refused as a whole and
    // not cut down to 1.
    QTest::newRow("number with a query") << "[General]\ncontactNumber=\"1&Menu=no\"\n"_ba << defaults;
    QTest::newRow("site with a query") << "[General]\nchatSite=\"qq.com&Menu=no\"\n"_ba << defaults;
    QTest::newRow("empty site") << "[General]\nchatSite=\n"_ba << defaults;
    // In Qt's ini format an unquoted comma makes a list. The expected result is the default
    // address, neither "a" nor "a,b".
    QTest::newRow("list value") << "[General]\ncontactEmail=a,b\n"_ba << defaults;
    QTest::newRow("garbage file") << "\x01\x02\xff\xfe garbage ==\n[[[\n"_ba << defaults;
}

void TestSettings::readsTheIniFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const Settings settings = readIni(dir, ini);
    // The outer parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments.
    QCOMPARE((QStringList{settings.drawChartHost, settings.contactNumber, settings.contactEmail, settings.chatSite}),
             expected);
}

void TestSettings::readsTheStakes_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("ticketPrice");
    QTest::addColumn<int>("pairPrize");

    QTest::newRow("both") << "[General]\nticketPrice=1\npairPrize=97\n"_ba << 1 << 97;
    QTest::newRow("neither") << "[General]\ncontactNumber=5\n"_ba << 2 << 100;
    QTest::newRow("spaces around") << "[General]\nticketPrice= 3 \n"_ba << 3 << 100;
    // The upper limit lies between this row and the next: 999999 is taken, while 1000000 gives the
    // default 100 and is not clamped.
    QTest::newRow("largest") << "[General]\npairPrize=999999\n"_ba << 2 << 999999;
    QTest::newRow("too large") << "[General]\npairPrize=1000000\n"_ba << 2 << 100;
    QTest::newRow("zero") << "[General]\nticketPrice=0\npairPrize=0\n"_ba << 2 << 100;
    QTest::newRow("negative") << "[General]\nticketPrice=-2\n"_ba << 2 << 100;
    QTest::newRow("leading zero") << "[General]\nticketPrice=02\n"_ba << 2 << 100;
    // Only whole numbers in plain digits count: 1.5 is not cut to 1, and 9e2 is not read as 900.
    QTest::newRow("fraction") << "[General]\nticketPrice=1.5\npairPrize=9e2\n"_ba << 2 << 100;
    QTest::newRow("empty") << "[General]\nticketPrice=\npairPrize=\n"_ba << 2 << 100;
    QTest::newRow("other section") << "[Other]\nticketPrice=5\n"_ba << 2 << 100;
}

void TestSettings::readsTheStakes()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, ticketPrice);
    QFETCH(int, pairPrize);
    QTemporaryDir dir;
    const Settings settings = readIni(dir, ini);
    QCOMPARE(settings.ticketPrice, ticketPrice);
    QCOMPARE(settings.pairPrize, pairPrize);
    // The other keys are read as before.
    QCOMPARE(settings.contactNumber,
             ini.contains("contactNumber=5") && !ini.startsWith("[Other]") ? u"5"_s : Defaults.contactNumber);
}

void TestSettings::missingFileGivesTheDefaults()
{
    QTemporaryDir dir;
    const Settings settings = readSettings(dir.filePath(u"suanhaotong.ini"_s), Defaults);
    QCOMPARE(settings.drawChartHost, Defaults.drawChartHost);
    QCOMPARE(settings.contactNumber, Defaults.contactNumber);
    // Reading must not create the file as a side effect.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"suanhaotong.ini"_s)));

    const Settings built = defaultSettings();
    // The build may leave the chart host empty, which means no download, but the chat site must
    // always be a plain host.
    QVERIFY(built.drawChartHost.isEmpty() || isPlainHost(built.drawChartHost));
    QVERIFY(!built.contactNumber.isEmpty());
    QVERIFY(isPlainHost(built.chatSite));
    QCOMPARE(built.ticketPrice, 2);
    QCOMPARE(built.pairPrize, 100);
}

// The file that ships beside the program names every key with its build default, under comments
// that explain them; reading it must give exactly the build defaults, whatever the fallback.
void TestSettings::shippedFileHoldsTheBuildDefaults()
{
    // The build supplies the path as a string literal. The empty literals on both sides join with
    // it into one, so the u prefix and the _s suffix apply to the whole path.
    QFile file(u"" SHT_SHIPPED_INI ""_s);
    // Opened without the Text flag, so the CR LF line ends reach the checks below unchanged.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The line break in front of each key makes sure it starts its line; a key commented out as
    // ";chatSite=" would not match.
    for (const char *key :
         {"drawChartHost=", "contactNumber=", "contactEmail=", "chatSite=", "ticketPrice=", "pairPrize="})
        QVERIFY2(text.contains("\r\n"_ba.append(key)), key);
    QVERIFY(text.contains("\r\n[General]\r\n"));
    // Equal counts mean that each LF has a CR before it.
    QCOMPARE(text.count("\r\n"), text.count('\n'));

    const Settings built = defaultSettings();
    // The fallback is Defaults and not the build's own values, so a key that is missing or refused
    // shows up wherever the two differ.
    const Settings shipped = readSettings(file.fileName(), Defaults);
    QCOMPARE((QStringList{shipped.drawChartHost, shipped.contactNumber, shipped.contactEmail, shipped.chatSite}),
             (QStringList{built.drawChartHost, built.contactNumber, built.contactEmail, built.chatSite}));
    QCOMPARE(shipped.ticketPrice, built.ticketPrice);
    QCOMPARE(shipped.pairPrize, built.pairPrize);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
