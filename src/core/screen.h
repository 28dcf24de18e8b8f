#pragma once

#include "core/keytable.h"
#include "core/screenid.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace velmo {

class ColourRules;
class ControlRegistry;
class Core;
class FolderPicker;
class HapticsControl;
class IniFile;
class SettingsWriter;
class Timers;
struct SkinImages;

// Switching screens, as every screen asks for it. The shell's navigator is
// the one real one.
class Navigation
{
public:
    virtual ~Navigation() = default;
    // The whole switch: the screen's own row, with its title, selection,
    // slides and haptic feel.
    virtual void SetScreen(ScreenId screen) = 0;
    virtual ScreenId currentScreen() const = 0;
    // Only the page stack: the rows call it at their point of the row.
    virtual void showPage(ScreenId screen) = 0;
    // The title over the screens (MP3AudiPanelTopMidLabel): shown with a
    // text, or just given one.
    virtual void showTitle(const QString &text) = 0;
    virtual void setTitleText(const QString &text) = 0;
    virtual QString titleText() const = 0;
    // Captions of the main and media menus.
    virtual QString mainCaption(int index) const = 0;
    virtual QString mediaCaption(int index) const = 0;
    // The main menu, with the film options' timer stopped.
    virtual void Button5Click() = 0;
    virtual void FadeScreenOut() = 0;
    virtual void FadeScreenIn() = 0;
    virtual void moveCursor(QPoint position) = 0;
    virtual void repaint() = 0;
};

class Screen;

// Where modules put what they bring: screens onto their pages, pages into
// the settings notebook.
class ScreenRegistry
{
public:
    virtual ~ScreenRegistry() = default;
    // Takes the screen's page; a screen registered for a page that already
    // has one (a stand-in) replaces it.
    virtual void addScreen(Screen *screen) = 0;
    // Content for a page of the settings notebook, by its index there;
    // contents of one page stand side by side, sharing its width by stretch.
    virtual void addSettingsPage(int notebookPage, QWidget *content, int stretch = 1) = 0;
    // What a key of the settings screen does while the notebook shows that
    // page (T, Z, F8, F9): the page's owner knows.
    virtual void addSettingsKey(int notebookPage, quint16 key, std::function<void()> action) = 0;
    // A page that opens something of its own over itself (a dialog) or lets
    // the turn choose among its buttons is asked first for every key but F3
    // while the notebook shows it; `take` returns whether it used the key.
    // A push it used brings the settings wheel back up without turning the
    // page or leaving.
    virtual void addSettingsKeyTaker(int notebookPage, std::function<bool(quint16 key)> take) = 0;
};

// What a screen or a module is handed when it plugs into the shell.
struct ShellContext
{
    ScreenRegistry &screens;
    Core &core;
    Timers &timers;
    Navigation &navigation;
    HapticsControl &haptics;
    ControlRegistry &controls;
    KeyInput &keys;
    // The whole window, for panels that lie over every screen.
    QWidget *window;
    // The main menu's top bar, where the status read-outs sit.
    QWidget *topBar;
    // Where a screen's controls get the shell's colours, by object name.
    ColourRules *colours;
    // Folders and files chosen over the window, with the keys still working.
    FolderPicker *folderPicker = nullptr;
    // A message over whatever screen shows, gone after `ms` milliseconds.
    std::function<void(const QString &message, int ms)> showInfo = nullptr;
};

// One screen of the shell: a page of the window, its row of SetScreen, its
// keys, its back behaviour, the controls it colours, its timers and its
// settings. A screen is written in its subsystem's folder and registered by
// that subsystem's module; the window never names it.
class Screen : public QObject, public KeyTable
{
    Q_OBJECT
public:
    explicit Screen(ScreenId id, QObject *parent = nullptr) : QObject(parent), m_id(id) {}

    ScreenId id() const { return m_id; }
    QWidget *page() const { return m_page; }

    // Once, when plugged in: builds the widgets on `page`, creates its
    // timers by name, connects its wheels' back events.
    void plugInto(ShellContext &shell, QWidget *page)
    {
        m_page = page;
        build(shell);
    }

    // Its row of SetScreen; it shows its page itself, at its point of the row.
    virtual void activate(Navigation &navigation) = 0;

    // The screen stage of the key dispatcher asks this while the page shows.
    // Screens without keys leave it to let every key pass.
    virtual bool hasKeys() const { return false; }
    KeyFlow handleKey(quint16) override { return KeyFlow::Continue; }
    // Where in the screen stage its table is asked (see keyStageRank).
    virtual int keyRank() const { return keyStageRank(m_id); }

    // Its own keys of the settings file, read at start and written at every save.
    virtual void loadSettings(const IniFile &, bool /*readFailed*/) {}
    virtual void saveSettings(SettingsWriter &) const {}
    // The skin's pictures, once loaded.
    virtual void applySkin(const SkinImages &) {}
    // The program ends.
    virtual void shutdown() {}

protected:
    virtual void build(ShellContext &shell) = 0;

private:
    ScreenId m_id;
    QWidget *m_page = nullptr;
};

} // namespace velmo
