/*
 * Turns logind's PrepareForSleep signal and UPower's property changes into APM-style
 * powerBroadcast events. PowerEvents holds the mapping and the last battery and warning state
 * seen. LogindPowerEvents subscribes in start() and holds logind's "delay" inhibitor between
 * sleeps. start() must succeed before the delay can be taken. On going to sleep both events are
 * emitted before the descriptor is closed, so that sleep is held back while they are handled.
 */
#include "platform/powerevents.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace velmo {

namespace {
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kUPowerService = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerInterface = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerDevice = QStringLiteral("org.freedesktop.UPower.Device");
const QString kUPowerDisplayDevice =
    QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// UPower's level 3 is low; critical (4) and action (5) lie above it.
constexpr uint kWarningLow = 3;
} // namespace

void PowerEvents::prepareForSleep(bool goingToSleep)
{
    if (goingToSleep) {
        // Both events are emitted before the delay is released; only work done by receivers during
        // these emits comes before the system is let go.
        emit powerBroadcast(PowerBroadcast::QuerySuspend);
        emit powerBroadcast(PowerBroadcast::Suspend);
        releaseSleepDelay();
    } else {
        // After waking the delay is taken again, so the next sleep is held back too.
        emit powerBroadcast(PowerBroadcast::ResumeSuspend);
        // Ready for the next sleep.
        takeSleepDelay();
    }
}

void PowerEvents::onBatteryChanged(bool onBattery)
{
    // The first report only stores the state: unset then false gives no event, while false then
    // true gives PowerStatusChange.
    const bool changed = m_onBattery.has_value() && *m_onBattery != onBattery;
    m_onBattery = onBattery;
    if (changed)
        emit powerBroadcast(PowerBroadcast::PowerStatusChange);
}

void PowerEvents::warningLevelChanged(uint level)
{
    // Fires only when crossing into low or worse: 2 → 3 emits BatteryLow, 3 → 4 does not, and 4 →
    // 2 → 4 emits again.
    const bool becameLow = level >= kWarningLow && m_warningLevel < kWarningLow;
    m_warningLevel = level;
    if (becameLow)
        emit powerBroadcast(PowerBroadcast::BatteryLow);
}

void PowerEvents::upowerPropertiesChanged(const QString &interface, const QVariantMap &changed)
{
    if (interface == kUPowerInterface) {
        const auto it = changed.constFind(QStringLiteral("OnBattery"));
        if (it != changed.constEnd()) {
            // The first report only tells where we stand; a change needs two.
            if (!m_onBattery.has_value())
                m_onBattery = !it->toBool();
            onBatteryChanged(it->toBool());
        }
    } else if (interface == kUPowerDevice) {
        const auto it = changed.constFind(QStringLiteral("WarningLevel"));
        if (it != changed.constEnd())
            warningLevelChanged(it->toUInt());
    }
}

// ---------------------------------------------------------------------------

LogindPowerEvents::LogindPowerEvents(QObject *parent)
    : LogindPowerEvents(QDBusConnection::systemBus(), parent)
{}

LogindPowerEvents::LogindPowerEvents(const QDBusConnection &bus, QObject *parent)
    : PowerEvents(parent), m_bus(bus)
{}

LogindPowerEvents::~LogindPowerEvents() = default;

bool LogindPowerEvents::start()
{
    // A second call returns true without subscribing again.
    if (m_started)
        return true;
    QDBusConnection &bus = m_bus;
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *busInterface = bus.interface();
    if (!busInterface || !busInterface->isServiceRegistered(kLogindService).value())
        return false;
    // Only the PrepareForSleep subscription is required; if it fails, start returns false and no
    // delay is taken.
    if (!bus.connect(kLogindService, kLogindPath, kLogindManager, QStringLiteral("PrepareForSleep"),
                     this, SLOT(onPrepareForSleep(bool))))
        return false;
    // m_started must be set first, because takeSleepDelay does nothing until it is.
    m_started = true;
    takeSleepDelay();

    // UPower is optional: a car PC without it just gets no battery events.
    bus.connect(kUPowerService, QStringLiteral("/org/freedesktop/UPower"), kProperties,
                QStringLiteral("PropertiesChanged"), this,
                SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    bus.connect(kUPowerService, kUPowerDisplayDevice, kProperties,
                QStringLiteral("PropertiesChanged"), this,
                SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    // Reading the current OnBattery stores the state without an event, so the first later change
    // is reported.
    QDBusInterface upower(kUPowerService, QStringLiteral("/org/freedesktop/UPower"),
                          kUPowerInterface, bus);
    if (upower.isValid()) {
        const QVariant onBattery = upower.property("OnBattery");
        if (onBattery.isValid())
            onBatteryChanged(onBattery.toBool());
    }
    return true;
}

void LogindPowerEvents::takeSleepDelay()
{
    // Only one inhibitor is held at a time; while one is valid, no second descriptor is asked for.
    if (!m_started || m_inhibitor.isValid())
        return;
    QDBusInterface manager(kLogindService, kLogindPath, kLogindManager, m_bus);
    if (!manager.isValid())
        return;
    // logind delays sleep while this descriptor stays open. An error reply leaves no inhibitor,
    // and the next resume tries again.
    const QDBusReply<QDBusUnixFileDescriptor> reply = manager.call(
        QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("Velmo"),
        QStringLiteral("Writing the power log before the system sleeps"), QStringLiteral("delay"));
    if (reply.isValid())
        m_inhibitor = reply.value();
}

void LogindPowerEvents::releaseSleepDelay()
{
    // Closing our copy of the descriptor ends the delay.
    m_inhibitor = QDBusUnixFileDescriptor();
}

void LogindPowerEvents::onPrepareForSleep(bool start)
{
    prepareForSleep(start);
}

void LogindPowerEvents::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                            const QStringList &)
{
    // The list of invalidated properties is not used.
    upowerPropertiesChanged(interface, changed);
}

// ---------------------------------------------------------------------------

} // namespace velmo
