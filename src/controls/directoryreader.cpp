/*
 * Reads one folder into a sorted listing of folders and files, filtered by a ";"-separated
 * wildcard mask. readDirectory normalises the path against a base and checks that it is a
 * directory opendir can open. It then compiles the mask parts once into Pattern values, sorts
 * folders and files apart, and puts "." and ".." first when the mask lists folders. maskPatterns
 * splits the mask text callers hold, and fileMatchesMask tests a single name with the same
 * compiled patterns.
 */
#include "controls/directoryreader.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <dirent.h>

namespace velmo {

// A relative path is joined to base, or to the working folder when base is empty, and cleanPath
// then folds "." and ".." parts and trailing slashes; e.g. "b/../c" with base "/a" gives "/a/c".
QString normaliseFolder(const QString &path, const QString &base)
{
    QString full = path;
    if (!QDir::isAbsolutePath(full))
        full = (base.isEmpty() ? QDir::currentPath() : base) + QLatin1Char('/') + full;
    return QDir::cleanPath(full);
}

// Parts are trimmed before the empty check, so " *.mp3 ; ;*.ogg" yields "*.mp3" and "*.ogg"; an
// empty mask yields an empty list, which no file matches.
QStringList maskPatterns(const QString &mask)
{
    QStringList parts;
    for (const QString &part : mask.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            parts << p;
    }
    return parts;
}

namespace {

// A compiled mask part; "*." stands for names without an extension.
struct Pattern
{
    bool noExtension = false;
    QRegularExpression re;
    // Any dot fails "*.", so "a.b" and ".hidden" do not count as names without an extension.
    bool matches(const QString &name) const
    {
        return noExtension ? !name.contains(QLatin1Char('.')) : re.match(name).hasMatch();
    }
};

// Each part becomes a case-insensitive wildcard expression, so "*.MP3" also matches "song.mp3";
// "*." is kept as a flag because as a wildcard it would match only names ending in a dot.
QList<Pattern> compile(const QStringList &patterns)
{
    QList<Pattern> out;
    for (const QString &p : patterns) {
        if (p == QLatin1String("*."))
            out.append(Pattern{true, {}});
        else
            out.append(Pattern{false, QRegularExpression::fromWildcard(p, Qt::CaseInsensitive)});
    }
    return out;
}

bool matchesAny(const QList<Pattern> &patterns, const QString &name)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const Pattern &p) { return p.matches(name); });
}

// Folders are kept whatever their names only when a part is exactly "*.", "*" or "*.*"; otherwise
// a folder is listed only if its name matches some part.
bool listsFolders(const QStringList &patterns)
{
    return std::any_of(patterns.begin(), patterns.end(), [](const QString &p) {
        return p == QLatin1String("*.") || p == QLatin1String("*") || p == QLatin1String("*.*");
    });
}

// Case-insensitive order first; names equal apart from case fall back to the case-sensitive
// compare, so "a" and "A" get a fixed order whatever order the folder gave them in.
bool lessByName(const DirectoryEntry &a, const DirectoryEntry &b)
{
    const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.name < b.name;
}

// QDir gives no way to tell an empty folder from one that cannot be opened.
bool canOpen(const QString &folder)
{
    // encodeName gives the local 8-bit form of the name, which opendir takes.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

} // namespace

bool fileMatchesMask(const QString &name, const QStringList &patterns)
{
    return matchesAny(compile(patterns), name);
}

std::optional<DirectoryListing> readDirectory(const QString &path, const QStringList &patterns,
                                              const QString &base)
{
    DirectoryListing listing;
    listing.folder = normaliseFolder(path, base);
    // Both checks are made, since a folder can be a directory and still be refused by opendir,
    // e.g. without read permission.
    if (!QFileInfo(listing.folder).isDir() || !canOpen(listing.folder))
        return std::nullopt;

    const bool folders = listsFolders(patterns);
    const QList<Pattern> compiled = compile(patterns);
    QList<DirectoryEntry> dirs;
    QList<DirectoryEntry> files;
    const QFileInfoList infos =
        QDir(listing.folder)
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::NoSort);
    // isDir and isFile follow symbolic links, so a link is listed as what it points to; entries
    // that are neither, such as broken links or devices, are skipped.
    for (const QFileInfo &info : infos) {
        const QString name = info.fileName();
        if (info.isDir()) {
            if (folders || matchesAny(compiled, name))
                dirs.append({name, true});
        } else if (info.isFile() && matchesAny(compiled, name)) {
            files.append({name, false});
        }
    }
    std::sort(dirs.begin(), dirs.end(), lessByName);
    std::sort(files.begin(), files.end(), lessByName);
    // The parent entries go first and only when folders are listed at all; at "/" they are left
    // out.
    if (folders && listing.folder != QLatin1String("/"))
        listing.entries << DirectoryEntry{QStringLiteral("."), true}
                        << DirectoryEntry{QStringLiteral(".."), true};
    listing.entries << dirs << files;
    return listing;
}

} // namespace velmo
