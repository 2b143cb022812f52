#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/controller.h"
#include "feed/httpfetcher.h"
#include "history/drawstore.h"
#include "plans/plantext.h"
#include "tests/support/drawchartpage.h"
#include "tests/support/drawstorefile.h"
#include "tests/support/fakes.h"
#include "tests/support/loopbackhttpserver.h"
#include "ui/helpactions.h"
#include "ui/mainwindow.h"

using namespace Qt::StringLiterals;

namespace {

const QString IdleTitle = u"云鹊重庆时时彩二星 V2.0  算号通"_s;
const QString UpdatingTitle = u"云鹊重庆时时彩二星 V2.0  算号通正在更新彩票数据！"_s;
const QString Host = u"draws.test"_s;
const QUrl PageUrl(u"http://draws.test/ssc/3jbzs.php"_s);

// Serves one page for the draw chart's URL and lets a test look at the window while the
// download would be running.
class ScriptedFetcher final : public HttpFetcher
{
public:
    std::optional<QByteArray> get(const QUrl &url) override
    {
        requests.append(url);
        if (onGet)
            onGet();
        return page;
    }

    std::optional<QByteArray> page;
    QList<QUrl> requests;
    std::function<void()> onGet;
};

} // namespace

class TestController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refreshCopiesTheTwoNewestDraws();
    void refreshWithFewerThanTwoDraws_data();
    void refreshWithFewerThanTwoDraws();
    void failedDownloadKeepsTheStoredHistory();
    void countdownRunsTenTicks();
    void countdownOnTheRealTimer();
    void createdHandlerRunsItsStepsInOrder();
    void plansFollowTheNewestStoredDraws();
    void buttonsRunTheirHandlers();
    void cancelKeepsEverythingAsItWas();
    void destroyCompactsTheStoreAndLosesNothing();
    void startUpAgainstALoopbackServer();
    void okEndsTheProgramWithZeroWhileCounting();

private:
    void makeController(const QString &host = Host);
    QString dbPath() const;
    QString field(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Controller> m_controller;
    FakeMessageBoxes m_messageBoxes;
    FakeWaiter m_waiter;
    FakeUrlOpener m_urlOpener;
    ScriptedFetcher m_fetcher;
};

void TestController::initTestCase()
{
    MainWindow::installFontSubstitutions();
}

void TestController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messageBoxes = {};
    m_waiter = {};
    m_urlOpener = {};
    m_fetcher = {};
}

void TestController::cleanup()
{
    m_controller.reset();
    m_window.reset();
    m_dir.reset();
}

void TestController::makeController(const QString &host)
{
    m_window = std::make_unique<MainWindow>(u"123456"_s, u"vendor@example.com"_s);
    const Settings settings{host, u"123456"_s, u"vendor@example.com"_s, u"qq.com"_s};
    m_controller = std::make_unique<Controller>(
        *m_window, Platform{m_messageBoxes, m_waiter, m_urlOpener, m_fetcher}, settings, m_dir->path());
}

QString TestController::dbPath() const
{
    return m_dir->filePath(u"kerudat.mdb"_s);
}

QString TestController::field(const QString &name) const
{
    return m_window->fieldText(name);
}

void TestController::refreshCopiesTheTwoNewestDraws()
{
    QVERIFY(createDrawStoreFile(dbPath(), {{5, 261213021, u"11111"_s}}));
    m_fetcher.page = drawChartPage({{6, 261213022, u"30861"_s}, {7, 261213023, u"57924"_s}});
    makeController();
    m_controller->refreshDrawData();

    QCOMPARE(m_fetcher.requests, QList<QUrl>{PageUrl});
    const QList<DrawRecord> stored = readDrawStoreFile(dbPath());
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.first(), (DrawRecord{7, 261213023, u"57924"_s}));
    HistoryModel &grid = m_controller->historyModel();
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.cellText(1, 1), u"261213023"_s);
    QCOMPARE(field(u"编辑框1"_s), u"57924"_s);
    QCOMPARE(field(u"编辑框2"_s), u"30861"_s);
    QCOMPARE(field(u"编辑框11"_s), u"023"_s);
    QCOMPARE(m_window->windowTitle(), UpdatingTitle);
    QVERIFY(m_window->countdownTimer()->isActive());
    QCOMPARE(m_window->countdownTimer()->interval(), 1000);
    QVERIFY(!m_window->button(1)->isEnabled());
    QCOMPARE(m_window->button(1)->text(), u"刷新彩票数据"_s);
    QCOMPARE(m_controller->countdownTicks(), 0);
    QVERIFY(m_messageBoxes.calls.isEmpty());
    QVERIFY(m_waiter.waits.isEmpty());
    QVERIFY(field(u"编辑框8"_s).isEmpty());
}

void TestController::refreshWithFewerThanTwoDraws_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<QList<DrawRecord>>("rows");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("one draw") << true << QList<DrawRecord>{{1, 45, u"12345"_s}}
                              << QStringList{u"12345"_s, QString(), u"45"_s};
    QTest::newRow("empty table") << true << QList<DrawRecord>{} << QStringList{QString(), QString(), QString()};
    QTest::newRow("no database file") << false << QList<DrawRecord>{} << QStringList{QString(), QString(), QString()};
}

void TestController::refreshWithFewerThanTwoDraws()
{
    QFETCH(bool, hasFile);
    QFETCH(QList<DrawRecord>, rows);
    QFETCH(QStringList, fields);
    if (hasFile)
        QVERIFY(createDrawStoreFile(dbPath(), rows));
    makeController();
    m_controller->refreshDrawData();

    QCOMPARE(field(u"编辑框1"_s), fields.at(0));
    QCOMPARE(field(u"编辑框2"_s), fields.at(1));
    QCOMPARE(field(u"编辑框11"_s), fields.at(2));
    QVERIFY(m_window->countdownTimer()->isActive());
    QCOMPARE(m_window->windowTitle(), UpdatingTitle);
    QCOMPARE(QFileInfo::exists(dbPath()), hasFile);
}

void TestController::failedDownloadKeepsTheStoredHistory()
{
    const QList<DrawRecord> rows = {{2, 100, u"22222"_s}, {1, 99, u"11111"_s}};
    QVERIFY(createDrawStoreFile(dbPath(), rows));
    makeController();
    m_controller->loadHistoryGrid();
    QStringList before;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            before.append(m_controller->historyModel().cellText(r, c));

    m_controller->refreshDrawData();

    QStringList after;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            after.append(m_controller->historyModel().cellText(r, c));
    QCOMPARE(after, before);
    QCOMPARE(readDrawStoreFile(dbPath()), rows);
    QCOMPARE(field(u"编辑框1"_s), u"22222"_s);
    QCOMPARE(field(u"编辑框11"_s), u"100"_s);
    QCOMPARE(m_window->windowTitle(), UpdatingTitle);
}

void TestController::countdownRunsTenTicks()
{
    makeController();
    QPushButton *refresh = m_window->button(1);
    QTimer *timer = m_window->countdownTimer();
    for (int cycle = 0; cycle < 2; ++cycle) {
        m_controller->refreshDrawData();
        QCOMPARE(m_controller->countdownTicks(), 0);
        QCOMPARE(refresh->text(), u"刷新彩票数据"_s);
        QVERIFY(!refresh->isEnabled());
        for (int left = 9; left >= 1; --left) {
            m_controller->onCountdownTick();
            QCOMPARE(refresh->text(), QString::number(left));
            QVERIFY(!refresh->isEnabled());
            QVERIFY(timer->isActive());
            QCOMPARE(m_window->windowTitle(), UpdatingTitle);
        }
        m_controller->onCountdownTick();
        QCOMPARE(m_controller->countdownTicks(), 10);
        QVERIFY(!timer->isActive());
        QVERIFY(refresh->isEnabled());
        QCOMPARE(refresh->text(), u"刷新彩票数据"_s);
        QCOMPARE(m_window->windowTitle(), IdleTitle);
    }
}

void TestController::countdownOnTheRealTimer()
{
    makeController();
    QTimer *timer = m_window->countdownTimer();
    QSignalSpy ticks(timer, &QTimer::timeout);
    m_controller->refreshDrawData();
    // Accelerated: the same timer and handler, ticking every 5 ms instead of every second.
    timer->setInterval(5);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->windowTitle(), IdleTitle, 5000);
    QCOMPARE(ticks.size(), 10);
    QTest::qWait(60);
    QCOMPARE(ticks.size(), 10);
    QVERIFY(m_window->button(1)->isEnabled());
    QCOMPARE(m_window->button(1)->text(), u"刷新彩票数据"_s);
}

void TestController::createdHandlerRunsItsStepsInOrder()
{
    QVERIFY(createDrawStoreFile(dbPath(), {{2, 100, u"30861"_s}, {1, 99, u"11111"_s}}));
    m_fetcher.page = drawChartPage({{3, 101, u"57924"_s}});
    makeController();
    QString gridAtDownload;
    m_fetcher.onGet = [&] {
        gridAtDownload = m_controller->historyModel().cellText(1, 2);
    };
    QStringList fieldsAtNote;
    m_messageBoxes.onShow = [&](const FakeMessageBoxes::Call &) {
        fieldsAtNote = {field(u"编辑框7"_s), field(u"编辑框13"_s), field(u"编辑框14"_s)};
    };

    m_controller->onMainWindowCreated();

    QCOMPARE(QApplication::style()->name(), u"fusion"_s);
    // The grid shows the stored history before the download, and the new draw after it.
    QCOMPARE(gridAtDownload, u"30861"_s);
    QCOMPARE(m_controller->historyModel().cellText(1, 2), u"57924"_s);
    QCOMPARE(m_controller->historyModel().rowCount(), 4);
    QCOMPARE(m_waiter.waits, QList<int>{1500});
    QCOMPARE(m_messageBoxes.calls.size(), 1);
    QCOMPARE(m_messageBoxes.calls.first().kind, MessageBoxes::Kind::Note);
    QCOMPARE(m_messageBoxes.calls.first().text, u"  更新成功"_s);
    QVERIFY(m_messageBoxes.calls.first().title.isEmpty());
    QCOMPARE(fieldsAtNote, (QStringList{u"4"_s, QString(), QString()}));
    QCOMPARE(field(u"编辑框1"_s), u"57924"_s);
    QCOMPARE(field(u"编辑框2"_s), u"30861"_s);
    QCOMPARE(field(u"编辑框12"_s), u"102"_s);
    QVERIFY(field(u"编辑框8"_s).startsWith(u"102期：后二单式\r\n后二单式(方案1)"_s));
    QVERIFY(m_window->countdownTimer()->isActive());
    QCOMPARE(m_window->windowTitle(), UpdatingTitle);
}

void TestController::plansFollowTheNewestStoredDraws()
{
    QVERIFY(createDrawStoreFile(dbPath(), {{8, 120, u"30861"_s}, {9, 121, u"57924"_s}, {1, 5, u"99999"_s}}));
    makeController();
    m_controller->onMainWindowCreated();

    auto plan = [](const QString &next, const QString &pair, int number, const QString &difference) {
        return planText(next, pair, number, *choosePlan(difference));
    };
    QCOMPARE(field(u"编辑框8"_s), plan(u"122"_s, u"后二"_s, 1, u"4"_s));
    QCOMPARE(field(u"编辑框14"_s), plan(u"122"_s, u"后二"_s, 2, u"3"_s));
    QCOMPARE(field(u"编辑框23"_s), plan(u"122"_s, u"前二"_s, 1, u"2"_s));
    QCOMPARE(field(u"编辑框24"_s), plan(u"122"_s, u"前二"_s, 2, u"7"_s));

    // A refresh alone leaves the plans as they are; the compute button brings them up to date.
    m_fetcher.page = drawChartPage({{10, 122, u"00000"_s}});
    for (int tick = 0; tick < 10; ++tick)
        m_controller->onCountdownTick();
    QTest::mouseClick(m_window->button(1), Qt::LeftButton);
    QCOMPARE(m_fetcher.requests.size(), 2);
    QCOMPARE(field(u"编辑框1"_s), u"00000"_s);
    QCOMPARE(field(u"编辑框8"_s), plan(u"122"_s, u"后二"_s, 1, u"4"_s));

    QTest::mouseClick(m_window->button(2), Qt::LeftButton);
    QCOMPARE(field(u"编辑框12"_s), u"123"_s);
    QCOMPARE(field(u"编辑框8"_s), plan(u"123"_s, u"后二"_s, 1, u"2"_s));
    QCOMPARE(field(u"编辑框14"_s), plan(u"123"_s, u"后二"_s, 2, u"4"_s));
    QCOMPARE(field(u"编辑框23"_s), plan(u"123"_s, u"前二"_s, 1, u"5"_s));
    QCOMPARE(field(u"编辑框24"_s), plan(u"123"_s, u"前二"_s, 2, u"7"_s));
    QCOMPARE(m_messageBoxes.calls.size(), 2);
}

void TestController::buttonsRunTheirHandlers()
{
    makeController();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    QTest::mouseClick(m_window->button(3), Qt::LeftButton);
    QCOMPARE(m_waiter.waits, QList<int>{500});
    QCOMPARE(field(u"编辑框23"_s), instructionsText(u"123456"_s));

    QTest::mouseClick(m_window->button(4), Qt::LeftButton);
    QCOMPARE(m_waiter.waits, (QList<int>{500, 1500}));
    QCOMPARE(m_messageBoxes.calls.size(), 1);
    QCOMPARE(m_messageBoxes.calls.first().text, u"连接数据失败..."_s);

    QTest::mouseClick(m_window->button(5), Qt::LeftButton);
    QCOMPARE(m_urlOpener.links, QStringList{u"tencent://message/?uin=123456&Site=qq.com&Menu=yes"_s});

    // While the countdown runs the refresh button is disabled, so a click starts nothing.
    QTest::mouseClick(m_window->button(1), Qt::LeftButton);
    QCOMPARE(m_fetcher.requests.size(), 1);
    QTest::mouseClick(m_window->button(1), Qt::LeftButton);
    QCOMPARE(m_fetcher.requests.size(), 1);

    QTest::mouseClick(m_window->button(2), Qt::LeftButton);
    QCOMPARE(m_waiter.waits.last(), 1500);
    QCOMPARE(m_messageBoxes.calls.last().text, u"  更新成功"_s);
    QCOMPARE(field(u"编辑框12"_s), u"1"_s);
}

void TestController::cancelKeepsEverythingAsItWas()
{
    QVERIFY(createDrawStoreFile(dbPath(), {{2, 100, u"30861"_s}, {1, 99, u"11111"_s}}));
    makeController();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_controller->onMainWindowCreated();
    m_controller->onCountdownTick();
    const qsizetype notesBefore = m_messageBoxes.calls.size();
    const QString plan = field(u"编辑框8"_s);
    const QString title = m_window->windowTitle();
    QVERIFY(!plan.isEmpty());

    m_messageBoxes.answers = {MessageBoxes::Answer::Cancel, MessageBoxes::Answer::Cancel, MessageBoxes::Answer::Cancel};
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_messageBoxes.calls.size(), notesBefore + attempt);
        const FakeMessageBoxes::Call &question = m_messageBoxes.calls.last();
        QCOMPARE(question.kind, MessageBoxes::Kind::Question);
        QCOMPARE(question.text, u"   关   闭  "_s);
        QCOMPARE(question.title, u"云鹊重庆时时彩二星 V2.0"_s);
    }
    QCOMPARE(field(u"编辑框8"_s), plan);
    QCOMPARE(m_window->windowTitle(), title);
    QCOMPARE(m_controller->historyModel().cellText(1, 2), u"30861"_s);
    QVERIFY(m_window->countdownTimer()->isActive());
    QCOMPARE(m_window->button(1)->text(), u"9"_s);
    m_controller->onCountdownTick();
    QCOMPARE(m_window->button(1)->text(), u"8"_s);
}

void TestController::destroyCompactsTheStoreAndLosesNothing()
{
    QList<DrawRecord> rows;
    for (int i = 0; i < 2000; ++i)
        rows.append({i, 100000 + i, u"%1"_s.arg(i % 100000, 5, 10, QChar(u'0'))});
    QVERIFY(createDrawStoreFile(dbPath(), rows));
    makeController();
    m_controller->onMainWindowDestroy();
    QCOMPARE(readDrawStoreFile(dbPath()).size(), rows.size());
    QCOMPARE(integrityCheck(dbPath()), u"ok"_s);

    QVERIFY(QFile::remove(dbPath()));
    m_controller->onMainWindowDestroy();
    QVERIFY(!QFileInfo::exists(dbPath()));
}

void TestController::startUpAgainstALoopbackServer()
{
    QVERIFY(createDrawStoreFile(dbPath(), {{1, 261213021, u"11111"_s}}));
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.setBehaviour(LoopbackHttpServer::status(
        200, drawChartPage({{2, 261213022, u"30861"_s}, {3, 261213023, u"57924"_s}, {1, 261213021, u"11111"_s}})));
    QtHttpFetcher fetcher(FetchLimits{5000, 1024 * 1024, 5});
    m_window = std::make_unique<MainWindow>(u"123456"_s, u"vendor@example.com"_s);
    m_controller = std::make_unique<Controller>(*m_window,
                                                Platform{m_messageBoxes, m_waiter, m_urlOpener, fetcher},
                                                Settings{server.hostAndPort(), u"123456"_s, {}, u"qq.com"_s},
                                                m_dir->path());
    bool windowShownAtDownload = false;
    connect(&server, &LoopbackHttpServer::requestReceived, this, [&] {
        windowShownAtDownload = m_window->isVisible();
    });

    m_controller->start();
    QTRY_COMPARE_WITH_TIMEOUT(m_messageBoxes.calls.size(), 1, 10000);

    QVERIFY(windowShownAtDownload);
    QCOMPARE(server.requestLines(), QList<QByteArray>{"GET /ssc/3jbzs.php HTTP/1.1"_ba});
    const QList<DrawRecord> stored = readDrawStoreFile(dbPath());
    QCOMPARE(stored,
             (QList<DrawRecord>{{3, 261213023, u"57924"_s}, {2, 261213022, u"30861"_s}, {1, 261213021, u"11111"_s}}));
    HistoryModel &grid = m_controller->historyModel();
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.cellText(0, 2), u"开奖号码"_s);
    QCOMPARE(grid.cellText(1, 0), u"3"_s);
    QCOMPARE(grid.cellText(3, 2), u"11111"_s);
    QCOMPARE(m_window->grid()->rowHeight(0), 30);
    QCOMPARE(field(u"编辑框1"_s), u"57924"_s);
    QCOMPARE(field(u"编辑框2"_s), u"30861"_s);
    QCOMPARE(field(u"编辑框11"_s), u"023"_s);
    QCOMPARE(field(u"编辑框12"_s), u"24"_s);
    QCOMPARE(m_window->windowTitle(), UpdatingTitle);
    QVERIFY(m_window->countdownTimer()->isActive());
    QVERIFY(!m_window->button(1)->isEnabled());
    QCOMPARE(field(u"编辑框8"_s), planText(u"24"_s, u"后二"_s, 1, *choosePlan(u"4"_s)));
    QCOMPARE(field(u"编辑框14"_s), planText(u"24"_s, u"后二"_s, 2, *choosePlan(u"3"_s)));
    QCOMPARE(field(u"编辑框23"_s), planText(u"24"_s, u"前二"_s, 1, *choosePlan(u"2"_s)));
    QCOMPARE(field(u"编辑框24"_s), planText(u"24"_s, u"前二"_s, 2, *choosePlan(u"7"_s)));
    QCOMPARE(m_messageBoxes.calls.first().text, u"  更新成功"_s);
}

// Last: after the program has been told to end, no later event loop would run.
void TestController::okEndsTheProgramWithZeroWhileCounting()
{
    makeController();
    m_window->show();
    m_controller->refreshDrawData();
    QVERIFY(m_window->countdownTimer()->isActive());
    QTimer::singleShot(50, m_window.get(), [this] {
        m_window->close();
    });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(m_messageBoxes.calls.last().kind, MessageBoxes::Kind::Question);
    QCOMPARE(m_messageBoxes.calls.last().text, u"   关   闭  "_s);
}

QTEST_MAIN(TestController)
#include "tst_controller.moc"
