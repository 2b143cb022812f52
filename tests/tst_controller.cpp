#include <optional>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "app/controller.h"
#include "feed/httpfetcher.h"
#include "history/drawstore.h"
#include "plans/plancalculator.h"
#include "plans/plantext.h"
#include "plans/textrules.h"
#include "tests/support/drawstorefile.h"
#include "tests/support/fakes.h"
#include "tests/support/gridcells.h"
#include "tests/support/windowfixture.h"
#include "tools/drawchartpage.h"
#include "tools/loopback/loopbackhttpserver.h"
#include "ui/helpactions.h"
#include "ui/historymodel.h"
#include "ui/mainwindow.h"

using namespace Qt::StringLiterals;
using feed::FetchLimits;
using feed::QtHttpFetcher;
using history::DrawRecord;
using plans::choosePlan;
using plans::planText;
using support::columnsWidth;
using support::createDrawStoreFile;
using support::cutCells;
using support::FakeMessageBoxes;
using support::integrityCheck;
using support::readDrawStoreFile;
using ui::HistoryModel;
using ui::MainWindow;
using ui::MessageBoxes;
using tools::drawChartPage;
using tools::LoopbackHttpServer;

namespace {

const QString IdleTitle = u"云鹊重庆时时彩二星 V2.0  算号通"_s;
const QString UpdatingTitle = u"云鹊重庆时时彩二星 V2.0  算号通正在更新彩票数据！"_s;
const QString Host = u"draws.test"_s;
const QUrl PageUrl(u"http://draws.test/ssc/3jbzs.php"_s);

// Serves one page for the draw chart's URL and lets a test look at the window while the
// download would be running.
const QStringList PlanBoxes = {u"编辑框8"_s, u"编辑框14"_s, u"编辑框23"_s, u"编辑框24"_s};
const QStringList InputFields = {u"编辑框1"_s, u"编辑框2"_s, u"编辑框11"_s};
// The seventeen fields the compute handler derives, in the order it writes them.
const QStringList DerivedFields = {
    u"编辑框3"_s,
    u"编辑框4"_s,
    u"编辑框15"_s,
    u"编辑框16"_s,
    u"编辑框17"_s,
    u"编辑框18"_s,
    u"编辑框19"_s,
    u"编辑框5"_s,
    u"编辑框6"_s,
    u"编辑框7"_s,
    u"编辑框12"_s,
    u"编辑框21"_s,
    u"编辑框22"_s,
    u"编辑框20"_s,
    u"编辑框9"_s,
    u"编辑框10"_s,
    u"编辑框13"_s,
};

// Every change of a work field or plan box of the window, in order, as "write <name>", read from
// the controls' own change signals. A field written with the text it already holds shows no
// change, so a test fills the fields with other texts first.
class FieldWriteLog final : public QObject
{
public:
    explicit FieldWriteLog(MainWindow &window)
    {
        for (QLineEdit *field : window.findChildren<QLineEdit *>()) {
            connect(field, &QLineEdit::textChanged, this, [this, field] {
                entries.append(u"write "_s + field->objectName());
            });
        }
        for (QPlainTextEdit *box : window.findChildren<QPlainTextEdit *>()) {
            connect(box, &QPlainTextEdit::textChanged, this, [this, box] {
                entries.append(u"write "_s + box->objectName());
            });
        }
    }

    QStringList entries;
};

} // namespace

class TestController : public QObject
{
    Q_OBJECT

private slots:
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
    void computeWritesEveryFieldInItsTurn();
    void computeReadsTheDrawsAfterThePause();
    void everyFieldHoldsWhatItsStepMakesOfTheFields_data();
    void everyFieldHoldsWhatItsStepMakesOfTheFields();
    void secondComputeRewritesTheSameTexts();
    void buttonsRunTheirHandlers();
    void cancelKeepsEverythingAsItWas();
    void destroyCompactsTheStoreAndLosesNothing();
    void gridShowsEveryStoredNumberWhole();
    void startUpAgainstALoopbackServer();
    void okEndsTheProgramWithZeroWhileCounting();

private:
    QString field(const QString &name) const;
    QHash<QString, QString> allFields() const;
    void setInputs(const QString &latest, const QString &previous, const QString &tail);

    std::optional<support::WindowFixture> m_app;
};

void TestController::init()
{
    m_app.emplace();
    QVERIFY(m_app->isValid());
    m_app->settings.drawChartHost = Host;
}

void TestController::cleanup()
{
    m_app.reset();
}

QString TestController::field(const QString &name) const
{
    return m_app->window().fieldText(name);
}

QHash<QString, QString> TestController::allFields() const
{
    QHash<QString, QString> fields;
    for (const QStringList &names : {InputFields, DerivedFields, PlanBoxes}) {
        for (const QString &name : names)
            fields.insert(name, field(name));
    }
    return fields;
}

void TestController::setInputs(const QString &latest, const QString &previous, const QString &tail)
{
    m_app->window().setFieldText(u"编辑框1"_s, latest);
    m_app->window().setFieldText(u"编辑框2"_s, previous);
    m_app->window().setFieldText(u"编辑框11"_s, tail);
}

void TestController::refreshCopiesTheTwoNewestDraws()
{
    QVERIFY(m_app->storeDraws({{5, 261213021, u"11111"_s}}));
    m_app->fetcher.page = drawChartPage({{6, 261213022, u"30861"_s}, {7, 261213023, u"57924"_s}});
    m_app->build();
    m_app->controller().refreshDrawData();

    QCOMPARE(m_app->fetcher.requests, QList<QUrl>{PageUrl});
    const QList<DrawRecord> stored = readDrawStoreFile(m_app->storePath());
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.first(), (DrawRecord{7, 261213023, u"57924"_s}));
    const HistoryModel &grid = m_app->window().historyModel();
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.cellText(1, 1), u"261213023"_s);
    QCOMPARE(field(u"编辑框1"_s), u"57924"_s);
    QCOMPARE(field(u"编辑框2"_s), u"30861"_s);
    QCOMPARE(field(u"编辑框11"_s), u"023"_s);
    QCOMPARE(m_app->window().windowTitle(), UpdatingTitle);
    QVERIFY(m_app->window().countdownTimer()->isActive());
    QCOMPARE(m_app->window().countdownTimer()->interval(), 1000);
    QVERIFY(!m_app->window().refreshButton()->isEnabled());
    QCOMPARE(m_app->window().refreshButton()->text(), u"刷新彩票数据"_s);
    QCOMPARE(m_app->controller().countdownTicks(), 0);
    QVERIFY(m_app->messageBoxes.calls.isEmpty());
    QVERIFY(m_app->waiter.waits.isEmpty());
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
        QVERIFY(m_app->storeDraws(rows));
    else
        QVERIFY(QFile::remove(m_app->storePath()));
    m_app->build();
    m_app->controller().refreshDrawData();

    QCOMPARE(field(u"编辑框1"_s), fields.at(0));
    QCOMPARE(field(u"编辑框2"_s), fields.at(1));
    QCOMPARE(field(u"编辑框11"_s), fields.at(2));
    QVERIFY(m_app->window().countdownTimer()->isActive());
    QCOMPARE(m_app->window().windowTitle(), UpdatingTitle);
    QCOMPARE(QFileInfo::exists(m_app->storePath()), hasFile);
}

void TestController::failedDownloadKeepsTheStoredHistory()
{
    const QList<DrawRecord> rows = {{2, 100, u"22222"_s}, {1, 99, u"11111"_s}};
    QVERIFY(m_app->storeDraws(rows));
    m_app->build();
    m_app->controller().loadHistoryGrid();
    QStringList before;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            before.append(m_app->window().historyModel().cellText(r, c));

    m_app->controller().refreshDrawData();

    QStringList after;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            after.append(m_app->window().historyModel().cellText(r, c));
    QCOMPARE(after, before);
    QCOMPARE(readDrawStoreFile(m_app->storePath()), rows);
    QCOMPARE(field(u"编辑框1"_s), u"22222"_s);
    QCOMPARE(field(u"编辑框11"_s), u"100"_s);
    QCOMPARE(m_app->window().windowTitle(), UpdatingTitle);
}

void TestController::countdownRunsTenTicks()
{
    m_app->build();
    QPushButton *refresh = m_app->window().refreshButton();
    QTimer *timer = m_app->window().countdownTimer();
    for (int cycle = 0; cycle < 2; ++cycle) {
        m_app->controller().refreshDrawData();
        QCOMPARE(m_app->controller().countdownTicks(), 0);
        QCOMPARE(refresh->text(), u"刷新彩票数据"_s);
        QVERIFY(!refresh->isEnabled());
        for (int left = 9; left >= 1; --left) {
            m_app->controller().onCountdownTick();
            QCOMPARE(refresh->text(), QString::number(left));
            QVERIFY(!refresh->isEnabled());
            QVERIFY(timer->isActive());
            QCOMPARE(m_app->window().windowTitle(), UpdatingTitle);
        }
        m_app->controller().onCountdownTick();
        QCOMPARE(m_app->controller().countdownTicks(), 10);
        QVERIFY(!timer->isActive());
        QVERIFY(refresh->isEnabled());
        QCOMPARE(refresh->text(), u"刷新彩票数据"_s);
        QCOMPARE(m_app->window().windowTitle(), IdleTitle);
    }
}

void TestController::countdownOnTheRealTimer()
{
    m_app->build();
    QTimer *timer = m_app->window().countdownTimer();
    QSignalSpy ticks(timer, &QTimer::timeout);
    m_app->controller().refreshDrawData();
    // Accelerated: the same timer and handler, ticking every 5 ms instead of every second.
    timer->setInterval(5);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->window().windowTitle(), IdleTitle, 5000);
    QCOMPARE(ticks.size(), 10);
    QTest::qWait(60);
    QCOMPARE(ticks.size(), 10);
    QVERIFY(m_app->window().refreshButton()->isEnabled());
    QCOMPARE(m_app->window().refreshButton()->text(), u"刷新彩票数据"_s);
}

void TestController::createdHandlerRunsItsStepsInOrder()
{
    QVERIFY(m_app->storeDraws({{2, 100, u"30861"_s}, {1, 99, u"11111"_s}}));
    m_app->fetcher.page = drawChartPage({{3, 101, u"57924"_s}});
    m_app->build();
    QString gridAtDownload;
    m_app->fetcher.onGet = [&] {
        gridAtDownload = m_app->window().historyModel().cellText(1, 2);
    };
    QStringList fieldsAtNote;
    m_app->messageBoxes.onShow = [&](const FakeMessageBoxes::Call &) {
        fieldsAtNote = {field(u"编辑框7"_s), field(u"编辑框13"_s), field(u"编辑框14"_s)};
    };

    m_app->controller().onMainWindowCreated();

    QCOMPARE(QApplication::style()->name(), u"fusion"_s);
    // The grid shows the stored history before the download, and the new draw after it.
    QCOMPARE(gridAtDownload, u"30861"_s);
    QCOMPARE(m_app->window().historyModel().cellText(1, 2), u"57924"_s);
    QCOMPARE(m_app->window().historyModel().rowCount(), 4);
    QCOMPARE(m_app->waiter.waits, QList<int>{1500});
    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Note);
    QCOMPARE(m_app->messageBoxes.calls.first().text, u"  更新成功"_s);
    QVERIFY(m_app->messageBoxes.calls.first().title.isEmpty());
    QCOMPARE(fieldsAtNote, (QStringList{u"4"_s, QString(), QString()}));
    QCOMPARE(field(u"编辑框1"_s), u"57924"_s);
    QCOMPARE(field(u"编辑框2"_s), u"30861"_s);
    QCOMPARE(field(u"编辑框12"_s), u"102"_s);
    QVERIFY(field(u"编辑框8"_s).startsWith(u"102期：后二单式\r\n后二单式(方案1)"_s));
    QVERIFY(m_app->window().countdownTimer()->isActive());
    QCOMPARE(m_app->window().windowTitle(), UpdatingTitle);
}

void TestController::plansFollowTheNewestStoredDraws()
{
    QVERIFY(m_app->storeDraws({{8, 120, u"30861"_s}, {9, 121, u"57924"_s}, {1, 5, u"99999"_s}}));
    m_app->build();
    m_app->controller().onMainWindowCreated();

    auto plan = [](const QString &next, const QString &pair, int number, const QString &difference) {
        return planText(next, pair, number, *choosePlan(difference));
    };
    QCOMPARE(field(u"编辑框8"_s), plan(u"122"_s, u"后二"_s, 1, u"4"_s));
    QCOMPARE(field(u"编辑框14"_s), plan(u"122"_s, u"后二"_s, 2, u"3"_s));
    QCOMPARE(field(u"编辑框23"_s), plan(u"122"_s, u"前二"_s, 1, u"2"_s));
    QCOMPARE(field(u"编辑框24"_s), plan(u"122"_s, u"前二"_s, 2, u"7"_s));

    // A refresh alone leaves the plans as they are; the compute button brings them up to date.
    m_app->fetcher.page = drawChartPage({{10, 122, u"00000"_s}});
    for (int tick = 0; tick < 10; ++tick)
        m_app->controller().onCountdownTick();
    QTest::mouseClick(m_app->window().refreshButton(), Qt::LeftButton);
    QCOMPARE(m_app->fetcher.requests.size(), 2);
    QCOMPARE(field(u"编辑框1"_s), u"00000"_s);
    QCOMPARE(field(u"编辑框8"_s), plan(u"122"_s, u"后二"_s, 1, u"4"_s));

    QTest::mouseClick(m_app->window().computeButton(), Qt::LeftButton);
    QCOMPARE(field(u"编辑框12"_s), u"123"_s);
    QCOMPARE(field(u"编辑框8"_s), plan(u"123"_s, u"后二"_s, 1, u"2"_s));
    QCOMPARE(field(u"编辑框14"_s), plan(u"123"_s, u"后二"_s, 2, u"4"_s));
    QCOMPARE(field(u"编辑框23"_s), plan(u"123"_s, u"前二"_s, 1, u"5"_s));
    QCOMPARE(field(u"编辑框24"_s), plan(u"123"_s, u"前二"_s, 2, u"7"_s));
    QCOMPARE(m_app->messageBoxes.calls.size(), 2);
}

// The 22 steps of the compute handler, as the window sees them: every field change in order, and
// what every field and box holds while the note is open.
void TestController::computeWritesEveryFieldInItsTurn()
{
    m_app->build();
    setInputs(u"57924"_s, u"30861"_s, u"023"_s);
    for (const QStringList &names : {DerivedFields, PlanBoxes}) {
        for (const QString &name : names)
            m_app->window().setFieldText(name, u"before "_s + name);
    }
    const QHash<QString, QString> before = allFields();
    FieldWriteLog log(m_app->window());
    m_app->waiter.onWait = [&](int) {
        log.entries.append(u"wait"_s);
    };
    QHash<QString, QString> atNote;
    m_app->messageBoxes.onShow = [&](const FakeMessageBoxes::Call &) {
        log.entries.append(u"note"_s);
        atNote = allFields();
    };

    m_app->controller().computePlans();

    QStringList expectedLog = {u"wait"_s};
    for (const QString &name : DerivedFields.first(14))
        expectedLog << u"write "_s + name;
    expectedLog << u"write 编辑框8"_s << u"note"_s;
    for (const QString &name : DerivedFields.last(3))
        expectedLog << u"write "_s + name;
    for (const QString &box : PlanBoxes.last(3))
        expectedLog << u"write "_s + box;
    QCOMPARE(log.entries, expectedLog);

    const QStringList derived = {u"61"_s,
                                 u"24"_s,
                                 u"30"_s,
                                 u"57"_s,
                                 u"3"_s,
                                 u"5"_s,
                                 u"2"_s,
                                 u"6"_s,
                                 u"2"_s,
                                 u"4"_s,
                                 u"24"_s,
                                 u"0"_s,
                                 u"7"_s,
                                 u"7"_s,
                                 u"1"_s,
                                 u"4"_s,
                                 u"3"_s};
    for (int i = 0; i < DerivedFields.size(); ++i)
        QCOMPARE(field(DerivedFields.at(i)), derived.at(i));
    const QString staking = u"\r\n请按倍数投资:2倍 6倍 15倍"_s;
    QCOMPARE(field(u"编辑框8"_s),
             u"24期：后二单式\r\n后二单式(方案1)\r\n\r\n"_s + plans::numberSetText(plans::NumberSet::A) + staking);
    QCOMPARE(field(u"编辑框14"_s),
             u"24期：后二单式\r\n后二单式(方案2)\r\n\r\n"_s + plans::numberSetText(plans::NumberSet::C) + staking);
    QCOMPARE(field(u"编辑框23"_s),
             u"24期：前二单式\r\n前二单式(方案1)\r\n\r\n"_s + plans::numberSetText(plans::NumberSet::B) + staking);
    QCOMPARE(field(u"编辑框24"_s),
             u"24期：前二单式\r\n前二单式(方案2)\r\n\r\n"_s + plans::numberSetText(plans::NumberSet::A) + staking);
    for (const QString &input : InputFields)
        QCOMPARE(field(input), before.value(input));

    QCOMPARE(m_app->waiter.waits, QList<int>{1500});
    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Note);
    QCOMPARE(m_app->messageBoxes.calls.first().text, u"  更新成功"_s);
    QVERIFY(m_app->messageBoxes.calls.first().title.isEmpty());

    // While the note is open: the first fourteen fields and the 后二 plan-1 box are written; the
    // fifth-digit fields and the other three boxes still hold what they held before the run.
    const QStringList untilNoteClosed = {
        u"编辑框9"_s, u"编辑框10"_s, u"编辑框13"_s, u"编辑框14"_s, u"编辑框23"_s, u"编辑框24"_s};
    const QHash<QString, QString> after = allFields();
    for (auto it = atNote.cbegin(); it != atNote.cend(); ++it) {
        const QString &expected = untilNoteClosed.contains(it.key()) ? before.value(it.key()) : after.value(it.key());
        QVERIFY2(it.value() == expected, qPrintable(it.key() + u": "_s + it.value()));
    }
    QCOMPARE(atNote.size(), 24);
}

// Nothing is read before the pause ends: draws that change during it are the ones computed.
void TestController::computeReadsTheDrawsAfterThePause()
{
    m_app->build();
    setInputs(u"11111"_s, u"11111"_s, u"500"_s);
    m_app->waiter.onWait = [&](int) {
        setInputs(u"57924"_s, u"30861"_s, u"023"_s);
    };

    m_app->controller().computePlans();

    QCOMPARE(field(u"编辑框12"_s), u"24"_s);
    QCOMPARE(field(u"编辑框7"_s), u"4"_s);
    QCOMPARE(field(u"编辑框13"_s), u"3"_s);
    QCOMPARE(field(u"编辑框8"_s), planText(u"24"_s, u"后二"_s, 1, *choosePlan(u"4"_s)));
}

void TestController::everyFieldHoldsWhatItsStepMakesOfTheFields_data()
{
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("tail");

    QTest::newRow("draws") << u"57924"_s << u"30861"_s << u"023"_s;
    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("one character") << u"7"_s << u"2"_s << u"9"_s;
    QTest::newRow("three characters") << u"123"_s << u"000"_s << u"009"_s;
    QTest::newRow("seven characters") << u"1234567"_s << u"7654321"_s << u"12345"_s;
    QTest::newRow("letters and signs") << u"ab-.9"_s << u"+1x 2"_s << u"-100"_s;
    QTest::newRow("chinese") << u"开奖号码五"_s << u"期号"_s << u"序号"_s;
    QTest::newRow("fractions") << u"1.5"_s << u"2.25"_s << u"1.9"_s;
    QTest::newRow("surrogate pairs") << u"😀😀1"_s << u"1😀😀"_s << u"😀"_s;
    QTest::newRow("huge tail") << u"99999"_s << u"00000"_s << u"99999999999999999999"_s;
}

// Whatever the inputs, each derived field holds what its step makes of the fields it reads, as
// the window holds them, and each box the plan its selector field and the issue field give.
void TestController::everyFieldHoldsWhatItsStepMakesOfTheFields()
{
    QFETCH(QString, latest);
    QFETCH(QString, previous);
    QFETCH(QString, tail);
    m_app->build();
    setInputs(latest, previous, tail);

    m_app->controller().computePlans();

    using plans::firstChars;
    using plans::lastChars;
    const auto f = [this](const char16_t *name) {
        return field(QString::fromUtf16(name));
    };
    QCOMPARE(f(u"编辑框3"), lastChars(f(u"编辑框2"), 2));
    QCOMPARE(f(u"编辑框4"), lastChars(f(u"编辑框1"), 2));
    QCOMPARE(f(u"编辑框15"), firstChars(f(u"编辑框2"), 2));
    QCOMPARE(f(u"编辑框16"), firstChars(f(u"编辑框1"), 2));
    QCOMPARE(f(u"编辑框17"), firstChars(f(u"编辑框15"), 1));
    QCOMPARE(f(u"编辑框18"), firstChars(f(u"编辑框16"), 1));
    QCOMPARE(f(u"编辑框19"), plans::digitDifference(f(u"编辑框17"), f(u"编辑框18")));
    QCOMPARE(f(u"编辑框5"), firstChars(f(u"编辑框3"), 1));
    QCOMPARE(f(u"编辑框6"), firstChars(f(u"编辑框4"), 1));
    QCOMPARE(f(u"编辑框7"), plans::digitDifference(f(u"编辑框5"), f(u"编辑框6")));
    QCOMPARE(f(u"编辑框12"), plans::nextIssueNumber(f(u"编辑框11")));
    QCOMPARE(f(u"编辑框21"), lastChars(f(u"编辑框15"), 1));
    QCOMPARE(f(u"编辑框22"), lastChars(f(u"编辑框16"), 1));
    QCOMPARE(f(u"编辑框20"), plans::digitDifference(f(u"编辑框21"), f(u"编辑框22")));
    QCOMPARE(f(u"编辑框9"), lastChars(f(u"编辑框3"), 1));
    QCOMPARE(f(u"编辑框10"), lastChars(f(u"编辑框4"), 1));
    QCOMPARE(f(u"编辑框13"), plans::digitDifference(f(u"编辑框9"), f(u"编辑框10")));

    const struct
    {
        const char16_t *box;
        const char16_t *selector;
        const char16_t *pair;
        int number;
    } plansOfBoxes[] = {
        {u"编辑框8", u"编辑框7", u"后二", 1},
        {u"编辑框14", u"编辑框13", u"后二", 2},
        {u"编辑框23", u"编辑框19", u"前二", 1},
        {u"编辑框24", u"编辑框20", u"前二", 2},
    };
    for (const auto &plan : plansOfBoxes) {
        const std::optional<plans::PlanChoice> choice = choosePlan(f(plan.selector));
        QVERIFY(choice);
        QCOMPARE(f(plan.box), planText(f(u"编辑框12"), QString::fromUtf16(plan.pair), plan.number, *choice));
    }
    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
}

// A second run without a refresh writes the same texts again; its note sees the first run's boxes.
void TestController::secondComputeRewritesTheSameTexts()
{
    m_app->build();
    setInputs(u"57924"_s, u"30861"_s, u"023"_s);
    m_app->controller().computePlans();
    const QHash<QString, QString> afterFirstRun = allFields();
    QHash<QString, QString> atSecondNote;
    m_app->messageBoxes.onShow = [&](const FakeMessageBoxes::Call &) {
        atSecondNote = allFields();
    };

    m_app->controller().computePlans();

    QCOMPARE(allFields(), afterFirstRun);
    QCOMPARE(atSecondNote, afterFirstRun);
    QCOMPARE(m_app->waiter.waits, QList<int>({1500, 1500}));
    QCOMPARE(m_app->messageBoxes.calls.size(), 2);
    QCOMPARE(m_app->messageBoxes.calls.last().text, u"  更新成功"_s);
}

void TestController::buttonsRunTheirHandlers()
{
    m_app->build();
    QVERIFY(m_app->show());

    QTest::mouseClick(m_app->window().instructionsButton(), Qt::LeftButton);
    QCOMPARE(m_app->waiter.waits, QList<int>{500});
    QCOMPARE(field(u"编辑框23"_s), ui::instructionsText(u"123456"_s));

    QTest::mouseClick(m_app->window().afterSalesButton(), Qt::LeftButton);
    QCOMPARE(m_app->waiter.waits, (QList<int>{500, 1500}));
    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().text, u"连接数据失败..."_s);

    QTest::mouseClick(m_app->window().buyButton(), Qt::LeftButton);
    QCOMPARE(m_app->urlOpener.links, QStringList{u"tencent://message/?uin=123456&Site=qq.com&Menu=yes"_s});

    // While the countdown runs the refresh button is disabled, so a click starts nothing.
    QTest::mouseClick(m_app->window().refreshButton(), Qt::LeftButton);
    QCOMPARE(m_app->fetcher.requests.size(), 1);
    QTest::mouseClick(m_app->window().refreshButton(), Qt::LeftButton);
    QCOMPARE(m_app->fetcher.requests.size(), 1);

    QTest::mouseClick(m_app->window().computeButton(), Qt::LeftButton);
    QCOMPARE(m_app->waiter.waits.last(), 1500);
    QCOMPARE(m_app->messageBoxes.calls.last().text, u"  更新成功"_s);
    QCOMPARE(field(u"编辑框12"_s), u"1"_s);
}

void TestController::cancelKeepsEverythingAsItWas()
{
    QVERIFY(m_app->storeDraws({{2, 100, u"30861"_s}, {1, 99, u"11111"_s}}));
    QVERIFY(m_app->start());
    m_app->controller().onCountdownTick();
    const qsizetype notesBefore = m_app->messageBoxes.calls.size();
    const QString plan = field(u"编辑框8"_s);
    const QString title = m_app->window().windowTitle();
    QVERIFY(!plan.isEmpty());

    m_app->messageBoxes.answers = {
        MessageBoxes::Answer::Cancel, MessageBoxes::Answer::Cancel, MessageBoxes::Answer::Cancel};
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QVERIFY(!m_app->window().close());
        QVERIFY(m_app->window().isVisible());
        QCOMPARE(m_app->messageBoxes.calls.size(), notesBefore + attempt);
        const FakeMessageBoxes::Call &question = m_app->messageBoxes.calls.last();
        QCOMPARE(question.kind, MessageBoxes::Kind::Question);
        QCOMPARE(question.text, u"   关   闭  "_s);
        QCOMPARE(question.title, u"云鹊重庆时时彩二星 V2.0"_s);
    }
    QCOMPARE(field(u"编辑框8"_s), plan);
    QCOMPARE(m_app->window().windowTitle(), title);
    QCOMPARE(m_app->window().historyModel().cellText(1, 2), u"30861"_s);
    QVERIFY(m_app->window().countdownTimer()->isActive());
    QCOMPARE(m_app->window().refreshButton()->text(), u"9"_s);
    m_app->controller().onCountdownTick();
    QCOMPARE(m_app->window().refreshButton()->text(), u"8"_s);
}

void TestController::destroyCompactsTheStoreAndLosesNothing()
{
    QList<DrawRecord> rows;
    for (int i = 0; i < 2000; ++i)
        rows.append({i, 100000 + i, u"%1"_s.arg(i % 100000, 5, 10, QChar(u'0'))});
    QVERIFY(m_app->storeDraws(rows));
    m_app->build();
    m_app->controller().onMainWindowDestroy();
    QCOMPARE(readDrawStoreFile(m_app->storePath()).size(), rows.size());
    QCOMPARE(integrityCheck(m_app->storePath()), u"ok"_s);

    QVERIFY(QFile::remove(m_app->storePath()));
    m_app->controller().onMainWindowDestroy();
    QVERIFY(!QFileInfo::exists(m_app->storePath()));
}

void TestController::startUpAgainstALoopbackServer()
{
    QVERIFY(m_app->storeDraws({{1, 261213021, u"11111"_s}}));
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.setBehaviour(LoopbackHttpServer::status(
        200, drawChartPage({{2, 261213022, u"30861"_s}, {3, 261213023, u"57924"_s}, {1, 261213021, u"11111"_s}})));
    m_app->useHttpFetcher(std::make_unique<QtHttpFetcher>(FetchLimits{5000, 1024 * 1024, 5}));
    m_app->settings.drawChartHost = server.hostAndPort();
    m_app->build();
    bool windowShownAtDownload = false;
    connect(&server, &LoopbackHttpServer::requestReceived, this, [&] {
        windowShownAtDownload = m_app->window().isVisible();
    });

    m_app->controller().start();
    QTRY_COMPARE_WITH_TIMEOUT(m_app->messageBoxes.calls.size(), 1, 10000);

    QVERIFY(windowShownAtDownload);
    QCOMPARE(server.requestLines(), QList<QByteArray>{"GET /ssc/3jbzs.php HTTP/1.1"_ba});
    const QList<DrawRecord> stored = readDrawStoreFile(m_app->storePath());
    QCOMPARE(stored,
             (QList<DrawRecord>{{3, 261213023, u"57924"_s}, {2, 261213022, u"30861"_s}, {1, 261213021, u"11111"_s}}));
    const HistoryModel &grid = m_app->window().historyModel();
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.cellText(0, 2), u"开奖号码"_s);
    QCOMPARE(grid.cellText(1, 0), u"3"_s);
    QCOMPARE(grid.cellText(3, 2), u"11111"_s);
    QCOMPARE(m_app->window().grid()->rowHeight(0), 30);
    QCOMPARE(field(u"编辑框1"_s), u"57924"_s);
    QCOMPARE(field(u"编辑框2"_s), u"30861"_s);
    QCOMPARE(field(u"编辑框11"_s), u"023"_s);
    QCOMPARE(field(u"编辑框12"_s), u"24"_s);
    QCOMPARE(m_app->window().windowTitle(), UpdatingTitle);
    QVERIFY(m_app->window().countdownTimer()->isActive());
    QVERIFY(!m_app->window().refreshButton()->isEnabled());
    QCOMPARE(field(u"编辑框8"_s), planText(u"24"_s, u"后二"_s, 1, *choosePlan(u"4"_s)));
    QCOMPARE(field(u"编辑框14"_s), planText(u"24"_s, u"后二"_s, 2, *choosePlan(u"3"_s)));
    QCOMPARE(field(u"编辑框23"_s), planText(u"24"_s, u"前二"_s, 1, *choosePlan(u"2"_s)));
    QCOMPARE(field(u"编辑框24"_s), planText(u"24"_s, u"前二"_s, 2, *choosePlan(u"7"_s)));
    QCOMPARE(m_app->messageBoxes.calls.first().text, u"  更新成功"_s);
}

// Nine-digit issues and serials of up to seven digits, negative ones too, show whole in the grid
// after the start-up load and the style it switches on; a later load with longer serials widens
// 序号, and the columns keep filling the grid beside its vertical scroll bar.
void TestController::gridShowsEveryStoredNumberWhole()
{
    QList<DrawRecord> rows;
    for (int serial = 1; serial <= 40; ++serial)
        rows.append({serial, 261213000 + serial, u"30861"_s});
    QVERIFY(m_app->storeDraws(rows));
    QVERIFY(m_app->start());
    QCoreApplication::processEvents();
    QTableView *grid = m_app->window().grid();
    QVERIFY(grid->verticalScrollBar()->isVisible());
    QCOMPARE(cutCells(*grid).join(u"\n"_s), QString());
    QCOMPARE(columnsWidth(*grid), grid->viewport()->width());
    const int serialWidth = grid->columnWidth(0);

    QVERIFY(createDrawStoreFile(
        m_app->storePath(), {{-1234567, 999999999, u"88888"_s}, {9999999, 888888888, u"00000"_s}}, {}));
    m_app->controller().loadHistoryGrid();
    QCoreApplication::processEvents();
    QCOMPARE(grid->model()->index(1, 0).data().toString(), u"9999999"_s);
    QVERIFY(grid->columnWidth(0) > serialWidth);
    QCOMPARE(cutCells(*grid).join(u"\n"_s), QString());
    QCOMPARE(columnsWidth(*grid), grid->viewport()->width());
}

// Last: after the program has been told to end, no later event loop would run.
void TestController::okEndsTheProgramWithZeroWhileCounting()
{
    m_app->build();
    m_app->window().show();
    m_app->controller().refreshDrawData();
    QVERIFY(m_app->window().countdownTimer()->isActive());
    QTimer::singleShot(50, &m_app->window(), [this] {
        m_app->window().close();
    });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(m_app->messageBoxes.calls.last().kind, MessageBoxes::Kind::Question);
    QCOMPARE(m_app->messageBoxes.calls.last().text, u"   关   闭  "_s);
}

QTEST_MAIN(TestController)
#include "tst_controller.moc"
