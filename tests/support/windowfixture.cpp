#include "tests/support/windowfixture.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include "app/controller.h"
#include "tests/support/drawstorefile.h"
#include "ui/mainwindow.h"
#include "ui/qtplatform.h"

namespace support {

WindowFixture::WindowFixture()
{
    // QSettings' user scope is the process's: the latest fixture's folder holds it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDirectory.path());
    // As main() does before it makes the window; a second call adds nothing.
    ui::MainWindow::installFontSubstitutions();
    // The empty store the program ships with.
    m_shippedStore = m_storeDirectory.isValid() && createDrawStoreFile(storePath());
}

WindowFixture::~WindowFixture()
{
    end();
}

bool WindowFixture::isValid() const
{
    return m_storeDirectory.isValid() && m_settingsDirectory.isValid() && m_shippedStore;
}

QString WindowFixture::storeDirectory() const
{
    return m_storeDirectory.path();
}

QString WindowFixture::storePath() const
{
    return m_storeDirectory.filePath(QStringLiteral("kerudat.mdb"));
}

bool WindowFixture::storeDraws(const QList<history::DrawRecord> &draws)
{
    // Into the shipped store, or a new one where a test took it away.
    return createDrawStoreFile(storePath(), draws, QFileInfo::exists(storePath()) ? QStringList() : DrawSchema::Shipped);
}

void WindowFixture::placeOn(QScreen *screen, QPoint offset)
{
    m_screen = screen;
    m_offset = offset;
}

void WindowFixture::useQtMessageBoxes()
{
    m_qtMessageBoxes = true;
}

void WindowFixture::useQtProgress()
{
    m_qtProgress = true;
}

void WindowFixture::useHttpFetcher(std::unique_ptr<feed::HttpFetcher> httpFetcher)
{
    m_httpFetcher = std::move(httpFetcher);
}

void WindowFixture::build()
{
    end();
    m_window = std::make_unique<ui::MainWindow>(settings.contactNumber, settings.contactEmail);
    if (m_screen) {
        m_window->setScreen(m_screen);
        m_window->move(m_screen->geometry().topLeft() + m_offset);
    }
    if (m_qtMessageBoxes)
        m_windowMessageBoxes = std::make_unique<ui::QtMessageBoxes>(m_window.get());
    if (m_qtProgress)
        m_windowProgress = std::make_unique<ui::QtProgress>(m_window.get());
    const app::Platform platform{m_windowMessageBoxes ? *m_windowMessageBoxes : messageBoxes,
                                 waiter,
                                 urlOpener,
                                 m_httpFetcher ? *m_httpFetcher : fetcher,
                                 fileChooser,
                                 m_windowProgress ? *m_windowProgress : progress};
    m_controller = std::make_unique<app::Controller>(*m_window,
                                                     platform,
                                                     settings,
                                                     storeDirectory(),
                                                     QString(),
                                                     countdownInterval.value_or(app::Controller::CountdownInterval));
}

bool WindowFixture::show()
{
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

bool WindowFixture::start()
{
    build();
    // The controller hears the first paint before the spy does.
    QSignalSpy painted(m_window.get(), &ui::MainWindow::firstPainted);
    if (!show())
        return false;
    return !painted.isEmpty() || painted.wait();
}

void WindowFixture::end()
{
    m_controller.reset();
    m_windowMessageBoxes.reset();
    m_windowProgress.reset();
    m_window.reset();
}

bool WindowFixture::settle(int timeoutMs)
{
    return QTest::qWaitFor(
        [this] {
            // The older draws read after the newest ones are no step: nothing waits for them.
            return !m_controller->isBusy() && !m_controller->drawHistory().isLoading();
        },
        timeoutMs);
}

bool WindowFixture::triggerAction(const QString &name)
{
    const QList<QAction *> actions = window().actions();
    const auto found = std::find_if(actions.cbegin(), actions.cend(), [&name](const QAction *action) {
        return action->objectName() == name;
    });
    if (found == actions.cend() || !(*found)->isEnabled())
        return false;
    (*found)->trigger();
    return true;
}

bool WindowFixture::dropFile(const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWidget *viewport = window().grid()->viewport();
    const QPoint pos(30, 30);
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // The grid hands the file on once the drop has ended, from the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
}

bool WindowFixture::tickCountdown()
{
    // The controller's timer, not a copy of its handler: what it does on its timeout is what runs.
    // The controller lends it for reading; a tick is the one thing done to it here.
    auto &timer = const_cast<QTimer &>(controller().countdownTimer());
    if (!timer.isActive())
        return false;
    QTimerEvent tick(timer.timerId());
    QApplication::sendEvent(&timer, &tick);
    return true;
}

bool WindowFixture::runOutCountdown()
{
    if (!controller().countdownTimer().isActive())
        return false;
    while (tickCountdown()) {
    }
    return true;
}

bool WindowFixture::isBuilt() const
{
    return m_controller != nullptr;
}

ui::MainWindow &WindowFixture::window() const
{
    Q_ASSERT(m_window);
    return *m_window;
}

app::Controller &WindowFixture::controller() const
{
    Q_ASSERT(m_controller);
    return *m_controller;
}

} // namespace support
