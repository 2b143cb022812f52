#include "app/controller.h"

#include <optional>

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>

#include "feed/drawfeed.h"
#include "history/drawstore.h"
#include "plans/plancalculator.h"
#include "plans/textrules.h"
#include "ui/fieldnames.h"
#include "ui/helpactions.h"
#include "ui/mainwindow.h"
#include "ui/platform.h"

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
}

Controller::~Controller()
{
    m_window.removeEventFilter(this);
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

bool Controller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Close) {
        if (!onMainWindowCloseQuery())
            event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
