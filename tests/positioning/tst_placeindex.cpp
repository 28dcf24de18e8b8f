/*
 * Checks PlaceIndex, which reads a tab-separated places file and names a coordinate by its nearest
 * street within 100 m and its nearest town within 10 km, and PlaceIndexLoader, whose nameAt gives
 * no answer until a file has been loaded. The row helper writes lines in the column layout the
 * index reads, with class P for a town and R for a street. A brute-force scan over every generated
 * place with a flat-earth distance is the oracle for the index's search.
 */
#include "positioning/placeindex.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace velmo;

namespace {
// Only name, coordinates and class vary; the other columns are filled with the same values on
// every row. Coordinates are written with six decimals.
QByteArray row(const char *name, double lat, double lon, const char *cls)
{
    return QByteArray("1\t") + name + "\t" + name + "\t\t" + QByteArray::number(lat, 'f', 6) +
           "\t" + QByteArray::number(lon, 'f', 6) + "\t" + cls + "\tX\tDE\n";
}

// About 100 m and 10 km, north of a point.
constexpr double kDegPerMetre = 1.0 / 111195.0;

// Town, street points every 40 m along a line east of it, and rows a
// hand-written or Windows-made file would hold.
QByteArray fixture()
{
    // A comment, an empty line and a line of blanks, none of which counts as a skipped row.
    QByteArray f = "# a comment\n\n   \n";
    f += row("Velmstadt", 48.14, 11.56, "P");
    for (int i = 0; i < 10; ++i)
        f += row("Mühlenweg", 48.15, 11.58 + i * 0.0005, "R");
    f += "1\tshort row\t48.1\n";                 // too few columns
    f += "1\tBad\tBad\t\tnorth\t11.5\tR\tX\n";   // not a number
    f += "1\tFar\tFar\t\t91.0\t11.5\tR\tX\n";    // out of range
    f += "1\t\t\t\t48.1\t11.5\tR\tX\n";          // no name
    f += "1\tLake\tLake\t\t48.1\t11.5\tH\tLK\n"; // another class
    f += row("Schloßallee", 48.0, 11.0, "R");    // far from every town
    return f;
}

struct Place
{
    QByteArray name;
    double lat;
    double lon;
    bool street;
};

// Equirectangular distance: the longitude difference is shrunk by the cosine of the mean latitude,
// and the hypotenuse in degrees is turned into metres on a sphere of radius 6371008.8 m.
double metres(double lat1, double lon1, double lat2, double lon2)
{
    const double mean = (lat1 + lat2) * 0.5 * M_PI / 180.0;
    const double x = (lon2 - lon1) * std::cos(mean);
    return std::hypot(x, lat2 - lat1) * 6371008.8 * M_PI / 180.0;
}
} // namespace

class TestPlaceIndex : public QObject
{
    Q_OBJECT

private slots:
    void rowsAreReadOrSkippedAndCounted()
    {
        const PlaceIndex index = PlaceIndex::parse(fixture());
        // 12 places: the town, ten street points and Schloßallee.
        QCOMPARE(index.places(), 12);
        // The five bad rows are skipped, the lake of another class among them; comment and blank
        // lines are not counted.
        QCOMPARE(index.skipped(), 5);
        QVERIFY(!index.cut());
    }

    void answers_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("answer");
        // The town is about 1.9 km away (0.01° of latitude, 0.021° of longitude at cos 48° ≈
        // 0.67), well inside 10 km, so street and town are both named.
        QTest::newRow("street with town")
            << 48.15 << 11.581 << QStringLiteral("Mühlenweg, Velmstadt");
        // 95 m and 105 m north of the first street point bracket the 100 m street limit.
        QTest::newRow("95 m from the street")
            << 48.15 + 95 * kDegPerMetre << 11.58 << QStringLiteral("Mühlenweg, Velmstadt");
        QTest::newRow("105 m from the street: town only")
            << 48.15 + 105 * kDegPerMetre << 11.58 << QStringLiteral("Velmstadt");
        // 9.9 km and 10.1 km south of the town bracket the town limit; beyond both limits the
        // answer is "n/a".
        QTest::newRow("9.9 km from the town")
            << 48.14 - 9900 * kDegPerMetre << 11.56 << QStringLiteral("Velmstadt");
        QTest::newRow("10.1 km from the town: n/a")
            << 48.14 - 10100 * kDegPerMetre << 11.56 << QStringLiteral("n/a");
        // Schloßallee is about 15 km from the town, so only the street is named.
        QTest::newRow("street only") << 48.0 << 11.0 << QStringLiteral("Schloßallee");
    }
    void answers()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, answer);
        // The fixture is parsed afresh for every row.
        QCOMPARE(PlaceIndex::parse(fixture()).nameAt(lat, lon), answer);
    }

    void nearestAgreesWithAScanOverEveryPlace()
    {
        // Generated streets and towns around 60° N, where a degree of
        // longitude is half a degree of latitude; the scan is the oracle.
        QRandomGenerator rng(15);
        QList<Place> places;
        QByteArray file;
        for (int i = 0; i < 3000; ++i) {
            // Every 50th place is a town: 60 towns among 3000 places.
            const bool street = i % 50 != 0;
            const QByteArray name = (street ? "S" : "T") + QByteArray::number(i);
            // As the file holds them, to six decimals.
            const double lat = QByteArray::number(60.0 + rng.bounded(0.3), 'f', 6).toDouble();
            const double lon = QByteArray::number(10.0 + rng.bounded(0.6), 'f', 6).toDouble();
            places.append({name, lat, lon, street});
            file += row(name.constData(), lat, lon, street ? "R" : "P");
        }
        const PlaceIndex index = PlaceIndex::parse(file);
        for (int q = 0; q < 400; ++q) {
            // Queries reach about 0.05° and 0.1° past the generated area, so some have no answer.
            const double lat = 59.95 + rng.bounded(0.4);
            const double lon = 9.9 + rng.bounded(0.8);
            const Place *street = nullptr;
            const Place *town = nullptr;
            // The scan starts at the limits and uses <=, so a place exactly at a limit still
            // counts and, on equal distances, the later place wins.
            double streetM = 100;
            double townM = 10000;
            for (const Place &p : places) {
                const double m = metres(lat, lon, p.lat, p.lon);
                if (p.street && m <= streetM) {
                    streetM = m;
                    street = &p;
                } else if (!p.street && m <= townM) {
                    townM = m;
                    town = &p;
                }
            }
            QString expected = QStringLiteral("n/a");
            // Street first, then town, joined by ", "; with only one of them, that name alone.
            if (street && town)
                expected = QString::fromLatin1(street->name + ", " + town->name);
            else if (street || town)
                expected = QString::fromLatin1((street ? street : town)->name);
            QCOMPARE(index.nameAt(lat, lon), expected);
        }
    }

    void theLoaderAnswersOnlyOnceTheIndexIsThere()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("places.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fixture());
        f.close();
        PlaceIndexLoader loader;
        QSignalSpy lines(&loader, &PlaceIndexLoader::systemLog);
        // Before startLoading there is no answer, not even "n/a".
        QVERIFY(!loader.nameAt(48.15, 11.58));
        loader.startLoading(path);
        loader.waitForLoaded();
        QCOMPARE(loader.nameAt(48.15, 11.58), QStringLiteral("Mühlenweg, Velmstadt"));
        // A NaN latitude gives no answer either.
        QVERIFY(!loader.nameAt(std::nan(""), 11.58));
        // Exactly one log line, with the counts from the fixture.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0][0].toString(),
                 QStringLiteral("Places file loaded - places=12, lines skipped=5"));
    }

    void aMissingFileSaysSoAndGivesNoAnswer()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("none.txt"));
        PlaceIndexLoader loader;
        QSignalSpy lines(&loader, &PlaceIndexLoader::systemLog);
        loader.startLoading(path);
        loader.waitForLoaded();
        // A missing file leaves the loader without answers and says so in its single log line.
        QVERIFY(!loader.nameAt(48.15, 11.58));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0][0].toString(),
                 QStringLiteral("Places file not found: ") + path +
                     QStringLiteral(" - no place names for the drivers log"));
    }
};

QTEST_GUILESS_MAIN(TestPlaceIndex)
#include "tst_placeindex.moc"
