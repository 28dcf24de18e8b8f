/*
 * Runs the controller decoder through the CAN interpreter with frames built as text, then checks
 * the keys, traces, haptic frames and encoder label that the recorder collects. Each test builds a
 * fresh Rig, feeds frames, then reads host and the decoder's public fields. Held frames add to a
 * push count that the release classifies. Rotation compares each frame's counter with the last
 * counter that produced a turn, against a sensitivity that the haptic mode sets.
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

// A controller frame as the car sends it, with the counter in the car's
// one's-complement form.
QString idriveFrame(const char *pushState, int counter)
{
    // A negative counter becomes 0xFFFF minus its size, so -3 gives 0xFFFC. The low byte is
    // written first, so that is FC then FF, and 300 (0x012C) gives 2C then 01.
    const int raw = counter >= 0 ? counter : 0xFFFF - (-counter);
    // Each byte is written as two upper-case hex digits, zero-padded, so 10 prints as 0A.
    const auto hex = [](int v) { return QString::number(v, 16).toUpper().rightJustified(2, '0'); };
    return QStringLiteral("t1B860F") + QLatin1String(pushState) + hex(raw & 0xFF) +
           hex((raw >> 8) & 0xFF) + QStringLiteral("2022");
}

// Members are built in declaration order, so settings and host must stay above the decoder and the
// interpreter that take references to them.
struct Rig
{
    Rig()
    {
        // MenuAway is cleared before any frame. Host is hooked to both objects, so keys and traces
        // from the interpreter and haptic frames from the decoder all land in it.
        interpreter.MenuAway = false;
        host.listen(idrive);
        host.listen(interpreter);
    }
    CanSettings settings;
    CanRecorder host;
    IDriveDecoder idrive{host, settings};
    CanInterpreter interpreter{host, settings, idrive};

    void feed(const QString &line) { interpreter.InterpretCANMessage(line); }
    // Every frame here carries counter 0, so with the encoder at rest only the push state varies
    // and no turn is reported.
    void push(int times, const char *state = "01")
    {
        for (int i = 0; i < times; ++i)
            feed(idriveFrame(state, 0));
    }
};

} // namespace

class TestIDriveDecoder : public QObject
{
    Q_OBJECT
private slots:
    void frameHelperMatchesCarForm();
    void pushClassification_data();
    void pushClassification();
    void pushClassShownWhileHeld();
    void releaseWithoutPushIsIgnored();
    void thresholdsReadAtEachUse();
    void nonNumericThresholdKeepsCounter();
    void rotationSensitivitySequence();
    void rotationGivesOneKeyPerFrame();
    void encoderLabel();
    void counterOverflow_data();
    void counterOverflow();
    void m3Mode();
    void setHaptics_data();
    void setHaptics();
    void sendMenuEvidenceUnknownModeDoesNothing();
};

void TestIDriveDecoder::frameHelperMatchesCarForm()
{
    // For counter -3 the helper must match the panel's stored push and release frames, and 300
    // must come out as 2C 01.
    QCOMPARE(idriveFrame("01", -3), canpanelframes::IDrivePushed);
    QCOMPARE(idriveFrame("00", -3), canpanelframes::IDriveReleased);
    QCOMPARE(idriveFrame("00", 300), QStringLiteral("t1B860F002C012022"));
}

void TestIDriveDecoder::pushClassification_data()
{
    QTest::addColumn<int>("pushes");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("trace");
    const QString click =
        "We have a CLICK, we send IDrive_Short_click, Global_IDrive_Push_counter=";
    const QString mid =
        "We have a MID CLICK, we send IDrive_Long_click, Global_IDrive_Push_counter=";
    const QString lng =
        "We have a very LONG CLICK, we send Keyboard_POS, Global_IDrive_Push_counter=";
    // With the default settings, a release after 1 to 4 pushes sends C, after 5 to 9 sends Q, and
    // from 10 on sends Home. The trace ends with the count.
    QTest::newRow("1 click") << 1 << int(vk::C) << click + "1";
    QTest::newRow("2 click") << 2 << int(vk::C) << click + "2";
    QTest::newRow("4 click") << 4 << int(vk::C) << click + "4";
    QTest::newRow("5 mid") << 5 << int(vk::Q) << mid + "5";
    QTest::newRow("9 mid") << 9 << int(vk::Q) << mid + "9";
    QTest::newRow("10 long") << 10 << int(vk::Home) << lng + "10";
    QTest::newRow("panel Long") << canpanelframes::LongPushes << int(vk::Home)
                                << lng + QString::number(canpanelframes::LongPushes);
}

void TestIDriveDecoder::pushClassification()
{
    QFETCH(int, pushes);
    QFETCH(int, key);
    QFETCH(QString, trace);
    Rig rig;
    // N held frames each send F3 and a WHEEL down trace, then the release sends the class key. So
    // keys holds N+1 entries, trace N-1 is the last down line, and the counter is back at 0.
    rig.push(pushes);
    rig.push(1, "00");
    QCOMPARE(rig.host.keys.size(), pushes + 1);
    QCOMPARE(rig.host.keys.count(vk::F3), pushes);
    QCOMPARE(rig.host.keys.last(), quint16(key));
    QCOMPARE(rig.host.traces.last(), trace);
    QCOMPARE(rig.host.traces.at(pushes - 1),
             "We have one or more WHEEL down, Global_IDrive_Push_counter is now=" +
                 QString::number(pushes));
    QCOMPARE(rig.idrive.Global_IDrive_Push_counter, 0);
}

void TestIDriveDecoder::pushClassShownWhileHeld()
{
    Rig rig;
    QStringList classes;
    for (int i = 0; i < 11; ++i) {
        rig.push(1);
        classes << rig.host.pushClass;
    }
    // The class is of the count before this frame: 0..4 short, 5..9 mid.
    QCOMPARE(classes, (QStringList{"short", "short", "short", "short", "short", "mid", "mid", "mid",
                                   "mid", "mid", "long"}));
}

void TestIDriveDecoder::releaseWithoutPushIsIgnored()
{
    Rig rig;
    // A release, or another state, with no push counted before it gives no key and no trace.
    rig.push(1, "00");
    rig.push(1, "02");
    QVERIFY(rig.host.keys.isEmpty());
    QVERIFY(rig.host.traces.isEmpty());
}

void TestIDriveDecoder::thresholdsReadAtEachUse()
{
    Rig rig;
    rig.push(3);
    // The short threshold is read at release, so lowering it after three pushes turns the click
    // into a mid one (Q).
    rig.settings.CAN_msec_short = QStringLiteral("1");
    rig.push(1, "00");
    QCOMPARE(rig.host.keys.last(), vk::Q);
}

void TestIDriveDecoder::nonNumericThresholdKeepsCounter()
{
    Rig rig;
    rig.push(2);
    // An unparsable mid threshold makes both the push and the release frame fail: the counter
    // stays at 2 and no click goes out. Once a number is restored, the next release classifies the
    // kept 2 pushes as short.
    rig.settings.CAN_msec_mid = QStringLiteral("nine");
    QVERIFY(!rig.interpreter.InterpretCANMessage(idriveFrame("01", 0)));
    QCOMPARE(rig.idrive.Global_IDrive_Push_counter, 2);
    QVERIFY(!rig.interpreter.InterpretCANMessage(idriveFrame("00", 0)));
    QCOMPARE(rig.idrive.Global_IDrive_Push_counter, 2);
    QCOMPARE(rig.host.keys.count(vk::C), 0);
    rig.settings.CAN_msec_mid = QStringLiteral("9");
    rig.push(1, "00");
    QCOMPARE(rig.host.keys.last(), vk::C);
}

void TestIDriveDecoder::rotationSensitivitySequence()
{
    Rig rig;
    QCOMPARE(rig.idrive.IDrive_sensitivity, 400);
    // The old counter moves only when a turn is sent, and Delta is the distance past sensitivity.
    // 300 is within 400. 401 is 1 past, so F8. 1 is 400 back from 401, still within. 0 is 401
    // back, 1 past, so F9, and the old counter becomes 0.
    rig.feed(idriveFrame("00", 300));
    QVERIFY(rig.host.keys.isEmpty());
    rig.feed(idriveFrame("00", 401));
    QCOMPARE(rig.host.keys, QList<quint16>{vk::F8});
    QCOMPARE(rig.host.traces.last(), QStringLiteral("We have a TURN RIGHT, Delta=1"));
    rig.feed(idriveFrame("00", 1));
    QCOMPARE(rig.host.keys, QList<quint16>{vk::F8});
    rig.feed(idriveFrame("00", 0));
    QCOMPARE(rig.host.keys, (QList<quint16>{vk::F8, vk::F9}));
    QCOMPARE(rig.host.traces.last(), QStringLiteral("We have a TURN LEFT, Delta=1"));
    QCOMPARE(rig.idrive.Old_IDrive_Encoder, 0);
}

void TestIDriveDecoder::rotationGivesOneKeyPerFrame()
{
    Rig rig;
    // One frame sends one key however far the counter jumps: 5000 gives a single F8 with Delta
    // 5000 - 400 = 4600.
    rig.feed(idriveFrame("00", 5000));
    QCOMPARE(rig.host.keys, QList<quint16>{vk::F8});
    QCOMPARE(rig.host.traces.last(), QStringLiteral("We have a TURN RIGHT, Delta=4600"));
    rig.feed(idriveFrame("00", -5000));
    QCOMPARE(rig.host.keys, (QList<quint16>{vk::F8, vk::F9}));
}

void TestIDriveDecoder::encoderLabel()
{
    Rig rig;
    // The label shows the high byte, then the low byte, then the signed value.
    rig.feed(idriveFrame("00", 300));
    QCOMPARE(rig.host.encoderText, QStringLiteral("01 2C = 300"));
    rig.feed(idriveFrame("00", -3));
    QCOMPARE(rig.host.encoderText, QStringLiteral("FF FC = -3"));
}

void TestIDriveDecoder::counterOverflow_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("key");
    QTest::newRow("30001") << 30001 << int(vk::F8);
    QTest::newRow("-30001") << -30001 << int(vk::F9);
}

void TestIDriveDecoder::counterOverflow()
{
    QFETCH(int, counter);
    QFETCH(int, key);
    Rig rig;
    // Mode 2 makes an overflow send the fine frame. Exactly 30000 is still in range, and resetting
    // the old counter measures the next turn from 0.
    rig.idrive.HapticMode = 2;
    rig.feed(idriveFrame("00", 30000));
    rig.host.keys.clear();
    QVERIFY(rig.host.frames.isEmpty()); // 30000 itself is no overflow
    rig.idrive.Old_IDrive_Encoder = 0;
    // Past 30000 either way, the turn key still goes out. The current mode's haptic frame is then
    // re-sent, which zeroes both counters and sets sensitivity 110.
    rig.feed(idriveFrame("00", counter));
    QCOMPARE(rig.host.keys, QList<quint16>{quint16(key)});
    QCOMPARE(rig.host.frames, QStringList{"t1AA8F17F0AFF0000207F\r"});
    QCOMPARE(rig.idrive.IDrive_Encoder, 0);
    QCOMPARE(rig.idrive.Old_IDrive_Encoder, 0);
    QCOMPARE(rig.idrive.IDrive_sensitivity, 110);

    // In M3 mode the same overflow zeroes both counters but sends no haptic frame.
    Rig m3;
    m3.settings.M3Mode = true;
    m3.feed(idriveFrame("00", counter));
    QVERIFY(m3.host.frames.isEmpty());
    QCOMPARE(m3.idrive.IDrive_Encoder, 0);
    QCOMPARE(m3.idrive.Old_IDrive_Encoder, 0);
}

void TestIDriveDecoder::m3Mode()
{
    Rig rig;
    // In M3 mode only C1 and C0 act as push and release, while 01 and 00 give nothing. M3
    // controller frames set sensitivity to 1.
    rig.settings.M3Mode = true;
    rig.push(3, "01");
    rig.push(1, "00");
    QVERIFY(rig.host.keys.isEmpty());
    rig.push(2, "C1");
    rig.push(1, "C0");
    QCOMPARE(rig.host.keys, (QList<quint16>{vk::F3, vk::F3, vk::C}));
    QCOMPARE(rig.idrive.IDrive_sensitivity, 1);

    rig.host.keys.clear();
    rig.feed(idriveFrame("C0", 1)); // within sensitivity 1
    QVERIFY(rig.host.keys.isEmpty());
    // 3 against the old counter 0 is past sensitivity 1, so F8.
    rig.feed(idriveFrame("C0", 3));
    QCOMPARE(rig.host.keys, QList<quint16>{vk::F8});
    // A haptic frame sets 110, the next controller frame forces 1 again.
    rig.idrive.SetHaptics(2);
    // -2 is 2 back from the counter that SetHaptics zeroed. That is within 110 but past 1, so the
    // F9 appears only because sensitivity is back at 1.
    rig.feed(idriveFrame("C0", -2));
    QCOMPARE(rig.host.keys, (QList<quint16>{vk::F8, vk::F9}));
}

void TestIDriveDecoder::setHaptics_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("sensitivity");
    // Modes 0 and 1 keep sensitivity 400, and modes 2 and 3 set 110. The mode-3 frame uses the 7
    // detents and position 4 that the test sets.
    QTest::newRow("null") << 0 << "t1AA8F07F000000000000\r" << 400;
    QTest::newRow("rough") << 1 << "t1AA8F17F200000000000\r" << 400;
    QTest::newRow("fine") << 2 << "t1AA8F17F0AFF0000207F\r" << 110;
    QTest::newRow("7 detents at 4") << 3 << "t1AA8F52A0A070400FF7F\r" << 110;
}

void TestIDriveDecoder::setHaptics()
{
    QFETCH(int, mode);
    QFETCH(QString, frame);
    QFETCH(int, sensitivity);
    Rig rig;
    rig.idrive.HapticDetents = 7;
    rig.idrive.HapticPosition = 4;
    rig.idrive.IDrive_Encoder = 55;
    rig.idrive.Old_IDrive_Encoder = 44;
    // Each of these modes stores the mode, sends one frame, sets the sensitivity and zeroes both
    // counters, whatever they held.
    rig.idrive.SetHaptics(mode);
    QCOMPARE(rig.idrive.HapticMode, mode);
    QCOMPARE(rig.host.frames, QStringList{frame});
    QCOMPARE(rig.idrive.IDrive_sensitivity, sensitivity);
    QCOMPARE(rig.idrive.IDrive_Encoder, 0);
    QCOMPARE(rig.idrive.Old_IDrive_Encoder, 0);

    // Re-announcing in mode 3 sends the fine frame.
    rig.host.frames.clear();
    rig.idrive.SendMenuEvidence();
    QCOMPARE(rig.host.frames.size(), 1);
    // Modes other than 3 re-send the same frame that SetHaptics sent.
    if (mode == 3)
        QCOMPARE(rig.host.frames.first(), QStringLiteral("t1AA8F17F0AFF0000207F\r"));
    else
        QCOMPARE(rig.host.frames.first(), frame);
}

void TestIDriveDecoder::sendMenuEvidenceUnknownModeDoesNothing()
{
    Rig rig;
    rig.idrive.IDrive_Encoder = 12;
    // Mode 7 sends nothing and leaves the encoder and the sensitivity as they were.
    rig.idrive.SetHaptics(7);
    QVERIFY(rig.host.frames.isEmpty());
    QCOMPARE(rig.idrive.IDrive_Encoder, 12);
    QCOMPARE(rig.idrive.IDrive_sensitivity, 400);
}

QTEST_GUILESS_MAIN(TestIDriveDecoder)
#include "tst_idrivedecoder.moc"
