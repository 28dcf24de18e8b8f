#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace velmo {

// The ambient colour of the now-playing bars, taken from the cover.
// Modes: 0 off, 1 the top-left pixel, 2 the top five rows, 3 the top-right
// pixel, 4 the whole picture.
constexpr int kAmbientModes = 5;

// The caption of "Set Ambient" in each mode.
QString ambientCaption(int mode);

// The region a mode averages, clipped to the picture; empty for mode 0 or
// an empty picture.
QRect ambientRegion(const QSize &picture, int mode);

// The average colour of the region (clipped to the picture); invalid when
// nothing of it lies on the picture.
QColor averageColour(const QImage &picture, const QRect &region);

// Each of red, green and blue replaced by 255 minus its value.
QColor inverseColour(const QColor &colour);

} // namespace velmo
