#pragma once

#include <QString>

namespace app {

// The vendor's settings. They end up in a URL or on the about page, so values that do not have
// their expected form are replaced by the build's defaults.
struct Settings
{
    QString drawChartHost; // host[:port]; empty means the draw chart is never downloaded
    QString contactNumber; // QQ number, digits only
    QString contactEmail;
    QString chatSite; // host name
    // The plan record's staking: what one number costs at 1x, and what a hit pays at 1x, in 元.
    int ticketPrice = 2;
    int pairPrize = 100;
};

Settings defaultSettings();

// Reads the [General] section of the INI file at path; missing keys and values that are not of
// the expected form keep the defaults.
Settings readSettings(const QString &path, const Settings &defaults = defaultSettings());

bool isPlainHost(const QString &text);

} // namespace app
