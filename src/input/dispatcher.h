#pragma once

#include "core/keytable.h"
#include "input/keypatterns.h"
#include "input/keys.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>
#include <vector>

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

// What the dispatcher's global stage reaches in the shell, and what the key
// patterns of the screens' tables reach through it.
class DispatcherHost : public Diagnostics,
                       public WheelControl,
                       public FocusControl,
                       public AdjustLook
{
public:
    // The page shown, for the screen stage.
    virtual int currentScreen() const = 0;
    virtual void repaint() = 0;
    // Unless SuspendPending: the main window takes the keyboard focus.
    virtual void takeKeyboardFocus() = 0;
    virtual bool suspendPending() const = 0;
    // True while the on-screen keyboard types into the system.
    virtual bool injectingKeys() const = 0;
    // True while a text field the user can type into has the keyboard focus:
    // a typed letter is text there, not a command.
    virtual bool typingIntoText() const { return false; }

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
};

// The seventeen wheels F11 presses and Home releases, in this order. The
// video folder's wheel is not among them.
extern const std::array<const char *, 17> kAllWheels;

// The one road every input takes: keyboard, mouse wheel and the car. A key
// goes through the global stage (overlays, remapping, the title keys) and
// then the screen stage: the key tables of the screens, in rank order, each
// asked only while its page shows.
class KeyDispatcher : public KeyInput
{
public:
    explicit KeyDispatcher(DispatcherHost &host);
    ~KeyDispatcher() override;

    // key is written back remapped (F11 and Return become C, Space Q, Alt T,
    // Ctrl Z) and is never cleared: the focused control receives it after.
    // shift is not looked at.
    void FormKeyDown(quint16 &key, Qt::KeyboardModifiers shift = {});
    // The mouse wheel as F8 (down) and F9 (up).
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    // The way in for the car: one key as if pressed without modifiers;
    // a failure inside ends that key and goes no further.
    void PressKey(quint16 key) noexcept override;
    // The keyboard's way in: FormKeyDown with the remapped key written
    // back, and no failure let out into the event loop.
    void keyboardKeyDown(quint16 &key, Qt::KeyboardModifiers shift) noexcept;

    // The key the last dispatch reached the screens with (a menu may record
    // what its push meant instead). For diagnostics and tests: the wheels'
    // back events carry their own meaning.
    quint16 LastKey = 0;

    // A screen's table, asked at `rank` (lower first) while page `page`
    // shows (-1: on every page). The dispatcher does not own it.
    void addTable(int rank, int page, KeyTable *table);
    // The same, owned by the dispatcher.
    void addTable(int rank, int page, std::unique_ptr<KeyTable> table);
    void removeTable(KeyTable *table);

    DispatcherHost &host() const { return m_host; }

private:
    void screenStage(quint16 key);

    struct Entry
    {
        int rank;
        int page;
        KeyTable *table;
    };
    DispatcherHost &m_host;
    std::vector<Entry> m_tables;
    std::vector<std::unique_ptr<KeyTable>> m_owned;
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
    // The press being dispatched and where: a key the focused control leaves
    // alone climbs to its parents, and a table that moves the focus (the
    // media menu gives it to the window) would make a parent look like its
    // first receiver. Its release ends it.
    const QEvent *m_dispatched = nullptr;
    QPointer<QWidget> m_dispatchedOn;
};

} // namespace velmo
