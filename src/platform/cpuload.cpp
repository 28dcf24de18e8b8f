/*
 * Reads the first processor's cumulative jiffies from /proc/stat text and turns two such readings
 * into a busy percentage. CpuLoadMeter keeps the previous reading, so each sample() covers the
 * time since the one before.
 */
#include "platform/cpuload.h"

#include <QFile>

namespace velmo {

std::optional<CpuTimes> parseCpu0(const QByteArray &procStat)
{
    for (const QByteArray &line : procStat.split('\n')) {
        // simplified() collapses the runs of spaces /proc/stat uses, so the fields split cleanly
        // on single spaces.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields.first() != "cpu0")
            continue;
        // user nice system idle iowait irq softirq steal [guest guest_nice]
        if (fields.size() < 5)
            return std::nullopt;
        quint64 values[8] = {};
        // Only the first eight counters count, so guest and guest_nice are never added.
        const int count = int(qMin<qsizetype>(fields.size() - 1, 8));
        for (int i = 0; i < count; ++i) {
            bool ok = false;
            values[i] = fields.at(i + 1).toULongLong(&ok);
            if (!ok)
                return std::nullopt;
        }
        CpuTimes t;
        for (int i = 0; i < count; ++i)
            t.total += values[i];
        // Example: "cpu0 100 0 50 800 50 0 0 0" gives total 1000, busy 1000 - 800 - 50 = 150.
        t.busy = t.total - values[3] - values[4];
        return t;
    }
    return std::nullopt;
}

int cpuLoadPercent(const CpuTimes &previous, const CpuTimes &current)
{
    if (current.total <= previous.total || current.busy < previous.busy)
        return 0;
    const quint64 total = current.total - previous.total;
    const quint64 busy = qMin(current.busy - previous.busy, total);
    // Integer rounding of busy*100/total: busy 1 of 3 gives 203/6 = 33, and 2 of 3 gives 403/6 =
    // 67.
    return int((busy * 200 + total) / (total * 2));
}

CpuLoadMeter::CpuLoadMeter(const QString &procStatPath) : m_path(procStatPath)
{
    m_previous = read();
}

std::optional<CpuTimes> CpuLoadMeter::read() const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report size 0; read until the end.
    return parseCpu0(f.readAll());
}

std::optional<int> CpuLoadMeter::sample()
{
    const std::optional<CpuTimes> now = read();
    if (!now)
        return std::nullopt;
    // With no earlier reading there is nothing to compare, so the first successful sample reads 0.
    const int load = m_previous ? cpuLoadPercent(*m_previous, *now) : 0;
    m_previous = now;
    return load;
}

} // namespace velmo
