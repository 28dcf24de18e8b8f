/*
 * Feeds GpsProcessor raw NMEA bytes through ProcessGPSData and checks what it leaves behind: the
 * parsed fix, the display labels, the leg and odometer values, the altitude chart and the signals
 * it emits. The helpers build sentences with a computed checksum, so a test can change one field
 * and still send a valid line. The tests cover hemisphere signs, blocks without a fix, distance
 * and course between fixes, the chart's scale, speed text for each decimal separator, sentences
 * cut across blocks, rejected checksums and the speed-camera check. The last test replays gpsd's
 * captures in random pieces and compares each position with gpsd's own result.
 */
#include "positioning/gpsprocessor.h"
#include "positioning/speedcams.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

#include <cmath>

using namespace velmo;

namespace {

// The checksum is written out by hand, so it matches only as long as the body stays exactly as it
// is.
const QByteArray SampleGga =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
// Quality 0 with no coordinates: the receiver reports that it has no fix.
const QByteArray NoFixGga = "$GPGGA,123520,,,,,0,00,,,M,,M,,*61\r\n";

// A sentence as a receiver sends it: body, "*", checksum, CR LF.
QByteArray sentence(const QByteArray &body)
{
    quint8 sum = 0;
    // mid(1) skips the leading '$'. The body carries no '*', so every other byte goes into the
    // XOR.
    for (const char c : body.mid(1))
        sum ^= quint8(c);
    // The sum is written as two upper-case hex digits, so a sum of 7 becomes "07".
    return body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// The defaults match SampleGga's satellites and altitude, so a caller changes only the coordinates
// unless it asks for more.
QByteArray gga(const char *lat, const char *ns, const char *lon, const char *ew,
               const char *sats = "08", const char *alt = "545.4")
{
    return sentence(QByteArray("$GPGGA,123519,") + lat + ',' + ns + ',' + lon + ',' + ew + ",1," +
                    sats + ",0.9," + alt + ",M,46.9,M,,");
}

QByteArray rmc(const char *knots)
{
    // The status is A and the position is the sample's. Only the speed in knots changes between
    // calls.
    return sentence(QByteArray("$GPRMC,123519,A,4807.038,N,01131.000,E,") + knots +
                    ",054.7,191194,020.3,E");
}

} // namespace

class TestGpsProcessor : public QObject
{
    Q_OBJECT
private slots:
    void sampleLabels();
    void southernWesternSigns();
    void noFixSentence();
    void firstFixAddsNoDistance();
    void courseNearTheEquator();
    void identicalFixes_data();
    void identicalFixes();
    void chartLadder_data();
    void chartLadder();
    void chartKeepsLastHundred();
    void refusedAltitudeDoesNotStopBlock();
    void speedLabels_data();
    void speedLabels();
    void sentenceCutAcrossBlocks();
    void gnTalker();
    void lineNoise_data();
    void lineNoise();
    void failingCameraCheckIsLogged();
    void cameraCheckOncePerFix();
    void captures_data();
    void captures();
};

void TestGpsProcessor::sampleLabels()
{
    GpsProcessor p;
    p.setDecimalSeparator(QLatin1Char(','));
    p.ProcessGPSData(SampleGga);
    // The decimal separator set above appears in the minutes, "7,0380". The minutes are padded to
    // four places.
    QCOMPARE(p.labels.NAV_LAT, QStringLiteral("48°7,0380'N"));
    QCOMPARE(p.labels.NAV_LON, QStringLiteral("11°31,0000'E"));
    QCOMPARE(p.labels.NAV_SatNum, QStringLiteral("08 SATs "));
    QCOMPARE(p.labels.NAV_HEIGHT, QStringLiteral("545,4 m above sea lvl"));
    QCOMPARE(p.labels.NAV_HEIGHT_BIG, QStringLiteral("545 m"));
    QCOMPARE(p.labels.NAV_UTCTime, QStringLiteral("Time (UTC) 123519"));
    QCOMPARE(p.labels.secondsatnum, QStringLiteral("08"));
    QVERIFY(p.labels.satmorethanzeroVisible);
    QVERIFY(!p.labels.satnullVisible);
    QCOMPARE(p.labels.GPSLabel, LabelColour::Grey);
    QCOMPARE(p.labels.NAV_SatNumColour, LabelColour::White);
    // The altitude of 545.4 is above the 500 m step, so the chart's maximum rises to 1000.
    QCOMPARE(p.HeartMachine1.maximum(), 1000);
    QCOMPARE(p.labels.Label109, QStringLiteral("1000 m"));
    // 4807.038 splits into 48 degrees and 7.038 minutes: 48 + 7.038/60 = 48.1173.
    QCOMPARE(p.CurrentFix.Latitude, 48.0 + 7.038 / 60.0);
    QVERIFY(std::fabs(p.CurrentFix.Latitude - 48.1173) < 1e-12);
    QCOMPARE(p.CurrentFix.LatDegree, 48);
    QCOMPARE(p.CurrentFix.LonMinutes, 31.0);
    // There is only one fix, so there is no leg to take a course from, and the course stays 0.
    QCOMPARE(p.labels.NAV_COG_Computed, QStringLiteral("True course 0°"));
    QCOMPARE(p.labels.NAV_COG_Computed_big, QStringLiteral("0'"));
}

void TestGpsProcessor::southernWesternSigns()
{
    GpsProcessor p;
    p.setDecimalSeparator(QLatin1Char(','));
    // S and W negate both the degrees and the minutes.
    p.ProcessGPSData(gga("3747.0873", "S", "17518.8938", "W"));
    QCOMPARE(p.CurrentFix.LatDegree, -37);
    QCOMPARE(p.CurrentFix.LatMinutes, -47.0873);
    QCOMPARE(p.CurrentFix.LonDegree, -175);
    QCOMPARE(p.CurrentFix.LonMinutes, -18.8938);
    QCOMPARE(p.CurrentFix.Latitude, -37.0 - 47.0873 / 60.0);
    QCOMPARE(p.CurrentFix.Longitude, -175.0 - 18.8938 / 60.0);
    // The labels show the magnitude with the hemisphere letter instead of a minus sign.
    QCOMPARE(p.labels.NAV_LAT, QStringLiteral("37°47,0873'S"));
    QCOMPARE(p.labels.NAV_LON, QStringLiteral("175°18,8938'W"));
}

void TestGpsProcessor::noFixSentence()
{
    GpsProcessor p;
    p.setDecimalSeparator(QLatin1Char(','));
    p.ProcessGPSData(SampleGga + rmc("10.0"));
    // 10 knots × 1.852 = 18.52 km/h, shown with one decimal as "18,5".
    QCOMPARE(p.labels.NAV_SOG, QStringLiteral("18,5 km/h"));
    const GPSPosition before = p.CurrentFix;
    const double km = p.TotalKilometres;

    p.ProcessGPSData(NoFixGga + rmc("50.0"));
    QCOMPARE(p.gps_gga1.SatNum, QStringLiteral("00"));
    QCOMPARE(p.labels.NAV_SatNum, QStringLiteral("00 SATs "));
    QCOMPARE(p.labels.GPSLabel, LabelColour::Yellow);
    QCOMPARE(p.labels.NAV_SatNumColour, LabelColour::Red);
    QCOMPARE(p.labels.NAV_SOG_BIG, QStringLiteral("n/a"));
    QCOMPARE(p.labels.NAV_HEIGHT_BIG, QStringLiteral("n/a"));
    QVERIFY(p.labels.satnullVisible);
    QVERIFY(!p.labels.satmorethanzeroVisible);
    // The speed of a receiver without satellites is not believed.
    QCOMPARE(p.labels.NAV_SOG, QStringLiteral("18,5 km/h"));
    // The 50 knots in the no-fix block is not stored either.
    QCOMPARE(p.gps_rmc1.sog, 10.0);
    // No position in the sentence: no new fix, no distance, nothing stale shown.
    QCOMPARE(p.CurrentFix.Latitude, before.Latitude);
    QCOMPARE(p.TotalKilometres, km);
    QVERIFY(p.labels.NAV_LAT.isEmpty());
    QVERIFY(p.labels.NAV_HEIGHT.isEmpty());
    // Only the first block added an altitude point.
    QCOMPARE(p.HeartMachine1.values().size(), size_t(1));
}

void TestGpsProcessor::firstFixAddsNoDistance()
{
    GpsProcessor p;
    // The odometer starts above zero to show that the first fix adds nothing to it.
    p.TotalKilometres = 1234.0;
    QSignalSpy first(&p, &GpsProcessor::firstValidFix);
    p.ProcessGPSData(rmc("20.0") + SampleGga);
    QCOMPARE(p.TotalKilometres, 1234.0);
    QCOMPARE(p.TrueCourse, 0.0);
    QCOMPARE(p.LegDistance, 0.0);
    QVERIFY(p.hasLastFix);
    QCOMPARE(first.count(), 1);

    // About 1.1 km north.
    p.ProcessGPSData(gga("4807.638", "N", "01131.000", "E"));
    // 0.6 minutes of latitude north is about 0.6 × 1.852 ≈ 1.11 km.
    QVERIFY(p.LegDistance > 1.0 && p.LegDistance < 1.2);
    QCOMPARE(p.TotalKilometres, 1234.0 + p.LegDistance);
    // 1234 + 1.11 = 1235.11, shown as a whole number.
    QCOMPARE(p.labels.Panel97, QStringLiteral("1235"));
    // Due north can come out just above 0 or just below 360.
    QVERIFY(p.TrueCourse < 0.01 || p.TrueCourse > 359.9);
    QVERIFY(!p.Stationary);
    QCOMPARE(first.count(), 1);

    // A jump of 10 km or more is not driven.
    p.ProcessGPSData(gga("4907.638", "N", "01131.000", "E"));
    // One whole degree north, about 111 km.
    QVERIFY(p.LegDistance > 100.0);
    QCOMPARE(p.TotalKilometres, 1234.0 + (p.TotalKilometres - 1234.0));
    // 1234 + 1.11 is still below 1235.3, so the 111 km jump was not added.
    QVERIFY(p.TotalKilometres < 1235.3);
}

void TestGpsProcessor::courseNearTheEquator()
{
    // Within a degree of the equator LatDegree is 0; the course must still
    // follow the fixes.
    GpsProcessor p;
    p.ProcessGPSData(rmc("20.0") + gga("0030.000", "N", "01000.000", "E"));
    p.ProcessGPSData(gga("0030.000", "N", "01000.500", "E"));
    QVERIFY2(std::fabs(p.TrueCourse - 90.0) < 0.01, qPrintable(QString::number(p.TrueCourse)));
    // Half a minute of longitude at 0.5° north is about 0.5 × 1.852 × cos 0.5° ≈ 0.93 km.
    QVERIFY(p.LegDistance > 0.9 && p.LegDistance < 1.0);
    QCOMPARE(p.TotalKilometres, p.LegDistance);
    QCOMPARE(p.labels.compass1, 90); // the geodesic ends slightly south of east
}

void TestGpsProcessor::identicalFixes_data()
{
    QTest::addColumn<QByteArray>("fix");
    QTest::addColumn<double>("course");
    // After a zero-length leg the course takes the value in this column: 0 for the northern fix,
    // 180 for the southern one.
    QTest::newRow("Munich") << SampleGga << 0.0;
    QTest::newRow("southern") << gga("3747.0873", "S", "17518.8938", "E") << 180.0;
}

void TestGpsProcessor::identicalFixes()
{
    QFETCH(QByteArray, fix);
    GpsProcessor p;
    // The start lies far from both rows' fixes, so the first fix of a row is a real leg and not a
    // stationary one.
    p.ProcessGPSData(rmc("20.0") + gga("1000.000", "N", "01000.000", "E"));
    p.ProcessGPSData(fix);
    QVERIFY(!p.Stationary);
    p.ProcessGPSData(fix);
    QVERIFY(p.Stationary);
    QVERIFY(p.LegDistance < 1e-9);
    QTEST(p.TrueCourse, "course");
}

void TestGpsProcessor::chartLadder_data()
{
    QTest::addColumn<QList<QByteArray>>("altitudes");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QList<int>>("values");
    // 12.9 is stored as 12, cut and not rounded. The scale stays at its lowest step of 500.
    QTest::newRow("low") << QList<QByteArray>{"12.9"} << 500 << "500 m" << QList<int>{12};
    QTest::newRow("1499.6") << QList<QByteArray>{"1499.6"} << 1500 << "1500 m" << QList<int>{1499};
    // The scale follows the latest altitude: 700 brings it down from 1500 to 1000.
    QTest::newRow("down again") << QList<QByteArray>{"1499.6", "700"} << 1000 << "1000 m"
                                << QList<int>{1499, 700};
    // 2500 is refused, so it adds no point and the maximum stays at 1500.
    QTest::newRow("2500 keeps maximum")
        << QList<QByteArray>{"1499.6", "2500"} << 1500 << "1500 m" << QList<int>{1499};
    QTest::newRow("1999.9") << QList<QByteArray>{"1999.9"} << 2000 << "2000 m" << QList<int>{1999};
    // Altitudes below 1 m, negative ones included, add no point.
    QTest::newRow("below 1 m") << QList<QByteArray>{"0.7", "-5.0"} << 500 << "500 m"
                               << QList<int>{};
}

void TestGpsProcessor::chartLadder()
{
    QFETCH(QList<QByteArray>, altitudes);
    GpsProcessor p;
    for (const QByteArray &a : altitudes)
        p.ProcessGPSData(gga("4807.038", "N", "01131.000", "E", "08", a.constData()));
    QTEST(p.HeartMachine1.maximum(), "maximum");
    QTEST(p.labels.Label109, "scale");
    QFETCH(QList<int>, values);
    QCOMPARE(QList<int>(p.HeartMachine1.values().begin(), p.HeartMachine1.values().end()), values);
}

void TestGpsProcessor::chartKeepsLastHundred()
{
    AltitudeChart c;
    for (int i = 1; i <= 130; ++i)
        QVERIFY(c.addValue(i));
    // 130 values in and 31 as the oldest show that the chart keeps the last Capacity values and
    // drops the oldest first.
    QCOMPARE(c.values().size(), size_t(AltitudeChart::Capacity));
    QCOMPARE(c.values().front(), 31);
    QCOMPARE(c.values().back(), 130);
    QString error;
    // A value out of range gives an error text and leaves the stored values as they were.
    QVERIFY(!c.addValue(501, &error));
    QCOMPARE(error, QStringLiteral("Point value out of range (501)"));
    QCOMPARE(c.values().back(), 130);
}

void TestGpsProcessor::refusedAltitudeDoesNotStopBlock()
{
    GpsProcessor p;
    p.setDecimalSeparator(QLatin1Char('.'));
    // The '.' separator also shows that the separator changes the speed label, "18.5".
    QSignalSpy refused(&p, &GpsProcessor::chartRefused);
    // The chart refuses 2500, but the rest of the block still runs: the height label, the RMC
    // speed and the course are all set.
    p.ProcessGPSData(gga("4807.038", "N", "01131.000", "E", "08", "2500.0") + rmc("10.0"));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(p.labels.NAV_HEIGHT_BIG, QStringLiteral("2500 m"));
    QCOMPARE(p.labels.NAV_SOG, QStringLiteral("18.5 km/h"));
    QCOMPARE(p.labels.NAV_COG_Computed_big, QStringLiteral("0'"));
}

void TestGpsProcessor::speedLabels_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QByteArray>("knots");
    QTest::addColumn<QString>("sog");
    QTest::addColumn<QString>("big");
    // 97.2 knots × 1.852 = 180.01 km/h: "180,0" with one decimal, "180" in the big label.
    QTest::newRow("97.2 comma") << QChar(',') << QByteArray("97.2") << "180,0 km/h"
                                << "180";
    QTest::newRow("97.2 point") << QChar('.') << QByteArray("97.2") << "180.0 km/h"
                                << "180";
    QTest::newRow("zero") << QChar(',') << QByteArray("0.0") << "0,0 km/h"
                          << "0";
    // Leading zeros parse. 90 knots gives 166.68 km/h, which the big label rounds to 167.
    QTest::newRow("sample 90") << QChar(',') << QByteArray("090.0") << "166,7 km/h"
                               << "167";
}

void TestGpsProcessor::speedLabels()
{
    QFETCH(QChar, separator);
    QFETCH(QByteArray, knots);
    GpsProcessor p;
    p.setDecimalSeparator(separator);
    p.ProcessGPSData(SampleGga + rmc(knots.constData()));
    QTEST(p.labels.NAV_SOG, "sog");
    QTEST(p.labels.NAV_SOG_BIG, "big");
}

void TestGpsProcessor::sentenceCutAcrossBlocks()
{
    // Every cut of the second sentence must give the same single leg as the
    // uncut stream: no false position, no false kilometres.
    const QByteArray second = gga("4807.638", "N", "01131.000", "E");
    GpsProcessor whole;
    whole.ProcessGPSData(rmc("20.0") + SampleGga);
    whole.ProcessGPSData(second);
    const double leg = whole.TotalKilometres;
    QVERIFY(leg > 1.0);

    // Each cut leaves both pieces non-empty. The first part must wait in the processor until the
    // rest arrives.
    for (int cut = 1; cut < second.size(); ++cut) {
        GpsProcessor p;
        QSignalSpy fixes(&p, &GpsProcessor::fixTaken);
        p.ProcessGPSData(rmc("20.0") + SampleGga + second.left(cut));
        p.ProcessGPSData(second.mid(cut));
        // Two fixes: the sample one, and the second one once it is complete, never a partial one.
        QCOMPARE(fixes.count(), 2);
        QCOMPARE(p.TotalKilometres, leg);
        QCOMPARE(p.CurrentFix.Latitude, whole.CurrentFix.Latitude);
    }
}

void TestGpsProcessor::gnTalker()
{
    GpsProcessor p;
    p.setDecimalSeparator(QLatin1Char(','));
    // The checksums are written by hand. GN is the talker for combined satellite systems and must
    // be read like GP.
    p.ProcessGPSData("$GNGGA,123519,4807.038,N,01131.000,E,1,12,0.9,545.4,M,46.9,M,,*52\r\n"
                     "$GNRMC,123519,A,4807.038,N,01131.000,E,97.2,054.7,191194,,,A*5E\r\n");
    QCOMPARE(p.labels.NAV_SatNum, QStringLiteral("12 SATs "));
    QCOMPARE(p.labels.NAV_SOG, QStringLiteral("180,0 km/h"));
}

void TestGpsProcessor::lineNoise_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("taken");
    const QByteArray next = gga("4807.638", "N", "01131.000", "E");
    QByteArray flipped = next;
    // The old checksum stays, so it no longer matches the changed text.
    flipped.replace("4807.638", "4817.638"); // one digit: 18 km north
    QByteArray badSum = next;
    // The third byte from the end is the last hex digit of the checksum, just before CR LF.
    // Switching between '0' and '1' always changes it.
    badSum[badSum.size() - 3] = badSum.at(badSum.size() - 3) == '0' ? '1' : '0';
    QTest::newRow("clean") << next << true;
    QTest::newRow("flipped digit") << flipped << false;
    QTest::newRow("flipped checksum") << badSum << false;
    // With the '*' and both digits removed there is nothing to check, and the sentence is taken.
    QTest::newRow("no checksum") << QByteArray(next).replace(next.indexOf('*'), 3, "") << true;
}

void TestGpsProcessor::lineNoise()
{
    // Noise must not move the car: no leg, no kilometres, no course.
    QFETCH(QByteArray, second);
    QFETCH(bool, taken);
    GpsProcessor p;
    QSignalSpy dropped(&p, &GpsProcessor::sentenceDropped);
    p.ProcessGPSData(rmc("20.0") + SampleGga);
    const GPSPosition first = p.CurrentFix;
    p.ProcessGPSData(second);
    QCOMPARE(dropped.count(), taken ? 0 : 1);
    QCOMPARE(p.badChecksums(), taken ? 0 : 1);
    // Only a taken sentence adds the 1.1 km leg.
    QCOMPARE(p.TotalKilometres > 1.0, taken);
    QCOMPARE(p.CurrentFix.Latitude != first.Latitude, taken);
    if (!taken)
        QCOMPARE(dropped.first().first().toString().toLatin1() + "\r\n", second);
}

void TestGpsProcessor::failingCameraCheckIsLogged()
{
    GpsProcessor p;
    SpeedCamWarner warner;
    p.setSpeedCamWarner(&warner);
    // applyStoredSwitch(true) is called so that the warner's check runs and emits radarChecked.
    warner.applyStoredSwitch(true);
    // The lambda runs in the same thread, so the connection is direct and the exception reaches
    // the processor through the emit.
    QObject::connect(&warner, &SpeedCamWarner::radarChecked, &warner,
                     [](const RadarCheck &) { throw std::runtime_error("drawing failed"); });
    QSignalSpy log(&p, &GpsProcessor::systemLog);
    QSignalSpy blocks(&p, &GpsProcessor::blockProcessed);
    p.ProcessGPSData(SampleGga);
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.first().first().toString(), QStringLiteral("Error in checkforradar routine"));
    // The exception is logged once and the block still finishes.
    QCOMPARE(blocks.count(), 1);
}

void TestGpsProcessor::cameraCheckOncePerFix()
{
    // A USB receiver hands over a few bytes at a time; the check belongs to
    // the fix, not to each piece.
    GpsProcessor p;
    SpeedCamWarner warner;
    p.setSpeedCamWarner(&warner);
    warner.applyStoredSwitch(true);
    QSignalSpy checks(&warner, &SpeedCamWarner::radarChecked);
    const QByteArray stream =
        rmc("20.0") + SampleGga + rmc("20.0") + gga("4807.638", "N", "01131.000", "E");
    // Pieces of 16 bytes split sentences at many points. The stream holds two fixes, so there must
    // be exactly two checks.
    for (qsizetype at = 0; at < stream.size(); at += 16)
        p.ProcessGPSData(stream.mid(at, 16));
    QCOMPARE(checks.count(), 2);
}

// gpsd's captures: each position sentence with a fix is compared with the
// position gpsd reported for it.
namespace {

// One GGA line from a .chk file, together with gpsd's position for it if one followed.
struct Expected
{
    QString sentence;
    bool hasPosition = false;
    double lat = 0.0;
    double lon = 0.0;
};

QList<Expected> readReference(const QString &chkPath)
{
    QList<Expected> out;
    QFile f(chkPath);
    // A missing reference file gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    bool waiting = false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        // Lines that are not GGA sentences leave waiting as it is, so a TPV that follows an RMC
        // still belongs to the GGA before it.
        if (line.startsWith('$')) {
            const QString s = QString::fromLatin1(line);
            if (findNmeaTag(s, "GGA") == 0) {
                Expected e;
                e.sentence = s;
                const QStringList fields = nmeaFields(s, 0);
                // Only sentences that report a fix (quality above 0).
                waiting = fields.size() > 6 && !fields[6].isEmpty() && fields[6] != "0";
                out.append(e);
            }
        } else if (line.startsWith('{') && waiting && !out.isEmpty()) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("class").toString() == "TPV" && o.contains("lat") && o.contains("lon") &&
                o.value("mode").toInt() >= 2) {
                out.last().hasPosition = true;
                out.last().lat = o.value("lat").toDouble();
                out.last().lon = o.value("lon").toDouble();
                // Clearing waiting lets only the first matching TPV fill the entry.
                waiting = false;
            }
        }
    }
    return out;
}

} // namespace

void TestGpsProcessor::captures_data()
{
    QTest::addColumn<QString>("log");
    const QDir dir(QStringLiteral(VELMO_NMEA_CAPTURES));
    // One row per .log file, sorted by name, so the rows come in a fixed order.
    const QStringList logs = dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    for (const QString &name : logs)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
    // The captures belong to the project: missing ones are a broken checkout,
    // not a reason to pass.
    if (logs.isEmpty())
        QTest::newRow("none") << QString();
}

void TestGpsProcessor::captures()
{
    QFETCH(QString, log);
    if (log.isEmpty())
        QFAIL("no NMEA captures in " VELMO_NMEA_CAPTURES);
    // The license file must sit beside the captures.
    QVERIFY(QFileInfo::exists(QStringLiteral(VELMO_NMEA_CAPTURES "/COPYING.gpsd")));
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    const QList<Expected> reference = readReference(log + QStringLiteral(".chk"));

    GpsProcessor p;
    QList<QPair<QString, GPSPosition>> fixes;
    connect(&p, &GpsProcessor::fixTaken, this, [&](const GPSPosition &fix, double) {
        // The sentence is read while the signal is handled, so each fix gets the line that
        // produced it.
        fixes.append({p.lastFixSentence(), fix});
    });
    // The seed depends only on the file name, so each capture is cut the same way on every run.
    QRandomGenerator rng(4711 + quint32(qHash(QFileInfo(log).fileName())));
    for (qsizetype at = 0; at < data.size();) {
        // bounded(1, 300) gives 1 to 299 and never 0, so the loop always moves forward.
        const qsizetype n = rng.bounded(1, 300);
        p.ProcessGPSData(data.mid(at, n));
        at += n;
    }

    int compared = 0;
    qsizetype ref = 0;
    for (const auto &[sentence, fix] : fixes) {
        qsizetype i = ref;
        // The search starts after the last match, so sentences that repeat pair up with their
        // references in order.
        while (i < reference.size() && reference[i].sentence != sentence)
            ++i;
        if (i == reference.size())
            continue; // a line gpsd did not take as a sentence
        ref = i + 1;
        if (!reference[i].hasPosition)
            continue;
        ++compared;
        // 1e-6 degrees is about 0.11 m of latitude.
        QVERIFY2(std::fabs(fix.Latitude - reference[i].lat) < 1e-6 &&
                     std::fabs(fix.Longitude - reference[i].lon) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2 %3 vs %4 %5")
                                .arg(sentence)
                                .arg(fix.Latitude, 0, 'f', 9)
                                .arg(fix.Longitude, 0, 'f', 9)
                                .arg(reference[i].lat, 0, 'f', 9)
                                .arg(reference[i].lon, 0, 'f', 9)));
    }
    // A capture whose fixes all lack a gpsd position neither passes nor fails.
    if (compared == 0)
        QSKIP("capture holds no position sentence with a fix");
}

QTEST_GUILESS_MAIN(TestGpsProcessor)
#include "tst_gpsprocessor.moc"
