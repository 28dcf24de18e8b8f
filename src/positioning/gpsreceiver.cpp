/*
 * Drives the GPS receiver's serial link: opening and reopening the port, supervising it, and
 * handing each received block to the processor. OpenGPSPort copies the selected port into the
 * "open" pair, so reopenLastSelected and the supervisor's failure message keep using the port last
 * opened even after setPort picked another. The supervisor reopens a closed port, while the
 * time-out turns the status letter red and reopens. Each block sets the time-out to the shorter
 * data interval. Opening only happens while enabled, but startUp starts the supervisor either way.
 */
#include "positioning/gpsreceiver.h"

#include "positioning/gpsprocessor.h"

namespace velmo {

namespace {

// Settings shared by both opening paths: the receiver's baud rate, DTR raised, no hardware flow
// control.
SerialSettings gpsSettings()
{
    SerialSettings s;
    s.baudRate = GpsReceiver::BaudRate;
    s.raiseDtr = true;
    s.hardwareFlowControl = false;
    return s;
}

} // namespace

GpsReceiver::GpsReceiver(SerialPort *port, GpsProcessor *processor,
                         std::function<void(const QString &)> log, Diagnostics *diagnostics,
                         QObject *parent)
    : QObject(parent), m_port(port), m_processor(processor), m_log(std::move(log)),
      m_timeout(diagnostics, QStringLiteral("GPSTimeout"), QStringLiteral("GPSTimeoutTimer"), 0)
{
    connect(m_port, &SerialPort::received, this, &GpsReceiver::VSSComm321ReceiveData);
    // The supervisor is the bus link's timer too, which writes its name.
    connect(&m_supervisor, &QTimer::timeout, this, &GpsReceiver::COMSupervisorTimerTimer);
    connect(&m_timeout, &NamedTimer::timeout, this, &GpsReceiver::GPSTimeoutTimer);
}

void GpsReceiver::log(const QString &line) const
{
    // A null log function is allowed; the line is then dropped.
    if (m_log)
        m_log(line);
}

void GpsReceiver::setPort(int comNumber, const QString &device)
{
    m_com = comNumber;
    m_device = device;
}

bool GpsReceiver::OpenGPSPort()
{
    // Closing first lets the same call switch ports. The open pair records what was actually
    // opened, so a setPort not yet applied does not affect later reopens.
    m_port->close();
    m_openCom = m_com;
    m_openDevice = m_device;
    m_port->open(m_openDevice, gpsSettings());
    return m_port->isOpen();
}

bool GpsReceiver::reopenLastSelected()
{
    // Reopens the device of the last OpenGPSPort, not the one selected since.
    m_port->close();
    m_port->open(m_openDevice, gpsSettings());
    return m_port->isOpen();
}

void GpsReceiver::startUp()
{
    if (m_enabled) {
        log(QStringLiteral("INI Trying to start GPSMouse on COM ") + QString::number(m_com));
        if (OpenGPSPort())
            log(QStringLiteral("GPSMouse is now open"));
        else
            log(QStringLiteral("Start GPSMouse on COM ") + QString::number(m_com) +
                QStringLiteral(" failed"));
    }
    // The time-out gets the longer first interval; the first received block shortens it.
    m_supervisor.start(SupervisorInterval);
    m_timeout.setInterval(FirstTimeout);
}

void GpsReceiver::Button29Click()
{
    // While disabled, the button does nothing, not even log a line.
    if (!m_enabled)
        return;
    log(QStringLiteral("Trying to start GPSMouse on COM ") + QString::number(m_com));
    if (OpenGPSPort())
        log(QStringLiteral("GPSMouse is now open"));
    else
        log(QStringLiteral("Start GPSMouse on COM ") + QString::number(m_com) +
            QStringLiteral(" failed"));
}

void GpsReceiver::RadioGroup3Click(int comNumber, const QString &device)
{
    setPort(comNumber, device);
    // Unlike Button29Click, this opens the port without any log line.
    if (m_enabled)
        OpenGPSPort();
}

void GpsReceiver::COMSupervisorTimerTimer()
{
    // Nothing to do while disabled or while the port is already open.
    if (!m_enabled || m_port->isOpen())
        return;
    log(QStringLiteral("Supervisor found GPSMouse not open - trying again..."));
    // The failure message names m_openCom, the port actually retried.
    if (reopenLastSelected())
        log(QStringLiteral("GPSMouse is now open - again"));
    else
        log(QStringLiteral("Supervisor start of GPSMouse on COM ") + QString::number(m_openCom) +
            QStringLiteral(" failed"));
}

void GpsReceiver::GPSTimeoutTimer()
{
    // The status letter shows the silence at once, not at the next block.
    if (m_processor)
        m_processor->setGpsLabel(LabelColour::Red);
    // The colour turns red even while disabled; only the reopen depends on being enabled.
    if (!m_enabled)
        return;
    // The text keeps "15 secs" whatever the interval.
    log(QStringLiteral("No data from GPSMouse since 15 secs - trying again..."));
    if (reopenLastSelected())
        log(QStringLiteral("GPSMouse is now open - again"));
}

void GpsReceiver::VSSComm321ReceiveData(const QByteArray &block)
{
    // Every block, including one that arrives while there is no processor, moves the time-out to
    // the data interval.
    m_timeout.setInterval(DataTimeout);
    if (!m_processor)
        return;
    // Grey stays grey; any other colour (such as red after a time-out) becomes yellow before the
    // block is processed.
    if (m_processor->labels.GPSLabel != LabelColour::Grey)
        m_processor->labels.GPSLabel = LabelColour::Yellow;
    m_processor->ProcessGPSData(block);
}

} // namespace velmo
