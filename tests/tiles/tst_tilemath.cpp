/*
 * Checks the tile arithmetic in three parts. It tests which zoom level suits a viewing altitude at
 * a given latitude, and the flip between north-first and south-first row numbers. It also runs a
 * round trip from a position to world pixels at level 16 and back.
 */
#include "tiles/tilemath.h"

#include <QTest>

using namespace velmo;

class TestTileMath : public QObject
{
    Q_OBJECT
private slots:
    void levelForAltitude_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("altitude");
        QTest::addColumn<int>("level");
        QTest::newRow("1 km") << 48.1 << 1.0 << 16;
        QTest::newRow("2 km") << 48.1 << 2.0 << 15;
        QTest::newRow("4 km") << 48.1 << 4.0 << 14;
        QTest::newRow("256 km") << 48.1 << 256.0 << 8;
        // The extremes give level 19 for a tiny altitude and level 0 for an enormous one, and the
        // pole and a zero altitude also yield level 0.
        QTest::newRow("below the finest level") << 48.1 << 0.001 << 19;
        QTest::newRow("above the whole world") << 48.1 << 1e9 << 0;
        QTest::newRow("equator 1 km") << 0.0 << 1.0 << 16;
        QTest::newRow("pole") << 90.0 << 1.0 << 0;
        QTest::newRow("no altitude") << 48.1 << 0.0 << 0;
    }
    void levelForAltitude()
    {
        QFETCH(double, latitude);
        QFETCH(double, altitude);
        QFETCH(int, level);
        QCOMPARE(tileLevelForAltitude(latitude, altitude), level);
    }

    void tmsRowFlip_data()
    {
        QTest::addColumn<int>("z");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("row");
        QTest::newRow("whole world") << 0 << 0 << 0;
        QTest::newRow("north half") << 1 << 0 << 1;
        QTest::newRow("south half") << 1 << 1 << 0;
        // Level 16 has 65536 rows, so row 22743 counted from the north is 65536 - 1 - 22743 =
        // 42792 counted from the south.
        QTest::newRow("town at 16") << 16 << 22743 << 42792;
    }
    void tmsRowFlip()
    {
        QFETCH(int, z);
        QFETCH(int, y);
        QFETCH(int, row);
        QCOMPARE(tmsRow(z, y), row);
        // The flip is its own inverse, so applying it to the result gives back the original row.
        QCOMPARE(tmsRow(z, row), y);
    }

    void positionToTileAndBack()
    {
        const GeoPoint town{48.137, 11.575};
        const QPointF p = worldPixel(town, 16);
        // Dividing a world pixel by the tile size gives the tile index; the row found here is the
        // one used in the flip data above.
        QCOMPARE(int(p.x()) / kTileSize, 34875);
        QCOMPARE(int(p.y()) / kTileSize, 22743);
        const GeoPoint back = geoOfWorldPixel(p, 16);
        QVERIFY(qAbs(back.latitude - town.latitude) < 1e-9);
        QVERIFY(qAbs(back.longitude - town.longitude) < 1e-9);
    }
};

QTEST_APPLESS_MAIN(TestTileMath)
#include "tst_tilemath.moc"
