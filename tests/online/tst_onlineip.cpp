/*
 * Tests the online check. defaultRouteInterface picks the default route's interface from IPv4 and
 * IPv6 route-table text. readOnline combines a NetworkManager state, a primary address and the
 * routes into an online flag and an address. TOnlineIP takes that reading on each tick of its
 * timer and signals changes. OnlineSources gives every input as a function, so tests plug in fixed
 * values, captured locals or a throwing call.
 */
#include "online/onlineip.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmo;

namespace {
// Rows in the Linux IPv4 route-table text layout, tab-separated under this header.
const char *const kV4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// eth0 has a row whose destination and mask are both 00000000, a default route, next to a subnet
// route.
const char *const kV4Default = "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                               "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
// The only default-destination row is on lo, and it must yield no interface.
const char *const kV4LoOnly = "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
// Rows in the Linux IPv6 route-table layout, space-separated with the interface last.
const char *const kV6Default =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n";
const char *const kV6Unreachable =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
} // namespace

class TestOnlineIP : public QObject
{
    Q_OBJECT
private slots:
    void defaultRoutes_data()
    {
        QTest::addColumn<QString>("v4");
        QTest::addColumn<QString>("v6");
        QTest::addColumn<QString>("iface"); // empty: none
        // value_or turns no interface into an empty string, matching an empty iface column.
        QTest::newRow("default via eth0") << QString(kV4Header) + kV4Default << QString() << "eth0";
        QTest::newRow("only lo") << QString(kV4Header) + kV4LoOnly << QString(kV6Unreachable) << "";
        QTest::newRow("IPv6 only") << QString(kV4Header) << QString(kV6Default) << "wlan0";
        QTest::newRow("unreadable") << QString() << QString() << "";
    }
    void defaultRoutes()
    {
        QFETCH(QString, v4);
        QFETCH(QString, v6);
        QFETCH(QString, iface);
        const std::optional<QString> found = defaultRouteInterface(v4, v6);
        QCOMPARE(found.value_or(QString()), iface);
    }

    void theRule_data()
    {
        QTest::addColumn<int>("nmState");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("ip");
        // With NetworkManager on the bus its state decides.
        QTest::newRow("NM global") << 70 << "10.64.0.2" << true << "10.64.0.2";
        QTest::newRow("NM site") << 60 << "" << true << "192.168.2.7";
        QTest::newRow("NM local only") << 50 << "10.64.0.2" << false << "";
        QTest::newRow("NM asleep") << 10 << "" << false << "";
        QTest::newRow("loopback primary") << 70 << "127.0.1.1" << true << "192.168.2.7";
        // Without it, the route table.
        QTest::newRow("no NM, route up") << -1 << "" << true << "192.168.2.7";
    }
    void theRule()
    {
        QFETCH(int, nmState);
        QFETCH(QString, primary);
        OnlineSources s;
        // Captured by value, so each row's inputs are fixed in the sources.
        s.networkState = [=] { return nmState; };
        s.primaryAddress = [=] { return primary; };
        s.ipv4Routes = [] { return QString(kV4Header) + kV4Default; };
        s.ipv6Routes = [] { return QString(); };
        s.interfaceUp = [](const QString &name) { return name == QLatin1String("eth0"); };
        s.interfaceAddress = [](const QString &) { return QStringLiteral("192.168.2.7"); };
        const OnlineReading r = readOnline(s);
        QTEST(r.online, "online");
        QTEST(r.address, "ip");
    }

    void tellsFlipsAndAddressesApart()
    {
        int state = 70;
        QString address = QStringLiteral("10.64.0.2");
        OnlineSources s;
        s.networkState = [&] { return state; };
        s.primaryAddress = [&] { return address; };
        TOnlineIP watch(s);
        QVERIFY(watch.Online()); // until the first reading
        QVERIFY(watch.IP().isEmpty());
        QSignalSpy changed(&watch, &TOnlineIP::OnChanged);
        QSignalSpy moved(&watch, &TOnlineIP::addressChanged);
        // Staying online sends no OnChanged, but the first address sends addressChanged.
        watch.tick();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(moved.size(), 1); // an address of a machine online from the start
        address = QStringLiteral("10.64.0.9");
        watch.tick();
        QCOMPARE(moved.size(), 2);
        // Going offline signals OnChanged once and clears the address. A repeat tick in the same
        // state signals nothing.
        state = 20;
        watch.tick();
        QCOMPARE(changed.size(), 1);
        QVERIFY(!watch.Online());
        QVERIFY(watch.IP().isEmpty());
        watch.tick();
        QCOMPARE(changed.size(), 1);
        // A throwing source counts as offline, which is a change from the initial online state.
        s.networkState = []() -> int { throw std::runtime_error("bus"); };
        TOnlineIP failing(s);
        QSignalSpy failed(&failing, &TOnlineIP::OnChanged);
        failing.tick();
        QVERIFY(!failing.Online()); // a failed reading counts as offline
        QCOMPARE(failed.size(), 1);
    }

    void intervalAndEnabled()
    {
        TOnlineIP watch({});
        // The default interval is 1000 ms with the timer already running. An interval of 0, or
        // disabling the watch, stops the timer.
        QCOMPARE(watch.DispatchInterval(), 1000);
        QVERIFY(watch.timer().isActive());
        watch.setDispatchInterval(0);
        QVERIFY(!watch.timer().isActive());
        watch.setDispatchInterval(500);
        watch.setEnabled(false);
        QVERIFY(!watch.timer().isActive());
    }
};

QTEST_GUILESS_MAIN(TestOnlineIP)
#include "tst_onlineip.moc"
