#include "app/controller.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyleFactory>

#include "feed/drawnoticefeed.h"
#include "history/drawexport.h"
#include "history/drawimport.h"
#include "history/drawstore.h"
#include "history/offthread.h"
#include "history/storefile.h"
#include "plans/planrecord.h"
#include "plans/textrules.h"
#include "plans/worstmiss.h"
#include "ui/drawfiletexts.h"
#include "ui/fetchtexts.h"
#include "ui/helpactions.h"
#include "ui/mainwindow.h"
#include "ui/platform.h"
#include "ui/programtexts.h"
#include "ui/qtplatform.h"
#include "ui/recordwindow.h"
#include "ui/trendwindow.h"
#include "ui/usersettings.h"

using namespace Qt::StringLiterals;

namespace app {

namespace {

// The pause before the plan computation reads the draws; the note after the first plan is
// ui::PlansUpdatedNote.
constexpr int PlanWaitMilliseconds = 1500;

// What the player reads: ui/programtexts.h and ui/drawfiletexts.h.
using ui::CloseMessage;
using ui::ExportFilter;
using ui::ExportSuggestedName;
using ui::ExportTitle;
using ui::ImportFilter;
using ui::ImportLabel;
using ui::ImportTitle;
using ui::PlansUpdatedNote;

// The draws of a first screen and more: the grid, the reference draws and the plans read no
// further, and the rest of the table is read after them.
constexpr qsizetype NewestDraws = 200;

history::StoredDraws readNewestDraws(history::DrawStore &store)
{
    return store.loadNewest(NewestDraws);
}

// Whether the table holds draws older than the ones read.
bool holdsOlderDraws(const history::StoredDraws &newest)
{
    return newest.draws.size() < newest.total;
}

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

const QString Controller::RefreshCaption = ui::RefreshCaption;

Controller::Controller(ui::MainWindow &window,
                       Platform platform,
                       Settings settings,
                       QString storeDirectory,
                       QString settingsFile,
                       std::chrono::milliseconds countdownInterval)
    : m_window(window)
    , m_platform(platform)
    , m_settings(std::move(settings))
    , m_storeDirectory(std::move(storeDirectory))
    , m_settingsFile(std::move(settingsFile))
    , m_game(m_settings.game)
    , m_helpActions(new ui::HelpActions(window,
                                        platform.waiter,
                                        platform.messageBoxes,
                                        platform.urlOpener,
                                        m_settings.contactNumber,
                                        m_settings.chatSite,
                                        this))
{
    for (const plans::Game &game : plans::Games)
        m_stores.push_back(
            {std::make_shared<history::DrawStore>(history::databasePath(m_storeDirectory, game), game), {}});
    // The player's own choice outlasts the settings' default.
    if (const plans::Game *chosen = plans::findGame(ui::userSettings()->value(ui::SettingKey::Game).toString()))
        m_game = chosen;
    showGame();

    m_countdownTimer.setObjectName(u"时钟1"_s);
    m_countdownTimer.setInterval(countdownInterval);
    connect(&m_countdownTimer, &QTimer::timeout, this, &Controller::onCountdownTick);

    m_window.followHistory(m_history);
    connect(&m_window, &ui::MainWindow::firstPainted, this, &Controller::onMainWindowCreated);
    connectCommands();
    connect(m_helpActions, &ui::HelpActions::finished, this, &Controller::endSteps);
    connect(&m_window, &ui::MainWindow::closeRequested, this, [this] {
        whenIdle([this] {
            onMainWindowCloseQuery();
        });
    });
    connect(&m_window, &ui::MainWindow::fileDropped, this, [this](const QString &path) {
        whenIdle([this, path] {
            importDrawFile(path);
        });
    });
}

void Controller::connectCommands()
{
    using Command = ui::MainWindow::Command;
    const auto onTrigger = [this](Command command, auto handler) {
        connect(m_window.commandAction(command), &QAction::triggered, this, handler);
    };
    onTrigger(Command::Refresh, [this] {
        whenIdle([this] {
            if (m_refreshEnabled)
                refreshDrawData();
        });
    });
    onTrigger(Command::Compute, [this] {
        whenIdle([this] {
            computePlans();
        });
    });
    // The help actions' pauses hold the player's input as the handlers' own do.
    onTrigger(Command::Instructions, [this] {
        runHelpAction([this] {
            m_helpActions->showInstructions();
        });
    });
    onTrigger(Command::AfterSales, [this] {
        runHelpAction([this] {
            m_helpActions->onAfterSalesClicked();
        });
    });
    onTrigger(Command::Buy, [this] {
        runHelpAction([this] {
            m_helpActions->onBuyClicked();
        });
    });
    // The plan box whose menu it came from is read at once: the menu sets it only while it is open.
    onTrigger(Command::PlanRecord, [this] {
        const int plan = m_window.commandAction(Command::PlanRecord)->data().toInt();
        whenIdle([this, plan] {
            showPlanRecord(plan);
        });
    });
    onTrigger(Command::TrendChart, [this] {
        whenIdle([this] {
            showTrendChart();
        });
    });
    onTrigger(Command::Import, [this] {
        whenIdle([this] {
            importDraws();
        });
    });
    onTrigger(Command::Export, [this] {
        whenIdle([this] {
            exportDraws();
        });
    });
    for (std::size_t index = 0; index < plans::Games.size(); ++index) {
        const plans::Game &game = plans::Games[index];
        connect(m_window.gameActions().at(qsizetype(index)), &QAction::triggered, this, [this, &game] {
            // Until the switch has been served, the menu shows the game the windows serve.
            m_window.showGame(*m_game);
            whenIdle([this, &game] {
                chooseGame(game);
            });
        });
    }
}

Controller::~Controller()
{
    delete m_recordWindow.data();
    delete m_trendWindow.data();
}

void Controller::setNoticePaging(const feed::NoticePaging &paging)
{
    m_noticePaging = paging;
}

void Controller::start()
{
    m_window.show();
    // The trend window's yardsticks for its ranges of a fixed length are simulated, a few
    // milliseconds each: measured now, they are ready when the window first opens.
    m_background.setMaxThreadCount(1);
    m_background.setThreadPriority(QThread::LowPriority);
    m_background.start([] {
        plans::WorstMissLaw::measureAhead(ui::TrendWindow::FixedRangeLengths);
    });
}

void Controller::tidyUpAtExit()
{
    onMainWindowDestroy();
}

const history::DrawHistory &Controller::drawHistory() const
{
    return m_history;
}

const QList<history::DrawRecord> &Controller::waitingDraws() const
{
    return served().waiting;
}

QString Controller::databasePath() const
{
    return served().store->path();
}

const plans::Game &Controller::game() const
{
    return *m_game;
}

Controller::GameStore &Controller::served()
{
    return m_stores[plans::gameIndex(*m_game)];
}

const Controller::GameStore &Controller::served() const
{
    return m_stores[plans::gameIndex(*m_game)];
}

void Controller::showGame()
{
    m_window.showGame(*m_game);
    // The empty grid's hint names the settings' draw-chart host only for a game downloaded from it.
    m_window.setFeedHostNamed(m_game->feed == plans::DrawFeed::None || !m_settings.feedHost(*m_game).isEmpty());
}

history::StoreState Controller::prepareStore(history::DrawStore &store, const plans::Game &game)
{
    history::StoreState state = store.check();
    if (state == history::StoreState::Missing && game.storeMadeOnFirstUse && history::createEmptyStore(store.path()))
        state = store.check();
    return state;
}

int Controller::countdownTicks() const
{
    return m_countdownTicks;
}

const QTimer &Controller::countdownTimer() const
{
    return m_countdownTimer;
}

bool Controller::isRefreshEnabled() const
{
    return m_refreshEnabled;
}

const QString &Controller::refreshCaption() const
{
    return m_refreshCaption;
}

const plans::Inputs &Controller::referenceDraws() const
{
    return m_referenceDraws;
}

const std::optional<plans::Derivation> &Controller::shownPlans() const
{
    return m_shownPlans;
}

const std::optional<feed::FetchResult> &Controller::lastFetch() const
{
    return m_lastFetch;
}

bool Controller::isBusy() const
{
    return m_running > 0;
}

ui::RecordWindow *Controller::recordWindow() const
{
    return m_recordWindow.data();
}

ui::TrendWindow *Controller::trendWindow() const
{
    return m_trendWindow.data();
}

void Controller::beginSteps()
{
    ++m_running;
}

void Controller::endSteps()
{
    Q_ASSERT(m_running > 0);
    if (--m_running > 0 || m_serving)
        return;
    // Held input is served in order; input that starts steps of its own holds the rest again
    // until they have ended.
    m_serving = true;
    while (m_running == 0 && !m_held.isEmpty())
        m_held.takeFirst()();
    m_serving = false;
    if (m_running == 0)
        emit idle();
}

void Controller::runHelpAction(std::function<void()> action)
{
    whenIdle([this, action = std::move(action)] {
        beginSteps();
        action();
    });
}

void Controller::whenIdle(std::function<void()> input)
{
    if (m_running > 0)
        m_held.append(std::move(input));
    else
        input();
}

void Controller::onMainWindowCreated()
{
    if (m_created)
        return;
    m_created = true;
    switchOnVisualStyle(3);
    beginSteps();
    openStoreThen(*m_game, [] {});
}

void Controller::openStoreThen(const plans::Game &game, std::function<void()> serve)
{
    // What the store is like and what it holds are found out off the window's thread: a store
    // another program holds makes both wait.
    struct OpenedStore
    {
        history::StoreState state = history::StoreState::Usable;
        history::StoredDraws newest;
    };
    const int load = ++m_loads;
    history::runOffThread(
        this,
        [drawStore = m_stores[plans::gameIndex(game)].store, &game] {
            OpenedStore store;
            store.state = prepareStore(*drawStore, game);
            // Only the grid shows them before the whole table is read: the rows stored last,
            // without the pass over the table that would prove them the newest.
            if (store.state == history::StoreState::Locked)
                store.newest.locked = true;
            else
                store.newest = drawStore->loadLastStored(NewestDraws);
            return store;
        },
        [this, load, serve = std::move(serve)](OpenedStore store) {
            serve();
            warnAboutStore(store.state);
            showNewestDraws(load, std::move(store.newest));
            refreshThen([this] {
                computeThen([this] {
                    endSteps();
                });
            });
        });
}

bool Controller::onMainWindowCloseQuery()
{
    const ui::MessageBoxes::Answer answer =
        m_platform.messageBoxes.show(ui::MessageBoxes::Kind::Question, CloseMessage, ui::closeTitle(*m_game));
    if (answer == ui::MessageBoxes::Answer::Cancel)
        return false;
    const bool waiting = std::any_of(m_stores.cbegin(), m_stores.cend(), [](const GameStore &game) {
        return !game.waiting.isEmpty();
    });
    if (!waiting) {
        closeForGood();
        return true;
    }
    // Downloaded draws that waited for a locked store get a last chance to be written, every
    // game's to its own store.
    beginSteps();
    std::vector<std::pair<std::shared_ptr<history::DrawStore>, QList<history::DrawRecord>>> writes;
    for (const GameStore &game : m_stores)
        writes.emplace_back(game.store, game.waiting);
    history::runOffThread(
        this,
        [writes] {
            std::vector<bool> locked;
            for (const auto &[store, draws] : writes)
                locked.push_back(!draws.isEmpty()
                                 && feed::storeWaitingDraws(*store, draws) == history::AppendResult::Locked);
            return locked;
        },
        [this](const std::vector<bool> &locked) {
            // Stored, or a store that can keep no draws at all, as a download's would be lost.
            const GameStore *stillWaiting = nullptr;
            for (std::size_t game = 0; game < m_stores.size(); ++game) {
                if (!locked[game])
                    m_stores[game].waiting.clear();
                else if (!stillWaiting)
                    stillWaiting = &m_stores[game];
            }
            if (!stillWaiting
                || m_platform.messageBoxes.show(
                       ui::MessageBoxes::Kind::Question,
                       ui::unsavedDrawsCloseText(stillWaiting->store->path(), stillWaiting->waiting.size()),
                       ui::closeTitle(*m_game))
                       == ui::MessageBoxes::Answer::Ok) {
                closeForGood();
            }
            endSteps();
        });
    return false;
}

void Controller::closeForGood()
{
    // OK closes the windows, whatever the countdown is doing; with the last one gone the event
    // loop returns and main() ends with 0. Input held meanwhile has nothing left to act on.
    m_held.clear();
    if (m_recordWindow)
        m_recordWindow->close();
    if (m_trendWindow)
        m_trendWindow->close();
    m_window.closeForGood();
}

void Controller::onMainWindowDestroy()
{
    // Tidying up is best effort: a store that cannot be compacted is left exactly as it was.
    for (const GameStore &game : m_stores)
        (void)game.store->compact();
}

void Controller::loadThen(std::function<void()> then)
{
    const int load = ++m_loads;
    history::runOffThread(
        this,
        [store = served().store] {
            return readNewestDraws(*store);
        },
        [this, load, then = std::move(then)](history::StoredDraws newest) {
            showNewestDraws(load, std::move(newest));
            then();
        });
}

void Controller::showNewestDraws(int load, history::StoredDraws newest)
{
    // A store that another program holds is no empty history: every window keeps what it shows.
    if (newest.locked) {
        // The read of an earlier load that may still be under way is stale: nothing completes it.
        m_history.giveUpLoading();
        tellStoreLocked();
        return;
    }
    m_window.setStoreLocked(false);
    if (served().waiting.isEmpty())
        m_toldLocked = m_toldWaiting = false;
    if (!holdsOlderDraws(newest)) {
        m_history.reset(std::move(newest.draws));
        return;
    }
    // The grid, the reference draws and the plans need only the newest draws; the rest of the
    // table follows without holding the player's input.
    m_history.showNewest(std::move(newest.draws));
    history::runOffThread(
        this,
        [store = served().store] {
            return store->load();
        },
        [this, load](history::StoredDraws all) {
            // A later load has begun, and reads the table again.
            if (load != m_loads)
                return;
            if (all.locked) {
                m_history.giveUpLoading();
                tellStoreLocked();
                return;
            }
            m_history.complete(std::move(all.draws));
        });
}

void Controller::tellStoreLocked()
{
    m_window.setStoreLocked(true);
    const QList<history::DrawRecord> &waiting = served().waiting;
    const bool waitingIsNews = !waiting.isEmpty() && !m_toldWaiting;
    if (m_toldLocked && !waitingIsNews)
        return;
    m_toldLocked = true;
    m_toldWaiting = !waiting.isEmpty();
    m_platform.messageBoxes.show(
        ui::MessageBoxes::Kind::Warning, ui::storeLockedText(databasePath(), waiting.size()), ui::ProgramName);
}

void Controller::fetchThen(std::function<void()> then)
{
    // Whatever the download and the append did, the title says the draws are being updated, and
    // the line under the grid what they did. Draws that a locked store could not take wait for
    // the next refresh, and the player is told.
    auto fetched = [this, then = std::move(then)](const feed::FetchResult &result) {
        m_lastFetch = result;
        served().waiting = result.waiting;
        m_window.showUpdating(true);
        m_window.showFetchStatus(ui::fetchStatusText(*m_game, result));
        if (result.storeLocked)
            tellStoreLocked();
        then();
    };
    const QString host = m_settings.feedHost(*m_game);
    if (m_game->feed != plans::DrawFeed::DrawNotice) {
        // A game without a feed has nothing to download.
        feed::fetchDraws(m_platform.httpFetcher, host, served().store, served().waiting, this, std::move(fetched));
        return;
    }
    // The whole history comes page by page on first use, with a dialog that can stop it.
    feed::HistoryProgress progress{
        [this] {
            m_platform.progress.begin(ui::HistoryFetchTitle, ui::historyFetchLabel(*m_game));
        },
        [this](qint64 done, qint64 total) {
            return m_platform.progress.advance(done, total);
        },
        [this] {
            m_platform.progress.end();
        },
    };
    feed::fetchNoticeDraws(m_platform.httpFetcher,
                           m_noticeSession,
                           feed::noticeSite(host),
                           served().store,
                           served().waiting,
                           this,
                           m_noticePaging,
                           std::move(progress),
                           std::move(fetched));
}

void Controller::refreshDrawData()
{
    beginSteps();
    refreshThen([this] {
        endSteps();
    });
}

void Controller::refreshThen(std::function<void()> then)
{
    // Nothing here checks whether the download or the reload worked: the cycle always ends with
    // the countdown running and the reference draws taken from whatever the grid holds.
    fetchThen([this, then = std::move(then)]() mutable {
        loadThen([this, then = std::move(then)] {
            m_countdownTimer.start();
            m_countdownTicks = 0;
            // The caption stays until the first tick.
            setRefreshState(false, m_refreshCaption);
            takeReferenceDraws();
            then();
        });
    });
}

void Controller::takeReferenceDraws()
{
    // The newest draw and the one before, as the grid shows them. With fewer draws the missing
    // texts are empty.
    using history::DrawList;
    static const DrawList none;
    const DrawList &draws = m_history.draws() ? *m_history.draws() : none;
    m_referenceDraws = {draws.fieldText(0, DrawList::DigitsField),
                        draws.fieldText(1, DrawList::DigitsField),
                        draws.fieldText(0, DrawList::IssueField)};
    m_window.showReferenceDraws(m_referenceDraws);
}

void Controller::setRefreshState(bool enabled, const QString &caption)
{
    m_refreshEnabled = enabled;
    m_refreshCaption = caption;
    m_window.setRefreshState(enabled, caption);
}

void Controller::warnAboutStore(history::StoreState state)
{
    if (state == history::StoreState::Locked) {
        tellStoreLocked();
        return;
    }
    const QString text = ui::storeWarningText(state, databasePath());
    if (!text.isEmpty())
        m_platform.messageBoxes.show(ui::MessageBoxes::Kind::Warning, text, ui::ProgramName);
}

void Controller::onCountdownTick()
{
    ++m_countdownTicks;
    setRefreshState(m_refreshEnabled, plans::decimalText(CountdownTicks - m_countdownTicks));
    if (m_countdownTicks == CountdownTicks) {
        m_countdownTimer.stop();
        setRefreshState(true, RefreshCaption);
        m_window.showUpdating(false);
    }
}

void Controller::computePlans()
{
    beginSteps();
    computeThen([this] {
        endSteps();
    });
}

void Controller::computeThen(std::function<void()> then)
{
    // The reference draws are read once the pause is over.
    m_platform.waiter.wait(PlanWaitMilliseconds, this, [this, then = std::move(then)] {
        const plans::Derivation derived = plans::derive(*m_game, m_referenceDraws);

        // The values are shown in their turn, so that what the window shows while the note is
        // open stays as it has always been: the fifth-digit values and the last three plans
        // change only after the user has closed it.
        m_window.showDerivedFields(derived);
        // A box whose selector is not one digit keeps what it shows, and then there is no note.
        const auto showPlan = [&](std::size_t plan) {
            const std::optional<QString> &text = derived.plans[plan].text;
            if (text)
                m_window.showPlan(int(plan), *text);
            return text.has_value();
        };
        constexpr std::size_t Announced = plans::Derivation::AnnouncedPlan;
        if (showPlan(Announced))
            m_platform.messageBoxes.show(ui::MessageBoxes::Kind::Note, PlansUpdatedNote);

        m_window.showFifthDigitFields(derived);
        for (std::size_t plan = 0; plan < derived.plans.size(); ++plan) {
            if (plan != Announced)
                showPlan(plan);
        }
        m_shownPlans = derived;
        if (m_recordWindow)
            m_recordWindow->setPendingPlans(derived);
        if (m_trendWindow)
            m_trendWindow->setPendingPlans(derived);
        then();
    });
}

void Controller::showPlanRecord(int plan)
{
    if (!m_recordWindow) {
        m_recordWindow = new ui::RecordWindow;
        m_recordWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_recordWindow->setWindowIcon(m_window.windowIcon());
        m_recordWindow->placeOver(&m_window);
        m_recordWindow->follow(m_history, *m_game, m_settings.stakes(*m_game));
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

void Controller::showTrendChart()
{
    if (!m_trendWindow) {
        m_trendWindow = new ui::TrendWindow;
        m_trendWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_trendWindow->setWindowIcon(m_window.windowIcon());
        m_trendWindow->placeOver(&m_window);
        m_trendWindow->follow(m_history, *m_game);
        if (m_shownPlans)
            m_trendWindow->setPendingPlans(*m_shownPlans);
    }
    if (m_trendWindow->isMinimized())
        m_trendWindow->showNormal();
    m_trendWindow->show();
    m_trendWindow->raise();
    m_trendWindow->activateWindow();
}

void Controller::importDraws()
{
    const QString path = m_platform.fileChooser.openFile(ImportTitle, ImportFilter);
    if (!path.isEmpty())
        importDrawFile(path);
}

void Controller::importDrawFile(const QString &path)
{
    beginSteps();
    // A store another program holds is found out off the window's thread, before the import
    // begins: it would wait for the lock with its dialog frozen.
    history::runOffThread(
        this,
        [store = served().store] {
            return store->check() == history::StoreState::Locked;
        },
        [this, path](bool locked) {
            if (locked) {
                m_platform.messageBoxes.show(ui::MessageBoxes::Kind::Warning,
                                             ui::importErrorText(history::ImportError::StoreBusy, *m_game),
                                             ImportTitle);
                endSteps();
                return;
            }
            importUnlocked(path);
        });
}

void Controller::importUnlocked(const QString &path)
{
    // The import runs on a pool thread, so that the window paints and answers throughout. The
    // window's thread shows its reports in the dialog from a timer, and passes the player's 取消
    // on to it; the import stops at its next report, with the store as it was.
    ui::Progress &progress = m_platform.progress;
    progress.begin(ImportTitle, ImportLabel);
    const auto job = std::make_shared<history::JobProgress>();
    const auto showNews = [this, job] {
        if (job->isCancelled())
            return;
        const std::optional<history::JobProgress::Report> news = job->news();
        if (news && !m_platform.progress.advance(news->done, news->total))
            job->cancel();
    };
    // Often enough that the bar moves smoothly and a cancel reaches the import at once.
    constexpr int PollMilliseconds = 20;
    auto *poll = new QTimer(this);
    poll->setInterval(PollMilliseconds);
    connect(poll, &QTimer::timeout, this, showNews);
    // Should the controller go before the import has ended, the import is cancelled too.
    connect(poll, &QObject::destroyed, poll, [job] {
        job->cancel();
    });
    poll->start();
    // Where no store is there at all, the file's draws start a new one: the player who lost the
    // store, or never had one, has a way to begin.
    history::runOffThread(
        this,
        [store = served().store, path, job] {
            return store->import(
                path,
                [job](qint64 done, qint64 total) {
                    return job->report(done, total);
                },
                history::MissingStore::Create);
        },
        [this, poll, showNews](const history::ImportResult &result) {
            // The dialog shows where the import got to before it closes; a cancel that comes now
            // is too late, and the result says what the import did.
            showNews();
            delete poll;
            m_platform.progress.end();
            if (result.error != history::ImportError::None) {
                // The store is as it was: nothing to reload. A cancel is the user's own choice, no fault.
                const auto kind = result.error == history::ImportError::Cancelled ? ui::MessageBoxes::Kind::Information
                                                                                  : ui::MessageBoxes::Kind::Warning;
                m_platform.messageBoxes.show(kind, ui::importErrorText(result), ImportTitle);
                endSteps();
                return;
            }
            m_platform.messageBoxes.show(
                ui::MessageBoxes::Kind::Information, ui::importSummaryText(result), ImportTitle);
            loadThen([this] {
                takeReferenceDraws();
                endSteps();
            });
        });
}

void Controller::chooseGame(const plans::Game &game)
{
    if (&game == m_game)
        return;
    ui::userSettings()->setValue(ui::SettingKey::Game, game.key.toString());
    beginSteps();
    // Until the other game's store has been read, every window shows the game it showed.
    openStoreThen(game, [this, &game] {
        m_game = &game;
        showGame();
        // The windows take the game's shape on no draws, then its draws come in once.
        m_history.reset({});
        m_toldLocked = m_toldWaiting = false;
        if (m_recordWindow)
            m_recordWindow->follow(m_history, game, m_settings.stakes(game));
        if (m_trendWindow)
            m_trendWindow->follow(m_history, game);
    });
}

void Controller::exportDraws()
{
    const QString path = m_platform.fileChooser.saveFile(ExportTitle, ExportSuggestedName, ExportFilter);
    if (path.isEmpty())
        return;
    QStringList ownFiles{m_settingsFile, ui::RecordWindow::settingsFileName()};
    for (const GameStore &game : m_stores)
        ownFiles.append(game.store->path());
    beginSteps();
    // The export reads the whole store, and waits for a lock another program holds: off the
    // window's thread.
    history::runOffThread(
        this,
        [store = served().store, path, ownFiles] {
            return store->exportTo(path, ownFiles);
        },
        [this](const history::ExportResult &result) {
            if (result.error != history::ExportError::None) {
                m_platform.messageBoxes.show(
                    ui::MessageBoxes::Kind::Warning, ui::exportErrorText(result.error, *m_game), ExportTitle);
            } else {
                m_platform.messageBoxes.show(
                    ui::MessageBoxes::Kind::Information, ui::exportSummaryText(result.draws), ExportTitle);
            }
            endSteps();
        });
}

} // namespace app
