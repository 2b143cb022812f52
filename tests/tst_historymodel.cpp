/*
 * Checks the table model that shows the draw history, with the header as row 0 and the draws from
 * row 1 on. The first tests hand finished lists to the model and compare texts, colours, heights
 * and signals. The last two let it follow a history object, which shows the newest draws first and
 * is completed with the whole table later. There the question is whether the model keeps its rows
 * and adds the older ones below, or starts anew with a reset. A model tester watches the grid
 * during every test and reports broken model rules as failures.
 */
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <QTest>

#include "history/drawhistory.h"
#include "history/drawlist.h"
#include "ui/historymodel.h"

using namespace Qt::StringLiterals;
using history::DrawRecord;
using ui::HistoryModel;

namespace {

// The field names and the draws are set independently, so a test can give a table more fields, or
// another order, than the draws have.
history::DrawList drawList(const QStringList &fieldNames, const QList<DrawRecord> &draws)
{
    history::DrawList list;
    list.setFieldNames(fieldNames);
    for (const DrawRecord &draw : draws) {
        list.append(draw);
    }
    return list;
}

const QStringList DrawFields{u"序号"_s, u"期号"_s, u"开奖号码"_s};

// A cell without a colour returns an invalid variant. It becomes an invalid QColor, which equals
// the default one the tests use for no colour.
QColor brushColour(const QVariant &value)
{
    return value.isValid() ? qvariant_cast<QBrush>(value).color() : QColor();
}

} // namespace

class TestHistoryModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyUntilTheFirstLoad();
    void cellTexts_data();
    void cellTexts();
    void cellsOutsideTheGrid();
    void unreadableTableLeavesTheHeaderRowAlone();
    void coloursAndAlignment();
    void headerRowHeight();
    void loadSendsOneReset();
    void textsSurviveManyLoads();
    void drawListIsCompact();
    void followsTheHistory_data();
    void followsTheHistory();
    void keepsTheWholeTableWhileItIsReadAgain();

private:
    // As the controller does: it keeps the list, the model shows it.
    void show(history::DrawList draws);

    HistoryModel *m_grid = nullptr;
    // Watches m_grid from init() on, and is therefore deleted before it in cleanup().
    QAbstractItemModelTester *m_tester = nullptr;
};

void TestHistoryModel::show(history::DrawList draws)
{
    // The list is moved, not copied, and becomes const, so nothing can change it while the model
    // shows it.
    m_grid->setDraws(std::make_shared<const history::DrawList>(std::move(draws)));
}

void TestHistoryModel::init()
{
    m_grid = new HistoryModel(this);
    // In this mode a broken model rule, such as a wrong row count around an insert, fails the
    // running test instead of only printing a warning.
    m_tester = new QAbstractItemModelTester(m_grid, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
}

void TestHistoryModel::cleanup()
{
    delete m_tester;
    delete m_grid;
}

// Before the first load not even the header row exists. That differs from loading an empty list,
// which leaves one row.
void TestHistoryModel::emptyUntilTheFirstLoad()
{
    QCOMPARE(m_grid->rowCount(), 0);
    QCOMPARE(m_grid->columnCount(), 0);
    QCOMPARE(m_grid->rowHeight(0), 0);
    QVERIFY(m_grid->cellText(0, 0).isEmpty());
    QVERIFY(!m_grid->data(m_grid->index(0, 0)).isValid());
}

// The expected texts include the header as their first row, so a table without draws still expects
// one row.
void TestHistoryModel::cellTexts_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<DrawRecord>>("draws");
    QTest::addColumn<QList<QStringList>>("expected");

    QTest::newRow("no draws") << DrawFields << QList<DrawRecord>{}
                              << QList<QStringList>{{u"序号"_s, u"期号"_s, u"开奖号码"_s}};
    QTest::newRow("draws in the order given")
        << DrawFields << QList<DrawRecord>{{3, 20240103, u"33333"_s}, {1, 20240101, u"11111"_s}}
        << QList<QStringList>{{u"序号"_s, u"期号"_s, u"开奖号码"_s},
                              {u"3"_s, u"20240103"_s, u"33333"_s},
                              {u"1"_s, u"20240101"_s, u"11111"_s}};
    // Covers both ends of the int range. The lowest is written as a subtraction because 2147483648
    // alone does not fit an int. The last text mixes digits, a space and Chinese characters, which
    // must come through unchanged.
    QTest::newRow("decimal texts of the numbers")
        << DrawFields << QList<DrawRecord>{{0, 123456789, u""_s}, {-2147483647 - 1, 2147483647, u"1234567890 开奖"_s}}
        << QList<QStringList>{{u"序号"_s, u"期号"_s, u"开奖号码"_s},
                              {u"0"_s, u"123456789"_s, u""_s},
                              {u"-2147483648"_s, u"2147483647"_s, u"1234567890 开奖"_s}};
    // The header follows the table; the draws keep their columns, a fourth stays empty.
    QTest::newRow("fields in another order and a fourth one")
        << QStringList{u"开奖号码"_s, u"期号"_s, u"序号"_s, u"备注"_s} << QList<DrawRecord>{{7, 8, u"90123"_s}}
        << QList<QStringList>{{u"开奖号码"_s, u"期号"_s, u"序号"_s, u"备注"_s}, {u"7"_s, u"8"_s, u"90123"_s, u""_s}};
}

void TestHistoryModel::cellTexts()
{
    QFETCH(QStringList, fields);
    QFETCH(QList<DrawRecord>, draws);
    QFETCH(QList<QStringList>, expected);

    show(drawList(fields, draws));
    QCOMPARE(m_grid->rowCount(), expected.size());
    QCOMPARE(m_grid->columnCount(), fields.size());
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        for (int column = 0; column < m_grid->columnCount(); ++column) {
            QCOMPARE(m_grid->cellText(row, column), expected.at(row).at(column));
            // What a view shows and a screen reader reads.
            QCOMPARE(m_grid->data(m_grid->index(row, column)).toString(), expected.at(row).at(column));
        }
    }
}

void TestHistoryModel::cellsOutsideTheGrid()
{
    show(drawList(DrawFields, {{1, 2, u"12345"_s}}));
    // One draw gives rows 0 and 1 and columns 0 to 2. The pairs step over each edge in turn, and
    // {2, 3} over two at once; each must give an empty text.
    for (const auto &[row, column] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 3}, {2, 3}, {1, 3}}) {
        QVERIFY(m_grid->cellText(row, column).isEmpty());
    }
    // The last cell inside the grid, to show that the bounds are not drawn too tightly.
    QCOMPARE(m_grid->cellText(1, 2), u"12345"_s);
}

// The refresh cycle reads rows 1 and 2 after every load and gets empty texts.
void TestHistoryModel::unreadableTableLeavesTheHeaderRowAlone()
{
    show(drawList(DrawFields, {{1, 2, u"12345"_s}, {3, 4, u"67890"_s}}));
    // A default list has neither fields nor draws. The grid then keeps one row of height 30 but no
    // columns, and texts of the earlier load must not shine through.
    show(history::DrawList());
    QCOMPARE(m_grid->rowCount(), 1);
    QCOMPARE(m_grid->columnCount(), 0);
    QCOMPARE(m_grid->rowHeight(0), 30);
    QVERIFY(m_grid->cellText(1, 2).isEmpty());
    QVERIFY(m_grid->cellText(2, 2).isEmpty());
    QVERIFY(m_grid->cellText(1, 1).isEmpty());
}

// 期号 and 开奖号码 are coloured in the draw rows only; every cell, the header's too, is centred.
void TestHistoryModel::coloursAndAlignment()
{
    // The fourth field checks that the colours belong to columns 1 and 2 alone and do not run on
    // to the right.
    show(drawList(DrawFields + QStringList{u"备注"_s}, {{1, 2, u"12345"_s}, {3, 4, u"67890"_s}}));
    // A default QColor is invalid and stands for a cell that brings no brush of its own.
    const QColor none;
    const QList<QList<QColor>> backgrounds{{none, none, none, none},
                                           {none, QColor(128, 160, 128), QColor(128, 128, 255), none},
                                           {none, QColor(128, 160, 128), QColor(128, 128, 255), none}};
    const QList<QList<QColor>> foregrounds{{none, none, none, none},
                                           {none, QColor(255, 255, 0), QColor(0, 255, 0), none},
                                           {none, QColor(255, 255, 0), QColor(0, 255, 0), none}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QModelIndex index = m_grid->index(row, column);
            QCOMPARE(brushColour(m_grid->data(index, Qt::BackgroundRole)), backgrounds.at(row).at(column));
            QCOMPARE(brushColour(m_grid->data(index, Qt::ForegroundRole)), foregrounds.at(row).at(column));
            QCOMPARE(m_grid->data(index, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
            // Roles the model does not serve must give invalid values, or views would show icons
            // and tooltips nobody asked for.
            QVERIFY(!m_grid->data(index, Qt::DecorationRole).isValid());
            QVERIFY(!m_grid->data(index, Qt::ToolTipRole).isValid());
        }
    }
    QCOMPARE(HistoryModel::IssueBackground, QColor(128, 160, 128));
    QCOMPARE(HistoryModel::DigitsText, QColor(0, 255, 0));
}

// Only the header has a height of its own. A draw row answers 0, and so does a row outside the
// grid: with two draws, row 3 is already past the end.
void TestHistoryModel::headerRowHeight()
{
    show(drawList(DrawFields, {{1, 2, u"12345"_s}, {3, 4, u"67890"_s}}));
    QCOMPARE(m_grid->rowHeight(0), 30);
    QCOMPARE(m_grid->rowHeight(1), 0);
    QCOMPARE(m_grid->rowHeight(2), 0);
    QCOMPARE(m_grid->rowHeight(3), 0);
    QCOMPARE(m_grid->rowHeight(-1), 0);
}

// A load changes every cell; views get one reset, then the header height they lost with it.
void TestHistoryModel::loadSendsOneReset()
{
    // This load comes before the spies are set up, so that only the second one is counted.
    show(drawList(DrawFields, {{1, 2, u"12345"_s}}));
    QSignalSpy resets(m_grid, &HistoryModel::modelReset);
    QSignalSpy changes(m_grid, &HistoryModel::dataChanged);
    QSignalSpy inserts(m_grid, &HistoryModel::rowsInserted);
    QSignalSpy heights(m_grid, &HistoryModel::rowHeightChanged);
    int rowsAtReset = -1;
    // Views read the model again during the reset, so the new row count must already hold at that
    // point. The height may only be announced afterwards.
    connect(m_grid, &HistoryModel::modelReset, this, [&] {
        rowsAtReset = m_grid->rowCount();
        QCOMPARE(heights.count(), 0);
    });

    QList<DrawRecord> draws;
    // Counts down, so draw 999 lands in row 1 with the text 00999, and draw 1 lands in row 999
    // with the issue 20240001.
    for (int i = 999; i >= 1; --i) {
        draws.append({i, 20240000 + i, u"%1"_s.arg(i, 5, 10, QChar(u'0'))});
    }
    show(drawList(DrawFields, draws));

    QCOMPARE(resets.count(), 1);
    // 999 draws and the header row.
    QCOMPARE(rowsAtReset, 1000);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(heights.count(), 1);
    // The signal carries the row and its height: row 0, 30 pixels.
    QCOMPARE(heights.first(), (QList<QVariant>{0, 30}));
    QCOMPARE(m_grid->cellText(999, 1), u"20240001"_s);
    QCOMPARE(m_grid->cellText(1, 2), u"00999"_s);
}

// Texts of one load share one arena; a load after many others shows its own texts only.
void TestHistoryModel::textsSurviveManyLoads()
{
    // Each round loads one draw less, from 50 down to 11. Rows and texts of a longer earlier load
    // would therefore show up at the end.
    for (int round = 0; round < 40; ++round) {
        QList<DrawRecord> draws;
        for (int i = 0; i < 50 - round; ++i) {
            draws.append({i, round, u"round %1 draw %2"_s.arg(round).arg(i)});
        }
        show(drawList(DrawFields, draws));
    }
    // Round 39 has 50 - 39 = 11 draws, and the header makes 12 rows.
    QCOMPARE(m_grid->rowCount(), 12);
    for (int row = 1; row < 12; ++row) {
        QCOMPARE(m_grid->cellText(row, 2), u"round 39 draw %1"_s.arg(row - 1));
    }
}

// 序号 and 期号 take four bytes each, a text its UTF-8 bytes and a four-byte end.
void TestHistoryModel::drawListIsCompact()
{
    history::DrawList list;
    // Room for 1000 draws and for 5000 bytes of text, five for each draw.
    list.reserve(1000, 5000);
    for (int i = 0; i < 1000; ++i) {
        list.append(i, 20240000 + i, QByteArrayView("12345"));
    }
    // Gives back spare capacity first, so that the figure below measures the content and not the
    // way the list grew.
    list.squeeze();
    QCOMPARE(list.size(), 1000);
    QCOMPARE(list.at(999), (DrawRecord{999, 20240999, u"12345"_s}));
    // Two numbers of four bytes, five bytes of digits and a four-byte end make 17 for each draw.
    // With 64 bytes allowed on top, the limit is 17064.
    QVERIFY2(list.memoryBytes() <= 1000 * 17 + 64, qPrintable(QString::number(list.memoryBytes())));
}

using Draws = QList<DrawRecord>;

void TestHistoryModel::followsTheHistory_data()
{
    QTest::addColumn<Draws>("newest");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<Draws>("whole");
    // Whether the grid keeps the rows it shows (and adds the older ones below), or is made anew.
    QTest::addColumn<bool>("kept");

    const Draws newest{{9, 240101009, u"90000"_s}, {8, 240101008, u"80000"_s}};
    const Draws older{{7, 240101007, u"70000"_s}, {6, 240101006, u"60000"_s}, {5, 240101005, u"50000"_s}};
    // The whole table starts with exactly the two draws shown, so they stay and three rows are
    // added.
    QTest::newRow("older draws below the newest") << newest << DrawFields << newest + older << true;
    QTest::newRow("nothing older") << newest << DrawFields << newest << true;
    // A download stored in between: the first rows are no longer the ones shown.
    QTest::newRow("a newer draw came in between")
        << newest << DrawFields << Draws{{10, 240101010, u"00000"_s}} + newest + older << false;
    // The numbers of the first draw are the same and only its digits differ, so comparing numbers
    // alone would wrongly keep the old row.
    QTest::newRow("a shown draw was replaced")
        << newest << DrawFields << Draws{{9, 240101009, u"99999"_s}, {8, 240101008, u"80000"_s}} + older << false;
    // The draws still match, but a fourth column changes the shape of the grid, and that needs a
    // reset.
    QTest::newRow("the table's fields changed")
        << newest << QStringList{u"序号"_s, u"期号"_s, u"开奖号码"_s, u"备注"_s} << newest + older << false;
    QTest::newRow("fewer draws than shown") << newest << DrawFields << newest.mid(0, 1) << false;
}

void TestHistoryModel::followsTheHistory()
{
    QFETCH(Draws, newest);
    QFETCH(QStringList, fields);
    QFETCH(Draws, whole);
    QFETCH(bool, kept);

    history::DrawHistory history;
    // Following an empty history shows nothing, not even a header.
    m_grid->follow(history);
    QCOMPARE(m_grid->rowCount(), 0);
    QSignalSpy resets(m_grid, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m_grid, &QAbstractItemModel::rowsInserted);

    history.showNewest(drawList(DrawFields, newest));
    // Loading lasts from showNewest() until complete().
    QVERIFY(history.isLoading());
    QCOMPARE(resets.size(), 1);
    QCOMPARE(m_grid->rowCount(), newest.size() + 1);
    QCOMPARE(m_grid->cellText(1, HistoryModel::DigitsColumn), newest.first().digits);

    QSignalSpy completed(&history, &history::DrawHistory::completed);
    history.complete(drawList(fields, whole));
    QVERIFY(!history.isLoading());
    QCOMPARE(completed.size(), 1);
    // Kept rows without older draws to add must cause no insert at all.
    const bool grew = kept && whole.size() > newest.size();
    // The first reset comes from showNewest(). A second one is due only when the rows shown cannot
    // stay.
    QCOMPARE(resets.size(), kept ? 1 : 2);
    QCOMPARE(inserted.size(), grew ? 1 : 0);
    if (grew) {
        // Row 0 is the header row: the older draws start below the shown ones.
        QCOMPARE(inserted.first().at(1).toInt(), newest.size() + 1);
        // The signal's second and third arguments are the first and last new row, both included.
        // Two draws shown out of five give rows 3 to 5.
        QCOMPARE(inserted.first().at(2).toInt(), whole.size());
    }
    QCOMPARE(m_grid->rowCount(), whole.size() + 1);
    QCOMPARE(m_grid->columnCount(), fields.size());
    for (qsizetype i = 0; i < whole.size(); ++i)
        QCOMPARE(m_grid->cellText(int(i) + 1, HistoryModel::DigitsColumn), whole.at(i).digits);

    // A grid made later shows what the history holds at once.
    HistoryModel late;
    // It takes the list the history already has and needs no further signal to fill itself.
    late.follow(history);
    QCOMPARE(late.rowCount(), whole.size() + 1);
}

void TestHistoryModel::keepsTheWholeTableWhileItIsReadAgain()
{
    // Each refresh reads the newest draws, then the whole table again: a grid that already shows
    // them keeps its rows, and the windows that read every draw keep their figures.
    const Draws whole{{3, 240101003, u"30000"_s}, {2, 240101002, u"20000"_s}, {1, 240101001, u"10000"_s}};
    history::DrawHistory history;
    // Hands over the whole table in one step, so the grid starts with all three draws.
    history.reset(drawList(DrawFields, whole));
    m_grid->follow(history);
    QSignalSpy resets(m_grid, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m_grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy completed(&history, &history::DrawHistory::completed);

    // The two newest draws equal the first two already shown, so the history keeps the longer list
    // and still counts as whole while loading.
    history.showNewest(drawList(DrawFields, whole.mid(0, 2)));
    QVERIFY(history.isLoading());
    QVERIFY(history.isWhole());
    QCOMPARE(m_grid->rowCount(), whole.size() + 1);
    history.complete(drawList(DrawFields, whole));
    QVERIFY(!history.isLoading());
    QCOMPARE(resets.size(), 0);
    // The table read again is the same as before, so those who wait for this signal have nothing
    // to recompute.
    QCOMPARE(completed.size(), 0);

    // An import that added older draws: they come below.
    history.showNewest(drawList(DrawFields, whole.mid(0, 2)));
    // One draw more at the end of an otherwise equal table. The spies still stand at zero from the
    // cycle above, so the counts below belong to this call alone.
    history.complete(drawList(DrawFields, whole + Draws{{0, 231231120, u"00000"_s}}));
    QCOMPARE(resets.size(), 0);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(completed.size(), 1);
    // Three draws fill rows 1 to 3, so the added one is in row 4.
    QCOMPARE(m_grid->cellText(int(whole.size()) + 1, HistoryModel::IssueColumn), u"231231120"_s);
}

// The model uses colours and brushes only as values, which works without a GUI application.
QTEST_GUILESS_MAIN(TestHistoryModel)
#include "tst_historymodel.moc"
