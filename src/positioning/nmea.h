#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

namespace velmo {

// A position, every part signed by hemisphere (south and west negative).
struct GPSPosition
{
    int LatDegree = 0;
    int LonDegree = 0;
    double LatMinutes = 0.0;
    double LonMinutes = 0.0;
    double Latitude = 0.0;
    double Longitude = 0.0;
};

// Numbers from the receiver and the camera file always use "." whatever the
// locale. Strict: an optional sign, digits, at most one point, nothing else
// (no exponent, no "inf"/"nan", which a garbled line could otherwise smuggle
// in). Surrounding blanks are ignored.
bool parseDecimal(const QString &text, double *value);
bool parseInteger(const QString &text, int *value);

// Formats with a fixed number of decimals and the given separator, so labels
// follow the system's separator while tests can pin "," or ".".
QString formatFixed(double value, int decimals, QChar separator);

// The checksum a sentence ends with: "*" and two hexadecimal digits, the
// exclusive or of every character between "$" and "*". A receiver always
// sends a correct one, so a wrong one means line noise.
enum class NmeaChecksum { Absent, Good, Bad };
NmeaChecksum nmeaChecksum(const QString &sentence);

// Finds the sentence tag ("$" + talker + type) in a line. Current receivers
// talk as GN (multi-constellation), GL, GA or GB as well as GP. Returns the
// index of the "$", or -1.
qsizetype findNmeaTag(const QString &line, const char *type);

// The fields of a sentence by position, starting at its tag (field 0). The
// checksum suffix is cut off the last field; empty fields stay in place so a
// receiver without a fix does not shift the later fields.
QStringList nmeaFields(const QString &line, qsizetype tagIndex);

// Decoder of position sentences ($xxGGA). Decode reads the fields by position
// in the order of the properties below: an empty field leaves its property as
// it was and decoding goes on; a field that is not a number ends decoding,
// keeping what was already set.
class Tgps_gga
{
public:
    QString GPSDataLine;

    QString UTCTime;
    int dLatDegree = 0;
    double dLatMin = 0.0;
    QString dLatNS;
    int dLonDegree = 0;
    double dLonMin = 0.0;
    QString dLonEW;
    QString SatNum;
    double dunn = 0.0;

    // What the last Decode found in its sentence (false when the field was
    // empty, missing or bad), so a sentence without a fix is not mistaken for
    // a repeat of the previous position.
    bool PositionInSentence = false;
    bool AltitudeInSentence = false;

    // Returns false when the line holds no position sentence.
    bool Decode();
};

// Decoder of minimum-data sentences ($xxRMC); same rules as Tgps_gga.
class Tgps_rmc
{
public:
    QString GPSDataLine;

    double sog = 0.0; // knots
    QString cog;
    QString GPSDate;

    bool Decode();
};

// Cuts a byte stream into sentences. The serial driver hands over blocks at
// arbitrary boundaries, so the unfinished tail of one block is carried into
// the next; a tail that grows beyond 512 characters without a line end is
// line noise and dropped. A sentence ends at LF (CR LF or LF alone); a "$"
// inside a line starts the sentence afresh, dropping a cut-off fragment
// glued in front of it.
class SentenceAssembler
{
public:
    static constexpr qsizetype MaxTail = 512;

    // Returns the complete sentences of the block (without line ends). A
    // block is taken up to its first NUL; the text cut off behind a NUL is
    // lost, so the line it belongs to is skipped up to its end rather than
    // being glued to the next block's text.
    QStringList feed(const QByteArray &block);
    void reset();
    qsizetype pendingSize() const { return m_tail.size(); }

private:
    void takeLine(QByteArray line, QStringList *out) const;

    QByteArray m_tail;
    bool m_skipToLineEnd = false;
};

} // namespace velmo
