/*
 * Paints the 64×64 weather pictures from a few shape helpers and writes each under
 * skin/Googleweather. writeWeatherIcons pairs each file name with a lambda that calls the helpers
 * in order. icon runs that lambda on a fresh canvas, and later shapes cover earlier ones, so a sun
 * drawn first ends up partly hidden behind its cloud. The helpers save and restore the painter, so
 * one helper's pen and brush do not carry into the next.
 */
#include "outputfolder.h"
#include "paintkit.h"
#include "skinpictures.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

namespace velmo::skingen {

namespace {

// The helpers' fixed coordinates, such as the drop spread from x = 18 to 52, assume this size.
constexpr int iconSize = 64;

const QColor sunCore(0xff, 0xe0, 0x8a);
const QColor sunEdge(0xf2, 0xb1, 0x4c);
const QColor rainBlue(0x7c, 0xbc, 0xf0);
const QColor boltAmber(0xff, 0xc8, 0x4a);

void sun(QPainter &p, QPointF c, qreal r, bool rays = true)
{
    p.save();
    if (rays) {
        p.setPen(QPen(sunEdge, std::max(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
        // Rays sit at 22.5° plus multiples of 45°, so none points straight up or sideways. They
        // run from 1.35r to 1.75r off the centre: for r = 13 that is 17.6 to 22.8 px, inside the
        // canvas around centre 32.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * std::numbers::pi / 4 + std::numbers::pi / 8;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(c + d * (r * 1.35), c + d * (r * 1.75));
        }
    }
    // The gradient centre sits 0.3r up and left of the disc centre, so the disc is lightest toward
    // its top left.
    QRadialGradient disc(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
    disc.setColorAt(0, sunCore);
    disc.setColorAt(1, sunEdge);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(c, r, r);
    p.restore();
}

// A cloud filling `box` (its flat bottom on the box's bottom edge). Darker for rain.
void cloud(QPainter &p, const QRectF &box, int darkness = 0)
{
    const qreal w = box.width(), h = box.height();
    // Three puffs and a rounded base. All but the middle puff end on the box bottom (0.40 + 0.60,
    // 0.55 + 0.45, 0.30 + 0.70).
    QPainterPath shape;
    shape.addEllipse(QRectF(box.left(), box.top() + h * 0.40, w * 0.42, h * 0.60));
    shape.addEllipse(QRectF(box.left() + w * 0.22, box.top(), w * 0.50, h * 0.85));
    shape.addEllipse(QRectF(box.left() + w * 0.55, box.top() + h * 0.30, w * 0.45, h * 0.70));
    shape.addRoundedRect(QRectF(box.left() + w * 0.12, box.top() + h * 0.55, w * 0.76, h * 0.45),
                         h * 0.2, h * 0.2);
    shape.setFillRule(Qt::WindingFill); // overlaps must merge, not cancel out
    // Merging into one outline makes the pen stroke only the outer edge, not the seams between the
    // puffs.
    shape = shape.simplified();
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    // darkness is subtracted from each fill channel, and a third of it from the outline. Calls
    // here use 0 to 70; 70 turns the lower fill's 0xb4 into 110.
    fill.setColorAt(0, QColor(0xf0 - darkness, 0xf4 - darkness, 0xf8 - darkness));
    fill.setColorAt(1, QColor(0xb4 - darkness, 0xc2 - darkness, 0xd0 - darkness));
    p.save();
    p.setPen(QPen(QColor(0x5d - darkness / 3, 0x6e - darkness / 3, 0x80 - darkness / 3), 1.2));
    p.setBrush(fill);
    p.drawPath(shape);
    p.restore();
}

void drops(QPainter &p, int count, qreal top, const QColor &colour = rainBlue)
{
    p.save();
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    const qreal span = 34;
    for (int i = 0; i < count; ++i) {
        // Spread evenly over 34 px from x = 18: four drops sit at 18, 29.3, 40.7 and 52. A single
        // one goes to 35, which also avoids dividing by count - 1 = 0. Odd-numbered drops sit 5 px
        // lower.
        const qreal x = 18 + (count == 1 ? span / 2 : i * span / (count - 1));
        const qreal y = top + (i % 2) * 5;
        p.drawLine(QPointF(x + 3, y), QPointF(x - 2, y + 9));
    }
    p.restore();
}

void flakes(QPainter &p, int count, qreal top)
{
    p.save();
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
    const qreal span = 34;
    for (int i = 0; i < count; ++i) {
        const QPointF c(18 + (count == 1 ? span / 2 : i * span / (count - 1)),
                        top + 5 + (i % 2) * 5);
        for (int k = 0; k < 3; ++k) {
            // Three strokes through the centre at 90°, 150° and 210° give a six-armed star with
            // 4.5 px arms.
            const qreal a = k * std::numbers::pi / 3 + std::numbers::pi / 2;
            const QPointF d(std::cos(a) * 4.5, std::sin(a) * 4.5);
            p.drawLine(c - d, c + d);
        }
    }
    p.restore();
}

void bolt(QPainter &p, QPointF at, qreal scale = 1.0)
{
    // A zig-zag 14 units wide and 24 tall, scaled from at; at 0.9 from (28, 36) it reaches y =
    // 57.6.
    QPainterPath z;
    z.moveTo(at + QPointF(4, 0) * scale);
    z.lineTo(at + QPointF(-5, 13) * scale);
    z.lineTo(at + QPointF(1, 13) * scale);
    z.lineTo(at + QPointF(-3, 24) * scale);
    z.lineTo(at + QPointF(9, 8) * scale);
    z.lineTo(at + QPointF(3, 8) * scale);
    z.lineTo(at + QPointF(9, 0) * scale);
    z.closeSubpath();
    p.save();
    p.setPen(QPen(QColor(0x8a, 0x5a, 0x10), 1.0));
    p.setBrush(boltAmber);
    p.drawPath(z);
    p.restore();
}

void hazeLines(QPainter &p, const QColor &colour, int count, qreal top, bool wavy)
{
    p.save();
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        const qreal y = top + i * 8;
        // Odd rows are inset 12 px at each end and even rows 6 px, so the 8 px-spaced lines
        // stagger.
        const qreal inset = (i % 2) ? 12 : 6;
        QPainterPath line;
        line.moveTo(inset, y);
        // A wavy line is two cubic curves meeting at x = 40.
        if (wavy)
            line.cubicTo(20, y - 4, 30, y + 4, 40, y),
                line.cubicTo(48, y - 4, 54, y + 3, 64 - inset, y);
        else
            line.lineTo(64 - inset, y);
        p.drawPath(line);
    }
    p.restore();
}

void dots(QPainter &p, const QColor &colour, int count)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The fixed seed and step give the same dust pattern on every run. x falls in 8..55 and y in
    // 14..53, and bit 4 of the second value picks a radius of 1.6 or 2.6.
    quint32 r = 777;
    for (int i = 0; i < count; ++i) {
        r = r * 1103515245u + 12345u;
        const qreal x = 8 + (r >> 8) % 48;
        r = r * 1103515245u + 12345u;
        const qreal y = 14 + (r >> 8) % 40;
        p.drawEllipse(QPointF(x, y), 1.6 + (r >> 4) % 2, 1.6 + (r >> 4) % 2);
    }
    p.restore();
}

QImage icon(const std::function<void(QPainter &)> &draw)
{
    QImage img = newCanvas(iconSize, iconSize);
    QPainter p(&img);
    setupPainter(p);
    draw(p);
    return img;
}

} // namespace

void writeWeatherIcons(OutputFolder &out)
{
    // The lambdas capture these boxes by reference and only run inside this function, so both
    // boxes are alive when they are used. high ends at y = 38, leaving room below for drops and
    // flakes.
    const QRectF big(6, 16, 52, 32);
    const QRectF high(6, 8, 52, 30);
    const std::pair<const char *, std::function<void(QPainter &)>> icons[] = {
        {"sunny.gif",
         [](QPainter &p) {
             sun(p, {32, 32}, 13);
         }},
        {"mostly_sunny.gif",
         [](QPainter &p) {
             sun(p, {28, 26}, 12);
             cloud(p, QRectF(28, 36, 32, 20));
         }},
        {"partly_cloudy.gif",
         [&](QPainter &p) {
             sun(p, {22, 22}, 11);
             cloud(p, QRectF(12, 26, 48, 30));
         }},
        {"mostly_cloudy.gif",
         [&](QPainter &p) {
             // A small sun without rays, mostly covered by the larger cloud drawn next.
             sun(p, {18, 18}, 9, false);
             cloud(p, QRectF(6, 20, 54, 34));
         }},
        {"cloudy.gif",
         [&](QPainter &p) {
             // The darker back cloud goes first, then the lighter one in front.
             cloud(p, QRectF(18, 10, 42, 26), 50);
             cloud(p, big);
         }},
        {"chance_of_rain.gif",
         [&](QPainter &p) {
             sun(p, {20, 16}, 9, false);
             cloud(p, high);
             drops(p, 2, 44);
         }},
        {"rain.gif",
         [&](QPainter &p) {
             cloud(p, high, 40);
             drops(p, 4, 42);
         }},
        {"showers.gif",
         [&](QPainter &p) {
             cloud(p, high, 25);
             drops(p, 3, 42);
         }},
        {"chance_of_storm.gif",
         [&](QPainter &p) {
             sun(p, {20, 16}, 9, false);
             cloud(p, high, 30);
             bolt(p, {28, 36}, 0.9);
         }},
        {"chance_of_tstorm.gif",
         [&](QPainter &p) {
             sun(p, {20, 16}, 9, false);
             cloud(p, high, 30);
             bolt(p, {28, 36}, 0.9);
             drops(p, 2, 44);
         }},
        {"storm.gif",
         [&](QPainter &p) {
             cloud(p, high, 70);
             bolt(p, {28, 34}, 1.0);
         }},
        {"thunderstorm.gif",
         [&](QPainter &p) {
             cloud(p, high, 70);
             bolt(p, {30, 34}, 1.0);
             drops(p, 2, 42);
         }},
        {"chance_of_snow.gif",
         [&](QPainter &p) {
             sun(p, {20, 16}, 9, false);
             cloud(p, high);
             flakes(p, 2, 42);
         }},
        {"snow.gif",
         [&](QPainter &p) {
             cloud(p, high, 15);
             flakes(p, 3, 42);
         }},
        {"flurries.gif",
         [&](QPainter &p) {
             cloud(p, high, 10);
             flakes(p, 2, 44);
         }},
        {"sleet.gif",
         [&](QPainter &p) {
             cloud(p, high, 30);
             drops(p, 2, 42);
             flakes(p, 1, 46);
         }},
        {"rain_snow.gif",
         [&](QPainter &p) {
             cloud(p, high, 30);
             drops(p, 3, 42);
             flakes(p, 1, 42);
         }},
        {"icy.gif",
         [&](QPainter &p) {
             // No cloud here: flakes along the top above two pale straight lines.
             flakes(p, 3, 8);
             hazeLines(p, QColor(0xbf, 0xe4, 0xff), 2, 40, false);
         }},
        {"fog.gif", [&](QPainter &p) { hazeLines(p, QColor(0xc4, 0xcf, 0xdb), 5, 16, false); }},
        {"mist.gif",
         [&](QPainter &p) {
             cloud(p, QRectF(10, 8, 44, 24), 20);
             hazeLines(p, QColor(0xc4, 0xcf, 0xdb), 3, 40, true);
         }},
        {"haze.gif",
         [&](QPainter &p) {
             sun(p, {32, 22}, 10, false);
             hazeLines(p, QColor(0xd8, 0xc8, 0xa0), 3, 38, true);
         }},
        {"smoke.gif", [&](QPainter &p) { hazeLines(p, QColor(0x9a, 0xa2, 0xab), 5, 16, true); }},
        {"dust.gif", [&](QPainter &p) { dots(p, QColor(0xd8, 0xb8, 0x80), 22); }},
        {"na.gif",
         [](QPainter &p) {
             p.setPen(QPen(QColor(0x9c, 0xc2, 0xe6), 2.0));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(32, 32), 22, 22);
             p.setFont(skinFont(26, QFont::Bold));
             p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("?"));
         }},
    };
    // Each lambda is painted on its own new canvas.
    for (const auto &[name, draw] : icons)
        out.writeImage(QStringLiteral("skin/Googleweather/") + QLatin1String(name), icon(draw));
}

} // namespace velmo::skingen
