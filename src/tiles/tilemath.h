#pragma once

#include <QHashFunctions>
#include <QPointF>

namespace velmo {

// One tile of the XYZ ("slippy") scheme: level z, column x from the west,
// row y from the north.
struct TileKey
{
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const TileKey &, const TileKey &) = default;
};

inline size_t qHash(const TileKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.z, key.x, key.y);
}

struct GeoPoint
{
    double latitude = 0.0;
    double longitude = 0.0;
};

constexpr int kTileSize = 256;
constexpr int kMaxTileLevel = 19;
// The Web Mercator projection ends here; tiles hold nothing beyond.
constexpr double kMercatorLimit = 85.0511287798;

// The level at which a view `viewHeight` pixels high shows about
// `altitudeKm` from top to bottom at `latitude`, one level per doubling of
// the altitude, clamped to 0..19.
int tileLevelForAltitude(double latitude, double altitudeKm, int viewHeight = 480);

// MBTiles count rows from the south (TMS).
inline int tmsRow(int z, int y)
{
    return (1 << z) - 1 - y;
}

// Position in pixels of the whole world's picture at level z (256-pixel
// tiles), x to the east, y to the south.
QPointF worldPixel(const GeoPoint &point, int z);
GeoPoint geoOfWorldPixel(const QPointF &pixel, int z);

} // namespace velmo
