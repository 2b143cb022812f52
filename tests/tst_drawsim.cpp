/*
 * Checks the draw simulator from fixed start times: the issue numbers it gives, the digits it
 * draws, the GBK page it writes and its answers over HTTP. draws() runs oldest first while the
 * page lists the newest first, so the tests parse the page with feed::parseDraws() and turn
 * draws() round with asRecords() before comparing the two. Where two readings must agree, the
 * interval is an hour, so that no draw comes in between. The two tests that wait for a draw use a
 * fraction of a second and a signal spy.
 */
#include <QSignalSpy>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QUrl>

#include "feed/drawparser.h"
#include "feed/httpfetcher.h"
#include "history/drawrecord.h"
#include "tests/support/fakehttpfetcher.h"
#include "tools/drawsimulator.h"
#include "tools/loopback/loopbackhttpserver.h"

using namespace Qt::StringLiterals;
using feed::QtHttpFetcher;
using history::DrawRecord;
using namespace std::chrono_literals;
using tools::DrawSimulator;
using tools::LoopbackHttpServer;

namespace {

// 1 March 2024, 15:00: issue 076 is due; ten days back crosses the leap day and the month.
const QDateTime Start(QDate(2024, 3, 1), QTime(15, 0));
// 15:00 is minute 900 of the day, and 900 / 12 = 75 steps have passed, so number 76 is due.
constexpr qint32 NewestAtStart = 240301076;
// Counting 1200 draws back: 76 on 1 March, 9 times 120 on 21 to 29 February, and the remaining 44
// on 20 February, which are its numbers 077 to 120.
constexpr qint32 OldestAtStart = 240220077;
constexpr auto LongInterval = 1h;

// The issue after this one: 120 a day, then 001 of the next calendar day.
qint32 nextIssue(qint32 issue)
{
    // For 240229120 the last three digits are 120, so the rest is split into 2024, 2 and 29, and
    // QDate steps to 1 March, which gives 240301001.
    const int number = issue % 1000;
    if (number < DrawSimulator::DrawsPerDay)
        return issue + 1;
    const QDate day(2000 + issue / 10000000, issue / 100000 % 100, issue / 1000 % 100);
    const QDate next = day.addDays(1);
    return (next.year() % 100) * 10000000 + next.month() * 100000 + next.day() * 1000 + 1;
}

// The page lists the draws newest first.
QList<DrawRecord> asRecords(const QList<DrawRecord> &draws)
{
    return QList<DrawRecord>(draws.crbegin(), draws.crend());
}

} // namespace

class TestDrawSim : public QObject
{
    Q_OBJECT

private slots:
    void pageParsesIntoTheShownDraws();
    void issuesCountBackTenDays();
    void digitsAreUniform();
    void pageIsGbkAndSaysItIsSimulated();
    void issueDueAt_data();
    void issueDueAt();
    void newDrawAfterTheInterval();
    void newDrawStartsTheNextDay();
    void servedOverHttp();
};

void TestDrawSim::pageParsesIntoTheShownDraws()
{
    DrawSimulator simulator(Start, LongInterval, 1);
    const QList<DrawRecord> rows = feed::parseDraws(simulator.page());

    QCOMPARE(rows.size(), DrawSimulator::ShownDraws);
    QCOMPARE(rows, asRecords(simulator.draws()));
    // Serials start at 1 with the oldest draw, so the newest one carries the number of draws.
    QCOMPARE(rows.first().serial, DrawSimulator::ShownDraws);
    QCOMPARE(rows.first().issue, NewestAtStart);
    QCOMPARE(rows.last().serial, 1);
    QCOMPARE(rows.last().issue, OldestAtStart);
}

void TestDrawSim::issuesCountBackTenDays()
{
    DrawSimulator simulator(Start, LongInterval, 2);
    const QList<DrawRecord> &draws = simulator.draws();
    for (qsizetype i = 1; i < draws.size(); ++i) {
        QCOMPARE(draws[i].serial, draws[i - 1].serial + 1);
        QCOMPARE(draws[i].issue, nextIssue(draws[i - 1].issue));
    }
    // Checks the helper itself at the leap day, since the loop above trusts it.
    QCOMPARE(nextIssue(240229120), 240301001);
}

void TestDrawSim::digitsAreUniform()
{
    DrawSimulator simulator(Start, LongInterval, 3);
    int counts[10] = {};
    for (const DrawRecord &draw : simulator.draws()) {
        QCOMPARE(draw.digits.size(), 5);
        for (const QChar digit : draw.digits) {
            // This also keeps the array index in the next line within 0 to 9.
            QVERIFY2(digit >= u'0' && digit <= u'9', qPrintable(draw.digits));
            ++counts[digit.unicode() - u'0'];
        }
    }
    // 6000 digits: 600 of each expected, with a standard deviation of about 23.
    for (int digit = 0; digit < 10; ++digit)
        QVERIFY2(counts[digit] > 480 && counts[digit] < 720,
                 qPrintable(u"digit %1 drawn %2 times"_s.arg(digit).arg(counts[digit])));

    DrawSimulator other(Start, LongInterval, 4);
    QVERIFY(asRecords(other.draws()) != asRecords(simulator.draws()));
}

void TestDrawSim::pageIsGbkAndSaysItIsSimulated()
{
    DrawSimulator simulator(Start, 30s, 5);
    const QByteArray page = simulator.page();
    const QByteArray simulatedInGbk = "\xC4\xA3\xC4\xE2"_ba; // 模拟
    QVERIFY(page.contains(simulatedInGbk));
    // The word in UTF-8 would mean that some part of the page missed the conversion.
    QVERIFY(!page.contains(u"模拟"_s.toUtf8()));

    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(page);
    QVERIFY(!gbk.hasError());
    QVERIFY(text.contains(u"<title>重庆时时彩基本走势（模拟开奖）</title>"_s));
    QVERIFY(text.contains(u"不是真实的开奖结果"_s));
    QVERIFY(text.contains(u"每 30 秒开出一期"_s));
    QVERIFY(text.contains(u"charset=gbk"_s));
}

void TestDrawSim::issueDueAt_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<qint32>("issue");
    QTest::newRow("midnight") << QDateTime(QDate(2024, 3, 1), QTime(0, 0)) << 240301001;
    QTest::newRow("end of the first twelve minutes") << QDateTime(QDate(2024, 3, 1), QTime(0, 11, 59)) << 240301001;
    QTest::newRow("second issue") << QDateTime(QDate(2024, 3, 1), QTime(0, 12)) << 240301002;
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 1), QTime(15, 0)) << 240301076;
    // The year 09 loses its leading zero in a number, so this issue has only eight digits.
    QTest::newRow("last minute") << QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)) << 91231120;
}

void TestDrawSim::issueDueAt()
{
    QFETCH(QDateTime, moment);
    QFETCH(qint32, issue);
    QCOMPARE(DrawSimulator::issueAt(moment), issue);
    DrawSimulator simulator(moment, LongInterval, 6);
    QCOMPARE(simulator.draws().last().issue, issue);
}

void TestDrawSim::newDrawAfterTheInterval()
{
    DrawSimulator simulator(Start, 300ms, 7);
    QSignalSpy added(&simulator, &DrawSimulator::drawAdded);
    // Taken before the event loop runs, so that it shows the state before the first new draw.
    const QList<DrawRecord> before = feed::parseDraws(simulator.page());

    QVERIFY(added.wait(5000));
    const QList<DrawRecord> after = feed::parseDraws(simulator.page());
    // wait() returns after the first signal and nothing runs the event loop afterwards, so the
    // count is still one.
    QCOMPARE(added.size(), 1);
    QCOMPARE(after.size(), DrawSimulator::ShownDraws);
    QCOMPARE(after.first().serial, DrawSimulator::ShownDraws + 1);
    QCOMPARE(after.first().issue, NewestAtStart + 1);
    // The page keeps ten days: the oldest draw makes way.
    QCOMPARE(after.mid(1), before.first(before.size() - 1));
}

void TestDrawSim::newDrawStartsTheNextDay()
{
    // 23:59 lies in the last twelve minutes of the leap day, so the next draw has to change
    // number, day and month together.
    DrawSimulator simulator(QDateTime(QDate(2024, 2, 29), QTime(23, 59)), 100ms, 8);
    QCOMPARE(simulator.draws().last().issue, 240229120);
    QSignalSpy added(&simulator, &DrawSimulator::drawAdded);
    QVERIFY(added.wait(5000));
    QCOMPARE(simulator.draws().last().issue, 240301001);
}

void TestDrawSim::servedOverHttp()
{
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    DrawSimulator simulator(Start, LongInterval, 9);
    simulator.serve(server);
    QtHttpFetcher fetcher;

    const std::optional<feed::DownloadResult> page =
        support::downloadNow(fetcher, QUrl(u"http://"_s + server.hostAndPort() + u"/ssc/3jbzs.php"_s));
    QVERIFY(page);
    QVERIFY(page->isOk());
    // page() is asked a second time here. The two can be equal because the interval of an hour
    // lets no draw come between them.
    QCOMPARE(page->body, simulator.page());
    QCOMPARE(feed::parseDraws(page->body), asRecords(simulator.draws()));

    const std::optional<feed::DownloadResult> other =
        support::downloadNow(fetcher, QUrl(u"http://"_s + server.hostAndPort() + u"/other.php"_s));
    // A refused path still yields a result; the refusal shows in its error and status.
    QVERIFY(other);
    QCOMPARE(other->error, feed::DownloadError::ErrorStatus);
    QCOMPARE(other->status, 404);
}

QTEST_GUILESS_MAIN(TestDrawSim)
#include "tst_drawsim.moc"
