#pragma once

#include "tiles/tilemath.h"

#include <QSizeF>

#include <optional>

namespace velmo {

// The globe's camera: where it looks (the focus point on the ground), how
// far away it is, how far it leans from straight down and towards which
// heading.
struct GlobeCamera
{
    double latitude = 0.0;
    double longitude = 0.0;
    double range = 20'000'000.0; // metres from the focus point
    double tilt = 0.0;           // degrees, 0 = straight down
    double azimuth = 0.0;        // degrees, 0 = north up
    friend bool operator==(const GlobeCamera &, const GlobeCamera &) = default;
};

namespace globe {
constexpr double kEarthRadius = 6'371'008.8; // metres, the mean radius
constexpr double kMinRange = 100.0;
constexpr double kMaxRange = 40'000'000.0;
constexpr double kMaxTilt = 80.0;
// Where the camera starts when nothing says otherwise.
constexpr double kStartRange = 20'000'000.0;
// Zoom steps slow down below this range.
constexpr double kFineZoomBelow = 2000.0;
} // namespace globe

// The camera within its limits: range 100 m ... 40,000 km, tilt 0 ... 80,
// azimuth 0 <= a < 360, latitude -90 ... 90, longitude -180 <= l < 180.
GlobeCamera clampCamera(GlobeCamera camera);
double wrapDegrees360(double degrees);
double wrapLongitude(double degrees);

// The range after a zoom press: in takes two steps (/1.5, then /1.1 below
// 2000 m or /1.5 again), out one (x1.1 below 2000 m, else x1.5); every step
// is held to the range limits.
double zoomedInRange(double range);
double zoomedOutRange(double range);

struct ScreenPoint
{
    double x = 0.0;
    double y = 0.0;
    bool visible = false;
};

// An orthographic view of the sphere: the panel's height shows `range`
// metres at the focus point, which sits at the panel's centre; the tilt
// turns the view from straight down towards the azimuth, which points up.
class GlobeProjection
{
public:
    GlobeProjection(const GlobeCamera &camera, QSizeF size);

    // Where a place lands on the panel, and whether it is on the side
    // facing the camera.
    ScreenPoint forward(double latitude, double longitude) const;
    // The place under a panel point; none off the disc.
    std::optional<GeoPoint> inverse(double x, double y) const;

    // The same in unit-sphere terms, for drawing every pixel: the point of
    // the sphere under the panel point, as (x, y, z) with z towards the north
    // pole; false off the disc.
    bool surfacePoint(double x, double y, double out[3]) const;

    double pixelsPerMetre() const { return m_scale; }
    QSizeF size() const { return m_size; }
    const GlobeCamera &camera() const { return m_camera; }

    // Vectors in the unit sphere's frame (tests and the renderer).
    struct Frame
    {
        double focus[3];
        double right[3];
        double up[3];
        double view[3]; // from the camera towards the ground
    };
    const Frame &frame() const { return m_frame; }

private:
    GlobeCamera m_camera;
    QSizeF m_size;
    double m_scale;  // pixels per metre
    double m_unitPx; // pixels per earth radius
    double m_cx, m_cy;
    Frame m_frame;
};

// The place `metres` away from a point along a heading (on the sphere).
GeoPoint globeDestination(const GeoPoint &from, double headingDegrees, double metres);

// The tile level for the camera: one level per halving of the ground a
// pixel covers at the focus, the tilt counted as a longer range, 0 ... 19.
int globeTileLevel(const GlobeCamera &camera, int panelHeight);

} // namespace velmo
