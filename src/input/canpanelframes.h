#pragma once

#include <QString>

namespace velmo::canpanelframes {

// Frames the virtual controller panel feeds to the interpreter so the shell can
// be worked without a car. The steering-wheel buttons feed the current
// recognition texts of CanSettings instead.
inline const QString IDrivePushed = QStringLiteral("t1B860F01FCFF2022");
inline const QString IDriveReleased = QStringLiteral("t1B860F00FCFF2022");
// "Click", "Mid" and "Long": pushed frames before the release ("Long" feeds one,
// repaints, pauses 200 ms, then feeds the rest).
constexpr int ClickPushes = 1;
constexpr int MidPushes = 5;
constexpr int LongPushes = 1002;
constexpr int LongPauseMs = 200;
// "E65 other MENU": a menu of the car's own.
inline const QString OtherMenu = QStringLiteral("t1AA8F07E000000000000");
// The car's park-distance display.
inline const QString ParkDistanceMenu = QStringLiteral("t1AA8F37F0A010000357F");
// Light words: E7 all but bits 3 and 4, 67 all but the brake light, 04 parking lights.
inline const QString LightsAll = QStringLiteral("t21A3E732FC");
inline const QString LightsNoBrake = QStringLiteral("t21A36732FC");
inline const QString LightsParking = QStringLiteral("t21A30432FC");

} // namespace velmo::canpanelframes
