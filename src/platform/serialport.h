#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

namespace velmo {

// Line settings of a serial link. Both of the car's links (CAN adapter and GPS
// receiver) are 8 data bits, no parity, one stop bit; only the rate differs.
struct SerialSettings
{
    qint32 baudRate = 115200;
    bool raiseDtr = true;
    bool hardwareFlowControl = false;
};

// One serial link. The real one wraps QSerialPort; tests use FakeSerialPort or
// a pseudo-terminal pair. Received bytes arrive in the receive event on the
// user-interface thread, in whatever chunks the driver hands over.
class SerialPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPort() override = default;

    virtual bool open(const QString &device, const SerialSettings &settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Returns the number of bytes accepted, -1 when the port is closed or failed.
    virtual qint64 write(const QByteArray &data) = 0;
    // Pushes what write() queued out to the device now, so a pause that
    // must follow the bytes on the wire can be timed from here. Returns
    // whether nothing is left queued.
    virtual bool flush() { return isOpen(); }
    // write() that hands the bytes to the device at once, without waiting
    // for a slow one: a frame for the car must not wait behind the next
    // pass of the event loop (and the paint it brings).
    virtual qint64 writeNow(const QByteArray &data) { return write(data); }
    virtual QString device() const = 0;

signals:
    void received(const QByteArray &chunk);
    // The device went away (adapter unplugged, line hung up): the port is
    // already closed, so the owner's supervisor can open it again.
    void lost();
};

class QtSerialPort final : public SerialPort
{
    Q_OBJECT
public:
    explicit QtSerialPort(QObject *parent = nullptr);
    ~QtSerialPort() override;

    bool open(const QString &device, const SerialSettings &settings) override;
    void close() override;
    bool isOpen() const override;
    qint64 write(const QByteArray &data) override;
    bool flush() override;
    qint64 writeNow(const QByteArray &data) override;
    QString device() const override { return m_device; }

private:
    void onError(int error);
    bool lineHungUp() const;
    void loseLine();

    QSerialPort *m_port = nullptr;
    QString m_device;
    // Read errors in a row without data in between.
    int m_readErrors = 0;
};

} // namespace velmo
