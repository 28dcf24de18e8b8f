/*
 * Shared painting helpers for the skin pictures. designIcon describes each Icon as centre-line
 * strokes, solid fills and an optional hidden/cut-out pair in a 100 x 100 design box. iconShape
 * turns that design into one filled outline scaled into a target box, and paintGlowing and
 * paintIcon paint it with a layered halo. The surface, light-line, cradle and knob painters draw
 * finished elements onto the caller's painter. Pictures start as transparent premultiplied
 * canvases from newCanvas; addGrain and flattenSkin run last and turn a finished canvas into an
 * opaque bitmap.
 */
#include "paintkit.h"

#include <QConicalGradient>
#include <QFontInfo>
#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <numbers>
#include <random>

namespace velmo::skingen {

namespace {

constexpr double pi = std::numbers::pi;

// Point at `degrees` counter-clockwise from the +x axis on a circle of radius r around c. The sine
// is subtracted because screen y grows downwards, so 90 degrees lies straight above c.
QPointF polar(const QPointF &c, qreal r, qreal degrees)
{
    const qreal a = degrees * pi / 180.0;
    return {c.x() + r * std::cos(a), c.y() - r * std::sin(a)};
}

// Bounding rectangle of the circle centred at (x, y) with radius r, the form that addEllipse and
// arcTo take.
QRectF circle(qreal x, qreal y, qreal r)
{
    return {x - r, y - r, 2 * r, 2 * r};
}

// An icon as strokes (to be drawn with the pen width) plus solid parts.
struct IconParts
{
    // Centre lines only; strokeOf later widens them into round-capped outlines of the requested
    // width.
    QPainterPath strokes;
    // Solid areas, united as they are and unaffected by the stroke width.
    QPainterPath fills;
    QPainterPath hidden; // strokes partly behind `cutOut`
    QPainterPath cutOut; // area in front of `hidden`, kept clear with a small gap
};

IconParts designIcon(Icon icon)
{
    // The design box has its centre at (50, 50). s and f are references into d, so each case adds
    // straight to the returned strokes and fills. iconShape skips any part that a case leaves
    // empty.
    IconParts d;
    QPainterPath &s = d.strokes;
    QPainterPath &f = d.fills;
    switch (icon) {
    case Icon::Music:
        f.addEllipse(circle(33, 73, 10));
        f.addEllipse(circle(71, 65, 10));
        s.moveTo(42, 73);
        s.lineTo(42, 24);
        s.lineTo(80, 15);
        s.lineTo(80, 65);
        s.moveTo(42, 35);
        s.lineTo(80, 26);
        break;
    case Icon::Film:
        s.addRoundedRect(QRectF(10, 20, 80, 54), 7, 7);
        s.moveTo(50, 74);
        s.lineTo(50, 86);
        s.moveTo(32, 86);
        s.lineTo(68, 86);
        f.moveTo(42, 35);
        f.lineTo(64, 47);
        f.lineTo(42, 59);
        f.closeSubpath();
        break;
    case Icon::Radio:
        s.addRoundedRect(QRectF(10, 38, 80, 50), 8, 8);
        s.moveTo(24, 38);
        s.lineTo(72, 14);
        s.addEllipse(circle(33, 63, 12));
        for (int y : {54, 63, 72}) {
            s.moveTo(57, y);
            s.lineTo(78, y);
        }
        f.addEllipse(circle(33, 63, 3.5));
        f.addEllipse(circle(72, 14, 3.5));
        break;
    case Icon::Browser: {
        s.addEllipse(circle(50, 50, 36));
        s.addEllipse(QRectF(34, 14, 32, 72));
        s.moveTo(14, 50);
        s.lineTo(86, 50);
        // The two parallels sit 19 units above and below the centre. Their half-length half =
        // sqrt(36^2 - 19^2) = sqrt(935), about 30.6, makes them end exactly on the 36-unit rim.
        const qreal half = std::sqrt(36.0 * 36.0 - 19.0 * 19.0);
        s.moveTo(50 - half, 31);
        s.lineTo(50 + half, 31);
        s.moveTo(50 - half, 69);
        s.lineTo(50 + half, 69);
        break;
    }
    case Icon::Earth: {
        s.addEllipse(circle(50, 50, 25));
        s.moveTo(36, 40);
        s.quadTo(46, 32, 56, 38);
        QPainterPath orbit;
        orbit.addEllipse(QRectF(6, 38, 88, 24));
        // Qt turns positive angles clockwise on screen, so rotating by -22 degrees about the
        // centre lifts the orbit's right end.
        const QTransform tilt = QTransform().translate(50, 50).rotate(-22).translate(-50, -50);
        d.hidden = tilt.map(orbit);
        // The orbit passes behind the globe's upper half.
        QPainterPath globe;
        globe.addEllipse(circle(50, 50, 25));
        QPainterPath lowerHalf;
        // The half-plane below the orbit's tilted axis is cut from the globe, so the cut-out is
        // only the globe's upper part. iconShape erases the orbit there, while its run across the
        // lower part stays drawn over the globe.
        lowerHalf.addPolygon(tilt.map(QPolygonF(QRectF(0, 50, 100, 60))));
        d.cutOut = globe.subtracted(lowerHalf);
        f.addEllipse(circle(86, 35, 4));
        break;
    }
    case Icon::Rss:
        f.addEllipse(circle(26, 74, 8));
        s.moveTo(26, 44);
        // The arc starts at 90 degrees and sweeps -90, giving a clockwise quarter circle from
        // straight above the dot round to its right. The second arc repeats this at radius 52.
        s.arcTo(circle(26, 74, 30), 90, -90);
        s.moveTo(26, 22);
        s.arcTo(circle(26, 74, 52), 90, -90);
        break;
    case Icon::Weather: {
        // The sun's disc and its eight rays, 20 to 27 units out and one every 45 degrees, go into
        // hidden. The cloud in cutOut therefore hides the sun wherever they overlap.
        d.hidden.addEllipse(circle(36, 36, 13));
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * 45.0;
            d.hidden.moveTo(polar({36, 36}, 20, a));
            d.hidden.lineTo(polar({36, 36}, 27, a));
        }
        QPainterPath cloud;
        cloud.addEllipse(circle(40, 64, 15));
        cloud.addEllipse(circle(60, 54, 20));
        cloud.addEllipse(circle(78, 66, 12));
        cloud.addRect(QRectF(40, 60, 38, 19));
        cloud.setFillRule(Qt::WindingFill); // overlaps must merge, not cancel out
        cloud = cloud.simplified();
        d.cutOut = cloud;
        // The merged cloud outline is both the cut-out and a stroke, so its own edge is drawn over
        // the sun.
        s.addPath(cloud);
        break;
    }
    case Icon::Pin:
        s.moveTo(50, 90);
        s.cubicTo(40, 72, 26, 58, 26, 40);
        // From the left side the arc sweeps -180 degrees over the top to the right side, joining
        // the two cubic flanks into the teardrop.
        s.arcTo(circle(50, 40, 24), 180, -180);
        s.cubicTo(74, 58, 60, 72, 50, 90);
        s.closeSubpath();
        s.addEllipse(circle(50, 40, 9));
        break;
    case Icon::Book:
        s.addRoundedRect(QRectF(22, 10, 58, 80), 6, 6);
        s.moveTo(34, 10);
        s.lineTo(34, 90);
        for (auto [y, x2] : {std::pair{32, 70}, {46, 70}, {60, 60}}) {
            s.moveTo(45, y);
            s.lineTo(x2, y);
        }
        break;
    case Icon::Gear: {
        const QPointF c(50, 50);
        QPolygonF teeth;
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * 45.0;
            // Each of the 8 teeth adds four points: the root at +/-15 degrees on radius 28 and the
            // tip at +/-9 degrees on radius 38. Neighbouring teeth leave 15 degrees of root
            // between them, for example from 15 to 30 degrees.
            teeth << polar(c, 28, a - 15) << polar(c, 38, a - 9) << polar(c, 38, a + 9)
                  << polar(c, 28, a + 15);
        }
        // Repeating the first point brings the outline back to where it started.
        teeth << teeth.first();
        s.addPolygon(teeth);
        s.addEllipse(circle(50, 50, 12));
        break;
    }
    case Icon::Restart: {
        const QPointF c(50, 52);
        const qreal r = 30;
        s.moveTo(polar(c, r, 40));
        // The arc starts at 40 degrees and sweeps 290 counter-clockwise to 330, leaving a
        // 70-degree gap on the right. The filled arrowhead sits at the arc's start p: its tip is
        // 13 units along the tangent, and its base lies 3 units behind p and reaches 11 units to
        // either side along the radius.
        s.arcTo(circle(c.x(), c.y(), r), 40, 290);
        const qreal t = 40 * pi / 180;
        const QPointF p = polar(c, r, 40);
        const QPointF along(std::sin(t), std::cos(t)); // clockwise tangent on screen
        const QPointF out(std::cos(t), -std::sin(t));
        f.moveTo(p + along * 13);
        f.lineTo(p + out * 11 - along * 3);
        f.lineTo(p - out * 11 - along * 3);
        f.closeSubpath();
        break;
    }
    case Icon::Camera:
        s.addRoundedRect(QRectF(10, 30, 80, 54), 8, 8);
        s.moveTo(33, 30);
        s.lineTo(40, 19);
        s.lineTo(60, 19);
        s.lineTo(67, 30);
        s.addEllipse(circle(50, 57, 16));
        f.addEllipse(circle(50, 57, 6));
        f.addEllipse(circle(77, 41, 3.5));
        break;
    case Icon::Power:
        s.moveTo(polar({50, 54}, 31, 60));
        // The arc starts at 60 degrees and sweeps -300 clockwise round to 120, leaving the gap at
        // the top through which the vertical bar runs.
        s.arcTo(circle(50, 54, 31), 60, -300);
        s.moveTo(50, 12);
        s.lineTo(50, 48);
        break;
    case Icon::FolderUp:
        s.moveTo(12, 28);
        s.lineTo(40, 28);
        s.lineTo(48, 37);
        s.lineTo(88, 37);
        s.lineTo(88, 84);
        s.lineTo(12, 84);
        s.closeSubpath();
        s.moveTo(50, 74);
        s.lineTo(50, 48);
        s.moveTo(38, 59);
        s.lineTo(50, 47);
        s.lineTo(62, 59);
        break;
    case Icon::Disc:
        s.addEllipse(circle(50, 50, 38));
        s.addEllipse(circle(50, 50, 12));
        s.moveTo(polar({50, 50}, 26, 100));
        // A short 60-degree arc from 100 to 160 degrees, between the rim and the hub.
        s.arcTo(circle(50, 50, 26), 100, 60);
        f.addEllipse(circle(50, 50, 4));
        break;
    case Icon::SpeedCamera:
        s.addRoundedRect(QRectF(14, 26, 52, 30), 5, 5);
        s.addEllipse(circle(32, 41, 8));
        s.moveTo(42, 56);
        s.lineTo(42, 86);
        s.moveTo(28, 86);
        s.lineTo(56, 86);
        s.moveTo(74, 30);
        s.lineTo(87, 23);
        s.moveTo(75, 41);
        s.lineTo(89, 41);
        s.moveTo(74, 52);
        s.lineTo(87, 59);
        break;
    case Icon::Car:
        // Seen from above, nose up.
        s.moveTo(50, 6);
        s.cubicTo(66, 6, 72, 12, 72, 24);
        s.lineTo(73, 80);
        s.cubicTo(73, 90, 66, 94, 50, 94);
        s.cubicTo(34, 94, 27, 90, 27, 80);
        s.lineTo(28, 24);
        s.cubicTo(28, 12, 34, 6, 50, 6);
        s.closeSubpath();
        // The windscreen is drawn first, then the rear window further down, then the two mirrors
        // and the two side lines.
        s.moveTo(33, 36);
        s.quadTo(50, 28, 67, 36);
        s.lineTo(64, 48);
        s.quadTo(50, 44, 36, 48);
        s.closeSubpath();
        s.moveTo(36, 72);
        s.quadTo(50, 75, 64, 72);
        s.lineTo(66, 81);
        s.quadTo(50, 85, 34, 81);
        s.closeSubpath();
        s.moveTo(28, 38);
        s.lineTo(20, 35);
        s.moveTo(72, 38);
        s.lineTo(80, 35);
        s.moveTo(32, 52);
        s.lineTo(33, 68);
        s.moveTo(68, 52);
        s.lineTo(67, 68);
        break;
    case Icon::Signal:
        // Four bars 21 units apart share the bottom edge at y = 86 and rise 16, 30, 46 and 66
        // units.
        s.addRoundedRect(QRectF(12, 70, 13, 16), 2, 2);
        s.addRoundedRect(QRectF(33, 56, 13, 30), 2, 2);
        s.addRoundedRect(QRectF(54, 40, 13, 46), 2, 2);
        s.addRoundedRect(QRectF(75, 20, 13, 66), 2, 2);
        break;
    }
    return d;
}

QPainterPath strokeOf(const QPainterPath &path, qreal width)
{
    // An empty path yields an empty outline without running the stroker. Otherwise the result is
    // the path widened to `width` with round caps and joins, as an area that can be filled.
    if (path.isEmpty())
        return {};
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

} // namespace

QFont skinFont(qreal pixelSize, int weight)
{
    // Asks for DejaVu Sans Condensed and falls back to a default QFont when the resolved family is
    // not a DejaVu one. The pixel size is rounded with qRound and kept at 1 or more: 0.4 becomes 1
    // and 26.5 becomes 27. Hinting is turned off.
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    if (!QFontInfo(font).family().contains(QLatin1String("DejaVu")))
        font = QFont();
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QImage newCanvas(int width, int height)
{
    // The canvas stays premultiplied while painting. addGrain changes only fully opaque pixels,
    // and flattenSkin converts the canvas to straight alpha before it composites.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void setupPainter(QPainter &p)
{
    // Antialiasing is switched on for shapes, scaled pixmaps and text alike.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

QPainterPath iconShape(Icon icon, const QRectF &box, qreal strokeWidth)
{
    // The icon is assembled in design units and scaled once at the end, so every part shares the
    // same transform.
    const IconParts d = designIcon(icon);
    const qreal side = std::min(box.width(), box.height());
    // The design square is the largest square centred in box, scaled by side / 100. In a 200 x 100
    // box it is the 100-pixel square starting at x = 50.
    const QTransform map = QTransform()
                               .translate(box.center().x() - side / 2, box.center().y() - side / 2)
                               .scale(side / 100.0, side / 100.0);
    // The stroke width is converted into design units so that it comes out at strokeWidth pixels
    // after scaling. A 96-pixel box with strokeWidth 4 gives 4 x 100 / 96, about 4.17 units.
    const qreal designWidth = strokeWidth * 100.0 / side;

    QPainterPath shape = strokeOf(d.strokes, designWidth);
    if (!d.hidden.isEmpty()) {
        // The cut-out is grown by 1.5 stroke widths on every side, because a stroke three widths
        // wide straddles its edge. Hidden strokes are removed over that whole area. This leaves
        // about one stroke width of gap beside the front part's own outline, whose stroke reaches
        // half a width outwards.
        const QPainterPath front = d.cutOut.united(strokeOf(d.cutOut, designWidth * 3));
        shape = shape.united(strokeOf(d.hidden, designWidth).subtracted(front));
    }
    if (!d.fills.isEmpty())
        shape = shape.united(d.fills);
    // simplified() merges the overlapping pieces into one outline, so a translucent fill does not
    // darken where strokes and fills overlap.
    return map.map(shape.simplified());
}

void paintGlowing(QPainter &p, const QPainterPath &shape, const QColor &colour, qreal haloWidth,
                  int haloAlpha)
{
    p.save();
    // The halo is six stacked rings drawn from the widest inwards. A pen of width 2 x haloWidth
    // reaches haloWidth beyond the outline, so the glow extends that far.
    const int steps = 6;
    if (haloWidth > 0) {
        // Widening pens instead of path arithmetic: the same halo, far cheaper to build.
        for (int i = steps; i >= 1; --i) {
            QColor halo = colour;
            // Each ring gets an equal share of haloAlpha, at least 1 (70 / 6 = 11 with the
            // default). Because the rings overlap, the halo is densest next to the shape and thins
            // outwards.
            halo.setAlpha(std::max(1, haloAlpha / steps));
            p.setPen(QPen(halo, 2.0 * haloWidth * i / steps, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(shape);
        }
    }
    // The solid fill is drawn last, on top of the halo.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(shape);
    p.restore();
}

void paintIcon(QPainter &p, Icon icon, const QRectF &box, const QColor &colour, qreal strokeWidth,
               qreal haloWidth)
{
    paintGlowing(p, iconShape(icon, box, strokeWidth), colour, haloWidth);
}

void paintSurface(QPainter &p, const QRectF &area, const QColor &top, const QColor &bottom,
                  qreal sheen)
{
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillRect(area, fill);
    if (sheen > 0) {
        QLinearGradient light(area.topLeft(), area.bottomRight());
        light.setColorAt(0.0, QColor(255, 255, 255, 0));
        light.setColorAt(0.32, QColor(255, 255, 255, int(255 * sheen)));
        light.setColorAt(0.55, QColor(255, 255, 255, 0));
        p.fillRect(area, light);
    }
}

void paintLightLine(QPainter &p, const QPointF &a, const QPointF &b, const QColor &colour,
                    qreal glowWidth, int alpha)
{
    p.save();
    // The halo always uses tone::glow, and `colour` only tints the one-pixel core. The four halo
    // pens run from 2 x glowWidth down to glowWidth / 2, each at alpha / 14 (220 / 14 = 15), so
    // the glow builds up towards the line.
    for (int i = 4; i >= 1; --i) {
        QColor halo = tone::glow;
        halo.setAlpha(alpha / 14);
        p.setPen(QPen(halo, glowWidth * i / 4.0 * 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
    }
    QColor c = colour;
    c.setAlpha(alpha);
    p.setPen(QPen(c, 1.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
    p.restore();
}

void paintWheelCradle(QPainter &p, const QRectF &wheel)
{
    p.save();
    // The well is 5 pixels wider and 6 taller than the wheel on each side. It is darkest in the
    // middle and lighter at its rim.
    const QRectF outer = wheel.adjusted(-5, -6, 5, 6);
    QRadialGradient well(outer.center(), outer.height() / 2);
    well.setColorAt(0.0, QColor(0x04, 0x06, 0x09));
    well.setColorAt(0.85, QColor(0x08, 0x0c, 0x11));
    well.setColorAt(1.0, QColor(0x10, 0x16, 0x1e));
    p.setPen(Qt::NoPen);
    p.setBrush(well);
    p.drawEllipse(outer);
    // Light falls from the upper left: the lower right lip catches it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8f, 0xb3, 0xd9, 70), 1.2));
    // drawArc takes sixteenths of a degree, counted counter-clockwise from 3 o'clock. The lit arc
    // runs from -120 to 30 degrees on the lower right, and the shadow arc from 60 to 210 on the
    // upper left.
    p.drawArc(outer.adjusted(0.5, 0.5, -0.5, -0.5), -120 * 16, 150 * 16);
    p.setPen(QPen(QColor(0, 0, 0, 150), 1.5));
    p.drawArc(outer.adjusted(1, 1, -1, -1), 60 * 16, 150 * 16);
    p.restore();
}

void paintKnob(QPainter &p, const QRectF &area, std::optional<Icon> icon)
{
    // The knob is built from the outside in: a black base, a metal rim, knurling ridges, a groove,
    // a domed cap, a backlit ring, a glint, and then either the icon or the plain wheel's marks.
    // The knob is elliptical when area is not square.
    p.save();
    const QPointF c = area.center();
    const qreal rx = area.width() / 2;
    const qreal ry = area.height() / 2;
    // For a 78 x 159 knob, rx = 39 and ry = 79.5, so unit = 39 / 40, about 0.98. Line widths
    // therefore stay close to their nominal values for a knob about 80 pixels across.
    const qreal unit = std::min(rx, ry) / 40.0; // line widths scale with the knob
    // scaled(s) is the knob's ellipse shrunk about its centre by the factor s. at(degrees, s) is
    // the point at that angle on the shrunk ellipse, counter-clockwise with y flipped as in polar.
    const auto scaled = [&](qreal s) {
        return QRectF(c.x() - rx * s, c.y() - ry * s, 2 * rx * s, 2 * ry * s);
    };
    const auto at = [&](qreal degrees, qreal s) {
        const qreal a = degrees * pi / 180;
        return QPointF(c.x() + rx * s * std::cos(a), c.y() - ry * s * std::sin(a));
    };

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x05, 0x07, 0x0a));
    p.drawEllipse(scaled(1.0));

    // Brushed aluminium rim.
    QConicalGradient metal(c, 35);
    // The conical gradient starts at 35 degrees. It is bright at 0, 0.5 and 1 and dark at 0.25 and
    // 0.75, so two highlights sit opposite each other around the rim.
    const QColor bright(0xb9, 0xc5, 0xd1), dark(0x2a, 0x32, 0x3c), mid(0x6c, 0x7a, 0x89);
    metal.setColorAt(0.00, bright);
    metal.setColorAt(0.12, mid);
    metal.setColorAt(0.25, dark);
    metal.setColorAt(0.40, mid);
    metal.setColorAt(0.50, bright);
    metal.setColorAt(0.62, mid);
    metal.setColorAt(0.75, dark);
    metal.setColorAt(0.88, mid);
    metal.setColorAt(1.00, bright);
    p.setBrush(metal);
    p.drawEllipse(scaled(0.96));

    // Knurling: fine ridges around the rim, each a dark groove with a lit edge.
    const int ridges = 56;
    // There are 56 ridges, one every 360 / 56 degrees (about 6.4), running from 95 down to 84
    // percent of the radius. Each lit edge sits 1.6 degrees further round than its groove and
    // stops at 85 percent.
    for (int i = 0; i < ridges; ++i) {
        const qreal a = 360.0 * i / ridges;
        p.setPen(QPen(QColor(0x0c, 0x10, 0x15, 170), 1.4 * unit, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(at(a, 0.95), at(a, 0.84));
        p.setPen(QPen(QColor(0xff, 0xff, 0xff, 60), 0.8 * unit, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(at(a + 1.6, 0.95), at(a + 1.6, 0.85));
    }

    // Groove between rim and cap.
    p.setPen(QPen(QColor(0x04, 0x06, 0x08), 2.2 * unit));
    p.setBrush(Qt::NoBrush);
    // The groove at 81.5 percent lies between the ridges' inner end at 84 percent and the cap's
    // edge at 79.
    p.drawEllipse(scaled(0.815));

    // The cap: dark, slightly domed, lit from the upper left.
    QRadialGradient dome(c, std::max(rx, ry) * 0.8, c - QPointF(rx * 0.28, ry * 0.32));
    // The focal point is moved 28 percent of rx to the left and 32 percent of ry up from the
    // centre. This puts the brightest spot of the cap at the upper left.
    dome.setColorAt(0.0, QColor(0x47, 0x58, 0x6b));
    dome.setColorAt(0.55, QColor(0x1c, 0x25, 0x30));
    dome.setColorAt(1.0, QColor(0x0b, 0x10, 0x16));
    p.setPen(Qt::NoPen);
    p.setBrush(dome);
    p.drawEllipse(scaled(0.79));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xa8, 0xc8, 0xea, 110), 1.0 * unit));
    p.drawEllipse(scaled(0.79));

    // Soft blue light ring, as if the controller were backlit.
    for (int i = 4; i >= 1; --i) {
        // Four translucent pens of alpha 18, from 8 units wide down to 2, are stacked on the same
        // ellipse to build the soft ring. The sharp ring is then drawn on top.
        p.setPen(QPen(QColor(0x6f, 0xb4, 0xff, 18), 2.0 * unit * i));
        p.drawEllipse(scaled(0.66));
    }
    p.setPen(QPen(QColor(0x9c, 0xd0, 0xff, 170), 1.0 * unit));
    p.drawEllipse(scaled(0.66));

    // Glint of light on the cap.
    p.setPen(QPen(QColor(255, 255, 255, 55), 2.0 * unit, Qt::SolidLine, Qt::RoundCap));
    // A 60-degree arc from 100 to 160 degrees, just inside the cap's edge at the upper left.
    p.drawArc(scaled(0.72), 100 * 16, 60 * 16);

    // The icon square is 62 percent of the knob's smaller diameter. For a 78 x 159 knob that is 78
    // x 0.62, about 48.4. This gives a stroke of max(1.6, 48.4 / 15), about 3.2, and a halo of
    // 48.4 / 14, about 3.5 pixels.
    const qreal side = std::min(rx, ry) * 2 * 0.62;
    const QRectF iconBox(c.x() - side / 2, c.y() - side / 2, side, side);
    if (icon) {
        paintIcon(p, *icon, iconBox, tone::text, std::max(1.6, side / 15.0), side / 14.0);
    } else {
        // The plain wheel: turn marks above and below, a push dot in the middle.
        QPainterPath marks;
        // The chevrons sit gap = 36 percent of ry above and below the centre; the upper one points
        // up and the lower one down. For the 67 x 118 wheel, side = 67 x 0.62, about 41.5, so w is
        // about 9.1, h about 5.0 and gap about 21.2.
        const qreal w = side * 0.22, h = side * 0.12, gap = ry * 0.36;
        marks.moveTo(c.x() - w, c.y() - gap + h);
        marks.lineTo(c.x(), c.y() - gap);
        marks.lineTo(c.x() + w, c.y() - gap + h);
        marks.moveTo(c.x() - w, c.y() + gap - h);
        marks.lineTo(c.x(), c.y() + gap);
        marks.lineTo(c.x() + w, c.y() + gap - h);
        QPainterPath shape = strokeOf(marks, std::max(1.6, side / 14.0));
        QPainterPath dot;
        dot.addEllipse(c, side * 0.09, side * 0.09);
        paintGlowing(p, shape.united(dot), tone::text, side / 14.0);
    }
    p.restore();
}

void addGrain(QImage &image, quint32 seed, int strength)
{
    // Adds a random offset n in [-strength, strength] to all three channels of each fully opaque
    // pixel, clamped to 0..255. With strength 2, random() % 5 - 2 gives offsets from -2 to 2. The
    // same seed always produces the same grain.
    std::minstd_rand random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A number is drawn for every pixel before the skip test. Each pixel's offset
            // therefore depends only on its position and the seed, not on which pixels are
            // transparent or get 0.
            const int n = int(random() % quint32(2 * strength + 1)) - strength;
            const QRgb px = line[x];
            // Only pixels with alpha 255 are changed. For those, premultiplied and straight values
            // coincide, so writing a plain qRgb leaves the canvas consistent.
            if (qAlpha(px) != 255 || n == 0)
                continue;
            line[x] = qRgb(std::clamp(qRed(px) + n, 0, 255), std::clamp(qGreen(px) + n, 0, 255),
                           std::clamp(qBlue(px) + n, 0, 255));
        }
    }
}

QImage flattenSkin(const QImage &canvas)
{
    // The copy is converted to straight alpha first, so the colour channels can be weighted by
    // alpha explicitly. This composites the picture over black.
    const QImage source = canvas.convertToFormat(QImage::Format_ARGB32);
    QImage out(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int a = qAlpha(in[x]);
            if (a == 0) {
                line[x] = qRgb(0, 0, 0);
                continue;
            }
            // Each channel is multiplied by its alpha with rounding: (200, 100, 50) at alpha 128
            // becomes (100, 50, 25).
            int r = (qRed(in[x]) * a + 127) / 255;
            int g = (qGreen(in[x]) * a + 127) / 255;
            int b = (qBlue(in[x]) * a + 127) / 255;
            // The nudges come after compositing, because a dark translucent pixel can round to
            // black or red. (0, 0, 0) becomes (1, 1, 1) and (255, 0, 0) becomes (254, 0, 0).
            if (r == 0 && g == 0 && b == 0)
                r = g = b = 1;
            if (r == 255 && g == 0 && b == 0)
                r = 254;
            line[x] = qRgb(r, g, b);
        }
    }
    return out;
}

} // namespace velmo::skingen
