/*
 * Paints a 2048 x 1024 equirectangular world texture and saves it as map/globe.png. It holds an
 * ocean gradient by latitude, a 15-degree grid with a stronger equator and prime meridian, and
 * degree labels along both. An orange frame marks the demo map's bounds, with the town's name
 * beside it. xOf and yOf turn longitude and latitude into pixel positions for every drawn element.
 */
#include "globetexture.h"

#include "outputfolder.h"
#include "paintkit.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmo::skingen {

namespace {
constexpr int kWidth = 2048;
constexpr int kHeight = 1024;
// The demo tile file's bounds and town (tools/mapgen draws them).
constexpr double kDemoWest = 11.440, kDemoSouth = 48.085, kDemoEast = 11.655, kDemoNorth = 48.195;
const char *const kDemoTown = "Velmstadt";

// Maps -180..180 linearly to 0..2048, so each degree is 2048 / 360 ≈ 5.69 pixels wide.
double xOf(double longitude)
{
    return (longitude + 180.0) / 360.0 * kWidth;
}

// North is up: latitude 90 maps to y 0 and -90 to 1024, also 5.69 pixels per degree.
double yOf(double latitude)
{
    return (90.0 - latitude) / 180.0 * kHeight;
}
} // namespace

QImage globeTexture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // Ocean: deep blue at the equator, lighter and greyer towards the poles.
    for (int y = 0; y < kHeight; ++y) {
        // Each row is coloured by the latitude at its centre; at the equator f is 0 and the ocean
        // is (18, 62, 120), rising to (68, 120, 170) at 75 degrees.
        const double latitude = 90.0 - (y + 0.5) * 180.0 / kHeight;
        const double f = std::abs(latitude) / 90.0;
        QRgb colour;
        if (std::abs(latitude) > 75.0) {
            // Above 75 degrees the rows turn near-white, e.g. 82.5 degrees gives v 242 and colour
            // (236, 240, 246).
            const int v = int(236 + 12 * (std::abs(latitude) - 75.0) / 15.0);
            colour = qRgb(v - 6, v - 2, std::min(255, v + 4));
        } else {
            colour = qRgb(int(18 + 60 * f), int(62 + 70 * f), int(120 + 60 * f));
        }
        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)), kWidth, colour);
    }

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor grid(210, 225, 240, 150);
    p.setPen(QPen(grid, 1.2));
    for (int lon = -180; lon <= 180; lon += 15)
        p.drawLine(QPointF(xOf(lon), 0), QPointF(xOf(lon), kHeight));
    for (int lat = -75; lat <= 75; lat += 15)
        p.drawLine(QPointF(0, yOf(lat)), QPointF(kWidth, yOf(lat)));
    p.setPen(QPen(QColor(250, 250, 250), 1.6));
    p.drawLine(QPointF(0, yOf(0)), QPointF(kWidth, yOf(0)));
    p.drawLine(QPointF(xOf(0), 0), QPointF(xOf(0), kHeight));

    // Labels along the equator and the prime meridian.
    p.setFont(skinFont(13, QFont::DemiBold));
    p.setPen(QColor(235, 242, 250));
    // Longitude labels start at -165 because -180 and 180 are the same meridian, so one label
    // covers it.
    for (int lon = -165; lon <= 180; lon += 15) {
        const QString text = lon == 0 ? QStringLiteral("0\u00b0")
                                      : QStringLiteral("%1\u00b0%2")
                                            .arg(std::abs(lon))
                                            .arg(lon < 0 ? QLatin1Char('W') : QLatin1Char('E'));
        p.drawText(QPointF(xOf(lon) + 3, yOf(0) - 4), text);
    }
    for (int lat = -75; lat <= 75; lat += 15) {
        if (lat == 0)
            continue;
        const QString text = QStringLiteral("%1\u00b0%2")
                                 .arg(std::abs(lat))
                                 .arg(lat < 0 ? QLatin1Char('S') : QLatin1Char('N'));
        p.drawText(QPointF(xOf(0) + 3, yOf(lat) - 4), text);
    }

    // The demo map's area: a small orange frame, never less than a few
    // pixels, and the town's name beside it.
    QRectF area(QPointF(xOf(kDemoWest), yOf(kDemoNorth)), QPointF(xOf(kDemoEast), yOf(kDemoSouth)));
    const QPointF centre = area.center();
    // The demo area spans only about 1.2 x 0.6 pixels at this scale, so it is widened to an 8 x 8
    // square around its centre.
    area = QRectF(centre.x() - std::max(area.width(), 8.0) / 2,
                  centre.y() - std::max(area.height(), 8.0) / 2, std::max(area.width(), 8.0),
                  std::max(area.height(), 8.0));
    const QColor orange(255, 140, 0);
    p.setPen(QPen(orange, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    p.setFont(skinFont(14, QFont::Bold));
    p.drawText(QPointF(area.right() + 5, area.center().y() + 5), QString::fromLatin1(kDemoTown));
    p.end();
    return image;
}

void writeGlobeTexture(OutputFolder &out)
{
    out.writeImage(QStringLiteral("map/globe.png"), globeTexture());
}

} // namespace velmo::skingen
