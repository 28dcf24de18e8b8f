#pragma once

#include "positioning/speedcams.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <vector>

namespace velmo {

// The point `radius` pixels from `centre` at `angle` degrees clockwise from
// up; each offset rounded to the nearest pixel.
QPoint PolarPoint(QPoint centre, int radius, double angle);

// The cameras' dot radius for a radar range in km: the closer the range,
// the bigger the dot; 1 for a range off the ladder.
int radarDotRadius(double scaleKm);

// The label beside a close camera: the distance with one decimal in the
// system's own number format, then the limit ("0,5 km, 50 kmh").
QString radarPointLabel(double distanceKm, int speed, const QLocale &locale);

// The vertical pixels per km of the picture (both axes use them).
double radarPixelsPerKm(int height, double scaleKm);

// The cameras of `cams` as the picture of `frame` draws them, seen from
// `from` with the direction of travel `trueCourse` up. A camera that cannot
// touch the picture, dot and label included, is left out (`leftOut` is set
// when one is, as the cone's colour counts it). A camera is placed by a
// local projection of the ellipsoid when the exact formula could not move
// its pixel nor change its label's tenth; otherwise, and wherever the
// projection's error is not known to be small (far north or south, far
// away), by the exact formula. The picture drawn from these points is the
// one drawn from the exact formula's point for every camera.
std::vector<RadarPoint> radarPointsIn(const RadarFrame &frame,
                                      const std::vector<SpeedCamRecord> &cams, double latitude,
                                      double longitude, double trueCourse, bool *leftOut);

// Draws the radar picture into `bitmap` (its size stays): the background,
// the cameras around the car in the middle, the direction of travel up,
// and the warning cone. The vertical pixels per km serve both axes. A range
// of 0 is taken as 1 km (and written back). `camerasLeftOut`: cameras
// around the car were left out of `points` as they cannot touch the picture.
void drawRadar(QImage &bitmap, const QImage &background, double &scaleKm,
               const std::vector<RadarPoint> &points, double warningDistanceKm,
               const QLocale &locale, bool camerasLeftOut = false);

} // namespace velmo
