#include "modemservice.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// Bus names and interface names shared by the registration, the replies and the signals.
const QString kMM = QStringLiteral("org.freedesktop.ModemManager1");
const QString kNM = QStringLiteral("org.freedesktop.NetworkManager");
const QString kProps = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kObjects = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kModemIface = QStringLiteral("org.freedesktop.ModemManager1.Modem");
const QString kGppIface = QStringLiteral("org.freedesktop.ModemManager1.Modem.Modem3gpp");
const QString kDeviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");
// The same string is reported as the modem's Device and as the NetworkManager device's Udi, so the
// two can be matched.
const QString kUdi = QStringLiteral("/sys/devices/demo/usb1/1-1");

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QDBusObjectPath, Interfaces>;

// The modem's SignalQuality value, sent on the bus as a structure of a uint percentage and a bool,
// using the operators below.
struct SignalQuality
{
    uint percent = 0;
    bool recent = true;
};

} // namespace

// Lets QVariant carry the type; qDBusRegisterMetaType in the constructor then adds its bus
// marshalling.
Q_DECLARE_METATYPE(SignalQuality)

namespace {

// Writes the two fields in order inside one structure, which gives the D-Bus signature (ub).
QDBusArgument &operator<<(QDBusArgument &arg, const SignalQuality &q)
{
    arg.beginStructure();
    arg << q.percent << q.recent;
    arg.endStructure();
    return arg;
}

// Reads the fields back in the order they were written.
const QDBusArgument &operator>>(const QDBusArgument &arg, SignalQuality &q)
{
    arg.beginStructure();
    arg >> q.percent >> q.recent;
    arg.endStructure();
    return arg;
}

// Wraps a string as a QDBusObjectPath, so it goes on the bus with the object-path type rather than
// as a plain string.
QVariant path(const QString &p)
{
    return QVariant::fromValue(QDBusObjectPath(p));
}

} // namespace

// The container types are registered before the object, so they are known before any reply carries
// them. SubPath makes this object receive calls for every path below /org/freedesktop, which is
// why handleMessage dispatches on the path.
FakeModemService::FakeModemService(const QDBusConnection &bus, QObject *parent)
    : QDBusVirtualObject(parent), m_bus(bus)
{
    qDBusRegisterMetaType<SignalQuality>();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<Objects>();
    qDBusRegisterMetaType<QList<QVariantMap>>();
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop"), this, QDBusConnection::SubPath);
}

// Gives up the bus names before removing the object tree.
FakeModemService::~FakeModemService()
{
    stop();
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop"), QDBusConnection::UnregisterTree);
}

bool FakeModemService::start()
{
    // Because of &&, the NetworkManager name is requested only once the ModemManager name is held;
    // m_running is true only when both were taken.
    m_running = m_bus.registerService(kMM) && m_bus.registerService(kNM);
    return m_running;
}

// Does nothing unless start() took both names, so the destructor can call it in either case.
void FakeModemService::stop()
{
    if (!m_running)
        return;
    m_bus.unregisterService(kMM);
    m_bus.unregisterService(kNM);
    m_running = false;
}

// Properties of the modem interface. The whole map is also sent with GetManagedObjects and
// InterfacesAdded, so all three report the same values.
QVariantMap FakeModemService::modemProperties() const
{
    return {{QStringLiteral("State"), m_modemState},
            {QStringLiteral("StateFailedReason"), 0u},
            {QStringLiteral("Manufacturer"), QStringLiteral("Velmo")},
            {QStringLiteral("Model"), QStringLiteral("Demo Stick")},
            {QStringLiteral("AccessTechnologies"), m_access},
            {QStringLiteral("SignalQuality"), QVariant::fromValue(SignalQuality{m_signal, true})},
            {QStringLiteral("Device"), kUdi}};
}

// ActiveConnection is the active path only while the device state is 100 (connected, per
// setConnected) and "/" otherwise. The one available connection is the profile at kProfilePath.
QVariantMap FakeModemService::deviceProperties() const
{
    return {{QStringLiteral("Udi"), kUdi},
            {QStringLiteral("DeviceType"), 8u},
            {QStringLiteral("State"), m_deviceState},
            {QStringLiteral("IpInterface"), QStringLiteral("wwan0")},
            {QStringLiteral("ActiveConnection"),
             path(m_deviceState == 100 ? m_active : QStringLiteral("/"))},
            {QStringLiteral("AvailableConnections"),
             QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kProfilePath)})}};
}

// Returns no introspection data; handleMessage recognises calls by interface, member and path
// without it.
QString FakeModemService::introspect(const QString &) const
{
    return {};
}

// Returns true when the call is handled, whether it is answered, refused or held. It returns false
// for anything it does not know.
bool FakeModemService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QString p = message.path();
    const QString iface = message.interface();
    const QString member = message.member();
    const QVariantList args = message.arguments();
    // Every handled call returns through reply(). When answerCalls is false nothing is sent but
    // the call still counts as handled, so the caller waits for an answer that never comes.
    const auto reply = [&](const QVariantList &out) {
        if (answerCalls)
            connection.send(message.createReply(out));
        return true;
    };
    // Marks the call as answered later, so it stays open when answerCalls is false.
    if (!answerCalls)
        message.setDelayedReply(true);

    // The object manager lists the modem only while it is plugged; when it is unplugged, the map
    // is empty.
    if (iface == kObjects && member == QLatin1String("GetManagedObjects")) {
        Objects objects;
        if (m_modem)
            objects.insert(
                QDBusObjectPath(kModemPath),
                {{kModemIface, modemProperties()},
                 {kGppIface, {{QStringLiteral("OperatorName"), QStringLiteral("Demo Mobile")}}}});
        return reply({QVariant::fromValue(objects)});
    }
    // Get and GetAll share one lookup: the path and the requested interface choose a property map,
    // and Get then picks one property from it. E.g. Get on kDevicePath with the device interface
    // and "State" returns the device state wrapped as a variant.
    if (iface == kProps && (member == QLatin1String("GetAll") || member == QLatin1String("Get"))) {
        const QString wanted = args.value(0).toString();
        QVariantMap all;
        // The NetworkManager root reports a primary connection only while its state is 70
        // (connected, per setConnected). The active connection and its IPv4 configuration answer
        // whatever interface is asked for.
        if (p == QLatin1String("/org/freedesktop/NetworkManager") && wanted == kNM)
            all = {{QStringLiteral("State"), m_networkState},
                   {QStringLiteral("PrimaryConnection"),
                    path(m_networkState == 70 ? m_active : QStringLiteral("/"))}};
        else if (p == kDevicePath && wanted == kDeviceIface)
            all = deviceProperties();
        else if (p == kModemPath && wanted == kModemIface && m_modem)
            all = modemProperties();
        else if (p == m_active)
            all = {{QStringLiteral("Ip4Config"), path(kIp4Path)}};
        else if (p == kIp4Path)
            all = {{QStringLiteral("AddressData"),
                    QVariant::fromValue(QList<QVariantMap>{
                        {{QStringLiteral("address"), QStringLiteral("10.64.0.2")},
                         {QStringLiteral("prefix"), 24u}}})}};
        else {
            // Any other path or interface, or the modem while it is unplugged, gets an
            // UnknownObject error.
            if (answerCalls)
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                    QStringLiteral("no such object")));
            return true;
        }
        // Get returns the named property wrapped as a variant; GetAll returns the whole map.
        if (member == QLatin1String("Get"))
            return reply({QVariant::fromValue(QDBusVariant(all.value(args.value(1).toString())))});
        return reply({all});
    }
    // The single device at kDevicePath is listed whether or not the modem is plugged.
    if (iface == kNM && member == QLatin1String("GetDevices"))
        return reply({QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kDevicePath)})});
    // Matched on member and path only. The profile's id is profileId, which callers can change.
    if (member == QLatin1String("GetSettings") && p == kProfilePath) {
        Interfaces settings{
            {QStringLiteral("connection"),
             {{QStringLiteral("id"), profileId}, {QStringLiteral("type"), QStringLiteral("gsm")}}}};
        return reply({QVariant::fromValue(settings)});
    }
    // Every dial is recorded with its three arguments read as object paths, in order, even when
    // the dial is then refused.
    if (iface == kNM && member == QLatin1String("ActivateConnection")) {
        calls << QStringLiteral("ActivateConnection %1 %2 %3")
                     .arg(args.value(0).value<QDBusObjectPath>().path(),
                          args.value(1).value<QDBusObjectPath>().path(),
                          args.value(2).value<QDBusObjectPath>().path());
        // A non-empty refuseWith turns the dial into an error reply with that error name, and no
        // dial starts.
        if (!refuseWith.isEmpty()) {
            if (answerCalls)
                connection.send(
                    message.createErrorReply(refuseWith, QStringLiteral("Not allowed")));
            return true;
        }
        // Resets the dial to its first step so step() walks the device states from the start. The
        // modem state changes, and its signal goes out, before the reply.
        m_dialStep = 0;
        setModemState(10);
        return reply({path(m_active)});
    }
    if (iface == kNM && member == QLatin1String("DeactivateConnection")) {
        calls << QStringLiteral("DeactivateConnection %1")
                     .arg(args.value(0).value<QDBusObjectPath>().path());
        // Ends any dial under way, so later step() calls return false. The device goes to 110, and
        // then every object goes to the ready states.
        m_dialStep = -1;
        setDeviceState(110);
        setConnected(false);
        return reply({});
    }
    // Any other call is left unhandled.
    return false;
}

// Sends PropertiesChanged from the given path with the changed values and an empty list of
// invalidated properties.
void FakeModemService::changed(const QString &p, const QString &interface,
                               const QVariantMap &values)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(p, kProps, QStringLiteral("PropertiesChanged"));
    signal << interface << values << QStringList();
    m_bus.send(signal);
}

// Stores the state before signalling, so a property read after the signal sees the new value.
void FakeModemService::setModemState(int state)
{
    m_modemState = state;
    changed(kModemPath, kModemIface, {{QStringLiteral("State"), state}});
}

// The device's ActiveConnection follows its state, so both go out in one signal: state 100 gives
// the active path, and any other state gives "/".
void FakeModemService::setDeviceState(uint state)
{
    m_deviceState = state;
    changed(kDevicePath, kDeviceIface,
            {{QStringLiteral("State"), state},
             {QStringLiteral("ActiveConnection"),
              path(state == 100 ? m_active : QStringLiteral("/"))}});
}

// NetworkManager's PrimaryConnection follows its state in the same way, with 70 as the state that
// gives the active path.
void FakeModemService::setNetworkState(uint state)
{
    m_networkState = state;
    changed(QStringLiteral("/org/freedesktop/NetworkManager"), kNM,
            {{QStringLiteral("State"), state},
             {QStringLiteral("PrimaryConnection"),
              path(state == 70 ? m_active : QStringLiteral("/"))}});
}

// Sets m_modem before building the signal, so GetManagedObjects and Get agree with
// InterfacesAdded. The signal carries the object path and the properties of both interfaces.
void FakeModemService::plugModem()
{
    m_modem = true;
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ModemManager1"), kObjects,
                                   QStringLiteral("InterfacesAdded"));
    Interfaces interfaces{
        {kModemIface, modemProperties()},
        {kGppIface, {{QStringLiteral("OperatorName"), QStringLiteral("Demo Mobile")}}}};
    signal << QVariant::fromValue(QDBusObjectPath(kModemPath)) << QVariant::fromValue(interfaces);
    m_bus.send(signal);
}

// Names both interfaces as removed; after this, reads of the modem's properties get UnknownObject.
void FakeModemService::unplugModem()
{
    m_modem = false;
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ModemManager1"), kObjects,
                                   QStringLiteral("InterfacesRemoved"));
    signal << QVariant::fromValue(QDBusObjectPath(kModemPath))
           << QStringList{kModemIface, kGppIface};
    m_bus.send(signal);
}

void FakeModemService::setSignal(int percent)
{
    // Clamped to 0..100 before it is stored, e.g. 130 gives 100 and -5 gives 0.
    m_signal = uint(qBound(0, percent, 100));
    changed(
        kModemPath, kModemIface,
        {{QStringLiteral("SignalQuality"), QVariant::fromValue(SignalQuality{m_signal, true})}});
}

void FakeModemService::setAccessTechnologies(uint bits)
{
    m_access = bits;
    changed(kModemPath, kModemIface, {{QStringLiteral("AccessTechnologies"), bits}});
}

void FakeModemService::setConnected(bool connected)
{
    // Moves the modem, then the device, then the network, each with its own signal.
    setModemState(connected ? 11 : 8);
    setDeviceState(connected ? 100 : 30);
    setNetworkState(connected ? 70 : 20);
}

// m_dialStep runs from 0 to 3 through the listed device states. A fifth call connects everything
// and ends the dial, and at -1 the call returns false. E.g. right after ActivateConnection, five
// calls reach connected and a sixth returns false.
bool FakeModemService::step()
{
    static const uint states[] = {40, 50, 70, 80};
    if (m_dialStep < 0)
        return false;
    if (m_dialStep < 4) {
        setDeviceState(states[m_dialStep++]);
        return true;
    }
    m_dialStep = -1;
    setConnected(true);
    return true;
}
