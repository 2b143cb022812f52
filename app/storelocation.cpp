#include "app/storelocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "history/drawstore.h"
#include "history/storefile.h"

using namespace Qt::StringLiterals;

namespace app {

namespace {

const QString SettingsFileName = u"suanhaotong.ini"_s;

#ifdef Q_OS_WIN
const QString UserFolderName = u"算号通"_s;
#else
const QString UserFolderName = u"suanhaotong"_s;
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
    const QString store = history::databasePath(userDirectory);
    const QString shipped = history::databasePath(programDirectory);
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
    QFile store(history::databasePath(directory));
    // ReadWrite neither truncates nor touches the file.
    return !store.exists() || store.open(QIODevice::ReadWrite);
}

FileLocations chooseFileLocations(const QString &programDirectory, const QString &userDirectory)
{
    FileLocations locations;
    locations.storeDirectory = programDirectory;
    if (!canKeepStoreIn(programDirectory)) {
        const QString own = userStoreDirectory(programDirectory, userDirectory);
        if (!own.isEmpty()) {
            locations.storeDirectory = own;
        }
    }
    const QString beside = QDir(programDirectory).filePath(SettingsFileName);
    locations.settingsFile = QFileInfo::exists(beside) ? beside : QDir(userDirectory).filePath(SettingsFileName);
    return locations;
}

} // namespace app
