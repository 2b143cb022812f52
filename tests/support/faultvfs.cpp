#include "tests/support/faultvfs.h"

#include <sqlite3.h>

namespace support {

namespace FaultVfs {

namespace {

struct State
{
    bool armed = false;
    Operation operation = Operation::Write;
    int failAt = 0;
    int error = SQLITE_IOERR;
    int count = 0;
    bool fired = false;
};

State state;
sqlite3_vfs *defaultVfs = nullptr;
sqlite3_vfs wrapper;

// The wrapper's file: its own methods, followed by the default VFS's file.
struct File
{
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *real(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file)->real;
}

// True when this operation is the one to fail.
bool failHere(Operation operation)
{
    if (!state.armed || state.operation != operation)
        return false;
    ++state.count;
    if (state.count != state.failAt)
        return false;
    state.fired = true;
    return true;
}

int fileClose(sqlite3_file *file)
{
    return real(file)->pMethods->xClose(real(file));
}

int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int fileWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (failHere(Operation::Write))
        return state.error;
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}

int fileSync(sqlite3_file *file, int flags)
{
    if (failHere(Operation::Sync))
        return state.error;
    // No test needs the data on the disk itself; skipping the flush keeps a run of thousands of
    // single-row commits, as a broken append would make, quick enough to be caught.
    if (state.armed)
        return SQLITE_OK;
    return real(file)->pMethods->xSync(real(file), flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int fileLock(sqlite3_file *file, int level)
{
    if (failHere(Operation::Lock))
        return state.error;
    return real(file)->pMethods->xLock(real(file), level);
}

int fileUnlock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int fileCheckReservedLock(sqlite3_file *file, int *reserved)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), reserved);
}

int fileControl(sqlite3_file *file, int operation, void *argument)
{
    return real(file)->pMethods->xFileControl(real(file), operation, argument);
}

int fileSectorSize(sqlite3_file *file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int fileDeviceCharacteristics(sqlite3_file *file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

// Version 1: the files of a rollback-journal database without memory mapping need no more.
const sqlite3_io_methods fileMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *wrapped = reinterpret_cast<File *>(file);
    wrapped->real = reinterpret_cast<sqlite3_file *>(wrapped + 1);
    wrapped->base.pMethods = nullptr;
    const int result = defaultVfs->xOpen(defaultVfs, name, wrapped->real, flags, outFlags);
    if (wrapped->real->pMethods)
        wrapped->base.pMethods = &fileMethods;
    return result;
}

} // namespace

bool install()
{
    if (defaultVfs)
        return sqlite3_vfs_find(nullptr) == &wrapper;
    defaultVfs = sqlite3_vfs_find(nullptr);
    if (!defaultVfs)
        return false;
    // Everything but the files is the default VFS's own.
    wrapper = *defaultVfs;
    wrapper.pNext = nullptr;
    wrapper.zName = "fault";
    wrapper.szOsFile = int(sizeof(File)) + defaultVfs->szOsFile;
    wrapper.xOpen = open;
    return sqlite3_vfs_register(&wrapper, 1) == SQLITE_OK;
}

void arm(Operation operation, int failAt, int error)
{
    state = {true, operation, failAt, error, 0, false};
}

void disarm()
{
    state.armed = false;
}

int count()
{
    return state.count;
}

bool fired()
{
    return state.fired;
}

} // namespace FaultVfs

} // namespace support
