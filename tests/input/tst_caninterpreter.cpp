/*
 * Feeds single text frame lines to CanInterpreter and checks what each line causes through the
 * CanRecorder host, which records the keys, traces, light states, distances, gear, speech and sent
 * frames it is given. Each test builds its own Rig, so the settings, the steering-key lock and the
 * menu state start fresh. The interpreter and the IDriveDecoder share that host and those
 * settings. The tests cover the lock that drops steering keys repeated within CAN_dupe_interval,
 * and the decoding of angle, lights, park-distance and gear frames. They also cover the rejection
 * of short or malformed lines and the menu-away state that blocks most input.
 */
#include "input/caninterpreter.h"
#include "input/canpanelframes.h"
#include "input/cansettings.h"
#include "input/idrivedecoder.h"
#include "input/keys.h"
#include "support/canrecorder.h"

#include <QTest>

using namespace velmo;

namespace {

// Bundles one interpreter with its settings, recording host and iDrive decoder. The members are
// declared in the order they must be built: idrive needs host and settings, and interpreter needs
// all three.
struct Rig
{
    // away starts the interpreter as if another menu already had the screen; in that state MF,
    // window and iDrive input is ignored.
    explicit Rig(bool away = false)
    {
        interpreter.MenuAway = away;
        // An angle no frame gives, so the first frame redraws.
        interpreter.SteeringDialAngle = CanRecorder::NoAngle;
        // Both are registered as listeners on the host; steeringDialsStartAtRest leaves the
        // decoder out.
        host.listen(idrive);
        host.listen(interpreter);
    }
    CanSettings settings;
    CanRecorder host;
    IDriveDecoder idrive{host, settings};
    CanInterpreter interpreter{host, settings, idrive};

    // Returns the interpreter's verdict, which is false for lines that are cut short, are not hex,
    // or meet a non-numeric lock time.
    bool feed(const QString &line) { return interpreter.InterpretCANMessage(line); }
};

// Exact lines for the up, down and MF steering keys and the main menu; the steering keys match
// only these strings as a whole.
const QString kUp = QStringLiteral("t1D62E000");
const QString kDown = QStringLiteral("t1D62D000");
const QString kMF = QStringLiteral("t22820000");
const QString kMain = QStringLiteral("t1AA8F07F000000000000");
// The first menu frame sends the interpreter away without moving the park-distance panel; the
// second also slides that panel in.
const QString kOtherMenu = canpanelframes::OtherMenu;
const QString kPdcMenu = canpanelframes::ParkDistanceMenu;

} // namespace

class TestCanInterpreter : public QObject
{
    Q_OBJECT
private slots:
    void steeringKeyLockWithinAndAfterLockTime();
    void steeringKeyLockIsSharedBetweenKeys();
    void steeringKeyLockReleasedByTimer();
    void lockTimeZeroOrLessMeansNoLock_data();
    void lockTimeZeroOrLessMeansNoLock();
    void nonNumericLockTimeFailsOnlyThatLine();
    void steeringKeysNeedTheWholeLine_data();
    void steeringKeysNeedTheWholeLine();
    void steeringKeyTable_data();
    void steeringKeyTable();

    void steeringAngle_data();
    void steeringAngle();
    void steeringAngleUnchangedDoesNotRedraw();
    void steeringDialsStartAtRest();
    void lights_data();
    void lights();
    void parkDistance_data();
    void parkDistance();
    void gear_data();
    void gear();
    void traceOnlyFrames_data();
    void traceOnlyFrames();
    void traceAllComesFirst();
    void shortLinesFailWithoutReadingPastTheEnd_data();
    void shortLinesFailWithoutReadingPastTheEnd();

    void menuAwayBlocksMfWindowAndIDriveButNotArrows();
    void otherMenuThenMainMenu();
    void menuChangeEffectsComeInOrder();
    void pdcMenuFrameSlidesInOnlyWhenNotAway();
    void repeatedFramesChangeNothing();
    void m3ModeKeepsShellInCharge();
};

void TestCanInterpreter::steeringKeyLockWithinAndAfterLockTime()
{
    Rig rig;
    // The second up within the lock time is refused: it still traces its command but sends no
    // second Pause.
    QVERIFY(rig.feed(kUp));
    QVERIFY(rig.feed(kUp));
    QCOMPARE(rig.host.keys, QList<quint16>{vk::Pause});
    QCOMPARE(
        rig.host.traces,
        (QStringList{kUp + ", Command is CAN_Steer_up, Result is Keyboard_pause (used only for "
                           "next MP3)",
                     kUp + ", PAUSE has been sent",
                     kUp + ", Command is CAN_Steer_up, Result is Keyboard_pause (used only for "
                           "next MP3)",
                     kUp + ", - DUPE - not done :-)"}));
    // The lock stays set, and the timer runs with the default CAN_dupe_interval of 900 ms.
    QVERIFY(rig.interpreter.DupeLock);
    QCOMPARE(rig.interpreter.dupeTimer().interval(), 900);

    // Calls the timer's slot directly instead of waiting; it must clear the lock and stop the
    // timer so the next key goes out.
    rig.interpreter.DupeCANCommandavoiderTimer();
    QVERIFY(!rig.interpreter.DupeLock);
    QVERIFY(!rig.interpreter.dupeTimer().isActive());
    rig.feed(kUp);
    QCOMPARE(rig.host.keys, (QList<quint16>{vk::Pause, vk::Pause}));
}

void TestCanInterpreter::steeringKeyLockIsSharedBetweenKeys()
{
    Rig rig;
    // Up takes the lock, so Down and MF are refused too: one lock covers every steering key, not
    // one lock per key.
    rig.feed(kUp);
    rig.feed(kDown);
    rig.feed(kMF);
    QCOMPARE(rig.host.keys, QList<quint16>{vk::Pause});
    // Down still traces its command at index 2 before the refusal at index 3. This refusal text
    // lacks the leading "- " that a repeated up gets.
    QCOMPARE(rig.host.traces.at(3), kDown + ", DUPE - not done :-)");
    QCOMPARE(rig.host.traces.last(), kMF + ", DUPE - not done :-)");
}

void TestCanInterpreter::steeringKeyLockReleasedByTimer()
{
    Rig rig;
    // A 20 ms interval lets QTRY_VERIFY see the real timer release the lock within its default
    // wait.
    rig.settings.CAN_dupe_interval = QStringLiteral("20");
    rig.feed(kUp);
    QVERIFY(rig.interpreter.DupeLock);
    QTRY_VERIFY(!rig.interpreter.DupeLock);
    rig.feed(kDown);
    QCOMPARE(rig.host.keys, (QList<quint16>{vk::Pause, vk::Esc}));
}

void TestCanInterpreter::lockTimeZeroOrLessMeansNoLock_data()
{
    QTest::addColumn<QString>("interval");
    // Both rows turn the lock off, so repeats of the same key and a different key all go through.
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-100";
}

void TestCanInterpreter::lockTimeZeroOrLessMeansNoLock()
{
    QFETCH(QString, interval);
    Rig rig;
    rig.settings.CAN_dupe_interval = interval;
    rig.feed(kUp);
    rig.feed(kUp);
    rig.feed(kDown);
    QCOMPARE(rig.host.keys, (QList<quint16>{vk::Pause, vk::Pause, vk::Esc}));
    QVERIFY(!rig.interpreter.DupeLock);
}

void TestCanInterpreter::nonNumericLockTimeFailsOnlyThatLine()
{
    Rig rig;
    // 9x0 is not a number, so the up line fails as a whole: no key is sent and no lock is taken.
    rig.settings.CAN_dupe_interval = QStringLiteral("9x0");
    QVERIFY(!rig.feed(kUp));
    QVERIFY(rig.host.keys.isEmpty());
    QVERIFY(!rig.interpreter.DupeLock);
    // The following line is interpreted as usual.
    QVERIFY(rig.feed(QStringLiteral("t21A301")));
    QVERIFY(rig.host.lights.lowBeam);
}

void TestCanInterpreter::steeringKeysNeedTheWholeLine_data()
{
    QTest::addColumn<QString>("line");
    // A trailing digit, a cut line and lower-case hex each miss the table, so none produces a key
    // or a trace.
    QTest::newRow("longer") << "t1D62E0001";
    QTest::newRow("shorter") << "t1D62E00";
    QTest::newRow("other case") << "t1d62e000";
}

void TestCanInterpreter::steeringKeysNeedTheWholeLine()
{
    QFETCH(QString, line);
    Rig rig;
    rig.feed(line);
    QVERIFY(rig.host.keys.isEmpty());
    QVERIFY(rig.host.traces.isEmpty());
}

void TestCanInterpreter::steeringKeyTable_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("traceText");
    QTest::addColumn<QString>("sentText");
    // Each row gives the key that is sent and the two expected traces: the command line, then the
    // confirmation that the key went out.
    QTest::newRow("down") << "t1D62D000" << int(vk::Esc)
                          << ", Command is CAN_Steer_down, Result is Keyboard_esc (used only for "
                             "prev MP3)"
                          << ", ESC has been sent";
    QTest::newRow("MF") << "t22820000" << int(vk::F2)
                        << ", Command is CAN_Steer_MF, Result is KeyBoard_F2"
                        << ", F2 has been sent";
    QTest::newRow("window left") << "t0FA2C300" << int(vk::F6)
                                 << ", Command is CAN_Steer_Window_up_level1, Result is KeyBoard_F6"
                                 << ", F6 has been sent";
    QTest::newRow("window right")
        << "t0FA2D800" << int(vk::F12)
        << ", Command is CAN_Steer_Window_up_level1_right, Result is KeyBoard_F12"
        << ", F12 has been sent";
}

void TestCanInterpreter::steeringKeyTable()
{
    QFETCH(QString, line);
    QFETCH(int, key);
    QFETCH(QString, traceText);
    QFETCH(QString, sentText);
    Rig rig;
    rig.feed(line);
    // One line sends exactly one key and two traces, both prefixed with the raw line.
    QCOMPARE(rig.host.keys, QList<quint16>{quint16(key)});
    QCOMPARE(rig.host.traces, (QStringList{line + traceText, line + sentText}));
}

void TestCanInterpreter::steeringAngle_data()
{
    QTest::addColumn<QString>("line");
    // Degrees are about 0.00259 per count (32767 gives 84.87). Positive counts show 360 minus the
    // rounded degrees, negative counts show the rounded degrees. The dial gets minus ten times
    // that angle, and the label shows the angle with 360 written as 0.
    QTest::addColumn<int>("buttonAngle");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("trace");
    QTest::newRow("FFFF reads 0") << "t0C42FFFF" << 0 << "0"
                                  << QString(
                                         "t0C42FFFF, Command is wheel turn, value=0, angle=0 ") +
                                         QChar(0xB0);
    // One count is 0.0026 degrees, which rounds to 0; a right turn shows 360 - 0 = 360, so the
    // dial is -3600 but the label wraps to 0.
    QTest::newRow("0001 reads 1") << "t0C420100" << -3600 << "0"
                                  << QString(
                                         "t0C420100, Command is wheel turn, value=1, angle=360 ") +
                                         QChar(0xB0);
    QTest::newRow("FEFF reads -1")
        << "t0C42FEFF" << 0 << "0"
        << QString("t0C42FEFF, Command is wheel turn, value=-1, angle=0 ") + QChar(0xB0);
    // 32767 counts: 84.87 degrees, rounded to 85, shown as 360 - 85.
    QTest::newRow("full right")
        << "t0C42FF7F" << -2750 << "275"
        << QString("t0C42FF7F, Command is wheel turn, value=32767, angle=275 ") + QChar(0xB0);
    // -1000 counts: 2.59 degrees -> 3.
    QTest::newRow("left") << "t0C4217FC" << -30 << "3"
                          << QString("t0C4217FC, Command is wheel turn, value=-1000, angle=3 ") +
                                 QChar(0xB0);
}

void TestCanInterpreter::steeringAngle()
{
    QFETCH(QString, line);
    QFETCH(int, buttonAngle);
    QFETCH(QString, label);
    QFETCH(QString, trace);
    Rig rig;
    // suppWheel is ticked by default and hides the wheel trace; clearing it lets the trace
    // through.
    rig.settings.suppWheel = false;
    QVERIFY(rig.feed(line));
    QCOMPARE(rig.host.dialAngle, buttonAngle);
    QCOMPARE(rig.host.angleText, label);
    QCOMPARE(rig.host.traces, QStringList{trace});

    // With the default settings the dial still moves; only the trace is held back.
    Rig quiet;
    quiet.feed(line);
    QVERIFY(quiet.host.traces.isEmpty());
    QCOMPARE(quiet.host.dialAngle, buttonAngle);
}

void TestCanInterpreter::steeringAngleUnchangedDoesNotRedraw()
{
    Rig rig;
    // The first frame always redraws because Rig starts at NoAngle. The label is then overwritten
    // so that a second redraw would show.
    rig.feed(QStringLiteral("t0C420100"));
    rig.host.angleText = QStringLiteral("untouched");
    const int repaints = rig.host.repaints;
    rig.feed(QStringLiteral("t0C420200")); // 2 counts: still 360
    // The same rounded angle gives no dial update, no label change and no repaint.
    QCOMPARE(rig.host.dialUpdates, 1);
    QCOMPARE(rig.host.angleText, QStringLiteral("untouched"));
    QCOMPARE(rig.host.repaints, repaints);
}

void TestCanInterpreter::steeringDialsStartAtRest()
{
    // Built without Rig, so SteeringDialAngle keeps its initial value and the decoder is not
    // registered with the host.
    CanSettings settings;
    CanRecorder host;
    IDriveDecoder idrive(host, settings);
    CanInterpreter interpreter(host, settings, idrive);
    host.listen(interpreter);
    interpreter.InterpretCANMessage(QStringLiteral("t0C42FFFF")); // straight ahead
    // A straight-ahead frame matches the starting angle, so nothing is drawn.
    QCOMPARE(host.dialUpdates, 0);
    QVERIFY(host.angleText.isNull());
    QCOMPARE(host.repaints, 0);
    // -1000 counts give 3 degrees and a dial of -30, which the interpreter stores for its next
    // comparison.
    interpreter.InterpretCANMessage(QStringLiteral("t0C4217FC"));
    QCOMPARE(host.dialUpdates, 1);
    QCOMPARE(host.dialAngle, -30);
    QCOMPARE(host.angleText, QStringLiteral("3"));
    QCOMPARE(interpreter.SteeringDialAngle, -30);
}

void TestCanInterpreter::lights_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown"); // letters of the lights that are on
    QTest::addColumn<QString>("traceTail");
    // The trace writes the bits most significant first and puts the letters in fixed slots, with a
    // blank for each light that is off: 81 lights only the A and B slots.
    QTest::newRow("81") << "t21A381"
                        << "AB"
                        << "status=81, bits=10000001 result is A    B";
    QTest::newRow("E7") << canpanelframes::LightsAll << "AFsnNB"
                        << "status=E7, bits=11100111 result is AFsnNB";
    QTest::newRow("67") << canpanelframes::LightsNoBrake << "AFsnN"
                        << "status=67, bits=01100111 result is AFsnN ";
    QTest::newRow("04") << canpanelframes::LightsParking << "s"
                        << "status=04, bits=00000100 result is   s   ";
    // Bits 3 and 4 set no light, so all six slots are blank.
    QTest::newRow("18 unused bits") << "t21A318"
                                    << ""
                                    << "status=18, bits=00011000 result is       ";
}

void TestCanInterpreter::lights()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QFETCH(QString, traceTail);
    Rig rig;
    QVERIFY(rig.feed(line));
    const CanLights &l = rig.host.lights;
    // Each flag must match whether its letter is in the row's shown string, so lights that are off
    // are checked too.
    QCOMPARE(l.lowBeam, shown.contains('A'));
    QCOMPARE(l.highBeam, shown.contains('F'));
    QCOMPARE(l.parking, shown.contains('s'));
    QCOMPARE(l.frontFog, shown.contains('n'));
    QCOMPARE(l.rearFog, shown.contains('N'));
    QCOMPARE(l.brake, shown.contains('B'));
    QCOMPARE(rig.host.traces, QStringList{line + ", Command is CAN_LightStatus, " + traceTail});
}

void TestCanInterpreter::parkDistance_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("bars");
    // In these rows each of the first four bars is 254 minus the reading (0 gives 254, 10 gives
    // 244, 254 gives 0), and 255 gives 1. The last four bars repeat the reading unchanged.
    QTest::newRow("all zero") << "t1C280000000000000000" << QList<int>{0, 0, 0, 0, 0, 0, 0, 0}
                              << QList<int>{254, 254, 254, 254, 0, 0, 0, 0};
    QTest::newRow("mixed") << "t1C28FF0A7FFE01C8FF10"
                           << QList<int>{255, 10, 127, 254, 1, 200, 255, 16}
                           << QList<int>{1, 244, 127, 0, 1, 200, 255, 16};
}

void TestCanInterpreter::parkDistance()
{
    QFETCH(QString, line);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, bars);
    Rig rig;
    QVERIFY(rig.feed(line));
    // Eight sensors per frame; the trace gives only a fixed notice, not the values.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(rig.host.distances[i], values.at(i));
        QCOMPARE(rig.host.bars[i], bars.at(i));
    }
    QCOMPARE(rig.host.traces, QStringList{line + ", Command is CAN_PDCStatus, doing the math..."});
}

void TestCanInterpreter::gear_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("gear");
    QTest::newRow("P") << "t1D25E10C0000"
                       << "P";
    QTest::newRow("N") << "t1D25B40C0000"
                       << "N";
    QTest::newRow("D") << "t1D25780C0000"
                       << "D";
    QTest::newRow("R") << "t1D25D20C0000"
                       << "R";
    QTest::newRow("1") << "t1D25785C0000"
                       << "1";
    QTest::newRow("4") << "t1D25788C0000"
                       << "4";
    QTest::newRow("6") << "t1D2578AC0000"
                       << "6";
}

void TestCanInterpreter::gear()
{
    QFETCH(QString, line);
    QFETCH(QString, gear);
    Rig rig;
    rig.feed(line);
    QCOMPARE(rig.host.gear, gear);
    QVERIFY(rig.host.traces.isEmpty()); // "supp transm." is ticked at start

    Rig loud;
    // Clearing suppTransm makes the same line trace its gear name.
    loud.settings.suppTransm = false;
    loud.feed(line);
    QCOMPARE(loud.host.traces, QStringList{line + ", Command is CAN_Transmission_Status_" + gear});
}

void TestCanInterpreter::traceOnlyFrames_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    // Frames the interpreter only names in a trace: each returns true, traces once and sends no
    // key.
    QTest::newRow("seat") << "t0DA42000C0FF"
                          << ", Command is SEAT related";
    QTest::newRow("gps") << "tAF41234"
                         << ", Command is (maybe) GPS related";
    QTest::newRow("ignition") << "t20D1000"
                              << ", Command is ignition off kinda like";
    QTest::newRow("38E") << "t38E100"
                         << ", Command is engine start kinda like";
    QTest::newRow("3B9") << "t3B9100"
                         << ", Command is engine start kinda like";
}

void TestCanInterpreter::traceOnlyFrames()
{
    QFETCH(QString, line);
    QFETCH(QString, text);
    Rig rig;
    QVERIFY(rig.feed(line));
    QCOMPARE(rig.host.traces, QStringList{line + text});
    QVERIFY(rig.host.keys.isEmpty());
}

void TestCanInterpreter::traceAllComesFirst()
{
    Rig rig;
    // traceAll first traces each raw line exactly as it was received.
    rig.settings.traceAll = true;
    // This frame has no other effect, so it adds only its raw trace. Up then adds its raw line,
    // its command and its Pause notice, four traces in all.
    rig.feed(QStringLiteral("t1EA3000000"));
    rig.feed(kUp);
    QCOMPARE(rig.host.traces.at(0), QStringLiteral("t1EA3000000"));
    QCOMPARE(rig.host.traces.at(1), kUp);
    QCOMPARE(rig.host.traces.size(), 4);
}

void TestCanInterpreter::shortLinesFailWithoutReadingPastTheEnd_data()
{
    QTest::addColumn<QString>("line");
    // Each line is too short for the frame it begins, or is not hex; the feed must return false
    // without touching keys.
    QTest::newRow("bare angle") << "t0C4";
    QTest::newRow("angle one byte") << "t0C42FF";
    QTest::newRow("bare lights") << "t21A3";
    QTest::newRow("lights half byte") << "t21A38";
    QTest::newRow("park distance short") << "t1C2800000000";
    QTest::newRow("not hex") << "t21A3G1";
    QTest::newRow("idrive short") << "t1B860F01";
}

void TestCanInterpreter::shortLinesFailWithoutReadingPastTheEnd()
{
    QFETCH(QString, line);
    Rig rig;
    QVERIFY(!rig.feed(line));
    QVERIFY(rig.host.keys.isEmpty());
    // The next key still goes out, so the failed line took no lock.
    QVERIFY(rig.feed(kUp));
    QCOMPARE(rig.host.keys, QList<quint16>{vk::Pause});
}

void TestCanInterpreter::menuAwayBlocksMfWindowAndIDriveButNotArrows()
{
    Rig rig(true);
    // An interval of 0 removes the lock, so up and down below are not refused by it and only
    // MenuAway is being tested.
    rig.settings.CAN_dupe_interval = QStringLiteral("0");
    // MF, both window keys and two iDrive frames: while away, none of them sends a key, traces or
    // changes the encoder text.
    for (const char *line :
         {"t22820000", "t0FA2C300", "t0FA2D800", "t1B860F01FCFF2022", "t1B860F0090012022"})
        rig.feed(QLatin1String(line));
    QVERIFY(rig.host.keys.isEmpty());
    QVERIFY(rig.host.traces.isEmpty());
    QVERIFY(rig.host.encoderText.isEmpty());

    rig.feed(kUp);
    rig.feed(kDown);
    QCOMPARE(rig.host.keys, (QList<quint16>{vk::Pause, vk::Esc}));
}

void TestCanInterpreter::otherMenuThenMainMenu()
{
    Rig rig;
    rig.host.debug = false; // the menu lines go to the debugger output regardless
    // Going away speaks once, shows the away status and disables the panel; for this menu it does
    // not slide the park-distance panel in.
    rig.feed(kOtherMenu);
    QVERIFY(rig.interpreter.MenuAway);
    QCOMPARE(rig.host.spoken, QStringList{"ausgeschaltet"});
    QCOMPARE(rig.host.awayStatus, QStringLiteral("SOME OTHER MENU"));
    QVERIFY(rig.host.disablePanel);
    QVERIFY(rig.host.pdcMoves.isEmpty());
    QCOMPARE(rig.host.traces,
             QStringList{kOtherMenu + ", Command is CAN_Menue_change, SOME OTHER detected...we "
                                      "shall accept no more commands"});
    // The same text goes to the debugger with "forced:", even though debug output is off.
    QCOMPARE(rig.host.debugLines,
             QStringList{kOtherMenu + ", forced: Command is CAN_Menue_change, SOME OTHER "
                                      "detected...we shall accept no more commands"});

    rig.host.traces.clear();
    rig.host.debugLines.clear();
    // Sets decoder state that the return to the main menu must overwrite: the encoder goes back to
    // 0 and the sensitivity to 110.
    rig.idrive.HapticMode = 2;
    rig.idrive.IDrive_Encoder = 77;
    rig.feed(kMain);
    QVERIFY(!rig.interpreter.MenuAway);
    QCOMPARE(rig.host.spoken, (QStringList{"ausgeschaltet", "eingeschaltet"}));
    QVERIFY(!rig.host.disablePanel);
    QCOMPARE(rig.host.overlaysHidden, 1);
    QCOMPARE(rig.host.pdcMoves, QList<bool>{false});
    QCOMPARE(rig.host.awayStatus, QStringLiteral("MAIN MENU"));
    // On return the plain text goes to the debugger and the "forced2" text goes to the trace, the
    // reverse of leaving.
    QCOMPARE(rig.host.debugLines,
             QStringList{kMain + ", Command is CAN_Menue_change, MAIN MENUE detected..."});
    QCOMPARE(rig.host.traces,
             QStringList{kMain + ", forced2 Command is CAN_Menue_change, MAIN MENUE detected..."});
    // Frames are sent with a trailing carriage return.
    QCOMPARE(rig.host.frames, QStringList{"t1AA8F17F0AFF0000207F\r"});
    QCOMPARE(rig.idrive.IDrive_Encoder, 0);
    QCOMPARE(rig.idrive.IDrive_sensitivity, 110);
}

void TestCanInterpreter::menuChangeEffectsComeInOrder()
{
    Rig rig;
    rig.feed(kPdcMenu);
    // Leaving for the park-distance menu runs speech, status, trace and debug line, then slides
    // the panel in last.
    QCOMPARE(rig.host.calls,
             (QStringList{"speak ausgeschaltet", "awayStatus SOME OTHER MENU",
                          "trace " + kPdcMenu +
                              ", Command is CAN_Menue_change, SOME OTHER detected...we shall "
                              "accept no more commands",
                          "debug " + kPdcMenu +
                              ", forced: Command is CAN_Menue_change, SOME OTHER detected...we "
                              "shall accept no more commands",
                          "pdcMover in"}));

    rig.host.calls.clear();
    rig.feed(kMain);
    // Returning speaks first, then enables the panel and hides the overlays. The park-distance
    // panel slides out and the screen repaints before the status and log lines, and the frame goes
    // out last.
    QCOMPARE(rig.host.calls,
             (QStringList{
                 "speak eingeschaltet", "disablePanel hidden", "overlaysHidden", "pdcMover out",
                 "repaint", "awayStatus MAIN MENU",
                 "debug " + kMain + ", Command is CAN_Menue_change, MAIN MENUE detected...",
                 "trace " + kMain + ", forced2 Command is CAN_Menue_change, MAIN MENUE detected...",
                 "frame t1AA8F17F200000000000\r"}));
}

void TestCanInterpreter::pdcMenuFrameSlidesInOnlyWhenNotAway()
{
    Rig rig;
    rig.feed(kPdcMenu);
    // pdcMoves records true for sliding in.
    QCOMPARE(rig.host.pdcMoves, QList<bool>{true});
    QVERIFY(rig.interpreter.MenuAway);

    Rig away(true);
    // When already away, the same frame changes nothing, not even the speech.
    away.feed(kPdcMenu);
    QVERIFY(away.host.pdcMoves.isEmpty());
    QVERIFY(away.host.spoken.isEmpty());
}

void TestCanInterpreter::repeatedFramesChangeNothing()
{
    Rig rig;
    rig.feed(kMain); // main menu while not away
    // Returning to the main menu when not away does nothing: no speech and no frame.
    QVERIFY(rig.host.spoken.isEmpty());
    QVERIFY(rig.host.frames.isEmpty());
    rig.feed(kOtherMenu);
    rig.feed(QStringLiteral("t1AA8F27F10040200207F")); // another menu while away
    // Only the first other-menu frame speaks and traces; a second menu while away adds neither.
    QCOMPARE(rig.host.spoken.size(), 1);
    QCOMPARE(rig.host.traces.size(), 1);
}

void TestCanInterpreter::m3ModeKeepsShellInCharge()
{
    Rig rig(true);
    rig.settings.M3Mode = true;
    // The Rig starts away; in M3 mode this frame leaves MenuAway false, menu frames no longer send
    // the interpreter away, and MF still sends F2.
    rig.feed(QStringLiteral("t1EE220FF"));
    QVERIFY(!rig.interpreter.MenuAway);
    rig.feed(kOtherMenu);
    QVERIFY(!rig.interpreter.MenuAway);
    QVERIFY(rig.host.spoken.isEmpty());
    rig.feed(kMF);
    QCOMPARE(rig.host.keys, QList<quint16>{vk::F2});
}

// The tests make no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestCanInterpreter)
#include "tst_caninterpreter.moc"
