#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include "app/settings.h"
#include "feed/drawfeed.h"
#include "feed/drawnoticefeed.h"
#include "history/drawhistory.h"
#include "history/drawrecord.h"
#include "history/drawstore.h"
#include "plans/plancalculator.h"

namespace feed {
class HttpFetcher;
}

namespace ui {
class FileChooser;
class HelpActions;
class MainWindow;
class MessageBoxes;
class Progress;
class RecordWindow;
class TrendWindow;
class UrlOpener;
class Waiter;
} // namespace ui

namespace app {

// What the handlers take from the desktop and the network. main() passes the real ones; tests
// pass fakes.
struct Platform
{
    ui::MessageBoxes &messageBoxes;
    ui::Waiter &waiter;
    ui::UrlOpener &urlOpener;
    feed::HttpFetcher &httpFetcher;
    ui::FileChooser &fileChooser;
    ui::Progress &progress;
};

// The main window's event handlers: start-up, the close question, the refresh cycle with its
// countdown, the history grid, the import and export of draw files and the plan computation.
// The handlers answer the main window's command actions, its close button, a file dropped onto its
// grid and the countdown's timer; none is called from outside. A handler that waits (for the
// download, for a pause) goes on from the event loop once the wait is over; until its last step
// has run, whatever the player does in the main window (a click, the close button, a menu item, a
// dropped file) is held and then served in the order it came, so that no handler ever starts
// inside another. A held click on the refresh button finds it as the steps left it.
class Controller final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Controller)

public:
    static constexpr int CountdownTicks = 10;
    // The refresh button's caption while it is idle.
    static const QString RefreshCaption;

    // The tick of the countdown on the refresh button.
    static constexpr std::chrono::milliseconds CountdownInterval{1000};

    // storeDirectory holds the games' draw stores (kerudat.mdb, fc3d.mdb): beside the program, or
    // the user's own. The game served first is the one the player chose last, else the settings'.
    // settingsFile is the suanhaotong.ini the settings came from; an export never writes over it.
    // The program ticks its countdown every CountdownInterval; a test may let it tick faster.
    Controller(ui::MainWindow &window,
               Platform platform,
               Settings settings,
               QString storeDirectory,
               QString settingsFile = {},
               std::chrono::milliseconds countdownInterval = CountdownInterval);
    ~Controller() override;

    // Shows the window; the created handler runs once it has been painted.
    void start();
    // The pace of the draw-notice feed: the service's own unless a test asks for a faster one.
    void setNoticePaging(const feed::NoticePaging &paging);
    // Once the program's event loop has returned: the store is compacted.
    void tidyUpAtExit();

    // The draws of the last load, newest first, which the grid, the plan record and the trend chart
    // follow.
    const history::DrawHistory &drawHistory() const;
    // Downloaded draws of the game served that wait for a store another program holds locked.
    const QList<history::DrawRecord> &waitingDraws() const;
    // The store of the game served.
    QString databasePath() const;
    // The game the windows serve.
    const plans::Game &game() const;
    int countdownTicks() const;
    // The one-second timer of the countdown on the refresh button.
    const QTimer &countdownTimer() const;
    bool isRefreshEnabled() const;
    const QString &refreshCaption() const;
    // The two newest draws of the last refresh or import, which the plan computation reads.
    const plans::Inputs &referenceDraws() const;
    // What the plan boxes show since the last computation; nothing before the first.
    const std::optional<plans::Derivation> &shownPlans() const;
    // What the last download and append did; nothing before the first.
    const std::optional<feed::FetchResult> &lastFetch() const;
    // Whether a handler's steps are still running (a download, a pause).
    bool isBusy() const;
    // The plan record window while it is open; nullptr otherwise.
    ui::RecordWindow *recordWindow() const;
    // The trend chart window while it is open; nullptr otherwise.
    ui::TrendWindow *trendWindow() const;

signals:
    // A handler's last step has run and the input held meanwhile has been served.
    void idle();

private:
    void onMainWindowCreated();
    // The close question. True where OK closed the windows at once; where downloaded draws wait
    // for a locked store, they are written first (and the player asked again should they still
    // not fit), and false is returned.
    bool onMainWindowCloseQuery();
    void onMainWindowDestroy();
    void refreshDrawData();
    void onCountdownTick();
    void computePlans();
    // Opens the plan record window, or brings the open one to the front; a plan's index (in the
    // order of the plan boxes) chooses that plan in it.
    void showPlanRecord(int plan = -1);
    // Opens the trend chart window on the grid's draws, or brings the open one to the front.
    void showTrendChart();
    // The grid's menu items: a draw file chosen by the user is imported into the store, or every
    // stored draw exported to a file.
    void importDraws();
    void exportDraws();
    // Imports the draw file at path with a progress dialog that can cancel it, then shows the
    // summary; a store another program holds is told, and no import begins; after an import the grid is reloaded and
    // its two newest draws become the reference draws, as after a download. The countdown and the window title are left
    // alone.
    void importDrawFile(const QString &path);

    // Serves a command action's trigger as the player's input.
    void connectCommands();
    void takeReferenceDraws();
    // Tells the player, once, where the store cannot keep draws, and what to do about it.
    void warnAboutStore(history::StoreState state);
    // Shows the newest draws a read of the store found, then reads the rest of the table where it
    // holds more; a store another program held locked leaves what every window shows as it is.
    // load tells this read from a later one, whose draws are newer.
    void showNewestDraws(int load, history::StoredDraws newest);
    // Tells the player that another program holds the store, once until it answers again, and
    // again when downloaded draws begin to wait for it.
    void tellStoreLocked();
    void closeForGood();
    void importUnlocked(const QString &path);
    // The player chose a game in the 彩种 menu: the windows serve it from then on, read from its
    // store, with a refresh and a computation as at start-up. The choice is kept for later runs.
    void chooseGame(const plans::Game &game);
    // Reads the game's store off the window's thread, then serve runs and the rows stored last are
    // shown, with the rest of the table after them, and the refresh and the computation run, as at
    // start-up; the steps end after the computation.
    void openStoreThen(const plans::Game &game, std::function<void()> serve);
    // The main window names the game served, and says where its draws come from.
    void showGame();
    // The game's store, and a new empty one first where the game makes it on first use.
    static history::StoreState prepareStore(history::DrawStore &store, const plans::Game &game);
    void setRefreshState(bool enabled, const QString &caption);
    // The steps of the handlers, each calling then once it has ended.
    void fetchThen(std::function<void()> then);
    void refreshThen(std::function<void()> then);
    // Reads the store off the window's thread and shows it.
    void loadThen(std::function<void()> then);
    void computeThen(std::function<void()> then);
    void beginSteps();
    void endSteps();
    // Runs input now, or once the running steps have ended.
    void whenIdle(std::function<void()> input);
    // A help action, as a step of its own that ends when the action says it has finished.
    void runHelpAction(std::function<void()> action);

    ui::MainWindow &m_window;
    Platform m_platform;
    const Settings m_settings;
    const QString m_storeDirectory;
    const QString m_settingsFile;
    // Each game's draw database for the program's run, shared with the store jobs off the window's
    // thread, and the downloaded draws that wait for it while another program holds it locked.
    struct GameStore
    {
        std::shared_ptr<history::DrawStore> store;
        QList<history::DrawRecord> waiting;
    };
    GameStore &served();
    const GameStore &served() const;
    const plans::Game *m_game;
    std::vector<GameStore> m_stores;
    history::DrawHistory m_history;
    plans::Inputs m_referenceDraws;
    std::optional<plans::Derivation> m_shownPlans;
    std::optional<feed::FetchResult> m_lastFetch;
    feed::NoticeSession m_noticeSession;
    feed::NoticePaging m_noticePaging;
    // Reads of the store begun so far.
    int m_loads = 0;
    bool m_toldLocked = false;
    bool m_toldWaiting = false;
    ui::HelpActions *m_helpActions;
    QTimer m_countdownTimer;
    int m_countdownTicks = 0;
    bool m_refreshEnabled = true;
    QString m_refreshCaption = RefreshCaption;
    bool m_created = false;
    // Handlers whose steps are under way.
    int m_running = 0;
    bool m_serving = false;
    QList<std::function<void()>> m_held;
    QPointer<ui::RecordWindow> m_recordWindow;
    QPointer<ui::TrendWindow> m_trendWindow;
    // Work that need not hold up the windows; waited for when the controller goes.
    QThreadPool m_background;
};

} // namespace app
