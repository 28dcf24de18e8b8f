#include "positioning/positioning.h"

#include "platform/serialport.h"

namespace velmo {

Positioning::Positioning(std::unique_ptr<SerialPort> port, PositioningHost host, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_port(std::move(port)), m_warner(this)
{
    const auto log = [this](const QString &line) {
        if (m_host.log)
            m_host.log(line);
    };
    m_receiver = std::make_unique<GpsReceiver>(m_port.get(), &m_processor, log);
    m_warner.setLogger(log);
    m_warner.setDebugOutput([this](const QString &line) {
        if (m_host.debug)
            m_host.debug(line);
    });
    m_processor.setSpeedCamWarner(&m_warner);
}

Positioning::~Positioning()
{
    m_receiver.reset();
}

void Positioning::applySettings(bool gpsEnabled, bool warningsOn, int radioGroup3,
                                const QString &device, const QString &warningSound)
{
    m_warner.setWarningSound(warningSound);
    m_warner.applyStoredSwitch(warningsOn);
    m_receiver->setEnabled(gpsEnabled);
    // No item selected keeps the built-in port, COM3.
    m_receiver->setPort(radioGroup3 < 0 ? 3 : radioGroup3 + 1, device);
}

void Positioning::startPort()
{
    m_receiver->startUp();
}

void Positioning::loadSpeedCams(const QString &programFolder)
{
    m_warner.LoadSpeedCamList(programFolder);
}

void Positioning::playWarning(const QString &wavPath)
{
    if (m_host.playWave)
        m_host.playWave(wavPath);
}

void Positioning::sendCanFrame(const QString &frame)
{
    if (m_host.sendFrame)
        m_host.sendFrame(frame);
}

void Positioning::showAlert()
{
    if (m_host.slideAlert)
        m_host.slideAlert(true);
}

void Positioning::hideAlert()
{
    if (m_host.slideAlert)
        m_host.slideAlert(false);
}

} // namespace velmo
