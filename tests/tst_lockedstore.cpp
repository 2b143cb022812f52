#include <optional>

#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/controller.h"
#include "history/drawlist.h"
#include "tests/support/drawstorefile.h"
#include "tests/support/fakes.h"
#include "tests/support/storelocker.h"
#include "tests/support/windowfixture.h"
#include "tools/drawchartpage.h"
#include "ui/drawfiletexts.h"
#include "ui/historymodel.h"
#include "ui/mainwindow.h"
#include "ui/trendchart.h"
#include "ui/trendwindow.h"

using namespace Qt::StringLiterals;
using history::DrawRecord;
using support::FakeMessageBoxes;
using support::readDrawStoreFile;
using support::StoreLocker;
using tools::drawChartPage;
using ui::MessageBoxes;

namespace {

const QList<DrawRecord> Stored = {{1, 190329119, u"30861"_s}, {2, 190329120, u"57924"_s}};
const DrawRecord Downloaded{3, 190330001, u"11111"_s};
const QString LockedSentence = u"另一个程序正在使用开奖数据库 kerudat.mdb"_s;

// The grid's cells, row by row, header included.
QStringList gridCells(const ui::MainWindow &window)
{
    QStringList cells;
    const ui::HistoryModel &model = window.historyModel();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            cells.append(model.cellText(row, column));
    return cells;
}

QStringList texts(const QList<FakeMessageBoxes::Call> &calls)
{
    QStringList shown;
    for (const FakeMessageBoxes::Call &call : calls)
        shown.append(call.text);
    return shown;
}

} // namespace

// Another program (here the sqlite3 shell in a process of its own) holds kerudat.mdb locked beyond
// SQLite's wait: the player is told so, no window shows the store as empty, and downloaded draws
// wait in memory for the next refresh or the close.
class TestLockedStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startSaysSoInsteadOfTheFirstStartHint();
    void refreshKeepsWhatTheWindowsShow();
    void waitingDrawsAreWrittenOnClose_data();
    void waitingDrawsAreWrittenOnClose();
    void importAndExportSaySo();

private:
    // Starts the program with the store locked, so that the download waits; the lock is held.
    void startLockedWithAWaitingDraw();

    std::optional<support::WindowFixture> m_app;
    std::optional<StoreLocker> m_locker;
};

void TestLockedStore::init()
{
    m_app.emplace();
    QVERIFY(m_app->isValid());
    QVERIFY(m_app->storeDraws(Stored));
    m_app->settings.drawChartHost = u"draws.test"_s;
    m_app->fetcher.page = drawChartPage({Downloaded});
}

void TestLockedStore::cleanup()
{
    m_locker.reset();
    m_app.reset();
}

void TestLockedStore::startLockedWithAWaitingDraw()
{
    m_locker.emplace(m_app->storePath());
    QVERIFY2(m_locker->isLocked(), "the sqlite3 shell could not lock the store");
    QVERIFY(m_app->start());
    QVERIFY(m_app->settle());
}

void TestLockedStore::startSaysSoInsteadOfTheFirstStartHint()
{
    startLockedWithAWaitingDraw();

    // The start-up warning names the store; the download's draw waits, and that is told once.
    const QList<FakeMessageBoxes::Call> &calls = m_app->messageBoxes.calls;
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls.at(0).kind, MessageBoxes::Kind::Warning);
    QCOMPARE(calls.at(0).text, ui::storeLockedText(m_app->storePath()));
    QVERIFY(calls.at(0).text.startsWith(LockedSentence));
    QVERIFY(calls.at(0).text.contains(QDir::toNativeSeparators(m_app->storePath())));
    QCOMPARE(calls.at(1).kind, MessageBoxes::Kind::Warning);
    QCOMPARE(calls.at(1).text, ui::storeLockedText(m_app->storePath(), 1));
    QVERIFY(calls.at(1).text.contains(u"已下载的 1 期开奖数据正在等待保存"_s));
    QCOMPARE(calls.at(2).text, u"  更新成功"_s);
    QCOMPARE(m_app->controller().waitingDraws(), QList<DrawRecord>{Downloaded});

    // No first-start hint over a grid that only could not be read.
    auto *hint = m_app->window().findChild<QLabel *>(ui::MainWindow::emptyGridHintName());
    QVERIFY(hint);
    QVERIFY(!hint->isVisible());

    // Once the other program lets go, the next refresh writes the waiting draw and shows it all.
    m_locker->release();
    QVERIFY(m_app->runOutCountdown());
    QVERIFY(m_app->triggerAction(u"refreshAction"_s));
    QVERIFY(m_app->settle());
    QCOMPARE(m_app->messageBoxes.calls.size(), 3);
    QVERIFY(m_app->controller().waitingDraws().isEmpty());
    QCOMPARE(readDrawStoreFile(m_app->storePath()).size(), 3);
    QCOMPARE(m_app->window().historyModel().rowCount(), 4);
    QCOMPARE(m_app->window().historyModel().cellText(1, 2), Downloaded.digits);
    QVERIFY(!hint->isVisible());
}

void TestLockedStore::refreshKeepsWhatTheWindowsShow()
{
    m_app->fetcher.page = drawChartPage({});
    QVERIFY(m_app->start());
    QVERIFY(m_app->settle());
    QVERIFY(m_app->triggerAction(u"trendChartAction"_s));
    QVERIFY(m_app->controller().trendWindow());
    const QStringList grid = gridCells(m_app->window());
    QCOMPARE(grid.size(), 9);
    const qsizetype trendDraws = m_app->controller().trendWindow()->model().rowCount();
    QVERIFY(trendDraws > 0);
    const plans::Inputs reference = m_app->controller().referenceDraws();
    const qsizetype shown = m_app->messageBoxes.calls.size();

    m_locker.emplace(m_app->storePath());
    QVERIFY(m_locker->isLocked());
    m_app->fetcher.page = drawChartPage({Downloaded});
    for (int refresh = 0; refresh < 2; ++refresh) {
        QVERIFY(m_app->runOutCountdown());
        QVERIFY(m_app->triggerAction(u"refreshAction"_s));
        QVERIFY(m_app->settle());
        QCOMPARE(gridCells(m_app->window()), grid);
        QCOMPARE(m_app->controller().trendWindow()->model().rowCount(), trendDraws);
        QCOMPARE(m_app->controller().referenceDraws(), reference);
        QCOMPARE(m_app->controller().waitingDraws(), QList<DrawRecord>{Downloaded});
    }
    // Told once, not at every refresh.
    QCOMPARE(texts(m_app->messageBoxes.calls.mid(shown)), QStringList{ui::storeLockedText(m_app->storePath(), 1)});

    m_locker->release();
    QCOMPARE(readDrawStoreFile(m_app->storePath()).size(), 2);
    QVERIFY(m_app->runOutCountdown());
    QVERIFY(m_app->triggerAction(u"refreshAction"_s));
    QVERIFY(m_app->settle());
    QCOMPARE(readDrawStoreFile(m_app->storePath()).size(), 3);
    QCOMPARE(m_app->window().historyModel().cellText(1, 2), Downloaded.digits);
    QVERIFY(m_app->controller().trendWindow()->model().rowCount() > trendDraws);
}

void TestLockedStore::waitingDrawsAreWrittenOnClose_data()
{
    QTest::addColumn<bool>("stillLocked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");

    QTest::newRow("the lock is gone: written and closed") << false << int(MessageBoxes::Answer::Ok) << true;
    QTest::newRow("still locked, closed all the same") << true << int(MessageBoxes::Answer::Ok) << true;
    QTest::newRow("still locked, kept open") << true << int(MessageBoxes::Answer::Cancel) << false;
}

void TestLockedStore::waitingDrawsAreWrittenOnClose()
{
    QFETCH(bool, stillLocked);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    startLockedWithAWaitingDraw();
    if (!stillLocked)
        m_locker->release();
    const qsizetype shown = m_app->messageBoxes.calls.size();

    m_app->messageBoxes.answers = {MessageBoxes::Answer::Ok, MessageBoxes::Answer(answer)};
    QVERIFY(!m_app->window().close());
    QVERIFY(m_app->settle());

    const QList<FakeMessageBoxes::Call> asked = m_app->messageBoxes.calls.mid(shown);
    QCOMPARE(asked.first().text, u"   关   闭  "_s);
    if (stillLocked) {
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(1).kind, MessageBoxes::Kind::Question);
        QCOMPARE(asked.at(1).text, ui::unsavedDrawsCloseText(m_app->storePath(), 1));
    } else {
        QCOMPARE(asked.size(), 1);
    }
    QCOMPARE(m_app->window().isVisible(), !closed);
    QCOMPARE(m_app->controller().waitingDraws().isEmpty(), !stillLocked);
    m_locker->release();
    QCOMPARE(readDrawStoreFile(m_app->storePath()).contains(Downloaded), !stillLocked);
}

void TestLockedStore::importAndExportSaySo()
{
    m_app->fetcher.page = drawChartPage({});
    QVERIFY(m_app->start());
    QVERIFY(m_app->settle());
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString drawFile = files.filePath(u"draws.txt"_s);
    {
        QFile file(drawFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("190330002,22222\n");
    }
    const QString exported = files.filePath(u"开奖数据.csv"_s);
    const QStringList grid = gridCells(m_app->window());
    const qsizetype shown = m_app->messageBoxes.calls.size();

    m_locker.emplace(m_app->storePath());
    QVERIFY(m_locker->isLocked());
    QVERIFY(m_app->dropFile(drawFile));
    QVERIFY(m_app->settle());
    m_app->fileChooser.answers = {exported};
    QVERIFY(m_app->triggerAction(u"exportAction"_s));
    QVERIFY(m_app->settle());

    const QList<FakeMessageBoxes::Call> told = m_app->messageBoxes.calls.mid(shown);
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.at(0).kind, MessageBoxes::Kind::Warning);
    QCOMPARE(told.at(0).text, ui::importErrorText(history::ImportError::StoreBusy, plans::DefaultGame));
    QVERIFY(told.at(0).text.startsWith(LockedSentence));
    QCOMPARE(told.at(1).kind, MessageBoxes::Kind::Warning);
    QCOMPARE(told.at(1).text, ui::exportErrorText(history::ExportError::StoreLocked, plans::DefaultGame));
    QVERIFY(told.at(1).text.startsWith(LockedSentence));
    QCOMPARE(m_app->progress.begun, 0);
    QVERIFY(!QFileInfo::exists(exported));
    QCOMPARE(gridCells(m_app->window()), grid);

    m_locker->release();
    QCOMPARE(readDrawStoreFile(m_app->storePath()).size(), 2);
}

QTEST_MAIN(TestLockedStore)
#include "tst_lockedstore.moc"
