/*
 * Drives GpsReceiver against a FakeSerialPort, whose openSucceeds, openCount, lastSettings, unplug
 * and inject let each case script opening and incoming bytes, and once against a real QtSerialPort
 * on a pseudo-terminal. Each case collects the receiver's log callback in a QStringList and
 * compares it line by line, so the wording and order of messages are part of what is checked. The
 * handlers are called directly: startUp, Button29Click, RadioGroup3Click, OpenGPSPort,
 * COMSupervisorTimerTimer and GPSTimeoutTimer. The GpsProcessor shows the effect of received data
 * through its label colour and current fix.
 */
#include "positioning/gpsprocessor.h"
#include "positioning/gpsreceiver.h"
#include "support/fakeplatform.h"
#include "support/pty.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmo;

namespace {

// One complete sentence ending in CR LF; the end-to-end case writes it in two pieces, split after
// 30 bytes, so the receiver first sees part of a sentence.
const QByteArray Fix = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

} // namespace

class TestGpsReceiver : public QObject
{
    Q_OBJECT
private slots:
    void startUpMessages_data();
    void startUpMessages();
    void buttonAndRadioGroup();
    void supervisorReopensLastSelected();
    void timeoutTurnsRedAndReopens();
    void receiveRestartsTimeoutAndColours();
    void endToEndThroughPseudoTerminal();
};

void TestGpsReceiver::startUpMessages_data()
{
    // Each row gives whether GPS is enabled, whether the fake open succeeds, and the exact log
    // startUp must produce; the disabled row expects no lines, and its opens value is never used
    // because nothing is opened.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("opens") << true << true
                           << QStringList{"INI Trying to start GPSMouse on COM 3",
                                          "GPSMouse is now open"};
    QTest::newRow("fails") << true << false
                           << QStringList{"INI Trying to start GPSMouse on COM 3",
                                          "Start GPSMouse on COM 3 failed"};
    QTest::newRow("disabled") << false << true << QStringList{};
}

void TestGpsReceiver::startUpMessages()
{
    QFETCH(bool, enabled);
    QFETCH(bool, opens);
    FakeSerialPort port;
    port.openSucceeds = opens;
    GpsProcessor processor;
    QStringList log;
    GpsReceiver r(&port, &processor, [&](const QString &s) { log << s; });
    r.setEnabled(enabled);
    // The first argument is the COM number shown in log texts, the second the device path actually
    // opened.
    r.setPort(3, QStringLiteral("/dev/ttyUSB2"));
    r.startUp();
    QTEST(log, "log");
    QCOMPARE(port.openCount, enabled ? 1 : 0);
    if (enabled) {
        QCOMPARE(port.device(), QStringLiteral("/dev/ttyUSB2"));
        // Opening uses 4800 baud and no hardware flow control.
        QCOMPARE(port.lastSettings.baudRate, 4800);
        QVERIFY(!port.lastSettings.hardwareFlowControl);
    }
    // Supervisor and time-out timers run after startUp even when GPS is disabled or the open
    // failed, and the time-out starts at 15000 ms.
    QVERIFY(r.supervisorActive());
    QVERIFY(r.timeoutActive());
    QCOMPARE(r.timeoutInterval(), 15000);
}

void TestGpsReceiver::buttonAndRadioGroup()
{
    FakeSerialPort port;
    QStringList log;
    // A null processor is passed, so only opening is exercised here.
    GpsReceiver r(&port, nullptr, [&](const QString &s) { log << s; });
    r.setPort(1, QStringLiteral("/dev/ttyS0"));
    r.Button29Click();
    QVERIFY(log.isEmpty()); // GPS not enabled
    r.setEnabled(true);
    r.Button29Click();
    // Messages from the button lack the "INI " prefix that startUp adds.
    QCOMPARE(log, (QStringList{"Trying to start GPSMouse on COM 1", "GPSMouse is now open"}));

    log.clear();
    port.openSucceeds = false;
    // Selecting another port opens its device at once even when the open fails, and logs nothing
    // in either case.
    r.RadioGroup3Click(2, QStringLiteral("/dev/ttyS1"));
    QVERIFY(log.isEmpty()); // the radio group opens silently
    QCOMPARE(port.device(), QStringLiteral("/dev/ttyS1"));
    QVERIFY(!r.isOpen());
}

void TestGpsReceiver::supervisorReopensLastSelected()
{
    FakeSerialPort port;
    QStringList log;
    GpsReceiver r(&port, nullptr, [&](const QString &s) { log << s; });
    r.setEnabled(true);
    r.setPort(2, QStringLiteral("/dev/ttyS1"));
    // OpenGPSPort fixes COM 2 and /dev/ttyS1 as the port the supervisor retries later.
    r.OpenGPSPort();
    // A new choice without reopening: the supervisor keeps the old port.
    r.setPort(5, QStringLiteral("/dev/ttyS4"));
    r.COMSupervisorTimerTimer();
    QVERIFY(log.isEmpty()); // open: nothing to do

    // unplug makes the fake report closed, so the next supervisor tick reopens; with openSucceeds
    // false it logs both the attempt and the failure.
    port.unplug();
    port.openSucceeds = false;
    r.COMSupervisorTimerTimer();
    QCOMPARE(log, (QStringList{"Supervisor found GPSMouse not open - trying again...",
                               "Supervisor start of GPSMouse on COM 2 failed"}));
    log.clear();
    port.openSucceeds = true;
    // Success logs "again", and the device is still the one last opened by OpenGPSPort, not the
    // later setPort choice.
    r.COMSupervisorTimerTimer();
    QCOMPARE(log, (QStringList{"Supervisor found GPSMouse not open - trying again...",
                               "GPSMouse is now open - again"}));
    QCOMPARE(port.device(), QStringLiteral("/dev/ttyS1"));
}

void TestGpsReceiver::timeoutTurnsRedAndReopens()
{
    FakeSerialPort port;
    GpsProcessor processor;
    QStringList log;
    GpsReceiver r(&port, &processor, [&](const QString &s) { log << s; });
    r.setPort(1, QStringLiteral("/dev/ttyS0"));
    // With GPS disabled the time-out only turns the label red; nothing is logged or reopened.
    r.GPSTimeoutTimer();
    QCOMPARE(processor.labels.GPSLabel, LabelColour::Red);
    QVERIFY(log.isEmpty());

    r.setEnabled(true);
    r.OpenGPSPort();
    // Counted beforehand so the check below shows exactly one reopen per time-out.
    const int opens = port.openCount;
    r.GPSTimeoutTimer();
    QCOMPARE(log, (QStringList{"No data from GPSMouse since 15 secs - trying again...",
                               "GPSMouse is now open - again"}));
    QCOMPARE(port.openCount, opens + 1);

    log.clear();
    port.openSucceeds = false;
    // A failed reopen after a time-out logs only the attempt, whereas the supervisor also logs the
    // failure.
    r.GPSTimeoutTimer();
    QCOMPARE(log, QStringList{"No data from GPSMouse since 15 secs - trying again..."});
}

void TestGpsReceiver::receiveRestartsTimeoutAndColours()
{
    FakeSerialPort port;
    GpsProcessor processor;
    GpsReceiver r(&port, &processor, {});
    r.setEnabled(true);
    r.startUp();
    QCOMPARE(r.timeoutInterval(), 15000);
    // Forces red first so that the change of colour on incoming data can be seen.
    r.GPSTimeoutTimer();
    QCOMPARE(processor.labels.GPSLabel, LabelColour::Red);

    // Data without a whole sentence: yellow, and the shorter time-out.
    port.inject("$GPGGA,1235");
    // Any received bytes, even without a whole sentence, turn the label yellow and restart the
    // time-out at 6000 ms instead of 15000.
    QCOMPARE(processor.labels.GPSLabel, LabelColour::Yellow);
    QCOMPARE(r.timeoutInterval(), 6000);
    QVERIFY(r.timeoutActive());
    port.inject("19,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    // Completing the sentence turns the label grey and updates the processor's fix.
    QCOMPARE(processor.labels.GPSLabel, LabelColour::Grey);
    QCOMPARE(processor.CurrentFix.LatDegree, 48);
    // Grey stays grey while data keeps coming.
    port.inject("\r\n");
    QCOMPARE(processor.labels.GPSLabel, LabelColour::Grey);
}

void TestGpsReceiver::endToEndThroughPseudoTerminal()
{
    // Blocking, as a receiver's line is.
    PseudoTerminal pty(false);
    if (!pty.isOpen())
        QSKIP("no pseudo-terminals here");
    QtSerialPort port;
    GpsProcessor processor;
    QStringList log;
    GpsReceiver r(&port, &processor, [&](const QString &s) { log << s; });
    r.setEnabled(true);
    // The pseudo-terminal's slave path is the device the receiver opens; the test writes through
    // pty.
    r.setPort(1, pty.slavePath());
    r.startUp();
    QCOMPARE(log, (QStringList{"INI Trying to start GPSMouse on COM 1", "GPSMouse is now open"}));
    QVERIFY(r.isOpen());

    // At least one blockProcessed after the first 30 bytes shows that a partial piece reaches the
    // processor before the sentence is whole.
    QSignalSpy blocks(&processor, &GpsProcessor::blockProcessed);
    QVERIFY(pty.write(Fix.left(30)));
    QTRY_VERIFY(blocks.count() >= 1);
    QVERIFY(pty.write(Fix.mid(30)));
    // QTRY_ runs the event loop until the serial port's data has been read and parsed.
    QTRY_COMPARE(processor.CurrentFix.LatDegree, 48);
    QCOMPARE(processor.labels.NAV_SatNum, QStringLiteral("08 SATs "));
    // After received data the time-out runs at the shorter 6000 ms.
    QCOMPARE(r.timeoutInterval(), 6000);

    // No more data: the time-out closes and reopens the same device.
    log.clear();
    // The reopen closes and opens the same slave path, and isOpen confirms the real port works
    // again.
    r.GPSTimeoutTimer();
    QCOMPARE(processor.labels.GPSLabel, LabelColour::Red);
    QCOMPARE(log, (QStringList{"No data from GPSMouse since 15 secs - trying again...",
                               "GPSMouse is now open - again"}));
    QVERIFY(r.isOpen());

    // Data flows again through the reopened port.
    QVERIFY(pty.write("$GPGGA,123520,3747.0873,S,17518.8938,E,1,07,1.1,59.9,M,23.7,M,,*67\r\n"));
    // A southern fix gives a negative whole-degree value.
    QTRY_COMPARE(processor.CurrentFix.LatDegree, -37);
    QCOMPARE(processor.labels.GPSLabel, LabelColour::Grey);

    // The port closed under the link: the supervisor brings it back.
    port.close();
    log.clear();
    // The supervisor finds isOpen false and reopens the same device.
    r.COMSupervisorTimerTimer();
    QCOMPARE(log, (QStringList{"Supervisor found GPSMouse not open - trying again...",
                               "GPSMouse is now open - again"}));
    QVERIFY(r.isOpen());
}

QTEST_GUILESS_MAIN(TestGpsReceiver)
#include "tst_gpsreceiver.moc"
