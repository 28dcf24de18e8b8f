/*
 * Decides at start-up where the program's data lives, and fills that folder from the bundled
 * defaults when it is incomplete. parse reads the switches. chooseProgramFolder picks a folder by
 * priority, makes it absolute with a trailing slash, and seeds it through seedProgramFolder, which
 * copies only the files the target lacks. holdsProgramData, a test for the skin folder, judges
 * both the executable's folder and the chosen one.
 */
#include "shell/startup.h"

#include "platform/filelookup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace velmo {

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine cl;
    const QString upper = arguments.join(QLatin1Char(' ')).toUpper();
    cl.debug = upper.contains(QLatin1String("/DEBUG"));
    cl.noTrace = upper.contains(QLatin1String("NOTRACE"));
    // Index 0, the program path, is skipped. Both "--home DIR" and "--home=DIR" are accepted, and
    // when the switch appears twice the later one wins; a final "--home" with no value is ignored.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--home") && i + 1 < arguments.size())
            cl.home = arguments.at(++i);
        else if (a.startsWith(QLatin1String("--home=")))
            cl.home = a.mid(7);
    }
    return cl;
}

bool holdsProgramData(const QString &folder)
{
    return QFileInfo(findFile(folder, QStringLiteral("skin"))).isDir();
}

QString defaultDataFolder(const QString &executableFolder)
{
    const QString installed =
        QDir(executableFolder).absoluteFilePath(QStringLiteral("../share/velmo"));
    if (holdsProgramData(installed))
        return QDir::cleanPath(installed);
    return QStringLiteral(VELMO_DEFAULT_DATA_DIR);
}

bool seedProgramFolder(const QString &to, const QString &from, const QStringList &leaveOut)
{
    if (!QDir().mkpath(to))
        return false;
    // Having no source is not a failure: the target folder has still been created.
    if (from.isEmpty() || !QFileInfo(from).isDir())
        return true;
    bool ok = true;
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        // Only the first path component is compared, ignoring case; "Music/a.mp3" is skipped when
        // leaveOut holds "music".
        if (leaveOut.contains(relative.section(QLatin1Char('/'), 0, 0), Qt::CaseInsensitive))
            continue;
        const QString target = QDir(to).filePath(relative);
        // A file that exists under another case ("Sideitems") is the user's too.
        if (QFileInfo::exists(findFile(to, relative)))
            continue;
        // One failed copy does not stop the loop: ok keeps any failure and the remaining files are
        // still tried.
        ok = QDir().mkpath(QFileInfo(target).absolutePath()) && ok;
        ok = QFile::copy(file, target) && ok;
    }
    return ok;
}

QString chooseProgramFolder(const ProgramFolderChoice &c)
{
    QString folder;
    if (!c.commandLineHome.isEmpty())
        folder = c.commandLineHome;
    else if (!c.environmentHome.isEmpty())
        folder = c.environmentHome;
    else if (holdsProgramData(c.executableFolder) && QFileInfo(c.executableFolder).isWritable())
        folder = c.executableFolder;
    else
        folder = joinPath(c.xdgDataHome, QStringLiteral("velmo"));
    folder = withTrailingSlash(QDir(folder).absolutePath());
    // A folder that has a skin but lacks exit.wav is also seeded; the copy only adds the files it
    // is missing.
    if (!holdsProgramData(folder) || !QFileInfo::exists(folder + QStringLiteral("exit.wav")))
        seedProgramFolder(folder, c.defaultDataFolder);
    return folder;
}

} // namespace velmo
