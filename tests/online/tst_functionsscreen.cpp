/*
 * Runs the online functions page inside a whole Application built on a fake platform, checking how
 * connection-manager polls reach the page's labels and signal bars, the status-bar light, the dial
 * animation and the played sounds, and how keys move focus and leave the page. Each test builds
 * its own Shell, so no state carries over between tests. Tests change the fake manager's state
 * through modem() and then call xsman().poll() or onlineWatch().tick() themselves instead of
 * waiting on timers. Key tests call enter() first so the page has slid fully in.
 */
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/keycodes.h"
#include "input/canmodule.h"
#include "input/carstatusview.h"
#include "input/dispatcher.h"
#include "online/functionsscreen.h"
#include "online/onlineip.h"
#include "online/onlinemodule.h"
#include "online/weatherscreen.h"
#include "online/xsman.h"
#include "shell/application.h"
#include "shell/lookmodule.h"
#include "shell/mainwindow.h"
#include "shell/navigator.h"
#include "shell/statusbar.h"
#include "shell/statusbarwidgets.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmo;

namespace {

// Member order matters: home and fake are declared before app, so both exist while the Application
// is built and are destroyed only after it.
struct Shell
{
    QTemporaryDir home;
    FakePlatform fake;
    std::unique_ptr<Application> app;

    Shell()
    {
        seedTestFolder(home.path());
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        // Both navigator hooks are swapped for lambdas that ignore their argument before
        // FormCreate runs, so anything FormCreate or later code calls through them does nothing.
        app->navigator().blockFor = [](int) {};
        app->navigator().SetBrightness = [](int) {};
        app->FormCreate();
    }
    FunctionsScreen &screen() { return *app->online().functions(); }
    TXSman &xsman() { return app->online().xsman(); }
    FakeConnectionManager &modem() { return fake.connection; }
    void press(quint16 key) { app->dispatcher().PressKey(key); }
    // A key press sets the MinMaxFunctions1 wheel animating; QTRY_VERIFY keeps processing events
    // until it stops, failing after QTest's default timeout, so focus can be read afterwards.
    void settle() { QTRY_VERIFY(!app->wheel(QStringLiteral("MinMaxFunctions1"))->isAnimating()); }
    void enter()
    {
        app->SetScreen(pageOf(ScreenId::Functions));
        TBMW7erMovePanel *panel = screen().mover(QStringLiteral("Functionsmover"));
        panel->MoveIn();
        // Both movers are finished at once so later key presses never wait on a slide.
        finishSlide(panel);
        finishSlide(screen().mover(QStringLiteral("Modemmover")));
    }
    SignalPicture light()
    {
        // The clock tick runs first so the wait light reflects the latest poll before its picture
        // is read.
        app->look().status().ClocktimerTimer();
        return app->look().statusBar()->WaitBar1->picture();
    }
    bool dialling()
    {
        QWidget *animation = app->look().statusBar()->DialUpAnimation;
        // isVisibleTo the parent is used instead of isVisible, so the answer holds in tests that
        // never show the window; shownBars relies on the same check.
        return animation->isVisibleTo(animation->parentWidget());
    }
    int shownBars(const std::array<QLabel *, 5> &bars)
    {
        int n = 0;
        for (QLabel *b : bars)
            n += b->isVisibleTo(b->parentWidget()) ? 1 : 0;
        return n;
    }
};

// Counts the paint events of the widgets it watches.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets each paint still reach its label, so counting does not change what
        // is drawn.
        return false;
    }
};

} // namespace

class TestFunctionsScreen : public QObject
{
    Q_OBJECT
private slots:
    void aManagerArrivingLaterIsUsed()
    {
        Shell s;
        // Before any modem is plugged the manager is not found, its poll timer is off and the
        // light is red.
        QVERIFY(!s.app->online().XSmanFound());
        QVERIFY(!s.xsman().pollTimer().isActive());
        QCOMPARE(s.light(), SignalPicture::Red);
        // Main-menu item 4 does nothing without the manager.
        for (int i = 0; i < 4; ++i)
            s.press(vk::F8);
        s.press(vk::F3);
        s.press(vk::C);
        QTest::qWait(400);
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::Start));

        s.modem().plugModem();
        s.modem().state.deviceState = nmdev::Activated;
        s.modem().state.modemState = mm::Connected;
        // No wait follows setRunning(true): finding the manager and starting its poll timer happen
        // during that call.
        s.modem().setRunning(true);
        QVERIFY(s.app->online().XSmanFound());
        QVERIFY(s.xsman().pollTimer().isActive());
        QVERIFY(s.app->SysMemo->toPlainText().contains(QStringLiteral("Connection manager found")));
        s.xsman().poll();
        QCOMPARE(s.screen().Label111->text(), QStringLiteral("Verbunden"));
        QCOMPARE(s.light(), SignalPicture::Green);
        QVERIFY(!s.dialling());
        s.press(vk::F3);
        s.press(vk::C);
        // The same keys that did nothing before now open the Functions page; QTRY_COMPARE waits
        // for the switch.
        QTRY_COMPARE(s.app->currentScreen(), pageOf(ScreenId::Functions));

        // Gone: the start text, the red light, no more polling.
        s.modem().setRunning(false);
        QVERIFY(!s.xsman().pollTimer().isActive());
        QCOMPARE(s.screen().Label111->text(), TXSman::kNotActive);
        QCOMPARE(s.screen().Label30->text(), TXSman::kNotActive);
        QCOMPARE(s.light(), SignalPicture::Red);
        QVERIFY(s.dialling());
        QVERIFY(!s.app->online().XSmanFound());
    }

    void theStatusReachesEveryLabel()
    {
        Shell s;
        s.modem().plugModem();
        s.modem().state.signalQuality = 30; // level 2
        s.modem().setRunning(true);
        s.xsman().poll();
        FunctionsScreen &f = s.screen();
        QCOMPARE(f.Label111->text(), QStringLiteral("Bereit"));
        QCOMPARE(f.Label30->text(), QStringLiteral("Bereit"));
        QCOMPARE(f.Label112->text(), QStringLiteral("UMTS"));
        QCOMPARE(f.level2->text(), QStringLiteral("UMTS"));
        QCOMPARE(s.app->online().weather()->level4->text(), QStringLiteral("UMTS"));
        QCOMPARE(f.Label113->text(), QStringLiteral("Demo Mobile"));
        QCOMPARE(f.Label70->text(), QStringLiteral("Demo Mobile"));
        QCOMPARE(f.Label114->text(), QStringLiteral("384 kbit/s"));
        QCOMPARE(f.Label56->text(), QStringLiteral("2"));
        // Quality 30 shows two of the five bars in both bar sets, matching the 2 in Label56.
        QCOMPARE(s.shownBars(f.Imagelevel), 2);
        QCOMPARE(s.shownBars(f.Imagelevel11), 2);
        QCOMPARE(s.light(), SignalPicture::Blue);
        QVERIFY(!s.dialling());
        // Raising quality to 64 gives four bars; the Searching state turns the light red and shows
        // the dial animation both in the status bar and on the page.
        s.modem().state.signalQuality = 64;
        s.modem().state.modemState = mm::Searching;
        s.xsman().poll();
        QCOMPARE(s.shownBars(f.Imagelevel), 4);
        QCOMPARE(s.shownBars(f.Imagelevel11), 4);
        QCOMPARE(s.light(), SignalPicture::Red);
        QVERIFY(s.dialling());
        QVERIFY(f.DialUpAnimation->isVisibleTo(f.DialUpAnimation->parentWidget()));
    }

    // The poll runs every second: when nothing changed it writes no label,
    // so nothing on the page repaints; a changed value repaints.
    void anUnchangedPollRepaintsNothing()
    {
        Shell s;
        s.modem().plugModem();
        s.modem().state.signalQuality = 30;
        s.modem().setRunning(true);
        s.enter();
        QWidget *window = s.app->window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        s.xsman().poll();
        FunctionsScreen &f = s.screen();
        QVERIFY(f.Label111->isVisible());
        QTest::qWait(200); // the first poll's paints are done

        // Nine labels plus both five-bar arrays, 19 labels in all, are watched only after the
        // first poll's paints are over.
        PaintCounter counter;
        QList<QLabel *> labels{f.Label56,  f.Label111, f.Label112, f.Label113, f.Label114,
                               f.Label115, f.Label116, f.Label117, f.Label118};
        for (const auto &bars : {f.Imagelevel, f.Imagelevel11})
            labels.append(QList<QLabel *>(bars.begin(), bars.end()));
        for (QLabel *label : std::as_const(labels))
            label->installEventFilter(&counter);
        s.xsman().poll();
        s.xsman().poll();
        QTest::qWait(200);
        // The 200 ms wait gives any queued paint time to arrive before the count is checked.
        QCOMPARE(counter.paints, 0);

        s.modem().state.signalQuality = 64;
        s.xsman().poll();
        QTRY_VERIFY(counter.paints > 0);
    }

    void aNewNetworkTypeIsAnnouncedOnce()
    {
        Shell s;
        s.modem().plugModem();
        s.modem().setRunning(true);
        s.xsman().poll();
        const auto hsdpa = [&] {
            return s.fake.sound.played.filter(QStringLiteral("HSDPA.wav")).size();
        };
        QVERIFY(s.fake.sound.played.last().endsWith(QLatin1String("/UMTS.wav")));
        // Two polls follow this change of access technology, yet HSDPA.wav is recorded only once,
        // and the newest recorded sound carries the async: prefix.
        s.modem().state.accessTechnologies = 1u << 7; // HSUPA
        s.xsman().poll();
        s.xsman().poll();
        QCOMPARE(hsdpa(), 1);
        QVERIFY(s.fake.sound.played.last().startsWith(QLatin1String("async:")));
    }

    void theButtonsDialAndHangUp()
    {
        Shell s;
        s.modem().plugModem();
        s.modem().setRunning(true);
        s.xsman().poll();
        s.enter();
        QCOMPARE(s.screen().focusedButton(), 0);
        s.press(vk::F3);
        s.press(vk::C); // Connect
        s.settle();
        QVERIFY(s.xsman().AutoConnect);
        s.xsman().poll();
        // Connect sets AutoConnect, and only the next poll makes the manager's single activate
        // call.
        QCOMPARE(s.modem().calls, QStringList{"activate:"});
        s.modem().pending = false;
        s.modem().state.modemState = mm::Connecting;
        s.xsman().poll();
        s.press(vk::F8);
        s.press(vk::F3);
        s.press(vk::C); // Disconnect while dialling
        s.settle();
        QVERIFY(!s.xsman().AutoConnect);
        QCOMPARE(s.modem().calls, (QStringList{"activate:", "deactivate"}));
        s.modem().state.modemState = mm::Registered;
        s.xsman().poll();
        // With AutoConnect cleared, the poll in the Registered state makes no further call, so the
        // list stays at two.
        QCOMPARE(s.modem().calls.size(), 2);
    }

    void connectWithoutTheManager()
    {
        Shell s;
        s.enter();
        // Clicking the first button with no manager writes the not-found text to both status
        // labels and leaves AutoConnect off.
        s.screen().EkImgBtn1Click();
        QCOMPARE(s.screen().Label111->text(), QStringLiteral("XS Manager not found"));
        QCOMPARE(s.screen().Label30->text(), QStringLiteral("XS Manager not found"));
        QVERIFY(!s.xsman().AutoConnect);
    }

    // Page 18's keys through the dispatcher; each stops.
    void keys_data()
    {
        // Rows give the keys pressed, the button index expected to hold focus and the screen
        // expected afterwards; F8 moves focus down and F9 up, stopping at 2 and 0, and F3 then C
        // on Return, or F3 then Q, ends on Start.
        QTest::addColumn<QList<quint16>>("keys");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("screen");
        QTest::newRow("F8") << QList<quint16>{vk::F8} << 1 << pageOf(ScreenId::Functions);
        QTest::newRow("F8 F8 F8 stops at Return")
            << QList<quint16>{vk::F8, vk::F8, vk::F8} << 2 << pageOf(ScreenId::Functions);
        QTest::newRow("F9 stops at Connect")
            << QList<quint16>{vk::F9} << 0 << pageOf(ScreenId::Functions);
        QTest::newRow("F8 F9") << QList<quint16>{vk::F8, vk::F9} << 0
                               << pageOf(ScreenId::Functions);
        QTest::newRow("Return") << QList<quint16>{vk::F8, vk::F8, vk::F3, vk::C} << 2
                                << pageOf(ScreenId::Start);
        QTest::newRow("Q") << QList<quint16>{vk::F3, vk::Q} << 0 << pageOf(ScreenId::Start);
    }
    void keys()
    {
        QFETCH(QList<quint16>, keys);
        QFETCH(int, screen);
        Shell s;
        s.enter();
        for (quint16 key : keys)
            s.press(key);
        s.settle();
        QTEST(s.screen().focusedButton(), "focus");
        TBMW7erMovePanel *panel = s.screen().mover(QStringLiteral("Functionsmover"));
        // Finishing the slide before the screen check keeps rows that leave the page from
        // depending on the slide's timing.
        finishSlide(panel);
        QCOMPARE(s.app->currentScreen(), screen);
    }

    void anAddressChangeShowsWithoutSound()
    {
        Shell s;
        s.modem().primary = QStringLiteral("10.64.0.2");
        const int sounds = s.fake.sound.played.size();
        s.app->online().onlineWatch().tick();
        // Each onlineWatch tick copies the primary address to Label118; an address change alone
        // plays no sound.
        QCOMPARE(s.screen().Label118->text(), QStringLiteral("10.64.0.2"));
        s.modem().primary = QStringLiteral("10.64.0.3");
        s.app->online().onlineWatch().tick();
        QCOMPARE(s.screen().Label118->text(), QStringLiteral("10.64.0.3"));
        QCOMPARE(s.fake.sound.played.size(), sounds);
        // Changing network makes the next tick play disconnected.wav, exactly one new sound.
        s.modem().network = 20;
        s.app->online().onlineWatch().tick();
        QVERIFY(s.fake.sound.played.last().endsWith(QLatin1String("/disconnected.wav")));
        QCOMPARE(s.fake.sound.played.size(), sounds + 1);
    }

    void theTitleRunsTheParkDistanceTest()
    {
        Shell s;
        s.app->SetScreen(pageOf(ScreenId::Functions));
        QTest::mouseClick(s.screen().title(), Qt::LeftButton);
        // Clicking the title sets the car status distance bars, checked here at the first and the
        // eighth bar.
        QCOMPARE(s.app->can().carStatus()->distanceBar(0)->position(), 79);
        QCOMPARE(s.app->can().carStatus()->distanceBar(7)->position(), 228);
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestFunctionsScreen)
#include "tst_functionsscreen.moc"
