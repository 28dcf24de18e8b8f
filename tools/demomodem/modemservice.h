#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

// A stand-in for ModemManager and NetworkManager on a private bus: one
// modem ("Velmo Demo Stick" on "Demo Mobile") and its NetworkManager device
// with one mobile broadband profile. It answers the calls Velmo makes,
// reports its changes with the services' own signals and records every dial
// and hang-up. Time is the caller's: step() moves a dial on by one state.
class FakeModemService : public QDBusVirtualObject
{
    Q_OBJECT
public:
    static inline const QString kModemPath =
        QStringLiteral("/org/freedesktop/ModemManager1/Modem/0");
    static inline const QString kDevicePath =
        QStringLiteral("/org/freedesktop/NetworkManager/Devices/1");
    static inline const QString kProfilePath =
        QStringLiteral("/org/freedesktop/NetworkManager/Settings/1");
    static inline const QString kActivePath =
        QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/1");
    static inline const QString kIp4Path =
        QStringLiteral("/org/freedesktop/NetworkManager/IP4Config/1");

    explicit FakeModemService(const QDBusConnection &bus, QObject *parent = nullptr);
    ~FakeModemService() override;

    // Takes (or gives up) both services' bus names.
    bool start();
    void stop();

    // The modem comes and goes (InterfacesAdded / InterfacesRemoved).
    void plugModem();
    void unplugModem();

    void setSignal(int percent);
    void setAccessTechnologies(uint bits);
    // Connected (modem 11, device 100, network 70) or ready (8, 30, 20).
    void setConnected(bool connected);
    // One step of a dial under way: prepare, config, ip-config, ip-check,
    // activated. Returns false when nothing is under way.
    bool step();
    bool dialling() const { return m_dialStep >= 0; }

    QStringList calls;       // "ActivateConnection <o> <o> <o>", "DeactivateConnection <o>"
    QString refuseWith;      // an error name that ActivateConnection answers with
    bool answerCalls = true; // false: calls are taken and never answered
    QString profileId = QStringLiteral("Demo Mobile");

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

    QVariantMap modemProperties() const;
    QVariantMap deviceProperties() const;

private:
    void changed(const QString &path, const QString &interface, const QVariantMap &values);
    void setModemState(int state);
    void setDeviceState(uint state);
    void setNetworkState(uint state);

    QDBusConnection m_bus;
    bool m_running = false;
    bool m_modem = true;
    int m_modemState = 11;
    uint m_access = 1u << 5;
    uint m_signal = 64;
    uint m_deviceState = 100;
    uint m_networkState = 70;
    QString m_active = kActivePath;
    int m_dialStep = -1;
};
