#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace velmo {

// "record bus": the frames of the link in candump's log format, one file
// canlogs/candump-YYYY-MM-DD_HHMMSS.log at a time. Lines are buffered and
// written once a second, at stop and at exit, never one write per frame. A
// file that grows past its size starts the next one; our own recordings
// together are kept under a cap, the oldest going first.
class CanRecording : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultFileLimit = 64LL * 1024 * 1024;
    static constexpr qint64 DefaultTotalLimit = 512LL * 1024 * 1024;
    static constexpr int FlushIntervalMs = 1000;

    explicit CanRecording(QObject *parent = nullptr);
    ~CanRecording() override;

    // The folder the recordings go to (created when needed).
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }
    void setLimits(qint64 perFile, qint64 total);
    // The local time that names a new file.
    void setNameClock(std::function<QDateTime()> clock);

    bool start();
    void stop();
    bool isRecording() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    qint64 frames() const { return m_frames; }

    // One adapter line of the link: frames go in, anything else is left out.
    void addReceived(const QString &line, qint64 timeUs, const QByteArray &interface);
    void addSent(const QByteArray &text, qint64 timeUs, const QByteArray &interface);
    // Writes what is buffered; the timer calls it every second.
    bool flush();

signals:
    void systemLog(const QString &line);
    // A write failed and the recording stopped by itself.
    void stoppedByError();

private:
    void add(QByteArrayView text, qint64 timeUs, const QByteArray &interface, bool own);
    bool openNext();
    void keepUnderCap();
    void fail(const QString &error);

    QString m_folder;
    QFile m_file;
    QByteArray m_buffer;
    QTimer m_flushTimer;
    std::function<QDateTime()> m_nameClock;
    qint64 m_fileLimit = DefaultFileLimit;
    qint64 m_totalLimit = DefaultTotalLimit;
    qint64 m_written = 0; // bytes in the current file
    qint64 m_frames = 0;
};

} // namespace velmo
