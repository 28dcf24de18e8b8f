#include "shell/mainwindow.h"

#include "controls/skinpanel.h"
#include "platform/filelookup.h"
#include "platform/powerstatus.h"
#include "platform/sysinfo.h"
#include "platform/textfile.h"
#include "shell/menuscreen.h"
#include "shell/virtualcontroller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>

#include <chrono>
#include <thread>

namespace velmo {

namespace {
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

    SysMemo = new QPlainTextEdit(m_pages[SettingsScreen]);
    SysMemo->setObjectName(QStringLiteral("SysMemo"));
    SysMemo->setReadOnly(true);
    SysMemo->setGeometry(20, 70, 600, 360);
    SysMemo->setMaximumBlockCount(Core::SystemLogLimit);
    connect(&m_core, &Core::systemLineAdded, SysMemo, &QPlainTextEdit::appendPlainText);

    Label16 = new QLabel(m_pages[SettingsScreen]);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setGeometry(20, 440, 300, 20);

    Panel18 = new VirtualControllerPanel(this);
    Panel18->hide();
    connect(Panel18, &VirtualControllerPanel::minimizeRequested, this,
            [this] { m_platform.windows->minimize(this); });
    connect(Panel18, &VirtualControllerPanel::restartRequested, this, &TForm1::restartpanelClick);

    connect(m_timers.get(QStringLiteral("BringSelfToForegroundTimer")), &NamedTimer::timeout, this,
            &TForm1::BringSelfToForegroundTimerTimer);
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
    // 25
    logStartupLines();
    // 29: nothing to ask on Linux; the window system decides focus.
    // 30
    setGeometry(0, 0, 640, 480);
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
            if (!readListFile(m_core.programFile(QString::fromLatin1(l.file)), l.target))
                throw Failure("list file unreadable");
        });
    }
    weatherlistbox.clear();
    m_core.guarded("0008", [&] {
        if (!readTextLines(m_core.programFile(QStringLiteral("url/weather.ini")), &weatherlistbox))
            throw Failure("weather list unreadable");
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
    m_core.LogSystemLine(powerStatusLine(readPowerStatus()));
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
                throw Failure("main picture unreadable");
            Image1->setPixmap(QPixmap::fromImage(image));
        }
    });
    // 8
    if (!m_settings.lastLogEntry.isEmpty())
        loglist << m_settings.lastLogEntry;
    // 9
    m_core.guarded("0001", [&] { m_media->clearCoverFlow(); });
    m_core.LogSystemLine(QStringLiteral("Setting MP3 Dir to ") + m_settings.Edit3);
    m_core.guarded("0002", [&] { m_media->changeMP3Dir(m_settings.Edit3); });
    m_core.guarded("0003", [&] { m_media->setVideoFolder(m_settings.edit4); });
    // 12, 13
    m_core.LogSystemLine(QStringLiteral("Now reading GPSMouse-ini setting"));
    m_core.LogSystemLine(QStringLiteral("Now reading M3 settings"));
    m_core.LogSystemLine(m_settings.M3Mode ? QStringLiteral("We are in M3 mode")
                                           : QStringLiteral("We are in 7 series mode"));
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
    // 18: the drivers log always starts private.
    m_settings.Global_log = false;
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
    if (m_settings.CAN2COMEnabledBox) {
        const int item = m_settings.RadioGroup4 < 0 ? 1 : m_settings.RadioGroup4;
        m_core.LogSystemLine(QStringLiteral("INI Trying to start CANUSB on COM ") +
                             QString::number(item + 1));
    }
    if (m_settings.GPSMouseEnabledBox) {
        const int item = m_settings.RadioGroup3 < 0 ? 2 : m_settings.RadioGroup3;
        m_core.LogSystemLine(QStringLiteral("INI Trying to start GPSMouse on COM ") +
                             QString::number(item + 1));
    }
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
    for (MenuScreen *menu : {m_startMenu, m_mediaMenu})
        menu->applyColors(toQColor(m_settings.MenuTextColor), toQColor(m_settings.SkinColor),
                          toQColor(0xC6E3FE));
    MP3AudiPanelTopMidLabel->setGeometry(170, 14, 300, 36);
    MP3AudiPanelTopMidLabel->setStyleSheet(
        QStringLiteral("color: white; font-family: 'BMW Velmo/B7'; font-size: 22px;"));
}

void TForm1::showMenuCaptions()
{
    m_mediaMenu->setItems(menuItemsFor(&m_settings.Memo8, mediaMenuBuiltIn()));
    m_startMenu->setItems(menuItemsFor(&m_settings.Memo7, mainMenuBuiltIn()));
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
            throw Failure("settings file unreadable");
        const QString last = loglist.isEmpty() ? QString() : loglist.last();
        writeSettings(ini, m_settings, loglist.isEmpty() ? nullptr : &last);
        if (!ini.save(m_settingsPath))
            throw Failure("settings file not written");
    });
}

void TForm1::SetScreen(int page)
{
    if (page < 0 || page >= ScreenCount)
        return;
    m_platform.windows->moveCursor(QPoint(800, 600));
    MP3Con->setCurrentIndex(page);
    if (page == Start) {
        m_startMenu->ensureSelection();
        MP3AudiPanelTopMidLabel->setVisible(true);
        MP3AudiPanelTopMidLabel->setText(m_settings.Edit21);
    } else if (page == Media) {
        m_mediaMenu->ensureSelection();
    }
    update();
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
        } else if (watched == Image1 && mouse->button() == Qt::LeftButton) {
            m_platform.windows->minimize(this);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo
