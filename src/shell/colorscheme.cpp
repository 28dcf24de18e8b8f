/*
 * Colours the shell's controls from a fixed rule table and the current settings, and gathers the
 * shell's small helpers: locale numbers, the brightness knob, wallpaper stepping and the wheel's
 * connector lines. Controls register setters in a ColorRegistry under a lower-cased name and a
 * role. changecolors works out each rule's colour from its source and passes it to the registry,
 * so a control must be registered before the call that is meant to colour it. For widgets under a
 * style sheet, the setters also write rules into the widget's own sheet after a marker, and a
 * dynamic property on the widget keeps the parts between calls. windowsLocaleId fixes
 * ColorScheme::localeId once, and each changecolors turns that number into a weather language.
 */
#include "shell/colorscheme.h"

#include "core/core.h"
#include "platform/gamma.h"
#include "shell/settings.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QVariantMap>
#include <QWidget>

#include <algorithm>

namespace velmo {

namespace {

// White and Grey read the same in either byte order. SettingsBlue follows ColorRef's 00BBGGRR
// layout, so its 0x56 is the blue byte and 0x37 the green byte.
constexpr ColorRef Black = 0x000000;
constexpr ColorRef White = 0xFFFFFF;
constexpr ColorRef Grey = 0x808080;
constexpr ColorRef SettingsBlue = 0x00563700;

// The seven skinned lists: brick, frame and font colours.
const char *const skinnedLists[] = {"VideoListBox",           "MP3Listbox",     "RSSListbox",
                                    "BMW7erListbox_webradio", "Browserlistbox", "MediaMenueBox",
                                    "StartMenueBox"};

// changecolors applies the rules in this vector's order, and every apply runs the setter again.
// Where a name and role appear twice, the later rule is the colour that stays. Names may differ in
// case from the registered ones because the registry lower-cases them.
std::vector<ColorRule> buildRules()
{
    std::vector<ColorRule> r;
    // A Fixed rule carries its colour in the rule itself.
    const auto fixed = [&r](const QString &name, ColorRole role, ColorRef c) {
        r.push_back({name, role, ColorSource::Fixed, c});
    };
    // A sourced rule stores 0, and changecolors always replaces it with the MenuText, Skin or
    // frame colour.
    const auto from = [&r](const QString &name, ColorRole role, ColorSource source) {
        r.push_back({name, role, source, 0});
    };
    // Inclusive on both ends: ("Label", 48, 59) gives Label48 to Label59, twelve names. When first
    // is greater than last the list is empty.
    const auto numbered = [](const char *prefix, int first, int last) {
        QStringList names;
        for (int i = first; i <= last; ++i)
            names << QString::fromLatin1(prefix) + QString::number(i);
        return names;
    };

    // Settings pages' panels and the exit option group.
    for (const char *n : {"Panel49", "Panel33", "Panel34", "Panel15", "Panel16", "Panel17",
                          "Panel36", "Panel21", "Panel31", "RadioGroup1"})
        fixed(n, ColorRole::Background, SettingsBlue);
    for (const char *n : {"loglist", "Panel92", "Memo6", "sliderpanel", "IpodProgress",
                          "EZTexturePanel1", "DriversLogPanel", "MP3player", "ipodpanel",
                          "Panicpanel", "MP3OptionsPanel", "alertpanel"})
        fixed(n, ColorRole::Background, Black);

    // The skin colour.
    for (const char *n : {"RSSMemo", "rssmemoheader", "secondsatnum", "Panel82", "Browserlistbox"})
        from(n, ColorRole::Background, ColorSource::Skin);
    // Brick and Frame roles exist only for the seven names in skinnedLists. Font for them is added
    // further down.
    for (const char *n : skinnedLists)
        from(n, ColorRole::Brick, ColorSource::Skin);
    from("CPUBar", ColorRole::Background, ColorSource::Skin);
    // Frame reads ColorScheme::frameColor, which changecolors sets just before it applies any
    // rule.
    for (const char *n : skinnedLists)
        from(n, ColorRole::Frame, ColorSource::Frame);

    // The menu text colour. Screen titles first.
    for (const QString &n : numbered("Label", 48, 59))
        from(n, ColorRole::Font, ColorSource::MenuText);
    for (const char *n :
         {"Label60", "Label68", "Label75", "Label79", "Label105", "MP3AudiPanelTopMidLabel",
          "Label16", "Label83", "RSSMemo", "rssmemoheader", "Memo6"})
        from(n, ColorRole::Font, ColorSource::MenuText);
    for (const char *n : skinnedLists)
        from(n, ColorRole::Font, ColorSource::MenuText);
    for (const char *n : {"MP3FilterLabel",
                          "Mp3StatusIndicator",
                          "selectedmp32",
                          "selectedvid",
                          "filemanresult",
                          "Ipodlabel",
                          "Label5",
                          "Panel100",
                          "Panel103",
                          "Panel105",
                          "Panel106",
                          "Panicpanel",
                          "Label7",
                          "MovieNameLabelOnScreen",
                          "NAV_SatNum",
                          "Label31",
                          "Movie_progress_onstage",
                          "MoreWaitingAbove_indicator",
                          "MoreWaitingBelow_indicator",
                          "MoreWaitingAbove_indicator2",
                          "MoreWaitingBelow_indicator2",
                          "InfoMessage",
                          "VideErrorLabel",
                          "Label29",
                          "MP3BitRate",
                          "sensorlabel",
                          "log",
                          "panel94",
                          "panel95",
                          "timelabel1",
                          "DateLabel1",
                          "Panel92",
                          "ReturnfromLog",
                          "loglist"})
        from(n, ColorRole::Font, ColorSource::MenuText);
    // Edit10 gets its background from the menu colour here, and a fixed black font further down.
    // The two rules don't clash because they use different roles.
    for (const char *n : {"Edit10", "frame1", "frame5", "panel95"})
        from(n, ColorRole::Background, ColorSource::MenuText);
    from("CodecLabel", ColorRole::FirstColor, ColorSource::MenuText);
    from("AudiPanel21", ColorRole::Accent, ColorSource::MenuText);
    from("MP3player", ColorRole::Pen, ColorSource::MenuText);
    // MP3player already has a black background from the list above. Repeating it adds the same
    // colour again, right after its Pen rule.
    fixed("MP3player", ColorRole::Background, Black);
    fixed("MP3player", ColorRole::Peak, White);
    from("RadioGroup1", ColorRole::Items, ColorSource::MenuText);
    from("RadioGroup2", ColorRole::Items, ColorSource::MenuText);
    from("CPUBar", ColorRole::Bar, ColorSource::MenuText);
    from("ManyShape1", ColorRole::Face, ColorSource::MenuText);
    from("ManyShape1", ColorRole::Border, ColorSource::MenuText);

    // Colours that never change.
    for (const char *n : {"Label76", "Label77", "Edit10", "Alert_RadarWarning_limit"})
        fixed(n, ColorRole::Font, Black);
    fixed("Edit11", ColorRole::Background, White);
    for (const char *n :
         {"label28", "RadarSystemMessage", "RadarWarning_distance", "NAV_UTCTime", "secondsatnum",
          "NAV_LAT", "NAV_LON", "NAV_HEIGHT", "NAV_SOG", "NAV_COG_Computed", "Nav_scale", "panel98",
          "NAV_Kilometres", "Second_RadarWarning_distance", "RadarSensitivityLabel", "TextFader1"})
        fixed(n, ColorRole::Font, White);
    // The kilometres beside the leg read like the leg: white on the panel.
    // In the menu colour on a field of the menu colour they could not be
    // read at all.
    fixed("Panel97", ColorRole::Font, White);
    // Option buttons: the screens turn the focused one to the menu colour.
    for (const char *n : {"Panel35", "Panel90", "Panel40", "Panel14", "Panel104", "Panel51"})
        fixed(n, ColorRole::Font, Grey);
    // Panel52 to Panel78, 27 names, all in the unfocused grey.
    for (const QString &n : numbered("Panel", 52, 78))
        fixed(n, ColorRole::Font, Grey);
    for (const char *n :
         {"Panel24", "Panel25", "Panel26", "Panel27", "Panel29", "Panel30", "Panel50", "panel9",
          "Panel19", "panel2", "Panel3", "Panel20", "Panel4", "panel11"})
        fixed(n, ColorRole::Font, Grey);
    return r;
}

} // namespace

// Built on the first call and kept for the program's life. Function-local static initialisation
// runs only once, even when several threads make the first call.
const std::vector<ColorRule> &colorRules()
{
    static const std::vector<ColorRule> rules = buildRules();
    return rules;
}

// ---------------------------------------------------------------------------

namespace {
// Where the scheme's rules begin in a style sheet; what stands before is the
// owner's.
const QString schemeMarker = QStringLiteral("\n/* colour scheme */\n");
// Dynamic property holding a QVariantMap from part name to rule text. It lets setSchemeStyle
// rebuild the scheme section without parsing the sheet.
constexpr char schemePartsProperty[] = "_velmo_scheme_parts";
} // namespace

// QColor::name gives lower-case hex, for example "#fe0000", and drops alpha.
QString cssColor(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

// The application sheet is checked first because it covers every widget. After that the widget and
// each ancestor are checked up to the top-level window.
bool underStyleSheet(const QWidget *widget)
{
    if (qApp && !qApp->styleSheet().isEmpty())
        return true;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return true;
    return false;
}

// Example: "Panel49" gives "#Panel49". An empty name, or one with a space, dash or leading digit
// such as "3D", gives an empty string.
QString schemeSelector(const QWidget *widget)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!widget || !identifier.match(widget->objectName()).hasMatch())
        return {};
    return QLatin1Char('#') + widget->objectName();
}

// Each call rewrites the whole scheme section from the stored parts. Because QVariantMap is sorted
// by key, the rules follow in part-name order ("background" before "font"), whatever order they
// were set in.
void setSchemeStyle(QWidget *widget, const QString &part, const QString &rule)
{
    if (!widget)
        return;
    // A widget without the property yields an empty map, so the first call starts clean.
    QVariantMap parts = widget->property(schemePartsProperty).toMap();
    if (rule.isEmpty())
        parts.remove(part);
    else
        parts.insert(part, rule);
    widget->setProperty(schemePartsProperty, parts);

    QString sheet = widget->styleSheet();
    // Everything from the marker on belongs to the scheme, and the marker's own leading newline
    // goes with it. What stays is the owner's text. When no marker is present the whole sheet is
    // the owner's.
    const qsizetype marker = sheet.indexOf(schemeMarker);
    if (marker >= 0)
        sheet.truncate(marker);
    // With no parts left, only the owner's text is kept. The bare-declaration wrapping below is
    // not applied in that case.
    if (!parts.isEmpty()) {
        // Bare declarations of the owner ("color: white;") cannot stand
        // beside rules; as a rule for everything they mean the same.
        if (!sheet.trimmed().isEmpty() && !sheet.contains(QLatin1Char('{')))
            sheet = QStringLiteral("* { ") + sheet + QStringLiteral(" }");
        // Example: an owner sheet "color: white;" with a font part becomes "* { color: white; }",
        // then the marker, then "#Name { color: #xxxxxx; }". On the next call the sheet already
        // contains '{', so it is not wrapped again.
        sheet += schemeMarker;
        for (auto it = parts.constBegin(); it != parts.constEnd(); ++it)
            sheet += it.value().toString() + QLatin1Char('\n');
    }
    // Setting the same sheet again would still polish the widget anew.
    if (sheet != widget->styleSheet())
        widget->setStyleSheet(sheet);
}

// ---------------------------------------------------------------------------

QString ColorRegistry::key(const QString &objectName, ColorRole role)
{
    // Example: ("MP3Listbox", Font) and ("mp3listbox", Font) give the same key: "mp3listbox/"
    // followed by the role's number.
    return objectName.toLower() + QLatin1Char('/') + QString::number(int(role));
}

void ColorRegistry::add(const QString &objectName, ColorRole role, Setter setter)
{
    // An empty name or an empty std::function is dropped silently. apply for that name and role
    // keeps returning false.
    if (objectName.isEmpty() || !setter)
        return;
    // QHash::insert replaces the value of an existing key, so the last setter for a name and role
    // is the one that runs.
    m_setters.insert(key(objectName, role), std::move(setter));
}

void ColorRegistry::addWidget(QWidget *widget)
{
    if (!widget || widget->objectName().isEmpty())
        return;
    // The setters outlive this call inside the hash. The QPointer turns a destroyed widget into a
    // no-op instead of a dangling access.
    QPointer<QWidget> guard(widget);
    add(widget->objectName(), ColorRole::Font, [guard](ColorRef c) {
        if (!guard)
            return;
        QPalette p = guard->palette();
        // Text, window text and button text all follow the one font colour, so labels, edits and
        // buttons alike change.
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(r, toQColor(c));
        guard->setPalette(p);
        const QString selector = schemeSelector(guard);
        if (!selector.isEmpty() && underStyleSheet(guard))
            setSchemeStyle(guard, QStringLiteral("font"),
                           selector + QStringLiteral(" { color: ") + cssColor(toQColor(c)) +
                               QStringLiteral("; }"));
    });
    add(widget->objectName(), ColorRole::Background, [guard](ColorRef c) {
        if (!guard)
            return;
        QPalette p = guard->palette();
        for (QPalette::ColorRole r : {QPalette::Window, QPalette::Base, QPalette::Button})
            p.setColor(r, toQColor(c));
        guard->setPalette(p);
        // Without autoFillBackground, many widgets don't paint the palette's Window colour, and
        // the new background would not show.
        guard->setAutoFillBackground(true);
        const QString selector = schemeSelector(guard);
        if (!selector.isEmpty() && underStyleSheet(guard))
            setSchemeStyle(guard, QStringLiteral("background"),
                           selector + QStringLiteral(" { background-color: ") +
                               cssColor(toQColor(c)) + QStringLiteral("; }"));
    });
}

void ColorRegistry::remove(const QString &objectName)
{
    // The trailing slash keeps "Panel5" from also removing the entries of "Panel52". Matching is
    // by the lower-cased name, as in key.
    const QString prefix = objectName.toLower() + QLatin1Char('/');
    for (auto it = m_setters.begin(); it != m_setters.end();) {
        if (it.key().startsWith(prefix))
            it = m_setters.erase(it);
        else
            ++it;
    }
}

bool ColorRegistry::contains(const QString &objectName, ColorRole role) const
{
    return m_setters.contains(key(objectName, role));
}

bool ColorRegistry::apply(const QString &objectName, ColorRole role, ColorRef color) const
{
    // Names nobody registered give false and do nothing. changecolors ignores the result, so
    // unused rules cost only a lookup.
    const auto it = m_setters.constFind(key(objectName, role));
    if (it == m_setters.constEnd())
        return false;
    (*it)(color);
    return true;
}

// ---------------------------------------------------------------------------

QString weatherLanguageForLocaleId(int id, const QString &current)
{
    struct Row
    {
        const char *code;
        std::initializer_list<int> ids;
    };
    static const Row rows[] = {
        {"ar",
         {1025, 2049, 3073, 4097, 5121, 6145, 7169, 8193, 9217, 10241, 11265, 12289, 13313, 14337,
          15361, 16385, 1065}},
        {"bg", {1026}},
        {"ca", {1027}},
        {"zh", {1028, 2052, 3076, 4100}},
        {"cs", {1029}},
        {"da", {1030}},
        {"de", {1031, 2055, 3079, 4103, 5127}},
        {"el", {1032}},
        {"en", {1033, 2057, 3081, 4105, 5129, 6153, 7177, 8201, 9225, 10249, 11273}},
        {"fi", {1035}},
        {"fr", {1036, 2060, 3084, 4108, 5132}},
        {"he", {1037}},
        {"hu", {1038}},
        {"is", {1039}},
        {"it", {1040, 2064}},
        {"ja", {1041}},
        {"ko", {1042, 2066}},
        {"nl", {1043, 2067}},
        {"no", {1044, 2068}},
        {"pl", {1045}},
        {"pt", {1046, 2070}},
        {"ro", {1048}},
        {"ru", {1049}},
        {"hr", {1050}},
        {"sr", {2074, 3098}},
        {"sk", {1051}},
        {"sq", {1052}},
        {"sv", {1053, 2077}},
        {"th", {1054}},
        {"tr", {1055}},
        {"id", {1057}},
        {"uk", {1058}},
        {"be", {1059}},
        {"sl", {1060}},
        {"et", {1061}},
        {"lv", {1062}},
        {"lt", {1063}},
        {"vi", {1066}},
        {"eu", {1069}},
        {"af", {1078}},
        {"fo", {1080}},
    };
    // Spanish: traditional sort for Spain, then one number per country.
    if (id == 1034 || (id >= 2058 && id <= 20490 && (id - 10) % 1024 == 0))
        return QStringLiteral("es");
    // The Spanish test above runs before this table because no row holds Spanish numbers. By its
    // formula, 3082 - 10 = 3072 = 3 × 1024 gives "es", and 2058 to 20490 step by 1024. Otherwise
    // the first row listing the id wins. Ids in no row, such as 1056 that windowsLocaleId gives
    // Urdu, or 0, return current unchanged.
    for (const Row &row : rows)
        if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end())
            return QString::fromLatin1(row.code);
    return current;
}

// Rows are searched in order. A row with a script set only matches that script, an exact territory
// returns at once, and the first AnyTerritory row of the language is kept as the fallback.
int windowsLocaleId(const QLocale &locale)
{
    using L = QLocale;
    struct Row
    {
        QLocale::Language language;
        QLocale::Territory territory; // AnyTerritory: the language's main number
        QLocale::Script script;
        int id;
    };
    static const Row rows[] = {
        {L::Arabic, L::AnyTerritory, L::AnyScript, 1025},
        {L::Arabic, L::SaudiArabia, L::AnyScript, 1025},
        {L::Arabic, L::Iraq, L::AnyScript, 2049},
        {L::Arabic, L::Egypt, L::AnyScript, 3073},
        {L::Arabic, L::Libya, L::AnyScript, 4097},
        {L::Arabic, L::Algeria, L::AnyScript, 5121},
        {L::Arabic, L::Morocco, L::AnyScript, 6145},
        {L::Arabic, L::Tunisia, L::AnyScript, 7169},
        {L::Arabic, L::Oman, L::AnyScript, 8193},
        {L::Arabic, L::Yemen, L::AnyScript, 9217},
        {L::Arabic, L::Syria, L::AnyScript, 10241},
        {L::Arabic, L::Jordan, L::AnyScript, 11265},
        {L::Arabic, L::Lebanon, L::AnyScript, 12289},
        {L::Arabic, L::Kuwait, L::AnyScript, 13313},
        {L::Arabic, L::UnitedArabEmirates, L::AnyScript, 14337},
        {L::Arabic, L::Bahrain, L::AnyScript, 15361},
        {L::Arabic, L::Qatar, L::AnyScript, 16385},
        {L::Persian, L::AnyTerritory, L::AnyScript, 1065},
        {L::Bulgarian, L::AnyTerritory, L::AnyScript, 1026},
        {L::Catalan, L::AnyTerritory, L::AnyScript, 1027},
        {L::Chinese, L::AnyTerritory, L::AnyScript, 2052},
        {L::Chinese, L::Taiwan, L::AnyScript, 1028},
        {L::Chinese, L::China, L::AnyScript, 2052},
        {L::Chinese, L::HongKong, L::AnyScript, 3076},
        {L::Chinese, L::Singapore, L::AnyScript, 4100},
        {L::Czech, L::AnyTerritory, L::AnyScript, 1029},
        {L::Danish, L::AnyTerritory, L::AnyScript, 1030},
        {L::German, L::AnyTerritory, L::AnyScript, 1031},
        {L::German, L::Germany, L::AnyScript, 1031},
        {L::German, L::Switzerland, L::AnyScript, 2055},
        {L::German, L::Austria, L::AnyScript, 3079},
        {L::German, L::Luxembourg, L::AnyScript, 4103},
        {L::German, L::Liechtenstein, L::AnyScript, 5127},
        {L::Greek, L::AnyTerritory, L::AnyScript, 1032},
        {L::English, L::AnyTerritory, L::AnyScript, 1033},
        {L::English, L::UnitedStates, L::AnyScript, 1033},
        {L::English, L::UnitedKingdom, L::AnyScript, 2057},
        {L::English, L::Australia, L::AnyScript, 3081},
        {L::English, L::Canada, L::AnyScript, 4105},
        {L::English, L::NewZealand, L::AnyScript, 5129},
        {L::English, L::Ireland, L::AnyScript, 6153},
        {L::English, L::SouthAfrica, L::AnyScript, 7177},
        {L::English, L::Jamaica, L::AnyScript, 8201},
        {L::English, L::Belize, L::AnyScript, 10249},
        {L::English, L::TrinidadAndTobago, L::AnyScript, 11273},
        {L::Spanish, L::AnyTerritory, L::AnyScript, 3082},
        {L::Spanish, L::Spain, L::AnyScript, 3082},
        {L::Spanish, L::Mexico, L::AnyScript, 2058},
        {L::Spanish, L::Guatemala, L::AnyScript, 4106},
        {L::Spanish, L::CostaRica, L::AnyScript, 5130},
        {L::Spanish, L::Panama, L::AnyScript, 6154},
        {L::Spanish, L::DominicanRepublic, L::AnyScript, 7178},
        {L::Spanish, L::Venezuela, L::AnyScript, 8202},
        {L::Spanish, L::Colombia, L::AnyScript, 9226},
        {L::Spanish, L::Peru, L::AnyScript, 10250},
        {L::Spanish, L::Argentina, L::AnyScript, 11274},
        {L::Spanish, L::Ecuador, L::AnyScript, 12298},
        {L::Spanish, L::Chile, L::AnyScript, 13322},
        {L::Spanish, L::Uruguay, L::AnyScript, 14346},
        {L::Spanish, L::Paraguay, L::AnyScript, 15370},
        {L::Spanish, L::Bolivia, L::AnyScript, 16394},
        {L::Spanish, L::ElSalvador, L::AnyScript, 17418},
        {L::Spanish, L::Honduras, L::AnyScript, 18442},
        {L::Spanish, L::Nicaragua, L::AnyScript, 19466},
        {L::Spanish, L::PuertoRico, L::AnyScript, 20490},
        {L::Finnish, L::AnyTerritory, L::AnyScript, 1035},
        {L::French, L::AnyTerritory, L::AnyScript, 1036},
        {L::French, L::France, L::AnyScript, 1036},
        {L::French, L::Belgium, L::AnyScript, 2060},
        {L::French, L::Canada, L::AnyScript, 3084},
        {L::French, L::Switzerland, L::AnyScript, 4108},
        {L::French, L::Luxembourg, L::AnyScript, 5132},
        {L::Hebrew, L::AnyTerritory, L::AnyScript, 1037},
        {L::Hungarian, L::AnyTerritory, L::AnyScript, 1038},
        {L::Icelandic, L::AnyTerritory, L::AnyScript, 1039},
        {L::Italian, L::AnyTerritory, L::AnyScript, 1040},
        {L::Italian, L::Italy, L::AnyScript, 1040},
        {L::Italian, L::Switzerland, L::AnyScript, 2064},
        {L::Japanese, L::AnyTerritory, L::AnyScript, 1041},
        {L::Korean, L::AnyTerritory, L::AnyScript, 1042},
        {L::Dutch, L::AnyTerritory, L::AnyScript, 1043},
        {L::Dutch, L::Netherlands, L::AnyScript, 1043},
        {L::Dutch, L::Belgium, L::AnyScript, 2067},
        {L::NorwegianBokmal, L::AnyTerritory, L::AnyScript, 1044},
        {L::NorwegianNynorsk, L::AnyTerritory, L::AnyScript, 2068},
        {L::Polish, L::AnyTerritory, L::AnyScript, 1045},
        {L::Portuguese, L::AnyTerritory, L::AnyScript, 2070},
        {L::Portuguese, L::Brazil, L::AnyScript, 1046},
        {L::Portuguese, L::Portugal, L::AnyScript, 2070},
        {L::Romansh, L::AnyTerritory, L::AnyScript, 1047},
        {L::Romanian, L::AnyTerritory, L::AnyScript, 1048},
        {L::Russian, L::AnyTerritory, L::AnyScript, 1049},
        {L::Croatian, L::AnyTerritory, L::AnyScript, 1050},
        {L::Serbian, L::AnyTerritory, L::CyrillicScript, 3098},
        {L::Serbian, L::AnyTerritory, L::LatinScript, 2074},
        {L::Serbian, L::AnyTerritory, L::AnyScript, 3098},
        {L::Slovak, L::AnyTerritory, L::AnyScript, 1051},
        {L::Albanian, L::AnyTerritory, L::AnyScript, 1052},
        {L::Swedish, L::AnyTerritory, L::AnyScript, 1053},
        {L::Swedish, L::Sweden, L::AnyScript, 1053},
        {L::Swedish, L::Finland, L::AnyScript, 2077},
        {L::Thai, L::AnyTerritory, L::AnyScript, 1054},
        {L::Turkish, L::AnyTerritory, L::AnyScript, 1055},
        {L::Urdu, L::AnyTerritory, L::AnyScript, 1056},
        {L::Indonesian, L::AnyTerritory, L::AnyScript, 1057},
        {L::Ukrainian, L::AnyTerritory, L::AnyScript, 1058},
        {L::Belarusian, L::AnyTerritory, L::AnyScript, 1059},
        {L::Slovenian, L::AnyTerritory, L::AnyScript, 1060},
        {L::Estonian, L::AnyTerritory, L::AnyScript, 1061},
        {L::Latvian, L::AnyTerritory, L::AnyScript, 1062},
        {L::Lithuanian, L::AnyTerritory, L::AnyScript, 1063},
        {L::Vietnamese, L::AnyTerritory, L::AnyScript, 1066},
        {L::Basque, L::AnyTerritory, L::AnyScript, 1069},
        {L::Afrikaans, L::AnyTerritory, L::AnyScript, 1078},
        {L::Faroese, L::AnyTerritory, L::AnyScript, 1080},
    };
    const QLocale::Language language = locale.language();
    const QLocale::Territory territory = locale.territory();
    const QLocale::Script script = locale.script();
    int fallback = 0;
    for (const Row &row : rows) {
        if (row.language != language)
            continue;
        // Serbian in Latin script skips the Cyrillic row. The Latin row sets the fallback 2074,
        // and the AnyScript row after it can't overwrite that because fallback is no longer 0.
        if (row.script != QLocale::AnyScript && row.script != script)
            continue;
        // An AnyTerritory locale matches the first AnyTerritory row here directly. Example: German
        // in Austria returns 3079 at once.
        if (row.territory == territory)
            return row.id;
        if (row.territory == QLocale::AnyTerritory && fallback == 0)
            fallback = row.id;
    }
    // German in Belgium has no row of its own, so it gets the fallback 1031. A language without
    // rows gives 0.
    return fallback;
}

// ---------------------------------------------------------------------------

ColorScheme::ColorScheme(Settings &settings, const QLocale &locale)
    : localeId(windowsLocaleId(locale)), m_settings(settings)
{}

void ColorScheme::changecolors()
{
    // Reset on every call, so the frame rules always get FrameColorValue even if frameColor was
    // changed from outside.
    frameColor = FrameColorValue;
    // Passing the current value keeps the last known language when localeId has no row.
    // weatherLanguage stays empty if no listed number was ever seen.
    weatherLanguage = weatherLanguageForLocaleId(localeId, weatherLanguage);
    const auto apply = [this](const ColorRule &rule) {
        // Only Fixed keeps the stored colour. Each other source replaces it with the value read
        // from settings or frameColor at this moment.
        ColorRef color = rule.fixed;
        switch (rule.source) {
        case ColorSource::Fixed:
            break;
        case ColorSource::MenuText:
            color = m_settings.MenuTextColor;
            break;
        case ColorSource::Skin:
            color = m_settings.SkinColor;
            break;
        case ColorSource::Frame:
            color = frameColor;
            break;
        }
        registry.apply(rule.name, rule.role, color);
    };
    // Shell rules go first and screen rules after, so a screen rule for the same name and role has
    // the final say.
    for (const ColorRule &rule : colorRules())
        apply(rule);
    for (const ColorRule &rule : m_screenRules)
        apply(rule);
}

int ColorScheme::SelectColourSlot(int item)
{
    // Example: item 12 with ten slots gives slot 9, and -3 gives 0. MenuTextColor is written
    // before changecolors, so the recolouring already uses the new slot.
    const int slot = std::clamp(item, 0, int(m_settings.cpx.size()) - 1);
    m_settings.MenuTextColor = m_settings.cpx[std::size_t(slot)];
    changecolors();
    return slot;
}

// ---------------------------------------------------------------------------

KnobChange knob1Change(int position)
{
    KnobChange k;
    k.level = position;
    k.showStd = position == BrightnessKnob::Normal;
    // Offset from the normal position. Positions 0..256 give -128..+128, and 128 gives 0 along
    // with showStd.
    k.turnKnobPosition = position - BrightnessKnob::Normal;
    return k;
}

BrightnessKnob::BrightnessKnob(Core &core, DisplayGamma &gamma) : m_core(core), m_gamma(gamma) {}

void BrightnessKnob::setPosition(int position)
{
    // step goes through here as well, so the knob can't leave 0..256, and even an unchanged
    // position reapplies brightness.
    m_position = std::clamp(position, 0, 256);
    Knob1Change();
}

void BrightnessKnob::Knob1Change()
{
    const KnobChange k = knob1Change(m_position);
    m_core.debugOut(QStringLiteral("Knob changed..."));
    // The level is the clamped position itself. The optional callbacks below run only when the
    // owner has set them.
    setBrightness(m_gamma, k.level);
    // The label is set to "STD" only at the normal position. Away from it, this method leaves the
    // label untouched.
    if (k.showStd && setBrightnessLabel)
        setBrightnessLabel(QStringLiteral("STD"));
    if (setTurnKnob)
        setTurnKnob(k.turnKnobPosition);
}

// ---------------------------------------------------------------------------

WallpaperStep wallpaperStep(int index, int count, int delta)
{
    WallpaperStep s;
    s.index = index + delta;
    s.debugLines << QStringLiteral("Global_filelist_index=") + QString::number(s.index);
    // With an empty list the index still moves by delta and isn't wrapped. selected stays -1.
    if (count <= 0)
        return s;
    if (s.index >= 0 && s.index < count) {
        s.selected = s.index;
        return s;
    }
    // The second line records the out-of-range value, before the wrap replaces it.
    s.debugLines << QStringLiteral("Global_filelist_index reset, it is now ") +
                        QString::number(s.index);
    // Wrapping looks only at the sign of delta. With 5 entries, index 4 and delta +1 give 5, which
    // becomes 0. Index 0 and delta -1 give -1, which becomes 4. Index 3 and delta +3 give 6, which
    // becomes 0, not 1.
    s.index = delta > 0 ? 0 : count - 1;
    s.selected = s.index;
    return s;
}

std::optional<QString> stepWallpaper(Core &core, int &index, const QStringList &files, int delta)
{
    const WallpaperStep s = wallpaperStep(index, int(files.size()), delta);
    // The caller's index is updated even when nothing is shown, and the debug lines are written
    // before the result.
    index = s.index;
    for (const QString &line : s.debugLines)
        core.debugOut(line);
    if (s.selected < 0)
        return std::nullopt;
    return files.at(s.selected);
}

// ---------------------------------------------------------------------------

int connectorRow(ConnectorList kind, int selectedIndex, int topIndex)
{
    // The menus are addressed by the selected index alone. Example: a feature list with row 9
    // selected and row 5 at the top gives row 4.
    return kind == ConnectorList::Menu ? selectedIndex : selectedIndex - topIndex;
}

std::optional<ConnectorLine> connectorLine(ConnectorList kind, int row, const QRect &listGeometry)
{
    struct Row
    {
        QPoint featureStart;
        int featureY;
        QPoint menuStart;
        int menuY;
    };
    static const Row rows[] = {
        {{51, 212}, 97, {216, 198}, 97},   {{54, 214}, 152, {225, 209}, 151},
        {{62, 216}, 206, {232, 225}, 207}, {{70, 263}, 262, {240, 262}, 262},
        {{65, 303}, 318, {238, 309}, 317}, {{59, 319}, 372, {228, 340}, 372},
        {{52, 328}, 428, {217, 359}, 427},
    };
    // The table has seven rows. A negative or larger row, for example from a selection scrolled
    // past the visible window, draws no line.
    if (row < 0 || row > 6)
        return std::nullopt;
    const Row &r = rows[row];
    ConnectorLine line;
    if (kind == ConnectorList::Menu) {
        // Menu points ignore listGeometry and use one fixed shift. Example for row 0: start (216 -
        // 162, 198 - 67) = (54, 131), bend (86, 30), end (98, 30).
        const QPoint shift(-162, -67);
        line.start = r.menuStart + shift;
        line.bend = QPoint(248, r.menuY) + shift;
        line.end = QPoint(260, r.menuY) + shift;
        return line;
    }
    // Feature points are in the parent's coordinates and are moved into the list's own. Example
    // for row 0 with the list at (40, 80): start (11, 132), bend (36, 17), end (41, 17).
    const QPoint origin = listGeometry.topLeft();
    // Only the bend and end move up by the lift. The start point stays where the table puts it.
    const int lift = kind == ConnectorList::FeatureLifted ? 11 : 0;
    line.start = r.featureStart - origin;
    line.bend = QPoint(76, r.featureY - lift) - origin;
    line.end = QPoint(81, r.featureY - lift) - origin;
    return line;
}

std::optional<ConnectorTarget> connectorTargetForPage(int page, bool mp3MoverDirVisible)
{
    switch (page) {
    // Page 1 gets a line only while its flag is set. Pages not listed below give nothing.
    case 1:
        if (!mp3MoverDirVisible)
            return std::nullopt;
        return ConnectorTarget{"MP3Listbox", ConnectorList::Feature};
    case 2:
        return ConnectorTarget{"StartMenueBox", ConnectorList::Menu};
    case 5:
        return ConnectorTarget{"VideoListBox", ConnectorList::Feature};
    case 7:
        return ConnectorTarget{"MediaMenueBox", ConnectorList::Menu};
    case 13:
        return ConnectorTarget{"RSSListbox", ConnectorList::FeatureLifted};
    case 15:
        return ConnectorTarget{"Browserlistbox", ConnectorList::Feature};
    case 17:
        return ConnectorTarget{"BMW7erListbox_webradio", ConnectorList::FeatureLifted};
    default:
        return std::nullopt;
    }
}

} // namespace velmo
