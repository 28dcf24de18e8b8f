#pragma once

#include "input/caninterpreter.h"
#include "input/cansettings.h"
#include "input/canusblink.h"
#include "input/idrivedecoder.h"

#include <QObject>

#include <memory>

namespace velmo {

class CanReplayTransport;
class CanSocket;
class Diagnostics;
class SerialPort;

// The car's bus as the shell uses it: the adapter link, the frame
// interpreter and the controller decoder over one set of CAN settings. The
// trace lines and frames of the interpreter and the decoder go to the link;
// what else they report, the shell hears from them directly.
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

    // A device that is an interface name ("can0") goes over this socket.
    void useCanSocket(std::unique_ptr<CanSocket> socket);
    // The replay stands in for every device for the rest of the run.
    void useReplay(std::unique_ptr<CanReplayTransport> replay);
    CanReplayTransport *replay() const { return m_replay.get(); }

    CanUsbLink &link() { return m_link; }
    IDriveDecoder &idrive() { return m_idrive; }
    CanInterpreter &interpreter() { return m_interpreter; }

private:
    template <class Source> void toTheLink(Source *source);

    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<CanSocket> m_socket;
    std::unique_ptr<CanTransport> m_socketTransport;
    std::unique_ptr<CanReplayTransport> m_replay;
    CanUsbLink m_link;
    IDriveDecoder m_idrive;
    CanInterpreter m_interpreter;
};

} // namespace velmo
