/*
 * Supplies the stateless listing and path logic behind the folder picker: the fixed and
 * file-system rows of a folder, the folder to open for a stored setting, the folder a row leads to
 * and the checked path for a typed name. Everything works on strings and QDir queries, so the
 * overlay calls it again each time it changes folder.
 */
#include "controls/folderlisting.h"

#include <QDir>
#include <QFileInfo>

namespace velmo {

namespace {
// Byte limits for one name and for a whole path, measured on the UTF-8 form.
constexpr qsizetype kMaxNameBytes = 255;
constexpr qsizetype kMaxPathBytes = 4095;

QString withSlashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}
} // namespace

QString FolderEntry::text() const
{
    switch (kind) {
    case ChooseHere:
        return QStringLiteral("Choose this folder");
    case Cancel:
        return QStringLiteral("Cancel");
    case Up:
        return QStringLiteral("..");
    case NewFolder:
        return QStringLiteral("New folder...");
    case Folder:
        // Folder rows end in "/" so they read apart from files of the same name.
        return name + QLatin1Char('/');
    case File:
        return name;
    }
    return name;
}

QList<FolderEntry> listFolder(const QString &folder, const FolderListingMode &mode, int limit,
                              bool *truncated)
{
    QList<FolderEntry> rows;
    // Fixed rows in order: "Choose this folder" (folders only), "Cancel", ".." (not at the root),
    // "New folder..." (folders only).
    if (!mode.files)
        rows.append(FolderEntry{FolderEntry::ChooseHere, {}});
    rows.append(FolderEntry{FolderEntry::Cancel, {}});
    const QDir dir(folder);
    if (!dir.isRoot())
        rows.append(FolderEntry{FolderEntry::Up, {}});
    if (!mode.files)
        rows.append(FolderEntry{FolderEntry::NewFolder, {}});

    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    // Without QDir::Hidden, hidden entries are left out; in file mode only files matching a
    // pattern are taken.
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, order);
    QStringList files;
    if (mode.files)
        files = dir.entryList(mode.patterns, QDir::Files, order);
    // limit caps folders and files together, folders first, and the fixed rows do not count; e.g.
    // limit 2000 with 1990 folders and 50 files keeps all folders and 10 files, and truncated is
    // set.
    int room = qMax(0, limit);
    const bool cut = folders.size() + files.size() > room;
    for (const QString &name : folders) {
        if (room-- <= 0)
            break;
        rows.append(FolderEntry{FolderEntry::Folder, name});
    }
    for (const QString &name : files) {
        if (room-- <= 0)
            break;
        rows.append(FolderEntry{FolderEntry::File, name});
    }
    if (truncated)
        *truncated = cut;
    return rows;
}

QString startFolder(const QString &stored, const QString &fallback)
{
    // Backslashes become slashes before the checks, so a stored Windows-style value is split at
    // its separators.
    const QString path = withSlashes(stored.trimmed());
    // Only absolute paths: a relative one would depend on the working folder.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return fallback;
    QFileInfo at(QDir::cleanPath(path));
    // Climbs one parent at a time until a folder exists, e.g. "/music/old/song.mp3" with "old"
    // missing gives "/music"; once the parent equals the path itself there is nothing above, and
    // fallback is returned.
    while (!at.isDir()) {
        const QString up = at.absolutePath();
        if (up == at.absoluteFilePath())
            return fallback;
        at = QFileInfo(up);
    }
    return at.absoluteFilePath();
}

QString enterEntry(const QString &folder, const FolderEntry &entry)
{
    switch (entry.kind) {
    case FolderEntry::Up: {
        QDir dir(folder);
        // cdUp leaves dir unchanged when it fails.
        dir.cdUp();
        return dir.absolutePath();
    }
    case FolderEntry::Folder:
        return QDir(folder).absoluteFilePath(entry.name);
    default:
        return folder;
    }
}

QString typedFolder(const QString &folder, const QString &typed)
{
    const QString text = typed.trimmed();
    // A NUL cannot be part of a file name.
    if (text.isEmpty() || text.contains(QChar(0)))
        return {};
    // A name is resolved under folder, e.g. "new" under "/music" gives "/music/new", and "../x"
    // climbs to "/x".
    const QString path = QDir::isAbsolutePath(text)
                             ? QDir::cleanPath(text)
                             : QDir::cleanPath(QDir(folder).absoluteFilePath(text));
    if (path.toUtf8().size() > kMaxPathBytes)
        return {};
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part.toUtf8().size() > kMaxNameBytes)
            return {};
    }
    // "." and ".." alone name no new folder; a path that climbs is resolved.
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return {};
    return path;
}

} // namespace velmo
