#include "input/dispatcher.h"

#include "core/screenid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace velmo {

const std::array<const char *, 17> kAllWheels = {
    "MinMaxImage1",           "MinMaxUltraImage1",    "MinMaxExtraImage1",
    "MinMaxMP3DirImage1",     "MinMaxMP3PlayImage1",  "MinMaxSettingsImage1",
    "MinMaxRadarImage1",      "MinMaxGoogleImage1",   "MinMaxLOGImage1",
    "MinMaxRSSImage1",        "MinMaxWebRadioImage1", "MinMaxWebPlayRadioImage1",
    "MinMaxRSSBrowserImage1", "MinMaxWeatherImage1",  "MinMaxBrowserImage1",
    "MinMaxFunctions1",       "MinMaxCamera1",
};

KeyDispatcher::KeyDispatcher(DispatcherHost &host) : m_host(host) {}

KeyDispatcher::~KeyDispatcher() = default;

void KeyDispatcher::addTable(int rank, int page, KeyTable *table)
{
    if (!table)
        return;
    // Equal ranks keep the order they were added in.
    auto at = std::upper_bound(m_tables.begin(), m_tables.end(), rank,
                               [](int r, const Entry &e) { return r < e.rank; });
    m_tables.insert(at, Entry{rank, page, table});
}

void KeyDispatcher::addTable(int rank, int page, std::unique_ptr<KeyTable> table)
{
    addTable(rank, page, table.get());
    m_owned.push_back(std::move(table));
}

void KeyDispatcher::removeTable(KeyTable *table)
{
    std::erase_if(m_tables, [table](const Entry &e) { return e.table == table; });
    std::erase_if(m_owned,
                  [table](const std::unique_ptr<KeyTable> &t) { return t.get() == table; });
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
            guarded(host, {}, [&] { host.releaseWheel(QString::fromLatin1(wheel), vk::Home); });
    }

    if (key == vk::Pause || key == vk::Esc) {
        const bool forward = key == vk::Pause;
        guarded(host, forward ? QStringLiteral("0035") : QStringLiteral("0036"), [&] {
            if (host.currentScreen() == pageOf(ScreenId::Video_Play)) {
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

    // T and Z typed into a text field (a frame text on the bus page) are
    // letters; Alt and Ctrl still give them as commands.
    const bool typedLetter = key == vk::T || key == vk::Z;
    if (key == vk::Space)
        key = vk::Q;
    else if (key == vk::Alt)
        key = vk::T;
    else if (key == vk::Ctrl)
        key = vk::Z;
    LastKey = key;
    if (typedLetter && host.typingIntoText())
        return;

    screenStage(key);
}

void KeyDispatcher::screenStage(quint16 key)
{
    // By index: a table may add or remove tables while it runs.
    for (size_t i = 0; i < m_tables.size(); ++i) {
        const Entry entry = m_tables[i];
        // Asked afresh for every table: a table that switches the screen and
        // goes on hands the key to the new screen's table further down.
        if (entry.page >= 0 && m_host.currentScreen() != entry.page)
            continue;
        if (entry.table->handleKey(key) == KeyFlow::Stop)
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
    if (event->type() == QEvent::KeyRelease)
        m_dispatched = nullptr;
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
    if (event == m_dispatched && m_dispatchedOn && receiver != m_dispatchedOn &&
        receiver->isAncestorOf(m_dispatchedOn))
        return false;
    const quint16 original = virtualKeyFromEvent(*keyEvent);
    if (original == 0)
        return false;
    m_dispatched = event;
    m_dispatchedOn = receiver;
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
