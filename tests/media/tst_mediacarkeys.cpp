// The films, the web radio and the rear camera driven by the car alone: a
// pseudo-terminal stands in for the CANUSB adapter, the test sends the
// controller's frames (turns and pushes) and reads what the shell writes
// back, the haptic frames among it. The shell starts from its settings file
// the way the program starts; only the players and the camera are fakes.
#include "controls/filelistbox.h"
#include "controls/movepanel.h"
#include "controls/textlistbox.h"
#include "input/canbus.h"
#include "input/idrivedecoder.h"
#include "media/camerascreen.h"
#include "media/mediamodule.h"
#include "media/radioscreen.h"
#include "media/videoplayerscreen.h"
#include "media/videoscreen.h"
#include "online/onlineip.h"
#include "online/onlinemodule.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "support/fakeaudioengine.h"
#include "support/fakecamera.h"
#include "support/fakestreamplayer.h"
#include "support/pty.h"
#include "support/realportshell.h"
#include "support/testfolder.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {

// The controller's feel as the shell asks for it: coarse detents (the film's
// options), fine detents (the screens' lists).
const QByteArray kRough("t1AA8F17F200000000000\r");
const QByteArray kFine("t1AA8F17F0AFF0000207F\r");

QByteArray controllerFrame(const char *push, int encoder)
{
    const auto hex = [](int v) {
        return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
    };
    return QByteArray("t1B860F") + push + hex(encoder) + hex(encoder >> 8) + "2022\r";
}

// The car: its adapter on a pseudo-terminal, the shell on the other side
// with the demo films in its program folder.
struct Car
{
    PseudoTerminal adapter;
    std::unique_ptr<RealPortShell> shell;
    QList<QPointer<FakeCamera>> cameras;

    Car()
    {
        MediaModule::engineFactory = [](QObject *parent) { return new FakeAudioEngine(parent); };
        MediaModule::streamPlayerFactory = [](QObject *parent) {
            return new FakeStreamPlayer(parent);
        };
        CameraScreen::deviceNodes = [] { return QStringList{QStringLiteral("/dev/video0")}; };
        CameraScreen::cameraFactory = [this](const QString &device, const QSize &,
                                             QObject *parent) -> CameraSource * {
            auto *camera = new FakeCamera(device, parent);
            cameras << camera;
            return camera;
        };
        shell = std::make_unique<RealPortShell>(
            QStringLiteral("ttyCAN"),
            "[CAN2ComPort]\r\nEnabled=1\r\nRadioGroup4.ItemIndex=0\r\n"
            "[iDriveTiming]\r\nCAN_dupe_interval=0\r\n",
            adapter.slavePath(), QStringList{QStringLiteral("velmo")}, WithFilms);
        MediaModule::engineFactory = nullptr;
        MediaModule::streamPlayerFactory = nullptr;
        shell->fake.connection.network = 70;
        app().online().onlineWatch().tick();
    }
    ~Car()
    {
        shell.reset();
        CameraScreen::deviceNodes = nullptr;
        CameraScreen::cameraFactory = nullptr;
    }
    Application &app() { return *shell->app; }
    IDriveDecoder &idrive() { return app().canBus().idrive(); }
    int screen() { return app().currentScreen(); }
    qsizetype mark() { return adapter.received().size(); }

    // One detent of the knob; the shell's key is handled before it returns.
    void turn(int direction)
    {
        const IDriveDecoder &d = idrive();
        const int at = d.Old_IDrive_Encoder + direction * (d.IDrive_sensitivity + 1);
        QSignalSpy keys(&idrive(), &IDriveDecoder::keyPressed);
        adapter.write(controllerFrame("00", at));
        QTRY_VERIFY(!keys.isEmpty());
    }
    // The knob pushed for `frames` frames and let go: a click (C), a middle
    // push (Q) or a long one (Home), after the F3 of each pushed frame.
    void push(int frames = 1)
    {
        const int at = idrive().IDrive_Encoder;
        QSignalSpy keys(&idrive(), &IDriveDecoder::keyPressed);
        for (int i = 0; i < frames; ++i)
            adapter.write(controllerFrame("01", at));
        adapter.write(controllerFrame("00", at));
        QTRY_COMPARE(keys.size(), frames + 1);
    }
    void click() { push(1); }
    void back() { push(5); }
    // Turns until the list shows `row` selected.
    void turnTo(TBMW7erListbox_nofile *list, int row)
    {
        for (int guard = 0; guard < 20 && list->itemIndex() != row; ++guard)
            turn(list->itemIndex() < row ? +1 : -1);
        QCOMPARE(list->itemIndex(), row);
    }
    TBMW7erListbox_nofile *menu(const char *name)
    {
        return app().window()->findChild<TBMW7erListbox_nofile *>(QLatin1String(name));
    }
};

} // namespace

class TestMediaCarKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    // A videos folder of the user's own would take the demo films' place.
    void initTestCase()
    {
        QFile dirs(m_config.filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_VIDEOS_DIR=\"" + QFile::encodeName(m_config.filePath("no videos")) +
                   "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    void filmsRadioAndCameraByTheCarsKeys()
    {
        Car car;
        QVERIFY(car.adapter.isOpen());
        QVERIFY(car.adapter.waitFor("\rO\r"));
        QTRY_VERIFY(!car.app().canBus().link().initInProgress());
        // The car shows its main menu: the shell answers and takes the controller.
        car.adapter.write("t1AA8F07F000000000000\r");
        QVERIFY(car.adapter.waitFor(kFine));
        QCOMPARE(car.screen(), pageOf(ScreenId::Start));

        // Main menu -> Multimedia Services -> Video Library.
        car.turnTo(car.menu("StartMenueBox"), 0);
        car.click();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Media));
        car.turnTo(car.menu("MediaMenueBox"), 1);
        qsizetype from = car.mark();
        car.click();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Video_Select));
        QVERIFY(car.adapter.waitFor(kFine, from));
        VideoScreen *films = car.app().media().films();
        QVERIFY(films->VideoListBox->items().contains(QStringLiteral("Test Card.avi")));

        // The turn walks the list; the push plays the film full screen.
        for (int guard = 0; guard < 10 && films->VideoListBox->SelectedItem() != "Test Card.avi";
             ++guard)
            car.turn(+1);
        QCOMPARE(films->VideoListBox->SelectedItem(), QStringLiteral("Test Card.avi"));
        car.click();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Video_Play));
        QVERIFY(car.app().media().movieActive());
        auto *engine = qobject_cast<FakeAudioEngine *>(car.app().media().filmEngine());
        QCOMPARE(QFileInfo(engine->played.last()).fileName(), QStringLiteral("Test Card.avi"));

        // A turn seeks; the push asks for the options with coarse detents.
        VideoPlayerScreen *player = car.app().media().filmPlayer();
        car.turn(+1);
        QCOMPARE(engine->position(), 1.0);
        from = car.mark();
        car.click();
        QTRY_VERIFY(player->optionsIn());
        QVERIFY(car.adapter.waitFor(kRough, from));
        // "< Media": the film plays on, the list shows, the film list's entry
        // brings the player back.
        while (player->focusedItem() != QStringLiteral("Panel30"))
            car.turn(+1);
        car.click();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Media));
        QVERIFY(car.app().media().movieActive());
        car.click();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Video_Play));

        // The middle push lays the safety notice over the film and takes it away.
        car.back();
        QTRY_VERIFY(player->panicShown());
        QVERIFY(engine->isPaused());
        car.back();
        QTRY_VERIFY(!player->panicShown());
        QVERIFY(!engine->isPaused());

        // Stop, from the options' ring: back to the list.
        car.click();
        QTRY_VERIFY(player->optionsIn());
        while (player->focusedItem() != QStringLiteral("Panel25"))
            car.turn(+1);
        car.click();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Video_Select));
        QTRY_VERIFY(!car.app().media().movieActive());

        // Back to the media menu and into the web radio; a station plays.
        from = car.mark();
        car.back();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Media));
        QVERIFY(car.adapter.waitFor(kFine, from));
        car.turnTo(car.menu("MediaMenueBox"), 2);
        car.click();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Webradio));
        WebRadioScreen *radio = car.app().media().radio();
        QTRY_VERIFY(radio->mover(QStringLiteral("InternetradioMover"))->isResting());
        car.turn(+1);
        QCOMPARE(radio->BMW7erListbox_webradio->itemIndex(), 1);
        car.turn(-1);
        QCOMPARE(radio->BMW7erListbox_webradio->itemIndex(), 0);
        car.click();
        auto *station = qobject_cast<FakeStreamPlayer *>(car.app().media().streamPlayer());
        QTRY_COMPARE(station->played.size(), 1);
        TBMW7erMovePanel *playerPanel = radio->mover(QStringLiteral("WebradioPlayerMover"));
        QTRY_VERIFY(playerPanel->isResting());
        QVERIFY(radio->radioPlaying());
        // Q shows the list again with the station on; Q there leaves.
        car.back();
        QTRY_VERIFY(playerPanel->isParked());
        QVERIFY(radio->radioPlaying());
        car.back();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Media));

        // The main menu's camera: a live picture, a snapshot, and back.
        car.back();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Start));
        car.turnTo(car.menu("StartMenueBox"), 5);
        car.click();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Camera));
        QTRY_VERIFY(!car.cameras.isEmpty() && car.cameras.last() &&
                    car.cameras.last()->isRunning());
        car.cameras.last()->deliver();
        car.click();
        const QDir snaps(car.shell->home.filePath(QStringLiteral("rearcam snaps")));
        QTRY_COMPARE(snaps.entryList(QDir::Files).size(), 1);
        car.back();
        QTRY_COMPARE(car.screen(), pageOf(ScreenId::Start));
        QTRY_VERIFY(!car.cameras.last() || !car.cameras.last()->isRunning());
    }
};

QTEST_MAIN(TestMediaCarKeys)
#include "tst_mediacarkeys.moc"
