#pragma once

#include "online/globeprojection.h"
#include "tiles/tilemath.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>

#include <optional>

namespace velmo {

// The car's last fix as the globe shows it: an arrow along its course.
struct GlobeCar
{
    GeoPoint position;
    double course = 0.0; // degrees from north
};

// Everything one frame needs, copied so that it can be drawn on any thread.
struct GlobeFrameInput
{
    GlobeCamera camera;
    QSize size;
    int level = 0;
    // Tiles at hand, at the frame's level and coarser ones standing in.
    QHash<TileKey, QImage> tiles;
    // The whole earth, equirectangular; null: a plain globe with a graticule.
    QImage base;
    std::optional<GlobeCar> car;
    quint64 sequence = 0;
};

// Draws the frame: the sphere over dark space, each pixel from the tile of
// the frame's level under it, else the nearest coarser tile at hand, else
// the base texture (always beyond the tiles' latitude limit), else the
// plain globe; then the car's arrow when it is on the side facing us.
QImage renderGlobe(const GlobeFrameInput &input);
// Rows y0 <= y < y1 of the sphere only, into `target` (RGB32, input.size).
void renderGlobeRows(const GlobeFrameInput &input, QImage &target, int y0, int y1);
void drawGlobeCar(QImage &target, const GlobeProjection &projection, const GlobeCar &car);

// The tiles of `level` that the view shows, found on a grid of `step`
// pixels, at most `limit` of them, nearest the centre first.
QList<TileKey> globeTilesInView(const GlobeCamera &camera, QSize size, int level, int step = 16,
                                int limit = 160);

namespace globe {
// Colours of the plain globe and of space.
constexpr QRgb kSpace = 0xff04060c;
constexpr QRgb kPlainOcean = 0xff1d4e7a;
constexpr QRgb kPlainGraticule = 0xffb8cde0;
} // namespace globe

} // namespace velmo
