#pragma once

#include "input/dispatcher.h"

#include <functional>

namespace velmo {

// The keys of the main menu. While its title reads "Shutdown" it takes no
// keys. A caption of a single blank is a barrier the selection never
// crosses. C and Q release the wheel as select and back.
class MainMenuKeys : public KeyTable
{
public:
    MainMenuKeys(KeyDispatcher &dispatcher, MenuControl &menu, std::function<QString()> title)
        : m_dispatcher(dispatcher), m_menu(menu), m_title(std::move(title))
    {}
    KeyFlow handleKey(quint16 key) override;

private:
    KeyDispatcher &m_dispatcher;
    MenuControl &m_menu;
    std::function<QString()> m_title;
};

// The keys of the media menu: it steps its layer panel before the
// selection, the main menu after. It lets no key pass.
class MediaMenuKeys : public KeyTable
{
public:
    MediaMenuKeys(DispatcherHost &host, MenuControl &menu) : m_host(host), m_menu(menu) {}
    KeyFlow handleKey(quint16 key) override;

private:
    DispatcherHost &m_host;
    MenuControl &m_menu;
};

// Q on the safety notice over a film, on any page.
class PanicKeys : public KeyTable
{
public:
    PanicKeys(Diagnostics &diagnostics, std::function<bool()> visible, std::function<void()> click)
        : m_diagnostics(diagnostics), m_visible(std::move(visible)), m_click(std::move(click))
    {}
    KeyFlow handleKey(quint16 key) override;

private:
    Diagnostics &m_diagnostics;
    std::function<bool()> m_visible;
    std::function<void()> m_click;
};

// A page that swallows the controller's select and turns.
class ControllerSwallowKeys : public KeyTable
{
public:
    KeyFlow handleKey(quint16 key) override;
};

// The main picture: F8 and F9 step the background, C goes to the main menu.
class MainPictureKeys : public KeyTable
{
public:
    MainPictureKeys(Diagnostics &diagnostics, std::function<void()> next,
                    std::function<void()> previous, std::function<void()> select)
        : m_diagnostics(diagnostics), m_next(std::move(next)), m_previous(std::move(previous)),
          m_select(std::move(select))
    {}
    KeyFlow handleKey(quint16 key) override;

private:
    Diagnostics &m_diagnostics;
    std::function<void()> m_next;
    std::function<void()> m_previous;
    std::function<void()> m_select;
};

} // namespace velmo
