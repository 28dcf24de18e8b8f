#include "input/dispatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace velmo {

const std::array<const char *, 17> kAllWheels = {
    "MinMaxImage1",           "MinMaxUltraImage1",    "MinMaxExtraImage1",
    "MinMaxMP3DirImage1",     "MinMaxMP3PlayImage1",  "MinMaxSettingsImage1",
    "MinMaxRadarImage1",      "MinMaxGoogleImage1",   "MinMaxLOGImage1",
    "MinMaxRSSImage1",        "MinMaxWebRadioImage1", "MinMaxWebPlayRadioImage1",
    "MinMaxRSSBrowserImage1", "MinMaxWeatherImage1",  "MinMaxBrowserImage1",
    "MinMaxFunctions1",       "MinMaxCamera1",
};

namespace {

constexpr int kVideoPlayPage = 4;
constexpr int kStartPage = 2;
// The menus' end marker; a caption of a single blank stops the wheel too.
const QString kMenuBarrier = QStringLiteral(" ");

} // namespace

int pageOfSlot(ScreenSlot slot)
{
    switch (slot) {
    case ScreenSlot::RSS:
        return 13;
    case ScreenSlot::Panic:
        return -1;
    case ScreenSlot::Weather:
        return 16;
    case ScreenSlot::VideoPlay:
        return 4;
    case ScreenSlot::FileMan:
        return 11;
    case ScreenSlot::Functions:
        return 18;
    case ScreenSlot::Webradio:
        return 17;
    case ScreenSlot::DriversLog:
        return 8;
    case ScreenSlot::Browser:
        return 15;
    case ScreenSlot::Map:
        return 9;
    case ScreenSlot::Page14:
        return 14;
    case ScreenSlot::MediaMenu:
        return 7;
    case ScreenSlot::GoogleEarth:
        return 12;
    case ScreenSlot::VideoSelect:
        return 5;
    case ScreenSlot::POI:
        return 6;
    case ScreenSlot::Audio:
        return 1;
    case ScreenSlot::MainMenu:
        return 2;
    case ScreenSlot::Camera:
        return 10;
    case ScreenSlot::Settings:
        return 3;
    case ScreenSlot::Page0:
        return 0;
    case ScreenSlot::Count:
        break;
    }
    return -2;
}

KeyDispatcher::KeyDispatcher(DispatcherHost &host) : m_host(host)
{
    setTable(ScreenSlot::Panic, std::make_unique<PanicKeys>());
    setTable(ScreenSlot::Page14, std::make_unique<Page14Keys>());
    setTable(ScreenSlot::MediaMenu, std::make_unique<MediaMenuKeys>());
    setTable(ScreenSlot::MainMenu, std::make_unique<MainMenuKeys>());
    setTable(ScreenSlot::Page0, std::make_unique<Page0Keys>());
}

KeyDispatcher::~KeyDispatcher() = default;

void KeyDispatcher::setTable(ScreenSlot slot, std::unique_ptr<ScreenKeyTable> table)
{
    if (slot == ScreenSlot::Count)
        return;
    m_tables[size_t(slot)] = std::move(table);
}

ScreenKeyTable *KeyDispatcher::table(ScreenSlot slot) const
{
    return slot == ScreenSlot::Count ? nullptr : m_tables[size_t(slot)].get();
}

void KeyDispatcher::FormKeyDown(quint16 &key, Qt::KeyboardModifiers shift)
{
    (void)shift;
    DispatcherHost &host = m_host;

    if (key == vk::F2)
        guarded(host, {}, [&] { host.RadarSystemMessageClick(); });

    // Wheels behind the tacho overlay are left alone: the C that would
    // release F11's presses, and a fresh LastKey for Home's releases, never
    // get past the overlay's gate below.
    const bool tachoShown = host.tachoPanelVisible();
    if (key == vk::F11) {
        key = vk::C;
        if (!tachoShown) {
            for (const char *wheel : kAllWheels)
                guarded(host, {}, [&] { host.pressWheel(QString::fromLatin1(wheel)); });
        }
    }
    if (key == vk::Return)
        key = vk::C;
    if (key == vk::Home && !tachoShown) {
        for (const char *wheel : kAllWheels)
            guarded(host, {}, [&] { host.releaseWheel(QString::fromLatin1(wheel)); });
    }

    if (key == vk::Pause || key == vk::Esc) {
        const bool forward = key == vk::Pause;
        guarded(host, forward ? QStringLiteral("0035") : QStringLiteral("0036"), [&] {
            if (host.currentScreen() == kVideoPlayPage) {
                host.moveVideo(forward ? 120 : -120);
                host.ActiveMovieTimerTimer();
                host.showMovieProgress();
            } else if (forward) {
                host.Button9Click();
            } else {
                host.BitBtn2Click();
            }
        });
    }

    if (key == vk::F12) {
        if (host.internetConnectionPanelVisible()) {
            host.setInternetConnectionPanelVisible(false);
            host.setTachoPanelVisible(false);
            host.repaint();
        } else {
            host.setTachoPanelVisible(false);
            guarded(host, {}, [&] { host.ShowDiskCapacity(); });
            host.setInternetConnectionPanelVisible(true);
        }
        return;
    }
    if (key == vk::F6) {
        if (host.tachoPanelVisible()) {
            host.setTachoPanelVisible(false);
            host.setInternetConnectionPanelVisible(false);
            host.repaint();
        } else {
            host.setInternetConnectionPanelVisible(false);
            host.setTachoPanelVisible(true);
        }
        return;
    }
    if (host.tachoPanelVisible())
        return;

    LastKey = key;
    if (host.injectingKeys())
        return;

    if (key == vk::Space)
        key = vk::Q;
    else if (key == vk::Alt)
        key = vk::T;
    else if (key == vk::Ctrl)
        key = vk::Z;
    LastKey = key;

    screenStage(key);
}

void KeyDispatcher::screenStage(quint16 key)
{
    for (int i = 0; i < kScreenSlotCount; ++i) {
        ScreenKeyTable *screen = m_tables[size_t(i)].get();
        if (!screen)
            continue;
        const int page = pageOfSlot(ScreenSlot(i));
        // Asked afresh for every test: a table that switches the screen and
        // goes on hands the key to the new screen's test further down.
        if (page >= 0 && m_host.currentScreen() != page)
            continue;
        if (screen->handleKey(key, *this) == KeyFlow::Stop)
            return;
    }
}

void KeyDispatcher::FormMouseWheelDown()
{
    try {
        quint16 key = vk::F8;
        FormKeyDown(key);
    } catch (...) {
        reportError(m_host, QStringLiteral("0029"));
    }
}

void KeyDispatcher::FormMouseWheelUp()
{
    try {
        quint16 key = vk::F9;
        FormKeyDown(key);
    } catch (...) {
        reportError(m_host, QStringLiteral("0033"));
    }
}

void KeyDispatcher::PressKey(quint16 key) noexcept
{
    try {
        FormKeyDown(key);
    } catch (...) {
    }
}

void KeyDispatcher::keyboardKeyDown(quint16 &key, Qt::KeyboardModifiers shift) noexcept
{
    try {
        FormKeyDown(key, shift);
    } catch (...) {
    }
}

// ---- The main menu, page 2 ----

KeyFlow MainMenuKeys::handleKey(quint16 key, KeyDispatcher &dispatcher)
{
    DispatcherHost &host = dispatcher.host();
    // The exit action writes "Shutdown" there; the menu is then no longer
    // the user's to work.
    if (host.mainMenuTitle() == QLatin1String("Shutdown"))
        return KeyFlow::Continue;
    const QString wheel = QStringLiteral("MinMaxImage1");

    if (key == vk::Q) {
        dispatcher.LastKey = menukey::Back;
        host.releaseWheel(wheel);
    }
    if (key == vk::F3) {
        host.pressWheel(wheel);
        return KeyFlow::Stop;
    }
    if (key == vk::C) {
        dispatcher.LastKey = menukey::Select;
        host.releaseWheel(wheel);
    }
    MenuControl &menu = host.menu(Menu::Main);
    if (key == vk::F8) {
        guarded(host, QStringLiteral("0108"), [&] {
            const int next = menu.selectedIndex() + 1;
            if (next >= menu.count())
                return false; // past the end marker: there is no entry to read
            if (menu.itemText(next) == kMenuBarrier)
                return true;
            if (!menu.setSelectedIndex(next))
                return false;
            menu.setWheelImageIndex(menu.selectedIndex());
            host.repaint();
            menu.nextLayer();
            return true;
        });
    }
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
    return KeyFlow::Continue;
}

// ---- The media menu, page 7 ----

KeyFlow MediaMenuKeys::handleKey(quint16 key, KeyDispatcher &dispatcher)
{
    DispatcherHost &host = dispatcher.host();
    const QString wheel = QStringLiteral("MinMaxUltraImage1");
    debugLine(host, QStringLiteral("ActivePage_Media"));

    if (key == vk::F3) {
        host.pressWheel(wheel);
        return KeyFlow::Stop;
    }
    if (key == vk::Q || key == vk::C)
        host.releaseWheel(wheel);
    if (!host.suspendPending())
        guarded(host, QStringLiteral("0084e"), [&] { host.takeKeyboardFocus(); });

    MenuControl &menu = host.menu(Menu::Media);
    if (key == vk::F8) {
        debugLine(host, QStringLiteral("IDrive_rotate_right"));
        guarded(host, QStringLiteral("0084f"), [&] {
            const int next = menu.selectedIndex() + 1;
            if (next >= menu.count())
                return false;
            if (menu.itemText(next) == kMenuBarrier)
                return true;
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
    return KeyFlow::Stop;
}

// ---- Panic check, page 14, page 0 ----

KeyFlow PanicKeys::handleKey(quint16 key, KeyDispatcher &dispatcher)
{
    DispatcherHost &host = dispatcher.host();
    if (key != vk::Q || !host.panicPanelVisible())
        return KeyFlow::Continue;
    guarded(host, {}, [&] { host.PanicButtonClick(); });
    return KeyFlow::Stop;
}

KeyFlow Page14Keys::handleKey(quint16 key, KeyDispatcher &)
{
    if (key == vk::C || key == vk::F8 || key == vk::F9)
        return KeyFlow::Stop;
    return KeyFlow::Continue;
}

KeyFlow Page0Keys::handleKey(quint16 key, KeyDispatcher &dispatcher)
{
    DispatcherHost &host = dispatcher.host();
    if (key == vk::F8)
        guarded(host, {}, [&] { host.Button21Click(); });
    else if (key == vk::F9)
        guarded(host, {}, [&] { host.Button22Click(); });
    else if (key == vk::C)
        host.SetScreen(kStartPage);
    return KeyFlow::Continue;
}

// ---- The window's keyboard and mouse wheel ----

KeyboardRoad::KeyboardRoad(KeyDispatcher &dispatcher, QWidget *window, QObject *parent)
    : QObject(parent), m_dispatcher(dispatcher), m_window(window)
{}

bool KeyboardRoad::inWindow(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && m_window && widget->window() == m_window;
}

bool KeyboardRoad::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !m_resending && inWindow(watched))
        return keyPress(static_cast<QWidget *>(watched), event);
    if (event->type() == QEvent::Wheel && inWindow(watched))
        return wheel(event);
    return QObject::eventFilter(watched, event);
}

bool KeyboardRoad::keyPress(QWidget *receiver, QEvent *event)
{
    // An unhandled key press climbs from the focused control to its parents
    // and passes this filter at each; only its first receiver dispatches.
    QWidget *first = QApplication::focusWidget();
    if (!first || first->window() != m_window)
        first = m_window;
    if (receiver != first)
        return false;

    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const quint16 original = virtualKeyFromEvent(*keyEvent);
    if (original == 0)
        return false;
    quint16 key = original;
    m_dispatcher.keyboardKeyDown(key, keyEvent->modifiers());
    if (key == original)
        return false;

    // The control gets the remapped key in place of the typed one.
    std::unique_ptr<QKeyEvent> remapped = remappedKeyEvent(*keyEvent, key);
    QPointer<QWidget> target = receiver;
    m_resending = true;
    if (target)
        QCoreApplication::sendEvent(target, remapped.get());
    m_resending = false;
    keyEvent->setAccepted(remapped->isAccepted());
    return true;
}

bool KeyboardRoad::wheel(QEvent *event)
{
    auto *wheelEvent = static_cast<QWheelEvent *>(event);
    // One key per notch; finer wheels add up to a notch first.
    m_wheelRest += wheelEvent->angleDelta().y();
    while (m_wheelRest <= -120) {
        m_wheelRest += 120;
        m_dispatcher.FormMouseWheelDown();
    }
    while (m_wheelRest >= 120) {
        m_wheelRest -= 120;
        m_dispatcher.FormMouseWheelUp();
    }
    wheelEvent->accept();
    return true;
}

} // namespace velmo
