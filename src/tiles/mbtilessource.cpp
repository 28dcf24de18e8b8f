/*
 * Serves map tiles out of a local MBTiles file, which is an SQLite database. The constructor gives
 * each instance its own connection name and opens the file read-only. open() reads the metadata,
 * checks that a tiles table is present, rejects tile formats other than png or jpg, and prepares a
 * single query that every later tile() call reuses. tile() binds the XYZ key, flipping the row
 * into the file's south-first numbering, and decodes the blob. The destructor tears down the query
 * and the connection in the order that QSqlDatabase requires.
 */
#include "tiles/mbtilessource.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace velmo {

namespace {
// Each source needs a distinct QSqlDatabase connection name, so that two open files don't replace
// each other's connection; the atomic counter yields velmo-mbtiles-0, velmo-mbtiles-1, and so on.
QString nextConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("velmo-mbtiles-%1").arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

// Only the first two fields are read, so "12.5, 41.9, 8" gives longitude 12.5 and latitude 41.9,
// and the level is ignored. A missing field, a non-number, or a value beyond ±90 latitude or ±180
// longitude gives nullopt.
std::optional<GeoPoint> parseMbTilesCenter(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2)
        return std::nullopt;
    bool lonOk = false;
    bool latOk = false;
    const double lon = parts[0].trimmed().toDouble(&lonOk);
    const double lat = parts[1].trimmed().toDouble(&latOk);
    if (!lonOk || !latOk || !std::isfinite(lon) || !std::isfinite(lat) || std::abs(lat) > 90 ||
        std::abs(lon) > 180)
        return std::nullopt;
    // GeoPoint takes latitude first, while the text gives longitude first.
    return GeoPoint{lat, lon};
}

MbTilesSource::MbTilesSource(const QString &path, Log log, QObject *parent)
    : TileSource(parent), m_log(std::move(log)), m_connection(nextConnectionName())
{
    // Every failure in open() has already been logged, and the source then answers each tile()
    // call with a null image.
    m_open = open(path);
}

MbTilesSource::~MbTilesSource()
{
    // removeDatabase() needs every query and handle on the connection to be gone first. That is
    // why the query is reset here and the local handle lives only in the inner block.
    m_query.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool MbTilesSource::open(const QString &path)
{
    const auto log = [this](const QString &line) {
        if (m_log)
            m_log(line);
    };
    if (!QFileInfo(path).isFile()) {
        log(QStringLiteral("Map file not found: ") + path);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // The map never writes to its file, and SQLite must not create one.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // Logs the path with the driver's error and returns false, so that each failing step can end
    // open() in a single return.
    const auto unreadable = [&](const QString &error) {
        log(QStringLiteral("Map file unreadable: ") + path + QStringLiteral(" (") + error +
            QStringLiteral(")"));
        return false;
    };
    if (!db.open())
        return unreadable(db.lastError().text());
    QSqlQuery meta(db);
    if (!meta.exec(QStringLiteral("SELECT name, value FROM metadata")))
        return unreadable(meta.lastError().text());
    // Only "format" and "center" are used; other metadata rows are skipped, and when a name
    // repeats, the last row wins.
    while (meta.next()) {
        const QString name = meta.value(0).toString();
        if (name == QLatin1String("format"))
            m_format = meta.value(1).toString().trimmed();
        else if (name == QLatin1String("center"))
            m_center = parseMbTilesCenter(meta.value(1).toString());
    }
    QSqlQuery probe(db);
    // The query fails when the tiles table is missing, so a database that is not an MBTiles file
    // is refused here rather than on every tile.
    if (!probe.exec(QStringLiteral("SELECT 1 FROM tiles LIMIT 1")))
        return unreadable(probe.lastError().text());
    const QString format = m_format.toLower();
    // A file whose metadata gives no format is still accepted; decodeTile() then judges each blob
    // by its bytes.
    if (!format.isEmpty() && format != QLatin1String("png") && format != QLatin1String("jpg") &&
        format != QLatin1String("jpeg")) {
        log(QStringLiteral("Map file ") + path + QStringLiteral(" holds ") + m_format +
            QStringLiteral(" tiles - only png or jpg tiles can be drawn"));
        return false;
    }
    // Prepared once and re-bound for each tile, which avoids parsing the statement on every call.
    m_query = std::make_unique<QSqlQuery>(db);
    if (!m_query->prepare(QStringLiteral("SELECT tile_data FROM tiles WHERE zoom_level = ? AND "
                                         "tile_column = ? AND tile_row = ?")))
        return unreadable(m_query->lastError().text());
    return true;
}

QImage MbTilesSource::tile(const TileKey &key, Fetch)
{
    // The range check keeps the shift inside int and rejects keys outside the level's grid; at z
    // 3, for example, x and y must lie in 0..7.
    if (!m_open || key.z < 0 || key.z > kMaxTileLevel || key.x < 0 || key.y < 0 ||
        key.x >= (1 << key.z) || key.y >= (1 << key.z))
        return {};
    QSqlQuery &query = *m_query;
    query.bindValue(0, key.z);
    query.bindValue(1, key.x);
    // Rows in the file count from the south, so at z 2 the XYZ row 0 is fetched as row 3.
    query.bindValue(2, tmsRow(key.z, key.y));
    if (!query.exec() || !query.next())
        return {};
    const QByteArray data = query.value(0).toByteArray();
    // Releases the result set so that the next tile() call can execute the prepared statement
    // again from a clean state.
    query.finish();
    return decodeTile(data);
}

} // namespace velmo
