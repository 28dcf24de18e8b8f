/*
 * Turns raw receiver bytes into NMEA sentences and updates the position, the course, the kilometre
 * counters, the altitude chart and the display texts in labels. ProcessGPSData resets its
 * per-block flags, feeds the assembler, drops sentences with a bad checksum, and sends each
 * remaining sentence to processGga and then to processRmc. After the block it raises firstValidFix
 * once, runs the speed-camera check if a GGA sentence came in, and emits blockProcessed and
 * labelsChanged. The camera warner reads the fix state back through a callback bound to this
 * processor.
 */
#include "positioning/gpsprocessor.h"

#include "positioning/speedcams.h"

#include <QLocale>

#include <cfenv>
#include <cmath>

namespace velmo {

unsigned labelColourValue(LabelColour c)
{
    switch (c) {
    case LabelColour::Grey:
        return 0x585858;
    case LabelColour::Yellow:
        return 0x00FFFF;
    case LabelColour::Red:
        return 0x0000FF;
    case LabelColour::White:
        return 0xFFFFFF;
    }
    // Reached only for a value outside the enumerators, which falls back to grey.
    return 0x585858;
}

void AltitudeChart::setMaximumFrom(double altitude)
{
    // Picks the next 500 m step above the altitude. At 2000 m or more the previous maximum stays,
    // so such values are then refused by addValue.
    if (altitude < 500)
        m_maximum = 500;
    else if (altitude < 1000)
        m_maximum = 1000;
    else if (altitude < 1500)
        m_maximum = 1500;
    else if (altitude < 2000)
        m_maximum = 2000;
}

bool AltitudeChart::addValue(int value, QString *error)
{
    if (value < Minimum || value > m_maximum) {
        if (error)
            *error = QStringLiteral("Point value out of range (%1)").arg(value);
        return false;
    }
    m_values.push_back(value);
    // Drops the oldest values so at most Capacity are kept; the newest value is at the back.
    while (m_values.size() > size_t(Capacity))
        m_values.pop_front();
    return true;
}

GpsProcessor::GpsProcessor(QObject *parent)
    : QObject(parent), m_separator(QLocale().decimalPoint().at(0))
{}

void GpsProcessor::setSpeedCamWarner(SpeedCamWarner *warner)
{
    m_warner = warner;
    // The warner calls back into this processor for the satellite count, the last fix and the
    // course, so the warner must not call it after this processor is gone.
    if (m_warner)
        m_warner->setFixSource([this] { return fixState(); });
}

GpsFixState GpsProcessor::fixState() const
{
    GpsFixState s;
    s.SatNum = gps_gga1.SatNum;
    s.Stationary = Stationary;
    s.LastFix = LastFix;
    s.hasLastFix = hasLastFix;
    s.TrueCourse = TrueCourse;
    return s;
}

void GpsProcessor::setGpsLabel(LabelColour colour)
{
    labels.GPSLabel = colour;
    emit labelsChanged();
}

void GpsProcessor::ProcessGPSData(const QByteArray &block)
{
    // Both flags cover one block only; the first-fix event and the camera check below depend on
    // them.
    m_validFixThisBlock = false;
    m_positionThisBlock = false;
    const QStringList sentences = m_assembler.feed(block);
    for (const QString &s : sentences) {
        if (nmeaChecksum(s) == NmeaChecksum::Bad) {
            ++m_badChecksums;
            emit sentenceDropped(s);
            continue;
        }
        processSentence(s);
    }

    // m_hadValidFix is never reset here, so firstValidFix is emitted at most once for each
    // processor.
    if (m_validFixThisBlock && !m_hadValidFix) {
        m_hadValidFix = true;
        emit firstValidFix();
        if (m_warner)
            m_warner->onFirstValidFix();
    }
    // The camera check belongs to a fix, not to whatever piece of a
    // sentence the driver handed over: a receiver split into small reads
    // would otherwise warn many times a second.
    if (m_warner && m_positionThisBlock) {
        if (m_warner->Global_radarwarning()) {
            // An exception from the camera check is logged instead of escaping into the receiver's
            // data path. The labels keep their earlier colours.
            try {
                const RadarCheck check = m_warner->checkforradar();
                labels.GPSLabel = check.gpsLabel;
                labels.NAV_SatNumColour = check.navSatNum;
            } catch (...) {
                emit systemLog(QStringLiteral("Error in checkforradar routine"));
            }
        } else {
            m_warner->clearCameraLabels();
        }
    }
    emit blockProcessed();
    emit labelsChanged();
}

// Running GGA first means processRmc already sees this sentence's satellite count.
void GpsProcessor::processSentence(const QString &sentence)
{
    // A sentence may carry both tags when two were glued together; the
    // position work comes first.
    if (findNmeaTag(sentence, "GGA") >= 0)
        processGga(sentence);
    if (findNmeaTag(sentence, "RMC") >= 0)
        processRmc(sentence);
}

void GpsProcessor::processGga(const QString &sentence)
{
    m_positionThisBlock = true;
    gps_gga1.GPSDataLine = sentence;
    gps_gga1.Decode();
    const Tgps_gga &g = gps_gga1;

    if (g.PositionInSentence) {
        // Any hemisphere letter other than N or E counts as south or west. 48° 30.0' S gives −48
        // and −30, so the latitude is −48 − 30/60 = −48.5.
        const int sN = g.dLatNS == QLatin1String("N") ? 1 : -1;
        const int sE = g.dLonEW == QLatin1String("E") ? 1 : -1;
        CurrentFix.LatDegree = sN * g.dLatDegree;
        CurrentFix.LatMinutes = sN * g.dLatMin;
        CurrentFix.LonDegree = sE * g.dLonDegree;
        CurrentFix.LonMinutes = sE * g.dLonMin;
        CurrentFix.Latitude = CurrentFix.LatDegree + CurrentFix.LatMinutes / 60.0;
        CurrentFix.Longitude = CurrentFix.LonDegree + CurrentFix.LonMinutes / 60.0;

        // Standing still means the same coordinates as the last fix, or a speed of zero in the
        // last decoded RMC sentence.
        Stationary = (hasLastFix && LastFix.Latitude == CurrentFix.Latitude &&
                      LastFix.Longitude == CurrentFix.Longitude) ||
                     gps_rmc1.sog == 0.0;

        bearing.ComputeBearing(LastFix.Latitude, LastFix.Longitude, CurrentFix.Latitude,
                               CurrentFix.Longitude);
        if (hasLastFix) {
            TrueCourse = double(bearing.Azimuth2);
            // Wraps a course that rounds to 360 back to 0.
            if (TrueCourse > 359.99)
                TrueCourse = 0.0;
            // Turns the bearing's distance in metres into kilometres. A leg of 12 km is shown in
            // panel98 but left out of the total.
            LegDistance = double(bearing.Distance / 1000.0L);
            // A jump of 10 km or more is a receiver glitch, not a drive.
            if (LegDistance < 10.0)
                TotalKilometres += LegDistance;
        } else {
            // No leg without a previous fix.
            LegDistance = 0.0;
        }
        labels.panel98 = fmt(LegDistance, 3);
        // The total is cut, not rounded: 1234.9 shows as "1234".
        labels.Panel97 = QString::number(std::trunc(TotalKilometres), 'f', 0);

        LastFix = CurrentFix;
        hasLastFix = true;
        m_lastFixSentence = sentence;

        labels.NAV_COG_Computed =
            QStringLiteral("True course ") + fmt(TrueCourse, 0) + QChar(0x00B0);
        labels.compass1 = int(std::trunc(TrueCourse));

        bool satsOk = false;
        const int sats = g.SatNum.toInt(&satsOk);
        // A fix counts as valid only if the satellite field is a number above zero.
        if (satsOk && sats > 0)
            m_validFixThisBlock = true;
        emit fixTaken(CurrentFix, TrueCourse);

        labels.NAV_LAT = QString::number(g.dLatDegree) + QChar(0x00B0) + fmt(g.dLatMin, 4) +
                         QLatin1Char('\'') + g.dLatNS;
        labels.NAV_LON = QString::number(g.dLonDegree) + QChar(0x00B0) + fmt(g.dLonMin, 4) +
                         QLatin1Char('\'') + g.dLonEW;
    } else {
        // No position in this sentence (no fix): nothing current to show.
        labels.NAV_LAT.clear();
        labels.NAV_LON.clear();
    }

    labels.NAV_UTCTime = QStringLiteral("Time (UTC) ") + g.UTCTime;
    labels.NAV_SatNum = g.SatNum + QStringLiteral(" SATs ");
    // Only the exact text "00" counts as no fix. In that case the large speed and height show
    // "n/a".
    const bool noFix = g.SatNum == QLatin1String("00");
    if (!noFix) {
        labels.GPSLabel = LabelColour::Grey;
        labels.NAV_SatNumColour = LabelColour::White;
    } else {
        labels.GPSLabel = LabelColour::Yellow;
        labels.NAV_SatNumColour = LabelColour::Red;
        labels.NAV_SOG_BIG = QStringLiteral("n/a");
        labels.NAV_HEIGHT_BIG = QStringLiteral("n/a");
    }

    labels.secondsatnum = g.SatNum;
    bool satsNumeric = false;
    const int satCount = g.SatNum.toInt(&satsNumeric);
    // A field that is not a number leaves both satellite indicators as they were.
    if (satsNumeric) {
        labels.satmorethanzeroVisible = satCount > 0;
        labels.satnullVisible = satCount <= 0;
    }

    if (g.AltitudeInSentence) {
        labels.NAV_HEIGHT = fmt(g.dunn, 1) + QStringLiteral(" m above sea lvl");
        if (!noFix)
            labels.NAV_HEIGHT_BIG = fmt(g.dunn, 0) + QStringLiteral(" m");

        // A refused value (below 1 m, or beyond 2000 m) only misses the chart.
        HeartMachine1.setMaximumFrom(g.dunn);
        QString error;
        const double whole = std::trunc(g.dunn);
        // Holds the altitude within ±1,000,000 before converting it to int, so a corrupt value
        // cannot overflow. The chart then refuses it as out of range.
        const int value = whole > 1e6 ? 1000000 : whole < -1e6 ? -1000000 : int(whole);
        if (!HeartMachine1.addValue(value, &error))
            emit chartRefused(error);
        const QString scale = QString::number(HeartMachine1.maximum()) + QStringLiteral(" m");
        if (labels.Label109 != scale)
            labels.Label109 = scale;
    } else {
        labels.NAV_HEIGHT.clear();
    }

    labels.NAV_COG_Computed_big = fmt(TrueCourse, 0) + QLatin1Char('\'');
}

void GpsProcessor::processRmc(const QString &sentence)
{
    // Speed is only believed while the receiver reports satellites.
    if (gps_gga1.SatNum == QLatin1String("00"))
        return;
    gps_rmc1.GPSDataLine = sentence;
    gps_rmc1.Decode();
    // Converts the speed over ground from knots: 10 knots gives 18.52 km/h, shown as "18.5".
    const double kmh = gps_rmc1.sog * 1.852;
    labels.NAV_SOG = fmt(kmh, 1) + QStringLiteral(" km/h");
    // Rounded to the nearest, ties to even.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    labels.NAV_SOG_BIG = QString::number(std::nearbyint(kmh), 'f', 0);
    std::fesetround(previous);
}

} // namespace velmo
