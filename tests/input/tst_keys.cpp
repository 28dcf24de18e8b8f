/*
 * Checks how the input layer handles keys. It covers turning Qt key events into numeric codes and
 * back, and which codes mean select, back or up on screens and in the main menu. It also covers
 * the KeyboardRoad filter, which turns keys and wheel turns in its window into dispatched codes
 * and remapped letters. The later tests drive WheelKeys, listStep, FocusRing, focusedClick and
 * AdjustMode against FakeDispatcherHost, whose focus, log and debug lines record each effect. Only
 * the Window fixture uses a real shown window: it focuses a field and installs the road on the
 * whole application for its lifetime.
 */
#include "input/dispatcher.h"
#include "input/keypatterns.h"
#include "input/keys.h"
#include "support/fakedispatcherhost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <memory>
#include <stdexcept>

using namespace velmo;

namespace {

// The window of the keyboard-road tests: a focused text field on page 11,
// whose keys arrive later and whose table here only counts the keys.
struct Window
{
    // Order matters: the dispatcher takes host, and the road takes the dispatcher and the window,
    // so road comes last. The two fields are children of window and are deleted with it.
    FakeDispatcherHost host;
    QStringList seen;
    ShellKeyDispatcher dispatcher{host};
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QLineEdit *other = new QLineEdit(&window);
    KeyboardRoad road{dispatcher, &window};

    Window()
    {
        // On page 11, keys reach the FileMan table registered here. It writes each key into seen
        // as fileman plus the code in lower-case hex, for example fileman:43 for C.
        host.page = 11;
        dispatcher.addScreen(ScreenId::FileMan, std::make_unique<RecordingTable>("fileman", &seen));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        // The filter is application-wide. The destructor takes it off again, so it acts only while
        // this fixture lives.
        qApp->installEventFilter(&road);
    }
    ~Window() { qApp->removeEventFilter(&road); }

    // Returns false when the window is not activated or the field does not take focus, so the key
    // tests fail at that QVERIFY rather than typing into nothing.
    bool focus()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        edit->setFocus();
        return QApplication::focusWidget() == edit;
    }
};

void wheelOn(QWidget *widget, int delta)
{
    // Sends a vertical wheel event at the widget's centre, with the delta given in the usual 120
    // per notch, starting unaccepted like a fresh event.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestKeys : public QObject
{
    Q_OBJECT

private slots:
    void qtKeys_data();
    void qtKeys();
    void remappedEvent_data();
    void remappedEvent();
    void wheelMeanings();
    void remappedKeyReachesTextField_data();
    void remappedKeyReachesTextField();
    void otherWindowsKeepTheirKeys();
    void mouseWheelNotches();

    void wheelKeys();
    void listStep_data();
    void listStep();
    void focusRing();
    void focusRingFailure();
    void focusedClickOrder();
    void adjustMode();
};

void TestKeys::qtKeys_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<int>("code");

    // Each row builds a press from the key, the modifiers and a native virtual key, and expects a
    // code. The keypad modifier turns 5 (0x35) into 0x65, keypad Enter gives the same 0x0D as
    // Return, and a key with no code gives 0.
    QTest::newRow("F2") << int(Qt::Key_F2) << 0 << 0u << 0x71;
    QTest::newRow("F3") << int(Qt::Key_F3) << 0 << 0u << 0x72;
    QTest::newRow("F6") << int(Qt::Key_F6) << 0 << 0u << 0x75;
    QTest::newRow("F8") << int(Qt::Key_F8) << 0 << 0u << 0x77;
    QTest::newRow("F9") << int(Qt::Key_F9) << 0 << 0u << 0x78;
    QTest::newRow("F11") << int(Qt::Key_F11) << 0 << 0u << 0x7A;
    QTest::newRow("F12") << int(Qt::Key_F12) << 0 << 0u << 0x7B;
    QTest::newRow("C") << int(Qt::Key_C) << 0 << 0u << 0x43;
    QTest::newRow("Q shifted") << int(Qt::Key_Q) << int(Qt::ShiftModifier) << 0u << 0x51;
    QTest::newRow("T") << int(Qt::Key_T) << 0 << 0u << 0x54;
    QTest::newRow("Z") << int(Qt::Key_Z) << 0 << 0u << 0x5A;
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << 0u << 0x0D;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 0u << 0x0D;
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << 0u << 0x20;
    QTest::newRow("Alt") << int(Qt::Key_Alt) << int(Qt::AltModifier) << 0u << 0x12;
    QTest::newRow("Ctrl") << int(Qt::Key_Control) << int(Qt::ControlModifier) << 0u << 0x11;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << 0u << 0x24;
    QTest::newRow("Pause") << int(Qt::Key_Pause) << 0 << 0u << 0x13;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << 0u << 0x1B;
    // For Super, and for Meta, the native key picks the side: 0xffeb gives 0x5B and 0xffec gives
    // 0x5C. With no native key, Meta falls back to 0x5B.
    QTest::newRow("left Super") << int(Qt::Key_Super_L) << 0 << 0xffebu << 0x5B;
    QTest::newRow("right Super") << int(Qt::Key_Super_R) << 0 << 0xffecu << 0x5C;
    QTest::newRow("Meta from left Super") << int(Qt::Key_Meta) << 0 << 0xffebu << 0x5B;
    QTest::newRow("Meta from right Super") << int(Qt::Key_Meta) << 0 << 0xffecu << 0x5C;
    QTest::newRow("Meta unknown side") << int(Qt::Key_Meta) << 0 << 0u << 0x5B;
    QTest::newRow("digit 5") << int(Qt::Key_5) << 0 << 0u << 0x35;
    QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 0u << 0x65;
    QTest::newRow("no code") << int(Qt::Key_VolumeUp) << 0 << 0u << 0;
}

void TestKeys::qtKeys()
{
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(uint, keysym);
    QFETCH(int, code);

    // The native scan code and native modifiers stay 0; only the native virtual key carries the
    // row's value.
    QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers), 0, keysym, 0);
    QCOMPARE(int(virtualKeyFromEvent(event)), code);
}

void TestKeys::remappedEvent_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("text");

    // The letters carry their upper-case text, and Home carries none.
    QTest::newRow("C") << int(vk::C) << int(Qt::Key_C) << "C";
    QTest::newRow("Q") << int(vk::Q) << int(Qt::Key_Q) << "Q";
    QTest::newRow("T") << int(vk::T) << int(Qt::Key_T) << "T";
    QTest::newRow("Z") << int(vk::Z) << int(Qt::Key_Z) << "Z";
    QTest::newRow("Home") << int(vk::Home) << int(Qt::Key_Home) << "";
}

void TestKeys::remappedEvent()
{
    QFETCH(int, code);
    QFETCH(int, qtKey);
    QFETCH(QString, text);

    // The original is an auto-repeated Alt press with AltModifier. The remapped event keeps the
    // press type and the auto-repeat but drops the modifier.
    QKeyEvent original(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, QString(), true, 1);
    const auto event = remappedKeyEvent(original, quint16(code));
    QCOMPARE(event->type(), QEvent::KeyPress);
    QCOMPARE(event->key(), qtKey);
    QCOMPARE(event->text(), text);
    QCOMPARE(event->modifiers(), Qt::NoModifier);
    QVERIFY(event->isAutoRepeat());
    // What the control receives maps back to the code the dispatcher wrote.
    QCOMPARE(int(virtualKeyFromEvent(*event)), code);
}

void TestKeys::wheelMeanings()
{
    // On screens C selects, Q goes back and Home goes up, while the main menu reacts only to its
    // own menukey codes. keyName gives the trace name, or an empty string for a key that has none.
    QCOMPARE(screenWheelMeaning(vk::C), WheelMeaning::Select);
    QCOMPARE(screenWheelMeaning(vk::Q), WheelMeaning::Back);
    QCOMPARE(screenWheelMeaning(vk::Home), WheelMeaning::Up);
    QCOMPARE(screenWheelMeaning(menukey::Select), WheelMeaning::None);
    QCOMPARE(mainMenuWheelMeaning(menukey::Select), WheelMeaning::Select);
    QCOMPARE(mainMenuWheelMeaning(menukey::Back), WheelMeaning::Back);
    QCOMPARE(mainMenuWheelMeaning(vk::C), WheelMeaning::None);
    QCOMPARE(keyName(vk::F8), QStringLiteral("IDrive_rotate_right"));
    QCOMPARE(keyName(vk::Q), QStringLiteral("IDrive_Long_click"));
    QCOMPARE(keyName(vk::F12), QStringLiteral("KeyBoard_F12"));
    QCOMPARE(keyName(vk::Return), QString());
}

// Keys typed into a focused text field: each is dispatched once, and a
// remapped one arrives in the field as its new letter.
void TestKeys::remappedKeyReachesTextField_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("tacho");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("dispatched");

    // Return and keypad Enter both become C (0x43), Space becomes Q (0x51) and Alt becomes T
    // (0x54). K passes through as typed, and F8 is dispatched but types nothing.
    QTest::newRow("Return is C") << int(Qt::Key_Return) << 0 << false << "C"
                                 << QStringList{"fileman:43"};
    QTest::newRow("keypad Enter is C") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false
                                       << "C" << QStringList{"fileman:43"};
    QTest::newRow("Space is Q") << int(Qt::Key_Space) << 0 << false << "Q"
                                << QStringList{"fileman:51"};
    QTest::newRow("Alt is T") << int(Qt::Key_Alt) << 0 << false << "T" << QStringList{"fileman:54"};
    QTest::newRow("letter unchanged")
        << int(Qt::Key_K) << 0 << false << "k" << QStringList{"fileman:4b"};
    QTest::newRow("F8 types nothing")
        << int(Qt::Key_F8) << 0 << false << "" << QStringList{"fileman:77"};
    // Stopped at the overlay's gate before its remapping, Space stays Space.
    QTest::newRow("Space under tacho") << int(Qt::Key_Space) << 0 << true << " " << QStringList{};
}

void TestKeys::remappedKeyReachesTextField()
{
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(bool, tacho);
    QFETCH(QString, typed);
    QFETCH(QStringList, dispatched);

    Window w;
    w.host.tacho = tacho;
    QVERIFY(w.focus());
    // A single click must reach the table exactly once and type only into the focused field; the
    // second field staying empty shows nothing went elsewhere.
    QTest::keyClick(w.edit, Qt::Key(qtKey), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.edit->text(), typed);
    QCOMPARE(w.seen, dispatched);
    QVERIFY(w.other->text().isEmpty());
}

void TestKeys::otherWindowsKeepTheirKeys()
{
    Window w;
    QVERIFY(w.focus());
    // A second top-level window with its own field: Space types a space there, while the table and
    // LastKey see nothing, so the road leaves other windows' keys alone.
    QWidget dialog;
    auto *field = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Space);
    QCOMPARE(field->text(), QStringLiteral(" "));
    QVERIFY(w.seen.isEmpty());
    QCOMPARE(w.dispatcher.LastKey, quint16(0));
}

void TestKeys::mouseWheelNotches()
{
    Window w;
    // Page 2 sends wheel turns to the main menu. The resize gives both fields a real size, so
    // their centres lie inside them.
    w.host.page = 2;
    w.window.resize(200, 100);
    w.window.show();

    // A negative delta steps forward with F8; -240 is two notches.
    wheelOn(w.edit, -240);
    QCOMPARE(w.host.mainMenu.selection, 2);
    QCOMPARE(w.dispatcher.LastKey, vk::F8);

    wheelOn(w.edit, 60); // half a notch waits for its other half
    QCOMPARE(w.host.mainMenu.selection, 2);
    // Part-notches add up across the window's widgets: the second 60, on the other field,
    // completes a notch and steps back once with F9.
    wheelOn(w.other, 60);
    QCOMPARE(w.host.mainMenu.selection, 1);
    QCOMPARE(w.dispatcher.LastKey, vk::F9);

    // The wheel is the shell's: the event ends at the filter, accepted.
    const QPointF at(5, 5);
    QWheelEvent event(at, w.edit->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    event.setAccepted(false);
    // Called directly, the filter returns true and marks the event accepted, so Qt would not pass
    // it on to the field.
    QVERIFY(w.road.eventFilter(w.edit, &event));
    QVERIFY(event.isAccepted());
}

void TestKeys::wheelKeys()
{
    FakeDispatcherHost host;
    // The second argument makes Home handled as well. The log shows F3 as a press and C, Q and
    // Home as releases of the named control; an unhandled key returns false and logs nothing.
    const WheelKeys plain{QStringLiteral("MinMaxCamera1")};
    const WheelKeys withHome{QStringLiteral("MinMaxVideoImage1"), true};
    QVERIFY(plain.handle(vk::F3, host));
    QVERIFY(plain.handle(vk::C, host));
    QVERIFY(plain.handle(vk::Q, host));
    QVERIFY(!plain.handle(vk::Home, host));
    QVERIFY(!plain.handle(vk::F8, host));
    QVERIFY(withHome.handle(vk::Home, host));
    QCOMPARE(host.log, (QStringList{"press:MinMaxCamera1", "release:MinMaxCamera1",
                                    "release:MinMaxCamera1", "release:MinMaxVideoImage1"}));
}

void TestKeys::listStep_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectSelected");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("debug");

    const QStringList none;
    const QStringList error{"Error 0065"};
    // listStep moves one row per key, F8 forward and F9 back, without wrapping. With no selection,
    // F8 lands on row 0, and an empty list stays at -1. A selection past the end fails, is left as
    // it was, and writes Error plus the code passed in. Other keys change nothing.
    QTest::newRow("F8 next") << 5 << 2 << int(vk::F8) << 3 << int(StepResult::Moved) << none;
    QTest::newRow("F8 at last") << 5 << 4 << int(vk::F8) << 4 << int(StepResult::Unchanged) << none;
    QTest::newRow("F9 previous") << 5 << 2 << int(vk::F9) << 1 << int(StepResult::Moved) << none;
    QTest::newRow("F9 at first") << 5 << 0 << int(vk::F9) << 0 << int(StepResult::Unchanged)
                                 << none;
    QTest::newRow("F8 no selection")
        << 5 << -1 << int(vk::F8) << 0 << int(StepResult::Moved) << none;
    QTest::newRow("empty list") << 0 << -1 << int(vk::F8) << -1 << int(StepResult::Unchanged)
                                << none;
    QTest::newRow("selection past end")
        << 3 << 7 << int(vk::F9) << 7 << int(StepResult::Failed) << error;
    QTest::newRow("other key") << 5 << 2 << int(vk::C) << 2 << int(StepResult::Unchanged) << none;
}

void TestKeys::listStep()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, key);
    QFETCH(int, expectSelected);
    QFETCH(int, result);
    QFETCH(QStringList, debug);

    FakeDispatcherHost host;
    QStringList log;
    // The fake menu's own items are cleared, so the row count is exactly count.
    FakeMenu list(QStringLiteral("list"), &log);
    list.items.clear();
    for (int i = 0; i < count; ++i)
        list.items << QString::number(i);
    list.selection = selected;
    QCOMPARE(int(velmo::listStep(quint16(key), list, host, QStringLiteral("0065"))), result);
    QCOMPARE(list.selection, expectSelected);
    QCOMPARE(host.debugLines, debug);
}

void TestKeys::focusRing()
{
    FakeDispatcherHost host;
    // A plain ring does not wrap; F8 steps forward and F9 back.
    const FocusRing ring({"EkImgBtn1", "EkImgBtn2", "EkImgBtn3"});

    host.focused = "EkImgBtn1";
    QCOMPARE(ring.stepForKey(vk::F8, host, host), StepResult::Moved);
    QCOMPARE(host.focused, QStringLiteral("EkImgBtn2"));
    ring.stepForKey(vk::F8, host, host);
    QCOMPARE(ring.stepForKey(vk::F8, host, host), StepResult::Unchanged); // no wrap
    QCOMPARE(host.focused, QStringLiteral("EkImgBtn3"));
    // A ring turned the other way round (F9 forward).
    QCOMPARE(ring.stepForKey(vk::F8, host, host, vk::F9), StepResult::Moved);
    QCOMPARE(host.focused, QStringLiteral("EkImgBtn2"));

    // Focus outside the ring: the rotation does nothing.
    host.focused = "Edit11";
    host.log.clear();
    QCOMPARE(ring.stepForKey(vk::F9, host, host), StepResult::Unchanged);
    QCOMPARE(ring.stepForKey(vk::C, host, host), StepResult::Unchanged);
    // A rotation from outside the ring and a non-rotation key both leave the host untouched.
    QVERIFY(host.log.isEmpty());

    // A wrapping ring, as the letter wheel's.
    const FocusRing letters({"Panel52", "Panel53", "Panel78"}, true);
    // The wrapping ring goes from the last name to the first and back again.
    host.focused = "Panel78";
    letters.step(1, host, host);
    QCOMPARE(host.focused, QStringLiteral("Panel52"));
    letters.step(-1, host, host);
    QCOMPARE(host.focused, QStringLiteral("Panel78"));
}

void TestKeys::focusRingFailure()
{
    FakeDispatcherHost host;
    FocusRing ring({"Panel26", "Panel27", "Panel30"});
    // Error codes are kept per direction and target: a failed step in that direction onto that
    // target writes Error plus the code while debug is on.
    ring.setErrorCode(1, "Panel27", "0041");
    ring.setErrorCode(1, "Panel30", "0042");
    ring.setErrorCode(-1, "Panel27", "0057");
    host.unfocusable = {"Panel27"};
    host.focused = "Panel26";
    // Panel27 cannot take focus, so stepping forward from Panel26 fails and the focus stays.
    // Stepping back from Panel30 fails on the same target and logs the other direction's code.
    QCOMPARE(ring.step(1, host, host), StepResult::Failed);
    QCOMPARE(host.focused, QStringLiteral("Panel26"));
    host.focused = "Panel30";
    ring.step(-1, host, host);
    QCOMPARE(host.debugLines, (QStringList{"Error 0041", "Error 0057"}));

    // With debug off, the step still fails but adds no line.
    host.debug = false;
    host.focused = "Panel26";
    QCOMPARE(ring.step(1, host, host), StepResult::Failed);
    QCOMPARE(host.debugLines.size(), 2);
}

void TestKeys::focusedClickOrder()
{
    FakeDispatcherHost host;
    QStringList clicks;
    // "Pause" moves the focus on to "Show", whose test comes later: both run,
    // as each test asks for the focus at its own turn.
    const QList<PanelClick> table = {
        {"Panel25", [&] { clicks << "Stop"; }},
        {"Panel26",
         [&] {
             clicks << "Pause";
             host.focused = "Panel27";
         }},
        {"Panel27", [&] { clicks << "Show"; }},
    };
    host.focused = "Panel26";
    // Returns how many entries ran; a focus matching no entry runs none.
    QCOMPARE(focusedClick(host, table), 2);
    QCOMPARE(clicks, (QStringList{"Pause", "Show"}));

    clicks.clear();
    host.focused = "Panel99";
    QCOMPARE(focusedClick(host, table), 0);
    QVERIFY(clicks.isEmpty());
}

void TestKeys::adjustMode()
{
    FakeDispatcherHost host;
    // adjusting needs the mode to be active as well as the focus on its control, so it is false
    // before the first toggle.
    AdjustMode mode(QStringLiteral("Panel29"));
    host.focused = "Panel29";
    QVERIFY(!mode.active());
    QVERIFY(!mode.adjusting(host));

    // Entering returns true, recolours Panel29 and selects haptic mode 2.
    QVERIFY(mode.toggle(host, host, "Panel27"));
    QVERIFY(mode.adjusting(host));
    QCOMPARE(host.log, (QStringList{"colors:Panel29:#000000:#ffffff", "haptics:2"}));

    host.log.clear();
    // Toggling again leaves the mode and returns false. It restores the colours with the host's
    // menu text colour, goes back to haptic mode 1 and moves the focus to the given control.
    QVERIFY(!mode.toggle(host, host, "Panel27"));
    QCOMPARE(host.log, (QStringList{"colors:Panel29:" + host.menuText.name() + ":#000000",
                                    "haptics:1", "focus:Panel27"}));
    QCOMPARE(host.focused, QStringLiteral("Panel27"));
    QVERIFY(!mode.adjusting(host));

    // Leaving without a focus move; a failed move still leaves the mode.
    mode.enter(host);
    host.log.clear();
    // leave without a target reports success and moves no focus. With a target that cannot take
    // focus it returns false, yet the mode is still left.
    QVERIFY(mode.leave(host, host));
    QVERIFY(!host.log.join(',').contains("focus:"));
    mode.enter(host);
    host.unfocusable = {"Panel27"};
    QVERIFY(!mode.leave(host, host, "Panel27"));
    QVERIFY(!mode.active());
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
