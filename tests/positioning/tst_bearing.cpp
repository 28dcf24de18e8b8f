/*
 * Checks TBearing's geodesic distance and azimuths against GeographicLib's GeodSolve tool, and
 * also covers cases that need no reference. initTestCase writes every row of Pairs to one
 * GeodSolve process in inverse mode and keeps its output lines in m_reference, in the same order
 * as Pairs. agreesWithGeographicLib depends on that order and skips when the tool was not found.
 * Coincident points and the normalisation of azimuths are checked without the tool.
 */
#include "positioning/bearing.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

using namespace velmo;

namespace {

// One inverse problem: start and end latitude and longitude in degrees, with the row name.
struct Pair
{
    const char *name;
    double lat1, lon1, lat2, lon2;
};

// Short and long lines, the date line, poles, the equator and near-antipodal
// lines that still converge within the iteration limit.
const Pair Pairs[] = {
    {"short in town", 48.1173, 11.5166, 48.1190, 11.5201},
    {"one metre", 48.0, 11.0, 48.000009, 11.0},
    {"short southern", -37.784788, 175.314897, -37.784791, 175.314890},
    {"200 km", 50.0, 8.0, 51.5, 10.5},
    {"intercontinental", 51.4778, -0.0015, 40.6413, -73.7781},
    {"across the date line", 10.0, 179.5, 10.5, -179.8},
    {"across the date line westwards", -20.0, -179.9, -19.0, 179.2},
    {"to the north pole", 10.0, 20.0, 90.0, 20.0},
    {"from the south pole", -90.0, 0.0, -45.0, 0.0},
    {"along the equator", 0.0, 0.0, 0.0, 50.0},
    {"crossing the equator", -1.5, 30.0, 2.0, 31.0},
    {"near the equator westwards", 0.4, -3.0, 0.2, -3.5},
    {"near antipodal", 0.0, 0.0, 5.0, 175.0},
    {"near antipodal southern", -30.0, 10.0, 29.0, -171.0},
    {"half way round", 40.0, 0.0, -40.0, 170.0},
};

} // namespace

class TestBearing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void agreesWithGeographicLib_data();
    void agreesWithGeographicLib();
    void coincidentPoints_data();
    void coincidentPoints();
    void azimuthsInRange();

private:
    // One GeodSolve output line per entry of Pairs, in the same order; empty when the tool is
    // missing.
    QStringList m_reference;
};

void TestBearing::initTestCase()
{
    // Returning with m_reference empty makes agreesWithGeographicLib skip instead of fail.
    const QString geod = QStandardPaths::findExecutable(QStringLiteral("GeodSolve"));
    if (geod.isEmpty())
        return;
    QProcess p;
    // -i solves the inverse problem, and -p 10 raises the output precision so that the 1e-6 degree
    // and 1e-3 tolerances are meaningful.
    p.start(geod, {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("10")});
    QVERIFY(p.waitForStarted());
    QByteArray input;
    // 17 significant digits write each double so that GeodSolve reads back the same value.
    for (const Pair &pair : Pairs)
        input += QByteArray::number(pair.lat1, 'g', 17) + ' ' +
                 QByteArray::number(pair.lon1, 'g', 17) + ' ' +
                 QByteArray::number(pair.lat2, 'g', 17) + ' ' +
                 QByteArray::number(pair.lon2, 'g', 17) + '\n';
    p.write(input);
    // Closing the input ends GeodSolve's read loop so that it can exit.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    m_reference = QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Exactly one line per pair, otherwise rows would be matched to the wrong reference.
    QCOMPARE(m_reference.size(), qsizetype(std::size(Pairs)));
}

void TestBearing::agreesWithGeographicLib_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(Pairs)); ++i)
        QTest::newRow(Pairs[i].name) << i;
}

// The angle between two azimuths taken the short way round: a=359.9999 and b=0 give fmod 359.9999,
// which is above 180 and becomes -0.0001, so 0.0001 is returned.
static double azimuthDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return std::fabs(d);
}

void TestBearing::agreesWithGeographicLib()
{
    if (m_reference.isEmpty())
        QSKIP("GeodSolve (geographiclib-tools) is not installed");
    QFETCH(int, index);
    const Pair &p = Pairs[index];
    // An inverse-mode line holds azi1, azi2 and s12, separated by blanks.
    const QStringList ref = m_reference[index].split(' ', Qt::SkipEmptyParts);
    QCOMPARE(ref.size(), 3);
    const double azi1 = ref[0].toDouble();
    const double azi2 = ref[1].toDouble();
    const double s12 = ref[2].toDouble();

    TBearing b;
    QVERIFY(b.ComputeBearing(p.lat1, p.lon1, p.lat2, p.lon2));
    // Reaching 100 iterations is treated as the iteration limit, so a lower count means the
    // solution converged.
    QVERIFY2(b.iterations() < 100, "did not converge within the iteration limit");
    // Both distances are in the same unit as GeodSolve's s12, metres, so this allows a millimetre.
    QVERIFY2(std::fabs(double(b.Distance) - s12) < 1e-3,
             qPrintable(QStringLiteral("distance %1 vs %2")
                            .arg(double(b.Distance), 0, 'f', 6)
                            .arg(s12, 0, 'f', 6)));
    QVERIFY2(azimuthDifference(double(b.Azimuth1), azi1) < 1e-6,
             qPrintable(QStringLiteral("azimuth1 %1 vs %2")
                            .arg(double(b.Azimuth1), 0, 'f', 9)
                            .arg(azi1, 0, 'f', 9)));
    QVERIFY2(azimuthDifference(double(b.Azimuth2), azi2) < 1e-6,
             qPrintable(QStringLiteral("azimuth2 %1 vs %2")
                            .arg(double(b.Azimuth2), 0, 'f', 9)
                            .arg(azi2, 0, 'f', 9)));
}

void TestBearing::coincidentPoints_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("azimuth2");
    // The guard offsets decide the direction: 0 where the reduced latitude
    // is above 45 degrees, 180 below (the whole southern hemisphere).
    QTest::newRow("Munich") << 48.1173 << 11.5166 << 0.0;
    QTest::newRow("north 44") << 44.0 << 5.0 << 180.0;
    QTest::newRow("equator") << 0.3 << -3.0 << 180.0;
    QTest::newRow("southern") << -37.78 << 175.31 << 180.0;
}

void TestBearing::coincidentPoints()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, azimuth2);
    TBearing b;
    QVERIFY(b.ComputeBearing(lat, lon, lat, lon));
    QVERIFY(b.Distance >= 0.0L);
    QVERIFY(b.Distance < 1e-6L);
    // An exact comparison, since the guard gives exactly 0 or 180.
    QCOMPARE(double(b.Azimuth2), azimuth2);
}

void TestBearing::azimuthsInRange()
{
    // Straight north and straight west, for the normalisation of negative
    // angles into [0, 360).
    TBearing b;
    // Same latitude, lower longitude: the start azimuth should be close to due west, 270.
    QVERIFY(b.ComputeBearing(48.0, 11.0, 48.0, 10.9));
    QVERIFY(b.Azimuth1 >= 0.0L && b.Azimuth1 < 360.0L);
    QVERIFY(std::fabs(double(b.Azimuth1) - 270.0) < 0.1);
    QVERIFY(b.ComputeBearing(48.0, 11.0, 48.1, 11.0));
    // Due north must arrive as 0, not 360, to lie in [0, 360).
    QVERIFY(std::fabs(double(b.Azimuth2)) < 1e-9);
}

QTEST_GUILESS_MAIN(TestBearing)
#include "tst_bearing.moc"
