#include "platform/serialport.h"

#include <QSerialPort>

#include <poll.h>

namespace velmo {

namespace {
// A read error the line does not explain (no hang-up) is retried this many
// times in a row before the port counts as lost; a dead port must not keep
// the event loop busy.
constexpr int kReadErrorsBeforeLoss = 8;
// How long a flush may wait for a slow device to take the queued bytes.
constexpr int kFlushWaitMs = 100;
} // namespace

QtSerialPort::QtSerialPort(QObject *parent) : SerialPort(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, [this] {
        const QByteArray chunk = m_port->readAll();
        if (chunk.isEmpty())
            return;
        m_readErrors = 0;
        emit received(chunk);
    });
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(int(e)); });
}

QtSerialPort::~QtSerialPort() = default;

void QtSerialPort::onError(int error)
{
    if (!m_port->isOpen())
        return;
    switch (QSerialPort::SerialPortError(error)) {
    case QSerialPort::ResourceError:
        // An unplugged USB adapter may report this directly.
        loseLine();
        return;
    case QSerialPort::ReadError:
        // A tty whose device went away reads as end of file for ever: the
        // read notifier fires again at once and the error repeats without
        // end. Hang-up and a run of unexplained errors both mean the port is
        // gone; closing it stops the loop and lets the owner reopen it.
        if (lineHungUp() || ++m_readErrors >= kReadErrorsBeforeLoss)
            loseLine();
        else
            m_port->clearError();
        return;
    default:
        return;
    }
}

bool QtSerialPort::lineHungUp() const
{
    pollfd p{};
    p.fd = int(m_port->handle());
    p.events = POLLIN;
    if (p.fd < 0)
        return true;
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void QtSerialPort::loseLine()
{
    m_readErrors = 0;
    m_port->close();
    emit lost();
}

bool QtSerialPort::open(const QString &device, const SerialSettings &settings)
{
    if (m_port->isOpen())
        m_port->close();
    m_readErrors = 0;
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

qint64 QtSerialPort::writeNow(const QByteArray &data)
{
    const qint64 accepted = write(data);
    // Writes what the device takes now; the rest goes when it is ready.
    if (accepted > 0)
        m_port->flush();
    return accepted;
}

bool QtSerialPort::flush()
{
    if (!m_port->isOpen())
        return false;
    // QSerialPort queues writes until the event loop runs; a caller that
    // blocks the loop afterwards would otherwise hold them back.
    m_port->flush();
    if (m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(kFlushWaitMs);
    return m_port->bytesToWrite() == 0;
}

} // namespace velmo
