/*
 * Maps between places on the earth and panel points for an orthographic view of the sphere.
 * clampCamera and the wrap helpers hold a camera to its limits, and the zoom helpers step its
 * range. GlobeProjection builds four unit vectors once from the camera, plus a scale from the
 * panel height. forward then uses dot products, and inverse or surfacePoint a ray–sphere
 * intersection. globeDestination steps along a great circle, and globeTileLevel turns the camera
 * into a tile level.
 */
#include "online/globeprojection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo {

namespace {
// Degrees to radians.
constexpr double kDeg = std::numbers::pi / 180.0;

double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Unit vector: x towards latitude 0 longitude 0, y towards longitude 90 east, z towards the north
// pole.
void unitOf(double latitude, double longitude, double out[3])
{
    const double phi = latitude * kDeg;
    const double lambda = longitude * kDeg;
    out[0] = std::cos(phi) * std::cos(lambda);
    out[1] = std::cos(phi) * std::sin(lambda);
    out[2] = std::sin(phi);
}

// A non-finite range becomes the largest range, fully zoomed out.
double clampRange(double range)
{
    if (!std::isfinite(range))
        return globe::kMaxRange;
    return std::clamp(range, globe::kMinRange, globe::kMaxRange);
}
} // namespace

double wrapDegrees360(double degrees)
{
    if (!std::isfinite(degrees))
        return 0.0;
    // fmod keeps the sign: -30 gives -30, which becomes 330.
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    // A tiny negative input such as -1e-15 rounds to 360.0 after the addition, so it is mapped to
    // 0 to keep a < 360.
    return a >= 360.0 ? 0.0 : a;
}

double wrapLongitude(double degrees)
{
    if (!std::isfinite(degrees))
        return 0.0;
    // Shifting by 180 wraps into 0...360 and back: 190 gives 10, then -170; 180 gives 0, then
    // -180.
    double l = std::fmod(degrees + 180.0, 360.0);
    if (l < 0)
        l += 360.0;
    return l - 180.0;
}

GlobeCamera clampCamera(GlobeCamera c)
{
    c.latitude = std::isfinite(c.latitude) ? std::clamp(c.latitude, -90.0, 90.0) : 0.0;
    c.longitude = wrapLongitude(c.longitude);
    c.range = clampRange(c.range);
    c.tilt = std::isfinite(c.tilt) ? std::clamp(c.tilt, 0.0, globe::kMaxTilt) : 0.0;
    c.azimuth = wrapDegrees360(c.azimuth);
    return c;
}

double zoomedInRange(double range)
{
    // Worked: 2500 m gives 1666.7 m, below 2000 m, then 1515.2 m; 9000 m gives 6000 m, then 4000
    // m.
    const double first = clampRange(range / 1.5);
    return clampRange(first < globe::kFineZoomBelow ? first / 1.1 : first / 1.5);
}

double zoomedOutRange(double range)
{
    // Worked: 1500 m gives 1650 m; 3000 m gives 4500 m.
    return clampRange(range < globe::kFineZoomBelow ? range * 1.1 : range * 1.5);
}

GlobeProjection::GlobeProjection(const GlobeCamera &camera, QSizeF size)
    : m_camera(camera), m_size(size)
{
    // A zero, negative or NaN range would break the scale, so kMinRange is used for it.
    const double range = camera.range > 0 ? camera.range : globe::kMinRange;
    // The panel height spans range metres: 420 px at 20,000 km gives 2.1e-5 px/m and m_unitPx of
    // about 134, a disc about 268 px across.
    m_scale = size.height() / range;
    m_unitPx = m_scale * globe::kEarthRadius;
    m_cx = size.width() / 2.0;
    m_cy = size.height() / 2.0;

    const double phi = camera.latitude * kDeg;
    const double lambda = camera.longitude * kDeg;
    const double a = camera.azimuth * kDeg;
    const double t = camera.tilt * kDeg;
    // up, east and north form the local frame at the focus. The azimuth turns north and east into
    // the heading and right. The tilt then leans screen-up towards the outward up and the view
    // from straight down towards the heading. The four vectors are unit, and right, up and view
    // are mutually perpendicular; at tilt 0, view is -up.
    const double up[3] = {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda),
                          std::sin(phi)};
    const double east[3] = {-std::sin(lambda), std::cos(lambda), 0.0};
    const double north[3] = {-std::sin(phi) * std::cos(lambda), -std::sin(phi) * std::sin(lambda),
                             std::cos(phi)};
    for (int i = 0; i < 3; ++i) {
        const double heading = north[i] * std::cos(a) + east[i] * std::sin(a);
        m_frame.focus[i] = up[i];
        m_frame.right[i] = east[i] * std::cos(a) - north[i] * std::sin(a);
        m_frame.up[i] = heading * std::cos(t) + up[i] * std::sin(t);
        m_frame.view[i] = heading * std::sin(t) - up[i] * std::cos(t);
    }
}

ScreenPoint GlobeProjection::forward(double latitude, double longitude) const
{
    double p[3];
    unitOf(latitude, longitude, p);
    // Offsets are taken from the focus, so the focus lands exactly at the panel's centre.
    const double d[3] = {p[0] - m_frame.focus[0], p[1] - m_frame.focus[1], p[2] - m_frame.focus[2]};
    ScreenPoint s;
    s.x = m_cx + m_unitPx * dot(d, m_frame.right);
    // Panel y grows downwards, hence the minus.
    s.y = m_cy - m_unitPx * dot(d, m_frame.up);
    // A place faces the camera when it lies on the near side, against the view direction.
    s.visible = dot(p, m_frame.view) < 0.0;
    return s;
}

bool GlobeProjection::surfacePoint(double x, double y, double out[3]) const
{
    // This undoes forward: the panel point becomes a point s on the plane through the focus
    // spanned by right and up.
    const double sx = (x - m_cx) / m_unitPx;
    const double sy = (m_cy - y) / m_unitPx;
    double s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = m_frame.focus[i] + sx * m_frame.right[i] + sy * m_frame.up[i];
    // The ray s + t·view meets the unit sphere where t² + 2bt + c = 0. disc is a quarter of the
    // discriminant; when it is negative or NaN, the ray misses the sphere.
    const double b = dot(s, m_frame.view);
    const double c = dot(s, s) - 1.0;
    const double disc = b * b - c;
    if (!(disc >= 0.0))
        return false;
    // The smaller root is the first hit along the view, on the side facing the camera.
    const double t = -b - std::sqrt(disc);
    for (int i = 0; i < 3; ++i)
        out[i] = s[i] + t * m_frame.view[i];
    return true;
}

std::optional<GeoPoint> GlobeProjection::inverse(double x, double y) const
{
    double p[3];
    if (!surfacePoint(x, y, p))
        return std::nullopt;
    // Rounding can push z past ±1, where asin would give NaN.
    const double z = std::clamp(p[2], -1.0, 1.0);
    return GeoPoint{std::asin(z) / kDeg, std::atan2(p[1], p[0]) / kDeg};
}

GeoPoint globeDestination(const GeoPoint &from, double headingDegrees, double metres)
{
    // delta is the angular distance in radians; the lines below are the great-circle destination
    // formulas.
    const double delta = metres / globe::kEarthRadius;
    const double phi1 = from.latitude * kDeg;
    const double lambda1 = from.longitude * kDeg;
    const double theta = headingDegrees * kDeg;
    const double phi2 = std::asin(std::sin(phi1) * std::cos(delta) +
                                  std::cos(phi1) * std::sin(delta) * std::cos(theta));
    const double lambda2 = lambda1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                                                std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    return {phi2 / kDeg, wrapLongitude(lambda2 / kDeg)};
}

int globeTileLevel(const GlobeCamera &camera, int panelHeight)
{
    // The tilt is held to 0...80, so the range is stretched by at most about 5.76 (60 degrees
    // doubles it). The result is passed on in kilometres.
    const double cosTilt = std::cos(std::clamp(camera.tilt, 0.0, globe::kMaxTilt) * kDeg);
    return tileLevelForAltitude(camera.latitude, camera.range / cosTilt / 1000.0, panelHeight);
}

} // namespace velmo
