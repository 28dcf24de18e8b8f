/*
 * Checks the colour scheme and the helpers beside it without starting the application. A Scheme
 * helper registers callbacks by control name and role, runs changecolors and records each colour
 * handed out, so tests compare what each control received against MenuText, Skin or fixed colours.
 * Other tests call free functions directly: Windows locale ids and the weather language picked
 * from them, colour slots, the brightness knob with a fake gamma, wallpaper stepping, and the
 * connector lines from a page to its list. Settings are read when changecolors runs, so changing
 * them between runs recolours at the next run.
 */
#include "core/core.h"
#include "platform/gamma.h"
#include "shell/colorscheme.h"
#include "shell/settings.h"
#include "support/fakeplatform.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace velmo;

// Registers the enum and the list type with Qt's meta-type system so QTest data columns and QFETCH
// can carry them.
Q_DECLARE_METATYPE(velmo::ColorRole)
Q_DECLARE_METATYPE(velmo::ConnectorList)

namespace {

// Two distinct made-up colours, so a row's expected value shows whether a control took the menu
// text colour or the skin colour.
constexpr ColorRef MenuText = 0x00112233;
constexpr ColorRef Skin = 0x00445566;

// A scheme whose registry records every colour it hands out.
struct Scheme
{
    // settings is declared before scheme, so it is constructed first and the reference the scheme
    // takes points at a live object.
    Settings settings;
    ColorScheme scheme{settings, QLocale(QLocale::German, QLocale::Germany)};
    QHash<QString, ColorRef> got; // "name/role"

    Scheme()
    {
        // Set after the scheme is built; changecolors reads them when it runs, as the recolouring
        // in lateAndUnknownControls shows.
        settings.MenuTextColor = MenuText;
        settings.SkinColor = Skin;
    }
    void listen(const QString &name, ColorRole role)
    {
        const QString key = name + QLatin1Char('/') + QString::number(int(role));
        // The callback captures this, so the Scheme must outlive every changecolors run; the role
        // goes into the key as its integer value.
        scheme.registry.add(name, role, [this, key](ColorRef c) { got.insert(key, c); });
    }
    std::optional<ColorRef> colour(const QString &name, ColorRole role) const
    {
        const QString key = name + QLatin1Char('/') + QString::number(int(role));
        // nullopt means the callback never ran, which keeps an uncoloured control apart from one
        // that was given black, 0.
        if (!got.contains(key))
            return std::nullopt;
        return got.value(key);
    }
};

} // namespace

class TestColorScheme : public QObject
{
    Q_OBJECT
private slots:
    void changecolorsHandsOut_data();
    void changecolorsHandsOut();
    void namedRangesAreComplete();
    void lateAndUnknownControls();
    void widgetPalette();
    void weatherLanguageTable_data();
    void weatherLanguageTable();
    void localeNumbers_data();
    void localeNumbers();
    void weatherLanguageFromLocale();
    void colourSlots_data();
    void colourSlots();
    void brightnessKnob();
    void wallpaperSteps_data();
    void wallpaperSteps();
    void wallpaperOnFiles();
    void connectorPoints_data();
    void connectorPoints();
    void connectorRowsAndPages();
};

// Each row registers one name and role on a fresh Scheme and names the colour that control must
// receive.
void TestColorScheme::changecolorsHandsOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ColorRole>("role");
    QTest::addColumn<quint32>("colour");
    // Frame colour the menu and webradio rows expect, the same value changecolors leaves in
    // frameColor.
    const quint32 frame = 0x00C6E3FE;
    QTest::newRow("settings panel") << "Panel33" << ColorRole::Background << quint32(0x563700);
    QTest::newRow("exit group") << "RadioGroup1" << ColorRole::Background << quint32(0x563700);
    QTest::newRow("exit group items") << "RadioGroup1" << ColorRole::Items << quint32(MenuText);
    QTest::newRow("black panel") << "alertpanel" << ColorRole::Background << quint32(0);
    QTest::newRow("memo on skin") << "RSSMemo" << ColorRole::Background << quint32(Skin);
    QTest::newRow("memo text") << "RSSMemo" << ColorRole::Font << quint32(MenuText);
    QTest::newRow("menu bricks") << "StartMenueBox" << ColorRole::Brick << quint32(Skin);
    QTest::newRow("menu frame") << "StartMenueBox" << ColorRole::Frame << frame;
    QTest::newRow("menu font") << "StartMenueBox" << ColorRole::Font << quint32(MenuText);
    QTest::newRow("browser brush") << "Browserlistbox" << ColorRole::Background << quint32(Skin);
    QTest::newRow("webradio frame") << "BMW7erListbox_webradio" << ColorRole::Frame << frame;
    QTest::newRow("cpu bar background") << "CPUBar" << ColorRole::Background << quint32(Skin);
    QTest::newRow("cpu bar") << "CPUBar" << ColorRole::Bar << quint32(MenuText);
    QTest::newRow("clock") << "timelabel1" << ColorRole::Font << quint32(MenuText);
    QTest::newRow("log clock background")
        << "panel95" << ColorRole::Background << quint32(MenuText);
    QTest::newRow("more arrow") << "MoreWaitingBelow_indicator2" << ColorRole::Font
                                << quint32(MenuText);
    // Edit10 sits on the menu colour, so its text is black.
    QTest::newRow("edit background") << "Edit10" << ColorRole::Background << quint32(MenuText);
    QTest::newRow("edit text") << "Edit10" << ColorRole::Font << quint32(0);
    QTest::newRow("edit11") << "Edit11" << ColorRole::Background << quint32(0xFFFFFF);
    // secondsatnum: skin background, white text.
    QTest::newRow("satellites background")
        << "secondsatnum" << ColorRole::Background << quint32(Skin);
    QTest::newRow("satellites text") << "secondsatnum" << ColorRole::Font << quint32(0xFFFFFF);
    QTest::newRow("player pen") << "MP3player" << ColorRole::Pen << quint32(MenuText);
    QTest::newRow("player peak") << "MP3player" << ColorRole::Peak << quint32(0xFFFFFF);
    QTest::newRow("player background") << "MP3player" << ColorRole::Background << quint32(0);
    QTest::newRow("codec") << "CodecLabel" << ColorRole::FirstColor << quint32(MenuText);
    QTest::newRow("keyboard") << "AudiPanel21" << ColorRole::Accent << quint32(MenuText);
    QTest::newRow("knob border") << "ManyShape1" << ColorRole::Border << quint32(MenuText);
    QTest::newRow("option button grey") << "Panel104" << ColorRole::Font << quint32(0x808080);
    // Lower-case panel11 gets grey text like Panel104.
    QTest::newRow("lower-case name") << "panel11" << ColorRole::Font << quint32(0x808080);
    QTest::newRow("radar white") << "TextFader1" << ColorRole::Font << quint32(0xFFFFFF);
    QTest::newRow("radar limit black")
        << "Alert_RadarWarning_limit" << ColorRole::Font << quint32(0);
}

void TestColorScheme::changecolorsHandsOut()
{
    QFETCH(QString, name);
    QFETCH(ColorRole, role);
    QFETCH(quint32, colour);
    Scheme s;
    s.listen(name, role);
    s.scheme.changecolors();
    QCOMPARE(s.colour(name, role), std::optional<ColorRef>(colour));
    // frameColor ends at the same fixed value whatever was registered.
    QCOMPARE(s.scheme.frameColor, ColorRef(0x00C6E3FE));
}

void TestColorScheme::namedRangesAreComplete()
{
    Scheme s;
    // Registers one name past each end of the coloured ranges: Label47 and Panel79 must stay
    // uncoloured.
    for (int i = 47; i <= 60; ++i)
        s.listen(QStringLiteral("Label%1").arg(i), ColorRole::Font);
    for (int i = 51; i <= 79; ++i)
        s.listen(QStringLiteral("Panel%1").arg(i), ColorRole::Font);
    s.scheme.changecolors();
    QCOMPARE(s.colour("Label47", ColorRole::Font), std::nullopt);
    for (int i = 48; i <= 60; ++i)
        QCOMPARE(s.colour(QStringLiteral("Label%1").arg(i), ColorRole::Font),
                 std::optional<ColorRef>(MenuText));
    // The 27 letter panels and Panel51 are grey; Panel79 is nobody's.
    for (int i = 51; i <= 78; ++i)
        QCOMPARE(s.colour(QStringLiteral("Panel%1").arg(i), ColorRole::Font),
                 std::optional<ColorRef>(0x808080));
    QCOMPARE(s.colour("Panel79", ColorRole::Font), std::nullopt);
}

void TestColorScheme::lateAndUnknownControls()
{
    Scheme s;
    s.scheme.changecolors();
    // With nothing registered, a run hands out nothing.
    QVERIFY(s.got.isEmpty());
    // Registered after the first run: coloured at the next one.
    s.listen(QStringLiteral("DateLabel1"), ColorRole::Font);
    // Registering does not colour at once; the control waits for the next changecolors.
    QVERIFY(s.got.isEmpty());
    s.settings.MenuTextColor = 0x0000FF;
    s.scheme.changecolors();
    QCOMPARE(s.colour("DateLabel1", ColorRole::Font), std::optional<ColorRef>(0x0000FF));
    // A control unknown to the scheme is never called.
    s.listen(QStringLiteral("NoSuchControl"), ColorRole::Font);
    s.scheme.changecolors();
    QCOMPARE(s.colour("NoSuchControl", ColorRole::Font), std::nullopt);
    // apply returns false for Panel33 here: changecolors colours it in other tests, but this
    // Scheme registered nothing under that name.
    QVERIFY(!s.scheme.registry.apply(QStringLiteral("Panel33"), ColorRole::Background, 1));
    // Removal by the lower-case name drops the entry registered as DateLabel1, so remove matches
    // names regardless of case.
    s.scheme.registry.remove(QStringLiteral("datelabel1"));
    QVERIFY(!s.scheme.registry.contains(QStringLiteral("DateLabel1"), ColorRole::Font));
}

void TestColorScheme::widgetPalette()
{
    Scheme s;
    auto label = std::make_unique<QLabel>();
    label->setObjectName(QStringLiteral("panel95"));
    // addWidget registers the QLabel itself under its object name panel95, which takes the menu
    // text colour for both text and background.
    s.scheme.registry.addWidget(label.get());
    s.scheme.changecolors();
    QCOMPARE(label->palette().color(QPalette::WindowText), toQColor(MenuText));
    QCOMPARE(label->palette().color(QPalette::Window), toQColor(MenuText));
    // Background fill is switched on, otherwise the Window colour would not be painted.
    QVERIFY(label->autoFillBackground());
    // A destroyed widget is skipped, not touched.
    label.reset();
    // Passes by not crashing: the run after reset must not reach the freed label.
    s.scheme.changecolors();
}

void TestColorScheme::weatherLanguageTable_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("code");
    // Each row gives a Windows locale id, the code already chosen, and the weather language
    // expected.
    QTest::newRow("German") << 1031 << ""
                            << "de";
    QTest::newRow("Swiss German") << 2055 << ""
                                  << "de";
    QTest::newRow("Romansh unlisted") << 1047 << ""
                                      << "";
    // An id with no entry returns the current code unchanged, empty or not.
    QTest::newRow("unlisted keeps the old code") << 1047 << "fr"
                                                 << "fr";
    QTest::newRow("Spanish traditional") << 1034 << ""
                                         << "es";
    // The Spanish rows probe ids 1024·k + 10: 2058 (k = 2) and 20490 (k = 20) are the ends, 21514
    // (k = 21) lies past them, and 3083 is 3082 plus one.
    QTest::newRow("Mexico, first of the range") << 2058 << ""
                                                << "es";
    QTest::newRow("Spain modern") << 3082 << ""
                                  << "es";
    QTest::newRow("Puerto Rico, last of the range") << 20490 << ""
                                                    << "es";
    QTest::newRow("past the range") << 21514 << "de"
                                    << "de";
    QTest::newRow("inside the range but not +10") << 3083 << ""
                                                  << "";
    QTest::newRow("Persian counts as Arabic") << 1065 << ""
                                              << "ar";
    QTest::newRow("Qatar") << 16385 << ""
                           << "ar";
    QTest::newRow("Caribbean English") << 9225 << ""
                                       << "en";
    QTest::newRow("Serbian Latin") << 2074 << ""
                                   << "sr";
    QTest::newRow("Faroese") << 1080 << ""
                             << "fo";
    QTest::newRow("Macau Chinese unlisted") << 5124 << ""
                                            << "";
    QTest::newRow("nothing known") << 0 << ""
                                   << "";
}

void TestColorScheme::weatherLanguageTable()
{
    QFETCH(int, id);
    QFETCH(QString, current);
    QFETCH(QString, code);
    QCOMPARE(weatherLanguageForLocaleId(id, current), code);
}

void TestColorScheme::localeNumbers_data()
{
    // windowsLocaleId maps a QLocale to its Windows locale id; 0 means the language is unknown.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("id");
    using L = QLocale;
    QTest::newRow("de-DE") << L(L::German, L::Germany) << 1031;
    QTest::newRow("de-CH") << L(L::German, L::Switzerland) << 2055;
    QTest::newRow("de-AT") << L(L::German, L::Austria) << 3079;
    // A country with no id of its own gets the language's base id: German in Belgium gives 1031,
    // as for Germany.
    QTest::newRow("de-BE falls back to German") << L(L::German, L::Belgium) << 1031;
    QTest::newRow("en-US") << L(L::English, L::UnitedStates) << 1033;
    QTest::newRow("en-GB") << L(L::English, L::UnitedKingdom) << 2057;
    QTest::newRow("es-ES") << L(L::Spanish, L::Spain) << 3082;
    QTest::newRow("es-AR") << L(L::Spanish, L::Argentina) << 11274;
    QTest::newRow("ca-ES") << L(L::Catalan, L::Spain) << 1027;
    QTest::newRow("rm-CH") << L(L::Romansh, L::Switzerland) << 1047;
    QTest::newRow("pt-BR") << L(L::Portuguese, L::Brazil) << 1046;
    QTest::newRow("zh-TW") << L(L::Chinese, L::Taiwan) << 1028;
    // The script decides between the Serbian ids 2074 and 3098.
    QTest::newRow("sr-Latn") << L(L::Serbian, L::LatinScript, L::Serbia) << 2074;
    QTest::newRow("sr-Cyrl") << L(L::Serbian, L::CyrillicScript, L::Serbia) << 3098;
    QTest::newRow("nb-NO") << L(L::NorwegianBokmal, L::Norway) << 1044;
    QTest::newRow("Hawaiian unknown") << L(L::Hawaiian, L::UnitedStates) << 0;
}

void TestColorScheme::localeNumbers()
{
    QFETCH(QLocale, locale);
    QFETCH(int, id);
    QCOMPARE(windowsLocaleId(locale), id);
}

void TestColorScheme::weatherLanguageFromLocale()
{
    Settings settings;
    ColorScheme austrian(settings, QLocale(QLocale::German, QLocale::Austria));
    QVERIFY(austrian.weatherLanguage.isEmpty()); // only changecolors sets it
    austrian.changecolors();
    // Austria's id 3079 yields de, like the German rows of the table.
    QCOMPARE(austrian.weatherLanguage, QStringLiteral("de"));

    ColorScheme romansh(settings, QLocale(QLocale::Romansh, QLocale::Switzerland));
    romansh.changecolors();
    // Romansh, id 1047 with no table entry, leaves the code empty, since the fresh scheme had none
    // before.
    QCOMPARE(romansh.weatherLanguage, QString());
}

void TestColorScheme::colourSlots_data()
{
    // The item index asked for, and the slot SelectColourSlot must end on after clamping to the
    // ten slots 0–9.
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("selected");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last") << 9 << 9;
    QTest::newRow("below item 0 stays at 0") << -1 << 0;
    QTest::newRow("past the last stays there") << 10 << 9;
}

void TestColorScheme::colourSlots()
{
    QFETCH(int, item);
    QFETCH(int, selected);
    Scheme s;
    for (int i = 0; i < 10; ++i)
        s.settings.cpx[std::size_t(i)] = ColorRef(0x010101 * (i + 1));
    s.listen(QStringLiteral("Label48"), ColorRole::Font);
    // SelectColourSlot copies the chosen slot into MenuTextColor and recolours registered controls
    // itself: Label48 is coloured with no explicit changecolors call.
    QCOMPARE(s.scheme.SelectColourSlot(item), selected);
    const ColorRef expected = s.settings.cpx[std::size_t(selected)];
    QCOMPARE(s.settings.MenuTextColor, expected);
    QCOMPARE(s.colour("Label48", ColorRole::Font), std::optional<ColorRef>(expected));
}

void TestColorScheme::brightnessKnob()
{
    Core core(nullptr);
    QStringList debug;
    core.DebugMode = true;
    core.debugSink = [&](const QString &l) { debug << l; };
    FakeDisplayGamma gamma;
    // The knob logs through core's debug sink because DebugMode is on, and writes brightness
    // through the fake gamma, which keeps each ramp it receives.
    BrightnessKnob knob(core, gamma);
    QStringList labels;
    QList<int> turns;
    knob.setBrightnessLabel = [&](const QString &t) { labels << t; };
    knob.setTurnKnob = [&](int p) { turns << p; };

    // Position 128 is the middle: the label reads STD and the reported turn is position − 128,
    // here 0.
    knob.setPosition(128);
    QCOMPARE(labels, QStringList{QStringLiteral("STD")});
    QCOMPARE(turns, QList<int>{0});
    QCOMPARE(gamma.applied.size(), 1);
    QVERIFY(gamma.applied.last().red == brightnessRamp(128));

    knob.step(+8);
    QCOMPARE(knob.position(), 136);
    QCOMPARE(labels.size(), 1); // other positions leave the label alone
    // 136 − 128 = 8.
    QCOMPARE(turns.last(), 8);
    QVERIFY(gamma.applied.last().blue == brightnessRamp(136));

    knob.setPosition(250);
    knob.step(+8);
    // Steps clamp to 0–256: 250 + 8 gives 256, and 4 − 8 gives 0, which turns the knob to 0 − 128
    // = −128.
    QCOMPARE(knob.position(), 256);
    knob.setPosition(4);
    knob.step(-8);
    QCOMPARE(knob.position(), 0);
    QCOMPARE(turns.last(), -128);
    // Six changes, three setPosition and three step calls, each log one line.
    QCOMPARE(debug.count(QStringLiteral("Knob changed...")), 6);
}

void TestColorScheme::wallpaperSteps_data()
{
    // Current index, list length and step; then the stored index, the list entry to show and the
    // debug lines expected.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("debug");
    QTest::newRow("next") << 0 << 3 << 1 << 1 << 1 << QStringList{"Global_filelist_index=1"};
    // Out of range after the step, the index wraps by direction, forward to 0 and backward to
    // count − 1; the first debug line shows the raw value before the reset.
    QTest::newRow("next on the last wraps to the first")
        << 2 << 3 << 1 << 0 << 0
        << QStringList{"Global_filelist_index=3", "Global_filelist_index reset, it is now 3"};
    QTest::newRow("prev") << 2 << 3 << -1 << 1 << 1 << QStringList{"Global_filelist_index=1"};
    QTest::newRow("prev on the first wraps to the last")
        << 0 << 3 << -1 << 2 << 2
        << QStringList{"Global_filelist_index=-1", "Global_filelist_index reset, it is now -1"};
    // With count 0 the index still moves, but selected is −1 and no reset line appears.
    QTest::newRow("empty list: counted, nothing shown")
        << 0 << 0 << 1 << 1 << -1 << QStringList{"Global_filelist_index=1"};
    // An index left from a longer list: 7 − 1 = 6 is still past the 3 entries, so stepping back
    // lands on 2, the last, not on 6 mod 3.
    QTest::newRow("list shrank, prev")
        << 7 << 3 << -1 << 2 << 2
        << QStringList{"Global_filelist_index=6", "Global_filelist_index reset, it is now 6"};
}

void TestColorScheme::wallpaperSteps()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, delta);
    const WallpaperStep step = wallpaperStep(index, count, delta);
    QTEST(step.index, "newIndex");
    QTEST(step.selected, "selected");
    QTEST(step.debugLines, "debug");
}

void TestColorScheme::wallpaperOnFiles()
{
    Core core(nullptr);
    const QStringList files{QStringLiteral("/w/a.jpg"), QStringLiteral("/w/b.gif")};
    int index = 1;
    // index is updated through the reference: 1 + 1 = 2 wraps to 0 and a.jpg is returned; stepping
    // back from 0 wraps to 1, b.gif.
    QCOMPARE(stepWallpaper(core, index, files, +1), std::optional<QString>(files.at(0)));
    QCOMPARE(index, 0);
    QCOMPARE(stepWallpaper(core, index, files, -1), std::optional<QString>(files.at(1)));
    QCOMPARE(index, 1);
    // An empty list returns nothing to show.
    QCOMPARE(stepWallpaper(core, index, {}, +1), std::nullopt);
}

void TestColorScheme::connectorPoints_data()
{
    // Which list a connector runs to, the visible row, the list's rectangle, and the line's three
    // points.
    QTest::addColumn<ConnectorList>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<QRect>("list");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("bend");
    QTest::addColumn<QPoint>("end");
    const QRect audioList(100, 50, 400, 380);
    // In every row the end shares the bend's y, so the last segment is horizontal; it reaches 5
    // pixels right of the bend for the feature lists and 12 for the menu.
    QTest::newRow("feature row 0") << ConnectorList::Feature << 0 << audioList << QPoint(-49, 162)
                                   << QPoint(-24, 47) << QPoint(-19, 47);
    QTest::newRow("feature row 6") << ConnectorList::Feature << 6 << QRect(0, 0, 10, 10)
                                   << QPoint(52, 328) << QPoint(76, 428) << QPoint(81, 428);
    QTest::newRow("rss row 3, 11 higher")
        << ConnectorList::FeatureLifted << 3 << QRect(10, 20, 10, 10) << QPoint(60, 243)
        << QPoint(66, 231) << QPoint(71, 231);
    // Menu rows 0 and 4 bend at y 30 and 250, 55 pixels per row, and the start moves as well.
    QTest::newRow("menu row 0") << ConnectorList::Menu << 0 << audioList << QPoint(54, 131)
                                << QPoint(86, 30) << QPoint(98, 30);
    QTest::newRow("menu row 4") << ConnectorList::Menu << 4 << QRect() << QPoint(76, 242)
                                << QPoint(86, 250) << QPoint(98, 250);
}

void TestColorScheme::connectorPoints()
{
    QFETCH(ConnectorList, kind);
    QFETCH(int, row);
    QFETCH(QRect, list);
    const std::optional<ConnectorLine> line = connectorLine(kind, row, list);
    // The test fails here instead of reading an empty optional.
    QVERIFY(line.has_value());
    QTEST(line->start, "start");
    QTEST(line->bend, "bend");
    QTEST(line->end, "end");
}

void TestColorScheme::connectorRowsAndPages()
{
    for (ConnectorList kind :
         {ConnectorList::Feature, ConnectorList::FeatureLifted, ConnectorList::Menu}) {
        // Rows 7 and −1 yield no line for any of the three kinds.
        QVERIFY(!connectorLine(kind, 7, QRect()).has_value());
        QVERIFY(!connectorLine(kind, -1, QRect()).has_value());
    }
    // A list scrolled by 4 rows with row 9 selected points at its row 5.
    QCOMPARE(connectorRow(ConnectorList::Feature, 9, 4), 5);
    // The menu ignores scrolling: selected row 5 stays row 5 with 3 rows scrolled, while the
    // feature list gives 9 − 4 = 5.
    QCOMPARE(connectorRow(ConnectorList::Menu, 5, 3), 5);

    // Page 1 has a target only when the flag is true, the MP3Listbox; pages 0 and 3 have none even
    // then.
    QVERIFY(!connectorTargetForPage(1, false).has_value());
    QCOMPARE(QString::fromLatin1(connectorTargetForPage(1, true)->listName),
             QStringLiteral("MP3Listbox"));
    // Pages 2 and 7 point at the menu, 13 and 17 at the lifted feature list, and 5 and 15 at the
    // plain feature list.
    QCOMPARE(connectorTargetForPage(2, false)->kind, ConnectorList::Menu);
    QCOMPARE(connectorTargetForPage(7, false)->kind, ConnectorList::Menu);
    QCOMPARE(connectorTargetForPage(13, false)->kind, ConnectorList::FeatureLifted);
    QCOMPARE(connectorTargetForPage(17, false)->kind, ConnectorList::FeatureLifted);
    QCOMPARE(connectorTargetForPage(5, false)->kind, ConnectorList::Feature);
    QCOMPARE(connectorTargetForPage(15, false)->kind, ConnectorList::Feature);
    QVERIFY(!connectorTargetForPage(0, true).has_value());
    QVERIFY(!connectorTargetForPage(3, true).has_value());
}

QTEST_MAIN(TestColorScheme)
#include "tst_colorscheme.moc"
