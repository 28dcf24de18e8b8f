/*
 * Checks the speed camera warning chain. LoadSpeedCamList reads SpeedCamText.txt into a
 * SpeedCamTable, BuildNearCameraList keeps the cameras closer than 21 km, checkForRadar picks the
 * nearest camera within a cone ahead, and SpeedCamWarner turns a check into labels and into
 * signals for a sound, a frame to send and the alert sliding in and out. WarningRecorder listens
 * to those signals, and helpers place cameras at exact geodesic distances from a fixed car
 * position through TBearing, so the thresholds can be probed closely. The last test assembles a
 * Positioning with a fake serial port and drives GGA and RMC sentences through GpsProcessor past
 * the cameras of the shipped data file.
 */
#include "core/diagnostics.h"
#include "platform/serialport.h"
#include "positioning/gpsprocessor.h"
#include "positioning/positioning.h"
#include "positioning/speedcams.h"
#include "support/fakeplatform.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace velmo;

namespace {

// Keeps what a warning asks of the rest of the shell, by kind and all of it
// in order in `calls`. Listens to a SpeedCamWarner or to a Positioning.
struct WarningRecorder
{
    // A template so the same recorder fits any source with these signal names; each lambda uses
    // the source as context, so its connection ends with the source.
    template <class Source> void listen(Source &source)
    {
        QObject::connect(&source, &Source::waveWanted, &source, [this](const QString &path) {
            sounds << path;
            // Every record also goes into calls with its kind as prefix, so the order across kinds
            // can be checked.
            calls << "wave " + path;
        });
        QObject::connect(&source, &Source::frameToSend, &source, [this](const QString &frame) {
            frames << frame;
            calls << "frame " + frame;
        });
        QObject::connect(&source, &Source::alertSlide, &source, [this](bool in) {
            // alertSlide(true) counts as shown, false as hidden.
            ++(in ? shown : hidden);
            calls << (in ? QStringLiteral("alert in") : QStringLiteral("alert out"));
        });
    }

    QStringList calls;
    QStringList sounds;
    QStringList frames;
    int shown = 0;
    int hidden = 0;
};

// A Diagnostics stub: debugMode can be switched per test and debugOutput collects the lines.
class DebugLines : public Diagnostics
{
public:
    bool debugMode() const override { return debug; }
    void debugOutput(const QString &text) override { lines << text; }
    bool debug = false;
    QStringList lines;
};

const double CarLat = 48.1173;
const double CarLon = 11.5166;

// The latitude due north of the car at a geodesic distance (bisection; the
// point found is not nearer than km).
double latitudeNorthAt(double km)
{
    // Bisection between the car and one degree north, about 111 km, which bounds the km it can
    // reach.
    TBearing b;
    double lo = CarLat, hi = CarLat + 1.0;
    // 200 halvings go far past double precision, so hi ends next to lo. With km 0 no distance is
    // below it, and hi comes down to CarLat itself.
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        b.ComputeBearing(CarLat, CarLon, mid, CarLon);
        (b.Distance / 1000.0L < km ? lo : hi) = mid;
    }
    return hi;
}

GpsFixState movingAt(double lat, double lon, double course)
{
    // Eight satellites, moving and with a last fix: the state in which the tests expect checks to
    // warn.
    GpsFixState s;
    s.SatNum = QStringLiteral("08");
    s.Stationary = false;
    s.LastFix.Latitude = lat;
    s.LastFix.Longitude = lon;
    s.hasLastFix = true;
    s.TrueCourse = course;
    return s;
}

SpeedCamRecord cam(double lat, double lon, int speed = 50)
{
    SpeedCamRecord r;
    r.Latitude = lat;
    r.Longitude = lon;
    r.CamType = 1;
    // The tests use Speed as a tag to tell cameras apart in results.
    r.Speed = speed;
    return r;
}

// A sentence as a receiver sends it: body, "*", checksum, CR LF.
QByteArray sentence(const QByteArray &body)
{
    quint8 sum = 0;
    // XOR of every byte after the '$', written as two upper-case hex digits, zero-padded, so a sum
    // of 5 gives "05".
    for (const char c : body.mid(1))
        sum ^= quint8(c);
    return body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

QByteArray ggaAt(double lat, double lon)
{
    // Writes ddmm.mmmmm or dddmm.mmmmm: for 48.1173 the degrees are 48 and the minutes 0.1173 × 60
    // = 7.038, padded to "07.03800", giving "4807.03800".
    const auto part = [](double v, int width) {
        const double a = std::fabs(v);
        const int deg = int(a);
        return QByteArray::number(deg).rightJustified(width, '0') +
               QByteArray::number((a - deg) * 60.0, 'f', 5).rightJustified(8, '0');
    };
    // The hemisphere letter comes from the sign, the digits from the absolute value; fix quality 1
    // and nine satellites.
    return sentence("$GPGGA,120000.00," + part(lat, 2) + (lat < 0 ? ",S," : ",N,") + part(lon, 3) +
                    (lon < 0 ? ",W" : ",E") + ",1,09,0.9,520.0,M,47.0,M,,");
}

} // namespace

class TestSpeedCams : public QObject
{
    Q_OBJECT
private slots:
    // lineWithCommaLocale changes the default locale, so it is reset after every test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void loadFile_data();
    void loadFile();
    void loadMissingAndUnreadable();
    void loadCutsAtCapacity();
    void lineWithCommaLocale();

    void nearListRadius();
    void nearestAndSecond_data();
    void nearestAndSecond();
    void warningCone_data();
    void warningCone();
    void noCheckWithoutFixOrStanding();
    void warningNotExtendedWhileShown();
    void switchOnOff();
    void sensitivitySteps();
    void drivePastShippedCameras();
};

void TestSpeedCams::loadFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("lat0");
    QTest::addColumn<double>("lon0");
    QTest::addColumn<int>("speed0");

    // The header names X before Y: each line holds longitude first, then latitude.
    const QByteArray header = "X,Y,TYPE,SPEED,DIRTYPE,DIRECTION";
    QTest::newRow("header only") << header + "\r\n" << 0 << 0.0 << 0.0 << 0;
    QTest::newRow("CR LF") << header + "\r\n11.5166,48.1173,1,50,0,0\r\n11.6,48.2,1,70,0,0\r\n"
                           << 2 << 48.1173 << 11.5166 << 50;
    // A header line is recognised anywhere in the file, with CR LF too, and is not counted.
    QTest::newRow("header anywhere, CR LF header")
        << "11.5166,48.1173,1,50,0,0\n" + header + "\r\n11.6,48.2,1,70,0,0" << 2 << 48.1173
        << 11.5166 << 50;
    // Empty fields are skipped, so the line reads as longitude, latitude, type and speed.
    QTest::newRow("leading empty field")
        << QByteArray(",11.5166,,48.1173,1,50\n") << 1 << 48.1173 << 11.5166 << 50;
    // Lines that fail still take an entry: "x1" stops the first line with speed 0, and "abc"
    // counts as well, giving 3.
    QTest::newRow("bad line takes an entry")
        << QByteArray("11.5166,48.1173,x1,50,0,0\nabc\n11.6,48.2,1,70\n") << 3 << 48.1173 << 11.5166
        << 0;
    // A line with only a longitude is kept, latitude 0.
    QTest::newRow("short line") << QByteArray("11.5166\n") << 1 << 0.0 << 11.5166 << 0;
}

void TestSpeedCams::loadFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("SpeedCamText.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    SpeedCamTable table;
    QStringList log;
    // Takes the directory and a logger and returns how many entries the table got.
    const int n = LoadSpeedCamList(dir.path(), &table, [&](const QString &s) { log << s; });
    QCOMPARE(n, count);
    QCOMPARE(table.count(), count);
    // Each successful load writes exactly one log line, with the count.
    QCOMPARE(log, QStringList{QStringLiteral("SpeedCam list created - items=%1").arg(count)});
    if (count > 0) {
        QTEST(table.at(0).Latitude, "lat0");
        QTEST(table.at(0).Longitude, "lon0");
        QTEST(table.at(0).Speed, "speed0");
    }
}

void TestSpeedCams::loadMissingAndUnreadable()
{
    QTemporaryDir dir;
    SpeedCamTable table;
    QStringList log;
    const auto logger = [&](const QString &s) { log << s; };
    // A missing file returns 0 and logs only that the system is disabled.
    QCOMPARE(LoadSpeedCamList(dir.path(), &table, logger), 0);
    QCOMPARE(log, QStringList{"File SpeedCamText.txt not found - speed control system disabled"});

    log.clear();
    // A directory under the file's name exists but cannot be read: an error line, then a count
    // line with 0.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("SpeedCamText.txt")));
    QCOMPARE(LoadSpeedCamList(dir.path(), &table, logger), 0);
    QCOMPARE(log, (QStringList{"Error in load SpeedCamText subroutine",
                               "SpeedCam list created - items=0"}));
}

void TestSpeedCams::loadCutsAtCapacity()
{
    QTemporaryDir dir;
    // The name differs in case from SpeedCamText.txt and must still be found.
    QFile f(dir.filePath(QStringLiteral("speedcamtext.TXT"))); // case-insensitive look-up
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Five lines more than the table can take.
    for (int i = 0; i < SpeedCamTable::Capacity + 5; ++i)
        f.write("11.5,48.1,1," + QByteArray::number(i % 200) + "\n");
    f.close();
    SpeedCamTable table;
    QStringList log;
    LoadSpeedCamList(dir.path(), &table, [&](const QString &s) { log << s; });
    // The table stops at Capacity; the first log line says the list was cut and the second gives
    // the count, expected as 19998.
    QCOMPARE(table.count(), SpeedCamTable::Capacity);
    QCOMPARE(log.size(), 2);
    QVERIFY(log[0].contains(QStringLiteral("list cut")));
    QCOMPARE(log[1], QStringLiteral("SpeedCam list created - items=19998"));
}

void TestSpeedCams::lineWithCommaLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SpeedCamRecord r;
    bool complete = false;
    // The number is read with a point although the default locale now uses a comma; complete
    // reports that all fields were present.
    QVERIFY(parseSpeedCamLine(QStringLiteral("11.5166,48.1173,1,50,0,0"), &r, &complete));
    QVERIFY(complete);
    QCOMPARE(r.Latitude, 48.1173);
    QCOMPARE(r.Longitude, 11.5166);
    QCOMPARE(r.CamType, 1);
    QCOMPARE(r.Speed, 50);
    // The header line is not a camera.
    QVERIFY(!parseSpeedCamLine(QStringLiteral("X,Y,TYPE,SPEED,DIRTYPE,DIRECTION"), &r));
}

void TestSpeedCams::nearListRadius()
{
    SpeedCamTable table;
    // 20.9 km is kept, 21.0 km is dropped, and a camera on the car is kept; the table order
    // survives, as the tags 1 and 3 show.
    table.append(cam(latitudeNorthAt(20.9), CarLon, 1));
    table.append(cam(latitudeNorthAt(21.0), CarLon, 2));
    table.append(cam(CarLat, CarLon, 3));
    GPSPosition from;
    from.Latitude = CarLat;
    from.Longitude = CarLon;
    TBearing b;
    const auto near = BuildNearCameraList(table, from, b);
    QCOMPARE(near.size(), size_t(2));
    QCOMPARE(near[0].Speed, 1);
    QCOMPARE(near[1].Speed, 3);
}

void TestSpeedCams::nearestAndSecond_data()
{
    QTest::addColumn<QList<double>>("distances");
    QTest::addColumn<QString>("distanceText");
    QTest::addColumn<QString>("secondText");
    // Whatever the order in the list, the nearest camera gives the distance text and the next the
    // second text.
    QTest::newRow("300 then 700") << QList<double>{0.3, 0.7} << "in 300 m"
                                  << "2nd in 700m";
    QTest::newRow("700 then 300") << QList<double>{0.7, 0.3} << "in 300 m"
                                  << "2nd in 700m";
    QTest::newRow("three") << QList<double>{2.0, 0.3, 0.7} << "in 300 m"
                           << "2nd in 700m";
    // With one camera the second text carries 1000000000m.
    QTest::newRow("single") << QList<double>{0.3} << "in 300 m"
                            << "2nd in 1000000000m";
}

void TestSpeedCams::nearestAndSecond()
{
    QFETCH(QList<double>, distances);
    std::vector<SpeedCamRecord> near;
    for (double km : distances)
        near.push_back(cam(latitudeNorthAt(km), CarLon, int(km * 100)));
    TBearing b;
    const RadarCheck r =
        checkForRadar(near, movingAt(CarLat, CarLon, 0.0), 1.0, 0.0, b, QLatin1Char(','));
    QTEST(r.distanceText, "distanceText");
    QVERIFY(r.secondText.has_value());
    QTEST(*r.secondText, "secondText");
    QCOMPARE(r.limitText, QStringLiteral("30"));
    // Every near camera yields one radar point.
    QCOMPARE(r.points.size(), size_t(distances.size()));
    QVERIFY(r.warn);
}

void TestSpeedCams::warningCone_data()
{
    QTest::addColumn<int>("rel");
    QTest::addColumn<double>("km");
    QTest::addColumn<bool>("warn");
    // The cone reaches 35° to either side: 35 and 325 warn, 36 and 324 do not; 1.05 km lies past
    // the 1 km distance.
    QTest::newRow("ahead") << 0 << 0.9 << true;
    QTest::newRow("35") << 35 << 0.9 << true;
    QTest::newRow("36") << 36 << 0.9 << false;
    QTest::newRow("324") << 324 << 0.9 << false;
    QTest::newRow("325") << 325 << 0.9 << true;
    QTest::newRow("behind") << 180 << 0.9 << false;
    QTest::newRow("beyond the distance") << 0 << 1.05 << false;
}

void TestSpeedCams::warningCone()
{
    QFETCH(int, rel);
    QFETCH(double, km);
    QFETCH(bool, warn);
    // A camera east of the car, the course turned so that it lies at rel.
    TBearing b;
    double lon = CarLon;
    // Walks east by halving steps until the camera lies just under km from the car.
    for (double step = 0.01; step > 1e-9; step /= 2) {
        b.ComputeBearing(CarLat, CarLon, CarLat, lon + step);
        if (b.Distance / 1000.0L < km)
            lon += step;
    }
    b.ComputeBearing(CarLat, CarLon, CarLat, lon);
    const double az = double(b.Azimuth2);
    // The course is trunc(az) − rel, turned into 0–360 (the +720 keeps fmod's argument positive),
    // plus half a degree, so az − course stays within half a degree of rel; with az 89.99 and rel
    // 35 the course is 54.5.
    const double course = std::fmod(std::trunc(az) - rel + 720.0, 360.0) + 0.5;

    WarningRecorder sink;
    SpeedCamWarner w;
    sink.listen(w);
    GpsFixState fix = movingAt(CarLat, CarLon, course);
    w.setFixSource([&] { return fix; });
    w.setWarningSound(QStringLiteral("/sounds/warn.wav"));
    w.table().append(cam(CarLat, lon, 60));
    // The click turns warnings on and fills the near table from the current fix.
    w.RadarSystemMessageClick();
    QCOMPARE(w.NearCamTable().size(), size_t(1));

    const RadarCheck r = w.checkforradar();
    QCOMPARE(r.relativeAngle, rel);
    QCOMPARE(r.warn, warn);
    // One frame only when the check warns.
    QCOMPARE(sink.frames, warn ? QStringList{QStringLiteral("t1F62B1F1\r")} : QStringList{});
    QCOMPARE(sink.sounds.size(), warn ? 1 : 0);
    QCOMPARE(sink.shown, warn ? 1 : 0);
    QCOMPARE(w.alertTimerActive(), warn);
    QCOMPARE(w.Alert_RadarWarning_limit, QStringLiteral("60"));
    QCOMPARE(w.BearingToNearest, az);
    QCOMPARE(w.radarPoints.size(), size_t(1));
    // The radar point's angle is the bearing minus the course, not brought into 0–360.
    QCOMPARE(w.radarPoints[0].angle, az - course);
}

void TestSpeedCams::noCheckWithoutFixOrStanding()
{
    WarningRecorder sink;
    SpeedCamWarner w;
    sink.listen(w);
    GpsFixState fix = movingAt(CarLat, CarLon, 0.0);
    w.setFixSource([&] { return fix; });
    // Two cameras ahead at 300 m and 500 m.
    w.table().append(cam(latitudeNorthAt(0.3), CarLon));
    w.table().append(cam(latitudeNorthAt(0.5), CarLon));
    w.RadarSystemMessageClick();
    w.checkforradar();
    QCOMPARE(w.Second_RadarWarning_distance, QStringLiteral("2nd in 500m"));
    QCOMPARE(w.radarPoints.size(), size_t(2));
    const int frames = sink.frames.size();

    // Standing still: no warning, the distance label drops to "in " and the limit empties.
    fix.Stationary = true;
    RadarCheck r = w.checkforradar();
    QVERIFY(!r.warn);
    QCOMPARE(w.RadarWarning_distance, QStringLiteral("in "));
    QCOMPARE(w.Alert_RadarWarning_limit, QString());
    // The second label and the radar picture keep the last moving check.
    QCOMPARE(w.Second_RadarWarning_distance, QStringLiteral("2nd in 500m"));
    QCOMPARE(w.radarPoints.size(), size_t(2));
    // A stationary fix shows the GPS label grey.
    QCOMPARE(r.gpsLabel, LabelColour::Grey);

    fix.Stationary = false;
    // "00" satellites counts as no fix: a white GPS label, a red satellite label, and no new
    // frame.
    fix.SatNum = QStringLiteral("00");
    r = w.checkforradar();
    QVERIFY(!r.warn);
    QCOMPARE(r.gpsLabel, LabelColour::White);
    QCOMPARE(r.navSatNum, LabelColour::Red);
    QCOMPARE(sink.frames.size(), frames);
}

void TestSpeedCams::warningNotExtendedWhileShown()
{
    WarningRecorder sink;
    SpeedCamWarner w;
    sink.listen(w);
    GpsFixState fix = movingAt(CarLat, CarLon, 0.0);
    w.setFixSource([&] { return fix; });
    w.table().append(cam(latitudeNorthAt(0.4), CarLon));
    w.RadarSystemMessageClick();

    w.checkforradar();
    w.checkforradar();
    w.checkforradar();
    // Every block warns again, but the display period is the first one's.
    QCOMPARE(sink.frames.size(), 3);
    QCOMPARE(sink.shown, 3);
    QVERIFY(sink.sounds.isEmpty()); // no sound chosen
    QCOMPARE(w.alertTimerStarts(), 1);
    QVERIFY(w.alertTimerActive());

    // The timer handler slides the alert out, stops itself, resets the message and sets the
    // refresh interval back to RefreshInterval.
    w.AlertDisappearTimerTimer();
    QCOMPARE(sink.hidden, 1);
    QVERIFY(!w.alertTimerActive());
    QCOMPARE(w.RadarSystemMessage, QStringLiteral("now On"));
    QCOMPARE(w.refreshTimerInterval(), SpeedCamWarner::RefreshInterval);

    // After the alert ended, a warning starts the timer anew.
    w.checkforradar();
    QCOMPARE(w.alertTimerStarts(), 2);

    // The alarm test shows the warning without the CAN frame.
    w.AlertDisappearTimerTimer();
    w.setWarningSound(QStringLiteral("/sounds/warn.wav"));
    w.Button75Click();
    // Four frames: three from the first checks and one from the check after the alert; the alarm
    // test adds none.
    QCOMPARE(sink.frames.size(), 4);
    // Now that a sound is chosen, the alarm test plays it.
    QCOMPARE(sink.sounds, QStringList{QStringLiteral("/sounds/warn.wav")});
    QCOMPARE(w.alertTimerStarts(), 3);
}

void TestSpeedCams::switchOnOff()
{
    WarningRecorder sink;
    SpeedCamWarner w;
    sink.listen(w);
    GpsFixState fix = movingAt(CarLat, CarLon, 0.0);
    w.setFixSource([&] { return fix; });
    w.table().append(cam(latitudeNorthAt(5.0), CarLon));
    // The stored switch off hides the shield, stops the refresh timer and leaves the near table
    // empty.
    w.applyStoredSwitch(false);
    QCOMPARE(w.RadarSystemMessage, QStringLiteral("now Off"));
    QVERIFY(!w.speedshieldVisible);
    QVERIFY(!w.refreshTimerActive());
    QVERIFY(w.NearCamTable().empty());

    QSignalSpy switched(&w, &SpeedCamWarner::switched);
    // A click toggles: here on, with the labels shown, the refresh timer at 200000 and the 5 km
    // camera in the near table.
    w.RadarSystemMessageClick();
    QVERIFY(w.Global_radarwarning());
    QCOMPARE(w.RadarSystemMessage, QStringLiteral("now On"));
    QVERIFY(w.sensorlabelVisible);
    QVERIFY(w.speedshieldVisible);
    QVERIFY(w.refreshTimerActive());
    QCOMPARE(w.refreshTimerInterval(), 200000);
    QCOMPARE(w.NearCamTable().size(), size_t(1));

    w.RadarSystemMessageClick();
    QVERIFY(!w.Global_radarwarning());
    QCOMPARE(w.RadarSystemMessage, QStringLiteral("now Off"));
    QVERIFY(!w.sensorlabelVisible);
    QVERIFY(!w.speedshieldVisible);
    QVERIFY(!w.refreshTimerActive());
    // switched is sent on each toggle.
    QCOMPARE(switched.count(), 2);
}

void TestSpeedCams::sensitivitySteps()
{
    SpeedCamWarner w;
    w.setDecimalSeparator(QLatin1Char(','));
    // The default 1.0 km, written with the separator set just before.
    QCOMPARE(w.RadarSensitivityLabel, QStringLiteral("1,0 km"));
    QSignalSpy redraw(&w, &SpeedCamWarner::redrawRequested);
    // Each click lowers the distance by 0.1 km: ten clicks give 0.1 km, each with one redraw
    // request.
    for (int i = 0; i < 10; ++i)
        w.Panel41Click();
    QCOMPARE(w.RadarSensitivityLabel, QStringLiteral("0,1 km"));
    // Ten steps of 0.1 need not land exactly on 0.1, hence the range.
    QVERIFY(w.RadarWarningDistance > 0.05 && w.RadarWarningDistance < 0.15);
    QCOMPARE(redraw.count(), 10);
    // 25 raising clicks from 0.1 km give 0.1 + 25 × 0.1 = 2.6 km.
    for (int i = 0; i < 25; ++i)
        w.Panel42Click();
    QCOMPARE(w.RadarSensitivityLabel, QStringLiteral("2,6 km"));
}

void TestSpeedCams::drivePastShippedCameras()
{
    // The shipped sample list, a drive due north towards its first camera
    // with warnings on from the start: the near table built at start lies
    // around 0/0, the first fix must rebuild it. The parts are put together
    // as the shell has them.
    DebugLines debug;
    // Positioning owns the fake port and reports through the debug stub.
    Positioning positioning(std::make_unique<FakeSerialPort>(), debug);
    SpeedCamWarner &w = positioning.warner();
    GpsProcessor &p = positioning.processor();
    WarningRecorder sink;
    // The recorder listens to Positioning, so it sees the signals as the rest of the shell gets
    // them.
    sink.listen(positioning);
    w.setWarningSound(QStringLiteral("warn.wav"));
    QStringList log;
    QObject::connect(&positioning, &Positioning::systemLog, [&](const QString &s) { log << s; });
    // The load's count line reaches Positioning's systemLog.
    QVERIFY(w.LoadSpeedCamList(QStringLiteral(VELMO_SOURCE_DIR "/data")) > 0);
    QCOMPARE(log.last(), QStringLiteral("SpeedCam list created - items=%1").arg(w.table().count()));
    // The list's trace is for debug mode only.
    QVERIFY(debug.lines.isEmpty());
    debug.debug = true;
    // Loading through Positioning in debug mode traces opening and closing the file.
    positioning.loadSpeedCams(QStringLiteral(VELMO_SOURCE_DIR "/data"));
    QCOMPARE(debug.lines.first(), QStringLiteral("SpeedCamText.txt file opened"));
    QCOMPARE(debug.lines.last(), QStringLiteral("SpeedCamText.txt file closed"));
    debug.debug = false;
    // Warnings on before any fix; no camera lies near the start position.
    w.applyStoredSwitch(true);
    QVERIFY(w.NearCamTable().empty());

    // An RMC without position but with speed 27.0 knots and course 0, so every block counts as
    // moving due north.
    const QByteArray speed = "$GPRMC,120000.00,A,,,,,27.0,0.0,010124,,,A*55\r\n";
    int warnedAt = -1;
    for (int step = 0; step <= 20; ++step) {
        // latitudeNorthAt(0.0) is CarLat, so the drive starts 0.02° (about 2.2 km) south and
        // closes in by 0.001° a step.
        const double lat = latitudeNorthAt(0.0) - 0.02 + step * 0.001; // ~111 m a step
        // Each block holds a GGA and the RMC, as one read from a receiver.
        p.ProcessGPSData(ggaAt(lat, CarLon) + speed);
        // The first fix rebuilds the near table around the car.
        if (step == 0)
            QVERIFY(!w.NearCamTable().empty());
        if (warnedAt < 0 && !sink.frames.isEmpty())
            warnedAt = step;
    }
    // About 2.2 km out at the start: the warning comes within 1 km.
    QVERIFY2(warnedAt >= 11 && warnedAt <= 12, qPrintable(QString::number(warnedAt)));
    QCOMPARE(sink.frames.first(), QStringLiteral("t1F62B1F1\r"));
    // The sound is asked for first, then the frame, then the alert.
    QCOMPARE(sink.calls.mid(0, 3), (QStringList{"wave warn.wav", "frame t1F62B1F1\r", "alert in"}));
    // The limit shown is the first camera's speed, 50.
    QCOMPARE(w.Alert_RadarWarning_limit, QStringLiteral("50"));
    QCOMPARE(p.labels.GPSLabel, LabelColour::Grey);

    // Warnings off: the next block empties the camera labels.
    w.RadarSystemMessageClick();
    // The block after switching off clears the distance and limit labels.
    p.ProcessGPSData(ggaAt(CarLat, CarLon) + speed);
    QVERIFY(w.RadarWarning_distance.isEmpty());
    QVERIFY(w.Alert_RadarWarning_limit.isEmpty());

    // The end of the display period takes the alert away.
    w.AlertDisappearTimerTimer();
    // The timer end still slides the alert out after warnings were switched off.
    QCOMPARE(sink.calls.last(), QStringLiteral("alert out"));
}

QTEST_GUILESS_MAIN(TestSpeedCams)
#include "tst_speedcams.moc"
