/*
 * Exercises the key dispatcher against FakeDispatcherHost, a fake whose fields (page, title,
 * overlays, menus, panic, debug) steer the dispatch and whose log and debugLines record every host
 * call and diagnostic. Keys enter through FormKeyDown, PressKey, keyboardKeyDown or the
 * mouse-wheel entry points. The rows check five things: how raw codes are remapped and written
 * back, how overlays, titles and injected input gate keys, how menu selections step, the order in
 * which screen tables see a key, and which entry points report failures or let them out.
 * ShellKeyDispatcher comes with its screens registered. The plain KeyDispatcher starts empty, so
 * screenStageOrder places its own RecordingTables. The last case couples the host's press and
 * release hooks to a WheelAnimation so that the release's meaning can be checked after later timer
 * ticks.
 */
#include "controls/wheelanimation.h"
#include "input/dispatcher.h"
#include "support/fakedispatcherhost.h"

#include <QTest>

#include <array>
#include <stdexcept>

using namespace velmo;

namespace {

// Builds the wheel names in kAllWheels order, so any comparison with host.log also checks that the
// dispatcher presses or releases the wheels in that same order.
QStringList allWheels()
{
    QStringList names;
    for (const char *wheel : kAllWheels)
        names << QString::fromLatin1(wheel);
    return names;
}

// Builds log lines in the fake host's format, for example prefix "press:" with {"A", "B"} gives
// {"press:A", "press:B"}.
QStringList prefixed(const QString &prefix, const QStringList &names)
{
    QStringList out;
    for (const QString &name : names)
        out << prefix + name;
    return out;
}

// FormKeyDown may rewrite its code argument, so each key is copied into a throwaway local. The
// written-back value is dropped, and only host state and LastKey show what each key did.
void dispatchAll(KeyDispatcher &dispatcher, const QList<int> &keys)
{
    for (int key : keys) {
        quint16 code = quint16(key);
        dispatcher.FormKeyDown(code);
    }
}

} // namespace

// Qt Test runs each private slot as a test function, and a slot ending in _data supplies the rows
// for the slot of the same name.
class TestDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void keySequences_data();
    void keySequences();
    void tachoGate_data();
    void tachoGate();
    void overlayToggles();
    void remapWrittenBack_data();
    void remapWrittenBack();
    void f11OnVideoFolderPage();
    void homeReleasesEveryWheel();
    void titleKeysInVideoPlayer();
    void guardedTitleFailure();
    void menuStepOrder();
    void mainMenuPastEnd();
    void mediaMenuFocusAndDebug();
    void screenStageOrder();
    void panicCheck();
    void pageZero();
    void mouseWheel();
    void pressKeySwallowsFailures();
    void wheelBackCarriesTheMeaning();
};

// Key sequences against the page, the selection of the shown menu and
// LastKey afterwards.
void TestDispatcher::keySequences_data()
{
    // page is the host page before the keys, and selection seeds both menus. keySequences later
    // picks which menu to compare from expectPage.
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("captions"); // main menu; empty: the default seven
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("injecting");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("expectPage");
    QTest::addColumn<int>("expectSelection");
    QTest::addColumn<int>("expectLastKey");

    const QString menu = QStringLiteral("Main Menu");
    const QStringList none;
    // From selection 0 one F8 gives 1, and LastKey keeps the raw F8. A following F9 steps back
    // only from the extra F8, so 0→1→2→1.
    QTest::newRow("main F8 steps")
        << 2 << none << 0 << menu << false << QList<int>{vk::F8} << 2 << 1 << int(vk::F8);
    QTest::newRow("main F8 F8 F9") << 2 << none << 0 << menu << false
                                   << QList<int>{vk::F8, vk::F8, vk::F9} << 2 << 1 << int(vk::F9);
    // With the default captions, two F8 presses from selection 6 leave it at 6.
    QTest::newRow("main end marker stops F8")
        << 2 << none << 6 << menu << false << QList<int>{vk::F8, vk::F8} << 2 << 6 << int(vk::F8);
    QTest::newRow("main F9 at first stays")
        << 2 << none << 0 << menu << false << QList<int>{vk::F9} << 2 << 0 << int(vk::F9);
    // Caption 3 is a single space, so stepping stops beside it: five F8 from 0 go 0→1→2 and then
    // stay at 2. In the next row, three F9 from 5 go 5→4 and then stay at 4.
    QTest::newRow("blank caption is a barrier")
        << 2 << QStringList{"Media", "POI", "Log", " ", "Functions", "Camera", "Exit", " "} << 0
        << menu << false << QList<int>{vk::F8, vk::F8, vk::F8, vk::F8, vk::F8} << 2 << 2
        << int(vk::F8);
    QTest::newRow("blank caption barrier from below")
        << 2 << QStringList{"Media", "POI", "Log", " ", "Functions", "Camera", "Exit", " "} << 5
        << menu << false << QList<int>{vk::F9, vk::F9, vk::F9} << 2 << 4 << int(vk::F9);
    // Q and C leave the selection alone, but LastKey records the menu codes Back and Select
    // instead of the raw key.
    QTest::newRow("main Q stores back")
        << 2 << none << 3 << menu << false << QList<int>{vk::Q} << 2 << 3 << int(menukey::Back);
    QTest::newRow("main C stores select")
        << 2 << none << 3 << menu << false << QList<int>{vk::C} << 2 << 3 << int(menukey::Select);
    // Return and F11 are stored as Select and Space as Back, while Alt and Ctrl are stored as the
    // plain keys T and Z.
    QTest::newRow("Return selects") << 2 << none << 0 << menu << false << QList<int>{vk::Return}
                                    << 2 << 0 << int(menukey::Select);
    QTest::newRow("F11 selects") << 2 << none << 0 << menu << false << QList<int>{vk::F11} << 2 << 0
                                 << int(menukey::Select);
    QTest::newRow("Space is back")
        << 2 << none << 0 << menu << false << QList<int>{vk::Space} << 2 << 0 << int(menukey::Back);
    QTest::newRow("Alt becomes T")
        << 2 << none << 0 << menu << false << QList<int>{vk::Alt} << 2 << 0 << int(vk::T);
    QTest::newRow("Ctrl becomes Z")
        << 2 << none << 0 << menu << false << QList<int>{vk::Ctrl} << 2 << 0 << int(vk::Z);
    // Only the exact title "Shutdown" blocks the menu: the selection stays 0, yet LastKey still
    // ends on the raw C. A trailing space in the next row's title is enough to let F8 step.
    QTest::newRow("Shutdown title takes no keys")
        << 2 << none << 0 << QStringLiteral("Shutdown") << false
        << QList<int>{vk::F8, vk::F8, vk::C} << 2 << 0 << int(vk::C);
    QTest::newRow("other titles are no gate")
        << 2 << none << 0 << QStringLiteral("Shutdown ") << false << QList<int>{vk::F8} << 2 << 1
        << int(vk::F8);
    // With host.injecting set, the menu ignores the keys and Space is not remapped, so LastKey
    // keeps the raw codes.
    QTest::newRow("injected keys ignored")
        << 2 << none << 0 << menu << true << QList<int>{vk::F8, vk::F8, vk::C} << 2 << 0
        << int(vk::C);
    QTest::newRow("injected Space stays Space")
        << 2 << none << 0 << menu << true << QList<int>{vk::Space} << 2 << 0 << int(vk::Space);
    // On page 0, C switches to page 2 and is stored raw. Later F8 presses then step the main menu,
    // 0→1→2.
    QTest::newRow("page 0 C to main menu")
        << 0 << none << 0 << menu << false << QList<int>{vk::C} << 2 << 0 << int(vk::C);
    QTest::newRow("page 0 then main menu steps")
        << 0 << none << 0 << menu << false << QList<int>{vk::C, vk::F8, vk::F8} << 2 << 2
        << int(vk::F8);
    // Page 14 takes F8 and C without changing the page or the selection.
    QTest::newRow("page 14 swallows")
        << 14 << none << 0 << menu << false << QList<int>{vk::F8, vk::C} << 14 << 0 << int(vk::C);
    // Page 7 shows the media menu, so these rows are compared against mediaMenu. There Space
    // becomes Q, not the main menu's Back code.
    QTest::newRow("media F8 F8") << 7 << none << 0 << menu << false << QList<int>{vk::F8, vk::F8}
                                 << 7 << 2 << int(vk::F8);
    QTest::newRow("media end marker")
        << 7 << none << 6 << menu << false << QList<int>{vk::F8} << 7 << 6 << int(vk::F8);
    QTest::newRow("media Space is Q")
        << 7 << none << 4 << menu << false << QList<int>{vk::Space} << 7 << 4 << int(vk::Q);
    // On page 9, Return leaves LastKey at the plain remapped C rather than the menu Select code
    // stored on page 2.
    QTest::newRow("unknown page keeps LastKey")
        << 9 << none << 0 << menu << false << QList<int>{vk::Return} << 9 << 0 << int(vk::C);
}

// Seeds the host from the row, dispatches the keys and then checks the page, the shown menu's
// selection and LastKey. It also checks that no "Error" diagnostic was written.
void TestDispatcher::keySequences()
{
    QFETCH(int, page);
    QFETCH(QStringList, captions);
    QFETCH(int, selection);
    QFETCH(QString, title);
    QFETCH(bool, injecting);
    QFETCH(QList<int>, keys);
    QFETCH(int, expectPage);
    QFETCH(int, expectSelection);
    QFETCH(int, expectLastKey);

    FakeDispatcherHost host;
    host.page = page;
    host.title = title;
    host.injecting = injecting;
    // An empty captions cell keeps the fake's default main menu items.
    if (!captions.isEmpty())
        host.mainMenu.items = captions;
    host.mainMenu.selection = selection;
    // Both menus receive the seed, so a row works whichever menu its page shows.
    host.mediaMenu.selection = selection;
    ShellKeyDispatcher dispatcher(host);

    dispatchAll(dispatcher, keys);

    QCOMPARE(host.page, expectPage);
    // Only page 7 compares the media menu, and every other page compares the main menu.
    FakeMenu &shown = expectPage == 7 ? host.mediaMenu : host.mainMenu;
    QCOMPARE(shown.selection, expectSelection);
    QCOMPARE(int(dispatcher.LastKey), expectLastKey);
    // filter matches any line containing "Error", so any reported failure during the keys fails
    // the row.
    QVERIFY(host.debugLines.filter("Error").isEmpty());
}

// While the tacho overlay shows, only F2, Pause, Esc, F6 and F12 act.
void TestDispatcher::tachoGate_data()
{
    // expected is the exact host log for one key. F6 hides both overlays and repaints, while F12
    // hides the tacho, shows the disk line and opens the connection panel.
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("F2") << int(vk::F2) << QStringList{"RadarSystemMessageClick"};
    QTest::newRow("Pause") << int(vk::Pause) << QStringList{"Button9Click"};
    QTest::newRow("Esc") << int(vk::Esc) << QStringList{"BitBtn2Click"};
    QTest::newRow("F6") << int(vk::F6) << QStringList{"tacho:0", "connection:0", "repaint"};
    QTest::newRow("F12") << int(vk::F12)
                         << QStringList{"tacho:0", "ShowDiskCapacity", "connection:1"};
    // Every other listed key must leave the log empty. Each row is named by its key in hex so that
    // row names stay unique.
    for (int key : {int(vk::F8), int(vk::F9), int(vk::F3), int(vk::C), int(vk::Q), int(vk::Return),
                    int(vk::Space), int(vk::F11), int(vk::Home), int(vk::T)})
        QTest::newRow(qPrintable("ignored 0x" + QString::number(key, 16))) << key << QStringList{};
}

void TestDispatcher::tachoGate()
{
    QFETCH(int, key);
    QFETCH(QStringList, expected);

    FakeDispatcherHost host;
    host.tacho = true;
    // panic is also set, and the ignored Q row then shows that the overlay gate comes before the
    // panic check.
    host.panic = true;
    ShellKeyDispatcher dispatcher(host);
    // An arbitrary preset. Comparing it afterwards shows that no key under the overlay, including
    // F6 and F12, writes LastKey.
    dispatcher.LastKey = 0x4242;

    quint16 code = quint16(key);
    dispatcher.FormKeyDown(code);

    QCOMPARE(host.log, expected);
    QCOMPARE(dispatcher.LastKey, quint16(0x4242));
    // Selection 0 shows that F8 under the overlay never reached the main menu.
    QCOMPARE(host.mainMenu.selection, 0);
}

void TestDispatcher::overlayToggles()
{
    FakeDispatcherHost host;
    ShellKeyDispatcher dispatcher(host);

    // F6 opens the tacho, F12 swaps it for the connection panel, F6 swaps back and F6 again closes
    // it. After that, F12 opens the panel and a second F12 closes it.
    dispatcher.PressKey(vk::F6);
    QVERIFY(host.tacho);
    QVERIFY(!host.connection);
    dispatcher.PressKey(vk::F12); // the connection panel takes the tacho's place
    QVERIFY(!host.tacho);
    QVERIFY(host.connection);
    dispatcher.PressKey(vk::F6);
    QVERIFY(host.tacho);
    QVERIFY(!host.connection);
    dispatcher.PressKey(vk::F6);
    QVERIFY(!host.tacho);
    dispatcher.PressKey(vk::F12);
    dispatcher.PressKey(vk::F12);
    QVERIFY(!host.tacho);
    QVERIFY(!host.connection);
    // Two openings of the connection panel, each with a fresh disk line.
    QCOMPARE(host.log.count("ShowDiskCapacity"), 2);

    // The connection panel does not gate the screens, and the toggles
    // themselves never reach them nor LastKey.
    host.log.clear();
    // Reset so that only the F8 can set LastKey. With the panel open, F8 still moves the selection
    // 0→1, and LastKey ends as F8, not F12.
    dispatcher.LastKey = 0;
    dispatcher.PressKey(vk::F12);
    dispatcher.PressKey(vk::F8);
    QCOMPARE(host.mainMenu.selection, 1);
    QCOMPARE(dispatcher.LastKey, vk::F8);
}

void TestDispatcher::remapWrittenBack_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("tacho");
    // after is what the caller's own variable holds once FormKeyDown returns.
    QTest::addColumn<int>("after");

    QTest::newRow("Return") << int(vk::Return) << false << int(vk::C);
    QTest::newRow("F11") << int(vk::F11) << false << int(vk::C);
    QTest::newRow("Space") << int(vk::Space) << false << int(vk::Q);
    QTest::newRow("Alt") << int(vk::Alt) << false << int(vk::T);
    QTest::newRow("Ctrl") << int(vk::Ctrl) << false << int(vk::Z);
    QTest::newRow("F8 stays") << int(vk::F8) << false << int(vk::F8);
    QTest::newRow("F6 stays") << int(vk::F6) << false << int(vk::F6);
    // The overlay's gate comes before the Space remapping, not before Return's.
    QTest::newRow("Return under tacho") << int(vk::Return) << true << int(vk::C);
    QTest::newRow("Space under tacho") << int(vk::Space) << true << int(vk::Space);
}

void TestDispatcher::remapWrittenBack()
{
    QFETCH(int, key);
    QFETCH(bool, tacho);
    QFETCH(int, after);

    FakeDispatcherHost host;
    host.tacho = tacho;
    host.page = 11; // a page without keys of its own yet
    ShellKeyDispatcher dispatcher(host);
    quint16 code = quint16(key);
    // Shift is held for every row, and the rows expect the same remapping as without modifiers.
    dispatcher.FormKeyDown(code, Qt::ShiftModifier);
    QCOMPARE(int(code), after);
}

void TestDispatcher::f11OnVideoFolderPage()
{
    FakeDispatcherHost host;
    host.page = 5;
    ShellKeyDispatcher dispatcher(host);
    // The video folder's own table, as its screen registers it.
    struct VideoFolderKeys : KeyTable
    {
        explicit VideoFolderKeys(DispatcherHost &h) : host(h) {}
        KeyFlow handleKey(quint16 key) override
        {
            // The table hands every key to a WheelKeys for MinMaxVideoImage1 and then returns
            // Stop, so no later screen table sees the key.
            WheelKeys{QStringLiteral("MinMaxVideoImage1"), true}.handle(key, host);
            return KeyFlow::Stop;
        }
        DispatcherHost &host;
    };
    dispatcher.addScreen(ScreenId::Video_Select, std::make_unique<VideoFolderKeys>(host));

    quint16 key = vk::F11;
    dispatcher.FormKeyDown(key);

    // F11 is written back as C, and C is also what reached the folder table.
    QCOMPARE(key, vk::C);
    QCOMPARE(dispatcher.LastKey, vk::C);
    // The expected log is a press for each wheel in kAllWheels order, followed by a release of the
    // folder's wheel.
    QStringList expected = prefixed("press:", allWheels());
    expected << "release:MinMaxVideoImage1";
    QCOMPARE(host.log, expected);
    QVERIFY(!host.log.contains("press:MinMaxVideoImage1"));
}

void TestDispatcher::homeReleasesEveryWheel()
{
    FakeDispatcherHost host;
    host.page = 11;
    ShellKeyDispatcher dispatcher(host);
    quint16 key = vk::Home;
    // Home on page 11 is neither remapped nor swallowed: it releases each wheel in kAllWheels
    // order and is stored as LastKey.
    dispatcher.FormKeyDown(key);
    QCOMPARE(key, vk::Home);
    QCOMPARE(host.log, prefixed("release:", allWheels()));
    QCOMPARE(dispatcher.LastKey, vk::Home);
}

void TestDispatcher::titleKeysInVideoPlayer()
{
    FakeDispatcherHost host;
    host.page = 4;
    ShellKeyDispatcher dispatcher(host);
    // On page 4, Pause moves the video by 120 and Esc by -120, each followed by the timer handler
    // and the progress display. LastKey ending on Esc shows that these keys still go on to the
    // screens.
    dispatcher.PressKey(vk::Pause);
    dispatcher.PressKey(vk::Esc);
    QCOMPARE(host.log,
             (QStringList{"moveVideo:120", "ActiveMovieTimerTimer", "showMovieProgress",
                          "moveVideo:-120", "ActiveMovieTimerTimer", "showMovieProgress"}));
    QCOMPARE(dispatcher.LastKey, vk::Esc);
}

void TestDispatcher::guardedTitleFailure()
{
    FakeDispatcherHost host;
    // The fake throws when it reaches any call named here.
    host.throwing = {"Button9Click", "moveVideo:-120"};
    ShellKeyDispatcher dispatcher(host);

    // On the default page, Pause calls Button9Click, which throws. The dispatcher reports this as
    // the debug line "Error 0035" and carries on.
    dispatcher.PressKey(vk::Pause);
    QCOMPARE(host.debugLines, QStringList{"Error 0035"});
    // The failure ends only its step: the key still reaches the screens.
    QCOMPARE(dispatcher.LastKey, vk::Pause);

    host.page = 4;
    host.log.clear();
    // On page 4 the failing move ends the Esc step before the timer and progress calls, and it is
    // reported as "Error 0036".
    dispatcher.PressKey(vk::Esc);
    QCOMPARE(host.log, QStringList{"moveVideo:-120"});
    QCOMPARE(host.debugLines.last(), QStringLiteral("Error 0036"));

    // With debug off, the same failure writes no diagnostic line.
    host.debug = false;
    host.debugLines.clear();
    dispatcher.PressKey(vk::Esc);
    QVERIFY(host.debugLines.isEmpty());
}

// The main menu moves its selection before its layer panel, the media menu
// after; both keep the wheel picture with the selection.
void TestDispatcher::menuStepOrder()
{
    FakeDispatcherHost host;
    ShellKeyDispatcher dispatcher(host);
    dispatcher.PressKey(vk::F8);
    dispatcher.PressKey(vk::F9);
    QCOMPARE(host.log,
             (QStringList{"main.select:1", "main.image:1", "repaint", "main.nextLayer",
                          "main.select:0", "main.image:0", "repaint", "main.previousLayer"}));

    host.page = 7;
    host.log.clear();
    // Each media step starts by taking keyboard focus, and every step of either menu repaints
    // after updating the image.
    dispatcher.PressKey(vk::F8);
    dispatcher.PressKey(vk::F9);
    QCOMPARE(host.log,
             (QStringList{"takeKeyboardFocus", "media.nextLayer", "media.select:1", "media.image:1",
                          "repaint", "takeKeyboardFocus", "media.previousLayer", "media.select:0",
                          "media.image:0", "repaint"}));
}

void TestDispatcher::mainMenuPastEnd()
{
    FakeDispatcherHost host;
    // F8 from the last of three items neither moves nor logs a call, and instead reports "Error
    // 0108".
    host.mainMenu.items = {"Media", "POI", "Log"}; // a list without its end marker
    host.mainMenu.selection = 2;
    ShellKeyDispatcher dispatcher(host);
    dispatcher.PressKey(vk::F8);
    QCOMPARE(host.mainMenu.selection, 2);
    QVERIFY(host.log.isEmpty());
    QCOMPARE(host.debugLines, QStringList{"Error 0108"});

    // A selection the list does not hold reads nothing either.
    host.mainMenu.selection = 5;
    // Index 5 is past the three items, so F9 neither reads nor moves, and reports "Error 0109".
    dispatcher.PressKey(vk::F9);
    QCOMPARE(host.mainMenu.selection, 5);
    QCOMPARE(host.debugLines.last(), QStringLiteral("Error 0109"));

    // The press and release keys of the main menu.
    host.mainMenu.selection = 0;
    host.log.clear();
    // F3 presses MinMaxImage1, while Q and C each log a release. The second release is logged even
    // though the wheel is already released.
    dispatcher.PressKey(vk::F3);
    dispatcher.PressKey(vk::Q);
    dispatcher.PressKey(vk::C);
    QCOMPARE(host.log,
             (QStringList{"press:MinMaxImage1", "release:MinMaxImage1", "release:MinMaxImage1"}));
}

void TestDispatcher::mediaMenuFocusAndDebug()
{
    FakeDispatcherHost host;
    host.page = 7;
    ShellKeyDispatcher dispatcher(host);

    // On page 7, F3 presses MinMaxUltraImage1 and writes the media page diagnostic.
    dispatcher.PressKey(vk::F3);
    QCOMPARE(host.log, QStringList{"press:MinMaxUltraImage1"});
    QCOMPARE(host.debugLines, QStringList{"ActivePage_Media"});

    host.log.clear();
    host.debugLines.clear();
    // F9 at selection 0 cannot move, and it writes the rotate diagnostics, which show index 0
    // before and after.
    dispatcher.PressKey(vk::F9);
    QCOMPARE(host.debugLines, (QStringList{"ActivePage_Media", "rotate left", "index=0",
                                           "only when getting in with 0: index is now =0"}));

    host.log.clear();
    // With suspend set, C still releases the media wheel.
    host.suspend = true;
    dispatcher.PressKey(vk::C);
    QCOMPARE(host.log, QStringList{"release:MinMaxUltraImage1"});

    host.suspend = false;
    host.log.clear();
    host.debugLines.clear();
    host.throwing = {"takeKeyboardFocus"};
    // The failing focus call is reported as "Error 0084e", but the rotation still runs and moves
    // the selection 0→1.
    dispatcher.PressKey(vk::F8);
    QCOMPARE(host.mediaMenu.selection, 1); // the focus failure ends only its own step
    QCOMPARE(host.debugLines,
             (QStringList{"ActivePage_Media", "Error 0084e", "IDrive_rotate_right"}));

    host.throwing.clear();
    host.debugLines.clear();
    // With two items, selection 1 is the last one, so F8 stays at 1 and reports "Error 0084f".
    host.mediaMenu.items = {"Audio", "Video"};
    dispatcher.PressKey(vk::F8);
    QCOMPARE(host.mediaMenu.selection, 1);
    QCOMPARE(host.debugLines.last(), QStringLiteral("Error 0084f"));
}

// Every slot is tested in its order; the page is asked afresh at each, and
// a Stop ends the stage.
void TestDispatcher::screenStageOrder()
{
    FakeDispatcherHost host;
    QStringList seen;
    // The plain KeyDispatcher has no tables of its own, so only the RecordingTables placed below
    // see keys.
    KeyDispatcher dispatcher(host);
    // One table for every place of the stage, named by its position; the
    // panic check's place answers on every page.
    const std::array<int, kScreenCount + 1> stagePages = keyStagePages();
    std::array<KeyTable *, kScreenCount + 1> tables{};
    // A negative page marks the panic check's place, which gets kPanicKeyRank, and every other
    // place is ranked from its screen.
    const auto rankAt = [&](int i) {
        return stagePages[size_t(i)] < 0 ? kPanicKeyRank
                                         : keyStageRank(ScreenId(stagePages[size_t(i)]));
    };
    // Removes the earlier table at a place before adding the new one, so each place holds one
    // table. The dispatcher owns the table through the unique_ptr, and tables keeps the raw
    // pointer only to name it to removeTable.
    const auto place = [&](int i, RecordingTable *table) {
        if (tables[size_t(i)])
            dispatcher.removeTable(tables[size_t(i)]);
        tables[size_t(i)] = table;
        dispatcher.addTable(rankAt(i), stagePages[size_t(i)], std::unique_ptr<KeyTable>(table));
    };
    for (int i = 0; i < kScreenCount + 1; ++i)
        place(i, new RecordingTable(QString::number(i), &seen));

    // On page 13 the RSS table, the panic check (any page), then nothing.
    host.page = 13;
    // On page 13 only place 0 (page 13) and place 1 (any page) match F8.
    dispatcher.PressKey(vk::F8);
    QCOMPARE(seen, (QStringList{"0:77", "1:77"}));

    // A table that switches the screen and goes on hands the key to the new
    // screen's test further down the order.
    seen.clear();
    auto *rss = new RecordingTable("rss", &seen);
    rss->action = [&host](quint16) { host.page = 2; };
    place(0, rss);
    host.page = 13;
    dispatcher.PressKey(vk::C);
    // After the switch the page is read again at each place, so C reaches place 1 and then place
    // 16, whose page is 2.
    QCOMPARE(seen, (QStringList{"rss:43", "1:43", "16:43"}));

    // A Stop ends the stage.
    seen.clear();
    // The panic place now returns Stop. On page 2 the stage ends there, and place 16 never sees
    // the C.
    place(1, new RecordingTable("panic", &seen, KeyFlow::Stop));
    host.page = 2;
    dispatcher.PressKey(vk::C);
    QCOMPARE(seen, QStringList{"panic:43"});

    // Every place belongs to its own page.
    QList<int> pages(stagePages.begin(), stagePages.end());
    // The order of pages by place, with -1 at place 1 for the panic check.
    QCOMPARE(pages,
             (QList<int>{13, -1, 16, 4, 11, 18, 17, 8, 15, 9, 14, 7, 12, 5, 6, 1, 2, 10, 3, 0}));
}

void TestDispatcher::panicCheck()
{
    FakeDispatcherHost host;
    host.page = 4;
    host.panic = true;
    QStringList seen;
    ShellKeyDispatcher dispatcher(host);
    dispatcher.addScreen(ScreenId::Video_Play, std::make_unique<RecordingTable>("video", &seen));

    // With panic set on page 4, Space is remapped to Q. Q triggers PanicButtonClick and ends the
    // stage, so the video table sees nothing.
    dispatcher.PressKey(vk::Space); // Space is Q
    QCOMPARE(host.log, QStringList{"PanicButtonClick"});
    QVERIFY(seen.isEmpty());

    host.log.clear();
    // C does not trigger the panic check and passes through to the video table.
    dispatcher.PressKey(vk::C);
    QVERIFY(host.log.isEmpty());
    QCOMPARE(seen, QStringList{"video:43"});

    host.panic = false;
    seen.clear();
    dispatcher.PressKey(vk::Q);
    QCOMPARE(seen, QStringList{"video:51"});
}

void TestDispatcher::pageZero()
{
    FakeDispatcherHost host;
    host.page = 0;
    ShellKeyDispatcher dispatcher(host);
    // On page 0, F8 and F9 call Button21Click and Button22Click, while Q and F3 log nothing and
    // leave the page at 0.
    dispatcher.PressKey(vk::F8);
    dispatcher.PressKey(vk::F9);
    dispatcher.PressKey(vk::Q);
    dispatcher.PressKey(vk::F3);
    QCOMPARE(host.log, (QStringList{"Button21Click", "Button22Click"}));
    QCOMPARE(host.page, 0);
}

void TestDispatcher::mouseWheel()
{
    FakeDispatcherHost host;
    ShellKeyDispatcher dispatcher(host);
    // Wheel down steps the main menu like F8 and wheel up like F9, as shown by both the selection
    // and LastKey: 0→1→2, then back to 1.
    dispatcher.FormMouseWheelDown();
    dispatcher.FormMouseWheelDown();
    QCOMPARE(host.mainMenu.selection, 2);
    QCOMPARE(dispatcher.LastKey, vk::F8);
    dispatcher.FormMouseWheelUp();
    QCOMPARE(host.mainMenu.selection, 1);
    QCOMPARE(dispatcher.LastKey, vk::F9);

    // A failure inside is reported with the wheel's own code.
    auto *broken = new RecordingTable("broken", &host.log);
    broken->action = [](quint16) { throw std::runtime_error("broken"); };
    // A table at the panic rank on every page throws for any key. Each wheel direction reports the
    // failure under its own code instead of letting it out.
    dispatcher.addTable(kPanicKeyRank, -1, std::unique_ptr<KeyTable>(broken));
    dispatcher.FormMouseWheelDown();
    dispatcher.FormMouseWheelUp();
    QCOMPARE(host.debugLines, (QStringList{"Error 0029", "Error 0033"}));
}

void TestDispatcher::pressKeySwallowsFailures()
{
    FakeDispatcherHost host;
    ShellKeyDispatcher dispatcher(host);
    auto *broken = new RecordingTable("broken", &host.log);
    broken->action = [](quint16) { throw std::runtime_error("broken"); };
    dispatcher.addTable(kPanicKeyRank, -1, std::unique_ptr<KeyTable>(broken));

    // PressKey swallows the failure without a diagnostic line. LastKey is already F8, but the menu
    // never moves.
    dispatcher.PressKey(vk::F8);
    QCOMPARE(dispatcher.LastKey, vk::F8);
    QCOMPARE(host.mainMenu.selection, 0); // the screen stage ended with the failure
    QVERIFY(host.debugLines.isEmpty());

    quint16 key = vk::Space;
    // keyboardKeyDown returns here without throwing and still writes Space back as Q.
    dispatcher.keyboardKeyDown(key, {});
    QCOMPARE(key, vk::Q);

    key = vk::C;
    // FormKeyDown lets the table's exception out to its caller.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, dispatcher.FormKeyDown(key));
}

// The wheel's back event comes several timer ticks after the key's dispatch
// has ended; it carries what the release meant, whatever came since.
void TestDispatcher::wheelBackCarriesTheMeaning()
{
    FakeDispatcherHost host;
    ShellKeyDispatcher dispatcher(host);
    WheelAnimation wheel;
    QList<quint16> backs;
    quint16 meaning = 0;
    // Only MinMaxImage1 drives the animation. A press starts it over the given rectangle.
    host.onPress = [&](const QString &name) {
        if (name == QLatin1String("MinMaxImage1"))
            wheel.press(QRect(159, 198, 78, 159));
    };
    host.onRelease = [&](const QString &name) {
        if (name == QLatin1String("MinMaxImage1")) {
            // On each release the hook stores the host's latest release meaning, which is the
            // value every later back event will carry.
            meaning = host.releaseMeanings.last();
            wheel.release();
        }
    };
    auto runTimer = [&] {
        // Ticks until the animation is idle, capped at 20 ticks so the loop ends even if it never
        // settles. Each tick that raises buttonBack records the stored meaning.
        for (int i = 0; i < 20 && wheel.busy(); ++i) {
            if (wheel.tick().buttonBack)
                backs << meaning;
        }
    };

    dispatcher.PressKey(vk::F3);
    runTimer(); // held
    // Releasing with C after a held press yields one back event carrying Select.
    dispatcher.PressKey(vk::C);
    runTimer();
    QCOMPARE(backs, QList<quint16>{menukey::Select});

    // Released while still pressing: the back event follows the full press.
    backs.clear();
    dispatcher.PressKey(vk::F3);
    // Space comes before any tick, so the release lands during the press, and the single back
    // event carries Back.
    dispatcher.PressKey(vk::Space);
    runTimer();
    QCOMPARE(backs, QList<quint16>{menukey::Back});

    // A release without a press raises nothing.
    backs.clear();
    // C with no wheel pressed still calls the release hook, but no back event follows.
    dispatcher.PressKey(vk::C);
    runTimer();
    QVERIFY(backs.isEmpty());
}

QTEST_GUILESS_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"
