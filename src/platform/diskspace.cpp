/*
 * Measures the file system under a folder with QStorageInfo, first climbing to the nearest
 * existing ancestor, and turns the byte counts into the overlay's text and bar share, clamping
 * them before any division.
 */
#include "platform/diskspace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cmath>

namespace velmo {

DiskCapacity diskCapacity(const QString &folder)
{
    // An empty folder is measured at the root, so the caller always gets a real mount rather than
    // an empty path.
    QString path = folder.isEmpty() ? QDir::rootPath() : QDir::cleanPath(folder);
    // Walk up to a folder that exists; cleanPath keeps "/" as the last step.
    for (int guard = 0; guard < 256 && !QFileInfo::exists(path); ++guard) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    const QStorageInfo info(path);
    if (!info.isValid() || !info.isReady())
        return {};
    // Negative byte counts from QStorageInfo are clamped to 0, so the view never shows a negative
    // size.
    return {qMax<qint64>(0, info.bytesTotal()), qMax<qint64>(0, info.bytesAvailable())};
}

DiskCapacityView diskCapacityView(const DiskCapacity &c)
{
    constexpr qint64 gigabyte = qint64(1) << 30;
    const qint64 total = qMax<qint64>(0, c.totalBytes);
    // Free space is kept within 0..total, so the percentages stay between 0 and 100 even with
    // inconsistent input.
    const qint64 free = qBound<qint64>(0, c.freeBytes, total);
    // For total 80 GiB and free 20 GiB: 20/80*100 = 25, giving "80 GB tot., 20 GB free (25 %
    // free)" and usedPercent 75.
    const int freePercent = total > 0 ? int(std::lround(double(free) / double(total) * 100.0)) : 0;
    DiskCapacityView view;
    view.text = QString::number(total / gigabyte) + QStringLiteral(" GB tot., ") +
                QString::number(free / gigabyte) + QStringLiteral(" GB free (") +
                QString::number(freePercent) + QStringLiteral(" % free)");
    view.usedPercent =
        total > 0 ? int(std::lround(100.0 - double(free) / double(total) * 100.0)) : 0;
    return view;
}

} // namespace velmo
