#pragma once

#include "tiles/tilemath.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace velmo {

// Where a map view gets its tiles. A source answers at once with what it
// holds; one that has to fetch a tile answers with a null image, fetches it
// and reports it with tileReady.
class TileSource : public QObject
{
    Q_OBJECT
public:
    enum class Fetch { Allowed, HeldOnly };
    using QObject::QObject;

    // The decoded tile, or a null image when the source has none (yet).
    virtual QImage tile(const TileKey &key, Fetch fetch = Fetch::Allowed) = 0;
    // Whether the source can give any tile at all.
    virtual bool usable() const = 0;
    // Where a view over this source starts, when the source says.
    virtual std::optional<GeoPoint> center() const { return std::nullopt; }
    // The view no longer shows: tiles asked for and not yet on their way are
    // not fetched.
    virtual void cancelPending() {}

signals:
    void tileReady(const velmo::TileKey &key);
    // Tiles the source had no answer for may have one now (a server is back).
    void changed();
};

// A tile as drawn: png or jpg only, square, at most 512 pixels. Anything else
// gives a null image.
QImage decodeTile(const QByteArray &data);

// Sources asked in order: the first that holds a tile gives it, so a tile
// file comes before the server that fills its gaps.
class TileStack : public TileSource
{
    Q_OBJECT
public:
    explicit TileStack(QObject *parent = nullptr) : TileSource(parent) {}
    // Not owned; sources that are not usable are left out.
    void add(TileSource *source);
    bool isEmpty() const { return m_sources.empty(); }

    QImage tile(const TileKey &key, Fetch fetch = Fetch::Allowed) override;
    bool usable() const override { return !m_sources.empty(); }
    std::optional<GeoPoint> center() const override;
    void cancelPending() override;

private:
    std::vector<TileSource *> m_sources;
};

} // namespace velmo
