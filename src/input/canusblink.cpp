#include "input/canusblink.h"

#include "core/diagnostics.h"
#include "input/canframe.h"
#include "input/cansettings.h"

#include <QMetaMethod>

#include <chrono>

namespace velmo {

namespace {

QByteArray trimmed(const QByteArray &line)
{
    // Blanks and every control character count as padding.
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && quint8(line.at(begin)) <= 0x20)
        ++begin;
    while (end > begin && quint8(line.at(end - 1)) <= 0x20)
        --end;
    return line.mid(begin, end - begin);
}

} // namespace

QStringList CanLineAssembler::feed(const QByteArray &chunk)
{
    QStringList lines;
    for (const char c : chunk) {
        if (c == '\0' || c == '\n')
            continue;
        if (c == '\r') {
            if (!m_discarding) {
                const QByteArray line = trimmed(m_pending);
                if (!line.isEmpty())
                    lines.append(QString::fromLatin1(line));
            }
            m_pending.clear();
            m_discarding = false;
            continue;
        }
        if (m_discarding)
            continue;
        m_pending.append(c);
        if (m_pending.size() > MaxPendingLength) {
            m_pending.clear();
            m_discarding = true;
        }
    }
    return lines;
}

void CanLineAssembler::reset()
{
    m_pending.clear();
    m_discarding = false;
}

CanUsbLink::CanUsbLink(SerialPort *port, const CanSettings &settings, QObject *parent)
    : QObject(parent), m_serial(std::make_unique<SerialCanTransport>(port)),
      m_transport(m_serial.get()), m_settings(settings), m_resolver(&CanUsbLink::defaultDevice),
      m_clock([this] { return wallClock(); })
{
    attach(m_serial.get());

    m_initGap.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the adapter needs the whole gap.
    m_initGap.setTimerType(Qt::PreciseTimer);
    m_initGap.setInterval(InitGapMs);
    connect(&m_initGap, &QTimer::timeout, this, &CanUsbLink::finishInit);

    connect(&m_supervisor, &QTimer::timeout, this, &CanUsbLink::COMSupervisorTimerTimer);
    m_supervisor.start(SupervisorIntervalMs);
    connect(&m_silence, &QTimer::timeout, this, &CanUsbLink::CANTimeoutTimer);
    m_silence.start(SilenceBeforeDataMs);
}

CanUsbLink::~CanUsbLink() = default;

void CanUsbLink::attach(CanTransport *transport)
{
    // Only the transport in use is heard; another one that still talks is
    // about to be closed.
    connect(transport, &CanTransport::received, this,
            [this, transport](const QByteArray &chunk) { onReceived(transport, chunk); });
    connect(transport, &CanTransport::lost, this, [this, transport] { onLost(transport); });
    connect(transport, &CanTransport::logLine, this, &CanUsbLink::systemLog);
}

void CanUsbLink::setSocketTransport(CanTransport *transport)
{
    m_socket = transport;
    if (transport)
        attach(transport);
}

void CanUsbLink::setReplayTransport(CanTransport *transport)
{
    m_replay = transport;
    if (transport)
        attach(transport);
}

CanTransport &CanUsbLink::transportFor(const QString &device) const
{
    if (m_replay)
        return *m_replay;
    if (m_socket && SocketCanTransport::isInterfaceName(device))
        return *m_socket;
    return *m_serial;
}

void CanUsbLink::onReceived(CanTransport *from, const QByteArray &chunk)
{
    if (from == m_transport)
        SerialPortNG1ReceiveData(chunk);
}

void CanUsbLink::onLost(CanTransport *from)
{
    if (from != m_transport)
        return;
    // The transport is already closed when it reports the loss; forget the
    // half line and any init in progress so the supervisor starts afresh.
    m_initGap.stop();
    m_held.clear();
    m_assembler.reset();
    m_answer = Answer::None;
    settleRestart(false);
}

void CanUsbLink::setDeviceResolver(std::function<QString(int)> resolver)
{
    m_resolver = resolver ? std::move(resolver) : &CanUsbLink::defaultDevice;
}

QString CanUsbLink::defaultDevice(int comNumber)
{
    // The adapter is an FTDI USB serial converter; COM1 is the first one.
    return QStringLiteral("/dev/ttyUSB") + QString::number(qMax(0, comNumber - 1));
}

QString CanUsbLink::deviceName() const
{
    return m_resolver(m_comNumber);
}

void CanUsbLink::setClock(std::function<QTime()> clock)
{
    m_clock = clock ? std::move(clock) : [this] { return wallClock(); };
}

QTime CanUsbLink::wallClock()
{
    // The local time costs a fresh look at the time-zone rules (a file)
    // each time; a trace line shows only whole seconds, so the time is read
    // once a second.
    const qint64 second = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    if (second != m_wallSecond) {
        m_wallSecond = second;
        m_wallTime = QTime::currentTime();
    }
    return m_wallTime;
}

void CanUsbLink::setSilenceTimeouts(int beforeDataMs, int afterDataMs)
{
    m_afterDataMs = afterDataMs;
    m_silence.start(beforeDataMs);
}

bool CanUsbLink::debugMode() const
{
    return m_debugMode || (m_diagnostics && m_diagnostics->debugMode());
}

bool CanUsbLink::isOpen() const
{
    return m_transport->isOpen();
}

void CanUsbLink::closePort()
{
    m_initGap.stop();
    m_held.clear();
    m_assembler.reset();
    m_answer = Answer::None;
    m_transport->close();
    settleRestart(false);
}

bool CanUsbLink::openPort()
{
    const QString device = deviceName();
    CanTransport *next = &transportFor(device);
    if (next != m_transport) {
        m_transport->close();
        m_transport = next;
    }
    m_assembler.reset();
    if (m_transport->open(device)) {
        m_openFailure.clear();
        return true;
    }
    // Once per reason, not at every retry of the supervisor.
    const QString reason = m_transport->openFailure();
    if (reason != m_openFailure && !reason.isEmpty())
        log(reason);
    m_openFailure = reason;
    return false;
}

void CanUsbLink::start(const QString &logPrefix)
{
    if (!m_enabled)
        return;
    closePort();
    if (m_portItem >= 0)
        m_comNumber = m_portItem + 1;
    log(logPrefix + QStringLiteral("Trying to start CANUSB on COM ") +
        QString::number(m_portItem + 1));
    if (openPort())
        log(QStringLiteral("CANUSB is now open"));
    InitCANUSB();
}

void CanUsbLink::Button31Click()
{
    start(QString());
}

void CanUsbLink::startFromSettings()
{
    start(QStringLiteral("INI "));
}

void CanUsbLink::BitBtn12Click(std::function<void(bool)> done)
{
    closePort();
    openPort();
    m_restartDone = std::move(done);
    InitCANUSB();
}

void CanUsbLink::BitBtn13Click()
{
    closePort();
}

void CanUsbLink::shutDown()
{
    m_restartDone = {};
    closePort();
}

void CanUsbLink::settleRestart(bool restarted)
{
    if (auto done = std::exchange(m_restartDone, {}))
        done(restarted);
}

void CanUsbLink::InitCANUSB()
{
    if (!m_transport->isOpen()) {
        log(QStringLiteral("CANUSB is NOT connected, CAN bus initialiation not done !"));
        emit virtualControllerWanted();
        settleRestart(false);
        return;
    }
    if (!m_transport->needsAdapterInit()) {
        // The system has set the bit rate and opened the channel.
        const QString ready = m_transport->readyLine();
        if (!ready.isEmpty())
            log(ready);
        settleRestart(true);
        return;
    }
    // A second init while one waits restarts the sequence; frames held so
    // far still go out after its open command.
    m_initGap.stop();
    m_answer = Answer::Waiting;
    m_answerLineEmpty = true;
    writeText(QByteArrayLiteral("\rC\rS3\r"));
    log(QStringLiteral("CAN bus initialiation STEP 1 now done - speed set to 100k"));
    // The adapter needs the pause after the bit-rate command; wait for it
    // without stopping the event loop. The pause counts from the moment the
    // command has left: at start-up the loop is still held by the rest of
    // the start, and queued bytes would leave only when it runs.
    m_transport->flush();
    m_initGap.start();
}

void CanUsbLink::finishInit()
{
    QByteArray out = QByteArrayLiteral("\rO\r");
    while (!m_held.isEmpty())
        out += m_held.dequeue();
    writeText(out);
    log(QStringLiteral("CAN bus initialiation STEP 2 now done - OPEN COMMAND sent"));
    const bool accepted = m_answer == Answer::Accepted;
    m_answer = Answer::None;
    settleRestart(accepted && m_transport->isOpen());
}

void CanUsbLink::watchAnswer(const QByteArray &chunk)
{
    // The adapter answers a command with a bare carriage return, or with
    // the bell when it refuses it; a carriage return that ends a frame line
    // or "z" is no answer.
    for (const char c : chunk) {
        if (c == '\a') {
            m_answer = Answer::Refused;
            return;
        }
        if (c == '\r') {
            if (m_answerLineEmpty) {
                m_answer = Answer::Accepted;
                return;
            }
            m_answerLineEmpty = true;
        } else if (c != '\n' && c != '\0') {
            m_answerLineEmpty = false;
        }
    }
}

bool CanUsbLink::writeText(const QByteArray &bytes)
{
    if (!m_transport->write(bytes)) {
        if (debugMode())
            emit debugOutput(QStringLiteral("Error 0003"));
        return false;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&CanUsbLink::frameSent))) {
        for (const QByteArray &piece : bytes.split('\r')) {
            if (piece.size() > 4 && canframe::isFrameText(QString::fromLatin1(piece)))
                emit frameSent(piece);
        }
    }
    return true;
}

bool CanUsbLink::SendCANFrame(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    if (m_initGap.isActive() && m_transport->isOpen()) {
        // The channel is not open yet: keep the frame for right after the
        // open command, in the order it was sent.
        m_held.enqueue(bytes);
        return true;
    }
    return writeText(bytes);
}

void CanUsbLink::CANTrace(const QString &text)
{
    const QTime now = m_clock();
    const int second = now.isValid() ? now.msecsSinceStartOfDay() / 1000 : -1;
    if (m_stamp.isEmpty() || second != m_stampSecond) {
        m_stamp = now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ');
        m_stampSecond = second;
    }
    const QString line = m_stamp + text;
    m_trace.append(line);
    if (debugMode())
        emit debugOutput(line);
    emit traceAppended(line);
}

void CanUsbLink::BitBtn15Click()
{
    m_filtered.clear();
    m_trace.clear();
    emit tracesCleared();
}

void CanUsbLink::setIndicator(QRgb rgb)
{
    if (m_indicator.rgb() == QColor::fromRgb(rgb).rgb())
        return;
    m_indicator = QColor::fromRgb(rgb);
    emit indicatorChanged(m_indicator);
}

void CanUsbLink::SerialPortNG1ReceiveData(const QByteArray &chunk)
{
    m_receivedAtUs = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    if (m_answer == Answer::Waiting)
        watchAnswer(chunk);
    setIndicator(IndicatorGrey);
    m_silence.start(m_afterDataMs);

    const CanSettings &s = m_settings;
    const QString *const filters[] = {&s.CAN_General_Idrive_t1B86, &s.CAN_Steer_up,
                                      &s.CAN_Steer_down, &s.CAN_Steer_MF,
                                      &s.CAN_Steer_Window_up_level1};
    static const QString lightsFrame = QStringLiteral("t21A3");
    for (const QString &line : m_assembler.feed(chunk)) {
        for (const QString *f : filters) {
            if (canframe::containsText(line, *f))
                m_filtered.append(line);
        }
        if (line.contains(lightsFrame))
            m_filtered.append(line);
        emit frameLine(line);
    }
}

void CanUsbLink::COMSupervisorTimerTimer()
{
    if (debugMode())
        emit debugOutput(QStringLiteral("COMSupervisorTimer"));
    if (!m_enabled || m_transport->isOpen())
        return;
    log(QStringLiteral("Supervisor found CANUSB not open - trying again..."));
    emit virtualControllerWanted();
    closePort();
    if (openPort()) {
        log(QStringLiteral("CANUSB is now open - again, now sending INIT sequence..."));
        InitCANUSB();
    }
}

void CanUsbLink::CANTimeoutTimer()
{
    if (debugMode())
        emit debugOutput(QStringLiteral("CANTimeoutTimer"));
    setIndicator(IndicatorRed);
    if (!m_enabled)
        return;
    log(QStringLiteral("No data from CANUSB since 15 secs - trying again..."));
    closePort();
    if (openPort())
        log(QStringLiteral("CANUSB is now open - again"));
    InitCANUSB();
}

} // namespace velmo
