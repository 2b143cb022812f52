#pragma once

#include <memory>

#include <QSettings>
#include <QString>

// The user's own settings (the registry on Windows, ~/.config on Linux), where the windows keep
// their sizes and choices between runs; not suanhaotong.ini, which the vendor and the player edit.
namespace ui {

// What the settings are kept under: ~/.config/suanhaotong/suanhaotong.conf on Linux,
// HKEY_CURRENT_USER\Software\suanhaotong\suanhaotong on Windows (chosen in CMake, where the
// Windows setup's uninstaller takes the same names). main() gives Qt the organisation; the
// application keeps the name 算号通, which Qt shows where a window has no title of its own, so a
// QSettings made without these names is not the user's settings.
extern const QString SettingsOrganization;
extern const QString SettingsApplication;

// Every key a window remembers, in one table. Users' settings hold these names: they stay.
namespace SettingKey {
inline const QString RecordWindowSize = QStringLiteral("recordWindow/size");
inline const QString RecordWindowSplitters = QStringLiteral("recordWindow/splitters");
inline const QString TrendWindowSize = QStringLiteral("trendWindow/size");
inline const QString TrendWindowRange = QStringLiteral("trendWindow/range");
// The folder of the last picture saved from a chart or a table.
inline const QString PictureFolder = QStringLiteral("pictures/folder");
// The game the player chose in the 彩种 menu, by its key.
inline const QString Game = QStringLiteral("game");
} // namespace SettingKey

// The user's settings, for reading and writing now; written to their place when destroyed.
std::unique_ptr<QSettings> userSettings();

// Where the settings are: their file, or on Windows their registry key.
QString userSettingsFileName();

} // namespace ui
