#pragma once

namespace support {

// A wrapper over SQLite's default VFS, installed in its place for the whole test process, that
// fails one chosen file operation, as SQLite's own I/O error tests do. While it is armed it counts
// the operations of one kind on every file (database and journal) and fails the Nth with the
// chosen error, without doing it; every other operation goes to the default VFS unchanged,
// except that syncs are not passed on while it is armed. Disarmed, it changes nothing.
namespace FaultVfs {

enum class Operation
{
    Write,
    Sync,
    Lock
};

// Registers the wrapper as the default VFS, once; later calls do nothing. True when it is in place.
bool install();

// Starts counting operations of this kind from zero; the failAt-th fails with error (an SQLite
// result code). failAt 0 never fails, to count the operations of a clean run.
void arm(Operation operation, int failAt, int error);
// Stops counting and failing.
void disarm();

// Operations of the armed kind since arm().
int count();
// Whether the chosen operation has failed since arm().
bool fired();

} // namespace FaultVfs

} // namespace support
