/*
 * Builds and wires the shell's look: the main-picture screen with its wallpaper list, the
 * brightness knob, the status bar indicators and the screen, colour and main-image settings pages.
 * plug() has to run first, because it stores the core and creates every widget, page and helper
 * that the other methods dereference. The wallpaper state is shared: FileListBox1 and
 * Global_filelist_index are handed by reference to MainImageSettingsPage, which steps through them
 * and writes the chosen path into Edit1, while wallpaperSelection mirrors the index here. At
 * start-up readWallpapers() fills the list, findStoredWallpaper() finds Edit1 in it and
 * showStoredMainPicture() displays it.
 */
#include "shell/lookmodule.h"

#include "controls/folderfield.h"
#include "controls/textlistbox.h"
#include "core/core.h"
#include "core/settingspages.h"
#include "core/simplescreen.h"
#include "core/skinloader.h"
#include "core/timers.h"
#include "input/keys.h"
#include "input/menukeys.h"
#include "platform/platform.h"
#include "shell/colorbinding.h"
#include "shell/colorscheme.h"
#include "shell/connectoroverlay.h"
#include "shell/lookpages.h"
#include "shell/mainwindow.h"
#include "shell/menuscreen.h"
#include "shell/settings.h"
#include "shell/statusbar.h"
#include "shell/statusbarwidgets.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QVBoxLayout>

namespace velmo {

namespace {
// Notebook pages of the look.
constexpr int kScreenNotebookPage = notebook::ScreenPage;
constexpr int kColorNotebookPage = notebook::ColorPage;
constexpr int kMainImageNotebookPage = notebook::MainImagePage;

// A click on the main picture puts the shell away (minimised).
class MinimiseOnClick : public QObject
{
public:
    // Installed on Image1: a left press minimises the shell window and is consumed, and every
    // other event passes on.
    MinimiseOnClick(WindowSystem &windows, QWidget *window, QObject *parent)
        : QObject(parent), m_windows(windows), m_window(window)
    {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_windows.minimize(m_window);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    WindowSystem &m_windows;
    QWidget *m_window;
};
} // namespace

LookModule::LookModule(Settings &settings, const Platform &platform, TForm1 &window,
                       QObject *parent)
    : Module(parent), m_settings(settings), m_platform(platform), m_window(window),
      m_colorScheme(std::make_unique<ColorScheme>(settings))
{}

LookModule::~LookModule() = default;

void LookModule::plug(ShellContext &shell)
{
    m_core = &shell.core;
    Core &core = shell.core;

    // The screen's callback shows the page of ScreenId::Audio_Play.
    m_mainPicture = new SimpleScreen(
        ScreenId::Audio_Play, {}, {}, {},
        [](SimpleScreen &, Navigation &nav) { nav.showPage(ScreenId::Audio_Play); }, this);
    Navigation &nav = shell.navigation;
    // The controller steps the wallpaper forward and back, or goes to the Start screen. The last
    // callback keeps a reference to shell.navigation, so that object must outlive the keys.
    m_mainPicture->setKeys(std::make_unique<MainPictureKeys>(
        core, [this] { stepWallpaper(+1); }, [this] { stepWallpaper(-1); },
        [&nav] { nav.SetScreen(ScreenId::Start); }));
    shell.screens.addScreen(m_mainPicture);
    // A child of the screen page, lowered so the page's other widgets stay above the picture.
    Image1 = new QLabel(m_mainPicture->page());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // The filter is parented to the module and is deleted with it.
    Image1->installEventFilter(new MinimiseOnClick(*m_platform.windows, &m_window, this));
    Image1->lower();

    m_brightness = std::make_unique<BrightnessKnob>(core, *m_platform.gamma);

    m_statusBar = new StatusBarWidgets(shell.topBar);
    m_statusBar->connectionPanel = m_window.connectionPanel();
    m_status = std::make_unique<StatusIndicators>(core, *m_statusBar);
    NamedTimer *clock = shell.timers.get(QStringLiteral("Clocktimer"));
    NamedTimer *cpu = shell.timers.get(QStringLiteral("cputimer"));
    connect(clock, &NamedTimer::timeout, this, [this] { m_status->ClocktimerTimer(); });
    connect(cpu, &NamedTimer::timeout, this, [this] { m_status->CPUTimerTimer(); });
    // The clock and the load meter tick on whole seconds, together with the
    // online watch: an idle shell wakes once a second, not once per timer.
    clock->setTimerType(Qt::VeryCoarseTimer);
    cpu->setTimerType(Qt::VeryCoarseTimer);
    connect(m_statusBar, &StatusBarWidgets::gpsLabelClicked, &m_window,
            &TForm1::showVirtualController);
    // Without power events the indicators receive no power broadcasts.
    if (m_platform.powerEvents)
        connect(m_platform.powerEvents, &PowerEvents::powerBroadcast, this,
                [this](int event) { m_status->WMPowerBroadcast(event); });

    m_screenPage = new ScreenSettingsPage(*m_brightness);
    shell.screens.addSettingsPage(kScreenNotebookPage, m_screenPage);
    m_colorPage = new ColorSettingsPage(*m_colorScheme, m_settings, core);
    // These forwarders read the module's callbacks at call time, so saveSettings and restart may
    // be set after plug().
    m_colorPage->saveSettings = [this] {
        if (saveSettings)
            saveSettings();
    };
    m_colorPage->restart = [this] {
        if (restart)
            restart();
    };
    shell.screens.addSettingsPage(kColorNotebookPage, m_colorPage);
    // The list and the index are passed by reference: the page sees later reads of the folder, and
    // its steps write the index back here.
    m_mainImagePage =
        new MainImageSettingsPage(core, m_settings, FileListBox1, Global_filelist_index);
    m_mainImagePage->showMainPicture = [this](const QImage &image) {
        Image1->setPixmap(QPixmap::fromImage(image));
    };
    shell.screens.addSettingsPage(kMainImageNotebookPage, m_mainImagePage, 3);

    auto *mouse = new QWidget;
    mouse->setObjectName(QStringLiteral("MouseColumn"));
    mouse->setStyleSheet(FolderField::styleSheet());
    auto *mouseLayout = new QVBoxLayout(mouse);
    mouseLayout->setContentsMargins(6, 6, 6, 6);
    MouseEnabledBox = new QCheckBox(QStringLiteral("Mouse Enabled"), mouse);
    MouseEnabledBox->setObjectName(QStringLiteral("MouseEnabledBox"));
    MouseEnabledBox->setFocusPolicy(Qt::NoFocus);
    mouseLayout->addWidget(MouseEnabledBox);
    mouseLayout->addStretch();
    // clicked fires only on a user's click, not on setChecked(), so showSettings() can tick the
    // box without touching the cursor.
    connect(MouseEnabledBox, &QCheckBox::clicked, this, [this](bool on) {
        m_settings.MouseEnabledBox = on;
        m_platform.windows->setCursorVisible(on);
    });
    shell.screens.addSettingsPage(notebook::DirsStuff, mouse, 0);

    // The controller on these pages: brightness by eight, colour scheme and
    // main picture one step.
    const auto knobBy = [this](int delta) {
        return [this, delta] {
            QSlider *knob = m_screenPage->Knob1;
            knob->setValue(knob->value() + delta);
        };
    };
    shell.screens.addSettingsKey(kScreenNotebookPage, vk::F8, knobBy(+8));
    shell.screens.addSettingsKey(kScreenNotebookPage, vk::F9, knobBy(-8));
    // A failing step is reported under its code, and the key handler simply returns.
    shell.screens.addSettingsKey(kColorNotebookPage, vk::F8, [this, &core] {
        core.guarded("0112", [this] { m_colorPage->stepColourScheme(+1); });
    });
    shell.screens.addSettingsKey(kColorNotebookPage, vk::F9, [this, &core] {
        core.guarded("0114", [this] { m_colorPage->stepColourScheme(-1); });
    });
    // Button21 is "Next" and Button22 is "Prev".
    shell.screens.addSettingsKey(kMainImageNotebookPage, vk::F8,
                                 [this] { m_mainImagePage->Button21Click(); });
    shell.screens.addSettingsKey(kMainImageNotebookPage, vk::F9,
                                 [this] { m_mainImagePage->Button22Click(); });
}

void LookModule::addConnectors(MenuScreen *mainMenu, MenuScreen *mediaMenu)
{
    for (MenuScreen *menu : {mainMenu, mediaMenu}) {
        // Hosting the overlay on the list's parent lets the line run outside the list, over the
        // wheel.
        auto *line =
            new ConnectorOverlay(menu->list(), ConnectorList::Menu, menu->list()->parentWidget());
        line->raise();
    }
}

void LookModule::applySkin(const SkinImages &skin)
{
    m_statusBar->setSpeedShieldPicture(skin.get(QStringLiteral("speedshield")));
    m_screenPage->setTestPicture(skin.get(QStringLiteral("Image5")));
}

void LookModule::readWallpapers()
{
    // If the block fails part way, the list may be left cleared or partly filled.
    m_core->guarded("0009", [&] {
        const QDir dir(m_core->programFile(QStringLiteral("wallpaper")));
        FileListBox1.clear();
        // Only files matching the two patterns are taken, sorted by name without regard to case.
        for (const QString &f : dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.gif")},
                                              QDir::Files, QDir::Name | QDir::IgnoreCase))
            FileListBox1 << dir.filePath(f);
        // An empty folder leaves no selection (-1); otherwise the first file is selected.
        wallpaperSelection = FileListBox1.isEmpty() ? -1 : 0;
    });
}

void LookModule::findStoredWallpaper()
{
    // On a match both values point at it. With no match, wallpaperSelection ends on the last file
    // (three files give 2) and Global_filelist_index keeps its old value. An empty list changes
    // neither.
    for (int i = 0; i < FileListBox1.size(); ++i) {
        wallpaperSelection = i;
        if (FileListBox1.at(i) == m_settings.Edit1) {
            Global_filelist_index = i;
            break;
        }
    }
}

bool LookModule::showStoredMainPicture()
{
    // No stored path, or a file that no longer exists, counts as success with nothing shown; only
    // an existing file that cannot be decoded gives false.
    if (m_settings.Edit1.isEmpty() || !QFileInfo::exists(m_settings.Edit1))
        return true;
    const QImage image(m_settings.Edit1);
    if (image.isNull())
        return false;
    Image1->setPixmap(QPixmap::fromImage(image));
    return true;
}

void LookModule::stepWallpaper(int delta)
{
    // The same steps as the settings page's "Next"/"Prev": Edit1, preview, Image1.
    m_mainImagePage->stepPicture(delta);
    // The page has just moved the shared index; the selection follows it.
    wallpaperSelection = Global_filelist_index;
}

void LookModule::changecolors()
{
    // Controls that appeared since the last call are coloured too.
    ColorBinding::bindAll(m_colorScheme->registry, &m_window);
    m_colorScheme->changecolors();
}

QString LookModule::brightnessText() const
{
    // Before plug() there is no page, and the text is empty.
    return m_screenPage ? m_screenPage->brightnessText() : QString();
}

void LookModule::ShowDiskCapacity()
{
    // Without audioRoot the indicators get an empty folder.
    m_status->ShowDiskCapacity(audioRoot ? audioRoot() : QString());
}

void LookModule::showSettings()
{
    // setChecked() does not emit clicked, so showing the setting leaves the cursor as it is.
    MouseEnabledBox->setChecked(m_settings.MouseEnabledBox);
    m_colorPage->showSettings();
    m_mainImagePage->showSettings();
}

} // namespace velmo
