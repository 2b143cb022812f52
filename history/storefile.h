#pragma once

#include <QString>

// Making a draw database file: the empty one that ships beside the program, and a user's own
// store. Either is made under a name of its own beside path and renamed into place, so that an
// interrupted run leaves no half-made store behind; a file already at path is kept as it is.
namespace history {

// A new store at path holding table 表 and no draws. True when path holds a file afterwards.
[[nodiscard]] bool createEmptyStore(const QString &path);

// A copy of the store at source, at path, that its owner can write even where the source is
// read-only. True when path holds a file afterwards.
[[nodiscard]] bool copyStore(const QString &source, const QString &path);

} // namespace history
