/*
 * Runs DBusConnectionManager against FakeModemService on a private dbus-daemon started for each
 * test. A Fixture starts the bus, puts the service and the manager on separately named
 * connections, and collects the manager's log lines. The tests cover following the manager's
 * appearance and disappearance along with the modem's properties, the exact activate and
 * deactivate calls, a hang-up racing a dial, refusals, a missing NetworkManager, and that an
 * unanswered call does not block the event loop. Bus replies arrive asynchronously, so QTRY_
 * macros keep the event loop running until a value appears.
 */
#include "modemservice.h"
#include "platform/dbusconnectionmanager.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace velmo;

namespace {

// A private bus of its own for each test: dbus-daemon started with an
// argument list, its address read from its first line.
struct PrivateBus
{
    QProcess daemon;
    QString address;

    PrivateBus()
    {
        // --print-address=1 writes the bus address to the daemon's standard output, which is read
        // below.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        // On failure the address stays empty, and the Fixture then reports that dbus-daemon must
        // run.
        if (!daemon.waitForStarted(10000))
            return;
        // Waits until a full line is available or a 10 s wait yields nothing.
        while (!daemon.canReadLine() && daemon.waitForReadyRead(10000)) {
        }
        address = QString::fromLatin1(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
};

// Members are built in order, so the bus exists before any connection to it. They are destroyed in
// reverse, so the manager and service go before the daemon is terminated.
struct Fixture
{
    PrivateBus bus;
    std::unique_ptr<FakeModemService> service;
    std::unique_ptr<DBusConnectionManager> manager;
    QStringList log;

    Fixture()
    {
        QVERIFY2(!bus.address.isEmpty(), "dbus-daemon must run for this test");
        // Qt reuses an existing connection with the same name, so a counter gives each fixture
        // fresh connection names.
        static int n = 0;
        ++n;
        // The service and the client use separate connections, so the manager sees the service as
        // another peer whose names come and go.
        const QDBusConnection serviceBus =
            QDBusConnection::connectToBus(bus.address, QStringLiteral("service%1").arg(n));
        service = std::make_unique<FakeModemService>(serviceBus);
        manager = std::make_unique<DBusConnectionManager>(
            QDBusConnection::connectToBus(bus.address, QStringLiteral("client%1").arg(n)));
        QObject::connect(manager.get(), &ConnectionManager::logLine,
                         [this](const QString &line) { log << line; });
    }
};

} // namespace

class TestDBusConnectionManager : public QObject
{
    Q_OBJECT
private slots:
    void followsTheManagerAndItsModem()
    {
        Fixture f;
        QTRY_VERIFY(f.log.contains(
            QStringLiteral("Connection manager not found: ModemManager is not running")));
        QVERIFY(!f.manager->snapshot().managerRunning);
        // The network manager's name goes in a bus signal of its own, which
        // may come after the modem manager's.
        QTRY_COMPARE(f.manager->networkState(), -1);

        // The spy is made before start so that the appearance is counted.
        QSignalSpy appeared(f.manager.get(), &ConnectionManager::managerAppeared);
        QVERIFY(f.service->start());
        QTRY_COMPARE(appeared.size(), 1);
        QTRY_VERIFY(f.manager->snapshot().modemPresent);
        ModemSnapshot s = f.manager->snapshot();
        QCOMPARE(s.manufacturer, QStringLiteral("Velmo"));
        QCOMPARE(s.model, QStringLiteral("Demo Stick"));
        QCOMPARE(s.operatorName, QStringLiteral("Demo Mobile"));
        QCOMPARE(s.signalQuality, 64);
        QCOMPARE(s.accessTechnologies, 1u << 5);
        QCOMPARE(s.modemState, int(mm::Connected));
        // The device state comes from a separate query, so it is awaited on its own.
        QTRY_COMPARE(f.manager->snapshot().deviceState, int(nmdev::Activated));
        QCOMPARE(f.manager->devicePath(), FakeModemService::kDevicePath);
        QTRY_COMPARE(f.manager->networkState(), 70);
        QTRY_COMPARE(f.manager->primaryAddress(), QStringLiteral("10.64.0.2"));
        QVERIFY(f.manager->snapshot().connectedSeconds >= 0);

        // Property changes arrive without asking.
        f.service->setSignal(30);
        f.service->setAccessTechnologies(1u << 7);
        QTRY_COMPARE(f.manager->snapshot().signalQuality, 30);
        QTRY_COMPARE(f.manager->snapshot().accessTechnologies, 1u << 7);

        // The modem unplugged and plugged again.
        f.service->unplugModem();
        QTRY_VERIFY(!f.manager->snapshot().modemPresent);
        f.service->plugModem();
        QTRY_VERIFY(f.manager->snapshot().modemPresent);

        // The manager stops, and comes back.
        QSignalSpy vanished(f.manager.get(), &ConnectionManager::managerVanished);
        // Stopping raises managerVanished once, logs the stop and clears managerRunning. The
        // restart below is then counted as the second appearance.
        f.service->stop();
        QTRY_COMPARE(vanished.size(), 1);
        QVERIFY(f.log.contains(QStringLiteral("Connection manager has stopped")));
        QVERIFY(!f.manager->snapshot().managerRunning);
        // The network manager's name goes in a bus signal of its own, which
        // may come after the modem manager's.
        QTRY_COMPARE(f.manager->networkState(), -1);
        QVERIFY(f.service->start());
        QTRY_COMPARE(appeared.size(), 2);
        QTRY_VERIFY(f.manager->snapshot().modemPresent);
    }

    void dialsAndHangsUpWithTheExactCalls()
    {
        Fixture f;
        QVERIFY(f.service->start());
        QTRY_COMPARE(f.manager->snapshot().deviceState, int(nmdev::Activated));
        f.manager->deactivate();
        QTRY_COMPARE(f.service->calls,
                     QStringList{"DeactivateConnection " + FakeModemService::kActivePath});
        QTRY_COMPARE(f.manager->snapshot().deviceState, int(nmdev::Disconnected));
        QTRY_COMPARE(f.manager->networkState(), 20);

        // requestPending is set at once. A second activate while it is set sends nothing, so calls
        // ends with two entries: the deactivate and one activate.
        f.manager->activate(QString());
        QVERIFY(f.manager->requestPending());
        f.manager->activate(QString()); // one request at a time
        QTRY_COMPARE(f.service->calls.size(), 2);
        QCOMPARE(f.service->calls.last(), "ActivateConnection " + FakeModemService::kProfilePath +
                                              " " + FakeModemService::kDevicePath + " /");
        QTRY_VERIFY(!f.manager->requestPending());
        // step advances the fake until it returns false, after which the device and the modem
        // report connected.
        while (f.service->step()) {
        }
        QTRY_COMPARE(f.manager->snapshot().deviceState, int(nmdev::Activated));
        QTRY_COMPARE(f.manager->snapshot().modemState, int(mm::Connected));
    }

    // A deactivate issued right after activate, before the call goes out, clears the pending
    // request. Nothing reaches the service even after a 100 ms wait.
    void aHangUpWhileTheDialIsSentTakesItDown()
    {
        Fixture f;
        QVERIFY(f.service->start());
        QTRY_COMPARE(f.manager->snapshot().deviceState, int(nmdev::Activated));
        f.manager->deactivate();
        QTRY_COMPARE(f.manager->snapshot().deviceState, int(nmdev::Disconnected));
        f.service->calls.clear();
        f.manager->activate(QString());
        f.manager->deactivate();
        QTRY_VERIFY(!f.manager->requestPending());
        QTest::qWait(100);
        QVERIFY(f.service->calls.isEmpty()); // nothing dialled
    }

    void refusalsAreToldOnce_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("refuseWith");
        QTest::addColumn<QString>("line");
        // An unknown profile name with no error set gives the "no profile" line. A bus error name
        // is quoted in the refusal line.
        QTest::newRow("no such profile")
            << "Elsewhere"
            << ""
            << "No mobile broadband connection set up in NetworkManager";
        QTest::newRow("not allowed") << "Demo Mobile"
                                     << "org.freedesktop.NetworkManager.PermissionDenied"
                                     << "NetworkManager refused to connect: "
                                        "org.freedesktop.NetworkManager.PermissionDenied";
    }
    void refusalsAreToldOnce()
    {
        QFETCH(QString, profile);
        QFETCH(QString, refuseWith);
        Fixture f;
        f.service->refuseWith = refuseWith;
        QVERIFY(f.service->start());
        QTRY_COMPARE(f.manager->snapshot().deviceState, int(nmdev::Activated));
        QSignalSpy refused(f.manager.get(), &ConnectionManager::activationRefused);
        f.manager->activate(profile);
        QTRY_COMPARE(refused.size(), 1);
        QTEST(f.log.last(), "line");
        // A refusal also clears the pending request.
        QVERIFY(!f.manager->requestPending());
    }

    void withoutNetworkManager()
    {
        Fixture f;
        QSignalSpy refused(f.manager.get(), &ConnectionManager::activationRefused);
        // Without a started service, the refusal is raised within activate itself, hence QCOMPARE
        // rather than QTRY.
        f.manager->activate(QString());
        QCOMPARE(refused.size(), 1);
        QCOMPARE(f.log.last(), QStringLiteral("NetworkManager is not running"));
    }

    void anUnansweredCallLeavesTheTimersRunning()
    {
        Fixture f;
        QVERIFY(f.service->start());
        QTRY_COMPARE(f.manager->snapshot().deviceState, int(nmdev::Activated));
        // With calls left unanswered, the second timer still ticks while the request stays
        // pending, so the call does not block the event loop.
        f.service->answerCalls = false;
        f.manager->activate(QString());
        int ticks = 0;
        QTimer ui;
        QObject::connect(&ui, &QTimer::timeout, [&ticks] { ++ticks; });
        ui.start(10);
        QTRY_VERIFY(ticks >= 10);
        QVERIFY(f.manager->requestPending());
    }
};

QTEST_GUILESS_MAIN(TestDBusConnectionManager)
#include "tst_dbusconnectionmanager.moc"
