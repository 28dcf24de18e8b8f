/*
 * Drives CanUsbPage's widgets the way a user would and checks the effect on the CanBus behind
 * them. Line edits and check boxes write CanSettings with each keystroke or click, the test and
 * copy buttons feed frames to the interpreter, the haptic buttons send frames, and the trace view
 * mirrors the link's bounded trace. Rig builds a CanBus that owns a FakeSerialPort, a CanRecorder
 * that collects the keys, frames, traces and spoken words the bus produces, and the page on top of
 * them. Controls are found by object name, so renaming a widget breaks these tests.
 */
#include "input/canbus.h"
#include "input/canlinelist.h"
#include "input/canusbpage.h"
#include "input/keys.h"
#include "platform/serialport.h"
#include "support/canrecorder.h"
#include "support/fakeplatform.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <csignal>

#include <sys/resource.h>

using namespace velmo;

namespace {

// Members are destroyed in reverse order: page, then bus, then host. So the page never outlives
// the bus it shows, and the bus never outlives the host it reports to.
struct Rig
{
    Rig()
    {
        auto owned = std::make_unique<FakeSerialPort>();
        // The raw pointer is taken before ownership moves into the bus. It stays valid only as
        // long as bus holds the port.
        port = owned.get();
        bus = std::make_unique<CanBus>(std::move(owned), host);
        // MenuAway is cleared so that frames produce keys in tests that do not set it themselves.
        bus->interpreter().MenuAway = false;
        host.listen(*bus);
        page = std::make_unique<CanUsbPage>(*bus);
        // Messages the page would show are stored in messages, so no dialog opens during a test.
        page->showMessage = [this](const QString &text) { messages.append(text); };
    }

    template <typename T> T *find(const QString &name) const
    {
        // A missing control stops the test with its name, rather than letting a null pointer crash
        // it later.
        T *w = page->findChild<T *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    void click(const QString &button) { find<QPushButton>(button)->click(); }
    void type(const QString &edit, const QString &text)
    {
        // The edit is cleared first, then the text is typed key by key, so every keystroke goes
        // through the same edit signals a user's typing would.
        QLineEdit *e = find<QLineEdit>(edit);
        e->clear();
        QTest::keyClicks(e, text);
    }
    QStringList memoLines() const
    {
        QStringList lines;
        for (QTextBlock b = page->CAN2COMMemo->document()->begin(); b.isValid(); b = b.next())
            lines.append(b.text());
        // An empty document still holds one empty block. That case is turned into an empty list,
        // so "no lines" compares as empty.
        if (lines == QStringList{QString()})
            lines.clear();
        return lines;
    }

    CanRecorder host;
    FakeSerialPort *port = nullptr;
    std::unique_ptr<CanBus> bus;
    std::unique_ptr<CanUsbPage> page;
    QStringList messages;
};

// Maps an object name to the CanSettings member with the same name, by reference, so tests can
// both read and set it. An unknown name aborts the run.
QString &textField(CanSettings &s, const QString &name)
{
    if (name == u"CAN_Steer_up")
        return s.CAN_Steer_up;
    if (name == u"CAN_Steer_down")
        return s.CAN_Steer_down;
    if (name == u"CAN_Steer_MF")
        return s.CAN_Steer_MF;
    if (name == u"CAN_Steer_Window_up_level1")
        return s.CAN_Steer_Window_up_level1;
    if (name == u"CAN_Steer_Window_up_level1_right")
        return s.CAN_Steer_Window_up_level1_right;
    if (name == u"CAN_General_Idrive_t1B86")
        return s.CAN_General_Idrive_t1B86;
    if (name == u"CAN_Menue_change")
        return s.CAN_Menue_change;
    if (name == u"CAN_MAIN_Evidence")
        return s.CAN_MAIN_Evidence;
    if (name == u"CAN_msec_short")
        return s.CAN_msec_short;
    if (name == u"CAN_msec_mid")
        return s.CAN_msec_mid;
    if (name == u"CAN_dupe_interval")
        return s.CAN_dupe_interval;
    qFatal("unknown field %s", qPrintable(name));
}

// Maps CheckBox1, CheckBox2 and CheckBox3 to traceAll, suppWheel and suppTransm; M3Mode and
// Extendedhaptics share their names. An unknown name aborts the run.
bool &boxField(CanSettings &s, const QString &name)
{
    if (name == u"CheckBox1")
        return s.traceAll;
    if (name == u"CheckBox2")
        return s.suppWheel;
    if (name == u"CheckBox3")
        return s.suppTransm;
    if (name == u"M3Mode")
        return s.M3Mode;
    if (name == u"Extendedhaptics")
        return s.Extendedhaptics;
    qFatal("unknown box %s", qPrintable(name));
}

// The eleven line edits whose object names match CanSettings fields. They serve both as data rows
// and as the list of fields checked for side effects.
const QStringList kTextFields = {QStringLiteral("CAN_Steer_up"),
                                 QStringLiteral("CAN_Steer_down"),
                                 QStringLiteral("CAN_Steer_MF"),
                                 QStringLiteral("CAN_Steer_Window_up_level1"),
                                 QStringLiteral("CAN_Steer_Window_up_level1_right"),
                                 QStringLiteral("CAN_General_Idrive_t1B86"),
                                 QStringLiteral("CAN_Menue_change"),
                                 QStringLiteral("CAN_MAIN_Evidence"),
                                 QStringLiteral("CAN_msec_short"),
                                 QStringLiteral("CAN_msec_mid"),
                                 QStringLiteral("CAN_dupe_interval")};

} // namespace

class TestCanUsbPage : public QObject
{
    Q_OBJECT
private slots:
    void editsWriteSettingsAtOnce_data();
    void editsWriteSettingsAtOnce();
    void boxesWriteSettingsWithTheirCaptions_data();
    void boxesWriteSettingsWithTheirCaptions();
    void showSettingsPutsValuesIntoControls();
    void typedRecognitionTextAppliesToTheNextFrame();
    void typedThresholdAppliesToTheNextPush();

    void testFrameReachesInterpreter_data();
    void testFrameReachesInterpreter();
    void copyButtonsFillTheTestField_data();
    void copyButtonsFillTheTestField();
    void simulateMainMenuTakesTheControllerBack();

    void hapticButtonsSendTheirModes_data();
    void hapticButtonsSendTheirModes();
    void m3ModeHidesMenuAndHapticGroups();

    void traceListFollowsTheLink();
    void traceListKeepsTheNewestLines();
    void clearEmptiesBothLists();
    void hiddenTraceShowsOnceShown_data();
    void hiddenTraceShowsOnceShown();
    void saveWritesTheTrace();
    void saveFailureIsReported();
    void saveFailingHalfwayKeepsTheOldTrace();
    void stopAndRestartDriveThePort();
};

void TestCanUsbPage::editsWriteSettingsAtOnce_data()
{
    QTest::addColumn<QString>("field");
    for (const QString &f : kTextFields)
        QTest::newRow(qPrintable(f)) << f;
}

void TestCanUsbPage::editsWriteSettingsAtOnce()
{
    QFETCH(QString, field);
    Rig rig;
    rig.type(field, QStringLiteral("t12"));
    QCOMPARE(textField(rig.bus->settings, field), QStringLiteral("t12"));
    // One more key press changes the setting at once to "t123". No focus change or commit is
    // needed for the value to be written.
    QTest::keyClick(rig.find<QLineEdit>(field), Qt::Key_3);
    QCOMPARE(textField(rig.bus->settings, field), QStringLiteral("t123"));
    // Editing one field leaves the others alone.
    CanSettings defaults;
    for (const QString &other : kTextFields) {
        if (other != field)
            QCOMPARE(textField(rig.bus->settings, other), textField(defaults, other));
    }
}

void TestCanUsbPage::boxesWriteSettingsWithTheirCaptions_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("startValue");
    QTest::newRow("trace ALL") << "CheckBox1"
                               << "trace ALL" << false;
    QTest::newRow("supp wheel") << "CheckBox2"
                                << "supp wheel" << true;
    QTest::newRow("supp transm.") << "CheckBox3"
                                  << "supp transm." << true;
    QTest::newRow("M3 Mode") << "M3Mode"
                             << "M3 Mode" << false;
    QTest::newRow("Extnded Haptics") << "Extendedhaptics"
                                     << "Extnded Haptics" << false;
}

void TestCanUsbPage::boxesWriteSettingsWithTheirCaptions()
{
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(bool, startValue);
    Rig rig;
    QCheckBox *b = rig.find<QCheckBox>(box);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->isChecked(), startValue);
    // Clicking twice checks both directions: the setting follows the box each time and ends at its
    // starting value.
    b->click();
    QCOMPARE(boxField(rig.bus->settings, box), !startValue);
    b->click();
    QCOMPARE(boxField(rig.bus->settings, box), startValue);
}

void TestCanUsbPage::showSettingsPutsValuesIntoControls()
{
    Rig rig;
    CanSettings &s = rig.bus->settings;
    // Each field gets the last three characters of its own name, so every value is distinct and a
    // crossed control would show up.
    for (const QString &f : kTextFields)
        textField(s, f) = f.right(3);
    s.traceAll = true;
    s.suppWheel = false;
    s.suppTransm = false;
    s.M3Mode = true;
    s.Extendedhaptics = true;
    rig.page->showSettings();
    for (const QString &f : kTextFields) {
        QCOMPARE(rig.find<QLineEdit>(f)->text(), f.right(3));
        // Filling the controls must not write any other value back into the settings.
        QCOMPARE(textField(s, f), f.right(3));
    }
    QVERIFY(rig.page->CheckBox1->isChecked());
    QVERIFY(!rig.page->CheckBox2->isChecked());
    QVERIFY(!rig.page->CheckBox3->isChecked());
    QVERIFY(rig.page->M3Mode->isChecked());
    QVERIFY(rig.page->Extendedhaptics->isChecked());
    QVERIFY(s.traceAll && !s.suppWheel && !s.suppTransm && s.M3Mode && s.Extendedhaptics);
}

void TestCanUsbPage::typedRecognitionTextAppliesToTheNextFrame()
{
    Rig rig;
    rig.type(QStringLiteral("CAN_Steer_up"), QStringLiteral("t1D62E0AA"));
    // Once the text is typed, the default frame no longer yields a key; only the typed frame gives
    // Pause.
    QVERIFY(rig.bus->InterpretCANMessage(QStringLiteral("t1D62E000")));
    QVERIFY(rig.host.keys.isEmpty());
    QVERIFY(rig.bus->InterpretCANMessage(QStringLiteral("t1D62E0AA")));
    QCOMPARE(rig.host.keys, QList<quint16>{vk::Pause});
}

void TestCanUsbPage::typedThresholdAppliesToTheNextPush()
{
    Rig rig;
    // With "Max. Short PUSH repetitions" at 0 a single pushed frame is a middle push.
    rig.type(QStringLiteral("CAN_msec_short"), QStringLiteral("0"));
    // The frame pair yields F3 and then Q, as the recorder shows.
    rig.bus->InterpretCANMessage(QStringLiteral("t1B860F01FCFF2022"));
    rig.bus->InterpretCANMessage(QStringLiteral("t1B860F00FCFF2022"));
    QCOMPARE(rig.host.keys, (QList<quint16>{vk::F3, vk::Q}));
}

void TestCanUsbPage::testFrameReachesInterpreter_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("menuAway");
    QTest::addColumn<QList<quint16>>("keys");
    // Pause is still delivered while the menu is away, but F2 is not. A frame with one extra digit
    // gives no key, so only an exact match counts.
    QTest::newRow("arrow up") << "t1D62E000" << false << QList<quint16>{vk::Pause};
    QTest::newRow("arrow up while away") << "t1D62E000" << true << QList<quint16>{vk::Pause};
    QTest::newRow("multifunction") << "t22820000" << false << QList<quint16>{vk::F2};
    QTest::newRow("multifunction while away") << "t22820000" << true << QList<quint16>{};
    QTest::newRow("arrow up, one digit more") << "t1D62E0001" << false << QList<quint16>{};
}

void TestCanUsbPage::testFrameReachesInterpreter()
{
    QFETCH(QString, frame);
    QFETCH(bool, menuAway);
    QFETCH(QList<quint16>, keys);
    Rig rig;
    QVERIFY(!rig.bus->settings.M3Mode);
    rig.bus->interpreter().MenuAway = menuAway;
    rig.type(QStringLiteral("Edit7"), frame);
    QVERIFY(rig.host.keys.isEmpty()); // typing alone feeds nothing
    // Button33 feeds Edit7's text to the interpreter, and Edit7 keeps that text afterwards.
    rig.click(QStringLiteral("Button33"));
    QCOMPARE(rig.host.keys, keys);
    QCOMPARE(rig.page->Edit7->text(), frame);
}

void TestCanUsbPage::copyButtonsFillTheTestField_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::newRow("Button27") << "Button27"
                              << "CAN_Steer_up";
    QTest::newRow("Button36") << "Button36"
                              << "CAN_Steer_down";
    QTest::newRow("Button53") << "Button53"
                              << "CAN_Steer_MF";
    QTest::newRow("Button78") << "Button78"
                              << "CAN_Steer_Window_up_level1";
    QTest::newRow("Button77") << "Button77"
                              << "CAN_Steer_Window_up_level1_right";
    QTest::newRow("Button79") << "Button79"
                              << "CAN_General_Idrive_t1B86";
    QTest::newRow("Button38") << "Button38"
                              << "CAN_MAIN_Evidence";
}

void TestCanUsbPage::copyButtonsFillTheTestField()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    Rig rig;
    // The last two characters of the button name make each row's value distinct, so a button
    // copying the wrong field would fail.
    rig.type(field, QStringLiteral("t7F1") + button.right(2));
    rig.click(button);
    QCOMPARE(rig.page->Edit7->text(), QStringLiteral("t7F1") + button.right(2));
    // Copying only prepares the test; nothing is interpreted yet.
    QVERIFY(rig.host.keys.isEmpty());
    QVERIFY(rig.host.traces.isEmpty());
}

void TestCanUsbPage::simulateMainMenuTakesTheControllerBack()
{
    Rig rig;
    rig.bus->interpreter().MenuAway = true;
    // Panel107 puts a fixed frame into Edit7, clears MenuAway and speaks "eingeschaltet" once.
    rig.click(QStringLiteral("Panel107"));
    QCOMPARE(rig.page->Edit7->text(), QStringLiteral("t1AA8F07F000000000000"));
    QVERIFY(!rig.bus->interpreter().MenuAway);
    QCOMPARE(rig.host.spoken, QStringList{QStringLiteral("eingeschaltet")});
    // The shell re-announces its own haptic frame (mode 1 at start).
    QCOMPARE(rig.host.frames, QStringList{QStringLiteral("t1AA8F17F200000000000\r")});
}

void TestCanUsbPage::hapticButtonsSendTheirModes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("frame");
    QTest::newRow("Fine") << "Button81"
                          << "Fine" << 2 << "t1AA8F17F0AFF0000207F\r";
    QTest::newRow("Rough") << "Button35"
                           << "Rough" << 1 << "t1AA8F17F200000000000\r";
    QTest::newRow("Null") << "Button37"
                          << "Null" << 0 << "t1AA8F07F000000000000\r";
}

void TestCanUsbPage::hapticButtonsSendTheirModes()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(int, mode);
    QFETCH(QString, frame);
    Rig rig;
    // Each button carries its caption, sets HapticMode to its mode and sends exactly one frame.
    QCOMPARE(rig.find<QPushButton>(button)->text(), caption);
    rig.click(button);
    QCOMPARE(rig.bus->idrive().HapticMode, mode);
    QCOMPARE(rig.host.frames, QStringList{frame});
}

void TestCanUsbPage::m3ModeHidesMenuAndHapticGroups()
{
    Rig rig;
    // The page must be shown, because isVisible is false for every child of a hidden window.
    rig.page->show();
    QVERIFY(rig.page->Panel112->isVisible());
    QVERIFY(rig.page->Panel113->isVisible());
    rig.page->M3Mode->click();
    QVERIFY(!rig.page->Panel112->isVisible());
    QVERIFY(!rig.page->Panel113->isVisible());
    rig.page->M3Mode->click();
    QVERIFY(rig.page->Panel112->isVisible());
    QVERIFY(rig.page->Panel113->isVisible());
    // Settings read from the file with M3 mode on hide them as well.
    rig.bus->settings.M3Mode = true;
    rig.page->showSettings();
    QVERIFY(!rig.page->Panel112->isVisible());
}

void TestCanUsbPage::traceListFollowsTheLink()
{
    CanRecorder host;
    CanBus bus(std::make_unique<FakeSerialPort>(), host);
    // Lines traced before the page exists still appear once the page is shown, and each carries
    // the injected clock's stamp.
    bus.link().setClock([] { return QTime(12, 34, 56); });
    bus.CANTrace(QStringLiteral("before the page"));
    CanUsbPage page(bus);
    bus.CANTrace(QStringLiteral("after the page"));
    page.show();
    QCOMPARE(page.CAN2COMMemo->toPlainText(),
             QStringLiteral("12:34:56 before the page\n12:34:56 after the page"));
    QVERIFY(page.CAN2COMMemo->isReadOnly());
}

void TestCanUsbPage::traceListKeepsTheNewestLines()
{
    Rig rig;
    // The capacity is read from the trace itself, so this test follows any change to it.
    const int capacity = rig.bus->link().trace().capacity();
    for (int i = 0; i < capacity + 5; ++i)
        rig.bus->CANTrace(QString::number(i));
    rig.page->show();
    const QStringList lines = rig.memoLines();
    QCOMPARE(lines.size(), capacity);
    QVERIFY(lines.first().endsWith(QStringLiteral(" 5")));
    QVERIFY(lines.last().endsWith(QStringLiteral(" ") + QString::number(capacity + 4)));
}

void TestCanUsbPage::clearEmptiesBothLists()
{
    Rig rig;
    rig.page->show();
    // The port is opened directly so that injected bytes reach the link. flushTrace then moves
    // pending lines into the view without waiting for its timer.
    rig.port->open(QStringLiteral("x"), {});
    rig.port->inject("t1D62E000\r");
    QCOMPARE(rig.bus->link().incomingFiltered().size(), 1);
    rig.page->flushTrace();
    QVERIFY(!rig.memoLines().isEmpty());
    // BitBtn15 empties the view, the trace and incomingFiltered. Lines traced after that still
    // reach the view.
    rig.click(QStringLiteral("BitBtn15"));
    QCOMPARE(rig.find<QPushButton>(QStringLiteral("BitBtn15"))->text(), QStringLiteral("Clear"));
    QVERIFY(rig.memoLines().isEmpty());
    QCOMPARE(rig.bus->link().trace().size(), 0);
    QCOMPARE(rig.bus->link().incomingFiltered().size(), 0);
    rig.bus->CANTrace(QStringLiteral("next"));
    rig.page->flushTrace();
    QCOMPARE(rig.memoLines().size(), 1);
}

void TestCanUsbPage::hiddenTraceShowsOnceShown_data()
{
    QTest::addColumn<int>("before");     // lines before the page is built
    QTest::addColumn<int>("hidden");     // lines while it is hidden
    QTest::addColumn<int>("clearAfter"); // "Clear" after so many hidden lines, or -1
    QTest::addColumn<int>("firstShown");
    QTest::addColumn<int>("lastShown");

    const int capacity = BoundedLineList::DefaultCapacity;
    QTest::newRow("a few") << 0 << 3 << -1 << 0 << 2;
    QTest::newRow("some before the page") << 2 << 3 << -1 << 0 << 4;
    QTest::newRow("more than the trace keeps") << 5 << capacity + 7 << -1 << 12 << capacity + 11;
    QTest::newRow("shown lines make room") << 3 << capacity - 1 << -1 << 2 << capacity + 1;
    QTest::newRow("cleared while hidden") << 1 << 6 << 4 << 5 << 6;
    // A Clear after the last hidden line leaves nothing. firstShown -1 makes the expected loop
    // below add no lines.
    QTest::newRow("cleared at the end") << 1 << 6 << 6 << -1 << -1;
}

// Lines that arrive while nobody sees the page reach the view, all of them
// in order and no more than the trace keeps, when it shows.
void TestCanUsbPage::hiddenTraceShowsOnceShown()
{
    QFETCH(int, before);
    QFETCH(int, hidden);
    QFETCH(int, clearAfter);
    QFETCH(int, firstShown);
    QFETCH(int, lastShown);
    CanRecorder host;
    CanBus bus(std::make_unique<FakeSerialPort>(), host);
    bus.link().setClock([] { return QTime(1, 2, 3); });
    int n = 0;
    for (; n < before; ++n)
        bus.CANTrace(QString::number(n));
    CanUsbPage page(bus);
    page.show();
    // After show and hide, the view holds what was traced so far. While hidden, it is only changed
    // by a Clear, which empties it at once.
    page.hide();
    const QString shownBefore = page.CAN2COMMemo->toPlainText();
    for (int i = 0; i < hidden; ++i, ++n) {
        bus.CANTrace(QString::number(n));
        if (i + 1 == clearAfter)
            page.BitBtn15Click();
    }
    QCOMPARE(page.CAN2COMMemo->toPlainText(), clearAfter < 0 ? shownBefore : QString());

    // Showing the page brings in every line it missed, in order and capped to what the trace
    // keeps. The view then scrolls to the bottom.
    page.show();
    QStringList expected;
    for (int i = firstShown; i >= 0 && i <= lastShown; ++i)
        expected << QStringLiteral("01:02:03 ") + QString::number(i);
    QCOMPARE(page.CAN2COMMemo->toPlainText(), expected.join(QLatin1Char('\n')));
    QCOMPARE(bus.link().trace().lines(), expected);
    QCOMPARE(page.unshownTraceLines(), 0);
    const QScrollBar *bar = page.CAN2COMMemo->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());

    // While the page shows, lines follow a moment later in one batch.
    bus.CANTrace(QStringLiteral("seen"));
    bus.CANTrace(QStringLiteral("seen too"));
    // While the page is visible, new lines wait as unshown until a timer flushes them in one
    // batch. QTRY_COMPARE waits for that flush.
    QCOMPARE(page.unshownTraceLines(), 2);
    QTRY_COMPARE(page.unshownTraceLines(), 0);
    expected << QStringLiteral("01:02:03 seen") << QStringLiteral("01:02:03 seen too");
    // The expected lines are trimmed from the front to the capacity, as the trace itself does.
    while (expected.size() > BoundedLineList::DefaultCapacity)
        expected.removeFirst();
    QCOMPARE(page.CAN2COMMemo->toPlainText(), expected.join(QLatin1Char('\n')));
}

void TestCanUsbPage::saveWritesTheTrace()
{
    Rig rig;
    QTemporaryDir dir;
    rig.bus->link().setClock([] { return QTime(1, 2, 3); });
    rig.page->traceFile = dir.filePath(QStringLiteral("BMWtrace.txt"));
    {
        QFile old(rig.page->traceFile);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer trace that must be replaced\n");
    }
    rig.bus->CANTrace(QStringLiteral("t1D62E000, first"));
    rig.bus->CANTrace(QStringLiteral("angle=3 \u00B0"));
    rig.click(QStringLiteral("BitBtn14"));
    QFile saved(rig.page->traceFile);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file is UTF-8, with a newline after every line, and the message gives the path with
    // native separators.
    QCOMPARE(QString::fromUtf8(saved.readAll()),
             QStringLiteral("01:02:03 t1D62E000, first\n01:02:03 angle=3 \u00B0\n"));
    QCOMPARE(rig.messages, QStringList{QStringLiteral("Thanks. You will find the trace on ") +
                                       QDir::toNativeSeparators(rig.page->traceFile)});
}

void TestCanUsbPage::saveFailureIsReported()
{
    Rig rig;
    QTemporaryDir dir;
    // The folder does not exist, so the save fails: one message is shown and no file is created.
    rig.page->traceFile = dir.filePath(QStringLiteral("missing/BMWtrace.txt"));
    rig.bus->CANTrace(QStringLiteral("line"));
    rig.click(QStringLiteral("BitBtn14"));
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY(rig.messages.first().startsWith(QStringLiteral("The trace could not be saved to ")));
    QVERIFY(!QFile::exists(rig.page->traceFile));
}

// A disk that fills up halfway through the save leaves the earlier trace whole.
void TestCanUsbPage::saveFailingHalfwayKeepsTheOldTrace()
{
    Rig rig;
    QTemporaryDir dir;
    rig.page->traceFile = dir.filePath(QStringLiteral("BMWtrace.txt"));
    const QByteArray old = "the trace of yesterday's drive\n";
    {
        QFile f(rig.page->traceFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // 200 lines of about 50 characters each come to far more than the 1024-byte limit set below.
    for (int i = 0; i < 200; ++i)
        rig.bus->CANTrace(QStringLiteral("t1D62E000, a line of today's trace number %1").arg(i));
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // SIGXFSZ is ignored so that a write over the limit fails with an error instead of ending
        // the process. Both the limit and the handler are restored right after the click.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        rig.click(QStringLiteral("BitBtn14"));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    QFile f(rig.page->traceFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY(rig.messages.first().startsWith(QStringLiteral("The trace could not be saved to ")));
    // Only the old file remains in the folder, so the failed save leaves no other file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("BMWtrace.txt")});
}

void TestCanUsbPage::stopAndRestartDriveThePort()
{
    Rig rig;
    rig.click(QStringLiteral("BitBtn12"));
    // After the click, BitBtn12 reads "Restart COM" and the init sequence is written to the opened
    // port.
    QCOMPARE(rig.find<QPushButton>(QStringLiteral("BitBtn12"))->text(),
             QStringLiteral("Restart COM"));
    QVERIFY(rig.port->isOpen());
    QCOMPARE(rig.port->written, QByteArray("\rC\rS3\r"));
    rig.click(QStringLiteral("BitBtn13"));
    QCOMPARE(rig.find<QPushButton>(QStringLiteral("BitBtn13"))->text(), QStringLiteral("Stop COM"));
    QVERIFY(!rig.port->isOpen());

    // A restart still waiting for the adapter's answer when the bus goes
    // away reports nothing: whoever asked (the settings key's log) may be
    // gone already, as it is when the whole shell closes.
    int verdicts = 0;
    // This overload takes a callback for the result of the restart, which here is still waiting on
    // the adapter's answer.
    rig.bus->link().BitBtn12Click([&verdicts](bool) { ++verdicts; });
    QVERIFY(rig.port->isOpen());
    // The page is released before the bus because it refers to it. The callback must not run while
    // the bus is being torn down.
    rig.page.reset();
    rig.bus.reset();
    QCOMPARE(verdicts, 0);
}

QTEST_MAIN(TestCanUsbPage)
#include "tst_canusbpage.moc"
