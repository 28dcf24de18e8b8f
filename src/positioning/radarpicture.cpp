#include "positioning/radarpicture.h"

#include "positioning/bearing.h"

#include <QFont>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace velmo {

namespace {
// The label box: a light orange (RGB FF CC 99).
const QColor kLabelGround(0xFF, 0xCC, 0x99);

// Labels are drawn below this range.
constexpr double kLabelScaleKm = 5.0;

// How far from its point a camera's drawing reaches, in pixels: a label
// starts 14 pixels right of it and holds the distance and the limit, a few
// dozen characters of 16 pixels at the very most.
constexpr double kLabelReach = 1000.0;

// The local projection below against the exact formula, within 30 km and
// 70 degrees of the equator, over near four million places and directions:
// the distance is off by less than 7.7e-9 km times the cube of the distance
// in km (at least one), the final bearing by less than 4.6e-6 degrees times
// the distance beyond a km, and 1.5e-7 degrees divided by it within a km
// (there the exact formula's own rounding is what differs). The bounds used
// hold four times that.
constexpr double kProjectionLatitude = 70.0;
constexpr double kProjectionReachKm = 30.0;

double distanceErrorKm(double km)
{
    return 3e-8 * std::max(1.0, km * km * km);
}

double bearingErrorDegrees(double km)
{
    return 2e-5 * km + 6e-7 / km;
}

constexpr double kRoundingSlack = 1e-7; // of a pixel or a tenth

// Whether rounding `x` to the nearest integer could come out otherwise for
// a value within `error` of it.
bool nearHalf(double x, double error)
{
    return std::fabs(x - std::floor(x) - 0.5) <= error + kRoundingSlack;
}

bool usableFor(double latitude, double longitude)
{
    return std::fabs(latitude) <= kProjectionLatitude && std::fabs(longitude) <= 360.0;
}

// The WGS-84 ellipsoid.
constexpr double kEquatorRadius = 6378137.0; // metres
constexpr double kFlattening = 0.00335281066474;
constexpr double kEccSquared = kFlattening * (2.0 - kFlattening);
constexpr double kDegToRad = M_PI / 180.0;
constexpr double kRadToDeg = 180.0 / M_PI;

struct Projected
{
    double distanceKm;
    double azimuth; // final bearing at the camera, degrees, [0, 360)
    // Its sine and cosine, from the offsets rather than the angle.
    double sinAzimuth;
    double cosAzimuth;
};

// The mid-latitude projection: north and east offsets on the ellipsoid's
// radii of curvature half way between the two latitudes, the final bearing
// turned by half the meridians' convergence. What depends on the car alone
// is worked out once; the mid-latitude's sine and cosine come from the
// car's by their series (the half difference is below 0.003 rad within
// reach, so the terms left out are below 1e-8 of them).
class LocalProjection
{
public:
    LocalProjection(double latitude, double longitude)
        : m_latitude(latitude), m_longitude(longitude), m_sin(std::sin(latitude * kDegToRad)),
          m_cos(std::cos(latitude * kDegToRad))
    {
        // The smallest radius of curvature anywhere, and the parallel's
        // radius at the car less what 0.6 degrees of latitude can take off:
        // a camera's offsets are at least these times its angles.
        m_northMin = kEquatorRadius * (1.0 - kEccSquared);
        m_eastMin = kEquatorRadius * (1.0 - kEccSquared) * std::max(0.0, m_cos - 0.011);
    }

    // The angles to a camera, radians; false when they are too wide for
    // the projection (the longitude difference is folded into +-180).
    bool angles(double latitude, double longitude, double *dPhi, double *dLambda) const
    {
        double dLon = longitude - m_longitude;
        while (dLon > 180.0)
            dLon -= 360.0;
        while (dLon < -180.0)
            dLon += 360.0;
        *dPhi = (latitude - m_latitude) * kDegToRad;
        *dLambda = dLon * kDegToRad;
        return std::fabs(*dPhi) <= 0.01 && std::fabs(*dLambda) <= 0.05;
    }

    // No camera at these angles is nearer than this (km): the offsets on
    // the smallest radii, less a hundredth for the projection's error, which
    // stays below a thousandth at the widest angles taken.
    double atLeastKm(double dPhi, double dLambda) const
    {
        const double north = m_northMin * dPhi;
        const double east = m_eastMin * dLambda;
        return std::sqrt(north * north + east * east) * 0.99 / 1000.0;
    }

    Projected project(double dPhi, double dLambda) const
    {
        const double h = dPhi * 0.5;
        const double h2 = h * h;
        const double s = m_sin * (1.0 - h2 * 0.5) + m_cos * h;
        const double c = m_cos * (1.0 - h2 * 0.5) - m_sin * h;
        const double inverseW = 1.0 / std::sqrt(1.0 - kEccSquared * s * s);
        const double primeVertical = kEquatorRadius * inverseW;
        const double meridian = primeVertical * (1.0 - kEccSquared) * inverseW * inverseW;
        const double q = dLambda * dLambda * 0.125; // (dLambda / 2)^2 / 2
        const double north = meridian * dPhi * (1.0 - q + q * q / 6.0);
        const double east = primeVertical * c * dLambda;
        const double metres = std::sqrt(north * north + east * east);
        // Half the meridians' convergence, and its sine and cosine by their
        // series (it is below 0.003 rad; the terms left out below 1e-15).
        const double g = dLambda * 0.5 * s;
        const double g2 = g * g;
        const double sinG = g * (1.0 - g2 / 6.0);
        const double cosG = 1.0 - g2 * 0.5 + g2 * g2 / 24.0;
        const double inverse = metres > 0.0 ? 1.0 / metres : 0.0;
        const double sinM = east * inverse;
        const double cosM = metres > 0.0 ? north * inverse : 1.0;
        double azimuth = (std::atan2(east, north) + g) * kRadToDeg;
        if (azimuth < 0.0)
            azimuth += 360.0;
        else if (azimuth >= 360.0)
            azimuth -= 360.0;
        return {metres * 1e-3, azimuth, sinM * cosG + cosM * sinG, cosM * cosG - sinM * sinG};
    }

private:
    double m_latitude;
    double m_longitude;
    double m_sin;
    double m_cos;
    double m_northMin = 0.0;
    double m_eastMin = 0.0;
};

} // namespace

QPoint PolarPoint(QPoint centre, int radius, double angle)
{
    const double rad = angle * M_PI / 180.0;
    return {centre.x() + int(std::lround(std::sin(rad) * radius)),
            centre.y() - int(std::lround(radius * std::cos(rad)))};
}

int radarDotRadius(double scaleKm)
{
    struct Step
    {
        double scale;
        int radius;
    };
    static constexpr Step steps[] = {{20, 3}, {10, 4}, {5, 4},   {4, 4},  {3, 4},
                                     {2, 5},  {1, 6},  {0.5, 7}, {0.3, 8}};
    for (const Step &s : steps) {
        if (std::abs(scaleKm - s.scale) < 1e-9)
            return s.radius;
    }
    return 1;
}

QString radarPointLabel(double distanceKm, int speed, const QLocale &locale)
{
    return locale.toString(distanceKm, 'f', 1) + QStringLiteral(" km, ") + QString::number(speed) +
           QStringLiteral(" kmh");
}

double radarPixelsPerKm(int height, double scaleKm)
{
    return (height - 10) / 2.0 / scaleKm;
}

std::vector<RadarPoint> radarPointsIn(const RadarFrame &frame,
                                      const std::vector<SpeedCamRecord> &cams, double latitude,
                                      double longitude, double trueCourse, bool *leftOut)
{
    *leftOut = false;
    std::vector<RadarPoint> points;
    const double scaleKm = frame.scaleKm == 0 ? 1.0 : frame.scaleKm;
    const double k = radarPixelsPerKm(frame.size.height(), scaleKm);
    const bool labels = scaleKm < kLabelScaleKm;
    // The picture's farthest pixel from its centre, and what a point draws
    // around itself.
    const double reach = std::hypot(frame.size.width() / 2 + 1.0, frame.size.height() / 2 + 1.0) +
                         (labels ? kLabelReach : radarDotRadius(scaleKm) + 2.0);
    // A course far outside a turn would leave the picture's own angle
    // arithmetic with rounding the turned sine and cosine below do not have.
    const bool carProjects = usableFor(latitude, longitude) && std::isfinite(k) && k > 0.0 &&
                             std::fabs(trueCourse) <= 720.0;

    const auto offPicture = [&](double pixels) { return pixels > reach; };
    TBearing exact;
    const auto addExact = [&](const SpeedCamRecord &cam) {
        if (!exact.ComputeBearing(latitude, longitude, cam.Latitude, cam.Longitude))
            return;
        const double d = double(exact.Distance / 1000.0L);
        if (offPicture(std::fabs(k * d))) {
            *leftOut = true;
            return;
        }
        points.push_back(RadarPoint{d, double(exact.Azimuth2) - trueCourse, cam.Speed});
    };

    const LocalProjection projection(latitude, longitude);
    const double sinCourse = std::sin(trueCourse * kDegToRad);
    const double cosCourse = std::cos(trueCourse * kDegToRad);
    for (const SpeedCamRecord &cam : cams) {
        double dPhi = 0.0, dLambda = 0.0;
        if (!carProjects || !usableFor(cam.Latitude, cam.Longitude) ||
            !projection.angles(cam.Latitude, cam.Longitude, &dPhi, &dLambda)) {
            addExact(cam);
            continue;
        }
        if (offPicture(k * projection.atLeastKm(dPhi, dLambda))) {
            *leftOut = true;
            continue;
        }
        const Projected p = projection.project(dPhi, dLambda);
        // Very close, the bearing is the exact formula's own; far, the
        // projection's error is not bounded.
        if (!(p.distanceKm > 0.001 && p.distanceKm < kProjectionReachKm)) {
            addExact(cam);
            continue;
        }
        const double dError = distanceErrorKm(p.distanceKm);
        if (offPicture(k * (p.distanceKm - dError))) {
            *leftOut = true;
            continue;
        }
        const double scaled = k * p.distanceKm;
        if (nearHalf(scaled, k * dError) ||
            (labels && nearHalf(p.distanceKm * 10.0, 10.0 * dError))) {
            addExact(cam);
            continue;
        }
        // Where the picture puts it: the angle from the course turned into
        // its sine and cosine without a trigonometric call; the same as the
        // picture's own sine and cosine of the angle but for rounding.
        const double radius = double(std::lround(scaled));
        const double angle = p.azimuth - trueCourse;
        const double sinA = p.sinAzimuth * cosCourse - p.cosAzimuth * sinCourse;
        const double cosA = p.cosAzimuth * cosCourse + p.sinAzimuth * sinCourse;
        const double turn = radius * bearingErrorDegrees(p.distanceKm) * kDegToRad;
        if (nearHalf(sinA * radius, turn) || nearHalf(radius * cosA, turn)) {
            addExact(cam);
            continue;
        }
        points.push_back(RadarPoint{p.distanceKm, angle, cam.Speed});
    }
    return points;
}

void drawRadar(QImage &bitmap, const QImage &background, double &scaleKm,
               const std::vector<RadarPoint> &points, double warningDistanceKm,
               const QLocale &locale, bool camerasLeftOut)
{
    if (bitmap.isNull())
        return;
    if (scaleKm == 0)
        scaleKm = 1.0;
    const double k = radarPixelsPerKm(bitmap.height(), scaleKm);
    const QPoint c(bitmap.width() / 2, bitmap.height() / 2);

    QPainter p(&bitmap);
    if (background.isNull())
        bitmap.fill(Qt::black);
    else
        p.drawImage(bitmap.rect(), background);
    // Pen width 0 is the one-pixel cosmetic pen.
    QPen pen(Qt::red, 0);
    p.setPen(pen);
    p.setBrush(Qt::black);

    const int r = radarDotRadius(scaleKm);
    for (const RadarPoint &point : points) {
        pen = QPen(Qt::black, 0);
        p.setPen(pen);
        p.setBrush(Qt::black);
        const int radius = int(std::lround(k * point.distanceKm));
        const QPoint at = PolarPoint(c, radius, point.angle);
        p.drawEllipse(QRect(QPoint(at.x() - r, at.y() - r), QPoint(at.x() + r, at.y() + r)));
        if (scaleKm >= kLabelScaleKm)
            continue;
        pen = QPen(Qt::red, 2);
        p.setPen(pen);
        const int x = at.x(), y = at.y();
        p.drawLine(x - 10, y - 10, x - 10, y + 10);
        p.drawLine(x - 10, y - 10, x - 5, y - 10);
        p.drawLine(x - 10, y + 10, x - 5, y + 10);
        p.drawLine(x + 10, y - 10, x + 10, y + 10);
        p.drawLine(x + 10, y - 10, x + 5, y - 10);
        p.drawLine(x + 5, y + 10, x + 10, y + 10);
        pen = QPen(Qt::red, 0);
        p.setPen(pen);
        QFont font(QStringLiteral("Arial Narrow"));
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        const QString text = radarPointLabel(point.distanceKm, point.speed, locale);
        const QRect box = p.fontMetrics().boundingRect(text);
        const QRect area(QPoint(x + 14, y - 14), box.size());
        p.fillRect(area, kLabelGround);
        p.setPen(Qt::black);
        p.drawText(area, Qt::AlignLeft | Qt::AlignTop, text);
        p.setPen(pen);
    }

    // The cone keeps the colour the last point left: red when no point was
    // drawn or the last one had its label, black at 5 km and up.
    if (camerasLeftOut && scaleKm >= kLabelScaleKm)
        pen = QPen(Qt::black, 0);
    pen.setWidth(2);
    p.setPen(pen);
    const int reach = int(std::lround(k * warningDistanceKm));
    p.drawLine(c, PolarPoint(c, reach, 35));
    p.drawLine(c, PolarPoint(c, reach, 325));
}

} // namespace velmo
