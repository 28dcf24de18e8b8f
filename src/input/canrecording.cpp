/*
 * Records the link's frames as candump log lines in size-limited files inside one folder. Each
 * received or sent line is parsed by `add` and appended to a memory buffer. `flush` writes that
 * buffer every second, when the current file would reach its limit, and on `stop` or destruction.
 * Once a file reaches its limit, `openNext` starts a new one and `keepUnderCap` deletes the oldest
 * recordings until the total fits. Any open or write failure goes through `fail`, which closes the
 * file, so `isRecording` becomes false and `stoppedByError` is emitted.
 */
#include "input/canrecording.h"

#include "input/candump.h"

#include <QDir>
#include <QFileInfo>

namespace velmo {

namespace {
const QString kPrefix = QStringLiteral("candump-");
const QString kSuffix = QStringLiteral(".log");
} // namespace

CanRecording::CanRecording(QObject *parent) : QObject(parent)
{
    // A null clock installs the current local time, so `m_nameClock` is never empty.
    setNameClock(nullptr);
    m_flushTimer.setInterval(FlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &CanRecording::flush);
}

CanRecording::~CanRecording()
{
    if (isRecording())
        flush();
}

void CanRecording::setLimits(qint64 perFile, qint64 total)
{
    m_fileLimit = perFile;
    m_totalLimit = total;
}

void CanRecording::setNameClock(std::function<QDateTime()> clock)
{
    m_nameClock = clock ? std::move(clock) : &QDateTime::currentDateTime;
}

bool CanRecording::start()
{
    if (isRecording())
        return true;
    m_frames = 0;
    m_buffer.clear();
    // When the first file cannot be opened, `fail` has already logged it and the timer is not
    // started.
    if (!openNext())
        return false;
    m_flushTimer.start();
    return true;
}

bool CanRecording::openNext()
{
    m_file.close();
    QDir dir(m_folder);
    // `mkpath(".")` creates the folder and any parents; it succeeds when the folder already
    // exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        // No file yet to name: the line names the folder.
        m_file.setFileName(m_folder);
        fail(QStringLiteral("cannot create the folder"));
        return false;
    }
    const QString stamp = m_nameClock().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    QString name = kPrefix + stamp + kSuffix;
    // A file started within the same second gets a number.
    for (int n = 2; dir.exists(name); ++n)
        name = kPrefix + stamp + QLatin1Char('-') + QString::number(n) + kSuffix;
    m_file.setFileName(dir.filePath(name));
    // NewOnly refuses a file that already exists, so a name taken after the check is not
    // overwritten.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(m_file.errorString());
        return false;
    }
    m_written = 0;
    // Runs after the new file is open, so that file is part of the listing and is skipped below.
    keepUnderCap();
    return true;
}

void CanRecording::keepUnderCap()
{
    QDir dir(m_folder);
    // Names carry the time, so their order is the age.
    const QFileInfoList files =
        dir.entryInfoList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    qint64 total = 0;
    for (const QFileInfo &f : files)
        total += f.size();
    for (const QFileInfo &f : files) {
        if (total <= m_totalLimit)
            break;
        // The file being written is never removed, even when it alone exceeds the cap.
        if (f.absoluteFilePath() == QFileInfo(m_file).absoluteFilePath())
            continue;
        if (QFile::remove(f.absoluteFilePath())) {
            total -= f.size();
            emit systemLog(QStringLiteral("CAN recording removed: ") + f.fileName());
        }
    }
}

void CanRecording::stop()
{
    if (!isRecording())
        return;
    // A failed final flush has already closed the file and logged through `fail`.
    if (!flush())
        return;
    const QString path = m_file.fileName();
    m_file.close();
    m_flushTimer.stop();
    emit systemLog(QStringLiteral("CAN recording stopped: ") + path + QStringLiteral(" - ") +
                   QString::number(m_frames) + QStringLiteral(" frames"));
}

void CanRecording::fail(const QString &error)
{
    const QString path = m_file.fileName();
    m_file.close();
    m_buffer.clear();
    m_flushTimer.stop();
    emit systemLog(QStringLiteral("CAN recording stopped: ") + path + QStringLiteral(" - ") +
                   error);
    emit stoppedByError();
}

void CanRecording::addReceived(const QString &line, qint64 timeUs, const QByteArray &interface)
{
    if (!isRecording())
        return;
    // Frame texts are short ASCII: anything longer is no frame. A copy on
    // the stack spares the receive path an allocation per line.
    char text[32];
    // Lines longer than the 32-byte buffer are dropped, as is any line with a non-ASCII character
    // below.
    if (line.size() > qsizetype(sizeof text))
        return;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line.at(i).unicode();
        if (c > 0x7F)
            return;
        text[i] = char(c);
    }
    add(QByteArrayView(text, line.size()), timeUs, interface, false);
}

void CanRecording::addSent(const QByteArray &text, qint64 timeUs, const QByteArray &interface)
{
    if (!isRecording())
        return;
    add(text, timeUs, interface, true);
}

void CanRecording::add(QByteArrayView text, qint64 timeUs, const QByteArray &interface, bool own)
{
    const auto frame = candump::parseFrameText(text);
    if (!frame)
        return; // "z", the bell, a cut line
    candump::appendLine(m_buffer, timeUs, interface, *frame, own);
    ++m_frames;
    // For example, with a 1000-byte limit, 900 bytes written and 100 buffered, this flushes and
    // then rolls to a new file.
    if (m_written + m_buffer.size() >= m_fileLimit)
        flush();
}

bool CanRecording::flush()
{
    if (!isRecording())
        return false;
    if (!m_buffer.isEmpty()) {
        // A short write or a failed flush stops the recording and drops the buffer.
        if (m_file.write(m_buffer) != m_buffer.size() || !m_file.flush()) {
            fail(m_file.errorString());
            return false;
        }
        m_written += m_buffer.size();
        m_buffer.resize(0); // keeps its room for the next second's lines
    }
    // A file can pass its limit by up to one buffer before rolling over.
    if (m_written >= m_fileLimit)
        return openNext();
    return true;
}

} // namespace velmo
