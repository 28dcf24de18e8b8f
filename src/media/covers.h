#pragma once

#include <QImage>
#include <QString>

namespace velmo {

// The picture shown for a library entry. A folder: its "folder.jpg",
// "cover.jpg" or "front.jpg"; a title: the picture of its own name, then
// those of its folder. Names compared without regard to case; `fallback`
// (the default cover) when none is there, empty for a path that is neither
// a folder nor a file.
QString findCover(const QString &path, const QString &fallback);

// A picture file read within bounds: at most 16 MB on disk, decoded no
// larger than `box`, aspect kept. Null when it cannot be read.
QImage loadCoverPicture(const QString &path, const QSize &box);

} // namespace velmo
