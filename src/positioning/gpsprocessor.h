#pragma once

#include "positioning/bearing.h"
#include "positioning/nmea.h"

#include <QByteArray>
#include <QChar>
#include <QObject>
#include <QString>

#include <deque>

namespace velmo {

class SpeedCamWarner;

// Font colours of the status labels, as data; the widget layer maps them.
enum class LabelColour { Grey, Yellow, Red, White };

// 24-bit value 00BBGGRR of a label colour (grey is hex 585858).
unsigned labelColourValue(LabelColour c);

// The altitude strip chart HeartMachine1 as a model: series 0 ("Track Bar
// 1") keeps the last 100 values between a minimum of 1 and a maximum that
// follows the altitude in steps of 500 m up to 2000 m.
class AltitudeChart
{
public:
    static constexpr int Capacity = 100;
    static constexpr int Minimum = 1;

    int maximum() const { return m_maximum; }
    // Moves the maximum up or down the ladder 500/1000/1500/2000 from an
    // altitude; 2000 m and above leave it unchanged.
    void setMaximumFrom(double altitude);
    // Adds a value as the newest; a value outside [Minimum, maximum] is
    // refused with the chart's message and the series stays as it was.
    bool addValue(int value, QString *error = nullptr);
    const std::deque<int> &values() const { return m_values; }
    static QString seriesCaption() { return QStringLiteral("Track Bar 1"); }

private:
    int m_maximum = 500;
    std::deque<int> m_values;
};

// Texts and states of the controls the GPS data fills, by control name.
struct GpsLabels
{
    LabelColour GPSLabel = LabelColour::Grey;
    QString NAV_LAT;
    QString NAV_LON;
    QString NAV_SOG;
    QString NAV_HEIGHT;
    QString NAV_UTCTime;
    QString NAV_SatNum;
    LabelColour NAV_SatNumColour = LabelColour::White;
    QString NAV_COG_Computed;
    QString panel98;
    int compass1 = 0;
    QString Panel97;
    QString secondsatnum;
    bool satmorethanzeroVisible = false;
    bool satnullVisible = true;
    QString NAV_SOG_BIG = QStringLiteral("n/a");
    QString NAV_HEIGHT_BIG = QStringLiteral("n/a");
    QString NAV_COG_Computed_big = QStringLiteral("n/a");
    QString Label109;
};

// What the speed-camera check reads of the GPS state.
struct GpsFixState
{
    QString SatNum;
    bool Stationary = false;
    GPSPosition LastFix;
    bool hasLastFix = false;
    double TrueCourse = 0.0;
};

// Decodes the receiver's blocks and keeps the shared GPS values and the
// texts of the GPS labels. No widgets: the window copies labels after each
// block (blockProcessed) and forwards fixes to the map views (fixTaken).
class GpsProcessor : public QObject
{
    Q_OBJECT
public:
    explicit GpsProcessor(QObject *parent = nullptr);

    // The separator numbers are shown with (the system's by default).
    void setDecimalSeparator(QChar separator) { m_separator = separator; }
    QChar decimalSeparator() const { return m_separator; }

    // Camera check run once after each block that brought a position
    // sentence (may be null); the warner reads the fix from here.
    void setSpeedCamWarner(SpeedCamWarner *warner);

    // One received block: whole sentences are processed, an unfinished one
    // waits for the rest in the next block. A sentence whose checksum is
    // wrong is dropped.
    void ProcessGPSData(const QByteArray &block);
    // One complete sentence, without the camera check.
    void processSentence(const QString &sentence);

    GpsFixState fixState() const;
    // Sentences dropped for a wrong checksum since start.
    int badChecksums() const { return m_badChecksums; }
    // The status letter's colour from outside a block (the receiver's time-out).
    void setGpsLabel(LabelColour colour);
    // The sentence of the last fix taken (for logs and tests).
    QString lastFixSentence() const { return m_lastFixSentence; }

    Tgps_gga gps_gga1;
    Tgps_rmc gps_rmc1;
    TBearing bearing;
    GPSPosition CurrentFix;
    GPSPosition LastFix;
    // A fix has been taken since start: a real position can have
    // LatDegree 0 (within a degree of the equator), so that cannot tell.
    bool hasLastFix = false;
    double TrueCourse = 0.0;
    double LegDistance = 0.0;
    double TotalKilometres = 0.0;
    bool Stationary = false;
    AltitudeChart HeartMachine1;
    GpsLabels labels;

signals:
    // After a position sentence moved CurrentFix/LastFix (for the map views).
    void fixTaken(const velmo::GPSPosition &fix, double trueCourse);
    // The first fix with satellites since start.
    void firstValidFix();
    void blockProcessed();
    // The labels changed: after a block, or the status letter on its own.
    void labelsChanged();
    // A sentence was dropped for its checksum (one per sentence).
    void sentenceDropped(const QString &sentence);
    void systemLog(const QString &line);
    // The chart refused a value ("Point value out of range (...)").
    void chartRefused(const QString &message);

private:
    void processGga(const QString &sentence);
    void processRmc(const QString &sentence);
    QString fmt(double value, int decimals) const
    {
        return formatFixed(value, decimals, m_separator);
    }

    SentenceAssembler m_assembler;
    SpeedCamWarner *m_warner = nullptr;
    QChar m_separator;
    bool m_hadValidFix = false;
    bool m_validFixThisBlock = false;
    bool m_positionThisBlock = false;
    int m_badChecksums = 0;
    QString m_lastFixSentence;
};

} // namespace velmo
