/*
 * Reads the processor and memory descriptions the Linux kernel exposes under /proc and reduces
 * each to a few fields. Each reader loads a whole /proc file as text and passes it to a parser
 * that works on plain text alone. A file that cannot be opened gives empty text, and the parser
 * then returns its zero defaults.
 */
#include "platform/sysinfo.h"

#include <QFile>
#include <QStringList>

namespace velmo {

namespace {
QString readProcFile(const char *path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // /proc files report size 0: read until the end.
    return QString::fromUtf8(f.readAll());
}
} // namespace

// Splits each line at its first colon and trims both sides, so "cpu MHz : 3600.499" sets mhz to
// 3600; other lines are skipped.
ProcessorInfo parseCpuInfo(const QString &text)
{
    ProcessorInfo info;
    QString family, model, stepping;
    // Only the first processor's block counts.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            // A blank line after the vendor or name has been seen ends the first processor's
            // block; blank lines before it are passed over.
            if (!info.vendor.isEmpty() || !info.name.isEmpty())
                break;
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("vendor_id"))
            info.vendor = value;
        else if (key == QLatin1String("model name"))
            info.name = value;
        else if (key == QLatin1String("cpu family"))
            family = value;
        else if (key == QLatin1String("model"))
            model = value;
        else if (key == QLatin1String("stepping"))
            stepping = value;
        else if (key == QLatin1String("cpu MHz"))
            info.mhz = qRound(value.toDouble());
    }
    if (!family.isEmpty())
        info.identification = QStringLiteral("Family %1 Model %2 Stepping %3")
                                  .arg(family, model.isEmpty() ? QStringLiteral("?") : model,
                                       stepping.isEmpty() ? QStringLiteral("?") : stepping);
    return info;
}

MemoryInfo parseMemInfo(const QString &text)
{
    MemoryInfo info;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // simplified() collapses the column padding, so "MemTotal:   16314560 kB" splits into
        // three words and gives 16314560 / 1024 = 15932 MB, rounded down.
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        if (parts.size() < 2)
            continue;
        const qint64 kb = parts.at(1).toLongLong();
        if (parts.at(0) == QLatin1String("MemTotal:"))
            info.totalMb = kb / 1024;
        else if (parts.at(0) == QLatin1String("MemAvailable:"))
            info.availableMb = kb / 1024;
    }
    return info;
}

ProcessorInfo readProcessorInfo()
{
    return parseCpuInfo(readProcFile("/proc/cpuinfo"));
}

MemoryInfo readMemoryInfo()
{
    return parseMemInfo(readProcFile("/proc/meminfo"));
}

} // namespace velmo
