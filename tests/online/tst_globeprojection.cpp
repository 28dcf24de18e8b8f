/*
 * Checks the globe projection against fixed numbers on a 557 by 420 panel. forward maps a latitude
 * and longitude to a pixel and a visibility flag. inverse maps a pixel back to a place, or to
 * nothing off the disc, and the round trip must agree. Further tables pin the tile level for a
 * range and tilt, the tile column and row at zoom 16, the camera clamps and the zoom steps.
 */
#include "online/globeprojection.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace velmo;

// Registers GlobeCamera as a metatype so it can travel in QTest data columns through addColumn and
// QFETCH.
Q_DECLARE_METATYPE(velmo::GlobeCamera)

namespace {
// Degrees per radian. It turns the 500 m arcs into degrees and a latitude into radians for
// std::cos.
constexpr double kDeg = 180.0 / std::numbers::pi;
// The same size as the globe panel on the screen, so the centre is 278.5, 210 and half the height
// is 210 pixels.
const QSizeF kPanel(557, 420);

GlobeCamera cameraAt(double lat, double lon, double range, double tilt = 0, double azimuth = 0)
{
    GlobeCamera c;
    c.latitude = lat;
    c.longitude = lon;
    c.range = range;
    c.tilt = tilt;
    c.azimuth = azimuth;
    return c;
}
} // namespace

class TestGlobeProjection : public QObject
{
    Q_OBJECT
private slots:
    void forwardLandsWhereTheViewShowsIt_data()
    {
        QTest::addColumn<GlobeCamera>("camera");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("visible");
        // From 20,000 km the globe is seen whole. 30 E lands 66.896 pixels right of x 278.5, and
        // 30 N lands the same 66.896 above y 210. The point opposite the camera is not visible, so
        // its pixel is not checked.
        const GlobeCamera whole = cameraAt(0, 0, 20'000'000);
        QTest::newRow("30 E") << whole << 0.0 << 30.0 << 345.396 << 210.0 << true;
        QTest::newRow("30 N") << whole << 30.0 << 0.0 << 278.5 << 143.104 << true;
        QTest::newRow("far side") << whole << 0.0 << 180.0 << 0.0 << 0.0 << false;
        // Azimuth 90 puts 30 E where 30 N lands without it. At azimuth 45, 30 N moves 47.302 left
        // and 47.302 up, the 66.896 offset split equally over both axes.
        QTest::newRow("azimuth 90")
            << cameraAt(0, 0, 20'000'000, 0, 90) << 0.0 << 30.0 << 278.5 << 143.104 << true;
        QTest::newRow("azimuth 45")
            << cameraAt(0, 0, 20'000'000, 0, 45) << 30.0 << 0.0 << 231.198 << 162.698 << true;
        // Tilt 60 breaks the symmetry: 10 N sits 9.856 pixels above the centre but 10 S sits
        // 13.377 below it.
        QTest::newRow("tilt 60, 10 N")
            << cameraAt(0, 0, 20'000'000, 60) << 10.0 << 0.0 << 278.5 << 200.144 << true;
        QTest::newRow("tilt 60, 10 S")
            << cameraAt(0, 0, 20'000'000, 60) << -10.0 << 0.0 << 278.5 << 223.377 << true;
        // These are places 500 m north and east, found as the arc 500 over the earth's radius.
        // East divides by cos(latitude) because a degree of longitude shrinks away from the
        // equator. At range 1000 both land on a panel edge 210 pixels out: y 0, x 488.5, and y 420
        // with azimuth 180.
        const double lat = 48.137, lon = 11.575;
        const double north = lat + 500.0 / globe::kEarthRadius * kDeg;
        const double east = lon + 500.0 / (globe::kEarthRadius * std::cos(lat / kDeg)) * kDeg;
        QTest::newRow("500 m north")
            << cameraAt(lat, lon, 1000) << north << lon << 278.5 << 0.0 << true;
        QTest::newRow("500 m east")
            << cameraAt(lat, lon, 1000) << lat << east << 488.5 << 209.991 << true;
        QTest::newRow("500 m north, azimuth 180")
            << cameraAt(lat, lon, 1000, 0, 180) << north << lon << 278.5 << 420.0 << true;
    }
    void forwardLandsWhereTheViewShowsIt()
    {
        QFETCH(GlobeCamera, camera);
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, visible);
        const GlobeProjection projection(camera, kPanel);
        const ScreenPoint p = projection.forward(lat, lon);
        QCOMPARE(p.visible, visible);
        if (!visible)
            return;
        // The expected pixels are given to three decimals, so the tolerance covers their rounding.
        QVERIFY2(std::abs(p.x - x) < 0.0015, qPrintable(QString::number(p.x, 'f', 4)));
        QVERIFY2(std::abs(p.y - y) < 0.0015, qPrintable(QString::number(p.y, 'f', 4)));
    }

    void inverseGoesBackToThePlace_data()
    {
        QTest::addColumn<GlobeCamera>("camera");
        QTest::newRow("whole earth") << cameraAt(0, 0, 20'000'000);
        QTest::newRow("turned and tilted") << cameraAt(30, -60, 8'000'000, 50, 135);
        QTest::newRow("town, close") << cameraAt(48.137, 11.575, 1000, 20, 300);
        QTest::newRow("near the pole") << cameraAt(89, 170, 3'000'000, 10, 10);
        QTest::newRow("date line") << cameraAt(-10, 179.9, 500'000, 80, 90);
    }
    void inverseGoesBackToThePlace()
    {
        QFETCH(GlobeCamera, camera);
        const GlobeProjection projection(camera, kPanel);
        int checked = 0;
        // Samples a grid every 23 pixels across and 21 down. Pixels that miss the globe give no
        // place and are skipped, and the final count proves at least one sample hit the disc.
        for (int y = 0; y <= 420; y += 21) {
            for (int x = 0; x <= 557; x += 23) {
                const auto geo = projection.inverse(x, y);
                if (!geo)
                    continue;
                // Each place found must come back visible and within 1e-4 pixel of the pixel it
                // was picked at.
                const ScreenPoint back = projection.forward(geo->latitude, geo->longitude);
                QVERIFY(back.visible);
                QVERIFY2(
                    std::abs(back.x - x) < 1e-4 && std::abs(back.y - y) < 1e-4,
                    qPrintable(
                        QStringLiteral("%1,%2 -> %3,%4").arg(x).arg(y).arg(back.x).arg(back.y)));
                ++checked;
            }
        }
        QVERIFY(checked > 0);
    }

    void offTheDiscIsNoPlace()
    {
        const GlobeProjection projection(cameraAt(0, 0, 20'000'000), kPanel);
        // The disc's radius is 133.8 pixels around the centre.
        QVERIFY(!projection.inverse(0, 0));
        // 135 pixels right of the centre lies just outside that radius and 132 just inside, so the
        // edge is tried from both sides.
        QVERIFY(!projection.inverse(278.5 + 135, 210));
        QVERIFY(projection.inverse(278.5 + 132, 210));
    }

    void tileLevels_data()
    {
        QTest::addColumn<double>("range");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<int>("level");
        // For a 420-pixel view, doubling the range from 1000 to 2000 m drops one level, and so
        // does a tilt of 60 at 1000 m.
        QTest::newRow("1000 m") << 1000.0 << 0.0 << 15;
        QTest::newRow("2000 m") << 2000.0 << 0.0 << 14;
        QTest::newRow("171 km") << 171000.0 << 0.0 << 8;
        QTest::newRow("1000 m, tilt 60") << 1000.0 << 60.0 << 14;
        QTest::newRow("whole earth") << 40'000'000.0 << 0.0 << 0;
        QTest::newRow("100 m") << 100.0 << 0.0 << 19;
    }
    void tileLevels()
    {
        QFETCH(double, range);
        QFETCH(double, tilt);
        QFETCH(int, level);
        QCOMPARE(globeTileLevel(cameraAt(48.137, 11.575, range, tilt), 420), level);
    }

    void tileNumbers()
    {
        // The world pixel at zoom 16, divided by the tile size, gives column 34875 and row 22743.
        // tmsRow counts rows from the other end: 65535 − 22743 = 42792.
        const QPointF world = worldPixel({48.137, 11.575}, 16);
        const int x = int(world.x() / kTileSize);
        const int y = int(world.y() / kTileSize);
        QCOMPARE(x, 34875);
        QCOMPARE(y, 22743);
        QCOMPARE(tmsRow(16, y), 42792);
    }

    void cameraLimits_data()
    {
        QTest::addColumn<GlobeCamera>("wanted");
        QTest::addColumn<GlobeCamera>("held");
        // The clamps shown here: range between 100 m and 40,000 km, tilt between 0 and 80, azimuth
        // wrapped (360 to 0, −90 to 270) and longitude 190 wrapped to −170.
        QTest::newRow("range above") << cameraAt(0, 0, 1e9) << cameraAt(0, 0, 40'000'000);
        QTest::newRow("range below") << cameraAt(0, 0, 10) << cameraAt(0, 0, 100);
        QTest::newRow("tilt above") << cameraAt(0, 0, 1000, 90) << cameraAt(0, 0, 1000, 80);
        QTest::newRow("tilt below") << cameraAt(0, 0, 1000, -5) << cameraAt(0, 0, 1000, 0);
        QTest::newRow("azimuth 360") << cameraAt(0, 0, 1000, 0, 360) << cameraAt(0, 0, 1000, 0, 0);
        QTest::newRow("azimuth -90")
            << cameraAt(0, 0, 1000, 0, -90) << cameraAt(0, 0, 1000, 0, 270);
        QTest::newRow("longitude 190") << cameraAt(0, 190, 1000) << cameraAt(0, -170, 1000);
    }
    void cameraLimits()
    {
        QFETCH(GlobeCamera, wanted);
        QFETCH(GlobeCamera, held);
        const GlobeCamera c = clampCamera(wanted);
        QCOMPARE(c.range, held.range);
        QCOMPARE(c.tilt, held.tilt);
        QCOMPARE(c.azimuth, held.azimuth);
        // Longitude is compared within 1e-9 rather than exactly, and latitude is not compared.
        QVERIFY(std::abs(c.longitude - held.longitude) < 1e-9);
    }

    void zoomSteps_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<double>("range");
        QTest::addColumn<double>("expected");
        // Zooming in from 9000 or 3000 multiplies by 4/9, but 2700 gives a different ratio.
        // Zooming out from 2000 multiplies by 1.5 but from 1999 by 1.1. At 100 m and at 40,000 km
        // the range stays.
        QTest::newRow("in 9000") << true << 9000.0 << 4000.0;
        QTest::newRow("in 3000") << true << 3000.0 << 1333.333;
        QTest::newRow("in 2700") << true << 2700.0 << 1636.364;
        QTest::newRow("in at the floor") << true << 100.0 << 100.0;
        QTest::newRow("out 2000") << false << 2000.0 << 3000.0;
        QTest::newRow("out 1999") << false << 1999.0 << 2198.9;
        QTest::newRow("out 40000 km") << false << 40'000'000.0 << 40'000'000.0;
    }
    void zoomSteps()
    {
        QFETCH(bool, in);
        QFETCH(double, range);
        QFETCH(double, expected);
        const double r = in ? zoomedInRange(range) : zoomedOutRange(range);
        QVERIFY2(std::abs(r - expected) < 0.001, qPrintable(QString::number(r, 'f', 4)));
    }
};

QTEST_APPLESS_MAIN(TestGlobeProjection)
#include "tst_globeprojection.moc"
