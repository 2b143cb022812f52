#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Export of the draw database to a CSV file that Excel opens with its Chinese header intact, and
// that the import reads back. No Gui.
namespace history {

enum class ExportError
{
    None,
    StoreUnreadable,
    // Another program held the draw database locked for longer than the wait. Nothing was written.
    StoreLocked,
    // The file could not be made there (no permission, no such folder).
    CannotCreate,
    // Writing, syncing or putting the file in place failed (a full disk); whatever was under the
    // name before is there unchanged.
    WriteFailed,
    // The chosen file is the program's own: the draw database, a settings file, or any other
    // SQLite database. Nothing was written.
    OwnFile,
};

struct ExportResult
{
    ExportError error = ExportError::None;
    qint64 draws = 0;
};

// Where an export writes: a new file beside the target that takes the target's name only once it
// is whole and on the disk. Each step reports whether it worked; a step that fails ends the export,
// and discard() then removes the new file. Tests derive from it to make a chosen step fail.
class ExportTarget
{
public:
    explicit ExportTarget(const QString &path);
    virtual ~ExportTarget();
    Q_DISABLE_COPY_MOVE(ExportTarget)

    virtual bool open();
    // Writes straight to the file, through no buffer of Qt's, so that a full disk shows here.
    virtual bool write(QByteArrayView bytes);
    // Makes the system put what was written on the disk.
    virtual bool sync();
    // Renames the new file to the target's name, replacing what was there.
    virtual bool commit();
    virtual void discard();

private:
    QSaveFile m_file;
};

// What DrawStore::exportTo() writes: every stored draw, newest first as the grid shows them
// (DrawStore::load()), UTF-8 with a byte-order mark, lines ending in CR LF, the header
// 序号,期号,开奖号码. A 期号 that is a real issue of the store's game is written as the program
// shows it (plans::issueText()): a day issue with its nine digits (090115001 for the first draw of
// 15 January 2009), a year issue as yyyyNNN (2026026); 开奖号码 as it is stored. The file is
// written beside the target, synced and renamed into place at the end, so a failed export leaves
// no half file under the name, and an existing file there is replaced only by a whole one.
// ownFiles (the draw database, the settings files), the store's side files and any SQLite
// database are never written over.

// Whether the file at path is one of ownFiles (the same file by another name included), the
// journal or other side file SQLite keeps beside one of them (-journal, -wal, -shm), there or not,
// or an SQLite database.
bool isOwnFile(const QString &path, const QStringList &ownFiles);

} // namespace history
