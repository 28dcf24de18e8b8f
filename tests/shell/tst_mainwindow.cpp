/*
 * Runs Qt Test cases against the Application shell, each built on a FakePlatform in its own
 * temporary program folder. The Shell fixture seeds that folder, lets a test change it before the
 * Application is built, and collects debug output. Most tests then call FormCreate and check the
 * system log, the settings, the screens and what the fakes recorded: dialogs, power calls,
 * launches, sounds, window moves and serial-port traffic. FakeLogind stands in for logind on the
 * session bus, and FileSizeLimit makes writes fail as on a full disk. One test starts the real
 * binary in a separate process and sends it SIGTERM.
 */
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "input/canbus.h"
#include "input/dispatcher.h"
#include "media/mediamodule.h"
#include "platform/platform.h"
#include "positioning/gpspanel.h"
#include "positioning/positioning.h"
#include "positioning/positioningmodule.h"
#include "shell/application.h"
#include "shell/lookmodule.h"
#include "shell/mainwindow.h"
#include "shell/menuscreen.h"
#include "shell/navigator.h"
#include "shell/settingsscreen.h"
#include "shell/statusbarwidgets.h"
#include "shell/virtualcontroller.h"
#include "support/fakeplatform.h"
#include "support/testfolder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmo;

// Stands in for logind where a test may own the name: grants sleep delays
// and announces sleep and waking up as logind does.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Exports every slot and signal at the logind path, then claims the logind name; `registered`
    // is true only when both succeed, and `&&` skips claiming the name if the object could not be
    // registered.
    explicit FakeLogind(QDBusConnection bus) : m_bus(bus)
    {
        registered = m_bus.registerObject(m_path, this,
                                          QDBusConnection::ExportAllSlots |
                                              QDBusConnection::ExportAllSignals) &&
                     m_bus.registerService(m_service);
    }
    // Gives up the name and the object so that a later test can register both again on the same
    // session bus.
    ~FakeLogind() override
    {
        m_bus.unregisterService(m_service);
        m_bus.unregisterObject(m_path);
    }
    bool registered = false;
    // Counts granted delays: one when the power watcher starts and one more after each wake-up, so
    // the suspend test expects 2.
    int inhibitions = 0;

public slots:
    // All four arguments are ignored. Each call hands out the read end of a fresh pipe, and a
    // failed pipe() yields a default-constructed, invalid descriptor.
    QDBusUnixFileDescriptor Inhibit(const QString &, const QString &, const QString &,
                                    const QString &)
    {
        ++inhibitions;
        // fds[0] is the read end and fds[1] the write end; neither stays open in this process
        // after the call.
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        // The descriptor is copied; the delay lasts while the copy is open.
        const QDBusUnixFileDescriptor fd(fds[0]);
        ::close(fds[0]);
        ::close(fds[1]);
        return fd;
    }

signals:
    // Never emitted by this class itself: the test emits it with true before sleep and false on
    // waking, and QtDBus sends it out as a bus signal.
    void PrepareForSleep(bool start);

private:
    QDBusConnection m_bus;
    // The same name and path as logind, so the real power watcher talks to this object without
    // knowing the difference.
    const QString m_service = QStringLiteral("org.freedesktop.login1");
    const QString m_path = QStringLiteral("/org/freedesktop/login1");
};

// Makes this process's writes to regular files fail beyond `bytes`, the way a
// full disk makes them fail, while it lives.
struct FileSizeLimit
{
    // Lowers only the soft limit and keeps the hard one from the saved values, so the destructor
    // can raise it back. SIGXFSZ is ignored first, which under POSIX makes an oversized write fail
    // with an error instead of ending the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit comes back before the handler does, so no write in between can cross the small
    // limit while the default handler, which ends the process, is in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // The limits in force before construction, restored as a whole by the destructor.
    rlimit m_old{};
    // The SIGXFSZ handler in force before construction.
    void (*m_oldHandler)(int) = nullptr;
};

// Each private slot is one test case; a slot ending in `_data` supplies the rows for the slot of
// the same name, which reads them with QFETCH or QTEST.
class TestMainWindow : public QObject
{
    Q_OBJECT

    struct Shell
    {
        // Declared first, so it is destroyed last: the Application and the fake platform go before
        // the folder is removed.
        QTemporaryDir home;
        // Records what the shell asks of the platform (dialogs, power, launcher, sound, windows,
        // serial ports) for the tests to check.
        FakePlatform fake;
        // Built in the constructor body, after the folder is seeded and changed, so the
        // Application only ever sees the prepared folder.
        std::unique_ptr<Application> form;
        quint16 back = 0;
        // Every line the core sends to its debug sink, in order.
        QStringList debugLines;

        // Tests call FormCreate themselves, so they can connect to signals or change settings
        // between construction and start-up. `powerEvents`, when given, replaces the fake
        // platform's own power source.
        explicit Shell(const QStringList &args = {QStringLiteral("velmo")},
                       const std::function<void(const QString &)> &prepare = {},
                       PowerEvents *powerEvents = nullptr)
        {
            // Seeding comes first so `prepare` can remove or overwrite seeded files; the skin
            // test's QVERIFY on QFile::remove depends on those files existing.
            seedTestFolder(home.path());
            if (prepare)
                prepare(home.path() + QLatin1Char('/'));
            Platform platform = fake.platform();
            if (powerEvents)
                platform.powerEvents = powerEvents;
            form = std::make_unique<Application>(platform, args, home.path());
            // Set before any FormCreate runs, so all start-up debug output is caught.
            form->core().debugSink = [this](const QString &l) { debugLines << l; };
        }
        // Full path of a file inside the program folder.
        QString file(const QString &name) const { return home.filePath(name); }
    };

    // Creates any missing parent folders first. If the open fails, QVERIFY records the failure and
    // returns from this helper only, and nothing is written.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    // The rows show that the debug switch is matched without regard to case and anywhere in any
    // argument, the program path included: every debug row holds "/debug" in some case, even
    // inside "x/DEBUGGER". Trace stays on unless "notrace" appears in some case.
    void switches_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("trace");
        QTest::newRow("none") << QStringList{"velmo"} << false << true;
        QTest::newRow("lower case debug") << QStringList{"velmo", "/debug"} << true << true;
        QTest::newRow("in the program path") << QStringList{"/opt/x/DEBUG/velmo"} << true << true;
        QTest::newRow("notrace mixed case") << QStringList{"velmo", "NoTrace"} << false << false;
        QTest::newRow("inside another word") << QStringList{"velmo", "x/DEBUGGER"} << true << true;
    }
    // The switches are read by FormCreate, not by the Application constructor, so the flags are
    // checked only after it runs.
    void switches()
    {
        QFETCH(QStringList, args);
        Shell s(args);
        s.form->FormCreate();
        QTEST(s.form->core().DebugMode, "debug");
        QTEST(s.form->core().TraceEnabled, "trace");
    }

    // Runs with "/DEBUG" so that each log line can also be looked up in the debug output.
    void startupLinesInOrder()
    {
        // The program folder as the first start fills it, the demo music included.
        Shell s({QStringLiteral("velmo"), QStringLiteral("/DEBUG")},
                [](const QString &home) { seedTestFolder(home, WithMusic); });
        s.form->FormCreate();
        const QStringList log = s.form->core().systemLog();
        QVERIFY(log.size() >= 13);
        // The folder is passed in without a trailing slash and reported with one.
        QCOMPARE(log.at(0), QStringLiteral("Velmo path is ") + s.home.path() + QLatin1Char('/'));
        QCOMPARE(log.at(1), QStringLiteral("Velmo/B7-V 2.8.7 - Linux Edition"));
        // Clock speed, free memory and load depend on the machine, so only the shape of these
        // lines is checked; the line at index 2 is not checked at all.
        QVERIFY(log.at(3).startsWith(QStringLiteral("System running at ")));
        QVERIFY(log.at(3).endsWith(QStringLiteral(" Mhz")));
        QVERIFY(log.at(4).contains(QStringLiteral(" MB free, ")));
        QVERIFY(log.at(5).endsWith(QStringLiteral("load")) || log.at(5).endsWith(QLatin1Char('%')));
        const QStringList rest = log.mid(6);
        // The start-up voice (step 4) comes before the audio folder (step 9).
        const QStringList expected = {QStringLiteral("Speech set to  German"),
                                      QStringLiteral("Setting MP3 Dir to ") +
                                          s.form->media().settings.Edit3,
                                      QStringLiteral("Now reading GPSMouse-ini setting"),
                                      QStringLiteral("Now reading M3 settings"),
                                      QStringLiteral("We are in 7 series mode"),
                                      QStringLiteral("GPSMouse is disabled"),
                                      QStringLiteral("Now reading CANUSB-ini setting"),
                                      QStringLiteral("CANUSB is disabled")};
        // Only the eight lines right after the six system lines must match; later lines may vary.
        QCOMPARE(rest.mid(0, expected.size()), expected);
        // Debug mode repeats every log line on the debugger output.
        for (const QString &line : log)
            QVERIFY2(s.debugLines.contains(line), qPrintable(line));
        // isVisibleTo answers before the window is shown, so the virtual controller's visibility
        // after start-up can be checked without a display.
        QVERIFY(s.form->window()->Panel18->isVisibleTo(s.form->window()));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Start));
        QCOMPARE(s.form->MP3AudiPanelTopMidLabel->text(), QStringLiteral("Main"));
        QVERIFY(!s.form->terminateRequested());
    }

    // The camera list is read after the first frame, or at once when a
    // system line comes first; its line stands where it always stood, right
    // after the start-up's own lines.
    void cameraListAfterTheFirstFrame_data()
    {
        // true: a system line is logged first; false: the window is shown and paints its first
        // frame.
        QTest::addColumn<bool>("lineBeforeFrame");
        QTest::newRow("the first frame") << false;
        QTest::newRow("a line before the first frame") << true;
    }
    void cameraListAfterTheFirstFrame()
    {
        QFETCH(bool, lineBeforeFrame);
        Shell s;
        s.form->FormCreate();
        const SpeedCamWarner &warner = s.form->positioning().warner();
        const QStringList started = s.form->core().systemLog();
        // FormCreate only schedules the read; nothing has been loaded yet, and the camera line is
        // not yet in the log.
        QVERIFY(warner.loadPending());
        QVERIFY(!started.last().startsWith(QStringLiteral("SpeedCam list created")));

        if (lineBeforeFrame)
            s.form->core().LogSystemLine(QStringLiteral("Some line"));
        else
            s.form->window()->show();
        // Polls while running the event loop, so the deferred load can finish within QTRY's
        // default timeout.
        QTRY_VERIFY(!warner.loadPending());
        QVERIFY(warner.table().count() > 0);
        // With N start-up lines, the expected log is those N lines, then the camera line, then
        // "Some line" in that row. The camera line therefore comes before the line that set off
        // the load.
        QStringList expected = started;
        expected << QStringLiteral("SpeedCam list created - items=%1").arg(warner.table().count());
        if (lineBeforeFrame)
            expected << QStringLiteral("Some line");
        QCOMPARE(s.form->core().systemLog().mid(0, expected.size()), expected);
    }

    void noDebugOutputWithoutTheSwitch()
    {
        Shell s;
        s.form->FormCreate();
        QVERIFY(s.debugLines.isEmpty());
    }

    // The station list is removed, the URL list gets a line without '=' and one with it, and the
    // menu caption file is left empty.
    void listFilesAndMenus()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            QFile::remove(home + QStringLiteral("url/stations.ini"));
            writeFile(home + QStringLiteral("url/url.ini"), "News\r\nHeise=https://heise.de\r\n");
            writeFile(home + QStringLiteral("main.mnu"), "");
        });
        s.form->FormCreate();
        // No station file means an empty station list, not an error; the RSS and weather lists
        // come from the seeded folder.
        QVERIFY(s.form->stationEntries.isEmpty());
        QVERIFY(!s.form->rssEntries.isEmpty());
        QVERIFY(!s.form->weatherlistbox.isEmpty());
        // Both URL lines become entries, and the line without '=' gets an empty name.
        QCOMPARE(s.form->urlEntries.size(), 2);
        QCOMPARE(s.form->urlEntries.at(0).name, QString());
        // An empty caption file falls back to the built-in captions, which
        // the next save writes.
        QCOMPARE(s.form->settings().Memo7, mainMenuBuiltIn());
        s.form->SaveSettings();
        QStringList lines;
        QFile f(s.file(QStringLiteral("main.mnu")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Lines are saved with CRLF endings; SkipEmptyParts keeps the final CRLF from adding an
        // empty item.
        QCOMPARE(QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                 mainMenuBuiltIn());
    }

    // Removes two skin bitmaps the shell needs at start-up.
    void missingSkinFilesEndTheProgram()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            QVERIFY(QFile::remove(home + QStringLiteral("skin/Icons/speedshield.bmp")));
            QVERIFY(QFile::remove(home + QStringLiteral("skin/Layers/osd_dir.bmp")));
        });
        s.form->FormCreate();
        const QString skin = s.home.path() + QStringLiteral("/skin/");
        // Both missing files are reported, in this order, before the program ends; start-up does
        // not stop at the first one.
        QCOMPARE(
            s.fake.dialogs.messages,
            QStringList({skin + QStringLiteral("Icons/speedshield.bmp not found, shutting down..."),
                         skin + QStringLiteral("Layers/osd_dir.bmp not found, shutting down...")}));
        // The shell asks to terminate and leaves its window hidden.
        QVERIFY(s.form->terminateRequested());
        QVERIFY(!s.form->window()->isVisible());
    }

    // The dialling animation wakes the shell only while it can be seen: on
    // the main menu, under none of the window's overlays.
    void dialUpAnimationRunsOnlyWhenSeen_data()
    {
        QTest::addColumn<QString>("over"); // what comes over the main menu
        QTest::addColumn<bool>("running");
        // An empty string means nothing is put over the main menu, so the animation should keep
        // running.
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("the inactive cover") << "cover" << false;
        QTest::newRow("the tacho") << "tacho" << false;
        QTest::newRow("the connection panel") << "connection" << false;
        QTest::newRow("the virtual controller beside it") << "controller" << true;
        QTest::newRow("another screen instead") << "settings" << false;
    }

    // For each row, the animation must stop while the overlay or the other screen shows and start
    // again once it is gone.
    void dialUpAnimationRunsOnlyWhenSeen()
    {
        QFETCH(QString, over);
        QFETCH(bool, running);
        Shell s;
        s.form->FormCreate();
        TForm1 *w = s.form->window();
        auto *dots = w->findChild<TDialUpAnimation *>(QStringLiteral("DialUpAnimation"));
        QVERIFY(dots);
        // The window has not been shown yet, so nothing can be seen.
        QVERIFY(!dots->isRunning()); // nothing shows before the window does
        w->show();
        // The inactive cover stands over the shell at start.
        QVERIFY(w->Disable_panel->isVisible());
        QVERIFY(!dots->isRunning());

        // The animation only runs once the start screen is current and the cover is gone.
        s.form->SetScreen(pageOf(ScreenId::Start));
        w->setDisablePanelVisible(false);
        QVERIFY(dots->isVisible());
        QVERIFY(dots->isRunning());

        // Shows or hides the chosen overlay; the "settings" row changes the screen instead of
        // covering it.
        const auto put = [&](bool on) {
            if (over == u"cover")
                w->setDisablePanelVisible(on);
            else if (over == u"tacho")
                w->setTachoPanelVisible(on);
            else if (over == u"connection")
                w->setInternetConnectionPanelVisible(on);
            else if (over == u"controller")
                w->Panel18->setVisible(on);
            else if (over == u"settings")
                s.form->SetScreen(pageOf(on ? ScreenId::Settings : ScreenId::Start));
        };
        put(true);
        QCOMPARE(dots->isRunning(), running);
        // Taking the overlay away again must restart the animation in every row.
        put(false);
        QVERIFY(dots->isRunning());
        // Hidden by the status logic (a connection stands): stopped as well.
        StatusBarWidgets *bar = w->findChild<StatusBarWidgets *>();
        QVERIFY(bar);
        bar->showDialUpAnimation(false);
        QVERIFY(!dots->isRunning());
    }

    // The settings name a skin folder that does not exist.
    void skinFolderFallsBack()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            writeFile(home + QStringLiteral("VelmoA.ini"),
                      "[Skin]\r\nedit19.text=/no/such/skin\r\n");
        });
        s.form->FormCreate();
        // The shell falls back to the seeded skin folder and shows no dialog about it.
        QCOMPARE(s.form->core().SkinFolder, s.home.path() + QStringLiteral("/skin/"));
        QVERIFY2(s.fake.dialogs.messages.isEmpty(), qPrintable(s.fake.dialogs.messages.join("\n")));
    }

    // `option` goes into RadioGroup1, and `allowed` sets the fake's permission and success flags.
    // `ends` means quitRequested was emitted once. `logLine` is the last log line expected, or
    // empty when no refusal is logged.
    void exitOptions_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QStringList>("powerCalls");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("0 end") << 0 << true << QStringList() << "Saving..." << true << "";
        QTest::newRow("1 desktop") << 1 << true << QStringList() << "Saving..." << true << "";
        QTest::newRow("2 shutdown")
            << 2 << true << QStringList{"shutdown"} << "Shutting down..." << false << "";
        // Shutdown and power off are attempted even when refused, and fail on the call; standby
        // and hibernate are not even attempted when not allowed, so their refused rows list no
        // call.
        QTest::newRow("2 shutdown refused")
            << 2 << false << QStringList{"shutdown"} << "Shutting down..." << false
            << "Shutdown refused by the system";
        QTest::newRow("3 power off")
            << 3 << true << QStringList{"powerOff"} << "Saving..." << false << "";
        QTest::newRow("3 power off refused") << 3 << false << QStringList{"powerOff"} << "Saving..."
                                             << false << "Power off refused by the system";
        QTest::newRow("4 standby")
            << 4 << true << QStringList{"suspend"} << "Going to standby..." << false << "";
        QTest::newRow("4 standby refused") << 4 << false << QStringList() << "Going to standby..."
                                           << false << "Standby refused by the system";
        QTest::newRow("5 hibernate")
            << 5 << true << QStringList{"hibernate"} << "Saving..." << false << "";
        QTest::newRow("5 hibernate refused") << 5 << false << QStringList() << "Saving..." << false
                                             << "Hibernate refused by the system";
    }
    // Ending (0) and going to the desktop (1) end the shell through quitRequested; the power
    // options leave it running.
    void exitOptions()
    {
        QFETCH(int, option);
        QFETCH(bool, allowed);
        Shell s;
        s.form->FormCreate();
        s.form->settings().RadioGroup1 = option;
        // The quoted folder name must reach the launcher as one argument without its quotes, as
        // expectedStarts shows.
        s.form->settings().desktopCommand = QStringLiteral("xdg-open \"my folder\"");
        s.fake.power.suspendAllowed = allowed;
        s.fake.power.hibernateAllowed = allowed;
        s.fake.power.succeeds = allowed;
        QSignalSpy quit(s.form.get(), &Application::quitRequested);
        s.form->YesShutdownPanelClick();

        QTEST(s.fake.power.calls, "powerCalls");
        QTEST(s.form->MP3AudiPanelTopMidLabel->text(), "title");
        QTEST(quit.count() == 1, "ends");
        QFETCH(QString, logLine);
        // With no refusal expected, the last line must not mention one.
        if (!logLine.isEmpty())
            QCOMPARE(s.form->core().systemLog().last(), logLine);
        else
            QVERIFY(!s.form->core().systemLog().last().contains(QStringLiteral("refused")));
        // Every option plays the exit sound and waits for it to finish ("sync:") before going on.
        QCOMPARE(s.fake.sound.played,
                 QStringList{QStringLiteral("sync:") + s.file(QStringLiteral("exit.wav"))});
        // Settings are saved whatever the option and whatever the outcome.
        QVERIFY(QFile::exists(s.file(QStringLiteral("VelmoA.ini"))));
        // Only the desktop option starts the desktop command.
        const QList<QStringList> expectedStarts =
            option == 1 ? QList<QStringList>{{"xdg-open", "my folder"}} : QList<QStringList>{};
        QCOMPARE(s.fake.launcher.started, expectedStarts);
    }

    // With "notrace" a failed restart logs nothing; without it, the failure is logged.
    void restart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("logged");
        QTest::newRow("success") << QStringList{"velmo"} << true << false;
        QTest::newRow("failure logged") << QStringList{"velmo"} << false << true;
        QTest::newRow("failure with NOTRACE") << QStringList{"velmo", "notrace"} << false << false;
    }
    // The restart always launches this executable again with "--home" and the folder path with a
    // trailing slash; the shell quits only if the launch succeeds.
    void restart()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, starts);
        QFETCH(bool, logged);
        Shell s(args);
        s.form->FormCreate();
        s.fake.launcher.succeeds = starts;
        QSignalSpy quit(s.form.get(), &Application::quitRequested);
        const int linesBefore = s.form->core().systemLog().size();
        s.form->restartpanelClick();
        QCOMPARE(s.fake.launcher.started.size(), 1);
        QCOMPARE(s.fake.launcher.started.first(),
                 QStringList({QCoreApplication::applicationFilePath(), QStringLiteral("--home"),
                              s.home.path() + QLatin1Char('/')}));
        QCOMPARE(quit.count(), starts ? 1 : 0);
        const QStringList log = s.form->core().systemLog();
        // The log grows by the failure line only in the logged row.
        QCOMPARE(log.size() > linesBefore, logged);
        if (logged)
            QCOMPARE(log.last(),
                     QCoreApplication::applicationFilePath() + " - Create Process failed");
        QVERIFY(QFile::exists(s.file(QStringLiteral("VelmoA.ini"))));
    }

    // The fake reports the window as not in front, so each run of the keeper has work to do.
    void foregroundKeeper()
    {
        Shell s({QStringLiteral("velmo"), QStringLiteral("/DEBUG")});
        s.form->FormCreate();
        s.fake.windows.foreground = false;
        s.form->core().SuspendPending = true;
        // Called directly while a suspend is pending: the window must not be raised.
        s.form->BringSelfToForegroundTimerTimer();
        QCOMPARE(s.fake.windows.broughtToFront, 0);
        s.form->core().SuspendPending = false;
        // Fired through the named timer, the same handler runs and, with no suspend pending,
        // raises the window once.
        s.form->timers().get(QStringLiteral("BringSelfToForegroundTimer"))->fire();
        QCOMPARE(s.fake.windows.broughtToFront, 1);
        // Under "/DEBUG" the handler logs its own name and the result to the debug output.
        QVERIFY(s.debugLines.contains(QStringLiteral("BringSelfToForegroundTimerTimer")));
        QVERIFY(s.debugLines.contains(QStringLiteral("brought to foreground")));
    }

    // The real power watcher, fed by a stand-in for logind on the session bus:
    // from the sleep signal until waking up the shell leaves the foreground
    // alone, and the sleep is let go on only after both lines are logged.
    void suspendHoldsTheForegroundUntilWakeUp()
    {
        // The test needs a real session bus and skips cleanly without one.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus here (run under dbus-run-session)");
        FakeLogind logind(bus);
        QVERIFY(logind.registered);
        LogindPowerEvents events(bus);
        QVERIFY(events.start());
        QVERIFY(events.holdsSleepDelay());
        // The real watcher replaces the fake platform's power events for this shell.
        Shell s({QStringLiteral("velmo")}, {}, &events);
        s.form->FormCreate();
        s.fake.windows.foreground = false;
        NamedTimer *keeper = s.form->timers().get(QStringLiteral("BringSelfToForegroundTimer"));
        QSignalSpy broadcasts(&events, &PowerEvents::powerBroadcast);

        emit logind.PrepareForSleep(true);
        // wait() returns on the first broadcast; a count of 2 means both arrived in the same
        // delivery, before the delay was let go.
        QVERIFY(broadcasts.wait());
        QCOMPARE(broadcasts.count(), 2);
        // The delay is given up only after the shell has logged both lines, which the log check at
        // the end confirms.
        QVERIFY(!events.holdsSleepDelay());
        QVERIFY(s.form->core().SuspendPending);
        // While a suspend is pending the keeper leaves the window alone.
        keeper->fire();
        QCOMPARE(s.fake.windows.broughtToFront, 0);

        emit logind.PrepareForSleep(false);
        QVERIFY(broadcasts.wait());
        QVERIFY(!s.form->core().SuspendPending);
        // Waking takes a new delay, so logind has now been asked twice.
        QVERIFY(events.holdsSleepDelay());
        QCOMPARE(logind.inhibitions, 2);
        // After waking the keeper raises the window again.
        keeper->fire();
        QCOMPARE(s.fake.windows.broughtToFront, 1);
        QCOMPARE(
            s.form->core().systemLog().mid(s.form->core().systemLog().size() - 3),
            QStringList({"Request for permission to suspend - Velmo/A has granted",
                         "System is suspending operation", "Operation resuming after suspension"}));
    }

    // Outside files that are too big, have endless lines or are no regular
    // files: start-up reads no further, says so in one line, carries on, and
    // the settings save leaves a file it did not read whole as it is.
    void outsideFilesWithinBounds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: a FIFO
        QTest::addColumn<QString>("logLine");    // %home% is the program folder
        const QByteArray settings = "[Strings]\r\nMAIN=Kept\r\n";
        QByteArray junkLines;
        // Each line is 11 bytes, so 800,000 lines make 8,800,000 bytes, more than the 8,388,608
        // bytes in 8192 KB.
        for (int i = 0; i < 800'000; ++i)
            junkLines += "junk=line\r\n";
        QTest::newRow("settings too large")
            << "VelmoA.ini" << settings + junkLines
            << "%home%VelmoA.ini: larger than 8192 KB, read no further";
        // The 100,000 'y' bytes are longer than 65,536 bytes, so reading stops before the second
        // [Strings] header.
        QTest::newRow("settings with an endless line")
            << "VelmoA.ini" << settings + QByteArray(100'000, 'y') + "\r\n[Strings]\r\n"
            << "%home%VelmoA.ini: a line longer than 64 KB, read no further";
        QTest::newRow("settings a FIFO")
            << "VelmoA.ini" << QByteArray() << "%home%VelmoA.ini: not a regular file, not read";
        QTest::newRow("menu file a FIFO")
            << "main.mnu" << QByteArray() << "%home%main.mnu: not a regular file, not read";
        QTest::newRow("list file with an endless line")
            << "url/stations.ini"
            << "a=b\r\n" + QByteArray(300'000, 'z')
            << "%home%url/stations.ini: a line longer than 64 KB, read no further";
        QTest::newRow("list file a FIFO") << "url/stations.ini" << QByteArray()
                                          << "%home%url/stations.ini: not a regular file, not read";
        // The camera list's lines name the file without the folder; its FIFO row logs only a load
        // error and ends with zero items.
        QTest::newRow("camera list one endless line")
            << "SpeedCamText.txt"
            << "11.5,48.1,1,50\n" + QByteArray(3'000'000, '7')
            << "SpeedCamText.txt: a line longer than 64 KB, read no further";
        QTest::newRow("camera list a FIFO")
            << "SpeedCamText.txt" << QByteArray() << "Error in load SpeedCamText subroutine";
    }
    void outsideFilesWithinBounds()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, logLine);
        // The seeded file is removed first, since mkfifo fails if the name already exists.
        Shell s({QStringLiteral("velmo")}, [&](const QString &home) {
            QFile::remove(home + file);
            if (content.isEmpty())
                QCOMPARE(::mkfifo(QFile::encodeName(home + file).constData(), 0600), 0);
            else
                writeFile(home + file, content);
        });
        // A FIFO nobody writes to would block an open for good.
        s.form->FormCreate();
        // The camera list is read once the window has painted.
        if (file == QLatin1String("SpeedCamText.txt")) {
            // Showing the window lets it paint, which starts the pending camera load.
            s.form->window()->show();
            QTRY_VERIFY(!s.form->positioning().warner().loadPending());
        }
        const QString path = s.file(file);
        const QStringList log = s.form->core().systemLog();
        const QString expected =
            QString(logLine).replace(QStringLiteral("%home%"), s.home.path() + '/');
        QVERIFY2(log.contains(expected), qPrintable(log.join('\n')));
        QVERIFY(!s.form->terminateRequested());
        // What came before the bound still applies: MAIN=Kept was read before reading stopped.
        if (file == QLatin1String("VelmoA.ini") && !content.isEmpty())
            QCOMPARE(s.form->settings().Edit21, QStringLiteral("Kept"));
        if (file == QLatin1String("url/stations.ini"))
            QCOMPARE(s.form->stationEntries.size(), content.isEmpty() ? 0 : 1);
        if (file == QLatin1String("SpeedCamText.txt"))
            QVERIFY(log.contains(
                QStringLiteral("SpeedCam list created - items=%1").arg(content.isEmpty() ? 0 : 1)));

        // What was not read whole is not replaced by the save.
        s.form->SaveSettings();
        // For the settings and menu files, a FIFO must stay a FIFO and a file must keep its exact
        // bytes, and the last log line must say the save skipped it.
        if (file == QLatin1String("VelmoA.ini") || file.endsWith(QLatin1String(".mnu"))) {
            QFileInfo after(path);
            if (content.isEmpty()) {
                QVERIFY(!after.isFile() && after.exists());
            } else {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QVERIFY(f.readAll() == content);
            }
            // The settings file and menu files report a skipped save in different words.
            const QString saved = file == QLatin1String("VelmoA.ini")
                                      ? QStringLiteral("Settings not saved to ") + path
                                      : path + QStringLiteral(" not saved");
            QVERIFY2(s.form->core().systemLog().last().startsWith(saved),
                     qPrintable(s.form->core().systemLog().last()));
        }
    }

    // What an editor writes as "Unicode" keeps every value; bytes that break
    // their byte-order mark keep the file as it is.
    void settingsFileEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        const QString text = QStringLiteral("[Strings]\r\nMAIN=Hauptmenü\r\n"
                                            "[LastRecorded]\r\nkm=4711\r\n");
        // Encodes the same text with a byte-order mark in the given encoding.
        const auto encoded = [&text](QStringConverter::Encoding e) {
            QStringEncoder encoder(e, QStringConverter::Flag::WriteBom);
            return QByteArray(encoder.encode(text));
        };
        QTest::newRow("UTF-8 with its mark") << encoded(QStringConverter::Utf8) << true;
        QTest::newRow("UTF-16 little-endian") << encoded(QStringConverter::Utf16LE) << true;
        QTest::newRow("UTF-16 big-endian") << encoded(QStringConverter::Utf16BE) << true;
        QTest::newRow("UTF-32 little-endian") << encoded(QStringConverter::Utf32LE) << true;
        // Dropping the last byte leaves the final UTF-16 unit half there.
        QTest::newRow("UTF-16 cut inside a character")
            << encoded(QStringConverter::Utf16LE).chopped(1) << false;
        // In little-endian order these two bytes form a high surrogate with no low surrogate after
        // it.
        QTest::newRow("UTF-16 with a lone surrogate")
            << encoded(QStringConverter::Utf16LE) + QByteArray("\x00\xD8", 2) << false;
    }
    // Reads the settings from the given bytes, saves, and then checks the values and the file on
    // disk.
    void settingsFileEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        Shell s({QStringLiteral("velmo")}, [&](const QString &home) {
            writeFile(home + QStringLiteral("VelmoA.ini"), bytes);
        });
        s.form->FormCreate();
        const QString path = s.file(QStringLiteral("VelmoA.ini"));
        s.form->SaveSettings();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        const QStringList log = s.form->core().systemLog();
        if (readable) {
            QCOMPARE(s.form->settings().Edit21, QStringLiteral("Hauptmenü"));
            QCOMPARE(s.form->positioningModule().settings.TotalKilometres, 4711.0);
            // A readable file is saved back as UTF-8, with each section written once.
            const QString saved = QString::fromUtf8(after);
            QVERIFY(saved.contains(QStringLiteral("MAIN=Hauptmenü\r\n")));
            QVERIFY(saved.contains(QStringLiteral("km=4711\r\n")));
            QCOMPARE(saved.count(QStringLiteral("[LastRecorded]")), 1);
        } else {
            // The read failed: the failure values apply, the file stays.
            QCOMPARE(s.form->settings().RadioGroup1, 2);
            QVERIFY(log.contains(path + ": its bytes do not fit its byte-order mark, not read"));
            // An unreadable file is left byte for byte as it was.
            QVERIFY(after == bytes);
            QVERIFY(log.last().startsWith(QStringLiteral("Settings not saved to ") + path));
        }
    }

    // A write that fails halfway (here a full disk, as a file size limit)
    // leaves the old file whole and is told in the system log; under "/DEBUG"
    // the error code still comes.
    void failedSaveKeepsTheOldFileAndIsLogged()
    {
        // "/DEBUG" makes the error code reach the debug output.
        Shell s({QStringLiteral("velmo"), QStringLiteral("/DEBUG")});
        s.form->FormCreate();
        // A first save writes a full file larger than the 512-byte limit, so the second save must
        // fail partway through.
        s.form->SaveSettings();
        const QString path = s.file(QStringLiteral("VelmoA.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        QVERIFY(before.size() > 1024);
        s.form->settings().Edit21 = QStringLiteral("Changed");
        // Clearing the debug lines leaves only what the failing save sends.
        s.debugLines.clear();
        {
            FileSizeLimit fullDisk(512);
            s.form->SaveSettings();
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray afterBytes = f.readAll();
        QVERIFY(afterBytes == before);
        // Any file the failed save wrote on the way is gone as well; only the settings file itself
        // matches "VelmoA*".
        QCOMPARE(QDir(s.home.path()).entryList({QStringLiteral("VelmoA*")}, QDir::Files),
                 QStringList{"VelmoA.ini"});
        const QString line = s.form->core().systemLog().last();
        const QString prefix = QStringLiteral("Settings not saved to ") + path + ": ";
        // The log line gives a reason after the prefix.
        QVERIFY2(line.startsWith(prefix) && line.size() > prefix.size(), qPrintable(line));
        QVERIFY(s.debugLines.contains(QStringLiteral("Error 0145")));
    }

    // Checked without FormCreate: the intervals are set when the Application is built.
    void timersStartWithTheirIntervals()
    {
        Shell s;
        const Timers &t = s.form->timers();
        QCOMPARE(t.get(QStringLiteral("Clocktimer"))->interval(), 1000);
        QCOMPARE(t.get(QStringLiteral("BringSelfToForegroundTimer"))->interval(), 15000);
        QCOMPARE(t.get(QStringLiteral("LogTimer"))->interval(), 2000);
        QVERIFY(!t.get(QStringLiteral("MP3Timer"))->isActive());
        NamedTimer *info = t.get(QStringLiteral("InfoPanel_DisappearTimer"));
        // A non-zero interval starts this timer, and zero stops it.
        info->setInterval(10000);
        QVERIFY(info->isActive());
        info->setInterval(0);
        QVERIFY(!info->isActive());
    }

    // The stored wallpaper path is outside the listed files.
    void storedWallpaperNotInList()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            writeFile(home + QStringLiteral("VelmoA.ini"),
                      "[Pathes]\r\nMAIN=/elsewhere/pic.jpg\r\n");
        });
        s.form->FormCreate();
        QVERIFY(s.form->look().FileListBox1.size() >= 2);
        // The global list index stays at 0, while the selection lands on the list's last row.
        QCOMPARE(s.form->look().Global_filelist_index, 0);
        QCOMPARE(s.form->look().wallpaperSelection, s.form->look().FileListBox1.size() - 1);
    }

    // The file turns the global log on and holds a driver's log entry.
    void closingSavesAndDriversLogStartsPrivate()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            writeFile(home + QStringLiteral("VelmoA.ini"),
                      "[Global_log]\r\nEnabled=1\r\n[Driverslog]\r\nlast entry=trip 1\r\n");
        });
        s.form->FormCreate();
        // The global log starts off whatever the file says.
        QVERIFY(!s.form->positioningModule().settings.Global_log);
        // Closing the window saves: the global log is written as off, and the driver's log entry
        // is kept.
        s.form->window()->close();
        QFile f(s.file(QStringLiteral("VelmoA.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("[Global_log]\r\nEnabled=0")));
        QVERIFY(text.contains(QStringLiteral("last entry=trip 1")));
    }

    // Item index 3 maps to "COM 4" in the log, and the COM4 key under [Ports] gives the device
    // path.
    void gpsReceiverFromTheSettings()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            writeFile(
                home + QStringLiteral("VelmoA.ini"),
                "[GPSMouseOptions]\r\nEnabled=1\r\n[GPSComPort]\r\nRadioGroup3.ItemIndex=3\r\n"
                "[Ports]\r\nCOM4=/dev/gps-test\r\n[LastRecorded]\r\nkm=120\r\n");
        });
        s.form->FormCreate();
        // Both ports exist even though only the GPS receiver is enabled; the first is always the
        // GPS receiver's.
        QCOMPARE(s.fake.serialPorts.size(), 2); // the GPS receiver's and the CAN adapter's
        FakeSerialPort *port = s.fake.serialPorts.first();
        QCOMPARE(port->device(), QStringLiteral("/dev/gps-test"));
        QCOMPARE(port->lastSettings.baudRate, 4800);
        const QStringList log = s.form->core().systemLog();
        const qsizetype at = log.indexOf(QStringLiteral("INI Trying to start GPSMouse on COM 4"));
        QVERIFY(at > 0);
        QCOMPARE(log.at(at + 1), QStringLiteral("GPSMouse is now open"));

        // A sentence split across two blocks reaches the POI screen once.
        port->inject("$GPGGA,123519,4807.038,N,01131.0");
        port->inject("00,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
        QCOMPARE(
            s.form->positioningModule().gpsPanel()->label(QStringLiteral("NAV_SatNum"))->text(),
            QStringLiteral("08 SATs "));
        QVERIFY(!s.form->positioningModule()
                     .gpsPanel()
                     ->label(QStringLiteral("NAV_LAT"))
                     ->text()
                     .isEmpty());
        // The total in kilometres read at start-up survives the save.
        s.form->SaveSettings();
        QFile f(s.file(QStringLiteral("VelmoA.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("km=120"));
    }

    void canAdapterFromTheSettings()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            writeFile(home + QStringLiteral("VelmoA.ini"),
                      "[CAN2ComPort]\r\nEnabled=1\r\nRadioGroup4.ItemIndex=3\r\n"
                      "[Ports]\r\nCOM4=/dev/can-test\r\n");
        });
        QList<quint16> keys;
        // Connected before FormCreate, so keys sent during start-up are caught too.
        QObject::connect(&s.form->canBus().interpreter(), &CanInterpreter::keyPressed,
                         [&keys](quint16 vk) { keys << vk; });
        s.form->FormCreate();
        FakeSerialPort *port = s.fake.serialPorts.at(1);
        QCOMPARE(port->device(), QStringLiteral("/dev/can-test"));
        // The CAN adapter opens at 115200 baud, the GPS receiver at 4800.
        QCOMPARE(port->lastSettings.baudRate, 115200);
        const QStringList log = s.form->core().systemLog();
        const qsizetype at = log.indexOf(QStringLiteral("INI Trying to start CANUSB on COM 4"));
        QVERIFY(at > 0);
        QCOMPARE(log.at(at + 1), QStringLiteral("CANUSB is now open"));
        // With the CAN adapter enabled, the virtual controller is not shown.
        QVERIFY(!s.form->window()->Panel18->isVisibleTo(s.form->window()));

        // The main menu's haptic frame waits for the adapter's open command.
        QTRY_VERIFY(port->written.contains("\rO\r"));
        // Skips the three bytes of the open command and looks at what follows it.
        const QByteArray afterOpen = port->written.mid(port->written.indexOf("\rO\r") + 3);
        QVERIFY2(afterOpen.startsWith("t1AA8F"), afterOpen.constData());

        // The steering-wheel arrow reaches the key road, split across reads.
        port->inject("t1D62");
        port->inject("E000\r");
        QCOMPARE(keys, QList<quint16>{0x13});
    }

    void controllerWorksTheMenuThroughTheBus()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            writeFile(home + QStringLiteral("VelmoA.ini"),
                      "[CAN2ComPort]\r\nEnabled=1\r\n[M3Mode]\r\nEnabled=1\r\n");
        });
        s.form->FormCreate();
        FakeSerialPort *can = s.fake.serialPorts.at(1);
        // The frames below are only taken after the adapter has been opened.
        QTRY_VERIFY(can->written.contains("\rO\r"));
        MenuScreen *menu = s.form->startMenu();
        QCOMPARE(menu->selection(), 0);

        // A turn to the right, then back, in frames cut where the driver cuts them.
        can->inject("t1B860FC0881");
        can->inject("32022\r");
        QCOMPARE(menu->selection(), 1);
        QCOMPARE(menu->wheel()->ImageIndex(), 1);
        can->inject("t1B860FC077EC2022\r");
        QCOMPARE(menu->selection(), 0);

        // Entering the media menu sends its haptic feel back to the car.
        can->written.clear();
        s.form->dispatcher().PressKey(0x72);
        s.form->dispatcher().PressKey(0x43);
        // The screen change is polled, since it may complete on a later turn of the event loop.
        QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Media));
        QVERIFY2(can->written.contains("t1AA8F"), can->written.constData());
    }

    // The car's menu changes reach standard error without "/DEBUG" too.
    void menuChangesGoToTheDebuggerOutputInEveryMode()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            writeFile(home + QStringLiteral("VelmoA.ini"), "[CAN2ComPort]\r\nEnabled=1\r\n");
        });
        s.form->FormCreate();
        // Debug mode is off, yet the menu lines below still arrive.
        QVERIFY(!s.form->core().DebugMode);
        FakeSerialPort *can = s.fake.serialPorts.at(1);
        QTRY_VERIFY(can->written.contains("\rO\r"));
        // Start-up output is dropped, so only the two frames' lines remain, in the order they were
        // injected.
        s.debugLines.clear();
        can->inject("t1AA8F07F000000000000\r");
        can->inject("t1AA8F07F000000000100\r");
        QCOMPARE(s.debugLines,
                 QStringList({"t1AA8F07F000000000000, Command is CAN_Menue_change, MAIN MENUE "
                              "detected...",
                              "t1AA8F07F000000000100, forced: Command is CAN_Menue_change, SOME "
                              "OTHER detected...we shall accept no more commands"}));
    }

    void speedCameraSwitchAndWarning()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            writeFile(home + QStringLiteral("VelmoA.ini"),
                      "[Global_radarwarning]\r\nEnabled=1\r\n[CAN2ComPort]\r\nEnabled=1\r\n");
        });
        s.form->FormCreate();
        // No frame painted yet: the first fix has the camera list read.
        QVERIFY(s.form->positioning().warner().loadPending());
        RadarMenu *menu = s.form->positioningModule().radarMenu();
        QCOMPARE(menu->RadarSystemMessage->text(), QStringLiteral("now On"));
        QVERIFY(!s.form->window()->findChild<QLabel *>(QStringLiteral("sensorlabel"))->isHidden());

        // Driving north towards the first sample camera: the warning sound,
        // the hazard-light frame to the car and the alert panel.
        FakeSerialPort *gps = s.fake.serialPorts.at(0);
        FakeSerialPort *can = s.fake.serialPorts.at(1);
        // The settings leave the GPS receiver off, so the test opens the fake port and enables the
        // receiver itself.
        QVERIFY(gps->open(QStringLiteral("/dev/gps"), {}));
        s.form->positioning().receiver().setEnabled(true);
        // The speed field, 27.0 knots, goes with each fix.
        const QByteArray speed = "$GPRMC,120000.00,A,,,,,27.0,0.0,010124,,,A*55\r\n";
        // The two fixes are 0.06 minutes of latitude apart, about 111 m northwards, which gives a
        // heading towards the camera.
        gps->inject("$GPGGA,120000.00,4806.54000,N,01130.99600,E,1,09,0.9,520.0,M,47.0,M,,*65\r\n" +
                    speed);
        gps->inject("$GPGGA,120001.00,4806.60000,N,01130.99600,E,1,09,0.9,520.0,M,47.0,M,,*63\r\n" +
                    speed);
        // The warning sound in the settings is played without waiting ("async:").
        QVERIFY(s.fake.sound.played.contains(QStringLiteral("async:") +
                                             s.form->positioningModule().settings.Edit9));
        QTRY_VERIFY(can->written.contains("t1F62B1F1\r"));
        // The alert panel slides in, and the test waits until its movement ends.
        QTRY_VERIFY(s.form->mover(QStringLiteral("alertpanel"))->isResting());
        QCOMPARE(s.form->positioningModule()
                     .gpsPanel()
                     ->label(QStringLiteral("Alert_RadarWarning_limit"))
                     ->text(),
                 QStringLiteral("50"));

        // F2 switches the warnings off, and the next save keeps it.
        s.form->dispatcher().PressKey(0x71);
        // The same key turns the sensor label off as well.
        QCOMPARE(menu->RadarSystemMessage->text(), QStringLiteral("now Off"));
        QVERIFY(s.form->window()->findChild<QLabel *>(QStringLiteral("sensorlabel"))->isHidden());
        s.form->SaveSettings();
        QFile f(s.file(QStringLiteral("VelmoA.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("[Global_radarwarning]\r\nEnabled=0"));
    }

    // The radar's points are worked out only while it can be seen; when the
    // POI screen comes into view they are those of the newest fix.
    void radarPointsOnlyWhileTheRadarShows()
    {
        Shell s({QStringLiteral("velmo")}, [](const QString &home) {
            writeFile(home + QStringLiteral("VelmoA.ini"),
                      "[Global_radarwarning]\r\nEnabled=1\r\n");
        });
        s.form->FormCreate();
        const SpeedCamWarner &warner = s.form->positioning().warner();
        FakeSerialPort *gps = s.fake.serialPorts.at(0);
        QVERIFY(gps->open(QStringLiteral("/dev/gps"), {}));
        s.form->positioning().receiver().setEnabled(true);
        const QByteArray speed = "$GPRMC,120000.00,A,,,,,27.0,0.0,010124,,,A*55\r\n";
        gps->inject("$GPGGA,120000.00,4806.54000,N,01130.99600,E,1,09,0.9,520.0,M,47.0,M,,*65\r\n" +
                    speed);
        gps->inject("$GPGGA,120001.00,4806.60000,N,01130.99600,E,1,09,0.9,520.0,M,47.0,M,,*63\r\n" +
                    speed);
        // Near cameras are found while the radar is hidden, but no radar points are placed.
        QVERIFY(!warner.NearCamTable().empty());
        QVERIFY(warner.radarPoints.empty());

        TForm1 *window = s.form->window();
        window->show();
        // The POI screen is only switched to once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        s.form->navigator().SetScreen(ScreenId::POI);
        // Either some points are placed or some are marked as left out of the picture.
        QTRY_VERIFY(!warner.radarPoints.empty() || warner.radarPointsLeftOut);
        // At the widest range every near camera is on the picture: the
        // points are placed anew for each range.
        for (int step = 0; step < 6; ++step)
            s.form->dispatcher().PressKey(vk::F8);
        QCOMPARE(warner.radarPoints.size(), warner.NearCamTable().size());
        // A copy of the points from before the next fix, to compare with.
        const std::vector<RadarPoint> shown = warner.radarPoints;

        // The next fix while it shows: the points are worked out with it.
        gps->inject("$GPGGA,120002.00,4806.66000,N,01130.99600,E,1,09,0.9,520.0,M,47.0,M,,*66\r\n" +
                    speed);
        QCOMPARE(warner.radarPoints.size(), warner.NearCamTable().size());
        QVERIFY(warner.radarPoints.front().distanceKm != shown.front().distanceKm);
    }

    void sigtermSavesSettings()
    {
        QTemporaryDir home;
        QProcess velmo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the binary run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        velmo.setProcessEnvironment(env);
        // VELMO_BINARY is the path of the built shell, given at compile time.
        velmo.start(QStringLiteral(VELMO_BINARY), {QStringLiteral("--home"), home.path()});
        QVERIFY(velmo.waitForStarted());
        // Terminated while still starting (its program folder just filled):
        // the signal waits until the shell runs, which then saves on its way out.
        // The folder may hold the bundled first-start ticks, never the
        // settings the shell writes.
        const auto settings = [&home] {
            QFile ini(home.filePath(QStringLiteral("VelmoA.ini")));
            return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
        };
        // The exit sound marks the program folder as filled; the wait is up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.filePath(QStringLiteral("exit.wav"))), 10000);
        // The shell's own settings are not written yet.
        QVERIFY(!settings().contains("[Pathes]"));
        // On Unix QProcess::terminate sends SIGTERM.
        velmo.terminate();
        QVERIFY(velmo.waitForFinished(10000));
        // A normal exit means the process caught the signal and left on its own, rather than being
        // ended by it.
        QCOMPARE(velmo.exitStatus(), QProcess::NormalExit);
        QVERIFY(settings().contains("[Pathes]"));
    }
};

// Creates the application object and runs every private slot of the test class; the moc include is
// needed because the Q_OBJECT classes are declared in this file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
