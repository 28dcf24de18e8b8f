#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace velmo {

// The interface of the default route in the kernel's route tables
// (/proc/net/route, then /proc/net/ipv6_route); none without one.
std::optional<QString> defaultRouteInterface(const QString &ipv4Table, const QString &ipv6Table);

// What the watch reads on each tick.
struct OnlineReading
{
    bool online = false;
    QString address;
};

// The rule: NetworkManager, when it is on the bus, decides (connected
// globally or to a site); otherwise a default route through an interface
// that is up and running. The address is the primary connection's, else
// that interface's IPv4, else its global IPv6; never loopback or link-local.
struct OnlineSources
{
    std::function<int()> networkState;       // -1: NetworkManager not on the bus
    std::function<QString()> primaryAddress; // NetworkManager's primary connection
    std::function<QString()> ipv4Routes;     // the route tables' text; empty: unreadable
    std::function<QString()> ipv6Routes;
    // Whether the interface is up and running, and its usable address.
    std::function<bool(const QString &)> interfaceUp;
    std::function<QString(const QString &)> interfaceAddress;
};
OnlineReading readOnline(const OnlineSources &sources);
// The machine's own: the route files and QNetworkInterface.
OnlineSources systemOnlineSources();
// An interface's IPv4 address, else its global IPv6 one.
QString usableAddressOf(const QString &interfaceName);

// Watches whether the machine is online; tells when that flips and when the
// address changes.
class TOnlineIP : public QObject
{
    Q_OBJECT
public:
    explicit TOnlineIP(OnlineSources sources, QObject *parent = nullptr);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int DispatchInterval() const { return m_interval; }
    void setDispatchInterval(int ms);
    bool Online() const { return m_online; }
    QString IP() const { return m_ip; }

    // One reading, as the timer takes it.
    void tick();
    QTimer &timer() { return m_timer; }

signals:
    void OnChanged();
    // The address changed without Online flipping.
    void addressChanged();

private:
    void restart();

    OnlineSources m_sources;
    QTimer m_timer;
    bool m_enabled = true;
    int m_interval = 1000;
    bool m_online = true; // until the first reading
    QString m_ip;
};

} // namespace velmo
