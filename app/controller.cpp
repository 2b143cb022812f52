#include "app/controller.h"

#include <optional>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>

#include "app/recorddraws.h"
#include "feed/drawfeed.h"
#include "history/drawexport.h"
#include "history/drawimport.h"
#include "history/drawstore.h"
#include "plans/planrecord.h"
#include "plans/textrules.h"
#include "ui/fieldnames.h"
#include "ui/helpactions.h"
#include "ui/mainwindow.h"
#include "ui/platform.h"
#include "ui/qtplatform.h"
#include "ui/recordwindow.h"

using namespace Qt::StringLiterals;

namespace app {

namespace {

const QString CloseMessage = u"   关   闭  "_s;
const QString CloseTitle = u"云鹊重庆时时彩二星 V2.0"_s;
const QString RefreshCaption = u"刷新彩票数据"_s;
// Shown from the end of the download until the countdown ends.
const QString UpdatingTitle = u"云鹊重庆时时彩二星 V2.0  算号通正在更新彩票数据！"_s;

// The pause before the plan computation reads the draws, and the note after the first plan.
constexpr int PlanWaitMilliseconds = 1500;
const QString PlansUpdatedNote = u"  更新成功"_s;

const QString ImportTitle = u"导入开奖数据"_s;
const QString ImportFilter = u"文本文件 (*.txt *.csv);;所有文件 (*)"_s;
const QString ImportLabel = u"正在导入开奖数据……"_s;
const QString ExportTitle = u"导出开奖数据"_s;
const QString ExportFilter = u"CSV 文件 (*.csv);;所有文件 (*)"_s;
const QString ExportSuggestedName = u"开奖数据.csv"_s;

// Style number 3 is the themed look: the Windows one where this Qt offers it, Fusion elsewhere.
// Other numbers keep the current style.
void switchOnVisualStyle(int styleNumber)
{
    constexpr int ThemedStyle = 3;
    if (styleNumber != ThemedStyle)
        return;
    const QStringList available = QStyleFactory::keys();
    const QString name = available.contains(u"windowsvista"_s, Qt::CaseInsensitive) ? u"windowsvista"_s : u"Fusion"_s;
    if (QStyle *style = QStyleFactory::create(name))
        QApplication::setStyle(style);
}

// What the player can do where the store cannot keep draws; empty where it can.
QString storeWarningText(history::StoreState state, const QString &path)
{
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    switch (state) {
    case history::StoreState::Usable:
        return {};
    case history::StoreState::Missing:
        return u"找不到开奖数据库：\n%1\n\n下载的开奖数据无法保存。请把随程序附带的 kerudat.mdb 放回这个文件夹，"
               u"或者在开奖数据表格上点右键，选择“导入开奖数据...”导入一个开奖数据文件，程序会在这里新建开奖数据库。"_s
            .arg(file);
    case history::StoreState::NotADrawStore:
        return u"这个文件不是开奖数据库（可能已经损坏）：\n%1\n\n下载的开奖数据无法保存。程序不会改动这个文件。"
               u"请从备份恢复它，或者把它移到别处，再放回随程序附带的 kerudat.mdb。"_s
            .arg(file);
    case history::StoreState::ReadOnly:
        return u"无法写入开奖数据库：\n%1\n\n下载和导入的开奖数据无法保存。请让这个文件和它所在的文件夹可以写入"
               u"（或者把程序放到可以写入的文件夹中），然后重新启动程序。"_s
            .arg(file);
    }
    return {};
}

} // namespace

Controller::Controller(ui::MainWindow &window,
                       Platform platform,
                       Settings settings,
                       QString storeDirectory,
                       QString settingsFile)
    : m_window(window)
    , m_platform(platform)
    , m_settings(std::move(settings))
    , m_storeDirectory(std::move(storeDirectory))
    , m_settingsFile(std::move(settingsFile))
    , m_helpActions(new ui::HelpActions(window,
                                        platform.waiter,
                                        platform.messageBoxes,
                                        platform.urlOpener,
                                        m_settings.contactNumber,
                                        m_settings.chatSite,
                                        this))
{
    connect(m_window.refreshButton(), &QPushButton::clicked, this, &Controller::refreshDrawData);
    connect(m_window.computeButton(), &QPushButton::clicked, this, &Controller::computePlans);
    connect(m_window.instructionsButton(), &QPushButton::clicked, m_helpActions, &ui::HelpActions::showInstructions);
    connect(m_window.afterSalesButton(), &QPushButton::clicked, m_helpActions, &ui::HelpActions::onAfterSalesClicked);
    connect(m_window.buyButton(), &QPushButton::clicked, m_helpActions, &ui::HelpActions::onBuyClicked);
    connect(m_window.countdownTimer(), &QTimer::timeout, this, &Controller::onCountdownTick);
    connect(&m_window, &ui::MainWindow::firstPainted, this, &Controller::onMainWindowCreated);
    connect(&m_window, &ui::MainWindow::closeRequested, this, &Controller::onMainWindowCloseQuery);
    connect(&m_window, &ui::MainWindow::planRecordRequested, this, &Controller::showPlanRecord);
    connect(&m_window, &ui::MainWindow::importRequested, this, &Controller::importDraws);
    connect(&m_window, &ui::MainWindow::exportRequested, this, &Controller::exportDraws);
    connect(&m_window, &ui::MainWindow::fileDropped, this, &Controller::importDrawFile);
}

Controller::~Controller()
{
    delete m_recordWindow.data();
}

void Controller::start()
{
    m_window.show();
}

const history::DrawList &Controller::draws() const
{
    return m_draws;
}

QString Controller::databasePath() const
{
    return history::databasePath(m_storeDirectory);
}

int Controller::countdownTicks() const
{
    return m_countdownTicks;
}

ui::RecordWindow *Controller::recordWindow() const
{
    return m_recordWindow.data();
}

void Controller::onMainWindowCreated()
{
    if (m_created)
        return;
    m_created = true;
    switchOnVisualStyle(3);
    warnAboutStore();
    loadHistoryGrid();
    refreshDrawData();
    computePlans();
}

bool Controller::onMainWindowCloseQuery()
{
    const ui::MessageBoxes::Answer answer =
        m_platform.messageBoxes.show(ui::MessageBoxes::Kind::Question, CloseMessage, CloseTitle);
    if (answer == ui::MessageBoxes::Answer::Cancel)
        return false;
    // OK ends the program at once, whatever is running; every event loop returns and main()
    // ends with 0. The close query itself is never answered with yes.
    QCoreApplication::exit(0);
    return false;
}

void Controller::onMainWindowDestroy()
{
    // Tidying up is best effort: a store that cannot be compacted is left exactly as it was.
    (void)history::compactStore(databasePath());
}

void Controller::loadHistoryGrid()
{
    m_draws = history::readDraws(databasePath());
    m_window.showDraws(m_draws);
    if (m_recordWindow)
        updatePlanRecord();
}

void Controller::fetchDraws()
{
    // Whatever the download and the append did, the title says the draws are being updated.
    (void)feed::fetchDraws(m_platform.httpFetcher, m_settings.drawChartHost, databasePath());
    m_window.setWindowTitle(UpdatingTitle);
}

void Controller::refreshDrawData()
{
    // Nothing here checks whether the download or the reload worked: the cycle always ends with
    // the countdown running and the reference draws taken from whatever the grid holds.
    fetchDraws();
    loadHistoryGrid();
    m_window.countdownTimer()->start(1000);
    m_countdownTicks = 0;
    m_window.refreshButton()->setEnabled(false);
    takeReferenceDraws();
}

void Controller::takeReferenceDraws()
{
    // The grid's rows 1 and 2: the newest draw and the one before, as the grid shows them. With
    // fewer draws the missing cells read as empty texts. The issue field holds the whole latest
    // issue number for a moment, then its tail.
    using history::DrawList;
    m_window.setFieldText(ui::WorkField::LatestDraw, m_draws.fieldText(0, DrawList::DigitsField));
    m_window.setFieldText(ui::WorkField::PreviousDraw, m_draws.fieldText(1, DrawList::DigitsField));
    m_window.setFieldText(ui::WorkField::IssueTail, m_draws.fieldText(0, DrawList::IssueField));
    m_window.setFieldText(ui::WorkField::IssueTail, plans::issueTail(m_window.fieldText(ui::WorkField::IssueTail)));
}

void Controller::warnAboutStore()
{
    const QString text = storeWarningText(history::checkStore(databasePath()), databasePath());
    if (!text.isEmpty())
        m_platform.messageBoxes.show(ui::MessageBoxes::Kind::Warning, text, ui::ProgramName);
}

void Controller::onCountdownTick()
{
    ++m_countdownTicks;
    QPushButton *refresh = m_window.refreshButton();
    refresh->setText(plans::decimalText(CountdownTicks - m_countdownTicks));
    if (m_countdownTicks == CountdownTicks) {
        m_window.countdownTimer()->stop();
        refresh->setEnabled(true);
        refresh->setText(RefreshCaption);
        m_window.setWindowTitle(ui::MainWindow::idleTitle());
    }
}

void Controller::computePlans()
{
    m_platform.waiter.wait(PlanWaitMilliseconds);
    const plans::Derivation derived = plans::derive(m_window.fieldText(ui::WorkField::LatestDraw),
                                                    m_window.fieldText(ui::WorkField::PreviousDraw),
                                                    m_window.fieldText(ui::WorkField::IssueTail));

    // Every field is written in its turn, so that what the window shows while the note is open
    // stays as it has always been: the fifth-digit fields and the last three plan boxes change
    // only after the user has closed it.
    const auto write = [this](QStringView field, const QString &text) {
        m_window.setFieldText(field, text);
    };
    write(ui::WorkField::PreviousLastTwo, derived.previousLastTwo);
    write(ui::WorkField::LatestLastTwo, derived.latestLastTwo);
    write(ui::WorkField::PreviousFirstTwo, derived.previousFirstTwo);
    write(ui::WorkField::LatestFirstTwo, derived.latestFirstTwo);
    write(ui::WorkField::PreviousFirst, derived.previousFirst);
    write(ui::WorkField::LatestFirst, derived.latestFirst);
    write(ui::WorkField::FirstDifference, derived.firstDifference);
    write(ui::WorkField::PreviousFourth, derived.previousFourth);
    write(ui::WorkField::LatestFourth, derived.latestFourth);
    write(ui::WorkField::FourthDifference, derived.fourthDifference);
    write(ui::WorkField::NextIssue, derived.nextIssue);
    write(ui::WorkField::PreviousSecond, derived.previousSecond);
    write(ui::WorkField::LatestSecond, derived.latestSecond);
    write(ui::WorkField::SecondDifference, derived.secondDifference);

    // The boxes are named in the order of the plans. A box whose selector is not one digit keeps
    // what it shows, and then there is no note.
    const auto writePlan = [&](std::size_t plan) {
        const std::optional<QString> &text = derived.plans[plan].text;
        if (text)
            write(ui::PlanBox::All[plan], *text);
        return text.has_value();
    };
    constexpr std::size_t Announced = plans::Derivation::AnnouncedPlan;
    if (writePlan(Announced))
        m_platform.messageBoxes.show(ui::MessageBoxes::Kind::Note, PlansUpdatedNote);

    write(ui::WorkField::PreviousFifth, derived.previousFifth);
    write(ui::WorkField::LatestFifth, derived.latestFifth);
    write(ui::WorkField::FifthDifference, derived.fifthDifference);

    for (std::size_t plan = 0; plan < derived.plans.size(); ++plan) {
        if (plan != Announced)
            writePlan(plan);
    }
    m_shownPlans = derived;
    if (m_recordWindow)
        m_recordWindow->setPendingPlans(derived);
}

void Controller::showPlanRecord(int plan)
{
    if (!m_recordWindow) {
        m_recordWindow = new ui::RecordWindow;
        m_recordWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_recordWindow->setWindowIcon(m_window.windowIcon());
        m_recordWindow->placeOver(&m_window);
        updatePlanRecord();
        if (m_shownPlans)
            m_recordWindow->setPendingPlans(*m_shownPlans);
    }
    if (plan >= 0)
        m_recordWindow->choosePlan(plan);
    if (m_recordWindow->isMinimized())
        m_recordWindow->showNormal();
    m_recordWindow->show();
    m_recordWindow->raise();
    m_recordWindow->activateWindow();
}

void Controller::importDraws()
{
    const QString path = m_platform.fileChooser.openFile(ImportTitle, ImportFilter);
    if (!path.isEmpty())
        importDrawFile(path);
}

void Controller::importDrawFile(const QString &path)
{
    ui::Progress &progress = m_platform.progress;
    progress.begin(ImportTitle, ImportLabel);
    // Where no store is there at all, the file's draws start a new one: the player who lost the
    // store, or never had one, has a way to begin.
    const history::ImportResult result = history::importDraws(
        databasePath(),
        path,
        [&progress](qint64 done, qint64 total) {
            return progress.advance(done, total);
        },
        history::MissingStore::Create);
    progress.end();
    if (result.error != history::ImportError::None) {
        // The store is as it was: nothing to reload. A cancel is the user's own choice, no fault.
        const auto kind = result.error == history::ImportError::Cancelled ? ui::MessageBoxes::Kind::Information
                                                                          : ui::MessageBoxes::Kind::Warning;
        m_platform.messageBoxes.show(kind, history::importErrorText(result.error), ImportTitle);
        return;
    }
    m_platform.messageBoxes.show(ui::MessageBoxes::Kind::Information, history::importSummaryText(result), ImportTitle);
    loadHistoryGrid();
    takeReferenceDraws();
}

void Controller::exportDraws()
{
    const QString path = m_platform.fileChooser.saveFile(ExportTitle, ExportSuggestedName, ExportFilter);
    if (path.isEmpty())
        return;
    const QStringList ownFiles{databasePath(), m_settingsFile, ui::RecordWindow::settingsFileName()};
    const history::ExportResult result = history::exportDraws(databasePath(), path, ownFiles);
    if (result.error != history::ExportError::None) {
        m_platform.messageBoxes.show(
            ui::MessageBoxes::Kind::Warning, history::exportErrorText(result.error), ExportTitle);
        return;
    }
    m_platform.messageBoxes.show(
        ui::MessageBoxes::Kind::Information, u"已导出 %1 期开奖数据。"_s.arg(result.draws), ExportTitle);
}

void Controller::updatePlanRecord()
{
    // The record is made from the draws the grid shows right now, so it always agrees with it.
    const plans::Stakes stakes{m_settings.ticketPrice, m_settings.pairPrize};
    m_recordWindow->setRecord(plans::buildRecord(app::RecordDraws(m_draws), stakes));
}

} // namespace app
