#pragma once

#include <QObject>

#include "app/settings.h"
#include "history/historymodel.h"

class HelpActions;
class HttpFetcher;
class MainWindow;
class MessageBoxes;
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

public slots:
    void onMainWindowCreated();
    bool onMainWindowCloseQuery();
    void onMainWindowDestroy();
    void loadHistoryGrid();
    void fetchDraws();
    void refreshDrawData();
    void onCountdownTick();
    void computePlans();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MainWindow &m_window;
    Platform m_platform;
    const Settings m_settings;
    const QString m_programDirectory;
    HistoryModel m_history;
    HelpActions *m_helpActions;
    int m_countdownTicks = 0;
    bool m_created = false;
};
