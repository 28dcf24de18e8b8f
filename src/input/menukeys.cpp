/*
 * Routes controller key codes for the menu pages: each handleKey answers Stop to end the dispatch
 * of that key or Continue to let the next key table see it. The main and media menus share one
 * pattern: F3 presses a named wheel on the DispatcherHost, C and Q release it, and F8 and F9 step
 * a MenuControl selection forward or back inside a guarded block tagged with a code. The selection
 * never steps onto a caption equal to kMenuBarrier, and after each step the wheel image index is
 * set from the menu's selected index, then the host repaints. The smaller tables forward single
 * keys to callbacks held as std::function members.
 */
#include "input/menukeys.h"

namespace velmo {

namespace {
// The menus' end marker; a caption of a single blank stops the wheel too.
const QString kMenuBarrier = QStringLiteral(" ");
} // namespace

// ---- The main menu ----

KeyFlow MainMenuKeys::handleKey(quint16 key)
{
    KeyDispatcher &dispatcher = m_dispatcher;
    DispatcherHost &host = dispatcher.host();
    // The exit action writes "Shutdown" there; the menu is then no longer
    // the user's to work.
    if (m_title && m_title() == QLatin1String("Shutdown"))
        return KeyFlow::Continue;
    // The wheel is named, not held: the host looks it up by this name on each press or release.
    const QString wheel = QStringLiteral("MinMaxImage1");

    // Q and C record LastKey on the dispatcher before releasing the wheel, and neither returns, so
    // both end at the final Continue and later tables still see them.
    if (key == vk::Q) {
        dispatcher.LastKey = menukey::Back;
        host.releaseWheel(wheel, menukey::Back);
    }
    // F3 only presses the wheel; Stop keeps the press from reaching any later table.
    if (key == vk::F3) {
        host.pressWheel(wheel);
        return KeyFlow::Stop;
    }
    if (key == vk::C) {
        dispatcher.LastKey = menukey::Select;
        host.releaseWheel(wheel, menukey::Select);
    }
    MenuControl &menu = m_menu;
    // Forward turn. The block returns false when there is no entry to read or the menu refuses the
    // index, and true when it moves or stops at a barrier. Example: selection 2 of 5 with entry 3
    // a single blank gives true and no change; with a normal entry 3 the selection becomes 3, the
    // wheel image follows, and nextLayer runs last.
    if (key == vk::F8) {
        guarded(host, QStringLiteral("0108"), [&] {
            const int next = menu.selectedIndex() + 1;
            if (next >= menu.count())
                return false; // past the end marker: there is no entry to read
            if (menu.itemText(next) == kMenuBarrier)
                return true;
            if (!menu.setSelectedIndex(next))
                return false;
            // The wheel image is set from selectedIndex() as the menu reports it after the change,
            // not from next.
            menu.setWheelImageIndex(menu.selectedIndex());
            host.repaint();
            menu.nextLayer();
            return true;
        });
    }
    // Backward turn: a selection of 0, or -1 when nothing is selected, ends quietly with true and
    // nothing moves.
    if (key == vk::F9) {
        guarded(host, QStringLiteral("0109"), [&] {
            const int index = menu.selectedIndex();
            if (index <= 0)
                return true;
            if (index - 1 >= menu.count())
                return false;
            if (menu.itemText(index - 1) == kMenuBarrier)
                return true;
            if (!menu.setSelectedIndex(index - 1))
                return false;
            menu.setWheelImageIndex(menu.selectedIndex());
            host.repaint();
            menu.previousLayer();
            return true;
        });
    }
    // F8, F9, Q and C all arrive here after being handled, so later tables see them too.
    return KeyFlow::Continue;
}

// ---- The media menu ----

KeyFlow MediaMenuKeys::handleKey(quint16 key)
{
    DispatcherHost &host = m_host;
    const QString wheel = QStringLiteral("MinMaxUltraImage1");
    // Every key on this page writes a debug line, including keys it does not handle.
    debugLine(host, QStringLiteral("ActivePage_Media"));

    if (key == vk::F3) {
        host.pressWheel(wheel);
        return KeyFlow::Stop;
    }
    // Unlike the main menu, the raw key code goes to the wheel as its meaning and LastKey is left
    // as it was.
    if (key == vk::Q || key == vk::C)
        host.releaseWheel(wheel, key);
    // Each key takes the keyboard focus for the host unless a suspend is pending.
    if (!host.suspendPending())
        guarded(host, QStringLiteral("0084e"), [&] { host.takeKeyboardFocus(); });

    MenuControl &menu = m_menu;
    if (key == vk::F8) {
        debugLine(host, QStringLiteral("IDrive_rotate_right"));
        guarded(host, QStringLiteral("0084f"), [&] {
            const int next = menu.selectedIndex() + 1;
            if (next >= menu.count())
                return false;
            if (menu.itemText(next) == kMenuBarrier)
                return true;
            // The layer steps before the selection changes, the reverse of the main menu's order.
            menu.nextLayer();
            if (!menu.setSelectedIndex(next))
                return false;
            menu.setWheelImageIndex(menu.selectedIndex());
            host.repaint();
            return true;
        });
    }
    if (key == vk::F9) {
        guarded(host, QStringLiteral("0085"), [&] {
            const int index = menu.selectedIndex();
            debugLine(host, QStringLiteral("rotate left"));
            debugLine(host, QStringLiteral("index=") + QString::number(index));
            // One condition covers the normal step; a selection of 0 or below, or a barrier just
            // before it, falls through to the logging branch below and still returns true.
            if (index > 0 && index - 1 < menu.count() && menu.itemText(index - 1) != kMenuBarrier) {
                menu.previousLayer();
                if (!menu.setSelectedIndex(index - 1))
                    return false;
                menu.setWheelImageIndex(menu.selectedIndex());
                host.repaint();
                return true;
            }
            if (index - 1 >= menu.count())
                return false;
            debugLine(host, QStringLiteral("only when getting in with 0: index is now =") +
                                QString::number(menu.selectedIndex()));
            return true;
        });
    }
    // Every key ends with Stop, so no later table sees any key while this menu handles input.
    return KeyFlow::Stop;
}

// ---- The safety notice, the swallowing page, the main picture ----

KeyFlow PanicKeys::handleKey(quint16 key)
{
    // Only Q acts, and only while a visibility callback is set and reports true; otherwise the key
    // passes on untouched.
    if (key != vk::Q || !m_visible || !m_visible())
        return KeyFlow::Continue;
    // The click runs guarded with an empty code; Stop follows whether or not it succeeded.
    guarded(m_diagnostics, {}, [&] { m_click(); });
    return KeyFlow::Stop;
}

// Swallows the select and both turns; Q, F3 and every other key pass on.
KeyFlow ControllerSwallowKeys::handleKey(quint16 key)
{
    if (key == vk::C || key == vk::F8 || key == vk::F9)
        return KeyFlow::Stop;
    return KeyFlow::Continue;
}

// The turns run guarded and C calls its callback directly; all keys return Continue, so later
// tables also see F8, F9 and C.
KeyFlow MainPictureKeys::handleKey(quint16 key)
{
    if (key == vk::F8)
        guarded(m_diagnostics, {}, [&] { m_next(); });
    else if (key == vk::F9)
        guarded(m_diagnostics, {}, [&] { m_previous(); });
    else if (key == vk::C)
        m_select();
    return KeyFlow::Continue;
}

} // namespace velmo
