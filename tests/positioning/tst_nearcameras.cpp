#include "positioning/bearing.h"
#include "positioning/gpsprocessor.h"
#include "positioning/speedcams.h"
#include "support/cameracheckreference.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace velmo;

namespace {

// Bit for bit, so that NaN equals NaN.
template <typename T> bool same(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameCameras(const std::vector<SpeedCamRecord> &a, const std::vector<SpeedCamRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i].Latitude, b[i].Latitude) || !same(a[i].Longitude, b[i].Longitude) ||
            a[i].CamType != b[i].CamType || a[i].Speed != b[i].Speed)
            return false;
    }
    return true;
}

// The point `metres` away in direction `heading` on a sphere: enough to
// put cameras on both sides of the near radius.
SpeedCamRecord cameraAt(double lat, double lon, double metres, double heading, int speed)
{
    const double toRad = M_PI / 180.0;
    const double delta = metres / 6371000.0;
    const double phi = lat * toRad;
    const double theta = heading * toRad;
    const double phi2 = std::asin(std::sin(phi) * std::cos(delta) +
                                  std::cos(phi) * std::sin(delta) * std::cos(theta));
    const double lambda = std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi),
                                     std::cos(delta) - std::sin(phi) * std::sin(phi2));
    return SpeedCamRecord{phi2 / toRad, lon + lambda / toRad, 1, speed};
}

// Cameras around (lat, lon): many close to the near radius, some well
// inside, some far away, the same places written with longitudes a turn
// apart, and records the cheap bound must leave to the exact formula.
SpeedCamTable camerasAround(double lat, double lon, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    SpeedCamTable table;
    for (int i = 0; i < 3000; ++i) {
        const double heading = 360.0 * unit(random);
        double metres;
        switch (i % 4) {
        case 0:
            metres = 20900.0 + 200.0 * unit(random); // at the radius
            break;
        case 1:
            metres = 21000.0 * unit(random);
            break;
        case 2:
            metres = 40000.0 * unit(random);
            break;
        default:
            metres = 3.0e6 * unit(random);
        }
        SpeedCamRecord cam = cameraAt(lat, lon, metres, heading, i);
        if (i % 7 == 0)
            cam.Longitude += (i % 14 == 0) ? 360.0 : -360.0;
        else if (i % 11 == 0)
            cam.Longitude = std::remainder(cam.Longitude, 360.0);
        table.append(cam);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Past the pole the formula reads a latitude of 95 as 85 on the other
    // side; a longitude wound twice round; no numbers at all.
    for (const SpeedCamRecord &odd :
         {SpeedCamRecord{180.0 - lat, lon + 180.0, 3, 1}, SpeedCamRecord{-180.0 - lat, lon, 3, 2},
          SpeedCamRecord{lat, lon + 720.0, 3, 3}, SpeedCamRecord{lat + 0.01, lon - 1080.0, 3, 4},
          SpeedCamRecord{nan, lon, 3, 5}, SpeedCamRecord{lat, nan, 3, 6},
          SpeedCamRecord{inf, lon, 3, 7}, SpeedCamRecord{lat, -inf, 3, 8}})
        table.append(odd);
    // The last camera far away: the caller's bearing ends on it.
    table.append(cameraAt(lat, lon, 500000.0, 33.0, 99));
    return table;
}

} // namespace

class TestNearCameras : public QObject
{
    Q_OBJECT

private slots:
    void places_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<bool>("someNear"); // the oracle finds cameras near

        QTest::newRow("Munich") << 48.1173 << 11.5166 << true;
        QTest::newRow("equator, zero meridian") << 0.0 << 0.0 << true;
        QTest::newRow("antimeridian east") << 10.0 << 179.99 << true;
        QTest::newRow("antimeridian west") << -35.0 << -179.995 << true;
        QTest::newRow("longitude past 180") << 52.0 << 185.0 << true;
        QTest::newRow("longitude below -180") << -12.0 << -200.0 << true;
        QTest::newRow("north cape") << 71.17 << 25.78 << true;
        QTest::newRow("high north") << 88.7 << 45.0 << true;
        QTest::newRow("near the north pole") << 89.95 << 10.0 << true;
        QTest::newRow("north pole") << 90.0 << 0.0 << true;
        QTest::newRow("near the south pole") << -89.99 << -120.0 << true;
        QTest::newRow("latitude past the pole") << 95.0 << 30.0 << true;
        QTest::newRow("longitude wound round") << 30.0 << 400.0 << true;
        QTest::newRow("no fix") << std::numeric_limits<double>::quiet_NaN() << 0.0 << false;
    }

    // The list holds exactly the cameras the exact formula puts inside the
    // near radius, in table order, and the caller's bearing ends as that
    // scan leaves it; the warner builds the same list around its fix.
    void places()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(bool, someNear);
        for (unsigned seed : {1u, 2u, 3u}) {
            const SpeedCamTable table = camerasAround(lat, lon, seed);
            GPSPosition from;
            from.Latitude = lat;
            from.Longitude = lon;
            TBearing exact;
            const std::vector<SpeedCamRecord> expected =
                reference::nearByEveryCamera(table, from, exact);
            if (someNear)
                QVERIFY(!expected.empty() && int(expected.size()) < table.count() - 500);
            TBearing bearing;
            const std::vector<SpeedCamRecord> near = BuildNearCameraList(table, from, bearing);
            QVERIFY2(sameCameras(near, expected),
                     qPrintable(QStringLiteral("%1 cameras, %2 expected")
                                    .arg(near.size())
                                    .arg(expected.size())));
            QVERIFY(same(bearing.Distance, exact.Distance));
            QVERIFY(same(bearing.Azimuth1, exact.Azimuth1));
            QVERIFY(same(bearing.Azimuth2, exact.Azimuth2));
            QCOMPARE(bearing.iterations(), exact.iterations());

            SpeedCamWarner warner;
            warner.table() = table;
            warner.setFixSource([from] {
                GpsFixState fix;
                fix.SatNum = QStringLiteral("08");
                fix.LastFix = from;
                fix.hasLastFix = true;
                return fix;
            });
            warner.RadarSystemMessageClick(); // on: the list around the fix
            QVERIFY(sameCameras(warner.NearCamTable(), expected));

            // The check over that list: the same distances, bearings and texts,
            // with the radar picture's points and without them.
            for (const bool stationary : {false, true})
                for (const bool points : {true, false}) {
                    GpsFixState fix;
                    fix.SatNum = QStringLiteral("07");
                    fix.Stationary = stationary;
                    fix.LastFix = from;
                    fix.TrueCourse = 30.0 * seed;
                    TBearing b1, b2;
                    const RadarCheck want = reference::checkFormattingEveryCamera(
                        expected, fix, 1.0, 12.5, b1, QLatin1Char(','));
                    const RadarCheck got =
                        checkForRadar(expected, fix, 1.0, 12.5, b2, QLatin1Char(','), points);
                    QVERIFY(same(b2.Distance, b1.Distance));
                    QVERIFY(same(b2.Azimuth2, b1.Azimuth2));
                    QVERIFY(same(got.nearest, want.nearest));
                    QVERIFY(same(got.second, want.second));
                    QCOMPARE(got.limitText, want.limitText);
                    QCOMPARE(got.distanceText, want.distanceText);
                    QCOMPARE(got.secondText, want.secondText);
                    QVERIFY(same(got.bearingToNearest, want.bearingToNearest));
                    QCOMPARE(got.relativeAngle, want.relativeAngle);
                    QCOMPARE(got.cameraTaken, want.cameraTaken);
                    QCOMPARE(got.warn, want.warn);
                    QCOMPARE(got.points.size(), points ? want.points.size() : 0);
                    for (size_t i = 0; i < got.points.size(); ++i) {
                        QVERIFY(same(got.points[i].distanceKm, want.points[i].distanceKm));
                        QVERIFY(same(got.points[i].angle, want.points[i].angle));
                        QCOMPARE(got.points[i].speed, want.points[i].speed);
                    }
                }
        }
    }

    // No camera, or only cameras the formula cannot place: no texts, as
    // before; a list of one gives the second's text its "none" distance.
    void checkWithoutCameras_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<bool>("placeable");
        QTest::newRow("none") << 0 << true;
        QTest::newRow("one") << 1 << true;
        QTest::newRow("only unplaceable") << 2 << false;
    }

    void checkWithoutCameras()
    {
        QFETCH(int, cameras);
        QFETCH(bool, placeable);
        std::vector<SpeedCamRecord> near;
        for (int i = 0; i < cameras; ++i)
            near.push_back(placeable ? SpeedCamRecord{48.12, 11.52, 1, 50}
                                     : SpeedCamRecord{std::nan(""), 11.52, 1, 50});
        GpsFixState fix;
        fix.SatNum = QStringLiteral("05");
        fix.LastFix.Latitude = 48.1173;
        fix.LastFix.Longitude = 11.5166;
        for (const bool points : {true, false}) {
            TBearing b1, b2;
            const RadarCheck want =
                reference::checkFormattingEveryCamera(near, fix, 1.0, 7.0, b1, QLatin1Char('.'));
            const RadarCheck got = checkForRadar(near, fix, 1.0, 7.0, b2, QLatin1Char('.'), points);
            QCOMPARE(got.limitText, want.limitText);
            QCOMPARE(got.distanceText, want.distanceText);
            QCOMPARE(got.secondText, want.secondText);
            QCOMPARE(got.bearingToNearest, want.bearingToNearest);
            QCOMPARE(got.points.size(), points ? want.points.size() : 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestNearCameras)
#include "tst_nearcameras.moc"
