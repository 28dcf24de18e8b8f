#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velmo {

// The power notification codes the shell reacts to (the classic APM event
// numbers).
namespace PowerBroadcast {
enum Event : int {
    QuerySuspend = 0,
    QuerySuspendFailed = 2,
    Suspend = 4,
    ResumeCritical = 6,
    ResumeSuspend = 7,
    BatteryLow = 9,
    PowerStatusChange = 10,
    OemEvent = 11,
};
}

// The platform's power notifications as APM-style events.
//
// Going to sleep comes as QuerySuspend immediately followed by Suspend, both
// while the system still waits for us; only after both were handled is the
// sleep let go on. Nothing else comes until waking up, as ResumeSuspend, so a
// suspend counts as pending from QuerySuspend until then. A change between mains
// and battery is PowerStatusChange; the battery reaching its low or critical
// level is BatteryLow.
class PowerEvents : public QObject
{
    Q_OBJECT
public:
    explicit PowerEvents(QObject *parent = nullptr) : QObject(parent) {}

    // The mapping, callable without any bus.
    void prepareForSleep(bool goingToSleep);
    void onBatteryChanged(bool onBattery);
    // UPower's WarningLevel: 0 unknown, 1 none, 2 discharging, 3 low,
    // 4 critical, 5 action.
    void warningLevelChanged(uint level);
    // A PropertiesChanged of UPower's manager or of a device.
    void upowerPropertiesChanged(const QString &interface, const QVariantMap &changed);

signals:
    void powerBroadcast(int event);

protected:
    // Hold the system's sleep back / let it go on.
    virtual void takeSleepDelay() {}
    virtual void releaseSleepDelay() {}

private:
    std::optional<bool> m_onBattery;
    uint m_warningLevel = 0;
};

// systemd-logind's PrepareForSleep with a "delay" sleep inhibitor, and
// UPower's OnBattery and WarningLevel, from the system bus (or the bus given,
// where a stand-in for logind can answer).
class LogindPowerEvents final : public PowerEvents
{
    Q_OBJECT
public:
    explicit LogindPowerEvents(QObject *parent = nullptr);
    explicit LogindPowerEvents(const QDBusConnection &bus, QObject *parent = nullptr);
    ~LogindPowerEvents() override;

    // Subscribes and takes the sleep delay. False without a system bus or
    // without logind; the shell then simply gets no notifications.
    bool start();
    bool holdsSleepDelay() const { return m_inhibitor.isValid(); }

protected:
    void takeSleepDelay() override;
    void releaseSleepDelay() override;

private slots:
    void onPrepareForSleep(bool start);
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated);

private:
    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_inhibitor;
    bool m_started = false;
};

} // namespace velmo
