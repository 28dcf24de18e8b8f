/*
 * Owns the serial port and wires the positioning parts together: GpsReceiver reads the port into
 * m_processor, which passes positions to m_warner. The constructor routes their log lines, debug
 * output and warner signals out through this object's own signals. applySettings configures warner
 * and receiver; startPort and loadSpeedCams forward to them.
 */
#include "positioning/positioning.h"

#include "core/diagnostics.h"
#include "platform/serialport.h"

namespace velmo {

Positioning::Positioning(std::unique_ptr<SerialPort> port, Diagnostics &diagnostics,
                         QObject *parent)
    : QObject(parent), m_diagnostics(diagnostics), m_port(std::move(port))
{
    const auto log = [this](const QString &line) { emit systemLog(line); };
    // The receiver gets raw pointers to the port and processor; this object keeps owning both.
    m_receiver = std::make_unique<GpsReceiver>(m_port.get(), &m_processor, log, &diagnostics);
    m_warner.setLogger(log);
    m_warner.setDebugOutput([this](const QString &line) { debugLine(m_diagnostics, line); });
    m_processor.setSpeedCamWarner(&m_warner);
    connect(&m_processor, &GpsProcessor::systemLog, this, &Positioning::systemLog);
    connect(&m_processor, &GpsProcessor::sentenceDropped, this, [this](const QString &sentence) {
        debugLine(m_diagnostics,
                  QStringLiteral("NMEA checksum wrong, sentence dropped: ") + sentence);
    });

    connect(&m_warner, &SpeedCamWarner::waveWanted, this, &Positioning::waveWanted);
    connect(&m_warner, &SpeedCamWarner::frameToSend, this, &Positioning::frameToSend);
    connect(&m_warner, &SpeedCamWarner::alertSlide, this, &Positioning::alertSlide);
}

Positioning::~Positioning()
{
    // Runs in the destructor body, so the receiver goes before any member it points at is
    // destroyed.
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

} // namespace velmo
