/*
 * Opens a new QSettings on each call, under two fixed names, so callers share the stored values
 * and not an object.
 */
#include "ui/usersettings.h"

#include "app/buildsettings.h"

namespace ui {

const QString SettingsOrganization = QStringLiteral(SHT_SETTINGS_ORGANIZATION);
const QString SettingsApplication = QStringLiteral(SHT_SETTINGS_APPLICATION);

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, SettingsOrganization, SettingsApplication);
}

QString userSettingsFileName()
{
    // The temporary settings object lasts until fileName() has returned.
    return userSettings()->fileName();
}

} // namespace ui
