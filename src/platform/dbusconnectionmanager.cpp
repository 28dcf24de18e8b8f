/*
 * Follows ModemManager and NetworkManager over D-Bus without ever blocking: every call is
 * asynchronous, and replies and PropertiesChanged signals update cached fields that snapshot(),
 * networkState() and primaryAddress() only read. A service watcher and initial NameHasOwner checks
 * drive mmAppeared/nmAppeared, which load the first modem and NetworkManager's global state. The
 * modem's NetworkManager device is found by matching Udi, and its state starts or stops the
 * connection timer and the byte baselines read from the kernel's interface statistics. activate()
 * fetches the settings of the device's available profiles in parallel and dials the first fitting
 * one; deactivate() hangs up, or cancels a dial still in flight.
 */
#include "platform/dbusconnectionmanager.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>

#include <memory>
#include <vector>

namespace velmo {

namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kMmPath = QStringLiteral("/org/freedesktop/ModemManager1");
const QString kModemIface = QStringLiteral("org.freedesktop.ModemManager1.Modem");
const QString kGppIface = QStringLiteral("org.freedesktop.ModemManager1.Modem.Modem3gpp");
const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kNmDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
// Compared with a device's DeviceType only when the modem reports no Device property.
constexpr uint kNmDeviceTypeModem = 8;

using Interfaces = QMap<QString, QVariantMap>;

// A bus value that may still be wrapped in a QDBusArgument or QDBusVariant.
QVariant unwrap(const QVariant &v)
{
    // Opens a QDBusVariant one level only; a QDBusArgument passes through unchanged for the
    // helpers below to demarshal.
    if (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>())
        return v.value<QDBusVariant>().variant();
    return v;
}

// Accepts an a{sv} that is either still marshalled or already converted by Qt; any other value
// ends up as whatever QVariant::toMap gives.
QVariantMap toMap(const QVariant &value)
{
    const QVariant v = unwrap(value);
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QVariantMap map;
        v.value<QDBusArgument>() >> map;
        return map;
    }
    return v.toMap();
}

Interfaces toInterfaces(const QVariant &value)
{
    // Only a still-marshalled a{sa{sv}} is read; any other value yields no interfaces, so callers
    // see nothing to take.
    Interfaces result;
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        value.value<QDBusArgument>() >> result;
    return result;
}

QStringList toPaths(const QVariant &value)
{
    const QVariant v = unwrap(value);
    QStringList out;
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QDBusObjectPath p;
            arg >> p;
            out << p.path();
        }
        arg.endArray();
    } else if (v.canConvert<QList<QDBusObjectPath>>()) {
        for (const QDBusObjectPath &p : v.value<QList<QDBusObjectPath>>())
            out << p.path();
    }
    return out;
}

QString toPath(const QVariant &value)
{
    const QVariant v = unwrap(value);
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    // A path delivered as a plain string still reads; a value that cannot convert gives an empty
    // string, which callers treat like "/".
    return v.toString();
}

// ModemManager's SignalQuality is (ub): the percent and whether it is recent.
int signalPercent(const QVariant &value)
{
    const QVariant v = unwrap(value);
    if (v.metaType() != QMetaType::fromType<QDBusArgument>())
        return 0;
    const QDBusArgument arg = v.value<QDBusArgument>();
    uint percent = 0;
    bool recent = false;
    arg.beginStructure();
    arg >> percent >> recent;
    arg.endStructure();
    // A structure's percent above 100 is clamped, so 130 reads as 100; a value that is not a
    // structure reads as 0.
    return int(qMin(percent, 100u));
}

} // namespace

DBusConnectionManager::DBusConnectionManager(const QDBusConnection &bus, QObject *parent)
    : ConnectionManager(parent), m_bus(bus)
{
    // With no bus nothing is watched at all; the log line is queued so a receiver connected after
    // construction still gets it.
    if (!m_bus.isConnected()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit logLine(
                    QStringLiteral("Connection manager not found: ModemManager is not running"));
            },
            Qt::QueuedConnection);
        return;
    }
    // An empty new owner means the service left the bus, anything else that it is there; the
    // appeared and vanished handlers ignore repeats.
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_watcher->addWatchedService(kModemManager);
    m_watcher->addWatchedService(kNetworkManager);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &name, const QString &, const QString &newOwner) {
                const bool there = !newOwner.isEmpty();
                if (name == kModemManager)
                    there ? mmAppeared() : mmVanished();
                else if (name == kNetworkManager)
                    there ? nmAppeared() : nmVanished();
            });

    // The empty paths in the third and fifth subscriptions match PropertiesChanged from every
    // object of that service; the handlers filter by the held modem or device path.
    m_bus.connect(kModemManager, kMmPath, kObjectManager, QStringLiteral("InterfacesAdded"), this,
                  SLOT(interfacesAdded(QDBusMessage)));
    m_bus.connect(kModemManager, kMmPath, kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                  SLOT(interfacesRemoved(QDBusMessage)));
    m_bus.connect(kModemManager, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(modemPropertiesChanged(QDBusMessage)));
    m_bus.connect(kNetworkManager, kNmPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(networkPropertiesChanged(QDBusMessage)));
    m_bus.connect(kNetworkManager, QString(), kProperties, QStringLiteral("PropertiesChanged"),
                  this, SLOT(devicePropertiesChanged(QDBusMessage)));

    // Who is there now; an activatable ModemManager is started by the bus.
    auto *mm = callAsync(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {kModemManager});
    // If ModemManager already owns its name it is taken at once. Otherwise the bus is asked to
    // start it, and a successful start is seen by the service watcher as a new owner. A failed
    // start is logged only if ModemManager has not appeared meanwhile.
    connect(mm, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool()) {
            mmAppeared();
            return;
        }
        auto *start = callAsync(QStringLiteral("org.freedesktop.DBus"),
                                QStringLiteral("/org/freedesktop/DBus"),
                                QStringLiteral("org.freedesktop.DBus"),
                                QStringLiteral("StartServiceByName"), {kModemManager, 0u});
        connect(start, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher *s) {
                    if (s->reply().type() == QDBusMessage::ErrorMessage && !m_mmRunning)
                        emit logLine(QStringLiteral(
                            "Connection manager not found: ModemManager is not running"));
                });
    });
    // NetworkManager is only looked for, never started; if it is absent now, nmAppeared runs later
    // from the watcher.
    auto *nm = callAsync(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {kNetworkManager});
    connect(nm, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool())
            nmAppeared();
    });
}

DBusConnectionManager::~DBusConnectionManager() = default;

// Each watcher is a child of this object and deletes itself once finished; handlers that callers
// connect afterwards still run, since deleteLater only acts after control returns to the event
// loop.
QDBusPendingCallWatcher *DBusConnectionManager::callAsync(const QString &service,
                                                          const QString &path,
                                                          const QString &interface,
                                                          const QString &method,
                                                          const QVariantList &args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(args);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
    return watcher;
}

void DBusConnectionManager::mmAppeared()
{
    // The initial NameHasOwner reply and the watcher's owner change can both arrive, so the guard
    // makes the log line and signal fire once.
    if (m_mmRunning)
        return;
    m_mmRunning = true;
    emit logLine(QStringLiteral("Connection manager found"));
    emit managerAppeared();
    loadModems();
}

void DBusConnectionManager::mmVanished()
{
    if (!m_mmRunning)
        return;
    m_mmRunning = false;
    // The modem is cleared before managerVanished, so a receiver taking a snapshot there already
    // sees no modem.
    dropModem();
    emit logLine(QStringLiteral("Connection manager has stopped"));
    emit managerVanished();
}

void DBusConnectionManager::loadModems()
{
    // Takes the first object in the reply that has the Modem interface; takeModem sets
    // m_modemPath, so later entries are skipped and only one modem is followed.
    auto *w =
        callAsync(kModemManager, kMmPath, kObjectManager, QStringLiteral("GetManagedObjects"));
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const QVariant v = reply.arguments().at(0);
        if (v.metaType() != QMetaType::fromType<QDBusArgument>())
            return;
        const QDBusArgument arg = v.value<QDBusArgument>();
        arg.beginMap();
        // The map is read to its end even after a modem is taken, so the argument is closed
        // properly.
        while (!arg.atEnd()) {
            QDBusObjectPath path;
            Interfaces interfaces;
            arg.beginMapEntry();
            arg >> path >> interfaces;
            arg.endMapEntry();
            if (interfaces.contains(kModemIface) && m_modemPath.isEmpty())
                takeModem(path.path(), interfaces.value(kModemIface), interfaces.value(kGppIface));
        }
        arg.endMap();
    });
}

void DBusConnectionManager::interfacesAdded(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    // While a modem is held, a newly added one is ignored; it is picked up only by the reload
    // after the held modem is removed.
    if (args.size() < 2 || !m_modemPath.isEmpty())
        return;
    const QString path = args.at(0).value<QDBusObjectPath>().path();
    const Interfaces interfaces = toInterfaces(args.at(1));
    if (interfaces.contains(kModemIface))
        takeModem(path, interfaces.value(kModemIface), interfaces.value(kGppIface));
}

void DBusConnectionManager::interfacesRemoved(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.isEmpty() || args.at(0).value<QDBusObjectPath>().path() != m_modemPath)
        return;
    // A removal that names interfaces without the Modem interface leaves the modem object in
    // place, so it is kept; with no list given the modem is dropped.
    if (args.size() > 1 && !args.at(1).toStringList().contains(kModemIface))
        return;
    dropModem();
    loadModems(); // another modem may be there
}

void DBusConnectionManager::takeModem(const QString &path, const QVariantMap &modem,
                                      const QVariantMap &gpp)
{
    // The property cache is replaced wholesale. The NetworkManager device is looked up now only if
    // NetworkManager runs; otherwise nmAppeared does it later.
    m_modemPath = path;
    m_modem.clear();
    applyModem(modem);
    m_operatorName = gpp.value(QStringLiteral("OperatorName")).toString();
    if (m_nmRunning)
        findDevice();
}

void DBusConnectionManager::dropModem()
{
    m_modemPath.clear();
    m_modem.clear();
    m_operatorName.clear();
}

void DBusConnectionManager::applyModem(const QVariantMap &properties)
{
    // Merges rather than replaces, so a change carrying only State keeps the other cached values;
    // SignalQuality is stored as the clamped percent so snapshot reads it with toInt.
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (it.key() == QLatin1String("SignalQuality"))
            m_modem.insert(it.key(), signalPercent(it.value()));
        else
            m_modem.insert(it.key(), unwrap(it.value()));
    }
}

void DBusConnectionManager::modemPropertiesChanged(const QDBusMessage &message)
{
    // Only changes from the held modem's object count, and with no modem held nothing is applied.
    if (message.path() != m_modemPath || m_modemPath.isEmpty())
        return;
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const QString interface = args.at(0).toString();
    const QVariantMap changed = toMap(args.at(1));
    // Changes on any other interface are ignored; of the 3GPP interface only OperatorName is kept.
    if (interface == kModemIface)
        applyModem(changed);
    else if (interface == kGppIface && changed.contains(QStringLiteral("OperatorName")))
        m_operatorName = changed.value(QStringLiteral("OperatorName")).toString();
}

void DBusConnectionManager::nmAppeared()
{
    if (m_nmRunning)
        return;
    // Reads the global state and primary address, then searches for the modem's device if a modem
    // is already known.
    m_nmRunning = true;
    loadNetwork();
    if (!m_modemPath.isEmpty())
        findDevice();
}

void DBusConnectionManager::nmVanished()
{
    // Resets every NetworkManager value to its absent form, including a pending dial, so activate
    // works again once NetworkManager returns; unlike mmVanished it has no guard and emits
    // nothing.
    m_nmRunning = false;
    m_networkState = -1;
    m_primaryAddress.clear();
    m_devicePath.clear();
    m_deviceState = 0;
    m_activeConnection.clear();
    m_availableConnections.clear();
    m_connectedFor.invalidate();
    m_pending = false;
    m_cancelActivation = false;
}

void DBusConnectionManager::loadNetwork()
{
    auto *w = callAsync(kNetworkManager, kNmPath, kProperties, QStringLiteral("GetAll"),
                        {kNetworkManager});
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        // State and PrimaryConnection are handled exactly as in networkPropertiesChanged.
        const QVariantMap p = toMap(reply.arguments().at(0));
        if (p.contains(QStringLiteral("State")))
            m_networkState = int(unwrap(p.value(QStringLiteral("State"))).toUInt());
        if (p.contains(QStringLiteral("PrimaryConnection")))
            loadPrimaryAddress(toPath(p.value(QStringLiteral("PrimaryConnection"))));
    });
}

void DBusConnectionManager::networkPropertiesChanged(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != kNetworkManager)
        return;
    const QVariantMap p = toMap(args.at(1));
    if (p.contains(QStringLiteral("State")))
        m_networkState = int(unwrap(p.value(QStringLiteral("State"))).toUInt());
    if (p.contains(QStringLiteral("PrimaryConnection")))
        loadPrimaryAddress(toPath(p.value(QStringLiteral("PrimaryConnection"))));
}

void DBusConnectionManager::loadPrimaryAddress(const QString &activePath)
{
    // A chain of three lookups: active connection, then its Ip4Config path, then AddressData,
    // whose first entry's "address" becomes the primary address. "/" means no connection and
    // clears the address at once; a later step that fails keeps the previous address.
    if (activePath.isEmpty() || activePath == QLatin1String("/")) {
        m_primaryAddress.clear();
        return;
    }
    auto *w = callAsync(kNetworkManager, activePath, kProperties, QStringLiteral("Get"),
                        {QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"),
                         QStringLiteral("Ip4Config")});
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const QString config = toPath(reply.arguments().at(0));
        if (config.isEmpty() || config == QLatin1String("/"))
            return;
        auto *a = callAsync(kNetworkManager, config, kProperties, QStringLiteral("Get"),
                            {QStringLiteral("org.freedesktop.NetworkManager.IP4Config"),
                             QStringLiteral("AddressData")});
        connect(a, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *c) {
            const QDBusMessage r = c->reply();
            if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
                return;
            const QVariant v = unwrap(r.arguments().at(0));
            if (v.metaType() != QMetaType::fromType<QDBusArgument>())
                return;
            QList<QVariantMap> entries;
            v.value<QDBusArgument>() >> entries;
            if (!entries.isEmpty())
                m_primaryAddress = entries.first().value(QStringLiteral("address")).toString();
        });
    });
}

void DBusConnectionManager::findDevice()
{
    // Every device is asked for its properties in parallel; the first matching answer wins, and
    // later ones return because m_devicePath is already set.
    auto *w = callAsync(kNetworkManager, kNmPath, kNetworkManager, QStringLiteral("GetDevices"));
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        for (const QString &path : toPaths(reply.arguments().at(0))) {
            auto *d = callAsync(kNetworkManager, path, kProperties, QStringLiteral("GetAll"),
                                {kNmDevice});
            connect(d, &QDBusPendingCallWatcher::finished, this,
                    [this, path](QDBusPendingCallWatcher *c) {
                        const QDBusMessage r = c->reply();
                        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty() ||
                            !m_devicePath.isEmpty())
                            return;
                        const QVariantMap p = toMap(r.arguments().at(0));
                        const QString udi = unwrap(p.value(QStringLiteral("Udi"))).toString();
                        const QString modemDevice =
                            m_modem.value(QStringLiteral("Device")).toString();
                        // The modem's Device property is compared with the device's Udi; a modem
                        // that reports none matches any device of the modem type.
                        const bool matches =
                            modemDevice.isEmpty()
                                ? unwrap(p.value(QStringLiteral("DeviceType"))).toUInt() ==
                                      kNmDeviceTypeModem
                                : udi == modemDevice;
                        if (matches)
                            takeDevice(path, p);
                    });
        }
    });
}

void DBusConnectionManager::takeDevice(const QString &path, const QVariantMap &properties)
{
    m_devicePath = path;
    // applyDevice runs deviceStateChanged, so a device already Activated when found starts the
    // timer and byte baselines at once.
    applyDevice(properties);
}

void DBusConnectionManager::applyDevice(const QVariantMap &p)
{
    // Only keys present are applied, so both full GetAll maps and partial change maps fit;
    // IpInterface comes before State so a same-map activation reads the new interface's counters.
    if (p.contains(QStringLiteral("IpInterface")))
        m_interface = unwrap(p.value(QStringLiteral("IpInterface"))).toString();
    if (p.contains(QStringLiteral("ActiveConnection")))
        m_activeConnection = toPath(p.value(QStringLiteral("ActiveConnection")));
    if (p.contains(QStringLiteral("AvailableConnections")))
        m_availableConnections = toPaths(p.value(QStringLiteral("AvailableConnections")));
    if (p.contains(QStringLiteral("State")))
        deviceStateChanged(int(unwrap(p.value(QStringLiteral("State"))).toUInt()));
}

void DBusConnectionManager::devicePropertiesChanged(const QDBusMessage &message)
{
    // Only Device-interface changes of the chosen device count.
    if (m_devicePath.isEmpty() || message.path() != m_devicePath)
        return;
    const QVariantList args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != kNmDevice)
        return;
    applyDevice(toMap(args.at(1)));
}

void DBusConnectionManager::deviceStateChanged(int state)
{
    const int before = m_deviceState;
    m_deviceState = state;
    // Entering Activated from any other state starts the timer and records the byte baselines;
    // staying Activated keeps them; any other state stops the timer. Example: tx_bytes 5000 at
    // activation and 12000 later shows 7000 sent.
    if (state == nmdev::Activated && before != nmdev::Activated) {
        m_connectedFor.start();
        m_txAtStart = counter("tx_bytes");
        m_rxAtStart = counter("rx_bytes");
    } else if (state != nmdev::Activated) {
        m_connectedFor.invalidate();
    }
    // Reaching Failed clears m_failureShown, so the next snapshot reports Failed even if the
    // device has moved on.
    if (state == nmdev::Failed)
        m_failureShown = false;
}

quint64 DBusConnectionManager::counter(const char *name) const
{
    // An empty name, or one with '/' or a leading '.', gives 0 without opening anything, so the
    // name stays a single entry under netClassFolder.
    if (m_interface.isEmpty() || m_interface.contains(QLatin1Char('/')) ||
        m_interface.startsWith(QLatin1Char('.')))
        return 0;
    QFile file(netClassFolder + QLatin1Char('/') + m_interface + QStringLiteral("/statistics/") +
               QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // At most 32 bytes are read; an unreadable or non-numeric value gives 0.
    return file.read(32).trimmed().toULongLong();
}

ModemSnapshot DBusConnectionManager::snapshot() const
{
    ModemSnapshot s;
    s.managerRunning = m_mmRunning;
    // Modem fields are filled only while ModemManager runs and a modem is held; otherwise they
    // keep ModemSnapshot's defaults.
    s.modemPresent = m_mmRunning && !m_modemPath.isEmpty();
    if (s.modemPresent) {
        s.modemState = m_modem.value(QStringLiteral("State"), int(mm::Unknown)).toInt();
        s.failedReason = int(m_modem.value(QStringLiteral("StateFailedReason")).toUInt());
        s.manufacturer = m_modem.value(QStringLiteral("Manufacturer")).toString();
        s.model = m_modem.value(QStringLiteral("Model")).toString();
        s.operatorName = m_operatorName;
        s.accessTechnologies = m_modem.value(QStringLiteral("AccessTechnologies")).toUInt();
        s.signalQuality = m_modem.value(QStringLiteral("SignalQuality")).toInt();
    }
    s.networkManagerRunning = m_nmRunning;
    s.deviceState = m_deviceState;
    // A failed activation reads as failed for one reading at least, even
    // when the device has already fallen back.
    if (!m_failureShown) {
        s.deviceState = nmdev::Failed;
        m_failureShown = true;
    }
    if (m_connectedFor.isValid()) {
        // Milliseconds are cut to whole seconds: 2999 ms reads as 2.
        s.connectedSeconds = m_connectedFor.elapsed() / 1000;
        const quint64 tx = counter("tx_bytes");
        const quint64 rx = counter("rx_bytes");
        // A counter below its baseline, for example after the interface's counters restarted,
        // reads as 0 rather than wrapping.
        s.txBytes = tx >= m_txAtStart ? tx - m_txAtStart : 0;
        s.rxBytes = rx >= m_rxAtStart ? rx - m_rxAtStart : 0;
    }
    return s;
}

int DBusConnectionManager::networkState() const
{
    // Reads -1 whenever NetworkManager is not running, whatever value is cached.
    return m_nmRunning ? m_networkState : -1;
}

void DBusConnectionManager::refuse(const QString &line)
{
    // Pending is cleared before the signals, so a receiver may call activate again right away.
    m_pending = false;
    emit logLine(line);
    emit activationRefused();
}

void DBusConnectionManager::activate(const QString &profile)
{
    // A second request while one is pending is ignored without a signal.
    if (m_pending)
        return;
    if (!m_nmRunning) {
        refuse(QStringLiteral("NetworkManager is not running"));
        return;
    }
    // The profile list and device path are copied, so later device changes cannot shift the
    // indices the replies refer to.
    const QStringList candidates = m_availableConnections;
    if (m_devicePath.isEmpty() || candidates.isEmpty()) {
        refuse(QStringLiteral("No mobile broadband connection set up in NetworkManager"));
        return;
    }
    m_pending = true;
    // The profiles' settings come back in any order; the choice keeps the
    // device's order.
    struct Choice
    {
        std::vector<int> answers; // -1 waiting, 0 no, 1 yes
        // Counts replies still outstanding; whichever reply arrives last makes the decision. The
        // shared Choice lives until every callback has run.
        int left = 0;
    };
    auto choice = std::make_shared<Choice>();
    choice->answers.assign(size_t(candidates.size()), -1);
    choice->left = int(candidates.size());
    const QString device = m_devicePath;
    for (int i = 0; i < candidates.size(); ++i) {
        auto *w = callAsync(kNetworkManager, candidates.at(i),
                            QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"),
                            QStringLiteral("GetSettings"));
        connect(w, &QDBusPendingCallWatcher::finished, this,
                [this, i, choice, candidates, profile, device](QDBusPendingCallWatcher *c) {
                    const QDBusMessage r = c->reply();
                    bool fits = false;
                    // A failed GetSettings counts as a "no" for that profile, not as a refusal by
                    // itself.
                    if (r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty()) {
                        const Interfaces settings = toInterfaces(r.arguments().at(0));
                        const QVariantMap connection = settings.value(QStringLiteral("connection"));
                        // A profile fits when its connection type is "gsm" and, if a name was
                        // given, its id equals that name.
                        fits = connection.value(QStringLiteral("type")).toString() ==
                                   QLatin1String("gsm") &&
                               (profile.isEmpty() ||
                                connection.value(QStringLiteral("id")).toString() == profile);
                    }
                    choice->answers[size_t(i)] = fits ? 1 : 0;
                    // With three profiles answering in any order, only the third arrival
                    // continues; if pending was cleared meanwhile, for example by nmVanished, the
                    // decision is dropped.
                    if (--choice->left > 0 || !m_pending)
                        return;
                    if (m_cancelActivation) {
                        // Hung up before the dial went out.
                        m_cancelActivation = false;
                        m_pending = false;
                        return;
                    }
                    int chosen = -1;
                    // Answers [0, 1, 1] choose index 1 whatever order they arrived in.
                    for (size_t k = 0; k < choice->answers.size() && chosen < 0; ++k)
                        if (choice->answers[k] == 1)
                            chosen = int(k);
                    if (chosen < 0) {
                        refuse(QStringLiteral(
                            "No mobile broadband connection set up in NetworkManager"));
                        return;
                    }
                    // Asks NetworkManager to bring the chosen profile up on the device, with "/"
                    // as the specific object.
                    auto *a =
                        callAsync(kNetworkManager, kNmPath, kNetworkManager,
                                  QStringLiteral("ActivateConnection"),
                                  {QVariant::fromValue(QDBusObjectPath(candidates.at(chosen))),
                                   QVariant::fromValue(QDBusObjectPath(device)),
                                   QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
                    connect(a, &QDBusPendingCallWatcher::finished, this,
                            [this](QDBusPendingCallWatcher *done) {
                                const QDBusMessage m = done->reply();
                                // A refused dial forces Failed into the next snapshot and logs the
                                // error name, cut to 200 characters.
                                if (m.type() == QDBusMessage::ErrorMessage) {
                                    m_failureShown = false;
                                    refuse(QStringLiteral("NetworkManager refused to connect: ") +
                                           m.errorName().left(200));
                                    return;
                                }
                                m_pending = false;
                                // The reply's active connection is cached at once, so a hang-up
                                // can target it before the device's own ActiveConnection change
                                // arrives.
                                const QString active = toPath(m.arguments().value(0));
                                if (!active.isEmpty())
                                    m_activeConnection = active;
                                // A hang-up requested while the dial was in flight is carried out
                                // now.
                                if (m_cancelActivation) {
                                    m_cancelActivation = false;
                                    deactivate();
                                }
                            });
                });
    }
}

void DBusConnectionManager::deactivate()
{
    // A dial still being sent is taken down as soon as it is known.
    if (m_pending)
        m_cancelActivation = true;
    // Without NetworkManager or a known active connection nothing is sent; a pending dial is still
    // marked for cancelling above.
    if (!m_nmRunning || m_activeConnection.isEmpty() || m_activeConnection == QLatin1String("/"))
        return;
    auto *w =
        callAsync(kNetworkManager, kNmPath, kNetworkManager, QStringLiteral("DeactivateConnection"),
                  {QVariant::fromValue(QDBusObjectPath(m_activeConnection))});
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *) {
        // The device's own states tell how it goes.
    });
}

std::unique_ptr<ConnectionManager> makeDBusConnectionManager()
{
    // VELMO_MODEM_BUS, when set, names a bus address used instead of the system bus; if that
    // connection fails, the constructor's isConnected check leaves the manager idle.
    const QString address = qEnvironmentVariable("VELMO_MODEM_BUS");
    if (address.isEmpty())
        return std::make_unique<DBusConnectionManager>(QDBusConnection::systemBus());
    return std::make_unique<DBusConnectionManager>(
        QDBusConnection::connectToBus(address, QStringLiteral("velmo-modem")));
}

} // namespace velmo
