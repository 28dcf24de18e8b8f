#pragma once

#include "tiles/tilesource.h"

#include <QColor>
#include <QHash>
#include <QList>

#include <optional>

namespace velmo {

// Tiles handed in by the test, answered at once; what was asked is kept.
class FakeTileSource : public TileSource
{
public:
    QHash<TileKey, QImage> tiles;
    QList<TileKey> asked;
    std::optional<GeoPoint> start;
    bool cancelled = false;

    QImage tile(const TileKey &key, Fetch fetch = Fetch::Allowed) override
    {
        if (fetch == Fetch::Allowed)
            asked << key;
        return tiles.value(key);
    }
    bool usable() const override { return true; }
    std::optional<GeoPoint> center() const override { return start; }
    void cancelPending() override { cancelled = true; }

    // A tile that arrives later, as a server's would.
    void arrive(const TileKey &key, const QImage &image)
    {
        tiles.insert(key, image);
        emit tileReady(key);
    }

    static QImage plain(const QColor &colour, int size = kTileSize)
    {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};

} // namespace velmo
