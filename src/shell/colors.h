#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace velmo {

// Colours are held as the number 00BBGGRR (blue in the high byte), the form
// the settings file stores.
using ColorRef = quint32;

// A standard colour name ("clWhite") when the value has one, otherwise "$"
// and eight upper-case hexadecimal digits.
QString colorToString(ColorRef color);
// Accepts a colour name (any case), "$" hexadecimal, "0x" hexadecimal or a
// decimal number.
std::optional<ColorRef> stringToColor(const QString &text);

inline QColor toQColor(ColorRef c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline ColorRef fromQColor(const QColor &c)
{
    return ColorRef(c.red()) | (ColorRef(c.green()) << 8) | (ColorRef(c.blue()) << 16);
}

} // namespace velmo
