#pragma once

#include <QString>

namespace velmo {

// Size of a file system in bytes; `freeBytes` is what an ordinary user may
// still write (the space reserved for root is not counted).
struct DiskCapacity
{
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
};

// The file system holding `folder`. A folder that does not exist (an audio
// root on a stick that is not plugged in) is measured at its nearest
// existing parent; nothing measurable gives zeros.
DiskCapacity diskCapacity(const QString &folder);

// What the connection overlay shows: "80 GB tot., 20 GB free (25 % free)"
// and the used share for the bar.
struct DiskCapacityView
{
    QString text;
    int usedPercent = 0;
};

// Whole gigabytes (2^30 bytes, remainder dropped); the free share rounded.
// A total of 0 (nothing mounted) shows 0 % free and an empty bar.
DiskCapacityView diskCapacityView(const DiskCapacity &capacity);

} // namespace velmo
