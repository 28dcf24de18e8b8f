/*
 * Checks the globe's software rendering: renderGlobe turns a GlobeFrameInput into an image, and
 * tests read it back by projecting a place through GlobeProjection with the same camera and size,
 * so expected colours are tied to places rather than pixel positions. Later tests drive
 * PainterGlobe, the engine around that renderer, with FakeTileSource answering tile requests and
 * an injected clock so flights can be checked at set times. Each test builds its own input or
 * engine.
 */
#include "online/globepainter.h"
#include "online/globerenderer.h"
#include "support/faketilesource.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace velmo;

namespace {
// Every frame and panel window here is 557 by 420, so its centre falls near (278, 210).
const QSize kPanel(557, 420);

GlobeCamera cameraAt(double lat, double lon, double range)
{
    GlobeCamera c;
    c.latitude = lat;
    c.longitude = lon;
    c.range = range;
    return c;
}

// The middle of a tile, as a place.
GeoPoint tileCentre(const TileKey &key)
{
    // Takes the world pixel half a tile in from the tile's corner on both axes at zoom key.z and
    // turns it into latitude and longitude.
    return geoOfWorldPixel(QPointF((key.x + 0.5) * kTileSize, (key.y + 0.5) * kTileSize), key.z);
}

QRgb pixelAt(const QImage &image, const GlobeCamera &camera, const GeoPoint &place)
{
    const GlobeProjection projection(camera, QSizeF(image.size()));
    const ScreenPoint p = projection.forward(place.latitude, place.longitude);
    // A place on the far side gives 0, which never equals an opaque colour, so such a check fails
    // rather than reading a stray pixel.
    if (!p.visible)
        return 0;
    // Alpha is forced to ff so the result compares equal to qRgb values, which are always opaque.
    return image.pixel(int(p.x), int(p.y)) | 0xff000000u;
}

// An equirectangular base: west half one colour, east half another.
QImage halvesBase()
{
    // One pixel per degree: 360 columns of longitude by 180 rows of latitude, so columns below 180
    // form the western hemisphere.
    QImage base(360, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 360; ++x)
            base.setPixel(x, y, x < 180 ? qRgb(200, 0, 200) : qRgb(0, 200, 200));
    return base;
}

// A level-3 pair of tiles either side of the prime meridian.
const TileKey kWest{3, 3, 2};
const TileKey kEast{3, 4, 2};
} // namespace

class TestGlobePainter : public QObject
{
    Q_OBJECT
private slots:
    void tilesShowAtTheirPlaces()
    {
        GlobeFrameInput in;
        // The camera sits at the tiles' latitude on the prime meridian, range 9,000,000, so both
        // tiles face it.
        in.camera = cameraAt(tileCentre(kEast).latitude, 0, 9'000'000);
        in.size = kPanel;
        in.level = 3;
        in.tiles.insert(kWest, FakeTileSource::plain(Qt::red));
        in.tiles.insert(kEast, FakeTileSource::plain(Qt::green));
        in.base = halvesBase();
        const QImage frame = renderGlobe(in);
        QCOMPARE(pixelAt(frame, in.camera, tileCentre(kWest)), qRgb(255, 0, 0));
        QCOMPARE(pixelAt(frame, in.camera, tileCentre(kEast)), qRgb(0, 255, 0));
        // South of them no tile is at hand: the base texture shows.
        QCOMPARE(pixelAt(frame, in.camera, {25, -20}), qRgb(200, 0, 200));
        QCOMPARE(pixelAt(frame, in.camera, {25, 20}), qRgb(0, 200, 200));
        // Space around the disc.
        QCOMPARE(frame.pixel(0, 0) | 0xff000000u, globe::kSpace);
    }

    void aMissingTileComesFromACoarserLevel()
    {
        GlobeFrameInput in;
        in.camera = cameraAt(tileCentre(kEast).latitude, 0, 9'000'000);
        in.size = kPanel;
        in.level = 3;
        in.tiles.insert(kWest, FakeTileSource::plain(Qt::red));
        // Only a level-1 tile is given for kEast's area, and its blue fills kEast's centre.
        in.tiles.insert(TileKey{1, 1, 0}, FakeTileSource::plain(Qt::blue));
        in.base = halvesBase();
        const QImage frame = renderGlobe(in);
        QCOMPARE(pixelAt(frame, in.camera, tileCentre(kWest)), qRgb(255, 0, 0));
        QCOMPARE(pixelAt(frame, in.camera, tileCentre(kEast)), qRgb(0, 0, 255));
    }

    void baseTextureWithoutTilesAndBeyondTheTileLimit()
    {
        GlobeFrameInput in;
        in.camera = cameraAt(60, 0, 20'000'000);
        in.size = kPanel;
        // Level 0 and no tiles: both halves of the base show at latitude 30.
        in.level = 0;
        in.base = halvesBase();
        QImage frame = renderGlobe(in);
        QCOMPARE(pixelAt(frame, in.camera, {30, -40}), qRgb(200, 0, 200));
        QCOMPARE(pixelAt(frame, in.camera, {30, 40}), qRgb(0, 200, 200));
        // A world tile covers everything up to 85.05 degrees, never beyond.
        in.tiles.insert(TileKey{0, 0, 0}, FakeTileSource::plain(Qt::yellow));
        frame = renderGlobe(in);
        QCOMPARE(pixelAt(frame, in.camera, {80, 40}), qRgb(255, 255, 0));
        // At 87 degrees, past the tile's reach, the base's east half shows again.
        QCOMPARE(pixelAt(frame, in.camera, {87, 40}), qRgb(0, 200, 200));
    }

    void plainGlobeWithoutAnyTexture()
    {
        GlobeFrameInput in;
        in.camera = cameraAt(7, 7, 20'000'000);
        in.size = kPanel;
        // With neither tiles nor base the globe is drawn in the plain ocean colour, here at the
        // camera's centre.
        const QImage frame = renderGlobe(in);
        QCOMPARE(pixelAt(frame, in.camera, {7, 7}), globe::kPlainOcean);
        // The graticule: every 15 degrees.
        QCOMPARE(pixelAt(frame, in.camera, {15, 7}), globe::kPlainGraticule);
        QCOMPARE(pixelAt(frame, in.camera, {7, 0}), globe::kPlainGraticule);
    }

    void theCarsArrowOnlyOnTheNearSide()
    {
        GlobeFrameInput in;
        in.camera = cameraAt(48.14, 11.56, 5000);
        in.size = kPanel;
        in.base = halvesBase();
        const QImage without = renderGlobe(in);
        // The car sits exactly under the camera, heading 90.
        in.car = GlobeCar{{48.14, 11.56}, 90};
        const QImage with = renderGlobe(in);
        QVERIFY(with != without);
        // The arrow's tip points along the course: east of the fix, not west.
        QVERIFY(with.pixel(278 + 10, 210) != without.pixel(278 + 10, 210));
        QCOMPARE(with.pixel(278 - 20, 210), without.pixel(278 - 20, 210));
        // Negating the latitude and moving the longitude by 180 puts the car at the antipode of
        // the view, so it is hidden and the frame equals the one without a car.
        in.car = GlobeCar{{-48.14, -168.44}, 90};
        QCOMPARE(renderGlobe(in), without);
    }

    void theSameCameraGivesTheSamePicture()
    {
        GlobeFrameInput in;
        in.camera = cameraAt(20, 30, 7'000'000);
        in.camera.tilt = 35;
        in.camera.azimuth = 200;
        in.size = kPanel;
        in.level = 3;
        in.tiles.insert(kEast, FakeTileSource::plain(Qt::green));
        in.base = halvesBase();
        // Tilt and azimuth are set too, so those paths must be repeatable as well.
        QCOMPARE(renderGlobe(in), renderGlobe(in));
    }

    void missingAndUnreadableTexturesAreLogged_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("line");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("Globe texture not found: ");
        QTest::newRow("unreadable")
            << QByteArray("not a picture") << QStringLiteral("Globe texture unreadable: ");
    }
    void missingAndUnreadableTexturesAreLogged()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("globe.png"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        PainterGlobe globe(nullptr, path);
        QSignalSpy log(&globe, &GlobeEngine::systemLog);
        // start succeeds even so; ready comes later, the view stays null until then, and exactly
        // one log line names the prefix and path while the base texture stays null.
        QVERIFY(globe.start());
        QVERIFY(!globe.view());
        QTRY_VERIFY(globe.ready());
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().first().toString(), line + path);
        QVERIFY(globe.baseTexture().isNull());
        QVERIFY(globe.view());
    }

    void aLargeTextureIsReadSmaller()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.png"));
        QImage big(6000, 1000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        // A 6000 by 1000 texture is saved, so the loaded one must come out no wider or taller than
        // the engine's limits yet still non-null.
        QVERIFY(big.save(path));
        PainterGlobe globe(nullptr, path);
        globe.start();
        QTRY_VERIFY(globe.ready());
        QVERIFY(globe.baseTexture().width() <= PainterGlobe::kMaxTextureWidth);
        QVERIFY(globe.baseTexture().height() <= PainterGlobe::kMaxTextureHeight);
        QVERIFY(!globe.baseTexture().isNull());
    }

    void framesOnlyWhileShownAndMoving()
    {
        FakeTileSource tiles;
        tiles.start = GeoPoint{48.14, 11.56};
        PainterGlobe globe(&tiles, QString());
        QCOMPARE(globe.camera().latitude, 48.14);
        QCOMPARE(globe.camera().range, globe::kStartRange);
        qint64 now = 0;
        // The injected clock makes flight progress depend only on now, which the test sets by
        // hand.
        globe.setClock([&now] { return now; });
        globe.start();
        QTRY_VERIFY(globe.ready());
        QWidget window;
        window.resize(kPanel);
        globe.view()->setParent(&window);
        // Not shown: no frame and no tile asked for.
        GlobeCamera c = globe.camera();
        c.range = 2'000'000;
        // While the view's window is hidden a camera change starts no frame and asks for no tile.
        globe.setCamera(c, 5);
        QCOMPARE(globe.framesStarted(), 0);
        QVERIFY(tiles.asked.isEmpty());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(globe.framesShown(), 1);
        QVERIFY(!tiles.asked.isEmpty());

        // Still: the same camera again draws nothing.
        globe.setCamera(c, 2);
        QTest::qWait(100);
        QCOMPARE(globe.framesStarted(), 1);

        // A flight at speed 2 takes half a second; reads give its target.
        GlobeCamera far = c;
        far.range = 200'000;
        globe.setCamera(far, 2);
        QVERIFY(globe.flying());
        // camera() already reports the flight's target; currentCamera() gives the in-between
        // camera at the clock's time.
        QCOMPARE(globe.camera().range, 200'000.0);
        now = 250;
        const double half = globe.currentCamera().range;
        QVERIFY(half < 2'000'000 && half > 200'000);
        now = 500;
        // At now 500 the half-second is over; tick ends the flight at the target range.
        globe.tick();
        QVERIFY(!globe.flying());
        QCOMPARE(globe.currentCamera().range, 200'000.0);
        // Once idle, no further frame starts within 150 ms.
        QTRY_VERIFY(!globe.busy());
        const int started = globe.framesStarted();
        QTest::qWait(150);
        QCOMPARE(globe.framesStarted(), started);

        // Hidden again: what was asked for and not fetched is let go.
        window.hide();
        QVERIFY(tiles.cancelled);
    }

    void aTileThatArrivesLaterIsDrawn()
    {
        FakeTileSource tiles;
        tiles.start = GeoPoint{0, 0};
        PainterGlobe globe(&tiles, QString());
        globe.start();
        QTRY_VERIFY(globe.ready());
        QWidget window;
        window.resize(kPanel);
        globe.view()->setParent(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(globe.framesShown(), 1);
        QVERIFY(!tiles.asked.isEmpty());
        // The first tile asked for is answered later in magenta; the shown frame must redraw to
        // show it at that tile's centre.
        const TileKey key = tiles.asked.first();
        auto *view = static_cast<GlobeView *>(globe.view());
        const GeoPoint centre = tileCentre(key);
        QVERIFY(pixelAt(view->frame(), globe.camera(), centre) != qRgb(255, 0, 255));
        tiles.arrive(key, FakeTileSource::plain(Qt::magenta));
        QTRY_COMPARE(pixelAt(view->frame(), globe.camera(), centre), qRgb(255, 0, 255));
    }

    void aDragMovesTheFocusWithThePointer()
    {
        PainterGlobe globe(nullptr, QString());
        globe.setRenderSize(kPanel);
        const GlobeCamera start = globe.camera();
        // The drag starts at the panel's centre and moves 40 pixels right at the same height,
        // measured from the camera given as start.
        globe.drag(QPointF(278.5, 210), QPointF(278.5 + 40, 210), start);
        // The ground moved east with the pointer: the focus lies further west.
        QVERIFY(globe.camera().longitude < start.longitude - 1);
        QCOMPARE(globe.camera().latitude, start.latitude);
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestGlobePainter)
#include "tst_globepainter.moc"
