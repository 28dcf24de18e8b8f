#include "positioning/radarpicture.h"

#include <QFont>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace velmo {

namespace {
// The label box: a light orange (RGB FF CC 99).
const QColor kLabelGround(0xFF, 0xCC, 0x99);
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

void drawRadar(QImage &bitmap, const QImage &background, double &scaleKm,
               const std::vector<RadarPoint> &points, double warningDistanceKm,
               const QLocale &locale)
{
    if (bitmap.isNull())
        return;
    if (scaleKm == 0)
        scaleKm = 1.0;
    const double k = (bitmap.height() - 10) / 2.0 / scaleKm;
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
        if (scaleKm >= 5)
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
    pen.setWidth(2);
    p.setPen(pen);
    const int reach = int(std::lround(k * warningDistanceKm));
    p.drawLine(c, PolarPoint(c, reach, 35));
    p.drawLine(c, PolarPoint(c, reach, 325));
}

} // namespace velmo
