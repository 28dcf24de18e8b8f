#include "shell/mainwindow.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/movepaneltable.h"
#include "controls/skinpanel.h"
#include "controls/textlistbox.h"
#include "input/canbus.h"
#include "input/canusbpage.h"
#include "input/dispatcher.h"
#include "platform/filelookup.h"
#include "platform/sysinfo.h"
#include "platform/textfile.h"
#include "positioning/gpspanel.h"
#include "positioning/positioning.h"
#include "shell/carstatusview.h"
#include "shell/colorbinding.h"
#include "shell/colorscheme.h"
#include "shell/connectoroverlay.h"
#include "shell/lookpages.h"
#include "shell/menuscreen.h"
#include "shell/settingsnotebook.h"
#include "shell/shellkeys.h"
#include "shell/statusbar.h"
#include "shell/statusbarwidgets.h"
#include "shell/virtualcontroller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

namespace velmo {

namespace {
// The controller's feel goes to the car through the bus.
class CanHaptics final : public HapticsControl
{
public:
    explicit CanHaptics(CanBus *bus) : m_bus(bus) {}
    void SetHaptics(int mode, int position, int detents) override
    {
        m_bus->SetHaptics(mode, position, detents);
    }

private:
    CanBus *m_bus;
};

const char *const pageNames[ScreenCount] = {
    "Audio_Play",   "Audio_Select", "Start",       "Settings",    "Video_Play",
    "Video_Select", "POI",          "Media",       "Fahrtenbuch", "MapPointMap",
    "Camera",       "FileMan",      "GoogleEarth", "RSS",         "unusedatthistime",
    "Browser",      "Weather",      "Webradio",    "Functions"};

const QString kVersion = QStringLiteral(VELMO_VERSION_TEXT);

} // namespace

QString screenName(int page)
{
    if (page < 0 || page >= ScreenCount)
        return {};
    return QString::fromLatin1(pageNames[page]);
}

TForm1::TForm1(const Platform &platform, const QStringList &arguments, const QString &programFolder,
               QWidget *parent)
    : QWidget(parent), m_platform(platform), m_core(platform.sound), m_timers(&m_core),
      m_arguments(arguments)
{
    m_core.ProgramFolder = withTrailingSlash(programFolder);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmo"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(640, 480);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Base, Qt::black);
    setPalette(pal);

    EZTexturePanel1 = new QWidget(this);
    EZTexturePanel1->setObjectName(QStringLiteral("EZTexturePanel1"));
    MP3Con = new QStackedWidget(this);
    MP3Con->setObjectName(QStringLiteral("MP3Con"));
    for (int i = 0; i < ScreenCount; ++i) {
        auto *page = new QWidget(MP3Con);
        page->setObjectName(screenName(i));
        page->setAutoFillBackground(true);
        m_pages[i] = page;
        MP3Con->addWidget(page);
    }

    // The page control's frame lies outside the screen, so pages start at (0, 0).
    MP3Con->setContentsMargins(5, 5, 5, 5);
    m_startMenu = new MenuScreen(MenuScreen::MainMenu, m_pages[Start], this);
    m_mediaMenu = new MenuScreen(MenuScreen::MediaMenu, m_pages[Media], this);

    MP3AudiPanelTopMidLabel = new QLabel(m_startMenu->topBar());
    MP3AudiPanelTopMidLabel->setObjectName(QStringLiteral("MP3AudiPanelTopMidLabel"));
    MP3AudiPanelTopMidLabel->setTextFormat(Qt::PlainText);
    MP3AudiPanelTopMidLabel->setAlignment(Qt::AlignCenter);

    Image1 = new QLabel(m_pages[Audio_Play]);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->installEventFilter(this);
    qApp->installEventFilter(this);

    const std::pair<const char *, int> titles[] = {
        {"Label48", Audio_Select}, {"Label49", SettingsScreen},
        {"Label50", POI},          {"Label51", Media},
        {"Label52", Video_Select}, {"Label57", Fahrtenbuch},
        {"Label59", GoogleEarth},  {"Label58", RSS},
        {"Label75", Browser},      {"Label79", Weather},
        {"Label105", Webradio},    {"Label131", Functions}};
    for (const auto &[name, page] : titles) {
        auto *label = new QLabel(m_pages[page]);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(170, 14, 300, 36);
        label->setAlignment(Qt::AlignCenter);
        m_titles.insert(label->objectName(), label);
    }
    createMovers();
    m_notebook = new SettingsNotebook(m_movers.value(QStringLiteral("Settings_Mover_Panel")),
                                      m_settings, this);
    SysMemo = m_notebook->SysMemo;
    Label16 = m_notebook->Label16;
    connect(&m_core, &Core::systemLineAdded, SysMemo, &QPlainTextEdit::appendPlainText);
    createWheels();

    PositioningHost gpsHost;
    gpsHost.log = [this](const QString &line) { m_core.LogSystemLine(line); };
    gpsHost.debug = [this](const QString &line) { m_core.debugOut(line); };
    gpsHost.playWave = [this](const QString &path) { m_core.PlayWaveAsync(path); };
    gpsHost.slideAlert = [this](bool in) {
        TBMW7erMovePanel *alert = m_movers.value(QStringLiteral("alertpanel"));
        if (in)
            alert->MoveIn();
        else
            alert->MoveOut();
    };
    gpsHost.sendFrame = [this](const QString &frame) { m_can->SendCANFrame(frame); };
    m_positioning = std::make_unique<Positioning>(m_platform.makeSerialPort(), gpsHost);

    m_can = std::make_unique<CanBus>(m_platform.makeSerialPort(), static_cast<CanHost &>(*this));
    m_canHaptics = std::make_unique<CanHaptics>(m_can.get());
    m_haptics = m_canHaptics.get();
    CanUsbLink &link = m_can->link();
    connect(&link, &CanUsbLink::systemLog, &m_core, &Core::LogSystemLine);
    connect(&link, &CanUsbLink::debugOutput, &m_core, &Core::debugOut);
    connect(&link, &CanUsbLink::virtualControllerWanted, this, [this] {
        Panel18->show();
        Panel18->raise();
    });
    m_carStatus = new CarStatusView(m_pages[unusedatthistime], this, this);
    m_canPage = new CanUsbPage(*m_can);
    m_canPage->traceFile = m_core.ProgramFolder + QStringLiteral("BMWtrace.txt");
    auto *canLayout = new QVBoxLayout(m_notebook->page(SettingsNotebook::CanUsbPage));
    canLayout->setContentsMargins(0, 0, 0, 0);
    canLayout->addWidget(m_canPage);

    createLook();

    m_keysHost = std::make_unique<ShellKeys>(*this);
    m_dispatcher = std::make_unique<KeyDispatcher>(*m_keysHost);
    keyRoad = [this](quint16 vk) { m_dispatcher->PressKey(vk); };
    m_keyboardRoad = new KeyboardRoad(*m_dispatcher, this, this);
    qApp->installEventFilter(m_keyboardRoad);
    m_gpsPanel = new GpsPanel(m_movers.value(QStringLiteral("radar_mover")));
    m_gpsPanel->setGeometry(80, 62, 500, 400);
    connect(&m_positioning->processor(), &GpsProcessor::blockProcessed, this, [this] {
        m_gpsPanel->showLabels(m_positioning->processor().labels,
                               m_positioning->processor().HeartMachine1);
        m_gpsPanel->showCameraLabels(m_positioning->warner());
    });
    m_radarMenu = new RadarMenu(m_movers.value(QStringLiteral("Radar_Mover_Menue")));
    m_radarMenu->setGeometry(0, 0, 329, 480);
    SpeedCamWarner &warner = m_positioning->warner();
    connect(m_radarMenu, &RadarMenu::returnClicked, this,
            [this] { m_movers.value(QStringLiteral("Radar_Mover_Menue"))->MoveOut(); });
    connect(m_radarMenu, &RadarMenu::sensitivityUp, this, [this, &warner] {
        warner.Panel42Click();
        showCameraState();
    });
    connect(m_radarMenu, &RadarMenu::sensitivityDown, this, [this, &warner] {
        warner.Panel41Click();
        showCameraState();
    });
    connect(m_radarMenu, &RadarMenu::warningsToggled, &warner,
            &SpeedCamWarner::RadarSystemMessageClick);
    connect(&warner, &SpeedCamWarner::switched, this, [this] { showCameraState(); });
    sensorlabel = new QLabel(QStringLiteral("POI"), m_startMenu->topBar());
    sensorlabel->setObjectName(QStringLiteral("sensorlabel"));
    sensorlabel->setGeometry(120, 40, 40, 20);
    sensorlabel->hide();

    InfoPanel = new QFrame(m_pages[Audio_Play]);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setGeometry((640 - 295) / 2, (480 - 168) / 2, 295, 168);
    InfoPanel->setStyleSheet(QStringLiteral("#InfoPanel { background: black; border: 1px solid "
                                            "#c6e3fe; }"));
    auto *frame1 = new QWidget(InfoPanel);
    frame1->setObjectName(QStringLiteral("frame1"));
    frame1->setGeometry(0, 0, 295, 6);
    frame1->setAutoFillBackground(true);
    InfoMessage = new QLabel(InfoPanel);
    InfoMessage->setObjectName(QStringLiteral("InfoMessage"));
    InfoMessage->setTextFormat(Qt::PlainText);
    InfoMessage->setWordWrap(true);
    InfoMessage->setAlignment(Qt::AlignCenter);
    InfoMessage->setGeometry(10, 16, 275, 140);
    InfoPanel->hide();
    connect(m_timers.get(QStringLiteral("InfoPanel_DisappearTimer")), &NamedTimer::timeout, this,
            &TForm1::InfoPanel_DisappearTimerTimer);

    // Until the car's own menu is recognised the shell's display is inactive.
    Disable_panel = new QWidget(this);
    Disable_panel->setObjectName(QStringLiteral("Disable_panel"));
    Disable_panel->setGeometry(0, 0, 640, 480);
    Disable_Image = new QLabel(Disable_panel);
    Disable_Image->setObjectName(QStringLiteral("Disable_Image"));
    Disable_Image->setGeometry(0, 0, 640, 480);
    Disable_Image->setScaledContents(true);
    Disable_Image->installEventFilter(this);
    connect(m_startMenu->wheel(), &MinMaxWheel::OnButtonBack, this,
            &TForm1::MinMaxImage1ButtonBack);
    connect(m_mediaMenu->wheel(), &MinMaxWheel::OnButtonBack, this,
            &TForm1::MinMaxUltraImage1ButtonBack);
    blockFor = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    Panel18 = new VirtualControllerPanel(this);
    Panel18->setCanSettings(&m_can->settings);
    Panel18->feedFrame = [this](const QString &line) { m_can->InterpretCANMessage(line); };
    Panel18->feedFrameViaEdit7 = [this](const QString &line) { m_canPage->feedViaEdit7(line); };
    Panel18->hide();
    connect(Panel18, &VirtualControllerPanel::minimizeRequested, this,
            [this] { m_platform.windows->minimize(this); });
    connect(Panel18, &VirtualControllerPanel::restartRequested, this, &TForm1::restartpanelClick);

    connect(m_timers.get(QStringLiteral("BringSelfToForegroundTimer")), &NamedTimer::timeout, this,
            &TForm1::BringSelfToForegroundTimerTimer);
    connect(m_timers.get(QStringLiteral("LogControlCreateTimer")), &NamedTimer::timeout, this,
            [this] {
                m_timers.get(QStringLiteral("LogControlCreateTimer"))->stop();
                SetScreen(Fahrtenbuch);
            });
}

TForm1::~TForm1()
{
    FormDestroy();
}

int TForm1::currentScreen() const
{
    return MP3Con->currentIndex();
}

void TForm1::FormCreate()
{
    // 1: switches anywhere in the upper-cased command line.
    const CommandLine cl = CommandLine::parse(m_arguments);
    m_core.DebugMode = cl.debug;
    // 2
    Panel18->move(320, 240);
    // 4: the inactive overlay covers the shell until the car's menu is seen.
    Disable_panel->show();
    Disable_panel->raise();
    // 5, 6: selection and initial values belong to the screens and the bus.
    // 8: the program folder was chosen before the window was made.
    m_defaults.programFolder = m_core.ProgramFolder;
    m_defaults.musicFolder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    m_defaults.videoFolder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    m_settings = defaultSettings(m_defaults);
    // 9
    readListFiles();
    // 10
    Label16->setText(kVersion);
    // 12
    SysMemo->clear();
    // 13, 14
    EZTexturePanel1->setGeometry(0, 0, 640, 480);
    MP3Con->setGeometry(-5, -5, 650, 490);
    // 15: the pointer leaves the screen.
    m_platform.windows->moveCursor(QPoint(800, 600));
    // 20
    m_core.TraceEnabled = !cl.noTrace;
    // 21
    for (QWidget *page : m_pages) {
        QPalette p = page->palette();
        p.setColor(QPalette::Window, Qt::black);
        page->setPalette(p);
    }
    // 24: the wallpaper list.
    m_core.guarded("0009", [&] {
        const QDir dir(m_core.programFile(QStringLiteral("wallpaper")));
        FileListBox1.clear();
        for (const QString &f : dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.gif")},
                                              QDir::Files, QDir::Name | QDir::IgnoreCase))
            FileListBox1 << dir.filePath(f);
        wallpaperSelection = FileListBox1.isEmpty() ? -1 : 0;
    });
    // 21: normal brightness.
    m_brightness->setPosition(BrightnessKnob::Normal);
    // 25
    logStartupLines();
    // 26
    m_status->ClocktimerTimer();
    // 29: nothing to ask on Linux; the window system decides focus.
    // 30
    setGeometry(0, 0, 640, 480);
    changecolors();
    m_core.guarded("0010", [&] {
        m_media->clearCoverFlow();
        m_media->changeMP3Dir(QStringLiteral("/"));
        m_media->setVideoFolder(QStringLiteral("/"));
    });
    // 31
    m_settingsPath = m_core.ProgramFolder + QStringLiteral("VelmoA.ini");
    LoadSettings();
    // 32: find the stored main-screen picture in the wallpaper list.
    m_core.guarded("0011", [&] {
        for (int i = 0; i < FileListBox1.size(); ++i) {
            wallpaperSelection = i;
            if (FileListBox1.at(i) == m_settings.Edit1) {
                Global_filelist_index = i;
                break;
            }
        }
    });
    // 36
    SetScreen(Start);
    // 37
    m_positioning->loadSpeedCams(m_core.ProgramFolder);
    // 39
    connectionManagerFound = m_online->findConnectionManager();
}

void TForm1::readListFiles()
{
    const struct
    {
        const char *file;
        const char *code;
        QList<ListEntry> *target;
    } lists[] = {{"url/rss.ini", "0005", &rssEntries},
                 {"url/stations.ini", "0006", &stationEntries},
                 {"url/url.ini", "0007", &urlEntries}};
    for (const auto &l : lists) {
        l.target->clear();
        m_core.guarded(l.code, [&] {
            return readListFile(m_core.programFile(QString::fromLatin1(l.file)), l.target);
        });
    }
    weatherlistbox.clear();
    m_core.guarded("0008", [&] {
        return readTextLines(m_core.programFile(QStringLiteral("url/weather.ini")),
                             &weatherlistbox);
    });
}

void TForm1::logStartupLines()
{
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
    m_status->LogPowerStatus();
}

void TForm1::LoadSettings()
{
    // 1: caption memos; a missing or unreadable file keeps the start lines.
    QStringList lines;
    if (readTextLines(m_core.programFile(QStringLiteral("main.mnu")), &lines))
        m_settings.Memo7 = lines;
    if (readTextLines(m_core.programFile(QStringLiteral("media.mnu")), &lines))
        m_settings.Memo8 = lines;

    // 3: a missing file gives every default; one that cannot be read gives
    // the read-failure values.
    IniFile ini;
    const IniFile::LoadResult loaded = ini.load(m_settingsPath);
    const QStringList memo7 = m_settings.Memo7, memo8 = m_settings.Memo8;
    m_settings = readSettings(ini, loaded == IniFile::LoadResult::Unreadable, m_defaults);
    m_settings.Memo7 = memo7;
    m_settings.Memo8 = memo8;

    // 5: the skin folder; a folder that does not exist falls back to ours.
    QString skin = m_settings.Edit19;
    skin.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (skin.isEmpty() || !QFileInfo(skin).isDir())
        skin = m_core.ProgramFolder + QStringLiteral("skin");
    m_core.SkinFolder = withTrailingSlash(skin);

    // 7
    m_core.guarded("0147", [&] {
        if (!m_settings.Edit1.isEmpty() && QFileInfo::exists(m_settings.Edit1)) {
            const QImage image(m_settings.Edit1);
            if (image.isNull())
                return false;
            Image1->setPixmap(QPixmap::fromImage(image));
        }
        return true;
    });
    // 8
    if (!m_settings.lastLogEntry.isEmpty())
        loglist << m_settings.lastLogEntry;
    // 9
    m_core.guarded("0001", [&] { m_media->clearCoverFlow(); });
    m_core.LogSystemLine(QStringLiteral("Setting MP3 Dir to ") + m_settings.Edit3);
    m_core.guarded("0002", [&] { m_media->changeMP3Dir(m_settings.Edit3); });
    m_core.guarded("0003", [&] { m_media->setVideoFolder(m_settings.edit4); });
    // 10
    m_core.guarded("0149", [&] { changecolors(); });
    // 12, 13
    m_core.LogSystemLine(QStringLiteral("Now reading GPSMouse-ini setting"));
    m_core.LogSystemLine(QStringLiteral("Now reading M3 settings"));
    m_can->settings.CAN_dupe_interval = m_settings.CAN_dupe_interval;
    m_can->settings.M3Mode = m_settings.M3Mode;
    if (m_settings.M3Mode) {
        m_core.LogSystemLine(QStringLiteral("We are in M3 mode"));
        m_can->interpreter().MenuAway = false;
        Disable_panel->hide();
        setAwayStatus(QStringLiteral("MAIN MENU"));
        m_can->SendMenuEvidence();
    } else {
        m_core.LogSystemLine(QStringLiteral("We are in 7 series mode"));
    }
    // 15
    m_core.LogSystemLine(m_settings.GPSMouseEnabledBox ? QStringLiteral("GPSMouse is enabled")
                                                       : QStringLiteral("GPSMouse is disabled"));
    // 16
    m_core.LogSystemLine(QStringLiteral("Now reading CANUSB-ini setting"));
    if (m_settings.CAN2COMEnabledBox) {
        m_core.LogSystemLine(QStringLiteral("CANUSB is enabled"));
    } else {
        m_core.LogSystemLine(QStringLiteral("CANUSB is disabled"));
        Panel18->show();
        Panel18->raise();
    }
    // 17, 19: the speed-camera switch.
    m_statusBar->setSpeedShieldVisible(m_settings.Global_radarwarning);
    m_positioning->applySettings(m_settings.GPSMouseEnabledBox, m_settings.Global_radarwarning,
                                 m_settings.RadioGroup3, comDevice(m_settings.RadioGroup3, 2),
                                 m_settings.Edit9);
    showCameraState();
    m_gpsSettings->showSettings(m_settings.GPSMouseEnabledBox, m_settings.RadioGroup3);
    // 18: the drivers log always starts private.
    m_settings.Global_log = false;
    // 20
    m_positioning->processor().TotalKilometres = m_settings.TotalKilometres;
    // 21
    m_platform.windows->setCursorVisible(m_settings.MouseEnabledBox);
    // 22
    openPorts();
    // 24
    loadSkinFiles();
    // 26
    showMenuCaptions();
}

void TForm1::openPorts()
{
    // The links themselves belong to the bus and positioning subsystems;
    // until they are wired the log tells which port would be used.
    m_can->start(m_settings.CAN2COMEnabledBox, m_settings.RadioGroup4,
                 [this](int com) { return comDevice(com - 1, 1); });
    m_positioning->startPort();
}

QString TForm1::comDevice(int radioGroupItem, int builtInItem) const
{
    const int item = radioGroupItem < 0 ? builtInItem : radioGroupItem;
    return m_settings.comDevices[size_t(qBound(0, item, int(m_settings.comDevices.size()) - 1))];
}

void TForm1::loadSkinFiles()
{
    m_skin = loadSkin(m_core.SkinFolder);
    for (const QString &message : m_skin.messages) {
        m_platform.dialogs->showMessage(this, message);
        m_terminate = true;
    }
    if (m_terminate)
        return;
    m_startMenu->applySkin(m_skin, m_core.SkinFolder, m_core.ProgramFolder);
    m_mediaMenu->applySkin(m_skin, m_core.SkinFolder, m_core.ProgramFolder);
    Disable_Image->setPixmap(QPixmap::fromImage(m_skin.get(QStringLiteral("Disable_Image"))));
    m_carStatus->setPicture(m_skin.get(QStringLiteral("Image6")));
    m_statusBar->setSpeedShieldPicture(m_skin.get(QStringLiteral("speedshield")));
    m_screenPage->setTestPicture(m_skin.get(QStringLiteral("Image5")));
    const QImage strip = m_skin.get(QStringLiteral("EZTexturePanel21"));
    for (MinMaxWheel *w : std::as_const(m_wheels)) {
        if (auto *single = qobject_cast<TMinMaxSingleImage *>(w))
            single->setPicture(m_skin.get(w->objectName()));
        if (auto *holder = qobject_cast<TEZTexturePanel *>(w->parentWidget()))
            holder->setTexture(strip, false);
    }
    for (TBMW7erMovePanel *panel : std::as_const(m_movers)) {
        const QImage shape = m_skin.get(panel->objectName());
        if (!shape.isNull())
            panel->setTexture(shape, findMovePanelSetup(panel->objectName())->width == 0);
    }
    if (TBMW7erMovePanel *log = m_movers.value(QStringLiteral("Log_mover")))
        log->resize(m_movers.value(QStringLiteral("MP3_Mover_Play"))->size());
    MP3AudiPanelTopMidLabel->setGeometry(170, 14, 300, 36);
    MP3AudiPanelTopMidLabel->setStyleSheet(
        QStringLiteral("color: white; font-family: 'BMW Velmo/B7'; font-size: 22px;"));
}

void TForm1::showMenuCaptions()
{
    m_mediaMenu->setItems(menuItemsFor(&m_settings.Memo8, mediaMenuBuiltIn()));
    m_startMenu->setItems(menuItemsFor(&m_settings.Memo7, mainMenuBuiltIn()));
    m_notebook->showSettings();
    m_canPage->showSettings();
    m_colorPage->showSettings();
    m_mainImagePage->showSettings();
}

void TForm1::SaveSettings()
{
    writeTextLines(m_core.programFile(QStringLiteral("main.mnu")), m_settings.Memo7);
    writeTextLines(m_core.programFile(QStringLiteral("media.mnu")), m_settings.Memo8);
    if (m_settingsPath.isEmpty())
        return;
    m_core.guarded("0145", [&] {
        IniFile ini;
        if (ini.load(m_settingsPath) == IniFile::LoadResult::Unreadable)
            return false;
        m_settings.TotalKilometres = m_positioning->processor().TotalKilometres;
        m_settings.CAN_dupe_interval = m_can->settings.CAN_dupe_interval;
        m_settings.M3Mode = m_can->settings.M3Mode;
        m_settings.Global_radarwarning = m_positioning->warner().Global_radarwarning();
        const QString last = loglist.isEmpty() ? QString() : loglist.last();
        writeSettings(ini, m_settings, loglist.isEmpty() ? nullptr : &last);
        return ini.save(m_settingsPath);
    });
}

void TForm1::createMovers()
{
    for (const MovePanelSetup &setup : kMovePanels) {
        QWidget *parent = setup.screen == kOverEveryScreen ? this : m_pages[setup.screen];
        auto *panel = new TBMW7erMovePanel(parent);
        applyMovePanelSetup(*panel, setup);
        m_movers.insert(panel->objectName(), panel);
        const QString name = panel->objectName();
        connect(panel, &TBMW7erMovePanel::OnMoveOutComplete, this,
                [this, name] { moveOutComplete(name); });
    }
}

void TForm1::moveOutComplete(const QString &name)
{
    static const QStringList toMediaMenu = {
        QStringLiteral("MP3_Mover_Dir"),     QStringLiteral("Video_Mover_Dir"),
        QStringLiteral("RSSMover"),          QStringLiteral("BrowserMover"),
        QStringLiteral("Googlemover"),       QStringLiteral("Weathermover"),
        QStringLiteral("InternetradioMover")};
    static const QStringList toMainMenu = {QStringLiteral("Functionsmover"),
                                           QStringLiteral("cameramover")};
    static const QStringList backToMain = {QStringLiteral("Settings_Mover_Panel"),
                                           QStringLiteral("radar_mover"),
                                           QStringLiteral("Log_mover")};
    static const QStringList optionPanels = {QStringLiteral("Radar_Mover_Menue"),
                                             QStringLiteral("RSSMenuePanel"),
                                             QStringLiteral("GEPanel_Mover")};
    if (toMediaMenu.contains(name)) {
        SetScreen(Media);
        if (name == QLatin1String("InternetradioMover"))
            update();
    } else if (toMainMenu.contains(name)) {
        SetScreen(Start);
        if (name == QLatin1String("cameramover"))
            update();
    } else if (backToMain.contains(name)) {
        Button5Click();
    } else if (optionPanels.contains(name)) {
        m_haptics->SetHaptics(2);
    }
}

void TForm1::slideInIfOut(const QString &name)
{
    if (TBMW7erMovePanel *panel = m_movers.value(name))
        panel->MoveInIfOut();
}

QString TForm1::mainCaption(int i) const
{
    return m_startMenu->list()->itemText(i);
}

QString TForm1::mediaCaption(int i) const
{
    return m_mediaMenu->list()->itemText(i);
}

void TForm1::showTitle(const QString &text)
{
    MP3AudiPanelTopMidLabel->setVisible(true);
    MP3AudiPanelTopMidLabel->setText(text);
}

void TForm1::SetScreen(int page)
{
    m_platform.windows->moveCursor(QPoint(800, 600));
    update();
    const auto title = [this](const char *name, const QString &text) {
        m_titles.value(QString::fromLatin1(name))->setText(text);
    };
    switch (page) {
    case Audio_Play:
        MP3Con->setCurrentIndex(page);
        break;
    case Audio_Select:
        m_haptics->SetHaptics(2);
        showTitle(mediaCaption(0));
        title("Label48", mediaCaption(0));
        MP3Con->setCurrentIndex(page);
        m_haptics->SetHaptics(2);
        break;
    case Start:
        m_startMenu->ensureSelection();
        MP3Con->setCurrentIndex(page);
        showTitle(m_settings.Edit21);
        if (m_can->settings.Extendedhaptics)
            m_haptics->SetHaptics(3, m_startMenu->selection(), 7);
        else
            m_haptics->SetHaptics(2);
        break;
    case SettingsScreen:
        showTitle(mainCaption(3));
        title("Label49", mainCaption(3));
        m_haptics->SetHaptics(2);
        MP3Con->setCurrentIndex(page);
        break;
    case Video_Select:
        if (MovieActive) {
            MP3Con->setCurrentIndex(Video_Play);
            m_haptics->SetHaptics(2);
        } else {
            showTitle(mediaCaption(1));
            title("Label52", mediaCaption(1));
            MP3Con->setCurrentIndex(page);
            slideInIfOut(QStringLiteral("Video_Mover_Dir"));
            m_core.debugOut(QStringLiteral("SetScreen(ActivePage_Video_Dir)"));
            m_haptics->SetHaptics(2);
        }
        break;
    case POI:
        showTitle(mainCaption(1));
        title("Label50", mainCaption(1));
        MP3Con->setCurrentIndex(page);
        m_haptics->SetHaptics(2);
        m_movers.value(QStringLiteral("radar_mover"))->MoveIn();
        break;
    case Media:
        m_mediaMenu->ensureSelection();
        showTitle(mainCaption(0));
        title("Label51", mainCaption(0));
        MP3Con->setCurrentIndex(page);
        m_haptics->SetHaptics(2);
        break;
    case Fahrtenbuch:
        if (m_firstLogVisit) {
            // The map is created on the first visit and shown while it builds.
            m_firstLogVisit = false;
            SetScreen(MapPointMap);
            m_core.debugOut(QStringLiteral("creating TMP "));
            m_core.debugOut(QStringLiteral("TMP created"));
            m_timers.get(QStringLiteral("LogControlCreateTimer"))->setInterval(4000);
            break;
        }
        showTitle(mainCaption(2));
        title("Label57", mainCaption(2));
        MP3Con->setCurrentIndex(page);
        m_haptics->SetHaptics(1);
        m_movers.value(QStringLiteral("Log_mover"))->MoveIn();
        break;
    case MapPointMap:
        MP3Con->setCurrentIndex(page);
        MP3AudiPanelTopMidLabel->setText(QStringLiteral("Map"));
        m_haptics->SetHaptics(2);
        break;
    case Camera:
        MP3Con->setCurrentIndex(page);
        m_movers.value(QStringLiteral("cameramover"))->MoveIn();
        break;
    case GoogleEarth:
        MP3AudiPanelTopMidLabel->setText(mediaCaption(4));
        title("Label59", mediaCaption(4));
        MP3Con->setCurrentIndex(page);
        m_haptics->SetHaptics(2);
        break;
    case RSS:
        showTitle(mediaCaption(5));
        MP3Con->setCurrentIndex(page);
        title("Label58", mediaCaption(5));
        m_haptics->SetHaptics(2);
        m_movers.value(QStringLiteral("RSSMover"))->MoveIn();
        break;
    case unusedatthistime:
        showTitle(QStringLiteral("PDC"));
        MP3Con->setCurrentIndex(page);
        m_haptics->SetHaptics(1);
        break;
    case Browser:
        MP3Con->setCurrentIndex(page);
        slideInIfOut(QStringLiteral("BrowserMover"));
        m_haptics->SetHaptics(2);
        m_platform.windows->moveCursor(QPoint(320, 240));
        break;
    case Weather:
        showTitle(QStringLiteral(" "));
        title("Label79", mediaCaption(6));
        MP3Con->setCurrentIndex(page);
        m_haptics->SetHaptics(1);
        break;
    case Webradio:
        MP3Con->setCurrentIndex(page);
        title("Label105", mediaCaption(2));
        break;
    case Functions:
        MP3Con->setCurrentIndex(page);
        title("Label131", mainCaption(4));
        break;
    default:
        break;
    }
    update();
}

void TForm1::Button5Click()
{
    m_timers.get(QStringLiteral("MovieOptionsPanelDisappearTimer"))->stop();
    SetScreen(Start);
}

void TForm1::FadeScreenOut()
{
    for (int n = 8; n >= 0; --n) {
        const int wait = n > 0 ? qRound(200.0 / n - 1) : 0;
        if (wait > 0)
            blockFor(wait);
        SetBrightness(16 * n);
    }
}

void TForm1::FadeScreenIn()
{
    for (int n = 0; n <= 8; ++n) {
        const int wait = n > 0 ? qRound(200.0 / n - 1) : 0;
        if (wait > 0)
            blockFor(wait);
        SetBrightness(16 * n);
    }
}

void TForm1::MinMaxImage1ButtonBack()
{
    if (m_dispatcher->LastKey == 1) {
        SetScreen(Audio_Play);
        return;
    }
    if (m_dispatcher->LastKey != 2)
        return;
    switch (m_startMenu->selection()) {
    case 0:
        FadeScreenOut();
        SetScreen(Media);
        FadeScreenIn();
        break;
    case 1:
        SetScreen(POI);
        break;
    case 2:
        SetScreen(Fahrtenbuch);
        break;
    case 3:
        SetScreen(SettingsScreen);
        m_movers.value(QStringLiteral("Settings_Mover_Panel"))->MoveIn();
        break;
    case 4:
        if (connectionManagerFound) {
            SetScreen(Functions);
            m_movers.value(QStringLiteral("Functionsmover"))->MoveIn();
        }
        break;
    case 5:
        SetScreen(Camera);
        break;
    case 6:
        YesShutdownPanelClick();
        break;
    default:
        break;
    }
}

void TForm1::MinMaxUltraImage1ButtonBack()
{
    if (m_dispatcher->LastKey == 81) {
        FadeScreenOut();
        Button5Click();
        FadeScreenIn();
        return;
    }
    if (m_dispatcher->LastKey != 67)
        return;
    switch (m_mediaMenu->selection()) {
    case 0:
        SetScreen(Audio_Select);
        slideInIfOut(QStringLiteral("MP3_Mover_Dir"));
        break;
    case 1:
        if (currentScreen() != Video_Select)
            SetScreen(Video_Select);
        break;
    case 2:
        if (online) {
            SetScreen(Webradio);
            m_movers.value(QStringLiteral("InternetradioMover"))->MoveIn();
        }
        update();
        break;
    case 3:
        if (online)
            SetScreen(Browser);
        break;
    case 4:
        if (online) {
            SetScreen(GoogleEarth);
            m_movers.value(QStringLiteral("Googlemover"))->MoveIn();
        }
        break;
    case 5:
        if (online)
            SetScreen(RSS);
        break;
    case 6:
        if (online) {
            SetScreen(Weather);
            m_movers.value(QStringLiteral("Weathermover"))->MoveIn();
        }
        break;
    default:
        break;
    }
}

void TForm1::MinMaxSettingsImage1ButtonBack()
{
    if (m_dispatcher->LastKey == 81)
        BitBtn1Click();
    else if (m_dispatcher->LastKey == 67)
        m_notebook->nextPage();
}

void TForm1::BitBtn1Click()
{
    m_movers.value(QStringLiteral("Settings_Mover_Panel"))->MoveOut();
    m_notebook->showPage(SettingsNotebook::SystemInformation);
    SaveSettings();
}

void TForm1::createWheels()
{
    // Each feature wheel sits in a strip at the left edge of its screen's panel.
    const std::pair<const char *, const char *> homes[] = {
        {"MinMaxMP3DirImage1", "MP3_Mover_Dir"},
        {"MinMaxMP3PlayImage1", "MP3_Mover_Play"},
        {"MinMaxSettingsImage1", "Settings_Mover_Panel"},
        {"MinMaxVideoImage1", "Video_Mover_Dir"},
        {"MinMaxRadarImage1", "radar_mover"},
        {"MinMaxLOGImage1", "Log_mover"},
        {"MinMaxCamera1", "cameramover"},
        {"MinMaxGoogleImage1", "Googlemover"},
        {"MinMaxRSSImage1", "RSSMover"},
        {"MinMaxRSSBrowserImage1", "RSSbrowserMover"},
        {"MinMaxBrowserImage1", "BrowserMover"},
        {"MinMaxWeatherImage1", "Weathermover"},
        {"MinMaxWebRadioImage1", "InternetradioMover"},
        {"MinMaxWebPlayRadioImage1", "WebradioPlayerMover"},
        {"MinMaxFunctions1", "Functionsmover"}};
    for (const MenuWheelSetup &setup : kMenuWheels) {
        if (setup.pictures != WheelPictures::Single)
            continue;
        const QString name = QString::fromLatin1(setup.name);
        QWidget *parent = m_pages[setup.screen];
        for (const auto &[wheel, panel] : homes) {
            if (name == QLatin1String(wheel)) {
                auto *strip = new TEZTexturePanel(m_movers.value(QString::fromLatin1(panel)));
                strip->setObjectName(name + QStringLiteral("Strip"));
                strip->setGeometry(0, 0, 74, 480);
                parent = strip;
            }
        }
        MinMaxWheel *w = createMenuWheel(setup, parent);
        m_wheels.insert(name, w);
    }
    m_wheels.insert(m_startMenu->wheel()->objectName(), m_startMenu->wheel());
    m_wheels.insert(m_mediaMenu->wheel()->objectName(), m_mediaMenu->wheel());
    connect(m_wheels.value(QStringLiteral("MinMaxSettingsImage1")), &MinMaxWheel::OnButtonBack,
            this, &TForm1::MinMaxSettingsImage1ButtonBack);
}

void TForm1::createLook()
{
    SetBrightness = [this](int level) { setBrightness(*m_platform.gamma, level); };
    m_brightness = std::make_unique<BrightnessKnob>(m_core, *m_platform.gamma);
    m_colorScheme = std::make_unique<ColorScheme>(m_settings);

    m_statusBar = new StatusBarWidgets(m_startMenu->topBar());
    m_status = std::make_unique<StatusIndicators>(m_core, *m_statusBar);
    connect(m_timers.get(QStringLiteral("Clocktimer")), &NamedTimer::timeout, this,
            [this] { m_status->ClocktimerTimer(); });
    connect(m_timers.get(QStringLiteral("cputimer")), &NamedTimer::timeout, this,
            [this] { m_status->CPUTimerTimer(); });
    connect(m_statusBar, &StatusBarWidgets::dateLabelClicked, this,
            [this] { m_positioning->warner().Button75Click(); });
    connect(m_statusBar, &StatusBarWidgets::gpsLabelClicked, this, [this] {
        Panel18->show();
        Panel18->raise();
    });
    if (m_platform.powerEvents)
        connect(m_platform.powerEvents, &PowerEvents::powerBroadcast, this,
                [this](int event) { m_status->WMPowerBroadcast(event); });
    connect(&m_can->link(), &CanUsbLink::indicatorChanged, m_statusBar,
            &StatusBarWidgets::setCanColor);
    connect(&m_positioning->processor(), &GpsProcessor::blockProcessed, this, [this] {
        const GpsLabels &labels = m_positioning->processor().labels;
        m_statusBar->setGpsColor(toQColor(labelColourValue(labels.GPSLabel)));
        m_tachoPanel->NAV_SOG_BIG->setText(labels.NAV_SOG_BIG);
        m_tachoPanel->NAV_HEIGHT_BIG->setText(labels.NAV_HEIGHT_BIG);
        m_tachoPanel->NAV_COG_Computed_big->setText(labels.NAV_COG_Computed_big);
    });
    connect(&m_positioning->warner(), &SpeedCamWarner::switched, m_statusBar,
            &StatusBarWidgets::setSpeedShieldVisible);

    m_connectionPanel = new InternetConnectionPanel(this);
    m_tachoPanel = new TachoPanel(this);
    m_overlays = std::make_unique<OverlayToggles>(m_connectionPanel, m_tachoPanel);
    m_overlays->showDiskCapacity = [this] { ShowDiskCapacity(); };
    connect(m_connectionPanel, &InternetConnectionPanel::closeRequested, this,
            [this] { m_connectionPanel->hide(); });

    const auto fill = [](QWidget *page, QWidget *content) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    };
    m_screenPage = new ScreenSettingsPage(*m_brightness);
    fill(m_notebook->page(SettingsNotebook::ScreenPage), m_screenPage);
    m_colorPage = new ColorSettingsPage(*m_colorScheme, m_settings, m_core);
    m_colorPage->saveSettings = [this] { SaveSettings(); };
    m_colorPage->restart = [this] { restartpanelClick(); };
    fill(m_notebook->page(SettingsNotebook::ColorPage), m_colorPage);
    m_mainImagePage =
        new MainImageSettingsPage(m_core, m_settings, FileListBox1, Global_filelist_index);
    m_gpsSettings = new GpsSettingsBox;
    connect(m_gpsSettings, &GpsSettingsBox::enabledChanged, this, [this](bool on) {
        m_settings.GPSMouseEnabledBox = on;
        m_positioning->receiver().setEnabled(on);
    });
    connect(m_gpsSettings, &GpsSettingsBox::portChosen, this, [this](int item) {
        m_settings.RadioGroup3 = item;
        m_positioning->receiver().RadioGroup3Click(item + 1, comDevice(item, 2));
    });
    connect(m_gpsSettings, &GpsSettingsBox::startClicked, this,
            [this] { m_positioning->receiver().Button29Click(); });
    m_mainImagePage->showMainPicture = [this](const QImage &image) {
        Image1->setPixmap(QPixmap::fromImage(image));
    };
    auto *mainImageAndPorts = new QWidget;
    auto *row = new QHBoxLayout(mainImageAndPorts);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_mainImagePage, 3);
    row->addWidget(m_gpsSettings, 1);
    fill(m_notebook->page(SettingsNotebook::MainImagePage), mainImageAndPorts);

    for (MenuScreen *menu : {m_startMenu, m_mediaMenu}) {
        auto *line =
            new ConnectorOverlay(menu->list(), ConnectorList::Menu, menu->list()->parentWidget());
        line->raise();
    }
}

void TForm1::showCameraState()
{
    const SpeedCamWarner &warner = m_positioning->warner();
    m_radarMenu->showState(warner);
    m_gpsPanel->showCameraLabels(warner);
    sensorlabel->setVisible(warner.sensorlabelVisible);
}

void TForm1::changecolors()
{
    // Controls that appeared since the last call are coloured too.
    ColorBinding::bindAll(m_colorScheme->registry, this);
    m_colorScheme->changecolors();
}

bool TForm1::tachoPanelVisible() const
{
    return m_tachoPanel && m_tachoPanel->isVisible();
}

void TForm1::setTachoPanelVisible(bool visible)
{
    if (!m_tachoPanel)
        return;
    m_tachoPanel->setVisible(visible);
    if (visible)
        m_tachoPanel->raise();
}

bool TForm1::internetConnectionPanelVisible() const
{
    return m_connectionPanel && m_connectionPanel->isVisible();
}

void TForm1::setInternetConnectionPanelVisible(bool visible)
{
    if (!m_connectionPanel)
        return;
    m_connectionPanel->setVisible(visible);
    if (visible)
        m_connectionPanel->raise();
}

void TForm1::ShowDiskCapacity()
{
    m_status->ShowDiskCapacity(m_settings.Edit3);
}

void TForm1::stepWallpaper(int delta)
{
    // The same steps as the settings page's "Next"/"Prev": Edit1, preview, Image1.
    m_mainImagePage->stepPicture(delta);
    wallpaperSelection = Global_filelist_index;
}

void TForm1::PressKey(quint16 vk)
{
    m_core.ignoringFailures([&] {
        if (keyRoad)
            keyRoad(vk);
    });
}

void TForm1::canTrace(const QString &text)
{
    m_can->CANTrace(text);
}

void TForm1::sendCANFrame(const QString &text)
{
    m_can->SendCANFrame(text);
}

void TForm1::speak(const QString &word)
{
    m_core.ignoringFailures([&] { m_online->speak(word); });
}

void TForm1::setParkDistance(int sensor, int value, int barPosition)
{
    m_carStatus->setParkDistance(sensor, value, barPosition);
}

int TForm1::steeringDialAngle() const
{
    return m_carStatus->steeringDialAngle();
}

void TForm1::setSteeringDialAngle(int buttonAngle)
{
    m_carStatus->setSteeringDialAngle(buttonAngle);
}

void TForm1::setSteeringAngleText(const QString &text)
{
    m_carStatus->setSteeringAngleText(text);
}

void TForm1::setLights(const CanLights &lights)
{
    m_carStatus->setLights(lights);
}

void TForm1::setGear(const QString &gear)
{
    m_carStatus->setGear(gear);
}

void TForm1::setAwayStatus(const QString &text)
{
    m_canPage->setAwayStatus(text);
}

void TForm1::setDisablePanelVisible(bool visible)
{
    Disable_panel->setVisible(visible);
    if (visible)
        Disable_panel->raise();
}

void TForm1::hideStatusOverlays()
{
    m_overlays->hideBoth();
}

void TForm1::slidePdcMover(bool in)
{
    TBMW7erMovePanel *pdc = m_movers.value(QStringLiteral("PDCMover"));
    if (in && pdc->isParked())
        pdc->MoveIn();
    else if (!in && pdc->isResting())
        pdc->MoveOut();
}

void TForm1::setIDriveEncoderText(const QString &text)
{
    m_canPage->setIDriveEncoderText(text);
}

void TForm1::setPushClass(const QString &) {}

void TForm1::showInfo(const QString &message, int ms)
{
    InfoMessage->setText(message);
    InfoPanel->setVisible(true);
    InfoPanel->raise();
    m_timers.get(QStringLiteral("InfoPanel_DisappearTimer"))->setInterval(ms);
}

void TForm1::InfoPanel_DisappearTimerTimer()
{
    m_timers.get(QStringLiteral("InfoPanel_DisappearTimer"))->stop();
    InfoPanel->hide();
}

void TForm1::Disable_ImageClick()
{
    Disable_panel->hide();
    update();
    m_startMenu->list()->update();
}

void TForm1::pauseShowing(int ms)
{
    MP3AudiPanelTopMidLabel->repaint();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TForm1::YesShutdownPanelClick()
{
    if (m_media->audioPlayingOrPaused())
        m_media->stopAudio();
    MP3AudiPanelTopMidLabel->setVisible(true);
    MP3AudiPanelTopMidLabel->setText(QStringLiteral("Saving..."));
    m_core.ignoringFailures([&] { m_online->stopSpeech(); });
    SaveSettings();
    m_core.PlayWaveSync(m_core.programFile(QStringLiteral("exit.wav")));

    Power *power = m_platform.power;
    switch (m_settings.RadioGroup1) {
    case 1:
        m_core.ignoringFailures([&] {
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

void TForm1::restartpanelClick()
{
    const QString path = QCoreApplication::applicationFilePath();
    SaveSettings();
    // The same program folder, and no other switches: a restart is a plain start.
    if (m_platform.launcher->startDetached(path,
                                           {QStringLiteral("--home"), m_core.ProgramFolder})) {
        m_core.ignoringFailures([&] { m_media->closeWinamp(); });
        endProgram();
    } else if (m_core.TraceEnabled) {
        m_core.LogSystemLine(path + QStringLiteral(" - Create Process failed"));
    }
}

void TForm1::endProgram()
{
    m_ending = true;
    close();
    emit quitRequested();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    event->accept();
}

void TForm1::FormCloseQuery()
{
    SaveSettings();
    m_core.ignoringFailures([&] { m_media->closeWinamp(); });
    m_timers.get(QStringLiteral("cputimer"))->stop();
}

void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_core.guarded("0023", [&] {
        SaveSettings();
        m_media->clearCoverFlow();
    });
}

void TForm1::BringSelfToForegroundTimerTimer()
{
    if (m_core.SuspendPending)
        return;
    m_core.ignoringFailures([&] {
        if (!m_platform.windows->isForeground(this)) {
            m_platform.windows->bringToForeground(this);
            m_core.debugOut(QStringLiteral("brought to foreground"));
        }
    });
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // A right click anywhere on the shell brings the virtual controller.
        if (mouse->button() == Qt::RightButton && widget && widget->window() == this) {
            Panel18->show();
            Panel18->raise();
        } else if (watched == Disable_Image && mouse->button() == Qt::LeftButton) {
            Disable_ImageClick();
            return true;
        } else if (watched == Image1 && mouse->button() == Qt::LeftButton) {
            m_platform.windows->minimize(this);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo
