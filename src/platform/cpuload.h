#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmo {

// Jiffies the first processor has spent, from the "cpu0" line of /proc/stat.
struct CpuTimes
{
    quint64 busy = 0;
    quint64 total = 0;
};

// The "cpu0" line of a /proc/stat text; nothing when the line is missing or
// malformed. Idle and I/O wait count as idle; guest time is already part of
// user time and is not counted twice.
std::optional<CpuTimes> parseCpu0(const QByteArray &procStat);

// Busy share between two samples in percent, rounded; 0 when no time passed
// or the counters went backwards (processor taken offline and back).
int cpuLoadPercent(const CpuTimes &previous, const CpuTimes &current);

// Load of the first processor since the previous sample.
class CpuLoadMeter
{
public:
    // Takes the first sample at once, so the first reading covers the time
    // since construction rather than since boot.
    explicit CpuLoadMeter(const QString &procStatPath = QStringLiteral("/proc/stat"));

    // Nothing when the counters cannot be read; the caller then keeps what it
    // showed.
    std::optional<int> sample();

private:
    std::optional<CpuTimes> read() const;

    QString m_path;
    std::optional<CpuTimes> m_previous;
};

} // namespace velmo
