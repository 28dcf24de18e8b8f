/*
 * Builds the program's window, shell screens and modules, joins them through signals and
 * std::function hooks, and runs start-up, settings, saving and shutdown. The constructor makes the
 * shell context and the menus first, because every module is plugged into that context; the
 * modules are plugged in a fixed order that m_modules keeps. Settings loading, skin application
 * and saving walk the modules, then the screens, in that order, and the destructor shuts the
 * modules down in reverse. FormCreate runs the numbered start-up steps: command line, defaults,
 * list files, start-up log lines, then LoadSettings (which also opens the ports and applies the
 * skin). The speed-camera list is read after the window's first frame unless debug mode is on.
 */
#include "shell/application.h"

#include "controls/movepanel.h"
#include "controls/textlistbox.h"
#include "core/folderpicker.h"
#include "input/canbus.h"
#include "input/canmodule.h"
#include "input/canusbpage.h"
#include "input/carstatusview.h"
#include "input/dispatcher.h"
#include "input/menukeys.h"
#include "media/mediamodule.h"
#include "online/onlinemodule.h"
#include "platform/filelookup.h"
#include "platform/sysinfo.h"
#include "platform/textfile.h"
#include "positioning/driverslogscreen.h"
#include "positioning/positioning.h"
#include "positioning/positioningmodule.h"
#include "shell/colorscheme.h"
#include "shell/lookmodule.h"
#include "shell/mainwindow.h"
#include "shell/menuscreen.h"
#include "shell/navigator.h"
#include "shell/settingsnotebook.h"
#include "shell/settingsscreen.h"
#include "shell/shellkeys.h"
#include "shell/statusbar.h"
#include "shell/statusbarwidgets.h"
#include "shell/virtualcontroller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>

#include <chrono>
#include <thread>
#include <utility>

namespace velmo {

namespace {
// Build-time version text; it is shown on the settings notebook's label and written into the
// start-up log.
const QString kVersion = QStringLiteral(VELMO_VERSION_TEXT);

// One line when an outside file was not read whole.
void logFileNotice(Core &core, const QString &path, const QString &reason)
{
    // An empty reason means the file was read whole, so nothing is logged; any other reason gives
    // exactly one system line of the form "path: reason".
    if (!reason.isEmpty())
        core.LogSystemLine(path + QStringLiteral(": ") + reason);
}

// Right after the window's first frame reads the speed-camera list and then
// opens the start-up gate (the sound engines' set-up): either would hold
// that frame back. A system line logged sooner has the list read at once,
// so the list's own lines keep their place before it; the engines' lines
// follow the list's, as they always did.
class FirstFrameWatch : public QObject
{
public:
    // `warner` is null when the list was read already.
    FirstFrameWatch(QWidget *window, Core &core, FirstFrameGate &gate, SpeedCamWarner *warner,
                    const QString &programFolder)
        : QObject(window), m_window(window), m_core(core), m_gate(gate), m_warner(warner)
    {
        // Only with a warner is the read deferred. The hook makes the first system line logged
        // before the first frame read the list first, so the list's own lines come before that
        // line.
        if (m_warner) {
            m_warner->LoadSpeedCamListLater(programFolder);
            m_core.beforeSystemLine = [self = QPointer<FirstFrameWatch>(this)] {
                if (self)
                    self->readList();
            };
        }
        // The filter is installed on the whole application because paint events go to the window's
        // child widgets, not only to the top-level window.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_queued makes only the first qualifying paint count, even if more paints are already
        // being dispatched when the filter is removed.
        if (event->type() == QEvent::Paint && !m_queued) {
            auto *widget = qobject_cast<QWidget *>(watched);
            // Paints of other top-level windows, such as dialogs, do not count; only a widget
            // inside the watched window does.
            if (widget && widget->window() == m_window) {
                m_queued = true;
                qApp->removeEventFilter(this);
                // After this paint has reached the screen.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // The queued call runs after the current paint event has finished. The
                        // list is read before the gate opens, so the sound engines' lines follow
                        // the list's lines; readList does nothing here if the hook already read
                        // the list.
                        readList();
                        m_gate.open();
                        deleteLater();
                    },
                    Qt::QueuedConnection);
            }
        }
        // Returning false always lets the event, the watched paint included, reach its widget as
        // usual.
        return false;
    }

private:
    // The list is read at most once, whether the hook or the first frame gets here first.
    void readList()
    {
        if (!m_warner)
            return;
        // The hook is cleared and m_warner is nulled before finishLoading. This keeps any system
        // line logged while the list loads from calling readList again.
        m_core.beforeSystemLine = nullptr;
        SpeedCamWarner *warner = std::exchange(m_warner, nullptr);
        warner->finishLoading();
    }

    QWidget *m_window;
    Core &m_core;
    FirstFrameGate &m_gate;
    // Null when there is nothing left to read: the list was read before the watch was made (debug
    // mode), or readList has already run.
    SpeedCamWarner *m_warner;
    bool m_queued = false;
};
} // namespace

// Order matters: the key host must exist before the dispatcher that takes it, and the navigator
// needs the window's pages. m_can and m_online are created further down, so hooks set up in
// createShellScreens must not run before this constructor has finished.
Application::Application(const Platform &platform, const QStringList &arguments,
                         const QString &programFolder, QObject *parent)
    : QObject(parent), m_platform(platform), m_core(platform.sound), m_timers(&m_core),
      m_arguments(arguments), m_window(std::make_unique<TForm1>())
{
    // The trailing slash lets later code join file names directly, as in ProgramFolder +
    // "VelmoA.ini".
    m_core.ProgramFolder = withTrailingSlash(programFolder);
    TForm1 &window = *m_window;
    m_keysHost = std::make_unique<ShellKeys>(window, m_core, m_controls);
    m_dispatcher = std::make_unique<KeyDispatcher>(*m_keysHost);
    m_navigator = std::make_unique<Navigator>(m_core, *m_platform.windows, window.pages(), &window);
    m_navigator->setMovieOptionsTimer(
        m_timers.get(QStringLiteral("MovieOptionsPanelDisappearTimer")));
    // Brightness levels from the navigator are applied through the platform's gamma control.
    m_navigator->SetBrightness = [this](int level) { setBrightness(*m_platform.gamma, level); };
    window.setInfoTimer(m_timers.get(QStringLiteral("InfoPanel_DisappearTimer")));

    // The look module is created here because createShellScreens and its menus need it, but it is
    // plugged last, with the other modules.
    m_look = new LookModule(m_settings, m_platform, window, this);
    // The menus come first: the status read-outs and the title sit on the
    // main menu's top bar.
    createShellScreens();

    // The positioning receiver's port is made before the bus adapter's.
    m_positioning = new PositioningModule(m_platform.makeSerialPort(), m_core, this);
    m_can = new CanModule(m_platform.makeSerialPort(), m_core, this);
    // The bus module picks its transports, serial or socket, from the program's arguments.
    m_can->useTransports(m_platform.makeCanSocket, arguments);
    m_media = new MediaModule(this);
    m_online = new OnlineModule(m_platform.connection, this);
    // Haptic feedback is sent through the bus module.
    m_haptics.target = m_can;
    // This order fixes m_modules: settings load and save, skin application and plugging run in it,
    // and shutdown runs in reverse. Each module plugs into m_context, so createShellScreens must
    // already have run.
    for (Module *module : {static_cast<Module *>(m_media), static_cast<Module *>(m_positioning),
                           static_cast<Module *>(m_online), static_cast<Module *>(m_can),
                           static_cast<Module *>(m_look)})
        plugModule(module);
    // The connectors need both menus, so this must follow createShellScreens.
    m_look->addConnectors(m_startMenu, m_mediaMenu);
    wireSubsystems();

    m_keyboardRoad = new KeyboardRoad(*m_dispatcher, &window, this);
    // The key filter sees every application event; the destructor removes it before the window
    // goes.
    qApp->installEventFilter(m_keyboardRoad);

    connect(m_timers.get(QStringLiteral("BringSelfToForegroundTimer")), &NamedTimer::timeout, this,
            &Application::BringSelfToForegroundTimerTimer);
    // The start-up's polls of whole seconds tick in the clock's wake-up.
    for (const char *name : {"BringSelfToForegroundTimer", "LogTimer"})
        m_timers.get(QLatin1String(name))->setTimerType(Qt::VeryCoarseTimer);
    // Closing the window saves the settings through FormCloseQuery.
    connect(&window, &TForm1::closing, this, &Application::FormCloseQuery);
    connect(&window, &TForm1::coverClicked, this, [this] { m_startMenu->list()->update(); });
}

// FormDestroy saves once, since m_destroyed guards it against a second run. The modules then shut
// down in the reverse of their plug order.
Application::~Application()
{
    FormDestroy();
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
        (*it)->shutdown();
    // The window's widgets go before the modules that made them.
    qApp->removeEventFilter(m_keyboardRoad);
    // Resetting here destroys the window's widgets in the destructor body, before the module
    // children that the QObject base deletes afterwards.
    m_window.reset();
}

void Application::createShellScreens()
{
    // The context's folder picker is still null here and is filled in below, before any screen or
    // module is plugged.
    m_context = std::make_unique<ShellContext>(ShellContext{*this, m_core, m_timers, *m_navigator,
                                                            m_haptics, m_controls, *m_dispatcher,
                                                            m_window.get(), nullptr, this});
    // The context keeps only a raw pointer to the picker; ownership passes to the dispatcher's key
    // table. A page of -1 makes the table answer on every page.
    auto picker = std::make_unique<OverlayFolderPicker>(m_window.get());
    m_context->folderPicker = picker.get();
    m_context->showInfo = [window = m_window.get()](const QString &message, int ms) {
        window->showInfo(message, ms);
    };
    m_dispatcher->addTable(kFolderPickerKeyRank, -1, std::move(picker));

    // Each hook reads its state when it is called, not now; m_can and m_online do not exist yet at
    // this point.
    MenuScreen::Hooks hooks;
    hooks.mainTitle = [this] { return m_settings.Edit21; };
    hooks.extendedHaptics = [this] { return m_can->bus().settings.Extendedhaptics; };
    hooks.connectionManager = [this] { return m_online->XSmanFound(); };
    hooks.online = [this] { return m_online->online(); };
    hooks.exit = [this] { YesShutdownPanelClick(); };
    m_startMenu = new MenuScreen(MenuScreen::MainMenu, *m_dispatcher, hooks, this);
    m_mediaMenu = new MenuScreen(MenuScreen::MediaMenu, *m_dispatcher, hooks, this);
    addScreen(m_startMenu);
    addScreen(m_mediaMenu);
    m_navigator->setMenus(m_startMenu, m_mediaMenu);
    // Modules plugged later find the main menu's top bar through the context.
    m_context->topBar = m_startMenu->topBar();

    // Its geometry and font are set in loadSkinFiles, once the skin has been read.
    MP3AudiPanelTopMidLabel = new QLabel(m_startMenu->topBar());
    MP3AudiPanelTopMidLabel->setObjectName(QStringLiteral("MP3AudiPanelTopMidLabel"));
    MP3AudiPanelTopMidLabel->setTextFormat(Qt::PlainText);
    MP3AudiPanelTopMidLabel->setAlignment(Qt::AlignCenter);
    m_navigator->setTitleLabel(MP3AudiPanelTopMidLabel);

    m_settingsScreen = new SettingsScreen(
        m_settings, [this] { SaveSettings(); }, this);
    addScreen(m_settingsScreen);
    SysMemo = m_settingsScreen->notebook()->SysMemo;
    // Every system line is appended to the settings memo; FormCreate clears the memo at step 12,
    // before the start-up lines are logged.
    connect(&m_core, &Core::systemLineAdded, SysMemo, &QPlainTextEdit::appendPlainText);
}

void Application::plugModule(Module *module)
{
    // The module is pushed before it is plugged, so m_modules order matches plug order even if
    // plugging adds more modules.
    m_modules.push_back(module);
    module->plug(*m_context);
}

void Application::addModule(Module *module)
{
    // Parenting to the application deletes the module with it. It is plugged after the built-in
    // modules, so it comes after them in every module walk.
    module->setParent(this);
    plugModule(module);
}

void Application::addScreen(Screen *screen)
{
    // A screen with the same id replaces the old one: the old screen's key table is removed at
    // once and the screen itself is deleted later, out of any running event.
    if (Screen *old = m_navigator->screen(screen->id())) {
        m_dispatcher->removeTable(old);
        old->deleteLater();
    }
    m_navigator->setScreen(screen);
    screen->plugInto(*m_context, m_window->page(pageOf(screen->id())));
    // Only screens that take keys get a key table, limited to their own page.
    if (screen->hasKeys())
        m_dispatcher->addTable(screen->keyRank(), pageOf(screen->id()), screen);
}

void Application::addSettingsPage(int notebookPage, QWidget *content, int stretch)
{
    QWidget *page = m_settingsScreen->notebook()->page(notebookPage);
    auto *row = qobject_cast<QHBoxLayout *>(page->layout());
    // When the page has no horizontal row yet, one is created without margins; every later content
    // goes to its right with the given stretch.
    if (!row) {
        row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
    }
    row->addWidget(content, stretch);
}

void Application::NAV_SOG_BIGClick()
{
    // Demo values for showing the overlay without a car; the next GPS block
    // and gear frame overwrite them.
    AltitudeChart &chart = m_positioning->positioning().processor().HeartMachine1;
    // The value goes into the processor's own chart, so the next drawing of it after GPS data
    // still shows this point.
    chart.addValue(350);
    TachoPanel *tacho = m_window->tachoPanel();
    tacho->HeartMachine1->setChart(chart);
    tacho->NAV_SOG_BIG->setText(QStringLiteral("210"));
    tacho->NAV_HEIGHT_BIG->setText(QStringLiteral("125 m"));
    tacho->NAV_COG_Computed_big->setText(QStringLiteral("359'"));
    tacho->GearDisplay->setText(QStringLiteral("D"));
}

void Application::addSettingsKey(int notebookPage, quint16 key, std::function<void()> action)
{
    m_settingsScreen->addPageKey(notebookPage, key, std::move(action));
}

void Application::addSettingsKeyTaker(int notebookPage, std::function<bool(quint16)> take)
{
    m_settingsScreen->addPageKeyTaker(notebookPage, std::move(take));
}

void Application::addColourRule(const ColorRule &rule)
{
    m_look->colorScheme().addColourRule(rule);
}

// The subsystems meet here, each through its signals.
void Application::wireSubsystems()
{
    TForm1 &window = *m_window;
    CanBus &bus = m_can->bus();
    Positioning &pos = m_positioning->positioning();
    StatusBarWidgets *bar = m_look->statusBar();
    // The status bar asks on each call whether the cover flow is still loading.
    m_look->status().coverFlowBusy = [this] { return m_media->coverFlowLoading(); };

    // Item -1 (none chosen) falls back to the built-in device 2; see comDevice.
    m_positioning->deviceOfCom = [this](int item) { return comDevice(item, 2); };
    // A port given on the command line applies to this run only.
    m_positioning->portForThisRun = PositioningModule::gpsPortOption(m_arguments);
    m_positioning->saveAllSettings = [this] { SaveSettings(); };
    // Bus frames produced by positioning are sent on the bus.
    connect(&pos, &Positioning::frameToSend, &bus,
            [&bus](const QString &frame) { bus.SendCANFrame(frame); });
    // The labels are read from the processor when the signal arrives, then copied onto the tacho
    // panel; the GPS label colour goes to the status bar.
    connect(&pos.processor(), &GpsProcessor::labelsChanged, this, [this, bar] {
        const GpsLabels &labels = m_positioning->positioning().processor().labels;
        bar->setGpsColor(toQColor(labelColourValue(labels.GPSLabel)));
        TachoPanel *tacho = m_window->tachoPanel();
        tacho->NAV_SOG_BIG->setText(labels.NAV_SOG_BIG);
        tacho->NAV_HEIGHT_BIG->setText(labels.NAV_HEIGHT_BIG);
        tacho->NAV_COG_Computed_big->setText(labels.NAV_COG_Computed_big);
        tacho->HeartMachine1->setChart(m_positioning->positioning().processor().HeartMachine1);
        tacho->Label109->setText(labels.Label109);
    });
    // Each fix taken is passed to the online module with its course.
    connect(&pos.processor(), &GpsProcessor::fixTaken, m_online,
            [this](const GPSPosition &fix, double course) {
                m_online->carFix(fix.Latitude, fix.Longitude, course);
            });
    // The status bar's speed shield follows the warner's on/off switch.
    connect(&pos.warner(), &SpeedCamWarner::switched, bar,
            &StatusBarWidgets::setSpeedShieldVisible);
    // Clicking the status bar's date runs the warner's alarm test.
    connect(bar, &StatusBarWidgets::dateLabelClicked, &pos.warner(),
            &SpeedCamWarner::Button75Click);

    TachoPanel *tacho = window.tachoPanel();
    connect(tacho, &TachoPanel::labelClicked, this, &Application::NAV_SOG_BIGClick);
    // The car status view draws its gear, lights and steering on the tacho panel's places.
    m_can->carStatus()->showOnTacho(
        {tacho->GearDisplay, tacho->Label110, tacho->lightsPlace, tacho->steeringPlace});

    CanUsbLink &link = bus.link();
    connect(&link, &CanUsbLink::systemLog, &m_core, &Core::LogSystemLine);
    connect(&link, &CanUsbLink::debugOutput, &m_core, &Core::debugOut);
    connect(&link, &CanUsbLink::indicatorChanged, bar, &StatusBarWidgets::setCanColor);
    // The bus module decides when the virtual controller and the disable panel are shown.
    connect(m_can, &CanModule::virtualControllerWanted, &window, &TForm1::showVirtualController);
    connect(m_can, &CanModule::disablePanelWanted, &window, &TForm1::setDisablePanelVisible);
    connect(m_can, &CanModule::statusOverlaysHidden, this, [&window] {
        window.setInternetConnectionPanelVisible(false);
        window.setTachoPanelVisible(false);
    });
    connect(m_can, &CanModule::wordSpoken, this, [this](const QString &word) {
        m_core.ignoringFailures([&] { m_online->speak(word); });
    });
    // The drivers log traces into the bus's list and speaks street names.
    connect(m_positioning, &PositioningModule::traceLine, &bus,
            [&bus](const QString &line) { bus.CANTrace(line); });
    connect(m_positioning, &PositioningModule::speechWanted, this,
            [this](const QString &word) { m_online->speak(word); });
    connect(m_positioning, &PositioningModule::speechStopWanted, this,
            [this] { m_online->stopSpeech(); });
    // The status bar's clock text is shown in the drivers log.
    bar->setPanel95 = [this](const QString &text) { m_positioning->driversLog()->showClock(text); };
    // The bus trace file sits in the program folder.
    m_can->page()->traceFile = m_core.ProgramFolder + QStringLiteral("BMWtrace.txt");

    VirtualControllerPanel *panel = window.Panel18;
    panel->setCanSettings(&bus.settings);
    // The virtual keys count only while the interpreter's MenuAway is false; the panel refreshes
    // when that state changes.
    panel->keysLive = [&bus] { return !bus.interpreter().MenuAway; };
    connect(&bus.interpreter(), &CanInterpreter::awayStatusChanged, panel,
            &VirtualControllerPanel::refreshKeysState);
    // Typed lines are fed to the bus interpreter directly, or through the bus page's edit path.
    panel->feedFrame = [&bus](const QString &line) { bus.InterpretCANMessage(line); };
    panel->feedFrameViaEdit7 = [this](const QString &line) { m_can->page()->feedViaEdit7(line); };
    connect(panel, &VirtualControllerPanel::minimizeRequested, this,
            [this] { m_platform.windows->minimize(m_window.get()); });
    connect(panel, &VirtualControllerPanel::restartRequested, this,
            &Application::restartpanelClick);

    // These key-host hooks are called when the matching keys arrive.
    m_keysHost->radarSwitch = [&pos] { pos.warner().RadarSystemMessageClick(); };
    m_keysHost->nextTitle = [this] { m_media->nextTitle(); };
    m_keysHost->previousTitle = [this] { m_media->previousTitle(); };
    m_keysHost->showDiskCapacity = [this] { m_look->ShowDiskCapacity(); };
    m_keysHost->textColor = [this] { return toQColor(m_settings.MenuTextColor); };
    m_keysHost->haptics = [this](int mode) { m_haptics.SetHaptics(mode, 0, 0); };
    m_look->audioRoot = [this] { return m_media->settings.Edit3; };
    // The safety notice over a film answers Q on every page; the film's
    // "Lumi" turns the look's brightness knob.
    m_dispatcher->addTable(kPanicKeyRank, -1,
                           std::make_unique<PanicKeys>(
                               *m_keysHost, [this] { return m_media->panicShown(); },
                               [this] { m_media->PanicButtonClick(); }));
    // The media module reads and turns the look module's brightness knob through these hooks, not
    // directly.
    m_media->brightnessKnob = [this] { return m_look->brightness().position(); };
    m_media->setBrightnessKnob = [this](int p) { m_look->brightness().setPosition(p); };
    m_media->brightnessText = [this] { return m_look->brightnessText(); };
    m_look->saveSettings = [this] { SaveSettings(); };
    m_look->restart = [this] { restartpanelClick(); };

    // The online module's part: the places and language of the weather, the
    // connection light from its bridge, the title bars' copy of the light
    // and the titles' park-distance display test.
    connect(m_media, &MediaModule::radioDiagnosticLine, m_online, &OnlineModule::addRadioLine);
    // Returns the weather lines as readListFiles last filled them.
    m_online->weatherPlaces = [this] { return weatherlistbox; };
    m_online->cursorPosition = [this] { return m_platform.windows->cursorPosition(); };
    m_online->weatherLanguage = [this] { return m_look->colorScheme().weatherLanguage; };
    // The online module's light is copied field by field into the status bar's connection state.
    m_look->status().connectionState = [this] {
        const ConnectionLight l = m_online->connectionLight();
        return ConnectionState{l.running, l.connected, l.hasSignal, l.ready, l.stickUsable};
    };
    // Each signal picture the status bar draws is copied to the online module.
    bar->copySignalPicture = [this](const QImage &picture) {
        m_online->showSignalPicture(picture);
    };
    connect(m_online, &OnlineModule::parkDistanceDemo, this, [this] {
        // Fixed demo positions for the eight bars; an index whose bar is null is skipped.
        static const int bars[] = {79, 23, 32, 75, 231, 234, 234, 228};
        for (int i = 0; i < 8; ++i)
            if (ParkDistanceBar *b = m_can->carStatus()->distanceBar(i))
                b->setPosition(bars[i]);
    });
}

int Application::currentScreen() const
{
    return m_window->currentScreen();
}

void Application::SetScreen(int page)
{
    m_navigator->SetScreen(page);
}

SettingsNotebook *Application::settingsNotebook() const
{
    return m_settingsScreen->notebook();
}

CanBus &Application::canBus()
{
    return m_can->bus();
}

Positioning &Application::positioning()
{
    return m_positioning->positioning();
}

void Application::FormCreate()
{
    TForm1 &window = *m_window;
    // 1: switches anywhere in the upper-cased command line.
    const CommandLine cl = CommandLine::parse(m_arguments);
    // Debug mode decides below whether the speed-camera list is read in place or after the first
    // frame.
    m_core.DebugMode = cl.debug;
    // 2, 4, 13, 14, 21: the window's places and the inactive cover.
    window.placeForStart();
    // 5, 6: selection and initial values belong to the screens and the bus.
    // 8: the program folder was chosen before the window was made.
    m_defaults.programFolder = m_core.ProgramFolder;
    m_defaults.musicFolder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    m_defaults.videoFolder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // LoadSettings passes the same defaults to readSettings, so defaults and stored values start
    // from one base.
    m_settings = defaultSettings(m_defaults);
    m_media->setDefaultFolders(m_defaults.programFolder, m_defaults.musicFolder,
                               m_defaults.videoFolder);
    // 9
    readListFiles();
    // 10
    m_settingsScreen->notebook()->Label16->setText(kVersion);
    // 12
    SysMemo->clear();
    // 15: the pointer leaves the screen.
    m_platform.windows->moveCursor(QPoint(800, 600));
    // 20
    m_core.TraceEnabled = !cl.noTrace;
    // 24: the wallpaper list.
    m_look->readWallpapers();
    // 21: normal brightness.
    m_look->brightness().setPosition(BrightnessKnob::Normal);
    // 25
    logStartupLines();
    // 26
    m_look->status().ClocktimerTimer();
    // 29: nothing to ask on Linux; the window system decides focus.
    // 30
    window.setGeometry(0, 0, 640, 480);
    // Colours and media folders get placeholder values here; LoadSettings replaces them with the
    // stored ones.
    m_look->changecolors();
    m_core.guarded("0010", [&] {
        m_media->clearCoverFlow();
        m_media->changeMP3Dir(QStringLiteral("/"));
        m_media->setVideoFolder(QStringLiteral("/"));
    });
    // 31
    m_settingsPath = m_core.ProgramFolder + QStringLiteral("VelmoA.ini");
    // m_settingsPath must be set before this call; SaveSettings also returns early while it is
    // empty.
    LoadSettings();
    // 32: find the stored main-screen picture in the wallpaper list.
    m_core.guarded("0011", [&] { m_look->findStoredWallpaper(); });
    // 36
    m_navigator->SetScreen(ScreenId::Start);
    // 37: in debug mode in place, so the list's debug lines keep their place
    // among the others too.
    if (m_core.DebugMode)
        m_positioning->loadSpeedCams(m_core.ProgramFolder);
    // The watch always opens the start-up gate after the first frame; it also reads the camera
    // list only when debug mode did not read it already. It is parented to the window and deletes
    // itself once done.
    new FirstFrameWatch(m_window.get(), m_core, m_firstFrame,
                        m_core.DebugMode ? nullptr : &positioning().warner(), m_core.ProgramFolder);
    // 39
    connectionManagerFound = m_online->findConnectionManager();
}

void Application::readListFiles()
{
    // Each entry pairs a file under the program folder with its guard code and the list it fills.
    const struct
    {
        const char *file;
        const char *code;
        QList<ListEntry> *target;
    } lists[] = {{"url/rss.ini", "0005", &rssEntries},
                 {"url/stations.ini", "0006", &stationEntries},
                 {"url/url.ini", "0007", &urlEntries}};
    for (const auto &l : lists) {
        // Each list is cleared first, so entries never carry over from an earlier read; the read's
        // result is returned to guarded.
        l.target->clear();
        m_core.guarded(l.code, [&] {
            const QString path = m_core.programFile(QString::fromLatin1(l.file));
            QString reason;
            const bool read = readListFile(path, l.target, &reason);
            logFileNotice(m_core, path, reason);
            return read;
        });
    }
    // The weather places are read the same way, as plain lines.
    weatherlistbox.clear();
    m_core.guarded("0008", [&] {
        const QString path = m_core.programFile(QStringLiteral("url/weather.ini"));
        QString reason;
        const bool read = readTextLines(path, &weatherlistbox, &reason);
        logFileNotice(m_core, path, reason);
        return read;
    });
}

void Application::logStartupLines()
{
    // Processor and memory figures are read once and logged as a block, followed by the power
    // status.
    const ProcessorInfo cpu = readProcessorInfo();
    const MemoryInfo mem = readMemoryInfo();
    m_core.LogSystemLine(QStringLiteral("Velmo path is ") + m_core.ProgramFolder);
    m_core.LogSystemLine(kVersion + QStringLiteral(" - Linux Edition"));
    m_core.LogSystemLine(cpu.vendor + QLatin1Char(' ') + cpu.name + QLatin1Char(' ') +
                         cpu.identification);
    m_core.LogSystemLine(QStringLiteral("System running at ") + QString::number(cpu.mhz) +
                         QStringLiteral(" Mhz"));
    m_core.LogSystemLine(QString::number(mem.availableMb) + QStringLiteral(" MB free, ") +
                         QString::number(mem.totalMb) + QStringLiteral(" MB total"));
    m_look->status().LogPowerStatus();
}

void Application::LoadSettings()
{
    // 1: caption memos; a missing or unreadable file keeps the start lines.
    QStringList lines;
    QString reason;
    const QString mainMenu = m_core.programFile(QStringLiteral("main.mnu"));
    // Only a successful read replaces a caption memo, so a missing file keeps the earlier lines;
    // the same lines buffer serves both menus.
    if (readTextLines(mainMenu, &lines, &reason))
        m_settings.Memo7 = lines;
    logFileNotice(m_core, mainMenu, reason);
    const QString mediaMenu = m_core.programFile(QStringLiteral("media.mnu"));
    if (readTextLines(mediaMenu, &lines, &reason))
        m_settings.Memo8 = lines;
    logFileNotice(m_core, mediaMenu, reason);

    // 3: a missing file gives every default; one that cannot be read gives
    // the read-failure values. Every module reads its own keys.
    IniFile ini;
    // Only an unreadable file counts as failed; a missing file simply gives every default.
    const bool failed = ini.load(m_settingsPath) == IniFile::LoadResult::Unreadable;
    logFileNotice(m_core, m_settingsPath, ini.notice());
    // readSettings replaces the whole settings struct, so the captions read just above are saved
    // and put back afterwards.
    const QStringList memo7 = m_settings.Memo7, memo8 = m_settings.Memo8;
    m_settings = readSettings(ini, failed, m_defaults);
    m_settings.Memo7 = memo7;
    m_settings.Memo8 = memo8;
    // Modules read their keys first, then the screens, each from the same ini and failure flag.
    for (Module *module : m_modules)
        module->loadSettings(ini, failed);
    for (int page = 0; page < kScreenCount; ++page) {
        if (Screen *screen = m_navigator->screen(ScreenId(page)))
            screen->loadSettings(ini, failed);
    }

    // 5: the skin folder; a folder that does not exist falls back to ours.
    QString skin = m_settings.Edit19;
    // Backslashes become slashes, so a stored "skins\dark" is checked as "skins/dark".
    skin.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty folder or one that does not exist falls back to "skin" in the program folder.
    if (skin.isEmpty() || !QFileInfo(skin).isDir())
        skin = m_core.ProgramFolder + QStringLiteral("skin");
    m_core.SkinFolder = withTrailingSlash(skin);

    // 7
    m_core.guarded("0147", [&] { return m_look->showStoredMainPicture(); });
    // 9
    m_core.guarded("0001", [&] { m_media->clearCoverFlow(); });
    const MediaSettings &media = m_media->settings;
    m_core.LogSystemLine(QStringLiteral("Setting MP3 Dir to ") + media.Edit3);
    // The stored music and video folders replace the placeholder "/" that FormCreate set.
    m_core.guarded("0002", [&] { m_media->changeMP3Dir(media.Edit3); });
    m_core.guarded("0003", [&] { m_media->setVideoFolder(media.edit4); });
    // 10
    m_core.guarded("0149", [&] { m_look->changecolors(); });
    // 12 .. 16
    applyBusSettings();
    // 17, 19: the speed-camera switch.
    const PositioningSettings &gps = m_positioning->settings;
    // The status bar's speed shield shows the stored switch before the positioning module applies
    // its settings.
    m_look->statusBar()->setSpeedShieldVisible(gps.Global_radarwarning);
    m_positioning->applySettings();
    // 20
    m_positioning->positioning().processor().TotalKilometres = gps.TotalKilometres;
    // 21
    m_platform.windows->setCursorVisible(m_settings.MouseEnabledBox);
    // 22
    openPorts();
    // 24
    loadSkinFiles();
    // 26
    showMenuCaptions();
}

// Logs the bus and receiver modes in a fixed order. In the mode set by M3Mode the menu is marked
// present, the disable panel is hidden and menu evidence is sent. A disabled link shows the
// virtual controller instead.
void Application::applyBusSettings()
{
    m_core.LogSystemLine(QStringLiteral("Now reading GPSMouse-ini setting"));
    m_core.LogSystemLine(QStringLiteral("Now reading M3 settings"));
    CanBus &bus = m_can->bus();
    if (bus.settings.M3Mode) {
        m_core.LogSystemLine(QStringLiteral("We are in M3 mode"));
        bus.interpreter().MenuAway = false;
        m_window->Disable_panel->hide();
        m_can->page()->setAwayStatus(QStringLiteral("MAIN MENU"));
        bus.SendMenuEvidence();
    } else {
        m_core.LogSystemLine(QStringLiteral("We are in 7 series mode"));
    }
    m_core.LogSystemLine(m_positioning->settings.GPSMouseEnabledBox
                             ? QStringLiteral("GPSMouse is enabled")
                             : QStringLiteral("GPSMouse is disabled"));
    m_core.LogSystemLine(QStringLiteral("Now reading CANUSB-ini setting"));
    if (m_can->linkEnabled()) {
        m_core.LogSystemLine(QStringLiteral("CANUSB is enabled"));
    } else {
        m_core.LogSystemLine(QStringLiteral("CANUSB is disabled"));
        m_window->showVirtualController();
    }
}

void Application::openPorts()
{
    // The bus module counts ports from 1; comDevice counts from 0, so com 0 becomes -1, which
    // picks built-in item 1.
    m_can->start([this](int com) { return comDevice(com - 1, 1); });
    m_positioning->startPort();
}

QString Application::comDevice(int radioGroupItem, int builtInItem) const
{
    // A negative choice picks builtInItem, and the index is clamped to the list. With four
    // devices: (-1, 2) gives comDevices[2], and (7, 1) gives comDevices[3].
    const int item = radioGroupItem < 0 ? builtInItem : radioGroupItem;
    return m_settings.comDevices[size_t(qBound(0, item, int(m_settings.comDevices.size()) - 1))];
}

void Application::loadSkinFiles()
{
    m_skin = loadSkin(m_core.SkinFolder);
    // Every skin message is shown, and any one of them sets m_terminate, so the skin is not
    // applied at all.
    for (const QString &message : m_skin.messages) {
        m_platform.dialogs->showMessage(m_window.get(), message);
        m_terminate = true;
    }
    if (m_terminate)
        return;
    // The menus, then the screens, the modules, the disable picture and the controls take the skin
    // in this order.
    for (MenuScreen *menu : {m_startMenu, m_mediaMenu})
        menu->setSkinFolders(m_core.SkinFolder, m_core.ProgramFolder);
    for (int page = 0; page < kScreenCount; ++page) {
        if (Screen *screen = m_navigator->screen(ScreenId(page)))
            screen->applySkin(m_skin);
    }
    for (Module *module : m_modules)
        module->applySkin(m_skin);
    m_window->setDisablePicture(m_skin.get(QStringLiteral("Disable_Image")));
    m_controls.applySkin(m_skin);
    // The title label gets a fixed place on the top bar and a 22-pixel font.
    MP3AudiPanelTopMidLabel->setGeometry(170, 14, 300, 36);
    // Its colour is the colour scheme's (a style sheet here would override it).
    QFont titleFont(QStringLiteral("BMW Velmo/B7"));
    titleFont.setPixelSize(22);
    MP3AudiPanelTopMidLabel->setFont(titleFont);
}

void Application::showMenuCaptions()
{
    // Each menu's items come from its caption memo together with its built-in entries.
    m_mediaMenu->setItems(menuItemsFor(&m_settings.Memo8, mediaMenuBuiltIn()));
    m_startMenu->setItems(menuItemsFor(&m_settings.Memo7, mainMenuBuiltIn()));
    m_settingsScreen->notebook()->showSettings();
    m_can->page()->showSettings();
    m_look->showSettings();
}

void Application::SaveSettings()
{
    // The caption memos are written first, even before the settings path is known; a failure is
    // logged per file.
    const std::pair<QString, const QStringList *> menus[] = {
        {m_core.programFile(QStringLiteral("main.mnu")), &m_settings.Memo7},
        {m_core.programFile(QStringLiteral("media.mnu")), &m_settings.Memo8}};
    for (const auto &[path, memo] : menus) {
        QString reason;
        if (!writeTextLines(path, *memo, &reason))
            m_core.LogSystemLine(path + QStringLiteral(" not saved: ") + reason);
    }
    // Until FormCreate has set the path there is no settings file to write.
    if (m_settingsPath.isEmpty())
        return;
    m_core.guarded("0145", [&] {
        // A file that cannot be read whole is not replaced: save() refuses it.
        IniFile ini;
        // The stored file is loaded first, and the writer's values are then laid into it before
        // saving.
        ini.load(m_settingsPath);
        SettingsWriter writer;
        writeSettings(writer, m_settings);
        // Modules, then screens, add their keys after the shell's own settings.
        for (Module *module : m_modules)
            module->saveSettings(writer);
        for (int page = 0; page < kScreenCount; ++page) {
            if (Screen *screen = m_navigator->screen(ScreenId(page)))
                screen->saveSettings(writer);
        }
        writer.writeTo(ini);
        QString error;
        if (ini.save(m_settingsPath, &error))
            return true;
        m_core.LogSystemLine(QStringLiteral("Settings not saved to ") + m_settingsPath +
                             QStringLiteral(": ") + error);
        return false;
    });
}

void Application::pauseShowing(int ms)
{
    MP3AudiPanelTopMidLabel->repaint();
    // The repaint makes the label's new text reach the screen before the blocking sleep stops the
    // event loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Application::YesShutdownPanelClick()
{
    // Before any choice, playback stops, speech stops, the settings are saved and the exit sound
    // plays to its end.
    if (m_media->audioPlayingOrPaused())
        m_media->stopAudio();
    MP3AudiPanelTopMidLabel->setVisible(true);
    MP3AudiPanelTopMidLabel->setText(QStringLiteral("Saving..."));
    m_core.ignoringFailures([&] { m_online->stopSpeech(); });
    SaveSettings();
    m_core.PlayWaveSync(m_core.programFile(QStringLiteral("exit.wav")));

    Power *power = m_platform.power;
    // RadioGroup1 picks the exit: 1 starts the desktop command and then ends like 0; 0 ends the
    // program; 2 shuts down; 3 powers off; 4 goes to standby; 5 hibernates. Any other value ends
    // nothing.
    switch (m_settings.RadioGroup1) {
    case 1:
        m_core.ignoringFailures([&] {
            // The first word is the program and the rest are its arguments; an empty command
            // starts nothing.
            const QStringList command = QProcess::splitCommand(m_settings.desktopCommand);
            if (!command.isEmpty())
                m_platform.launcher->startDetached(command.first(), command.mid(1));
        });
        [[fallthrough]];
    case 0:
        m_core.ignoringFailures([&] { m_media->clearCoverFlow(); });
        m_core.ignoringFailures([&] { m_media->closeWinamp(); });
        endProgram();
        break;
    case 2:
        MP3AudiPanelTopMidLabel->setText(QStringLiteral("Shutting down..."));
        pauseShowing(400);
        if (!power->shutdown())
            m_core.LogSystemLine(QStringLiteral("Shutdown refused by the system"));
        break;
    case 3:
        if (!power->powerOff())
            m_core.LogSystemLine(QStringLiteral("Power off refused by the system"));
        break;
    case 4:
        MP3AudiPanelTopMidLabel->setText(QStringLiteral("Going to standby..."));
        pauseShowing(400);
        // A system that cannot suspend is logged the same way as one that refuses.
        if (!power->canSuspend() || !power->suspend())
            m_core.LogSystemLine(QStringLiteral("Standby refused by the system"));
        break;
    case 5:
        if (!power->canHibernate() || !power->hibernate())
            m_core.LogSystemLine(QStringLiteral("Hibernate refused by the system"));
        break;
    default:
        break;
    }
}

void Application::restartpanelClick()
{
    // Settings are saved before the new process starts, so it reads them.
    const QString path = QCoreApplication::applicationFilePath();
    SaveSettings();
    // The same program folder, and no other switches: a restart is a plain start.
    if (m_platform.launcher->startDetached(path,
                                           {QStringLiteral("--home"), m_core.ProgramFolder})) {
        // The running program ends only when the new one has started; a failure is logged only
        // while tracing is on.
        m_core.ignoringFailures([&] { m_media->closeWinamp(); });
        endProgram();
    } else if (m_core.TraceEnabled) {
        m_core.LogSystemLine(path + QStringLiteral(" - Create Process failed"));
    }
}

void Application::endProgram()
{
    m_window->close();
    // Closing the window alone does not end the program; the quitRequested signal is what asks for
    // that.
    emit quitRequested();
}

void Application::FormCloseQuery()
{
    SaveSettings();
    m_core.ignoringFailures([&] { m_media->closeWinamp(); });
    // The cputimer stops once the window is closing.
    m_timers.get(QStringLiteral("cputimer"))->stop();
}

void Application::FormDestroy()
{
    // Runs at most once, whether from the destructor or an earlier call.
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_core.guarded("0023", [&] {
        SaveSettings();
        m_media->clearCoverFlow();
    });
}

void Application::BringSelfToForegroundTimerTimer()
{
    // Nothing is raised while a suspend is pending; otherwise the window is raised only when it is
    // not already in front, on a coarse timer.
    if (m_core.SuspendPending)
        return;
    m_core.ignoringFailures([&] {
        if (!m_platform.windows->isForeground(m_window.get())) {
            m_platform.windows->bringToForeground(m_window.get());
            m_core.debugOut(QStringLiteral("brought to foreground"));
        }
    });
}

} // namespace velmo
