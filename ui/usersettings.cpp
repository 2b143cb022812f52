#include "ui/usersettings.h"

namespace ui {

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, SettingsOrganization, SettingsApplication);
}

QString userSettingsFileName()
{
    return userSettings()->fileName();
}

} // namespace ui
