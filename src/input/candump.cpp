#include "input/candump.h"

namespace velmo::candump {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// n hexadecimal digits from `at`; nothing if any is not one.
std::optional<quint32> hexNumber(QByteArrayView s, qsizetype at, int n)
{
    if (at + n > s.size())
        return std::nullopt;
    quint32 v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = hexValue(s[at + i]);
        if (d < 0)
            return std::nullopt;
        v = (v << 4) | quint32(d);
    }
    return v;
}

// Writes `digits` hexadecimal digits of v at p; returns the end.
char *putHex(char *p, quint32 v, int digits)
{
    for (int i = digits - 1; i >= 0; --i)
        *p++ = kHex[(v >> (4 * i)) & 0xF];
    return p;
}

// The longest frame text: "T", eight identifier digits, the length digit
// and sixteen data digits.
constexpr int MaxFrameText = 26;

// The frame text at p (room for MaxFrameText); returns the end. Built in
// place and added to its buffer in one step: a busy bus costs no growth
// check per character.
char *putFrameText(char *p, const CanRawFrame &f)
{
    *p++ = f.remote ? (f.extended ? 'R' : 'r') : (f.extended ? 'T' : 't');
    p = putHex(p, f.id, f.extended ? 8 : 3);
    const int length = qMin<int>(f.length, 8);
    *p++ = char('0' + length);
    if (!f.remote) {
        for (int i = 0; i < length; ++i)
            p = putHex(p, f.data[size_t(i)], 2);
    }
    return p;
}

// Decimal digits of a non-negative v at p, at least `width` of them with
// leading zeros; returns the end.
char *putDecimal(char *p, qint64 v, int width)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < width)
        digits[n++] = '0';
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isInterfaceName(QByteArrayView name)
{
    if (name.isEmpty() || name.size() > 15)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) ||
                        c == '_' || c == '.' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

void appendFrameText(QByteArray &out, const CanRawFrame &f)
{
    char text[MaxFrameText];
    out.append(text, putFrameText(text, f) - text);
}

QByteArray frameText(const CanRawFrame &f)
{
    QByteArray out;
    out.reserve(27);
    appendFrameText(out, f);
    return out;
}

std::optional<CanRawFrame> parseFrameText(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    CanRawFrame f;
    switch (text[0]) {
    case 't':
        break;
    case 'T':
        f.extended = true;
        break;
    case 'r':
        f.remote = true;
        break;
    case 'R':
        f.remote = f.extended = true;
        break;
    default:
        return std::nullopt;
    }
    const int idDigits = f.extended ? 8 : 3;
    const auto id = hexNumber(text, 1, idDigits);
    if (!id || *id > (f.extended ? 0x1FFFFFFFu : 0x7FFu))
        return std::nullopt;
    f.id = *id;
    const qsizetype lengthAt = 1 + idDigits;
    if (lengthAt >= text.size() || !isDigit(text[lengthAt]) || text[lengthAt] > '8')
        return std::nullopt;
    f.length = quint8(text[lengthAt] - '0');
    const qsizetype dataAt = lengthAt + 1;
    if (f.remote)
        return text.size() == dataAt ? std::optional(f) : std::nullopt;
    if (text.size() != dataAt + 2 * f.length)
        return std::nullopt;
    for (int i = 0; i < f.length; ++i) {
        const auto b = hexNumber(text, dataAt + 2 * i, 2);
        if (!b)
            return std::nullopt;
        f.data[size_t(i)] = quint8(*b);
    }
    return f;
}

LogLine parseLine(QByteArrayView line)
{
    LogLine out;
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    if (line.isEmpty() || line[0] != '(')
        return out; // Ignored
    out.kind = LogLine::Bad;
    if (line.size() > MaxLineLength)
        return out;

    // "(" seconds "." fraction ")"
    qsizetype at = 1;
    qint64 seconds = 0;
    const qsizetype secondsAt = at;
    while (at < line.size() && isDigit(line[at]) && at - secondsAt < 12)
        seconds = seconds * 10 + (line[at++] - '0');
    if (at == secondsAt || at >= line.size() || line[at] != '.')
        return out;
    ++at;
    qint64 fraction = 0;
    int fractionDigits = 0;
    while (at < line.size() && isDigit(line[at])) {
        if (++fractionDigits > 9)
            return out;
        fraction = fraction * 10 + (line[at++] - '0');
    }
    if (fractionDigits == 0 || at >= line.size() || line[at] != ')')
        return out;
    ++at;
    // Microseconds, whatever the number of decimals written.
    for (int d = fractionDigits; d < 6; ++d)
        fraction *= 10;
    for (int d = fractionDigits; d > 6; --d)
        fraction /= 10;
    out.timeUs = seconds * 1000000 + fraction;

    // Blanks, the interface, one blank or more.
    const qsizetype blanksAt = at;
    while (at < line.size() && line[at] == ' ')
        ++at;
    if (at == blanksAt)
        return out;
    const qsizetype nameAt = at;
    while (at < line.size() && line[at] != ' ')
        ++at;
    const QByteArrayView name = line.sliced(nameAt, at - nameAt);
    if (!isInterfaceName(name))
        return out;
    while (at < line.size() && line[at] == ' ')
        ++at;

    // The frame: identifier, "#", data or "R" with an optional length.
    const qsizetype frameAt = at;
    while (at < line.size() && line[at] != '#')
        ++at;
    const qsizetype idDigits = at - frameAt;
    if (at >= line.size() || (idDigits != 3 && idDigits != 8))
        return out;
    const auto id = hexNumber(line, frameAt, int(idDigits));
    if (!id)
        return out;
    CanRawFrame &f = out.frame;
    f.extended = idDigits == 8;
    if (f.extended && (*id & 0xE0000000u)) // error frame (or a flag no frame has)
        return out;
    if (!f.extended && *id > 0x7FF)
        return out;
    f.id = *id;
    ++at;                                    // '#'
    if (at < line.size() && line[at] == '#') // CAN FD
        return out;
    if (at < line.size() && (line[at] == 'R' || line[at] == 'r')) {
        f.remote = true;
        ++at;
        if (at < line.size() && isDigit(line[at])) {
            if (line[at] > '8')
                return out;
            f.length = quint8(line[at++] - '0');
        }
    } else {
        int bytes = 0;
        while (at < line.size() && line[at] != ' ' && line[at] != '_') {
            if (line[at] == '.') {
                ++at;
                continue;
            }
            const auto b = hexNumber(line, at, 2);
            if (!b || bytes == 8)
                return out;
            f.data[size_t(bytes++)] = quint8(*b);
            at += 2;
        }
        f.length = quint8(bytes);
        // "_" and the raw length code 9 ... F of an eight-byte frame.
        if (at < line.size() && line[at] == '_') {
            if (bytes != 8 || at + 1 >= line.size() || hexValue(line[at + 1]) < 9)
                return out;
            at += 2;
        }
    }

    // Nothing after the frame but candump -x's direction mark.
    bool own = false;
    if (at < line.size()) {
        const QByteArrayView rest = line.sliced(at);
        if (rest == " T")
            own = true;
        else if (rest != " R")
            return out;
    }
    out.interface = name.toByteArray();
    out.kind = own ? LogLine::Own : LogLine::Frame;
    return out;
}

QByteArray formatLine(qint64 timeUs, QByteArrayView interface, const CanRawFrame &f, bool own)
{
    QByteArray out;
    appendLine(out, timeUs, interface, f, own);
    return out;
}

void appendLine(QByteArray &out, qint64 timeUs, QByteArrayView interface, const CanRawFrame &f,
                bool own)
{
    // "(", up to 19 digits, ".", 6 digits, ") ", the interface, " ", the
    // frame ("#" and the data), " T", the line end.
    char line[64];
    char *p = line;
    // A time before the epoch has no candump form; it is written as 0.
    const qint64 t = qMax<qint64>(0, timeUs);
    *p++ = '(';
    p = putDecimal(p, t / 1000000, 1);
    *p++ = '.';
    p = putDecimal(p, t % 1000000, 6);
    *p++ = ')';
    *p++ = ' ';
    out.append(line, p - line);
    out.append(interface);
    p = line;
    *p++ = ' ';
    p = putHex(p, f.id, f.extended ? 8 : 3);
    *p++ = '#';
    const int length = qMin<int>(f.length, 8);
    if (f.remote) {
        *p++ = 'R';
        if (length)
            *p++ = char('0' + length);
    } else {
        for (int i = 0; i < length; ++i)
            p = putHex(p, f.data[size_t(i)], 2);
    }
    if (own) {
        *p++ = ' ';
        *p++ = 'T';
    }
    *p++ = '\n';
    out.append(line, p - line);
}

} // namespace velmo::candump
