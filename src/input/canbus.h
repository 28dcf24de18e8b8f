#pragma once

#include "input/caninterpreter.h"
#include "input/cansettings.h"
#include "input/canusblink.h"
#include "input/idrivedecoder.h"

#include <QObject>

#include <memory>

namespace velmo {

class Diagnostics;
class SerialPort;

// The car's bus as the shell uses it: the adapter link, the frame
// interpreter and the controller decoder over one set of CAN settings. The
// trace lines and frames of the interpreter and the decoder already go to
// the link; everything they report is repeated here, so the shell listens
// to one object.
class CanBus : public QObject
{
    Q_OBJECT
public:
    CanBus(std::unique_ptr<SerialPort> port, Diagnostics &diagnostics, QObject *parent = nullptr);
    ~CanBus() override;

    CanSettings settings;

    // Start-up: enabled flag, port choice and the device of each COM number,
    // then the start with its "INI " log lines.
    void start(bool enabled, int radioGroup4, std::function<QString(int)> deviceOfCom);

    // The haptic feel: mode 3 carries the selected item and the detents.
    void SetHaptics(int mode, int position = 0, int detents = 0);
    void SendMenuEvidence() { m_idrive.SendMenuEvidence(); }
    bool SendCANFrame(const QString &text) { return m_link.SendCANFrame(text); }
    void CANTrace(const QString &text) { m_link.CANTrace(text); }
    bool InterpretCANMessage(const QString &line)
    {
        return m_interpreter.InterpretCANMessage(line);
    }

    CanUsbLink &link() { return m_link; }
    IDriveDecoder &idrive() { return m_idrive; }
    CanInterpreter &interpreter() { return m_interpreter; }

signals:
    // From the interpreter and the decoder alike.
    void keyPressed(quint16 vk);
    void traceLine(const QString &text);
    void frameToSend(const QString &text);

    // From the decoder.
    void encoderTextChanged(const QString &text);
    void pushClassChanged(const QString &text);

    // From the interpreter.
    void wordSpoken(const QString &word);
    void repaintWanted();
    void parkDistanceChanged(int sensor, int value, int barPosition);
    void steeringAngleChanged(int buttonAngle);
    void steeringAngleTextChanged(const QString &text);
    void lightsChanged(const velmo::CanLights &lights);
    void gearChanged(const QString &gear);
    void awayStatusChanged(const QString &text);
    void disablePanelWanted(bool visible);
    void statusOverlaysHidden();
    void pdcMoverWanted(bool in);

private:
    template <class Source> void forwardShared(Source *source);

    std::unique_ptr<SerialPort> m_port;
    CanUsbLink m_link;
    IDriveDecoder m_idrive;
    CanInterpreter m_interpreter;
};

} // namespace velmo
