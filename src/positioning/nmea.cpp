/*
 * Turns raw receiver output into decoded values. SentenceAssembler carries an unfinished tail
 * between feed calls and cuts the byte stream into lines that start at their last "$";
 * nmeaChecksum checks the "*hh" suffix; findNmeaTag and nmeaFields locate a GGA or RMC sentence
 * from any listed talker and split it by comma; the Decode methods then copy fields into their
 * public properties. Every number goes through parseDecimal or parseInteger, which check its shape
 * before Qt converts it. Each decoder reads fields in order: a missing field ends decoding with
 * true, an empty one keeps the old value, a bad number stops early.
 */
#include "positioning/nmea.h"

#include <cmath>

namespace velmo {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Checks the shape of a plain decimal number: sign, digits, one optional point.
bool plainNumber(const QString &t, bool allowPoint)
{
    // A single leading sign is skipped. A sign alone has no digits and fails, as does "" and
    // "1.2.3" (second point). "-12.5" passes only with allowPoint.
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            digits = true;
        } else if (allowPoint && t[i] == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// One field read: missing (beyond the sentence), empty, or text.
enum class Field { Missing, Empty, Present };

// Indexes count from the tag as field 0. When the field is Missing, *text is left untouched.
Field field(const QStringList &f, int index, QString *text)
{
    if (index >= f.size())
        return Field::Missing;
    *text = f[index];
    return text->isEmpty() ? Field::Empty : Field::Present;
}

} // namespace

bool parseDecimal(const QString &text, double *value)
{
    const QString t = text.trimmed();
    if (!plainNumber(t, true))
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok); // QString::toDouble always reads "."
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool parseInteger(const QString &text, int *value)
{
    const QString t = text.trimmed();
    if (!plainNumber(t, false))
        return false;
    bool ok = false;
    // toInt reports failure for a value outside the int range, so "99999999999" is rejected even
    // though its shape is plain.
    const int v = t.toInt(&ok);
    if (!ok)
        return false;
    *value = v;
    return true;
}

QString formatFixed(double value, int decimals, QChar separator)
{
    // Example: formatFixed(-0.004, 2, ',') gives "-0.00", every character after the sign is "0" or
    // ".", so the sign goes, then "0.00" becomes "0,00".
    QString s = QString::number(value, 'f', decimals);
    // A value that rounds to zero shows without a minus sign.
    if (s.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (qsizetype i = 1; i < s.size(); ++i) {
            if (s[i] != QLatin1Char('0') && s[i] != QLatin1Char('.'))
                allZero = false;
        }
        if (allZero)
            s.remove(0, 1);
    }
    if (separator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), separator);
    return s;
}

NmeaChecksum nmeaChecksum(const QString &sentence)
{
    const qsizetype dollar = sentence.indexOf(QLatin1Char('$'));
    // The search for "*" begins after the "$", so a "*" in front of the sentence is ignored. With
    // no "$" the search starts at 0, but the dollar test returns Absent anyway.
    const qsizetype star = sentence.indexOf(QLatin1Char('*'), dollar + 1);
    if (dollar < 0 || star < 0)
        return NmeaChecksum::Absent;
    // Exactly two digits; blanks after them are the line's, not the sum's.
    const QString digits = sentence.mid(star + 1).trimmed();
    const auto hex = [](QChar c) {
        const char16_t u = c.toUpper().unicode();
        return u >= '0' && u <= '9' ? int(u - '0') : u >= 'A' && u <= 'F' ? int(u - 'A' + 10) : -1;
    };
    if (digits.size() != 2 || hex(digits[0]) < 0 || hex(digits[1]) < 0)
        return NmeaChecksum::Bad;
    // Example: "*4F" gives 4 * 16 + 15 = 79.
    const uint given = uint(hex(digits[0]) * 16 + hex(digits[1]));
    uint sum = 0;
    // Example: "$AB*03": 'A' (0x41) XOR 'B' (0x42) is 0x03, so Good. A character above 0xFF can
    // never come from a byte, so it marks the sentence Bad.
    for (qsizetype i = dollar + 1; i < star; ++i) {
        const char16_t c = sentence.at(i).unicode();
        if (c > 0xFF)
            return NmeaChecksum::Bad;
        sum ^= c;
    }
    return sum == given ? NmeaChecksum::Good : NmeaChecksum::Bad;
}

qsizetype findNmeaTag(const QString &line, const char *type)
{
    static const char *const talkers[] = {"GP", "GN", "GL", "GA", "GB"};
    qsizetype best = -1;
    // Each talker is tried in turn, and the lowest index over all of them wins, not the first
    // talker in the list.
    for (const char *talker : talkers) {
        const QString tag = QLatin1Char('$') + QLatin1String(talker) + QLatin1String(type);
        qsizetype from = 0;
        while (true) {
            const qsizetype at = line.indexOf(tag, from);
            if (at < 0)
                break;
            // The tag must be a whole field: "$GPGGAX" is some other sentence.
            const qsizetype end = at + tag.size();
            if (end == line.size() || line[end] == QLatin1Char(',') ||
                line[end] == QLatin1Char('*')) {
                if (best < 0 || at < best)
                    best = at;
                // A later match of the same tag lies further right and cannot beat this one.
                break;
            }
            // A rejected match such as "$GPGGAX" resumes the search one character further on.
            from = at + 1;
        }
    }
    return best;
}

QStringList nmeaFields(const QString &line, qsizetype tagIndex)
{
    // Example: "$GNGGA,123519,4807.038,N*hh" gives "$GNGGA", "123519", "4807.038", "N". Only the
    // first "*" after the tag ends the body.
    QString body = line.mid(tagIndex);
    const qsizetype star = body.indexOf(QLatin1Char('*'));
    if (star >= 0)
        body.truncate(star);
    return body.split(QLatin1Char(','));
}

bool Tgps_gga::Decode()
{
    // Cleared first, so an early return for this sentence never reports the previous sentence's
    // position or altitude.
    PositionInSentence = false;
    AltitudeInSentence = false;
    const qsizetype tag = findNmeaTag(GPSDataLine, "GGA");
    if (tag < 0)
        return false;
    const QStringList f = nmeaFields(GPSDataLine, tag);
    QString t;

    Field r = field(f, 1, &t);
    if (r == Field::Missing)
        return true;
    if (r == Field::Present)
        UTCTime = t;

    // Latitude ddmm.mmmm: the degrees are the first two characters, the
    // minutes all the rest (receivers differ in the number of decimals).
    bool lat = false;
    r = field(f, 2, &t);
    if (r == Field::Missing)
        return true;
    if (r == Field::Present) {
        // Example: "4807.038" gives 48 degrees and 7.038 minutes. A shorter or non-digit field
        // returns before lat is set, so PositionInSentence stays false.
        if (t.size() < 3 || !isDigit(t[0]) || !isDigit(t[1]))
            return true;
        dLatDegree = t.left(2).toInt();
        if (!parseDecimal(t.mid(2), &dLatMin))
            return true;
        lat = true;
    }
    bool ns = false;
    r = field(f, 3, &t);
    if (r == Field::Missing)
        return true;
    if (r == Field::Present) {
        dLatNS = t;
        ns = true;
    }

    bool lon = false;
    r = field(f, 4, &t);
    if (r == Field::Missing)
        return true;
    if (r == Field::Present) {
        // Longitude degrees take three digits: "01131.000" gives 11 degrees and 31.000 minutes.
        if (t.size() < 4 || !isDigit(t[0]) || !isDigit(t[1]) || !isDigit(t[2]))
            return true;
        dLonDegree = t.left(3).toInt();
        if (!parseDecimal(t.mid(3), &dLonMin))
            return true;
        lon = true;
    }
    bool ew = false;
    r = field(f, 5, &t);
    if (r == Field::Missing)
        return true;
    if (r == Field::Present) {
        dLonEW = t;
        ew = true;
    }
    // All four parts must be present in this very sentence; values kept from an earlier sentence
    // do not count.
    PositionInSentence = lat && ns && lon && ew;

    // Fields 6 and 8 are not read; only 7 and 9 follow.
    r = field(f, 7, &t);
    if (r == Field::Missing)
        return true;
    if (r == Field::Present)
        SatNum = t;

    r = field(f, 9, &t);
    if (r == Field::Missing)
        return true;
    if (r == Field::Present) {
        // parseDecimal writes only on success, so a bad altitude leaves dunn as it was and
        // AltitudeInSentence false.
        if (!parseDecimal(t, &dunn))
            return true;
        AltitudeInSentence = true;
    }
    return true;
}

bool Tgps_rmc::Decode()
{
    const qsizetype tag = findNmeaTag(GPSDataLine, "RMC");
    if (tag < 0)
        return false;
    const QStringList f = nmeaFields(GPSDataLine, tag);
    QString t;

    // Fields 1 to 6 are not read. A bad speed leaves sog unchanged and stops before course and
    // date.
    Field r = field(f, 7, &t);
    if (r == Field::Missing)
        return true;
    if (r == Field::Present && !parseDecimal(t, &sog))
        return true;

    r = field(f, 8, &t);
    if (r == Field::Missing)
        return true;
    if (r == Field::Present)
        cog = t;

    r = field(f, 9, &t);
    // The last field read, so a missing one needs no early return.
    if (r == Field::Present)
        GPSDate = t;
    return true;
}

QStringList SentenceAssembler::feed(const QByteArray &block)
{
    QStringList out;
    // Works on a copy so truncating at the NUL does not touch the caller's block.
    QByteArray data = block;
    const qsizetype nul = data.indexOf('\0');
    const bool cut = nul >= 0;
    if (cut)
        data.truncate(nul);

    qsizetype start = 0;
    while (true) {
        const qsizetype lf = data.indexOf('\n', start);
        if (lf < 0)
            break;
        QByteArray line = data.mid(start, lf - start);
        start = lf + 1;
        // The first line end after a cut or an overflow drops that whole line, together with any
        // carried tail.
        if (m_skipToLineEnd) {
            m_skipToLineEnd = false;
            m_tail.clear();
            continue;
        }
        // The previous block's unfinished text is joined to the front of its completed line.
        if (!m_tail.isEmpty()) {
            line.prepend(m_tail);
            m_tail.clear();
        }
        takeLine(line, &out);
    }

    const QByteArray rest = data.mid(start);
    if (cut) {
        // The line in progress lost its remainder behind the NUL.
        m_tail.clear();
        m_skipToLineEnd = true;
    } else if (!m_skipToLineEnd) {
        m_tail += rest;
        if (m_tail.size() > MaxTail) {
            // No sentence is that long. Keep a sentence start near the end;
            // otherwise drop it all, and its remainder with it.
            const qsizetype dollar = m_tail.lastIndexOf('$');
            // Example: a 600-byte tail with its last "$" at 400 keeps 200 bytes from that "$".
            // With the last "$" at 50, 550 bytes would remain, over 512, so it is all dropped.
            if (dollar >= 0 && m_tail.size() - dollar <= MaxTail) {
                m_tail.remove(0, dollar);
            } else {
                m_tail.clear();
                m_skipToLineEnd = true;
            }
        }
    }
    return out;
}

void SentenceAssembler::reset()
{
    m_tail.clear();
    m_skipToLineEnd = false;
}

void SentenceAssembler::takeLine(QByteArray line, QStringList *out) const
{
    // Every trailing CR goes, so CR LF and LF alone end a line alike.
    while (line.endsWith('\r'))
        line.chop(1);
    // The last "$" starts the sentence, dropping any fragment glued in front of it. A line without
    // "$" yields nothing.
    const qsizetype dollar = line.lastIndexOf('$');
    if (dollar < 0)
        return;
    if (dollar > 0)
        line.remove(0, dollar);
    // A lone "$" is not a sentence. fromLatin1 maps each byte to one character no higher than
    // 0xFF, which nmeaChecksum relies on.
    if (line.size() > 1)
        out->append(QString::fromLatin1(line));
}

} // namespace velmo
