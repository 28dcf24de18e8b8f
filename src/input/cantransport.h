#pragma once

#include "platform/cansocket.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace velmo {

class SerialPort;

// What carries the bus's frames to and from the link. Frames cross it as
// the CANUSB adapter's text ("t1D62E000\r"), whatever carries them, so the
// link's line assembler, filters, trace and the interpreter see the same
// lines from every transport.
class CanTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CanTransport() override = default;

    virtual bool open(const QString &device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Adapter text: commands and frames, each ended by "\r". False when any
    // of it was refused or dropped.
    virtual bool write(const QByteArray &text) = 0;
    // Pushes written text out now, so a pause can be timed from here.
    virtual bool flush() { return isOpen(); }
    // Whether the adapter's start-up commands and pause apply.
    virtual bool needsAdapterInit() const = 0;
    // Logged instead of the adapter's init lines (transports without them).
    virtual QString readyLine() const { return {}; }
    // Why the last open failed, when there is more to say than "not connected".
    virtual QString openFailure() const { return {}; }
    // The interface token of a recording ("can0", "canusb").
    virtual QByteArray interfaceName() const = 0;

signals:
    void received(const QByteArray &chunk);
    // The device went away; the transport is already closed.
    void lost();
    void logLine(const QString &line);
};

// The CANUSB adapter on a serial port, 115200 baud, 8N1.
class SerialCanTransport final : public CanTransport
{
    Q_OBJECT
public:
    explicit SerialCanTransport(SerialPort *port, QObject *parent = nullptr);

    bool open(const QString &device) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray &text) override;
    bool flush() override;
    bool needsAdapterInit() const override { return true; }
    QByteArray interfaceName() const override { return QByteArrayLiteral("canusb"); }

private:
    SerialPort *m_port;
};

// A SocketCAN interface ("can0", "slcan0", "vcan0"): frame texts go out as
// frames, the adapter's commands do nothing (the system sets the bit rate).
class SocketCanTransport final : public CanTransport
{
    Q_OBJECT
public:
    explicit SocketCanTransport(CanSocket *socket, QObject *parent = nullptr);

    bool open(const QString &device) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray &text) override;
    bool needsAdapterInit() const override { return false; }
    QString readyLine() const override;
    QString openFailure() const override { return m_failure; }
    QByteArray interfaceName() const override { return m_interfaceName; }

    // Whether a device name is an interface rather than a device path.
    static bool isInterfaceName(const QString &device);

private:
    void onFrames(const QList<CanRawFrame> &frames);

    CanSocket *m_socket;
    QString m_interface;
    // The same in Latin-1, made once: the recording asks for it per frame.
    QByteArray m_interfaceName;
    QString m_failure;
};

} // namespace velmo
