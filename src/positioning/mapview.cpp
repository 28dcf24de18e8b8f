/*
 * Paints map tiles around a centre at a tile level derived from the altitude, then draws speed
 * cameras on top. Tiles come from the TileSource and are held in m_tiles by key. A tileReady drops
 * that key and changed drops all keys, so the next paint asks the source again. A tile that is not
 * at hand is replaced by a scaled-up part of a coarser held tile. Hiding the view cancels the
 * source's pending requests.
 */
#include "positioning/mapview.h"

#include "positioning/speedcams.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmo {

MapView::MapView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MapView"));
    // Level for latitude 0 at the default altitude, before any centre is set.
    m_level = tileLevelForAltitude(0.0, m_altitude);
}

void MapView::setSource(TileSource *source)
{
    // Drops the old source's connections so its signals no longer reach this view.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_tiles.clear();
    if (m_source) {
        connect(m_source, &TileSource::tileReady, this, [this](const TileKey &key) {
            m_tiles.remove(key);
            update();
        });
        connect(m_source, &TileSource::changed, this, [this] {
            m_tiles.clear();
            update();
        });
    }
    update();
}

void MapView::moveTo(const GeoPoint &center, double altitudeKm)
{
    m_center = center;
    setAltitude(altitudeKm);
}

void MapView::setAltitude(double altitudeKm)
{
    m_altitude = altitudeKm;
    // The level depends on the centre's latitude, the altitude and the view height; 480 is used
    // while the widget has no height yet.
    m_level = tileLevelForAltitude(center().latitude, m_altitude, height() > 0 ? height() : 480);
    update();
    emit viewChanged();
}

QPointF MapView::pixelOf(const GeoPoint &point) const
{
    const QPointF mid(width() / 2.0, height() / 2.0);
    // Difference of the two points' world pixels at the current level, shifted so the centre lands
    // mid-view.
    return worldPixel(point, m_level) - worldPixel(center(), m_level) + mid;
}

QImage MapView::held(const TileKey &key, TileSource::Fetch fetch)
{
    if (QImage *image = m_tiles.object(key))
        return *image;
    // Needs a source; tileOrCoarser checks this before calling.
    QImage image = m_source->tile(key, fetch);
    // A missing tile is remembered as null until its source reports it.
    m_tiles.insert(key, new QImage(image));
    return image;
}

QImage MapView::tileOrCoarser(const TileKey &key)
{
    if (!m_source)
        return {};
    QImage own = held(key, TileSource::Fetch::Allowed);
    if (!own.isNull())
        return own;
    // Climbs at most CoarserLevels levels, never past level 0, and uses only held tiles so nothing
    // new is requested. Example: key (5, 13, 6) with up = 1 gives parent (4, 6, 3), parts = 2, and
    // 13&1 = 1, 6&1 = 0, which selects the parent's top-right quarter.
    for (int up = 1; up <= CoarserLevels && key.z - up >= 0; ++up) {
        const TileKey parent{key.z - up, key.x >> up, key.y >> up};
        const QImage coarse = held(parent, TileSource::Fetch::HeldOnly);
        if (coarse.isNull())
            continue;
        const int parts = 1 << up;
        const double side = double(coarse.width()) / parts;
        const QRectF from((key.x & (parts - 1)) * side, (key.y & (parts - 1)) * side, side, side);
        QImage cut(kTileSize, kTileSize, QImage::Format_RGB32);
        QPainter painter(&cut);
        // Nearest-pixel scaling, so the enlarged quarter stays blocky rather than blurred.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(0, 0, kTileSize, kTileSize), coarse, from);
        return cut;
    }
    return {};
}

void MapView::paintEvent(QPaintEvent *)
{
    if (!m_source || !m_source->usable())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const int z = m_level;
    const QPointF origin = worldPixel(center(), z) - QPointF(width() / 2.0, height() / 2.0);
    // Tiles per axis at level z.
    const int count = 1 << z;
    const int firstX = int(std::floor(origin.x() / kTileSize));
    const int firstY = int(std::floor(origin.y() / kTileSize));
    const int lastX = int(std::floor((origin.x() + width() - 1) / kTileSize));
    const int lastY = int(std::floor((origin.y() + height() - 1) / kTileSize));
    // Rows are clipped to 0..count-1 because the map does not repeat north and south; columns run
    // unclipped.
    for (int ty = std::max(firstY, 0); ty <= std::min(lastY, count - 1); ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            // The world repeats east and west.
            const int wrapped = ((tx % count) + count) % count;
            const QImage image = tileOrCoarser({z, wrapped, ty});
            if (image.isNull())
                continue;
            // Placed by the unwrapped tx, so repeated copies of the world lie side by side.
            const QRectF target(tx * kTileSize - origin.x(), ty * kTileSize - origin.y(), kTileSize,
                                kTileSize);
            painter.drawImage(target, image);
        }
    }
    drawCameras(painter);
}

void MapView::drawCameras(QPainter &painter)
{
    if (!cameras)
        return;
    const std::vector<SpeedCamRecord> &list = cameras();
    if (list.empty())
        return;
    // The view's corners as degrees, so most cameras are passed over cheaply.
    const QPointF origin = worldPixel(center(), m_level) - QPointF(width() / 2.0, height() / 2.0);
    // The 12-px margin keeps a camera of radius 11 whose centre lies just outside the view, since
    // part of its disc still shows.
    const GeoPoint northWest = geoOfWorldPixel(origin - QPointF(12, 12), m_level);
    const GeoPoint southEast =
        geoOfWorldPixel(origin + QPointF(width() + 12, height() + 12), m_level);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    for (const SpeedCamRecord &cam : list) {
        if (cam.Latitude > northWest.latitude || cam.Latitude < southEast.latitude ||
            cam.Longitude < northWest.longitude || cam.Longitude > southEast.longitude)
            continue;
        const QPointF p = pixelOf({cam.Latitude, cam.Longitude});
        const QRectF disc(p.x() - 11, p.y() - 11, 22, 22);
        painter.setPen(QPen(QColor(0xcc, 0, 0), 3));
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
        painter.setPen(Qt::black);
        // A speed of zero or less leaves the disc without a number.
        if (cam.Speed > 0)
            painter.drawText(disc, Qt::AlignCenter, QString::number(cam.Speed));
    }
}

void MapView::hideEvent(QHideEvent *event)
{
    // Pending requests are dropped while the map cannot be seen.
    if (m_source)
        m_source->cancelPending();
    QWidget::hideEvent(event);
}

} // namespace velmo
