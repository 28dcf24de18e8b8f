#pragma once

#include <QString>
#include <QStringList>

namespace velmo {

// The switches of the command line. "/DEBUG" and "NOTRACE" are found
// anywhere in the upper-cased command line, the program path included.
// "--home DIR" names the program folder.
struct CommandLine
{
    bool debug = false;
    bool noTrace = false;
    QString home;

    static CommandLine parse(const QStringList &arguments);
};

// Where the program's data lives. In order: the folder named on the command
// line, then $VELMO_HOME, then the executable's folder when it holds the
// program data and is writable, then $XDG_DATA_HOME/velmo. A folder that
// lacks the program data is first filled from the bundled default data.
struct ProgramFolderChoice
{
    QString commandLineHome;
    QString environmentHome;
    QString executableFolder;
    QString xdgDataHome; // already resolved (defaults to ~/.local/share)
    QString defaultDataFolder;
};
QString chooseProgramFolder(const ProgramFolderChoice &choice);

// Copies every file of `from` into `to` that `to` does not have yet; the
// user's own files are never replaced. The top-level files and folders
// named in `leaveOut` stay behind: a test's folder does without the demo
// films and music, and without the bundled settings file (the first start's
// ticks) so that it starts from the built-in defaults.
// Returns false when a copy failed.
bool seedProgramFolder(const QString &to, const QString &from, const QStringList &leaveOut = {});

// Whether the folder holds the program data (its skin).
bool holdsProgramData(const QString &folder);

// The bundled default data: next to an installed executable, or the build's.
QString defaultDataFolder(const QString &executableFolder);

} // namespace velmo
