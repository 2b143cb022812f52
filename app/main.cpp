#include <QApplication>

#include "app/buildsettings.h"
#include "app/controller.h"
#include "app/settings.h"
#include "feed/httpfetcher.h"
#include "ui/mainwindow.h"
#include "ui/qtplatform.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramName);
    QApplication::setApplicationVersion(QStringLiteral(SHT_VERSION));
    installQtChineseTranslation(app);
    MainWindow::installFontSubstitutions();

    const QString programDirectory = QCoreApplication::applicationDirPath();
    const Settings settings = readSettings(programDirectory + u"/suanhaotong.ini"_s);

    MainWindow window(settings.contactNumber, settings.contactEmail);
    QtMessageBoxes messageBoxes(&window);
    QtWaiter waiter;
    QtUrlOpener urlOpener;
    QtHttpFetcher httpFetcher;
    Controller controller(window, Platform{messageBoxes, waiter, urlOpener, httpFetcher}, settings, programDirectory);
    controller.start();
    QApplication::exec();
    controller.onMainWindowDestroy();
    return 0;
}
