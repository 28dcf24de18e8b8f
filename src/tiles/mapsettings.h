#pragma once

#include <QString>

namespace velmo {

class IniFile;
class SettingsWriter;

// Section [Map] of the settings file: where map tiles and place names come
// from. Relative names are taken from the program folder.
struct MapSettings
{
    QString TileFile = QStringLiteral("map/demo.mbtiles");
    QString TileServer; // empty: no requests at all
    QString TileCache;  // empty: $XDG_CACHE_HOME/velmo/tiles
    int TileCacheMB = 200;
    QString PlacesFile = QStringLiteral("map/places.txt");

    void read(const IniFile &ini);
    void write(SettingsWriter &w) const;

    // The names as files of this system.
    QString tileFilePath(const QString &programFolder) const;
    QString tileCachePath(const QString &programFolder) const;
    QString placesFilePath(const QString &programFolder) const;
    qint64 tileCacheBytes() const;
};

// A name from the settings file: absolute as it is, otherwise below the
// program folder; empty stays empty.
QString resolveProgramPath(const QString &programFolder, const QString &name);

} // namespace velmo
