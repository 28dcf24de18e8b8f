#pragma once

#include "core/module.h"

#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;

namespace velmo {

class BrightnessKnob;
class ColorScheme;
class ColorSettingsPage;
class Core;
class MainImageSettingsPage;
class MenuScreen;
class ScreenSettingsPage;
class SimpleScreen;
class StatusBarWidgets;
class StatusIndicators;
class TForm1;
struct Platform;
struct Settings;

// The shell's look: colours, brightness, the main picture on page 0 with its
// wallpaper list, the status bar over the main menu and the settings pages
// that set them.
class LookModule : public Module
{
    Q_OBJECT
public:
    LookModule(Settings &settings, const Platform &platform, TForm1 &window,
               QObject *parent = nullptr);
    ~LookModule() override;

    void plug(ShellContext &shell) override;
    void applySkin(const SkinImages &skin) override;

    // The menus' connector lines.
    void addConnectors(MenuScreen *mainMenu, MenuScreen *mediaMenu);
    // Start-up: the wallpaper list of the program folder.
    void readWallpapers();
    // Start-up: the stored main picture found in the list.
    void findStoredWallpaper();
    // The main picture from Edit1; false when it cannot be read.
    bool showStoredMainPicture();
    // Next (+1) or previous (-1) main-screen picture of the wallpaper folder.
    void stepWallpaper(int delta);
    // Colours onto every control, those made since the last call included.
    void changecolors();
    void ShowDiskCapacity();
    void showSettings();

    std::function<void()> saveSettings;
    // The audio library's folder, whose disk the connection panel measures.
    std::function<QString()> audioRoot;
    std::function<void()> restart;

    QStringList FileListBox1; // wallpaper files, full paths
    int Global_filelist_index = 0;
    int wallpaperSelection = -1;

    ColorScheme &colorScheme() { return *m_colorScheme; }
    BrightnessKnob &brightness() { return *m_brightness; }
    // What BrightnessLabel reads.
    QString brightnessText() const;
    StatusBarWidgets *statusBar() const { return m_statusBar; }
    StatusIndicators &status() { return *m_status; }
    // "Mouse Enabled" on the page "Dirs stuff": the pointer shows or hides at once.
    QCheckBox *MouseEnabledBox = nullptr;

private:
    Settings &m_settings;
    const Platform &m_platform;
    TForm1 &m_window;
    Core *m_core = nullptr;
    std::unique_ptr<ColorScheme> m_colorScheme;
    std::unique_ptr<BrightnessKnob> m_brightness;
    StatusBarWidgets *m_statusBar = nullptr;
    std::unique_ptr<StatusIndicators> m_status;
    ScreenSettingsPage *m_screenPage = nullptr;
    ColorSettingsPage *m_colorPage = nullptr;
    MainImageSettingsPage *m_mainImagePage = nullptr;
    SimpleScreen *m_mainPicture = nullptr;
    QLabel *Image1 = nullptr;
};

} // namespace velmo
