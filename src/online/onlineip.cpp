/*
 * Decides whether the machine is online and which address it uses, from the callbacks in
 * OnlineSources, so a caller can feed in its own route text and interface answers.
 * systemOnlineSources supplies the kernel route files and QNetworkInterface. readOnline lets the
 * network state callback decide when it returns a non-negative value, and otherwise looks for a
 * default route through an interface that is up. TOnlineIP calls readOnline on a timer and signals
 * changes.
 */
#include "online/onlineip.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>

namespace velmo {

namespace {

QString readSmallFile(const QString &path)
{
    QFile file(path);
    // An unreadable file yields empty text, which defaultRouteInterface treats as no route; at
    // most 256 KiB is read.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(256 * 1024));
}

bool usable(const QHostAddress &a)
{
    return !a.isNull() && !a.isLoopback() && !a.isLinkLocal();
}

} // namespace

std::optional<QString> defaultRouteInterface(const QString &ipv4Table, const QString &ipv6Table)
{
    // Iface Destination Gateway Flags ...; flags 0x1 = up.
    const QStringList v4 = ipv4Table.split(QLatin1Char('\n'));
    // Starts at 1 to skip the IPv4 table's header line.
    for (qsizetype i = 1; i < v4.size(); ++i) {
        const QStringList f =
            v4.at(i).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The mask sits in the eighth column, so shorter rows are skipped.
        if (f.size() < 8)
            continue;
        bool ok = false;
        const uint flags = f.at(3).toUInt(&ok, 16);
        // A default route has a zero destination and a zero mask, must be flagged up, and must not
        // use lo; the first match wins.
        if (f.at(1) == QLatin1String("00000000") && f.at(7) == QLatin1String("00000000") && ok &&
            (flags & 1) && f.at(0) != QLatin1String("lo"))
            return f.at(0);
    }
    // dest prefix-len src src-len next-hop metric refcnt use flags iface
    for (const QString &line : ipv6Table.split(QLatin1Char('\n'))) {
        const QStringList f =
            line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The IPv6 table has no header; rows with fewer than ten fields are skipped.
        if (f.size() < 10)
            continue;
        bool ok = false;
        const uint flags = f.at(8).toUInt(&ok, 16);
        // 0x200 marks a rejected route (the kernel's unreachable default).
        if (f.at(0) == QString(32, QLatin1Char('0')) && f.at(1) == QLatin1String("00") && ok &&
            (flags & 1) && !(flags & 0x200) && f.at(9) != QLatin1String("lo"))
            return f.at(9);
    }
    // Reached with both tables empty or holding no up default route.
    return std::nullopt;
}

OnlineReading readOnline(const OnlineSources &s)
{
    OnlineReading r;
    // A missing callback counts as -1, so the route tables decide.
    const int state = s.networkState ? s.networkState() : -1;
    std::optional<QString> iface;
    if (state >= 0) {
        // Only states 60 and 70 count as online; any other non-negative value means offline.
        r.online = state == 60 || state == 70;
    } else {
        iface = defaultRouteInterface(s.ipv4Routes ? s.ipv4Routes() : QString(),
                                      s.ipv6Routes ? s.ipv6Routes() : QString());
        // Without an interfaceUp callback, the route path never reports online.
        r.online = iface && s.interfaceUp && s.interfaceUp(*iface);
    }
    if (!r.online)
        return r;
    const QHostAddress primary(s.primaryAddress ? s.primaryAddress() : QString());
    // An empty or unparsable primary address gives a null QHostAddress, which is not usable.
    if (usable(primary)) {
        r.address = primary.toString();
        return r;
    }
    // The routes are read only if the state path skipped them.
    if (!iface)
        iface = defaultRouteInterface(s.ipv4Routes ? s.ipv4Routes() : QString(),
                                      s.ipv6Routes ? s.ipv6Routes() : QString());
    // The address may stay empty while online is still true.
    if (iface && s.interfaceAddress)
        r.address = s.interfaceAddress(*iface);
    return r;
}

QString usableAddressOf(const QString &interfaceName)
{
    const QNetworkInterface iface = QNetworkInterface::interfaceFromName(interfaceName);
    QString v6;
    // The first usable IPv4 address returns at once; only the first global IPv6 one is kept, as
    // the fallback.
    for (const QNetworkAddressEntry &e : iface.addressEntries()) {
        const QHostAddress a = e.ip();
        if (!usable(a))
            continue;
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
        if (v6.isEmpty() && a.isGlobal())
            v6 = a.toString();
    }
    return v6;
}

OnlineSources systemOnlineSources()
{
    OnlineSources s;
    s.ipv4Routes = [] { return readSmallFile(QStringLiteral("/proc/net/route")); };
    s.ipv6Routes = [] { return readSmallFile(QStringLiteral("/proc/net/ipv6_route")); };
    s.interfaceUp = [](const QString &name) {
        const QNetworkInterface iface = QNetworkInterface::interfaceFromName(name);
        return iface.isValid() && iface.flags().testFlag(QNetworkInterface::IsUp) &&
               iface.flags().testFlag(QNetworkInterface::IsRunning);
    };
    s.interfaceAddress = usableAddressOf;
    return s;
}

TOnlineIP::TOnlineIP(OnlineSources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources))
{
    connect(&m_timer, &QTimer::timeout, this, &TOnlineIP::tick);
    // The timer starts enabled at 1000 ms, so the first reading comes one interval after
    // construction.
    restart();
}

void TOnlineIP::setEnabled(bool enabled)
{
    m_enabled = enabled;
    restart();
}

void TOnlineIP::setDispatchInterval(int ms)
{
    m_interval = ms;
    restart();
}

void TOnlineIP::restart()
{
    // Whole seconds tick with the clock, in one wake-up of an idle shell.
    m_timer.setTimerType(m_interval % 1000 ? Qt::CoarseTimer : Qt::VeryCoarseTimer);
    // An interval of zero or less stops the watch, as does disabling it.
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void TOnlineIP::tick()
{
    OnlineReading r;
    try {
        r = readOnline(m_sources);
    } catch (...) {
        // An exception from any callback is caught here and the reading counts as offline.
        r = {}; // a failed reading counts as offline
    }
    // m_online starts true, so a first offline reading emits OnChanged.
    const bool flipped = r.online != m_online;
    const bool moved = r.address != m_ip;
    m_online = r.online;
    m_ip = r.address;
    // At most one signal per tick: a flip takes precedence even when the address changed too.
    if (flipped)
        emit OnChanged();
    else if (moved)
        emit addressChanged();
}

} // namespace velmo
