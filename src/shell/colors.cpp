/*
 * Converts colours to and from text. Names in a fixed table come first, then a dollar-prefixed hex
 * form. Output always uses eight hex digits, but input keeps only the low 24 bits, so
 * colorToString then stringToColor drops the high byte.
 */
#include "shell/colors.h"

namespace velmo {

namespace {
struct NamedColor
{
    const char *name;
    ColorRef value;
};
constexpr NamedColor namedColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080}, {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},   {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};
} // namespace

QString colorToString(ColorRef color)
{
    // The first table entry with an equal value supplies the name.
    for (const NamedColor &c : namedColors) {
        if (c.value == color)
            return QString::fromLatin1(c.name);
    }
    // Unnamed values become '$' plus eight upper-case hex digits, e.g. 0x123456 gives "$00123456".
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<ColorRef> stringToColor(const QString &text)
{
    const QString t = text.trimmed();
    for (const NamedColor &c : namedColors) {
        // Names match after trimming and ignoring case, so " CLRED" finds clRed.
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.value;
    }
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    // Empty text, a failed parse or a negative value gives nullopt, e.g. "-1" parses as decimal -1
    // and is rejected. "$01123456" passes and is masked to 0x123456.
    if (!ok || value < 0 || value > 0xFFFFFFFFLL)
        return std::nullopt;
    // The high byte carries system-colour flags on the system the files come
    // from; only the 24 colour bits are a colour.
    return ColorRef(value) & 0xFFFFFF;
}

} // namespace velmo
