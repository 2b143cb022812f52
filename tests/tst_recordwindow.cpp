#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

#include "app/controller.h"
#include "history/drawhistory.h"
#include "history/drawstore.h"
#include "plans/game.h"
#include "plans/plancalculator.h"
#include "plans/planrecord.h"
#include "tests/support/contextmenu.h"
#include "tests/support/storedlist.h"
#include "tests/support/windowfixture.h"
#include "ui/fieldnames.h"
#include "ui/mainwindow.h"
#include "ui/recordwindow.h"

using namespace Qt::StringLiterals;
namespace PlanBox = ui::PlanBox;
using history::DrawRecord;
using ui::RecordWindow;

namespace {

// 00000, 00000, 25000, 17052: 后二 plans hit then miss, 前二 plans miss then hit (at 6x).
const QList<DrawRecord> KnownHistory = {
    {1, 140101119, u"00000"_s},
    {2, 140101120, u"00000"_s},
    {3, 140102001, u"25000"_s},
    {4, 140102002, u"17052"_s},
};

// 福彩3D draws, worked by hand in tst_planrecord: the new year's 001 follows, 2026005 is a break.
const QList<DrawRecord> ThreeDigitHistory = {
    {1, 2025357, u"000"_s},
    {2, 2025358, u"000"_s},
    {3, 2026001, u"123"_s},
    {4, 2026002, u"347"_s},
    {5, 2026003, u"617"_s},
    {6, 2026005, u"000"_s},
    {7, 2026006, u"000"_s},
};

const QString ChanceLineStart = u"任何一组N个号码的随机命中率都是N%：命中率高低只取决于号码个数。"_s;
const QString ThreeDigitMoney =
    u"每投入1元平均只返奖0.52元（返奖率52.0%，每个号码2元、中奖104元），怎么选号、倍投都赢不了钱。"_s;
const QString FiveDigitMoney =
    u"每投入1元平均只返奖0.50元（返奖率50.0%，每个号码2元、中奖100元），怎么选号、倍投都赢不了钱。"_s;

QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells.append(table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

QStringList headerTexts(const QTableWidget *table)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts.append(table->horizontalHeaderItem(column)->text());
    return texts;
}

QStringList graphNames(const QCustomPlot *plot)
{
    QStringList names;
    for (int graph = 0; graph < plot->graphCount(); ++graph)
        names.append(plot->graph(graph)->name());
    return names;
}

QStringList legendNames(const QCustomPlot *plot)
{
    QStringList names;
    for (int item = 0; item < plot->legend->itemCount(); ++item) {
        if (auto *entry = qobject_cast<QCPPlottableLegendItem *>(plot->legend->item(item)))
            names.append(entry->plottable()->name());
    }
    return names;
}

// count draws of digits, 120 a day from 1 January 2014, on consecutive issues.
QList<DrawRecord> sameDraws(int count, const QString &digits)
{
    QList<DrawRecord> draws;
    for (int i = 0; i < count; ++i)
        draws.append({i + 1, (140101 + i / 120) * 1000 + i % 120 + 1, digits});
    return draws;
}

QList<QPointF> graphPoints(const QCustomPlot *plot, int graph)
{
    QList<QPointF> points;
    for (const QCPGraphData &data : *plot->graph(graph)->data())
        points.append({data.key, data.value});
    return points;
}

// The screens the players have, in logical pixels: a 1920 x 1080 desktop (the primary screen), a
// 1366 x 768 laptop at 125% and a 1920 x 1080 laptop at 150%. The offscreen platform lays them
// side by side and gives each window a frame.
const char ScreensConfig[] = R"({
    "windowFrameMargins": true,
    "screens": [
        {"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080},
        {"name": "laptop125", "x": 1920, "y": 0, "width": 1093, "height": 614},
        {"name": "laptop150", "x": 3013, "y": 0, "width": 1280, "height": 720}
    ]
})";

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Rows of a table that show whole, without scrolling.
int wholeRowsShown(const QTableWidget *table)
{
    int rows = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->viewport()->rect().contains(table->visualItemRect(table->item(row, 0))))
            ++rows;
    }
    return rows;
}

// Every part of the window can be read: all four summary rows, at least five of the latest
// issues, three lines of the next plan, a chart whose plot area keeps room for its lines.
void checkPartsReadable(RecordWindow *record)
{
    QCOMPARE(wholeRowsShown(record->summary()), 4);
    QVERIFY2(wholeRowsShown(record->latestIssues()) >= 5,
             qPrintable(QString::number(wholeRowsShown(record->latestIssues()))));
    QVERIFY(record->pendingPlan()->viewport()->height() >= 3 * record->pendingPlan()->fontMetrics().lineSpacing());
    QCustomPlot *chart = record->chartView();
    QVERIFY2(chart->height() >= 180, qPrintable(QString::number(chart->height())));
    chart->replot();
    QVERIFY2(chart->axisRect()->height() >= 100, qPrintable(QString::number(chart->axisRect()->height())));
    QVERIFY(chart->axisRect()->width() >= 200);
    // The lines of text show whole, and nothing below them is pushed out of the window.
    for (const QString &name : {u"chanceLine"_s, u"runLine"_s, u"stakingLine"_s}) {
        const auto *line = record->findChild<QLabel *>(name);
        QVERIFY2(line->height() >= line->heightForWidth(line->width()),
                 qPrintable(u"%1: %2 < %3"_s.arg(name).arg(line->height()).arg(line->heightForWidth(line->width()))));
    }
    const auto *lower = record->findChild<QSplitter *>(u"lowerSplitter"_s);
    QVERIFY2(lower->height() >= lower->minimumSizeHint().height(),
             qPrintable(u"%1 < %2"_s.arg(lower->height()).arg(lower->minimumSizeHint().height())));
    QVERIFY(record->rect().contains(lower->geometry()));
    // The legend's entries in one row, whole.
    QCOMPARE(chart->legend->rowCount(), 1);
    QVERIFY(chart->legend->minimumOuterSizeHint().width() <= chart->legend->outerRect().width());
}

// Whether a screen reader reaches target from the window: through the accessible children, from
// the window down.
bool reachable(QWidget *window, QObject *target)
{
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(window)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeLast();
        if (!node)
            continue;
        if (node->object() == target)
            return true;
        for (int child = 0; child < node->childCount(); ++child)
            pending.append(node->child(child));
    }
    return false;
}

QList<RecordWindow *> recordWindows()
{
    QList<RecordWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<RecordWindow *>(widget); window && window->isVisible())
            windows.append(window);
    }
    return windows;
}

} // namespace

class TestRecordWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensFromEachContextMenu_data();
    void opensFromEachContextMenu();
    void summaryOfAKnownHistory();
    void moneyFollowsThePrices_data();
    void moneyFollowsThePrices();
    void summaryShowsWholeFigures_data();
    void summaryShowsWholeFigures();
    void latestIssuesOfTheChosenPlan();
    void latestIssuesShowAllNineDigits_data();
    void latestIssuesShowAllNineDigits();
    void pendingPlanIsThePlanBoxesText();
    void recordOfThreeDigitDraws();
    void followsTheGameSwitchedTo_data();
    void followsTheGameSwitchedTo();
    void leavesTheHistoryFollowedBefore();
    void chartShowsTheChosenPlan();
    void chartShowsTheBandAroundChance();
    void screenReaderNames_data();
    void screenReaderNames();
    void verdictsInTheSummary_data();
    void verdictsInTheSummary();
    void runAndStakingLines_data();
    void runAndStakingLines();
    void linesWithoutANextPlan_data();
    void linesWithoutANextPlan();
    void chartTicksAreRoundNumbers_data();
    void chartTicksAreRoundNumbers();
    void emptyHistoryShowsZeros();
    void oneWindowAtATime();
    void followsAReload();
    void mainWindowStaysAsItIs();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void smallestSizeKeepsEveryPart();
    void remembersSizeAndSplitters();
    void shrinksARememberedSizeThatNoLongerFits();

private:
    void start(const QList<DrawRecord> &draws, QScreen *screen = nullptr, QPoint offset = {50, 50});
    RecordWindow *openRecord();
    RecordWindow *reopenRecord();

    std::optional<support::WindowFixture> m_app;
};

void TestRecordWindow::init()
{
    // Every case starts with nothing remembered, and none touches the user's own settings.
    m_app.emplace();
    QVERIFY(m_app->isValid());
}

void TestRecordWindow::cleanup()
{
    m_app.reset();
    QVERIFY(recordWindows().isEmpty());
}

// The program as it starts: the grid loaded, the refresh cycle and the plans computed. The main
// window lies at offset on the given screen (the primary screen by default).
void TestRecordWindow::start(const QList<DrawRecord> &draws, QScreen *screen, QPoint offset)
{
    if (!draws.isEmpty())
        QVERIFY(m_app->storeDraws(draws));
    if (screen)
        m_app->placeOn(screen, offset);
    QVERIFY(m_app->start());
    QVERIFY(m_app->settle());
}

RecordWindow *TestRecordWindow::openRecord()
{
    if (!m_app->triggerAction(u"planRecordAction"_s))
        return nullptr;
    return m_app->controller().recordWindow();
}

// Closes the record window as the player does and opens it again from the main window.
RecordWindow *TestRecordWindow::reopenRecord()
{
    QPointer<RecordWindow> old = m_app->controller().recordWindow();
    if (old) {
        old->close();
        if (!QTest::qWaitFor([&] {
                return old.isNull();
            }))
            return nullptr;
    }
    RecordWindow *record = openRecord();
    if (record && !QTest::qWaitForWindowExposed(record))
        return nullptr;
    return record;
}

void TestRecordWindow::opensFromEachContextMenu_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("chosenPlan");

    for (int plan = 0; plan < 4; ++plan) {
        const QString box = PlanBox::All[std::size_t(plan)].toString();
        QTest::addRow("%s, right click", qPrintable(box)) << box << false << plan;
        QTest::addRow("%s, menu key", qPrintable(box)) << box << true << plan;
    }
    QTest::newRow("grid, right click") << u"高级表格1"_s << false << 0;
    QTest::newRow("grid, menu key") << u"高级表格1"_s << true << 0;
}

void TestRecordWindow::opensFromEachContextMenu()
{
    QFETCH(QString, control);
    QFETCH(bool, keyboard);
    QFETCH(int, chosenPlan);
    start(KnownHistory);
    auto *target = m_app->window().findChild<QAbstractScrollArea *>(control);
    QVERIFY(target);
    const bool planBox = qobject_cast<QPlainTextEdit *>(target) != nullptr;
    if (planBox) {
        // The box's page is shown, as the user would see it before opening its menu.
        for (int page = 0; page < m_app->window().planPages()->count(); ++page) {
            if (m_app->window().planPages()->widget(page)->isAncestorOf(target))
                m_app->window().planPages()->setCurrentIndex(page);
        }
    }

    const QStringList items = support::openContextMenu(*target, keyboard, u"计划记录..."_s);

    QVERIFY(items.size() >= 1);
    QCOMPARE(items.first(), u"计划记录..."_s);
    if (planBox) {
        // The standard editing items follow, after a separator.
        QCOMPARE(items.at(1), u"开奖走势..."_s);
        QCOMPARE(items.at(2), u"彩种"_s);
        QCOMPARE(items.at(3), u"-"_s);
        QVERIFY2(items.size() > 8, qPrintable(items.join(u'|')));
        QVERIFY(items.mid(4).join(u'|').contains(u"Copy"_s));
    } else {
        // The grid's items for draw files follow.
        QCOMPARE(
            items,
            (QStringList{u"计划记录..."_s, u"开奖走势..."_s, u"彩种"_s, u"导入开奖数据..."_s, u"导出开奖数据..."_s}));
    }

    RecordWindow *record = m_app->controller().recordWindow();
    QVERIFY(record);
    QVERIFY(record->isVisible());
    QCOMPARE(record->windowTitle(), u"计划记录"_s);
    QVERIFY(!record->isModal());
    QCOMPARE(record->chosenPlan(), chosenPlan);
    QCOMPARE(recordWindows().size(), 1);
}

void TestRecordWindow::summaryOfAKnownHistory()
{
    start(KnownHistory);
    RecordWindow *record = openRecord();
    QVERIFY(record);
    const QTableWidget *summary = record->summary();
    QCOMPARE(headerTexts(summary),
             (QStringList{u"方案"_s,
                          u"期数"_s,
                          u"中"_s,
                          u"挂"_s,
                          u"命中率"_s,
                          u"95%区间"_s,
                          u"随机命中率"_s,
                          u"p值"_s,
                          u"结论"_s,
                          u"最长连挂"_s,
                          u"当前连挂"_s,
                          u"投入"_s,
                          u"返奖"_s,
                          u"盈亏"_s,
                          u"返奖率"_s}));
    QCOMPARE(summary->rowCount(), 4);
    // 后二: 2x hit (stake 216, prize 200), 2x miss (216). 前二: 2x miss (216), 6x hit with a
    // list of 52 (624, 600). Wilson interval of 1 in 2: 9.5%-90.5%. 1 hit in 2 is within half a
    // hit of chance's 1.08 and 1.06: p = 1. 返奖率 200 / 432 and 600 / 840.
    const QStringList lastTwo = {u"2"_s,
                                 u"1"_s,
                                 u"1"_s,
                                 u"50.0%"_s,
                                 u"9.5%-90.5%"_s,
                                 u"54.0%"_s,
                                 u"1.000"_s,
                                 u"期数不足"_s,
                                 u"1"_s,
                                 u"1"_s,
                                 u"432"_s,
                                 u"200"_s,
                                 u"-232"_s,
                                 u"46.3%"_s};
    const QStringList firstTwo = {u"2"_s,
                                  u"1"_s,
                                  u"1"_s,
                                  u"50.0%"_s,
                                  u"9.5%-90.5%"_s,
                                  u"53.0%"_s,
                                  u"1.000"_s,
                                  u"期数不足"_s,
                                  u"1"_s,
                                  u"0"_s,
                                  u"840"_s,
                                  u"600"_s,
                                  u"-240"_s,
                                  u"71.4%"_s};
    QCOMPARE(rowTexts(summary, 0), QStringList{u"后二方案1"_s} + lastTwo);
    QCOMPARE(rowTexts(summary, 1), QStringList{u"后二方案2"_s} + lastTwo);
    QCOMPARE(rowTexts(summary, 2), QStringList{u"前二方案1"_s} + firstTwo);
    QCOMPARE(rowTexts(summary, 3), QStringList{u"前二方案2"_s} + firstTwo);

    auto *line = record->findChild<QLabel *>(u"chanceLine"_s);
    QVERIFY(line);
    QCOMPARE(line->text(),
             u"任何一组N个号码的随机命中率都是N%：命中率高低只取决于号码个数。"
             u"每投入1元平均只返奖0.50元（返奖率50.0%，每个号码2元、中奖100元），怎么选号、倍投都赢不了钱。"_s);
    QVERIFY(line->isVisible());
    // At the usual size it is one line, as it was before it told the money.
    QCOMPARE(record->size(), RecordWindow::DefaultSize);
    QCOMPARE(line->height(), QLabel(u"随"_s).sizeHint().height());
}

// The money follows the prices of the settings: the 投入 and 返奖 of the summary, its 返奖率, and
// what 1 元 returns on average.
void TestRecordWindow::moneyFollowsThePrices_data()
{
    QTest::addColumn<int>("ticketPrice");
    QTest::addColumn<int>("pairPrize");
    QTest::addColumn<QStringList>("lastTwoMoney"); // 投入, 返奖, 盈亏, 返奖率
    QTest::addColumn<QStringList>("firstTwoMoney");
    QTest::addColumn<QString>("moneyText");

    QTest::newRow("2 元, prize 100")
        << 2 << 100 << QStringList{u"432"_s, u"200"_s, u"-232"_s, u"46.3%"_s}
        << QStringList{u"840"_s, u"600"_s, u"-240"_s, u"71.4%"_s}
        << u"每投入1元平均只返奖0.50元（返奖率50.0%，每个号码2元、中奖100元），怎么选号、倍投都赢不了钱。"_s;
    // 后二: 2 x 54 twice, 2 x 97 once. 前二: 2 x 54, then 6 x 52 and 6 x 97.
    QTest::newRow("1 元, prize 97")
        << 1 << 97 << QStringList{u"216"_s, u"194"_s, u"-22"_s, u"89.8%"_s}
        << QStringList{u"420"_s, u"582"_s, u"162"_s, u"138.6%"_s}
        << u"每投入1元平均只返奖0.97元（返奖率97.0%，每个号码1元、中奖97元），怎么选号、倍投都赢不了钱。"_s;
    QTest::newRow("1 元, prize 100: even")
        << 1 << 100 << QStringList{u"216"_s, u"200"_s, u"-16"_s, u"92.6%"_s}
        << QStringList{u"420"_s, u"600"_s, u"180"_s, u"142.9%"_s}
        << u"每投入1元平均返奖1.00元（返奖率100.0%，每个号码1元、中奖100元），怎么选号、倍投都不赚不亏。"_s;
    QTest::newRow("3 元, prize 1000")
        << 3 << 1000 << QStringList{u"648"_s, u"2000"_s, u"1352"_s, u"308.6%"_s}
        << QStringList{u"1260"_s, u"6000"_s, u"4740"_s, u"476.2%"_s}
        << u"每投入1元平均返奖3.33元（返奖率333.3%，每个号码3元、中奖1000元），怎么选号、倍投都改变不了它。"_s;
}

void TestRecordWindow::moneyFollowsThePrices()
{
    QFETCH(int, ticketPrice);
    QFETCH(int, pairPrize);
    QFETCH(QStringList, lastTwoMoney);
    QFETCH(QStringList, firstTwoMoney);
    QFETCH(QString, moneyText);
    m_app->settings.ticketPrice = ticketPrice;
    m_app->settings.pairPrize = pairPrize;
    start(KnownHistory);
    RecordWindow *record = openRecord();
    QVERIFY(record);
    const QStringList columns = headerTexts(record->summary());
    const qsizetype stake = columns.indexOf(u"投入"_s);
    QCOMPARE(rowTexts(record->summary(), 3).mid(stake), firstTwoMoney);
    QCOMPARE(rowTexts(record->summary(), 0).mid(stake), lastTwoMoney);
    QCOMPARE(record->findChild<QLabel *>(u"chanceLine"_s)->text(),
             u"任何一组N个号码的随机命中率都是N%：命中率高低只取决于号码个数。"_s + moneyText);
}

void TestRecordWindow::latestIssuesOfTheChosenPlan()
{
    start(KnownHistory);
    RecordWindow *record = openRecord();
    QVERIFY(record);
    const QTableWidget *latest = record->latestIssues();
    QCOMPARE(record->chosenPlan(), 0);
    QCOMPARE(headerTexts(latest),
             (QStringList{u"期号"_s, u"开奖号码"_s, u"后二"_s, u"结果"_s, u"倍数"_s, u"本期盈亏"_s}));
    QCOMPARE(latest->rowCount(), 2);
    QCOMPARE(rowTexts(latest, 0), (QStringList{u"140102002"_s, u"17052"_s, u"52"_s, u"挂"_s, u"2倍"_s, u"-216"_s}));
    QCOMPARE(rowTexts(latest, 1), (QStringList{u"140102001"_s, u"25000"_s, u"00"_s, u"中"_s, u"2倍"_s, u"-16"_s}));

    // Choosing a plan in the summary shows its issues.
    QTest::mouseClick(record->summary()->viewport(),
                      Qt::LeftButton,
                      {},
                      record->summary()->visualItemRect(record->summary()->item(3, 0)).center());
    QCOMPARE(record->chosenPlan(), 3);
    QCOMPARE(headerTexts(latest).at(2), u"前二"_s);
    QCOMPARE(rowTexts(latest, 0), (QStringList{u"140102002"_s, u"17052"_s, u"17"_s, u"中"_s, u"6倍"_s, u"-24"_s}));
    QCOMPARE(rowTexts(latest, 1), (QStringList{u"140102001"_s, u"25000"_s, u"25"_s, u"挂"_s, u"2倍"_s, u"-216"_s}));
}

void TestRecordWindow::latestIssuesShowAllNineDigits_data()
{
    QTest::addColumn<qint32>("day");
    QTest::addColumn<QString>("nextDay");

    // The known history on other days; those of 2000 to 2009 are stored without their leading zeros.
    QTest::newRow("2000") << 101 << u"000102"_s;
    QTest::newRow("2009") << 90101 << u"090102"_s;
    QTest::newRow("2019") << 190101 << u"190102"_s;
}

// The day's first draw is judged in every decade, and every issue shows its nine digits.
void TestRecordWindow::latestIssuesShowAllNineDigits()
{
    QFETCH(qint32, day);
    QFETCH(QString, nextDay);
    start({{1, day * 1000 + 119, u"00000"_s},
           {2, day * 1000 + 120, u"00000"_s},
           {3, (day + 1) * 1000 + 1, u"25000"_s},
           {4, (day + 1) * 1000 + 2, u"17052"_s}});
    RecordWindow *record = openRecord();
    QVERIFY(record);
    const QTableWidget *latest = record->latestIssues();
    QCOMPARE(latest->rowCount(), 2);
    QCOMPARE(rowTexts(latest, 0), (QStringList{nextDay + u"002"_s, u"17052"_s, u"52"_s, u"挂"_s, u"2倍"_s, u"-216"_s}));
    QCOMPARE(rowTexts(latest, 1), (QStringList{nextDay + u"001"_s, u"25000"_s, u"00"_s, u"中"_s, u"2倍"_s, u"-16"_s}));
    QCOMPARE(rowTexts(record->summary(), 0).at(1), u"2"_s);
}

void TestRecordWindow::pendingPlanIsThePlanBoxesText()
{
    start({{1, 140101118, u"98765"_s}, {2, 140101119, u"30861"_s}, {3, 140101120, u"57924"_s}});
    RecordWindow *record = openRecord();
    QVERIFY(record);
    for (int plan = 0; plan < 4; ++plan) {
        record->choosePlan(plan);
        const QString box = m_app->window().planText(plan);
        QVERIFY(box.contains(u"121期"_s));
        QCOMPARE(record->pendingPlan()->toPlainText().replace(u'\n', u"\r\n"_s), box);
    }
}

// The window judges 福彩3D draws by its rules and words them with its prices: 2 元 a number,
// 104 元 a hit.
void TestRecordWindow::recordOfThreeDigitDraws()
{
    const plans::Game &game = plans::Games[1];
    history::DrawHistory history;
    history.reset(support::newestFirst(ThreeDigitHistory));
    RecordWindow record;
    record.follow(history, game, plans::stakesOf(game));

    QCOMPARE(record.findChild<QLabel *>(u"chanceLine"_s)->text(), ChanceLineStart + ThreeDigitMoney);
    // 期数, 中, 挂, 命中率, then 投入, 返奖, 盈亏, 返奖率: 1040 / 1264, 208 / 2676, 624 / 848, 416 / 1264.
    const QList<QStringList> money = {{u"1264"_s, u"1040"_s, u"-224"_s, u"82.3%"_s},
                                      {u"2676"_s, u"208"_s, u"-2468"_s, u"7.8%"_s},
                                      {u"848"_s, u"624"_s, u"-224"_s, u"73.6%"_s},
                                      {u"1264"_s, u"416"_s, u"-848"_s, u"32.9%"_s}};
    const QList<QStringList> hits = {{u"4"_s, u"3"_s, u"1"_s, u"75.0%"_s},
                                     {u"4"_s, u"1"_s, u"3"_s, u"25.0%"_s},
                                     {u"4"_s, u"3"_s, u"1"_s, u"75.0%"_s},
                                     {u"4"_s, u"2"_s, u"2"_s, u"50.0%"_s}};
    const qsizetype stake = headerTexts(record.summary()).indexOf(u"投入"_s);
    const qsizetype chance = headerTexts(record.summary()).indexOf(u"随机命中率"_s);
    for (int plan = 0; plan < 4; ++plan) {
        const QStringList row = rowTexts(record.summary(), plan);
        QCOMPARE(row.mid(1, 4), hits.at(plan));
        QCOMPARE(row.mid(stake), money.at(plan));
        QCOMPARE(row.at(chance), plan == 1 ? u"53.5%"_s : u"53.0%"_s);
    }

    // The latest issues with their seven digits and the three drawn digits; 后二 reads 十位个位,
    // 前二 百位十位.
    const QTableWidget *latest = record.latestIssues();
    record.choosePlan(0);
    QCOMPARE(latest->rowCount(), 4);
    QCOMPARE(rowTexts(latest, 0), (QStringList{u"2026006"_s, u"000"_s, u"00"_s, u"中"_s, u"2倍"_s, u"-8"_s}));
    QCOMPARE(rowTexts(latest, 1), (QStringList{u"2026003"_s, u"617"_s, u"17"_s, u"中"_s, u"2倍"_s, u"0"_s}));
    QCOMPARE(rowTexts(latest, 2), (QStringList{u"2026002"_s, u"347"_s, u"47"_s, u"中"_s, u"6倍"_s, u"0"_s}));
    QCOMPARE(rowTexts(latest, 3), (QStringList{u"2026001"_s, u"123"_s, u"23"_s, u"挂"_s, u"2倍"_s, u"-216"_s}));
    record.choosePlan(3);
    QCOMPARE(headerTexts(latest).at(2), u"前二"_s);
    QCOMPARE(rowTexts(latest, 1), (QStringList{u"2026003"_s, u"617"_s, u"61"_s, u"挂"_s, u"6倍"_s, u"-624"_s}));
    QCOMPARE(rowTexts(latest, 3), (QStringList{u"2026001"_s, u"123"_s, u"12"_s, u"中"_s, u"2倍"_s, u"-8"_s}));

    // The next plan of the plan boxes, made from the two newest draws, 000 and 000: 前二 plan 2
    // chooses by their 十位, 0 and 0, set A, the list the record would judge after them.
    const plans::Derivation pending =
        plans::derive(game, plans::Inputs{u"000"_s, u"000"_s, u"2026006"_s}, QDate(2026, 1, 7));
    record.setPendingPlans(pending);
    QCOMPARE(record.pendingPlan()->toPlainText().replace(u'\n', u"\r\n"_s), *pending.plans[3].text);
    QVERIFY(record.pendingPlan()->toPlainText().startsWith(u"2026007期"_s));
    const qsizetype listSize = plans::recordedPlanNumbers(game, 3, u"000"_s, u"000"_s).size();
    QCOMPARE(listSize, 54);
    // Its chance rate is 53.0%: a round misses three times with 0.47^3.
    QCOMPARE(record.findChild<QLabel *>(u"stakingLine"_s)->text(),
             u"倍投（2倍、6倍、15倍）：一轮三期全挂的机会是10.4%，按下期计划的54个号码要输54×(2+6+15)×2=2484元；"
             u"之后又从2倍开始，输掉的钱不会回来。每期每倍投入54×2=108元，中奖返104元，中了也亏。"_s);
}

// The player switches games while the window is open: the history then holds the other game's
// draws, and the window follows it by that game's rules, whether it is told of the game before
// the history is reset or after.
void TestRecordWindow::followsTheGameSwitchedTo_data()
{
    QTest::addColumn<bool>("followFirst");
    QTest::newRow("follow, then the draws") << true;
    QTest::newRow("the draws, then follow") << false;
}

void TestRecordWindow::followsTheGameSwitchedTo()
{
    QFETCH(bool, followFirst);
    const plans::Game &fiveDigits = plans::DefaultGame;
    const plans::Game &threeDigits = plans::Games[1];
    history::DrawHistory history;
    history.reset(support::newestFirst(KnownHistory));
    RecordWindow record;
    record.follow(history, fiveDigits, plans::stakesOf(fiveDigits));
    const auto switchTo = [&](const plans::Game &game, const QList<DrawRecord> &draws) {
        if (followFirst)
            record.follow(history, game, plans::stakesOf(game));
        history.reset(support::newestFirst(draws));
        if (!followFirst)
            record.follow(history, game, plans::stakesOf(game));
    };
    auto *chanceLine = record.findChild<QLabel *>(u"chanceLine"_s);
    const qsizetype stake = headerTexts(record.summary()).indexOf(u"投入"_s);
    const auto checkFiveDigits = [&] {
        QCOMPARE(chanceLine->text(), ChanceLineStart + FiveDigitMoney);
        QCOMPARE(rowTexts(record.summary(), 0).mid(1, 3), (QStringList{u"2"_s, u"1"_s, u"1"_s}));
        QCOMPARE(rowTexts(record.summary(), 3).mid(stake, 2), (QStringList{u"840"_s, u"600"_s}));
        QCOMPARE(record.latestIssues()->rowCount(), 2);
        QCOMPARE(
            rowTexts(record.latestIssues(), 0).mid(0, 3),
            (QStringList{u"140102002"_s,
                         u"17052"_s,
                         plans::PlanKinds[std::size_t(record.chosenPlan())].pair == plans::Pair::LastTwo ? u"52"_s
                                                                                                         : u"17"_s}));
    };
    const auto checkThreeDigits = [&] {
        QCOMPARE(chanceLine->text(), ChanceLineStart + ThreeDigitMoney);
        QCOMPARE(rowTexts(record.summary(), 0).mid(1, 3), (QStringList{u"4"_s, u"3"_s, u"1"_s}));
        QCOMPARE(rowTexts(record.summary(), 3).mid(stake, 2), (QStringList{u"1264"_s, u"416"_s}));
        QCOMPARE(record.latestIssues()->rowCount(), 4);
        QCOMPARE(
            rowTexts(record.latestIssues(), 3).mid(0, 3),
            (QStringList{u"2026001"_s,
                         u"123"_s,
                         plans::PlanKinds[std::size_t(record.chosenPlan())].pair == plans::Pair::LastTwo ? u"23"_s
                                                                                                         : u"12"_s}));
    };
    record.choosePlan(2);
    checkFiveDigits();
    switchTo(threeDigits, ThreeDigitHistory);
    // The chosen plan stays.
    QCOMPARE(record.chosenPlan(), 2);
    checkThreeDigits();
    record.choosePlan(0);
    switchTo(fiveDigits, KnownHistory);
    checkFiveDigits();
    switchTo(threeDigits, ThreeDigitHistory);
    checkThreeDigits();
}

// Following another history leaves the one followed before: its draws change nothing. Until the
// history followed holds a whole table, the window shows the game's record of no draws.
void TestRecordWindow::leavesTheHistoryFollowedBefore()
{
    const plans::Game &threeDigits = plans::Games[1];
    history::DrawHistory before;
    before.reset(support::newestFirst(KnownHistory));
    history::DrawHistory after;
    after.reset(support::newestFirst(ThreeDigitHistory.mid(0, 1)));
    after.showNewest(support::newestFirst(ThreeDigitHistory.mid(ThreeDigitHistory.size() - 2)));
    RecordWindow record;
    record.follow(before, plans::DefaultGame, plans::stakesOf(plans::DefaultGame));
    QCOMPARE(record.summary()->item(0, 1)->text(), u"2"_s);

    record.follow(after, threeDigits, plans::stakesOf(threeDigits));
    QCOMPARE(record.summary()->item(0, 1)->text(), u"0"_s);
    QCOMPARE(record.latestIssues()->rowCount(), 0);
    QCOMPARE(record.findChild<QLabel *>(u"chanceLine"_s)->text(), ChanceLineStart + ThreeDigitMoney);

    before.reset(support::newestFirst(KnownHistory.mid(0, 3)));
    QCOMPARE(record.summary()->item(0, 1)->text(), u"0"_s);
    after.complete(support::newestFirst(ThreeDigitHistory));
    QCOMPARE(record.summary()->item(0, 1)->text(), u"4"_s);
    before.reset(support::newestFirst(KnownHistory));
    QCOMPARE(record.summary()->item(0, 1)->text(), u"4"_s);
    QCOMPARE(rowTexts(record.latestIssues(), 0).at(0), u"2026006"_s);
}

void TestRecordWindow::chartShowsTheChosenPlan()
{
    start(KnownHistory);
    RecordWindow *record = openRecord();
    QVERIFY(record);
    record->choosePlan(2);
    record->chooseChart(ui::ChartKind::HitRate);
    const QCustomPlot *chart = record->chartView();
    QCOMPARE(graphNames(chart), (QStringList{u"命中率"_s, u"随机命中率"_s, u"随机95%范围"_s, u"随机95%范围"_s}));
    QCOMPARE(legendNames(chart), (QStringList{u"命中率"_s, u"随机命中率"_s, u"随机95%范围"_s}));
    // 前二 plan 1: a miss, then a hit; lists of 54 and 52.
    QCOMPARE(graphPoints(chart, 0), (QList<QPointF>{{1, 0}, {2, 50}}));
    QCOMPARE(graphPoints(chart, 1), (QList<QPointF>{{1, 54}, {2, 53}}));
    // So few issues leave chance the whole range.
    QCOMPARE(graphPoints(chart, 2), (QList<QPointF>{{1, 0}, {2, 0}}));
    QCOMPARE(graphPoints(chart, 3), (QList<QPointF>{{1, 100}, {2, 100}}));

    record->chooseChart(ui::ChartKind::Profit);
    QCOMPARE(graphNames(chart), QStringList{u"盈亏"_s});
    QCOMPARE(legendNames(chart), QStringList{u"盈亏"_s});
    QCOMPARE(graphPoints(chart, 0), (QList<QPointF>{{1, -216}, {2, -240}}));

    record->choosePlan(0);
    QCOMPARE(graphPoints(chart, 0), (QList<QPointF>{{1, -16}, {2, -232}}));
}

void TestRecordWindow::screenReaderNames_data()
{
    QTest::addColumn<QList<DrawRecord>>("draws");
    QTest::addColumn<int>("plan");
    QTest::addColumn<ui::ChartKind>("kind");
    QTest::addColumn<QString>("chartName");
    QTest::addColumn<QString>("chartDescription");
    QTest::addColumn<QString>("pendingDescription");

    // 前二 plan 1: a miss, then a hit at 6x; lists of 54 and 52.
    QTest::newRow("hit rate") << KnownHistory << 2 << ui::ChartKind::HitRate << u"前二方案1：累计命中率与随机命中率"_s
                              << u"已判2期，命中率50.0%，随机命中率53.0%。"_s << u"前二方案1的下期计划（按2倍投注）"_s;
    // 后二 plan 1: a hit, then a miss at 2x.
    QTest::newRow("盈亏") << KnownHistory << 0 << ui::ChartKind::Profit << u"后二方案1：累计盈亏"_s
                          << u"已判2期，累计盈亏-232元。"_s << u"后二方案1的下期计划（按6倍投注）"_s;
    QTest::newRow("no draws") << QList<DrawRecord>() << 1 << ui::ChartKind::HitRate
                              << u"后二方案2：累计命中率与随机命中率"_s << u"还没有判过的期。"_s
                              << u"后二方案2的下期计划（按2倍投注）"_s;
}

// The chart and the next plan are pictures and text a screen reader cannot tell apart by
// themselves: each has a name, the chart its title, and a description of what it shows for the
// chosen plan; both are reached from the window.
void TestRecordWindow::screenReaderNames()
{
    QFETCH(QList<DrawRecord>, draws);
    QFETCH(int, plan);
    QFETCH(ui::ChartKind, kind);
    QFETCH(QString, chartName);
    QFETCH(QString, chartDescription);
    QFETCH(QString, pendingDescription);
    start(draws);
    RecordWindow *record = openRecord();
    QVERIFY(record);
    QVERIFY(QTest::qWaitForWindowExposed(record));
    record->choosePlan(plan);
    record->chooseChart(kind);

    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(record->chartView());
    QVERIFY(chart);
    QCOMPARE(chart->text(QAccessible::Name), chartName);
    QCOMPARE(chart->text(QAccessible::Description), chartDescription);
    QVERIFY(reachable(record, record->chartView()));

    QAccessibleInterface *pending = QAccessible::queryAccessibleInterface(record->pendingPlan());
    QVERIFY(pending);
    QCOMPARE(pending->text(QAccessible::Name), u"下期计划"_s);
    QCOMPARE(pending->text(QAccessible::Description), pendingDescription);
    QVERIFY(reachable(record, record->pendingPlan()));
}

// 00009 again and again: every list is set A (54 numbers), which holds 00 but not 09. 后二 never
// hits. Under chance its hit rate after n issues lies within 54% +- 1.96 sqrt(n 0.2484) / n.
void TestRecordWindow::chartShowsTheBandAroundChance()
{
    start(sameDraws(202, u"00009"_s));
    RecordWindow *record = openRecord();
    QVERIFY(record);
    record->chooseChart(ui::ChartKind::HitRate);
    record->choosePlan(0);
    const QCustomPlot *chart = record->chartView();
    const QList<QPointF> low = graphPoints(chart, 2);
    const QList<QPointF> high = graphPoints(chart, 3);
    QCOMPARE(low.size(), 200);
    const QList<std::array<double, 3>> expected = {
        {1, 0, 100}, {25, 34.46282, 73.53718}, {100, 44.23141, 63.76859}, {200, 47.09256, 60.90744}};
    for (const auto &[n, lowBound, highBound] : expected) {
        const qsizetype at = qsizetype(n) - 1;
        QCOMPARE(low.at(at).x(), n);
        QVERIFY2(std::abs(low.at(at).y() - lowBound) < 1e-4, qPrintable(QString::number(low.at(at).y(), 'f', 6)));
        QVERIFY2(std::abs(high.at(at).y() - highBound) < 1e-4, qPrintable(QString::number(high.at(at).y(), 'f', 6)));
    }
    // A light fill between the bounds, under the lines.
    QCOMPARE(chart->graph(3)->channelFillGraph(), chart->graph(2));
    QVERIFY(chart->graph(3)->brush().color().alpha() < 128);
    QVERIFY(chart->graph(2)->layer()->index() < chart->graph(0)->layer()->index());
    QVERIFY(chart->graph(2)->layer()->index() > chart->layer(u"grid"_s)->index());
}

void TestRecordWindow::verdictsInTheSummary_data()
{
    QTest::addColumn<QList<DrawRecord>>("draws");
    QTest::addColumn<QStringList>("pValues");
    QTest::addColumn<QStringList>("verdicts");

    QTest::newRow("2 issues") << KnownHistory << QStringList(4, u"1.000"_s) << QStringList(4, u"期数不足"_s);
    QTest::newRow("none") << QList<DrawRecord>() << QStringList(4, u"-"_s) << QStringList(4, u"期数不足"_s);
    // 00009: 后二 bets on 09, never in its list; 前二 on 00, always.
    QTest::newRow("29 issues, never and always")
        << sameDraws(31, u"00009"_s) << QStringList(4, u"<0.001"_s) << QStringList(4, u"期数不足"_s);
    QTest::newRow("30 issues, never and always")
        << sameDraws(32, u"00009"_s) << QStringList(4, u"<0.001"_s)
        << QStringList{u"低于随机"_s, u"低于随机"_s, u"高于随机"_s, u"高于随机"_s};
}

void TestRecordWindow::verdictsInTheSummary()
{
    QFETCH(QList<DrawRecord>, draws);
    QFETCH(QStringList, pValues);
    QFETCH(QStringList, verdicts);
    start(draws);
    RecordWindow *record = openRecord();
    QVERIFY(record);
    const qsizetype p = headerTexts(record->summary()).indexOf(u"p值"_s);
    QCOMPARE(headerTexts(record->summary()).at(p + 1), u"结论"_s);
    for (int plan = 0; plan < 4; ++plan) {
        QCOMPARE(rowTexts(record->summary(), plan).at(p), pValues.at(plan));
        QCOMPARE(rowTexts(record->summary(), plan).at(p + 1), verdicts.at(plan));
    }
}

void TestRecordWindow::runAndStakingLines_data()
{
    QTest::addColumn<QList<DrawRecord>>("draws");
    QTest::addColumn<int>("plan");
    QTest::addColumn<QString>("runText");
    QTest::addColumn<QString>("stakingText");

    // After 00009, 00009 every next plan is set A: 54 numbers, 54 x 23 x 2 元 a lost round.
    const QString roundOf54 =
        u"倍投（2倍、6倍、15倍）：一轮三期全挂的机会是9.7%，按下期计划的54个号码要输54×(2+6+15)×2=2484元；"
        u"之后又从2倍开始，输掉的钱不会回来。每期每倍投入54×2=108元，中奖返100元，中了也亏。"_s;
    // 0.46^38 = 1.5e-13.
    QTest::newRow("never a hit") << sameDraws(40, u"00009"_s) << 0
                                 << u"最长连挂 38 期：纯随机（命中率54.0%）38期里至少连挂38期的机会是<0.1%。"
                                    u"四个方案任一连挂这么长的机会至多<0.1%。"_s
                                 << roundOf54;
    QTest::newRow("always a hit") << sameDraws(40, u"00009"_s) << 2 << u"最长连挂 0 期：38期里一期都没挂过。"_s
                                  << roundOf54;
    // A miss in 2 issues at 54%: 1 - 0.54^2. After 25000 and 17052, 后二 plan 2's fifth digits
    // 0 and 2 differ by 2: set B, 52 numbers.
    QTest::newRow("a miss in 2 issues")
        << KnownHistory << 1
        << u"最长连挂 1 期：纯随机（命中率54.0%）2期里至少连挂1期的机会是70.8%。"
           u"四个方案任一连挂这么长的机会至多100.0%。"_s
        << u"倍投（2倍、6倍、15倍）：一轮三期全挂的机会是9.7%，按下期计划的52个号码要输52×(2+6+15)×2=2392元；"
           u"之后又从2倍开始，输掉的钱不会回来。每期每倍投入52×2=104元，中奖返100元，中了也亏。"_s;
    QTest::newRow("nothing judged")
        << sameDraws(2, u"00009"_s) << 3 << u"最长连挂 0 期：还没有判过的期。"_s
        << u"倍投（2倍、6倍、15倍）：一轮三期全挂时，按下期计划的54个号码要输54×(2+6+15)×2=2484元；"
           u"之后又从2倍开始，输掉的钱不会回来。每期每倍投入54×2=108元，中奖返100元，中了也亏。"_s;
}

// Beside the chosen plan's latest issues: its longest losing run against chance, and what the
// staking's round of three misses costs with its next plan.
void TestRecordWindow::runAndStakingLines()
{
    QFETCH(QList<DrawRecord>, draws);
    QFETCH(int, plan);
    QFETCH(QString, runText);
    QFETCH(QString, stakingText);
    start(draws);
    RecordWindow *record = openRecord();
    QVERIFY(record);
    record->choosePlan(plan);
    auto *runLine = record->findChild<QLabel *>(u"runLine"_s);
    auto *stakingLine = record->findChild<QLabel *>(u"stakingLine"_s);
    QVERIFY(runLine && stakingLine);
    QCOMPARE(runLine->text(), runText);
    QCOMPARE(stakingLine->text(), stakingText);
    QVERIFY(runLine->isVisible() && stakingLine->isVisible());
    // Beside the latest issues, below them.
    QVERIFY(record->latestIssues()->parentWidget()->isAncestorOf(runLine));
    QVERIFY(runLine->mapTo(record, QPoint()).y() > record->latestIssues()->mapTo(record, QPoint()).y());
}

// With no plan for the next issue, the staking line says what a lost round is without its price.
// A losing run of 7 in 2000 issues at 54% is what chance gives nearly always, one of 12 seldom
// (worked over the length of the current run, issue by issue).
void TestRecordWindow::linesWithoutANextPlan_data()
{
    QTest::addColumn<qint64>("longestRun");
    QTest::addColumn<QString>("runText");

    QTest::newRow("7 in 2000") << qint64(7)
                               << u"最长连挂 7 期：纯随机（命中率54.0%）2000期里至少连挂7期的机会是99.2%。"
                                  u"四个方案任一连挂这么长的机会至多99.2%。"_s;
    QTest::newRow("12 in 2000") << qint64(12)
                                << u"最长连挂 12 期：纯随机（命中率54.0%）2000期里至少连挂12期的机会是9.2%。"
                                   u"四个方案任一连挂这么长的机会至多9.2%。"_s;
}

void TestRecordWindow::linesWithoutANextPlan()
{
    QFETCH(qint64, longestRun);
    QFETCH(QString, runText);
    plans::PlanRecord contents;
    plans::PlanTally &tally = contents.plans[0];
    tally.judged = 2000;
    tally.hits = 1080;
    tally.numbersBet = 2000 * 54;
    tally.numbersBetSquared = 2000 * 54 * 54;
    tally.longestLosingRun = longestRun;
    RecordWindow record;
    record.setRecord(contents);
    QCOMPARE(record.findChild<QLabel *>(u"runLine"_s)->text(), runText);
    QCOMPARE(
        record.findChild<QLabel *>(u"stakingLine"_s)->text(),
        u"倍投（2倍、6倍、15倍）：一轮三期全挂的机会是9.7%，这一轮的投入全部输掉；之后又从2倍开始，输掉的钱不会回来。"
        u"每倍中奖返100元，号码超过50个时中了也亏。"_s);
    // A screen reader hears that the empty box holds no plan, not only that it is empty.
    QAccessibleInterface *pending = QAccessible::queryAccessibleInterface(record.pendingPlan());
    QVERIFY(pending);
    QCOMPARE(pending->text(QAccessible::Name), u"下期计划"_s);
    QCOMPARE(pending->text(QAccessible::Description), u"后二方案1的下期无计划"_s);
}

void TestRecordWindow::chartTicksAreRoundNumbers_data()
{
    QTest::addColumn<ui::ChartKind>("kind");
    QTest::addColumn<QList<QPointF>>("points");

    QTest::newRow("hit rate, two issues") << ui::ChartKind::HitRate << QList<QPointF>{{1, 0}, {2, 50}};
    QTest::newRow("hit rate, a million issues")
        << ui::ChartKind::HitRate << QList<QPointF>{{1, 100}, {500000, 51.37}, {999998, 50.91}};
    QTest::newRow("盈亏, two issues") << ui::ChartKind::Profit << QList<QPointF>{{1, -216}, {2, -240}};
    QTest::newRow("盈亏, a million issues")
        << ui::ChartKind::Profit << QList<QPointF>{{1, -16}, {400000, -41234567}, {999998, -96257613}};
}

// Ticks fall on round numbers (1, 2, 2.5 or 5 times a power of ten; whole numbers of issues),
// written in full.
void TestRecordWindow::chartTicksAreRoundNumbers()
{
    QFETCH(ui::ChartKind, kind);
    QFETCH(QList<QPointF>, points);
    // Every line of the chart runs through the same points.
    plans::PlanRecord contents;
    for (const QPointF &point : points) {
        contents.plans[0].series.append(
            {qint64(point.x()), point.y() / 100.0, point.y() / 100.0, qint64(std::llround(point.y()))});
    }
    RecordWindow record;
    record.resize(RecordWindow::DefaultSize);
    record.setRecord(contents);
    record.chooseChart(kind);
    record.show();
    QVERIFY(QTest::qWaitForWindowExposed(&record));
    QCustomPlot *chart = record.chartView();
    chart->replot();

    for (QCPAxis *axis : {chart->xAxis, chart->yAxis}) {
        const QList<double> ticks = axis->tickVector();
        const QList<QString> labels = axis->tickVectorLabels();
        QVERIFY2(ticks.size() >= 3, qPrintable(QString::number(ticks.size())));
        const double step = ticks.at(1) - ticks.at(0);
        const double power = std::pow(10.0, std::floor(std::log10(step)));
        const double mantissa = step / power;
        QVERIFY2(std::ranges::any_of(std::array{1.0, 2.0, 2.5, 5.0},
                                     [&](double m) {
                                         return std::abs(mantissa - m) < 1e-9;
                                     }),
                 qPrintable(QString::number(step)));
        for (qsizetype tick = 0; tick < ticks.size(); ++tick) {
            const double multiple = ticks.at(tick) / step;
            QVERIFY2(std::abs(multiple - std::round(multiple)) < 1e-9, qPrintable(labels.at(tick)));
            QCOMPARE(labels.at(tick).toDouble(), ticks.at(tick));
            QVERIFY2(!labels.at(tick).contains(u'e'), qPrintable(labels.at(tick)));
            if (axis == chart->xAxis)
                QCOMPARE(ticks.at(tick), std::round(ticks.at(tick)));
        }
    }
}

void TestRecordWindow::emptyHistoryShowsZeros()
{
    start({});
    RecordWindow *record = openRecord();
    QVERIFY(record);
    const QStringList zeros = {u"0"_s,
                               u"0"_s,
                               u"0"_s,
                               u"-"_s,
                               u"-"_s,
                               u"-"_s,
                               u"-"_s,
                               u"期数不足"_s,
                               u"0"_s,
                               u"0"_s,
                               u"0"_s,
                               u"0"_s,
                               u"0"_s,
                               u"-"_s};
    QCOMPARE(rowTexts(record->summary(), 0), QStringList{u"后二方案1"_s} + zeros);
    QCOMPARE(rowTexts(record->summary(), 3), QStringList{u"前二方案2"_s} + zeros);
    QCOMPARE(record->latestIssues()->rowCount(), 0);
    // Even then the plan boxes show a plan, and so does the window.
    QCOMPARE(record->pendingPlan()->toPlainText().replace(u'\n', u"\r\n"_s), m_app->window().planText(0));
    QVERIFY(!record->pendingPlan()->toPlainText().isEmpty());
}

void TestRecordWindow::oneWindowAtATime()
{
    start(KnownHistory);
    RecordWindow *first = openRecord();
    QVERIFY(first);
    first->choosePlan(1);
    RecordWindow *second = openRecord();
    QCOMPARE(second, first);
    QCOMPARE(second->chosenPlan(), 1);
    QCOMPARE(recordWindows().size(), 1);
    QVERIFY(m_app->window().isVisible());

    // Closed, it is gone; opened again, it is a new one.
    QPointer<RecordWindow> closed = first;
    first->close();
    QTRY_VERIFY(closed.isNull());
    QVERIFY(!m_app->controller().recordWindow());
    QVERIFY(openRecord());
    QCOMPARE(recordWindows().size(), 1);
}

void TestRecordWindow::followsAReload()
{
    start(KnownHistory);
    RecordWindow *record = openRecord();
    QVERIFY(record);
    record->choosePlan(2);
    QCOMPARE(record->summary()->item(0, 1)->text(), u"2"_s);

    // 25000, 17052 -> 前二 differences 1 and 2 (A and B), 后二 0 and 2 (A and B); 12345: 前二
    // "12" is in A (hit at 2x after the hit), 后二 "45" is in neither A's tens 4 (0-3, 6-9).
    QCOMPARE(history::DrawStore(m_app->storePath(), plans::DefaultGame).append({{5, 140102003, u"12345"_s}}),
             history::AppendResult::Stored);
    QVERIFY(m_app->runOutCountdown());
    QVERIFY(m_app->triggerAction(u"refreshAction"_s));
    QVERIFY(m_app->settle());
    QCOMPARE(record->summary()->item(0, 1)->text(), u"3"_s);
    QCOMPARE(record->summary()->item(2, 2)->text(), u"2"_s);
    QCOMPARE(record->chosenPlan(), 2);
    QCOMPARE(rowTexts(record->latestIssues(), 0).mid(0, 5),
             (QStringList{u"140102003"_s, u"12345"_s, u"12"_s, u"中"_s, u"2倍"_s}));

    // The plans of the boxes follow on the compute button, and the window's pending plan agrees.
    QVERIFY(m_app->triggerAction(u"computeAction"_s));
    QCOMPARE(record->pendingPlan()->toPlainText().replace(u'\n', u"\r\n"_s), m_app->window().planText(2));
    QVERIFY(record->pendingPlan()->toPlainText().startsWith(u"4期"_s));
}

// The window opens beside the main window; the main window keeps its controls as they were.
void TestRecordWindow::mainWindowStaysAsItIs()
{
    start(KnownHistory);
    const QObjectList before = m_app->window().children();
    const Qt::ContextMenuPolicy gridMenu = m_app->window().grid()->contextMenuPolicy();
    QVERIFY(openRecord());
    QCOMPARE(m_app->window().children(), before);
    QVERIFY(!m_app->controller().recordWindow()->parent());
    QCOMPARE(m_app->window().grid()->contextMenuPolicy(), gridMenu);
}

// Thirty days of draws: enough for every plan to list more issues than the window shows.
QList<DrawRecord> monthOfDraws()
{
    QList<DrawRecord> draws;
    for (int i = 0; i < 30 * 120; ++i) {
        const int issue = (140101 + i / 120) * 1000 + i % 120 + 1;
        draws.append({i + 1, issue, u"%1"_s.arg((i * 48271 + 12345) % 99991 % 100000, 5, 10, QChar(u'0'))});
    }
    return draws;
}

// A record as a million draws leave it: the widest figures the summary shows with the usual
// prices, each plan's lists 54 numbers.
plans::PlanRecord millionDraws()
{
    plans::PlanRecord record;
    const std::array<qint64, 4> hits = {540000, 545000, 520000, 540900};
    for (std::size_t plan = 0; plan < record.plans.size(); ++plan) {
        plans::PlanTally &tally = record.plans[plan];
        tally.pair = plan < 2 ? plans::Pair::LastTwo : plans::Pair::FirstTwo;
        tally.number = int(plan % 2) + 1;
        tally.judged = 999998;
        tally.hits = hits[plan];
        tally.numbersBet = tally.judged * 54;
        tally.numbersBetSquared = tally.judged * 54 * 54;
        tally.longestLosingRun = 24;
        tally.currentLosingRun = 13;
        tally.stake = 431999136;
        tally.prize = 215999800 + qint64(plan) * 1234567;
    }
    return record;
}

void TestRecordWindow::summaryShowsWholeFigures_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("1093 x 614") << u"laptop125"_s;
    QTest::newRow("1280 x 720") << u"laptop150"_s;
    QTest::newRow("1920 x 1080") << u"desktop"_s;
}

// Every header and figure of the summary shows whole, without scrolling, at the size the window
// opens at, with the widest figures a million draws give.
void TestRecordWindow::summaryShowsWholeFigures()
{
    QFETCH(QString, screen);
    start(monthOfDraws(), screenNamed(screen));
    RecordWindow *record = openRecord();
    QVERIFY(record);
    QVERIFY(QTest::qWaitForWindowExposed(record));
    QTableWidget *summary = record->summary();
    for (const plans::PlanRecord &shown : {millionDraws(), plans::PlanRecord()}) {
        record->setRecord(shown);
        QCoreApplication::processEvents();
        QStringList texts;
        for (int row = 0; row < summary->rowCount(); ++row)
            texts += rowTexts(summary, row);
        QVERIFY2(texts.contains(u"与随机无异"_s) || texts.contains(u"期数不足"_s), qPrintable(texts.join(u' ')));
        const QHeaderView *header = summary->horizontalHeader();
        QVERIFY2(header->length() <= summary->viewport()->width(),
                 qPrintable(u"%1 > %2"_s.arg(header->length()).arg(summary->viewport()->width())));
        for (int column = 0; column < summary->columnCount(); ++column) {
            const int needed = std::max(static_cast<const QAbstractItemView *>(summary)->sizeHintForColumn(column),
                                        header->sectionSizeHint(column));
            QVERIFY2(summary->columnWidth(column) >= needed,
                     qPrintable(u"%1: %2 < %3"_s.arg(headerTexts(summary).at(column))
                                    .arg(summary->columnWidth(column))
                                    .arg(needed)));
        }
    }
}

void TestRecordWindow::fitsTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QPoint>("offset"); // of the main window; (-1, -1): at the bottom right
    QTest::addColumn<bool>("centred");  // the screen has room around the main window

    for (const char *screen : {"laptop125", "laptop150", "desktop"}) {
        QTest::addRow("%s, main window at 50, 50", screen) << QString::fromLatin1(screen) << QPoint(50, 50) << false;
        QTest::addRow("%s, main window at the bottom right", screen)
            << QString::fromLatin1(screen) << QPoint(-1, -1) << false;
    }
    QTest::newRow("desktop, main window in the middle") << u"desktop"_s << QPoint(629, 289) << true;
}

void TestRecordWindow::fitsTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(QPoint, offset);
    QFETCH(bool, centred);
    QScreen *target = screenNamed(screen);
    QVERIFY(target);
    const QRect available = target->availableGeometry();
    if (offset == QPoint(-1, -1))
        offset = QPoint(available.width() - 662, available.height() - 502);
    start(monthOfDraws(), target, offset);
    RecordWindow *record = openRecord();
    QVERIFY(record);
    QVERIFY(QTest::qWaitForWindowExposed(record));

    QCOMPARE(record->screen(), target);
    const QRect frame = record->frameGeometry();
    QVERIFY2(available.contains(frame),
             qPrintable(u"%1,%2 %3x%4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    // Its usual size where the screen has room, else as much of the screen as there is.
    const QSize frameExtra = frame.size() - record->size();
    QVERIFY(!frameExtra.isEmpty());
    QCOMPARE(record->size(), RecordWindow::DefaultSize.boundedTo(available.size() - frameExtra));
    // Over the main window, centred where the screen has room.
    const QRect main = m_app->window().frameGeometry();
    QVERIFY(frame.contains(main.intersected(available).center()));
    if (centred) {
        QVERIFY(std::abs(frame.center().x() - main.center().x()) <= 1);
        QVERIFY(std::abs(frame.center().y() - main.center().y()) <= 1);
    }
    checkPartsReadable(record);
    // The main window stays where it was.
    QCOMPARE(m_app->window().pos(), available.topLeft() + offset);
}

// At its smallest, no larger than the main window's client area, the window still shows every part.
void TestRecordWindow::smallestSizeKeepsEveryPart()
{
    start(monthOfDraws(), screenNamed(u"laptop125"_s));
    RecordWindow *record = openRecord();
    QVERIFY(record);
    QVERIFY(QTest::qWaitForWindowExposed(record));
    // The lines of text grow taller as the window narrows: the smallest size is the one the
    // window settles at.
    record->resize(1, 1);
    QTRY_COMPARE(record->size(), record->minimumSizeHint().expandedTo(record->minimumSize()));
    const QSize smallest = record->size();
    QVERIFY2(smallest.width() <= 656 && smallest.height() <= 470,
             qPrintable(u"%1x%2"_s.arg(smallest.width()).arg(smallest.height())));
    checkPartsReadable(record);
}

void TestRecordWindow::remembersSizeAndSplitters()
{
    start(monthOfDraws(), screenNamed(u"desktop"_s), {600, 300});
    RecordWindow *record = openRecord();
    QVERIFY(record);
    QVERIFY(QTest::qWaitForWindowExposed(record));
    record->resize(1400, 900);
    auto *lower = record->findChild<QSplitter *>(u"lowerSplitter"_s);
    auto *chartSplitter = record->findChild<QSplitter *>(u"chartSplitter"_s);
    QVERIFY(lower && chartSplitter);
    lower->setSizes({700, 700});
    chartSplitter->setSizes({300, 500});
    const QList<int> lowerSizes = lower->sizes();
    const QList<int> chartSizes = chartSplitter->sizes();

    record = reopenRecord();
    QVERIFY(record);
    QCOMPARE(record->size(), QSize(1400, 900));
    QCOMPARE(record->findChild<QSplitter *>(u"lowerSplitter"_s)->sizes(), lowerSizes);
    QCOMPARE(record->findChild<QSplitter *>(u"chartSplitter"_s)->sizes(), chartSizes);

    // The next run of the program finds them too.
    m_app->end();
    start({}, screenNamed(u"desktop"_s), {600, 300});
    QVERIFY(m_app->isBuilt());
    record = openRecord();
    QVERIFY(record);
    QVERIFY(QTest::qWaitForWindowExposed(record));
    QCOMPARE(record->size(), QSize(1400, 900));
    QCOMPARE(record->findChild<QSplitter *>(u"lowerSplitter"_s)->sizes(), lowerSizes);
    // In the user's own settings, not beside the program.
    QVERIFY(!QFile::exists(QDir(m_app->storeDirectory()).filePath(u"suanhaotong.ini"_s)));
}

// A size remembered on a large screen is shrunk to the small screen the window opens on later.
void TestRecordWindow::shrinksARememberedSizeThatNoLongerFits()
{
    start(monthOfDraws(), screenNamed(u"desktop"_s));
    RecordWindow *record = openRecord();
    QVERIFY(record);
    QVERIFY(QTest::qWaitForWindowExposed(record));
    record->resize(1800, 1000);
    record->close();
    QTRY_VERIFY(!m_app->controller().recordWindow());
    m_app->end();

    QScreen *laptop = screenNamed(u"laptop125"_s);
    start({}, laptop);
    QVERIFY(m_app->isBuilt());
    record = openRecord();
    QVERIFY(record);
    QVERIFY(QTest::qWaitForWindowExposed(record));
    // Wider and taller than the screen, it takes the whole of it (the usual size is narrower).
    QCOMPARE(record->frameGeometry(), laptop->availableGeometry());
    checkPartsReadable(record);
}

int main(int argc, char *argv[])
{
    // The offscreen platform with the players' screens, unless another platform is asked for.
    QTemporaryDir configDir;
    const QString configFile = configDir.filePath(u"screens.json"_s);
    QFile file(configFile);
    if (!configDir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(ScreensConfig) < 0)
        return 1;
    file.close();
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(configFile));
    QApplication app(argc, argv);
    TestRecordWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recordwindow.moc"
