/*
 * Draws globe frames in software from a GlobeFrameInput. renderGlobeRows casts one ray per pixel
 * centre through GlobeProjection's frame. For each hit it asks a per-frame Sampler for the colour:
 * the frame level's tile or a coarser one inside the Mercator band, else the equirectangular base
 * texture, else a plain ocean with a 15 degree graticule. renderGlobe fills a whole image this
 * way, then draws the car's arrow with QPainter. globeTilesInView runs inverse projection on a
 * coarse grid to list the tiles of a level that the view shows, nearest the centre first.
 */
#include "online/globerenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

namespace velmo {

namespace {
constexpr double kRad = 180.0 / std::numbers::pi;
// Mercator tiles end at kMercatorLimit; its sine bounds the z of a unit-sphere point inside the
// tiles' band.
const double kMercatorSine = std::sin(kMercatorLimit / kRad);

bool directlyReadable(const QImage &image)
{
    // Only these 32-bit formats can be read directly as QRgb words; any other is converted once
    // per frame by readable.
    const auto f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
}

QImage readable(const QImage &image)
{
    return directlyReadable(image) ? image : image.convertToFormat(QImage::Format_RGB32);
}

// One frame's lookups, with the last tile found kept: neighbouring pixels
// nearly always share it.
class Sampler
{
public:
    explicit Sampler(const GlobeFrameInput &input) : m_level(input.level)
    {
        // Null images and tiles finer than the frame's level are left out, so every stored tile
        // can be read as QRgb.
        for (auto it = input.tiles.cbegin(); it != input.tiles.cend(); ++it)
            if (!it.value().isNull() && it.key().z <= m_level)
                m_tiles.insert(it.key(), readable(it.value()));
        if (!input.base.isNull())
            m_base = readable(input.base);
        // Tiles per side at the frame level: level 3 gives 8.
        m_n = double(1 << m_level);
        m_plainStep = 15.0;
        // Lines are about 0.8 pixel wide, in degrees of arc, and at least 0.05 degrees. Worked:
        // 20,000 km over 420 px is 47,619 m per pixel, 0.428 degrees, so 0.343 degrees. max(1, …)
        // keeps a zero height from dividing by zero.
        const double metresPerPixel = input.camera.range / std::max(1, input.size.height());
        m_lineWidth = std::max(0.05, metresPerPixel / globe::kEarthRadius * kRad * 0.8);
    }

    QRgb colourAt(const double p[3])
    {
        const double z = std::clamp(p[2], -1.0, 1.0);
        const double lon = std::atan2(p[1], p[0]) * kRad;
        // u runs from 0 at -180 degrees to 1 at +180.
        const double u = (lon + 180.0) / 360.0;
        if (!m_tiles.isEmpty() && std::abs(z) <= kMercatorSine) {
            // Mercator y from sin(latitude): v = 0.5 − atanh(z)/2π, 0 at the tiles' top edge and 1
            // at the bottom.
            const double v = 0.5 - std::log((1.0 + z) / (1.0 - z)) / (4.0 * std::numbers::pi);
            if (const QRgb *c = tileColour(u, v))
                return *c;
        }
        const double lat = std::asin(z) * kRad;
        if (!m_base.isNull()) {
            const int w = m_base.width();
            const int h = m_base.height();
            const int bx = std::clamp(int(u * w), 0, w - 1);
            // Latitude 90 maps to row 0 and -90 to row h, which is clamped to h-1.
            const int by = std::clamp(int((90.0 - lat) / 180.0 * h), 0, h - 1);
            return reinterpret_cast<const QRgb *>(m_base.constScanLine(by))[bx];
        }
        return plain(lat, lon);
    }

private:
    const QRgb *tileColour(double u, double v)
    {
        // u or v can be exactly 1.0, which would give index n, hence the clamp.
        const int last = (1 << m_level) - 1;
        const int tx = std::clamp(int(u * m_n), 0, last);
        const int ty = std::clamp(int(v * m_n), 0, last);
        // A new search runs only when the pixel falls in a different tile of the frame's level.
        // The cached pointer stays valid because m_tiles is not changed after construction.
        if (tx != m_lastX || ty != m_lastY) {
            m_lastX = tx;
            m_lastY = ty;
            m_found = nullptr;
            // Each coarser level halves the indices: at level 5, tile (13, 7) tries (6, 3) at
            // level 4, then (3, 1) at level 3, and so on down to level 0.
            for (int z = m_level; z >= 0; --z) {
                const int shift = m_level - z;
                const auto it = m_tiles.constFind(TileKey{z, tx >> shift, ty >> shift});
                if (it != m_tiles.cend()) {
                    m_found = &it.value();
                    m_foundZ = z;
                    m_foundX = tx >> shift;
                    m_foundY = ty >> shift;
                    break;
                }
            }
        }
        // A miss is cached too, so the search is not repeated within the same tile.
        if (!m_found)
            return nullptr;
        const double n = double(1 << m_foundZ);
        const int w = m_found->width();
        const int h = m_found->height();
        // u·n − foundX is the position inside the found tile, 0 up to 1.
        const int px = std::clamp(int((u * n - m_foundX) * w), 0, w - 1);
        const int py = std::clamp(int((v * n - m_foundY) * h), 0, h - 1);
        return reinterpret_cast<const QRgb *>(m_found->constScanLine(py)) + px;
    }

    QRgb plain(double lat, double lon) const
    {
        // remainder gives the distance in degrees to the nearest multiple of 15. The longitude
        // distance is scaled by cos latitude, which is held at 0.05 or more near the poles.
        const double dLat = std::abs(std::remainder(lat, m_plainStep));
        const double cosLat = std::max(0.05, std::cos(lat / kRad));
        const double dLon = std::abs(std::remainder(lon, m_plainStep)) * cosLat;
        if (dLat < m_lineWidth || dLon < m_lineWidth)
            return globe::kPlainGraticule;
        return globe::kPlainOcean;
    }

    int m_level;
    double m_n;
    QHash<TileKey, QImage> m_tiles;
    QImage m_base;
    double m_plainStep;
    double m_lineWidth;
    int m_lastX = -1;
    int m_lastY = -1;
    const QImage *m_found = nullptr;
    int m_foundZ = 0;
    int m_foundX = 0;
    int m_foundY = 0;
};
} // namespace

void renderGlobeRows(const GlobeFrameInput &input, QImage &target, int y0, int y1)
{
    const GlobeProjection projection(input.camera, QSizeF(input.size));
    const GlobeProjection::Frame &f = projection.frame();
    const double unitPx = projection.pixelsPerMetre() * globe::kEarthRadius;
    const double cx = input.size.width() / 2.0;
    const double cy = input.size.height() / 2.0;
    Sampler sampler(input);
    // Width and end row are capped to the target, and a negative y0 starts at row 0.
    const int width = std::min(target.width(), input.size.width());
    y1 = std::min(y1, target.height());
    for (int y = std::max(0, y0); y < y1; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(target.scanLine(y));
        // The pixel's centre.
        const double sy = (cy - (y + 0.5)) / unitPx;
        double rowBase[3];
        for (int i = 0; i < 3; ++i)
            rowBase[i] = f.focus[i] + sy * f.up[i];
        const double stepX = 1.0 / unitPx;
        double sx = (0.5 - cx) / unitPx;
        for (int x = 0; x < width; ++x, sx += stepX) {
            const double s0 = rowBase[0] + sx * f.right[0];
            const double s1 = rowBase[1] + sx * f.right[1];
            const double s2 = rowBase[2] + sx * f.right[2];
            const double b = s0 * f.view[0] + s1 * f.view[1] + s2 * f.view[2];
            const double c = s0 * s0 + s1 * s1 + s2 * s2 - 1.0;
            const double disc = b * b - c;
            // !(>=) also catches NaN.
            if (!(disc >= 0.0)) {
                line[x] = globe::kSpace;
                continue;
            }
            const double t = -b - std::sqrt(disc);
            const double p[3] = {s0 + t * f.view[0], s1 + t * f.view[1], s2 + t * f.view[2]};
            // Alpha is forced opaque whatever the tile held.
            line[x] = sampler.colourAt(p) | 0xff000000u;
        }
    }
}

QImage renderGlobe(const GlobeFrameInput &input)
{
    // An empty size gives a null image.
    if (input.size.isEmpty())
        return {};
    QImage image(input.size, QImage::Format_RGB32);
    renderGlobeRows(input, image, 0, input.size.height());
    if (input.car) {
        // This projection matches the one inside renderGlobeRows, since both come from
        // input.camera and input.size.
        const GlobeProjection projection(input.camera, QSizeF(input.size));
        drawGlobeCar(image, projection, *input.car);
    }
    return image;
}

void drawGlobeCar(QImage &target, const GlobeProjection &projection, const GlobeCar &car)
{
    const ScreenPoint at = projection.forward(car.position.latitude, car.position.longitude);
    if (!at.visible)
        return;
    // The course as the screen shows it: towards a point a little ahead.
    const double ahead = 12.0 / projection.pixelsPerMetre();
    const GeoPoint next =
        globeDestination(car.position, car.course, std::min(ahead, globe::kEarthRadius * 0.01));
    const ScreenPoint to = projection.forward(next.latitude, next.longitude);
    // Degrees clockwise from screen up, as QPainter::rotate turns with y pointing down: a course
    // straight up gives 0, straight right gives 90.
    double angle = std::atan2(to.x - at.x, -(to.y - at.y)) * kRad;
    if (!std::isfinite(angle))
        angle = 0.0;
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(at.x, at.y);
    p.rotate(angle);
    QPainterPath arrow;
    // The tip points up before rotation; the arrow is centred on the car's point.
    arrow.moveTo(0, -14);
    arrow.lineTo(10, 12);
    arrow.lineTo(0, 6);
    arrow.lineTo(-10, 12);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0xd0, 0x10, 0x10));
    p.drawPath(arrow);
}

QList<TileKey> globeTilesInView(const GlobeCamera &camera, QSize size, int level, int step,
                                int limit)
{
    QList<TileKey> keys;
    // A step of 0 or less would never advance the grid loops.
    if (size.isEmpty() || step <= 0)
        return keys;
    const GlobeProjection projection(camera, QSizeF(size));
    const int n = 1 << level;
    struct Found
    {
        TileKey key;
        double distance;
    };
    QHash<TileKey, double> nearest;
    const double cx = size.width() / 2.0;
    const double cy = size.height() / 2.0;
    // <= takes in the right and bottom edges as well.
    for (int y = 0; y <= size.height(); y += step) {
        for (int x = 0; x <= size.width(); x += step) {
            const auto geo = projection.inverse(x, y);
            // Grid points off the disc or beyond the Mercator limit have no tile at this level.
            if (!geo || std::abs(geo->latitude) > kMercatorLimit)
                continue;
            const QPointF world = worldPixel(*geo, level);
            const TileKey key{level, std::clamp(int(world.x() / kTileSize), 0, n - 1),
                              std::clamp(int(world.y() / kTileSize), 0, n - 1)};
            // Each tile keeps the smallest centre distance among its grid points.
            const double d = std::hypot(x - cx, y - cy);
            auto it = nearest.find(key);
            if (it == nearest.end())
                nearest.insert(key, d);
            else if (d < it.value())
                it.value() = d;
        }
    }
    std::vector<Found> found;
    found.reserve(size_t(nearest.size()));
    for (auto it = nearest.cbegin(); it != nearest.cend(); ++it)
        found.push_back({it.key(), it.value()});
    // Ties are broken by x, then y, so the order does not depend on QHash's iteration order.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return std::tie(a.key.x, a.key.y) < std::tie(b.key.x, b.key.y);
    });
    for (const Found &f : found) {
        // A limit of 0 or less gives an empty list.
        if (keys.size() >= limit)
            break;
        keys << f.key;
    }
    return keys;
}

} // namespace velmo
