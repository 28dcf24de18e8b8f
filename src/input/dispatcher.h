#pragma once

#include "input/keypatterns.h"
#include "input/keys.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>

class QWidget;

namespace velmo {

class KeyDispatcher;

// One of the two menus: its skinned list, its layer panel and its wheel.
class MenuControl : public ListControl
{
public:
    // index lies within 0 .. count() - 1.
    virtual QString itemText(int index) const = 0;
    virtual void setWheelImageIndex(int index) = 0;
    virtual void nextLayer() = 0;
    virtual void previousLayer() = 0;
};

enum class Menu { Main, Media };

// Everything the dispatcher's own stages reach in the main window.
class DispatcherHost : public Diagnostics,
                       public WheelControl,
                       public FocusControl,
                       public AdjustLook
{
public:
    // Screens.
    virtual int currentScreen() const = 0;
    virtual void SetScreen(int page) = 0;
    virtual void repaint() = 0;
    // Unless SuspendPending: the main window takes the keyboard focus.
    virtual void takeKeyboardFocus() = 0;
    virtual bool suspendPending() const = 0;
    // True while the on-screen keyboard types into the system.
    virtual bool injectingKeys() const = 0;

    // F2: the speed-camera warnings on or off.
    virtual void RadarSystemMessageClick() = 0;
    // Pause and Esc outside the video player: next / previous title.
    virtual void Button9Click() = 0;
    virtual void BitBtn2Click() = 0;
    // Pause and Esc in the video player: seconds forward (negative: back),
    // the position display refreshed, the position panel shown for 8 s.
    virtual void moveVideo(int seconds) = 0;
    virtual void ActiveMovieTimerTimer() = 0;
    virtual void showMovieProgress() = 0;

    // The two overlays covering the window.
    virtual bool tachoPanelVisible() const = 0;
    virtual void setTachoPanelVisible(bool visible) = 0;
    virtual bool internetConnectionPanelVisible() const = 0;
    virtual void setInternetConnectionPanelVisible(bool visible) = 0;
    virtual void ShowDiskCapacity() = 0;

    // The safety notice over a playing video.
    virtual bool panicPanelVisible() const = 0;
    virtual void PanicButtonClick() = 0;

    // The menus and the main menu's title label MP3AudiPanelTopMidLabel.
    virtual MenuControl &menu(Menu which) = 0;
    virtual QString mainMenuTitle() const = 0;

    // Page 0: next and previous main-screen background.
    virtual void Button21Click() = 0;
    virtual void Button22Click() = 0;
};

// The screen stage's tests, in the order they run. Each belongs to one page
// (Panic to any); tables for screens are registered as their screens land.
enum class ScreenSlot {
    RSS,
    Panic,
    Weather,
    VideoPlay,
    FileMan,
    Functions,
    Webradio,
    DriversLog,
    Browser,
    Map,
    Page14,
    MediaMenu,
    GoogleEarth,
    VideoSelect,
    POI,
    Audio,
    MainMenu,
    Camera,
    Settings,
    Page0,
    Count
};
constexpr int kScreenSlotCount = int(ScreenSlot::Count);
// The page a slot is tested on, -1 for every page.
int pageOfSlot(ScreenSlot slot);

// One screen's keys. It runs only while its page is shown, and decides its
// panel states itself; Continue passes the key on down the stage.
class ScreenKeyTable
{
public:
    virtual ~ScreenKeyTable() = default;
    virtual KeyFlow handleKey(quint16 key, KeyDispatcher &dispatcher) = 0;
};

// The seventeen wheels F11 presses and Home releases, in this order. The
// video folder's wheel is not among them.
extern const std::array<const char *, 17> kAllWheels;

// The one road every input takes: keyboard, mouse wheel and the car.
class KeyDispatcher
{
public:
    explicit KeyDispatcher(DispatcherHost &host);
    ~KeyDispatcher();

    // key is written back remapped (F11 and Return become C, Space Q, Alt T,
    // Ctrl Z) and is never cleared: the focused control receives it after.
    // shift is not looked at.
    void FormKeyDown(quint16 &key, Qt::KeyboardModifiers shift = {});
    // The mouse wheel as F8 (down) and F9 (up).
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    // The way in for the car: one key as if pressed without modifiers;
    // every failure inside is dropped.
    void PressKey(quint16 key) noexcept;
    // The keyboard's way in: FormKeyDown with the remapped key written
    // back, and no failure let out into the event loop.
    void keyboardKeyDown(quint16 &key, Qt::KeyboardModifiers shift) noexcept;

    // The key the last dispatch stored, read by the wheels' back handlers
    // when their release animation ends, long after the key.
    quint16 LastKey = 0;

    // Replaces the table of a slot (nullptr empties it). The main menu,
    // media menu, panic check, page 14 and page 0 come installed.
    void setTable(ScreenSlot slot, std::unique_ptr<ScreenKeyTable> table);
    ScreenKeyTable *table(ScreenSlot slot) const;

    DispatcherHost &host() const { return m_host; }

private:
    void screenStage(quint16 key);

    DispatcherHost &m_host;
    std::array<std::unique_ptr<ScreenKeyTable>, kScreenSlotCount> m_tables;
};

// The keys of the main menu (page 2). While its title reads "Shutdown" it
// takes no keys. A caption of a single blank is a barrier the selection
// never crosses.
class MainMenuKeys : public ScreenKeyTable
{
public:
    KeyFlow handleKey(quint16 key, KeyDispatcher &dispatcher) override;
};

// The keys of the media menu (page 7): it steps its layer panel before the
// selection, the main menu after.
class MediaMenuKeys : public ScreenKeyTable
{
public:
    KeyFlow handleKey(quint16 key, KeyDispatcher &dispatcher) override;
};

// Q on the safety notice over a video, on any page.
class PanicKeys : public ScreenKeyTable
{
public:
    KeyFlow handleKey(quint16 key, KeyDispatcher &dispatcher) override;
};

// Page 14 swallows the controller's keys; page 0 flips the background.
class Page14Keys : public ScreenKeyTable
{
public:
    KeyFlow handleKey(quint16 key, KeyDispatcher &dispatcher) override;
};
class Page0Keys : public ScreenKeyTable
{
public:
    KeyFlow handleKey(quint16 key, KeyDispatcher &dispatcher) override;
};

// Feeds the main window's keyboard and mouse wheel into a dispatcher: an
// application event filter. A key press is dispatched once, on its first
// receiver in the window; a remapped key then reaches the focused control as
// its new key (Space arrives as "Q"), the others as they were. Each wheel
// notch (120) is one F8 or F9 and the wheel event ends there. Keys in other
// windows (dialogs) are not the shell's commands.
class KeyboardRoad : public QObject
{
    Q_OBJECT
public:
    KeyboardRoad(KeyDispatcher &dispatcher, QWidget *window, QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyPress(QWidget *receiver, QEvent *event);
    bool wheel(QEvent *event);
    bool inWindow(QObject *watched) const;

    KeyDispatcher &m_dispatcher;
    QPointer<QWidget> m_window;
    bool m_resending = false;
    int m_wheelRest = 0;
};

} // namespace velmo
