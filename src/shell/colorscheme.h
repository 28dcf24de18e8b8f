#pragma once

#include "core/colourrule.h"
#include "shell/colors.h"

#include <QHash>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace velmo {

// Whether a style sheet (the widget's own, a parent's or the application's)
// has a say in how the widget is drawn. A colour such a style sheet sets
// wins over the widget's palette; elsewhere the palette is enough, and
// owners that colour a control through its palette keep working.
bool underStyleSheet(const QWidget *widget);
// The scheme's colours as a widget's own style sheet carries them, for
// widgets under a style sheet. Each `part` (font, background, items ...) is
// one rule of its own; they stand after whatever the widget's owner wrote,
// so they win over it and over any parent's, and setting a part again
// replaces only that part. An empty rule removes it.
void setSchemeStyle(QWidget *widget, const QString &part, const QString &rule);
// "#name" for the widget, or empty when its name cannot stand in a selector
// (the scheme then reaches it through its palette only).
QString schemeSelector(const QWidget *widget);
// "#rrggbb".
QString cssColor(const QColor &color);

class Core;
class DisplayGamma;
struct Settings;

// ---------------------------------------------------------------------------
// Colours of the controls

// Every colour changecolors hands out, in its order.
const std::vector<ColorRule> &colorRules();

// Controls register here by object name and role; changecolors colours
// whatever is registered. Names are matched without regard to case, as the
// form's component names are. A control registered later is coloured at the
// next changecolors; names nobody registered are skipped.
class ColorRegistry
{
public:
    using Setter = std::function<void(ColorRef)>;

    // Replaces an earlier setter for the same name and role.
    void add(const QString &objectName, ColorRole role, Setter setter);
    // Font and Background of a plain widget under its object name: through
    // its palette and, under a style sheet, through its own style sheet too.
    // Safe when the widget is destroyed first.
    void addWidget(QWidget *widget);
    void remove(const QString &objectName);
    bool contains(const QString &objectName, ColorRole role) const;
    // Whether a setter was there.
    bool apply(const QString &objectName, ColorRole role, ColorRef color) const;

private:
    static QString key(const QString &objectName, ColorRole role);
    QHash<QString, Setter> m_setters;
};

// The two-letter weather language for a Windows locale number; numbers not
// in the table give `current` back unchanged.
QString weatherLanguageForLocaleId(int localeId, const QString &current);
// The Windows locale number of a language and country; 0 when the language
// is not one we know. A country we do not know takes the language's main
// country.
int windowsLocaleId(const QLocale &locale);

// changecolors and the colour slots.
class ColorScheme
{
public:
    static constexpr ColorRef FrameColorValue = 0x00C6E3FE;

    explicit ColorScheme(Settings &settings, const QLocale &locale = QLocale::system());

    ColorRegistry registry;
    // A screen's own controls, coloured after the shell's rules.
    void addColourRule(const ColorRule &rule) { m_screenRules.push_back(rule); }
    int localeId = 0;
    QString weatherLanguage; // empty until a listed locale was seen
    ColorRef frameColor = 0; // set by changecolors

    void changecolors();
    // Slot i (0..9, clamped) becomes MenuTextColor, then changecolors.
    // Returns the item RadioGroup2 shows.
    int SelectColourSlot(int item);

private:
    Settings &m_settings;
    std::vector<ColorRule> m_screenRules;
};

// ---------------------------------------------------------------------------
// Brightness knob

struct KnobChange
{
    int level = 128;          // for SetBrightness
    bool showStd = false;     // BrightnessLabel shows "STD"
    int turnKnobPosition = 0; // AudiTurnKnob3
};
KnobChange knob1Change(int position);

// Knob1 and what hangs on it.
class BrightnessKnob
{
public:
    static constexpr int Normal = 128;

    BrightnessKnob(Core &core, DisplayGamma &gamma);

    int position() const { return m_position; }
    // Clamped to 0..256; runs Knob1Change every time, so setting 128 at
    // start-up also puts the normal ramp on the display.
    void setPosition(int position);
    void step(int delta) { setPosition(m_position + delta); }
    void Knob1Change();

    std::function<void(const QString &)> setBrightnessLabel; // BrightnessLabel
    std::function<void(int)> setTurnKnob;                    // AudiTurnKnob3

private:
    Core &m_core;
    DisplayGamma &m_gamma;
    int m_position = Normal;
};

// ---------------------------------------------------------------------------
// Main-screen picture

struct WallpaperStep
{
    int index = 0;     // new Global_filelist_index
    int selected = -1; // entry to show, -1 for none
    QStringList debugLines;
};
// Button21Click (delta +1) and Button22Click (delta -1) on a list of `count`
// wallpapers.
WallpaperStep wallpaperStep(int index, int count, int delta);
inline WallpaperStep Button21Click(int index, int count)
{
    return wallpaperStep(index, count, +1);
}
inline WallpaperStep Button22Click(int index, int count)
{
    return wallpaperStep(index, count, -1);
}
// The same on the real list: moves `index`, writes the debug lines and
// returns the path to show (Edit1), or nothing.
std::optional<QString> stepWallpaper(Core &core, int &index, const QStringList &files, int delta);

// ---------------------------------------------------------------------------
// Connector line from the wheel to the selected row

enum class ConnectorList {
    Feature,       // MP3Listbox, VideoListBox, Browserlistbox
    FeatureLifted, // RSSListbox, BMW7erListbox_webradio: 11 pixels higher
    Menu,          // StartMenueBox, MediaMenueBox
};

struct ConnectorLine
{
    static constexpr int FirstPenWidth = 3;
    static constexpr int SecondPenWidth = 4;
    QPoint start, bend, end; // in the list's own coordinates
};

// The row the line points to: selected minus first visible row for the
// feature lists, the selected index for the menus.
int connectorRow(ConnectorList kind, int selectedIndex, int topIndex);
// Nothing for rows outside 0..6. `listGeometry` is the list's rectangle in
// its parent.
std::optional<ConnectorLine> connectorLine(ConnectorList kind, int row, const QRect &listGeometry);

struct ConnectorTarget
{
    const char *listName;
    ConnectorList kind;
};
// Which list of a page gets a line: pages 1 (while MP3_Mover_Dir is
// visible), 2, 5, 7, 13, 15 and 17.
std::optional<ConnectorTarget> connectorTargetForPage(int page, bool mp3MoverDirVisible);

} // namespace velmo
