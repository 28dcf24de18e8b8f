#pragma once

#include <QString>

namespace velmo {

// The machine's power situation in the terms the status line uses:
// mains 0 = off, 1 = on, 255 = unknown; battery flags 1 good, 2 low,
// 4 critical, 8 charging, 128 no battery, 255 unknown; charge 0..100 or 255.
struct PowerStatus
{
    int acLine = 1;
    int batteryFlags = 128;
    int batteryPercent = 255;
};

// Reads /sys/class/power_supply (or another folder laid out like it). No
// supply at all means a desktop on mains power without battery.
PowerStatus
readPowerStatus(const QString &powerSupplyFolder = QStringLiteral("/sys/class/power_supply"));

// "External Power, no battery, no info on % load" and its siblings.
QString powerStatusLine(const PowerStatus &status);

} // namespace velmo
