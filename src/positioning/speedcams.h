#pragma once

#include "positioning/bearing.h"
#include "positioning/gpsprocessor.h"
#include "positioning/nmea.h"

#include <QChar>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo {

using LogFunction = std::function<void(const QString &)>;

struct SpeedCamRecord
{
    double Latitude = 0.0;
    double Longitude = 0.0;
    int CamType = 0;
    int Speed = 0; // km/h
};

// The camera list read from the camera file. Fixed capacity: a longer file
// is cut, never written past the table.
class SpeedCamTable
{
public:
    static constexpr int Capacity = 19998;

    int count() const { return int(m_entries.size()); }
    // Entries counted from 0 (the file's first camera line is entry 0).
    const SpeedCamRecord &at(int index) const { return m_entries.at(size_t(index)); }
    const std::vector<SpeedCamRecord> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }
    // Returns false when the table is full.
    bool append(const SpeedCamRecord &record);

private:
    std::vector<SpeedCamRecord> m_entries;
};

// Reads "SpeedCamText.txt" from the program folder into the table. Lines
// are comma-separated X (longitude), Y (latitude), TYPE, SPEED, ...; empty
// fields are dropped before counting (the file format users have), the
// header line is skipped wherever it stands, a trailing CR is ignored. A bad
// line stops at its bad field but still takes an entry. Status lines go to
// log, the debug trace to debug (may be empty). Returns the count.
int LoadSpeedCamList(const QString &programFolder, SpeedCamTable *table, const LogFunction &log,
                     const LogFunction &debug = {});

// Parses one camera line into record (fields stored in order until a bad
// or missing one). Returns false for the header line, which takes no entry.
bool parseSpeedCamLine(const QString &line, SpeedCamRecord *record, bool *complete = nullptr);

// The cameras closer than 21 km to a position (at most 20,000).
std::vector<SpeedCamRecord> BuildNearCameraList(const SpeedCamTable &table, const GPSPosition &from,
                                                TBearing &bearing);

// A camera for the radar picture: distance, angle relative to the course
// (clockwise degrees, may be negative), speed limit.
struct RadarPoint
{
    double distanceKm = 0.0;
    double angle = 0.0;
    int speed = 0;
};

// A radar picture's size in pixels and its range: the km from the centre to
// just inside the top edge. A range of 0 is taken as 1 km.
struct RadarFrame
{
    QSize size;
    double scaleKm = 1.0;
    bool operator==(const RadarFrame &) const = default;
};

// Outcome of one camera check.
struct RadarCheck
{
    double nearest = 999999.0; // km
    double second = 1000000.0; // km
    QString limitText;         // Alert_RadarWarning_limit
    QString distanceText;      // RadarWarning_distance ("in " + ...)
    // Second_RadarWarning_distance; unset when no camera was taken (the
    // label keeps its text).
    std::optional<QString> secondText;
    double bearingToNearest = 0.0;
    int relativeAngle = 0;
    bool cameraTaken = false; // the radar points were refilled
    bool warn = false;
    LabelColour gpsLabel = LabelColour::Grey;
    LabelColour navSatNum = LabelColour::White;
    std::vector<RadarPoint> points;
    // Cameras left out of points as they cannot touch the picture.
    bool pointsLeftOut = false;
};

// Whole degrees clockwise from the direction of travel, in [0, 359].
int relativeAngle(double trueCourse, double bearing);
// Nearest camera inside the warning distance and ahead within 35 degrees.
bool warningDue(double nearestKm, double warningDistanceKm, int relAngle);

// The check of the near cameras against the newest fix. previousBearing is
// the bearing to the nearest camera of the last check (kept when none is
// taken now). Pure: raising the warning is the caller's. Without `points`
// (no radar picture to draw) the exact formula runs only for the cameras
// that may still be the nearest or the second; everything else comes out
// the same, the caller's bearing included. With a `frame` the points are
// those that picture draws (radarPointsIn), every camera's otherwise.
RadarCheck checkForRadar(const std::vector<SpeedCamRecord> &nearCams, const GpsFixState &fix,
                         double warningDistanceKm, double previousBearing, TBearing &bearing,
                         QChar separator, bool points = true,
                         const std::optional<RadarFrame> &frame = std::nullopt);

// The speed-camera warning: camera table, near table, switch, warning
// distance, the labels of the POI screen and the alert display.
class SpeedCamWarner : public QObject
{
    Q_OBJECT
public:
    static constexpr int AlertInterval = 5000;
    static constexpr int RefreshInterval = 200000;
    static constexpr double NearRadiusKm = 21.0;
    static inline const QString HazardFrame = QStringLiteral("t1F62B1F1\r");

    explicit SpeedCamWarner(QObject *parent = nullptr);

    void setDecimalSeparator(QChar separator);
    void setLogger(LogFunction log) { m_log = std::move(log); }
    void setDebugOutput(LogFunction debug) { m_debug = std::move(debug); }
    // Where the newest fix is read from (set by GpsProcessor).
    void setFixSource(std::function<GpsFixState()> source) { m_fixSource = std::move(source); }
    // Edit9: the warning sound; empty plays nothing.
    void setWarningSound(const QString &path) { m_sound = path; }
    QString warningSound() const { return m_sound; }

    // Start-up: loads the camera file of the program folder.
    int LoadSpeedCamList(const QString &programFolder);
    // Whether the radar picture can be seen; its points are worked out only
    // then (unset: always). refillRadarPoints() brings them up to the newest
    // fix when the picture comes into view.
    std::function<bool()> radarPictureShown;
    bool refillRadarPoints();
    // The picture the points are made for; unset: every camera, each by
    // the exact formula. fitRadarPoints() makes them again, from the same
    // fix and cameras, when the picture changed since (its range).
    std::function<RadarFrame()> radarFrame;
    void fitRadarPoints();
    // Reads the list when it is first needed (the near-camera list) or at
    // finishLoading(), whichever comes first, instead of now.
    void LoadSpeedCamListLater(const QString &programFolder);
    void finishLoading();
    bool loadPending() const { return m_pendingFolder.has_value(); }
    const SpeedCamTable &table() const { return m_table; }
    SpeedCamTable &table() { return m_table; }

    // Applies the stored switch at start-up (settings loading).
    void applyStoredSwitch(bool on);
    bool Global_radarwarning() const { return m_on; }

    void BuildNearCameraList();
    const std::vector<SpeedCamRecord> &NearCamTable() const { return *m_near; }

    // Run after every GPS block while warnings are on.
    RadarCheck checkforradar();
    // Run after every GPS block while warnings are off.
    void clearCameraLabels();
    // The first fix with satellites: the near table built so far lies
    // around 0/0, so build it around the car now.
    void onFirstValidFix();

    void RadarSystemMessageClick(); // warnings on/off (also the F2 key)
    void Panel41Click();            // sensitivity down
    void Panel42Click();            // sensitivity up
    void Button75Click();           // alarm test
    void AlertDisappearTimerTimer();
    void refresh_RadartimerTimer();

    double RadarWarningDistance = 1.0; // km
    double BearingToNearest = 0.0;
    std::vector<RadarPoint> radarPoints;
    bool radarPointsLeftOut = false; // see RadarCheck::pointsLeftOut

    // Control states, by name.
    QString RadarSystemMessage = QStringLiteral("now Off");
    bool sensorlabelVisible = false;
    bool speedshieldVisible = false;
    QString RadarSensitivityLabel;
    QString Alert_RadarWarning_limit;
    QString RadarWarning_distance;
    QString Second_RadarWarning_distance;

    bool alertTimerActive() const { return m_alertTimer.isActive(); }
    int alertTimerStarts() const { return m_alertTimerStarts; }
    bool refreshTimerActive() const { return m_refreshTimer.isActive(); }
    int refreshTimerInterval() const { return m_refreshTimer.interval(); }

signals:
    // After a check: the radar picture can be drawn from radarPoints.
    void radarChecked(const velmo::RadarCheck &check);
    // The warning distance changed: redraw the radar (seekartePaint).
    void redrawRequested();
    void switched(bool on);
    // A warning: its sound (only when one is chosen), the hazard frame for
    // the car (not for the alarm test) and the alert display in; the alert
    // goes out again when the display period ends.
    void waveWanted(const QString &path);
    void frameToSend(const QString &frame); // "\r" included
    void alertSlide(bool in);

private:
    void raiseWarning();
    void applySwitchState();
    void updateSensitivityLabel();
    GpsFixState currentFix() const;

    LogFunction m_log;
    LogFunction m_debug;
    std::function<GpsFixState()> m_fixSource;
    QChar m_separator;
    QString m_sound;
    bool m_on = false;
    SpeedCamTable m_table;
    void takePoints(RadarCheck &check, const GpsFixState &fix,
                    const std::optional<RadarFrame> &frame);
    std::optional<RadarFrame> currentFrame() const;

    // Shared with the points' source below, which keeps the list the
    // points were made from when the next rebuild replaces it.
    std::shared_ptr<const std::vector<SpeedCamRecord>> m_near =
        std::make_shared<const std::vector<SpeedCamRecord>>();
    TBearing m_bearing;
    QTimer m_alertTimer;
    QTimer m_refreshTimer;
    int m_alertTimerStarts = 0;
    std::optional<QString> m_pendingFolder;
    bool m_pointsStale = false;
    // Where the radar points come from: cameras, fix, course, picture.
    struct PointsSource
    {
        std::shared_ptr<const std::vector<SpeedCamRecord>> cams;
        GPSPosition from;
        double trueCourse = 0.0;
        std::optional<RadarFrame> frame;
    };
    std::optional<PointsSource> m_pointsSource;
};

} // namespace velmo
