/*
 * Drives the browser screen end to end through a full Application built on a fake platform and a
 * fake web view. Keys go in through the dispatcher, and the checks read the commands the fake view
 * records, the labels, the two sliding panels, the cursor and the haptic modes. Shell writes a
 * url.ini list into a temporary home and installs factories so the module builds a FakeWebView
 * whose pointer Shell keeps, then creates the application. Every test builds its own Shell, opens
 * the browser and usually chooses an entry first. Tests call web->take() before the step they
 * check, so each comparison covers only the commands sent after that call.
 */
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/textlistbox.h"
#include "core/core.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "input/dispatcher.h"
#include "online/browserscreen.h"
#include "online/onlinemodule.h"
#include "online/rssscreen.h"
#include "online/webviewwidget.h"
#include "shell/application.h"
#include "shell/navigator.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmo;

namespace {

// Keeps only the first argument of each SetHaptics call, in call order. Tests clear modes right
// before the press whose haptic they compare.
struct HapticsLog final : HapticsControl
{
    void SetHaptics(int mode, int, int) override { modes << mode; }
    QList<int> modes;
};

// Four lines in name=address form, chosen by index 0 to 3: a web address, a file address relative
// to the home folder, the first name again in other case with another address, and a javascript:
// address.
const QStringList kList = {"Demo=https://demo.example/", "Local=file:web/index.html",
                           "demo=https://second.example/", "Bad=javascript:alert(1)"};

// app is declared after home and fake, so it is destroyed before the fake platform and the
// temporary folder it was built on.
struct Shell
{
    QTemporaryDir home;
    FakePlatform fake;
    std::unique_ptr<Application> app;
    // Set by the web view factory each time the module builds a view, so it points at the latest
    // view; null until then.
    FakeWebView *web = nullptr;
    HapticsLog haptics;

    // The list file and both factories are in place before the Application is constructed and
    // FormCreate runs. The list is joined with CRLF line ends.
    explicit Shell(const QStringList &list = kList)
    {
        seedTestFolder(home.path());
        QFile ini(home.filePath(QStringLiteral("url/url.ini")));
        // Without the list file no test here can run, so a failed write aborts the whole run.
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("url.ini");
        ini.write(list.join(QStringLiteral("\r\n")).toUtf8());
        ini.close();
        OnlineModule::speechFactory() = [] { return std::make_unique<FakeSpeech>(); };
        // This lambda captures this, which is why the destructor resets this factory; the speech
        // factory captures nothing and is left installed.
        OnlineModule::webViewFactory() = [this] {
            auto view = std::make_unique<FakeWebView>();
            web = view.get();
            return view;
        };
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        // Both navigator hooks are replaced with empty functions, so those calls do nothing in
        // tests.
        app->navigator().blockFor = [](int) {};
        app->navigator().SetBrightness = [](int) {};
        app->FormCreate();
        // Attached after FormCreate, so haptics from creation, if any, do not reach the log.
        app->setHaptics(&haptics);
    }
    ~Shell() { OnlineModule::webViewFactory() = nullptr; }

    BrowserScreen &browser() { return *app->online().browser(); }
    TBMW7erMovePanel *list() { return browser().mover(QStringLiteral("BrowserMover")); }
    TBMW7erMovePanel *panel() { return browser().mover(QStringLiteral("BrowserWebMover")); }
    void press(quint16 key) { app->dispatcher().PressKey(key); }
    // A push is F3 followed by the meaning key, unlike press, which sends one key. QTRY_VERIFY
    // keeps the event loop running until the wheel image stops animating, or fails the test on
    // timeout.
    void push(quint16 meaning)
    {
        press(vk::F3);
        press(meaning);
        QTRY_VERIFY(!browser().wheel(QStringLiteral("MinMaxBrowserImage1"))->isAnimating());
    }
    // Finishing the list's slide leaves it resting, so the first key goes to the list and not to a
    // moving panel.
    void openBrowser()
    {
        app->SetScreen(pageOf(ScreenId::Browser));
        finishSlide(list());
    }
    // Chooses the list entry and lets the web panel arrive.
    void openEntry(int entry)
    {
        // The index is set on the list box directly instead of by F8 steps. Finishing the web
        // panel's slide parks the list.
        browser().Browserlistbox->setItemIndex(entry);
        push(vk::C);
        finishSlide(panel());
    }
    // Joins the system log into one string so contains() can find a message on any line.
    QString status() const { return app->core().systemLog().join(u'\n'); }
};

} // namespace

class TestBrowserScreen : public QObject
{
    Q_OBJECT
private slots:
    void listToPageToListToMediaMenu();
    void listStepsAndEmptyList();
    void duplicatesOpenTheFirst();
    void refusedAddressLoadsNothing();
    void columnRingAndClicks();
    void zoomModeOnColorPanel4();
    void zoomStaysBetweenPages();
    void linkBar();
    void linkBarWithoutLinks();
    void linkBarElidesLongAddresses();
    void pageScrollKeys_data();
    void pageScrollKeys();
    void pointerBounds_data();
    void pointerBounds();
    void pointerClickOnlyOnThePage();
    void openLinkFromNews();
    void webProcessEnded();
    void pageEventsStyleAndLinks();
};

void TestBrowserScreen::listToPageToListToMediaMenu()
{
    Shell s;
    s.openBrowser();
    QCOMPARE(s.app->navigator().currentScreen(), ScreenId::Browser);
    // The browser opens with the cursor at 320,240, the middle of the 0 to 640 and 0 to 480 range
    // the pointer tests clamp to.
    QCOMPARE(s.fake.windows.cursor, QPoint(320, 240));
    QVERIFY(s.list()->isResting());
    // Drops whatever opening the screen sent, so the next comparison sees only the entry's
    // commands.
    s.web->take();

    s.openEntry(0);
    // Opening an entry sends the navigate command first, then the style with the current zoom, 2.2
    // here.
    QCOMPARE(s.web->take(), QStringList({"navigate https://demo.example/", "style 2.2"}));
    QCOMPARE(s.browser().Label76->text(), QStringLiteral("https://demo.example/"));
    // Label77 names the page's steering mode; a fresh page starts in "scroll v".
    QCOMPARE(s.browser().Label77->text(), QStringLiteral("scroll v"));
    // The panel's arrival puts the list out of view at once.
    QVERIFY(s.list()->isParked());
    QVERIFY(s.panel()->isResting());

    // The page has the controller: Q stops, the list is back at once, the panel slides out.
    s.press(vk::Q);
    // Q on the page sends only stop; the list returns without a slide of its own.
    QCOMPARE(s.web->take(), QStringList({"stop"}));
    QVERIFY(s.list()->isResting());
    QVERIFY(s.panel()->isMovingOut());
    finishSlide(s.panel());
    QVERIFY(s.panel()->isParked());

    // Back on the list: back push slides it out to the media menu.
    s.push(vk::Q);
    finishSlide(s.list());
    QCOMPARE(s.app->navigator().currentScreen(), ScreenId::Media);
}

void TestBrowserScreen::listStepsAndEmptyList()
{
    {
        Shell s;
        s.openBrowser();
        QCOMPARE(s.browser().Browserlistbox->itemIndex(), 0);
        // F9 on index 0 stays at 0, and six F8 stop at 3, the last of the four entries: the list
        // does not wrap.
        s.press(vk::F9);
        QCOMPARE(s.browser().Browserlistbox->itemIndex(), 0);
        for (int i = 0; i < 6; ++i)
            s.press(vk::F8);
        QCOMPARE(s.browser().Browserlistbox->itemIndex(), 3);
        s.press(vk::F9);
        QCOMPARE(s.browser().Browserlistbox->itemIndex(), 2);
    }
    {
        // A select on an empty list does nothing: no panel, no page.
        Shell s(QStringList{});
        // With no entries, the select push neither moves the panel in nor sends any command, and
        // the list keeps resting.
        s.openBrowser();
        s.web->take();
        s.push(vk::C);
        QVERIFY(s.panel()->isParked());
        QVERIFY(!s.panel()->isMovingIn());
        QVERIFY(s.web->take().isEmpty());
        QVERIFY(s.list()->isResting());
    }
}

void TestBrowserScreen::duplicatesOpenTheFirst()
{
    Shell s;
    s.openBrowser();
    s.openEntry(2); // "demo", a second line with the first's name in other case
    // The first line with that name in any case wins, so entry 2's own address is never loaded.
    QCOMPARE(s.web->take().value(0), QStringLiteral("navigate https://demo.example/"));
}

void TestBrowserScreen::refusedAddressLoadsNothing()
{
    Shell s;
    s.openBrowser();
    s.web->take();
    s.openEntry(3);
    // No navigate goes out. The refusal text replaces the address in Label76 and also goes to the
    // system log.
    QVERIFY(!s.web->take().join(u' ').contains(QStringLiteral("navigate")));
    QCOMPARE(s.browser().Label76->text(),
             QStringLiteral("Browser address refused: javascript:alert(1)"));
    QVERIFY(s.status().contains(QStringLiteral("Browser address refused: javascript:alert(1)")));

    // The list's file entry opens from the program folder.
    s.press(vk::Q);
    finishSlide(s.panel());
    s.web->take();
    s.openEntry(1);
    // A file: entry from the list is resolved against the home folder and sent as a local file
    // URL.
    QCOMPARE(s.web->take().value(0),
             QStringLiteral("navigate ") +
                 QUrl::fromLocalFile(QDir(s.home.path()).filePath(QStringLiteral("web/index.html")))
                     .toString());
}

void TestBrowserScreen::columnRingAndClicks()
{
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    s.web->take();
    BrowserScreen &b = s.browser();

    // C on the page gives the column the controller, ColorPanel1 focused.
    s.haptics.modes.clear();
    s.press(vk::C);
    // steeringTag 1 means the column has the controller; the checks below expect 0 once the page
    // has it again.
    QCOMPARE(b.steeringTag(), 1);
    QCOMPARE(b.columnFocus(), 0);
    QCOMPARE(s.haptics.modes, QList<int>{1});
    // The focused column panel turns orange (255,128,0); unfocused ones are black.
    QCOMPARE(b.ColorPanel[0]->palette().color(QPalette::Window), QColor(255, 128, 0));

    // The ring has no wrap at either end.
    s.press(vk::F9);
    QCOMPARE(b.columnFocus(), 0);
    // Twelve F8 stop at 8, so column focus runs from 0 to 8 with no wrap.
    for (int i = 0; i < 12; ++i)
        s.press(vk::F8);
    QCOMPARE(b.columnFocus(), 8);
    QCOMPARE(b.ColorPanel[0]->palette().color(QPalette::Window), QColor(Qt::black));

    // Each mode button hands the page back with its mode.
    const struct
    {
        int button;
        const char *mode;
    } modes[] = {{8, "scroll v"}, {7, "scroll h"}, {6, "mouse v"}, {5, "mouse h"}};
    for (const auto &m : modes) {
        // After the first round the page holds the controller, so C first returns it to the
        // column.
        if (b.steeringTag() == 0)
            s.press(vk::C);
        QCOMPARE(b.steeringTag(), 1);
        while (b.columnFocus() > m.button)
            s.press(vk::F9);
        while (b.columnFocus() < m.button)
            s.press(vk::F8);
        s.haptics.modes.clear();
        s.press(vk::C);
        QCOMPARE(b.Label77->text(), QString::fromLatin1(m.mode));
        QCOMPARE(b.steeringTag(), 0);
        // Focus -1 means no column panel is focused while the page steers. Each mode hand-over
        // logs haptic mode 2.
        QCOMPARE(b.columnFocus(), -1);
        QCOMPARE(s.haptics.modes, QList<int>{2});
    }
    // Forward and back.
    s.web->take();
    // Column focus starts at 0 after C, so one F8 reaches button 1 (forward) and two F8 reach
    // button 2 (back). Both return the controller to the page.
    s.press(vk::C);
    s.press(vk::F8);
    s.press(vk::C);
    QCOMPARE(s.web->take(), QStringList{"forward"});
    QCOMPARE(b.steeringTag(), 0);
    s.press(vk::C);
    s.press(vk::F8);
    s.press(vk::F8);
    s.press(vk::C);
    QCOMPARE(s.web->take(), QStringList{"back"});

    // Q on the column: the page again, in "scroll v".
    s.press(vk::C);
    // focusColumn sets focus without key steps. C on 6 picks mouse v, C again gives the column the
    // controller, and Q there returns the page in scroll v, not in the mode just picked.
    b.focusColumn(6);
    s.press(vk::C); // mouse v
    s.press(vk::C);
    s.press(vk::Q);
    QCOMPARE(b.steeringTag(), 0);
    QCOMPARE(b.Label77->text(), QStringLiteral("scroll v"));
}

void TestBrowserScreen::zoomModeOnColorPanel4()
{
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    BrowserScreen &b = s.browser();
    s.press(vk::C);
    for (int i = 0; i < 3; ++i)
        s.press(vk::F8);
    // Button 3 of the column switches zoom mode.
    QCOMPARE(b.columnFocus(), 3);
    s.web->take();
    s.haptics.modes.clear();

    // On: the column keeps the controller and the turns zoom.
    s.press(vk::C);
    QVERIFY(b.zoomMode());
    QCOMPARE(b.steeringTag(), 1);
    QCOMPARE(s.haptics.modes, QList<int>{2});
    // F8 zooms in and F9 zooms out while focus stays on button 3. Each turn sends a style command,
    // even when the value does not change.
    s.press(vk::F8);
    s.press(vk::F8);
    s.press(vk::F8); // at the top: the text stays, the style is applied anyway
    QCOMPARE(b.WebZoom, QStringLiteral("2.6"));
    QCOMPARE(s.web->take(), QStringList({"style 2.6", "style 2.6", "style 2.6"}));
    QCOMPARE(b.columnFocus(), 3);
    for (int i = 0; i < 6; ++i)
        s.press(vk::F9);
    QCOMPARE(b.WebZoom, QStringLiteral("0.7"));
    // The last style sent carries the same value as WebZoom.
    QCOMPARE(s.web->take().last(), QStringLiteral("style 0.7"));

    // Off: the page takes the controller.
    s.haptics.modes.clear();
    s.press(vk::C);
    QVERIFY(!b.zoomMode());
    QCOMPARE(b.steeringTag(), 0);
    QCOMPARE(b.columnFocus(), -1);
    QCOMPARE(s.haptics.modes, QList<int>{2});

    // The zoom mode outlives the screen: on, leave, come back, still on.
    s.press(vk::C);
    b.focusColumn(3);
    s.press(vk::C);
    QVERIFY(b.zoomMode());
    // SetScreen is called directly, with no slides, yet zoomMode keeps its value across the screen
    // change.
    s.app->SetScreen(pageOf(ScreenId::Media));
    s.app->SetScreen(pageOf(ScreenId::Browser));
    QVERIFY(b.zoomMode());
}

void TestBrowserScreen::zoomStaysBetweenPages()
{
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    // ZoomOut is called directly; the next entry opens with its value, 1.6, and a finished load
    // applies it again.
    s.browser().ZoomOut();
    s.press(vk::Q);
    finishSlide(s.panel());
    s.web->take();
    s.openEntry(2);
    // value(1) is the style command that follows the navigate.
    QCOMPARE(s.web->take().value(1), QStringLiteral("style 1.6"));
    s.web->finishLoad({});
    QVERIFY(s.web->take().contains(QStringLiteral("style 1.6")));
}

void TestBrowserScreen::linkBar()
{
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    BrowserScreen &b = s.browser();
    // The list keeps all three links, including the javascript: one; it is checked only when
    // opened.
    s.web->finishLoad({"https://demo.example/a", "https://demo.example/b", "javascript:alert(2)"});
    QCOMPARE(b.links().size(), 3);
    s.press(vk::C);
    for (int i = 0; i < 4; ++i)
        s.press(vk::F8);
    s.haptics.modes.clear();
    // Four F8 from focus 0 reach button 4, which opens the link bar.
    s.press(vk::C); // links
    QVERIFY(b.urlListMode());
    // Panel118 is the link bar; the first link and its zero-based index appear at once.
    QVERIFY(b.Panel118->isVisible() || !b.Panel118->isHidden());
    QCOMPARE(b.NKScrollLabel1->text(), QStringLiteral("https://demo.example/a"));
    QCOMPARE(b.Label107->text(), QStringLiteral("0"));
    QCOMPARE(b.steeringTag(), 1);
    // While the bar is open the page sits 30 pixels lower; closing it puts the page back at y 0.
    QCOMPARE(b.WebBrowser2->y(), 30); // the page below the bar

    // F9 at the first: entry 0 shown.
    s.press(vk::F9);
    QCOMPARE(b.Label107->text(), QStringLiteral("0"));
    s.press(vk::F8);
    s.press(vk::F8);
    s.press(vk::F8); // at the end it stays
    QCOMPARE(b.Label107->text(), QStringLiteral("2"));
    QCOMPARE(b.NKScrollLabel1->text(), QStringLiteral("javascript:alert(2)"));
    s.press(vk::F9);
    // Two F8 past the last link keep the index at 2, and one F9 then reaches 1.
    QCOMPARE(b.Label107->text(), QStringLiteral("1"));

    // C: the bar closes and the link opens.
    s.web->take();
    s.haptics.modes.clear();
    // C opens the link at index 1 and logs haptic mode 1.
    s.press(vk::C);
    QVERIFY(!b.urlListMode());
    QVERIFY(b.Panel118->isHidden());
    QCOMPARE(b.WebBrowser2->y(), 0);
    QCOMPARE(s.haptics.modes, QList<int>{1});
    QCOMPARE(s.web->take(), QStringList{"navigate https://demo.example/b"});

    // A javascript: link of the page is refused.
    s.press(vk::C);
    s.press(vk::F8);
    s.press(vk::F8);
    s.press(vk::F8); // to "links" again
    s.press(vk::C);
    s.press(vk::F8);
    s.press(vk::F8);
    // Two F8 in the bar reach index 2, the javascript: link; opening it sends nothing and logs the
    // refusal.
    s.press(vk::C);
    QVERIFY(s.web->take().isEmpty());
    QVERIFY(s.status().contains(QStringLiteral("Browser address refused: javascript:alert(2)")));

    // Q closes without opening.
    s.press(vk::C);
    s.press(vk::Q);
    QVERIFY(!b.urlListMode());
    QVERIFY(s.web->take().isEmpty());
}

void TestBrowserScreen::linkBarElidesLongAddresses()
{
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    BrowserScreen &b = s.browser();
    // The demo address plus 300 x characters, far wider than the bar's label.
    const QString whole = QStringLiteral("https://demo.example/") + QString(300, u'x');
    s.web->finishLoad({whole});
    s.press(vk::C);
    b.focusColumn(4);
    s.press(vk::C);
    QVERIFY(b.urlListMode());
    // The bar shows the start that fits, the opened address is whole.
    const QString shown = b.NKScrollLabel1->text();
    QVERIFY(shown.startsWith(QStringLiteral("https://demo.example/x")));
    // The shown text is cut and ends with a horizontal ellipsis (U+2026), and its width fits the
    // label.
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(b.NKScrollLabel1->fontMetrics().horizontalAdvance(shown) <= b.NKScrollLabel1->width());
    s.web->take();
    s.press(vk::C);
    // Opening sends the whole address, not the shortened text.
    QCOMPARE(s.web->take(), QStringList{QStringLiteral("navigate ") + whole});
}

void TestBrowserScreen::linkBarWithoutLinks()
{
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    BrowserScreen &b = s.browser();
    s.web->finishLoad({});
    // Preset texts show that a bar with no links leaves both labels as they were.
    b.NKScrollLabel1->setText(QStringLiteral("before"));
    b.Label107->setText(QStringLiteral("7"));
    s.press(vk::C);
    b.focusColumn(4);
    s.press(vk::C);
    QVERIFY(b.urlListMode());
    QCOMPARE(b.NKScrollLabel1->text(), QStringLiteral("before"));
    QCOMPARE(b.Label107->text(), QStringLiteral("7"));
    // With no links, F8 and F9 change nothing, and C closes the bar without sending a navigate.
    s.press(vk::F8);
    s.press(vk::F9);
    QCOMPARE(b.NKScrollLabel1->text(), QStringLiteral("before"));
    s.web->take();
    s.press(vk::C);
    QVERIFY(!b.urlListMode());
    QVERIFY(s.web->take().isEmpty());
}

void TestBrowserScreen::pageScrollKeys_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("f8");
    QTest::addColumn<QStringList>("f9");
    // Each row gives the column button and the exact commands one F8 and one F9 send. Scroll v
    // also resends the style, scroll h sends only the scroll, and mouse h moves the platform
    // cursor, so the view gets nothing.
    QTest::newRow("scroll v") << 8 << QStringList{"scroll 0 100", "style 2.2"}
                              << QStringList{"scroll 0 -100", "style 2.2"};
    QTest::newRow("scroll h") << 7 << QStringList{"scroll 100 0"} << QStringList{"scroll -100 0"};
    QTest::newRow("mouse h") << 5 << QStringList{} << QStringList{};
}

void TestBrowserScreen::pageScrollKeys()
{
    QFETCH(int, button);
    QFETCH(QStringList, f8);
    QFETCH(QStringList, f9);
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    s.press(vk::C);
    // Focus is set directly and C picks that button's mode, which hands the page back.
    s.browser().focusColumn(button);
    s.press(vk::C);
    s.web->take();
    s.press(vk::F8);
    QCOMPARE(s.web->take(), f8);
    s.press(vk::F9);
    QCOMPARE(s.web->take(), f9);
}

void TestBrowserScreen::pointerBounds_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("to");
    // The horizontal mode moves 10 pixels per key and the vertical mode 25, kept within 0..640 and
    // 0..480. For example, 470 plus 25 would be 495 and stays at 480, and 10 minus 25 stays at 0.
    QTest::newRow("h right edge") << 5 << QPoint(635, 240) << int(vk::F8) << QPoint(640, 240);
    QTest::newRow("h left edge") << 5 << QPoint(5, 240) << int(vk::F9) << QPoint(0, 240);
    QTest::newRow("h step") << 5 << QPoint(300, 240) << int(vk::F8) << QPoint(310, 240);
    QTest::newRow("v bottom") << 6 << QPoint(320, 470) << int(vk::F8) << QPoint(320, 480);
    QTest::newRow("v top") << 6 << QPoint(320, 10) << int(vk::F9) << QPoint(320, 0);
    QTest::newRow("v step") << 6 << QPoint(320, 240) << int(vk::F9) << QPoint(320, 215);
}

void TestBrowserScreen::pointerBounds()
{
    QFETCH(int, button);
    QFETCH(QPoint, from);
    QFETCH(int, key);
    QFETCH(QPoint, to);
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    s.press(vk::C);
    s.browser().focusColumn(button);
    s.press(vk::C);
    // The test puts the pointer at the row's start point on the fake platform before the key.
    s.fake.windows.cursor = from;
    s.press(quint16(key));
    QCOMPARE(s.fake.windows.cursor, to);
    // The mark over the page follows, at the view's own coordinates.
    WebViewWidget *view = s.browser().WebBrowser2;
    // pointerMark is the new cursor position mapped from window coordinates into the view's own.
    QCOMPARE(view->pointerMark(), std::optional<QPoint>(view->mapFrom(view->window(), to)));
}

void TestBrowserScreen::pointerClickOnlyOnThePage()
{
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    BrowserScreen &b = s.browser();
    // "mouse h" to the left end puts the pointer over the column.
    s.press(vk::C);
    b.focusColumn(5);
    s.press(vk::C);
    // From 320, forty steps of 10 pixels are more than the 32 needed, so the cursor ends clamped
    // at x 0.
    for (int i = 0; i < 40; ++i)
        s.press(vk::F9);
    QCOMPARE(s.fake.windows.cursor.x(), 0);
    s.web->take();
    s.press(vk::C); // column, ColorPanel1 focused
    s.press(vk::C); // click: over the column nothing is clicked
    QVERIFY(s.web->take().isEmpty());
    // The failed click still returns the page in scroll v.
    QCOMPARE(b.steeringTag(), 0);
    QCOMPARE(b.Label77->text(), QStringLiteral("scroll v"));

    // Over the page the click lands once, at the view's coordinates.
    s.fake.windows.cursor = QPoint(150, 105);
    // The point is checked to lie inside the view first, so a layout change fails here rather than
    // as a missing click.
    const QPoint local = b.WebBrowser2->mapFrom(b.WebBrowser2->window(), QPoint(150, 105));
    QVERIFY(b.WebBrowser2->rect().contains(local));
    s.press(vk::C);
    s.press(vk::C);
    // Exactly one click goes out, at the view-local coordinates.
    QCOMPARE(s.web->take(),
             QStringList{QStringLiteral("click %1 %2").arg(local.x()).arg(local.y())});
}

void TestBrowserScreen::openLinkFromNews()
{
    Shell s;
    // From the news reader's page, through the module's offer.
    s.app->SetScreen(pageOf(ScreenId::RSS));
    s.web->take();
    // The address is sent without its surrounding blanks, and the given title, not the address, is
    // shown in Label76.
    s.app->online().OpenLinkInBrowser(QStringLiteral(" https://news.example/item "),
                                      QStringLiteral("Demo News-Verkehr"));
    QCOMPARE(s.app->navigator().currentScreen(), ScreenId::Browser);
    QCOMPARE(s.web->take(), QStringList({"navigate https://news.example/item", "style 2.2"}));
    QCOMPARE(s.browser().Label76->text(), QStringLiteral("Demo News-Verkehr"));
    QCOMPARE(s.browser().Label77->text(), QStringLiteral("scroll v"));
    // Unlike a list entry, the panel is still sliding in when the call returns; the list is parked
    // once the slide ends.
    QVERIFY(s.panel()->isMovingIn());
    finishSlide(s.panel());
    QVERIFY(s.list()->isParked());
    // Q goes back to the list.
    s.press(vk::Q);
    finishSlide(s.panel());
    QVERIFY(s.list()->isResting());

    // A news link is never a file.
    s.app->online().OpenLinkInBrowser(QStringLiteral("file:///etc/hosts"), QStringLiteral("x"));
    QVERIFY(!s.web->take().join(u' ').contains(QStringLiteral("navigate")));
}

void TestBrowserScreen::webProcessEnded()
{
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    // die() makes the view show a message and the screen logs the reason.
    s.web->die(QStringLiteral("velmo-web stopped unexpectedly"));
    QCOMPARE(s.browser().WebBrowser2->message(),
             QStringLiteral("Web pages are not available: velmo-web stopped unexpectedly"));
    QVERIFY(
        s.status().contains(QStringLiteral("Web process ended: velmo-web stopped unexpectedly")));
    // Every key still works, and the next choice goes out again.
    s.press(vk::C);
    s.press(vk::F8);
    s.press(vk::Q);
    s.press(vk::Q);
    finishSlide(s.panel());
    s.web->take();
    s.openEntry(0);
    QCOMPARE(s.web->take().value(0), QStringLiteral("navigate https://demo.example/"));
    // Opening an entry again sends a navigate and clears the message.
    QVERIFY(s.browser().WebBrowser2->message().isEmpty());
}

void TestBrowserScreen::pageEventsStyleAndLinks()
{
    Shell s;
    s.openBrowser();
    s.openEntry(0);
    s.web->take();
    s.web->finishLoad({"https://demo.example/x"});
    // Start: the style; end: the style, then the links.
    QCOMPARE(s.web->take(), QStringList({"style 2.2", "style 2.2", "links"}));
    QCOMPARE(s.browser().links(), QStringList{"https://demo.example/x"});
    // A failed load logs the page address with the error text in brackets.
    s.web->finishLoad({}, false, QStringLiteral("Connection refused"));
    QVERIFY(s.status().contains(
        QStringLiteral("Page not loaded: https://demo.example/ (Connection refused)")));
}

// QTEST_MAIN runs the tests inside a GUI application, which the widgets need.
QTEST_MAIN(TestBrowserScreen)
#include "tst_browserscreen.moc"
