/*
 * Runs the whole application on a fake platform to test the rear-camera screen and its settings
 * dialogs. Shell seeds a temporary program folder and a settings file. It then points
 * CameraScreen's static deviceNodes and cameraFactory hooks at lambdas over its own device list,
 * and only after that starts the Application. Each FakeCamera the program opens is recorded
 * together with the size it was asked for. Tests enter the screen, make the fakes deliver, fail or
 * fall silent, and press keys through the dispatcher. They then check the video area, the device
 * label, the system log, the snapshot folder and the saved settings file.
 */
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "core/settingspages.h"
#include "core/timers.h"
#include "input/dispatcher.h"
#include "media/camerascreen.h"
#include "media/camerasettings.h"
#include "media/mediamodule.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/navigator.h"
#include "shell/settingsnotebook.h"
#include "shell/settingsscreen.h"
#include "support/fakecamera.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {

// The video area must show exactly this text whenever no camera picture is available.
const QString kNoCamera =
    QStringLiteral("No USB Camera detected - check cables and driver settings !");

// How a fake device behaves when it is asked for pictures.
enum class Way { Works, Refuses, FailsAfterStart, Silent };
// One fake video node: its path, how it answers, and the text it gives when it refuses or fails.
struct Device
{
    QString node;
    Way way = Way::Works;
    // The screen reports this text after the node path, as in /dev/video0: device busy.
    QString reason;
};

// The whole shell, its cameras fakes: `devices` are the machine's video
// nodes; every camera opened is kept in `opened`, with its size.
struct Shell
{
    // Holds the program folder and the settings file; QTemporaryDir removes them when the Shell is
    // destroyed.
    QTemporaryDir home;
    FakePlatform fake;
    // Rebuilt by start, so a test can restart the program on the files the previous run saved.
    std::unique_ptr<Application> app;
    QList<Device> devices;
    // Held as QPointer because a camera belongs to its parent and may be deleted; such entries
    // then read as null.
    QList<QPointer<FakeCamera>> opened;
    // Kept in step with opened: entry i is the size the factory received for camera i.
    QList<QSize> sizes;

    // A null cameraDevice or cameraSize leaves that key out of the settings file. A non-null value
    // is written under the Linux section.
    explicit Shell(QList<Device> machine, const QString &cameraDevice = {},
                   const QString &cameraSize = {})
        : devices(std::move(machine))
    {
        seedTestFolder(home.path());
        IniFile ini;
        if (!cameraDevice.isNull())
            ini.writeString(QStringLiteral("Linux"), QStringLiteral("CameraDevice"), cameraDevice);
        if (!cameraSize.isNull())
            ini.writeString(QStringLiteral("Linux"), QStringLiteral("CameraSize"), cameraSize);
        // The file is written before start, so the program finds these keys when it starts.
        ini.save(QDir(home.path()).filePath(QStringLiteral("VelmoA.ini")));
        // The hook captures this, so the destructor must clear it before the Shell goes away. The
        // screen receives the nodes in the order devices lists them.
        CameraScreen::deviceNodes = [this] {
            QStringList nodes;
            for (const Device &d : std::as_const(devices))
                nodes << d.node;
            return nodes;
        };
        // Every open gives a FakeCamera owned by parent and records it with its size. Only Refuses
        // devices are marked here. FailsAfterStart and Silent devices open normally, and
        // runDevices makes them misbehave later.
        CameraScreen::cameraFactory = [this](const QString &device, const QSize &size,
                                             QObject *parent) -> CameraSource * {
            auto *camera = new FakeCamera(device, parent);
            for (const Device &d : std::as_const(devices)) {
                if (d.node == device && d.way == Way::Refuses)
                    camera->refuse = d.reason;
            }
            opened << camera;
            sizes << size;
            return camera;
        };
        start();
    }
    // The program starts on the program folder as it is.
    void start()
    {
        // The old Application is destroyed before the new one is built, so two are never alive at
        // once.
        app.reset();
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        // Both navigator hooks are replaced with no-ops, so screen changes in tests go no further
        // than the navigator.
        app->navigator().blockFor = [](int) {};
        app->navigator().SetBrightness = [](int) {};
        app->FormCreate();
    }
    // The static hooks would otherwise still point at this destroyed Shell during the next test.
    ~Shell()
    {
        CameraScreen::deviceNodes = nullptr;
        CameraScreen::cameraFactory = nullptr;
    }
    CameraScreen &camera()
    {
        return *qobject_cast<CameraScreen *>(app->navigator().screen(ScreenId::Camera));
    }
    TBMW7erMovePanel *mover() { return camera().mover(QStringLiteral("cameramover")); }
    // The screen's picture watch. Tests fire it by hand instead of waiting the 5 s that the
    // reasons mention.
    NamedTimer *watch() { return app->timers().get(QStringLiteral("CameraPictureTimer")); }
    // Null when nothing has been opened yet or when the newest camera has already been deleted.
    FakeCamera *last() { return opened.isEmpty() ? nullptr : opened.last().data(); }
    // The camera as the devices' ways say: those that fail after starting
    // fail, and the working one delivers its first picture.
    void runDevices()
    {
        // Each pass acts on the newest camera. A FailsAfterStart device fails and a Silent one has
        // the watch fired; either should make the screen try the next node. A working device
        // delivers one picture and ends the loop. The loop also stops once no camera is running,
        // and the 20 passes bound it.
        for (int guard = 0; guard < 20; ++guard) {
            FakeCamera *c = last();
            if (!c || !c->isRunning())
                return;
            // A node missing from devices counts as a working device, through device's fallback.
            const Device d = device(c->device());
            if (d.way == Way::FailsAfterStart)
                c->fail(d.reason);
            else if (d.way == Way::Silent)
                watch()->fire();
            else {
                c->deliver();
                return;
            }
        }
    }
    Device device(const QString &node) const
    {
        for (const Device &d : devices) {
            if (d.node == node)
                return d;
        }
        // For example, the setting "test" matches no listed node and is treated as a working
        // device with no reason.
        return {node, Way::Works, {}};
    }
    // The main menu's camera item, as its row does; the slide ends.
    void enter()
    {
        // Enters the camera page as the menu would. Finishing the slide leaves the screen fully
        // shown with its camera opened.
        app->SetScreen(pageOf(ScreenId::Camera));
        finishSlide(mover());
    }
    void press(std::initializer_list<quint16> keys)
    {
        for (quint16 key : keys) {
            app->dispatcher().PressKey(key);
            MinMaxWheel *w = camera().wheel(QStringLiteral("MinMaxCamera1"));
            // After each key the camera wheel's animation is ticked to its end, at most 500 ticks,
            // so the next key acts on a wheel at rest.
            for (int i = 0; i < 500 && w->isAnimating(); ++i)
                w->animationTick();
        }
    }
    // Snapshots go to the "rearcam snaps" folder inside the program folder.
    QString snaps() const { return QDir(home.path()).filePath(QStringLiteral("rearcam snaps")); }
    QStringList systemLog() { return app->core().systemLog(); }
    QString label() { return camera().VideoLabel->text(); }
};

} // namespace

class TestCameraScreen : public QObject
{
    Q_OBJECT

private slots:
    void withoutACameraThePanelTextAndTheReasonShow_data()
    {
        // Each row gives the machine's nodes, an optional CameraDevice setting, and the reason the
        // label and log must show.
        QTest::addColumn<QList<Device>>("devices");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no video nodes")
            << QList<Device>{} << QString() << QStringLiteral("no camera device found");
        QTest::newRow("busy") << QList<Device>{{"/dev/video0", Way::Refuses, "device busy"}}
                              << QString() << QStringLiteral("/dev/video0: device busy");
        // A camera's metadata node says less than the busy camera behind it.
        QTest::newRow("metadata node, then busy")
            << QList<Device>{{"/dev/video0", Way::Refuses, "no video capture"},
                             {"/dev/video1", Way::Refuses, "device busy"}}
            << QString() << QStringLiteral("/dev/video1: device busy");
        // When nothing better turns up, the metadata node's own reason is reported.
        QTest::newRow("only a metadata node")
            << QList<Device>{{"/dev/video0", Way::Refuses, "no video capture"}} << QString()
            << QStringLiteral("/dev/video0: no video capture");
        QTest::newRow("fails once started")
            << QList<Device>{{"/dev/video0", Way::FailsAfterStart, "device busy"}} << QString()
            << QStringLiteral("/dev/video0: device busy");
        // This reason comes from the screen, not from the device: runDevices fires the watch
        // because the device never delivers.
        QTest::newRow("no picture within 5 s")
            << QList<Device>{{"/dev/video0", Way::Silent, {}}} << QString()
            << QStringLiteral("/dev/video0: no picture within 5 s");
        // When CameraDevice is set, only that node is tried: its refusal is reported even though
        // /dev/video0 would work.
        QTest::newRow("the device set is missing")
            << QList<Device>{{"/dev/video0", Way::Works, {}},
                             {"/dev/video7", Way::Refuses, "no such device"}}
            << QStringLiteral("/dev/video7") << QStringLiteral("/dev/video7: no such device");
    }
    void withoutACameraThePanelTextAndTheReasonShow()
    {
        QFETCH(QList<Device>, devices);
        QFETCH(QString, setting);
        QFETCH(QString, reason);
        Shell s(devices, setting);
        s.enter();
        s.runDevices();
        CameraScreen &c = s.camera();
        // On failure the video area stays visible with the panel text; it is not hidden.
        QVERIFY(c.videoarea->isVisibleTo(c.page()));
        QCOMPARE(c.videoarea->shownText(), kNoCamera);
        QCOMPARE(s.label(), reason);
        // The log carries the same reason, prefixed with "Rear camera: ".
        QCOMPARE(s.systemLog().last(), QStringLiteral("Rear camera: ") + reason);
        QVERIFY(!c.link()->isOpen());
        // Once every device has failed, no link is open and the picture watch is stopped.
        QVERIFY(!s.watch()->isActive());
    }

    // Device 0 fails in each of its ways; device 1 is the one shown.
    void theFirstDeviceThatDeliversIsShown_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("refuses") << int(Way::Refuses);
        QTest::newRow("fails once started") << int(Way::FailsAfterStart);
        QTest::newRow("silent") << int(Way::Silent);
    }
    void theFirstDeviceThatDeliversIsShown()
    {
        QFETCH(int, way);
        // Every way of failing uses the same reason text; it must not reach the label, because
        // device 1 works.
        Shell s({{"/dev/video0", Way(way), "no video capture"}, {"/dev/video1", Way::Works, {}}});
        s.enter();
        s.runDevices();
        CameraScreen &c = s.camera();
        QVERIFY(c.videoarea->showsPicture());
        QCOMPARE(c.videoarea->shownText(), QString());
        // The label joins the node with the description the fake camera gives.
        QCOMPARE(c.link()->source()->device(), QStringLiteral("/dev/video1"));
        QCOMPARE(s.label(), QStringLiteral("/dev/video1: Fake Camera (fake)"));
        // Only the one shown is open.
        QCOMPARE(s.opened.size(), 2);
        // A first camera that has already been deleted also counts as not running.
        QVERIFY(!s.opened.first() || !s.opened.first()->isRunning());
        // The picture watch keeps running while a camera delivers.
        QVERIFY(s.watch()->isActive());
    }

    void snapshotsAreBitmapsInTheirFolder()
    {
        Shell s({{"/dev/video0", Way::Works, {}}});
        // The folder does not exist before the first snapshot; taking one creates it.
        QVERIFY(!QFileInfo::exists(s.snaps()));
        s.enter();
        // The snapshot uses the latest picture, so one red and one blue file prove that two
        // separate frames were saved.
        s.last()->deliver(QSize(640, 480), Qt::red);
        // F3 then C is a push of the knob, which on this screen takes a snapshot.
        s.press({vk::F3, vk::C});
        s.last()->deliver(QSize(640, 480), Qt::blue);
        s.press({vk::F3, vk::C});

        const QStringList files = QDir(s.snaps()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        // Matches snapshotName's form: three unsigned decimal parts of at most 10, 5 and 5 digits,
        // then .bmp.
        static const QRegularExpression name(QStringLiteral("^\\d{1,10}-\\d{1,5}-\\d{1,5}\\.bmp$"));
        QSet<QRgb> colours;
        for (const QString &f : files) {
            QVERIFY2(name.match(f).hasMatch(), qPrintable(f));
            const QString path = QDir(s.snaps()).filePath(f);
            QImageReader reader(path);
            // The content is checked for BMP format, not just the file extension.
            QCOMPARE(reader.format(), QByteArray("bmp"));
            const QImage image = reader.read();
            QCOMPARE(image.size(), QSize(640, 480));
            colours << image.pixel(320, 240);
            // Each saved file's full path appears in the system log.
            QVERIFY(s.systemLog().contains(path));
        }
        QCOMPARE(colours, (QSet<QRgb>{QColor(Qt::red).rgb(), QColor(Qt::blue).rgb()}));
        // FakeSound records each play as "async:" followed by the file path; the camera sound
        // comes from the program folder once per snapshot.
        const QString sound =
            QStringLiteral("async:") + s.home.path() + QStringLiteral("/camera.wav");
        QCOMPARE(s.fake.sound.played.count(sound), 2);
        // The preview goes on.
        QVERIFY(s.last()->isRunning());
        QVERIFY(s.camera().videoarea->showsPicture());
    }

    void aSnapshotThatCannotBeTakenSaysSo_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("folderIsAFile");
        QTest::addColumn<QString>("line");
        QTest::newRow("no camera")
            << false << false << QStringLiteral("Snapshot not saved: no camera picture");
        // Only a prefix is given here; the test also checks that the line ends with the .bmp path
        // that could not be written.
        QTest::newRow("folder taken by a file")
            << true << true << QStringLiteral("Snapshot not saved: ");
    }
    void aSnapshotThatCannotBeTakenSaysSo()
    {
        QFETCH(bool, camera);
        QFETCH(bool, folderIsAFile);
        QFETCH(QString, line);
        Shell s(camera ? QList<Device>{{"/dev/video0", Way::Works, {}}} : QList<Device>{});
        if (folderIsAFile) {
            // An empty file at the folder's path keeps the snapshot folder from being created.
            QFile f(s.snaps());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        s.enter();
        if (camera)
            s.last()->deliver();
        // The log's size is taken before the press, so only lines added by this snapshot are
        // inspected.
        const qsizetype before = s.systemLog().size();
        s.press({vk::F3, vk::C});
        // The snapshot's lines only; the speed-camera list may report meanwhile.
        const QStringList added =
            s.systemLog().mid(before).filter(QStringLiteral("snap"), Qt::CaseInsensitive);
        QVERIFY2(added.size() == 1, qPrintable(added.join(QLatin1Char('|'))));
        QVERIFY2(added.first().startsWith(line), qPrintable(added.first()));
        if (folderIsAFile)
            QVERIFY(added.first().endsWith(QStringLiteral(".bmp")));
        else
            QVERIFY(QDir(s.snaps()).entryList(QDir::Files).isEmpty());
        // The sound plays all the same.
        QCOMPARE(s.fake.sound.played.filter(QStringLiteral("camera.wav")).size(), 1);
    }

    void aLostCameraGivesThePanelTextBack_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unplugged") << false << QStringLiteral("/dev/video0: device lost");
        // After pictures have arrived, silence reads "for 5 s", not the "within 5 s" used when no
        // picture ever came.
        QTest::newRow("silent") << true << QStringLiteral("/dev/video0: no picture for 5 s");
    }
    void aLostCameraGivesThePanelTextBack()
    {
        QFETCH(bool, silent);
        QFETCH(QString, reason);
        Shell s({{"/dev/video0", Way::Works, {}}});
        s.enter();
        s.last()->deliver();
        s.last()->deliver();
        QVERIFY(s.camera().videoarea->showsPicture());
        if (silent)
            s.watch()->fire();
        else
            s.last()->fail(QStringLiteral("device lost"));
        QCOMPARE(s.camera().videoarea->shownText(), kNoCamera);
        QCOMPARE(s.label(), reason);
        QCOMPARE(s.systemLog().last(), QStringLiteral("Rear camera: ") + reason);
        // A lost camera closes the link as well as restoring the panel text.
        QVERIFY(!s.camera().link()->isOpen());
        // Back and in again: the camera is asked anew.
        s.press({vk::F3, vk::Q});
        finishSlide(s.mover());
        s.enter();
        // A new camera was opened on entry, so this delivery reaches it.
        s.last()->deliver();
        QVERIFY(s.camera().videoarea->showsPicture());
    }

    void noCameraIsOpenOutsideTheScreen()
    {
        Shell s({{"/dev/video0", Way::Works, {}}});
        // Starting the program opens no camera; only entering the screen does.
        QVERIFY(s.opened.isEmpty());
        s.enter();
        FakeCamera *first = s.last();
        first->deliver();
        s.press({vk::F3, vk::Q});
        // Leaving with Q stops the camera and hides the video area at once, before the slide ends.
        QVERIFY(!first->isRunning());
        QVERIFY(!s.camera().videoarea->isVisibleTo(s.camera().page()));
        finishSlide(s.mover());
        QCOMPARE(s.app->navigator().currentScreen(), ScreenId::Start);

        // Left another way: the next picture finds the screen gone.
        s.enter();
        FakeCamera *second = s.last();
        QVERIFY(second != first);
        second->deliver();
        // This leaves by changing page directly, not by key, so the camera is still running here.
        s.app->SetScreen(pageOf(ScreenId::Start));
        // The next frame finds the screen gone, and the screen then stops the camera and closes
        // the link.
        second->deliver();
        QVERIFY(!second->isRunning());
        QVERIFY(!s.camera().link()->isOpen());
    }

    void theCameraKeysAreReadAndWrittenInTheirPlace()
    {
        // With no devices, only the settings are read; the screen is never entered.
        Shell s({}, QStringLiteral("test"), QStringLiteral("320x240"));
        QCOMPARE(s.camera().CameraDevice, QStringLiteral("test"));
        QCOMPARE(s.camera().CameraSize, QStringLiteral("320x240"));

        // A new settings file gets them after the desktop command.
        Shell fresh({});
        QCOMPARE(fresh.camera().CameraDevice, QString());
        QCOMPARE(fresh.camera().CameraSize, QString());
        fresh.camera().CameraDevice = QStringLiteral("/dev/video2");
        fresh.camera().CameraSize = QStringLiteral("1280x720");
        fresh.app->SaveSettings();
        QFile file(QDir(fresh.home.path()).filePath(QStringLiteral("VelmoA.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Returns the index of the first line that starts with the text once trimmed, or -1.
        const auto at = [&](const char *line) {
            for (int i = 0; i < lines.size(); ++i) {
                if (lines[i].trimmed().startsWith(QLatin1String(line)))
                    return i;
            }
            return -1;
        };
        const int desktop = at("DesktopCommand=");
        QVERIFY(desktop >= 0);
        // The two keys must follow DesktopCommand directly, in this order.
        QCOMPARE(at("CameraDevice=/dev/video2"), desktop + 1);
        QCOMPARE(at("CameraSize=1280x720"), desktop + 2);
        // Restarting on the saved file reads both values back.
        fresh.start();
        QCOMPARE(fresh.camera().CameraDevice, QStringLiteral("/dev/video2"));
        QCOMPARE(fresh.camera().CameraSize, QStringLiteral("1280x720"));
    }

    // The settings page's buttons open our dialogs around a started camera.
    void theOptionsDialogTurnsTheDevicesControls()
    {
        Shell s({{"/dev/video0", Way::Works, {}}});
        CameraSettings *page = s.app->window()->findChild<CameraSettings *>();
        QVERIFY(page);
        // Button72 opens the options dialog, which starts a camera without the camera screen being
        // entered.
        page->findChild<QPushButton *>(QStringLiteral("Button72"))->click();
        CameraDialog *dialog = page->dialog();
        QVERIFY(dialog);
        FakeCamera *camera = s.last();
        QVERIFY(camera->isRunning());
        camera->deliver();
        QCOMPARE(dialog->deviceLabel->text(), QStringLiteral("/dev/video0: Fake Camera (fake)"));
        QVERIFY(dialog->preview->showsPicture());
        auto *brightness = dialog->findChild<QSlider *>(QStringLiteral("Brightness"));
        QVERIFY(brightness);
        // The slider starts at 128. Setting it to 200 must reach the camera's first balance
        // control at once.
        QCOMPARE(brightness->value(), 128);
        brightness->setValue(200);
        QCOMPARE(camera->balance.first().value, 200);
        // The car's push turns the settings page; the dialog and camera end.
        dialog->reject();
        // Closing the dialog stops its camera and clears the page's dialog pointer.
        QVERIFY(!camera->isRunning());
        QVERIFY(!page->dialog());
    }

    // With the car's controller alone: the turn chooses a button of the page
    // and the push opens its dialog; there the turn walks the controls, a
    // push on a slider or the size list lets the turn change it, and Q lets
    // go, then closes. Turned back before the first button, the push turns
    // the page again.
    void theControllerWorksTheDialogs()
    {
        Shell s({{"/dev/video0", Way::Works, {}}});
        // The window is shown and activated so that focus really moves; the dialog's focus widget
        // is checked below.
        s.app->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.app->window()));
        s.app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.app->window()));
        s.app->SetScreen(pageOf(ScreenId::Settings));
        auto *settings =
            qobject_cast<SettingsScreen *>(s.app->navigator().screen(ScreenId::Settings));
        // The RearCam page is opened directly, and its controls are then driven with the settings
        // screen's knob.
        settings->notebook()->showPage(notebook::RearCam);
        CameraSettings *page = s.app->window()->findChild<CameraSettings *>();
        QVERIFY(page->isVisible());
        MinMaxWheel *knob = settings->wheel(QStringLiteral("MinMaxSettingsImage1"));
        // Each press is one step of the turn: F8 moves forward, F9 moves back.
        const auto turn = [&s](quint16 key, int times = 1) {
            for (int i = 0; i < times; ++i)
                s.app->dispatcher().PressKey(key);
        };
        // The knob goes down (F3) and comes up as the push it was.
        const auto push = [&s, knob](quint16 key) {
            s.app->dispatcher().PressKey(vk::F3);
            s.app->dispatcher().PressKey(key);
            for (int i = 0; i < 500 && knob->isAnimating(); ++i)
                knob->animationTick();
        };

        // From nothing chosen, one forward turn picks the first button, index 0.
        turn(vk::F8);
        QCOMPARE(page->chosen(), 0);
        push(vk::C);
        CameraDialog *dialog = page->dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->kind(), CameraDialog::Options);
        QPointer<FakeCamera> camera = s.last();
        camera->deliver();
        // Focus arrives through the event loop, so the test waits for it.
        QTRY_VERIFY(dialog->focusWidget());
        QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("Brightness"));
        // The push takes hold of the slider, and each forward turn adds 15: 128 + 2 × 15 = 158.
        push(vk::C);
        turn(vk::F8, 2);
        QCOMPARE(camera->balance.first().value, 128 + 2 * 15);
        QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("Brightness"));
        // A second push lets go, so the turn moves focus again, to Contrast.
        push(vk::C);
        turn(vk::F8);
        QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("Contrast"));
        // Contrast starts at 50 and one backward turn takes away 6, giving 44; it is recorded as
        // the last balance entry.
        push(vk::C);
        turn(vk::F9);
        QCOMPARE(camera->balance.last().value, 50 - 6);
        push(vk::Q); // lets go of the slider
        QVERIFY(!dialog->adjusting());
        // Contrast is the second control: the first turn reaches Brightness and the second stays
        // there.
        turn(vk::F9, 2); // no wrap at the top
        QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("Brightness"));
        turn(vk::F8, 5); // no wrap at the end
        QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("cameraClose"));
        // Held through QPointer so the test can see the dialog deleted after the push on Close.
        QPointer<CameraDialog> closed(dialog);
        push(vk::C);
        QTRY_VERIFY(!closed);
        QVERIFY(!camera || !camera->isRunning());
        QCOMPARE(settings->notebook()->currentPage(), int(notebook::RearCam));

        // The next button: the size list, changed by the turn once pushed.
        turn(vk::F8);
        push(vk::C);
        dialog = page->dialog();
        QVERIFY(dialog && dialog->kind() == CameraDialog::Format);
        camera = s.last();
        camera->deliver();
        QTRY_VERIFY(dialog->focusWidget() == dialog->sizeList);
        turn(vk::F8); // walks, does not change the size
        QCOMPARE(s.camera().CameraSize, QString());
        // The turn goes back to the list, and the push takes hold of it. The next forward turn
        // then moves from Device default to row 1, 320x240, which is stored in CameraSize at once.
        turn(vk::F9);
        push(vk::C);
        turn(vk::F8);
        QCOMPARE(s.camera().CameraSize, QStringLiteral("320x240"));
        // The first Q lets go of the list; the second closes the dialog.
        push(vk::Q);
        closed = dialog;
        push(vk::Q);
        QTRY_VERIFY(!closed);
        QVERIFY(!s.last() || !s.last()->isRunning());
        QCOMPARE(settings->notebook()->currentPage(), int(notebook::RearCam));

        // None chosen: the push turns the page as on every page.
        turn(vk::F9, 3);
        QCOMPARE(page->chosen(), -1);
        push(vk::C);
        // With no button chosen, the push behaves as on other pages and moves to the next notebook
        // page.
        QCOMPARE(settings->notebook()->currentPage(), int(notebook::RearCam) + 1);
    }

    void theFormatDialogChoosesTheSize()
    {
        Shell s({{"/dev/video0", Way::Works, {}}});
        CameraSettings *page = s.app->window()->findChild<CameraSettings *>();
        // Button73 opens the format dialog.
        page->findChild<QPushButton *>(QStringLiteral("Button73"))->click();
        s.last()->deliver();
        QListWidget *list = page->dialog()->sizeList;
        QVERIFY(list);
        // The list has three rows: Device default first, then the sizes, ending with 640x480.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(2)->text(), QStringLiteral("640x480"));
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Device default"));
        // Choosing row 1 stores 320x240 and makes the dialog open a camera at that size, the last
        // one recorded in sizes.
        list->setCurrentRow(1);
        QCOMPARE(s.camera().CameraSize, QStringLiteral("320x240"));
        QCOMPARE(s.sizes.last(), QSize(320, 240));
        QVERIFY(s.last()->isRunning());
        page->dialog()->reject();
        // Rejecting the dialog stops its camera.
        QVERIFY(!s.last()->isRunning());
    }
};

QTEST_MAIN(TestCameraScreen)
#include "tst_camerascreen.moc"
