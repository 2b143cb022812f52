#pragma once

#include <QString>

// What the store's own files share of the draw database, without SQLite's API: that stays in
// drawstore.cpp, the one file that talks to SQLite. Private to history/.
namespace history::sql {

// The table and its fields as the program ships them and addresses them.
inline constexpr char Table[] = "表";
inline constexpr char SerialField[] = "序号";
inline constexpr char IssueField[] = "期号";
inline constexpr char DigitsField[] = "开奖号码";

// Long enough to outwait another program's short write, short enough not to freeze the window
// for long when the file stays locked.
constexpr int BusyTimeoutMs = 1000;

// Makes a new database file at path holding the table as the program ships it; 期号 is unique,
// so a page downloaded again replaces its draws instead of repeating them.
[[nodiscard]] bool createShippedTable(const QString &path);

} // namespace history::sql
