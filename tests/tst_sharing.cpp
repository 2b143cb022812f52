#include <cmath>
#include <functional>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

#include "history/drawhistory.h"
#include "history/drawrecord.h"
#include "plans/game.h"
#include "plans/planrecord.h"
#include "tests/support/contextmenu.h"
#include "tests/support/fakes.h"
#include "tests/support/readonly.h"
#include "tests/support/storedlist.h"
#include "ui/platform.h"
#include "ui/randomnesspage.h"
#include "ui/recordwindow.h"
#include "ui/sharing.h"
#include "ui/trendchart.h"
#include "ui/trendwindow.h"
#include "ui/usersettings.h"

using namespace Qt::StringLiterals;
using history::DrawRecord;
using ui::RecordWindow;
using ui::TrendModel;
using ui::TrendWindow;

namespace {

const plans::Game &Fc3d = *plans::findGame(u"fc3d");

// count draws of the game, oldest first, one a day for 福彩3D and 120 a day for 时时彩, the digits
// spread over every position.
QList<DrawRecord> drawsOf(const plans::Game &game, int count)
{
    QList<DrawRecord> draws;
    for (int i = 0; i < count; ++i) {
        const qint32 issue = game.issueForm == plans::IssueForm::YearAndDraw
                                 ? 2025001 + i % 300 + (i / 300) * 1000
                                 : 140101000 + (i / 120) * 1000 + i % 120 + 1;
        draws.append({i + 1, issue, u"%1"_s.arg((i * 7919 + 13) % 100000, 5, 10, QChar(u'0')).right(game.drawLength)});
    }
    return draws;
}

// Prints as the print dialog's printer would, into a PDF file of its own, and keeps the captions
// it was asked to print.
class PdfPrinting final : public ui::Printing
{
public:
    explicit PdfPrinting(QString file)
        : m_file(std::move(file))
    {}

    void print(const QString &title,
               QPageLayout::Orientation orientation,
               const std::function<void(QPrinter &)> &paint) override
    {
        titles.append(title);
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_file);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientation);
        pageSize = QSize(printer.width(), printer.height());
        dpi = printer.logicalDpiY();
        paint(printer);
    }

    QStringList titles;
    QSize pageSize;
    int dpi = 0;

private:
    QString m_file;
};

// What a command prints, or nothing where it is not installed or failed.
std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<QString> pdfText(const QString &file)
{
    return run(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, file, u"-"_s});
}

std::optional<int> pdfPages(const QString &file)
{
    const std::optional<QString> info = run(u"pdfinfo"_s, {file});
    if (!info)
        return std::nullopt;
    const QRegularExpressionMatch pages =
        QRegularExpression(u"^Pages:\\s+(\\d+)$"_s, QRegularExpression::MultilineOption).match(*info);
    return pages.hasMatch() ? std::optional(pages.captured(1).toInt()) : std::nullopt;
}

// The cells' texts of the HTML the clipboard holds, header cells too, in their order.
QStringList htmlCells(const QString &html)
{
    QStringList cells;
    QRegularExpressionMatchIterator found = QRegularExpression(u"<t[dh]>(.*?)</t[dh]>"_s).globalMatch(html);
    while (found.hasNext())
        cells.append(found.next().captured(1));
    return cells;
}

// A view's whole content as the picture shows it, in the screen's pixels: the frame, the headers,
// every column and every row.
QSize wholeSize(const QTableView &view)
{
    int width = 2 * view.frameWidth() + (view.verticalHeader()->isHidden() ? 0 : view.verticalHeader()->width());
    for (int column = 0; column < view.model()->columnCount(); ++column)
        width += view.columnWidth(column);
    int height = 2 * view.frameWidth() + view.horizontalHeader()->height();
    for (int row = 0; row < view.model()->rowCount(); ++row)
        height += view.rowHeight(row);
    return {width, height};
}

// The centre of a cell in the whole picture, in the screen's pixels.
QPointF cellCentre(const QTableView &view, int row, int column)
{
    double x = view.frameWidth() + (view.verticalHeader()->isHidden() ? 0 : view.verticalHeader()->width());
    for (int before = 0; before < column; ++before)
        x += view.columnWidth(before);
    double y = view.frameWidth() + view.horizontalHeader()->height();
    for (int before = 0; before < row; ++before)
        y += view.rowHeight(before);
    return {x + view.columnWidth(column) / 2.0, y + view.rowHeight(row) / 2.0};
}

bool near(QColor seen, QColor expected, int tolerance)
{
    return std::abs(seen.red() - expected.red()) <= tolerance && std::abs(seen.green() - expected.green()) <= tolerance
           && std::abs(seen.blue() - expected.blue()) <= tolerance;
}

QString colourText(QColor colour)
{
    return u"%1,%2,%3"_s.arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

} // namespace

class TestSharing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void threeItemsLeadEachMenu_data();
    void threeItemsLeadEachMenu();
    void shortcutsServeThePartWithTheFocus();
    void clipboardHoldsTheCells_data();
    void clipboardHoldsTheCells();
    void chartOnTheClipboardIsItsPicture();
    void trendPictureHoldsTheWholeRange_data();
    void trendPictureHoldsTheWholeRange();
    void recordChartPictureShowsTheBand();
    void pdfHoldsTheTexts_data();
    void pdfHoldsTheTexts();
    void printedTrendFillsItsPages_data();
    void printedTrendFillsItsPages();
    void testsPrintedWithTheirRange();
    void printedChartIsOnePage();
    void failedWriteLeavesNoFile_data();
    void failedWriteLeavesNoFile();
    void saveDialogRemembersItsFolder();
    void recordCaptionsNameWhatTheyShow_data();
    void recordCaptionsNameWhatTheyShow();
    void tableKeepsItsOwnItems();
    void tooLargeAPictureIsNotSaved();

private:
    // A shown trend window of the game's draws (count of them), in the given range, with the fakes.
    TrendWindow *showTrend(const plans::Game &game, int count, TrendWindow::Range range);
    RecordWindow *showRecord(const plans::Game &game, int count);
    QWidget *part(const QString &name);
    QString savePath(const QString &name) const;

    std::optional<QTemporaryDir> m_folder;
    std::unique_ptr<history::DrawHistory> m_history;
    std::unique_ptr<TrendWindow> m_trend;
    std::unique_ptr<RecordWindow> m_record;
    support::FakeFileChooser m_files;
    support::FakeMessageBoxes m_messages;
    std::unique_ptr<PdfPrinting> m_printing;
};

void TestSharing::init()
{
    m_folder.emplace();
    QVERIFY(m_folder->isValid());
    ui::userSettings()->remove(ui::SettingKey::PictureFolder);
    m_history = std::make_unique<history::DrawHistory>();
    m_files = {};
    m_messages = {};
    m_printing = std::make_unique<PdfPrinting>(m_folder->filePath(u"printed.pdf"_s));
    QGuiApplication::clipboard()->clear();
}

void TestSharing::cleanup()
{
    m_trend.reset();
    m_record.reset();
    m_history.reset();
    m_folder.reset();
}

TrendWindow *TestSharing::showTrend(const plans::Game &game, int count, TrendWindow::Range range)
{
    m_trend = std::make_unique<TrendWindow>();
    m_trend->sharing()->useDesk(m_files, m_messages, *m_printing);
    m_trend->resize(TrendWindow::DefaultSize);
    m_history->reset(support::newestFirst(drawsOf(game, count)));
    m_trend->follow(*m_history, game);
    m_trend->chooseRange(range);
    m_trend->show();
    if (!QTest::qWaitForWindowExposed(m_trend.get()))
        return nullptr;
    return m_trend.get();
}

RecordWindow *TestSharing::showRecord(const plans::Game &game, int count)
{
    m_record = std::make_unique<RecordWindow>();
    m_record->sharing()->useDesk(m_files, m_messages, *m_printing);
    m_record->resize(RecordWindow::DefaultSize);
    m_history->reset(support::newestFirst(drawsOf(game, count)));
    m_record->follow(*m_history, game, plans::stakesOf(game));
    m_record->chooseChart(ui::ChartKind::HitRate);
    m_record->show();
    if (!QTest::qWaitForWindowExposed(m_record.get()))
        return nullptr;
    return m_record.get();
}

// The parts by name: "record chart", "summary", "latest", "trend chart", "后二", "前二", "随机性检验".
QWidget *TestSharing::part(const QString &name)
{
    if (name == u"record chart"_s)
        return m_record->chartView();
    if (name == u"summary"_s)
        return m_record->summary();
    if (name == u"latest"_s)
        return m_record->latestIssues();
    if (name == u"trend chart"_s)
        return m_trend->chart();
    if (name == u"后二"_s) {
        m_trend->pages()->setCurrentIndex(1);
        return m_trend->pairTable(plans::Pair::LastTwo);
    }
    if (name == u"前二"_s) {
        m_trend->pages()->setCurrentIndex(1);
        return m_trend->pairTable(plans::Pair::FirstTwo);
    }
    if (name == u"随机性检验"_s) {
        m_trend->pages()->setCurrentWidget(m_trend->randomnessPage());
        return m_trend->randomnessPage()->table();
    }
    return nullptr;
}

QString TestSharing::savePath(const QString &name) const
{
    return m_folder->filePath(name);
}

void TestSharing::threeItemsLeadEachMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("keyboard");
    for (const char *name : {"record chart", "summary", "latest", "trend chart", "后二", "前二", "随机性检验"}) {
        QTest::addRow("%s, mouse", name) << QString::fromUtf8(name) << false;
        QTest::addRow("%s, menu key", name) << QString::fromUtf8(name) << true;
    }
}

// Each chart and table offers 保存图片..., 复制 and 打印... first in its menu, each with its
// shortcut for the part with the focus; the menu's 复制 copies that part.
void TestSharing::threeItemsLeadEachMenu()
{
    QFETCH(QString, name);
    QFETCH(bool, keyboard);
    const bool record = name == u"record chart"_s || name == u"summary"_s || name == u"latest"_s;
    QVERIFY(record ? bool(showRecord(plans::DefaultGame, 60))
                   : bool(showTrend(plans::DefaultGame, 60, TrendWindow::Range::Last30)));
    QWidget *shown = part(name);
    QVERIFY(shown);

    const QStringList items = support::openContextMenu(*shown, keyboard, ui::CopyItem);
    QVERIFY2(items.size() >= 3, qPrintable(items.join(u'|')));
    QCOMPARE(items.mid(0, 3), (QStringList{u"保存图片..."_s, u"复制"_s, u"打印..."_s}));
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    if (qobject_cast<QCustomPlot *>(shown)) {
        QVERIFY(!qvariant_cast<QImage>(copied->imageData()).isNull());
    } else {
        const auto *view = qobject_cast<QAbstractItemView *>(shown);
        const QString firstHeader = view->model()->headerData(0, Qt::Horizontal).toString();
        QVERIFY2(copied->text().contains(firstHeader), qPrintable(copied->text().left(200)));
    }

    const QList<QAction *> actions =
        m_trend ? m_trend->sharing()->actionsOf(shown) : m_record->sharing()->actionsOf(shown);
    QCOMPARE(actions.size(), 3);
    const QList<QKeySequence> keys = {QKeySequence::Save, QKeySequence::Copy, QKeySequence::Print};
    for (qsizetype at = 0; at < actions.size(); ++at) {
        QCOMPARE(actions.at(at)->text(), items.at(at));
        QCOMPARE(actions.at(at)->shortcut(), QKeySequence(keys.at(at)));
        QCOMPARE(actions.at(at)->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        QVERIFY(shown->actions().contains(actions.at(at)));
    }
}

// Two tables in one window: the keys copy the one with the focus; Ctrl+A takes all its rows, and
// Ctrl+S and Ctrl+P on the chart save and print the chart.
void TestSharing::shortcutsServeThePartWithTheFocus()
{
    RecordWindow *record = showRecord(plans::DefaultGame, 80);
    QVERIFY(record);
    record->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(record));
    const QStringList headers = {u"期号\t开奖号码\t"_s, u"方案\t期数\t"_s};
    for (QTableWidget *table : {record->latestIssues(), record->summary()}) {
        table->setFocus(Qt::OtherFocusReason);
        QVERIFY(table->hasFocus());
        table->clearSelection();
        QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QGuiApplication::clipboard()->text().split(u"\r\n"_s);
        QCOMPARE(lines.size(), table->rowCount() + 2); // the header row, the rows, and after the last line end
        QVERIFY2(lines.first().startsWith(headers.at(table == record->summary())), qPrintable(lines.first()));
        QCOMPARE(lines.last(), QString());
    }

    QCustomPlot *chart = record->chartView();
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->width() / 2, chart->height() / 2));
    QVERIFY(chart->hasFocus());
    m_files.answers = {savePath(u"chart.png"_s)};
    QTest::keyClick(chart, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_files.calls.size(), 1);
    QVERIFY(QFileInfo::exists(savePath(u"chart.png"_s)));
    QTest::keyClick(chart, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_printing->titles.size(), 1);
    QVERIFY2(m_printing->titles.first().contains(u"计划记录"_s), qPrintable(m_printing->titles.first()));
    QCOMPARE(m_printing->pageSize.width() > m_printing->pageSize.height(), true); // a chart prints across
}

void TestSharing::clipboardHoldsTheCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("selectedRows"); // empty: Ctrl+A; -1: none selected
    QTest::newRow("latest, rows 0 and 2") << u"latest"_s << QList<int>{0, 2};
    QTest::newRow("latest, all") << u"latest"_s << QList<int>{};
    QTest::newRow("summary, row 3") << u"summary"_s << QList<int>{3};
    QTest::newRow("trend chart, a draw row") << u"trend chart"_s << QList<int>{4};
    QTest::newRow("trend chart, none") << u"trend chart"_s << QList<int>{-1};
    QTest::newRow("trend chart, all") << u"trend chart"_s << QList<int>{};
    QTest::newRow("后二, the whole table") << u"后二"_s << QList<int>{-1};
    QTest::newRow("随机性检验, the whole table") << u"随机性检验"_s << QList<int>{-1};
    QTest::newRow("随机性检验, rows 1 and 5") << u"随机性检验"_s << QList<int>{1, 5};
}

// The text is tab-separated, a line per row ending in CR LF, the header row first (with the rows'
// headers first where the table shows them), the rows in the order shown; the HTML holds the same
// cells in a table.
void TestSharing::clipboardHoldsTheCells()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, selectedRows);
    const bool record = name == u"summary"_s || name == u"latest"_s;
    QVERIFY(record ? bool(showRecord(plans::DefaultGame, 60))
                   : bool(showTrend(plans::DefaultGame, 60, TrendWindow::Range::Last30)));
    auto *view = qobject_cast<QTableView *>(part(name));
    QVERIFY(view);
    const QAbstractItemModel *model = view->model();
    QList<int> rows;
    view->clearSelection();
    if (selectedRows.isEmpty()) {
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(row);
    } else if (selectedRows == QList<int>{-1}) {
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(row);
    } else {
        for (const int row : selectedRows) {
            view->selectionModel()->select(model->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            rows.append(row);
        }
    }
    const bool rowHeaders = !view->verticalHeader()->isHidden();

    QList<QStringList> expected;
    QStringList header;
    if (rowHeaders)
        header.append(QString());
    for (int column = 0; column < model->columnCount(); ++column)
        header.append(model->headerData(column, Qt::Horizontal).toString());
    expected.append(header);
    for (const int row : rows) {
        QStringList line;
        if (rowHeaders)
            line.append(model->headerData(row, Qt::Vertical).toString());
        for (int column = 0; column < model->columnCount(); ++column)
            line.append(model->index(row, column).data().toString());
        expected.append(line);
    }
    // The cells hold what the player reads: a plan's name, an issue, a 遗漏.
    QVERIFY(!expected.at(1).join(QString()).isEmpty());

    m_trend ? m_trend->sharing()->copy(view) : m_record->sharing()->copy(view);
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QVERIFY(copied->text().endsWith(u"\r\n"_s));
    QList<QStringList> lines;
    for (const QString &line : copied->text().chopped(2).split(u"\r\n"_s))
        lines.append(line.split(u'\t'));
    QCOMPARE(lines, expected);
    QStringList flat;
    for (const QStringList &line : expected)
        flat += line;
    for (QString &cell : flat)
        cell = cell.toHtmlEscaped();
    QCOMPARE(htmlCells(copied->html()), flat);
}

void TestSharing::chartOnTheClipboardIsItsPicture()
{
    RecordWindow *record = showRecord(plans::DefaultGame, 60);
    QVERIFY(record);
    record->sharing()->copy(record->chartView());
    const QImage copied = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    QCOMPARE(copied.size(), record->chartView()->size() * 2);
}

void TestSharing::trendPictureHoldsTheWholeRange_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<TrendWindow::Range>("range");
    QTest::addColumn<int>("draws");
    QTest::newRow("时时彩, 200 draws") << u"cqssc"_s << TrendWindow::Range::Last200 << 200;
    QTest::newRow("时时彩, 30 of 250") << u"cqssc"_s << TrendWindow::Range::Last30 << 30;
    QTest::newRow("3D, 100 draws") << u"fc3d"_s << TrendWindow::Range::Last100 << 100;
}

// The trend chart's PNG is the whole range at twice the screen's pixels, the rows out of view too:
// the oldest draw's balls and the newest's in their positions' colours, where the draws put them.
void TestSharing::trendPictureHoldsTheWholeRange()
{
    QFETCH(QString, game);
    QFETCH(TrendWindow::Range, range);
    QFETCH(int, draws);
    const plans::Game &played = *plans::findGame(game);
    const QList<DrawRecord> all = drawsOf(played, 250);
    TrendWindow *trend = showTrend(played, 250, range);
    QVERIFY(trend);
    ui::TrendView *chart = trend->chart();
    QCOMPARE(trend->model().drawRows(), draws);
    // The window opens at the newest draw: the oldest of a long range is out of view.
    if (draws > 100)
        QVERIFY(chart->rowAt(0) > 0);
    const QRect geometry = chart->geometry();
    const int scrolled = chart->verticalScrollBar()->value();
    // A row the player selected, as a right click does: the picture shows no selection.
    chart->selectionModel()->select(chart->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);

    m_files.answers = {savePath(u"trend.png"_s)};
    QCOMPARE(trend->sharing()->save(chart), savePath(u"trend.png"_s));
    QVERIFY(m_messages.calls.isEmpty());
    QImage picture(savePath(u"trend.png"_s));
    QVERIFY(!picture.isNull());
    const QSize whole = wholeSize(*chart);
    QCOMPARE(picture.size(), whole * 2);
    QVERIFY(whole.height() > chart->height());
    // The view is as it was.
    QCOMPARE(chart->geometry(), geometry);
    QCOMPARE(chart->verticalScrollBar()->value(), scrolled);
    QCOMPARE(chart->selectionModel()->selectedRows(), QModelIndexList{chart->model()->index(0, 0)});
    const QPointF issue = cellCentre(*chart, 0, TrendModel::IssueColumn);
    const QColor background =
        picture.pixelColor(QPoint(int(issue.x() - chart->columnWidth(0) / 2.0 + 2) * 2, int(issue.y()) * 2));
    QCOMPARE(colourText(background), colourText(chart->palette().base().color()));

    for (const int row : {0, draws - 1}) {
        const QString digits = all.at(all.size() - draws + row).digits;
        for (int position = 0; position < played.drawLength; ++position) {
            const int column = TrendModel::FirstCellColumn + position * 10 + digits.at(position).digitValue();
            const QPointF centre = cellCentre(*chart, row, column);
            // Left of the ball's digit, inside the ball.
            const double radius = std::min(chart->columnWidth(column), chart->rowHeight(row)) / 2.0 - 1.0;
            const QPoint at((centre.x() - radius * 0.6) * 2, centre.y() * 2);
            const QColor seen = picture.pixelColor(at);
            const QColor ball = TrendModel::BallColours[std::size_t(position)];
            QVERIFY2(
                near(seen, ball, 8),
                qPrintable(
                    u"row %1 position %2 at %3,%4: %5, not %6"_s.arg(row).arg(position).arg(at.x()).arg(at.y()).arg(
                        colourText(seen), colourText(ball))));
        }
    }
}

// The record chart's PNG: twice the chart's size, the band of chance in its light red between its
// bounds, the chart's white outside it.
void TestSharing::recordChartPictureShowsTheBand()
{
    RecordWindow *record = showRecord(plans::DefaultGame, 202);
    QVERIFY(record);
    record->choosePlan(0);
    QCustomPlot *chart = record->chartView();
    chart->replot();
    m_files.answers = {savePath(u"record"_s)};
    const QString saved = record->sharing()->save(chart);
    // A name without its extension is a PNG.
    QCOMPARE(saved, savePath(u"record.png"_s));
    QImage picture(saved);
    QCOMPARE(picture.size(), chart->size() * 2);

    // The band's bounds at 150 judged issues, and the chance line between them.
    const double key = 150;
    const auto valueAt = [&](int graph) {
        return chart->graph(graph)->data()->findBegin(key)->value;
    };
    const double low = valueAt(2);
    const double high = valueAt(3);
    QVERIFY(low < high);
    const double hit = valueAt(0);
    // Inside the band, away from the lines; and above the band.
    const double inside = std::abs(hit - low) > std::abs(hit - high) ? (low * 3 + high) / 4 : (low + high * 3) / 4;
    const QPointF in(chart->xAxis->coordToPixel(key), chart->yAxis->coordToPixel(inside));
    const QColor band = picture.pixelColor((in * 2).toPoint());
    // The band's red at its alpha over the white of the chart.
    const QColor fill = chart->graph(3)->brush().color();
    const auto over = [&](int channel) {
        return int(std::lround(channel * fill.alphaF() + 255 * (1 - fill.alphaF())));
    };
    const QColor expected(over(fill.red()), over(fill.green()), over(fill.blue()));
    QVERIFY2(near(band, expected, 4), qPrintable(colourText(band) + u" not "_s + colourText(expected)));
    QVERIFY(band != QColor(Qt::white));
}

void TestSharing::pdfHoldsTheTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("game");
    QTest::newRow("record chart") << u"record chart"_s << u"cqssc"_s;
    QTest::newRow("record chart, 3D") << u"record chart"_s << u"fc3d"_s;
    QTest::newRow("latest") << u"latest"_s << u"cqssc"_s;
    QTest::newRow("trend chart, 3D") << u"trend chart"_s << u"fc3d"_s;
    QTest::newRow("trend chart, 200 draws") << u"trend chart"_s << u"cqssc"_s;
}

// A PDF opens and holds its texts: the chart's title; a table's caption with the game on every
// page, its headers and every row's first cell, rows out of view too.
void TestSharing::pdfHoldsTheTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, game);
    const plans::Game &played = *plans::findGame(game);
    const bool record = name == u"record chart"_s || name == u"latest"_s;
    QVERIFY(record ? bool(showRecord(played, 60)) : bool(showTrend(played, 250, TrendWindow::Range::Last200)));
    QWidget *shown = part(name);
    ui::Sharing *sharing = record ? m_record->sharing() : m_trend->sharing();
    m_files.answers = {savePath(u"saved.pdf"_s)};
    QCOMPARE(sharing->save(shown), savePath(u"saved.pdf"_s));
    QVERIFY(m_messages.calls.isEmpty());
    const std::optional<QString> text = pdfText(savePath(u"saved.pdf"_s));
    if (!text)
        QSKIP("pdftotext is not installed (scripts/install-deps installs poppler-utils)");
    QStringList expected;
    if (auto *chart = qobject_cast<QCustomPlot *>(shown)) {
        // The chart's title: the plan's name and what the chart shows.
        expected.append(chart->accessibleName());
        QVERIFY(expected.first().contains(u"方案"_s));
    } else {
        const auto *view = qobject_cast<QAbstractItemView *>(shown);
        expected.append(played.name.toString());
        expected.append(view->model()->headerData(0, Qt::Horizontal).toString());
        // Every row, on as many pages as they take, and the caption on each page.
        for (int row = 0; row < view->model()->rowCount(); ++row)
            expected.append(view->model()->index(row, 0).data().toString());
        const std::optional<int> pages = pdfPages(savePath(u"saved.pdf"_s));
        QVERIFY(pages);
        const QString caption = played.name.toString() + (record ? u"计划记录"_s : u"开奖走势"_s);
        QCOMPARE(QString(*text).remove(QRegularExpression(u"\\s"_s)).count(caption), *pages);
        if (!record)
            QVERIFY(*pages > 1);
    }
    const QString plain = QString(*text).remove(QRegularExpression(u"\\s"_s));
    for (QString piece : expected)
        QVERIFY2(plain.contains(piece.remove(QRegularExpression(u"\\s"_s))),
                 qPrintable(piece + u" not in: "_s + text->left(400)));
}

void TestSharing::printedTrendFillsItsPages_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<TrendWindow::Range>("range");
    QTest::newRow("时时彩, 200 draws") << u"cqssc"_s << TrendWindow::Range::Last200;
    QTest::newRow("时时彩, 30 draws") << u"cqssc"_s << TrendWindow::Range::Last30;
    QTest::newRow("3D, 200 draws") << u"fc3d"_s << TrendWindow::Range::Last200;
    QTest::newRow("3D, all 250 draws") << u"fc3d"_s << TrendWindow::Range::All;
}

// A printed trend chart is as wide as the page; its rows run on from page to page, as many whole
// rows on each as fit under the caption and the header row; every page's caption names the game,
// the range and the date. (The saved PDF, of the same pages, shows that every row is there.)
void TestSharing::printedTrendFillsItsPages()
{
    QFETCH(QString, game);
    QFETCH(TrendWindow::Range, range);
    const plans::Game &played = *plans::findGame(game);
    TrendWindow *trend = showTrend(played, 250, range);
    QVERIFY(trend);
    ui::TrendView *chart = trend->chart();
    trend->sharing()->print(chart);
    QCOMPARE(m_printing->titles.size(), 1);
    QVERIFY(m_printing->pageSize.height() > m_printing->pageSize.width());

    // The pages the rows need, from the page's height and the rows' heights, at the scale that makes
    // the chart as wide as the page.
    const QSize whole = wholeSize(*chart);
    const double scale = double(m_printing->pageSize.width()) / whole.width();
    const double caption = ui::PageCaptionMillimetres / 25.4 * m_printing->dpi;
    const double room =
        (m_printing->pageSize.height() - caption) / scale - chart->frameWidth() - chart->horizontalHeader()->height();
    int pages = 1;
    double used = 0;
    for (int row = 0; row < chart->model()->rowCount(); ++row) {
        if (used > 0 && used + chart->rowHeight(row) > room) {
            ++pages;
            used = 0;
        }
        used += chart->rowHeight(row);
    }
    const int rows = chart->model()->rowCount();
    QCOMPARE(rows, int(trend->model().drawRows()) + int(TrendModel::StatisticsRows));
    const std::optional<int> printed = pdfPages(m_folder->filePath(u"printed.pdf"_s));
    if (!printed)
        QSKIP("pdfinfo is not installed (scripts/install-deps installs poppler-utils)");
    QCOMPARE(*printed, pages);
    if (trend->model().drawRows() >= 200)
        QVERIFY(pages > 1);

    const std::optional<QString> text = pdfText(m_folder->filePath(u"printed.pdf"_s));
    QVERIFY(text);
    const QString plain = QString(*text).remove(QRegularExpression(u"\\s"_s));
    const QString rangeName = TrendWindow::RangeNames.at(int(range));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(plain.count(played.name.toString() + u"开奖走势基本走势"_s + rangeName), pages);
    QCOMPARE(plain.count(today), pages);
}

// The tests' caption names the range chosen on their page and its first and last issue, though
// the chart behind the page has not shown that range yet.
void TestSharing::testsPrintedWithTheirRange()
{
    TrendWindow *trend = showTrend(plans::DefaultGame, 60, TrendWindow::Range::Last30);
    QVERIFY(trend);
    QWidget *tests = part(u"随机性检验"_s);
    trend->chooseRange(TrendWindow::Range::Last50);
    trend->sharing()->print(tests);
    QCOMPARE(m_printing->titles.size(), 1);
    const QList<DrawRecord> draws = drawsOf(plans::DefaultGame, 60);
    const QString range = u"最近50期（%1至%2期）"_s.arg(plans::issueText(plans::DefaultGame, draws.at(10).issue),
                                                        plans::issueText(plans::DefaultGame, draws.last().issue));
    QVERIFY2(m_printing->titles.first().contains(u"开奖走势 随机性检验 "_s + range),
             qPrintable(m_printing->titles.first()));
}

void TestSharing::printedChartIsOnePage()
{
    RecordWindow *record = showRecord(Fc3d, 80);
    QVERIFY(record);
    record->sharing()->print(record->chartView());
    const std::optional<int> printed = pdfPages(m_folder->filePath(u"printed.pdf"_s));
    if (!printed)
        QSKIP("pdfinfo is not installed (scripts/install-deps installs poppler-utils)");
    QCOMPARE(*printed, 1);
    const std::optional<QString> text = pdfText(m_folder->filePath(u"printed.pdf"_s));
    QVERIFY(text);
    const QString plain = QString(*text).remove(QRegularExpression(u"\\s"_s));
    QVERIFY2(plain.contains(u"福彩3D计划记录"_s), qPrintable(*text));
    QVERIFY2(plain.contains(QString(record->chartView()->accessibleName()).remove(u' ')), qPrintable(*text));
}

void TestSharing::failedWriteLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("trend chart, PNG") << u"trend chart"_s << u"走势.png"_s;
    QTest::newRow("trend chart, PDF") << u"trend chart"_s << u"走势.pdf"_s;
    QTest::newRow("后二, PNG") << u"后二"_s << u"遗漏.png"_s;
}

// Into a folder it cannot write, the save says so, names the file, and leaves nothing there.
void TestSharing::failedWriteLeavesNoFile()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QVERIFY(showTrend(plans::DefaultGame, 60, TrendWindow::Range::Last30));
    const QString folder = m_folder->filePath(u"readonly"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(file);
    {
        const support::ReadOnly readOnly({folder});
        if (!readOnly.held())
            QSKIP("cannot make a folder read-only here (chattr +i, mount --bind -o ro or bits)");
        m_files.answers = {path};
        QCOMPARE(m_trend->sharing()->save(part(name)), QString());
    }
    QCOMPARE(m_messages.calls.size(), 1);
    QCOMPARE(m_messages.calls.first().kind, ui::MessageBoxes::Kind::Warning);
    QCOMPARE(m_messages.calls.first().title, u"保存图片"_s);
    QCOMPARE(m_messages.calls.first().text, ui::pictureCannotCreateText(path));
    QVERIFY(m_messages.calls.first().text.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // The next save does not start in the folder that could not be written.
    m_files.answers = {QString()};
    m_trend->sharing()->save(part(name));
    QVERIFY2(!m_files.calls.last().suggestedName.startsWith(folder), qPrintable(m_files.calls.last().suggestedName));
}

// The save dialog suggests the window's name, the game and the range, in the folder of the last
// picture saved, remembered in the user's settings for the next window too.
void TestSharing::saveDialogRemembersItsFolder()
{
    TrendWindow *trend = showTrend(Fc3d, 60, TrendWindow::Range::Last50);
    QVERIFY(trend);
    m_files.answers = {QString()};
    QCOMPARE(trend->sharing()->save(trend->chart()), QString());
    QCOMPARE(m_files.calls.size(), 1);
    const support::FakeFileChooser::Call first = m_files.calls.first();
    QCOMPARE(first.title, u"保存图片"_s);
    QCOMPARE(first.filter, u"PNG 图片 (*.png);;PDF 文件 (*.pdf)"_s);
    QVERIFY(first.saving);
    const QString date = QDate::currentDate().toString(u"yyyyMMdd"_s);
    QCOMPARE(first.suggestedName, u"开奖走势-福彩3D-基本走势-最近50期-%1.png"_s.arg(date));

    const QString folder = m_folder->filePath(u"图片"_s);
    QVERIFY(QDir().mkpath(folder));
    m_files.answers = {QDir(folder).filePath(u"a.png"_s)};
    QVERIFY(!trend->sharing()->save(trend->pairTable(plans::Pair::FirstTwo)).isEmpty());
    QCOMPARE(m_files.calls.at(1).suggestedName, u"开奖走势-福彩3D-前二遗漏-最近50期-%1.png"_s.arg(date));

    RecordWindow *record = showRecord(Fc3d, 60);
    QVERIFY(record);
    m_files.answers = {QString()};
    record->sharing()->save(record->summary());
    QCOMPARE(m_files.calls.size(), 3);
    QCOMPARE(m_files.calls.at(2).suggestedName, QDir(folder).filePath(u"计划记录-福彩3D-方案汇总-%1.png"_s.arg(date)));
}

void TestSharing::recordCaptionsNameWhatTheyShow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // empty: the chart's choice
    QTest::addColumn<bool>("ofThePlan");
    QTest::newRow("chart") << u"record chart"_s << QString() << true;
    QTest::newRow("latest") << u"latest"_s << u"最近开奖"_s << true;
    QTest::newRow("summary") << u"summary"_s << u"方案汇总"_s << false;
}

// A printed page of the record names the game, the window, the chosen plan where the part is its
// own (the summary holds all four), the part, the draws the record reads and the date.
void TestSharing::recordCaptionsNameWhatTheyShow()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(bool, ofThePlan);
    RecordWindow *record = showRecord(Fc3d, 70);
    QVERIFY(record);
    record->choosePlan(2);
    record->chooseChart(ui::ChartKind::Profit);
    record->sharing()->print(part(name));
    QCOMPARE(m_printing->titles.size(), 1);
    const QString plan = plans::planName(plans::PlanKinds[2]);
    const QString expected = u"福彩3D 计划记录 %1%2（共70期开奖） %3"_s.arg(ofThePlan ? plan + u' ' : QString(),
                                                                            shown.isEmpty() ? u"累计盈亏"_s : shown,
                                                                            QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(m_printing->titles.first(), expected);
}

// A table with context items of its own keeps them, after the three and a separator.
void TestSharing::tableKeepsItsOwnItems()
{
    QWidget window;
    auto *table = new QTableWidget(3, 2, &window);
    table->setHorizontalHeaderLabels({u"甲"_s, u"乙"_s});
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *own = new QAction(u"排序"_s, table);
    table->addAction(own);
    ui::Sharing sharing(&window);
    sharing.useDesk(m_files, m_messages, *m_printing);
    sharing.attach(
        table,
        [] {
            return u"表"_s;
        },
        [] {
            return u"表"_s;
        });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(support::openContextMenu(*table, false, QString()),
             (QStringList{u"保存图片..."_s, u"复制"_s, u"打印..."_s, u"-"_s, u"排序"_s}));
}

// A picture larger than any viewer opens is not made: the save says so and writes nothing.
void TestSharing::tooLargeAPictureIsNotSaved()
{
    QWidget window;
    auto *table = new QTableWidget(300000, 4, &window);
    ui::Sharing sharing(&window);
    sharing.useDesk(m_files, m_messages, *m_printing);
    sharing.attach(
        table,
        [] {
            return u"表"_s;
        },
        [] {
            return u"表"_s;
        });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize shown = table->size();
    m_files.answers = {savePath(u"huge.png"_s)};
    QCOMPARE(sharing.save(table), QString());
    QCOMPARE(m_messages.calls.size(), 1);
    QCOMPARE(m_messages.calls.first().text, ui::pictureTooLargeText());
    QVERIFY(!QFileInfo::exists(savePath(u"huge.png"_s)));
    QCOMPARE(table->size(), shown);
}

QTEST_MAIN(TestSharing)
#include "tst_sharing.moc"
