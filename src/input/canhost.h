#pragma once

#include "input/keys.h"

#include <QString>
#include <QtGlobal>

namespace velmo {

// The light word of the body bus, decoded.
struct CanLights
{
    bool lowBeam = false;  // Abblendlicht_real
    bool highBeam = false; // Fernlicht_real
    bool parking = false;  // Standlicht_real_1, Standlicht_real_3
    bool frontFog = false; // NebelVorn_real
    bool rearFog = false;  // Nebelhinten_real
    bool brake = false;    // Bremslicht_real_2
};

// Everything the CAN interpreter and the iDrive decoder reach outside
// themselves. The main window implements it; tests record the calls.
class CanHost
{
public:
    virtual ~CanHost() = default;

    // The key dispatcher's entry; it swallows its own failures.
    virtual void pressKey(quint16 vk) = 0;
    // One line into the CAN trace list (time stamp added by the link).
    virtual void canTrace(const QString &text) = 0;
    // A frame text to the adapter; the caller supplies the trailing "\r".
    virtual void sendCANFrame(const QString &text) = 0;
    virtual bool debugMode() const = 0;
    virtual void debugOutput(const QString &text) = 0;
    // Stop speaking, speak the word; a missing speech engine is ignored.
    virtual void speak(const QString &word) = 0;
    virtual void repaint() = 0;

    // Car status on the tacho and park-distance panels. sensor is 0..7 (d1..d8).
    virtual void setParkDistance(int sensor, int value, int barPosition) = 0;
    // ButtonAngle of IAeverButton1 (the dial that decides whether to redraw).
    virtual int steeringDialAngle() const = 0;
    // Sets ButtonAngle of both steering dials.
    virtual void setSteeringDialAngle(int buttonAngle) = 0;
    virtual void setSteeringAngleText(const QString &text) = 0; // Label110
    virtual void setLights(const CanLights &lights) = 0;
    virtual void setGear(const QString &gear) = 0; // GearDisplay

    // Who owns the car's display.
    virtual void setAwayStatus(const QString &text) = 0; // awayStatus
    virtual void setDisablePanelVisible(bool visible) = 0;
    // Hides InternetConnectionPanel and TachoPanel.
    virtual void hideStatusOverlays() = 0;
    // in: MoveIn PDCMover if it is out; !in: MoveOut if it is in.
    virtual void slidePdcMover(bool in) = 0;

    // iDrive displays.
    virtual void setIDriveEncoderText(const QString &text) = 0; // IDrive_Encoderlabel
    virtual void setPushClass(const QString &text) = 0;         // Label96, repainted at once
};

} // namespace velmo
