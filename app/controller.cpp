#include "app/controller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>

#include "feed/drawfeed.h"
#include "history/drawstore.h"
#include "plans/plancalculator.h"
#include "plans/planconstants.h"
#include "plans/planhost.h"
#include "plans/textrules.h"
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

// The plan computation sees the window's work fields and plan boxes, the pause and the note.
class WindowPlanHost final : public PlanHost
{
public:
    WindowPlanHost(MainWindow &window, Platform &platform)
        : m_window(window)
        , m_platform(platform)
    {}

    QString fieldText(const QString &name) const override
    {
        return m_window.fieldText(name);
    }

    void setFieldText(const QString &name, const QString &text) override
    {
        m_window.setFieldText(name, text);
    }

    void wait(int milliseconds) override
    {
        m_platform.waiter.wait(milliseconds);
    }

    void showNote(const QString &text) override
    {
        m_platform.messageBoxes.show(MessageBoxes::Kind::Note, text);
    }

private:
    MainWindow &m_window;
    Platform &m_platform;
};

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

    connect(m_window.button(1), &QPushButton::clicked, this, &Controller::refreshDrawData);
    connect(m_window.button(2), &QPushButton::clicked, this, &Controller::computePlans);
    connect(m_window.button(3), &QPushButton::clicked, m_helpActions, &HelpActions::showInstructions);
    connect(m_window.button(4), &QPushButton::clicked, m_helpActions, &HelpActions::onAfterSalesClicked);
    connect(m_window.button(5), &QPushButton::clicked, m_helpActions, &HelpActions::onBuyClicked);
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
    m_window.button(1)->setEnabled(false);
    // Row 1 of the grid is the newest draw, row 2 the one before; column 1 is 期号, column 2
    // 开奖号码. With fewer draws the missing cells read as empty texts.
    const QString latestDraw = WorkField::LatestDraw.toString();
    const QString previousDraw = WorkField::PreviousDraw.toString();
    const QString issueTail = WorkField::IssueTail.toString();
    m_window.setFieldText(latestDraw, m_history.cellText(1, 2));
    m_window.setFieldText(previousDraw, m_history.cellText(2, 2));
    m_window.setFieldText(issueTail, m_history.cellText(1, 1));
    m_window.setFieldText(issueTail, lastChars(m_window.fieldText(issueTail), 3));
}

void Controller::onCountdownTick()
{
    ++m_countdownTicks;
    QPushButton *refresh = m_window.button(1);
    refresh->setText(decimalText(CountdownTicks - m_countdownTicks));
    if (m_countdownTicks == CountdownTicks) {
        m_window.countdownTimer()->stop();
        refresh->setEnabled(true);
        refresh->setText(RefreshCaption);
        m_window.setWindowTitle(MainWindow::idleTitle());
    }
}

void Controller::computePlans()
{
    WindowPlanHost host(m_window, m_platform);
    ::computePlans(host);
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
