#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include "app/settings.h"
#include "history/historymodel.h"

class HelpActions;
class HttpFetcher;
class MainWindow;
class MessageBoxes;
class QContextMenuEvent;
class RecordWindow;
class UrlOpener;
class Waiter;

// What the handlers take from the desktop and the network. main() passes the real ones; tests
// pass fakes.
struct Platform
{
    MessageBoxes &messageBoxes;
    Waiter &waiter;
    UrlOpener &urlOpener;
    HttpFetcher &httpFetcher;
};

// The main window's event handlers: start-up, the close question, the refresh cycle with its
// countdown, the history grid and the plan computation. Handlers are public slots so that a test
// can call them directly; each runs to its end before the next event is served.
class Controller final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Controller)

public:
    static constexpr int CountdownTicks = 10;

    Controller(MainWindow &window, Platform platform, Settings settings, QString programDirectory);
    ~Controller() override;

    // Shows the window; the created handler runs once it has been painted.
    void start();

    HistoryModel &historyModel();
    QString databasePath() const;
    int countdownTicks() const;
    // The plan record window while it is open; nullptr otherwise.
    RecordWindow *recordWindow() const;

public slots:
    void onMainWindowCreated();
    bool onMainWindowCloseQuery();
    void onMainWindowDestroy();
    void loadHistoryGrid();
    void fetchDraws();
    void refreshDrawData();
    void onCountdownTick();
    void computePlans();
    // Opens the plan record window, or brings the open one to the front; a plan's index (in the
    // order of the plan boxes) chooses that plan in it.
    void showPlanRecord(int plan = -1);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePlanRecord();
    void showContextMenu(QWidget *owner, QContextMenuEvent *event);

    MainWindow &m_window;
    Platform m_platform;
    const Settings m_settings;
    const QString m_programDirectory;
    HistoryModel m_history;
    HelpActions *m_helpActions;
    int m_countdownTicks = 0;
    bool m_created = false;
    QPointer<RecordWindow> m_recordWindow;
    // The plan boxes and the grid, by themselves and by their viewports, which get the mouse's
    // context menu events; each has the item that opens the plan record on top of its menu.
    QHash<QObject *, QWidget *> m_menuOwners;
};
