/*
 * Declares the processor and memory summaries and the functions that fill them, from given /proc
 * text or from the live files; fields stay zero or empty when unknown.
 */
#pragma once

#include <QString>

namespace velmo {

struct ProcessorInfo
{
    QString vendor;         // "GenuineIntel"
    QString name;           // the model name
    QString identification; // "Family 6 Model 158 Stepping 10"
    int mhz = 0;
};

struct MemoryInfo
{
    qint64 availableMb = 0;
    qint64 totalMb = 0;
};

ProcessorInfo parseCpuInfo(const QString &procCpuInfo);
MemoryInfo parseMemInfo(const QString &procMemInfo);

ProcessorInfo readProcessorInfo();
MemoryInfo readMemoryInfo();

} // namespace velmo
