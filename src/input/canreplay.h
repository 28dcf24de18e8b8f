#pragma once

#include "input/candump.h"
#include "input/cantransport.h"

#include <QFile>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace velmo {

// The command line's replay: "--can-replay FILE [--can-replay-speed F]".
struct CanReplayOptions
{
    static constexpr double MinSpeed = 0.1;
    static constexpr double MaxSpeed = 100;

    QString file; // empty: no replay
    double speed = 1;
    // The speed's text when it was refused (out of range or no number).
    QString refusedSpeed;

    bool active() const { return !file.isEmpty(); }
    static CanReplayOptions parse(const QStringList &arguments);
};

// A candump log played back as if the car sent it: each frame enters the
// link as the adapter's text at its time offset divided by the speed. The
// file is read as it plays, never whole. Closing pauses it (frames that fall
// due meanwhile are lost, as on a closed port); opening again resumes at the
// current time, never from the start. Sent frames go nowhere.
class CanReplayTransport final : public CanTransport
{
    Q_OBJECT
public:
    static constexpr int LoggedSkips = 10;
    // Frames handed to the link in one chunk at most (as SocketCAN drains
    // per event).
    static constexpr int MaxFramesPerChunk = 256;

    CanReplayTransport(const QString &path, double speed, QObject *parent = nullptr);

    // Monotonic microseconds; tests step their own clock and call tick().
    void setClock(std::function<qint64()> clock);

    bool open(const QString &device) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &) override { return true; }
    bool needsAdapterInit() const override { return false; }
    QString openFailure() const override { return m_failure; }
    QByteArray interfaceName() const override { return m_token; }

    // Delivers every frame due by now and sets the timer for the next.
    void tick();
    // When the next frame is due, on the clock; -1 when none is left.
    qint64 nextDue() const { return m_haveNext ? m_nextDue : -1; }
    bool finished() const { return m_finished; }
    int framesDelivered() const { return m_frames; }
    int linesSkipped() const { return m_skipped; }
    QString path() const { return m_path; }
    double speed() const { return m_speed; }

private:
    void advance();
    // Hands the link every frame due by `limit`, in one chunk per interface.
    void deliverUntil(qint64 limit);
    QByteArray nextLine(bool *tooLong);
    void schedule(qint64 now);

    QString m_path;
    double m_speed;
    QFile m_file;
    QTimer m_timer;
    qint64 m_closedAt = 0;
    std::function<qint64()> m_clock;
    QString m_failure;
    QByteArray m_token = QByteArrayLiteral("can0");
    candump::LogLine m_next;
    qint64 m_nextDue = 0;
    qint64 m_lastTime = 0;
    qint64 m_lineNumber = 0;
    int m_frames = 0;
    int m_skipped = 0;
    bool m_haveNext = false;
    bool m_started = false;
    bool m_open = false;
    bool m_finished = false;
};

} // namespace velmo
