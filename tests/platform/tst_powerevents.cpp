/*
 * Tests the power event source. FakePowerEvents is fed the inputs logind and UPower would send,
 * and its powerBroadcast emissions are recorded as event numbers, through a QSignalSpy and events
 * or a connected lambda. The fake's journal lists, in order, each event emitted and each take or
 * release of the sleep delay. systemBus uses the real LogindPowerEvents and is skipped when no
 * system bus is reachable.
 */
#include "platform/powerevents.h"
#include "support/fakeplatform.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

using namespace velmo;

namespace {
const QString UPower = QStringLiteral("org.freedesktop.UPower");
const QString Device = QStringLiteral("org.freedesktop.UPower.Device");

// Turns each recorded emission into its first argument as an int, in emission order.
QList<int> events(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}
} // namespace

class TestPowerEvents : public QObject
{
    Q_OBJECT
private slots:
    void sleepIsHeldUntilBothEventsAreHandled();
    void resumeTakesTheDelayAgain();
    void mainsAndBatteryChanges();
    void batteryLowOnceWhenItGetsLow();
    void upowerPropertyChanges_data();
    void upowerPropertyChanges();
    void systemBus();
};

void TestPowerEvents::sleepIsHeldUntilBothEventsAreHandled()
{
    FakePowerEvents power;
    // What a handler sees while it runs: the delay must still be held, or the
    // machine sleeps before the log line is written.
    QList<bool> heldDuringHandler;
    // Records, at each emission, whether the sleep delay is still held at that moment.
    connect(&power, &PowerEvents::powerBroadcast, this,
            [&](int) { heldDuringHandler << power.holdsSleepDelay; });
    power.prepareForSleep(true);
    // Going to sleep emits event 0 and then event 4, and the delay is released only after both.
    QCOMPARE(power.journal, QStringList({QStringLiteral("event 0"), QStringLiteral("event 4"),
                                         QStringLiteral("release")}));
    QCOMPARE(heldDuringHandler, QList<bool>({true, true}));
    QVERIFY(!power.holdsSleepDelay);
}

void TestPowerEvents::resumeTakesTheDelayAgain()
{
    FakePowerEvents power;
    power.prepareForSleep(true);
    power.journal.clear();
    // Waking emits event 7 and then takes the delay again, so the next sleep is held as well.
    power.prepareForSleep(false);
    QCOMPARE(power.journal, QStringList({QStringLiteral("event 7"), QStringLiteral("take")}));
    QVERIFY(power.holdsSleepDelay);
}

void TestPowerEvents::mainsAndBatteryChanges()
{
    FakePowerEvents power;
    QSignalSpy spy(&power, &PowerEvents::powerBroadcast);
    // Only a change emits: the repeated false and true values add nothing, while the flips to true
    // and back to false give two PowerStatusChange events.
    power.onBatteryChanged(false); // where we stand at start: no event
    power.onBatteryChanged(false);
    QCOMPARE(spy.count(), 0);
    power.onBatteryChanged(true);
    power.onBatteryChanged(true);
    power.onBatteryChanged(false);
    QCOMPARE(events(spy),
             QList<int>({PowerBroadcast::PowerStatusChange, PowerBroadcast::PowerStatusChange}));
}

void TestPowerEvents::batteryLowOnceWhenItGetsLow()
{
    FakePowerEvents power;
    QSignalSpy spy(&power, &PowerEvents::powerBroadcast);
    // A level of 3 after 1 raises BatteryLow once. Going on to 4 raises nothing more. Only a
    // return to 1 re-arms it, so the later 4 raises it again.
    power.warningLevelChanged(1);
    power.warningLevelChanged(3); // low
    power.warningLevelChanged(4); // critical: still the same low battery
    QCOMPARE(events(spy), QList<int>({PowerBroadcast::BatteryLow}));
    power.warningLevelChanged(1); // charged
    power.warningLevelChanged(4);
    QCOMPARE(events(spy), QList<int>({PowerBroadcast::BatteryLow, PowerBroadcast::BatteryLow}));
}

void TestPowerEvents::upowerPropertyChanges_data()
{
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QVariantMap>("changed");
    QTest::addColumn<QList<int>>("expected");
    // Each row uses a fresh fake. On the manager interface only OnBattery gives an event, and on
    // the device interface only WarningLevel. Any other interface name gives none.
    QTest::newRow("on battery") << UPower << QVariantMap{{QStringLiteral("OnBattery"), true}}
                                << QList<int>{PowerBroadcast::PowerStatusChange};
    QTest::newRow("back on mains") << UPower << QVariantMap{{QStringLiteral("OnBattery"), false}}
                                   << QList<int>{PowerBroadcast::PowerStatusChange};
    QTest::newRow("other manager property")
        << UPower << QVariantMap{{QStringLiteral("LidIsClosed"), true}} << QList<int>{};
    // WarningLevel is given as an unsigned value.
    QTest::newRow("battery low") << Device << QVariantMap{{QStringLiteral("WarningLevel"), 3u}}
                                 << QList<int>{PowerBroadcast::BatteryLow};
    QTest::newRow("device percentage only")
        << Device << QVariantMap{{QStringLiteral("Percentage"), 40.0}} << QList<int>{};
    QTest::newRow("unknown interface")
        << QStringLiteral("org.example.Other") << QVariantMap{{QStringLiteral("OnBattery"), true}}
        << QList<int>{};
}

void TestPowerEvents::upowerPropertyChanges()
{
    QFETCH(QString, interface);
    QFETCH(QVariantMap, changed);
    QFETCH(QList<int>, expected);
    FakePowerEvents power;
    QSignalSpy spy(&power, &PowerEvents::powerBroadcast);
    power.upowerPropertiesChanged(interface, changed);
    QCOMPARE(events(spy), expected);
}

void TestPowerEvents::systemBus()
{
    if (!QDBusConnection::systemBus().isConnected())
        QSKIP("no system bus here");
    LogindPowerEvents power;
    // Whether start succeeds depends on the machine. The test only asks that a second start
    // returns the same result, and that a failed start holds no delay.
    const bool started = power.start();
    // Without logind there is nothing to hold; with it the delay is taken
    // unless policy forbids it. Either way starting twice changes nothing.
    QCOMPARE(power.start(), started);
    if (!started)
        QVERIFY(!power.holdsSleepDelay());
}

QTEST_GUILESS_MAIN(TestPowerEvents)
#include "tst_powerevents.moc"
