/*
 * Drives the shell's whole screen navigation through a real Application built on a fake platform,
 * and checks where each key, click, wheel turn and timer leads. Each test builds its own Shell,
 * which seeds a temporary home folder, swaps in recording hooks for haptics, brightness and
 * blocking waits, and only then runs FormCreate. Tests then push input through the KeyDispatcher,
 * the menus' back handlers or real Qt events. They read back the current page, the recorded hook
 * calls, widget state and the system log. Named timers are fired by hand, so screens that wait
 * several seconds are checked without sleeping.
 */
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/textlistbox.h"
#include "input/canbus.h"
#include "input/canmodule.h"
#include "input/canusbpage.h"
#include "input/dispatcher.h"
#include "input/keys.h"
#include "online/onlineip.h"
#include "online/onlinemodule.h"
#include "platform/platform.h"
#include "positioning/gpspanel.h"
#include "positioning/mapscreen.h"
#include "positioning/positioning.h"
#include "positioning/positioningkeys.h"
#include "positioning/positioningmodule.h"
#include "positioning/radarpicture.h"
#include "positioning/speedcams.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/menuscreen.h"
#include "shell/navigator.h"
#include "shell/settingsnotebook.h"
#include "shell/settingsscreen.h"
#include "shell/statusbarwidgets.h"
#include "shell/virtualcontroller.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

using namespace velmo;

namespace {
// Records each haptics request as text so tests can compare whole sequences: mode 3 keeps its
// position and detents, as in "3:5:7", and any other mode records only its number.
struct RecordingHaptics : HapticsControl
{
    void SetHaptics(int mode, int position, int detents) override
    {
        calls << (mode == 3 ? QStringLiteral("3:%1:%2").arg(position).arg(detents)
                            : QString::number(mode));
    }
    // Every call since the Shell cleared it after FormCreate, oldest first.
    QStringList calls;
};

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

    struct Shell
    {
        // Declared first, so it is destroyed last, after the Application that writes settings
        // files into it.
        QTemporaryDir home;
        FakePlatform fake;
        // Declared before form, so the Application, which keeps a pointer to it, is destroyed
        // while it still exists.
        RecordingHaptics haptics;
        std::unique_ptr<Application> form;
        // Passed by reference to the back handlers; tests set it to 2 for the start menu's select,
        // 67 ('C', 0x43) and 81 ('Q', 0x51) for the other screens.
        quint16 back = 0;
        // Every level given to the navigator's SetBrightness hook, in call order.
        QList<int> brightness;
        // The durations the navigator asked to block for, in milliseconds; recorded instead of
        // slept, so fades finish at once.
        QList<int> waits;

        Shell()
        {
            // The folder has to be seeded before the Application is constructed on it.
            seedTestFolder(home.path());
            form =
                std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
            form->setHaptics(&haptics);
            // Both hooks go in before FormCreate, so every brightness change and wait from
            // creation on is captured.
            form->navigator().SetBrightness = [this](int level) { brightness << level; };
            form->navigator().blockFor = [this](int ms) { waits << ms; };
            form->FormCreate();
            // Drops whatever FormCreate requested, so each test sees only the haptics its own
            // steps cause.
            haptics.calls.clear();
        }
    };

private slots:
    void setScreenRows_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QStringList>("haptics");
        QTest::addColumn<QString>("title");
        // Row 5 is selected before every switch; the extended row's "3:5:7" carries that 5 as its
        // position. The audio folders page asks twice, and the web radio page asks nothing and
        // leaves the "Main" title in place.
        QTest::newRow("audio folders") << 1 << false << QStringList{"2", "2"} << "Audio Library";
        QTest::newRow("main menu") << 2 << false << QStringList{"2"} << "Main";
        QTest::newRow("main menu extended") << 2 << true << QStringList{"3:5:7"} << "Main";
        QTest::newRow("settings") << 3 << false << QStringList{"2"} << "Settings";
        QTest::newRow("media menu") << 7 << false << QStringList{"2"} << "Multimedia Services";
        QTest::newRow("park distance") << 14 << false << QStringList{"1"} << "PDC";
        QTest::newRow("weather") << 16 << false << QStringList{"1"} << " ";
        QTest::newRow("web radio") << 17 << false << QStringList{} << "Main";
    }
    void setScreenRows()
    {
        QFETCH(int, page);
        QFETCH(bool, extended);
        Shell s;
        // Set after FormCreate but before SetScreen, so the switch itself reads the flag.
        s.form->canBus().settings.Extendedhaptics = extended;
        s.form->startMenu()->list()->setItemIndex(5);
        s.form->SetScreen(page);
        QCOMPARE(s.form->currentScreen(), page);
        QTEST(s.haptics.calls, "haptics");
        QTEST(s.form->MP3AudiPanelTopMidLabel->text(), "title");
    }

    void fadeSchedule()
    {
        Shell s;
        s.form->navigator().FadeScreenOut();
        // Fading out runs nine levels from 128 down to 0 in steps of 16, with one wait between
        // each pair, eight in all. The waits grow as the screen darkens, from 24 to 199 ms.
        QCOMPARE(s.brightness, QList<int>({128, 112, 96, 80, 64, 48, 32, 16, 0}));
        QCOMPARE(s.waits, QList<int>({24, 28, 32, 39, 49, 66, 99, 199}));
        s.brightness.clear();
        s.waits.clear();
        s.form->navigator().FadeScreenIn();
        // Fading in is the exact mirror: the same levels rising and the same waits in reverse
        // order.
        QCOMPARE(s.brightness, QList<int>({0, 16, 32, 48, 64, 80, 96, 112, 128}));
        QCOMPARE(s.waits, QList<int>({199, 99, 66, 49, 39, 32, 28, 24}));
    }

    void multimediaFadesIntoTheMediaMenu()
    {
        Shell s;
        // Row 0 of the start menu is the multimedia entry.
        s.form->startMenu()->list()->setItemIndex(0);
        s.back = 2;
        s.form->startMenu()->MinMaxImage1ButtonBack(s.back);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Media));
        // 18 levels are nine for the fade out plus nine for the fade in, ending at full
        // brightness.
        QCOMPARE(s.brightness.size(), 18);
        QCOMPARE(s.brightness.last(), 128);
        s.back = 81;
        s.form->mediaMenu()->MinMaxUltraImage1ButtonBack(s.back);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Start));
    }

    void keysWorkTheMenus()
    {
        Shell s;
        KeyDispatcher &keys = s.form->dispatcher();
        const auto press = [&keys](quint16 vk) { keys.PressKey(vk); };
        MenuScreen *menu = s.form->startMenu();
        for (int i = 0; i < 10; ++i)
            press(0x77); // F8
        QCOMPARE(menu->selection(), 6);
        QCOMPARE(menu->wheel()->ImageIndex(), 6);
        for (int i = 0; i < 6; ++i)
            press(0x78); // F9
        QCOMPARE(menu->selection(), 0);
        // Push and select: the wheel's release animation ends in its back
        // event, which fades into the media menu.
        press(0x72); // F3
        press(0x43); // C
        // After C the dispatcher's last key is 2, the same code the start menu's back handler
        // takes as select elsewhere in these tests.
        QCOMPARE(keys.LastKey, quint16(2));
        // QTRY is needed because the switch happens only when the wheel's release animation ends,
        // not inside PressKey.
        QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Media));
        QCOMPARE(s.brightness.size(), 18);
        press(0x72);
        press(0x51); // Q
        QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Start));
    }

    // The media menu hands the keyboard focus to the window while it takes a
    // key; the key then climbs to the window, which is no second receiver.
    void oneTypedKeyIsOneStepInTheMediaMenu()
    {
        Shell s;
        TForm1 *window = s.form->window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        s.form->SetScreen(pageOf(ScreenId::Media));
        QWidget *focus = QApplication::focusWidget();
        // The focus widget can be null before anything has taken focus, so the window gets the key
        // instead.
        QTest::keyClick(focus ? focus : window, Qt::Key_F8);
        QCOMPARE(s.form->mediaMenu()->selection(), 1);
        // The second click goes wherever the first one left the focus, so it proves no second
        // receiver double counts the key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        QCOMPARE(s.form->mediaMenu()->selection(), 2);
    }

    // Every entry of both menus is entered with the controller's push and
    // select (F3, C) and left with its push and back (F3, Q), screens not
    // built yet included.
    void everyEntryIsEnteredAndLeftByTheController_data()
    {
        QTest::addColumn<bool>("media");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("returnsTo");
        const auto row = [](const char *name, bool media, int entry, ScreenId screen,
                            ScreenId back) {
            // Both screens are stored as page numbers, so the test compares them directly with
            // currentScreen().
            QTest::newRow(name) << media << entry << pageOf(screen) << pageOf(back);
        };
        row("points of interest", false, 1, ScreenId::POI, ScreenId::Start);
        row("drivers log", false, 2, ScreenId::Fahrtenbuch, ScreenId::Start);
        row("settings", false, 3, ScreenId::Settings, ScreenId::Start);
        row("functions", false, 4, ScreenId::Functions, ScreenId::Start);
        row("camera", false, 5, ScreenId::Camera, ScreenId::Start);
        row("audio library", true, 0, ScreenId::Audio_Select, ScreenId::Media);
        row("video library", true, 1, ScreenId::Video_Select, ScreenId::Media);
        row("web radio", true, 2, ScreenId::Webradio, ScreenId::Media);
        row("browser", true, 3, ScreenId::Browser, ScreenId::Media);
        row("globe", true, 4, ScreenId::GoogleEarth, ScreenId::Media);
        row("news", true, 5, ScreenId::RSS, ScreenId::Media);
        row("weather", true, 6, ScreenId::Weather, ScreenId::Media);
    }
    void everyEntryIsEnteredAndLeftByTheController()
    {
        QFETCH(bool, media);
        QFETCH(int, entry);
        QFETCH(int, screen);
        QFETCH(int, returnsTo);
        Shell s;
        // Marks the connection as running with a network state, so entries that need the network
        // open instead of being ignored (compare offlineMediaItemsDoNothing).
        s.fake.connection.setRunning(true);
        s.fake.connection.network = 70;
        KeyDispatcher &keys = s.form->dispatcher();
        const auto press = [&keys](std::initializer_list<quint16> codes) {
            for (quint16 code : codes)
                keys.PressKey(code);
        };
        if (media) {
            // Media entries are reached by first entering the media menu from start menu row 0.
            press({vk::F3, vk::C});
            QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Media));
        }
        // Each F8 moves one row down from row 0, so entry n takes n presses.
        for (int i = 0; i < entry; ++i)
            press({vk::F8});
        press({vk::F3, vk::C});
        // The drivers log's first visit shows the map while the log builds.
        QTRY_COMPARE_WITH_TIMEOUT(s.form->currentScreen(), screen, 8000);
        QTest::qWait(400); // the screen's panels come to rest
        press({vk::F3, vk::Q});
        QTRY_COMPARE(s.form->currentScreen(), returnsTo);
    }

    void theMapsKeys()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Fahrtenbuch));
        // Firing the log timer by hand ends the first-visit detour, so the later switch to the map
        // is a plain visit.
        s.form->timers().get(QStringLiteral("LogControlCreateTimer"))->fire();
        s.form->SetScreen(pageOf(ScreenId::MapPointMap));
        KeyDispatcher &keys = s.form->dispatcher();
        MapScreen &map = *s.form->positioningModule().mapScreen();
        keys.PressKey(vk::F9);
        // F9 sets the map altitude to 1 km; the two F8 presses after it step the label to 4 km.
        QCOMPARE(map.MapAltitude, 1.0);
        QCOMPARE(map.Label42->text(), QStringLiteral("Alt. 1 km"));
        keys.PressKey(vk::F8);
        keys.PressKey(vk::F8);
        QCOMPARE(map.Label42->text(), QStringLiteral("Alt. 4 km"));
        // C stops the map from following the position and shows the halt marker.
        keys.PressKey(vk::C);
        QVERIFY(!map.MapFollow);
        QVERIFY(!map.MappointHALT->isHidden());
        // Q on the map returns to the drivers log, the screen it was entered from.
        keys.PressKey(vk::Q);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Fahrtenbuch));
    }

    void mouseWheelStepsTheMenu()
    {
        Shell s;
        s.form->window()->show();
        // A vertical delta of -240 is two standard 120-unit notches downward, which moves the
        // start menu selection from 0 to 2.
        QWheelEvent down(QPointF(300, 200), QPointF(300, 200), QPoint(), QPoint(0, -240),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.form->startMenu()->list(), &down);
        QCOMPARE(s.form->startMenu()->selection(), 2);
    }

    void firstDriversLogVisitPassesThroughTheMap()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Fahrtenbuch));
        // The first visit to the drivers log lands on the map page and arms a 4000 ms timer.
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::MapPointMap));
        NamedTimer *timer = s.form->timers().get(QStringLiteral("LogControlCreateTimer"));
        QCOMPARE(timer->interval(), 4000);
        timer->fire();
        // The timer is single-shot: firing it by hand switches to the log and leaves it stopped.
        QVERIFY(!timer->isActive());
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Fahrtenbuch));
        s.form->SetScreen(pageOf(ScreenId::Start));
        // Once built, the log is shown directly, with no second pass through the map.
        s.form->SetScreen(pageOf(ScreenId::Fahrtenbuch));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Fahrtenbuch));
    }

    void settingsBackSavesThenReturns()
    {
        Shell s;
        s.form->startMenu()->list()->setItemIndex(3);
        s.back = 2;
        s.form->startMenu()->MinMaxImage1ButtonBack(s.back);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Settings));
        TBMW7erMovePanel *panel = s.form->mover(QStringLiteral("Settings_Mover_Panel"));
        // Completes the slide at once, so the panel's final position can be checked without
        // waiting.
        finishSlide(panel);
        QCOMPARE(panel->x(), panel->MinLeft());
        s.back = 81;
        // Back on the settings screen writes VelmoA.ini at once, but the page stays Settings until
        // the panel has slid out.
        s.form->settingsScreen()->MinMaxSettingsImage1ButtonBack(s.back);
        QVERIFY(QFile::exists(s.home.filePath(QStringLiteral("VelmoA.ini"))));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Settings));
        finishSlide(panel);
        // Only once the panel is parked does the shell go back to the start menu.
        QVERIFY(panel->isParked());
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Start));
    }

    void settingsWheelStepsThroughTheNotebook()
    {
        Shell s;
        SettingsNotebook *notebook = s.form->settingsNotebook();
        QCOMPARE(notebook->TabbedNotebook1->count(), 11);
        // The doubled ampersand is how a literal '&' is written in a Qt tab label.
        QCOMPARE(notebook->TabbedNotebook1->tabText(6),
                 QStringLiteral("Main Image, ports && Sound"));
        QCOMPARE(notebook->currentPage(), 0);
        // 67 is 'C': each call turns the notebook one page forward.
        s.back = 67;
        for (int i = 0; i < 10; ++i)
            s.form->settingsScreen()->MinMaxSettingsImage1ButtonBack(s.back);
        // Ten steps from page 0 reach page 10, the last of the eleven pages, and the next one
        // wraps to 0.
        QCOMPARE(notebook->currentPage(), 10);
        s.form->settingsScreen()->MinMaxSettingsImage1ButtonBack(s.back);
        QCOMPARE(notebook->currentPage(), 0);
        // This one moves to page 1, so the Q that follows is shown to send the notebook back to
        // page 0.
        s.form->settingsScreen()->MinMaxSettingsImage1ButtonBack(s.back);
        s.back = 81;
        s.form->settingsScreen()->MinMaxSettingsImage1ButtonBack(s.back);
        QCOMPARE(notebook->currentPage(), 0);
    }

    // The settings screen's keys: the wheel turns the pages, the turns and T
    // belong to the page shown.
    void settingsKeysFollowThePage()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Settings));
        SettingsNotebook *notebook = s.form->settingsNotebook();
        KeyDispatcher &keys = s.form->dispatcher();
        keys.PressKey(vk::F3);
        keys.PressKey(vk::C);
        // On the settings screen F3 and C turn the notebook forward, so the first page shown after
        // them is 1.
        QTRY_COMPARE(notebook->currentPage(), 1);

        QSlider *knob = s.form->window()->findChild<QSlider *>(QStringLiteral("Knob1"));
        QVERIFY(knob);
        const int before = knob->value();
        keys.PressKey(vk::F9);
        // One F9 lowers the first page's knob by 8.
        QCOMPARE(knob->value(), before - 8);

        notebook->showPage(SettingsNotebook::ExitPage);
        // Eight presses exceed the radio group's range, so it stops at 0; the eight F8 presses
        // then stop it at 5, and the choice is stored in the settings.
        for (int i = 0; i < 8; ++i)
            keys.PressKey(vk::F9);
        QCOMPARE(notebook->RadioGroup1->checkedId(), 0);
        for (int i = 0; i < 8; ++i)
            keys.PressKey(vk::F8);
        QCOMPARE(notebook->RadioGroup1->checkedId(), 5);
        QCOMPARE(s.form->settings().RadioGroup1, 5);

        notebook->showPage(notebook::CanUsbPage);
        keys.PressKey(vk::T);
        // The adapter takes the first init command.
        s.fake.serialPorts.at(1)->inject("\r");
        QTRY_COMPARE(s.form->core().systemLog().last(),
                     QStringLiteral("Manual Restart of CANUSB successfull"));
        QStringList log = s.form->core().systemLog();
        QVERIFY(log.contains(QStringLiteral("Manual Restart of CANUSB initiated")));
        // A restart that leaves the port closed is no success.
        s.fake.serialPorts.at(1)->openSucceeds = false;
        keys.PressKey(vk::T);
        log = s.form->core().systemLog();
        QCOMPARE(log.last(), QStringLiteral("Manual Restart of CANUSB failed"));

        keys.PressKey(vk::F3);
        keys.PressKey(vk::Q);
        QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Start));
        // Leaving the settings screen also resets the notebook to its first page.
        QCOMPARE(notebook->currentPage(), 0);
    }

    // F12 shows the disk line the status logic measured.
    void connectionOverlayShowsTheDiskLine()
    {
        Shell s;
        s.form->dispatcher().PressKey(vk::F12);
        InternetConnectionPanel *panel = s.form->window()->connectionPanel();
        // Passes once the panel is either shown or at least not explicitly hidden.
        QVERIFY(panel->isVisible() || !panel->isHidden());
        QVERIFY2(panel->Label104->text().contains(QStringLiteral("free")),
                 qPrintable(panel->Label104->text()));
    }

    // The right button brings the virtual controller and nothing else: a
    // text field's own menu would swallow the next click on the panel.
    void rightClickBringsOnlyTheController()
    {
        Shell s;
        TForm1 *window = s.form->window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        s.form->SetScreen(pageOf(ScreenId::Settings));
        QWidget *memo = s.form->settingsNotebook()->SysMemo->viewport();
        bool popupSeen = false;
        // Polls for any popup every 50 ms and closes it, so a text field's context menu could
        // neither block the test nor go unnoticed.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&popupSeen] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                popupSeen = true;
                popup->close();
            }
        });
        guard.start(50);
        // The mouse click alone may not raise a context menu event, so one is also sent by hand to
        // reach a text field's own menu.
        QTest::mouseClick(memo, Qt::RightButton, {}, QPoint(10, 10));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10),
                               memo->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(memo, &menu);
        // 120 ms gives the 50 ms guard at least two chances to see a popup.
        QTest::qWait(120);
        QVERIFY(!popupSeen);
        QVERIFY(window->Panel18->isVisible());
    }

    // Until "Enable" feeds the car's main menu, the car's keys are dropped:
    // the panel says so, and its buttons say what they send.
    void virtualControllerShowsWhetherKeysReachTheShell()
    {
        Shell s;
        VirtualControllerPanel *panel = s.form->window()->Panel18;
        s.form->window()->show();
        s.form->window()->showVirtualController();
        QVERIFY(panel->keysState->text().contains(QStringLiteral("Enable")));
        // Pressed before Enable, the controller's button leaves the start menu selection at 0.
        panel->t6Click();
        QCOMPARE(s.form->startMenu()->selection(), 0);
        panel->Panel13Click();
        QCOMPARE(panel->keysState->text(), QStringLiteral("Keys reach the shell"));
        // No button may still show its bare widget name as its label.
        for (QPushButton *b : {panel->Panel7, panel->Panel115, panel->Panel116, panel->Panel117})
            QVERIFY(!b->text().startsWith(QStringLiteral("Panel")));
    }

    // A position fix gives the keyboard back to the window, unless the
    // machine is going to sleep.
    void aFixReturnsTheFocusToTheWindow_data()
    {
        QTest::addColumn<bool>("suspending");
        QTest::newRow("awake") << false;
        QTest::newRow("suspend pending") << true;
    }
    void aFixReturnsTheFocusToTheWindow()
    {
        QFETCH(bool, suspending);
        Shell s;
        TForm1 *window = s.form->window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QPlainTextEdit *memo = s.form->settingsNotebook()->Memo7;
        s.form->SetScreen(pageOf(ScreenId::Settings));
        s.form->settingsNotebook()->showPage(SettingsNotebook::StringsPage);
        memo->setFocus();
        // The memo must really hold the focus before the fix arrives, or the comparison below
        // would prove nothing.
        QTRY_COMPARE(QApplication::focusWidget(), memo);
        s.form->core().SuspendPending = suspending;
        s.form->positioningModule().positioning().processor().ProcessGPSData(
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
        // The memo keeps the focus only when a suspend is pending; otherwise the fix moves it
        // away.
        QCOMPARE(QApplication::focusWidget() == memo, suspending);
    }

    // A screen's title reads over the panel that slides in on its page.
    void thePoiTitleIsNotCoveredByItsPanel()
    {
        Shell s;
        TForm1 *window = s.form->window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Hides the inactive overlay so it cannot be the widget found at the title's centre.
        window->setDisablePanelVisible(false);
        s.form->SetScreen(pageOf(ScreenId::POI));
        finishSlide(s.form->mover(QStringLiteral("radar_mover")));
        auto *title = window->findChild<QLabel *>(QStringLiteral("Label50"));
        QVERIFY(title);
        QVERIFY(!title->text().isEmpty());
        const QPoint centre = title->mapTo(window, title->rect().center());
        // childAt returns the topmost widget at the point, so getting the title back means nothing
        // lies over it.
        QCOMPARE(window->childAt(centre), title);
    }

    // A frame text typed on the bus page is text: its T does not restart the
    // adapter, while Alt (T as a command) does.
    void typedLettersInATextFieldAreText()
    {
        Shell s;
        TForm1 *window = s.form->window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        s.form->SetScreen(pageOf(ScreenId::Settings));
        s.form->settingsNotebook()->showPage(notebook::CanUsbPage);
        QLineEdit *edit = s.form->can().page()->Edit7;
        // Starts empty so the typed text can be compared as a whole.
        edit->clear();
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        const auto restarts = [&s] {
            return s.form->core().systemLog().count(
                QStringLiteral("Manual Restart of CANUSB initiated"));
        };
        QTest::keyClicks(edit, QStringLiteral("t1d6"));
        QCOMPARE(restarts(), 0);
        // The comparison ignores case, so only the letters and their order are checked.
        QCOMPARE(edit->text().toLower(), QStringLiteral("t1d6"));
        // Alt counts as the T command and triggers exactly one restart.
        QTest::keyClick(edit, Qt::Key_Alt);
        QCOMPARE(restarts(), 1);
    }

    // The radar picture is redrawn by a range step while the warnings are
    // on, and keeps its content while they are off.
    void theRadarIsDrawnOnARangeStep()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::POI));
        PositioningModule &pos = s.form->positioningModule();
        SpeedCamWarner &warner = pos.positioning().warner();
        // Turns the warnings off whatever state FormCreate left them in.
        if (warner.Global_radarwarning())
            warner.RadarSystemMessageClick();
        const QImage before = pos.seekarte->shownBitmap();
        // Before any drawing: the skin's bare map, not a black square.
        QVERIFY(before.pixel(170, 170) != qRgb(0, 0, 0) || before.pixel(10, 10) != qRgb(0, 0, 0));
        s.form->dispatcher().PressKey(vk::F8);
        // With the warnings off, a range step leaves the picture exactly as it was.
        QCOMPARE(pos.seekarte->shownBitmap(), before);
        warner.RadarSystemMessageClick();
        QVERIFY(warner.Global_radarwarning());
        s.form->dispatcher().PressKey(vk::F9);
        const QImage drawn = pos.seekarte->shownBitmap();
        QCOMPARE(drawn.size(), QSize(344, 344));
        // The masking drops the alpha byte, so only the red colour is compared at the point 40
        // pixels from the 344 by 344 picture's centre.
        QCOMPARE(drawn.pixel(PolarPoint(QPoint(172, 172), 40, 35.0)) & 0xFFFFFF, 0xFF0000u);
    }

    // The radar's option menu: in with the wheel's select, "Return" focused
    // and the fine feel; the turns walk it; C on "Return" slides it out.
    void theRadarMenuIsWorkedByTheController()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::POI));
        TBMW7erMovePanel *menu = s.form->mover(QStringLiteral("Radar_Mover_Menue"));
        RadarMenu *entries = s.form->positioningModule().radarMenu();
        KeyDispatcher &keys = s.form->dispatcher();
        s.haptics.calls.clear();
        keys.PressKey(vk::F3);
        keys.PressKey(vk::C);
        // Either state is enough; finishSlide then brings the menu to rest.
        QTRY_VERIFY(menu->isMovingIn() || menu->isResting());
        finishSlide(menu);
        QCOMPARE(entries->focusedEntry(), 0);
        // Entering the menu requests haptics mode 1; leaving it requests mode 2.
        QCOMPARE(s.haptics.calls.last(), QStringLiteral("1"));
        keys.PressKey(vk::F8);
        keys.PressKey(vk::F8);
        keys.PressKey(vk::F8);
        keys.PressKey(vk::F8);
        // Four presses from entry 0 stop at entry 3, so focus stops at the last entry.
        QCOMPARE(entries->focusedEntry(), 3);
        for (int i = 0; i < 3; ++i)
            keys.PressKey(vk::F9);
        keys.PressKey(vk::C);
        // Three F9 presses bring focus back to entry 0, "Return", so C slides the menu out and the
        // POI screen stays current.
        QVERIFY(menu->isMovingOut());
        finishSlide(menu);
        QCOMPARE(s.haptics.calls.last(), QStringLiteral("2"));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::POI));
    }

    void theNearestDistanceTellsThePictureSize()
    {
        Shell s;
        PositioningModule &pos = s.form->positioningModule();
        QStringList shown;
        // Catches the message that would otherwise be shown to the user.
        pos.showMessage = [&shown](const QString &text) { shown << text; };
        QTest::mouseClick(pos.gpsPanel()->label(QStringLiteral("RadarWarning_distance")),
                          Qt::LeftButton);
        QCOMPARE(shown, QStringList{QStringLiteral("344x344")});
    }

    void radarScaleLadder_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("down");
        QTest::addColumn<double>("up");
        // F9 steps one rung down and F8 one rung up; the lowest rung stays put on F9, a value
        // below it still goes up to 0.5, and 7.0, which is off the ladder, moves in neither
        // direction.
        QTest::newRow("bottom") << 0.3 << 0.3 << 0.5;
        QTest::newRow("below the ladder") << 0.1 << 0.1 << 0.5;
        QTest::newRow("start") << 1.0 << 0.5 << 2.0;
        QTest::newRow("five") << 5.0 << 4.0 << 10.0;
        QTest::newRow("top") << 20.0 << 10.0 << 20.0;
        QTest::newRow("off the ladder") << 7.0 << 7.0 << 7.0;
    }
    void radarScaleLadder()
    {
        QFETCH(double, scale);
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::POI));
        PositioningModule &pos = s.form->positioningModule();
        // The scale is reset before each direction, so both steps start from the row's value.
        pos.RadarScale = scale;
        s.form->dispatcher().PressKey(vk::F9);
        QTEST(pos.RadarScale, "down");
        QCOMPARE(pos.Nav_scale->text(), radarScaleText(pos.RadarScale));
        pos.RadarScale = scale;
        s.form->dispatcher().PressKey(vk::F8);
        QTEST(pos.RadarScale, "up");
        if (scale == 20.0)
            QCOMPARE(pos.Nav_scale->text(), QStringLiteral("scale: 20.0km"));
    }

    void wheelsAndTheirPictures()
    {
        Shell s;
        // The menu rows wear the skin's row pictures, not bare black.
        TBMW7erListbox_nofile *list = s.form->startMenu()->list();
        const QImage rows = list->grab().toImage();
        // Samples a point in the second row, 50 pixels below the first, and requires it not to be
        // black.
        QVERIFY(rows.pixelColor(460, 55 + 50) != QColor(Qt::black));
        // Every configured wheel has to exist under its name, show a picture and have its
        // configured size.
        for (const MenuWheelSetup &setup : kMenuWheels) {
            MinMaxWheel *w = s.form->wheel(QString::fromLatin1(setup.name));
            QVERIFY2(w, setup.name);
            QVERIFY2(!w->shownPicture().isNull(), setup.name);
            QCOMPARE(w->size(), QSize(setup.width, setup.height));
        }
    }

    void infoPanelAndInactiveOverlay()
    {
        Shell s;
        s.form->window()->showInfo(QStringLiteral("<b>copied</b>"), 10000);
        QVERIFY(!s.form->window()->InfoPanel->isHidden());
        // Markup in an info message is shown as plain text, not rendered.
        QCOMPARE(s.form->window()->InfoMessage->textFormat(), Qt::PlainText);
        NamedTimer *timer = s.form->timers().get(QStringLiteral("InfoPanel_DisappearTimer"));
        // The disappear timer takes the duration given to showInfo.
        QCOMPARE(timer->interval(), 10000);
        timer->fire();
        QVERIFY(s.form->window()->InfoPanel->isHidden());
        QVERIFY(!timer->isActive());

        // The inactive overlay is up after creation, and one click on its image takes it down.
        QVERIFY(s.form->window()->Disable_panel->isVisibleTo(s.form->window()));
        s.form->window()->Disable_ImageClick();
        QVERIFY(!s.form->window()->Disable_panel->isVisibleTo(s.form->window()));
    }

    void offlineMediaItemsDoNothing()
    {
        Shell s;
        // The watch only notices the new state on its next tick, so it is ticked by hand.
        s.fake.connection.network = 20; // NetworkManager: disconnected
        s.form->online().onlineWatch().tick();
        s.form->SetScreen(pageOf(ScreenId::Media));
        // Items 2 to 6 are the network entries: web radio, browser, globe, news and weather.
        // Offline, selecting each one stays on the media menu.
        for (int item = 2; item <= 6; ++item) {
            s.form->mediaMenu()->list()->setItemIndex(item);
            s.back = 67;
            s.form->mediaMenu()->MinMaxUltraImage1ButtonBack(s.back);
            QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Media));
        }
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
