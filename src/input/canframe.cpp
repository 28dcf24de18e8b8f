#include "input/canframe.h"

namespace velmo::canframe {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QString> byteText(const QString &line, int n)
{
    // Data byte n sits at characters 6 + 2n and 7 + 2n, counted from 1.
    const qsizetype first = 5 + 2 * qsizetype(n);
    if (n < 0 || first + 2 > line.size())
        return std::nullopt;
    return line.mid(first, 2);
}

std::optional<int> dataByte(const QString &line, int n)
{
    const auto text = byteText(line, n);
    if (!text)
        return std::nullopt;
    const int hi = hexDigit(text->at(0));
    const int lo = hexDigit(text->at(1));
    if (hi < 0 || lo < 0)
        return std::nullopt;
    return hi * 16 + lo;
}

int signed16(int low, int high)
{
    if (high < 128)
        return high * 256 + low;
    return -((255 - high) * 256 + (255 - low));
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool equalsText(const QString &line, const QString &text)
{
    return !text.isEmpty() && line == text;
}

bool startsWithText(const QString &line, const QString &text)
{
    return !text.isEmpty() && line.startsWith(text);
}

bool containsText(const QString &line, const QString &text)
{
    return !text.isEmpty() && line.contains(text);
}

QString bitsOf(const QString &twoHexDigits)
{
    QString bits;
    for (QChar c : twoHexDigits) {
        const int v = hexDigit(c);
        for (int b = 3; b >= 0; --b)
            bits += (v >= 0 && (v >> b) & 1) ? QLatin1Char('1') : QLatin1Char('0');
    }
    return bits;
}

} // namespace velmo::canframe
