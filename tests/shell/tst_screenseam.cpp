/*
 * Plugs a screen defined outside the shell into a full Application on a fake platform and checks
 * that it is served like a built-in screen: colour rules, key dispatch, titles, haptics, timers,
 * wheel events, navigation and its own settings key. TripModule creates TripScreen in plug.
 * TripScreen keeps the ShellContext it receives in build and uses it later in activate and in its
 * wheel handler, so build must come before either of them. The Shell fixture seeds a temporary
 * home, builds the Application, silences two navigator hooks, and adds the module and the
 * recording haptics. Each test then calls FormCreate before it touches the screen.
 */
#include "controls/minmaximage.h"
#include "core/colourrule.h"
#include "core/controlregistry.h"
#include "core/inifile.h"
#include "core/module.h"
#include "core/screen.h"
#include "core/services.h"
#include "core/settingswriter.h"
#include "core/timers.h"
#include "input/dispatcher.h"
#include "input/keys.h"
#include "shell/application.h"
#include "shell/colors.h"
#include "shell/navigator.h"
#include "support/fakeplatform.h"
#include "support/testfolder.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmo;

namespace {

// A screen the shell has never heard of: a trip meter on the file manager's
// page, with its own wheel, keys, timer and settings key. Everything it
// needs reaches it through the context it is plugged in with.
class TripScreen : public Screen
{
public:
    // Registering under the FileMan id is what lets the test reach this screen with
    // pageOf(ScreenId::FileMan).
    TripScreen() : Screen(ScreenId::FileMan) {}

    // Counts F8 presses that reach handleKey; the label shows the running count.
    int steps = 0;
    // Incremented once per timer timeout; the test fires the timer by hand.
    int ticks = 0;
    // The one value kept under [Trip] Odometer; 0 when the file has no such key.
    int odometer = 0;
    // The meaning carried by each wheel back event, in arrival order, such as C and then Q.
    QList<quint16> backs;
    // The wheel, timer and label are all created in build and stay null until it runs.
    MinMaxWheel *wheel = nullptr;
    NamedTimer *timer = nullptr;
    QLabel *label = nullptr;

    // The title set here is what the test reads back from the shell's top label, and mode 1 is the
    // single haptics call the test expects from one switch to this screen.
    void activate(Navigation &nav) override
    {
        nav.showTitle(QStringLiteral("Trip"));
        nav.showPage(id());
        m_shell->haptics.SetHaptics(1);
        timer->setInterval(1000);
    }
    bool hasKeys() const override { return true; }
    // F3 presses the wheel, C or Q releases it with that key as the meaning, and F8 bumps the
    // counter; every key, matched or not, returns Stop.
    KeyFlow handleKey(quint16 key) override
    {
        if (key == vk::F3)
            wheel->Press();
        else if (key == vk::C || key == vk::Q)
            wheel->Release(key);
        else if (key == vk::F8)
            label->setText(QString::number(++steps));
        return KeyFlow::Stop;
    }
    // Missing key or section yields 0; the second flag is not used here.
    void loadSettings(const IniFile &ini, bool) override
    {
        odometer = ini.readInteger(QStringLiteral("Trip"), QStringLiteral("Odometer"), 0);
    }
    void saveSettings(SettingsWriter &w) const override
    {
        w.writeInteger(QStringLiteral("Trip"), QStringLiteral("Odometer"), odometer);
    }

protected:
    // Stores the context first because activate and the back handler dereference m_shell later;
    // the label and the wheel are parented to this screen's page.
    void build(ShellContext &shell) override
    {
        m_shell = &shell;
        label = new QLabel(page());
        label->setObjectName(QStringLiteral("TripLabel"));
        // The rule is keyed by the object name set just above; the test expects the label's
        // WindowText to equal the settings' MenuTextColor.
        shell.colours->addColourRule(
            {QStringLiteral("TripLabel"), ColorRole::Font, ColorSource::MenuText});
        const MenuWheelSetup setup{"MinMaxTrip1", WheelPictures::Single, 3, 211, 67, 118, 0.972,
                                   true};
        wheel = createMenuWheel(setup, page());
        // Hands the wheel to the shell's control registry, next to the shell's own wheels.
        shell.controls.addWheel(wheel);
        timer = shell.timers.add(QStringLiteral("TripTimer"), QStringLiteral("TripTimerTimer"));
        QObject::connect(timer, &NamedTimer::timeout, this, [this] { ++ticks; });
        // Only a back event meaning Q stops the timer and returns to Start; a C is only recorded.
        QObject::connect(wheel, &MinMaxWheel::OnButtonBack, this,
                         [this](MinMaxWheel *, quint16 meaning) {
                             backs << meaning;
                             if (meaning == vk::Q) {
                                 timer->stop();
                                 m_shell->navigation.SetScreen(ScreenId::Start);
                             }
                         });
    }

private:
    // Null until build runs; activate and the back handler rely on it being set.
    ShellContext *m_shell = nullptr;
};

// Creates the screen only in plug, parents it to the module and registers it with the shell's
// screen list; screen stays null until plug has run.
class TripModule : public Module
{
public:
    TripScreen *screen = nullptr;
    void plug(ShellContext &shell) override
    {
        screen = new TripScreen;
        screen->setParent(this);
        shell.screens.addScreen(screen);
    }
};

// Keeps only the first argument of each call, so a test can compare the sequence of modes.
struct RecordingHaptics : HapticsControl
{
    void SetHaptics(int mode, int, int) override { modes << mode; }
    QList<int> modes;
};

// Members are destroyed in reverse order, so app goes before haptics, fake and home, which it
// uses.
struct Shell
{
    QTemporaryDir home;
    FakePlatform fake;
    RecordingHaptics haptics;
    std::unique_ptr<Application> app;
    TripModule *trip = new TripModule;

    Shell()
    {
        seedTestFolder(home.path());
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        // Both hooks are replaced with empty lambdas, so calls to them do nothing in the test.
        app->navigator().blockFor = [](int) {};
        app->navigator().SetBrightness = [](int) {};
        // The module and the haptics go in before any test calls FormCreate.
        app->addModule(trip);
        app->setHaptics(&haptics);
    }
    // Dereferences trip->screen, which is null until the module has been plugged.
    TripScreen &screen() { return *trip->screen; }
    void press(quint16 key) { app->dispatcher().PressKey(key); }
};

} // namespace

class TestScreenSeam : public QObject
{
    Q_OBJECT
private slots:
    // Walks one screen through start menu, activation, timer, keys, two wheel pushes and the
    // return to Start.
    void aScreenFromOutsideWorksLikeTheShellsOwn()
    {
        Shell s;
        s.app->FormCreate();
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::Start));
        // Its label wears the menu text colour like the shell's own.
        QCOMPARE(s.screen().label->palette().color(QPalette::WindowText),
                 toQColor(s.app->settings().MenuTextColor));

        // Its keys stay with it: on the main menu they work the menu.
        s.press(vk::F8);
        // F8 pressed while the start menu is current never reaches handleKey, so steps stays 0.
        QCOMPARE(s.screen().steps, 0);

        // Cleared so that only the haptics calls made by the switch below are compared.
        s.haptics.modes.clear();
        s.app->SetScreen(pageOf(ScreenId::FileMan));
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::FileMan));
        QCOMPARE(s.app->MP3AudiPanelTopMidLabel->text(), QStringLiteral("Trip"));
        QCOMPARE(s.haptics.modes, QList<int>{1});
        QVERIFY(s.screen().timer->isActive());
        // Firing the timer by hand emits timeout, which the lambda from build turns into one tick.
        s.screen().timer->fire();
        QCOMPARE(s.screen().ticks, 1);

        s.press(vk::F8);
        s.press(vk::F8);
        // Two F8 presses give steps 1 and then 2, and the label shows the last one.
        QCOMPARE(s.screen().label->text(), QStringLiteral("2"));

        // Its wheel's back event carries what the push meant.
        s.press(vk::F3);
        // In this test, F3 followed by Return yields the meaning C; QTRY waits because the release
        // animates.
        s.press(vk::Return);
        QTRY_COMPARE(s.screen().backs, QList<quint16>{vk::C});
        // A C back event leaves the screen in place.
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::FileMan));
        s.press(vk::F3);
        s.press(vk::Space);
        // A key pressed while the release animates does not change its meaning.
        s.press(vk::F8);
        // F3 followed by Space yields Q even with F8 pressed mid-animation, so the handler stops
        // the timer and switches to Start.
        QTRY_COMPARE(s.app->currentScreen(), pageOf(ScreenId::Start));
        QCOMPARE(s.screen().backs, (QList<quint16>{vk::C, vk::Q}));
        QVERIFY(!s.screen().timer->isActive());
    }

    // Writes the screen's key through SaveSettings, then loads the same file into a second shell.
    void itsSettingsKeyTravelsWithTheFile()
    {
        Shell s;
        s.app->FormCreate();
        QCOMPARE(s.screen().odometer, 0);
        s.screen().odometer = 4711;
        // Calls saveSettings on the plugged screen along with the shell's own owners, writing
        // VelmoA.ini in the temporary home.
        s.app->SaveSettings();
        QFile file(s.home.filePath(QStringLiteral("VelmoA.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // After the keys of the fixed order, which stay where they were.
        QVERIFY(text.indexOf(QStringLiteral("[Trip]\r\nOdometer=4711")) >
                text.indexOf(QStringLiteral("DesktopCommand=")));

        // A second fixture gets its own temporary home and its own seeded files.
        Shell again;
        // The seeded file is removed first because QFile::copy does not overwrite an existing
        // target.
        QFile::remove(again.home.filePath(QStringLiteral("VelmoA.ini")));
        QVERIFY(QFile::copy(s.home.filePath(QStringLiteral("VelmoA.ini")),
                            again.home.filePath(QStringLiteral("VelmoA.ini"))));
        again.app->FormCreate();
        // FormCreate reads the copied file, and loadSettings recovers 4711.
        QCOMPARE(again.screen().odometer, 4711);
    }
};

QTEST_MAIN(TestScreenSeam)
#include "tst_screenseam.moc"
