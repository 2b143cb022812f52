#include <optional>

#include <QAbstractItemModelTester>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/controller.h"
#include "history/drawhistory.h"
#include "history/drawrecord.h"
#include "plans/plancalculator.h"
#include "plans/trendstats.h"
#include "plans/worstmiss.h"
#include "tests/support/contextmenu.h"
#include "tests/support/storedlist.h"
#include "tests/support/windowfixture.h"
#include "ui/fieldnames.h"
#include "ui/mainwindow.h"
#include "ui/qtplatform.h"
#include "ui/randomnesspage.h"
#include "ui/trendchart.h"
#include "ui/trendwindow.h"
#include "ui/usersettings.h"

using namespace Qt::StringLiterals;
using history::DrawRecord;
using ui::TrendModel;
using ui::TrendWindow;

namespace {

// Oldest first by 序号: a draw that is no five digits, a 断档 (005 after 003) and the next day's
// first draw, which directly follows the day's last stored one.
const QList<DrawRecord> Worked = {{1, 240101001, u"12345"_s},
                                  {2, 240101002, u"12340"_s},
                                  {3, 240101003, u"x1234"_s},
                                  {4, 240101005, u"55345"_s},
                                  {5, 240101006, u"12395"_s},
                                  {6, 240102001, u"12395"_s}};

const plans::Game &Fc3d = *plans::findGame(u"fc3d");

// A 福彩3D history, oldest first by 序号: the year's turn (2026001 after 2025358) directly
// follows, a draw of five digits (2026002) is no 3D draw, and 2026004 after 2026002 is a 断档.
// 百位 1 4 1 - 4 1, 十位 2 5 2 - 2 5, 个位 3 6 9 - 9 9.
const QList<DrawRecord> Worked3D = {{1, 2025357, u"123"_s},
                                    {2, 2025358, u"456"_s},
                                    {3, 2026001, u"129"_s},
                                    {4, 2026002, u"12345"_s},
                                    {5, 2026004, u"429"_s},
                                    {6, 2026005, u"159"_s}};

// 120 draws a day from 1 January 2014, count in all; the newest day holds count % 120 (or 120).
QList<DrawRecord> daysOfDraws(int count)
{
    QList<DrawRecord> draws;
    for (int i = 0; i < count; ++i) {
        const qint32 issue = 140101000 + (i / 120) * 1000 + i % 120 + 1;
        draws.append({i + 1, issue, u"%1"_s.arg((i * 7919) % 100000, 5, 10, QChar(u'0'))});
    }
    return draws;
}

const char ScreensConfig[] = R"({
    "windowFrameMargins": true,
    "screens": [
        {"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080},
        {"name": "laptop125", "x": 1920, "y": 0, "width": 1093, "height": 614}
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

QList<TrendWindow *> trendWindows()
{
    QList<TrendWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *trend = qobject_cast<TrendWindow *>(widget))
            windows.append(trend);
    }
    return windows;
}

// A row of the chart as a screen reader reads it, cell by cell, through the view's accessible table.
QStringList readRow(QAbstractItemView *view, int row, int from, int count)
{
    // A screen reader is told when the rows change and forgets the cells it knew; accessibility is
    // not active in a test, so the view's accessible table is made anew instead.
    if (QAccessibleInterface *known = QAccessible::queryAccessibleInterface(view))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
    QStringList cells;
    if (!table || !table->tableInterface())
        return {u"no accessible table"_s};
    for (int column = from; column < from + count; ++column) {
        QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
        cells.append(cell ? cell->text(QAccessible::Name) : u"no cell"_s);
    }
    return cells;
}

// The names of a position's ten cells of a draw row, from each digit's 遗漏 (0 where it was drawn).
QStringList cellNames(const plans::Game &game, int position, const QList<int> &misses)
{
    const QString name = game.positions()[std::size_t(position)].toString();
    QStringList names;
    for (int digit = 0; digit < int(misses.size()); ++digit) {
        names.append(misses.at(digit) == 0 ? u"%1 开出 %2"_s.arg(name).arg(digit)
                                           : u"%1 %2 遗漏 %3"_s.arg(name).arg(digit).arg(misses.at(digit)));
    }
    return names;
}

QStringList cellNames(int position, const QList<int> &misses)
{
    return cellNames(plans::DefaultGame, position, misses);
}

// The names of a position's ten cells of a statistics row.
QStringList figureNames(const plans::Game &game, int position, const QString &figure, const QList<int> &values)
{
    QStringList names;
    for (int digit = 0; digit < int(values.size()); ++digit)
        names.append(
            u"%1 %2 %3 %4"_s.arg(game.positions()[std::size_t(position)]).arg(digit).arg(figure).arg(values.at(digit)));
    return names;
}

QStringList figureNames(int position, const QString &figure, const QList<int> &values)
{
    return figureNames(plans::DefaultGame, position, figure, values);
}

QStringList rangeItems(const QComboBox *choice)
{
    QStringList names;
    for (int item = 0; item < choice->count(); ++item)
        names.append(choice->itemText(item));
    return names;
}

// The titles over the pair tables, 后二's first.
QStringList pairTitles(const TrendWindow &trend)
{
    QStringList titles;
    for (const QLabel *label : trend.findChildren<QLabel *>()) {
        if (label->text().contains(u"（行："_s))
            titles.append(label->text());
    }
    return titles;
}

QStringList headerNames(QAbstractItemView *view, int from, int count)
{
    QStringList names;
    for (int column = from; column < from + count; ++column)
        names.append(view->model()->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString());
    return names;
}

// The pairs of a pair table that are outlined, as values first digit * 10 + second.
QList<int> outlined(const QTableWidget *table)
{
    QList<int> pairs;
    for (int value = 0; value < 100; ++value) {
        if (table->item(value / 10, value % 10)->data(TrendWindow::OutlineRole).toBool())
            pairs.append(value);
    }
    return pairs;
}

} // namespace

class TestTrendWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensFromEachContextMenu_data();
    void opensFromEachContextMenu();
    void rangeSelector_data();
    void rangeSelector();
    void rowsAsAScreenReaderReadsThem();
    void statisticsRowsAsAScreenReaderReadsThem();
    void pairTablesAsAScreenReaderReadsThem();
    void followsAReload();
    void waitsForTheWholeTable();
    void planOutlineFollowsThePlanBoxes_data();
    void planOutlineFollowsThePlanBoxes();
    void fitsASmallScreenAndRemembersItsSize();
    void remembersItsRange_data();
    void remembersItsRange();
    void bothWindowsRememberInTheOneSettingsFile();
    void storedRangeOutOfRangeFallsBack_data();
    void storedRangeOutOfRangeFallsBack();
    void keyboardFocusLandsOnTheNewestDraw();
    void issuesShowAllNineDigits_data();
    void issuesShowAllNineDigits();
    void emptyStoreShowsOnlyTheStatistics();
    void threeDigitChart();
    void threeDigitPairTables();
    void randomnessPage_data();
    void randomnessPage();
    void newestDayOnlyWhereIssuesNameDays_data();
    void newestDayOnlyWhereIssuesNameDays();
    void followsAnotherGame_data();
    void followsAnotherGame();

private:
    void start(const QList<DrawRecord> &draws, QScreen *screen = nullptr);
    TrendWindow *openTrend();

    std::optional<support::WindowFixture> m_app;
};

void TestTrendWindow::init()
{
    m_app.emplace();
    QVERIFY(m_app->isValid());
}

void TestTrendWindow::cleanup()
{
    m_app.reset();
    QVERIFY(trendWindows().isEmpty());
}

void TestTrendWindow::start(const QList<DrawRecord> &draws, QScreen *screen)
{
    if (!draws.isEmpty())
        QVERIFY(m_app->storeDraws(draws));
    if (screen)
        m_app->placeOn(screen);
    QVERIFY(m_app->start());
    QVERIFY(m_app->settle());
}

TrendWindow *TestTrendWindow::openTrend()
{
    if (!m_app->triggerAction(u"trendChartAction"_s))
        return nullptr;
    TrendWindow *trend = m_app->controller().trendWindow();
    if (trend && !QTest::qWaitForWindowExposed(trend))
        return nullptr;
    return trend;
}

void TestTrendWindow::opensFromEachContextMenu_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("keyboard");

    for (const QStringView box : ui::PlanBox::All) {
        QTest::addRow("%s, right click", qPrintable(box.toString())) << box.toString() << false;
        QTest::addRow("%s, menu key", qPrintable(box.toString())) << box.toString() << true;
    }
    QTest::newRow("grid, right click") << u"高级表格1"_s << false;
    QTest::newRow("grid, menu key") << u"高级表格1"_s << true;
}

void TestTrendWindow::opensFromEachContextMenu()
{
    QFETCH(QString, control);
    QFETCH(bool, keyboard);
    start(Worked);
    auto *target = m_app->window().findChild<QAbstractScrollArea *>(control);
    QVERIFY(target);
    const bool planBox = qobject_cast<QPlainTextEdit *>(target) != nullptr;
    if (planBox) {
        for (int page = 0; page < m_app->window().planPages()->count(); ++page) {
            if (m_app->window().planPages()->widget(page)->isAncestorOf(target))
                m_app->window().planPages()->setCurrentIndex(page);
        }
    }

    const QStringList items = support::openContextMenu(*target, keyboard, u"开奖走势..."_s);
    if (planBox) {
        QCOMPARE(items.mid(0, 4), (QStringList{u"计划记录..."_s, u"开奖走势..."_s, u"彩种"_s, u"-"_s}));
        QVERIFY(items.mid(4).join(u'|').contains(u"Copy"_s));
    } else {
        QCOMPARE(
            items,
            (QStringList{u"计划记录..."_s, u"开奖走势..."_s, u"彩种"_s, u"导入开奖数据..."_s, u"导出开奖数据..."_s}));
    }
    QVERIFY(m_app->settle());
    TrendWindow *trend = m_app->controller().trendWindow();
    QVERIFY(trend);
    QVERIFY(trend->isVisible());
    QCOMPARE(trend->windowTitle(), u"开奖走势"_s);
    QVERIFY(!trend->isModal());
    QVERIFY(!m_app->controller().recordWindow());

    // Asked again, the same window comes to the front.
    const QPointer<TrendWindow> first = trend;
    trend->showMinimized();
    (void)support::openContextMenu(*target, keyboard, u"开奖走势..."_s);
    QVERIFY(m_app->settle());
    QCOMPARE(m_app->controller().trendWindow(), first.data());
    QVERIFY(!first->isMinimized());
    QCOMPARE(trendWindows().size(), 1);
}

void TestTrendWindow::rangeSelector_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("rows");

    // 250 draws: two whole days and 10 draws of the third.
    QTest::newRow("最近30期") << int(TrendWindow::Range::Last30) << 30;
    QTest::newRow("最近50期") << int(TrendWindow::Range::Last50) << 50;
    QTest::newRow("最近100期") << int(TrendWindow::Range::Last100) << 100;
    QTest::newRow("最近200期") << int(TrendWindow::Range::Last200) << 200;
    QTest::newRow("最新一天") << int(TrendWindow::Range::NewestDay) << 10;
    QTest::newRow("全部") << int(TrendWindow::Range::All) << 250;
}

void TestTrendWindow::rangeSelector()
{
    QFETCH(int, range);
    QFETCH(int, rows);
    start(daysOfDraws(250));
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    auto *choice = trend->findChild<QComboBox *>(u"范围"_s);
    QVERIFY(choice);
    QStringList names;
    for (int item = 0; item < choice->count(); ++item)
        names.append(choice->itemText(item));
    // The newest stored draw's day by its date, never taken for today.
    QCOMPARE(
        names,
        (QStringList{
            u"最近30期"_s, u"最近50期"_s, u"最近100期"_s, u"最近200期"_s, u"最新一天（2014-01-03）"_s, u"全部"_s}));
    QCOMPARE(choice->currentText(), u"最近100期"_s);
    QAbstractItemModelTester tester(trend->chart()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    choice->setCurrentIndex(range);
    const QAbstractItemModel *model = trend->chart()->model();
    QCOMPARE(model->rowCount(), rows + TrendModel::StatisticsRows);
    // Oldest at the top, the newest draw last, just above the statistics.
    const QList<DrawRecord> draws = daysOfDraws(250);
    QCOMPARE(model->index(0, TrendModel::IssueColumn).data().toString(), QString::number(draws.at(250 - rows).issue));
    QCOMPARE(model->index(rows - 1, TrendModel::IssueColumn).data().toString(), QString::number(draws.last().issue));
    QCOMPARE(model->index(rows - 1, TrendModel::DigitsColumn).data().toString(), draws.last().digits);
    QCOMPARE(model->index(rows, TrendModel::IssueColumn).data().toString(), u"出现次数"_s);
    // Opened, and switched, scrolled to the bottom.
    QScrollBar *bar = trend->chart()->verticalScrollBar();
    QTRY_COMPARE(bar->value(), bar->maximum());
    // The 出现次数 of each position add up to the range.
    for (int position = 0; position < 5; ++position) {
        int sum = 0;
        for (int digit = 0; digit < 10; ++digit)
            sum += model->index(rows, TrendModel::FirstCellColumn + position * 10 + digit).data().toInt();
        QCOMPARE(sum, rows);
    }
}

void TestTrendWindow::rowsAsAScreenReaderReadsThem()
{
    start(Worked);
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    trend->chooseRange(TrendWindow::Range::All);
    ui::TrendView *view = trend->chart();

    QCOMPARE(headerNames(view, 0, 4), (QStringList{u"期号"_s, u"开奖号码"_s, u"万位0"_s, u"万位1"_s}));
    QCOMPARE(headerNames(view, 50, 2), (QStringList{u"个位8"_s, u"个位9"_s}));
    QCOMPARE(headerNames(view, 22, 1), QStringList{u"百位0"_s});
    QCOMPARE(headerNames(view, 32, 1), QStringList{u"十位0"_s});
    QCOMPARE(headerNames(view, 12, 1), QStringList{u"千位0"_s});

    // 期号, 开奖号码 and the 万位 block: the drawn digit, every other cell its 遗漏, each said with
    // what it is.
    QCOMPARE(readRow(view, 0, 0, 5),
             (QStringList{u"240101001"_s, u"12345"_s, u"万位 0 遗漏 1"_s, u"万位 开出 1"_s, u"万位 2 遗漏 1"_s}));
    QCOMPARE(readRow(view, 0, 2, 10), cellNames(0, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    // No ball in a draw that is no five digits: every digit counts as absent.
    QCOMPARE(readRow(view, 2, 0, 2), (QStringList{u"240101003"_s, u"x1234"_s}));
    QCOMPARE(readRow(view, 2, 2, 10), cellNames(0, {3, 1, 3, 3, 3, 3, 3, 3, 3, 3}));
    // The 断档 row says so.
    QCOMPARE(readRow(view, 3, 0, 2), (QStringList{u"240101005 断档"_s, u"55345"_s}));
    QCOMPARE(readRow(view, 3, 2, 10), cellNames(0, {4, 2, 4, 4, 4, 0, 4, 4, 4, 4}));
    QCOMPARE(readRow(view, 3, 12, 10), cellNames(1, {4, 4, 2, 4, 4, 0, 4, 4, 4, 4}));
    // 个位 of the newest draw: 0 last at the second draw, 5 drawn.
    QCOMPARE(readRow(view, 5, 42, 10), cellNames(4, {4, 6, 6, 6, 6, 0, 6, 6, 6, 6}));
    const QAbstractItemModel *model = view->model();
    QCOMPARE(model->index(3, 0).data(TrendModel::BreakRole).toBool(), true);
    QCOMPARE(model->index(4, 0).data(TrendModel::BreakRole).toBool(), false);
    QCOMPARE(model->index(5, 0).data(TrendModel::BreakRole).toBool(), false);
    QCOMPARE(model->index(3, 2 + 5).data(TrendModel::BallRole).toInt(), 0);
    QCOMPARE(model->index(3, 12 + 5).data(TrendModel::BallRole).toInt(), 1);
    QCOMPARE(model->index(3, 2 + 1).data(TrendModel::BallRole).toInt(), -1);
    QCOMPARE(model->index(2, 2 + 1).data(TrendModel::BallRole).toInt(), -1);
    // What the eye reads is the bare digit or 遗漏.
    QCOMPARE(model->index(3, 2 + 5).data().toString(), u"5"_s);
    QCOMPARE(model->index(3, 2 + 1).data().toString(), u"2"_s);

    // The 遗漏 counts the whole history, not only the range.
    trend->chooseRange(TrendWindow::Range::NewestDay);
    QCOMPARE(view->model()->rowCount(), 1 + TrendModel::StatisticsRows);
    QCOMPARE(readRow(view, 0, 0, 2), (QStringList{u"240102001"_s, u"12395"_s}));
    QCOMPARE(readRow(view, 0, 2, 10), cellNames(0, {6, 0, 6, 6, 6, 2, 6, 6, 6, 6}));
}

void TestTrendWindow::statisticsRowsAsAScreenReaderReadsThem()
{
    start(Worked);
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    trend->chooseRange(TrendWindow::Range::All);
    ui::TrendView *view = trend->chart();
    const int first = 6;

    // 万位 over the six draws: 1 1 - 5 1 1. Each figure is said with its position, digit and name.
    QCOMPARE(readRow(view, first, 0, 4),
             (QStringList{u"出现次数"_s, QString(), u"万位 0 出现次数 0"_s, u"万位 1 出现次数 4"_s}));
    QCOMPARE(readRow(view, first, 2, 10), figureNames(0, u"出现次数"_s, {0, 4, 0, 0, 0, 1, 0, 0, 0, 0}));
    QCOMPARE(readRow(view, first + 1, 0, 2), (QStringList{u"平均遗漏"_s, QString()}));
    QCOMPARE(readRow(view, first + 1, 2, 10), figureNames(0, u"平均遗漏"_s, {6, 0, 6, 6, 6, 3, 6, 6, 6, 6}));
    // 期望 is the worst of the ten digits' 最大遗漏 in six fair draws: at least four digits never
    // come up, so the worst is the whole range.
    const QString expected = QString::number(plans::WorstMissLaw::of(6)->expected(), 'f', 1);
    QCOMPARE(expected, u"6.0"_s);
    QCOMPARE(readRow(view, first + 2, 0, 2),
             (QStringList{u"最大遗漏"_s, u"随机期望十个数字中最长的最大遗漏"_s + expected}));
    // 遗漏几率 beside each block: 万位's worst is 6, which six fair draws always reach.
    QCOMPARE(readRow(view, first + TrendModel::WorstMissRow, 0, 3),
             (QStringList{u"遗漏几率"_s, QString(), u"万位 最长6期 几率100.0%"_s}));
    QCOMPARE(view->columnSpan(first + TrendModel::WorstMissRow, 2), 10);
    QCOMPARE(view->model()->index(first + TrendModel::WorstMissRow, 2).data(Qt::ToolTipRole).toString(),
             TrendModel::worstMissExplanation());
    QCOMPARE(readRow(view, first + 2, 2, 10), figureNames(0, u"最大遗漏"_s, {6, 2, 6, 6, 6, 3, 6, 6, 6, 6}));
    QCOMPARE(readRow(view, first + 3, 0, 2), (QStringList{u"最大连出"_s, QString()}));
    QCOMPARE(readRow(view, first + 3, 2, 10), figureNames(0, u"最大连出"_s, {0, 2, 0, 0, 0, 1, 0, 0, 0, 0}));
    // What the eye reads is the bare figure.
    QCOMPARE(view->model()->index(first, 3).data().toString(), u"4"_s);
    // 分布检验 beside each block: five digit draws are too few for the test, which needs 50.
    QCOMPARE(readRow(view, first + 4, 0, 3), (QStringList{u"分布检验"_s, QString(), u"期数不足（5/需要50期）"_s}));
    QCOMPARE(readRow(view, first + 4, 22, 1), QStringList{u"期数不足（5/需要50期）"_s});
    QCOMPARE(view->columnSpan(first + 4, 2), 10);
    QCOMPARE(view->model()->index(first + 4, 2).data(Qt::ToolTipRole).toString(), TrendModel::spreadExplanation());
    QVERIFY(TrendModel::spreadExplanation().contains(u"0.01"_s));
    QVERIFY(trend->findChild<QLabel *>(u"expectedLine"_s)->text().contains(u"6期"_s));

    // Ten fair-looking draws: each digit once at every position.
    m_app->end();
    QList<DrawRecord> spread;
    for (int i = 0; i < 10; ++i)
        spread.append({100 + i, 240103001 + i, QString(5, QChar(u'0' + i))});
    QVERIFY(m_app->storeDraws(spread));
    QVERIFY(m_app->start());
    QVERIFY(m_app->settle());
    trend = openTrend();
    QVERIFY(trend);
    trend->chooseRange(TrendWindow::Range::NewestDay);
    QCOMPARE(readRow(trend->chart(), 10 + 4, 2, 1), QStringList{u"期数不足（10/需要50期）"_s});
}

void TestTrendWindow::pairTablesAsAScreenReaderReadsThem()
{
    start(Worked);
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    trend->chooseRange(TrendWindow::Range::All);
    QTableWidget *lastTwo = trend->pairTable(plans::Pair::LastTwo);
    QTableWidget *firstTwo = trend->pairTable(plans::Pair::FirstTwo);
    QVERIFY(lastTwo && firstTwo);
    QCOMPARE(trend->pages()->tabText(1), u"二星遗漏"_s);

    // 后二 45 40 - 45 95 95, 前二 12 12 - 55 12 12.
    QCOMPARE(lastTwo->item(9, 5)->text(), u"0"_s);
    QCOMPARE(lastTwo->item(4, 5)->text(), u"2"_s);
    QCOMPARE(lastTwo->item(4, 0)->text(), u"4"_s);
    QCOMPARE(lastTwo->item(5, 4)->text(), u"6"_s);
    QCOMPARE(firstTwo->item(1, 2)->text(), u"0"_s);
    QCOMPARE(firstTwo->item(5, 5)->text(), u"2"_s);
    QVERIFY2(lastTwo->item(4, 5)->toolTip().contains(u"出现次数2"_s), qPrintable(lastTwo->item(4, 5)->toolTip()));
    QVERIFY(firstTwo->item(1, 2)->toolTip().contains(u"出现次数4"_s));
    QCOMPARE(lastTwo->verticalHeaderItem(4)->data(Qt::AccessibleTextRole).toString(), u"十位4"_s);
    QCOMPARE(lastTwo->horizontalHeaderItem(5)->data(Qt::AccessibleTextRole).toString(), u"个位5"_s);
    QCOMPARE(firstTwo->verticalHeaderItem(1)->data(Qt::AccessibleTextRole).toString(), u"万位1"_s);
    QCOMPARE(firstTwo->horizontalHeaderItem(2)->data(Qt::AccessibleTextRole).toString(), u"千位2"_s);
    // A cell is said with its pair and what its number is.
    QCOMPARE(readRow(lastTwo, 4, 4, 2), (QStringList{u"后二 44 遗漏 6"_s, u"后二 45 遗漏 2"_s}));
    QCOMPARE(readRow(firstTwo, 1, 2, 1), QStringList{u"前二 12 遗漏 0"_s});
    QCOMPARE(readRow(lastTwo, 0, 9, 1), QStringList{u"后二 09 遗漏 6"_s});
    // Warmer with the 遗漏.
    const QColor fresh = lastTwo->item(9, 5)->background().color();
    const QColor absent = lastTwo->item(5, 4)->background().color();
    QVERIFY(absent.red() - absent.blue() > fresh.red() - fresh.blue() || absent.green() < fresh.green());

    // The pair's count is the range's; its 遗漏 is the whole history's.
    trend->chooseRange(TrendWindow::Range::Last30);
    trend->chooseRange(TrendWindow::Range::NewestDay);
    QCOMPARE(lastTwo->item(4, 5)->text(), u"2"_s);
    QVERIFY(lastTwo->item(4, 5)->toolTip().contains(u"出现次数0"_s));
}

void TestTrendWindow::followsAReload()
{
    start(Worked);
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    QCOMPARE(trend->chart()->model()->rowCount(), 6 + TrendModel::StatisticsRows);
    QVERIFY(m_app->storeDraws({{7, 240102002, u"00000"_s}, {8, 240102003, u"99999"_s}}));
    // The refresh reloads the grid and the open windows.
    QVERIFY(m_app->runOutCountdown());
    QVERIFY(m_app->triggerAction(u"refreshAction"_s));
    QVERIFY(m_app->settle());
    const QAbstractItemModel *model = trend->chart()->model();
    QCOMPARE(model->rowCount(), 8 + TrendModel::StatisticsRows);
    QCOMPARE(model->index(7, TrendModel::IssueColumn).data().toString(), u"240102003"_s);
    QCOMPARE(model->index(7, 2 + 9).data().toString(), u"9"_s);
    QCOMPARE(model->index(7, 2 + 0).data().toString(), u"1"_s);
    QCOMPARE(trend->pairTable(plans::Pair::LastTwo)->item(9, 9)->text(), u"0"_s);
    QCOMPARE(m_app->controller().trendWindow(), trend);
}

void TestTrendWindow::waitsForTheWholeTable()
{
    // The grid shows the newest draws before the rest of the table is read; the chart's figures
    // read every draw, and a chart of the newest alone would show the wrong 遗漏.
    const auto listOf = [](const QList<DrawRecord> &draws) {
        history::DrawList list;
        list.setFieldNames({u"序号"_s, u"期号"_s, u"开奖号码"_s});
        for (qsizetype i = draws.size() - 1; i >= 0; --i)
            list.append(draws.at(i));
        return list;
    };
    history::DrawHistory history;
    history.reset(listOf(Worked.mid(0, 1)));
    TrendWindow trend;
    trend.chooseRange(TrendWindow::Range::All);
    trend.follow(history, plans::DefaultGame);
    QCOMPARE(trend.rangeLength(TrendWindow::Range::All), 1);

    history.showNewest(listOf(Worked.mid(Worked.size() - 2)));
    QCOMPARE(trend.rangeLength(TrendWindow::Range::All), 1);
    history.complete(listOf(Worked));
    QCOMPARE(trend.rangeLength(TrendWindow::Range::All), Worked.size());
    const QAbstractItemModel *model = trend.chart()->model();
    QCOMPARE(model->rowCount(), Worked.size() + TrendModel::StatisticsRows);
    QCOMPARE(model->index(0, TrendModel::IssueColumn).data().toString(),
             plans::issueText(plans::DefaultGame, Worked.first().issue));
    QCOMPARE(model->index(int(Worked.size()) - 1, TrendModel::DigitsColumn).data().toString(), Worked.last().digits);

    // A window opened while the rest is read waits for it too.
    history.reset(listOf(Worked.mid(0, 1)));
    history.showNewest(listOf(Worked.mid(Worked.size() - 1)));
    TrendWindow late;
    late.chooseRange(TrendWindow::Range::All);
    late.follow(history, plans::DefaultGame);
    QCOMPARE(late.rangeLength(TrendWindow::Range::All), 0);
    history.complete(listOf(Worked));
    QCOMPARE(late.rangeLength(TrendWindow::Range::All), Worked.size());
}

void TestTrendWindow::planOutlineFollowsThePlanBoxes_data()
{
    QTest::addColumn<int>("plan");
    QTest::newRow("后二方案1") << 0;
    QTest::newRow("后二方案2") << 1;
    QTest::newRow("前二方案1") << 2;
    QTest::newRow("前二方案2") << 3;
}

void TestTrendWindow::planOutlineFollowsThePlanBoxes()
{
    QFETCH(int, plan);
    start(daysOfDraws(300));
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    auto *choice = trend->findChild<QComboBox *>(u"方案"_s);
    QVERIFY(choice);
    QCOMPARE(choice->count(), 4);
    choice->setCurrentIndex(plan);
    QCOMPARE(choice->currentText(), TrendWindow::PlanNames.at(plan));

    const auto check = [&] {
        const std::optional<plans::Derivation> &shown = m_app->controller().shownPlans();
        QVERIFY(shown);
        const plans::Plan &chosen = shown->plans[std::size_t(plan)];
        // The same list the plan box shows: every outlined pair is written in the box's text.
        const QList<int> numbers = chosen.numbers();
        QVERIFY(!numbers.isEmpty());
        const QString box = m_app->window().planText(plan);
        for (const int value : numbers)
            QVERIFY2(box.contains(u"%1"_s.arg(value, 2, 10, QChar(u'0'))), qPrintable(box));
        QTableWidget *inPlan = trend->pairTable(chosen.pair);
        QTableWidget *other =
            trend->pairTable(chosen.pair == plans::Pair::LastTwo ? plans::Pair::FirstTwo : plans::Pair::LastTwo);
        QCOMPARE(outlined(inPlan), numbers);
        QVERIFY(outlined(other).isEmpty());
        qint64 sum = 0;
        qint64 all = 0;
        for (int value = 0; value < 100; ++value) {
            const qint64 miss = inPlan->item(value / 10, value % 10)->text().toLongLong();
            all += miss;
            if (numbers.contains(value))
                sum += miss;
        }
        const QString summary = trend->findChild<QLabel *>(u"pairSummary"_s)->text();
        QVERIFY2(summary.startsWith(
                     u"%1的%2个号码当前平均遗漏%3期，全部100个号码平均遗漏%4期。"_s.arg(TrendWindow::PlanNames.at(plan))
                         .arg(numbers.size())
                         .arg(double(sum) / double(numbers.size()), 0, 'f', 1)
                         .arg(double(all) / 100.0, 0, 'f', 1)),
                 qPrintable(summary));
        QVERIFY(summary.contains(u"并不更容易开出"_s));
    };
    check();
    // New draws and a new computation: the outline follows the boxes.
    const QList<int> before =
        outlined(trend->pairTable(m_app->controller().shownPlans()->plans[std::size_t(plan)].pair));
    // Two new draws that give this plan another list than the one outlined.
    QString previous;
    QString latest;
    for (int a = 0; a < 10 && latest.isEmpty(); ++a) {
        for (int b = 0; b < 10 && latest.isEmpty(); ++b) {
            const QString p = QString(5, QChar(u'0' + a));
            const QString l = QString(5, QChar(u'0' + b));
            if (plans::derive(plans::DefaultGame, plans::Inputs{l, p, u"140103062"_s})
                    .plans[std::size_t(plan)]
                    .numbers()
                != before) {
                previous = p;
                latest = l;
            }
        }
    }
    QVERIFY(!latest.isEmpty());
    QVERIFY(m_app->storeDraws({{301, 140103061, previous}, {302, 140103062, latest}}));
    QVERIFY(m_app->runOutCountdown());
    QVERIFY(m_app->triggerAction(u"refreshAction"_s));
    QVERIFY(m_app->settle());
    QVERIFY(m_app->triggerAction(u"computeAction"_s));
    QVERIFY(m_app->settle());
    check();
    const QList<int> after =
        outlined(trend->pairTable(m_app->controller().shownPlans()->plans[std::size_t(plan)].pair));
    QVERIFY2(before != after, "the new reference draws choose another list");
}

void TestTrendWindow::fitsASmallScreenAndRemembersItsSize()
{
    QScreen *laptop = screenNamed(u"laptop125"_s);
    QVERIFY(laptop);
    start(daysOfDraws(300), laptop);
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    QCOMPARE(trend->screen(), laptop);
    const QRect available = laptop->availableGeometry();
    QVERIFY2(available.contains(trend->frameGeometry()),
             qPrintable(u"%1 %2"_s.arg(trend->frameGeometry().width()).arg(trend->frameGeometry().height())));
    // At its smallest no larger than the main window.
    QVERIFY(trend->minimumSizeHint().width() <= ui::MainWindow::ClientWidth);
    QVERIFY(trend->minimumSizeHint().height() <= ui::MainWindow::ClientHeight);
    // The whole width of the chart shows without scrolling sideways, and several rows.
    ui::TrendView *view = trend->chart();
    QTRY_VERIFY(view->horizontalScrollBar()->maximum() == 0);
    QVERIFY(view->viewport()->height() > 10 * view->rowHeight(0));

    trend->resize(700, 500);
    trend->close();
    QTRY_VERIFY(!m_app->controller().trendWindow());
    trend = openTrend();
    QVERIFY(trend);
    QCOMPARE(trend->size(), QSize(700, 500));
}

void TestTrendWindow::remembersItsRange_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("rows");

    // 250 draws: 10 of them on the newest day.
    QTest::newRow("最近30期") << int(TrendWindow::Range::Last30) << 30;
    QTest::newRow("最新一天") << int(TrendWindow::Range::NewestDay) << 10;
    QTest::newRow("全部") << int(TrendWindow::Range::All) << 250;
    QTest::newRow("最近100期, the default") << int(TrendWindow::Range::Last100) << 100;
}

// The range chosen is the range the window opens with, again in the same run and in the next.
void TestTrendWindow::remembersItsRange()
{
    QFETCH(int, range);
    QFETCH(int, rows);
    start(daysOfDraws(250));
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    auto *choice = trend->findChild<QComboBox *>(u"范围"_s);
    QVERIFY(choice);
    choice->setCurrentIndex(int(TrendWindow::Range::Last200));
    choice->setCurrentIndex(range);
    trend->close();
    QTRY_VERIFY(!m_app->controller().trendWindow());

    trend = openTrend();
    QVERIFY(trend);
    QCOMPARE(int(trend->chosenRange()), range);
    QCOMPARE(trend->chart()->model()->rowCount(), rows + TrendModel::StatisticsRows);

    m_app->end();
    QVERIFY(m_app->start());
    QVERIFY(m_app->settle());
    trend = openTrend();
    QVERIFY(trend);
    QCOMPARE(trend->findChild<QComboBox *>(u"范围"_s)->currentIndex(), range);
    QCOMPARE(trend->chart()->model()->rowCount(), rows + TrendModel::StatisticsRows);
}

void TestTrendWindow::storedRangeOutOfRangeFallsBack_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("range");

    QTest::newRow("最近30期") << QVariant(0) << int(TrendWindow::Range::Last30);
    QTest::newRow("全部") << QVariant(5) << int(TrendWindow::Range::All);
    QTest::newRow("past the last") << QVariant(6) << int(TrendWindow::Range::Last100);
    QTest::newRow("negative") << QVariant(-1) << int(TrendWindow::Range::Last100);
    QTest::newRow("far out") << QVariant(1000000) << int(TrendWindow::Range::Last100);
    QTest::newRow("no number") << QVariant(u"最近30期"_s) << int(TrendWindow::Range::Last100);
    QTest::newRow("empty") << QVariant(QString()) << int(TrendWindow::Range::Last100);
}

void TestTrendWindow::storedRangeOutOfRangeFallsBack()
{
    QFETCH(QVariant, stored);
    QFETCH(int, range);
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"suanhaotong"_s, u"suanhaotong"_s)
        .setValue(u"trendWindow/range"_s, stored);
    start(daysOfDraws(250));
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    QCOMPARE(int(trend->chosenRange()), range);
    QCOMPARE(trend->chart()->model()->rowCount(),
             int(trend->rangeLength(trend->chosenRange())) + TrendModel::StatisticsRows);
}

// The record and the trend window remember into the one file of the user's settings, under the
// names users' settings already hold, while Qt knows the program by the names main() gives it.
void TestTrendWindow::bothWindowsRememberInTheOneSettingsFile()
{
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    const auto restoreNames = qScopeGuard([&] {
        QCoreApplication::setOrganizationName(organization);
        QCoreApplication::setApplicationName(application);
    });
    QCoreApplication::setOrganizationName(ui::SettingsOrganization);
    QCoreApplication::setApplicationName(ui::ProgramName);

    start(daysOfDraws(250));
    QVERIFY(m_app->triggerAction(u"planRecordAction"_s));
    QVERIFY(m_app->controller().recordWindow());
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    trend->chooseRange(TrendWindow::Range::All);
    m_app->end();

    // Where a user's settings have been all along.
    const QSettings stored(QSettings::NativeFormat, QSettings::UserScope, u"suanhaotong"_s, u"suanhaotong"_s);
    QCOMPARE(ui::userSettingsFileName(), stored.fileName());
#ifndef Q_OS_WIN
    QVERIFY2(stored.fileName().endsWith(u"/suanhaotong/suanhaotong.conf"_s), qPrintable(stored.fileName()));
    QCOMPARE(QDir(QFileInfo(stored.fileName()).absolutePath()).entryList(QDir::Files),
             QStringList{u"suanhaotong.conf"_s});
#endif
    QCOMPARE(stored.value(u"trendWindow/range"_s).toInt(), int(TrendWindow::Range::All));
    QVERIFY(stored.value(u"trendWindow/size"_s).toSize().isValid());
    QVERIFY(stored.value(u"recordWindow/size"_s).toSize().isValid());
    QCOMPARE(stored.value(u"recordWindow/splitters"_s).toList().size(), 2);
}

// Tab into the chart starts at the newest draw, the row in sight at the bottom, and the arrows go
// on from there.
void TestTrendWindow::keyboardFocusLandsOnTheNewestDraw()
{
    start(daysOfDraws(250));
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    QVERIFY(QTest::qWaitForWindowActive(trend));
    ui::TrendView *view = trend->chart();
    auto *choice = trend->findChild<QComboBox *>(u"范围"_s);
    const auto tabIntoTheChart = [&] {
        choice->setFocus(Qt::OtherFocusReason);
        for (int press = 0; press < 10 && !view->hasFocus(); ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return view->hasFocus();
    };

    QVERIFY(tabIntoTheChart());
    QCOMPARE(view->currentIndex().row(), 99);
    QCOMPARE(view->currentIndex().data().toString(), QString::number(daysOfDraws(250).last().issue));
    QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(view->currentIndex().row(), 98);
    // Away and back: the row the keys reached stays.
    QVERIFY(tabIntoTheChart());
    QCOMPARE(view->currentIndex().row(), 98);

    // Another range has other rows: the newest draw again.
    choice->setCurrentIndex(int(TrendWindow::Range::Last30));
    QVERIFY(tabIntoTheChart());
    QCOMPARE(view->currentIndex().row(), 29);
    // A reload under the keyboard keeps it on the newest draw.
    QVERIFY(m_app->storeDraws({{251, daysOfDraws(251).last().issue, u"12345"_s}}));
    // The refresh reloads the grid and the open windows.
    QVERIFY(m_app->runOutCountdown());
    QVERIFY(m_app->triggerAction(u"refreshAction"_s));
    QVERIFY(m_app->settle());
    QVERIFY(view->hasFocus());
    QCOMPARE(view->currentIndex().row(), 29);
    QCOMPARE(view->currentIndex().data().toString(), QString::number(daysOfDraws(251).last().issue));
}

void TestTrendWindow::issuesShowAllNineDigits_data()
{
    QTest::addColumn<qint32>("previous");
    QTest::addColumn<qint32>("issue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("day");

    // Issues of 2000 to 2009 are stored without their leading zeros.
    QTest::newRow("2000") << 101120 << 102001 << u"000102001"_s << u"2000-01-02"_s;
    QTest::newRow("2009") << 90101120 << 90102001 << u"090102001"_s << u"2009-01-02"_s;
    QTest::newRow("2019") << 190101120 << 190102001 << u"190102001"_s << u"2019-01-02"_s;
}

// The chart shows every issue with its nine digits, the day's first draw without a 断档; the
// grid goes on showing the stored number as it is.
void TestTrendWindow::issuesShowAllNineDigits()
{
    QFETCH(qint32, previous);
    QFETCH(qint32, issue);
    QFETCH(QString, text);
    QFETCH(QString, day);
    start({{1, previous, u"12345"_s}, {2, issue, u"67890"_s}});
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    const QAbstractItemModel *model = trend->chart()->model();
    QCOMPARE(model->rowCount(), 2 + TrendModel::StatisticsRows);
    QCOMPARE(model->index(1, TrendModel::IssueColumn).data().toString(), text);
    QCOMPARE(readRow(trend->chart(), 1, 0, 2), (QStringList{text, u"67890"_s}));
    QCOMPARE(model->index(1, TrendModel::IssueColumn).data(TrendModel::BreakRole).toBool(), false);
    QCOMPARE(model->index(0, TrendModel::IssueColumn).data().toString().size(), 9);
    QCOMPARE(trend->findChild<QComboBox *>(u"范围"_s)->itemText(int(TrendWindow::Range::NewestDay)),
             u"最新一天（%1）"_s.arg(day));
    trend->chooseRange(TrendWindow::Range::NewestDay);
    QCOMPARE(model->rowCount(), 1 + TrendModel::StatisticsRows);

    const QAbstractItemModel *grid = m_app->window().grid()->model();
    QCOMPARE(grid->index(1, 1).data().toString(), QString::number(issue));
}

void TestTrendWindow::emptyStoreShowsOnlyTheStatistics()
{
    start({});
    TrendWindow *trend = openTrend();
    QVERIFY(trend);
    const QAbstractItemModel *model = trend->chart()->model();
    QCOMPARE(model->rowCount(), int(TrendModel::StatisticsRows));
    QCOMPARE(readRow(trend->chart(), 0, 0, 3), (QStringList{u"出现次数"_s, QString(), u"万位 0 出现次数 0"_s}));
    // No draw, no day to name.
    QCOMPARE(trend->findChild<QComboBox *>(u"范围"_s)->itemText(int(TrendWindow::Range::NewestDay)), u"最新一天"_s);
    QCOMPARE(readRow(trend->chart(), TrendModel::SpreadRow, 0, 3), (QStringList{u"分布检验"_s, QString(), u"-"_s}));
    QCOMPARE(trend->pairTable(plans::Pair::LastTwo)->item(3, 7)->text(), u"0"_s);
    QVERIFY(trend->findChild<QLabel *>(u"pairSummary"_s)->text().contains(u"全部100个号码平均遗漏0.0期"_s));
    for (int range = 0; range < TrendWindow::RangeNames.size(); ++range) {
        trend->chooseRange(TrendWindow::Range(range));
        QCOMPARE(model->rowCount(), int(TrendModel::StatisticsRows));
    }
}

// The chart of a 3D history: three positions 百位 十位 个位 of ten columns each, yyyyNNN issues,
// the year's turn without a 断档.
void TestTrendWindow::threeDigitChart()
{
    history::DrawHistory history;
    history.reset(support::newestFirst(Worked3D));
    TrendWindow trend;
    trend.follow(history, Fc3d);
    trend.chooseRange(TrendWindow::Range::All);
    trend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trend));
    ui::TrendView *view = trend.chart();
    const QAbstractItemModel *model = view->model();
    QAbstractItemModelTester tester(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(&trend.game(), &Fc3d);
    QCOMPARE(model->columnCount(), 3 * 10 + 2);
    QCOMPARE(view->horizontalHeader()->count(), 3 * 10 + 2);
    QCOMPARE(model->rowCount(), 6 + TrendModel::StatisticsRows);
    QCOMPARE(headerNames(view, 0, 3), (QStringList{u"期号"_s, u"开奖号码"_s, u"百位0"_s}));
    QCOMPARE(headerNames(view, 12, 1), QStringList{u"十位0"_s});
    QCOMPARE(headerNames(view, 22, 1), QStringList{u"个位0"_s});
    QCOMPARE(headerNames(view, 31, 1), QStringList{u"个位9"_s});
    // Three positions in wider cells: the chart is as wide as five positions of 时时彩.
    for (int column = TrendModel::FirstCellColumn; column < model->columnCount(); ++column)
        QCOMPARE(view->columnWidth(column), ui::TrendView::CellWidth * 5 / 3);
    {
        history::DrawHistory chongqing;
        chongqing.reset(support::newestFirst(Worked));
        TrendWindow five;
        five.follow(chongqing, plans::DefaultGame);
        QCOMPARE(five.chart()->columnWidth(TrendModel::FirstCellColumn), ui::TrendView::CellWidth);
        QCOMPARE(five.chart()->horizontalHeader()->length(), view->horizontalHeader()->length());
    }

    // The year's first draw follows the year's last stored one; 2026004 does not follow 2026002.
    QCOMPARE(readRow(view, 1, 0, 2), (QStringList{u"2025358"_s, u"456"_s}));
    QCOMPARE(readRow(view, 2, 0, 5),
             (QStringList{u"2026001"_s, u"129"_s, u"百位 0 遗漏 3"_s, u"百位 开出 1"_s, u"百位 2 遗漏 3"_s}));
    QCOMPARE(model->index(2, TrendModel::IssueColumn).data().toString(), u"2026001"_s);
    QCOMPARE(readRow(view, 3, 0, 2), (QStringList{u"2026002"_s, u"12345"_s}));
    QCOMPARE(readRow(view, 4, 0, 2), (QStringList{u"2026004 断档"_s, u"429"_s}));
    QList<bool> breaks;
    for (int row = 0; row < 6; ++row)
        breaks.append(model->index(row, TrendModel::IssueColumn).data(TrendModel::BreakRole).toBool());
    QCOMPARE(breaks, (QList<bool>{false, false, false, false, true, false}));

    // 百位 at 2026001: 1 drawn, 4 last one draw back, the rest never in three draws.
    QCOMPARE(readRow(view, 2, 2, 10), cellNames(Fc3d, 0, {3, 0, 3, 3, 1, 3, 3, 3, 3, 3}));
    // The five-digit draw is no 3D draw: no ball, every digit absent, its tooltip says why.
    QCOMPARE(readRow(view, 3, 12, 10), cellNames(Fc3d, 1, {4, 4, 1, 4, 4, 2, 4, 4, 4, 4}));
    QCOMPARE(model->index(3, TrendModel::DigitsColumn).data(Qt::ToolTipRole).toString(),
             u"不是三位数字：这一期在每一位都算作没有开出"_s);
    QCOMPARE(model->index(3, 12 + 2).data(TrendModel::BallRole).toInt(), -1);
    // 个位 at the newest draw: 9 drawn, 6 last four draws back, 3 five back, the rest never.
    QCOMPARE(readRow(view, 5, 22, 10), cellNames(Fc3d, 2, {6, 6, 6, 5, 6, 6, 4, 6, 6, 0}));
    QCOMPARE(model->index(5, 22 + 9).data(TrendModel::BallRole).toInt(), 2);
    QCOMPARE(model->index(5, 22 + 9).data().toString(), u"9"_s);
    QCOMPARE(model->index(5, 22 + 3).data(Qt::ToolTipRole).toString(), u"个位3 遗漏5期"_s);

    // The statistics of the three positions; five three-digit draws are too few for the spread
    // test.
    const int first = 6;
    QCOMPARE(readRow(view, first, 2, 10), figureNames(Fc3d, 0, u"出现次数"_s, {0, 3, 0, 0, 2, 0, 0, 0, 0, 0}));
    QCOMPARE(readRow(view, first + 2, 22, 10), figureNames(Fc3d, 2, u"最大遗漏"_s, {6, 6, 6, 5, 6, 6, 4, 6, 6, 2}));
    QCOMPARE(readRow(view, first + 4, 2, 1), QStringList{u"期数不足（5/需要50期）"_s});
    QCOMPARE(readRow(view, first + 4, 22, 1), QStringList{u"期数不足（5/需要50期）"_s});
    for (int position = 0; position < 3; ++position)
        QCOMPARE(view->columnSpan(first + 4, 2 + position * 10), 10);
}

// The 二星遗漏 tables of 3D: 后二 reads 十位个位, 前二 百位十位.
void TestTrendWindow::threeDigitPairTables()
{
    history::DrawHistory history;
    history.reset(support::newestFirst(Worked3D));
    TrendWindow trend;
    trend.follow(history, Fc3d);
    trend.chooseRange(TrendWindow::Range::All);
    trend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trend));
    QTableWidget *lastTwo = trend.pairTable(plans::Pair::LastTwo);
    QTableWidget *firstTwo = trend.pairTable(plans::Pair::FirstTwo);
    QCOMPARE(pairTitles(trend), (QStringList{u"后二（行：十位，列：个位）"_s, u"前二（行：百位，列：十位）"_s}));
    QCOMPARE(lastTwo->verticalHeaderItem(2)->data(Qt::AccessibleTextRole).toString(), u"十位2"_s);
    QCOMPARE(lastTwo->horizontalHeaderItem(9)->data(Qt::AccessibleTextRole).toString(), u"个位9"_s);
    QCOMPARE(firstTwo->verticalHeaderItem(1)->data(Qt::AccessibleTextRole).toString(), u"百位1"_s);
    QCOMPARE(firstTwo->horizontalHeaderItem(2)->data(Qt::AccessibleTextRole).toString(), u"十位2"_s);

    // 后二 23 56 29 - 29 59, 前二 12 45 12 - 42 15.
    QCOMPARE(readRow(lastTwo, 2, 9, 1), QStringList{u"后二 29 遗漏 1"_s});
    QVERIFY2(lastTwo->item(2, 9)->toolTip().contains(u"出现次数2"_s), qPrintable(lastTwo->item(2, 9)->toolTip()));
    QCOMPARE(lastTwo->item(5, 9)->text(), u"0"_s);
    QCOMPARE(lastTwo->item(2, 3)->text(), u"5"_s);
    // The five-digit draw's 十位个位 is no 3D pair.
    QCOMPARE(lastTwo->item(4, 5)->text(), u"6"_s);
    QCOMPARE(readRow(firstTwo, 1, 2, 1), QStringList{u"前二 12 遗漏 3"_s});
    QVERIFY(firstTwo->item(1, 2)->toolTip().contains(u"出现次数2"_s));
    QCOMPARE(firstTwo->item(1, 5)->text(), u"0"_s);
    QCOMPARE(firstTwo->item(4, 2)->text(), u"1"_s);
}

void TestTrendWindow::randomnessPage_data()
{
    QTest::addColumn<const plans::Game *>("game");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("classes");
    QTest::newRow("重庆时时彩") << &plans::DefaultGame << u"全部1000期：一期之内不像随机，其余 25 项与随机无异"_s
                                << u"（全不同30.2%、一对50.4%、两对10.8%、三条7.2%、葫芦0.9%、四条0.45%、五条0.01%）"_s;
    QTest::newRow("福彩3D") << &Fc3d << u"全部1000期：一期之内不像随机，其余 15 项与随机无异"_s
                            << u"（组六72%、组三27%、豹子1%）"_s;
}

// 1,000 draws whose digits never repeat within a draw, each position fair on its own: the page
// finds 一期之内 and nothing else, for the chosen range, and follows a range chosen while another
// page was in front when it comes to the front.
void TestTrendWindow::randomnessPage()
{
    QFETCH(const plans::Game *, game);
    QFETCH(QString, summary);
    QFETCH(QString, classes);
    QRandomGenerator random(11);
    QList<DrawRecord> draws;
    for (int i = 0; i < 1000; ++i) {
        QList<int> digits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QString number;
        for (int place = 0; place < game->drawLength; ++place)
            number += QString::number(digits.takeAt(random.bounded(int(digits.size()))));
        const qint32 issue = game->issueForm == plans::IssueForm::DayAndDraw
                                 ? 140101000 + (i / 120) * 1000 + i % 120 + 1
                                 : 2013001 + (i / 300) * 1000 + i % 300;
        draws.append({i + 1, issue, number});
    }
    history::DrawHistory history;
    history.reset(support::newestFirst(draws));
    TrendWindow trend;
    trend.follow(history, *game);
    trend.chooseRange(TrendWindow::Range::All);
    trend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trend));
    QCOMPARE(trend.pages()->tabText(2), u"随机性检验"_s);
    trend.pages()->setCurrentIndex(2);

    ui::RandomnessPage *page = trend.randomnessPage();
    QTableWidget *table = page->table();
    QCOMPARE(page->summary()->text(), summary);
    const int rows = 5 * game->drawLength + 1;
    QCOMPARE(table->rowCount(), rows);
    const QString first = game->positions()[0].toString();
    QCOMPARE(readRow(table, 0, 0, 2), (QStringList{u"频率"_s, first}));
    QVERIFY2(readRow(table, 0, 2, 1).at(0).startsWith(u"χ²(9)="_s), qPrintable(readRow(table, 0, 2, 1).at(0)));
    QCOMPARE(readRow(table, game->drawLength, 0, 2), (QStringList{u"大小游程"_s, first}));
    QVERIFY(readRow(table, game->drawLength, 2, 1).at(0).startsWith(u"z="_s));
    QCOMPARE(readRow(table, rows - 1, 0, 2), (QStringList{u"一期之内"_s, u"整期"_s}));
    QCOMPARE(readRow(table, rows - 1, 3, 1), QStringList{u"<0.001"_s});
    QCOMPARE(table->item(rows - 1, ui::RandomnessPage::VerdictColumn)->text(), u"不像随机"_s);
    QCOMPARE(readRow(table, rows - 1, 6, 1), QStringList{u"不像随机"_s});
    QVERIFY(table->item(rows - 1, 0)->background() != table->item(0, 0)->background());
    QCOMPARE(table->item(0, ui::RandomnessPage::VerdictColumn)->text(), u"与随机无异"_s);
    QVERIFY(page->help()->text().contains(classes));
    QVERIFY(page->help()->text().contains(u"找不到可以下注的规律"_s));

    // Thirty draws: every test short of its minimum, with no figure.
    trend.chooseRange(TrendWindow::Range::Last30);
    QCOMPARE(page->summary()->text(), u"最近30期：%1 项检验都期数不足，最少的一项要 40 期"_s.arg(rows));
    QCOMPARE(readRow(table, 0, 0, 7),
             (QStringList{u"频率"_s, first, u"-"_s, u"-"_s, u"-"_s, u"50期"_s, u"期数不足（30/需要50期）"_s}));

    // A range chosen behind another page is shown when the page comes to the front.
    trend.pages()->setCurrentIndex(0);
    trend.chooseRange(TrendWindow::Range::Last200);
    trend.pages()->setCurrentIndex(2);
    QVERIFY2(page->summary()->text().startsWith(u"最近200期："_s), qPrintable(page->summary()->text()));
    QCOMPARE(readRow(table, 0, 5, 2), (QStringList{u"50期"_s, u"与随机无异"_s}));
    // And the chart a range chosen on this page.
    trend.chooseRange(TrendWindow::Range::Last50);
    trend.pages()->setCurrentIndex(0);
    QCOMPARE(trend.model().drawRows(), 50);
    QCOMPARE(trend.model().figures().length, 50);
}

void TestTrendWindow::newestDayOnlyWhereIssuesNameDays_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("newestDay");

    QTest::newRow("时时彩") << u"cqssc"_s
                            << QStringList{u"最近30期"_s,
                                           u"最近50期"_s,
                                           u"最近100期"_s,
                                           u"最近200期"_s,
                                           u"最新一天（2024-01-02）"_s,
                                           u"全部"_s}
                            << int(TrendWindow::Range::NewestDay);
    // One draw a day, its issues name no day: the range would mean nothing, and the default
    // stands in for it.
    QTest::newRow("3D") << u"fc3d"_s
                        << QStringList{u"最近30期"_s, u"最近50期"_s, u"最近100期"_s, u"最近200期"_s, u"全部"_s}
                        << int(TrendWindow::Range::Last100);
}

void TestTrendWindow::newestDayOnlyWhereIssuesNameDays()
{
    QFETCH(QString, game);
    QFETCH(QStringList, items);
    QFETCH(int, newestDay);
    const plans::Game &shown = *plans::findGame(game);
    history::DrawHistory history;
    history.reset(support::newestFirst(&shown == &Fc3d ? Worked3D : Worked));
    // The range remembered is 最新一天.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"suanhaotong"_s, u"suanhaotong"_s)
        .setValue(u"trendWindow/range"_s, int(TrendWindow::Range::NewestDay));
    TrendWindow trend;
    trend.follow(history, shown);
    trend.placeOver(nullptr);
    auto *choice = trend.findChild<QComboBox *>(u"范围"_s);
    QVERIFY(choice);
    QCOMPARE(rangeItems(choice), items);
    QCOMPARE(int(trend.chosenRange()), newestDay);
    QCOMPARE(choice->currentText(), items.at(newestDay == int(TrendWindow::Range::NewestDay) ? 4 : 2));
    QCOMPARE(TrendWindow::rangesOf(shown).contains(TrendWindow::Range::NewestDay),
             newestDay == int(TrendWindow::Range::NewestDay));
    QCOMPARE(trend.chart()->model()->rowCount(),
             int(trend.rangeLength(trend.chosenRange())) + TrendModel::StatisticsRows);
    trend.chooseRange(TrendWindow::Range::All);
    QCOMPARE(choice->currentText(), u"全部"_s);
    QCOMPARE(trend.chosenRange(), TrendWindow::Range::All);
    QCOMPARE(trend.chart()->model()->rowCount(), 6 + TrendModel::StatisticsRows);
    trend.chooseRange(TrendWindow::Range::NewestDay);
    QCOMPARE(int(trend.chosenRange()), newestDay);
}

void TestTrendWindow::followsAnotherGame_data()
{
    QTest::addColumn<bool>("followFirst");
    QTest::newRow("followed, then the history reset") << true;
    QTest::newRow("the history reset, then followed") << false;
}

// The open window switched from 时时彩 to 3D and back takes each game's shape anew.
void TestTrendWindow::followsAnotherGame()
{
    QFETCH(bool, followFirst);
    history::DrawHistory history;
    history.reset(support::newestFirst(Worked));
    TrendWindow trend;
    trend.follow(history, plans::DefaultGame);
    trend.chooseRange(TrendWindow::Range::NewestDay);
    trend.setPendingPlans(plans::derive(plans::DefaultGame, plans::Inputs{u"12395"_s, u"12395"_s, u"240102001"_s}));
    trend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trend));
    ui::TrendView *view = trend.chart();
    const QAbstractItemModel *model = view->model();
    auto *choice = trend.findChild<QComboBox *>(u"范围"_s);
    QCOMPARE(model->columnCount(), 52);
    QVERIFY(!outlined(trend.pairTable(plans::Pair::LastTwo)).isEmpty());

    const auto switchTo = [&](const plans::Game &game, const QList<DrawRecord> &draws) {
        if (followFirst)
            trend.follow(history, game);
        history.reset(support::newestFirst(draws));
        if (!followFirst)
            trend.follow(history, game);
    };
    switchTo(Fc3d, Worked3D);
    QCOMPARE(&trend.game(), &Fc3d);
    QCOMPARE(model->columnCount(), 32);
    QCOMPARE(view->horizontalHeader()->count(), 32);
    QCOMPARE(headerNames(view, 2, 1), QStringList{u"百位0"_s});
    QCOMPARE(headerNames(view, 22, 1), QStringList{u"个位0"_s});
    QCOMPARE(headerNames(view, 31, 1), QStringList{u"个位9"_s});
    // 最新一天 is not offered: the default stands in for it.
    QCOMPARE(trend.chosenRange(), TrendWindow::Range::Last100);
    QCOMPARE(rangeItems(choice).size(), 5);
    QCOMPARE(model->rowCount(), 6 + TrendModel::StatisticsRows);
    QCOMPARE(readRow(view, 2, 0, 2), (QStringList{u"2026001"_s, u"129"_s}));
    QCOMPARE(readRow(view, 5, 22, 10), cellNames(Fc3d, 2, {6, 6, 6, 5, 6, 6, 4, 6, 6, 0}));
    QCOMPARE(readRow(view, 6 + TrendModel::SpreadRow, 22, 1), QStringList{u"期数不足（5/需要50期）"_s});
    QCOMPARE(pairTitles(trend), (QStringList{u"后二（行：十位，列：个位）"_s, u"前二（行：百位，列：十位）"_s}));
    QCOMPARE(trend.pairTable(plans::Pair::FirstTwo)->verticalHeaderItem(1)->data(Qt::AccessibleTextRole).toString(),
             u"百位1"_s);
    QCOMPARE(trend.pairTable(plans::Pair::LastTwo)->item(2, 9)->text(), u"1"_s);
    // The plans given were 时时彩's.
    QVERIFY(outlined(trend.pairTable(plans::Pair::LastTwo)).isEmpty());
    QVERIFY(trend.findChild<QLabel *>(u"pairSummary"_s)->text().contains(u"还没有下期的号码"_s));

    switchTo(plans::DefaultGame, Worked);
    QCOMPARE(&trend.game(), &plans::DefaultGame);
    QCOMPARE(model->columnCount(), 52);
    QCOMPARE(view->horizontalHeader()->count(), 52);
    QCOMPARE(headerNames(view, 0, 3), (QStringList{u"期号"_s, u"开奖号码"_s, u"万位0"_s}));
    QCOMPARE(headerNames(view, 22, 1), QStringList{u"百位0"_s});
    QCOMPARE(headerNames(view, 50, 2), (QStringList{u"个位8"_s, u"个位9"_s}));
    QCOMPARE(
        rangeItems(choice),
        (QStringList{
            u"最近30期"_s, u"最近50期"_s, u"最近100期"_s, u"最近200期"_s, u"最新一天（2024-01-02）"_s, u"全部"_s}));
    QCOMPARE(trend.chosenRange(), TrendWindow::Range::Last100);
    QCOMPARE(readRow(view, 0, 0, 2), (QStringList{u"240101001"_s, u"12345"_s}));
    QCOMPARE(readRow(view, 5, 42, 10), cellNames(4, {4, 6, 6, 6, 6, 0, 6, 6, 6, 6}));
    for (int position = 0; position < 5; ++position)
        QCOMPARE(view->columnSpan(6 + TrendModel::SpreadRow, 2 + position * 10), 10);
    QCOMPARE(model->index(2, TrendModel::DigitsColumn).data(Qt::ToolTipRole).toString(),
             u"不是五位数字：这一期在每一位都算作没有开出"_s);
    QCOMPARE(pairTitles(trend), (QStringList{u"后二（行：十位，列：个位）"_s, u"前二（行：万位，列：千位）"_s}));
    QCOMPARE(trend.pairTable(plans::Pair::FirstTwo)->verticalHeaderItem(1)->data(Qt::AccessibleTextRole).toString(),
             u"万位1"_s);
    QCOMPARE(trend.pairTable(plans::Pair::LastTwo)->item(9, 5)->text(), u"0"_s);
    QCOMPARE(trend.pairTable(plans::Pair::LastTwo)->item(4, 5)->text(), u"2"_s);
}

int main(int argc, char *argv[])
{
    // The offscreen platform with a desktop and a 1366 x 768 laptop at 125%, unless another
    // platform is asked for.
    QTemporaryDir configDir;
    const QString configFile = configDir.filePath(u"screens.json"_s);
    QFile file(configFile);
    if (!configDir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(ScreensConfig) < 0)
        return 1;
    file.close();
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(configFile));
    QApplication app(argc, argv);
    TestTrendWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_trendwindow.moc"
