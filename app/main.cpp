#include <QApplication>

#include "app/buildsettings.h"
#include "app/controller.h"
#include "app/settings.h"
#include "app/storelocation.h"
#include "feed/httpfetcher.h"
#include "ui/mainwindow.h"
#include "ui/qtplatform.h"
#include "ui/usersettings.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The organisation the user's own settings are kept under (ui/usersettings.h). The
    // application keeps its Chinese name: Qt shows it where a window has no title of its own.
    QApplication::setOrganizationName(ui::SettingsOrganization);
    QApplication::setApplicationName(ui::ProgramName);
    QApplication::setApplicationVersion(QStringLiteral(SHT_VERSION));
    ui::installQtChineseTranslation(app);
    ui::MainWindow::installFontSubstitutions();

    // SHT_PROGRAM_FORM is set by the build: Portable or Installed.
    const app::FileLocations files = app::chooseFileLocations(
        QCoreApplication::applicationDirPath(), app::userDataDirectory(), app::Form::SHT_PROGRAM_FORM);
    const app::Settings settings = app::readSettings(files.settingsFile);

    ui::MainWindow window(settings.contactNumber, settings.contactEmail);
    window.setSettingsFile(files.settingsFileToEdit);
    ui::QtMessageBoxes messageBoxes(&window);
    ui::QtWaiter waiter;
    ui::QtUrlOpener urlOpener;
    feed::QtHttpFetcher httpFetcher;
    ui::QtFileChooser fileChooser(&window);
    ui::QtProgress progress(&window);
    app::Controller controller(window,
                               app::Platform{messageBoxes, waiter, urlOpener, httpFetcher, fileChooser, progress},
                               settings,
                               files.storeDirectory,
                               files.settingsFile);
    controller.start();
    QApplication::exec();
    controller.tidyUpAtExit();
    return 0;
}
