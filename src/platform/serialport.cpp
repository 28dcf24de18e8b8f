#include "platform/serialport.h"

#include <QSerialPort>

namespace velmo {

QtSerialPort::QtSerialPort(QObject *parent) : SerialPort(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, [this] {
        const QByteArray chunk = m_port->readAll();
        if (!chunk.isEmpty())
            emit received(chunk);
    });
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // An unplugged USB adapter reports a resource error; treat it as a
        // closed port so the supervisor reopens it when it returns.
        if (e == QSerialPort::ResourceError && m_port->isOpen()) {
            m_port->close();
            emit lost();
        }
    });
}

QtSerialPort::~QtSerialPort() = default;

bool QtSerialPort::open(const QString &device, const SerialSettings &settings)
{
    if (m_port->isOpen())
        m_port->close();
    m_device = device;
    m_port->setPortName(device);
    m_port->setBaudRate(settings.baudRate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(settings.hardwareFlowControl ? QSerialPort::HardwareControl
                                                        : QSerialPort::NoFlowControl);
    m_port->setReadBufferSize(32768);
    if (!m_port->open(QIODevice::ReadWrite))
        return false;
    // A pseudo-terminal refuses DTR; that is no reason to fail the link.
    if (settings.raiseDtr)
        m_port->setDataTerminalReady(true);
    m_port->clearError();
    return true;
}

void QtSerialPort::close()
{
    if (m_port->isOpen())
        m_port->close();
}

bool QtSerialPort::isOpen() const
{
    return m_port->isOpen();
}

qint64 QtSerialPort::write(const QByteArray &data)
{
    if (!m_port->isOpen())
        return -1;
    return m_port->write(data);
}

} // namespace velmo
