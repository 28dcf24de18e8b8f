#include "input/canbus.h"

#include "platform/serialport.h"

namespace velmo {

CanBus::CanBus(std::unique_ptr<SerialPort> port, CanHost &host, QObject *parent)
    : QObject(parent), m_port(std::move(port)), m_link(m_port.get(), settings),
      m_idrive(host, settings), m_interpreter(host, settings, m_idrive)
{
    connect(&m_link, &CanUsbLink::frameLine, this,
            [this](const QString &line) { m_interpreter.InterpretCANMessage(line); });
}

CanBus::~CanBus() = default;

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
