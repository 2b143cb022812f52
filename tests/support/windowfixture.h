#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QList>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include "app/settings.h"
#include "history/drawrecord.h"
#include "tests/support/fakehttpfetcher.h"
#include "tests/support/fakes.h"

class QScreen;

namespace app {
class Controller;
}

namespace feed {
class HttpFetcher;
}

namespace ui {
class MainWindow;
class MessageBoxes;
} // namespace ui

namespace support {

// The program as main() puts it together, with fakes in place of the desktop and the network: the
// main window and its controller on a store folder of their own, and the user's settings (where the
// record window remembers its size) in another, so that every fixture starts with an empty store
// (the table as the program ships it) and nothing remembered. The Chinese fonts' substitutes are installed as main() installs them; Qt's
// Chinese translation is left to the test that reads Qt's own texts. Make one per test case, in
// init(); the test chooses before build():
//
//     m_app.emplace();
//     QVERIFY(m_app->isValid());
//     m_app->settings.drawChartHost = u"draws.test"_s;        // no settings file is read
//     QVERIFY(m_app->storeDraws({{1, 140101119, u"00000"_s}})); // kerudat.mdb before the start
//     m_app->fetcher.page = drawChartPage(...);               // what the fakes answer
//     QVERIFY(m_app->start());                                // shown, the created handler run
//     QVERIFY(m_app->settle());
//     QVERIFY(m_app->triggerAction(u"computeAction"_s));       // as the compute button does
//     QVERIFY(m_app->settle());
//     QCOMPARE(m_app->messageBoxes.calls.size(), 2);
//
// build() alone makes the window and the controller and shows nothing, for a test that gives the
// commands before the program's start; show() then shows the window. end() ends the run: a later
// build() is the program's next run, on the same store and settings, with the same fakes.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();
    Q_DISABLE_COPY_MOVE(WindowFixture)

    // Whether the temporary folders could be made.
    bool isValid() const;
    QString storeDirectory() const;
    // The draw store in the store folder.
    QString storePath() const;

    // Adds these draws to the store, or makes it anew with them where a test removed it.
    [[nodiscard]] bool storeDraws(const QList<history::DrawRecord> &draws);
    // The main window goes at offset from the screen's top left, before the controller is made.
    void placeOn(QScreen *screen, QPoint offset = {50, 50});
    // Qt's message boxes, modal to the main window as in the program, in place of the fake.
    void useQtMessageBoxes();
    // Qt's progress dialog, modal to the main window as in the program, in place of the fake.
    void useQtProgress();
    // Another fetcher in place of the fake, such as the real one against a loopback server.
    void useHttpFetcher(std::unique_ptr<feed::HttpFetcher> httpFetcher);

    // Makes the main window and its controller; nothing is shown and no handler runs.
    void build();
    // Shows the window; false if it was not exposed.
    [[nodiscard]] bool show();
    // build() and show(); true once the created handler has begun, as the program runs it when
    // the window has been painted.
    [[nodiscard]] bool start();
    // The controller, then the window, are destroyed; the folders, the fakes and the choices stay.
    void end();
    // Waits until the handlers' steps have ended (a download, a pause) and the whole store has been
    // read; false if they did not within timeoutMs.
    [[nodiscard]] bool settle(int timeoutMs = 20000);

    // Triggers the main window's command action of that objectName, as its button or menu item
    // does; false, and nothing triggered, where the window has no such action or it is disabled.
    [[nodiscard]] bool triggerAction(const QString &name);
    // Drops the local file at path onto the grid, as the player drags it there, and lets the grid
    // hand it on; false where the grid did not take the drop.
    [[nodiscard]] bool dropFile(const QString &path);
    // One tick of the countdown's own timer, as when its interval has passed; false where the
    // countdown does not run.
    [[nodiscard]] bool tickCountdown();
    // Ticks the countdown until it has run out; false where it does not run.
    [[nodiscard]] bool runOutCountdown();

    bool isBuilt() const;
    ui::MainWindow &window() const;
    app::Controller &controller() const;

    // The vendor's settings; the draw chart is never downloaded unless a test names a host.
    app::Settings settings{
        QString(), QStringLiteral("123456"), QStringLiteral("vendor@example.com"), QStringLiteral("qq.com")};
    FakeMessageBoxes messageBoxes;
    FakeWaiter waiter;
    FakeUrlOpener urlOpener;
    FakeHttpFetcher fetcher;
    FakeFileChooser fileChooser;
    FakeProgress progress;
    // The countdown's tick where a test wants the real timer faster; the program's second unless
    // set before build().
    std::optional<std::chrono::milliseconds> countdownInterval;

private:
    QTemporaryDir m_storeDirectory;
    QTemporaryDir m_settingsDirectory;
    bool m_shippedStore = false;
    QScreen *m_screen = nullptr;
    QPoint m_offset;
    bool m_qtMessageBoxes = false;
    bool m_qtProgress = false;
    std::unique_ptr<feed::HttpFetcher> m_httpFetcher;
    std::unique_ptr<ui::MainWindow> m_window;
    std::unique_ptr<ui::MessageBoxes> m_windowMessageBoxes;
    std::unique_ptr<ui::Progress> m_windowProgress;
    std::unique_ptr<app::Controller> m_controller;
};

} // namespace support
