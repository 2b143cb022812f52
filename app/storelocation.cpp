#include "app/storelocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "app/buildsettings.h"
#include "history/drawstore.h"
#include "history/storefile.h"

using namespace Qt::StringLiterals;

namespace app {

namespace {

const QString SettingsFileName = u"suanhaotong.ini"_s;

#ifdef Q_OS_WIN
const QString UserFolderName = QStringLiteral(SHT_USER_FOLDER_NAME_WINDOWS);
#else
const QString UserFolderName = QStringLiteral(SHT_USER_FOLDER_NAME);
#endif

bool canCreateFileIn(const QString &directory)
{
    QTemporaryFile probe(directory + u"/.suanhaotong-XXXXXX"_s);
    return probe.open() && probe.remove();
}

// The user's store, made when it is not there yet; empty when it cannot be made.
QString userStoreDirectory(const QString &programDirectory, const QString &userDirectory)
{
    if (!QDir().mkpath(userDirectory)) {
        return {};
    }
    const QString store = history::databasePath(userDirectory, plans::DefaultGame);
    const QString shipped = history::databasePath(programDirectory, plans::DefaultGame);
    const bool placed =
        QFileInfo::exists(shipped) ? history::copyStore(shipped, store) : history::createEmptyStore(store);
    return placed ? userDirectory : QString();
}

} // namespace

QString userDataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + UserFolderName;
}

bool canKeepStoreIn(const QString &directory)
{
    if (!canCreateFileIn(directory)) {
        return false;
    }
    QFile store(history::databasePath(directory, plans::DefaultGame));
    // ReadWrite neither truncates nor touches the file.
    return !store.exists() || store.open(QIODevice::ReadWrite);
}

FileLocations chooseFileLocations(const QString &programDirectory, const QString &userDirectory, Form form)
{
    FileLocations locations;
    const QString beside = QDir(programDirectory).filePath(SettingsFileName);
    const QString own = QDir(userDirectory).filePath(SettingsFileName);
    if (form == Form::Installed) {
        // The result is ignored: a user's store that cannot be made is still the one the program
        // names, and its start-up warning tells the player so.
        (void)userStoreDirectory(programDirectory, userDirectory);
        locations.storeDirectory = userDirectory;
        locations.settingsFile = !QFileInfo::exists(own) && QFileInfo::exists(beside) ? beside : own;
        locations.settingsFileToEdit = locations.settingsFile;
        return locations;
    }
    locations.storeDirectory = programDirectory;
    if (!canKeepStoreIn(programDirectory)) {
        const QString userStore = userStoreDirectory(programDirectory, userDirectory);
        if (!userStore.isEmpty()) {
            locations.storeDirectory = userStore;
        }
    }
    locations.settingsFile = QFileInfo::exists(beside) ? beside : own;
    // Either file would be read once made; the one beside the program comes first, where it can be made.
    const bool noFile = !QFileInfo::exists(beside) && !QFileInfo::exists(own);
    locations.settingsFileToEdit = noFile && canCreateFileIn(programDirectory) ? beside : locations.settingsFile;
    return locations;
}

} // namespace app
