#pragma once

#include "input/canlinelist.h"
#include "platform/serialport.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <functional>

namespace velmo {

struct CanSettings;
class Diagnostics;

// Cuts the adapter's byte stream into frame lines. A line ends at a carriage
// return; NUL and line-feed bytes are dropped; blanks and control characters
// around a line are trimmed and empty lines skipped. The unfinished tail of a
// chunk is kept for the next one, so a frame split by the serial driver still
// arrives whole. A tail longer than any frame is garbage and is dropped up to
// the next carriage return.
class CanLineAssembler
{
public:
    static constexpr int MaxPendingLength = 64;

    QStringList feed(const QByteArray &chunk);
    void reset();
    const QByteArray &pending() const { return m_pending; }

private:
    QByteArray m_pending;
    bool m_discarding = false;
};

// The CANUSB adapter on a serial port: start, initialisation, frame writing,
// the receive path, the supervisor and silence time-out, the link indicator and
// the CAN trace list. The port is any velmo::SerialPort; the adapter's line
// protocol lives here and not in the port.
class CanUsbLink : public QObject
{
    Q_OBJECT
public:
    static constexpr QRgb IndicatorRed = 0xFF0000;  // no data
    static constexpr QRgb IndicatorGrey = 0x585858; // data arriving
    static constexpr int InitGapMs = 499;
    static constexpr int SupervisorIntervalMs = 15000;
    static constexpr int SilenceBeforeDataMs = 300000;
    static constexpr int SilenceAfterDataMs = 1000;

    CanUsbLink(SerialPort *port, const CanSettings &settings, QObject *parent = nullptr);

    // "CANUSB enabled"; when clear, start, supervisor and time-out leave the port alone.
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    // The item of the port choice (0 = COM1), -1 for none.
    void setPortItem(int item) { m_portItem = item; }
    int portItem() const { return m_portItem; }
    // The COM number the port name currently designates (built in: COM2).
    int comNumber() const { return m_comNumber; }
    // Maps a COM number to the device to open; by default "/dev/ttyUSB<n-1>".
    void setDeviceResolver(std::function<QString(int)> resolver);
    static QString defaultDevice(int comNumber);
    QString deviceName() const;

    void setDebugMode(bool on) { m_debugMode = on; }
    // The shell's debug switch, read at each use: it is set on the command
    // line after the bus is built.
    void setDiagnostics(const Diagnostics *diagnostics) { m_diagnostics = diagnostics; }
    bool debugMode() const;
    void setClock(std::function<QTime()> clock);
    void setInitGap(int ms) { m_initGap.setInterval(ms); }
    void setSilenceTimeouts(int beforeDataMs, int afterDataMs);
    void setSupervisorInterval(int ms) { m_supervisor.setInterval(ms); }

    bool isOpen() const;
    bool initInProgress() const { return m_initGap.isActive(); }

    // "Start" (settings page 6 and key T there).
    void Button31Click();
    // The start the settings loader runs at program start.
    void startFromSettings();
    // "Restart COM" and "Stop COM".
    void BitBtn12Click();
    void BitBtn13Click();

    void InitCANUSB();
    // Writes a frame or command text; false when the port refused it.
    bool SendCANFrame(const QString &text);
    void CANTrace(const QString &text);
    // "Clear" on the trace page: both lists.
    void BitBtn15Click();

    const BoundedLineList &trace() const { return m_trace; }
    const BoundedLineList &incomingFiltered() const { return m_filtered; }
    QColor indicatorColor() const { return m_indicator; }
    int silenceTimeout() const { return m_silence.interval(); }

    // Timer and port handlers, public so tests can drive them directly.
    void SerialPortNG1ReceiveData(const QByteArray &chunk);
    void COMSupervisorTimerTimer();
    void CANTimeoutTimer();

signals:
    // Each received frame line, in arrival order: InterpretCANMessage.
    void frameLine(const QString &line);
    void systemLog(const QString &line);
    void traceAppended(const QString &line);
    void tracesCleared();
    void indicatorChanged(const QColor &color);
    // The virtual controller panel should be shown (no adapter).
    void virtualControllerWanted();
    void debugOutput(const QString &text);

private:
    void start(const QString &logPrefix);
    void closePort();
    bool openPort();
    void finishInit();
    bool writeText(const QByteArray &bytes);
    void setIndicator(QRgb rgb);
    void log(const QString &line) { emit systemLog(line); }

    SerialPort *m_port;
    const CanSettings &m_settings;
    CanLineAssembler m_assembler;
    BoundedLineList m_trace;
    BoundedLineList m_filtered;
    std::function<QString(int)> m_resolver;
    std::function<QTime()> m_clock;
    QTimer m_supervisor;
    QTimer m_silence;
    QTimer m_initGap;
    QQueue<QByteArray> m_held;
    QColor m_indicator = QColor::fromRgb(IndicatorRed);
    int m_afterDataMs = SilenceAfterDataMs;
    int m_portItem = 0;
    int m_comNumber = 2;
    bool m_enabled = false;
    bool m_debugMode = false;
    const Diagnostics *m_diagnostics = nullptr;
};

} // namespace velmo
