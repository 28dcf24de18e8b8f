#pragma once

#include "tiles/tilesource.h"

#include <QString>

#include <functional>
#include <memory>

class QSqlQuery;

namespace velmo {

// A tile file in the MBTiles format (SQLite), opened read-only. Its rows
// count from the south; its metadata "center" is where a view starts.
class MbTilesSource : public TileSource
{
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;
    // Opens the file at once; what went wrong goes to `log`.
    MbTilesSource(const QString &path, Log log, QObject *parent = nullptr);
    ~MbTilesSource() override;

    bool isOpen() const { return m_open; }
    QString format() const { return m_format; }

    QImage tile(const TileKey &key, Fetch fetch = Fetch::Allowed) override;
    bool usable() const override { return m_open; }
    std::optional<GeoPoint> center() const override { return m_center; }

private:
    bool open(const QString &path);

    Log m_log;
    QString m_connection;
    bool m_open = false;
    QString m_format;
    std::optional<GeoPoint> m_center;
    std::unique_ptr<QSqlQuery> m_query;
};

// The metadata "center": "longitude,latitude[,level]".
std::optional<GeoPoint> parseMbTilesCenter(const QString &text);

} // namespace velmo
