#pragma once

#include "input/canhost.h"
#include "platform/platform.h"
#include "core/core.h"
#include "shell/services.h"
#include "shell/settings.h"
#include "shell/skinloader.h"
#include "shell/startup.h"
#include "core/timers.h"

#include <QHash>
#include <QList>

#include <QWidget>
#include <functional>

#include <array>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace velmo {

class BrightnessKnob;
class CanBus;
class CanUsbPage;
class ColorScheme;
class ColorSettingsPage;
class InternetConnectionPanel;
class MainImageSettingsPage;
class OverlayToggles;
class ScreenSettingsPage;
class StatusBarWidgets;
class StatusIndicators;
class TachoPanel;
class KeyDispatcher;
class KeyboardRoad;
class ShellKeys;
class CarStatusView;
class GpsPanel;
class GpsSettingsBox;
class RadarMenu;
class MenuScreen;
class Positioning;
class MinMaxWheel;
class SettingsNotebook;
class TEZTexturePanel;
class VirtualControllerPanel;

// Page indices of MP3Con.
enum Screen {
    Audio_Play = 0,
    Audio_Select,
    Start,
    SettingsScreen,
    Video_Play,
    Video_Select,
    POI,
    Media,
    Fahrtenbuch,
    MapPointMap,
    Camera,
    FileMan,
    GoogleEarth,
    RSS,
    unusedatthistime,
    Browser,
    Weather,
    Webradio,
    Functions,
    ScreenCount
};

// The shell's main window: the composition root. It owns the pages, the
// timers and one object per subsystem, runs the start-up sequence, and
// carries out the exit options. Screen behaviour lives in the screens' own
// classes.
class TForm1 : public QWidget, private CanHost
{
    Q_OBJECT
public:
    TForm1(const Platform &platform, const QStringList &arguments, const QString &programFolder,
           QWidget *parent = nullptr);
    ~TForm1() override;

    // The start-up sequence; runs once.
    void FormCreate();
    void LoadSettings();
    void SaveSettings();

    void YesShutdownPanelClick();
    void restartpanelClick();
    void SetScreen(int page);
    void BringSelfToForegroundTimerTimer();

    // A skin file was missing: the shell must end without being shown.
    bool terminateRequested() const { return m_terminate; }

    Core &core() { return m_core; }
    Timers &timers() { return m_timers; }
    Settings &settings() { return m_settings; }
    QString settingsPath() const { return m_settingsPath; }
    const SkinImages &skin() const { return m_skin; }
    QStackedWidget *pages() const { return MP3Con; }
    int currentScreen() const;
    MenuScreen *startMenu() const { return m_startMenu; }
    SettingsNotebook *settingsNotebook() const { return m_notebook; }
    MinMaxWheel *wheel(const QString &name) const { return m_wheels.value(name); }
    Positioning &positioning() { return *m_positioning; }
    CanBus &canBus() { return *m_can; }
    CarStatusView *carStatus() const { return m_carStatus; }
    CanUsbPage *canUsbPage() const { return m_canPage; }
    StatusBarWidgets *statusBar() const { return m_statusBar; }
    StatusIndicators &status() { return *m_status; }
    ColorScheme &colorScheme() { return *m_colorScheme; }
    BrightnessKnob &brightness() { return *m_brightness; }

    // The one road every input takes: the key dispatcher. Failures are
    // swallowed; until the dispatcher is wired the key goes nowhere.
    void PressKey(quint16 vk);
    std::function<void(quint16)> keyRoad;
    GpsPanel *gpsPanel() const { return m_gpsPanel; }
    RadarMenu *radarMenu() const { return m_radarMenu; }
    GpsSettingsBox *gpsSettings() const { return m_gpsSettings; }

    // The info panel: a message that disappears after `ms` milliseconds.
    void showInfo(const QString &message, int ms);
    void InfoPanel_DisappearTimerTimer();
    void Disable_ImageClick();
    QWidget *InfoPanel = nullptr;
    QLabel *InfoMessage = nullptr;
    QWidget *Disable_panel = nullptr;
    MenuScreen *mediaMenu() const { return m_mediaMenu; }

    void setMediaServices(MediaServices *m) { m_media = m; }
    void setHaptics(HapticsControl *h) { m_haptics = h; }
    HapticsControl *haptics() const { return m_haptics; }
    KeyDispatcher &dispatcher() { return *m_dispatcher; }

    // The overlays over the whole window: the tacho and the connection panel.
    bool tachoPanelVisible() const;
    void setTachoPanelVisible(bool visible);
    bool internetConnectionPanelVisible() const;
    void setInternetConnectionPanelVisible(bool visible);
    void ShowDiskCapacity();
    // Next (+1) or previous (-1) main-screen picture of the wallpaper folder.
    void stepWallpaper(int delta);
    // Applies a display brightness (0..256, 128 normal); the look subsystem
    // sets the gamma ramp. Fades call it nine times.
    std::function<void(int)> SetBrightness;
    // Blocking pause used by the fades; tests record it instead.
    std::function<void(int)> blockFor;

    void FadeScreenOut();
    void FadeScreenIn();
    void Button5Click();
    void MinMaxImage1ButtonBack();
    void MinMaxUltraImage1ButtonBack();
    void MinMaxSettingsImage1ButtonBack();
    void BitBtn1Click();

    bool MovieActive = false;
    bool online = false;
    class TBMW7erMovePanel *mover(const QString &name) const { return m_movers.value(name); }
    QLabel *titleLabel(const QString &name) const { return m_titles.value(name); }
    void setOnlineServices(OnlineServices *o) { m_online = o; }

    // List files read at start-up.
    QList<ListEntry> rssEntries, stationEntries, urlEntries;
    QStringList weatherlistbox;
    QStringList loglist;
    QStringList FileListBox1; // wallpaper files, full paths
    int Global_filelist_index = 0;
    int wallpaperSelection = -1;
    bool connectionManagerFound = false;

    QLabel *MP3AudiPanelTopMidLabel = nullptr;
    QLabel *Label16 = nullptr;
    QPlainTextEdit *SysMemo = nullptr;
    VirtualControllerPanel *Panel18 = nullptr;

signals:
    // The program is ending through one of its own paths (exit option,
    // restart): the application quits after the window has closed.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCloseQuery();
    void FormDestroy();
    void readListFiles();
    void logStartupLines();
    void loadSkinFiles();
    void showMenuCaptions();
    void openPorts();
    void endProgram();
    // Blocks the user-interface thread; the label's new text is painted first.
    void pauseShowing(int ms);

    Platform m_platform;
    Core m_core;
    Timers m_timers;
    Settings m_settings;
    SettingsDefaults m_defaults;
    SkinImages m_skin;
    QStringList m_arguments;
    QString m_settingsPath;
    bool m_terminate = false;
    bool m_destroyed = false;
    bool m_ending = false;

    MediaServices m_noMedia;
    OnlineServices m_noOnline;
    MediaServices *m_media = &m_noMedia;
    HapticsControl m_noHaptics;
    HapticsControl *m_haptics = &m_noHaptics;
    QHash<QString, class TBMW7erMovePanel *> m_movers;
    QHash<QString, QLabel *> m_titles;
    bool m_firstLogVisit = true;
    void createMovers();
    void slideInIfOut(const QString &name);
    void moveOutComplete(const QString &name);
    QString mainCaption(int i) const;
    QString mediaCaption(int i) const;
    void showTitle(const QString &text);
    OnlineServices *m_online = &m_noOnline;

    QWidget *EZTexturePanel1 = nullptr;
    QStackedWidget *MP3Con = nullptr;
    std::array<QWidget *, ScreenCount> m_pages{};
    QLabel *Image1 = nullptr;
    MenuScreen *m_startMenu = nullptr;
    MenuScreen *m_mediaMenu = nullptr;
    SettingsNotebook *m_notebook = nullptr;
    QHash<QString, MinMaxWheel *> m_wheels;
    std::unique_ptr<Positioning> m_positioning;
    std::unique_ptr<CanBus> m_can;
    std::unique_ptr<ShellKeys> m_keysHost;
    std::unique_ptr<KeyDispatcher> m_dispatcher;
    KeyboardRoad *m_keyboardRoad = nullptr;
    TachoPanel *m_tachoPanel = nullptr;
    InternetConnectionPanel *m_connectionPanel = nullptr;
    std::unique_ptr<OverlayToggles> m_overlays;
    StatusBarWidgets *m_statusBar = nullptr;
    std::unique_ptr<StatusIndicators> m_status;
    std::unique_ptr<ColorScheme> m_colorScheme;
    std::unique_ptr<BrightnessKnob> m_brightness;
    ScreenSettingsPage *m_screenPage = nullptr;
    ColorSettingsPage *m_colorPage = nullptr;
    MainImageSettingsPage *m_mainImagePage = nullptr;
    void createLook();
    void changecolors();
    std::unique_ptr<HapticsControl> m_canHaptics;
    CarStatusView *m_carStatus = nullptr;
    CanUsbPage *m_canPage = nullptr;

    // What the bus reports and asks for.
    void pressKey(quint16 vk) override { PressKey(vk); }
    void canTrace(const QString &text) override;
    void sendCANFrame(const QString &text) override;
    bool debugMode() const override { return m_core.DebugMode; }
    void debugOutput(const QString &text) override { m_core.debugOut(text); }
    void speak(const QString &word) override;
    void repaint() override { update(); }
    void setParkDistance(int sensor, int value, int barPosition) override;
    int steeringDialAngle() const override;
    void setSteeringDialAngle(int buttonAngle) override;
    void setSteeringAngleText(const QString &text) override;
    void setLights(const CanLights &lights) override;
    void setGear(const QString &gear) override;
    void setAwayStatus(const QString &text) override;
    void setDisablePanelVisible(bool visible) override;
    void hideStatusOverlays() override;
    void slidePdcMover(bool in) override;
    void setIDriveEncoderText(const QString &text) override;
    void setPushClass(const QString &text) override;
    GpsPanel *m_gpsPanel = nullptr;
    RadarMenu *m_radarMenu = nullptr;
    GpsSettingsBox *m_gpsSettings = nullptr;
    QLabel *sensorlabel = nullptr;
    void showCameraState();
    QString comDevice(int radioGroupItem, int builtInItem) const;
    QLabel *Disable_Image = nullptr;
    void createWheels();
};

// Page names of MP3Con by index.
QString screenName(int page);

} // namespace velmo
