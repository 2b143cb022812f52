#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/controller.h"
#include "history/drawimport.h"
#include "history/drawrecord.h"
#include "plans/plancalculator.h"
#include "tests/support/contextmenu.h"
#include "tests/support/drawstorefile.h"
#include "tests/support/fakes.h"
#include "tests/support/windowfixture.h"
#include "ui/drawfiletexts.h"
#include "ui/fieldnames.h"
#include "ui/historymodel.h"
#include "ui/mainwindow.h"
#include "ui/qtplatform.h"
#include "ui/recordwindow.h"

using namespace Qt::StringLiterals;
using app::Controller;
using history::DrawRecord;
using support::FakeFileChooser;
using support::FakeMessageBoxes;
using support::newestFirst;
using support::openContextMenu;
using support::readDrawStoreFile;
using ui::MainWindow;
using ui::MessageBoxes;

namespace {

const QString ImportTitle = u"导入开奖数据"_s;
const QString ExportTitle = u"导出开奖数据"_s;
const QString ImportFilter = u"文本文件 (*.txt *.csv);;所有文件 (*)"_s;
const QString ExportFilter = u"CSV 文件 (*.csv);;所有文件 (*)"_s;
const QStringList GridMenu = {
    u"计划记录..."_s, u"开奖走势..."_s, u"彩种"_s, u"导入开奖数据..."_s, u"导出开奖数据..."_s};

// Two draws of the day before the file's, and one of the file's day stored with other digits.
const QList<DrawRecord> StoredDraws = {
    {7, 160114119, u"11111"_s},
    {8, 160114120, u"22222"_s},
    {9, 160115118, u"33333"_s},
};

// A CSV as Excel saves it: a header, the eleven-digit issue form, a line without a draw (line 5)
// and a conflict with the stored 160115118.
const QByteArray DrawCsv = "\"期号\",\"开奖号码\"\r\n"
                           "\"20160115118\",\"9,0,5,4,4\"\r\n"
                           "\"20160115119\",\"1,2,3,4,5\"\r\n"
                           "\"20160115120\",\"5,7,9,2,4\"\r\n"
                           "\"20160115121\",\"\"\r\n";

// The store after the import: the new draws added, then every 序号 renumbered by issue so that
// the newest keeps the greatest (9), newest first.
const QList<DrawRecord> ImportedDraws = {
    {9, 160115120, u"57924"_s},
    {8, 160115119, u"12345"_s},
    {7, 160115118, u"33333"_s},
    {6, 160114120, u"22222"_s},
    {5, 160114119, u"11111"_s},
};

const QString ImportSummary = u"新增开奖数据：2 期\n"
                              u"已有的开奖数据：0 期\n"
                              u"与已有数据不同的开奖号码：1 期（保留已有数据）\n"
                              u"    第 160115118 期：已有 33333，文件中 90544\n"
                              u"未导入的行：1 行（第 5 行）"_s;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A draw file of a million lines, a draw on each: 120 a day from 2016-01-01 on, among them the
// stored issues. Made once.
constexpr int LargeFileLines = 1000000;
const QByteArray &largeDrawFile()
{
    static const QByteArray bytes = [] {
        const QByteArray header = "日期,期号,开奖号码\n";
        constexpr int LineBytes = 27;
        QByteArray content(header.size() + qsizetype(LargeFileLines) * LineBytes + 1, Qt::Uninitialized);
        std::memcpy(content.data(), header.constData(), std::size_t(header.size()));
        char *out = content.data() + header.size();
        const QDate first(2016, 1, 1);
        QByteArray date;
        QByteArray day;
        for (int line = 0; line < LargeFileLines; ++line) {
            if (line % 120 == 0) {
                const QDate today = first.addDays(line / 120);
                date = today.toString(u"yyyy-MM-dd"_s).toLatin1();
                day = today.toString(u"yyMMdd"_s).toLatin1();
            }
            out += std::snprintf(out,
                                 LineBytes + 1,
                                 "%s,%s%03d,%05d\n",
                                 date.constData(),
                                 day.constData(),
                                 1 + line % 120,
                                 int((qint64(line) * 7919) % 100000));
        }
        content.truncate(out - content.constData());
        return content;
    }();
    return bytes;
}

// What the grid shows: its rows below the header row as 序号|期号|开奖号码.
QStringList gridRows(const MainWindow &window)
{
    const QAbstractItemModel &model = window.historyModel();
    QStringList rows;
    for (int row = 1; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList asGridRows(const QList<DrawRecord> &draws)
{
    QStringList rows;
    for (const DrawRecord &draw : draws)
        rows << u"%1|%2|%3"_s.arg(draw.serial).arg(draw.issue).arg(draw.digits);
    return rows;
}

QStringList tableTexts(const QTableWidget &table)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            if (const QTableWidgetItem *item = table.item(row, column))
                texts << item->text();
        }
    }
    return texts;
}

// A drag of these URLs, or of a text when there are none.
std::unique_ptr<QMimeData> dragData(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    if (urls.isEmpty())
        data->setText(u"160115120,90544"_s);
    else
        data->setUrls(urls);
    return data;
}

} // namespace

class TestDrawFilesGui : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gridMenuOffersDrawFiles_data();
    void gridMenuOffersDrawFiles();
    void planBoxMenusOfferNoDrawFiles();
    void importTakesTheNewestDrawsAsReference();
    void badImportChangesNothing_data();
    void badImportChangesNothing();
    void cancelledImportLeavesTheStore_data();
    void cancelledImportLeavesTheStore();
    void importLeavesTheWindowsThreadFree();
    void dialogCancelStopsALargeImport();
    void progressDialogCancelsAndServesNoEvents();
    void dropOntoTheGrid_data();
    void dropOntoTheGrid();
    void exportWritesTheChosenFile();
    void failedExportSaysSo_data();
    void failedExportSaysSo();
    void exportRefusesTheStore_data();
    void exportRefusesTheStore();
    void importSummaryCountsIssuesAndLines();
    void importWithoutAStoreStartsOne();
    void otherGamesFileStartsNoStore();
    void storeThatCannotKeepDrawsIsNamedAtStart_data();
    void storeThatCannotKeepDrawsIsNamedAtStart();

private:
    QString dbPath() const;
    // A file of the test's own, beside the store folder rather than in it.
    QString tempPath(const QString &name) const;
    // Sentinel texts in the reference fields, so that a test sees whether anything wrote them.
    void markReferenceFields();
    QStringList referenceFields() const;
    QStringList m_referenceBefore;

    // The program on its store, with no draw-chart host: draws come only from files here.
    std::optional<support::WindowFixture> m_app;
    std::optional<QTemporaryDir> m_files;
};

void TestDrawFilesGui::init()
{
    m_app.emplace();
    QVERIFY(m_app->isValid());
    m_files.emplace();
    QVERIFY(m_files->isValid());
    QVERIFY(m_app->storeDraws(StoredDraws));
    QVERIFY(m_app->start());
    // The program has started and its first countdown has run out: the window as the player
    // finds it when reaching for the grid's menu.
    QTRY_COMPARE(m_app->waiter.waits.size(), 1);
    QVERIFY(m_app->runOutCountdown());
    QVERIFY(!m_app->controller().countdownTimer().isActive());
    m_app->messageBoxes = {};
    m_app->waiter = {};
}

void TestDrawFilesGui::cleanup()
{
    m_app.reset();
    m_files.reset();
}

QString TestDrawFilesGui::dbPath() const
{
    return m_app->storePath();
}

QString TestDrawFilesGui::tempPath(const QString &name) const
{
    return m_files->filePath(name);
}

// The reference draws the start-up took from the stored draws, before a step that must keep them.
void TestDrawFilesGui::markReferenceFields()
{
    m_referenceBefore = referenceFields();
    QCOMPARE(m_referenceBefore, (QStringList{u"33333"_s, u"22222"_s, u"118"_s}));
}

// The reference draws as the plan computation takes them: the latest and previous draw and the
// issue tail.
QStringList TestDrawFilesGui::referenceFields() const
{
    const plans::Inputs &draws = m_app->controller().referenceDraws();
    return {draws.latestDraw, draws.previousDraw, draws.issueTail()};
}

void TestDrawFilesGui::gridMenuOffersDrawFiles_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("saving");

    QTest::newRow("import, right click") << false << u"导入开奖数据..."_s << false;
    QTest::newRow("import, menu key") << true << u"导入开奖数据..."_s << false;
    QTest::newRow("export, right click") << false << u"导出开奖数据..."_s << true;
    QTest::newRow("export, menu key") << true << u"导出开奖数据..."_s << true;
}

// Each item opens its file dialog; cancelling it changes nothing at all.
void TestDrawFilesGui::gridMenuOffersDrawFiles()
{
    QFETCH(bool, keyboard);
    QFETCH(QString, item);
    QFETCH(bool, saving);
    const QByteArray storeBefore = fileBytes(dbPath());
    const QStringList gridBefore = gridRows(m_app->window());
    markReferenceFields();

    QCOMPARE(openContextMenu(*m_app->window().grid(), keyboard, item), GridMenu);

    QCOMPARE(m_app->fileChooser.calls.size(), 1);
    const FakeFileChooser::Call &call = m_app->fileChooser.calls.first();
    QCOMPARE(call.saving, saving);
    QCOMPARE(call.title, saving ? ExportTitle : ImportTitle);
    QCOMPARE(call.filter, saving ? ExportFilter : ImportFilter);
    QCOMPARE(call.suggestedName, saving ? u"开奖数据.csv"_s : QString());
    QCOMPARE(m_app->progress.begun, 0);
    QVERIFY(m_app->messageBoxes.calls.isEmpty());
    QCOMPARE(fileBytes(dbPath()), storeBefore);
    QCOMPARE(gridRows(m_app->window()), gridBefore);
    QCOMPARE(referenceFields(), m_referenceBefore);
    QCOMPARE(QDir(m_app->storeDirectory()).entryList(QDir::Files), QStringList{u"kerudat.mdb"_s});
}

void TestDrawFilesGui::planBoxMenusOfferNoDrawFiles()
{
    for (const QStringView name : ui::PlanBox::All) {
        auto *box = m_app->window().findChild<QPlainTextEdit *>(name.toString());
        QVERIFY(box);
        for (int page = 0; page < m_app->window().planPages()->count(); ++page) {
            if (m_app->window().planPages()->widget(page)->isAncestorOf(box))
                m_app->window().planPages()->setCurrentIndex(page);
        }
        const QStringList items = openContextMenu(*box, false, QString());
        QCOMPARE(items.value(0), u"计划记录..."_s);
        QVERIFY2(!items.contains(GridMenu.at(3)) && !items.contains(GridMenu.at(4)), qPrintable(items.join(u'|')));
    }
}

void TestDrawFilesGui::importTakesTheNewestDrawsAsReference()
{
    const QString file = tempPath(u"开奖.csv"_s);
    QVERIFY(writeFile(file, DrawCsv));
    QVERIFY(m_app->triggerAction(u"planRecordAction"_s));
    ui::RecordWindow *record = m_app->controller().recordWindow();
    QVERIFY(record);
    const QString titleBefore = m_app->window().windowTitle();
    m_app->fileChooser.answers = {file};
    QStringList gridWhileSummaryShown;
    m_app->messageBoxes.onShow = [&](const FakeMessageBoxes::Call &) {
        gridWhileSummaryShown = gridRows(m_app->window());
    };

    QVERIFY(m_app->triggerAction(u"importAction"_s));
    QVERIFY(m_app->settle());

    QCOMPARE(readDrawStoreFile(dbPath()), ImportedDraws);
    QCOMPARE(m_app->progress.begun, 1);
    QCOMPARE(m_app->progress.ended, 1);
    QCOMPARE(m_app->progress.title, ImportTitle);
    QVERIFY(!m_app->progress.label.isEmpty());
    QVERIFY(!m_app->progress.steps.isEmpty());
    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Information);
    QCOMPARE(m_app->messageBoxes.calls.first().title, ImportTitle);
    QCOMPARE(m_app->messageBoxes.calls.first().text, ImportSummary);
    // The summary first; then the grid shows the store and its newest two draws are the reference.
    QCOMPARE(gridWhileSummaryShown, asGridRows(newestFirst(StoredDraws)));
    QCOMPARE(gridRows(m_app->window()), asGridRows(ImportedDraws));
    QCOMPARE(referenceFields(), (QStringList{u"57924"_s, u"12345"_s, u"120"_s}));
    // Nothing of the refresh cycle's countdown.
    QVERIFY(!m_app->controller().countdownTimer().isActive());
    QVERIFY(m_app->controller().isRefreshEnabled());
    QCOMPARE(m_app->window().windowTitle(), titleBefore);
    QCOMPARE(titleBefore, m_app->window().idleTitle());
    QVERIFY(m_app->fetcher.requests.isEmpty());
    // The open record window follows the new history: it judges the file's newest draw.
    QVERIFY(tableTexts(*record->latestIssues()).contains(u"160115120"_s));

    // 计算公式 now computes from the imported draws.
    m_app->messageBoxes = {};
    QVERIFY(m_app->triggerAction(u"computeAction"_s));
    const plans::Derivation expected = plans::derive(u"57924"_s, u"12345"_s, u"120"_s);
    for (std::size_t plan = 0; plan < expected.plans.size(); ++plan) {
        QVERIFY(expected.plans[plan].text);
        QCOMPARE(m_app->window().planText(int(plan)), *expected.plans[plan].text);
    }
    QVERIFY(m_app->window().planText(0).contains(u"121"_s));
}

void TestDrawFilesGui::badImportChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("storeState");
    QTest::addColumn<QString>("message");

    const QByteArray noFile = "<no file>";
    QTest::newRow("empty file") << QByteArray() << u"sound"_s << u"这是一个空文件，没有开奖数据。"_s;
    QTest::newRow("binary file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << u"sound"_s
                                 << u"这不是文本文件。请选择 UTF-8 或 GBK 编码的文本文件或 CSV 文件。"_s;
    QTest::newRow("no draw at all") << QByteArray("期号,开奖号码\r\n今天没有开奖\r\n") << u"sound"_s
                                    << u"文件中没有找到开奖数据。每行应有期号（如 160115120、20160115120 或 "
                                       u"20160115-120）和五个开奖号码（如 90544 或 9,0,5,4,4）。"_s;
    QTest::newRow("a line megabytes long")
        << QByteArray(2 * 1024 * 1024, '7') << u"sound"_s << u"文件中有一行超过 64 KB，这不是开奖数据文件。"_s;
    QTest::newRow("file gone") << noFile << u"sound"_s << u"无法读取这个文件。"_s;
    QTest::newRow("store no database") << DrawCsv << u"text"_s << u"无法打开开奖数据库，开奖数据没有改变。"_s;
    QTest::newRow("draws of 福彩3D") << QByteArray("期号,开奖号码\r\n2026026,099\r\n2026025,\"1,2,3\"\r\n")
                                     << u"sound"_s
                                     << u"这是福彩3D的开奖数据（三位号码），当前彩种是重庆时时彩。没有导入。"_s;
}

// A clear message, and the store, the grid and the reference draws as they were.
void TestDrawFilesGui::badImportChangesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, storeState);
    QFETCH(QString, message);
    const QString file = tempPath(u"draws.txt"_s);
    if (content != "<no file>")
        QVERIFY(writeFile(file, content));
    if (storeState == u"text"_s)
        QVERIFY(writeFile(dbPath(), "序号,期号,开奖号码\r\n"));
    const QByteArray storeBefore = fileBytes(dbPath());
    const QStringList gridBefore = gridRows(m_app->window());
    markReferenceFields();
    m_app->fileChooser.answers = {file};

    QVERIFY(m_app->triggerAction(u"importAction"_s));
    QVERIFY(m_app->settle());

    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Warning);
    QCOMPARE(m_app->messageBoxes.calls.first().title, ImportTitle);
    QCOMPARE(m_app->messageBoxes.calls.first().text, message);
    QCOMPARE(m_app->progress.ended, m_app->progress.begun);
    QVERIFY(QFile::exists(dbPath()));
    QCOMPARE(fileBytes(dbPath()), storeBefore);
    QCOMPARE(gridRows(m_app->window()), gridBefore);
    QCOMPARE(referenceFields(), m_referenceBefore);
}

void TestDrawFilesGui::cancelledImportLeavesTheStore_data()
{
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<double>("cancelPast");
    QTest::addColumn<bool>("writing");

    // A million lines: the reading is the first half of the whole, the writing the second. The
    // window's thread shows the import's latest report every few milliseconds; the import itself
    // reports every 4096 lines and rows.
    QTest::newRow("at the first step") << 1 << 0.0 << false;
    QTest::newRow("while the file is read") << 3 << 0.0 << false;
    QTest::newRow("while the store is written") << 0 << 0.5 << true;
}

// 取消, answered on the window's thread, stops the import running on the pool thread at once; the
// store, the grid and the reference draws stay as they were.
void TestDrawFilesGui::cancelledImportLeavesTheStore()
{
    QFETCH(int, cancelAt);
    QFETCH(double, cancelPast);
    QFETCH(bool, writing);
    const QString file = tempPath(u"draws.txt"_s);
    QVERIFY(writeFile(file, largeDrawFile()));
    const QByteArray storeBefore = fileBytes(dbPath());
    const QStringList gridBefore = gridRows(m_app->window());
    markReferenceFields();
    m_app->progress.cancelAt = cancelAt;
    m_app->progress.cancelPast = cancelPast;
    m_app->fileChooser.answers = {file};

    QVERIFY(m_app->triggerAction(u"importAction"_s));
    QVERIFY(m_app->settle());

    // No step is shown once one has cancelled, and every one was shown on the window's thread.
    if (cancelAt > 0)
        QCOMPARE(m_app->progress.steps.size(), cancelAt);
    const auto [done, total] = m_app->progress.steps.last();
    QCOMPARE(done > total / 2, writing);
    QVERIFY(!m_app->progress.offThread);
    QCOMPARE(m_app->progress.ended, 1);
    // The import saw the cancel at its next report; the bound is only there to catch one that
    // went on to the end, which takes seconds.
    QVERIFY(m_app->progress.cancelledAfterMs >= 0);
    const qint64 endedAfterCancel = m_app->progress.endedAfterMs - m_app->progress.cancelledAfterMs;
    QVERIFY2(endedAfterCancel < 2000, qPrintable(QString::number(endedAfterCancel)));
    QCOMPARE(fileBytes(dbPath()), storeBefore);
    QCOMPARE(readDrawStoreFile(dbPath()), newestFirst(StoredDraws));
    QCOMPARE(gridRows(m_app->window()), gridBefore);
    QCOMPARE(referenceFields(), m_referenceBefore);
    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Information);
    QCOMPARE(m_app->messageBoxes.calls.first().text, u"导入已取消，开奖数据没有改变。"_s);
}

// While a large import runs, the window's thread is free: a timer on it keeps firing at its
// interval, and the progress is shown from there, step by step.
void TestDrawFilesGui::importLeavesTheWindowsThreadFree()
{
    const QString file = tempPath(u"draws.txt"_s);
    QVERIFY(writeFile(file, largeDrawFile()));
    // The gaps between the ticks until the first tick after the import has ended.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    bool measuring = true;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (!measuring)
            return;
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        measuring = m_app->progress.ended == 0;
    });
    m_app->fileChooser.answers = {file};
    clock.start();
    ticker.start();

    QVERIFY(m_app->triggerAction(u"importAction"_s));
    QVERIFY(m_app->settle(60000));
    ticker.stop();
    QVERIFY(!measuring);

    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Information);
    QCOMPARE(m_app->messageBoxes.calls.first().title, ImportTitle);
    QVERIFY2(m_app->messageBoxes.calls.first().text.startsWith(u"新增开奖数据：999997 期\n"_s),
             qPrintable(m_app->messageBoxes.calls.first().text));
    QCOMPARE(m_app->controller().drawHistory().draws()->size(), qsizetype(LargeFileLines));
    QCOMPARE(m_app->progress.ended, 1);
    QVERIFY(!m_app->progress.offThread);
    QVERIFY2(m_app->progress.steps.size() > 2, qPrintable(QString::number(m_app->progress.steps.size())));
    // The import takes seconds; a window's thread that ran it would miss the timer throughout.
    QVERIFY2(
        longestGap < m_app->progress.endedAfterMs / 2,
        qPrintable(u"longest gap %1 ms in an import of %2 ms"_s.arg(longestGap).arg(m_app->progress.endedAfterMs)));
}

// The program's own dialog over a large import: it comes up while the import runs, and 取消 on it
// stops the import at once, with the store as it was.
void TestDrawFilesGui::dialogCancelStopsALargeImport()
{
    m_app->useQtProgress();
    QVERIFY(m_app->start());
    QVERIFY(m_app->settle());
    m_app->messageBoxes = {};
    const QString file = tempPath(u"draws.txt"_s);
    QVERIFY(writeFile(file, largeDrawFile()));
    const QByteArray storeBefore = fileBytes(dbPath());

    QVERIFY(m_app->dropFile(file));
    const auto shownDialog = [this]() -> QProgressDialog * {
        auto *dialog = m_app->window().findChild<QProgressDialog *>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    };
    QTRY_VERIFY(shownDialog() || !m_app->controller().isBusy());
    QProgressDialog *dialog = shownDialog();
    QVERIFY2(dialog, "the import ended before its dialog came up");
    QCOMPARE(dialog->windowTitle(), ImportTitle);
    auto *cancel = dialog->findChild<QPushButton *>();
    QVERIFY(cancel);
    QElapsedTimer sinceCancel;
    QTest::mouseClick(cancel, Qt::LeftButton);
    sinceCancel.start();
    QVERIFY(m_app->settle());

    // A bound only to catch an import that went on to its end, which takes seconds.
    QVERIFY2(sinceCancel.elapsed() < 2000, qPrintable(QString::number(sinceCancel.elapsed())));
    QVERIFY(!m_app->window().findChild<QProgressDialog *>());
    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Information);
    QCOMPARE(m_app->messageBoxes.calls.first().text, u"导入已取消，开奖数据没有改变。"_s);
    QCOMPARE(fileBytes(dbPath()), storeBefore);
}

// The real dialog: its texts and modality, 取消 cancels the task. advance() never serves events
// itself: the task runs off the window's thread, whose own event loop keeps the window painting.
void TestDrawFilesGui::progressDialogCancelsAndServesNoEvents()
{
    ui::QtProgress progress(&m_app->window());
    progress.begin(ImportTitle, u"正在导入开奖数据……"_s);
    auto *dialog = m_app->window().findChild<QProgressDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), ImportTitle);
    QCOMPARE(dialog->labelText(), u"正在导入开奖数据……"_s);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->minimumDuration(), 500);
    QVERIFY(!dialog->isVisible());
    bool served = false;
    QTimer::singleShot(0, this, [&] {
        served = true;
    });
    QVERIFY(progress.advance(1, 1000));
    QVERIFY(!served);

    // A long task: the dialog comes up by itself, from the event loop.
    QTRY_VERIFY(dialog->isVisible());
    served = false;
    QTimer::singleShot(0, this, [&] {
        served = true;
    });
    QVERIFY(progress.advance(500, 1000));
    QVERIFY(!served);
    QCOMPARE(dialog->value(), dialog->minimum() + (dialog->maximum() - dialog->minimum()) / 2);
    QTRY_VERIFY(served);

    auto *cancel = dialog->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), u"取消"_s);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!progress.advance(600, 1000));
    // Cancelled it stays, and hidden.
    QVERIFY(!progress.advance(700, 1000));
    QVERIFY(!dialog->isVisible());
    progress.end();
    QTRY_VERIFY(!m_app->window().findChild<QProgressDialog *>());
}

void TestDrawFilesGui::dropOntoTheGrid_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("imports");

    const QUrl file = QUrl::fromLocalFile(u"DRAWFILE"_s);
    QTest::newRow("one local file") << QList<QUrl>{file} << true;
    QTest::newRow("two local files") << QList<QUrl>{file, file} << false;
    QTest::newRow("a web link") << QList<QUrl>{QUrl(u"http://draws.test/开奖.csv"_s)} << false;
    QTest::newRow("a text") << QList<QUrl>{} << false;
}

void TestDrawFilesGui::dropOntoTheGrid()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, imports);
    const QString file = tempPath(u"开奖.csv"_s);
    QVERIFY(writeFile(file, DrawCsv));
    for (QUrl &url : urls) {
        if (url.toLocalFile() == u"DRAWFILE"_s)
            url = QUrl::fromLocalFile(file);
    }
    const QByteArray storeBefore = fileBytes(dbPath());
    const std::unique_ptr<QMimeData> data = dragData(urls);
    QWidget *viewport = m_app->window().grid()->viewport();
    const QPoint pos(30, 30);

    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QCOMPARE(enter.isAccepted(), imports);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QCOMPARE(move.isAccepted(), imports);
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QCOMPARE(drop.isAccepted(), imports);
    if (imports)
        QCOMPARE(drop.dropAction(), Qt::CopyAction);

    // The import runs once the drop has been handled.
    QVERIFY(m_app->messageBoxes.calls.isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(m_app->settle());
    QVERIFY(m_app->fileChooser.calls.isEmpty());
    if (imports) {
        QCOMPARE(m_app->messageBoxes.calls.size(), 1);
        QCOMPARE(m_app->messageBoxes.calls.first().text, ImportSummary);
        QCOMPARE(readDrawStoreFile(dbPath()), ImportedDraws);
        QCOMPARE(gridRows(m_app->window()), asGridRows(ImportedDraws));
    } else {
        QVERIFY(m_app->messageBoxes.calls.isEmpty());
        QCOMPARE(m_app->progress.begun, 0);
        QCOMPARE(fileBytes(dbPath()), storeBefore);
    }
}

void TestDrawFilesGui::exportWritesTheChosenFile()
{
    const QString file = tempPath(u"导出.csv"_s);
    m_app->fileChooser.answers = {file};

    QVERIFY(m_app->triggerAction(u"exportAction"_s));
    QVERIFY(m_app->settle());

    QCOMPARE(m_app->fileChooser.calls.size(), 1);
    QVERIFY(m_app->fileChooser.calls.first().saving);
    QCOMPARE(fileBytes(file),
             QByteArray("\xEF\xBB\xBF"
                        "序号,期号,开奖号码\r\n"
                        "9,160115118,33333\r\n"
                        "8,160114120,22222\r\n"
                        "7,160114119,11111\r\n"));
    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Information);
    QCOMPARE(m_app->messageBoxes.calls.first().title, ExportTitle);
    QCOMPARE(m_app->messageBoxes.calls.first().text, u"已导出 3 期开奖数据。"_s);
    QCOMPARE(m_app->progress.begun, 0);
}

void TestDrawFilesGui::failedExportSaysSo_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("storeThere");
    QTest::addColumn<QString>("message");

    QTest::newRow("no such folder") << u"无此文件夹/开奖数据.csv"_s << true
                                    << u"无法在这里创建文件（没有写入权限？），没有导出。"_s;
    QTest::newRow("a folder by that name")
        << u"folder"_s << true << u"无法在这里创建文件（没有写入权限？），没有导出。"_s;
    QTest::newRow("store gone") << u"开奖数据.csv"_s << false << u"无法读取开奖数据库，没有导出。"_s;
    QTest::newRow("a draw store")
        << u"copy.mdb"_s << true
        << u"这是程序自己的文件（开奖数据库或设置文件），导出不能覆盖它，没有导出。请另选一个文件名。"_s;
}

void TestDrawFilesGui::failedExportSaysSo()
{
    QFETCH(QString, target);
    QFETCH(bool, storeThere);
    QFETCH(QString, message);
    QVERIFY(QDir(m_files->path()).mkdir(u"folder"_s));
    const QString file = tempPath(target);
    if (target == u"copy.mdb"_s)
        QVERIFY(QFile::copy(dbPath(), file));
    const QByteArray before = fileBytes(file);
    if (!storeThere)
        QVERIFY(QFile::remove(dbPath()));
    m_app->fileChooser.answers = {file};

    QVERIFY(m_app->triggerAction(u"exportAction"_s));
    QVERIFY(m_app->settle());

    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Warning);
    QCOMPARE(m_app->messageBoxes.calls.first().title, ExportTitle);
    QCOMPARE(m_app->messageBoxes.calls.first().text, message);
    QCOMPARE(fileBytes(file), before);
}

void TestDrawFilesGui::exportRefusesTheStore_data()
{
    QTest::addColumn<QString>("suffix");

    QTest::newRow("the store") << QString();
    QTest::newRow("its journal") << u"-journal"_s;
    QTest::newRow("its write-ahead log") << u"-wal"_s;
    QTest::newRow("its shared memory") << u"-shm"_s;
}

// Chosen in the save dialog, the store itself is refused: its draws are not replaced by text. So
// are the side files SQLite keeps beside it, which it would remove.
void TestDrawFilesGui::exportRefusesTheStore()
{
    QFETCH(QString, suffix);
    const QByteArray before = fileBytes(dbPath());
    m_app->fileChooser.answers = {dbPath() + suffix};

    QVERIFY(m_app->triggerAction(u"exportAction"_s));
    QVERIFY(m_app->settle());

    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Warning);
    QCOMPARE(m_app->messageBoxes.calls.first().title, ExportTitle);
    QVERIFY(m_app->messageBoxes.calls.first().text.startsWith(u"这是程序自己的文件"_s));
    QCOMPARE(fileBytes(dbPath()), before);
    if (!suffix.isEmpty())
        QVERIFY(!QFileInfo::exists(dbPath() + suffix));
    QCOMPARE(gridRows(m_app->window()), asGridRows(newestFirst(StoredDraws)));
}

// The summary counts issues as 期 and lines as 行: a conflicting line the file repeats is
// listed once.
void TestDrawFilesGui::importSummaryCountsIssuesAndLines()
{
    const QString file = tempPath(u"draws.txt"_s);
    QVERIFY(writeFile(file, "160115118 90544\n"_ba.repeated(3) + "160115119 12345\n"_ba.repeated(2)));
    m_app->fileChooser.answers = {file};

    QVERIFY(m_app->triggerAction(u"importAction"_s));
    QVERIFY(m_app->settle());

    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Information);
    QCOMPARE(m_app->messageBoxes.calls.first().text,
             u"新增开奖数据：1 期\n"
             u"已有的开奖数据：0 期\n"
             u"与已有数据不同的开奖号码：1 期（保留已有数据）\n"
             u"    第 160115118 期：已有 33333，文件中 90544（共 3 行）\n"
             u"文件中重复的行：3 行"_s);

    // A file of digits without one readable draw names the lines it could not read.
    QVERIFY(writeFile(file, "0901150003,99999\n160115120 12345 160115121 54321\n"_ba));
    m_app->fileChooser.answers = {file};
    QVERIFY(m_app->triggerAction(u"importAction"_s));
    QVERIFY(m_app->settle());
    QCOMPARE(m_app->messageBoxes.calls.size(), 2);
    QCOMPARE(m_app->messageBoxes.calls.last().kind, MessageBoxes::Kind::Warning);
    const QString noDraws = m_app->messageBoxes.calls.last().text;
    QVERIFY2(noDraws.startsWith(ui::importErrorText(history::ImportError::NoDraws, plans::DefaultGame)),
             qPrintable(noDraws));
    QVERIFY2(noDraws.contains(u"2 行（第 1、2 行）"_s), qPrintable(noDraws));
}

// With no store at all, an import makes one where the program keeps it and says so; the grid
// then shows the file's draws.
void TestDrawFilesGui::importWithoutAStoreStartsOne()
{
    QVERIFY(QFile::remove(dbPath()));
    const QString file = tempPath(u"draws.csv"_s);
    QVERIFY(writeFile(file, DrawCsv));
    m_app->fileChooser.answers = {file};

    QVERIFY(m_app->triggerAction(u"importAction"_s));
    QVERIFY(m_app->settle());

    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Information);
    QCOMPARE(m_app->messageBoxes.calls.first().text,
             u"新增开奖数据：3 期\n已有的开奖数据：0 期\n未导入的行：1 行（第 5 行）\n没有找到开奖数据库，已新建："_s
                 + QDir::toNativeSeparators(dbPath()));
    QCOMPARE(gridRows(m_app->window()),
             (QStringList{u"0|160115120|57924"_s, u"-1|160115119|12345"_s, u"-2|160115118|90544"_s}));
    QCOMPARE(referenceFields(), (QStringList{u"57924"_s, u"12345"_s, u"120"_s}));
}

// With no store at all, a file of another game's draws makes none: the player is told what the
// file is, and the folder stays as it was.
void TestDrawFilesGui::otherGamesFileStartsNoStore()
{
    QVERIFY(QFile::remove(dbPath()));
    const QStringList before = QDir(m_app->storeDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString file = tempPath(u"fc3d.csv"_s);
    QVERIFY(writeFile(file, "2026026 0 9 9\n2026027 1 2 3\n"));
    m_app->fileChooser.answers = {file};

    QVERIFY(m_app->triggerAction(u"importAction"_s));
    QVERIFY(m_app->settle());

    QCOMPARE(m_app->messageBoxes.calls.size(), 1);
    QCOMPARE(m_app->messageBoxes.calls.first().kind, MessageBoxes::Kind::Warning);
    QCOMPARE(m_app->messageBoxes.calls.first().text,
             u"这是福彩3D的开奖数据（三位号码），当前彩种是重庆时时彩。没有导入。"_s);
    QVERIFY(!QFile::exists(dbPath()));
    QCOMPARE(QDir(m_app->storeDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestDrawFilesGui::storeThatCannotKeepDrawsIsNamedAtStart_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("advice");

    QTest::newRow("missing") << u"missing"_s << u"找不到开奖数据库"_s;
    QTest::newRow("garbage") << u"garbage"_s << u"这个文件不是开奖数据库"_s;
    QTest::newRow("sound") << u"sound"_s << QString();
}

// At start, a store that cannot keep draws is named in one warning, before the plans' note; the
// store is neither made nor changed.
void TestDrawFilesGui::storeThatCannotKeepDrawsIsNamedAtStart()
{
    QFETCH(QString, store);
    QFETCH(QString, advice);

    m_app->end();
    if (store == u"missing"_s)
        QVERIFY(QFile::remove(dbPath()));
    else if (store == u"garbage"_s)
        QVERIFY(writeFile(dbPath(), QByteArray(3000, '\x7F')));
    const QByteArray before = fileBytes(dbPath());
    m_app->messageBoxes = {};

    QVERIFY(m_app->start());
    QTRY_COMPARE(m_app->waiter.waits.size(), 1);

    QList<MessageBoxes::Kind> kinds;
    for (const auto &call : std::as_const(m_app->messageBoxes.calls))
        kinds << call.kind;
    QCOMPARE(kinds.contains(MessageBoxes::Kind::Warning), !advice.isEmpty());
    if (!advice.isEmpty()) {
        const auto &warning = m_app->messageBoxes.calls.first();
        QCOMPARE(warning.kind, MessageBoxes::Kind::Warning);
        QCOMPARE(warning.title, u"算号通"_s);
        QVERIFY2(warning.text.startsWith(advice), qPrintable(warning.text));
        QVERIFY(warning.text.contains(QDir::toNativeSeparators(dbPath())));
        QCOMPARE(kinds.count(MessageBoxes::Kind::Warning), 1);
    }
    QCOMPARE(QFile::exists(dbPath()), store != u"missing"_s);
    QCOMPARE(fileBytes(dbPath()), before);
}

QTEST_MAIN(TestDrawFilesGui)
#include "tst_drawfilesgui.moc"
