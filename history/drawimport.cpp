#include "history/drawimport.h"

#include <algorithm>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "history/drawstore.h"

namespace history {

namespace {

// A file's size and time, to tell whether it changed.
struct FileStamp
{
    QString path;
    qint64 size = 0;
    QDateTime modified;

    explicit FileStamp(const QFileInfo &info)
        : path(info.absoluteFilePath())
        , size(info.size())
        , modified(info.lastModified())
    {}

    bool changed() const
    {
        const QFileInfo now(path);
        return !now.isFile() || now.size() != size || now.lastModified() != modified;
    }
};

} // namespace

// The file is read first, without the store: another call may use the store meanwhile.
ImportResult DrawStore::importFile(QIODevice &file,
                                   const ImportProgress &progress,
                                   MissingStore missing,
                                   const std::function<bool()> &sourceChanged)
{
    ImportResult result;
    result.game = &m_game;
    // Reading the file is the first half of the work, writing the store the second.
    const qint64 half = std::max<qint64>(file.size(), 1);
    const ImportProgress reading = [&progress, half](qint64 done, qint64) {
        return !progress || progress(done, 2 * half);
    };
    DrawFile read = readDrawFile(file, m_game, reading);
    result.reportedLines = read.reportedLines;
    result.firstReportedLines = read.firstReportedLines;
    result.errorLine = read.errorLine;
    result.error = read.error;
    result.fileChanged = read.changed || (sourceChanged && sourceChanged());
    if (result.error == ImportError::NoDraws) {
        // The room set aside for the draws is given back before the file is read again. The bar
        // stays where the reading ended meanwhile; a cancel is still heard.
        read.draws.shrink_to_fit();
        const ImportProgress rereading = [&progress, half](qint64, qint64) {
            return !progress || progress(half, 2 * half);
        };
        result.error = otherGameOf(file, rereading, result.fileGame);
    }
    if (result.error != ImportError::None) {
        return result;
    }
    const ImportProgress writing = [&progress, half](qint64 done, qint64 total) {
        return !progress || progress(half + half * done / total, 2 * half);
    };
    ImportResult stored = result;
    stored.error = storeImport(read.draws, stored, writing, missing);
    if (stored.error != ImportError::None) {
        // Nothing was stored: no count of the store's work stands.
        result.error = stored.error;
        return result;
    }
    return stored;
}

// A file without a draw of the store's game, read as each other game in turn: OtherGame and that
// game where it gives draws of one, else NoDraws (or Cancelled).
ImportError DrawStore::otherGameOf(QIODevice &file, const ImportProgress &reading, const plans::Game *&fileGame) const
{
    for (const plans::Game &other : plans::Games) {
        if (&other == &m_game) {
            continue;
        }
        const DrawFile read = readDrawFile(file, other, reading);
        if (read.error == ImportError::Cancelled) {
            return read.error;
        }
        if (read.error == ImportError::None) {
            fileGame = &other;
            return ImportError::OtherGame;
        }
    }
    return ImportError::NoDraws;
}

ImportResult DrawStore::import(const QString &filePath, const ImportProgress &progress, MissingStore missing)
{
    ImportResult result;
    const QFileInfo info(filePath);
    if (info.isFile() && info.size() > MaxImportFileBytes) {
        result.error = ImportError::FileTooLarge;
        return result;
    }
    QFile file(filePath);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        result.error = ImportError::FileUnreadable;
        return result;
    }
    const FileStamp stamp(info);
    return importFile(file, progress, missing, [&stamp] {
        return stamp.changed();
    });
}

ImportResult DrawStore::import(QIODevice &file, const ImportProgress &progress, MissingStore missing)
{
    return importFile(file, progress, missing, {});
}

} // namespace history
