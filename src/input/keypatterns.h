#pragma once

#include "core/diagnostics.h"
#include "core/keytable.h"
#include "input/keys.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The forms the screens' key tables are written in: wheel press and release,
// list step, focus ring, focused click and adjust mode. Each reaches the
// window only through the small interfaces below, so a table can be tested
// against a recording fake.

namespace velmo {

// The menu wheels and single wheels, by their control names.
class WheelControl
{
public:
    virtual ~WheelControl() = default;
    virtual void pressWheel(const QString &wheel) = 0;
    // meaning: what the push meant, carried by the wheel's back event.
    virtual void releaseWheel(const QString &wheel, quint16 meaning) = 0;
};

// The keyboard focus among named panels.
class FocusControl
{
public:
    virtual ~FocusControl() = default;
    // The name of the control holding the focus, or an empty text.
    virtual QString focusedControl() const = 0;
    // False when the control cannot take the focus (hidden, disabled, unknown).
    virtual bool giveFocus(const QString &control) = 0;
};

// What an adjust mode changes on its panel and in the car.
class AdjustLook
{
public:
    virtual ~AdjustLook() = default;
    virtual void setPanelColors(const QString &panel, const QColor &text, const QColor &ground) = 0;
    virtual QColor menuTextColor() const = 0;
    virtual void SetHaptics(int mode) = 0;
};

// A list with one selected entry (-1: none).
class ListControl
{
public:
    virtual ~ListControl() = default;
    virtual int selectedIndex() const = 0;
    virtual int count() const = 0;
    // False when the entry cannot be selected.
    virtual bool setSelectedIndex(int index) = 0;
};

enum class StepResult { Unchanged, Moved, Failed };

// Wheel press and release: F3 presses the screen's wheel, C and Q (and Home
// where the screen lists it) release it with the key as its meaning, so the
// wheel's back event tells select from back. True when the key was one of
// these.
struct WheelKeys
{
    QString wheel;
    bool homeReleases = false;

    bool handle(quint16 key, WheelControl &wheels) const;
};

// List step: F8 selects the next entry unless the last is selected, F9 the
// previous one unless the first is. Other keys leave the list alone.
StepResult listStep(quint16 key, ListControl &list, Diagnostics &diagnostics,
                    const QString &errorCode);

// An ordered ring of focusable panels. Moving gives the focus to the panel
// after (or before) the focused one; the ends stop unless the ring wraps;
// with the focus outside the ring a move does nothing.
class FocusRing
{
public:
    explicit FocusRing(QStringList panels = {}, bool wrap = false);

    const QStringList &panels() const { return m_panels; }
    bool wraps() const { return m_wrap; }
    // The ring position of the focused panel, or -1.
    int focusedIndex(const FocusControl &focus) const;

    // The debug code of a failed move onto target, per direction (+1 / -1).
    void setErrorCode(int direction, const QString &target, const QString &code);

    StepResult step(int direction, FocusControl &focus, Diagnostics &diagnostics) const;
    // F8 and F9 move the ring; forwardKey says which of them moves forward.
    // Other keys: Unchanged.
    StepResult stepForKey(quint16 key, FocusControl &focus, Diagnostics &diagnostics,
                          quint16 forwardKey = vk::F8) const;

private:
    QStringList m_panels;
    bool m_wrap;
    QList<std::pair<QString, QString>> m_forwardCodes; // target, code
    QList<std::pair<QString, QString>> m_backwardCodes;
};

// Focused click: the click handler of each listed panel that holds the
// focus, tested in the listed order (a click may move the focus, so every
// test asks again). Returns how many clicks ran.
struct PanelClick
{
    QString panel;
    std::function<void()> click;
};
int focusedClick(FocusControl &focus, const QList<PanelClick> &clicks);

// Adjust mode of one panel of a focus ring. Entering draws the panel black on
// white and asks the car for fine detents; leaving gives it the menu text
// colour on black and coarse detents back, and optionally moves the focus.
class AdjustMode
{
public:
    explicit AdjustMode(QString panel = {}) : m_panel(std::move(panel)) {}

    const QString &panel() const { return m_panel; }
    bool active() const { return m_active; }
    // Whether F8 and F9 now change this panel's value: the mode is on and
    // the panel holds the focus.
    bool adjusting(const FocusControl &focus) const;

    void enter(AdjustLook &look);
    // focusTo empty: the focus stays where it is. False when moving the
    // focus failed (the mode is left all the same).
    bool leave(AdjustLook &look, FocusControl &focus, const QString &focusTo = {});
    // Enters or leaves; returns whether the mode is now on.
    bool toggle(AdjustLook &look, FocusControl &focus, const QString &focusToOnLeave = {});

private:
    QString m_panel;
    bool m_active = false;
};

} // namespace velmo
