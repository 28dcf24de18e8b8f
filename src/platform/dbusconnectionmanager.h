/*
 * Declares the ConnectionManager that talks to ModemManager and NetworkManager over a
 * QDBusConnection handed in by the caller. Private slots take the services' signal messages, and
 * private helpers handle each service appearing or vanishing and fill the modem and device members
 * from the answers. Requests go out through callAsync, which returns a pending-call watcher
 * instead of blocking. snapshot(), networkState(), primaryAddress() and requestPending() read only
 * these members, so they reflect the last reply or signal and not a fresh query.
 */
#pragma once

#include "platform/connectionmanager.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QStringList>

#include <memory>

// Forward declarations keep the QtDBus message headers out of every includer; below, these types
// appear only as references and pointers.
class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace velmo {

// The mobile connection through ModemManager and NetworkManager on the
// system bus (or the bus VELMO_MODEM_BUS names). Every call is asynchronous;
// what the services report is cached from their answers and their
// PropertiesChanged signals.
class DBusConnectionManager final : public ConnectionManager
{
    Q_OBJECT
public:
    // The well-known bus names of the two services, public so other code can use the same strings.
    static inline const QString kModemManager = QStringLiteral("org.freedesktop.ModemManager1");
    static inline const QString kNetworkManager = QStringLiteral("org.freedesktop.NetworkManager");

    explicit DBusConnectionManager(const QDBusConnection &bus, QObject *parent = nullptr);
    ~DBusConnectionManager() override;

    ModemSnapshot snapshot() const override;
    int networkState() const override;
    // Returns the cached member as it stands; no bus request is made here.
    QString primaryAddress() const override { return m_primaryAddress; }
    void activate(const QString &profile) override;
    void deactivate() override;
    // Reports m_pending without asking either service.
    bool requestPending() const override { return m_pending; }

    QString modemPath() const { return m_modemPath; }
    QString devicePath() const { return m_devicePath; }
    // Where the byte counts come from (/sys/class/net); tests replace it.
    QString netClassFolder = QStringLiteral("/sys/class/net");

private slots:
    void modemPropertiesChanged(const QDBusMessage &message);
    void interfacesAdded(const QDBusMessage &message);
    void interfacesRemoved(const QDBusMessage &message);
    void networkPropertiesChanged(const QDBusMessage &message);
    void devicePropertiesChanged(const QDBusMessage &message);

private:
    void mmAppeared();
    void mmVanished();
    void nmAppeared();
    void nmVanished();
    void loadModems();
    void takeModem(const QString &path, const QVariantMap &modem, const QVariantMap &gpp);
    void dropModem();
    void loadNetwork();
    void findDevice();
    void takeDevice(const QString &path, const QVariantMap &properties);
    void applyModem(const QVariantMap &properties);
    void applyDevice(const QVariantMap &properties);
    void loadPrimaryAddress(const QString &activePath);
    void deviceStateChanged(int state);
    quint64 counter(const char *name) const;
    void refuse(const QString &line);
    // Returns the watcher for the reply rather than the reply itself, so no caller blocks on the
    // bus; args defaults to an empty list for methods without parameters.
    QDBusPendingCallWatcher *callAsync(const QString &service, const QString &path,
                                       const QString &interface, const QString &method,
                                       const QVariantList &args = {});

    // Held by value; QDBusConnection copies are handles that share one underlying connection.
    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_mmRunning = false;
    // Tracked apart from m_mmRunning, because a service can be registered on the bus before any of
    // its answers has arrived.
    bool m_mmAnswered = false;
    bool m_nmRunning = false;
    QString m_modemPath;
    QVariantMap m_modem;
    QString m_operatorName;
    QString m_devicePath;
    int m_deviceState = 0;
    QString m_activeConnection;
    QString m_interface;
    QStringList m_availableConnections;
    // Starts at -1, not 0, before any state has been stored.
    int m_networkState = -1;
    QString m_primaryAddress;
    bool m_pending = false;
    bool m_cancelActivation = false;
    QElapsedTimer m_connectedFor;
    quint64 m_txAtStart = 0;
    quint64 m_rxAtStart = 0;
    // Mutable, so const members such as snapshot() may change it; it starts out true.
    mutable bool m_failureShown = true;
};

// The bridge on the system bus, or on the bus VELMO_MODEM_BUS names.
std::unique_ptr<ConnectionManager> makeDBusConnectionManager();

} // namespace velmo
