// The radar picture as pixels: where a camera lands, its dot, brackets and
// label by range, and the warning cone's colour; the points the picture is
// drawn from against the exact formula's.
#include "positioning/radarpicture.h"
#include "support/cameracheckreference.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <random>

using namespace velmo;

namespace {
// The picture is square and the car sits in its middle.
constexpr int kSize = 344;
const QPoint kCentre(172, 172);

QImage blank()
{
    // White marks pixels the drawing never touched.
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage background()
{
    // The background is copied into the picture, so its colour 0x204060 marks pixels that show
    // background and nothing drawn over it.
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x40, 0x60));
    return image;
}

QRgb at(const QImage &image, QPoint p)
{
    // Alpha is masked off so pixels compare as plain RGB.
    return image.pixel(p) & 0xFFFFFF;
}

// The point `km` away in direction `heading` on a sphere.
SpeedCamRecord cameraAt(double lat, double lon, double km, double heading, int speed)
{
    const double toRad = M_PI / 180.0;
    // Angular distance on a sphere of radius 6371 km.
    const double delta = km / 6371.0;
    const double phi = lat * toRad;
    const double theta = heading * toRad;
    // The destination-point formula: latitude first, then the longitude offset from it.
    const double phi2 = std::asin(std::sin(phi) * std::cos(delta) +
                                  std::cos(phi) * std::sin(delta) * std::cos(theta));
    const double lambda = std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi),
                                     std::cos(delta) - std::sin(phi) * std::sin(phi2));
    // The longitude is not brought back into ±180°, so a car near the antimeridian gets cameras
    // beyond it.
    return SpeedCamRecord{phi2 / toRad, lon + lambda / toRad, 1, speed};
}

// Where the picture puts a point, and its label.
struct Drawn
{
    QPoint at;
    QString label;
    bool operator==(const Drawn &) const = default;
};

Drawn drawn(const RadarPoint &p, double scale, const QLocale &locale)
{
    // Distance becomes whole pixels by rounding k × km, so two points land on the same pixel when
    // their distances round alike.
    const double k = radarPixelsPerKm(kSize, scale);
    // Two points count as drawn the same when position and label match, even if their exact
    // distances differ.
    return {PolarPoint(kCentre, int(std::lround(k * p.distanceKm)), p.angle),
            radarPointLabel(p.distanceKm, p.speed, locale)};
}

constexpr QRgb kBlack = 0x000000;
constexpr QRgb kRed = 0xFF0000;
// The light orange of the label box.
constexpr QRgb kLabel = 0xFFCC99;
} // namespace

class TestRadarPicture : public QObject
{
    Q_OBJECT

private slots:
    void polarPoint_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPoint>("point");
        // Angle 0 points up, screen y shrinking; angles grow clockwise.
        QTest::newRow("ahead") << 0.0 << QPoint(172, 88);
        QTest::newRow("right") << 90.0 << QPoint(256, 172);
        QTest::newRow("left as minus ninety") << -90.0 << QPoint(88, 172);
        // -90 and 270 land on the same point.
        QTest::newRow("left as 270") << 270.0 << QPoint(88, 172);
        QTest::newRow("behind") << 180.0 << QPoint(172, 256);
        // With radius 84, 84 × sin 35° = 48.2 rounds to 48 and 84 × cos 35° = 68.8 rounds to 69.
        QTest::newRow("cone edge") << 35.0 << QPoint(172 + 48, 172 - 69);
    }
    void polarPoint()
    {
        QFETCH(double, angle);
        QTEST(PolarPoint(kCentre, 84, angle), "point");
    }

    void dotRadius_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("radius");
        // The dot shrinks as the range grows, from 8 pixels at 0.3 km to 3 at 20 km.
        QTest::newRow("20") << 20.0 << 3;
        QTest::newRow("10") << 10.0 << 4;
        QTest::newRow("3") << 3.0 << 4;
        QTest::newRow("2") << 2.0 << 5;
        QTest::newRow("1") << 1.0 << 6;
        QTest::newRow("0.5") << 0.5 << 7;
        QTest::newRow("0.3") << 0.3 << 8;
        // A range not in the list gets radius 1.
        QTest::newRow("off the ladder") << 7.0 << 1;
    }
    void dotRadius()
    {
        QFETCH(double, scale);
        QTEST(radarDotRadius(scale), "radius");
    }

    // At 1 km a camera 0.5 km straight ahead sits 84 pixels above the
    // centre, a dot of radius 6, in brackets, its label on a light orange box.
    void closeCameraWithBracketsAndLabel()
    {
        QImage image = blank();
        double scale = 1.0;
        // Each point is {distance km, angle, speed}; the 1.0 after the list is the cone length in
        // km, and scale is passed by reference.
        drawRadar(image, background(), scale, {{0.5, 0.0, 50}}, 1.0, QLocale(QLocale::German));
        const QPoint p(172, 88);
        QCOMPARE(at(image, p), kBlack);
        // Radius 6 covers 5 pixels to the right of the centre but not 8.
        QCOMPARE(at(image, p + QPoint(5, 0)), kBlack);
        QVERIFY(at(image, p + QPoint(8, 0)) != kBlack);
        QCOMPARE(at(image, p + QPoint(-10, 0)), kRed); // left bracket
        QCOMPARE(at(image, p + QPoint(10, 0)), kRed);  // right bracket
        // The label box sits above and to the right of the dot.
        QCOMPARE(at(image, p + QPoint(15, -13)), kLabel);
        // The label uses the locale's decimal separator.
        QCOMPARE(radarPointLabel(0.5, 50, QLocale(QLocale::German)),
                 QStringLiteral("0,5 km, 50 kmh"));
        QCOMPARE(radarPointLabel(0.5, 50, QLocale(QLocale::English)),
                 QStringLiteral("0.5 km, 50 kmh"));
    }

    // From 5 km on the cameras are plain dots, and the cone takes the black
    // the last dot left.
    void farRangePlainDotsAndBlackCone()
    {
        QImage image = blank();
        double scale = 5.0;
        // 2.5 km at a 5 km range lands 84 pixels out, like 0.5 km at 1 km.
        drawRadar(image, background(), scale, {{2.5, 90.0, 80}}, 1.0, QLocale::c());
        const QPoint p = PolarPoint(kCentre, 84, 90.0);
        QCOMPARE(at(image, p), kBlack);
        // No bracket: ten pixels left of the dot shows background.
        QCOMPARE(at(image, p + QPoint(-10, 0)), 0x204060u);
        QCOMPARE(at(image, PolarPoint(kCentre, 20, 35.0)), kBlack);
    }

    void noCamerasRedCone()
    {
        QImage image = blank();
        // Range 0 is replaced by 1 km and written back to scale, as the next line checks.
        double scale = 0.0; // taken as 1 km
        drawRadar(image, background(), scale, {}, 2.0, QLocale::c());
        QCOMPARE(scale, 1.0);
        // Both cone edges, at 35° and 325°, are red when no camera is drawn.
        QCOMPARE(at(image, PolarPoint(kCentre, 100, 35.0)), kRed);
        QCOMPARE(at(image, PolarPoint(kCentre, 100, 325.0)), kRed);
        // 2 km at 1 km reaches past the edge.
        QCOMPARE(at(image, PolarPoint(kCentre, 160, 35.0)), kRed);
        // A corner outside cone and dots shows background.
        QCOMPARE(at(image, QPoint(5, 5)), 0x204060u);
    }

    // Cameras around the car by the picture's own points and by the exact
    // formula for every camera: the same pixels, dot for dot and label for
    // label, and the same picture. Left out are only cameras that draw
    // nothing on it.
    void pointsDrawTheExactPicture_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("course");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("fromKm"); // the cameras' distances
        QTest::addColumn<double>("toKm");

        // The last column pair is the band of camera distances; 21 km reaches past the 20 km
        // range.
        QTest::newRow("Munich, 1 km") << 48.1173 << 11.5166 << 54.7 << 1.0 << 0.0 << 21.0;
        QTest::newRow("Munich, 0.3 km, close") << 48.1173 << 11.5166 << 301.0 << 0.3 << 0.0 << 1.0;
        QTest::newRow("Munich, 2 km") << 48.1173 << 11.5166 << 0.0 << 2.0 << 0.0 << 6.0;
        QTest::newRow("Munich, 5 km") << 48.1173 << 11.5166 << 180.0 << 5.0 << 0.0 << 21.0;
        QTest::newRow("Munich, 20 km") << 48.1173 << 11.5166 << 97.2 << 20.0 << 0.0 << 21.0;
        QTest::newRow("equator, 20 km") << 0.0 << 0.0 << 359.9 << 20.0 << 0.0 << 21.0;
        QTest::newRow("south, 3 km") << -33.9 << 151.2 << 12.0 << 3.0 << 0.0 << 8.0;
        QTest::newRow("antimeridian, 10 km") << 10.0 << 179.99 << 270.0 << 10.0 << 0.0 << 21.0;
        QTest::newRow("longitude past 180") << 52.0 << 185.0 << 45.0 << 20.0 << 0.0 << 21.0;
        QTest::newRow("far north, 20 km") << 69.9 << 25.78 << 200.0 << 20.0 << 0.0 << 21.0;
        QTest::newRow("north cape, 1 km") << 71.17 << 25.78 << 10.0 << 1.0 << 0.0 << 3.0;
        // Every camera is 12 to 21 km away, past a 5 km or 1 km range.
        QTest::newRow("all off the picture, 5 km")
            << 48.1173 << 11.5166 << 0.0 << 5.0 << 12.0 << 21.0;
        QTest::newRow("all off the picture, 1 km")
            << 48.1173 << 11.5166 << 0.0 << 1.0 << 12.0 << 21.0;
        // A course of 1000° must behave like the same course turned into 0–360.
        QTest::newRow("course past a turn") << 48.1173 << 11.5166 << 1000.0 << 20.0 << 0.0 << 21.0;
        // Every camera within 2 m of the car.
        QTest::newRow("on the car") << 48.1173 << 11.5166 << 0.0 << 0.3 << 0.0 << 0.002;
    }
    void pointsDrawTheExactPicture()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, course);
        QFETCH(double, scale);
        QFETCH(double, fromKm);
        QFETCH(double, toKm);

        std::mt19937 random(4711);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<SpeedCamRecord> cams;
        for (int i = 0; i < 2500; ++i) {
            // Taking the square root of a uniform draw spreads cameras evenly over the area of the
            // disc when fromKm is 0; speeds cycle from 30 to 120.
            cams.push_back(cameraAt(lat, lon, fromKm + (toKm - fromKm) * std::sqrt(unit(random)),
                                    360.0 * unit(random), 30 + 10 * (i % 10)));
        }
        // One camera exactly at the car position, distance zero.
        cams.push_back(SpeedCamRecord{lat, lon, 1, 50}); // right at the car

        GpsFixState fix;
        fix.SatNum = QStringLiteral("08");
        fix.LastFix.Latitude = lat;
        fix.LastFix.Longitude = lon;
        fix.TrueCourse = course;
        TBearing bearing;
        const std::vector<RadarPoint> exact =
            reference::checkFormattingEveryCamera(cams, fix, 1.0, 0.0, bearing, QLatin1Char('.'))
                .points;
        bool leftOut = false;
        // radarPointsIn selects only what fits the frame and sets leftOut when it drops cameras.
        const std::vector<RadarPoint> points =
            radarPointsIn(RadarFrame{QSize(kSize, kSize), scale}, cams, lat, lon, course, &leftOut);

        // The points in order, some left out: those draw nothing.
        const QLocale locale(QLocale::German);
        std::vector<RadarPoint> missing;
        size_t next = 0;
        // Walks both lists in order: each selected point must match the next exact point by pixel
        // and label; exact points without a match are collected as missing.
        for (const RadarPoint &e : exact) {
            if (next < points.size() &&
                drawn(points[next], scale, locale) == drawn(e, scale, locale))
                ++next;
            else
                missing.push_back(e);
        }
        // Every selected point was matched, in the same order.
        QCOMPARE(next, points.size());
        // leftOut is true exactly when some exact point was not selected.
        QCOMPARE(leftOut, !missing.empty());
        // A fresh copy of the range for each drawing, as drawRadar may write it back.
        const auto picture = [&](const std::vector<RadarPoint> &drawnPoints, bool camerasLeftOut) {
            QImage image = blank();
            double range = scale;
            drawRadar(image, background(), range, drawnPoints, 1.0, locale, camerasLeftOut);
            return image;
        };
        // Drawing only the missing points gives the same picture as drawing none, so they draw
        // nothing.
        QVERIFY(picture(missing, true) == picture({}, true));
        const QImage byExact = picture(exact, false);
        const QImage byPoints = picture(points, leftOut);
        // The whole picture from the selected points equals the one from every camera.
        QVERIFY(byExact == byPoints);
    }
};

// Unlike the other tests this one uses QTEST_MAIN, which gives a GUI application object for the
// painting.
QTEST_MAIN(TestRadarPicture)
#include "tst_radarpicture.moc"
