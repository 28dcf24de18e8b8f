/*
 * Tests the status bar of the main menu and the look-related settings pages, with each widget
 * built on its own over a FakeSoundPlayer and a Core rather than through the whole program. TopBar
 * builds the bar, its status widgets and a StatusIndicators whose clock, date format and locale
 * are fixed, so the texts are exact. Hooks such as chooseColor, chooseFolder, showDiskCapacity and
 * showMainPicture are replaced by lambdas that record calls or return chosen answers, so no dialog
 * opens. Drawing is checked by grabbing or rendering widgets into QImages and testing pixels with
 * the small helpers in the anonymous namespace.
 */
#include "controls/skinpanel.h"
#include "controls/textlistbox.h"
#include "core/core.h"
#include "platform/audio.h"
#include "platform/gamma.h"
#include "shell/colorbinding.h"
#include "shell/colorscheme.h"
#include "shell/connectoroverlay.h"
#include "shell/lookpages.h"
#include "shell/settings.h"
#include "shell/statusbar.h"
#include "shell/statusbarwidgets.h"
#include "support/fakeplatform.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace velmo;

// Registers ConnectorList with the meta-type system so QTest can use it as a data column in
// connectorLine_data.
Q_DECLARE_METATYPE(velmo::ConnectorList)

namespace {

// Two distinct colours, so each check can tell whether a control received the menu text colour or
// the skin colour.
constexpr ColorRef MenuText = 0x00112233;
constexpr ColorRef Skin = 0x00445566;
// The scheme's fixed frame colour, which list frames and connector lines are expected to be
// painted in.
const QColor Frame = toQColor(ColorScheme::FrameColorValue);

// True only if the file opened, with any old content truncated, and every byte was written. The
// load test rewrites the same path to change the counters between readings.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// The main menu's top bar with the status controls on it, and the status
// logic writing into them at a fixed moment.
struct TopBar
{
    // sound is declared before core because core is built from its address, and members are
    // initialised in declaration order.
    FakeSoundPlayer sound;
    Core core{&sound};
    // bar is the Qt parent of the StatusBarWidgets and deletes them, so widgets is a plain
    // pointer. status is declared after bar and so is destroyed first, while the widgets it refers
    // to still exist.
    TEZTexturePanel bar;
    StatusBarWidgets *widgets;
    std::unique_ptr<StatusIndicators> status;

    // procStat is the processor counter file that StatusIndicators reads; the load test passes a
    // temporary file so that it controls the counters.
    explicit TopBar(const QString &procStat = QStringLiteral("/proc/stat"))
    {
        // 640 by 66 is the bar the layout test checks against, including its free area between x
        // 170 and 470.
        bar.setGeometry(0, 0, 640, 66);
        bar.setColor(QColor(20, 30, 40));
        widgets = new StatusBarWidgets(&bar);
        status = std::make_unique<StatusIndicators>(core, *widgets, procStat);
        // The fixed clock, short date format and German locale make the clock and date texts
        // exact. The German locale also gives the month name in the long format checked later.
        status->now = [] { return QDateTime(QDate(2008, 12, 10), QTime(9, 5, 42)); };
        status->shortDateFormat = QStringLiteral("dd.MM.yyyy");
        status->locale = QLocale(QLocale::German, QLocale::Germany);
    }
};

// Whether anything but the bar's own colour was painted inside `r`.
bool paintedIn(const QImage &image, const QRect &r, const QColor &background)
{
    // The bounds are inclusive because QRect's right and bottom are the last pixels inside it; the
    // loop returns at the first pixel that differs.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) != background)
                return true;
    return false;
}

QImage renderOnly(QWidget *w, const QSize &size)
{
    // The image is filled with transparency so that pixels the widget leaves alone keep alpha 0.
    // Empty render flags draw neither the window background nor child widgets, so only the
    // widget's own painting shows.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

int opaquePixels(const QImage &image)
{
    // Counts every pixel with any alpha, faint anti-aliased edge pixels included.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) != 0;
    return n;
}

QString writeJpeg(const QTemporaryDir &dir, const QString &name, const QColor &color)
{
    // A 32 by 24 picture of one colour, whose centre pixel at 16, 12 is what the tests sample.
    // Returns an empty string when saving as JPG fails, which the caller checks.
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    return image.save(path, "JPG") ? path : QString();
}

bool closeTo(const QColor &a, const QColor &b)
{
    // JPEG is lossy, so colours are compared per channel with a tolerance below 12 instead of
    // exactly.
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 &&
           qAbs(a.blue() - b.blue()) < 12;
}

} // namespace

class TestLookWidgets : public QObject
{
    Q_OBJECT
private slots:
    // Maps the skin's font family to installed fonts, so labels measure and draw with a real font
    // in the fit checks.
    void initTestCase()
    {
        // As the program does: the skin's font family by a Debian stand-in.
        QFont::insertSubstitutions(
            QStringLiteral("BMW Velmo/B7"),
            {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    }
    void statusBarShowsClockAndSignal();
    void statusBarKeepsTitleAreaFree();
    void statusBarProcessorLoad();
    void overlaysExcludeEachOther();
    void bindingColoursControlsByName();
    void colourSlotClick();
    void colourSchemeStep_data();
    void colourSchemeStep();
    void skinColourAndFolder();
    void screenPageBrightness();
    void wallpaperSteps();
    void connectorLine_data();
    void connectorLine();
    void connectorOverPage();
};

void TestLookWidgets::statusBarShowsClockAndSignal()
{
    TopBar top;
    QString panel95;
    QImage copied;
    top.widgets->setPanel95 = [&](const QString &t) { panel95 = t; };
    top.widgets->copySignalPicture = [&](const QImage &i) { copied = i; };
    // One clock tick fills the time and date labels, hands the time to setPanel95 and hands the
    // signal picture to copySignalPicture.
    top.status->ClocktimerTimer();

    // The time label carries a leading space and the date label a trailing one, while the copy of
    // the time passed to setPanel95 has neither.
    QCOMPARE(top.widgets->timelabel1->text(), QStringLiteral(" 09:05"));
    QCOMPARE(top.widgets->DateLabel1->text(), QStringLiteral("Wednesday,10.12.2008 "));
    QCOMPARE(panel95, QStringLiteral("09:05"));
    QCOMPARE(top.widgets->GPSLabel->text(), QStringLiteral("G"));
    QCOMPARE(top.widgets->CANLabel->text(), QStringLiteral("C"));
    QCOMPARE(top.widgets->gpsColor(), QColor(Qt::red));
    QCOMPARE(top.widgets->canColor(), QColor(Qt::red));
    // Outside texts are never taken as markup.
    QCOMPARE(top.widgets->DateLabel1->textFormat(), Qt::PlainText);

    // No connection manager yet: red signal, the dialling animation runs,
    // and the copies get the same picture.
    QCOMPARE(top.widgets->WaitBar1->picture(), SignalPicture::Red);
    QVERIFY(top.widgets->DialUpAnimation->isVisibleTo(&top.bar));
    QCOMPARE(copied, top.widgets->WaitBar1->image());
    // The copy must differ from the green drawing, so it is the red picture and not a green one.
    QVERIFY(copied != TSignalPicture::drawnPicture(SignalPicture::Green, copied.size()));

    // connectionState now reports a running and connected manager, so the next tick turns the
    // signal green and hides the dialling animation.
    top.status->connectionState = [] {
        ConnectionState s;
        s.running = s.connected = true;
        return s;
    };
    top.status->ClocktimerTimer();
    QCOMPARE(top.widgets->WaitBar1->picture(), SignalPicture::Green);
    QVERIFY(!top.widgets->DialUpAnimation->isVisibleTo(&top.bar));
    QCOMPARE(copied, TSignalPicture::drawnPicture(SignalPicture::Green, copied.size()));

    // The texts fit their labels and are really drawn on the bar.
    for (QLabel *label : {top.widgets->timelabel1, static_cast<QLabel *>(top.widgets->DateLabel1)})
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->objectName()));
    // A long date format is shrunk to fit rather than cut.
    top.status->shortDateFormat = QStringLiteral("d. MMMM yyyy");
    top.status->ClocktimerTimer();
    QCOMPARE(top.widgets->DateLabel1->text(), QStringLiteral("Wednesday,10. Dezember 2008 "));
    QVERIFY(top.widgets->DateLabel1->fontMetrics().horizontalAdvance(
                top.widgets->DateLabel1->text()) <= top.widgets->DateLabel1->width());

    // grab paints the bar together with its children. Each label and the signal picture must leave
    // at least one pixel that differs from the bar colour.
    const QImage image = top.bar.grab().toImage();
    QVERIFY(paintedIn(image, top.widgets->timelabel1->geometry(), top.bar.color()));
    QVERIFY(paintedIn(image, top.widgets->DateLabel1->geometry(), top.bar.color()));
    QVERIFY(paintedIn(image, top.widgets->WaitBar1->geometry(), top.bar.color()));
}

// With the speed shield shown, every child must lie inside the bar and keep clear of x 170 to 470.
// Requiring at least eight children keeps the loop from passing on an empty bar.
void TestLookWidgets::statusBarKeepsTitleAreaFree()
{
    TopBar top;
    top.widgets->setSpeedShieldVisible(true);
    const QList<QWidget *> children = top.bar.findChildren<QWidget *>();
    QVERIFY(children.size() >= 8);
    for (QWidget *w : children) {
        const QRect g = w->geometry();
        QVERIFY2(top.bar.rect().contains(g), qPrintable(w->objectName()));
        QVERIFY2(g.right() < 170 || g.left() > 470, qPrintable(w->objectName()));
    }
    // Time and date at the right end.
    QVERIFY(top.widgets->timelabel1->geometry().right() > 600);
    QVERIFY(top.widgets->DateLabel1->geometry().right() > 600);
}

void TestLookWidgets::statusBarProcessorLoad()
{
    QTemporaryDir dir;
    const QString stat = dir.filePath(QStringLiteral("stat"));
    // The first reading has user 100, system 100 and idle 800. The second adds 30 user, 30 system
    // and 40 idle, so 60 of the 100 new ticks are busy and the bar is expected to show 60.
    QVERIFY(writeFile(stat, "cpu0 100 0 100 800 0 0 0 0 0 0\n"));
    TopBar top(stat);
    QVERIFY(writeFile(stat, "cpu0 130 0 130 840 0 0 0 0 0 0\n")); // 60 of 100 busy
    top.status->CPUTimerTimer();
    QCOMPARE(top.widgets->CPUBar->position(), 60);

    // An unreadable counter leaves the bar as it was.
    QVERIFY(QFile::remove(stat));
    top.status->CPUTimerTimer();
    QCOMPARE(top.widgets->CPUBar->position(), 60);

    // The bar draws its share: the left 60 % in the bar colour.
    top.widgets->CPUBar->setGeometry(0, 0, 100, 4);
    top.widgets->CPUBar->setBarColor(Qt::green);
    top.widgets->CPUBar->setBackgroundColor(Qt::black);
    const QImage bar = top.widgets->CPUBar->grab().toImage();
    QCOMPARE(bar.pixelColor(59, 2), QColor(Qt::green));
    QCOMPARE(bar.pixelColor(60, 2), QColor(Qt::black));
}

void TestLookWidgets::overlaysExcludeEachOther()
{
    FakeSoundPlayer sound;
    Core core(&sound);
    QWidget window;
    window.resize(640, 480);
    auto *connection = new InternetConnectionPanel(&window);
    auto *tacho = new TachoPanel(&window);
    TopBar top;
    top.widgets->connectionPanel = connection;
    // 80 << 30 and 20 << 30 bytes are 80 and 20 GiB. 20 of 80 is 25 % free, and the progress bar
    // shows 75, the used share.
    top.status->measureDisk = [](const QString &) { return DiskCapacity{80LL << 30, 20LL << 30}; };
    // The toggles keep at most one of the two overlays shown. showDiskCapacity runs only when the
    // connection panel is brought up, as the refreshed counter checks.
    OverlayToggles toggles(connection, tacho);
    int refreshed = 0;
    toggles.showDiskCapacity = [&] {
        ++refreshed;
        top.status->ShowDiskCapacity(QStringLiteral("/music"));
    };

    QVERIFY(connection->isHidden());
    QVERIFY(tacho->isHidden());
    QCOMPARE(connection->geometry(), QRect(0, 0, 640, 480));
    QCOMPARE(tacho->geometry(), QRect(0, 0, 640, 480));
    // Before any data arrives, the tacho's big labels read n/a.
    for (QLabel *l :
         {static_cast<QLabel *>(tacho->NAV_SOG_BIG), static_cast<QLabel *>(tacho->NAV_HEIGHT_BIG),
          static_cast<QLabel *>(tacho->NAV_COG_Computed_big),
          static_cast<QLabel *>(tacho->GearDisplay)})
        QCOMPARE(l->text(), QStringLiteral("n/a"));

    toggles.toggleConnectionPanel(); // F12
    QVERIFY(!connection->isHidden());
    QVERIFY(tacho->isHidden());
    QCOMPARE(refreshed, 1);
    QCOMPARE(connection->Label104->text(), QStringLiteral("80 GB tot., 20 GB free (25 % free)"));
    QCOMPARE(connection->QProgressBar1->value(), 75);

    toggles.toggleTachoPanel(); // F6 over the connection overlay
    QVERIFY(connection->isHidden());
    QVERIFY(!tacho->isHidden());
    toggles.toggleTachoPanel(); // F6 again: both away
    QVERIFY(connection->isHidden());
    QVERIFY(tacho->isHidden());

    toggles.toggleTachoPanel();
    toggles.toggleConnectionPanel(); // F12 over the tacho
    QVERIFY(!connection->isHidden());
    QVERIFY(tacho->isHidden());
    QCOMPARE(refreshed, 2);
    toggles.toggleConnectionPanel();
    QVERIFY(connection->isHidden());
    QVERIFY(tacho->isHidden());
    QCOMPARE(refreshed, 2); // hiding does not measure

    // The close button hides the overlay.
    toggles.showConnectionPanel();
    QTest::mouseClick(connection->closeButton, Qt::LeftButton);
    QVERIFY(connection->isHidden());

    // A click on a big label asks for the demo values.
    int clicks = 0;
    QObject::connect(tacho, &TachoPanel::labelClicked, [&] { ++clicks; });
    QTest::mouseClick(tacho->GearDisplay, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void TestLookWidgets::bindingColoursControlsByName()
{
    Settings settings;
    settings.MenuTextColor = MenuText;
    settings.SkinColor = Skin;
    ColorScheme scheme(settings);
    QWidget window;
    TopBar top;
    // The bar is moved under window so that bindAll also reaches its status widgets by name.
    top.bar.setParent(&window);
    auto *menu = new TBMW7erListbox_nofile(&window);
    menu->setObjectName(QStringLiteral("StartMenueBox"));
    auto *schemes = new TRadioGroup({QStringLiteral("1"), QStringLiteral("2")}, 2, &window);
    schemes->setObjectName(QStringLiteral("RadioGroup2"));
    auto *shortLived = new QLabel(&window);
    shortLived->setObjectName(QStringLiteral("Label48"));

    // bindAll registers the window's named descendants once; changecolors applies the scheme
    // later. The label deleted in between must be passed over.
    ColorBinding::bindAll(scheme.registry, &window);
    delete shortLived; // gone before the colours come: skipped, no crash
    scheme.changecolors();

    QCOMPARE(top.widgets->timelabel1->palette().color(QPalette::WindowText), toQColor(MenuText));
    QCOMPARE(top.widgets->DateLabel1->palette().color(QPalette::WindowText), toQColor(MenuText));
    QCOMPARE(top.widgets->CPUBar->barColor(), toQColor(MenuText));
    QCOMPARE(top.widgets->CPUBar->backgroundColor(), toQColor(Skin));
    QCOMPARE(menu->BrickColor(), toQColor(Skin));
    QCOMPARE(menu->FrameColor(), Frame);
    QCOMPARE(menu->fontColor(), toQColor(MenuText));
    QCOMPARE(schemes->button(1)->palette().color(QPalette::WindowText), toQColor(MenuText));
    // The status letters keep their own colours.
    QCOMPARE(top.widgets->gpsColor(), QColor(Qt::red));
}

void TestLookWidgets::colourSlotClick()
{
    FakeSoundPlayer sound;
    Core core(&sound);
    Settings settings;
    settings.MenuTextColor = MenuText;
    // before is a copy of the slot colours, so later checks compare against the values from before
    // any click.
    const auto before = settings.cpx;
    ColorScheme scheme(settings);
    ColorSettingsPage page(scheme, settings, core);
    // chooseColor records the colour it was offered and returns answer; resetting answer later
    // makes it act like a cancelled dialog.
    std::optional<QColor> answer = QColor(1, 2, 3);
    QColor offered;
    page.dialogs.chooseColor = [&](const QColor &initial) {
        offered = initial;
        return answer;
    };
    page.resize(640, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // cpx[2] is the page's third slot. The dialog must be offered that slot's current colour, and
    // only settings.cpx[2] takes the answer.
    QTest::mouseClick(page.cpx[2], Qt::LeftButton); // cpx3
    QCOMPARE(offered, toQColor(before[2]));
    for (std::size_t i = 0; i < before.size(); ++i)
        QCOMPARE(settings.cpx[i], i == 2 ? fromQColor(QColor(1, 2, 3)) : before[i]);
    QCOMPARE(page.cpx[2]->color(), QColor(1, 2, 3));
    QCOMPARE(settings.MenuTextColor, MenuText); // only the next scheme step takes it

    // Cancelled: nothing changes.
    answer.reset();
    QTest::mouseClick(page.cpx[4], Qt::LeftButton);
    QCOMPARE(settings.cpx[4], before[4]);
    QCOMPARE(page.cpx[4]->color(), toQColor(before[4]));
}

// A start of -1 means no item is selected, and both directions then pick item 0. Steps stop at the
// ends rather than wrap: back from 0 stays at 0, and forward from 9, the last item, stays at 9.
void TestLookWidgets::colourSchemeStep_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("item");
    QTest::newRow("none, next: first") << -1 << 1 << 0;
    QTest::newRow("none, previous: first") << -1 << -1 << 0;
    QTest::newRow("next") << 2 << 1 << 3;
    QTest::newRow("previous") << 2 << -1 << 1;
    QTest::newRow("below the first stays") << 0 << -1 << 0;
    QTest::newRow("beyond the last stays") << 9 << 1 << 9;
}

void TestLookWidgets::colourSchemeStep()
{
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, item);
    FakeSoundPlayer sound;
    Core core(&sound);
    Settings settings;
    settings.MenuTextColor = MenuText; // matches no slot
    ColorScheme scheme(settings);
    ColorRef seen = 0;
    scheme.registry.add(QStringLiteral("timelabel1"), ColorRole::Font,
                        [&](ColorRef c) { seen = c; });
    ColorSettingsPage page(scheme, settings, core);
    // No slot matches the menu text colour, so the group starts with no item selected.
    QCOMPARE(page.RadioGroup2->itemIndex(), -1);
    page.RadioGroup2->setItemIndex(start);

    // stepColourScheme returns the new index and checks its button. It also copies that slot's
    // colour into MenuTextColor and runs changecolors, which feeds the registered timelabel1
    // callback.
    QCOMPARE(page.stepColourScheme(delta), item);
    QCOMPARE(page.RadioGroup2->itemIndex(), item);
    QVERIFY(page.RadioGroup2->button(item)->isChecked());
    QCOMPARE(settings.MenuTextColor, settings.cpx[std::size_t(item)]);
    QCOMPARE(seen, settings.cpx[std::size_t(item)]); // changecolors ran
}

void TestLookWidgets::skinColourAndFolder()
{
    FakeSoundPlayer sound;
    Core core(&sound);
    core.SkinFolder = QStringLiteral("/opt/velmo/skin/");
    Settings settings;
    ColorScheme scheme(settings);
    ColorRef cpuBack = 0;
    scheme.registry.add(QStringLiteral("CPUBar"), ColorRole::Background,
                        [&](ColorRef c) { cpuBack = c; });
    ColorSettingsPage page(scheme, settings, core);
    QStringList calls;
    page.saveSettings = [&] { calls << QStringLiteral("save ") + settings.Edit19; };
    page.restart = [&] { calls << QStringLiteral("restart"); };

    // A cancelled colour dialog leaves SkinColor as it was and calls no registered callback, so
    // cpuBack stays 0.
    page.dialogs.chooseColor = [](const QColor &) { return std::optional<QColor>(); };
    const ColorRef oldSkin = settings.SkinColor;
    page.Panel39Click();
    QCOMPARE(settings.SkinColor, oldSkin);
    QCOMPARE(cpuBack, ColorRef(0));

    page.dialogs.chooseColor = [](const QColor &) {
        return std::optional<QColor>(QColor(9, 8, 7));
    };
    // A chosen colour goes into SkinColor and the panel, and through changecolors into the CPUBar
    // background callback.
    page.Panel39Click();
    QCOMPARE(settings.SkinColor, fromQColor(QColor(9, 8, 7)));
    QCOMPARE(page.Panel39->color(), QColor(9, 8, 7));
    QCOMPARE(cpuBack, settings.SkinColor);

    QString offered;
    // The folder dialog starts at core.SkinFolder. An empty answer counts as cancelled: no save,
    // no restart, and the folder is unchanged.
    page.dialogs.chooseFolder = [&](const QString &start) {
        offered = start;
        return QString();
    };
    page.SkinchooseClick();
    QCOMPARE(offered, QStringLiteral("/opt/velmo/skin/"));
    QVERIFY(calls.isEmpty());
    QCOMPARE(core.SkinFolder, QStringLiteral("/opt/velmo/skin/"));

    page.dialogs.chooseFolder = [](const QString &) { return QStringLiteral("/home/u/night"); };
    // A chosen folder goes into Edit19 as given and into SkinFolder with a trailing slash added.
    // The settings are saved before the restart, and the save already sees the new Edit19.
    page.SkinchooseClick();
    QCOMPARE(settings.Edit19, QStringLiteral("/home/u/night"));
    QCOMPARE(core.SkinFolder, QStringLiteral("/home/u/night/"));
    QCOMPARE(calls, QStringList({QStringLiteral("save /home/u/night"), QStringLiteral("restart")}));
}

void TestLookWidgets::screenPageBrightness()
{
    FakeSoundPlayer sound;
    Core core(&sound);
    FakeDisplayGamma gamma;
    BrightnessKnob knob(core, gamma);
    ScreenSettingsPage page(knob);
    // Building the page shows STD, applies nothing to the display and leaves Knob1 hidden.
    QCOMPARE(page.brightnessText(), QStringLiteral("STD"));
    QVERIFY(gamma.applied.isEmpty()); // showing the page touches no display
    QVERIFY(page.Knob1->isHidden());

    // The turn knob position is the knob position minus 128: 136 gives 8, shown as +8, and 128
    // gives 0, shown as STD. Each change applies brightnessRamp of the knob position to the
    // display's gamma.
    knob.setPosition(136);
    QCOMPARE(page.AudiTurnKnob3->position(), 8);
    QCOMPARE(page.Knob1->value(), 136);
    QCOMPARE(page.brightnessText(), QStringLiteral("+8"));
    QCOMPARE(gamma.applied.last().red, brightnessRamp(136));

    knob.setPosition(128);
    QCOMPARE(page.brightnessText(), QStringLiteral("STD"));
    QCOMPARE(page.AudiTurnKnob3->position(), 0);
    QCOMPARE(page.AudiTurnKnob3->pointerAngle(), 0.0);
    QCOMPARE(page.Knob1->value(), 128);
    const GammaRamp normal = brightnessRamp(128);
    QCOMPARE(gamma.applied.last().red, normal);
    QCOMPARE(gamma.applied.last().green, normal);
    QCOMPARE(gamma.applied.last().blue, normal);
    // Pins the neutral ramp to a fixed value, so the check does not rest on brightnessRamp alone.
    QCOMPARE(normal[1], quint16(256));

    // The far end of the knob, and the mouse wheel on the turn knob.
    knob.setPosition(0);
    QCOMPARE(page.AudiTurnKnob3->position(), -128);
    QCOMPARE(page.AudiTurnKnob3->pointerAngle(), -135.0);
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page.AudiTurnKnob3, &up);
    QCOMPARE(knob.position(), 8);
    QCOMPARE(page.brightnessText(), QStringLiteral("-120"));
    QCOMPARE(gamma.applied.last().red, brightnessRamp(8));

    // No ramp on this display: the knob still moves, nothing is applied.
    gamma.available = false;
    const qsizetype count = gamma.applied.size();
    knob.setPosition(128);
    QCOMPARE(gamma.applied.size(), count);
    QCOMPARE(page.brightnessText(), QStringLiteral("STD"));
}

void TestLookWidgets::wallpaperSteps()
{
    QTemporaryDir dir;
    const QString red = writeJpeg(dir, QStringLiteral("a.jpg"), Qt::red);
    const QString blue = writeJpeg(dir, QStringLiteral("b.jpg"), Qt::blue);
    QVERIFY(!red.isEmpty() && !blue.isEmpty());
    const QString broken = dir.filePath(QStringLiteral("c.jpg"));
    QVERIFY(writeFile(broken, "not a picture"));

    FakeSoundPlayer sound;
    Core core(&sound);
    Settings settings;
    // The page works on these two variables: the test later replaces files and reads index
    // directly.
    QStringList files{red, blue};
    int index = 0;
    MainImageSettingsPage page(core, settings, files, index);
    QImage shown;
    page.showMainPicture = [&](const QImage &i) { shown = i; };
    // Samples the centre pixel of the preview picture.
    const auto previewColour = [&] { return page.Image14->pixmap().toImage().pixelColor(16, 12); };

    // Stepping moves index, stores the new path in Edit1, and shows the picture both through
    // showMainPicture and in the preview.
    QVERIFY(page.stepPicture(+1)); // Next
    QCOMPARE(index, 1);
    QCOMPARE(settings.Edit1, blue);
    QVERIFY(closeTo(shown.pixelColor(16, 12), Qt::blue));
    QVERIFY(closeTo(previewColour(), Qt::blue));

    // Button21 steps forward and wraps from the last entry to the first; Button22 steps back and
    // wraps from the first to the last.
    QTest::mouseClick(page.Button21, Qt::LeftButton); // Next past the end
    QCOMPARE(index, 0);
    QCOMPARE(settings.Edit1, red);
    QVERIFY(closeTo(shown.pixelColor(16, 12), Qt::red));

    QTest::mouseClick(page.Button22, Qt::LeftButton); // Prev before the start
    QCOMPARE(index, 1);
    QCOMPARE(settings.Edit1, blue);
    QVERIFY(closeTo(previewColour(), Qt::blue));

    // An entry that cannot be loaded: the path is taken, the picture stays.
    files = {red, broken};
    QVERIFY(page.stepPicture(+1)); // wraps to the red one
    QCOMPARE(index, 0);
    shown = QImage();
    // Stepping onto the broken file returns false. index and Edit1 still take it, but shown stays
    // null because showMainPicture is not called, and the preview keeps the red picture.
    QVERIFY(!page.stepPicture(+1));
    QCOMPARE(index, 1);
    QCOMPARE(settings.Edit1, broken);
    QVERIFY(shown.isNull());
    QVERIFY(closeTo(previewColour(), Qt::red));

    // An empty list changes nothing but the index.
    files.clear();
    // With no files, stepping returns false and Edit1 keeps the broken path.
    QVERIFY(!page.stepPicture(-1));
    QCOMPARE(settings.Edit1, broken);
}

void TestLookWidgets::connectorLine_data()
{
    QTest::addColumn<ConnectorList>("kind");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("drawn");
    // Rows count from the list's top index. With top 0, rows 0 and 6 get a line and row 7 gets
    // none; scrolled to top 4, the selected row 9 is visible row 5 and gets a line.
    QTest::newRow("menu row 0") << ConnectorList::Menu << 0 << 0 << true;
    QTest::newRow("menu row 6") << ConnectorList::Menu << 6 << 0 << true;
    QTest::newRow("menu row 7") << ConnectorList::Menu << 7 << 0 << false;
    QTest::newRow("feature row 0") << ConnectorList::Feature << 0 << 0 << true;
    QTest::newRow("feature row 7") << ConnectorList::Feature << 7 << 0 << false;
    QTest::newRow("feature scrolled") << ConnectorList::Feature << 9 << 4 << true;
    QTest::newRow("lifted row 2") << ConnectorList::FeatureLifted << 2 << 0 << true;
}

void TestLookWidgets::connectorLine()
{
    QFETCH(ConnectorList, kind);
    QFETCH(int, selected);
    QFETCH(int, top);
    QFETCH(bool, drawn);

    QWidget page;
    page.resize(640, 480);
    auto *list = new TBMW7erListbox_nofile(&page);
    // The menus sit where the menu screens put them; the feature lists at
    // the left edge, so the wheel's end of the line falls inside them.
    list->setGeometry(kind == ConnectorList::Menu ? QRect(160, 69, 480, 450)
                                                  : QRect(0, 40, 600, 440));
    for (int i = 0; i < 12; ++i)
        list->addItem(QStringLiteral("Item %1").arg(i));
    list->setFrameColor(Frame);
    // The overlay is a child of the list, covers exactly the list's rect and lets mouse events
    // through to the list.
    auto *overlay = new ConnectorOverlay(list, kind);
    QCOMPARE(overlay->geometry(), list->rect());
    QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The list holds 12 items, so it can scroll to each top index used in the data; the next check
    // confirms that setTopIndex took effect.
    list->setItemIndex(selected);
    list->setTopIndex(top);
    QCOMPARE(list->topIndex(), top);

    // renderOnly draws just the overlay, so every opaque pixel belongs to the line.
    const QImage image = renderOnly(overlay, overlay->size());
    if (!drawn) {
        QVERIFY(!overlay->currentLine());
        QCOMPARE(opaquePixels(image), 0);
        return;
    }
    // The expected line comes from connectorRow and connectorLine applied to the list's geometry,
    // and the overlay must agree on start and end.
    const std::optional<ConnectorLine> expected =
        velmo::connectorLine(kind, connectorRow(kind, selected, top), list->geometry());
    QVERIFY(expected);
    const ConnectorLine line = *overlay->currentLine();
    QCOMPARE(line.start, expected->start);
    QCOMPARE(line.end, expected->end);
    // Five points must lie inside the overlay and be painted in the frame colour: both ends, the
    // bend, and the midpoints of the two segments.
    for (const QPoint &p : {line.start, line.bend, line.end, (line.start + line.bend) / 2,
                            (line.bend + line.end) / 2}) {
        QVERIFY2(overlay->rect().contains(p),
                 qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        QCOMPARE(image.pixelColor(p), Frame);
    }
    // Only the line: a thin stroke, nothing else.
    const int length =
        (line.bend - line.start).manhattanLength() + (line.end - line.bend).manhattanLength();
    // Six pixels per unit of path length allows for the stroke's width and anti-aliasing; any
    // other drawing would exceed that bound.
    QVERIFY(opaquePixels(image) <= 6 * length);

    // Switched off (page 1 without its folder panel): nothing.
    overlay->setActive(false);
    QCOMPARE(opaquePixels(renderOnly(overlay, overlay->size())), 0);
}

void TestLookWidgets::connectorOverPage()
{
    // Over the page the line also crosses the wheel left of the list.
    QWidget page;
    page.resize(640, 480);
    auto *list = new TBMW7erListbox_nofile(&page);
    list->setGeometry(160, 69, 480, 450);
    for (int i = 0; i < 8; ++i)
        list->addItem(QStringLiteral("Item %1").arg(i));
    auto *wheel = new QWidget(&page);
    wheel->setGeometry(159, 198, 78, 159);
    // Parented to the page, the overlay covers the whole page, but the line's coordinates stay
    // relative to the list, so the checks add the list's top-left corner.
    auto *overlay = new ConnectorOverlay(list, ConnectorList::Menu, &page);
    QCOMPARE(overlay->geometry(), page.rect());
    list->setItemIndex(3);

    const QImage image = renderOnly(overlay, page.size());
    const ConnectorLine line = *overlay->currentLine();
    const QPoint origin = list->geometry().topLeft();
    // Row 3 of the menus: (240, 262) → (248, 262) → (260, 262), shifted.
    QCOMPARE(line.start + origin, QPoint(240 - 162, 262 - 67) + origin);
    for (const QPoint &p : {line.start, line.bend, line.end})
        QCOMPARE(image.pixelColor(p + origin), Frame);

    // A hidden list has no line.
    list->hide();
    QCOMPARE(opaquePixels(renderOnly(overlay, page.size())), 0);
}

// Runs every private slot of TestLookWidgets inside the QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestLookWidgets)
#include "tst_lookwidgets.moc"
