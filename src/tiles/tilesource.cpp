/*
 * Defines how tile data is accepted and how several tile sources are combined. decodeTile()
 * chooses a decoder from the data's leading bytes and accepts only square images of 512 pixels or
 * less. TileStack asks its sources in the order they were added and relays their signals as its
 * own.
 */
#include "tiles/tilesource.h"

namespace velmo {

namespace {
constexpr int kLargestTile = 512;
} // namespace

QImage decodeTile(const QByteArray &data)
{
    // Decided by the bytes, not by whatever a decoder plugin would take.
    const char *format = nullptr;
    // The format is chosen from the data's own signature, so a blob that claims one format and
    // holds another is never passed to a different decoder.
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        format = "PNG";
    else if (data.startsWith("\xff\xd8\xff"))
        format = "JPG";
    if (!format)
        return {};
    QImage image;
    if (!image.loadFromData(data, format))
        return {};
    // For example, a 256×256 or 512×512 tile passes, while a 1024×1024 tile or a 256×128 image
    // gives a null image.
    if (image.width() != image.height() || image.width() > kLargestTile || image.width() == 0)
        return {};
    return image;
}

void TileStack::add(TileSource *source)
{
    if (!source || !source->usable())
        return;
    m_sources.push_back(source);
    // Relaying the signals lets a view watch the stack alone and still hear about tiles that
    // arrive later from any member.
    connect(source, &TileSource::tileReady, this, &TileSource::tileReady);
    connect(source, &TileSource::changed, this, &TileSource::changed);
}

QImage TileStack::tile(const TileKey &key, Fetch fetch)
{
    for (TileSource *source : m_sources) {
        // Each source is asked in turn, even when an earlier one has started a fetch, so a later
        // source in the stack can still answer at once.
        QImage image = source->tile(key, fetch);
        if (!image.isNull())
            return image;
    }
    return {};
}

std::optional<GeoPoint> TileStack::center() const
{
    for (TileSource *source : m_sources) {
        // The first source that reports a center wins, in the order the sources were added.
        if (auto c = source->center())
            return c;
    }
    return std::nullopt;
}

void TileStack::cancelPending()
{
    for (TileSource *source : m_sources)
        source->cancelPending();
}

} // namespace velmo
