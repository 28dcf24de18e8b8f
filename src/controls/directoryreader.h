#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

// One entry of a listed folder. The kind is kept beside the name, so a file
// called "[Live] Song.mp3" is never mistaken for a folder.
struct DirectoryEntry
{
    QString name;
    bool folder = false;
    bool operator==(const DirectoryEntry &) const = default;
};

struct DirectoryListing
{
    QString folder; // normalised: absolute, no trailing "/" except "/" itself
    QList<DirectoryEntry> entries;
};

// "/a/b/" -> "/a/b", "/a/b/.." -> "/a", "/" stays "/". A relative path is
// taken below `base`.
QString normaliseFolder(const QString &path, const QString &base = QString());

// The ";"-separated parts of a mask, empty parts dropped.
QStringList maskPatterns(const QString &mask);

// Whether a file name matches one pattern of the mask, without regard to
// case. "*." matches names without an extension.
bool fileMatchesMask(const QString &name, const QStringList &patterns);

// Lists `path` (taken below `base` when relative): ".", ".." (not at "/"),
// the folders, then the files matching the mask, each group in
// case-insensitive name order. Folders are listed whenever the mask lists
// folders at all ("*." or "*"), dots in their names or not. Only folders and
// regular files (links followed) are listed, hidden ones included. Nothing
// when the folder cannot be opened.
std::optional<DirectoryListing> readDirectory(const QString &path, const QStringList &patterns,
                                              const QString &base = QString());

} // namespace velmo
