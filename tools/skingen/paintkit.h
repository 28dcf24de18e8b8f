#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace velmo::skingen {

// The skin's colours: deep blue-grey surfaces, thin cool light lines.
namespace tone {
inline const QColor night{0x0b, 0x10, 0x16};
inline const QColor deep{0x12, 0x19, 0x22};
inline const QColor slate{0x1d, 0x27, 0x33};
inline const QColor steel{0x2c, 0x3a, 0x4a};
inline const QColor mist{0x5d, 0x74, 0x8c};
inline const QColor line{0x9c, 0xc2, 0xe6};
inline const QColor glow{0x6f, 0xb4, 0xff};
inline const QColor text{0xe4, 0xee, 0xf7};
inline const QColor amber{0xf2, 0xb1, 0x4c};
} // namespace tone

// Line icons, drawn from paths in a 100 x 100 design box.
enum class Icon {
    Music,
    Film,
    Radio,
    Browser,
    Earth,
    Rss,
    Weather,
    Pin,
    Book,
    Gear,
    Restart,
    Camera,
    Power,
    FolderUp,
    Disc,
    SpeedCamera,
    Car,
    Signal,
};

QFont skinFont(qreal pixelSize, int weight = QFont::Normal);

// A transparent ARGB canvas; pictures are painted on it and flattened at the end.
QImage newCanvas(int width, int height);
void setupPainter(QPainter &p);

// Filled outline of an icon's strokes, scaled into `box`.
QPainterPath iconShape(Icon icon, const QRectF &box, qreal strokeWidth);
// Paints a shape with a soft halo of the given colour around it.
void paintGlowing(QPainter &p, const QPainterPath &shape, const QColor &colour, qreal haloWidth,
                  int haloAlpha = 70);
void paintIcon(QPainter &p, Icon icon, const QRectF &box, const QColor &colour, qreal strokeWidth,
               qreal haloWidth);

// Vertical two-colour gradient with a faint diagonal sheen.
void paintSurface(QPainter &p, const QRectF &area, const QColor &top, const QColor &bottom,
                  qreal sheen = 0.06);
// A one-pixel light line with a soft glow either side.
void paintLightLine(QPainter &p, const QPointF &a, const QPointF &b, const QColor &colour,
                    qreal glowWidth = 6, int alpha = 220);
// A recessed oval where a controller wheel sits.
void paintWheelCradle(QPainter &p, const QRectF &wheel);
// The rotary controller seen from above, filling the ellipse inscribed in `area`.
void paintKnob(QPainter &p, const QRectF &area, std::optional<Icon> icon);

// Deterministic fine grain against gradient banding in 8-bit pictures.
void addGrain(QImage &image, quint32 seed, int strength = 2);

// Makes the picture opaque for a skin bitmap: transparent pixels (outside a wheel's
// ellipse, which the wheel clips away) become pure black. No pixel stays pure red, the
// transparency key of the list rows, and none inside the painted area is pure black.
QImage flattenSkin(const QImage &canvas);

} // namespace velmo::skingen
