#include <QApplication>

#include "app/buildsettings.h"
#include "app/controller.h"
#include "app/settings.h"
#include "app/storelocation.h"
#include "feed/httpfetcher.h"
#include "ui/mainwindow.h"
#include "ui/qtplatform.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramName);
    QApplication::setApplicationVersion(QStringLiteral(SHT_VERSION));
    installQtChineseTranslation(app);
    MainWindow::installFontSubstitutions();

    const FileLocations files = chooseFileLocations(QCoreApplication::applicationDirPath(), userDataDirectory());
    const Settings settings = readSettings(files.settingsFile);

    MainWindow window(settings.contactNumber, settings.contactEmail);
    QtMessageBoxes messageBoxes(&window);
    QtWaiter waiter;
    QtUrlOpener urlOpener;
    QtHttpFetcher httpFetcher;
    Controller controller(
        window, Platform{messageBoxes, waiter, urlOpener, httpFetcher}, settings, files.storeDirectory);
    controller.start();
    QApplication::exec();
    controller.onMainWindowDestroy();
    return 0;
}
