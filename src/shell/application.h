#pragma once

#include "core/colourrule.h"
#include "core/controlregistry.h"
#include "core/core.h"
#include "core/module.h"
#include "core/screen.h"
#include "core/services.h"
#include "core/skinloader.h"
#include "core/timers.h"
#include "platform/firstframe.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "shell/startup.h"

#include <QObject>

#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;

namespace velmo {

class CanBus;
class CanModule;
class KeyDispatcher;
class KeyboardRoad;
class LookModule;
class MediaModule;
class MenuScreen;
class MinMaxWheel;
class Navigator;
class OnlineModule;
class Positioning;
class PositioningModule;
class SettingsNotebook;
class SettingsScreen;
class ShellKeys;
class TBMW7erMovePanel;
class TForm1;

// The haptic feel as the screens set it: to the car, or wherever a test
// points it.
class HapticsRelay final : public HapticsControl
{
public:
    HapticsControl *target = nullptr;
    void SetHaptics(int mode, int position, int detents) override
    {
        if (target)
            target->SetHaptics(mode, position, detents);
    }
};

// The program: it builds the window, the navigator, the key dispatcher and
// the modules (the bus, positioning, media, online, the look, the shell's own
// screens), runs the start-up sequence and the settings file, and carries out
// the exit options. The modules plug their screens in through ScreenRegistry.
class Application : public QObject, private ScreenRegistry, private ColourRules
{
    Q_OBJECT
public:
    Application(const Platform &platform, const QStringList &arguments,
                const QString &programFolder, QObject *parent = nullptr);
    ~Application() override;

    // The start-up sequence; runs once.
    void FormCreate();
    void LoadSettings();
    void SaveSettings();

    void YesShutdownPanelClick();
    void restartpanelClick();
    // A click on the tacho overlay's read-outs: demo values.
    void NAV_SOG_BIGClick();
    void SetScreen(int page);
    void BringSelfToForegroundTimerTimer();

    // A skin file was missing: the shell must end without being shown.
    bool terminateRequested() const { return m_terminate; }

    // A module brought in from outside the shell (a later subsystem, a
    // test's): it plugs in like the built-in ones, before FormCreate.
    void addModule(Module *module);

    TForm1 *window() const { return m_window.get(); }
    Core &core() { return m_core; }
    Timers &timers() { return m_timers; }
    Settings &settings() { return m_settings; }
    QString settingsPath() const { return m_settingsPath; }
    const SkinImages &skin() const { return m_skin; }
    int currentScreen() const;
    Navigator &navigator() { return *m_navigator; }
    KeyDispatcher &dispatcher() { return *m_dispatcher; }
    ControlRegistry &controls() { return m_controls; }
    MenuScreen *startMenu() const { return m_startMenu; }
    MenuScreen *mediaMenu() const { return m_mediaMenu; }
    SettingsScreen *settingsScreen() const { return m_settingsScreen; }
    SettingsNotebook *settingsNotebook() const;
    MinMaxWheel *wheel(const QString &name) const { return m_controls.wheel(name); }
    TBMW7erMovePanel *mover(const QString &name) const { return m_controls.mover(name); }
    CanModule &can() { return *m_can; }
    CanBus &canBus();
    PositioningModule &positioningModule() { return *m_positioning; }
    Positioning &positioning();
    LookModule &look() { return *m_look; }
    MediaModule &media() { return *m_media; }
    OnlineModule &online() { return *m_online; }
    QLabel *MP3AudiPanelTopMidLabel = nullptr;
    QPlainTextEdit *SysMemo = nullptr;

    // Where the screens' haptic feel goes (the car, unless a test listens).
    void setHaptics(HapticsControl *h) { m_haptics.target = h; }

    // List files read at start-up.
    QList<ListEntry> rssEntries, stationEntries, urlEntries;
    QStringList weatherlistbox;
    bool connectionManagerFound = false;

signals:
    // The program is ending through one of its own paths (exit option,
    // restart): the application quits after the window has closed.
    void quitRequested();

private:
    // ScreenRegistry
    void addScreen(Screen *screen) override;
    void addSettingsPage(int notebookPage, QWidget *content, int stretch) override;
    void addSettingsKey(int notebookPage, quint16 key, std::function<void()> action) override;
    void addSettingsKeyTaker(int notebookPage, std::function<bool(quint16 key)> take) override;
    // ColourRules
    void addColourRule(const ColorRule &rule) override;

    void plugModule(Module *module);
    void createShellScreens();
    void wireSubsystems();
    void FormCloseQuery();
    void FormDestroy();
    void readListFiles();
    void logStartupLines();
    void applyBusSettings();
    void loadSkinFiles();
    void showMenuCaptions();
    void openPorts();
    void endProgram();
    QString comDevice(int radioGroupItem, int builtInItem) const;
    // Blocks the user-interface thread; the title's new text is painted first.
    void pauseShowing(int ms);

    Platform m_platform;
    // Work the parts leave until the first frame is shown; made before them.
    FirstFrameGate m_firstFrame;
    Core m_core;
    Timers m_timers;
    Settings m_settings;
    SettingsDefaults m_defaults;
    SkinImages m_skin;
    QStringList m_arguments;
    QString m_settingsPath;
    bool m_terminate = false;
    bool m_destroyed = false;

    std::unique_ptr<TForm1> m_window;
    ControlRegistry m_controls;
    HapticsRelay m_haptics;
    std::unique_ptr<ShellKeys> m_keysHost;
    std::unique_ptr<KeyDispatcher> m_dispatcher;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<ShellContext> m_context;
    KeyboardRoad *m_keyboardRoad = nullptr;
    // In plugging order; they shut down in the reverse order.
    std::vector<Module *> m_modules;

    MenuScreen *m_startMenu = nullptr;
    MenuScreen *m_mediaMenu = nullptr;
    SettingsScreen *m_settingsScreen = nullptr;
    LookModule *m_look = nullptr;
    PositioningModule *m_positioning = nullptr;
    CanModule *m_can = nullptr;
    MediaModule *m_media = nullptr;
    OnlineModule *m_online = nullptr;
};

} // namespace velmo
