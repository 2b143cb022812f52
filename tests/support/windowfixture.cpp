#include "tests/support/windowfixture.h"

#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QTest>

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
    m_controller = std::make_unique<app::Controller>(*m_window, platform, settings, storeDirectory());
}

bool WindowFixture::show()
{
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

bool WindowFixture::start()
{
    build();
    if (!show())
        return false;
    m_controller->onMainWindowCreated();
    return true;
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
