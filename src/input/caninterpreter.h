#pragma once

#include "input/canlights.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace velmo {

class Diagnostics;
class IDriveDecoder;
struct CanSettings;

// Recognises the body and infotainment frames of the car and turns them into
// shell behaviour: steering-wheel keys, car-status displays, the car's menu
// ownership and the iDrive controller (handed to IDriveDecoder).
class CanInterpreter : public QObject
{
    Q_OBJECT
public:
    CanInterpreter(Diagnostics &diagnostics, const CanSettings &settings, IDriveDecoder &idrive,
                   QObject *parent = nullptr);

    // Interprets one frame line. Returns false when the line could not be
    // interpreted to its end (a short line, a non-numeric lock time); what was
    // done before that stays done, and the next line is interpreted normally.
    bool InterpretCANMessage(const QString &line);

    // True while the car's own display shows a menu other than its main menu.
    bool MenuAway = true;
    bool DupeLock = false;
    // The steering dials' ButtonAngle as last announced; the dials start at
    // rest. Only a change redraws them, so the same angle is announced once.
    int SteeringDialAngle = 0;

    // The lock timer's handler; public so tests can release the lock at once.
    void DupeCANCommandavoiderTimer();
    const QTimer &dupeTimer() const { return m_dupeTimer; }

signals:
    // A steering-wheel key for the dispatcher.
    void keyPressed(quint16 vk);
    // One line for the CAN trace (the link adds the time stamp).
    void traceLine(const QString &text);
    // A frame for the adapter, "\r" included.
    void frameToSend(const QString &text);
    // Stop speaking, then speak the word.
    void wordSpoken(const QString &word);
    void repaintWanted();

    // Car status. sensor is 0..7 (d1..d8).
    void parkDistanceChanged(int sensor, int value, int barPosition);
    // ButtonAngle for both steering dials.
    void steeringAngleChanged(int buttonAngle);
    void steeringAngleTextChanged(const QString &text);
    void lightsChanged(const velmo::CanLights &lights);
    void gearChanged(const QString &gear);

    // Who owns the car's display.
    void awayStatusChanged(const QString &text);
    void disablePanelWanted(bool visible);
    // The tacho and connection overlays go away.
    void statusOverlaysHidden();
    // in: the park-distance panel slides in if it is out; !in: out if it is in.
    void pdcMoverWanted(bool in);

private:
    enum class KeyResult { Sent, Refused, Failed };
    struct KeyRule
    {
        const char *traceText;
        quint16 key;
        const char *sentText;
        const char *refusedText;
    };
    KeyResult steeringKey(const QString &line, const KeyRule &rule);
    bool parkDistance(const QString &line);
    bool steeringAngle(const QString &line);
    bool lights(const QString &line);
    void gear(const QString &line);
    void menuChange(const QString &line);

    Diagnostics &m_diagnostics;
    const CanSettings &m_settings;
    IDriveDecoder &m_idrive;
    QTimer m_dupeTimer;
};

} // namespace velmo
