#include "shell/shellkeys.h"

#include "controls/minmaximage.h"
#include "positioning/positioning.h"
#include "shell/colors.h"
#include "shell/mainwindow.h"
#include "shell/menuscreen.h"

#include <QApplication>
#include <QLabel>

#include <stdexcept>

namespace velmo {

ShellKeys::ShellKeys(TForm1 &form) : m_form(form) {}

bool ShellKeys::debugMode() const
{
    return m_form.core().DebugMode;
}

void ShellKeys::debugOutput(const QString &text)
{
    m_form.core().debugOut(text);
}

void ShellKeys::pressWheel(const QString &wheel)
{
    if (MinMaxWheel *w = m_form.wheel(wheel))
        w->Press();
    else
        throw std::runtime_error("no such wheel");
}

void ShellKeys::releaseWheel(const QString &wheel)
{
    if (MinMaxWheel *w = m_form.wheel(wheel))
        w->Release();
    else
        throw std::runtime_error("no such wheel");
}

QString ShellKeys::focusedControl() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != &m_form)
        return QString();
    return focus->objectName();
}

bool ShellKeys::giveFocus(const QString &control)
{
    auto *widget = m_form.findChild<QWidget *>(control);
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

void ShellKeys::setPanelColors(const QString &panel, const QColor &text, const QColor &ground)
{
    auto *widget = m_form.findChild<QWidget *>(panel);
    if (!widget)
        throw std::runtime_error("no such panel");
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Window, ground);
    p.setColor(QPalette::Button, ground);
    widget->setAutoFillBackground(true);
    widget->setPalette(p);
}

QColor ShellKeys::menuTextColor() const
{
    return toQColor(m_form.settings().MenuTextColor);
}

void ShellKeys::SetHaptics(int mode)
{
    m_form.haptics()->SetHaptics(mode);
}

int ShellKeys::currentScreen() const
{
    return m_form.currentScreen();
}

void ShellKeys::SetScreen(int page)
{
    m_form.SetScreen(page);
}

void ShellKeys::repaint()
{
    m_form.update();
}

void ShellKeys::takeKeyboardFocus()
{
    if (!m_form.core().SuspendPending)
        m_form.setFocus(Qt::OtherFocusReason);
}

bool ShellKeys::suspendPending() const
{
    return m_form.core().SuspendPending;
}

void ShellKeys::RadarSystemMessageClick()
{
    m_form.positioning().warner().RadarSystemMessageClick();
}

bool ShellKeys::tachoPanelVisible() const
{
    return m_form.tachoPanelVisible();
}

void ShellKeys::setTachoPanelVisible(bool visible)
{
    m_form.setTachoPanelVisible(visible);
}

bool ShellKeys::internetConnectionPanelVisible() const
{
    return m_form.internetConnectionPanelVisible();
}

void ShellKeys::setInternetConnectionPanelVisible(bool visible)
{
    m_form.setInternetConnectionPanelVisible(visible);
}

void ShellKeys::ShowDiskCapacity()
{
    m_form.ShowDiskCapacity();
}

MenuControl &ShellKeys::menu(Menu which)
{
    return which == Menu::Main ? *m_form.startMenu() : *m_form.mediaMenu();
}

QString ShellKeys::mainMenuTitle() const
{
    return m_form.MP3AudiPanelTopMidLabel->text();
}

void ShellKeys::Button21Click()
{
    m_form.stepWallpaper(+1);
}

void ShellKeys::Button22Click()
{
    m_form.stepWallpaper(-1);
}

} // namespace velmo
