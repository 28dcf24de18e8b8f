#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace velmo {

// What a colour does on a control.
enum class ColorRole {
    Font,       // text colour
    Background, // panel, memo or list brush
    Brick,      // row colour of a skinned list
    Frame,      // frame colour of a skinned list
    Bar,        // bar of a progress bar
    Items,      // both item colours of a styled radio group
    Accent,     // on-screen keyboard accent (the keyboard redraws itself)
    Pen,        // spectrum pen of the audio player
    Peak,       // spectrum peaks of the audio player
    FirstColor, // first colour of the codec label
    Face,       // knob face
    Border,     // knob border
};

// A control of our own that takes colours in roles a palette has no place
// for (bar, items, face, accent ...). The colour binding hands it those roles.
class ColorRoleTarget
{
public:
    virtual ~ColorRoleTarget() = default;
    virtual QList<ColorRole> colorRoles() const = 0;
    virtual void setRoleColor(ColorRole role, const QColor &color) = 0;
};

// Where changecolors takes a colour from.
enum class ColorSource { Fixed, MenuText, Skin, Frame };

struct ColorRule
{
    QString name; // control's object name
    ColorRole role;
    ColorSource source;
    quint32 fixed = 0; // for ColorSource::Fixed
};

// Where screens put the colour rules of their own controls; changecolors
// applies them after the shell's.
class ColourRules
{
public:
    virtual ~ColourRules() = default;
    virtual void addColourRule(const ColorRule &rule) = 0;
};

} // namespace velmo
