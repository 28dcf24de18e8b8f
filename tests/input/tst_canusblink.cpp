/*
 * Exercises CanUsbLink and CanLineAssembler through a FakeSerialPort. Bytes injected into the port
 * are split into CR-terminated lines, then forwarded, filtered and traced, while the link's
 * buttons, supervisor and silence timer open, close and reinitialise the port. Rig gives each test
 * its own settings, port and link, records the log and frame lines, and resolves COM numbers to
 * predictable device paths. Timer slots are called directly, so no test waits out a real interval.
 * The only real wait is the short init gap between the first init bytes and the open command.
 */
#include "input/cansettings.h"
#include "input/canusblink.h"
#include "platform/serialport.h"
#include "support/fakeplatform.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmo;

namespace {

// Declaration order matters here: settings and port are built before link, which is constructed
// from both of them, and they are destroyed after it.
struct Rig
{
    Rig()
    {
        // A 10 ms gap keeps the QTRY waits short; tests that need a different gap set their own
        // before starting.
        link.setInitGap(10);
        // Each COM number asked for is recorded and mapped to "/dev/fakecanN", so port.device()
        // shows which number the link chose.
        link.setDeviceResolver([this](int com) {
            resolved.append(com);
            return QStringLiteral("/dev/fakecan") + QString::number(com);
        });
        // These lambdas capture this and have no context object; they rely on link, which Rig
        // owns, going away together with the Rig.
        QObject::connect(&link, &CanUsbLink::systemLog, [this](const QString &l) { log << l; });
        QObject::connect(&link, &CanUsbLink::frameLine, [this](const QString &l) { lines << l; });
    }
    CanSettings settings;
    FakeSerialPort port;
    // The link keeps a pointer to port and a reference to settings, so it must never outlive
    // either of them.
    CanUsbLink link{&port, settings};
    QStringList log;
    QStringList lines;
    QList<int> resolved;
};

} // namespace

class TestCanUsbLink : public QObject
{
    Q_OBJECT
private slots:
    void assembler_data();
    void assembler();
    void assemblerDropsOverlongGarbage();
    void receiveFiltersAndForwardsEveryLine();
    void receiveTurnsIndicatorGreyAndShortensTimeout();
    void startOpensSelectedPortAndInitialises();
    void startFromSettingsLogsIni();
    void startDisabledLeavesPortAlone();
    void initWithoutPortAsksForVirtualController();
    void framesDuringInitGapFollowOpenCommand();
    void closingDuringInitGapAbandonsIt();
    void sendOnClosedPortFails();
    void supervisorReopensClosedPort();
    void supervisorLeavesPortAloneWhenDisabledOrOpen();
    void unpluggedAdapterIsSeenAsClosed();
    void silenceTimeout();
    void silenceTimeoutWhenDisabledOnlyTurnsRed();
    void traceLinesAndClear();
    void traceLinesCarryTheSecondTheyCame_data();
    void traceLinesCarryTheSecondTheyCame();
    void listsKeepNewestLines();
};

// Each row gives the chunks fed in order and the complete list of lines expected from all of them
// together. LF, NUL and BEL bytes between frames are dropped, a line split across chunks is
// joined, and a tail without CR is held back.
void TestCanUsbLink::assembler_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF between frames")
        << QList<QByteArray>{"t1D62E000\r\nt1D62D000\r"} << QStringList{"t1D62E000", "t1D62D000"};
    QTest::newRow("NUL between frames")
        << QList<QByteArray>{QByteArray("t1D62E000\r\0\0t1D62D000\r", 22)}
        << QStringList{"t1D62E000", "t1D62D000"};
    QTest::newRow("split frame") << QList<QByteArray>{"t1D6", "2E000\r"}
                                 << QStringList{"t1D62E000"};
    QTest::newRow("split at CR") << QList<QByteArray>{"t1D62E000", "\rt22820000\r"}
                                 << QStringList{"t1D62E000", "t22820000"};
    QTest::newRow("byte by byte") << QList<QByteArray>{"t", "2", "1",  "A", "3",
                                                       "8", "1", "\r", "\n"}
                                  << QStringList{"t21A381"};
    // Only "z" comes out: the empty lines produce nothing and the space in front of the z is not
    // kept.
    QTest::newRow("empty lines and answers") << QList<QByteArray>{"\r\r z\r\r"} << QStringList{"z"};
    QTest::newRow("bell before frame")
        << QList<QByteArray>{"\at1D62E000\r"} << QStringList{"t1D62E000"};
    QTest::newRow("unfinished tail waits")
        << QList<QByteArray>{"t1D62E000\rt1D6"} << QStringList{"t1D62E000"};
}

// Lines are gathered across every feed call, so a line completed by a later chunk is counted
// exactly once.
void TestCanUsbLink::assembler()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, lines);
    CanLineAssembler a;
    QStringList got;
    for (const QByteArray &c : chunks)
        got += a.feed(c);
    QCOMPARE(got, lines);
}

// The assertions show that 60 bytes without a CR already exceed MaxPendingLength. The pending
// bytes are thrown away, and the 10 'y' bytes still belong to that same overlong line, so they are
// discarded as well instead of starting a new line.
void TestCanUsbLink::assemblerDropsOverlongGarbage()
{
    CanLineAssembler a;
    QVERIFY(a.feed(QByteArray(60, 'x')).isEmpty());
    QVERIFY(a.feed(QByteArray(10, 'y')).isEmpty());
    QVERIFY(a.pending().isEmpty());
    // The rest of the garbage line up to its CR is dropped too.
    QCOMPARE(a.feed("yyy\rt1D62E000\r"), QStringList{"t1D62E000"});
    // A pending line of exactly the limit is still a line.
    QCOMPARE(a.feed(QByteArray(CanLineAssembler::MaxPendingLength, 'k') + "\r").size(), 1);
}

void TestCanUsbLink::receiveFiltersAndForwardsEveryLine()
{
    Rig rig;
    // The trailing "t1D6" has no CR, so it stays pending until the next inject completes it as
    // t1D62D000. That line is then forwarded last.
    rig.port.inject("t1B860F01FCFF2022\rt1D62E000\rt21A381\rt0FA2D800\rz\rt1D6");
    rig.port.inject("2D000\r");
    QCOMPARE(rig.lines, (QStringList{"t1B860F01FCFF2022", "t1D62E000", "t21A381", "t0FA2D800", "z",
                                     "t1D62D000"}));
    // The right window key is not one of the filtered frames.
    QCOMPARE(rig.link.incomingFiltered().lines(),
             (QStringList{"t1B860F01FCFF2022", "t1D62E000", "t21A381", "t1D62D000"}));
}

void TestCanUsbLink::receiveTurnsIndicatorGreyAndShortensTimeout()
{
    Rig rig;
    QSignalSpy colours(&rig.link, &CanUsbLink::indicatorChanged);
    // Masking with 0xFFFFFF drops the alpha byte, so only the RGB part is compared. Before any
    // data arrives the indicator is red and the silence timeout is 300000 ms.
    QCOMPARE(rig.link.indicatorColor().rgb() & 0xFFFFFF, CanUsbLink::IndicatorRed);
    QCOMPARE(rig.link.silenceTimeout(), 300000);
    rig.port.inject("z\r");
    rig.port.inject("z\r");
    QCOMPARE(rig.link.indicatorColor().rgb() & 0xFFFFFF, QRgb(0x585858));
    // The second "z" arrives while the indicator is already grey, so indicatorChanged fires only
    // on a real change, and just once here.
    QCOMPARE(colours.size(), 1);
    QCOMPARE(rig.link.silenceTimeout(), 1000);
}

void TestCanUsbLink::startOpensSelectedPortAndInitialises()
{
    Rig rig;
    rig.link.setEnabled(true);
    // Item 3 resolves to COM 4, as the device path below shows.
    rig.link.setPortItem(3);
    rig.link.Button31Click();
    QCOMPARE(rig.port.device(), QStringLiteral("/dev/fakecan4"));
    QCOMPARE(rig.port.lastSettings.baudRate, 115200);
    QVERIFY(rig.port.lastSettings.raiseDtr);
    QVERIFY(!rig.port.lastSettings.hardwareFlowControl);
    // The speed part of the init sequence is written at once. The open command "\rO\r" follows
    // only when the init gap ends, which is what QTRY_VERIFY waits for.
    QCOMPARE(rig.port.written, QByteArray("\rC\rS3\r"));
    QVERIFY(rig.link.initInProgress());
    QTRY_VERIFY(!rig.link.initInProgress());
    QCOMPARE(rig.port.written, QByteArray("\rC\rS3\r\rO\r"));
    QCOMPARE(rig.log, (QStringList{"Trying to start CANUSB on COM 4", "CANUSB is now open",
                                   "CAN bus initialiation STEP 1 now done - speed set to 100k",
                                   "CAN bus initialiation STEP 2 now done - OPEN COMMAND sent"}));
}

void TestCanUsbLink::startFromSettingsLogsIni()
{
    Rig rig;
    rig.link.setEnabled(true);
    rig.link.setPortItem(-1); // no item: keep the built-in COM2
    // When the open fails, the link logs the not-connected line and asks once for the virtual
    // controller.
    rig.port.openSucceeds = false;
    QSignalSpy panel(&rig.link, &CanUsbLink::virtualControllerWanted);
    rig.link.startFromSettings();
    QCOMPARE(rig.port.device(), QStringLiteral("/dev/fakecan2"));
    QCOMPARE(rig.log, (QStringList{"INI Trying to start CANUSB on COM 0",
                                   "CANUSB is NOT connected, CAN bus initialiation not done !"}));
    QCOMPARE(panel.size(), 1);
}

void TestCanUsbLink::startDisabledLeavesPortAlone()
{
    Rig rig;
    // A link that was never enabled ignores the start button: it does not open the port and logs
    // nothing.
    rig.link.Button31Click();
    QCOMPARE(rig.port.openCount, 0);
    QVERIFY(rig.log.isEmpty());
    // Restart and stop act whether or not the link is enabled.
    rig.link.BitBtn12Click();
    QVERIFY(rig.port.isOpen());
    rig.link.BitBtn13Click();
    QVERIFY(!rig.port.isOpen());
}

void TestCanUsbLink::initWithoutPortAsksForVirtualController()
{
    Rig rig;
    QSignalSpy panel(&rig.link, &CanUsbLink::virtualControllerWanted);
    // InitCANUSB on a port that was never opened writes nothing. It only logs and emits
    // virtualControllerWanted.
    rig.link.InitCANUSB();
    QCOMPARE(rig.log, QStringList{"CANUSB is NOT connected, CAN bus initialiation not done !"});
    QCOMPARE(panel.size(), 1);
    QVERIFY(rig.port.written.isEmpty());
}

void TestCanUsbLink::framesDuringInitGapFollowOpenCommand()
{
    Rig rig;
    rig.link.setInitGap(50);
    rig.link.BitBtn12Click();
    // Frames sent during the init gap are accepted (true) and queued. They are written in their
    // original order right after the open command.
    QVERIFY(rig.link.SendCANFrame("t1AA8F17F200000000000\r"));
    QVERIFY(rig.link.SendCANFrame("t1F62B1F1\r"));
    QCOMPARE(rig.port.written, QByteArray("\rC\rS3\r"));
    QTRY_VERIFY(!rig.link.initInProgress());
    QCOMPARE(rig.port.written, QByteArray("\rC\rS3\r\rO\rt1AA8F17F200000000000\rt1F62B1F1\r"));
    // After the gap frames go straight out.
    rig.link.SendCANFrame("t1EE220FF\r");
    QVERIFY(rig.port.written.endsWith("t1F62B1F1\rt1EE220FF\r"));
}

void TestCanUsbLink::closingDuringInitGapAbandonsIt()
{
    Rig rig;
    rig.link.setInitGap(20);
    rig.link.BitBtn12Click();
    rig.link.SendCANFrame("t1F62B1F1\r");
    rig.link.BitBtn13Click();
    QVERIFY(!rig.link.initInProgress());
    // Waiting 40 ms, twice the 20 ms gap, shows that no gap timer survives the close: neither the
    // open command nor the queued frame is written later.
    QTest::qWait(40);
    QCOMPARE(rig.port.written, QByteArray("\rC\rS3\r"));
    QVERIFY(!rig.log.contains("CAN bus initialiation STEP 2 now done - OPEN COMMAND sent"));
}

void TestCanUsbLink::sendOnClosedPortFails()
{
    Rig rig;
    QSignalSpy debug(&rig.link, &CanUsbLink::debugOutput);
    // On a closed port SendCANFrame returns false. Only in debug mode does it also emit "Error
    // 0003" on debugOutput.
    QVERIFY(!rig.link.SendCANFrame("t1F62B1F1\r"));
    QCOMPARE(debug.size(), 0);
    rig.link.setDebugMode(true);
    QVERIFY(!rig.link.SendCANFrame("t1F62B1F1\r"));
    QCOMPARE(debug.size(), 1);
    QCOMPARE(debug.first().first().toString(), QStringLiteral("Error 0003"));
}

void TestCanUsbLink::supervisorReopensClosedPort()
{
    Rig rig;
    rig.link.setEnabled(true);
    QSignalSpy panel(&rig.link, &CanUsbLink::virtualControllerWanted);
    rig.link.COMSupervisorTimerTimer();
    QVERIFY(rig.port.isOpen());
    QCOMPARE(panel.size(), 1);
    // Only the first three lines are compared, because the step-2 line follows later when the init
    // gap ends.
    QCOMPARE(rig.log.mid(0, 3),
             (QStringList{"Supervisor found CANUSB not open - trying again...",
                          "CANUSB is now open - again, now sending INIT sequence...",
                          "CAN bus initialiation STEP 1 now done - speed set to 100k"}));

    // A port that does not open: no init, no "not connected" line.
    Rig failing;
    failing.link.setEnabled(true);
    failing.port.openSucceeds = false;
    failing.link.COMSupervisorTimerTimer();
    QCOMPARE(failing.log, QStringList{"Supervisor found CANUSB not open - trying again..."});
}

void TestCanUsbLink::supervisorLeavesPortAloneWhenDisabledOrOpen()
{
    Rig rig;
    // A disabled link is left alone by the supervisor. An enabled link whose port is already open
    // is neither reopened nor logged.
    rig.link.COMSupervisorTimerTimer();
    QCOMPARE(rig.port.openCount, 0);
    rig.link.setEnabled(true);
    rig.link.BitBtn12Click();
    const int opens = rig.port.openCount;
    rig.log.clear();
    rig.link.COMSupervisorTimerTimer();
    QCOMPARE(rig.port.openCount, opens);
    QVERIFY(rig.log.isEmpty());
}

void TestCanUsbLink::unpluggedAdapterIsSeenAsClosed()
{
    Rig rig;
    rig.link.setEnabled(true);
    rig.link.setInitGap(20);
    rig.link.BitBtn12Click();
    rig.port.inject("t1D6");
    // Unplugging makes the link report closed and abandons the init gap. The supervisor then
    // reopens the port and starts the init again.
    rig.port.unplug();
    QVERIFY(!rig.link.isOpen());
    QVERIFY(!rig.link.initInProgress());
    rig.port.written.clear();
    rig.link.COMSupervisorTimerTimer();
    QVERIFY(rig.link.isOpen());
    QCOMPARE(rig.port.written, QByteArray("\rC\rS3\r"));
    // The half line from before the loss is not glued to new data.
    rig.port.inject("t22820000\r");
    QCOMPARE(rig.lines, QStringList{"t22820000"});
}

void TestCanUsbLink::silenceTimeout()
{
    Rig rig;
    rig.link.setEnabled(true);
    rig.link.setInitGap(1);
    rig.link.BitBtn12Click();
    QTRY_VERIFY(!rig.link.initInProgress());
    rig.port.inject("z\r");
    rig.log.clear();
    rig.port.written.clear();
    const int opens = rig.port.openCount;

    // CANTimeoutTimer is called directly after data has arrived. The indicator turns red, the port
    // is reopened exactly once and the init sequence is written again.
    rig.link.CANTimeoutTimer();
    QCOMPARE(rig.link.indicatorColor().rgb() & 0xFFFFFF, CanUsbLink::IndicatorRed);
    QCOMPARE(rig.port.openCount, opens + 1);
    QCOMPARE(rig.log.mid(0, 3),
             (QStringList{"No data from CANUSB since 15 secs - trying again...",
                          "CANUSB is now open - again",
                          "CAN bus initialiation STEP 1 now done - speed set to 100k"}));
    QCOMPARE(rig.port.written, QByteArray("\rC\rS3\r"));
    QCOMPARE(rig.link.silenceTimeout(), 1000); // keeps running while the silence lasts

    rig.port.openSucceeds = false;
    rig.log.clear();
    rig.link.CANTimeoutTimer();
    QCOMPARE(rig.log, (QStringList{"No data from CANUSB since 15 secs - trying again...",
                                   "CANUSB is NOT connected, CAN bus initialiation not done !"}));
}

void TestCanUsbLink::silenceTimeoutWhenDisabledOnlyTurnsRed()
{
    Rig rig;
    rig.port.inject("z\r");
    // When the link is not enabled, the timeout only changes the colour: the port is not touched
    // and nothing is logged.
    rig.link.CANTimeoutTimer();
    QCOMPARE(rig.link.indicatorColor().rgb() & 0xFFFFFF, CanUsbLink::IndicatorRed);
    QCOMPARE(rig.port.openCount, 0);
    QVERIFY(rig.log.isEmpty());
}

void TestCanUsbLink::traceLinesAndClear()
{
    Rig rig;
    // The trace stamp comes from the injected clock as "HH:mm:ss " in front of the text.
    // BitBtn15Click then empties both the trace and the filtered list.
    rig.link.setClock([] { return QTime(7, 5, 9); });
    QSignalSpy appended(&rig.link, &CanUsbLink::traceAppended);
    rig.link.CANTrace(QStringLiteral("t1D62E000, PAUSE has been sent"));
    QCOMPARE(rig.link.trace().lines(), QStringList{"07:05:09 t1D62E000, PAUSE has been sent"});
    QCOMPARE(appended.size(), 1);
    rig.port.inject("t1D62E000\r");
    rig.link.BitBtn15Click();
    QCOMPARE(rig.link.trace().size(), 0);
    QCOMPARE(rig.link.incomingFiltered().size(), 0);
}

// Stamps are cut down to the whole second, never rounded up (".999" stays in the same second). A
// clock set back and a wrap past midnight are stamped as read, with no ordering applied.
void TestCanUsbLink::traceLinesCarryTheSecondTheyCame_data()
{
    // The clock's readings, one per trace line, and the stamps expected.
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("stamps");
    QTest::newRow("within one second")
        << QStringList{"10:00:00.100", "10:00:00.999"} << QStringList{"10:00:00", "10:00:00"};
    QTest::newRow("into the next second")
        << QStringList{"10:00:00.999", "10:00:01.000", "10:00:01.500"}
        << QStringList{"10:00:00", "10:00:01", "10:00:01"};
    QTest::newRow("the clock set back")
        << QStringList{"10:00:05.000", "09:59:59.900"} << QStringList{"10:00:05", "09:59:59"};
    QTest::newRow("over midnight")
        << QStringList{"23:59:59.900", "00:00:00.100"} << QStringList{"23:59:59", "00:00:00"};
}

void TestCanUsbLink::traceLinesCarryTheSecondTheyCame()
{
    QFETCH(QStringList, times);
    QFETCH(QStringList, stamps);
    Rig rig;
    QTime now;
    rig.link.setClock([&now] { return now; });
    QStringList expected;
    for (qsizetype i = 0; i < times.size(); ++i) {
        now = QTime::fromString(times[i], QStringLiteral("HH:mm:ss.zzz"));
        rig.link.CANTrace(QStringLiteral("line ") + QString::number(i));
        expected << stamps[i] + QStringLiteral(" line ") + QString::number(i);
    }
    QCOMPARE(rig.link.trace().lines(), expected);

    // The wall clock of the running program.
    rig.link.setClock({});
    const QString before = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    rig.link.CANTrace(QStringLiteral("now"));
    const QString after = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    const QString stamp = rig.link.trace().lines().last().section(QLatin1Char(' '), 0, 0);
    QVERIFY2(stamp == before || stamp == after, qPrintable(stamp));
}

void TestCanUsbLink::listsKeepNewestLines()
{
    Rig rig;
    rig.link.setClock([] { return QTime(0, 0, 0); });
    for (int i = 0; i < BoundedLineList::DefaultCapacity + 5; ++i)
        rig.link.CANTrace(QString::number(i));
    QCOMPARE(rig.link.trace().size(), BoundedLineList::DefaultCapacity);
    QCOMPARE(rig.link.trace().lines().first(), QStringLiteral("00:00:00 5"));
    QCOMPARE(rig.link.trace().lines().last(),
             "00:00:00 " + QString::number(BoundedLineList::DefaultCapacity + 4));

    QByteArray many;
    // One more filtered frame than the capacity leaves incomingFiltered at exactly DefaultCapacity
    // lines.
    for (int i = 0; i < BoundedLineList::DefaultCapacity + 1; ++i)
        many += "t21A381\r";
    rig.port.inject(many);
    QCOMPARE(rig.link.incomingFiltered().size(), BoundedLineList::DefaultCapacity);
}

QTEST_GUILESS_MAIN(TestCanUsbLink)
#include "support/fakeplatform.h"
#include "tst_canusblink.moc"
