/*
 * Maps screen ids to pages of a stacked widget and switches between them. SetScreen parks the
 * cursor, lets the registered screen activate itself against this navigator, repaints and emits
 * screenChanged. Screens are registered one per page through setScreen. Title and caption calls do
 * nothing while no label or menu is set. The fades step brightness through nine levels with
 * blocking pauses on the calling thread.
 */
#include "shell/navigator.h"

#include "controls/textlistbox.h"
#include "core/core.h"
#include "core/timers.h"
#include "platform/windowsystem.h"
#include "shell/menuscreen.h"

#include <QLabel>
#include <QStackedWidget>

#include <chrono>
#include <thread>

namespace velmo {

Navigator::Navigator(Core &core, WindowSystem &windows, QStackedWidget *pages, QWidget *window,
                     QObject *parent)
    : QObject(parent), m_core(core), m_windows(windows), m_pages(pages), m_window(window)
{
    blockFor = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

void Navigator::setScreen(Screen *screen)
{
    m_screens[size_t(pageOf(screen->id()))] = screen;
}

QWidget *Navigator::page(ScreenId id) const
{
    return m_pages->widget(pageOf(id));
}

void Navigator::setMenus(MenuScreen *mainMenu, MenuScreen *mediaMenu)
{
    m_mainMenu = mainMenu;
    m_mediaMenu = mediaMenu;
}

void Navigator::SetScreen(ScreenId screen)
{
    // The cursor is moved and the window repainted before the screen's own activation, then
    // repainted again once it has run.
    moveCursor(QPoint(800, 600));
    repaint();
    // A page with no registered screen is skipped, yet screenChanged still fires with whatever
    // page the stack shows.
    if (Screen *s = m_screens[size_t(pageOf(screen))])
        s->activate(*this);
    repaint();
    emit screenChanged(currentScreen());
}

void Navigator::SetScreen(int page)
{
    // An out-of-range page only repaints: no screen is activated and no signal is emitted.
    if (page >= 0 && page < kScreenCount)
        SetScreen(ScreenId(page));
    else
        repaint();
}

ScreenId Navigator::currentScreen() const
{
    return ScreenId(m_pages->currentIndex());
}

void Navigator::showPage(ScreenId screen)
{
    m_pages->setCurrentIndex(pageOf(screen));
}

void Navigator::showTitle(const QString &text)
{
    if (!m_title)
        return;
    m_title->setVisible(true);
    m_title->setText(text);
}

void Navigator::setTitleText(const QString &text)
{
    if (m_title)
        m_title->setText(text);
}

QString Navigator::titleText() const
{
    return m_title ? m_title->text() : QString();
}

QString Navigator::mainCaption(int index) const
{
    return m_mainMenu ? m_mainMenu->list()->itemText(index) : QString();
}

QString Navigator::mediaCaption(int index) const
{
    return m_mediaMenu ? m_mediaMenu->list()->itemText(index) : QString();
}

void Navigator::Button5Click()
{
    if (m_movieOptionsTimer)
        m_movieOptionsTimer->stop();
    SetScreen(ScreenId::Start);
}

void Navigator::FadeScreenOut()
{
    for (int n = 8; n >= 0; --n) {
        // Waits shrink as n grows: n = 8 waits 24 ms, n = 1 waits 199 ms and n = 0 none, about 536
        // ms in all, while brightness runs from 128 down to 0.
        const int wait = n > 0 ? qRound(200.0 / n - 1) : 0;
        if (wait > 0)
            blockFor(wait);
        if (SetBrightness)
            SetBrightness(16 * n);
    }
}

void Navigator::FadeScreenIn()
{
    for (int n = 0; n <= 8; ++n) {
        const int wait = n > 0 ? qRound(200.0 / n - 1) : 0;
        if (wait > 0)
            blockFor(wait);
        if (SetBrightness)
            SetBrightness(16 * n);
    }
}

void Navigator::moveCursor(QPoint position)
{
    m_windows.moveCursor(position);
}

void Navigator::repaint()
{
    if (m_window)
        m_window->update();
}

} // namespace velmo
