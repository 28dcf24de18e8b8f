/*
 * Both functions take a TBearing by reference and read its Distance and Azimuth2 after each
 * successful ComputeBearing call. The first function builds the near list from a table; the second
 * walks that list to fill a RadarCheck.
 */
#pragma once

// The near-camera list and the camera check as they were first built: the
// exact formula over every camera, every camera's texts made as it passes.
// The tests hold the faster ones to these, bit for bit; the benchmarks
// measure against them.
#include "positioning/bearing.h"
#include "positioning/nmea.h"
#include "positioning/speedcams.h"

#include <vector>

namespace velmo::reference {

// Distance is divided by 1000 before it is compared with the kilometre radius. Cameras whose
// bearing cannot be computed are skipped. Table order is kept, and the list stops growing at 20000
// entries.
inline std::vector<SpeedCamRecord> nearByEveryCamera(const SpeedCamTable &table,
                                                     const GPSPosition &from, TBearing &bearing)
{
    std::vector<SpeedCamRecord> near;
    for (const SpeedCamRecord &cam : table.entries()) {
        if (!bearing.ComputeBearing(from.Latitude, from.Longitude, cam.Latitude, cam.Longitude))
            continue;
        if (bearing.Distance / 1000.0L < SpeedCamWarner::NearRadiusKm && near.size() < 20000)
            near.push_back(cam);
    }
    return near;
}

// Cameras are taken only with a satellite count other than "00" and while not stationary.
// Otherwise no camera is ranked, and the bearing stays at previousBearing.
inline RadarCheck checkFormattingEveryCamera(const std::vector<SpeedCamRecord> &nearCams,
                                             const GpsFixState &fix, double warningDistanceKm,
                                             double previousBearing, TBearing &bearing,
                                             QChar separator)
{
    RadarCheck r;
    r.bearingToNearest = previousBearing;
    if (fix.SatNum != QLatin1String("00") && !fix.Stationary) {
        r.cameraTaken = true;
        for (const SpeedCamRecord &cam : nearCams) {
            if (!bearing.ComputeBearing(fix.LastFix.Latitude, fix.LastFix.Longitude, cam.Latitude,
                                        cam.Longitude))
                continue;
            const double d = double(bearing.Distance / 1000.0L);
            const double az = double(bearing.Azimuth2);
            // A new nearest pushes the old one down to second. For example, once the first camera
            // has set nearest to 3 km, a 1 km camera makes second 3 and nearest 1, and a following
            // 2 km camera then lowers second to 2.
            if (d < r.nearest) {
                // The old nearest becomes second only if it is below 999999.
                r.second = r.nearest < 999999.0 ? r.nearest : r.second;
                r.nearest = d;
                r.limitText = QString::number(cam.Speed);
                r.distanceText = formatFixed(d * 1000.0, 0, separator) + QStringLiteral(" m");
                r.bearingToNearest = az;
            } else if (d < r.second) {
                r.second = d;
            }
            // Every camera gets a point, whatever its rank. Its angle is taken relative to the
            // current course.
            r.points.push_back(RadarPoint{d, az - fix.TrueCourse, cam.Speed});
            // Rebuilt for every camera, so the text always shows the latest second distance.
            r.secondText =
                QStringLiteral("2nd in ") + formatFixed(r.second * 1000.0, 0, separator) + "m";
        }
    }
    // The "in " prefix is added even when no camera was taken.
    r.distanceText.prepend(QStringLiteral("in "));
    r.relativeAngle = relativeAngle(fix.TrueCourse, r.bearingToNearest);
    r.warn = warningDue(r.nearest, warningDistanceKm, r.relativeAngle);
    return r;
}

} // namespace velmo::reference
