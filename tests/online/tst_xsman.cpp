/*
 * Tests TXSman by driving it through a FakeConnectionManager. Each test sets the fake's running
 * flag, modem state, failure reason and device state, builds TXSman on the fake, calls Load and
 * then poll, and checks STATUS, the query methods, the signals raised and the requests recorded in
 * fake.calls. Table-driven tests cover the status text with the query answers, signal-level
 * buckets and protocol names from access-technology bits. The other tests cover auto-connect
 * dialling, Disconnect, refusals, protocol-change signals, following the manager as it starts and
 * stops, and one-time logging.
 */
#include "online/xsman.h"
#include "support/fakeconnection.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmo;

class TestXSman : public QObject
{
    Q_OBJECT
private slots:
    // Each status text through the five queries the connection light uses.
    void statusTexts_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("modem");
        QTest::addColumn<int>("modemState");
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("queries"); // ready, connected, signal, stick+SIM
        // Each row adds a named data row. The queries string holds one expected answer per
        // position, and '-' means false: "R-HS" expects Isready, not IsConnected, IsHavingSignal
        // and IsStickandSIMok.
        const auto row = [](const char *name, bool running, bool modem, int state, int reason,
                            int device, const char *status, const char *queries) {
            QTest::newRow(name) << running << modem << state << reason << device
                                << QString::fromUtf8(status) << QString::fromLatin1(queries);
        };
        // With the manager not running, only the fourth query, IsStickandSIMok, is expected to be
        // true.
        row("manager away", false, false, 0, 0, 0, "XS Manager nicht aktiv", "---S");
        row("no modem", true, false, 0, 0, 0, "Kein Mobilfunkgerät gefunden.", "----");
        // This row and the next share mm::Failed and differ only in failedReason, so the reason
        // alone picks the text.
        row("SIM missing", true, true, mm::Failed, mm::SimMissing, 0, "Bitte SIM Karte einsetzen",
            "----");
        row("failed", true, true, mm::Failed, mm::SimError, 0, "Verbindungsfehler.", "----");
        // Initializing and Enabling map to the same text.
        row("initializing", true, true, mm::Initializing, 0, 0, "Initialisiert...", "----");
        row("enabling", true, true, mm::Enabling, 0, 0, "Initialisiert...", "----");
        row("PIN", true, true, mm::Locked, 0, 0, "SIM Status wird geprüft", "----");
        row("disabled", true, true, mm::Disabled, 0, 0, "Wartet auf Gerät", "----");
        row("enabled", true, true, mm::Enabled, 0, 0, "Netz wird geprüft", "----");
        row("searching", true, true, mm::Searching, 0, 0, "Sucht", "----");
        // Registered with a disconnected device is the only row where Isready is expected true.
        // Rows from Prepare onward keep the signal and SIM answers but drop ready.
        row("registered", true, true, mm::Registered, 0, nmdev::Disconnected, "Bereit", "R-HS");
        row("prepare", true, true, mm::Registered, 0, nmdev::Prepare,
            "Verbindung wird vorbereitet...", "--HS");
        row("config", true, true, mm::Connecting, 0, nmdev::Config, "Verbindung wird aufgebaut...",
            "--HS");
        row("need auth", true, true, mm::Connecting, 0, nmdev::NeedAuth, "Authentifizieren",
            "--HS");
        row("ip config", true, true, mm::Connecting, 0, nmdev::IpConfig, "Meldet an", "--HS");
        // The modem already reports Connected, but IsConnected stays false while the device is in
        // IpCheck, so the device state decides.
        row("ip check", true, true, mm::Connected, 0, nmdev::IpCheck,
            "Verbindung wurde hergestellt", "--HS");
        // With the device still Disconnected, the modem's Connecting state chooses the text.
        row("modem connecting", true, true, mm::Connecting, 0, nmdev::Disconnected, "Verbindet...",
            "--HS");
        // IsConnected is expected true only for Activated and Deactivating, and in both the signal
        // query is expected false.
        row("connected", true, true, mm::Connected, 0, nmdev::Activated, "Verbunden", "-C-S");
        row("deactivating", true, true, mm::Connected, 0, nmdev::Deactivating,
            "Verbindung wird getrennt.", "-C-S");
        // A failed device overrides a registered modem: the error text is shown and all four
        // queries are false.
        row("activation failed", true, true, mm::Registered, 0, nmdev::Failed, "Verbindungsfehler.",
            "----");
    }
    // The status column is never fetched; QTEST reads it by name when STATUS is checked.
    void statusTexts()
    {
        QFETCH(bool, running);
        QFETCH(bool, modem);
        QFETCH(int, modemState);
        QFETCH(int, reason);
        QFETCH(int, device);
        QFETCH(QString, queries);
        FakeConnectionManager fake;
        fake.setRunning(running);
        // Without this call the fake has no modem, which gives the "no modem" text.
        if (modem)
            fake.plugModem(modemState);
        fake.state.failedReason = reason;
        fake.state.deviceState = device;
        // Load has to come before poll; poll turns the fake's state into STATUS and the query
        // answers.
        TXSman x(fake);
        x.Load();
        x.poll();
        QTEST(x.STATUS, "status");
        QCOMPARE(x.Isrunning(), running);
        QCOMPARE(x.Isready(), queries.at(0) == 'R');
        QCOMPARE(x.IsConnected(), queries.at(1) == 'C');
        QCOMPARE(x.IsHavingSignal(), queries.at(2) == 'H');
        QCOMPARE(x.IsStickandSIMok(), queries.at(3) == 'S');
    }

    void signalLevels_data()
    {
        // The rows fit rounding percent/20 upward. For example 21 gives 2 and 64 gives 3.2,
        // rounded up to 4, while 0 stays 0.
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("level");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("20") << 20 << 1;
        QTest::newRow("21") << 21 << 2;
        QTest::newRow("64") << 64 << 4;
        QTest::newRow("100") << 100 << 5;
    }
    void signalLevels()
    {
        QFETCH(int, percent);
        QTEST(signalLevelOf(percent), "level");
    }

    void technologies_data()
    {
        // When several bits are set, one name is chosen: EDGE over GPRS, and 5G over LTE. The HSPA
        // row, bits 8 and 5, expects "HSUPA".
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<QString>("protocol");
        QTest::newRow("none") << 0u << "";
        QTest::newRow("GSM") << (1u << 1) << "GSM";
        QTest::newRow("GPRS") << (1u << 3) << "GPRS";
        QTest::newRow("EDGE and GPRS") << ((1u << 4) | (1u << 3)) << "EDGE";
        QTest::newRow("UMTS") << (1u << 5) << "UMTS";
        QTest::newRow("HSDPA") << (1u << 6) << "HSDPA";
        QTest::newRow("HSUPA") << (1u << 7) << "HSUPA";
        QTest::newRow("HSPA") << ((1u << 8) | (1u << 5)) << "HSUPA";
        QTest::newRow("HSPA+") << (1u << 9) << "HSPA+";
        QTest::newRow("LTE") << (1u << 14) << "LTE";
        QTest::newRow("5G over LTE") << ((1u << 15) | (1u << 14)) << "5G";
        // A bit with no name gives the same empty text as no bits at all.
        QTest::newRow("CDMA only") << (1u << 11) << "";
    }
    void technologies()
    {
        QFETCH(quint32, bits);
        QTEST(protocolName(bits), "protocol");
    }

    // Repeated polls while the first request is pending add no second activate.
    void autoConnectDialsOncePerReadySpell()
    {
        FakeConnectionManager fake;
        fake.setRunning(true);
        fake.plugModem(mm::Registered);
        TXSman x(fake);
        QVERIFY(x.Load());
        x.AutoConnect = true;
        x.poll();
        x.poll();
        x.poll();
        // One request until it ends.
        QCOMPARE(fake.calls, QStringList{"activate:"});
        // Ending the request with a failed device does not dial again. Only a return to a ready
        // device does.
        fake.pending = false;
        fake.state.deviceState = nmdev::Failed;
        x.poll();
        QCOMPARE(fake.calls.size(), 1);
        // Ready again: the next one.
        fake.state.deviceState = nmdev::Disconnected;
        x.poll();
        QCOMPARE(fake.calls, (QStringList{"activate:", "activate:"}));
    }

    // Disconnect during Connecting clears AutoConnect and issues a deactivate. Later polls in
    // Registered then dial nothing.
    void disconnectStopsDiallingWhileConnecting()
    {
        FakeConnectionManager fake;
        fake.setRunning(true);
        fake.plugModem(mm::Connecting);
        TXSman x(fake);
        x.Load();
        x.AutoConnect = true;
        x.poll();
        QCOMPARE(x.STATUS, QStringLiteral("Verbindet..."));
        x.Disconnect();
        QVERIFY(!x.AutoConnect);
        QCOMPARE(fake.calls, QStringList{"deactivate"});
        fake.state.modemState = mm::Registered;
        x.poll();
        x.poll();
        QCOMPARE(fake.calls, QStringList{"deactivate"}); // nothing more dialled
    }

    // No Load and no running manager are needed, so TXSman reacts to activationRefused from
    // construction.
    void aRefusalClearsAutoConnect()
    {
        FakeConnectionManager fake;
        TXSman x(fake);
        x.AutoConnect = true;
        emit fake.activationRefused();
        QVERIFY(!x.AutoConnect);
    }

    // The first poll raises one change, and a repeat poll with the same bits raises none. A new
    // bit raises exactly one more, and MAXSPEED and MODEMTYPE are filled in along with the new
    // protocol.
    void protocolChangesAreRaisedOnce()
    {
        FakeConnectionManager fake;
        fake.setRunning(true);
        fake.plugModem();
        TXSman x(fake);
        x.Load();
        QSignalSpy changes(&x, &TXSman::OnProtocolChange);
        x.poll();
        x.poll();
        QCOMPARE(changes.size(), 1);
        fake.state.accessTechnologies = 1u << 7;
        x.poll();
        x.poll();
        QCOMPARE(changes.size(), 2);
        QCOMPARE(x.PROTOCOL, QStringLiteral("HSUPA"));
        QCOMPARE(x.MAXSPEED, QStringLiteral("14.4 Mbit/s"));
        QCOMPARE(x.MODEMTYPE, QStringLiteral("Velmo Demo Stick"));
    }

    // Load fails while the manager is away, yet TXSman follows later running changes without
    // another Load. The timer starts and stops with them, STATUS becomes kNotActive at once, and
    // foundChanged fires once per change, three in all.
    void followsTheManagerComingAndGoing()
    {
        FakeConnectionManager fake;
        TXSman x(fake);
        QSignalSpy found(&x, &TXSman::foundChanged);
        QVERIFY(!x.Load());
        QVERIFY(!x.pollTimer().isActive());
        fake.setRunning(true);
        fake.plugModem();
        QVERIFY(x.pollTimer().isActive());
        x.poll();
        QCOMPARE(x.STATUS, QStringLiteral("Bereit"));
        fake.setRunning(false);
        QVERIFY(!x.pollTimer().isActive());
        QCOMPARE(x.STATUS, TXSman::kNotActive);
        QVERIFY(!x.Isrunning());
        fake.setRunning(true);
        QVERIFY(x.pollTimer().isActive());
        QCOMPARE(found.size(), 3);
    }

    // The spy is made after Load, so only lines from the two polls count, and a SIM that stays
    // locked is logged once.
    void aLockedSimIsLoggedOnce()
    {
        FakeConnectionManager fake;
        fake.setRunning(true);
        fake.plugModem(mm::Locked);
        TXSman x(fake);
        x.Load();
        QSignalSpy lines(&x, &TXSman::logLine);
        x.poll();
        x.poll();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).at(0).toString(), QStringLiteral("SIM card asks for its PIN"));
    }

    // 3723 s is 1 h 2 min 3 s. 1536 is 1.5 × 1024, so KB here means 1024 bytes.
    void timeAndAmounts()
    {
        QCOMPARE(timeUpText(3723), QStringLiteral("1:02:03"));
        QCOMPARE(timeUpText(0), QStringLiteral("0:00:00"));
        QCOMPARE(amountText(512), QStringLiteral("512 B"));
        QCOMPARE(amountText(1536), QStringLiteral("1.5 KB"));
    }
};

QTEST_GUILESS_MAIN(TestXSman)
#include "tst_xsman.moc"
