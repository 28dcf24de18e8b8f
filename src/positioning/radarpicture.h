#pragma once

#include "positioning/speedcams.h"

#include <QImage>
#include <QPoint>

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

// Draws the radar picture into `bitmap` (its size stays): the background,
// the cameras around the car in the middle, the direction of travel up,
// and the warning cone. The vertical pixels per km serve both axes. A range
// of 0 is taken as 1 km (and written back).
void drawRadar(QImage &bitmap, const QImage &background, double &scaleKm,
               const std::vector<RadarPoint> &points, double warningDistanceKm,
               const QLocale &locale);

} // namespace velmo
