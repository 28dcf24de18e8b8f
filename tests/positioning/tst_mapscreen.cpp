/*
 * Tests MapScreen inside the full Application, which Shell builds on a temporary program folder,
 * with debug output captured and optional text appended to VelmoA.ini before the form is created.
 * The first visit to the drivers' log screen creates the map and shows it. The cases check that
 * creation sequence, the panel text when tiles are missing or creation throws, and drawing from a
 * FakeTileSource. They also cover keys sent through the dispatcher and following the car from
 * fixes fed as NMEA sentences, and they check that tiles are requested only while the map shows.
 * The last case checks the [Map] section written by SaveSettings.
 */
#include "core/timers.h"
#include "input/dispatcher.h"
#include "positioning/gpspanel.h"
#include "positioning/gpsprocessor.h"
#include "positioning/mapscreen.h"
#include "positioning/mapview.h"
#include "positioning/positioning.h"
#include "positioning/positioningmodule.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "support/fakeplatform.h"
#include "support/faketilesource.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineF>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <stdexcept>

using namespace velmo;

namespace {

// Builds an NMEA sentence: the checksum is the XOR of every byte after the leading '$', appended
// after '*' as two upper-case hex digits, so a sum of 0x0A becomes "*0A".
QString sentence(const QByteArray &body)
{
    quint8 sum = 0;
    for (const char c : body.mid(1))
        sum ^= quint8(c);
    return QString::fromLatin1(body + '*' +
                               QByteArray::number(sum, 16).rightJustified(2, '0').toUpper());
}

// Writes a coordinate as NMEA degrees and minutes: whole degrees padded to width, then minutes
// with five decimals padded to eight characters; 48.1420 with width 2 gives 48 and 0.1420 × 60 =
// 8.52, so "4808.52000". Only positive values are used, since fix always writes N and E.
QByteArray degrees(double v, int width)
{
    const int deg = int(v);
    return QByteArray::number(deg).rightJustified(width, '0') +
           QByteArray::number((v - deg) * 60.0, 'f', 5).rightJustified(8, '0');
}

// The whole shell on a temporary program folder, the debugger output kept.
struct Shell
{
    // Declared first, so the folder is removed only after form is destroyed.
    QTemporaryDir home;
    FakePlatform fake;
    std::unique_ptr<Application> form;
    // Every line sent to the core's debugSink, in order.
    QStringList debugLines;

    explicit Shell(const QByteArray &settings = {})
    {
        seedTestFolder(home.path());
        // A default-constructed QByteArray is null, so the seeded VelmoA.ini stays as it is; given
        // settings are appended after the seeded sections.
        if (!settings.isNull()) {
            QFile ini(home.filePath(QStringLiteral("VelmoA.ini")));
            ini.open(QIODevice::Append);
            ini.write(settings);
        }
        form = std::make_unique<Application>(fake.platform(), QStringList{"velmo", "/DEBUG"},
                                             home.path());
        // The sink is set before FormCreate so that lines written during creation are caught.
        form->core().debugSink = [this](const QString &l) { debugLines << l; };
        form->FormCreate();
    }
    MapScreen &map() { return *form->positioningModule().mapScreen(); }
    KeyDispatcher &keys() { return form->dispatcher(); }
    // This first visit to the drivers' log screen is what creates the map and switches to it.
    void firstLogVisit() { form->SetScreen(pageOf(ScreenId::Fahrtenbuch)); }
    // A fix with satellites (or without), as the receiver sends it.
    void fix(double lat, double lon, const QByteArray &sats = "09")
    {
        GpsProcessor &gps = form->positioningModule().positioning().processor();
        // RMC then GGA for the same place; two successive calls give the processor a leg from
        // which TrueCourse is derived.
        gps.processSentence(sentence("$GPRMC,120000.00,A," + degrees(lat, 2) + ",N," +
                                     degrees(lon, 3) + ",E,27.0,0.0,010124,,,A"));
        gps.processSentence(sentence("$GPGGA,120000.00," + degrees(lat, 2) + ",N," +
                                     degrees(lon, 3) + ",E,1," + sats + ",0.9,520.0,M,47.0,M,,"));
    }
};

// Two levels of one place in two colours: the level of 1 km and the one
// above it.
constexpr GeoPoint kTown{48.1402, 11.5589};
// Tile column and row are the world pixel divided by kTileSize, truncated toward zero.
TileKey tileAt(const GeoPoint &p, int z)
{
    const QPointF w = worldPixel(p, z);
    return {z, int(w.x()) / kTileSize, int(w.y()) / kTileSize};
}

// A pixel of the view inside the tile that holds the middle, away from the
// middle, where the marker and the town's camera are.
QPoint insideTheMiddleTile(const MapView &view)
{
    // Takes the view's middle to be (320, 240): corner is that middle minus the middle's offset
    // within its tile, which is the tile's top-left in view pixels.
    const QPointF w = worldPixel(view.center(), view.level());
    const QPointF corner(320 - std::fmod(w.x(), kTileSize), 240 - std::fmod(w.y(), kTileSize));
    // Tries points 12 or 244 pixels into the tile from its corner and takes the first inside the
    // view and more than 40 pixels from the middle; a null QPoint is returned if none fits.
    for (const QPointF &offset :
         {QPointF(12, 12), QPointF(244, 12), QPointF(12, 244), QPointF(244, 244)}) {
        const QPoint p = (corner + offset).toPoint();
        if (view.rect().contains(p) && QLineF(p, QPointF(320, 240)).length() > 40)
            return p;
    }
    return {};
}

} // namespace

class TestMapScreen : public QObject
{
    Q_OBJECT

private slots:
    void theFirstDriversLogVisitMakesTheMap()
    {
        Shell s;
        s.firstLogVisit();
        MapScreen &map = s.map();
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::MapPointMap));
        const QStringList made{"creating TMP ",    "MapView.create OK", "ParentControl OK",
                               "MapView.Align OK", "TileFile open OK",  "TMP created"};
        // The visit ends on the map screen, and the six creation lines must appear one after
        // another, starting at "creating TMP ".
        QCOMPARE(s.debugLines.mid(s.debugLines.indexOf("creating TMP "), made.size()), made);
        QVERIFY(map.MapCreated);
        QCOMPARE(map.EZTexturePanel25->parentWidget(), map.view());
        QCOMPARE(map.view()->parentWidget(), map.MPPanel);
        QCOMPARE(map.view()->size(), map.MPPanel->size());
        // The demo file's centre, at "Alt. 1 km".
        QCOMPARE(map.view()->center().latitude, 48.1402);
        // An altitude of 1 km corresponds to level 16.
        QCOMPARE(map.view()->level(), 16);
        QCOMPARE(map.Label42->text(), QStringLiteral("Alt. 1 km"));
        // The 4000 ms timer which, when fired, brings the drivers' log back (see
        // tilesAreAskedForOnlyWhileTheMapShows).
        QCOMPARE(s.form->timers().get(QStringLiteral("LogControlCreateTimer"))->interval(), 4000);
        // A relative places path resolves against the program folder.
        QCOMPARE(map.placesFile(), s.home.filePath(QStringLiteral("map/places.txt")));
    }

    void withoutTilesThePanelSaysWhere_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("log");
        // %1 stands for the temporary program folder and is filled in by the test.
        QTest::newRow("file missing") << QByteArray("[Map]\r\nTileFile=map/none.mbtiles\r\n")
                                      << QStringList{"Map file not found: %1/map/none.mbtiles"};
        QTest::newRow("no file, address refused")
            << QByteArray(
                   "[Map]\r\nTileFile=\r\nTileServer=ftp://tiles.example.org/{z}/{x}/{y}\r\n")
            << QStringList{"Tile server address refused: ftp://tiles.example.org/{z}/{x}/{y}"};
    }
    void withoutTilesThePanelSaysWhere()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, log);
        Shell s(settings);
        s.firstLogVisit();
        const QStringList &system = s.form->core().systemLog();
        for (QString line : log) {
            line.replace(QStringLiteral("%1"), s.home.path());
            // On failure the whole system log is printed.
            QVERIFY2(system.contains(line), qPrintable(system.join('\n')));
        }
        MapScreen &map = s.map();
        QVERIFY(map.MapCreated);
        QCOMPARE(map.MPPanel->text(),
                 QStringLiteral(
                     "No map tiles - set TileFile or TileServer in section [Map] of VelmoA.ini"));
        QVERIFY(!s.debugLines.contains(QStringLiteral("TileFile open OK")));
        QVERIFY(!s.debugLines.contains(QStringLiteral("TileServer set OK")));
        // The panel's text shows through the empty map.
        const QImage shot = map.MPPanel->grab().toImage();
        QVERIFY(shot.pixelColor(320, 470) == QColor(Qt::black));
    }

    void aFailedCreationLeavesTheMapScreenSaying()
    {
        Shell s;
        // A throwing view factory makes creation fail before any view exists.
        s.map().makeView = [](QWidget *) -> MapView * { throw std::runtime_error("no map"); };
        s.firstLogVisit();
        MapScreen &map = s.map();
        QVERIFY(!map.MapCreated);
        QVERIFY(s.debugLines.contains(QStringLiteral("Error 0001")));
        QVERIFY(!s.debugLines.contains(QStringLiteral("TMP created")));
        QCOMPARE(map.MPPanel->text(), QStringLiteral("Map not available"));
        // After a failed creation the return timer is not started, so the map screen stays until
        // the next visit.
        QVERIFY(!s.form->timers().get(QStringLiteral("LogControlCreateTimer"))->isActive());
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::MapPointMap));
        // The next visit shows the drivers log.
        s.form->SetScreen(pageOf(ScreenId::Fahrtenbuch));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Fahrtenbuch));
    }

    // Drawing from a fake source, the keys, "HALT" and the marker, through
    // the shell's dispatcher.
    void drawsKeysAndFollowsTheCar()
    {
        Shell s;
        FakeTileSource *fake = nullptr;
        // The factory keeps a raw pointer to the source it hands over, so the test can add tiles
        // after creation while the map owns the source.
        s.map().tileSources = [&fake] {
            std::vector<std::unique_ptr<TileSource>> list;
            auto source = std::make_unique<FakeTileSource>();
            source->start = kTown;
            fake = source.get();
            list.push_back(std::move(source));
            return list;
        };
        s.firstLogVisit();
        MapScreen &map = s.map();
        QVERIFY(fake);
        // Green at level 16, blue at 15 and red at 13; level 14 has no tile.
        fake->tiles.insert(tileAt(kTown, 16), FakeTileSource::plain(QColor(0x20, 0x80, 0x20)));
        fake->tiles.insert(tileAt(kTown, 15), FakeTileSource::plain(QColor(0x20, 0x20, 0x80)));
        fake->tiles.insert(tileAt(kTown, 13), FakeTileSource::plain(QColor(0x80, 0x20, 0x20)));
        s.form->window()->show();
        MapView &view = *map.view();
        // The source's start point becomes the middle of the view.
        QCOMPARE(view.pixelOf(kTown), QPointF(320, 240));
        QCOMPARE(view.grab().toImage().pixelColor(insideTheMiddleTile(view)),
                 QColor(0x20, 0x80, 0x20));
        // Level 14 is missing: level 13 is cut and scaled up.
        s.keys().PressKey(vk::F8);
        // Each F8 doubles the altitude and goes one level down.
        QCOMPARE(map.Label42->text(), QStringLiteral("Alt. 2 km"));
        QCOMPARE(view.level(), 15);
        s.keys().PressKey(vk::F8);
        QCOMPARE(map.Label42->text(), QStringLiteral("Alt. 4 km"));
        QCOMPARE(view.level(), 14);
        QCOMPARE(view.grab().toImage().pixelColor(insideTheMiddleTile(view)),
                 QColor(0x80, 0x20, 0x20));
        // From 4 km, two F9 presses reach 1 km and the third leaves it there.
        s.keys().PressKey(vk::F9);
        s.keys().PressKey(vk::F9);
        s.keys().PressKey(vk::F9);
        QCOMPARE(map.MapAltitude, 1.0);
        QCOMPARE(map.Label42->text(), QStringLiteral("Alt. 1 km"));

        // The camera list's camera on the town's middle is drawn there.
        s.form->positioningModule().positioning().warner().finishLoading();
        const QImage shot = view.grab().toImage();
        QCOMPARE(shot.pixelColor(320 - 11, 240), QColor(0xcc, 0, 0));

        // Following: the fix is the middle, the compass shows the course
        // (eastwards, the leg's bearing).
        s.fix(48.1420, 11.5590);
        // The second fix lies east of the first on the same latitude, so the course is about 90
        // degrees; compass and marker both take its integer part.
        s.fix(48.1420, 11.5600);
        QVERIFY(qAbs(view.center().latitude - 48.1420) < 1e-6);
        QVERIFY(qAbs(view.center().longitude - 11.5600) < 1e-6);
        const double course = s.form->positioningModule().positioning().processor().TrueCourse;
        QVERIFY(course > 89 && course < 91);
        QCOMPARE(map.compass1->heading(), int(course));
        QCOMPARE(map.janRoundButton2->heading(), int(course));
        QCOMPARE(map.janRoundButton2->pos(), QPoint(308, 215));
        QVERIFY(map.MappointHALT->isHidden());

        // Held: "HALT" shows, the view stays, the marker moves with the car.
        s.keys().PressKey(vk::C);
        QVERIFY(!map.MapFollow);
        QVERIFY(!map.MappointHALT->isHidden());
        s.fix(48.1430, 11.5600);
        QVERIFY(qAbs(view.center().latitude - 48.1420) < 1e-6);
        const QPointF car = view.pixelOf({48.1430, 11.5600});
        QVERIFY(car.y() < 240 - 60);
        // At this heading the marker's position plus (19, 22) is the car's pixel.
        QCOMPARE(map.janRoundButton2->pos() + QPoint(19, 22), car.toPoint());
        QVERIFY(!map.janRoundButton2->isHidden());
        // Far away: no marker on the page.
        s.fix(48.30, 11.5600);
        QVERIFY(map.janRoundButton2->isHidden());
        // The altitude keys move the view over the car even while held.
        s.keys().PressKey(vk::F8);
        QVERIFY(qAbs(view.center().latitude - 48.30) < 1e-6);
        QCOMPARE(view.level(), 15);
        s.keys().PressKey(vk::C);
        QVERIFY(map.MapFollow);
        QVERIFY(map.MappointHALT->isHidden());
        QVERIFY(!map.janRoundButton2->isHidden());
        // Q leaves the map for the drivers' log.
        s.keys().PressKey(vk::Q);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Fahrtenbuch));
    }

    void tilesAreAskedForOnlyWhileTheMapShows()
    {
        Shell s;
        FakeTileSource *fake = nullptr;
        s.map().tileSources = [&fake] {
            std::vector<std::unique_ptr<TileSource>> list;
            auto source = std::make_unique<FakeTileSource>();
            fake = source.get();
            list.push_back(std::move(source));
            return list;
        };
        // The window is shown before the first visit so that painting actually takes place.
        s.form->window()->show();
        s.firstLogVisit();
        // Firing the create timer returns to the drivers' log and cancels the source's pending
        // requests.
        s.form->timers().get(QStringLiteral("LogControlCreateTimer"))->fire();
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Fahrtenbuch));
        QVERIFY(fake->cancelled);
        // Cleared so that only requests made from here on count.
        fake->asked.clear();
        // No centre in the source: the first fix with satellites gives it.
        s.fix(48.1402, 11.5589, "00");
        QVERIFY(!s.map().view()->hasCenter());
        s.fix(48.1402, 11.5589);
        QVERIFY(s.map().view()->hasCenter());
        // Pending events are processed and a paint is forced while the map is hidden, and no tile
        // may be requested.
        QApplication::processEvents();
        s.map().view()->repaint();
        QVERIFY(fake->asked.isEmpty());
        // Once the map is visible, painting asks for the tile under the town at level 16.
        s.form->SetScreen(pageOf(ScreenId::MapPointMap));
        s.map().view()->repaint();
        QVERIFY(fake->asked.contains(tileAt(kTown, 16)));
    }

    void theMapSectionIsWrittenAfterLinux()
    {
        // Saves through the form and reads the whole file back.
        const auto saved = [](Shell &s) {
            s.form->SaveSettings();
            QFile ini(s.home.filePath(QStringLiteral("VelmoA.ini")));
            ini.open(QIODevice::ReadOnly);
            return QString::fromUtf8(ini.readAll());
        };
        {
            Shell s;
            const QString text = saved(s);
            // The section written for the seeded folder when no settings were appended.
            const QString section =
                QStringLiteral("[Map]\r\nTileFile=map/demo.mbtiles\r\nTileServer=\r\nTileCache=\r\n"
                               "TileCacheMB=200\r\nPlacesFile=map/places.txt\r\n");
            QVERIFY2(text.contains(section), qPrintable(text));
            // [Map] is written after [Linux].
            QVERIFY(text.indexOf(QLatin1String("[Linux]")) < text.indexOf(QLatin1String("[Map]")));
        }
        // Appended values are read into the map's settings and written back unchanged.
        Shell s("[Map]\r\nTileServer=https://tiles.example.org/{z}/{x}/{y}.png\r\n"
                "TileCacheMB=50\r\nPlacesFile=/srv/places.txt\r\n");
        QCOMPARE(s.map().settings.TileCacheMB, 50);
        QCOMPARE(s.map().placesFile(), QStringLiteral("/srv/places.txt"));
        const QString text = saved(s);
        QVERIFY(text.contains(QLatin1String("TileCacheMB=50\r\n")));
        QVERIFY(text.contains(
            QLatin1String("TileServer=https://tiles.example.org/{z}/{x}/{y}.png\r\n")));
    }
};

QTEST_MAIN(TestMapScreen)
#include "tst_mapscreen.moc"
