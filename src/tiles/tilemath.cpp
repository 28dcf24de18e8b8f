/*
 * Converts between geographic coordinates and Web Mercator pixel positions at a given zoom level,
 * and picks a zoom level for a viewing altitude. Every function derives the world's width in
 * pixels as 256 times 2 to the power of the level.
 */
#include "tiles/tilemath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo {

namespace {
constexpr double kEquator = 40075016.686; // metres
} // namespace

int tileLevelForAltitude(double latitude, double altitudeKm, int viewHeight)
{
    if (!(altitudeKm > 0) || viewHeight <= 0)
        return 0;
    // With 10 km shown on 480 rows, each pixel covers about 20.8 m. At the equator, 40075016.686 /
    // (256 × 20.8) ≈ 7514, whose log2 is ≈ 12.88, which rounds to level 13.
    const double metresPerPixel = altitudeKm * 1000.0 / viewHeight;
    const double cosine = std::cos(latitude * std::numbers::pi / 180.0);
    // At ±90° the cosine is zero or negative, and the logarithm would have no finite value, so
    // level 0 is returned.
    if (!(cosine > 0))
        return 0;
    const double z = std::round(std::log2(kEquator * cosine / (kTileSize * metresPerPixel)));
    if (!std::isfinite(z))
        return 0;
    return int(std::clamp(z, 0.0, double(kMaxTileLevel)));
}

QPointF worldPixel(const GeoPoint &point, int z)
{
    const double size = double(kTileSize) * double(1 << z);
    // Clamping to the Mercator limit keeps tan and 1/cos finite; at the poles, y would otherwise
    // be infinite.
    const double lat = std::clamp(point.latitude, -kMercatorLimit, kMercatorLimit);
    const double phi = lat * std::numbers::pi / 180.0;
    // At level 0 the world is 256 pixels wide, so longitude 0 maps to x = 128 and latitude 0 maps
    // to y = 128.
    const double x = (point.longitude + 180.0) / 360.0 * size;
    const double y =
        (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

GeoPoint geoOfWorldPixel(const QPointF &pixel, int z)
{
    const double size = double(kTileSize) * double(1 << z);
    const double lon = pixel.x() / size * 360.0 - 180.0;
    const double n = std::numbers::pi * (1.0 - 2.0 * pixel.y() / size);
    // This is the inverse of worldPixel's y formula. A pixel outside 0..size therefore gives a
    // latitude beyond the Mercator limit rather than an error.
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {lat, lon};
}

} // namespace velmo
