// The car's status as the shell shows it and the link's set-up beside the
// main picture's settings, through the shell as the program builds it.
#include "controls/movepanel.h"
#include "core/inifile.h"
#include "input/canbus.h"
#include "input/canmodule.h"
#include "input/canusbpage.h"
#include "input/carstatusview.h"
#include "input/dispatcher.h"
#include "platform/platform.h"
#include "positioning/gpspanel.h"
#include "positioning/positioning.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/settingsnotebook.h"
#include "shell/statusbarwidgets.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmo;

namespace {

// Raw CAN lines in the form InterpretCANMessage takes; the park test feeds kMainMenu, then
// kParkMenu to bring the park panel in, and kMainMenu again to slide it away.
const QString kMainMenu = QStringLiteral("t1AA8F07F000000000000");
const QString kParkMenu = QStringLiteral("t1AA8F37F0A010000357F");
// Key code passed to Dispatcher::PressKey to bring up the tacho overlay.
constexpr quint16 kF6 = 0x75;
// "Main Image, ports && Sound" in the settings notebook.
constexpr int kPortsPage = 6;

// The run of orange pixels down the middle of a bar, as the driver sees it.
int orangeRun(QWidget *bar)
{
    // Counts every pixel in the bar's middle column that is opaque Orange, wherever it lies,
    // rather than one unbroken run; grab() paints the widget as it stands, so the count reflects
    // what was drawn, not stored state.
    const QImage image = bar->grab().toImage();
    int run = 0;
    for (int y = 0; y < image.height(); ++y)
        run += image.pixel(image.width() / 2, y) == (0xFF000000 | CarStatusView::Orange);
    return run;
}

// Starts the whole application on a fake platform inside a fresh temporary home folder, one per
// test. Members are destroyed in reverse order, so form goes first, while the fake platform and
// the folder still exist.
struct Shell
{
    QTemporaryDir home;
    FakePlatform fake;
    std::unique_ptr<Application> form;

    // `ini`: the settings file the program finds at start.
    explicit Shell(const QByteArray &ini = {})
    {
        // The folder is seeded before the optional settings file is written, and both happen
        // before Application is built and FormCreate runs.
        seedTestFolder(home.path());
        // An empty ini writes no file, so the program starts on whatever seedTestFolder left.
        if (!ini.isEmpty()) {
            QFile file(home.filePath(QStringLiteral("VelmoA.ini")));
            file.open(QIODevice::WriteOnly);
            file.write(ini);
        }
        // show() is needed because the tests check isVisible, which stays false for children of a
        // hidden window.
        form = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        form->FormCreate();
        form->window()->show();
    }
    // Each test asserts straight after feeding, so the frame's effect must be visible when this
    // returns.
    void feed(const QString &line) { form->canBus().InterpretCANMessage(line); }
    TachoPanel *tacho() const { return form->window()->tachoPanel(); }
    // The tacho overlay comes up by its key, as the driver brings it.
    void showTacho()
    {
        // A failing QVERIFY in this helper only returns from showTacho; QTest still marks the test
        // failed, but the caller carries on.
        form->dispatcher().PressKey(kF6);
        QVERIFY(tacho()->isVisible());
    }
    template <class W> W *find(QWidget *in, const QString &name) const
    {
        // findChild searches recursively by object name; a missing child stops the whole run with
        // qFatal instead of letting the test dereference null.
        auto *w = in->findChild<W *>(name);
        if (!w)
            qFatal("no %s", qPrintable(name));
        return w;
    }
    // Whole text of the program's SysMemo log; tests search it for substrings and count repeated
    // lines.
    QString log() const { return form->SysMemo->toPlainText(); }
};

} // namespace

class TestCarStatus : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs one raw gear frame with the text GearDisplay must show after it.
    void gearOnTheTacho_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("gear");
        QTest::newRow("park") << "t1D25E10C00FF0F"
                              << "P";
        QTest::newRow("drive") << "t1D25780C00FF0F"
                               << "D";
        QTest::newRow("reverse") << "t1D25D20C00FF0F"
                                 << "R";
        QTest::newRow("sixth") << "t1D2578AC00FF0F"
                               << "6";
    }
    void gearOnTheTacho()
    {
        QFETCH(QString, frame);
        Shell s;
        // Before any frame, and before the overlay is shown, the display reads n/a.
        QCOMPARE(s.tacho()->GearDisplay->text(), QStringLiteral("n/a"));
        s.showTacho();
        s.feed(frame);
        QTEST(s.tacho()->GearDisplay->text(), "gear");
        QVERIFY(s.tacho()->GearDisplay->isVisible());
    }

    // Both dials turn by −10 × the angle; the label reads the angle either
    // way from straight ahead.
    void steeringOnTheTachoAndTheParkPanel_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<int>("buttonAngle");
        QTest::addColumn<QString>("label");
        QTest::newRow("ten one way") << QStringList{"t0C42EAF0"} << -100 << "10";
        QTest::newRow("ten the other way") << QStringList{"t0C42150F"} << -3500 << "10";
        QTest::newRow("back to straight") << QStringList{"t0C42150F", "t0C42FFFF"} << 0 << "0";
    }
    void steeringOnTheTachoAndTheParkPanel()
    {
        QFETCH(QStringList, frames);
        QFETCH(int, buttonAngle);
        Shell s;
        s.showTacho();
        // The dial on the tacho and the one on the PDCMover panel are looked up by name; both must
        // follow the same frames.
        auto *onTacho = s.find<SteeringDial>(s.tacho(), QStringLiteral("IAeverButton1"));
        auto *onPark = s.find<SteeringDial>(s.form->mover(QStringLiteral("PDCMover")),
                                            QStringLiteral("IAeverButton2"));
        QVERIFY(onTacho->isVisible());
        // Picture of the dial before any frame, compared later with its picture after the frames.
        const QImage atRest = onTacho->grab().toImage();
        // In the last row the second frame brings the wheel back, so every frame is fed before
        // anything is checked.
        for (const QString &frame : frames)
            s.feed(frame);
        QCOMPARE(onTacho->buttonAngle(), buttonAngle);
        QCOMPARE(onPark->buttonAngle(), buttonAngle);
        QTEST(s.tacho()->Label110->text(), "label");
        QVERIFY(s.tacho()->Label110->isVisible());
        // The wheel is drawn turned, not only told its angle.
        QCOMPARE(onTacho->grab().toImage() == atRest, buttonAngle == 0);
    }

    void lightsOnTheTacho_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("shown");
        // Every light picture on the tacho; row E7 expects all of them visible in this order.
        const QStringList all{"Abblendlicht_real", "Fernlicht_real", "Standlicht_real_1",
                              "Standlicht_real_3", "NebelVorn_real", "Nebelhinten_real",
                              "Bremslicht_real_2"};
        QTest::newRow("low beam and brake")
            << "81" << QStringList{"Abblendlicht_real", "Bremslicht_real_2"};
        QTest::newRow("parking") << "04" << QStringList{"Standlicht_real_1", "Standlicht_real_3"};
        QTest::newRow("all but unused bits") << "E7" << all;
        QTest::newRow("none") << "18" << QStringList{};
    }
    void lightsOnTheTacho()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, shown);
        Shell s;
        s.showTacho();
        // The row's two hex digits are spliced between a fixed prefix and suffix to make one
        // frame.
        s.feed(QStringLiteral("t21A3") + word + QStringLiteral("32FC"));
        const auto pictures = s.tacho()->findChildren<LightPicture *>();
        // Seven LightPicture children exist whatever the frame; only their visibility changes.
        QCOMPARE(pictures.size(), 7);
        QStringList visible;
        for (LightPicture *p : pictures)
            if (p->isVisible())
                visible << p->objectName();
        // QStringList comparison is order-sensitive, so each row lists names in the order
        // findChildren returns them, the order `all` follows.
        QCOMPARE(visible, shown);
    }

    // The car's park-distance menu brings the panel over the screen with the
    // eight bars; each bar's orange grows as its obstacle nears, the rear
    // ones as much as the front ones; the car's main menu takes it away.
    void parkDistancesOnTheSlidingPanel()
    {
        Shell s;
        // The main-menu frame goes in first and the park-menu frame second; finishSlide then runs
        // the slide to its end so isResting can be checked at once.
        TBMW7erMovePanel *pdc = s.form->mover(QStringLiteral("PDCMover"));
        s.feed(kMainMenu);
        s.feed(kParkMenu);
        finishSlide(pdc);
        QVERIFY(pdc->isResting());
        QVERIFY(pdc->isVisible());
        // Nothing else lies over it.
        QWidget *top = s.form->window()->childAt(pdc->geometry().center());
        // childAt returns the deepest visible widget at that point, so a label or bar inside the
        // panel also passes, but a sibling drawn over it fails.
        QVERIFY(top == pdc || pdc->isAncestorOf(top));

        // Front four then rear four, each set covering both ends of the 0–254 range and two points
        // between.
        const int values[8] = {0, 32, 127, 254, 0, 32, 127, 254};
        QString frame = QStringLiteral("t1C28");
        for (int v : values)
            frame += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        s.feed(frame);
        for (int i = 0; i < 8; ++i) {
            auto *label = s.find<QLabel>(pdc, QStringLiteral("d%1").arg(i + 1));
            auto *bar = s.find<ParkDistanceBar>(pdc, QStringLiteral("d%1display").arg(i + 1));
            QVERIFY(label->isVisible());
            QVERIFY(bar->isVisible());
            QCOMPARE(label->text(), QString::number(values[i]));
            // The front bars d1–d4 store 254 minus the value and the rear bars d5–d8 the value
            // itself: value 32 gives position 222 on d2 and 32 on d6.
            QCOMPARE(bar->position(), i < 4 ? 254 - values[i] : values[i]);
            // Both still draw the same orange: value 32 on a 254-pixel bar expects 254·222/254 =
            // 222 orange pixels, value 254 expects none; one pixel either way is allowed.
            const double expected = bar->height() * (254 - values[i]) / 254.0;
            QVERIFY2(std::abs(orangeRun(bar) - expected) <= 1.0,
                     qPrintable(QStringLiteral("d%1display: %2 orange pixels, expected %3")
                                    .arg(i + 1)
                                    .arg(orangeRun(bar))
                                    .arg(expected)));
        }

        // Feeding the main menu again slides the panel out; isParked is checked after finishSlide
        // ends the motion.
        s.feed(kMainMenu);
        finishSlide(pdc);
        QVERIFY(pdc->isParked());
    }

    // The altitude chart and its scale went to the tacho overlay.
    void altitudeChartOnTheTacho()
    {
        Shell s;
        s.showTacho();
        // A GGA sentence whose altitude field is 545.4 M; the chart holds it as the integer 545
        // and its scale label reads 1000 m.
        s.form->positioning().processor().ProcessGPSData(
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
        QCOMPARE(s.tacho()->Label109->text(), QStringLiteral("1000 m"));
        QVERIFY(s.tacho()->Label109->isVisible());
        QVERIFY(s.tacho()->HeartMachine1->isVisible());
        QCOMPARE(s.tacho()->HeartMachine1->values(), std::deque<int>{545});
        // Exactly one altitude chart exists anywhere under the main window, the one on the tacho
        // overlay.
        QCOMPARE(s.form->window()->findChildren<AltitudeChartWidget *>().size(), 1);
    }

    // "CANUSB enabled", the port and "Start" beside the main picture's
    // settings: they drive the link and land in the settings file.
    void linkSetUpOnTheSettingsPage()
    {
        Shell s;
        // The checkbox, the port button and Start are found by object name on page kPortsPage of
        // the settings notebook.
        QWidget *page = s.form->settingsNotebook()->page(kPortsPage);
        auto *enabled = s.find<QCheckBox>(page, QStringLiteral("CAN2COMEnabledBox"));
        // COM4 is the fourth port button; index 3 is what comDevices and the settings file use for
        // it.
        auto *com4 = s.find<QAbstractButton>(page, QStringLiteral("RadioGroup4COM4"));
        auto *start = s.find<QPushButton>(page, QStringLiteral("Button31"));
        QCOMPARE(start->text(), QStringLiteral("Start"));
        QVERIFY(!enabled->isChecked());

        // Switched off, "Start" leaves the port alone.
        start->click();
        // The log line is checked without a port number, so a start attempt on any port fails the
        // test.
        QVERIFY(!s.log().contains(QStringLiteral("Trying to start CANUSB on COM ")));

        // Order matters: enabling and choosing COM 4 before Start makes the attempt use port 4.
        enabled->click();
        com4->click();
        start->click();
        QVERIFY(s.log().contains(QStringLiteral("Trying to start CANUSB on COM 4")));
        CanUsbLink &link = s.form->canBus().link();
        QVERIFY(link.isOpen());
        // The opened device is the fourth entry of the configured COM device list, index 3 for COM
        // 4.
        QCOMPARE(link.deviceName(), s.form->settings().comDevices[3]);

        s.form->SaveSettings();
        IniFile ini;
        // The file is read back from disk through IniFile, so the values checked must have been
        // written by SaveSettings.
        QCOMPARE(ini.load(s.form->settingsPath()), IniFile::LoadResult::Loaded);
        // The defaults, false here and −9 below, differ from the expected values, so a missing key
        // fails the comparison.
        QCOMPARE(ini.readBool(QStringLiteral("CAN2ComPort"), QStringLiteral("Enabled"), false),
                 true);
        QCOMPARE(ini.readInteger(QStringLiteral("CAN2ComPort"),
                                 QStringLiteral("RadioGroup4.ItemIndex"), -9),
                 3);

        // The restart the settings keys reach.
        const int opens = s.log().count(QStringLiteral("CAN bus initialiation STEP 1"));
        // BitBtn12Click on the CAN module runs the initialisation once more, adding exactly one
        // STEP 1 line to the log.
        s.form->can().BitBtn12Click();
        QCOMPARE(s.log().count(QStringLiteral("CAN bus initialiation STEP 1")), opens + 1);
    }

    void linkSetUpShowsTheSettingsFile()
    {
        // Settings written before start-up: ItemIndex 2 must check the third port button, COM3,
        // and leave COM1 unchecked.
        Shell s("[CAN2ComPort]\r\nEnabled=1\r\nRadioGroup4.ItemIndex=2\r\n");
        QWidget *page = s.form->settingsNotebook()->page(kPortsPage);
        QVERIFY(s.find<QCheckBox>(page, QStringLiteral("CAN2COMEnabledBox"))->isChecked());
        QVERIFY(s.find<QAbstractButton>(page, QStringLiteral("RadioGroup4COM3"))->isChecked());
        QVERIFY(!s.find<QAbstractButton>(page, QStringLiteral("RadioGroup4COM1"))->isChecked());
    }
};

QTEST_MAIN(TestCarStatus)
#include "tst_carstatus.moc"
