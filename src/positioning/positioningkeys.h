#pragma once

#include "core/keytable.h"

#include <QString>

#include <functional>

class QLabel;

namespace velmo {

class Diagnostics;
class LogOptions;
class MinMaxWheel;
class Navigation;
class RadarMenu;
class TBMW7erMovePanel;

// The radar's range ladder, in km: 0.3, 0.5, 1, 2, 3, 4, 5, 10, 20. One step
// larger (+1) or smaller (-1); a value off the ladder stays, and below 0.5 a
// step up lands on 0.5.
double stepRadarScale(double scale, int direction);
// "scale: " + the scale with one decimal + "km".
QString radarScaleText(double scale);

// The POI radar's keys. With its menu out the turns change the range and
// the wheel takes the pushes; with the menu in the turns walk its entries
// and C clicks the focused one. Every key stops here.
class PoiKeys : public KeyTable
{
public:
    struct Parts
    {
        TBMW7erMovePanel *menu = nullptr; // Radar_Mover_Menue
        MinMaxWheel *wheel = nullptr;     // MinMaxRadarImage1
        RadarMenu *entries = nullptr;
        QLabel *scaleLabel = nullptr; // Nav_scale
        double *scale = nullptr;      // RadarScale
        std::function<void()> redraw; // seekartePaint
    };
    explicit PoiKeys(Parts parts) : m_parts(std::move(parts)) {}
    // Filled once the radar's menu exists.
    Parts &parts() { return m_parts; }
    KeyFlow handleKey(quint16 key) override;

private:
    Parts m_parts;
};

// The drivers log. With its option column out the wheel takes F3 and C,
// and Q slides the log away. Otherwise C clicks the focused entry and
// toggles the adjust of "Set km" or "Set Time"; F8 and F9 walk the ring
// ReturnfromLog, Panel88, talkpanel, Panel89, Panel91, panel94, forcepanel
// (no wrap), or change the kilometres or the clock while their adjust is
// on. The adjusts live as long as the program. Every key stops here.
class DriversLogKeys : public KeyTable
{
public:
    struct Parts
    {
        TBMW7erMovePanel *log = nullptr;     // Log_mover
        TBMW7erMovePanel *options = nullptr; // Log_Mover_panel
        MinMaxWheel *wheel = nullptr;        // MinMaxLOGImage1
        LogOptions *ring = nullptr;
        Diagnostics *diagnostics = nullptr;
        std::function<void()> clickFocused;
        std::function<bool(int delta)> adjustKilometres;
        std::function<bool(int direction)> stepClock;
    };
    explicit DriversLogKeys(Parts parts) : m_parts(std::move(parts)) {}
    KeyFlow handleKey(quint16 key) override;

    bool kilometreAdjust = false;
    bool timeAdjust = false;

private:
    bool step(const QString &code, const std::function<bool()> &action);
    Parts m_parts;
};

// The map: the turns halve and double the view altitude (1 km at least), C
// switches following the car, Q returns to the drivers log. Every key stops.
class MapKeys : public KeyTable
{
public:
    struct Parts
    {
        Navigation *navigation = nullptr;
        Diagnostics *diagnostics = nullptr;
        QLabel *altitudeLabel = nullptr; // Label42
        QLabel *halt = nullptr;          // MappointHALT
        double *altitude = nullptr;      // MapAltitude
        bool *follow = nullptr;          // MapFollow
        std::function<void()> moveView;
    };
    explicit MapKeys(Parts parts) : m_parts(std::move(parts)) {}
    KeyFlow handleKey(quint16 key) override;

private:
    Parts m_parts;
};

// "Alt. " + the altitude without decimals + " km".
QString mapAltitudeText(double km);

} // namespace velmo
