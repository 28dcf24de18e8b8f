/*
 * Checks and runs the file manager's four tools against the music folder. refusal applies its
 * checks in a fixed order and returns the first reason found: confinement by canonical paths, then
 * existence, type, emptiness and whether the title is playing. runFileTool calls refusal again and
 * then acts with Qt file calls, sending Copy through saveCopy. resolved canonicalises a path whose
 * tail may not exist yet, so a target can be confined before it is made.
 */
#include "media/filemanops.h"

#include "media/favourites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmo {

namespace {

QString notDone(const QString &reason)
{
    return QStringLiteral("Not done - ") + reason;
}

// The path with links and ".." resolved; for a path not there yet, its
// nearest existing folder resolved and the rest as plain names.
QString resolved(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    QFileInfo info(path);
    QStringList rest;
    // Climbs until an existing folder is found, keeping the missing names. Example:
    // "/music/new/x.mp3", with only /music present and /music a link to /data/music, gives
    // "/data/music/new/x.mp3".
    while (!info.exists()) {
        const QString name = info.fileName();
        // "." or ".." in the missing part cannot be canonicalised, so the path is refused.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return {};
        rest.prepend(name);
        const QString parent = info.path();
        // Reaching the file system root with nothing existing refuses as well.
        if (parent == info.filePath())
            return {};
        info = QFileInfo(parent);
    }
    QString at = info.canonicalFilePath();
    if (at.isEmpty())
        return {};
    for (const QString &name : rest)
        at = QDir(at).filePath(name);
    return at;
}

bool isDotRow(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // A trailing slash counts as a dot row too.
    return name == QLatin1String(".") || name == QLatin1String("..") || path.endsWith(u'/');
}

QString canonicalRoot(const QString &root)
{
    // Empty when the root does not exist, which insideRoot treats as outside.
    return root.isEmpty() ? QString() : QFileInfo(root).canonicalFilePath();
}

bool playingWithin(const QString &original, const QString &playing)
{
    if (playing.isEmpty())
        return false;
    if (sameFile(original, playing))
        return true;
    // A folder holding the playing title at any depth counts as playing; the comparison uses
    // canonical paths.
    const QString folder = QFileInfo(original).canonicalFilePath();
    const QString title = QFileInfo(playing).canonicalFilePath();
    return QFileInfo(original).isDir() && !folder.isEmpty() &&
           title.startsWith(folder + QLatin1Char('/'));
}

} // namespace

bool insideRoot(const QString &path, const QString &root)
{
    const QString r = canonicalRoot(root);
    const QString p = resolved(path);
    if (r.isEmpty() || p.isEmpty())
        return false;
    // Root "/" is used as the prefix as it stands, since "//" would match nothing. Example: root
    // /music admits /music/a but not /music2/a.
    return p == r || p.startsWith(r == QLatin1String("/") ? r : r + QLatin1Char('/'));
}

QString refusal(const FileToolRequest &q)
{
    const QString outside = QStringLiteral("outside the music folder");
    const bool usesOriginal = q.tool != FileTool::Mkdir;
    const bool usesTarget = q.tool != FileTool::Del;
    if (usesOriginal) {
        // The root itself is refused as original or target, so the music folder cannot be renamed,
        // deleted or copied over.
        if (isDotRow(q.original) || !insideRoot(q.original, q.root) ||
            resolved(q.original) == canonicalRoot(q.root))
            return outside;
    }
    if (usesTarget && (isDotRow(q.target) || !insideRoot(q.target, q.root) ||
                       resolved(q.target) == canonicalRoot(q.root)))
        return outside;
    const QFileInfo original(q.original);
    if (usesOriginal && !original.exists())
        return QStringLiteral("not found");
    if (q.tool == FileTool::Mkdir && !QFileInfo(QFileInfo(q.target).absolutePath()).isDir())
        return QStringLiteral("not found");
    // Copy, Mkdir and Ren never replace an existing entry.
    if (usesTarget && QFileInfo(q.target).exists())
        return QStringLiteral("target exists");
    if (q.tool == FileTool::Copy && !original.isFile())
        return QStringLiteral("not a file");
    // Hidden and system entries count, so a folder holding only a dotfile is not deleted.
    if (q.tool == FileTool::Del && original.isDir() &&
        !QDir(q.original)
             .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return QStringLiteral("folder not empty");
    if ((q.tool == FileTool::Ren || q.tool == FileTool::Del) &&
        playingWithin(q.original, q.playing))
        return QStringLiteral("title is playing");
    return {};
}

QString deleteQuestion(const QString &original)
{
    return QStringLiteral("Press Del again to delete ") + QFileInfo(original).fileName();
}

FileToolResult runFileTool(const FileToolRequest &q)
{
    FileToolResult result;
    const QString reason = refusal(q);
    if (!reason.isEmpty()) {
        result.message = notDone(reason);
        return result;
    }
    // cleanPath removes ".", ".." and doubled slashes; refusal has already resolved the target to
    // the same place.
    const QString target = QDir::cleanPath(q.target);
    QString error;
    switch (q.tool) {
    case FileTool::Copy: {
        QFile source(q.original);
        if (!source.open(QIODevice::ReadOnly)) {
            error = source.errorString();
            break;
        }
        if (saveCopy(source, target, &error)) {
            result.done = true;
            result.message = QStringLiteral("Copied to ") + target;
        }
        break;
    }
    case FileTool::Mkdir:
        // mkdir makes one level only; refusal has already checked that the parent exists.
        if (QDir().mkdir(target)) {
            result.done = true;
            result.message = QStringLiteral("Folder made: ") + target;
        } else {
            error = QStringLiteral("the folder could not be made");
        }
        break;
    case FileTool::Ren: {
        const bool folder = QFileInfo(q.original).isDir();
        QFile file(q.original);
        const bool ok = folder ? QDir().rename(q.original, target) : file.rename(target);
        if (ok) {
            result.done = true;
            result.message = QStringLiteral("Renamed to ") + target;
        } else {
            error = folder ? QStringLiteral("the folder could not be renamed") : file.errorString();
        }
        break;
    }
    case FileTool::Del: {
        const QString path = QDir::cleanPath(q.original);
        const bool folder = QFileInfo(path).isDir();
        QFile file(path);
        // rmdir removes empty folders only.
        const bool ok = folder ? QDir().rmdir(path) : file.remove();
        if (ok) {
            result.done = true;
            result.message = QStringLiteral("Deleted: ") + path;
        } else {
            error = folder ? QStringLiteral("the folder could not be deleted") : file.errorString();
        }
        break;
    }
    }
    // A failure that left no text still reports "Not done - unknown error".
    if (!result.done)
        result.message = notDone(error.isEmpty() ? QStringLiteral("unknown error") : error);
    return result;
}

} // namespace velmo
