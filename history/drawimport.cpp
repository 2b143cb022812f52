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
    // Reading the file is the first half of the work, writing the store the second.
    const qint64 half = std::max<qint64>(file.size(), 1);
    const ImportProgress reading = [&progress, half](qint64 done, qint64) {
        return !progress || progress(done, 2 * half);
    };
    DrawFile read = readDrawFile(file, reading);
    result.reportedLines = read.reportedLines;
    result.firstReportedLines = read.firstReportedLines;
    result.errorLine = read.errorLine;
    result.error = read.error;
    result.fileChanged = read.changed || (sourceChanged && sourceChanged());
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
