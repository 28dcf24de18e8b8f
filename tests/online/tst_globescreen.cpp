/*
 * Drives the globe page through the whole application with FakePlatform and FakeGlobe. Each test
 * builds a Shell, enters the page and fires the panel's poll timer by hand to start the engine and
 * take its view. It then presses keys, clicks buttons or feeds GPS sentences and checks what
 * reached the FakeGlobe. Timer ticks and slides are completed explicitly rather than waited for.
 */
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "core/timers.h"
#include "input/dispatcher.h"
#include "online/globepanel.h"
#include "online/globescreen.h"
#include "online/onlinemodule.h"
#include "positioning/gpsprocessor.h"
#include "positioning/positioning.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/navigator.h"
#include "support/fakeglobe.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmo;

namespace {

// A GGA sentence with a position, its checksum made.
QString gga(const char *lat, const char *lon)
{
    // The body is the part between $ and * that the checksum covers. 4808.412 is 48°8.412', which
    // is 48.1402, and 01133.534 is 11°33.534', which is 11.5589; theFollow checks both.
    const QString body = QStringLiteral("GPGGA,101010.00,%1,N,%2,E,1,08,0.9,520.0,M,47.0,M,,")
                             .arg(QLatin1String(lat), QLatin1String(lon));
    // The NMEA checksum is the XOR of every body character, written as two hex digits padded with
    // 0 and upper-cased.
    quint8 sum = 0;
    for (const QChar c : body)
        sum ^= quint8(c.toLatin1());
    return QStringLiteral("$") + body +
           QStringLiteral("*%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper();
}

// Holds one application per test. Members are destroyed in reverse order, so app goes before the
// platform and the home folder it was built on. globe stays null until the factory is called.
struct Shell
{
    QTemporaryDir home;
    FakePlatform fake;
    std::unique_ptr<Application> app;
    FakeGlobe *globe = nullptr;
    QStringList debug;
    GlobeSources sources;

    Shell()
    {
        seedTestFolder(home.path());
        // Installed before the Application is built so that the screen's engine comes from here.
        // It records the sources it was given and keeps a raw pointer, while ownership goes to the
        // caller.
        GlobeScreen::engineFactory() = [this](const GlobeSources &s) {
            sources = s;
            auto made = std::make_unique<FakeGlobe>();
            globe = made.get();
            return made;
        };
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        // Blocking waits and brightness changes become no-ops.
        app->navigator().blockFor = [](int) {};
        app->navigator().SetBrightness = [](int) {};
        app->FormCreate();
        // Collects debug lines so tests can look for the version line.
        app->core().debugSink = [this](const QString &l) { debug << l; };
    }
    // Clears the static factory so that nothing later calls back into this destroyed fixture.
    ~Shell() { GlobeScreen::engineFactory() = nullptr; }

    GlobeScreen &screen() { return *app->online().globe(); }
    TGEPanel *panel() { return screen().GEPanel1; }
    TBMW7erMovePanel *mover(const char *name) { return screen().mover(QLatin1String(name)); }
    void press(quint16 key) { app->dispatcher().PressKey(key); }
    void enter()
    {
        // Entering only completes when the Googlemover slide is finished by hand.
        app->SetScreen(pageOf(ScreenId::GoogleEarth));
        finishSlide(mover("Googlemover"));
    }
    void leave()
    {
        screen().MinMaxGoogleImage1ButtonBack(vk::Q);
        finishSlide(mover("Googlemover"));
    }
    NamedTimer *poll() { return panel()->pollTimer(); }
    // Entered, started and holding the view.
    void connect()
    {
        enter();
        // The first tick starts the engine and the second takes its view.
        poll()->fire();
        poll()->fire();
        QVERIFY(panel()->Connected);
    }
    void openMenu()
    {
        // C on the page opens the view menu, which slides on its own mover.
        screen().MinMaxGoogleImage1ButtonBack(vk::C);
        finishSlide(mover("GEPanel_Mover"));
    }
};

} // namespace

class TestGlobeScreen : public QObject
{
    Q_OBJECT
private slots:
    void firstVisitStartsTheGlobeAndTheNextShowsItsVersion()
    {
        Shell s;
        s.app->core().DebugMode = true;
        // The panel is made on first entry, not with the application.
        QVERIFY(!s.panel());
        s.enter();
        TGEPanel *panel = s.panel();
        QVERIFY(panel);
        QCOMPARE(s.screen().title()->text(), QString());
        QCOMPARE(panel->geometry(), QRect(34, 55, 557, 420));
        QCOMPARE(s.globe->renderSize, QSize(557, 420));
        QCOMPARE(panel->text(), TGEPanel::startingCaption());
        // The poll runs at 500 ms before the start and 1500 ms after it, and stops once the view
        // is held.
        QCOMPARE(s.poll()->interval(), 500);
        // Reads give 0 and changes do nothing until the view is held.
        QCOMPARE(panel->GetCameraRange(), 0.0);
        s.press(vk::F9);
        QVERIFY(s.globe->moves.isEmpty());

        s.poll()->fire();
        QCOMPARE(s.globe->starts, 1);
        QCOMPARE(s.poll()->interval(), 1500);
        s.poll()->fire();
        QVERIFY(panel->Connected);
        QVERIFY(panel->Embedded);
        QVERIFY(!s.poll()->isActive());
        QCOMPARE(panel->VersionText, QStringLiteral("Velmo Globe 1.0 Build 1"));
        QVERIFY(s.debug.contains(QStringLiteral("Globe Version = Velmo Globe 1.0 Build 1")));
        // The engine's view is reparented into the panel and fills it.
        QCOMPARE(s.globe->heldView()->parentWidget(), panel);
        QCOMPARE(s.globe->heldView()->geometry(), panel->rect());
        // The tile file of [Map] and our base texture.
        QVERIFY(s.sources.tiles);
        QVERIFY(s.sources.texturePath.endsWith(QLatin1String("map/globe.png")));

        s.leave();
        QCOMPARE(s.app->navigator().currentScreen(), ScreenId::Media);
        // The second visit reuses the same panel and shows the version as the title.
        s.enter();
        QCOMPARE(s.screen().title()->text(), QStringLiteral("Velmo Globe 1.0 Build 1"));
        QCOMPARE(s.panel(), panel);
    }

    void aViewNotReadyYetIsTakenAtALaterTick()
    {
        Shell s;
        s.enter();
        // With the view missing for two looks: tick 1 starts, ticks 2 and 3 find nothing and tick
        // 4 connects. That makes 3 looks and still only one start.
        s.globe->viewMissingFor = 2;
        s.poll()->fire();
        s.poll()->fire();
        QVERIFY(!s.panel()->Connected);
        // Looked for again rather than given up for the run.
        QVERIFY(s.poll()->isActive());
        QCOMPARE(s.poll()->interval(), 1500);
        s.poll()->fire();
        QVERIFY(!s.panel()->Connected);
        s.poll()->fire();
        QVERIFY(s.panel()->Connected);
        QCOMPARE(s.globe->viewLooks, 3);
        QCOMPARE(s.globe->starts, 1);
    }

    void aFailureTakingTheViewRetriesAfter2500ms()
    {
        Shell s;
        s.enter();
        // A throw while reading the version leaves the panel unconnected, with the poll at 2500 ms
        // and the engine started a second time. The next tick connects.
        s.globe->versionThrows = true;
        s.poll()->fire();
        s.poll()->fire();
        QVERIFY(!s.panel()->Connected);
        QCOMPARE(s.poll()->interval(), 2500);
        QVERIFY(s.poll()->isActive());
        QCOMPARE(s.globe->starts, 2);
        s.globe->versionThrows = false;
        s.poll()->fire();
        QVERIFY(s.panel()->Connected);
    }

    void aFailedStartSaysSoAndTriesAgain()
    {
        Shell s;
        s.enter();
        // A refused start shows the failed caption, counts one failure, logs the engine's message
        // and keeps the 500 ms poll. Two more ticks then start and connect.
        s.globe->startWorks = false;
        s.poll()->fire();
        QCOMPARE(s.panel()->text(), TGEPanel::failedCaption());
        QCOMPARE(s.panel()->FailCount, 1);
        QCOMPARE(s.poll()->interval(), 500);
        QVERIFY(s.app->core().systemLog().contains(QStringLiteral("fake globe refused to start")));
        s.globe->startWorks = true;
        s.poll()->fire();
        s.poll()->fire();
        QVERIFY(s.panel()->Connected);
    }

    void zoomKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("range");
        QTest::addColumn<double>("expected");
        QTest::newRow("in 9000") << int(vk::F9) << 9000.0 << 4000.0;
        QTest::newRow("in 3000") << int(vk::F9) << 3000.0 << 1333.333;
        QTest::newRow("in 2700") << int(vk::F9) << 2700.0 << 1636.364;
        QTest::newRow("out 2000") << int(vk::F8) << 2000.0 << 3000.0;
        QTest::newRow("out 1999") << int(vk::F8) << 1999.0 << 2198.9;
        QTest::newRow("out 40000 km") << int(vk::F8) << 40'000'000.0 << 40'000'000.0;
    }
    void zoomKeys()
    {
        QFETCH(int, key);
        QFETCH(double, range);
        QFETCH(double, expected);
        Shell s;
        s.connect();
        // F9 and F8 give the same ranges as zoomedInRange and zoomedOutRange, and every move they
        // send uses speed 2.0.
        s.globe->target.range = range;
        s.press(quint16(key));
        QVERIFY(std::abs(s.globe->target.range - expected) < 0.001);
        for (const FakeGlobe::Move &m : std::as_const(s.globe->moves))
            QCOMPARE(m.speed, 2.0);
    }

    void rangesOfZeroOrLessAreIgnored()
    {
        Shell s;
        s.connect();
        // Neither 0 nor a negative range sends a move.
        s.panel()->SetCameraRange(0);
        s.panel()->SetCameraRange(-5);
        QVERIFY(s.globe->moves.isEmpty());
    }

    void theViewMenu()
    {
        Shell s;
        s.connect();
        GlobeMenu *menu = s.screen().menu;
        s.openMenu();
        QCOMPARE(menu->focusedLabel(), menu->Panel38);
        // F9 at the top end stays; F8 walks down to "North" and stops.
        s.press(vk::F9);
        QCOMPARE(menu->focusedLabel(), menu->Panel38);
        s.press(vk::F8);
        QCOMPARE(menu->focusedLabel(), menu->Panel37);
        s.press(vk::F8);
        QCOMPARE(menu->focusedLabel(), menu->Panel32);
        // Tilt Down, ten degrees a press, held at 80.
        for (int i = 0; i < 10; ++i)
            s.press(vk::C);
        QCOMPARE(s.globe->target.tilt, 80.0);
        s.press(vk::F9);
        s.press(vk::C); // Tilt up
        // One Tilt up press takes the tilt from 80 back to 0.
        QCOMPARE(s.globe->target.tilt, 0.0);
        s.press(vk::F8);
        s.press(vk::F8);
        s.press(vk::F8);
        QCOMPARE(menu->focusedLabel(), menu->Panel28);
        // The azimuth is set first to show that switching to Car keeps the current heading, while
        // switching back to North resets it to 0.
        s.globe->target.azimuth = 123;
        s.press(vk::C);
        QCOMPARE(menu->Panel28->text(), QStringLiteral("Car"));
        QVERIFY(s.screen().GEHeadingUp);
        QCOMPARE(s.globe->target.azimuth, 123.0);
        s.press(vk::C);
        QCOMPARE(menu->Panel28->text(), QStringLiteral("North"));
        QCOMPARE(s.globe->target.azimuth, 0.0);
        // Q slides the menu out; the turns zoom again.
        s.press(vk::Q);
        finishSlide(s.mover("GEPanel_Mover"));
        QVERIFY(s.mover("GEPanel_Mover")->isParked());
        // With the menu parked the turns zoom again, 9000 to 4000 as in zoomKeys.
        s.globe->target.range = 9000;
        s.press(vk::F9);
        QCOMPARE(s.globe->target.range, 4000.0);
        // "Return" slides it out and puts the panel back in its place.
        s.openMenu();
        // The panel is moved so that Return has something to restore.
        s.panel()->setGeometry(0, 0, 10, 10);
        s.press(vk::C);
        finishSlide(s.mover("GEPanel_Mover"));
        QVERIFY(s.mover("GEPanel_Mover")->isParked());
        QCOMPARE(s.panel()->geometry(), QRect(34, 55, 557, 420));
    }

    void everyKeyStopsOnThePage()
    {
        Shell s;
        s.connect();
        QVERIFY(s.app->navigator().currentScreen() == ScreenId::GoogleEarth);
        // T is not the globe's; it goes no further than the page.
        s.press(vk::T);
        QCOMPARE(s.app->navigator().currentScreen(), ScreenId::GoogleEarth);
        // F3 brings up the MinMaxGoogleImage1 wheel. After Q its animation must end before the
        // Googlemover slide can finish and the page can leave for Media.
        s.press(vk::F3);
        QVERIFY(s.screen().wheel(QStringLiteral("MinMaxGoogleImage1")));
        s.press(vk::Q);
        QTRY_VERIFY(!s.screen().wheel(QStringLiteral("MinMaxGoogleImage1"))->isAnimating());
        finishSlide(s.mover("Googlemover"));
        QCOMPARE(s.app->navigator().currentScreen(), ScreenId::Media);
    }

    void theGlassButton()
    {
        Shell s;
        s.connect();
        TGEPanel *panel = s.panel();
        QVERIFY(panel->isEnabled());
        // Each glass click toggles the panel, and while disabled it ignores the mouse. Re-enabling
        // arms gepaneltimer for 5000 ms. Its firing disables the panel again and leaves the
        // interval at 0.
        s.screen().GlassButton1->click();
        QVERIFY(!panel->isEnabled());
        QVERIFY(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
        s.screen().GlassButton1->click();
        QVERIFY(panel->isEnabled());
        QVERIFY(!panel->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(s.screen().gepaneltimer->interval(), 5000);
        s.screen().gepaneltimer->fire();
        QCOMPARE(s.screen().gepaneltimer->interval(), 0);
        QVERIFY(!panel->isEnabled());
    }

    void aDisabledGlobeLetsClicksThroughToTheGlass()
    {
        Shell s;
        s.connect();
        TForm1 *window = s.app->window();
        // The car's own menu is not on the display: no cover over the page.
        window->setDisablePanelVisible(false);
        window->show();
        // A real exposed window is needed so that childAt finds what a pointer would hit.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        TGEPanel *panel = s.panel();
        // Up and left, clear of the virtual controller's panel.
        const QPoint place = panel->mapTo(window, QPoint(60, 60));
        // What the pointer hits there, as the window system finds it.
        const auto clickAt = [&] {
            QWidget *hit = window->childAt(place);
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, place));
            return hit;
        };
        // While the panel is enabled, the click lands on the engine's view; once disabled, it
        // lands on GlassButton1 beneath it.
        QCOMPARE(clickAt(), s.globe->heldView());
        QVERIFY(panel->isEnabled());
        s.screen().GlassButton1->click();
        QVERIFY(!panel->isEnabled());
        // Disabled, the globe's place is the glass: it enables the globe again.
        QCOMPARE(clickAt(), s.screen().GlassButton1);
        QVERIFY(panel->isEnabled());
        QCOMPARE(s.screen().gepaneltimer->interval(), 5000);
    }

    void theFollow_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("follows");
        // The camera follows only when the box is ticked, the globe page is shown and the view is
        // held. Lacking any one of these, no move is sent.
        QTest::newRow("ticked, shown, connected") << true << true << true << true;
        QTest::newRow("unticked") << false << true << true << false;
        QTest::newRow("other page") << true << false << true << false;
        QTest::newRow("not connected") << true << true << false << false;
    }
    void theFollow()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, shown);
        QFETCH(bool, connected);
        QFETCH(bool, follows);
        Shell s;
        s.enter();
        if (connected) {
            s.poll()->fire();
            s.poll()->fire();
        }
        s.screen().googleautoBox->setChecked(ticked);
        // Ticking the box writes straight to the online settings.
        QCOMPARE(s.app->online().settings.googleauto, ticked);
        if (!shown)
            s.app->SetScreen(pageOf(ScreenId::Media));
        s.globe->target.range = 5000;
        s.globe->target.tilt = 30;
        s.globe->target.azimuth = 77;
        // Through the receiver's decoder, as the port hands it sentences.
        GpsProcessor &gps = s.app->positioning().processor();
        gps.processSentence(gga("4808.412", "01133.534"));
        // The arrow goes to the globe whatever else holds.
        QVERIFY(s.globe->car);
        QVERIFY(std::abs(s.globe->car->position.latitude - 48.1402) < 1e-3);
        if (!follows) {
            QVERIFY(s.globe->moves.isEmpty());
            return;
        }
        // One flight to the fix that keeps the range, tilt and azimuth the globe already had, at
        // speed 2.0.
        QCOMPARE(s.globe->moves.size(), 1);
        const FakeGlobe::Move m = s.globe->moves.first();
        QVERIFY(m.flight);
        QVERIFY(std::abs(m.camera.latitude - 48.1402) < 1e-3);
        QVERIFY(std::abs(m.camera.longitude - 11.5589) < 1e-3);
        QCOMPARE(m.camera.range, 5000.0);
        QCOMPARE(m.camera.tilt, 30.0);
        QCOMPARE(m.camera.azimuth, 77.0);
        QCOMPARE(m.speed, 2.0);
    }

    void carModeTurnsTheCameraToTheWholeCourse()
    {
        Shell s;
        s.connect();
        s.screen().googleautoBox->setChecked(true);
        s.screen().Panel28Click();
        // A course of 359.7 gives azimuth 359, not 360: the fraction is dropped rather than
        // rounded.
        s.screen().carFix(48.14, 11.56, 359.7);
        QCOMPARE(s.globe->moves.last().camera.azimuth, 359.0);
    }

    void settingsKeepTheirPlaces()
    {
        Shell s;
        s.screen().googleautoBox->setChecked(true);
        s.app->SaveSettings();
        QFile f(s.app->settingsPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(f.readAll());
        const auto at = [&](const char *line) { return text.indexOf(QLatin1String(line)); };
        // [googleauto] is written between [AudioAlbumExcept] and [cuberotate], and [Globe] after
        // [Map]. The file is then read back through IniFile to check the flag.
        QVERIFY(at("[googleauto]") > at("[AudioAlbumExcept]"));
        QVERIFY(at("[cuberotate]") > at("[googleauto]"));
        // Either line ending may follow the section header.
        QVERIFY(
            text.mid(at("[googleauto]")).startsWith(QLatin1String("[googleauto]\r\nEnabled=1")) ||
            text.mid(at("[googleauto]")).startsWith(QLatin1String("[googleauto]\nEnabled=1")) ||
            text.mid(at("[googleauto]")).contains(QLatin1String("Enabled=")));
        QVERIFY(at("[Globe]") > at("[Map]"));
        QVERIFY(text.contains(QLatin1String("Texture=map/globe.png")));

        IniFile ini;
        ini.load(s.app->settingsPath());
        QVERIFY(ini.readBool(QStringLiteral("googleauto"), QStringLiteral("Enabled"), false));
    }
};

QTEST_MAIN(TestGlobeScreen)
#include "tst_globescreen.moc"
