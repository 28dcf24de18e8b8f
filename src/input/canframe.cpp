/*
 * Reads fixed-position fields out of adapter frame lines and checks whether a text is one whole
 * frame. The readers index from the start of the text and check its length first, so a short line
 * yields nothing rather than an out-of-range read. They do not check the length digit against the
 * data that follows it; only isFrameText does that.
 */
#include "input/canframe.h"

namespace velmo::canframe {

namespace {

// Only digits and upper-case A to F count. A lower-case digit gives -1, so dataByte rejects it and
// bitsOf turns it into 0000.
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
    // For "t1D62E000", byte 0 is "E0" (indices 5 and 6) and byte 1 is "00". Byte 2 would need a
    // text of 11 characters, so it gives nothing.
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
    // Examples: high FF and low FE give -(0 + 1) = -1; high 80 and low 00 give -32767; high 7F and
    // low FF give 32767.
    if (high < 128)
        return high * 256 + low;
    return -((255 - high) * 256 + (255 - low));
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are dropped first, so " 250 " reads as 250. An empty field is not a
    // number.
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

bool isFrameText(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar kind = text.at(0);
    const int idDigits = kind == QLatin1Char('t') ? 3 : kind == QLatin1Char('T') ? 8 : 0;
    if (idDigits == 0 || text.size() < 1 + idDigits + 1)
        return false;
    const auto hex = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    for (int i = 1; i <= idDigits; ++i) {
        if (!hex(text.at(i)))
            return false;
    }
    const QChar length = text.at(1 + idDigits);
    if (length < QLatin1Char('0') || length > QLatin1Char('8'))
        return false;
    const int bytes = length.unicode() - '0';
    if (text.size() != 1 + idDigits + 1 + 2 * bytes)
        return false;
    for (int i = 2 + idDigits; i < text.size(); ++i) {
        if (!hex(text.at(i)))
            return false;
    }
    return true;
}

} // namespace velmo::canframe
