#include "app/controller.h"

#include <optional>

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>

#include "app/planrecordsource.h"
#include "feed/drawfeed.h"
#include "history/drawstore.h"
#include "plans/plancalculator.h"
#include "plans/textrules.h"
#include "ui/fieldnames.h"
#include "ui/helpactions.h"
#include "ui/mainwindow.h"
#include "ui/platform.h"
#include "ui/recordwindow.h"

using namespace Qt::StringLiterals;

namespace {

const QString CloseMessage = u"   关   闭  "_s;
const QString CloseTitle = u"云鹊重庆时时彩二星 V2.0"_s;
const QString RefreshCaption = u"刷新彩票数据"_s;
// Shown from the end of the download until the countdown ends.
const QString UpdatingTitle = u"云鹊重庆时时彩二星 V2.0  算号通正在更新彩票数据！"_s;

// The pause before the plan computation reads the draws, and the note after the first plan.
constexpr int PlanWaitMilliseconds = 1500;
const QString PlansUpdatedNote = u"  更新成功"_s;

const QString PlanRecordItem = u"计划记录..."_s;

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

} // namespace

Controller::Controller(MainWindow &window, Platform platform, Settings settings, QString programDirectory)
    : m_window(window)
    , m_platform(platform)
    , m_settings(std::move(settings))
    , m_programDirectory(std::move(programDirectory))
    , m_helpActions(new HelpActions(window,
                                    platform.waiter,
                                    platform.messageBoxes,
                                    platform.urlOpener,
                                    m_settings.contactNumber,
                                    m_settings.chatSite,
                                    this))
{
    QTableView *grid = m_window.grid();
    grid->setModel(&m_history);
    connect(&m_history, &HistoryModel::rowHeightChanged, grid, &QTableView::setRowHeight);

    connect(m_window.refreshButton(), &QPushButton::clicked, this, &Controller::refreshDrawData);
    connect(m_window.computeButton(), &QPushButton::clicked, this, &Controller::computePlans);
    connect(m_window.instructionsButton(), &QPushButton::clicked, m_helpActions, &HelpActions::showInstructions);
    connect(m_window.afterSalesButton(), &QPushButton::clicked, m_helpActions, &HelpActions::onAfterSalesClicked);
    connect(m_window.buyButton(), &QPushButton::clicked, m_helpActions, &HelpActions::onBuyClicked);
    connect(m_window.countdownTimer(), &QTimer::timeout, this, &Controller::onCountdownTick);
    connect(&m_window, &MainWindow::firstPainted, this, &Controller::onMainWindowCreated);
    m_window.installEventFilter(this);

    // The mouse's context menu event goes to a box's viewport, the keyboard's to the box.
    const auto offerPlanRecord = [this](QAbstractScrollArea *owner) {
        for (QObject *target : {static_cast<QObject *>(owner), static_cast<QObject *>(owner->viewport())}) {
            m_menuOwners.insert(target, owner);
            target->installEventFilter(this);
        }
    };
    for (const QStringView name : PlanBox::All) {
        if (auto *box = m_window.findChild<QPlainTextEdit *>(name.toString()))
            offerPlanRecord(box);
    }
    offerPlanRecord(grid);
}

Controller::~Controller()
{
    for (QObject *target : m_menuOwners.keys())
        target->removeEventFilter(this);
    m_window.removeEventFilter(this);
    delete m_recordWindow.data();
}

void Controller::start()
{
    m_window.show();
}

HistoryModel &Controller::historyModel()
{
    return m_history;
}

QString Controller::databasePath() const
{
    return history::databasePath(m_programDirectory);
}

int Controller::countdownTicks() const
{
    return m_countdownTicks;
}

RecordWindow *Controller::recordWindow() const
{
    return m_recordWindow.data();
}

void Controller::onMainWindowCreated()
{
    if (m_created)
        return;
    m_created = true;
    switchOnVisualStyle(3);
    loadHistoryGrid();
    refreshDrawData();
    computePlans();
}

bool Controller::onMainWindowCloseQuery()
{
    const MessageBoxes::Answer answer =
        m_platform.messageBoxes.show(MessageBoxes::Kind::Question, CloseMessage, CloseTitle);
    if (answer == MessageBoxes::Answer::Cancel)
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
    m_history.setDraws(history::readDraws(databasePath()));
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
    // Row 1 of the grid is the newest draw, row 2 the one before; column 1 is 期号, column 2
    // 开奖号码. With fewer draws the missing cells read as empty texts. The issue field holds the
    // whole latest issue number for a moment, then its tail.
    m_window.setFieldText(WorkField::LatestDraw, m_history.cellText(1, 2));
    m_window.setFieldText(WorkField::PreviousDraw, m_history.cellText(2, 2));
    m_window.setFieldText(WorkField::IssueTail, m_history.cellText(1, 1));
    m_window.setFieldText(WorkField::IssueTail, plans::issueTail(m_window.fieldText(WorkField::IssueTail)));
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
        m_window.setWindowTitle(MainWindow::idleTitle());
    }
}

void Controller::computePlans()
{
    m_platform.waiter.wait(PlanWaitMilliseconds);
    const plans::Derivation derived = plans::derive(m_window.fieldText(WorkField::LatestDraw),
                                                    m_window.fieldText(WorkField::PreviousDraw),
                                                    m_window.fieldText(WorkField::IssueTail));

    // Every field is written in its turn, so that what the window shows while the note is open
    // stays as it has always been: the fifth-digit fields and the last three plan boxes change
    // only after the user has closed it.
    const auto write = [this](QStringView field, const QString &text) {
        m_window.setFieldText(field, text);
    };
    write(WorkField::PreviousLastTwo, derived.previousLastTwo);
    write(WorkField::LatestLastTwo, derived.latestLastTwo);
    write(WorkField::PreviousFirstTwo, derived.previousFirstTwo);
    write(WorkField::LatestFirstTwo, derived.latestFirstTwo);
    write(WorkField::PreviousFirst, derived.previousFirst);
    write(WorkField::LatestFirst, derived.latestFirst);
    write(WorkField::FirstDifference, derived.firstDifference);
    write(WorkField::PreviousFourth, derived.previousFourth);
    write(WorkField::LatestFourth, derived.latestFourth);
    write(WorkField::FourthDifference, derived.fourthDifference);
    write(WorkField::NextIssue, derived.nextIssue);
    write(WorkField::PreviousSecond, derived.previousSecond);
    write(WorkField::LatestSecond, derived.latestSecond);
    write(WorkField::SecondDifference, derived.secondDifference);

    // The boxes are named in the order of the plans. A box whose selector is not one digit keeps
    // what it shows, and then there is no note.
    const auto writePlan = [&](std::size_t plan) {
        const std::optional<QString> &text = derived.plans[plan].text;
        if (text)
            write(PlanBox::All[plan], *text);
        return text.has_value();
    };
    constexpr std::size_t Announced = plans::Derivation::AnnouncedPlan;
    if (writePlan(Announced))
        m_platform.messageBoxes.show(MessageBoxes::Kind::Note, PlansUpdatedNote);

    write(WorkField::PreviousFifth, derived.previousFifth);
    write(WorkField::LatestFifth, derived.latestFifth);
    write(WorkField::FifthDifference, derived.fifthDifference);

    for (std::size_t plan = 0; plan < derived.plans.size(); ++plan) {
        if (plan != Announced)
            writePlan(plan);
    }
}

void Controller::showPlanRecord(int plan)
{
    if (!m_recordWindow) {
        m_recordWindow = new RecordWindow;
        m_recordWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_recordWindow->setWindowIcon(m_window.windowIcon());
        m_recordWindow->placeOver(&m_window);
        updatePlanRecord();
    }
    if (plan >= 0)
        m_recordWindow->choosePlan(plan);
    if (m_recordWindow->isMinimized())
        m_recordWindow->showNormal();
    m_recordWindow->show();
    m_recordWindow->raise();
    m_recordWindow->activateWindow();
}

void Controller::updatePlanRecord()
{
    // The record is made from the draws the grid holds right now, so it always agrees with it.
    const GridDraws draws(m_history);
    const plans::Stakes stakes{m_settings.ticketPrice, m_settings.pairPrize};
    m_recordWindow->setContents(recordContents(plans::buildRecord(draws, stakes)));
}

void Controller::showContextMenu(QWidget *owner, QContextMenuEvent *event)
{
    const auto planBox = qobject_cast<QPlainTextEdit *>(owner);
    QMenu *menu = planBox ? planBox->createStandardContextMenu() : new QMenu;
    auto *record = new QAction(PlanRecordItem, menu);
    const int plan = planBox ? int(MainWindow::planBoxNames().indexOf(planBox->objectName())) : -1;
    connect(record, &QAction::triggered, this, [this, plan] {
        showPlanRecord(plan);
    });
    // The plan boxes keep their editing items, under the record's.
    QAction *first = menu->actions().value(0);
    menu->insertAction(first, record);
    if (first)
        menu->insertSeparator(first);
    menu->exec(event->globalPos());
    delete menu;
}

bool Controller::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        if (QWidget *owner = m_menuOwners.value(watched)) {
            showContextMenu(owner, static_cast<QContextMenuEvent *>(event));
            return true;
        }
    }
    if (watched == &m_window && event->type() == QEvent::Close) {
        if (!onMainWindowCloseQuery())
            event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
