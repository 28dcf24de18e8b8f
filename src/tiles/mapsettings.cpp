/*
 * Reads and writes the [Map] settings section and turns its file names into paths for this system.
 * read takes the fallbacks for TileFile, TileCacheMB and PlacesFile from a default-constructed
 * MapSettings, while TileServer and TileCache fall back to empty; the server text is trimmed and a
 * negative cache size becomes 0. The path helpers resolve names against the program folder given
 * at each call.
 */
#include "tiles/mapsettings.h"

#include "core/inifile.h"
#include "core/settingswriter.h"

#include <QDir>
#include <QStandardPaths>

namespace velmo {

namespace {
const QString kSection = QStringLiteral("Map");
} // namespace

// With folder "/opt/app", "map/places.txt" gives "/opt/app/map/places.txt" and "../x" gives
// "/opt/x"; an absolute name is only cleaned.
QString resolveProgramPath(const QString &programFolder, const QString &name)
{
    if (name.isEmpty())
        return {};
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    return QDir::cleanPath(QDir(programFolder).filePath(name));
}

void MapSettings::read(const IniFile &ini)
{
    // Fallbacks come from the struct's own initialisers, so they match what a fresh MapSettings
    // holds.
    const MapSettings defaults;
    TileFile = ini.readString(kSection, QStringLiteral("TileFile"), defaults.TileFile);
    TileServer = ini.readString(kSection, QStringLiteral("TileServer"), QString()).trimmed();
    TileCache = ini.readString(kSection, QStringLiteral("TileCache"), QString());
    TileCacheMB = ini.readInteger(kSection, QStringLiteral("TileCacheMB"), defaults.TileCacheMB);
    if (TileCacheMB < 0)
        TileCacheMB = 0;
    PlacesFile = ini.readString(kSection, QStringLiteral("PlacesFile"), defaults.PlacesFile);
}

void MapSettings::write(SettingsWriter &w) const
{
    w.writeString(kSection, QStringLiteral("TileFile"), TileFile);
    w.writeString(kSection, QStringLiteral("TileServer"), TileServer);
    w.writeString(kSection, QStringLiteral("TileCache"), TileCache);
    w.writeInteger(kSection, QStringLiteral("TileCacheMB"), TileCacheMB);
    w.writeString(kSection, QStringLiteral("PlacesFile"), PlacesFile);
}

QString MapSettings::tileFilePath(const QString &programFolder) const
{
    return resolveProgramPath(programFolder, TileFile);
}

QString MapSettings::tileCachePath(const QString &programFolder) const
{
    if (!TileCache.isEmpty())
        return resolveProgramPath(programFolder, TileCache);
    // Without a cache name the tiles go under the user's generic cache location, not the program
    // folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/velmo/tiles");
}

QString MapSettings::placesFilePath(const QString &programFolder) const
{
    return resolveProgramPath(programFolder, PlacesFile);
}

qint64 MapSettings::tileCacheBytes() const
{
    // Widened to qint64 before multiplying so large sizes don't overflow int: 200 gives 209715200,
    // and 4096 would pass the int limit.
    return qint64(TileCacheMB) * 1024 * 1024;
}

} // namespace velmo
