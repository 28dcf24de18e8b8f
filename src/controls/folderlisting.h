#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmo {

// One row of the folder picker.
struct FolderEntry
{
    enum Kind { ChooseHere, Cancel, Up, NewFolder, Folder, File };
    Kind kind;
    QString name; // the file system name, for Folder and File

    // What the row shows.
    QString text() const;
    bool operator==(const FolderEntry &) const = default;
};

// What the picker lists: folders only (to choose one), or folders and the
// files that match one of `patterns` (compared without regard to case).
struct FolderListingMode
{
    bool files = false;
    QStringList patterns;
};

// The rows for `folder`: the fixed rows first, so the controller reaches
// them in a few steps whatever the folder holds ("Choose this folder" and
// "New folder..." only when choosing a folder, ".." except at the root),
// then the subfolders, then the matching files, each sorted by name without
// regard to case. Hidden entries are left out. A huge folder is listed only
// up to `limit` folders and files; `truncated` says so.
QList<FolderEntry> listFolder(const QString &folder, const FolderListingMode &mode,
                              int limit = 2000, bool *truncated = nullptr);

// Where the picker opens for a stored value: the value itself when it is a
// folder, the folder of a stored file, else the nearest folder above it that
// exists; `fallback` when none does (a path from another machine, "C:\MP3").
// Backslashes count as separators.
QString startFolder(const QString &stored, const QString &fallback);

// The folder an entry leads to: ".." the parent, a folder row that folder.
QString enterEntry(const QString &folder, const FolderEntry &entry);

// A typed folder: a full path, or a name below `folder`. Empty when the
// text cannot be a folder (empty, "." or "..", a NUL, a name longer than
// 255 bytes, a path longer than 4095 bytes).
QString typedFolder(const QString &folder, const QString &typed);

} // namespace velmo
