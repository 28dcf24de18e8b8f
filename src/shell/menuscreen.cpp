/*
 * One class serves both the main menu and the media menu; the kind given at construction picks the
 * screen id, the key table, the object names, the wheel type and what a wheel push leads to. build
 * must run before activate, applySkin, the wheel handlers or any list accessor, because these
 * dereference m_shell and the widgets it creates. setSkinFolders has to come before applySkin,
 * which takes the folders from the members it stores. The key table steps the list, wheel and
 * layers through the MenuControl methods, and the wheel's back events turn the selected item into
 * a screen change.
 */
#include "shell/menuscreen.h"

#include "controls/crossfader.h"
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/superpanel.h"
#include "controls/textlistbox.h"
#include "core/controlregistry.h"
#include "core/services.h"
#include "core/simplescreen.h"
#include "core/skinloader.h"
#include "core/timers.h"
#include "input/keys.h"
#include "input/menukeys.h"
#include "shell/settings.h"

#include <QLabel>
#include <QWidget>

namespace velmo {

// The main menu is screen Start, the media menu screen Media.
MenuScreen::MenuScreen(Kind kind, KeyDispatcher &dispatcher, Hooks hooks, QObject *parent)
    : Screen(kind == MainMenu ? ScreenId::Start : ScreenId::Media, parent), m_kind(kind),
      m_dispatcher(dispatcher), m_hooks(std::move(hooks))
{
    if (kind == MainMenu)
        m_keys = std::make_unique<MainMenuKeys>(dispatcher, *this, [this] {
            return m_shell ? m_shell->navigation.titleText() : QString();
        });
    else
        m_keys = std::make_unique<MediaMenuKeys>(dispatcher.host(), *this);
}

void MenuScreen::build(ShellContext &shell)
{
    m_shell = &shell;
    QWidget *page = this->page();
    const bool main = m_kind == MainMenu;
    // applySkin looks up pictures by these object names, so changing one breaks its skin lookup.
    m_topBar = new TEZTexturePanel(page);
    m_topBar->setObjectName(main ? QStringLiteral("EZTexturePanel10")
                                 : QStringLiteral("EZTexturePanel19"));
    m_topBar->setGeometry(0, 0, 640, 66);

    m_layers = new TBMW7erSuperPanel(page);
    m_layers->setObjectName(main ? QStringLiteral("BMW7erSuperPanel1")
                                 : QStringLiteral("BMW7erSuperPanel2"));
    m_layers->move(0, 69);

    m_list = new TBMW7erListbox_nofile(page);
    m_list->setObjectName(main ? QStringLiteral("StartMenueBox") : QStringLiteral("MediaMenueBox"));
    // 160 + 480 = 640: the list reaches the window's right edge.
    m_list->setGeometry(160, 69, 480, 450);
    m_list->setFontSize(28);
    m_list->setWholeItemsOnly(true);
    m_list->setTextoffset(100);
    m_list->setBoxoffset(100);

    // Both wheel types are held as TMinMaxImage and report pushes through the MinMaxWheel signal.
    if (main)
        m_wheel = new TMinMaxImage(page);
    else
        m_wheel = new TMinMaxUltraImage(page);
    m_wheel->setObjectName(main ? QStringLiteral("MinMaxImage1")
                                : QStringLiteral("MinMaxUltraImage1"));
    m_wheel->setGeometry(159, 198, 78, 159);
    m_wheel->setScaler(main ? 0.972 : 0.975);
    m_wheel->raise();
    shell.controls.addWheel(m_wheel);
    if (main) {
        connect(m_wheel, &MinMaxWheel::OnButtonBack, this,
                [this](MinMaxWheel *, quint16 meaning) { MinMaxImage1ButtonBack(meaning); });
    } else {
        // Only the media menu gets its own title label; m_title stays null for the main menu,
        // whose activate never touches it.
        m_title = createScreenTitle(QStringLiteral("Label51"), page);
        connect(m_wheel, &MinMaxWheel::OnButtonBack, this,
                [this](MinMaxWheel *, quint16 meaning) { MinMaxUltraImage1ButtonBack(meaning); });
    }
}

KeyFlow MenuScreen::handleKey(quint16 key)
{
    return m_keys->handleKey(key);
}

void MenuScreen::activate(Navigation &nav)
{
    if (m_kind == MainMenu) {
        // Selecting first matters: extended haptics pass selection(), which would otherwise be −1
        // on a fresh list.
        ensureSelection();
        nav.showPage(ScreenId::Start);
        nav.showTitle(m_hooks.mainTitle ? m_hooks.mainTitle() : QString());
        // An unset hook counts as false and gives plain haptics mode 2.
        if (m_hooks.extendedHaptics && m_hooks.extendedHaptics())
            m_shell->haptics.SetHaptics(3, selection(), 7);
        else
            m_shell->haptics.SetHaptics(2);
        return;
    }
    ensureSelection();
    // The window's title and the screen's own label both show caption 0.
    nav.showTitle(nav.mainCaption(0));
    m_title->setText(nav.mainCaption(0));
    nav.showPage(ScreenId::Media);
    m_shell->haptics.SetHaptics(2);
}

void MenuScreen::slideIn(const QString &mover) const
{
    // An unknown mover name does nothing.
    if (TBMW7erMovePanel *panel = m_shell->controls.mover(mover))
        panel->MoveIn();
}

void MenuScreen::slideInIfOut(const QString &mover) const
{
    if (TBMW7erMovePanel *panel = m_shell->controls.mover(mover))
        panel->MoveInIfOut();
}

void MenuScreen::MinMaxImage1ButtonBack(quint16 meaning)
{
    Navigation &nav = m_shell->navigation;
    // Back leaves for Audio_Play whatever is selected; any meaning other than Back or Select is
    // ignored.
    if (meaning == menukey::Back) {
        nav.SetScreen(ScreenId::Audio_Play);
        return;
    }
    if (meaning != menukey::Select)
        return;
    // Item 0 Media, 1 POI, 2 Fahrtenbuch, 3 Settings, 4 Functions, 5 Camera, 6 exit; any other
    // index, −1 included, does nothing.
    switch (selection()) {
    case 0:
        // The switch happens between fading out and fading back in.
        nav.FadeScreenOut();
        nav.SetScreen(ScreenId::Media);
        nav.FadeScreenIn();
        break;
    case 1:
        nav.SetScreen(ScreenId::POI);
        break;
    case 2:
        nav.SetScreen(ScreenId::Fahrtenbuch);
        break;
    case 3:
        nav.SetScreen(ScreenId::Settings);
        slideIn(QStringLiteral("Settings_Mover_Panel"));
        break;
    case 4:
        // Without the hook, or when it returns false, item 4 leaves the screen unchanged.
        if (m_hooks.connectionManager && m_hooks.connectionManager()) {
            nav.SetScreen(ScreenId::Functions);
            slideIn(QStringLiteral("Functionsmover"));
        }
        break;
    case 5:
        nav.SetScreen(ScreenId::Camera);
        break;
    case 6:
        if (m_hooks.exit)
            m_hooks.exit();
        break;
    default:
        break;
    }
}

void MenuScreen::MinMaxUltraImage1ButtonBack(quint16 meaning)
{
    Navigation &nav = m_shell->navigation;
    // The media wheel reports virtual key codes Q and C rather than menukey meanings.
    if (meaning == vk::Q) {
        nav.FadeScreenOut();
        nav.Button5Click();
        nav.FadeScreenIn();
        return;
    }
    if (meaning != vk::C)
        return;
    // Asked once per push; an unset hook means offline, and items 2 to 6 then do nothing but the
    // repaint of item 2.
    const bool online = m_hooks.online && m_hooks.online();
    switch (selection()) {
    case 0:
        // A missing MP3Timer counts as not playing.
        if (const NamedTimer *mp3 = m_shell->timers.get(QStringLiteral("MP3Timer"));
            mp3 && mp3->isActive()) {
            // A title plays: back to both audio views as they were.
            slideInIfOut(QStringLiteral("MP3_Mover_Dir"));
            slideInIfOut(QStringLiteral("MP3_Mover_Play"));
            m_shell->haptics.SetHaptics(2);
            nav.SetScreen(ScreenId::Audio_Select);
            break;
        }
        // Without playback the screen changes first and only the directory view slides in.
        nav.SetScreen(ScreenId::Audio_Select);
        slideInIfOut(QStringLiteral("MP3_Mover_Dir"));
        break;
    case 1:
        // Skipped when already on Video_Select, so the screen is not set again.
        if (nav.currentScreen() != ScreenId::Video_Select)
            nav.SetScreen(ScreenId::Video_Select);
        break;
    case 2:
        if (online) {
            nav.SetScreen(ScreenId::Webradio);
            slideIn(QStringLiteral("InternetradioMover"));
        }
        // Repaints whether or not the screen changed.
        nav.repaint();
        break;
    case 3:
        if (online)
            nav.SetScreen(ScreenId::Browser);
        break;
    case 4:
        if (online) {
            nav.SetScreen(ScreenId::GoogleEarth);
            slideIn(QStringLiteral("Googlemover"));
        }
        break;
    case 5:
        if (online)
            nav.SetScreen(ScreenId::RSS);
        break;
    case 6:
        if (online) {
            nav.SetScreen(ScreenId::Weather);
            slideIn(QStringLiteral("Weathermover"));
        }
        break;
    default:
        break;
    }
}

void MenuScreen::setSkinFolders(const QString &skinFolder, const QString &programFolder)
{
    m_skinFolder = skinFolder;
    m_programFolder = programFolder;
}

void MenuScreen::applySkin(const SkinImages &skin)
{
    const QString &skinFolder = m_skinFolder;
    const QString &programFolder = m_programFolder;
    // The panel's own shape always comes from the program's skin; the
    // loader has already reported a missing layer file.
    m_layers->InitLayers(programFolder);
    // Skin keys are object names: the top bar's own name, the layers' name plus "/0" to "/N", the
    // wheel's plus "/0" to "/6", for example "BMW7erSuperPanel1/3".
    m_topBar->setTexture(skin.get(m_topBar->objectName()), false);

    const QString panel = m_layers->objectName();
    m_layers->setZeroLayer(skin.get(panel + QStringLiteral("/0")));
    for (int i = 1; i <= TBMW7erSuperPanel::kItemLayerCount; ++i)
        m_layers->setItemLayer(i, skin.get(panel + QStringLiteral("/%1").arg(i)));
    // The count is set only after every item layer has its picture.
    m_layers->setLayerCount(TBMW7erSuperPanel::kItemLayerCount);
    m_layers->fader()->setUpdateInterval(12);
    m_layers->NextLayer();

    std::array<QImage, 7> pictures;
    for (int i = 0; i < 7; ++i)
        pictures[size_t(i)] = skin.get(m_wheel->objectName() + QStringLiteral("/%1").arg(i));
    m_wheel->setPictures(pictures);

    m_list->setSkinDir(skinFolder);
    m_list->setSkinPath(skinFolder);
    // The list loads its skin only after both folder settings are in place.
    m_list->LoadSkin();
}

void MenuScreen::setItems(const QStringList &items)
{
    // Cleared first, so the new items replace the old ones instead of being appended.
    m_list->clear();
    m_list->addItems(items);
}

int MenuScreen::selection() const
{
    return m_list->itemIndex();
}

void MenuScreen::ensureSelection()
{
    // An empty list keeps −1; an existing selection is left as it is.
    if (m_list->itemIndex() < 0 && m_list->count() > 0)
        m_list->setItemIndex(0);
}

int MenuScreen::count() const
{
    return m_list->count();
}

bool MenuScreen::setSelectedIndex(int index)
{
    // With 8 items, 8 or −1 returns false and the selection stays as it was.
    if (index < 0 || index >= m_list->count())
        return false;
    m_list->setItemIndex(index);
    return true;
}

QString MenuScreen::itemText(int index) const
{
    return m_list->itemText(index);
}

void MenuScreen::setWheelImageIndex(int index)
{
    m_wheel->setImageIndex(index);
}

void MenuScreen::nextLayer()
{
    m_layers->NextLayer();
}

void MenuScreen::previousLayer()
{
    m_layers->PreviousLayer();
}

} // namespace velmo
