/*
 * Implements the CanHost calls by storing their arguments in public fields that a test reads
 * afterwards. List fields grow in call order, counters count calls, and the other setters keep
 * only the latest value. The onFrame and onTrace callbacks, when set, run after the text is
 * recorded, so a test can react to an outgoing frame or trace while the code under test is still
 * running.
 */
#pragma once

#include "input/canhost.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace velmo {

// Records every call the interpreter and the decoder make, in order.
class FakeCanHost : public CanHost
{
public:
    void pressKey(quint16 vk) override { keys.append(vk); }
    void canTrace(const QString &text) override
    {
        traces.append(text);
        if (onTrace)
            onTrace(text);
    }
    void sendCANFrame(const QString &text) override
    {
        frames.append(text);
        if (onFrame)
            onFrame(text);
    }
    bool debugMode() const override { return debug; }
    void debugOutput(const QString &text) override { debugLines.append(text); }
    void speak(const QString &word) override { spoken.append(word); }
    void repaint() override { ++repaints; }
    void setParkDistance(int sensor, int value, int barPosition) override
    {
        distances[sensor] = value;
        bars[sensor] = barPosition;
    }
    int steeringDialAngle() const override { return dialAngle; }
    void setSteeringDialAngle(int buttonAngle) override
    {
        dialAngle = buttonAngle;
        // Counting calls separately lets a test tell a dial write that repeats the same angle from
        // no write at all.
        ++dialUpdates;
    }
    void setSteeringAngleText(const QString &text) override { angleText = text; }
    void setLights(const CanLights &l) override { lights = l; }
    void setGear(const QString &g) override { gear = g; }
    void setAwayStatus(const QString &text) override { awayStatus = text; }
    void setDisablePanelVisible(bool visible) override { disablePanel = visible; }
    void hideStatusOverlays() override { ++overlaysHidden; }
    void slidePdcMover(bool in) override { pdcMoves.append(in); }
    void setIDriveEncoderText(const QString &text) override { encoderText = text; }
    void setPushClass(const QString &text) override { pushClass = text; }

    QList<quint16> keys;
    QStringList traces;
    QStringList frames;
    QStringList debugLines;
    QStringList spoken;
    int repaints = 0;
    // Indexed by sensor number with eight entries each; -1 marks a sensor that no call has set.
    int distances[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int bars[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int dialAngle = 12345; // a value no frame produces, so the first frame redraws
    int dialUpdates = 0;
    QString angleText;
    CanLights lights;
    QString gear;
    QString awayStatus;
    // Starts true, so it reads false only after a call hides the panel.
    bool disablePanel = true;
    int overlaysHidden = 0;
    QList<bool> pdcMoves;
    QString encoderText;
    QString pushClass;
    // debugMode returns this value, so a test sets it to make the code under test produce debug
    // output.
    bool debug = false;
    std::function<void(const QString &)> onFrame;
    std::function<void(const QString &)> onTrace;
};

} // namespace velmo
