#pragma once

#include "input/canlinelist.h"
#include "input/cantransport.h"
#include "platform/serialport.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <functional>
#include <memory>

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

// The car's bus link: start, initialisation, frame writing, the receive
// path, the supervisor and silence time-out, the link indicator and the CAN
// trace list. Below it a CanTransport carries the adapter's text: the CANUSB
// adapter on a serial port, a SocketCAN interface when the chosen port's
// device is an interface name, or a replayed log for the whole run.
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
    ~CanUsbLink() override;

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

    // The SocketCAN transport, used for a device that is an interface name.
    void setSocketTransport(CanTransport *transport);
    // A replay stands in for every device while it is set.
    void setReplayTransport(CanTransport *transport);
    CanTransport *replayTransport() const { return m_replay; }
    // What carries the frames now (the serial adapter until something opened).
    CanTransport &transport() const { return *m_transport; }
    // The transport the chosen device would use.
    CanTransport &transportFor(const QString &device) const;
    // The wall clock of the receive event being handled, in microseconds.
    qint64 receiveTimeUs() const { return m_receivedAtUs; }

    // "Start" (settings page 6 and key T there).
    void Button31Click();
    // The start the settings loader runs at program start.
    void startFromSettings();
    // "Restart COM" and "Stop COM". The restart tells `done` whether the
    // port is open afterwards and the adapter took the first init command.
    void BitBtn12Click(std::function<void(bool restarted)> done = {});
    void BitBtn13Click();
    // The bus is going away: the transport closes and a restart still
    // waiting for the adapter is dropped unanswered, since whoever asked
    // may already be gone.
    void shutDown();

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
    // Each frame text written to the transport ("t1AA8..." without "\r").
    void frameSent(const QByteArray &text);

private:
    void onReceived(CanTransport *from, const QByteArray &chunk);
    void onLost(CanTransport *from);
    void attach(CanTransport *transport);
    void watchAnswer(const QByteArray &chunk);
    void settleRestart(bool restarted);
    void start(const QString &logPrefix);
    void closePort();
    bool openPort();
    void finishInit();
    bool writeText(const QByteArray &bytes);
    void setIndicator(QRgb rgb);
    QTime wallClock();
    void log(const QString &line) { emit systemLog(line); }

    // The adapter's answer to the first init command.
    enum class Answer { None, Waiting, Accepted, Refused };

    std::unique_ptr<SerialCanTransport> m_serial;
    CanTransport *m_socket = nullptr;
    CanTransport *m_replay = nullptr;
    CanTransport *m_transport = nullptr;
    const CanSettings &m_settings;
    std::function<void(bool)> m_restartDone;
    QString m_openFailure;
    Answer m_answer = Answer::None;
    bool m_answerLineEmpty = true;
    qint64 m_receivedAtUs = 0;
    CanLineAssembler m_assembler;
    BoundedLineList m_trace;
    BoundedLineList m_filtered;
    std::function<QString(int)> m_resolver;
    std::function<QTime()> m_clock;
    qint64 m_wallSecond = -1;
    QTime m_wallTime;
    // The time text of the trace lines, made once per second.
    QString m_stamp;
    int m_stampSecond = -1;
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
