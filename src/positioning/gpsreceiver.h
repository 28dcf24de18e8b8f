#pragma once

#include "core/timers.h"
#include "platform/serialport.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace velmo {

class Diagnostics;
class GpsProcessor;

// The GPS receiver's serial link (4800 8N1) with its supervision: the
// supervisor reopens a closed port every 15 s, the time-out reopens it when
// no data came for 15 s (before the first block) or 6 s (after it). Status
// lines go to the system log function; in debug mode the time-out writes
// its handler's name on every tick. A port that hangs up is closed at once
// (the port reports it lost), so the supervisor reopens it when it is back.
class GpsReceiver : public QObject
{
    Q_OBJECT
public:
    static constexpr int SupervisorInterval = 15000;
    static constexpr int FirstTimeout = 15000;
    static constexpr int DataTimeout = 6000;
    static constexpr qint32 BaudRate = 4800;

    GpsReceiver(SerialPort *port, GpsProcessor *processor, std::function<void(const QString &)> log,
                Diagnostics *diagnostics = nullptr, QObject *parent = nullptr);

    // GPSMouseEnabledBox.
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    // RadioGroup3: port number n (COMn, used in the messages) and the device
    // the caller maps it to. Takes effect at the next OpenGPSPort.
    void setPort(int comNumber, const QString &device);
    int comNumber() const { return m_com; }

    // Closes the port, selects the configured one and opens it.
    bool OpenGPSPort();

    // Start-up: opens the port when enabled and starts the timers.
    void startUp();
    // The "Start" button Button29.
    void Button29Click();
    // The port radio group clicked: select and open silently.
    void RadioGroup3Click(int comNumber, const QString &device);

    void COMSupervisorTimerTimer();
    void GPSTimeoutTimer();
    void VSSComm321ReceiveData(const QByteArray &block);

    bool isOpen() const { return m_port->isOpen(); }
    bool timeoutActive() const { return m_timeout.isActive(); }
    int timeoutInterval() const { return m_timeout.interval(); }
    bool supervisorActive() const { return m_supervisor.isActive(); }
    // The time-out's timer, whose tick tests can fire.
    NamedTimer &GPSTimeout() { return m_timeout; }

private:
    bool reopenLastSelected();
    void log(const QString &line) const;

    SerialPort *m_port;
    GpsProcessor *m_processor;
    std::function<void(const QString &)> m_log;
    bool m_enabled = false;
    int m_com = 1;
    QString m_device;
    int m_openCom = 1;
    QString m_openDevice;
    QTimer m_supervisor;
    NamedTimer m_timeout;
};

} // namespace velmo
