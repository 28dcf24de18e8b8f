/*
 * Tests VirtualControllerPanel by clicking its buttons by object name and recording the text lines
 * it hands to its feedFrame hook, or to feedFrameViaEdit7 when that hook is set. Several lines
 * come from CanSettings fields and are read at click time. t6, t7 and t8 send a number of push
 * frames and then one release frame; the long push sends its rest after a timer. One test wires
 * the panel into a CanBus with a fake serial port to check the resulting keys. Others cover the
 * minimise and restart signals and the buttons' focus policy.
 */
#include "input/canbus.h"
#include "input/canpanelframes.h"
#include "input/cansettings.h"
#include "input/keys.h"
#include "platform/serialport.h"
#include "shell/virtualcontroller.h"
#include "support/canrecorder.h"
#include "support/fakeplatform.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace velmo;

namespace {

const QString kPushed = QStringLiteral("t1B860F01FCFF2022");
const QString kReleased = QStringLiteral("t1B860F00FCFF2022");

// A push sequence is kPushed once per push, followed by a single kReleased.
QStringList pushes(int pushed)
{
    QStringList frames;
    for (int i = 0; i < pushed; ++i)
        frames.append(kPushed);
    frames.append(kReleased);
    return frames;
}

// settings is declared before panel, so it is built first and destroyed after the panel that
// points to it.
struct Rig
{
    Rig()
    {
        panel.feedFrame = [this](const QString &line) { fed.append(line); };
        panel.setCanSettings(&settings);
    }
    // A failed QVERIFY2 here returns only from click. The failure is still recorded, and the test
    // goes on.
    void click(const QString &name)
    {
        QPushButton *b = panel.findChild<QPushButton *>(name);
        QVERIFY2(b, qPrintable(name));
        b->click();
    }

    CanSettings settings;
    VirtualControllerPanel panel;
    QStringList fed;
};

} // namespace

class TestVirtualController : public QObject
{
    Q_OBJECT
private slots:
    void buttonsFeedTheirFrames_data();
    void buttonsFeedTheirFrames();
    void steeringButtonsFeedTheEditedTexts();
    void edit7FramesTakeTheirOwnRoad_data();
    void edit7FramesTakeTheirOwnRoad();
    void longPushesOnceThenTheRestAfterThePause();
    void pushesWaitForAPendingLongPush();
    void pushButtonsThroughTheInterpreter_data();
    void pushButtonsThroughTheInterpreter();
    void closeMinimiseAndRestart();
    void buttonsLeaveTheKeyboardFocusAlone();
};

// t6 sends one push and t7 five; every other button sends one fixed line.
void TestVirtualController::buttonsFeedTheirFrames_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("frames");
    QTest::newRow("t3 arrow up") << "t3" << QStringList{"t1D62E000"};
    QTest::newRow("t4 arrow down") << "t4" << QStringList{"t1D62D000"};
    QTest::newRow("t5 multifunction") << "t5" << QStringList{"t22820000"};
    QTest::newRow("t2 left window") << "t2" << QStringList{"t0FA2C300"};
    QTest::newRow("Panel96 right window") << "Panel96" << QStringList{"t0FA2D800"};
    QTest::newRow("t6 Click") << "t6" << pushes(1);
    QTest::newRow("t7 Mid") << "t7" << pushes(5);
    QTest::newRow("Panel22 other menu") << "Panel22" << QStringList{"t1AA8F07E000000000000"};
    QTest::newRow("Panel13 Enable") << "Panel13" << QStringList{"t1AA8F07F000000000000"};
    QTest::newRow("Panel7 park distance") << "Panel7" << QStringList{"t1AA8F37F0A010000357F"};
    QTest::newRow("Panel115 lights E7") << "Panel115" << QStringList{"t21A3E732FC"};
    QTest::newRow("Panel116 lights 67") << "Panel116" << QStringList{"t21A36732FC"};
    QTest::newRow("Panel117 lights 04") << "Panel117" << QStringList{"t21A30432FC"};
}

void TestVirtualController::buttonsFeedTheirFrames()
{
    QFETCH(QString, button);
    QFETCH(QStringList, frames);
    Rig rig;
    rig.click(button);
    QCOMPARE(rig.fed, frames);
}

// The fields are set after setCanSettings and are still the ones fed, so the panel reads them on
// each click rather than copying them once.
void TestVirtualController::steeringButtonsFeedTheEditedTexts()
{
    Rig rig;
    rig.settings.CAN_Steer_up = QStringLiteral("tA1");
    rig.settings.CAN_Steer_down = QStringLiteral("tA2");
    rig.settings.CAN_Steer_MF = QStringLiteral("tA3");
    rig.settings.CAN_Steer_Window_up_level1 = QStringLiteral("tA4");
    rig.settings.CAN_Steer_Window_up_level1_right = QStringLiteral("tA5");
    rig.settings.CAN_MAIN_Evidence = QStringLiteral("tA6");
    for (const char *b : {"t3", "t4", "t5", "t2", "Panel96", "Panel13"})
        rig.click(QLatin1String(b));
    QCOMPARE(rig.fed, (QStringList{"tA1", "tA2", "tA3", "tA4", "tA5", "tA6"}));
}

// When feedFrameViaEdit7 is set, these buttons feed only through it and never through feedFrame.
// t6 and t7 keep using feedFrame.
void TestVirtualController::edit7FramesTakeTheirOwnRoad_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("viaEdit7");
    QTest::newRow("t3") << "t3" << true;
    QTest::newRow("Panel96") << "Panel96" << true;
    QTest::newRow("Panel13") << "Panel13" << true;
    QTest::newRow("Panel117") << "Panel117" << true;
    QTest::newRow("t6") << "t6" << false;
    QTest::newRow("t7") << "t7" << false;
}

void TestVirtualController::edit7FramesTakeTheirOwnRoad()
{
    QFETCH(QString, button);
    QFETCH(bool, viaEdit7);
    Rig rig;
    QStringList shown;
    rig.panel.feedFrameViaEdit7 = [&](const QString &line) { shown.append(line); };
    rig.click(button);
    QCOMPARE(shown.isEmpty(), !viaEdit7);
    QCOMPARE(rig.fed.isEmpty(), viaEdit7);
}

// 1003 lines are LongPushes push frames plus the release, so LongPushes is 1002, the count the
// interpreter test expects. QTRY_VERIFY spins the event loop until the timer has sent the rest.
void TestVirtualController::longPushesOnceThenTheRestAfterThePause()
{
    Rig rig;
    QCOMPARE(rig.panel.t8->text(), QStringLiteral("Long"));
    rig.click(QStringLiteral("t8"));
    // The first push is fed at once; the rest only after the pause, which
    // does not hold up the event loop.
    QCOMPARE(rig.fed, QStringList{kPushed});
    QVERIFY(rig.panel.longPushPending());
    QTRY_VERIFY(!rig.panel.longPushPending());
    QCOMPARE(rig.fed, pushes(canpanelframes::LongPushes));
    QCOMPARE(rig.fed.size(), 1003);
}

// Clicks made while a long push is pending are not fed, neither during the pause nor by the time
// it ends. After it ends, a push works normally again.
void TestVirtualController::pushesWaitForAPendingLongPush()
{
    Rig rig;
    rig.click(QStringLiteral("t8"));
    // Frames of a second push would be counted into the long one.
    rig.click(QStringLiteral("t6"));
    rig.click(QStringLiteral("t7"));
    rig.click(QStringLiteral("t8"));
    QCOMPARE(rig.fed, QStringList{kPushed});
    QTRY_VERIFY(!rig.panel.longPushPending());
    QCOMPARE(rig.fed, pushes(canpanelframes::LongPushes));
    rig.fed.clear();
    rig.click(QStringLiteral("t6"));
    QCOMPARE(rig.fed, pushes(1));
}

// Each row gives the number of push frames, the key sent on release, and the interpreter's trace
// line.
void TestVirtualController::pushButtonsThroughTheInterpreter_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("pushed");
    QTest::addColumn<quint16>("key");
    QTest::addColumn<QString>("trace");
    QTest::newRow("Click") << "t6" << 1 << vk::C
                           << "We have a CLICK, we send IDrive_Short_click, "
                              "Global_IDrive_Push_counter=1";
    QTest::newRow("Mid") << "t7" << 5 << vk::Q
                         << "We have a MID CLICK, we send IDrive_Long_click, "
                            "Global_IDrive_Push_counter=5";
    QTest::newRow("Long") << "t8" << 1002 << vk::Home
                          << "We have a very LONG CLICK, we send Keyboard_POS, "
                             "Global_IDrive_Push_counter=1002";
}

void TestVirtualController::pushButtonsThroughTheInterpreter()
{
    QFETCH(QString, button);
    QFETCH(int, pushed);
    QFETCH(quint16, key);
    QFETCH(QString, trace);
    // The recorder hears both of the bus's sources, so keys and traces from the interpreter end up
    // in host.
    CanRecorder host;
    CanBus bus(std::make_unique<FakeSerialPort>(), host);
    host.listen(bus);
    bus.interpreter().MenuAway = false;
    VirtualControllerPanel panel;
    panel.setCanSettings(&bus.settings);
    panel.feedFrame = [&](const QString &line) { bus.InterpretCANMessage(line); };
    panel.findChild<QPushButton *>(button)->click();
    QTRY_VERIFY(!panel.longPushPending());
    // One F3 for every push frame, then the row's key once the release arrives.
    QList<quint16> expected(pushed, vk::F3);
    expected.append(key);
    QCOMPARE(host.keys, expected);
    QCOMPARE(host.traces.last(), trace);
    // The push counter is back at zero after the release, ready for the next push.
    QCOMPARE(bus.idrive().Global_IDrive_Push_counter, 0);
}

// The panel is placed inside a 640×480 window and must fit within 320×240 of it.
void TestVirtualController::closeMinimiseAndRestart()
{
    QWidget window;
    window.resize(640, 480);
    VirtualControllerPanel panel(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(panel.isVisible());
    QVERIFY(panel.width() <= 640 - 320 && panel.height() <= 480 - 240);

    QSignalSpy minimise(&panel, &VirtualControllerPanel::minimizeRequested);
    QSignalSpy restart(&panel, &VirtualControllerPanel::restartRequested);
    // Clicking Label98 asks for minimising but leaves the panel shown. Clicking Label53 hides it
    // without emitting that signal.
    QTest::mouseClick(panel.Label98, Qt::LeftButton);
    QCOMPARE(minimise.size(), 1);
    QVERIFY(panel.isVisible());
    panel.restartButton->click();
    QCOMPARE(restart.size(), 1);
    QTest::mouseClick(panel.Label53, Qt::LeftButton);
    QVERIFY(!panel.isVisible());
    QCOMPARE(minimise.size(), 1);
}

// All 15 buttons must have NoFocus, so a click never takes keyboard focus. Adding a button changes
// the expected count.
void TestVirtualController::buttonsLeaveTheKeyboardFocusAlone()
{
    Rig rig;
    const QList<QAbstractButton *> buttons = rig.panel.findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 15);
    for (QAbstractButton *b : buttons)
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
}

// A full application object is needed because the tests create widgets.
QTEST_MAIN(TestVirtualController)
#include "tst_virtualcontroller.moc"
