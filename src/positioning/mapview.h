#pragma once

#include "tiles/tilesource.h"

#include <QCache>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace velmo {

struct SpeedCamRecord;

// The map: raster tiles drawn north up around a centre, at the level that
// shows about the altitude over the view's height. A missing tile is cut
// from the nearest coarser level held (at most four levels up), otherwise
// that place stays black. Tiles are asked for only while the view paints,
// that is while it shows. With no usable source it draws nothing, so what
// lies beneath shows.
class MapView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HeldTiles = 128;
    static constexpr int CoarserLevels = 4;

    explicit MapView(QWidget *parent = nullptr);

    // Not owned; null: nothing to draw.
    void setSource(TileSource *source);
    TileSource *source() const { return m_source; }

    // The view over a position from an altitude (MoveMapView).
    void moveTo(const GeoPoint &center, double altitudeKm);
    void setAltitude(double altitudeKm);
    bool hasCenter() const { return m_center.has_value(); }
    GeoPoint center() const { return m_center.value_or(GeoPoint{}); }
    int level() const { return m_level; }

    // The cameras drawn where they lie in the view.
    std::function<const std::vector<SpeedCamRecord> &()> cameras;

    // Where a position lies in the view's pixels.
    QPointF pixelOf(const GeoPoint &point) const;
    // The tile as drawn: its own, or cut from a coarser one; null if none.
    QImage tileOrCoarser(const TileKey &key);

signals:
    // The view moved or zoomed: overlays follow.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QImage held(const TileKey &key, TileSource::Fetch fetch);
    void drawCameras(QPainter &painter);

    TileSource *m_source = nullptr;
    std::optional<GeoPoint> m_center;
    double m_altitude = 1.0;
    int m_level = 0;
    // Decoded tiles, and tiles known to be missing (null), least recently
    // used out first.
    QCache<TileKey, QImage> m_tiles{HeldTiles};
};

} // namespace velmo
