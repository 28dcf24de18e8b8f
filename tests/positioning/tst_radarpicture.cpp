// The radar picture as pixels: where a camera lands, its dot, brackets and
// label by range, and the warning cone's colour.
#include "positioning/radarpicture.h"

#include <QLocale>
#include <QTest>

using namespace velmo;

namespace {
constexpr int kSize = 344;
const QPoint kCentre(172, 172);

QImage blank()
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage background()
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x40, 0x60));
    return image;
}

QRgb at(const QImage &image, QPoint p)
{
    return image.pixel(p) & 0xFFFFFF;
}

constexpr QRgb kBlack = 0x000000;
constexpr QRgb kRed = 0xFF0000;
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
        QTest::newRow("ahead") << 0.0 << QPoint(172, 88);
        QTest::newRow("right") << 90.0 << QPoint(256, 172);
        QTest::newRow("left as minus ninety") << -90.0 << QPoint(88, 172);
        QTest::newRow("left as 270") << 270.0 << QPoint(88, 172);
        QTest::newRow("behind") << 180.0 << QPoint(172, 256);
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
        QTest::newRow("20") << 20.0 << 3;
        QTest::newRow("10") << 10.0 << 4;
        QTest::newRow("3") << 3.0 << 4;
        QTest::newRow("2") << 2.0 << 5;
        QTest::newRow("1") << 1.0 << 6;
        QTest::newRow("0.5") << 0.5 << 7;
        QTest::newRow("0.3") << 0.3 << 8;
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
        drawRadar(image, background(), scale, {{0.5, 0.0, 50}}, 1.0, QLocale(QLocale::German));
        const QPoint p(172, 88);
        QCOMPARE(at(image, p), kBlack);
        QCOMPARE(at(image, p + QPoint(5, 0)), kBlack);
        QVERIFY(at(image, p + QPoint(8, 0)) != kBlack);
        QCOMPARE(at(image, p + QPoint(-10, 0)), kRed); // left bracket
        QCOMPARE(at(image, p + QPoint(10, 0)), kRed);  // right bracket
        QCOMPARE(at(image, p + QPoint(15, -13)), kLabel);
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
        drawRadar(image, background(), scale, {{2.5, 90.0, 80}}, 1.0, QLocale::c());
        const QPoint p = PolarPoint(kCentre, 84, 90.0);
        QCOMPARE(at(image, p), kBlack);
        QCOMPARE(at(image, p + QPoint(-10, 0)), 0x204060u);
        QCOMPARE(at(image, PolarPoint(kCentre, 20, 35.0)), kBlack);
    }

    void noCamerasRedCone()
    {
        QImage image = blank();
        double scale = 0.0; // taken as 1 km
        drawRadar(image, background(), scale, {}, 2.0, QLocale::c());
        QCOMPARE(scale, 1.0);
        QCOMPARE(at(image, PolarPoint(kCentre, 100, 35.0)), kRed);
        QCOMPARE(at(image, PolarPoint(kCentre, 100, 325.0)), kRed);
        // 2 km at 1 km reaches past the edge.
        QCOMPARE(at(image, PolarPoint(kCentre, 160, 35.0)), kRed);
        QCOMPARE(at(image, QPoint(5, 5)), 0x204060u);
    }
};

QTEST_MAIN(TestRadarPicture)
#include "tst_radarpicture.moc"
