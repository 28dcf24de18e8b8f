#include "input/canreplay.h"

#include "platform/textfile.h"

#include <chrono>
#include <cmath>

namespace velmo {

CanReplayOptions CanReplayOptions::parse(const QStringList &arguments)
{
    CanReplayOptions o;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--can-replay") && i + 1 < arguments.size()) {
            o.file = arguments.at(++i);
        } else if (a == QLatin1String("--can-replay-speed") && i + 1 < arguments.size()) {
            const QString text = arguments.at(++i);
            bool ok = false;
            const double f = text.toDouble(&ok);
            if (ok && std::isfinite(f) && f >= MinSpeed && f <= MaxSpeed) {
                o.speed = f;
                o.refusedSpeed.clear();
            } else {
                o.speed = 1;
                o.refusedSpeed = text;
            }
        }
    }
    return o;
}

CanReplayTransport::CanReplayTransport(const QString &path, double speed, QObject *parent)
    : CanTransport(parent), m_path(path), m_speed(speed)
{
    setClock(nullptr);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CanReplayTransport::tick);
}

void CanReplayTransport::setClock(std::function<qint64()> clock)
{
    if (clock) {
        m_clock = std::move(clock);
        return;
    }
    m_clock = [] {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    };
}

bool CanReplayTransport::open(const QString &)
{
    if (!m_started) {
        QString reason;
        if (openRegularFile(m_path, &m_file) != OpenResult::Opened) {
            m_failure = QStringLiteral("CAN replay file not found: ") + m_path;
            return false;
        }
        m_started = true;
        m_failure.clear();
        emit logLine(QStringLiteral("CAN replay of ") + m_path + QStringLiteral(" at ") +
                     QString::number(m_speed) + QStringLiteral("x"));
        m_open = true;
        advance();
        // The first frame is due now; the rest keep their distance from it.
        if (m_haveNext)
            m_nextDue = m_clock();
        tick();
        return true;
    }
    m_open = true;
    // Frames that fell due before the close were only waiting for a busy
    // event loop (the link's silence watchdog reopens at once, often from
    // the same late turn of the loop): they still go out. What fell due
    // while closed is gone, and the replay resumes at the current time.
    deliverUntil(m_closedAt);
    const qint64 now = m_clock();
    while (m_haveNext && m_nextDue < now)
        advance();
    tick();
    return true;
}

void CanReplayTransport::close()
{
    if (m_open)
        m_closedAt = m_clock();
    m_open = false;
    m_timer.stop();
}

QByteArray CanReplayTransport::nextLine(bool *tooLong)
{
    *tooLong = false;
    QByteArray line = m_file.readLine(candump::MaxLineLength + 3);
    if (line.endsWith('\n') || m_file.atEnd())
        return line;
    // Longer than any frame line: read past the rest of it.
    *tooLong = true;
    while (!m_file.atEnd()) {
        const QByteArray piece = m_file.readLine(4096);
        if (piece.isEmpty() || piece.endsWith('\n'))
            break;
    }
    return line;
}

void CanReplayTransport::advance()
{
    const bool hadFrame = m_haveNext;
    const qint64 previousDue = m_nextDue;
    m_haveNext = false;
    while (!m_file.atEnd()) {
        bool tooLong = false;
        const QByteArray raw = nextLine(&tooLong);
        if (raw.isEmpty() && m_file.atEnd())
            break;
        ++m_lineNumber;
        const candump::LogLine line =
            tooLong ? candump::LogLine{candump::LogLine::Bad, 0, {}, {}} : candump::parseLine(raw);
        if (line.kind == candump::LogLine::Frame) {
            m_next = line;
            m_haveNext = true;
            break;
        }
        if (line.kind == candump::LogLine::Bad) {
            if (++m_skipped <= LoggedSkips)
                emit logLine(QStringLiteral("CAN replay: line ") + QString::number(m_lineNumber) +
                             QStringLiteral(" skipped"));
        }
    }
    if (!m_haveNext)
        return;
    if (!hadFrame) {
        m_lastTime = m_next.timeUs;
        m_nextDue = previousDue;
        return;
    }
    // A time going backwards is delivered at once.
    const qint64 step = qMax<qint64>(0, m_next.timeUs - m_lastTime);
    m_nextDue = previousDue + qint64(double(step) / m_speed);
    m_lastTime = m_next.timeUs;
}

void CanReplayTransport::deliverUntil(qint64 limit)
{
    QByteArray chunk;
    int inChunk = 0;
    while (m_open && m_haveNext && m_nextDue <= limit) {
        // A late turn of the loop finds many frames due at high speed: they
        // go in chunks of a bounded size, so that neither this buffer nor
        // the link's lines grow with the lateness.
        if ((m_next.interface != m_token || inChunk == MaxFramesPerChunk) && !chunk.isEmpty()) {
            emit received(chunk);
            chunk.clear();
            inChunk = 0;
        }
        m_token = m_next.interface;
        candump::appendFrameText(chunk, m_next.frame);
        chunk += '\r';
        ++inChunk;
        ++m_frames;
        advance();
    }
    if (!chunk.isEmpty())
        emit received(chunk);
}

void CanReplayTransport::tick()
{
    if (!m_open)
        return;
    const qint64 now = m_clock();
    deliverUntil(now);
    if (!m_open)
        return;
    if (!m_haveNext) {
        if (!m_finished) {
            m_finished = true;
            m_file.close();
            emit logLine(QStringLiteral("CAN replay finished: ") + QString::number(m_frames) +
                         QStringLiteral(" frames, ") + QString::number(m_skipped) +
                         QStringLiteral(" lines skipped"));
        }
        return;
    }
    schedule(now);
}

void CanReplayTransport::schedule(qint64 now)
{
    const qint64 waitUs = qMax<qint64>(0, m_nextDue - now);
    m_timer.start(int(qMin<qint64>((waitUs + 999) / 1000, 24 * 3600 * 1000)));
}

} // namespace velmo
