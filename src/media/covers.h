#pragma once

#include "media/tagreader.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

namespace velmo {

// Where a cover comes from: a picture file, or a music file that holds its
// own picture. Empty for a path that is neither a folder nor a file.
struct CoverSource
{
    QString picture;
    QString embeddedIn;
    bool isEmpty() const { return picture.isEmpty() && embeddedIn.isEmpty(); }
    bool operator==(const CoverSource &) const = default;
};

// The program's picture library: the "*.jpg" files of the folder "stars" in
// the program folder, in name order. Read once at start; pictures added
// later are seen at the next start.
QStringList readStars(const QString &programFolder);

// The picture that stands for a library entry.
//
// A folder: "dirup.jpg" in the program folder for the "." and ".." entries;
// else its "folder.jpg", "front.jpg" or "cover.jpg"; else the first `stars`
// picture whose name (without ".jpg") occurs in the path, in any case; else
// `fallback` (the default cover).
// A title: the picture of its own name; else its own folder's pictures; else
// the cover inside the file; else the `stars` match; else `fallback`.
// Names beside the music are compared without regard to case.
class CoverFinder
{
public:
    CoverFinder() = default;
    CoverFinder(QString programFolder, QStringList stars);

    CoverSource FindCover(const QString &path, const QString &fallback) const;

private:
    QString starFor(const QString &path) const;
    // The first of `names` (".jpg" names) in `folder`, without regard to case.
    QString pictureIn(const QString &folder, const QStringList &names) const;

    struct FolderPictures
    {
        QDateTime modified; // the folder's
        QDateTime listed;
        QHash<QString, QString> byLowerName;
    };
    static constexpr int kCachedFolders = 64;
    static constexpr int kSettleSeconds = 2;
    mutable QHash<QString, FolderPictures> m_pictures;

    QString m_programFolder; // ends in "/"
    QStringList m_stars;
    TagReader m_tags;
};

// A picture file read within bounds: at most 16 MB on disk, decoded no
// larger than `box`, aspect kept. Null when it cannot be read.
QImage loadCoverPicture(const QString &path, const QSize &box);

// The one loader of covers, from a picture file or from inside a music file.
QImage loadCover(const CoverSource &source, const QSize &box);

} // namespace velmo
