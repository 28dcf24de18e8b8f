/*
 * Implements the key dispatcher's host on top of the main window, the core and the control
 * registry. Questions about focus, overlays and the current screen go to the window. Debug and
 * suspend state come from the core. Wheels are looked up by name in the registry. Each callback a
 * subsystem lends (the radar switch, the disk line, the text colour, haptics, the title keys) is
 * checked before it is called, so an unset one turns its key into a no-op.
 */
#include "shell/shellkeys.h"

#include "controls/minmaximage.h"
#include "core/controlregistry.h"
#include "core/core.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace velmo {

ShellKeys::ShellKeys(TForm1 &window, Core &core, ControlRegistry &controls)
    : m_window(window), m_core(core), m_controls(controls)
{}

bool ShellKeys::debugMode() const
{
    return m_core.DebugMode;
}

void ShellKeys::debugOutput(const QString &text)
{
    m_core.debugOut(text);
}

// Every wheel named in a key table exists; one that does not is left alone.
void ShellKeys::pressWheel(const QString &wheel)
{
    if (MinMaxWheel *w = m_controls.wheel(wheel))
        w->Press();
}

void ShellKeys::releaseWheel(const QString &wheel, quint16 meaning)
{
    if (MinMaxWheel *w = m_controls.wheel(wheel))
        w->Release(meaning);
}

QString ShellKeys::focusedControl() const
{
    QWidget *focus = QApplication::focusWidget();
    // Focus inside another top-level window counts as no focus, so a key typed into a dialog is
    // never matched against this window's control names.
    if (!focus || focus->window() != &m_window)
        return QString();
    return focus->objectName();
}

bool ShellKeys::typingIntoText() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != &m_window)
        return false;
    // Only an editable text field counts; a read-only one leaves the key to the dispatcher's own
    // handling.
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<QPlainTextEdit *>(focus))
        return !text->isReadOnly();
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return !text->isReadOnly();
    return false;
}

bool ShellKeys::giveFocus(const QString &control)
{
    auto *widget = m_window.findChild<QWidget *>(control);
    // A hidden or disabled control cannot take focus, and the false result lets the caller try
    // another control.
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

void ShellKeys::setPanelColors(const QString &panel, const QColor &text, const QColor &ground)
{
    auto *widget = m_window.findChild<QWidget *>(panel);
    if (!widget)
        return;
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Window, ground);
    p.setColor(QPalette::Button, ground);
    // Without auto-fill, the Window colour would not be painted on a widget that does not fill its
    // own background.
    widget->setAutoFillBackground(true);
    widget->setPalette(p);
}

QColor ShellKeys::menuTextColor() const
{
    // White is used while no colour source has been lent.
    return textColor ? textColor() : QColor(Qt::white);
}

void ShellKeys::SetHaptics(int mode)
{
    if (haptics)
        haptics(mode);
}

int ShellKeys::currentScreen() const
{
    return m_window.currentScreen();
}

void ShellKeys::repaint()
{
    // Every control a key changes (a list's rows, a wheel, a panel shown or
    // hidden) marks its own area for painting; painting the whole window on
    // top of that would cost a full frame on every step of the controller.
}

void ShellKeys::takeKeyboardFocus()
{
    // While the core waits for a suspend, the window does not pull keyboard focus to itself.
    if (!m_core.SuspendPending)
        m_window.setFocus(Qt::OtherFocusReason);
}

bool ShellKeys::suspendPending() const
{
    return m_core.SuspendPending;
}

void ShellKeys::RadarSystemMessageClick()
{
    if (radarSwitch)
        radarSwitch();
}

bool ShellKeys::tachoPanelVisible() const
{
    return m_window.tachoPanelVisible();
}

void ShellKeys::setTachoPanelVisible(bool visible)
{
    m_window.setTachoPanelVisible(visible);
}

bool ShellKeys::internetConnectionPanelVisible() const
{
    return m_window.internetConnectionPanelVisible();
}

void ShellKeys::setInternetConnectionPanelVisible(bool visible)
{
    m_window.setInternetConnectionPanelVisible(visible);
}

void ShellKeys::ShowDiskCapacity()
{
    if (showDiskCapacity)
        showDiskCapacity();
}

} // namespace velmo
