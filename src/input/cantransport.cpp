/*
 * Provides two transports that turn the link's adapter text into traffic on a device. The serial
 * transport passes text unchanged in both directions through a `SerialPort`. The SocketCAN
 * transport parses each outgoing "\r"-ended piece into a frame for a `CanSocket` and skips the
 * adapter's own commands. Frames arriving on the socket are turned back into adapter text and
 * emitted as a single chunk.
 */
#include "input/cantransport.h"

#include "input/candump.h"
#include "platform/serialport.h"

namespace velmo {

SerialCanTransport::SerialCanTransport(SerialPort *port, QObject *parent)
    : CanTransport(parent), m_port(port)
{
    // Both signals go straight to the base signals, so the adapter's text reaches the link
    // unchanged.
    connect(m_port, &SerialPort::received, this, &CanTransport::received);
    connect(m_port, &SerialPort::lost, this, &CanTransport::lost);
}

bool SerialCanTransport::open(const QString &device)
{
    SerialSettings line;
    line.baudRate = 115200;
    line.raiseDtr = true;
    line.hardwareFlowControl = false;
    // The line settings are fixed: 115200 baud, DTR raised and no hardware flow control.
    return m_port->open(device, line);
}

void SerialCanTransport::close()
{
    m_port->close();
}

bool SerialCanTransport::isOpen() const
{
    return m_port->isOpen();
}

bool SerialCanTransport::write(const QByteArray &text)
{
    // True only when every byte was accepted at once.
    return m_port->writeNow(text) == text.size();
}

bool SerialCanTransport::flush()
{
    return m_port->flush();
}

SocketCanTransport::SocketCanTransport(CanSocket *socket, QObject *parent)
    : CanTransport(parent), m_socket(socket)
{
    connect(m_socket, &CanSocket::framesReceived, this, &SocketCanTransport::onFrames);
    connect(m_socket, &CanSocket::lost, this, &CanTransport::lost);
}

bool SocketCanTransport::isInterfaceName(const QString &device)
{
    // The Latin-1 and UTF-8 forms agree only for ASCII, so a name with any other character counts
    // as a device path.
    return candump::isInterfaceName(device.toLatin1()) && device.toLatin1() == device.toUtf8();
}

bool SocketCanTransport::open(const QString &device)
{
    // Stored before opening, so `readyLine` and `interfaceName` name the device even after a
    // failure.
    m_interface = device;
    m_interfaceName = device.toLatin1();
    const QString prefix = QStringLiteral("SocketCAN interface ") + device + QStringLiteral(": ");
    switch (m_socket->open(device)) {
    case CanSocket::OpenResult::Open:
        m_failure.clear();
        return true;
    case CanSocket::OpenResult::NoCanSupport:
        m_failure = prefix + QStringLiteral("no CAN support in this kernel");
        break;
    case CanSocket::OpenResult::NoSuchInterface:
        m_failure = prefix + QStringLiteral("no such interface");
        break;
    case CanSocket::OpenResult::InterfaceDown:
        m_failure = prefix + QStringLiteral("interface is down - bring it up with: ip link set ") +
                    device + QStringLiteral(" up type can bitrate 100000");
        break;
    case CanSocket::OpenResult::Failed:
        m_failure = prefix + m_socket->errorText();
        break;
    }
    return false;
}

void SocketCanTransport::close()
{
    m_socket->close();
}

bool SocketCanTransport::isOpen() const
{
    return m_socket->isOpen();
}

QString SocketCanTransport::readyLine() const
{
    return QStringLiteral("CAN interface ") + m_interface +
           QStringLiteral(" is ready - bit rate set by the system");
}

bool SocketCanTransport::write(const QByteArray &text)
{
    bool all = true;
    const QByteArrayView rest(text);
    // Splits at each "\r". The piece after the last "\r" is empty and skipped; for example,
    // "C\rt1D62E000\r" skips "C", sends one frame and skips "".
    for (qsizetype from = 0; from <= rest.size();) {
        qsizetype end = rest.indexOf('\r', from);
        if (end < 0)
            end = rest.size();
        const QByteArrayView piece = rest.sliced(from, end - from);
        from = end + 1;
        // The adapter's own commands: the system has set the bit rate and
        // opened the channel already.
        if (piece.isEmpty() || piece == "C" || piece == "O" ||
            (piece.size() == 2 && piece[0] == 'S' && piece[1] >= '0' && piece[1] <= '8'))
            continue;
        const auto frame = candump::parseFrameText(piece);
        // A bad or unsent piece makes the result false, but the remaining pieces are still sent.
        if (!frame || m_socket->write(*frame) != CanSocket::WriteResult::Sent)
            all = false;
    }
    return all;
}

void SocketCanTransport::onFrames(const QList<CanRawFrame> &frames)
{
    QByteArray chunk;
    // Reserves 28 bytes per frame as room for one frame's text and its "\r".
    chunk.reserve(frames.size() * 28);
    for (const CanRawFrame &f : frames) {
        candump::appendFrameText(chunk, f);
        chunk += '\r';
    }
    emit received(chunk);
}

} // namespace velmo
