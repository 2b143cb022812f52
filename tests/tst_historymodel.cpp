#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <QTest>

#include "history/historymodel.h"

using namespace Qt::StringLiterals;

namespace {

// Fills rows x columns with "r,c" texts, so a moved or lost cell shows by its text.
void fillGrid(HistoryModel &grid, int rows, int columns)
{
    grid.setColumnCount(columns);
    grid.setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            grid.writeCell(row, column, u"%1,%2"_s.arg(row).arg(column));
        }
    }
}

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

    void resizeKeepsCellsInside_data();
    void resizeKeepsCellsInside();
    void cellsOutsideTheTable();
    void integerAndTextCells();
    void rewrittenTextsStayIntact();
    void colourRanges();
    void rangesStopAtTheTableEdge();
    void formatCodes();
    void rowHeights();
    void batchSendsOneReset();

private:
    HistoryModel *m_grid = nullptr;
    QAbstractItemModelTester *m_tester = nullptr;
};

void TestHistoryModel::init()
{
    m_grid = new HistoryModel(this);
    m_tester = new QAbstractItemModelTester(m_grid, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
}

void TestHistoryModel::cleanup()
{
    delete m_tester;
    delete m_grid;
}

void TestHistoryModel::resizeKeepsCellsInside_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");

    QTest::newRow("same size") << 3 << 4;
    QTest::newRow("fewer rows") << 1 << 4;
    QTest::newRow("fewer columns") << 3 << 2;
    QTest::newRow("more rows and columns") << 5 << 6;
    QTest::newRow("fewer rows, more columns") << 2 << 5;
    QTest::newRow("no rows") << 0 << 4;
    QTest::newRow("no columns") << 3 << 0;
    QTest::newRow("negative counts") << -1 << -2;
}

// Old cells inside the new size keep their text at their place; all others are empty, and a
// shrink followed by a grow does not bring dropped texts back.
void TestHistoryModel::resizeKeepsCellsInside()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    fillGrid(*m_grid, 3, 4);

    m_grid->setColumnCount(columns);
    m_grid->setRowCount(rows);
    QCOMPARE(m_grid->rowCount(), std::max(rows, 0));
    QCOMPARE(m_grid->columnCount(), std::max(columns, 0));

    m_grid->setRowCount(6);
    m_grid->setColumnCount(6);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            const bool kept = row < std::min(rows, 3) && column < std::min(columns, 4);
            QCOMPARE(m_grid->cellText(row, column), kept ? u"%1,%2"_s.arg(row).arg(column) : QString());
            QCOMPARE(m_grid->data(m_grid->index(row, column)).toString(), m_grid->cellText(row, column));
        }
    }
}

void TestHistoryModel::cellsOutsideTheTable()
{
    fillGrid(*m_grid, 2, 3);
    QSignalSpy changes(m_grid, &HistoryModel::dataChanged);

    for (const auto &[row, column] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 3}, {2, 3}}) {
        m_grid->writeCell(row, column, u"x"_s);
        m_grid->writeCell(row, column, 7);
        QVERIFY(m_grid->cellText(row, column).isEmpty());
    }
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_grid->cellText(1, 2), u"1,2"_s);

    HistoryModel empty;
    QVERIFY(empty.cellText(0, 0).isEmpty());
    QVERIFY(!empty.data(empty.index(0, 0)).isValid());
}

void TestHistoryModel::integerAndTextCells()
{
    m_grid->setColumnCount(3);
    m_grid->setRowCount(1);
    QSignalSpy changes(m_grid, &HistoryModel::dataChanged);

    m_grid->writeCell(0, 0, qint32(0));
    m_grid->writeCell(0, 1, qint32(-2147483647 - 1));
    m_grid->writeCell(0, 2, qint32(123456789));
    QCOMPARE(m_grid->cellText(0, 0), u"0"_s);
    QCOMPARE(m_grid->cellText(0, 1), u"-2147483648"_s);
    QCOMPARE(m_grid->cellText(0, 2), u"123456789"_s);

    m_grid->writeCell(0, 1, u"开奖号码"_s);
    m_grid->writeCell(0, 2, QString());
    QCOMPARE(m_grid->cellText(0, 1), u"开奖号码"_s);
    QCOMPARE(m_grid->cellText(0, 2), QString());
    QCOMPARE(m_grid->cellText(0, 0), u"0"_s);

    QCOMPARE(changes.count(), 5);
    QCOMPARE(changes.last().at(0).toModelIndex(), m_grid->index(0, 2));
}

// Texts share one buffer; rewriting cells many times must not corrupt the texts still in use.
void TestHistoryModel::rewrittenTextsStayIntact()
{
    fillGrid(*m_grid, 50, 3);
    for (int round = 0; round < 40; ++round) {
        for (int row = 0; row < 50; ++row) {
            m_grid->writeCell(row, round % 3, u"round %1 row %2"_s.arg(round).arg(row));
        }
    }
    m_grid->setRowCount(20);
    for (int row = 0; row < 20; ++row) {
        QCOMPARE(m_grid->cellText(row, 0), u"round 39 row %1"_s.arg(row));
        QCOMPARE(m_grid->cellText(row, 1), u"round 37 row %1"_s.arg(row));
        QCOMPARE(m_grid->cellText(row, 2), u"round 38 row %1"_s.arg(row));
    }
}

void TestHistoryModel::colourRanges()
{
    fillGrid(*m_grid, 4, 3);
    QSignalSpy changes(m_grid, &HistoryModel::dataChanged);

    // 0x00BBGGRR: red in the low byte.
    m_grid->setRangeColourA(1, 1, 3, 1, 0x80A080);
    m_grid->setRangeColourB(1, 1, 3, 1, 0x00FFFF);
    m_grid->setRangeColourA(0, 0, 3, 2, 0xFF8080);
    m_grid->setRangeColourA(2, 2, 2, 2, 0x0000FF);

    auto background = [this](int row, int column) {
        return brushColour(m_grid->data(m_grid->index(row, column), Qt::BackgroundRole));
    };
    auto foreground = [this](int row, int column) {
        return brushColour(m_grid->data(m_grid->index(row, column), Qt::ForegroundRole));
    };
    // The later, larger rectangle covers the first one entirely.
    QCOMPARE(background(1, 1), QColor(128, 128, 255));
    QCOMPARE(background(0, 0), QColor(128, 128, 255));
    QCOMPARE(background(2, 2), QColor(255, 0, 0));
    QCOMPARE(background(3, 2), QColor(128, 128, 255));
    QCOMPARE(foreground(1, 1), QColor(255, 255, 0));
    QCOMPARE(foreground(3, 1), QColor(255, 255, 0));
    QVERIFY(!m_grid->data(m_grid->index(0, 1), Qt::ForegroundRole).isValid());
    QVERIFY(!m_grid->data(m_grid->index(1, 0), Qt::ForegroundRole).isValid());

    QCOMPARE(changes.count(), 4);
    const QList<QVariant> first = changes.first();
    QCOMPARE(first.at(0).toModelIndex(), m_grid->index(1, 1));
    QCOMPARE(first.at(1).toModelIndex(), m_grid->index(3, 1));
    QCOMPARE(first.at(2).value<QList<int>>(), QList<int>{Qt::BackgroundRole});
    QCOMPARE(changes.at(1).at(2).value<QList<int>>(), QList<int>{Qt::ForegroundRole});
}

void TestHistoryModel::rangesStopAtTheTableEdge()
{
    fillGrid(*m_grid, 3, 3);
    QSignalSpy changes(m_grid, &HistoryModel::dataChanged);

    // An empty rectangle, as for a table without data rows, colours nothing.
    m_grid->setRangeColourA(1, 1, 0, 1, 0x0000FF);
    QCOMPARE(changes.count(), 0);

    m_grid->setRangeColourA(1, 1, 10, 10, 0x00FF00);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.last().at(1).toModelIndex(), m_grid->index(2, 2));

    // Cells dropped by a shrink lose their colour; cells that come back later are plain.
    m_grid->setRowCount(2);
    m_grid->setColumnCount(2);
    m_grid->setRowCount(5);
    m_grid->setColumnCount(5);
    QVERIFY(m_grid->data(m_grid->index(1, 1), Qt::BackgroundRole).isValid());
    QVERIFY(!m_grid->data(m_grid->index(2, 1), Qt::BackgroundRole).isValid());
    QVERIFY(!m_grid->data(m_grid->index(1, 2), Qt::BackgroundRole).isValid());
    QVERIFY(!m_grid->data(m_grid->index(4, 4), Qt::BackgroundRole).isValid());
}

void TestHistoryModel::formatCodes()
{
    fillGrid(*m_grid, 3, 3);
    m_grid->setRangeFormat(0, 0, 2, 2, 2);
    m_grid->setRangeFormat(2, 0, 2, 2, 0);

    auto alignment = [this](int row, int column) {
        return m_grid->data(m_grid->index(row, column), Qt::TextAlignmentRole);
    };
    QCOMPARE(alignment(0, 0).toInt(), int(Qt::AlignCenter));
    QCOMPARE(alignment(1, 2).toInt(), int(Qt::AlignCenter));
    QVERIFY(!alignment(2, 1).isValid());
}

void TestHistoryModel::rowHeights()
{
    fillGrid(*m_grid, 3, 1);
    QSignalSpy heights(m_grid, &HistoryModel::rowHeightChanged);

    m_grid->setRowHeight(0, 30);
    m_grid->setRowHeight(3, 30);
    m_grid->setRowHeight(-1, 30);
    QCOMPARE(heights.count(), 1);
    QCOMPARE(heights.first(), (QList<QVariant>{0, 30}));
    QCOMPARE(m_grid->rowHeight(0), 30);
    QCOMPARE(m_grid->rowHeight(1), 0);
    QCOMPARE(m_grid->rowHeight(3), 0);

    m_grid->setRowHeight(2, 44);
    m_grid->setRowCount(2);
    m_grid->setRowCount(3);
    QCOMPARE(m_grid->rowHeight(2), 0);
    QCOMPARE(m_grid->rowHeight(0), 30);
}

// A load changes every cell; views get one reset, then the heights they lost with it.
void TestHistoryModel::batchSendsOneReset()
{
    fillGrid(*m_grid, 2, 2);
    m_grid->setRowHeight(1, 12);
    QSignalSpy resets(m_grid, &HistoryModel::modelReset);
    QSignalSpy changes(m_grid, &HistoryModel::dataChanged);
    QSignalSpy inserts(m_grid, &HistoryModel::rowsInserted);
    QSignalSpy heights(m_grid, &HistoryModel::rowHeightChanged);

    m_grid->beginBatch();
    m_grid->beginBatch();
    m_grid->setColumnCount(3);
    m_grid->setRowCount(1000);
    m_grid->setRowHeight(0, 30);
    m_grid->setRangeColourA(1, 1, 999, 1, 0x80A080);
    for (int row = 0; row < 1000; ++row) {
        m_grid->writeCell(row, 0, row);
    }
    m_grid->endBatch();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(heights.count(), 0);
    m_grid->endBatch();

    QCOMPARE(resets.count(), 1);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(heights.count(), 2);
    QCOMPARE(heights.at(0), (QList<QVariant>{0, 30}));
    QCOMPARE(heights.at(1), (QList<QVariant>{1, 12}));
    QCOMPARE(m_grid->rowCount(), 1000);
    QCOMPARE(m_grid->cellText(999, 0), u"999"_s);
    QCOMPARE(m_grid->cellText(1, 1), u"1,1"_s);

    m_grid->endBatch();
    QCOMPARE(resets.count(), 1);
}

QTEST_GUILESS_MAIN(TestHistoryModel)
#include "tst_historymodel.moc"
