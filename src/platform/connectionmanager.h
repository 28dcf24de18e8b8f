#pragma once

#include <QObject>
#include <QString>

namespace velmo {

// ModemManager's modem states and the reasons of its failed state.
namespace mm {
enum ModemState {
    Failed = -1,
    Unknown = 0,
    Initializing = 1,
    Locked = 2,
    Disabled = 3,
    Disabling = 4,
    Enabling = 5,
    Enabled = 6,
    Searching = 7,
    Registered = 8,
    Disconnecting = 9,
    Connecting = 10,
    Connected = 11,
};
enum FailedReason { FailedNone = 0, FailedUnknown = 1, SimMissing = 2, SimError = 3 };
} // namespace mm

// NetworkManager's device states of the modem's device.
namespace nmdev {
enum DeviceState {
    Unknown = 0,
    Unmanaged = 10,
    Unavailable = 20,
    Disconnected = 30,
    Prepare = 40,
    Config = 50,
    NeedAuth = 60,
    IpConfig = 70,
    IpCheck = 80,
    Secondaries = 90,
    Activated = 100,
    Deactivating = 110,
    Failed = 120,
};
} // namespace nmdev

// What the mobile modem and its network device say right now.
struct ModemSnapshot
{
    bool managerRunning = false; // ModemManager owns its bus name
    bool modemPresent = false;
    int modemState = mm::Unknown;
    int failedReason = mm::FailedNone;
    QString manufacturer;
    QString model;
    QString operatorName;
    quint32 accessTechnologies = 0; // ModemManager's bit set
    int signalQuality = 0;          // percent
    bool networkManagerRunning = false;
    int deviceState = nmdev::Unknown;
    quint64 txBytes = 0; // since the connection came up
    quint64 rxBytes = 0;
    qint64 connectedSeconds = -1; // -1: not connected
};

// The mobile connection as the system's modem and network services keep it.
// Everything is read from what the services last reported; nothing here
// waits for them.
class ConnectionManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual ModemSnapshot snapshot() const = 0;
    // NetworkManager's overall state (70 connected globally, 60 site); -1
    // while it is not on the bus.
    virtual int networkState() const = 0;
    // The primary connection's address; empty when there is none.
    virtual QString primaryAddress() const = 0;

    // Dials the mobile broadband profile called `profile` (empty: the first
    // one on the modem's device). One request at a time.
    virtual void activate(const QString &profile) = 0;
    // Hangs up the modem's active connection.
    virtual void deactivate() = 0;
    virtual bool requestPending() const = 0;

signals:
    void managerAppeared();
    void managerVanished();
    // A line for the system log.
    void logLine(const QString &line);
    // A dial request refused outright (no profile, not allowed, no service).
    void activationRefused();
};

} // namespace velmo
