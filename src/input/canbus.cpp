#include "input/canbus.h"

#include "input/canreplay.h"
#include "platform/serialport.h"

namespace velmo {

template <class Source> void CanBus::toTheLink(Source *source)
{
    connect(source, &Source::frameToSend, &m_link, &CanUsbLink::SendCANFrame);
    connect(source, &Source::traceLine, &m_link, &CanUsbLink::CANTrace);
}

CanBus::CanBus(std::unique_ptr<SerialPort> port, Diagnostics &diagnostics, QObject *parent)
    : QObject(parent), m_port(std::move(port)), m_link(m_port.get(), settings),
      m_idrive(diagnostics, settings), m_interpreter(diagnostics, settings, m_idrive)
{
    // The link's own debug lines (traces, its timers, "Error 0003") follow
    // the shell's debug switch.
    m_link.setDiagnostics(&diagnostics);
    connect(&m_link, &CanUsbLink::frameLine, this,
            [this](const QString &line) { m_interpreter.InterpretCANMessage(line); });

    // The link is connected first: a frame is on its way to the adapter and
    // a line in the trace before anyone else hears of it.
    toTheLink(&m_idrive);
    toTheLink(&m_interpreter);
}

CanBus::~CanBus()
{
    // The link closes its transport before the transports go.
    m_link.shutDown();
    m_link.setReplayTransport(nullptr);
    m_link.setSocketTransport(nullptr);
}

void CanBus::useCanSocket(std::unique_ptr<CanSocket> socket)
{
    m_socket = std::move(socket);
    m_socketTransport = std::make_unique<SocketCanTransport>(m_socket.get());
    m_link.setSocketTransport(m_socketTransport.get());
}

void CanBus::useReplay(std::unique_ptr<CanReplayTransport> replay)
{
    m_replay = std::move(replay);
    m_link.setReplayTransport(m_replay.get());
}

void CanBus::start(bool enabled, int radioGroup4, std::function<QString(int)> deviceOfCom)
{
    m_link.setEnabled(enabled);
    m_link.setPortItem(radioGroup4);
    m_link.setDeviceResolver(std::move(deviceOfCom));
    if (enabled)
        m_link.startFromSettings();
}

void CanBus::SetHaptics(int mode, int position, int detents)
{
    if (mode == 3) {
        m_idrive.HapticPosition = position;
        m_idrive.HapticDetents = detents;
    }
    m_idrive.SetHaptics(mode);
}

} // namespace velmo
