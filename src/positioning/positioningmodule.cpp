/*
 * Reads and writes the positioning keys of the settings file, and builds the positioning part of
 * the shell around one Positioning object: the radar screen with its picture, readings and option
 * menu, the drivers log, the map, the camera alert panel and the receiver's settings page. plug()
 * must run before applySettings(), saveSettings() and showCameraState(), which use the widgets it
 * creates without testing them, while loadSettings() tests each widget and can run earlier. Inside
 * plug(), createScreens() runs first because it makes the screens, Nav_scale and the empty key
 * table that the rest of plug() fills in. Signals from the processor and the warner drive the
 * redraws and readings; the settings widgets write back into `settings` and the receiver.
 */
#include "positioning/positioningmodule.h"

#include "controls/folderfield.h"
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/controlregistry.h"
#include "core/core.h"
#include "core/folderpicker.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "core/settingspages.h"
#include "core/settingswriter.h"
#include "core/simplescreen.h"
#include "core/skinloader.h"
#include "core/timers.h"
#include "platform/serialport.h"
#include "platform/systemclock.h"
#include "positioning/driverslogscreen.h"
#include "positioning/gpspanel.h"
#include "positioning/mapscreen.h"
#include "positioning/positioning.h"
#include "positioning/positioningkeys.h"
#include "positioning/radarpicture.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace velmo {

namespace {
// Runs `shown` each time the watched widget comes into view, before it paints.
class WhenShown : public QObject
{
public:
    // The filter is a child of the widget, so Qt deletes it with the widget.
    WhenShown(QWidget *widget, std::function<void()> shown)
        : QObject(widget), m_shown(std::move(shown))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_shown();
        // False lets the show event go on to the widget.
        return false;
    }

private:
    std::function<void()> m_shown;
};

// The notebook page that holds the receiver's settings, beside the main picture.
constexpr int kPortsNotebookPage = 6;
// The built-in port when none is chosen: COM3.
constexpr int kBuiltInPort = 2;
// The radar picture, square.
constexpr int kRadarSize = 344;
} // namespace

void readPositioningSettings(const IniFile &ini, bool readFailed, const QString &programFolder,
                             PositioningSettings &s)
{
    // Starts from the defaults, so a key missing from the file gives the default and not the
    // previous value.
    s = PositioningSettings();
    s.Edit9 = ini.readString(QStringLiteral("Sounds"), QStringLiteral("Warning"),
                             programFolder + QStringLiteral("warning.wav"));
    s.Edit8 = ini.readString(QStringLiteral("Pathes"), QStringLiteral("LOG"), QString());
    s.lastLogEntry = ini.readString(QStringLiteral("Driverslog"), QStringLiteral("last entry"), {});
    // The sound, the log folder and the last log entry are read even when reading failed; every
    // other field then keeps its default.
    if (readFailed)
        return;
    s.GPSMouseEnabledBox =
        ini.readBool(QStringLiteral("GPSMouseOptions"), QStringLiteral("Enabled"), false);
    s.Global_radarwarning =
        ini.readBool(QStringLiteral("Global_radarwarning"), QStringLiteral("Enabled"), false);
    s.Global_log = ini.readBool(QStringLiteral("Global_log"), QStringLiteral("Enabled"), false);
    const int port =
        ini.readInteger(QStringLiteral("GPSComPort"), QStringLiteral("RadioGroup3.ItemIndex"), 0);
    // Negative indexes become -1 (no port chosen) and large ones are capped at 5: 7 gives 5, -3
    // gives -1.
    s.RadioGroup3 = port < 0 ? -1 : qMin(port, 5);
    s.TotalKilometres = ini.readInteger(QStringLiteral("LastRecorded"), QStringLiteral("km"), 0);
}

void writePositioningSettings(SettingsWriter &w, const PositioningSettings &s,
                              const QString *logListLast)
{
    w.writeString(QStringLiteral("Pathes"), QStringLiteral("LOG"), s.Edit8);
    w.writeString(QStringLiteral("Sounds"), QStringLiteral("Warning"), s.Edit9);
    if (logListLast)
        w.writeString(QStringLiteral("Driverslog"), QStringLiteral("last entry"), *logListLast);
    w.writeInteger(QStringLiteral("LastRecorded"), QStringLiteral("km"),
                   int(std::lround(s.TotalKilometres)));
    w.writeBool(QStringLiteral("GPSMouseOptions"), QStringLiteral("Enabled"), s.GPSMouseEnabledBox);
    w.writeBool(QStringLiteral("Global_radarwarning"), QStringLiteral("Enabled"),
                s.Global_radarwarning);
    w.writeBool(QStringLiteral("Global_log"), QStringLiteral("Enabled"), s.Global_log);
    w.writeInteger(QStringLiteral("GPSComPort"), QStringLiteral("RadioGroup3.ItemIndex"),
                   s.RadioGroup3);
}

PositioningModule::PositioningModule(std::unique_ptr<SerialPort> port, Diagnostics &diagnostics,
                                     QObject *parent)
    : Module(parent), m_positioning(std::make_unique<Positioning>(std::move(port), diagnostics))
{}

PositioningModule::~PositioningModule() = default;

QString PositioningModule::gpsPortOption(const QStringList &arguments)
{
    QString device;
    // Starts at 1 to skip the program name; i + 1 < size makes sure a value follows the flag, so
    // "--gps-port" as the last argument is ignored. A later flag overrides an earlier one:
    // ["prog", "--gps-port", "DEV"] gives "DEV".
    for (int i = 1; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == QLatin1String("--gps-port"))
            device = arguments.at(++i);
    return device;
}

QString PositioningModule::portDevice(int item) const
{
    // The command-line device wins over every stored port number.
    if (!portForThisRun.isEmpty())
        return portForThisRun;
    // A negative item (no port chosen) falls back to the built-in port; without a deviceOfCom
    // function the device is empty.
    return deviceOfCom ? deviceOfCom(item < 0 ? kBuiltInPort : item) : QString();
}

void PositioningModule::plug(ShellContext &shell)
{
    m_programFolder = shell.core.ProgramFolder;
    // A clock put in before plug(), e.g. by a test, is kept.
    if (!clock)
        clock = makeSystemClock();
    Core &core = shell.core;
    Positioning &pos = *m_positioning;
    connect(&pos, &Positioning::systemLog, &core, &Core::LogSystemLine);
    connect(&pos, &Positioning::waveWanted, &core, &Core::PlayWaveAsync);

    // Must come first: it creates m_poi, m_log, m_map, Nav_scale and m_poiKeys, which the steps
    // below use.
    createScreens(shell);

    m_alert = shell.controls.createMover(QStringLiteral("alertpanel"), shell.window);
    connect(&pos, &Positioning::alertSlide, this, [this](bool in) {
        if (in)
            m_alert->MoveIn();
        else
            m_alert->MoveOut();
    });

    SpeedCamWarner &warner = pos.warner();
    TBMW7erMovePanel *radar = m_poi->mover(QStringLiteral("radar_mover"));
    m_gpsPanel = new GpsPanel(radar);
    m_gpsPanel->setGeometry(78, 52, 168, 420);
    // The radar beside the readings, the scale under it, the compass in its
    // corner.
    Panel46 = new QWidget(radar);
    Panel46->setObjectName(QStringLiteral("Panel46"));
    Panel46->setGeometry(244, 74, kRadarSize, kRadarSize);
    seekarte = new RadarPaintBox(Panel46);
    seekarte->setGeometry(0, 0, kRadarSize, kRadarSize);
    // The bitmap starts black; applySkin() may lay the map background on it before the first
    // drawing.
    m_radarBitmap = QImage(kRadarSize, kRadarSize, QImage::Format_RGB32);
    m_radarBitmap.fill(Qt::black);
    seekarte->showBitmap(m_radarBitmap);
    CompassWidget *compass = m_gpsPanel->compass();
    compass->setParent(Panel46);
    compass->setGeometry(4, 4, 60, 60);
    compass->show();
    Nav_scale->setGeometry(244, 424, 200, 24);
    Nav_scale->raise();
    // Each finished radar check by the warner repaints the picture.
    connect(&warner, &SpeedCamWarner::radarChecked, this, [this] { seekartePaint(); });
    // The radar's points are worked out only while it can be seen, and
    // brought up to the newest fix when it comes into view.
    warner.radarPictureShown = [this] { return seekarte->isVisible(); };
    warner.radarFrame = [this] { return RadarFrame{m_radarBitmap.size(), RadarScale}; };
    new WhenShown(seekarte, [this] {
        if (m_positioning->warner().refillRadarPoints())
            seekartePaint();
    });
    connect(&warner, &SpeedCamWarner::redrawRequested, this, [this] { seekartePaint(); });
    connect(m_gpsPanel, &GpsPanel::distanceClicked, this,
            &PositioningModule::RadarWarning_distanceClick);
    // The alert slides over the radar: the picture is shown again after it.
    for (auto done : {&TBMW7erMovePanel::OnMoveInComplete, &TBMW7erMovePanel::OnMoveOutComplete})
        connect(m_alert, done, seekarte, [this] { seekarte->showBitmap(m_radarBitmap); });
    // A showMessage set before plug() is kept.
    if (!showMessage)
        showMessage = [this](const QString &text) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Velmo"), text,
                            QMessageBox::Ok, seekarte->window());
            box.setTextFormat(Qt::PlainText);
            box.exec();
        };
    // After each decoded block the log's kilometres and satellites, the readings and the camera
    // labels are refreshed from the processor's labels.
    connect(&pos.processor(), &GpsProcessor::blockProcessed, this, [this] {
        const GpsLabels &labels = m_positioning->processor().labels;
        m_log->showKilometres(labels.Panel97);
        m_log->showSatellites(labels.satnullVisible, labels.secondsatnum);
        m_gpsPanel->showLabels(m_positioning->processor().labels);
        m_gpsPanel->showCameraLabels(m_positioning->warner());
    });
    m_radarMenu = new RadarMenu(m_poi->mover(QStringLiteral("Radar_Mover_Menue")));
    m_radarMenu->setGeometry(0, 0, 329, 480);
    connect(m_radarMenu, &RadarMenu::returnClicked, this,
            [this] { m_poi->mover(QStringLiteral("Radar_Mover_Menue"))->MoveOut(); });
    // `warner` lives inside m_positioning, which the module owns, so the reference stays valid for
    // the connection.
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
    // A fix hands the keyboard back to the shell, which a dialog or a
    // program started from it may have taken; not while the machine sleeps.
    QWidget *window = shell.window;
    connect(&pos.processor(), &GpsProcessor::fixTaken, this, [window, &core] {
        if (!core.SuspendPending && window)
            window->setFocus(Qt::OtherFocusReason);
    });
    HapticsControl &haptics = shell.haptics;
    // Each time the option menu has slid in, its first entry takes the focus and haptics mode 1 is
    // set.
    connect(m_poi->mover(QStringLiteral("Radar_Mover_Menue")), &TBMW7erMovePanel::OnMoveInComplete,
            m_radarMenu, [this, &haptics] {
                m_radarMenu->focusEntry(0);
                haptics.SetHaptics(1);
            });
    // The key table was made empty in createScreens(); its parts are filled here because the menu,
    // the wheel, Nav_scale and the redraw only exist now.
    PoiKeys::Parts &poi = m_poiKeys->parts();
    poi.menu = m_poi->mover(QStringLiteral("Radar_Mover_Menue"));
    poi.wheel = m_poi->wheel(QStringLiteral("MinMaxRadarImage1"));
    poi.entries = m_radarMenu;
    poi.scaleLabel = Nav_scale;
    poi.scale = &RadarScale;
    poi.redraw = [this] { seekartePaint(); };

    sensorlabel = new QLabel(QStringLiteral("POI"), shell.topBar);
    sensorlabel->setObjectName(QStringLiteral("sensorlabel"));
    sensorlabel->setGeometry(120, 40, 40, 20);
    // Hidden until showCameraState() shows it from the warner's state.
    sensorlabel->hide();

    m_gpsSettings = new GpsSettingsBox;
    connect(m_gpsSettings, &GpsSettingsBox::enabledChanged, this, [this](bool on) {
        settings.GPSMouseEnabledBox = on;
        m_positioning->receiver().setEnabled(on);
    });
    connect(m_gpsSettings, &GpsSettingsBox::portChosen, this, [this](int item) {
        settings.RadioGroup3 = item;
        // The receiver gets the item plus one, together with the device that portDevice() picks
        // for it.
        m_positioning->receiver().RadioGroup3Click(item + 1, portDevice(item));
    });
    connect(m_gpsSettings, &GpsSettingsBox::startClicked, this,
            [this] { m_positioning->receiver().Button29Click(); });
    shell.screens.addSettingsPage(kPortsNotebookPage, m_gpsSettings);
    // Z on the receiver's page does the same as its start button.
    shell.screens.addSettingsKey(kPortsNotebookPage, vk::Z,
                                 [this] { m_positioning->receiver().Button29Click(); });
    addSettingsFields(shell);
}

void PositioningModule::addSettingsFields(ShellContext &shell)
{
    m_picker = shell.folderPicker;
    // A typed sound path goes to both the stored settings and the warner.
    connect(m_gpsSettings, &GpsSettingsBox::warningSoundEdited, this, [this](const QString &path) {
        settings.Edit9 = path;
        m_positioning->warner().setWarningSound(path);
    });
    connect(m_gpsSettings, &GpsSettingsBox::warningSoundClicked, this,
            &PositioningModule::Button23Click);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("PositioningDirs"));
    column->setStyleSheet(FolderField::styleSheet());
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(6, 6, 6, 6);
    m_logFolder = new FolderField(QStringLiteral("Alternative log path"), QStringLiteral("Edit8"),
                                  QStringLiteral("Button26"), QStringLiteral("Pick a directory"),
                                  FolderField::Narrow, column);
    layout->addWidget(m_logFolder);
    layout->addStretch();
    // A typed folder goes to both the settings and the drivers log, so the log uses it without a
    // reload.
    connect(m_logFolder, &FolderField::edited, this, [this](const QString &path) {
        settings.Edit8 = path;
        m_log->Edit8 = path;
    });
    // Without a folder picker the button does nothing; a chosen folder also updates the field
    // itself.
    connect(m_logFolder, &FolderField::pickClicked, this, [this] {
        if (!m_picker)
            return;
        m_picker->chooseFolder(settings.Edit8, QStringLiteral("Second folder of the drivers log"),
                               [this](const QString &folder) {
                                   settings.Edit8 = folder;
                                   m_log->Edit8 = folder;
                                   m_logFolder->setPath(folder);
                               });
    });
    shell.screens.addSettingsPage(notebook::DirsStuff, column, 3);
}

void PositioningModule::Button23Click()
{
    if (!m_picker)
        return;
    // The program's own sounds lie in its folder.
    m_picker->chooseFile(m_programFolder, QStringLiteral("Alarm Sound WAV file"),
                         {QStringLiteral("*.wav")}, [this](const QString &path) {
                             // The chosen sound is shown in the settings box and saved at once
                             // through saveAllSettings when that is set.
                             setWarningSound(path);
                             if (saveAllSettings)
                                 saveAllSettings();
                         });
}

void PositioningModule::setWarningSound(const QString &path)
{
    settings.Edit9 = path;
    m_positioning->warner().setWarningSound(path);
    m_gpsSettings->showWarningSound(path);
}

void PositioningModule::createScreens(ShellContext &shell)
{
    HapticsControl &haptics = shell.haptics;
    Core &core = shell.core;

    // The show function sets the title and page, sets haptics mode 2 and slides the radar in.
    m_poi = new SimpleScreen(
        ScreenId::POI, {"radar_mover", "Radar_Mover_Menue"}, {{"MinMaxRadarImage1", "radar_mover"}},
        "Label50",
        [&haptics](SimpleScreen &s, Navigation &nav) {
            nav.showTitle(nav.mainCaption(1));
            s.setTitle(nav.mainCaption(1));
            nav.showPage(ScreenId::POI);
            haptics.SetHaptics(2);
            s.mover(QStringLiteral("radar_mover"))->MoveIn();
        },
        this);
    // Sliding the radar out calls the navigation's Button5Click; sliding the menu out only sets
    // haptics mode 2.
    m_poi->onMoveOut(QStringLiteral("radar_mover"), [](Navigation &nav) { nav.Button5Click(); });
    m_poi->onMoveOut(QStringLiteral("Radar_Mover_Menue"),
                     [&haptics](Navigation &) { haptics.SetHaptics(2); });
    // Made with empty parts; plug() fills them once the menu and labels exist.
    auto poiKeys = std::make_unique<PoiKeys>(PoiKeys::Parts{});
    m_poiKeys = poiKeys.get();
    m_poi->setKeys(std::move(poiKeys));
    shell.screens.addScreen(m_poi);
    connect(m_poi->wheel(QStringLiteral("MinMaxRadarImage1")), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxRadarImage1ButtonBack(meaning); });
    Nav_scale =
        new QLabel(QStringLiteral("scale: 1km"), m_poi->mover(QStringLiteral("radar_mover")));
    Nav_scale->setObjectName(QStringLiteral("Nav_scale"));
    Nav_scale->setTextFormat(Qt::PlainText);
    Nav_scale->setGeometry(420, 440, 160, 24);

    m_log = new DriversLogScreen(this);
    // m_map is assigned at the end of this method; the hooks read it only when they are called.
    m_log->placesFile = [this] { return m_map->placesFile(); };
    m_log->setClock(clock.get());
    DriversLogScreen::Hooks &hooks = m_log->hooks;
    // A createMap set from outside replaces the map's own creation; the debug lines bracket the
    // map's own creation, and a failure returns false without the second line.
    hooks.createMap = [this, &core] {
        if (createMap)
            return createMap();
        core.debugOut(QStringLiteral("creating TMP "));
        if (!m_map->createMap())
            return false;
        core.debugOut(QStringLiteral("TMP created"));
        return true;
    };
    // Before the first valid fix the processor's position is not used and no position is given.
    hooks.position = [this]() -> std::optional<QPointF> {
        if (!m_hadValidFix)
            return std::nullopt;
        const GPSPosition &fix = m_positioning->processor().CurrentFix;
        return QPointF(fix.Latitude, fix.Longitude);
    };
    hooks.saveSettings = [this] {
        if (saveAllSettings)
            saveAllSettings();
    };
    hooks.trace = [this](const QString &line) { emit traceLine(line); };
    hooks.speak = [this](const QString &word) { emit speechWanted(word); };
    hooks.stopSpeech = [this] { emit speechStopWanted(); };
    hooks.buildNearCameraList = [this] { m_positioning->warner().BuildNearCameraList(); };
    // The log reads the processor's live counter through this pointer.
    hooks.totalKilometres = &m_positioning->processor().TotalKilometres;
    shell.screens.addScreen(m_log);
    connect(&m_positioning->processor(), &GpsProcessor::firstValidFix, this,
            [this] { m_hadValidFix = true; });

    m_map = new MapScreen(*m_positioning, this);
    shell.screens.addScreen(m_map);
}

void PositioningModule::seekartePaint()
{
    // With the warnings off the picture keeps its last content.
    SpeedCamWarner &warner = m_positioning->warner();
    if (!warner.Global_radarwarning())
        return;
    // A new range places the points anew.
    warner.fitRadarPoints();
    // Draws the points onto the bitmap over the skin background, with the warning distance and the
    // system locale; the left-out points are passed along as well.
    drawRadar(m_radarBitmap, m_radarBackground, RadarScale, warner.radarPoints,
              warner.RadarWarningDistance, QLocale::system(), warner.radarPointsLeftOut);
    // Once set, applySkin() no longer paints the bare map over the picture.
    m_radarDrawn = true;
    seekarte->showBitmap(m_radarBitmap);
}

void PositioningModule::RadarWarning_distanceClick()
{
    // E.g. "344x344" while the paint box keeps the size set in plug().
    if (showMessage)
        showMessage(QString::number(seekarte->width()) + QLatin1Char('x') +
                    QString::number(seekarte->height()));
}

void PositioningModule::applySkin(const SkinImages &skin)
{
    // A skin without this image gives a null image, and the picture is then left as it is.
    m_radarBackground = skin.get(QStringLiteral("karte1"));
    // Until the first drawing the paint box shows the bare map.
    if (!m_radarDrawn && !m_radarBackground.isNull()) {
        QPainter painter(&m_radarBitmap);
        painter.drawImage(m_radarBitmap.rect(), m_radarBackground);
        painter.end();
        seekarte->showBitmap(m_radarBitmap);
    }
}

void PositioningModule::MinMaxRadarImage1ButtonBack(quint16 meaning)
{
    TBMW7erMovePanel *menu = m_poi->mover(QStringLiteral("Radar_Mover_Menue"));
    // The wheel's back events act only while the option menu is parked; C then opens the menu and
    // Q slides the radar away.
    if (!menu->isParked())
        return;
    if (meaning == vk::C)
        menu->MoveIn();
    else if (meaning == vk::Q)
        m_poi->mover(QStringLiteral("radar_mover"))->MoveOut();
}

void PositioningModule::loadSettings(const IniFile &ini, bool readFailed)
{
    readPositioningSettings(ini, readFailed, m_programFolder, settings);
    // Each widget is tested, so this can run before plug(); the ones not there yet get their
    // values when created.
    if (m_log) {
        m_log->seedList(settings.lastLogEntry);
        m_log->Edit8 = settings.Edit8;
    }
    if (m_logFolder)
        m_logFolder->setPath(settings.Edit8);
    if (m_gpsSettings)
        m_gpsSettings->showWarningSound(settings.Edit9);
    // The drivers log always starts private.
    settings.Global_log = false;
}

void PositioningModule::saveSettings(SettingsWriter &w) const
{
    // A copy of the settings with the live values laid over it: the processor's kilometres, the
    // warner's switch and the log's own Global_log flag.
    PositioningSettings now = settings;
    now.TotalKilometres = m_positioning->processor().TotalKilometres;
    now.Global_radarwarning = m_positioning->warner().Global_radarwarning();
    now.Global_log = m_log->Global_log;
    const QStringList entries = m_log->entries();
    const QString last = entries.isEmpty() ? QString() : entries.last();
    // An empty log list writes no last entry, so the stored one stays in the file.
    writePositioningSettings(w, now, entries.isEmpty() ? nullptr : &last);
}

void PositioningModule::applySettings()
{
    // The receiver is on when its box is checked or a port was given on the command line.
    m_positioning->applySettings(settings.GPSMouseEnabledBox || !portForThisRun.isEmpty(),
                                 settings.Global_radarwarning, settings.RadioGroup3,
                                 portDevice(settings.RadioGroup3), settings.Edit9);
    showCameraState();
    m_gpsSettings->showSettings(settings.GPSMouseEnabledBox, settings.RadioGroup3);
    // The counter as stored, until the first fix moves it.
    if (m_log)
        m_log->showKilometres(QString::number(std::lround(settings.TotalKilometres)));
}

void PositioningModule::startPort()
{
    m_positioning->startPort();
}

void PositioningModule::loadSpeedCams(const QString &programFolder)
{
    m_positioning->loadSpeedCams(programFolder);
}

void PositioningModule::showCameraState()
{
    // Refreshes the menu's state, the camera readings and the POI marker in the top bar from the
    // same warner.
    const SpeedCamWarner &warner = m_positioning->warner();
    m_radarMenu->showState(warner);
    m_gpsPanel->showCameraLabels(warner);
    sensorlabel->setVisible(warner.sensorlabelVisible);
}

} // namespace velmo
