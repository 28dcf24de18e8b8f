#pragma once

#include "shell/startup.h"

#include <QStringList>

namespace velmo {

// The demo media of the default data are large (a few MB a folder) and only
// the tests that play them want them.
enum DemoMedia { NoDemoMedia = 0, WithFilms = 1, WithMusic = 2 };

// A test's program folder, filled from the default data as the program's
// first start fills it, but without the demo films and music unless asked,
// and without the bundled settings: a test starts from the built-in defaults.
inline bool seedTestFolder(const QString &home, int demoMedia = NoDemoMedia)
{
    QStringList leaveOut{QStringLiteral("VelmoA.ini")};
    if (!(demoMedia & WithFilms))
        leaveOut << QStringLiteral("videos");
    if (!(demoMedia & WithMusic))
        leaveOut << QStringLiteral("music");
    return seedProgramFolder(home, QStringLiteral(VELMO_DEFAULT_DATA_DIR), leaveOut);
}

} // namespace velmo
