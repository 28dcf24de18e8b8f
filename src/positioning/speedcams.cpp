/*
 * Loads camera records from a comma-separated text file into a capped table, keeps those within a
 * fixed radius of a position, and on each check finds the nearest and second-nearest camera, the
 * texts to show and whether a warning is due. SpeedCamWarner owns the table, the near list and a
 * shared TBearing; a refresh timer rebuilds the near list and each check scans it. Loading can
 * wait until the first near-list build. Radar points come either from every exact bearing or from
 * radarPointsIn for a frame, and their source is kept so they can be refitted when only the frame
 * changes.
 */
#include "positioning/speedcams.h"

#include "platform/filelookup.h"
#include "platform/textfile.h"
#include "positioning/radarpicture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

const QString CamFileName = QStringLiteral("SpeedCamText.txt");
const QString HeaderLine = QStringLiteral("X,Y,TYPE,SPEED,DIRTYPE,DIRECTION");
// The near list keeps at most this many cameras: the first ones, in table order, that pass.
constexpr size_t NearCapacity = 20000;

} // namespace

bool SpeedCamTable::append(const SpeedCamRecord &record)
{
    // Once the table holds Capacity records, every later append fails and its record is dropped.
    if (m_entries.size() >= size_t(Capacity))
        return false;
    m_entries.push_back(record);
    return true;
}

// Returns false only for the header line, which the caller skips; any other line yields a record,
// even one whose fields did not parse, and `complete` tells the two apart. Columns are read in the
// order X (longitude), Y (latitude), type, speed; DIRTYPE and DIRECTION are not read. Parsing
// stops at the first missing or unreadable field.
bool parseSpeedCamLine(const QString &line, SpeedCamRecord *record, bool *complete)
{
    if (complete)
        *complete = false;
    if (line == HeaderLine)
        return false;
    // Empty fields are dropped, so in "8.1,,47.3,1,50" the latitude is taken from "47.3" and every
    // later column shifts one place left.
    const QStringList f = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (f.size() < 1 || !parseDecimal(f[0], &record->Longitude))
        return true;
    if (f.size() < 2 || !parseDecimal(f[1], &record->Latitude))
        return true;
    if (f.size() < 3 || !parseInteger(f[2], &record->CamType))
        return true;
    if (f.size() < 4 || !parseInteger(f[3], &record->Speed))
        return true;
    if (complete)
        *complete = true;
    return true;
}

int LoadSpeedCamList(const QString &programFolder, SpeedCamTable *table, const LogFunction &log,
                     const LogFunction &debug)
{
    const auto say = [&log](const QString &s) {
        if (log)
            log(s);
    };
    const auto trace = [&debug](const QString &s) {
        if (debug)
            debug(s);
    };
    // Cleared first, so a missing or unreadable file leaves an empty table and a returned count of
    // 0.
    table->clear();

    const QString path = findFile(programFolder, CamFileName);
    if (!QFileInfo::exists(path)) {
        say(QStringLiteral("File SpeedCamText.txt not found - speed control system disabled"));
        return 0;
    }

    QFile file;
    bool failed = false;
    // Anything but a regular file (a FIFO, a device) fails the open at once.
    if (openRegularFile(path, &file) != OpenResult::Opened) {
        failed = true;
    } else {
        trace(QStringLiteral("SpeedCamText.txt file opened"));
        qint64 bytesRead = 0;
        while (!file.atEnd()) {
            // Room for the longest line and its CR LF: a line that does not
            // end within it is longer than any camera line can be.
            QByteArray raw = file.readLine(MaxOutsideLineLength + 3);
            // An empty read with a device error set marks a failed read and ends the loop.
            if (raw.isEmpty() && file.error() != QFileDevice::NoError) {
                failed = true;
                break;
            }
            bytesRead += raw.size();
            // The limit counts raw bytes including line ends; the line that crosses it is not
            // parsed, so the table holds only lines wholly within it.
            if (bytesRead > MaxOutsideFileBytes) {
                say(QStringLiteral("SpeedCamText.txt: larger than %1 KB, read no further")
                        .arg(MaxOutsideFileBytes / 1024));
                break;
            }
            // LF comes off before CR, so both LF and CR LF endings are removed.
            if (raw.endsWith('\n'))
                raw.chop(1);
            if (raw.endsWith('\r'))
                raw.chop(1);
            // Measured after the line end is removed, so a line of exactly MaxOutsideLineLength
            // characters is still parsed.
            if (raw.size() > MaxOutsideLineLength) {
                say(QStringLiteral("SpeedCamText.txt: a line longer than %1 KB, read no further")
                        .arg(MaxOutsideLineLength / 1024));
                break;
            }
            // The file is 8-bit text; only ASCII matters for the numbers.
            const QString line = QString::fromLatin1(raw);
            SpeedCamRecord record;
            bool complete = false;
            if (!parseSpeedCamLine(line, &record, &complete))
                continue;
            // A full table stops the read, and the remaining lines are never parsed.
            if (!table->append(record)) {
                say(QStringLiteral("SpeedCamText.txt holds more than %1 cameras - list cut")
                        .arg(SpeedCamTable::Capacity));
                break;
            }
            // An incomplete line stays in the table; only the debug log records it.
            if (!complete)
                trace(QStringLiteral("Error 0118"));
            if (debug) {
                const int n = table->count();
                trace(QString::number(record.Latitude, 'f', 5) + QStringLiteral("###") +
                      QString::number(record.Longitude, 'f', 5) + QStringLiteral("###") +
                      QString::number(record.CamType) + QStringLiteral("###") +
                      QString::number(record.Speed) + QStringLiteral("### i=") +
                      QString::number(n));
            }
        }
        // An error still set at the end counts as a failed load, but the cameras already read stay
        // in the table.
        if (file.error() != QFileDevice::NoError)
            failed = true;
        file.close();
        trace(QStringLiteral("SpeedCamText.txt file closed"));
    }
    if (failed) {
        say(QStringLiteral("Error in load SpeedCamText subroutine"));
        trace(QStringLiteral("Error 0119"));
    }
    say(QStringLiteral("SpeedCam list created - items=") + QString::number(table->count()));
    return table->count();
}

namespace {

// A cheap bound around the car outside which no camera can be near, so the
// exact formula runs only for the few inside it. No path between two
// latitudes is shorter than the meridian arc between them, and the
// meridian's radius of curvature is nowhere below a(1 - e^2); no path
// across a longitude difference is shorter than that arc along the
// parallel nearest the pole the path can reach, whose radius is at least
// a cos(latitude). Half as much again covers rounding with room to spare.
class NearBound
{
public:
    NearBound(double latitude, double longitude, double radiusMetres)
    {
        constexpr double MeridianRadiusMin = 6335439.0; // a(1 - e^2), metres
        constexpr double EquatorRadius = 6378137.0;     // a, metres
        constexpr double Margin = 1.5;
        constexpr double RadToDeg = 180.0 / M_PI;
        // Without a usable car position the bound passes every camera, and the exact formula
        // decides.
        m_everything = !std::isfinite(latitude) || !std::isfinite(longitude) ||
                       std::fabs(latitude) > 90.0 || std::fabs(longitude) > 360.0;
        if (m_everything)
            return;
        const double reach = Margin * radiusMetres;
        // Example: a 10 km radius gives a reach of 15000 m and a half-height of 15000 / 6335439
        // rad, about 0.136 degrees.
        const double dLat = reach / MeridianRadiusMin * RadToDeg;
        m_latMin = latitude - dLat;
        m_latMax = latitude + dLat;
        m_longitude = longitude;
        // The band's edge nearest a pole has the smallest parallel, so its cosine gives the widest
        // span. At latitude 45 with a 15000 m reach, cos(45.14) is about 0.705 and the half-width
        // about 0.191 degrees.
        const double poleward = std::max(std::fabs(m_latMin), std::fabs(m_latMax));
        // Near a pole every longitude is close: latitude alone bounds there.
        if (poleward < 89.0)
            m_lonHalf = reach / (EquatorRadius * std::cos(poleward / RadToDeg)) * RadToDeg;
    }

    bool mayBeNear(const SpeedCamRecord &cam) const
    {
        if (m_everything)
            return true;
        // What the bound does not describe (a latitude past a pole, a
        // longitude wound round the earth, no number at all) goes to the
        // exact formula, which decides as it always did.
        if (!(std::fabs(cam.Latitude) <= 90.0) || !(std::fabs(cam.Longitude) <= 360.0))
            return true;
        if (cam.Latitude < m_latMin || cam.Latitude > m_latMax)
            return false;
        // std::remainder folds the longitude difference into [-180, 180], so cameras across the
        // 180th meridian are compared the short way round.
        return m_lonHalf < 0.0 ||
               std::fabs(std::remainder(cam.Longitude - m_longitude, 360.0)) <= m_lonHalf;
    }

private:
    bool m_everything = false;
    double m_latMin = 0.0;
    double m_latMax = 0.0;
    double m_longitude = 0.0;
    double m_lonHalf = -1.0; // degrees; below zero: no longitude bound
};

} // namespace

std::vector<SpeedCamRecord> BuildNearCameraList(const SpeedCamTable &table, const GPSPosition &from,
                                                TBearing &bearing)
{
    const std::vector<SpeedCamRecord> &cams = table.entries();
    const NearBound bound(from.Latitude, from.Longitude, SpeedCamWarner::NearRadiusKm * 1000.0);
    // The caller's bearing ends as a scan of every camera leaves it: the
    // cameras from the last one the formula takes whole are computed anyway.
    size_t exactFrom = 0;
    TBearing probe;
    // Scans backwards for the last camera the formula accepts; if it accepts none, exactFrom stays
    // 0 and no camera is skipped.
    for (size_t i = cams.size(); i-- > 0;) {
        if (probe.ComputeBearing(from.Latitude, from.Longitude, cams[i].Latitude,
                                 cams[i].Longitude)) {
            exactFrom = i;
            break;
        }
    }
    std::vector<SpeedCamRecord> near;
    for (size_t i = 0; i < cams.size(); ++i) {
        const SpeedCamRecord &cam = cams[i];
        // Only cameras before exactFrom can be skipped, so `bearing` runs over every camera from
        // the last accepted one onward, just as it would in a scan of all cameras.
        if (i < exactFrom && !bound.mayBeNear(cam))
            continue;
        if (!bearing.ComputeBearing(from.Latitude, from.Longitude, cam.Latitude, cam.Longitude))
            continue;
        // Once NearCapacity is reached, later cameras are still computed but not added.
        if (bearing.Distance / 1000.0L < SpeedCamWarner::NearRadiusKm && near.size() < NearCapacity)
            near.push_back(cam);
    }
    return near;
}

int relativeAngle(double trueCourse, double bearing)
{
    // Both angles are truncated to whole degrees, and one wrap is enough for inputs in [0, 360).
    // Course 350.7 and bearing 10.2 give 360 - 350 + 10 = 20; course 10 and bearing 350 give 700,
    // then 340.
    int rel = 360 - int(std::trunc(trueCourse)) + int(std::trunc(bearing));
    if (rel > 359)
        rel -= 360;
    return rel;
}

bool warningDue(double nearestKm, double warningDistanceKm, int relAngle)
{
    // Accepts 0..35 and 325..359, the same sector as the cone drawn at 35 and 325 degrees.
    return nearestKm < warningDistanceKm && (relAngle <= 35 || relAngle >= 325);
}

RadarCheck checkForRadar(const std::vector<SpeedCamRecord> &nearCams, const GpsFixState &fix,
                         double warningDistanceKm, double previousBearing, TBearing &bearing,
                         QChar separator, bool points, const std::optional<RadarFrame> &frame)
{
    // With a frame, the nearest two come from the pruned scan without points. The points come from
    // radarPointsIn, which places them as this frame draws them and reports any camera left off
    // the picture.
    if (points && frame) {
        // The nearest two as without a picture; the points are the
        // picture's own.
        RadarCheck r = checkForRadar(nearCams, fix, warningDistanceKm, previousBearing, bearing,
                                     separator, false);
        if (r.cameraTaken)
            r.points = radarPointsIn(*frame, nearCams, fix.LastFix.Latitude, fix.LastFix.Longitude,
                                     fix.TrueCourse, &r.pointsLeftOut);
        return r;
    }
    RadarCheck r;
    r.bearingToNearest = previousBearing;
    std::optional<int> nearestSpeed;
    bool anyComputed = false;
    // A satellite count of "00" or a stationary fix counts as not moving: no camera is scanned,
    // cameraTaken stays false and the nearest fields keep their defaults.
    const bool moving = fix.SatNum != QLatin1String("00") && !fix.Stationary;
    if (moving) {
        r.cameraTaken = true;
        // A camera outside the bound around the current second cannot
        // change the nearest two. The caller's bearing ends as the full scan
        // leaves it: from the last camera the formula takes, all are exact.
        size_t exactFrom = 0;
        // When points are wanted, every camera must be computed, so exactFrom stays 0 and nothing
        // is pruned.
        if (!points) {
            TBearing probe;
            for (size_t i = nearCams.size(); i-- > 0;) {
                if (probe.ComputeBearing(fix.LastFix.Latitude, fix.LastFix.Longitude,
                                         nearCams[i].Latitude, nearCams[i].Longitude)) {
                    exactFrom = i;
                    break;
                }
            }
        }
        std::optional<NearBound> bound;
        double boundKm = -1.0;
        for (size_t i = 0; i < nearCams.size(); ++i) {
            const SpeedCamRecord &cam = nearCams[i];
            if (i < exactFrom) {
                // The bound is sized by the current second-nearest distance, since a camera beyond
                // it cannot enter the nearest two; it is rebuilt whenever that distance changes.
                if (boundKm != r.second) {
                    bound.emplace(fix.LastFix.Latitude, fix.LastFix.Longitude, r.second * 1000.0);
                    boundKm = r.second;
                }
                if (!bound->mayBeNear(cam))
                    continue;
            }
            if (!bearing.ComputeBearing(fix.LastFix.Latitude, fix.LastFix.Longitude, cam.Latitude,
                                        cam.Longitude))
                continue;
            const double d = double(bearing.Distance / 1000.0L);
            const double az = double(bearing.Azimuth2);
            if (d < r.nearest) {
                // The old nearest moves to second only when it is a real distance below 999999 km;
                // otherwise second keeps its value.
                r.second = r.nearest < 999999.0 ? r.nearest : r.second;
                r.nearest = d;
                nearestSpeed = cam.Speed;
                r.bearingToNearest = az;
            } else if (d < r.second) {
                r.second = d;
            }
            if (points)
                r.points.push_back(RadarPoint{d, az - fix.TrueCourse, cam.Speed});
            anyComputed = true;
        }
    }
    // Only the nearest and the second are shown: their texts are made once,
    // not for every camera that held the place for a while.
    if (nearestSpeed) {
        r.limitText = QString::number(*nearestSpeed);
        r.distanceText = formatFixed(r.nearest * 1000.0, 0, separator) + QStringLiteral(" m");
    }
    if (anyComputed)
        r.secondText =
            QStringLiteral("2nd in ") + formatFixed(r.second * 1000.0, 0, separator) + "m";
    if (fix.SatNum != QLatin1String("00")) {
        r.gpsLabel = LabelColour::Grey;
        r.navSatNum = LabelColour::White;
    } else {
        r.gpsLabel = LabelColour::White;
        r.navSatNum = LabelColour::Red;
    }
    // "in " is prepended even when no distance text was made, so a check with no camera still
    // gives "in ".
    r.distanceText.prepend(QStringLiteral("in "));
    // Without a new nearest camera, the angle uses previousBearing, carried through
    // bearingToNearest.
    r.relativeAngle = relativeAngle(fix.TrueCourse, r.bearingToNearest);
    r.warn = warningDue(r.nearest, warningDistanceKm, r.relativeAngle);
    return r;
}

SpeedCamWarner::SpeedCamWarner(QObject *parent)
    : QObject(parent), m_separator(QLocale().decimalPoint().at(0))
{
    // Single-shot: each alert display ends once, AlertInterval after it started.
    m_alertTimer.setSingleShot(true);
    // In debug mode every tick writes its handler's name.
    connect(&m_alertTimer, &QTimer::timeout, this, [this] {
        if (m_debug)
            m_debug(QStringLiteral("AlertDisappearTimerTimer"));
        AlertDisappearTimerTimer();
    });
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_debug)
            m_debug(QStringLiteral("refresh_RadartimerTimer"));
        refresh_RadartimerTimer();
    });
    updateSensitivityLabel();
}

void SpeedCamWarner::setDecimalSeparator(QChar separator)
{
    m_separator = separator;
    updateSensitivityLabel();
}

int SpeedCamWarner::LoadSpeedCamList(const QString &programFolder)
{
    return velmo::LoadSpeedCamList(programFolder, &m_table, m_log, m_debug);
}

GpsFixState SpeedCamWarner::currentFix() const
{
    return m_fixSource ? m_fixSource() : GpsFixState{};
}

void SpeedCamWarner::LoadSpeedCamListLater(const QString &programFolder)
{
    // Only the folder is stored; the file is read at the next near-list build, and a second call
    // before then replaces the folder.
    m_pendingFolder = programFolder;
}

void SpeedCamWarner::finishLoading()
{
    if (!m_pendingFolder)
        return;
    // Copied before the reset, so the folder outlives the cleared value and a repeated build does
    // not load the file again.
    const QString folder = *m_pendingFolder;
    m_pendingFolder.reset();
    LoadSpeedCamList(folder);
}

void SpeedCamWarner::BuildNearCameraList()
{
    finishLoading();
    // The list is replaced, not changed: m_pointsSource may still hold the previous one, so points
    // can be refitted against the cameras they came from.
    m_near = std::make_shared<const std::vector<SpeedCamRecord>>(
        velmo::BuildNearCameraList(m_table, currentFix().LastFix, m_bearing));
}

void SpeedCamWarner::applySwitchState()
{
    RadarSystemMessage = m_on ? QStringLiteral("now On") : QStringLiteral("now Off");
    sensorlabelVisible = m_on;
    if (m_on) {
        BuildNearCameraList();
        // While on, each RefreshInterval tick rebuilds the near list around the current fix.
        m_refreshTimer.start(RefreshInterval);
    } else {
        m_refreshTimer.stop();
    }
}

// Restores the switch without emitting switched, and clears all three camera texts.
void SpeedCamWarner::applyStoredSwitch(bool on)
{
    m_on = on;
    applySwitchState();
    speedshieldVisible = on;
    Alert_RadarWarning_limit.clear();
    RadarWarning_distance.clear();
    Second_RadarWarning_distance.clear();
}

std::optional<RadarFrame> SpeedCamWarner::currentFrame() const
{
    if (!radarFrame)
        return std::nullopt;
    return radarFrame();
}

void SpeedCamWarner::takePoints(RadarCheck &check, const GpsFixState &fix,
                                const std::optional<RadarFrame> &frame)
{
    // The source is recorded only for a moving check, so fitRadarPoints can recompute for a new
    // frame from the same cameras, position and course.
    radarPoints = check.points;
    radarPointsLeftOut = check.pointsLeftOut;
    if (check.cameraTaken)
        m_pointsSource = PointsSource{m_near, fix.LastFix, fix.TrueCourse, frame};
    else
        m_pointsSource.reset();
}

RadarCheck SpeedCamWarner::checkforradar()
{
    // Points are computed when no picture callback is set or the picture is shown; otherwise they
    // are marked stale for refillRadarPoints.
    const bool points = !radarPictureShown || radarPictureShown();
    const GpsFixState fix = currentFix();
    const std::optional<RadarFrame> frame = currentFrame();
    RadarCheck check = checkForRadar(*m_near, fix, RadarWarningDistance, BearingToNearest,
                                     m_bearing, m_separator, points, frame);
    BearingToNearest = check.bearingToNearest;
    if (check.cameraTaken) {
        takePoints(check, fix, frame);
        m_pointsStale = !points;
    }
    // When no camera was computed, the previous second-nearest text stays shown.
    if (check.secondText)
        Second_RadarWarning_distance = *check.secondText;
    Alert_RadarWarning_limit = check.limitText;
    RadarWarning_distance = check.distanceText;
    // Raised on every check while due; repeats do not extend the alert timer.
    if (check.warn)
        raiseWarning();
    emit radarChecked(check);
    return check;
}

bool SpeedCamWarner::refillRadarPoints()
{
    // Does nothing and returns false unless the last check skipped its points.
    if (!m_pointsStale)
        return false;
    m_pointsStale = false;
    TBearing scratch; // the shared bearing stays as the last check left it
    // The fix is read again, so the refilled points can belong to a later fix than the check that
    // skipped them.
    const GpsFixState fix = currentFix();
    const std::optional<RadarFrame> frame = currentFrame();
    RadarCheck check = checkForRadar(*m_near, fix, RadarWarningDistance, BearingToNearest, scratch,
                                     m_separator, true, frame);
    takePoints(check, fix, frame);
    return true;
}

void SpeedCamWarner::fitRadarPoints()
{
    // Skips stale points, points taken without a frame, and a frame equal to the one the points
    // were fitted to.
    if (m_pointsStale || !m_pointsSource || !m_pointsSource->frame)
        return;
    const std::optional<RadarFrame> frame = currentFrame();
    if (!frame || frame == m_pointsSource->frame)
        return;
    m_pointsSource->frame = frame;
    // Recomputed from the stored cameras, position and course, not from the current fix.
    radarPoints = radarPointsIn(*frame, *m_pointsSource->cams, m_pointsSource->from.Latitude,
                                m_pointsSource->from.Longitude, m_pointsSource->trueCourse,
                                &radarPointsLeftOut);
}

void SpeedCamWarner::raiseWarning()
{
    // An empty sound name plays nothing; the hazard frame and the slide-in are sent every time.
    if (!m_sound.isEmpty())
        emit waveWanted(m_sound);
    emit frameToSend(HazardFrame);
    emit alertSlide(true);
    // A running display is not extended: it ends 5 s after the first warning
    // of a series.
    if (!m_alertTimer.isActive()) {
        m_alertTimer.start(AlertInterval);
        ++m_alertTimerStarts;
    }
}

void SpeedCamWarner::clearCameraLabels()
{
    Alert_RadarWarning_limit.clear();
    RadarWarning_distance.clear();
    Second_RadarWarning_distance.clear();
}

void SpeedCamWarner::onFirstValidFix()
{
    if (m_on)
        BuildNearCameraList();
}

void SpeedCamWarner::RadarSystemMessageClick()
{
    m_on = !m_on;
    applySwitchState();
    speedshieldVisible = m_on;
    emit switched(m_on);
}

void SpeedCamWarner::updateSensitivityLabel()
{
    RadarSensitivityLabel =
        formatFixed(RadarWarningDistance, 1, m_separator) + QStringLiteral(" km");
}

void SpeedCamWarner::Panel41Click()
{
    // Steps down only while above 0.15 km, so the smallest reachable value is about 0.1 km even
    // with the rounding of repeated 0.1 steps.
    if (RadarWarningDistance > 0.15)
        RadarWarningDistance -= 0.1;
    updateSensitivityLabel();
    emit redrawRequested();
}

void SpeedCamWarner::Panel42Click()
{
    // No upper limit is kept.
    RadarWarningDistance += 0.1;
    updateSensitivityLabel();
    emit redrawRequested();
}

// Like raiseWarning, but without sending the hazard frame.
void SpeedCamWarner::Button75Click()
{
    if (!m_sound.isEmpty())
        emit waveWanted(m_sound);
    emit alertSlide(true);
    if (!m_alertTimer.isActive()) {
        m_alertTimer.start(AlertInterval);
        ++m_alertTimerStarts;
    }
}

void SpeedCamWarner::AlertDisappearTimerTimer()
{
    emit alertSlide(false);
    // Reapplying the switch state rebuilds the near list and restarts the refresh timer when the
    // system is on.
    applySwitchState();
    m_alertTimer.stop();
}

void SpeedCamWarner::refresh_RadartimerTimer()
{
    BuildNearCameraList();
}

} // namespace velmo
