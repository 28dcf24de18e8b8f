// What the driver would feel: the longest time between two ticks of a 10 ms
// timer on the UI thread while something else runs on it, and the resident
// memory of the process.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <unistd.h>

namespace velmo::bench {

// Runs the event loop for `ms` with a 10 ms timer; `every100ms` is called
// from the loop as load. Returns the longest tick-to-tick time in ms.
inline double longestTimerGapMs(int ms, const std::function<void()> &every100ms = {})
{
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    QTimer load;
    load.setInterval(100);
    if (every100ms)
        QObject::connect(&load, &QTimer::timeout, every100ms);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    clock.start();
    tick.start();
    load.start();
    loop.exec();
    return double(worst) / 1e6;
}

// The resident set in MB, from /proc/self/statm.
inline double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return double(fields.value(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace velmo::bench
