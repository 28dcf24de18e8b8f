/*
 * Test doubles for the key dispatcher. FakeDispatcherHost answers DispatcherHost by appending each
 * request to one log. Its two FakeMenu lists write into that same log with their own name prefix.
 * ShellKeyDispatcher puts the shell's key tables over that host, and RecordingTable is a plain
 * table that logs the keys it sees. A test compares the log with the expected order of calls, and
 * sets host fields such as `page`, `focused`, `panic` or `throwing` to choose the answers the
 * dispatcher gets.
 */
#pragma once

#include "core/screenid.h"
#include "input/dispatcher.h"
#include "input/menukeys.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace velmo {

// A menu list with its layer panel and wheel picture, logging every change
// into the host's log as "<menu>.<what>".
class FakeMenu : public MenuControl
{
public:
    // The log is not owned and must outlive the menu.
    FakeMenu(QString name, QStringList *log) : m_name(std::move(name)), m_log(log) {}

    QStringList items;
    int selection = 0;

    int selectedIndex() const override { return selection; }
    int count() const override { return int(items.size()); }
    // Any index is accepted without a range check and reported as success; only itemText checks
    // the range.
    bool setSelectedIndex(int index) override
    {
        selection = index;
        m_log->append(m_name + ".select:" + QString::number(index));
        return true;
    }
    QString itemText(int index) const override
    {
        // Reading past the list throws, so the dispatcher meets the exception a broken control
        // would raise.
        if (index < 0 || index >= items.size())
            throw std::out_of_range("menu item");
        return items.at(index);
    }
    void setWheelImageIndex(int index) override
    {
        m_log->append(m_name + ".image:" + QString::number(index));
    }
    void nextLayer() override { m_log->append(m_name + ".nextLayer"); }
    void previousLayer() override { m_log->append(m_name + ".previousLayer"); }

private:
    QString m_name;
    QStringList *m_log;
};

// Records every call of the dispatcher, in order, in one log. Operations
// named in throwing fail by throwing, as a broken control would.
class FakeDispatcherHost : public DispatcherHost
{
public:
    QStringList log;
    QStringList debugLines;
    bool debug = true;
    int page = 2;
    bool tacho = false;
    bool connection = false;
    bool injecting = false;
    bool suspend = false;
    bool panic = false;
    QString title = QStringLiteral("Main Menu");
    QString focused;
    QSet<QString> unfocusable;
    QSet<QString> throwing;
    QColor menuText = QColor(0x00, 0xC0, 0xFF);
    // Both menus log into this host's own log, so their entries interleave with the host's entries
    // in the order they happened.
    FakeMenu mainMenu{QStringLiteral("main"), &log};
    FakeMenu mediaMenu{QStringLiteral("media"), &log};
    std::function<void(const QString &)> onPress;
    std::function<void(const QString &)> onRelease;
    QList<quint16> releaseMeanings;

    FakeDispatcherHost()
    {
        // Each menu gets eight captions, the last being a single space.
        const QStringList captions = {"Multimedia Services", "POI",    "Drivers Log", "Settings",
                                      "Functions",           "Camera", "Exit",        " "};
        mainMenu.items = captions;
        mediaMenu.items = {"Audio",        "Video", "Web Radio", "Browser",
                           "Google Earth", "RSS",   "Weather",   " "};
    }

    // The call is logged before it may throw, so a failing operation still shows in the log at its
    // place.
    void call(const QString &what)
    {
        log.append(what);
        if (throwing.contains(what))
            throw std::runtime_error(what.toStdString());
    }

    bool debugMode() const override { return debug; }
    void debugOutput(const QString &text) override { debugLines.append(text); }
    void pressWheel(const QString &wheel) override
    {
        call("press:" + wheel);
        // The callback runs only after the call was logged and did not throw.
        if (onPress)
            onPress(wheel);
    }
    void releaseWheel(const QString &wheel, quint16 meaning) override
    {
        // The meaning is kept apart from the log and is recorded even if the release then throws.
        releaseMeanings.append(meaning);
        call("release:" + wheel);
        if (onRelease)
            onRelease(wheel);
    }
    QString focusedControl() const override { return focused; }
    bool giveFocus(const QString &control) override
    {
        // Every attempt is logged, including refused ones; a control in `unfocusable` leaves
        // `focused` unchanged.
        log.append("focus:" + control);
        if (unfocusable.contains(control))
            return false;
        focused = control;
        return true;
    }
    void setPanelColors(const QString &panel, const QColor &text, const QColor &ground) override
    {
        // Colours are logged by QColor::name(), so the default `menuText` appears as "#00c0ff".
        log.append(QStringLiteral("colors:%1:%2:%3").arg(panel, text.name(), ground.name()));
    }
    QColor menuTextColor() const override { return menuText; }
    void SetHaptics(int mode) override { log.append("haptics:" + QString::number(mode)); }

    int currentScreen() const override { return page; }
    // Goes through call, so a test can make it throw; `page` changes only when it does not, and
    // currentScreen then reports the new page.
    void SetScreen(int p)
    {
        call("SetScreen:" + QString::number(p));
        page = p;
    }
    void repaint() override { log.append("repaint"); }
    void takeKeyboardFocus() override { call("takeKeyboardFocus"); }
    bool suspendPending() const override { return suspend; }
    bool injectingKeys() const override { return injecting; }
    void RadarSystemMessageClick() override { call("RadarSystemMessageClick"); }
    void Button9Click() override { call("Button9Click"); }
    void BitBtn2Click() override { call("BitBtn2Click"); }
    void moveVideo(int seconds) override { call("moveVideo:" + QString::number(seconds)); }
    void ActiveMovieTimerTimer() override { call("ActiveMovieTimerTimer"); }
    void showMovieProgress() override { call("showMovieProgress"); }
    bool tachoPanelVisible() const override { return tacho; }
    void setTachoPanelVisible(bool visible) override
    {
        // The logged value is the one asked for, before the field changes; these setters never
        // throw.
        log.append(QStringLiteral("tacho:%1").arg(visible));
        tacho = visible;
    }
    bool internetConnectionPanelVisible() const override { return connection; }
    void setInternetConnectionPanelVisible(bool visible) override
    {
        log.append(QStringLiteral("connection:%1").arg(visible));
        connection = visible;
    }
    void ShowDiskCapacity() override { call("ShowDiskCapacity"); }
};

// A dispatcher with the tables the shell's own screens bring, each at its
// rank and page as the screen registers it, working the fake host.
class ShellKeyDispatcher : public KeyDispatcher
{
public:
    // The tables capture the host by reference, so the host must outlive the dispatcher.
    explicit ShellKeyDispatcher(FakeDispatcherHost &host) : KeyDispatcher(host)
    {
        // The panic table sits at its own rank on page -1 instead of a screen's page. It reads
        // `host.panic` on each key, so a test can flip it after construction.
        addTable(
            kPanicKeyRank, -1,
            std::make_unique<PanicKeys>(
                host, [&host] { return host.panic; }, [&host] { host.call("PanicButtonClick"); }));
        addScreen(ScreenId::unusedatthistime, std::make_unique<ControllerSwallowKeys>());
        addScreen(ScreenId::Media, std::make_unique<MediaMenuKeys>(host, host.mediaMenu));
        // The main menu table gets the dispatcher itself rather than the host, and reads the title
        // lazily.
        addScreen(ScreenId::Start, std::make_unique<MainMenuKeys>(*this, host.mainMenu,
                                                                  [&host] { return host.title; }));
        // The third action returns to the Start screen's page through SetScreen, which logs
        // "SetScreen:<page>".
        addScreen(ScreenId::Audio_Play, std::make_unique<MainPictureKeys>(
                                            host, [&host] { host.call("Button21Click"); },
                                            [&host] { host.call("Button22Click"); },
                                            [&host] { host.SetScreen(pageOf(ScreenId::Start)); }));
    }
    // Both rank and page come from the screen id, so a table sits where the screen would register
    // it.
    void addScreen(ScreenId id, std::unique_ptr<KeyTable> table)
    {
        addTable(keyStageRank(id), pageOf(id), std::move(table));
    }
};

// A screen table that logs the keys it sees and answers as told.
class RecordingTable : public KeyTable
{
public:
    RecordingTable(QString name, QStringList *log, KeyFlow flow = KeyFlow::Continue)
        : m_name(std::move(name)), m_log(log), m_flow(flow)
    {}
    std::function<void(quint16)> action;

    // The key is logged in hex, so key 27 logs "<name>:1b". The action runs after logging, and the
    // answer is the fixed flow given at construction.
    KeyFlow handleKey(quint16 key) override
    {
        m_log->append(m_name + ":" + QString::number(key, 16));
        if (action)
            action(key);
        return m_flow;
    }

private:
    QString m_name;
    QStringList *m_log;
    KeyFlow m_flow;
};

} // namespace velmo
