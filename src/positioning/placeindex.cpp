/*
 * Builds an in-memory table of named points and answers nearest-name queries for a position. parse
 * feeds each line to parseLine, which checks its columns and passes it to add. add stores each
 * distinct name once (m_names with m_nameIds) and puts a microdegree Point into one of two Grids:
 * streets in 0.002-degree cells, towns in 0.1-degree cells. nameAt searches both grids within
 * their radii and joins what it finds. PlaceIndexLoader runs parse on a QtConcurrent worker, and
 * finish takes over the result exactly once, logs it and emits loaded.
 */
#include "positioning/placeindex.h"

#include "platform/textfile.h"

#include <QBuffer>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>

namespace velmo {

namespace {
constexpr double kEarthRadiusM = 6371008.8;
// About 111195 m per degree of arc.
constexpr double kMetresPerDegree = kEarthRadiusM * M_PI / 180.0;
const QString kNotAvailable = QStringLiteral("n/a");

// Short distances only (at most the town radius): the flat approximation
// is well within a metre there, and cheap enough for every candidate.
double metresBetween(double lat1, double lon1, double lat2, double lon2)
{
    // Longitude degrees shrink by the cosine of the mean latitude. Example: at 60 degrees, 0.001
    // degree east counts as 0.0005 degree, about 55.6 m.
    const double meanLat = (lat1 + lat2) * 0.5 * M_PI / 180.0;
    const double x = (lon2 - lon1) * std::cos(meanLat);
    const double y = lat2 - lat1;
    return std::sqrt(x * x + y * y) * kMetresPerDegree;
}

bool parseCoordinate(const QByteArray &field, double limit, double *out)
{
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    // Latitude must lie within ±90 and longitude within ±180, so "91.0" as a latitude is rejected.
    if (!ok || !std::isfinite(v) || std::abs(v) > limit)
        return false;
    *out = v;
    return true;
}
} // namespace

quint64 PlaceIndex::Grid::key(int row, int col) const
{
    // Row in the high 32 bits, column in the low ones. The quint32 casts keep negative cells
    // distinct, e.g. row -1 becomes 0xFFFFFFFF.
    return (quint64(quint32(row)) << 32) | quint32(col);
}

void PlaceIndex::Grid::insert(const Point &p)
{
    // Example: latitude 48.123456, stored as 48123456, gives 48.123456 / 0.002 = 24061.7, row
    // 24061. floor sends negatives down: -0.001 gives row -1.
    const int row = int(std::floor(p.lat * 1e-6 / cellDeg));
    const int col = int(std::floor(p.lon * 1e-6 / cellDeg));
    cells[key(row, col)].push_back(p);
    ++count;
}

const PlaceIndex::Point *PlaceIndex::Grid::nearest(double lat, double lon, double radiusM) const
{
    if (cells.isEmpty())
        return nullptr;
    // The same floor formula as insert, in degrees, so a query lands in the same cell as a point
    // stored at its position.
    const int row = int(std::floor(lat / cellDeg));
    const int col = int(std::floor(lon / cellDeg));
    // Cells to visit on each side. Streets: 100 / (111195 * 0.002) rounds up to 1 row; towns at 60
    // degrees: 10000 / (111195 * 0.5 * 0.1) rounds up to 2 columns. The 0.01 floor on the cosine
    // and the 180-degree cap keep the column count finite near the poles.
    const int rows = int(std::ceil(radiusM / (kMetresPerDegree * cellDeg)));
    const double cosLat = std::max(0.01, std::cos(lat * M_PI / 180.0));
    const int cols = std::min(int(std::ceil(radiusM / (kMetresPerDegree * cosLat * cellDeg))),
                              int(std::ceil(180.0 / cellDeg)));
    const Point *best = nullptr;
    // Starting at the radius means only points within it can win. "<=" lets a later point at equal
    // distance replace the earlier one.
    double bestM = radiusM;
    // A flat-earth distance in micro-degrees rejects most points before the
    // exact one is worked out. Within ten kilometres it is off by far less
    // than the 2 % allowed here, so no point that could win is rejected.
    const double metresPerMicroDegree = kMetresPerDegree / 1e6;
    const double qLat = lat * 1e6;
    const double qLon = lon * 1e6;
    for (int r = row - rows; r <= row + rows; ++r) {
        for (int c = col - cols; c <= col + cols; ++c) {
            const auto it = cells.constFind(key(r, c));
            if (it == cells.constEnd())
                continue;
            for (const Point &p : *it) {
                const double dy = (p.lat - qLat) * metresPerMicroDegree;
                const double dx = (p.lon - qLon) * metresPerMicroDegree * cosLat;
                const double limit = bestM * 1.02 + 1.0;
                if (dx * dx + dy * dy > limit * limit)
                    continue;
                const double m = metresBetween(lat, lon, p.lat / 1e6, p.lon / 1e6);
                if (m <= bestM) {
                    bestM = m;
                    best = &p;
                }
            }
        }
    }
    return best;
}

bool PlaceIndex::add(const QString &name, double latitude, double longitude, char featureClass)
{
    // Only classes 'R' and 'P' have a grid; any other class returns false, which parseLine counts
    // as skipped.
    Grid *grid = featureClass == 'R' ? &m_streets : featureClass == 'P' ? &m_towns : nullptr;
    if (!grid || name.isEmpty())
        return false;
    // A name seen before reuses its id, so repeated street names share one string.
    int id = m_nameIds.value(name, -1);
    if (id < 0) {
        id = int(m_names.size());
        m_names.push_back(name);
        m_nameIds.insert(name, id);
    }
    grid->insert(
        Point{qint32(std::lround(latitude * 1e6)), qint32(std::lround(longitude * 1e6)), id});
    return true;
}

void PlaceIndex::parseLine(const QByteArray &raw)
{
    QByteArray line = raw;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.trimmed().isEmpty() || line.startsWith('#'))
        return;
    const QList<QByteArray> f = line.split('\t');
    double lat = 0;
    double lon = 0;
    const QString name = f.size() >= 7 ? QString::fromUtf8(f[1]).trimmed() : QString();
    // Columns are counted from 0: name 1, latitude 4, longitude 5, class 6. Fewer than seven
    // columns leaves the name empty, so the row is skipped.
    const QByteArray cls = f.size() >= 7 ? f[6].trimmed() : QByteArray();
    if (name.isEmpty() || cls.size() != 1 || !parseCoordinate(f[4], 90, &lat) ||
        !parseCoordinate(f[5], 180, &lon)) {
        ++m_skipped;
        return;
    }
    // Checked before adding; once cut is set, the parse loop stops reading.
    if (places() >= kMaxPlaces) {
        m_cut = true;
        return;
    }
    if (!add(name, lat, lon, cls[0]))
        ++m_skipped;
}

PlaceIndex PlaceIndex::parse(QIODevice &in)
{
    PlaceIndex index;
    // Cell sizes are set only here; a PlaceIndex made otherwise keeps the Grid default of 0.01.
    index.m_streets.cellDeg = 0.002; // about 220 m north to south
    index.m_towns.cellDeg = 0.1;
    while (!in.atEnd() && !index.m_cut) {
        const QByteArray line = in.readLine();
        if (line.isEmpty() && in.atEnd())
            break;
        index.parseLine(line);
    }
    return index;
}

PlaceIndex PlaceIndex::parse(const QByteArray &bytes)
{
    // The buffer reads a local copy, leaving the caller's bytes alone.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return parse(buffer);
}

QString PlaceIndex::nameAt(double latitude, double longitude) const
{
    const Point *street = m_streets.nearest(latitude, longitude, kStreetRadiusM);
    const Point *town = m_towns.nearest(latitude, longitude, kTownRadiusM);
    if (street && town)
        return m_names[std::size_t(street->name)] + QStringLiteral(", ") +
               m_names[std::size_t(town->name)];
    if (street)
        return m_names[std::size_t(street->name)];
    if (town)
        return m_names[std::size_t(town->name)];
    return kNotAvailable;
}

PlaceIndexLoader::PlaceIndexLoader(QObject *parent) : QObject(parent)
{
    // finish runs when the worker's future completes.
    connect(&m_watcher, &QFutureWatcher<Result>::finished, this, &PlaceIndexLoader::finish);
}

PlaceIndexLoader::~PlaceIndexLoader()
{
    // Waits so the worker has finished before the watcher holding its future is destroyed.
    m_watcher.waitForFinished();
}

void PlaceIndexLoader::startLoading(const QString &path)
{
    // Every call after the first is ignored, including after the load has finished.
    if (m_started)
        return;
    m_started = true;
    m_path = path;
    // The worker captures only the path by value and builds a fresh index, so it shares no state
    // with this object.
    m_watcher.setFuture(QtConcurrent::run([path] {
        Result result;
        QFile file;
        // Any open result other than Opened leaves found false and the index empty.
        if (openRegularFile(path, &file) != OpenResult::Opened)
            return result;
        result.found = true;
        result.index = std::make_shared<PlaceIndex>(PlaceIndex::parse(file));
        return result;
    }));
}

void PlaceIndexLoader::waitForLoaded()
{
    if (!m_started || m_done)
        return;
    m_watcher.waitForFinished();
    // Called directly, since the finished signal may not have been delivered yet; m_done makes the
    // later signal a no-op.
    finish();
}

void PlaceIndexLoader::finish()
{
    if (m_done || !m_watcher.future().isValid() || !m_watcher.isFinished())
        return;
    m_done = true;
    const Result result = m_watcher.result();
    if (!result.found) {
        emit systemLog(QStringLiteral("Places file not found: ") + m_path +
                       QStringLiteral(" - no place names for the drivers log"));
        emit loaded();
        return;
    }
    m_index = result.index;
    if (m_index->cut())
        emit systemLog(QStringLiteral("Places file cut at ") +
                       QString::number(PlaceIndex::kMaxPlaces) + QStringLiteral(" places"));
    emit systemLog(QStringLiteral("Places file loaded - places=") +
                   QString::number(m_index->places()) + QStringLiteral(", lines skipped=") +
                   QString::number(m_index->skipped()));
    emit loaded();
}

std::optional<QString> PlaceIndexLoader::nameAt(double latitude, double longitude) const
{
    // Empty before the load finishes, when the file was not found, and for a NaN or infinite
    // coordinate.
    if (!m_index || !std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    return m_index->nameAt(latitude, longitude);
}

} // namespace velmo
