// Draws the demo map: a made-up town around the demo cameras, in plain
// colours (land, water, parks, a grid of streets, avenues through the
// cameras, a ring road), as 256-pixel png tiles in an MBTiles file.
// Deterministic: the same program writes the same file.

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// world() and pixels() both scale by this edge length, so changing it changes every coordinate and
// width.
constexpr int kTile = 256;

struct Geo
{
    double lat;
    double lon;
};

// Web Mercator: degrees to global pixel coordinates at level z, where the world is 256·2^z pixels
// wide; x grows eastward and y southward, and latitude 0, longitude 0 lands at (128, 128) on level
// 0.
QPointF world(const Geo &g, int z)
{
    const double size = double(kTile) * double(1 << z);
    const double phi = g.lat * std::numbers::pi / 180.0;
    return {(g.lon + 180.0) / 360.0 * size,
            (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0 * size};
}

// The town: the demo cameras lie on its avenues.
const Geo kCenter{48.1402, 11.5589};
// Corners of the area main() covers with tiles; the river and the avenues run between these edges.
const Geo kSouthWest{48.085, 11.440};
const Geo kNorthEast{48.195, 11.655};

const std::vector<Geo> kCameras = {
    {48.1173, 11.5166}, {48.1255, 11.5320}, {48.1402, 11.5589}, {48.1371, 11.5752},
    {48.1489, 11.6003}, {48.1620, 11.5847}, {48.1010, 11.4925}, {48.1205, 11.6350},
    {48.1790, 11.5410}, {48.1508, 11.4601},
};

// A straight avenue between two ends; from level 15 its name is drawn along it.
struct Street
{
    Geo from;
    Geo to;
    const char *name;
};
// Avenues through the cameras, named; the town's streets between them.
const std::vector<Street> kAvenues = {
    {{48.1402, 11.440}, {48.1402, 11.655}, "Hauptstraße"},
    {{48.085, 11.5589}, {48.195, 11.5589}, "Schloßallee"},
    {{48.1255, 11.440}, {48.1255, 11.655}, "Mühlenweg"},
    {{48.085, 11.5320}, {48.195, 11.5320}, "Lindenring"},
    {{48.1489, 11.440}, {48.1489, 11.655}, "Bahnhofstraße"},
    {{48.085, 11.5847}, {48.195, 11.5847}, "Gartenweg"},
    {{48.1173, 11.440}, {48.1173, 11.655}, "Kirchgasse"},
    {{48.085, 11.5752}, {48.195, 11.5752}, "Marktstraße"},
    {{48.1620, 11.440}, {48.1620, 11.655}, "Feldweg"},
    {{48.085, 11.6003}, {48.195, 11.6003}, "Seestraße"},
};

const QColor kLand(0xf1, 0xec, 0xe1);
const QColor kWater(0x9c, 0xc3, 0xe6);
const QColor kPark(0xc5, 0xe3, 0xb5);
const QColor kStreet(0xff, 0xff, 0xff);
const QColor kStreetEdge(0xc8, 0xc0, 0xb0);
const QColor kAvenue(0xf7, 0xd4, 0x6a);
const QColor kRing(0xe8, 0x92, 0x4a);
const QColor kText(0x33, 0x33, 0x33);

// Width in pixels of something `metres` wide at level z (at the town's latitude).
double pixels(double metres, int z)
{
    // The equatorial circumference times the cosine of the town's latitude, over the world's width
    // in pixels: about 1.59 m per pixel at level 16, so the 70 m river is about 44 pixels wide; at
    // level 5 it is about 3264 m per pixel and the callers' minimum widths take over.
    const double metresPerPixel =
        40075016.686 * std::cos(kCenter.lat * std::numbers::pi / 180.0) / (kTile * (1 << z));
    return metres / metresPerPixel;
}

// 61 points from the north edge (48.195) to the south edge (48.085), swinging around longitude
// 11.57 by two sine waves, rebuilt in the pixel space of each level.
QPainterPath river(int z)
{
    QPainterPath path;
    bool first = true;
    for (int i = 0; i <= 60; ++i) {
        const double lat = 48.195 - i * (0.110 / 60.0);
        const double lon = 11.5700 + 0.012 * std::sin(i / 6.0) + 0.004 * std::sin(i / 2.3);
        const QPointF p = world({lat, lon}, z);
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

void drawTile(QImage &image, int z, int x, int y)
{
    // The same image is reused for every tile, so it is cleared first.
    image.fill(kLand);
    QPainter p(&image);
    // Hard edges keep to the few colours above, so the indexed png holds them.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    // Lets world pixel coordinates be drawn directly: tile (x, y) shows world pixels x·256 to
    // x·256+255 and likewise for y, and the rest falls outside the image. A shape crossing a tile
    // edge is drawn in each tile it touches, so the pieces meet.
    p.translate(-x * kTile, -y * kTile);

    // Parks and a lake.
    p.setPen(Qt::NoPen);
    p.setBrush(kPark);
    // The north-west corner comes first, so it is the top-left in pixel space and the rectangle's
    // size is positive.
    const QRectF park(world({48.1480, 11.5620}, z), world({48.1430, 11.5700}, z));
    p.drawRect(park);
    p.drawRect(QRectF(world({48.1150, 11.5400}, z), world({48.1100, 11.5500}, z)));
    p.setBrush(kWater);
    p.drawEllipse(QRectF(world({48.1720, 11.4900}, z), world({48.1640, 11.5050}, z)));

    // The river.
    QPen water(kWater, std::max(1.5, pixels(70, z)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setBrush(Qt::NoBrush);
    p.setPen(water);
    // Paint order decides what covers what: land, parks and lake, river, streets, ring and
    // avenues, then text.
    p.drawPath(river(z));

    // The town's streets, every 250 m or so, from level 13.
    if (z >= 13) {
        const double width = std::max(1.0, pixels(12, z));
        p.setPen(QPen(kStreetEdge, width + 2));
        for (int pass = 0; pass < 2; ++pass) {
            // 0.00225° of latitude and 0.0034° of longitude are each about 250 m here.
            for (double lat = 48.100; lat <= 48.180; lat += 0.00225) {
                const QPointF a = world({lat, 11.470}, z);
                const QPointF b = world({lat, 11.630}, z);
                p.drawLine(a, b);
            }
            for (double lon = 11.470; lon <= 11.630; lon += 0.0034) {
                const QPointF a = world({48.100, lon}, z);
                const QPointF b = world({48.180, lon}, z);
                p.drawLine(a, b);
            }
            p.setPen(QPen(kStreet, width));
        }
    }

    // The ring road and the avenues.
    if (z >= 9) {
        // At level 9, 24 m is about a tenth of a pixel, so the 2-pixel floor sets the width.
        const double ringWidth = std::max(2.0, pixels(24, z));
        p.setPen(QPen(kRing, ringWidth));
        p.drawEllipse(QRectF(world({48.1700, 11.5150}, z), world({48.1100, 11.6050}, z)));
        const double avenue = std::max(1.5, pixels(18, z));
        // All borders are drawn before any fill, so where avenues cross, the yellow runs through
        // without a border line across it.
        p.setPen(QPen(kStreetEdge, avenue + 2));
        for (const Street &s : kAvenues)
            p.drawLine(world(s.from, z), world(s.to, z));
        p.setPen(QPen(kAvenue, avenue));
        for (const Street &s : kAvenues)
            p.drawLine(world(s.from, z), world(s.to, z));
    }

    // Street names from level 15, along the avenues, repeated.
    if (z >= 15) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kText);
        for (const Street &s : kAvenues) {
            const QPointF a = world(s.from, z);
            const QPointF b = world(s.to, z);
            // An avenue counts as horizontal when its run in x exceeds its run in y.
            const bool horizontal = std::abs(b.x() - a.x()) > std::abs(b.y() - a.y());
            const QString name = QString::fromUtf8(s.name);
            const double step = 600.0;
            const double length = horizontal ? b.x() - a.x() : b.y() - a.y();
            // Labels start 150 pixels from the first end and repeat every 600 pixels while d stays
            // below length; a horizontal avenue spans about 5010 pixels at level 15, giving 9
            // labels, and about 10020 at level 16, giving 17.
            for (double d = 150; d < length; d += step) {
                p.save();
                if (horizontal) {
                    // The baseline sits 4 pixels above the avenue's centre line.
                    p.translate(a.x() + d, a.y() - 4);
                } else {
                    p.translate(a.x() + 4, a.y() + d);
                    p.rotate(90);
                }
                p.drawText(QPointF(0, 0), name);
                p.restore();
            }
        }
        // The town's name over its middle.
        QFont big = font;
        big.setPixelSize(18);
        p.setFont(big);
        p.drawText(world({48.1450, 11.5450}, z), QStringLiteral("Velmstadt"));
    }
    p.end();
}

QByteArray png(const QImage &image)
{
    // Few colours: an indexed picture keeps the file small.
    const QImage indexed =
        image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    indexed.save(&buffer, "PNG", 9);
    return bytes;
}

int tileX(double lon, int z)
{
    // Only x is used, so latitude 0 is passed.
    return int(std::floor(world({0, lon}, z).x() / kTile));
}
int tileY(double lat, int z)
{
    // Rows count from the north, as in world(): a larger latitude gives a smaller row.
    return int(std::floor(world({lat, 0}, z).y() / kTile));
}

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication, because QFont and drawing text need it.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmo_mapgen OUTPUT.mbtiles\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Removing any old file lets the CREATE statements below run on an empty database, so a second
    // run writes the same content.
    QFile::remove(out);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("out"));
        db.setDatabaseName(out);
        if (!db.open()) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(out));
            return 1;
        }
        QSqlQuery q(db);
        // SQLite applies page_size only while the database is still empty, so it comes before the
        // tables.
        q.exec(QStringLiteral("PRAGMA page_size = 4096"));
        q.exec(QStringLiteral("CREATE TABLE metadata (name TEXT, value TEXT)"));
        q.exec(QStringLiteral("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                              "tile_row INTEGER, tile_data BLOB)"));
        // A second tile at the same level, column and row fails to insert, which main() reports
        // before exiting.
        q.exec(QStringLiteral(
            "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row)"));
        // All inserts share one transaction, committed after the last tile.
        db.transaction();
        const QList<std::pair<QString, QString>> meta = {
            {"name", "Velmstadt demo"},
            {"type", "baselayer"},
            {"version", "1"},
            {"description", "A made-up town around the demo speed cameras"},
            {"attribution", "Made-up demo town"},
            {"format", "png"},
            {"bounds", "11.440,48.085,11.655,48.195"},
            {"center", "11.5589,48.1402,16"},
            {"minzoom", "5"},
            {"maxzoom", "16"},
        };
        for (const auto &[name, value] : meta) {
            q.prepare(QStringLiteral("INSERT INTO metadata VALUES (?, ?)"));
            q.addBindValue(name);
            q.addBindValue(value);
            q.exec();
        }
        int count = 0;
        qint64 bytes = 0;
        QImage image(kTile, kTile, QImage::Format_RGB32);
        // Levels 5 to 16, as minzoom and maxzoom say; at level 5 the area lies in column 17 only,
        // since (11.44 + 180)/360·32 ≈ 17.02 and the east edge gives ≈ 17.03.
        for (int z = 5; z <= 16; ++z) {
            const Geo sw = kSouthWest;
            const Geo ne = kNorthEast;
            for (int x = tileX(sw.lon, z); x <= tileX(ne.lon, z); ++x) {
                // Rows run from the north-east corner's latitude to the south-west's because y
                // grows southward.
                for (int y = tileY(ne.lat, z); y <= tileY(sw.lat, z); ++y) {
                    drawTile(image, z, x, y);
                    const QByteArray data = png(image);
                    q.prepare(QStringLiteral("INSERT INTO tiles VALUES (?, ?, ?, ?)"));
                    q.addBindValue(z);
                    q.addBindValue(x);
                    // MBTiles counts rows from the south, so the row is flipped: at level 5 row 0
                    // is stored as 31.
                    q.addBindValue((1 << z) - 1 - y);
                    q.addBindValue(data);
                    if (!q.exec()) {
                        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                        return 1;
                    }
                    ++count;
                    bytes += data.size();
                }
            }
        }
        db.commit();
        // After the commit, since SQLite refuses VACUUM inside a transaction; it rewrites the file
        // compactly.
        q.exec(QStringLiteral("VACUUM"));
        std::printf("%d tiles, %lld bytes of png\n", count, static_cast<long long>(bytes));
        db.close();
    }
    // Runs once the block has destroyed db and q, as Qt expects no QSqlDatabase or QSqlQuery to
    // use a connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("out"));
    return 0;
}
