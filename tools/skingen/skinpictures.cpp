/*
 * Paints the pictures of the default skin and of the program folder, sized against the 640 x 480
 * screen. Each picture comes from a builder in the anonymous namespace that paints on a canvas
 * from newCanvas using paintkit's helpers. writeSkin and writeProgramFolderPictures call these
 * builders and hand almost every result to saveSkin, which adds seeded grain, flattens the canvas
 * to an opaque bitmap and writes it through OutputFolder. Several sizes are shared between
 * pictures: wheel cradles have the sizes of the wheel pictures, and rounded panels paint their
 * corners in the colour of what lies behind them.
 */
#include "skinpictures.h"

#include "outputfolder.h"
#include "paintkit.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace velmo::skingen {

namespace {

// The screen size against which the full-screen pictures, top bars and list rows are built.
constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

// Stable seed per file, so the grain is the same on every run.
quint32 seedFor(const QString &path)
{
    // A 32-bit FNV-1a hash over the path's UTF-16 code units. It starts from the offset basis,
    // then xors in each unit and multiplies by the FNV prime, wrapping modulo 2^32.
    quint32 h = 2166136261u;
    for (const QChar ch : path) {
        h ^= ch.unicode();
        h *= 16777619u;
    }
    return h;
}

void saveSkin(OutputFolder &out, const QString &path, QImage canvas, int grain = 2)
{
    // Grain is added while the canvas is still transparent, so only fully opaque painted pixels
    // receive it and the areas flattenSkin turns black stay pure black. A grain of 0 skips it.
    if (grain > 0)
        addGrain(canvas, seedFor(path), grain);
    out.writeImage(path, flattenSkin(canvas));
}

QColor withAlpha(QColor c, int alpha)
{
    // c is taken by value, so the tone constants passed in stay unchanged.
    c.setAlpha(alpha);
    return c;
}

// A horizontal light line that fades out towards both ends.
void paintFadingLine(QPainter &p, qreal y, qreal x0, qreal x1, int alpha, qreal glow = 5)
{
    // The core line ramps from transparent at x0 to full alpha a quarter of the way along, holds
    // it until three quarters and fades out at x1. The halo peaks at alpha / 10 in the middle.
    // Callers often pass x0 or x1 beyond the canvas so that only the flat middle, or a single
    // fade, shows.
    p.save();
    QLinearGradient fade(x0, 0, x1, 0);
    fade.setColorAt(0.0, withAlpha(tone::line, 0));
    fade.setColorAt(0.25, withAlpha(tone::line, alpha));
    fade.setColorAt(0.75, withAlpha(tone::line, alpha));
    fade.setColorAt(1.0, withAlpha(tone::line, 0));
    QLinearGradient halo(x0, 0, x1, 0);
    halo.setColorAt(0.0, withAlpha(tone::glow, 0));
    halo.setColorAt(0.5, withAlpha(tone::glow, alpha / 10));
    halo.setColorAt(1.0, withAlpha(tone::glow, 0));
    // The three halo pens are 2, 4/3 and 2/3 times glow wide (10, 6.7 and 3.3 pixels for the
    // default 5), widest first. Flat caps keep the glow from spilling past the ends.
    for (int i = 3; i >= 1; --i) {
        p.setPen(QPen(QBrush(halo), glow * i / 1.5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(x0, y), QPointF(x1, y));
    }
    p.setPen(QPen(QBrush(fade), 1.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    p.restore();
}

void paintFadingColumn(QPainter &p, qreal x, qreal y0, qreal y1, int alpha, qreal glow = 5)
{
    p.save();
    // After translate(x, y0) and rotate(90), the point (t, 0) lands at (x, y0 + t). The horizontal
    // line of length y1 - y0 therefore becomes the column from y0 to y1.
    p.translate(x, y0);
    p.rotate(90);
    paintFadingLine(p, 0, 0, y1 - y0, alpha, glow);
    p.restore();
}

void paintWatermark(QPainter &p, Icon icon, const QRectF &box, int alpha = 16)
{
    // A large, faint icon with no halo, stroked a sixteenth of its box wide: about 8 pixels in a
    // 130-pixel box.
    paintIcon(p, icon, box, withAlpha(tone::line, alpha), box.width() / 16.0, 0);
}

// Panels are shown as whole rectangles, so the area outside a rounded outline is painted
// in the dark tone of whatever usually lies behind it rather than left black.
void fillCorners(QPainter &p, const QImage &img, const QColor &behind)
{
    // Fills the whole canvas. Callers then clip to their rounded outline and paint over the
    // inside, so only the area outside the outline keeps this colour.
    p.fillRect(img.rect(), behind);
}

// menuLayer also fades its reflection into this same colour.
const QColor behindPanels(0x0e, 0x14, 0x1b);

// ---- top bars -------------------------------------------------------------------------

enum class BarStyle { Thin, General, MainMenu };

QImage topBar(int height, BarStyle style)
{
    // A full-width bar with a vertical gradient and a faint highlight along the top pixel row. A
    // shadow deepens towards a two-pixel dark bottom edge, and a lit line runs along the bottom,
    // shaped by the style.
    QImage img = newCanvas(screenWidth, height);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x2c, 0x39, 0x48), QColor(0x0f, 0x15, 0x1c), 0.05);
    p.setPen(QPen(QColor(255, 255, 255, 38), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(screenWidth, 0.5));
    // Inner shadow just above the lit bottom edge.
    QLinearGradient shade(0, height - 10, 0, height - 2);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 90));
    p.fillRect(QRectF(0, height - 10, screenWidth, 8), shade);
    p.fillRect(QRectF(0, height - 2, screenWidth, 2), QColor(0x07, 0x0a, 0x0e));

    switch (style) {
    case BarStyle::Thin:
        // The first line spans -120 to 760, wider than the 640-pixel bar, so its fades only reach
        // into the ends. The brighter second line over x = 0 to 300 is at full strength between 75
        // and 225.
        paintFadingLine(p, height - 1.5, -120, 760, 150);
        paintFadingLine(p, height - 1.5, 0, 300, 230, 6);
        break;
    case BarStyle::General: {
        paintFadingLine(p, height - 1.5, -60, 700, 200);
        // The plate is 300 pixels wide and centred on the screen (170 + 150 = 320). It starts 9
        // pixels below the top and ends 11 above the bottom.
        const QRectF plate(170, 9, 300, height - 20);
        p.setPen(QPen(withAlpha(tone::line, 40), 1));
        p.setBrush(QColor(255, 255, 255, 10));
        p.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        break;
    }
    case BarStyle::MainMenu:
        paintFadingLine(p, height - 1.5, -60, 700, 210);
        // Bays for the clock, the date and the status letters at the right.
        for (qreal x : {392.5, 520.5})
            paintFadingColumn(p, x, 8, height - 8, 90, 3);
        // Each bay starts 8 pixels to the right of its column: 400 to 512 and 528 to 632, the last
        // ending 8 pixels short of the edge. Both run from 10 pixels below the top to 12 above the
        // bottom.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 45));
        p.drawRoundedRect(QRectF(400, 10, 112, height - 22), 6, 6);
        p.drawRoundedRect(QRectF(528, 10, 104, height - 22), 6, 6);
        break;
    }
    return img;
}

// ---- sliding work panels ----------------------------------------------------------------

enum class Work { Plain, Rss, Article, Weather, Functions };

QImage workPanel(int width, Work kind)
{
    // A screen-high panel `width` pixels wide. Its left edge carries a shadow band and a lit line,
    // the bottom carries a floor glow, and `kind` selects the decoration.
    QImage img = newCanvas(width, screenHeight);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x1b, 0x24, 0x2f), QColor(0x0a, 0x0f, 0x14), 0.045);

    // A soft pool of light in the upper middle keeps large areas from looking flat.
    QRadialGradient pool(QPointF(width * 0.55, 120), width * 0.7);
    pool.setColorAt(0, QColor(0x6f, 0xa0, 0xd0, 26));
    pool.setColorAt(1, QColor(0x6f, 0xa0, 0xd0, 0));
    p.fillRect(img.rect(), pool);

    // Leading edge: a shadow band and a lit line, so the panel reads as sliding over.
    QLinearGradient edge(0, 0, 16, 0);
    edge.setColorAt(0, QColor(0, 0, 0, 120));
    edge.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, 0, 16, screenHeight), edge);
    // The column runs from -80 to 560, so both of its fades fall outside the 480-pixel panel and
    // the line is at full strength down the whole edge.
    paintFadingColumn(p, 0.5, -80, screenHeight + 80, 200, 4);

    // Floor reflection.
    QLinearGradient floor(0, screenHeight - 60, 0, screenHeight);
    floor.setColorAt(0, QColor(0x9c, 0xc2, 0xe6, 0));
    floor.setColorAt(1, QColor(0x9c, 0xc2, 0xe6, 14));
    // The floor glow rises from nothing to alpha 14 over the bottom 60 pixels.
    p.fillRect(QRectF(0, screenHeight - 60, width, 60), floor);

    switch (kind) {
    case Work::Plain:
        break;
    case Work::Rss:
        paintWatermark(p, Icon::Rss, QRectF(width - 190, screenHeight - 200, 170, 170));
        break;
    case Work::Article: {
        // The page is inset 92 pixels from the left, 80 from the top, and 20 from the right and
        // the bottom.
        const QRectF page(92, 80, width - 112, screenHeight - 100);
        p.setPen(QPen(withAlpha(tone::line, 45), 1));
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawRoundedRect(page.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        break;
    }
    case Work::Weather:
        // Four columns divide the span from 90 to width - 10 into five parts. For a 590-pixel
        // panel they stand at 188.5, 286.5, 384.5 and 482.5, below the fading line at 240.5.
        for (int i = 1; i < 5; ++i)
            paintFadingColumn(p, 90 + i * (width - 100) / 5.0 + 0.5, 250, 470, 60, 2);
        paintFadingLine(p, 240.5, 90, width - 10, 70, 2);
        paintWatermark(p, Icon::Weather, QRectF(width - 200, 70, 170, 170), 14);
        break;
    case Work::Functions:
        paintWatermark(p, Icon::Signal, QRectF(width - 200, screenHeight - 210, 180, 180));
        break;
    }
    return img;
}

// The strip at the left of a feature screen that holds its wheel at (3, 211), 67 x 118.
QImage wheelStrip()
{
    // The strip is 74 pixels wide, so the 67-pixel cradle at x = 3 leaves 4 pixels before the lit
    // column at the right edge. The cradle has the size of the anibutton.bmp wheel that writeSkin
    // paints.
    QImage img = newCanvas(74, screenHeight);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x16, 0x1e, 0x28), QColor(0x08, 0x0c, 0x10), 0.03);
    paintFadingColumn(p, 73.5, -40, screenHeight + 40, 150, 3);
    paintWheelCradle(p, QRectF(3, 211, 67, 118));
    return img;
}

// ---- option panels that slide in from the right -----------------------------------------

QImage optionPanel(int width, int height, std::optional<Icon> mark, bool roundedLeft)
{
    // A panel `width` by `height` with a 66-pixel header band, a lit line under the header, an
    // optional watermark near the lower right and a shadow along the left edge. With roundedLeft
    // the panel is clipped to a rounded outline, and the area outside that outline shows
    // behindPanels. Otherwise the left edge is a straight lit column.
    QImage img = newCanvas(width, height);
    QPainter p(&img);
    setupPainter(p);
    QPainterPath shape;
    if (roundedLeft) {
        fillCorners(p, img, behindPanels);
        // Rounded on the side that shows; the right side runs off the screen.
        shape.addRoundedRect(QRectF(0, 0, width + 30, height), 22, 22);
        // The rectangle runs 30 pixels past the right edge, so its right corners fall off the
        // canvas and only the two left corners are rounded.
        p.setClipPath(shape);
    }
    paintSurface(p, img.rect(), QColor(0x22, 0x2e, 0x3b), QColor(0x0d, 0x13, 0x1a), 0.05);
    QLinearGradient band(0, 0, 0, 66);
    band.setColorAt(0, QColor(255, 255, 255, 16));
    band.setColorAt(1, QColor(255, 255, 255, 4));
    p.fillRect(QRectF(0, 0, width, 66), band);
    // The header line runs to width + 80, so part of its right-hand fade lies beyond the panel
    // edge.
    paintFadingLine(p, 66.5, 0, width + 80, 120, 3);
    if (mark)
        paintWatermark(p, *mark, QRectF(width - 150, height - 160, 130, 130), 18);
    QLinearGradient edge(0, 0, 12, 0);
    edge.setColorAt(0, QColor(0, 0, 0, 110));
    edge.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, 0, 12, height), edge);
    if (roundedLeft) {
        // The outline is drawn with clipping off and shifted by 0.6 pixels, so its 1.2-pixel pen
        // lies just inside the canvas at the left and top.
        p.setClipping(false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(tone::line, 170), 1.2));
        p.drawPath(shape.translated(0.6, 0.6));
    } else {
        // The column runs 60 pixels past both ends, so it is at full strength over the whole
        // height.
        paintFadingColumn(p, 0.5, -60, height + 60, 210, 4);
    }
    return img;
}

// The speed-camera alert that slides into the top bar.
QImage alertPanel()
{
    // The panel is 66 pixels high, like the General and MainMenu bars. Its corner fill uses
    // topBar's two gradient colours over that height, so the corners continue the bar's gradient,
    // without the bar's shadow or lines.
    const int w = 195, h = 66;
    QImage img = newCanvas(w, h);
    QPainter p(&img);
    setupPainter(p);
    // Behind it lies the top bar: continue its gradient in the corners.
    paintSurface(p, img.rect(), QColor(0x2c, 0x39, 0x48), QColor(0x0f, 0x15, 0x1c), 0.0);
    QPainterPath shape;
    // The shape runs from y = 4 to 62 and 30 pixels past the right edge, so only its left end is
    // rounded and 4 pixels of bar show above and below it.
    shape.addRoundedRect(QRectF(0, 4, w + 30, h - 8), 20, 20);
    p.setClipPath(shape);
    paintSurface(p, img.rect(), QColor(0x3a, 0x2c, 0x1a), QColor(0x17, 0x11, 0x0a), 0.06);
    p.setClipping(false);
    p.setPen(QPen(withAlpha(tone::amber, 200), 1.3));
    p.setBrush(Qt::NoBrush);
    // The shift is horizontal only, so the 1.3-pixel left stroke lands inside the canvas while the
    // top and bottom strokes stay on y = 4 and 62.
    p.drawPath(shape.translated(0.6, 0.0));
    paintIcon(p, Icon::SpeedCamera, QRectF(12, 11, 44, 44), tone::amber, 3.0, 3.0);
    return img;
}

// The park-distance overlay: the car seen from above with its sensor fields.
QImage parkPanel()
{
    // At 566 x 482 the panel is two pixels taller than the screen, like the modem option panel.
    // Like that panel, it is rounded only on the left.
    const int w = 566, h = 482;
    QImage img = newCanvas(w, h);
    QPainter p(&img);
    setupPainter(p);
    fillCorners(p, img, behindPanels);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, w + 30, h), 22, 22);
    p.setClipPath(shape);
    paintSurface(p, img.rect(), QColor(0x1a, 0x23, 0x2d), QColor(0x0a, 0x0e, 0x13), 0.04);
    // The car sits at 42 percent of the width (about 238 of 566) and at half the height (241).
    const QPointF car(w * 0.42, h / 2.0);
    for (int ring = 0; ring < 3; ++ring) {
        // The three sensor rings have radii 120, 154 and 188 and alpha 50, 38 and 26. They are
        // drawn on ellipses 1.6 r wide and 2 r tall, with arcs from 55 to 125 degrees ahead of the
        // car and from 235 to 305 behind it.
        const qreal r = 120 + ring * 34;
        p.setPen(QPen(withAlpha(tone::line, 50 - ring * 12), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(car.x() - r * 0.8, car.y() - r, r * 1.6, r * 2), 55 * 16, 70 * 16);
        p.drawArc(QRectF(car.x() - r * 0.8, car.y() - r, r * 1.6, r * 2), 235 * 16, 70 * 16);
    }
    paintIcon(p, Icon::Car, QRectF(car.x() - 110, car.y() - 110, 220, 220), tone::line, 3.0, 4.0);
    p.setClipping(false);
    p.setPen(QPen(withAlpha(tone::line, 170), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape.translated(0.6, 0.6));
    return img;
}

// "Directory Action": a floating panel with its own wheel at (24, 88), 78 x 159.
QImage directoryActionPanel()
{
    // The panel is 360 x 330 with all four corners rounded at radius 24. The cradle at (24, 88)
    // has the 78 x 159 size of the menu wheel pictures, and a faint column at x = 124.5 divides it
    // from the rest of the panel.
    const int w = 360, h = 330;
    QImage img = newCanvas(w, h);
    QPainter p(&img);
    setupPainter(p);
    fillCorners(p, img, behindPanels);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, w, h), 24, 24);
    p.setClipPath(shape);
    paintSurface(p, img.rect(), QColor(0x26, 0x33, 0x41), QColor(0x0d, 0x13, 0x1a), 0.06);
    QLinearGradient band(0, 0, 0, 60);
    band.setColorAt(0, QColor(255, 255, 255, 18));
    band.setColorAt(1, QColor(255, 255, 255, 4));
    p.fillRect(QRectF(0, 0, w, 60), band);
    paintFadingLine(p, 60.5, 0, w, 130, 3);
    paintWheelCradle(p, QRectF(24, 88, 78, 159));
    paintFadingColumn(p, 124.5, 80, h - 20, 70, 2);
    p.setClipping(false);
    p.setPen(QPen(withAlpha(tone::line, 190), 1.4));
    p.setBrush(Qt::NoBrush);
    // The outline is inset 0.7 pixels, so the 1.4-pixel pen ends exactly at the canvas edge.
    p.drawRoundedRect(QRectF(0.7, 0.7, w - 1.4, h - 1.4), 24, 24);
    return img;
}

// ---- side strips and menu layers --------------------------------------------------------

QImage sideStrip(Icon icon)
{
    // A 50-pixel, screen-high strip with a lit column on its right edge and the feature's icon in
    // a 32-pixel box near the top. Three chevrons below the icon point right and fade through
    // alpha 120, 85 and 50.
    const int w = 50;
    QImage img = newCanvas(w, screenHeight);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x1f, 0x29, 0x35), QColor(0x09, 0x0d, 0x12), 0.03);
    paintFadingColumn(p, w - 0.5, -40, screenHeight + 40, 170, 3);
    paintIcon(p, icon, QRectF(9, 84, 32, 32), withAlpha(tone::line, 215), 2.2, 2.5);
    // A column of small chevrons: "more this way".
    for (int i = 0; i < 3; ++i) {
        QPainterPath chevron;
        const qreal y = 150 + i * 14;
        chevron.moveTo(20, y);
        chevron.lineTo(28, y + 5);
        chevron.lineTo(20, y + 10);
        p.setPen(QPen(withAlpha(tone::line, 120 - i * 35), 1.6, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevron);
    }
    return img;
}

// The size shared by all MenueItems pictures.
constexpr int layerWidth = 160;
constexpr int layerHeight = 411;

QImage menuLayer(std::optional<Icon> icon)
{
    // With an icon, the picture shows it in a 96-pixel box centred at (80, 120) under a halo of
    // alpha 60. Without one, it shows quiet arcs under a halo of alpha 30.
    QImage img = newCanvas(layerWidth, layerHeight);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x17, 0x20, 0x2a), QColor(0x07, 0x0b, 0x0f), 0.04);
    const QPointF centre(layerWidth / 2.0, 120);
    QRadialGradient halo(centre, 95);
    halo.setColorAt(0, QColor(0x6f, 0xb4, 0xff, icon ? 60 : 30));
    halo.setColorAt(1, QColor(0x6f, 0xb4, 0xff, 0));
    p.fillRect(img.rect(), halo);
    if (icon) {
        const QRectF box(centre.x() - 48, centre.y() - 48, 96, 96);
        paintIcon(p, *icon, box, tone::text, 4.0, 6.0);
        // Faint mirror image on the "floor".
        p.save();
        p.translate(0, 2 * (box.bottom() + 14));
        p.scale(1, -1);
        p.setOpacity(0.14);
        paintIcon(p, *icon, box, tone::line, 4.0, 0);
        p.restore();
        // A gradient from transparent to the behindPanels colour then covers the reflection
        // downwards from y = 182, so it fades out within about 96 pixels.
        QLinearGradient fadeOut(0, box.bottom() + 14, 0, box.bottom() + 110);
        fadeOut.setColorAt(0, QColor(0x0e, 0x14, 0x1b, 0));
        fadeOut.setColorAt(1, QColor(0x0e, 0x14, 0x1b, 255));
        p.fillRect(QRectF(0, box.bottom() + 14, layerWidth, 100), fadeOut);
        paintFadingLine(p, box.bottom() + 14.5, 10, layerWidth - 10, 110, 3);
    } else {
        // Before any item: quiet concentric arcs.
        for (int i = 0; i < 4; ++i) {
            // The arcs have radii 20, 38, 56 and 74. Each spans 220 degrees, starts 40 degrees
            // further round than the last (30, 70, 110, 150) and is fainter, from alpha 90 down to
            // 36.
            const qreal r = 20 + i * 18;
            p.setPen(QPen(withAlpha(tone::line, 90 - i * 18), 1.2));
            p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), (30 + i * 40) * 16,
                      220 * 16);
        }
    }
    paintFadingColumn(p, layerWidth - 0.5, -40, layerHeight + 40, 120, 3);
    return img;
}

// ---- wheels -------------------------------------------------------------------------

QImage wheel(int w, int h, std::optional<Icon> icon)
{
    // The knob fills the whole canvas. Everything outside its ellipse stays transparent until
    // flattenSkin turns it black.
    QImage img = newCanvas(w, h);
    QPainter p(&img);
    setupPainter(p);
    paintKnob(p, QRectF(0, 0, w, h), icon);
    return img;
}

// ---- list rows --------------------------------------------------------------------------

constexpr int rowHeight = 55;

void paintRowBase(QPainter &p, int width)
{
    // The base shared by both row pictures: a gentle vertical gradient, a faint highlight in the
    // top pixel row and a dark one-pixel line centred on y = 53.5, which covers pixel row 53.
    paintSurface(p, QRectF(0, 0, width, rowHeight), QColor(0x1a, 0x22, 0x2c),
                 QColor(0x10, 0x16, 0x1d), 0.0);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width, 0.5));
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.drawLine(QPointF(0, rowHeight - 1.5), QPointF(width, rowHeight - 1.5));
}

// Normal row: drawn at the row's left edge; the frame of a selected row starts at x = 100.
QImage normalRow()
{
    const int w = screenWidth;
    QImage img = newCanvas(w, rowHeight);
    QPainter p(&img);
    setupPainter(p);
    paintRowBase(p, w);
    // The line lies in the bottom pixel row and starts at x = 70, reaching full strength at 70 +
    // 0.25 x 770, about 263. Its fade-out would begin at 647.5, beyond the 640-pixel picture, so
    // none shows on the right.
    paintFadingLine(p, rowHeight - 0.5, 70, w + 200, 70, 1.5);
    return img;
}

// Selected row: drawn 30 pixels left of the row, so the frame starts at x = 130 here.
QImage selectedRow()
{
    const int w = screenWidth + 30;
    // frameLeft is the frame's x = 100 in the row plus the 30-pixel shift. The picture is 30
    // pixels wider than the screen to cover that shift.
    const qreal frameLeft = 130;
    QImage img = newCanvas(w, rowHeight);
    QPainter p(&img);
    setupPainter(p);
    paintRowBase(p, w);
    QLinearGradient lit(0, 0, 0, rowHeight);
    lit.setColorAt(0.0, QColor(0x3a, 0x55, 0x72));
    lit.setColorAt(0.5, QColor(0x24, 0x38, 0x4e));
    lit.setColorAt(1.0, QColor(0x19, 0x27, 0x37));
    p.fillRect(QRectF(frameLeft, 0, w - frameLeft, rowHeight), lit);
    // Glow spilling out to the left of the frame towards the wheel.
    QLinearGradient spill(frameLeft - 70, 0, frameLeft, 0);
    spill.setColorAt(0, QColor(0x6f, 0xb4, 0xff, 0));
    spill.setColorAt(1, QColor(0x6f, 0xb4, 0xff, 60));
    // The spill covers the 70 pixels left of the frame, from x = 60 to 130, inset 6 pixels at the
    // top and bottom.
    p.fillRect(QRectF(frameLeft - 70, 6, 70, rowHeight - 12), spill);
    // A wide, soft highlight centred 160 pixels into the frame near its top edge.
    QRadialGradient shine(QPointF(frameLeft + 160, 8), 260);
    shine.setColorAt(0, QColor(255, 255, 255, 40));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(frameLeft, 0, w - frameLeft, rowHeight), shine);
    return img;
}

// ---- icons and images -------------------------------------------------------------------

QImage plainBackground(const QColor &top, const QColor &bottom)
{
    // A full-screen gradient with a faint sheen. It is also the base of the disabled overlay and
    // the park screen.
    QImage img = newCanvas(screenWidth, screenHeight);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), top, bottom, 0.04);
    return img;
}

QImage speedShield()
{
    // A 44-pixel square: a dark gradient, an amber-framed rounded square inset 3 pixels, and the
    // speed-camera icon in a 28-pixel box inset 8.
    const int s = 44;
    QImage img = newCanvas(s, s);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x22, 0x2d, 0x39), QColor(0x16, 0x1e, 0x27), 0.0);
    p.setPen(QPen(withAlpha(tone::amber, 210), 1.6));
    p.setBrush(QColor(0x2e, 0x22, 0x12));
    p.drawRoundedRect(QRectF(3, 3, s - 6, s - 6), 9, 9);
    paintIcon(p, Icon::SpeedCamera, QRectF(8, 8, s - 16, s - 16), tone::amber, 2.4, 1.5);
    return img;
}

QImage letterHighlight()
{
    // Everything outside the ring stays transparent. writeSkin passes this picture to writeImage
    // directly as a GIF, so it is neither grained nor flattened.
    const int s = 44;
    QImage img = newCanvas(s, s);
    QPainter p(&img);
    setupPainter(p);
    const QRectF ring(4, 4, s - 8, s - 8);
    // Four halo pens 6.4, 4.8, 3.2 and 1.6 pixels wide, each at alpha 45, stack into a glow that
    // is strongest along the ring. The ring itself is then drawn sharp at 2 pixels.
    for (int i = 4; i >= 1; --i) {
        p.setPen(QPen(QColor(0x6f, 0xb4, 0xff, 45), i * 1.6));
        p.drawEllipse(ring);
    }
    p.setPen(QPen(tone::line, 2.0));
    p.drawEllipse(ring);
    return img;
}

QImage disabledOverlay()
{
    QImage img = plainBackground(QColor(0x10, 0x16, 0x1e), QColor(0x03, 0x05, 0x07));
    QPainter p(&img);
    setupPainter(p);
    // A 100-pixel plain knob, centred horizontally (270 + 50 = 320), above the name.
    paintKnob(p, QRectF(270, 120, 100, 100), std::nullopt);
    // The reduced opacity applies only to the text and is reset before the line is drawn.
    p.setOpacity(0.9);
    p.setFont(skinFont(44, QFont::Light));
    p.setPen(tone::text);
    p.drawText(QRectF(0, 240, screenWidth, 60), Qt::AlignCenter, QStringLiteral("V E L M O"));
    p.setOpacity(1);
    paintFadingLine(p, 310.5, 200, 440, 140, 3);
    return img;
}

// Page picture of the park-distance screen: the car from above, sensor fields around it.
QImage parkScreen()
{
    QImage img = plainBackground(QColor(0x16, 0x1f, 0x29), QColor(0x05, 0x08, 0x0b));
    QPainter p(&img);
    setupPainter(p);
    const QPointF car(320, 250);
    // Four rings of radius 130 to 220 in steps of 30. The nearest is red-orange, the next amber
    // and the outer two the line tone, fading from alpha 110 to 50. Each ring draws a 64-degree
    // arc ahead of the car (58 to 122 degrees) and one behind it (238 to 302).
    for (int ring = 0; ring < 4; ++ring) {
        const qreal r = 130 + ring * 30;
        const QRectF arc(car.x() - r * 0.75, car.y() - r, r * 1.5, r * 2);
        const QColor c = ring == 0   ? QColor(0xe0, 0x6a, 0x4a)
                         : ring == 1 ? tone::amber
                                     : tone::line;
        p.setPen(QPen(withAlpha(c, 110 - ring * 20), 3.0, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(arc, 58 * 16, 64 * 16);
        p.drawArc(arc, 238 * 16, 64 * 16);
    }
    // The car's 250-pixel box is centred on (320, 250), the centre of the rings.
    paintIcon(p, Icon::Car, QRectF(car.x() - 125, car.y() - 125, 250, 250), tone::text, 3.2, 5.0);
    paintFadingLine(p, 470.5, 60, 580, 90, 3);
    return img;
}

// Radar background: rings, bearings and the car in the middle, direction of travel up.
QImage radarChart()
{
    // The chart is 344 pixels square with its centre at (172, 172). The outer ring's radius of
    // (344 - 10) / 2 = 167 leaves a 5-pixel margin.
    const int s = 344;
    QImage img = newCanvas(s, s);
    QPainter p(&img);
    setupPainter(p);
    const QPointF c(s / 2, s / 2);
    QRadialGradient scope(c, s * 0.72);
    scope.setColorAt(0, QColor(0x14, 0x2a, 0x36));
    scope.setColorAt(0.7, QColor(0x0b, 0x16, 0x1e));
    scope.setColorAt(1, QColor(0x05, 0x09, 0x0d));
    p.fillRect(img.rect(), scope);
    const qreal radius = (s - 10) / 2.0;
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 4; ++i) {
        // The rings sit at quarters of the radius: about 41.8, 83.5, 125.3 and 167. The outermost
        // is brighter and thicker.
        const qreal r = radius * i / 4.0;
        p.setPen(QPen(QColor(0x7f, 0xc8, 0xd8, i == 4 ? 110 : 60), i == 4 ? 1.4 : 1.0));
        p.drawEllipse(c, r, r);
    }
    // Ticks every 10 degrees, measured clockwise from straight up, since x uses sin and y uses
    // -cos. Every 30 degrees the tick is longer (10 pixels instead of 5) and brighter.
    for (int deg = 0; deg < 360; deg += 10) {
        const qreal a = deg * std::numbers::pi / 180;
        const qreal inner = deg % 30 == 0 ? radius - 10 : radius - 5;
        p.setPen(QPen(QColor(0x7f, 0xc8, 0xd8, deg % 30 == 0 ? 130 : 70), 1.0));
        p.drawLine(c + QPointF(std::sin(a) * inner, -std::cos(a) * inner),
                   c + QPointF(std::sin(a) * radius, -std::cos(a) * radius));
    }
    p.setPen(QPen(QColor(0x7f, 0xc8, 0xd8, 40), 1.0, Qt::DashLine));
    // A dashed cross through the centre along both axes.
    p.drawLine(QPointF(c.x(), c.y() - radius), QPointF(c.x(), c.y() + radius));
    p.drawLine(QPointF(c.x() - radius, c.y()), QPointF(c.x() + radius, c.y()));
    // Own position: a small arrow pointing up.
    QPainterPath arrow;
    arrow.moveTo(c.x(), c.y() - 11);
    arrow.lineTo(c.x() + 7, c.y() + 8);
    arrow.lineTo(c.x(), c.y() + 4);
    arrow.lineTo(c.x() - 7, c.y() + 8);
    arrow.closeSubpath();
    paintGlowing(p, arrow, tone::text, 3);
    return img;
}

// Test picture for the brightness page: grey wedge, colour bars, geometry.
QImage testCard()
{
    // A grid every 40 pixels, eight 60-pixel colour bars across x = 80 to 560, a 16-step grey
    // wedge, a circle of radius 200, a border, four corner crosses and two labels.
    const int w = screenWidth, h = screenHeight;
    QImage img = newCanvas(w, h);
    QPainter p(&img);
    setupPainter(p);
    p.fillRect(img.rect(), QColor(0x3c, 0x3c, 0x3c));
    p.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 1));
    // The half-pixel offset makes each 1-pixel line cover one full pixel column or row instead of
    // two half-covered ones.
    for (int x = 0; x <= w; x += 40)
        p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, h));
    for (int y = 0; y <= h; y += 40)
        p.drawLine(QPointF(0, y + 0.5), QPointF(w, y + 0.5));
    const QColor bars[] = {{0xbf, 0xbf, 0xbf}, {0xbf, 0xbf, 0x00}, {0x00, 0xbf, 0xbf},
                           {0x00, 0xbf, 0x00}, {0xbf, 0x00, 0xbf}, {0xbf, 0x00, 0x00},
                           {0x00, 0x00, 0xbf}, {0x10, 0x10, 0x10}};
    const QRectF barArea(80, 120, 480, 140);
    for (int i = 0; i < 8; ++i)
        p.fillRect(QRectF(barArea.left() + i * 60, barArea.top(), 60, barArea.height()), bars[i]);
    for (int i = 0; i < 16; ++i) {
        // v = i x 17 steps the wedge evenly from 0 to 255 (15 x 17 = 255) in 30-pixel fields from
        // x = 80 to 560.
        const int v = i * 17;
        p.fillRect(QRectF(80 + i * 30, 280, 30, 60), QColor(v, v, v));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(QPointF(w / 2, h / 2), 200, 200);
    // The rectangle is inset 1 pixel, so the 2-pixel pen covers exactly the outermost two pixel
    // rows and columns.
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
    for (QPointF corner :
         {QPointF(20, 20), QPointF(w - 20, 20), QPointF(20, h - 20), QPointF(w - 20, h - 20)}) {
        p.drawLine(corner - QPointF(12, 0), corner + QPointF(12, 0));
        p.drawLine(corner - QPointF(0, 12), corner + QPointF(0, 12));
    }
    p.fillRect(QRectF(170, 360, 300, 50), QColor(0x10, 0x10, 0x10));
    p.setFont(skinFont(26, QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(QRectF(170, 360, 300, 50), Qt::AlignCenter, QStringLiteral("VELMO  640 × 480"));
    p.setFont(skinFont(18));
    p.drawText(QRectF(0, 60, w, 40), Qt::AlignCenter, QStringLiteral("Brightness test"));
    return img;
}

// Cover shown for folders and titles without a picture of their own.
QImage defaultCover()
{
    // A 300-pixel square with a faint 210-pixel disc, a bright music note centred on it in a
    // 100-pixel box, and a 2-pixel border inset 1.
    const int s = 300;
    QImage img = newCanvas(s, s);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x28, 0x35, 0x44), QColor(0x0c, 0x11, 0x17), 0.08);
    QRadialGradient halo(QPointF(s / 2, s / 2), s * 0.5);
    halo.setColorAt(0, QColor(0x6f, 0xb4, 0xff, 40));
    halo.setColorAt(1, QColor(0x6f, 0xb4, 0xff, 0));
    p.fillRect(img.rect(), halo);
    paintIcon(p, Icon::Disc, QRectF(45, 45, 210, 210), withAlpha(tone::line, 130), 3.0, 0);
    paintIcon(p, Icon::Music, QRectF(100, 95, 100, 100), tone::text, 5.0, 5.0);
    p.setPen(QPen(withAlpha(tone::line, 90), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, s - 2, s - 2));
    return img;
}

QImage folderUpCover()
{
    const int s = 300;
    QImage img = newCanvas(s, s);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x24, 0x30, 0x3e), QColor(0x0b, 0x10, 0x16), 0.08);
    paintIcon(p, Icon::FolderUp, QRectF(60, 55, 180, 180), tone::text, 7.0, 7.0);
    return img;
}

// The demo radio's station picture: a radio icon over the station's name.
QImage demoStationPicture()
{
    // The name drawn here is the one the picture is saved under in writeProgramFolderPictures.
    const int w = 240, h = 180;
    QImage img = newCanvas(w, h);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x1f, 0x3a, 0x4f), QColor(0x08, 0x12, 0x1a), 0.08);
    paintIcon(p, Icon::Radio, QRectF(75, 18, 90, 90), tone::text, 5.0, 6.0);
    p.setPen(tone::text);
    p.setFont(skinFont(26, QFont::Bold));
    p.drawText(QRectF(0, 118, w, 44), Qt::AlignCenter, QStringLiteral("Velmo Demo"));
    return img;
}

// The demo artist's picture: a made-up portrait of circles and a name.
QImage demoArtistPicture()
{
    // A head circle over rounded shoulders. The name matches the file name under which
    // writeProgramFolderPictures saves the picture.
    const int w = 240, h = 180;
    QImage img = newCanvas(w, h);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x4a, 0x2a, 0x3c), QColor(0x14, 0x0a, 0x12), 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xb8, 0x7a));
    p.drawEllipse(QRectF(92, 20, 56, 56));
    p.drawRoundedRect(QRectF(70, 82, 100, 56), 28, 28);
    p.setPen(tone::text);
    p.setFont(skinFont(22, QFont::Bold));
    p.drawText(QRectF(0, 140, w, 34), Qt::AlignCenter, QStringLiteral("Alpha Artist"));
    return img;
}

// ---- wallpapers ---------------------------------------------------------------------------

QImage wallpaperRoad()
{
    QImage img = newCanvas(screenWidth, screenHeight);
    QPainter p(&img);
    setupPainter(p);
    // The layers, back to front: the sky above the horizon at y = 250, the ground below it, the
    // hills, an amber dusk glow, the road with its lit edges and lane marks, and finally the
    // stars.
    const qreal horizon = 250;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(0x06, 0x0b, 0x16));
    sky.setColorAt(0.7, QColor(0x1b, 0x2c, 0x46));
    sky.setColorAt(1, QColor(0x4a, 0x5f, 0x7c));
    p.fillRect(QRectF(0, 0, screenWidth, horizon), sky);
    QLinearGradient ground(0, horizon, 0, screenHeight);
    ground.setColorAt(0, QColor(0x12, 0x18, 0x20));
    ground.setColorAt(1, QColor(0x04, 0x06, 0x08));
    p.fillRect(QRectF(0, horizon, screenWidth, screenHeight - horizon), ground);
    // Low hills against the dusk.
    QPainterPath hills;
    hills.moveTo(0, horizon);
    hills.cubicTo(120, horizon - 40, 220, horizon - 10, 300, horizon - 22);
    hills.cubicTo(390, horizon - 36, 500, horizon - 6, 640, horizon - 30);
    hills.lineTo(640, horizon + 2);
    hills.lineTo(0, horizon + 2);
    hills.closeSubpath();
    p.fillPath(hills, QColor(0x0d, 0x13, 0x1b));
    QRadialGradient dusk(QPointF(420, horizon), 260);
    dusk.setColorAt(0, QColor(0xf2, 0xb1, 0x4c, 70));
    dusk.setColorAt(1, QColor(0xf2, 0xb1, 0x4c, 0));
    p.fillRect(QRectF(0, 0, screenWidth, horizon + 40), dusk);
    // The road running to the vanishing point, with faint lane marks.
    const QPointF vanish(340, horizon + 2);
    QPainterPath road;
    // The road is 8 pixels wide at the vanishing point (340, 252). It widens to x = -120 and 760
    // at the bottom, past both screen edges.
    road.moveTo(vanish + QPointF(-4, 0));
    road.lineTo(-120, screenHeight);
    road.lineTo(760, screenHeight);
    road.lineTo(vanish + QPointF(4, 0));
    road.closeSubpath();
    QLinearGradient tarmac(0, horizon, 0, screenHeight);
    tarmac.setColorAt(0, QColor(0x1c, 0x24, 0x2e));
    tarmac.setColorAt(1, QColor(0x0a, 0x0e, 0x12));
    p.fillPath(road, tarmac);
    for (int side : {-1, 1}) {
        // Each edge light runs from the vanishing point to x = -60 or 700 at the bottom and
        // brightens towards the viewer, from alpha 30 to 190.
        QLinearGradient edgeLight(vanish, QPointF(side < 0 ? -120 : 760, screenHeight));
        edgeLight.setColorAt(0, withAlpha(tone::line, 30));
        edgeLight.setColorAt(1, withAlpha(tone::line, 190));
        p.setPen(QPen(QBrush(edgeLight), 2.0));
        p.drawLine(vanish, QPointF(side < 0 ? -60 : 700, screenHeight));
    }
    for (int i = 0; i < 7; ++i) {
        // Squaring t packs the dashes together near the horizon. Dash 0 covers t from about 0.0008
        // to 0.006, and dash 6 from about 0.78 to 0.88. Pen width grows as 1 + 8 t1 and alpha as
        // 40 + 20 i.
        const qreal t0 = std::pow((i + 0.2) / 7.0, 2.0);
        const qreal t1 = std::pow((i + 0.55) / 7.0, 2.0);
        const auto at = [&](qreal t) {
            // Lane marks run from the vanishing point towards the bottom centre (320, 480).
            return QPointF(vanish.x() + t * (320 - vanish.x()),
                           vanish.y() + t * (screenHeight - vanish.y()));
        };
        p.setPen(
            QPen(QColor(0xe4, 0xee, 0xf7, 40 + i * 20), 1 + t1 * 8, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(at(t0), at(t1));
    }
    // A few stars.
    quint32 r = 12345;
    for (int i = 0; i < 60; ++i) {
        // A linear congruential step from the fixed seed 12345 puts the stars in the same places
        // on every run. Each star takes two steps. x comes from the bits above 8 modulo 640 and y
        // modulo 180, which keeps stars at least 70 pixels above the horizon. Alpha is 50 to 169,
        // taken from the second value.
        r = r * 1103515245u + 12345u;
        const qreal x = (r >> 8) % screenWidth;
        r = r * 1103515245u + 12345u;
        const qreal y = (r >> 8) % int(horizon - 70);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 50 + int((r >> 4) % 120)));
        p.drawEllipse(QPointF(x, y), 0.8, 0.8);
    }
    return img;
}

QImage wallpaperRibbons()
{
    QImage img = newCanvas(screenWidth, screenHeight);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x0b, 0x12, 0x1c), QColor(0x02, 0x04, 0x07), 0.0);
    // Three bands of fine lines flowing across the screen like light trails.
    const QColor colours[] = {QColor(0x6f, 0xb4, 0xff), QColor(0x4e, 0xd1, 0xc4),
                              QColor(0x9c, 0x8c, 0xff)};
    const qreal starts[] = {330, 250, 390};
    const qreal ends[] = {150, 260, 330};
    // Three bands of 28 cubic curves cross from x = -20 to 660. Every seventh curve (i = 0, 7, 14,
    // 21) is brighter and thicker.
    for (int band = 0; band < 3; ++band) {
        for (int i = 0; i < 28; ++i) {
            // spread runs from -36.4 to 33.8. It is scaled by 0.8 at the start, 2.2 and -1.6 at
            // the two control points and 1 at the end, so each band's spread reverses sign between
            // the control points.
            const qreal spread = (i - 14) * 2.6;
            QPainterPath wave;
            wave.moveTo(-20, starts[band] + spread * 0.8);
            wave.cubicTo(170, starts[band] - 170 + spread * 2.2 + band * 30, 420,
                         ends[band] + 180 - spread * 1.6 - band * 40, 660, ends[band] + spread);
            QColor c = colours[band];
            c.setAlpha(i % 7 == 0 ? 120 : 38);
            p.setPen(QPen(c, i % 7 == 0 ? 1.4 : 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawPath(wave);
        }
    }
    // The vignette stays clear out to 55 percent of 420 pixels (231) from the centre, then darkens
    // to alpha 150 at 420.
    QRadialGradient vignette(QPointF(320, 240), 420);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 150));
    p.fillRect(img.rect(), vignette);
    return img;
}

QImage wallpaperDial()
{
    QImage img = newCanvas(screenWidth, screenHeight);
    QPainter p(&img);
    setupPainter(p);
    paintSurface(p, img.rect(), QColor(0x13, 0x1b, 0x25), QColor(0x04, 0x06, 0x09), 0.05);
    const QPointF c(320, 300);
    const qreal r = 230;
    // A large instrument scale from 210 degrees round to -30 degrees.
    for (int i = 0; i <= 60; ++i) {
        // 61 ticks, 4 degrees apart. Every fifth is major: 26 pixels long and 3 wide. Ticks i = 49
        // to 60, from 14 down to -30 degrees, are red-orange.
        const qreal deg = 210 - i * 4.0;
        const qreal a = deg * std::numbers::pi / 180;
        const bool major = i % 5 == 0;
        const qreal inner = r - (major ? 26 : 12);
        QColor col = i > 48 ? QColor(0xe0, 0x6a, 0x4a) : tone::line;
        col.setAlpha(major ? 200 : 110);
        p.setPen(QPen(col, major ? 3.0 : 1.5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c + QPointF(std::cos(a) * inner, -std::sin(a) * inner),
                   c + QPointF(std::cos(a) * r, -std::sin(a) * r));
    }
    // The glow arc spans -30 to 210 degrees, the same 240 degrees as the scale, 14 pixels outside
    // it. It is built from four widening translucent pens before the sharp arc is drawn.
    for (int i = 4; i >= 1; --i) {
        p.setPen(QPen(QColor(0x6f, 0xb4, 0xff, 14), i * 4.0));
        p.drawArc(QRectF(c.x() - r - 14, c.y() - r - 14, 2 * r + 28, 2 * r + 28), -30 * 16,
                  240 * 16);
    }
    p.setPen(QPen(withAlpha(tone::line, 150), 1.2));
    p.drawArc(QRectF(c.x() - r - 14, c.y() - r - 14, 2 * r + 28, 2 * r + 28), -30 * 16, 240 * 16);
    // Needle resting low, with its hub.
    const qreal needle = 195 * std::numbers::pi / 180;
    QPainterPath n;
    n.moveTo(c + QPointF(std::cos(needle + 1.57) * 5, -std::sin(needle + 1.57) * 5));
    n.lineTo(c + QPointF(std::cos(needle) * (r - 30), -std::sin(needle) * (r - 30)));
    n.lineTo(c + QPointF(std::cos(needle - 1.57) * 5, -std::sin(needle - 1.57) * 5));
    n.closeSubpath();
    paintGlowing(p, n, QColor(0xf2, 0x8a, 0x4c), 4);
    // The 68-pixel knob is painted last, so it covers the needle's base as its hub.
    paintKnob(p, QRectF(c.x() - 34, c.y() - 34, 68, 68), std::nullopt);
    return img;
}

} // namespace

void writeSkin(OutputFolder &out)
{
    // Every file goes under skin/. All but circle.gif pass through saveSkin, so they are flattened
    // to opaque pictures, JPEG files included, and grained unless 0 is passed.
    const QString skin = QStringLiteral("skin/");

    // Icons
    saveSkin(out, skin + "Icons/color_black.bmp",
             plainBackground(QColor(0x0c, 0x11, 0x17), QColor(0x02, 0x03, 0x05)));
    saveSkin(out, skin + "Icons/general_color.bmp",
             plainBackground(QColor(0x26, 0x33, 0x42), QColor(0x0d, 0x13, 0x1a)));
    saveSkin(out, skin + "Icons/speedshield.bmp", speedShield(), 0);
    out.writeImage(skin + "Icons/circle.gif", letterHighlight());

    // Images
    saveSkin(out, skin + "Images/disable.jpg", disabledOverlay());
    saveSkin(out, skin + "Images/shutdown.jpg", parkScreen());
    saveSkin(out, skin + "Images/karte.bmp", radarChart());
    // Passing 0 saves the test card without grain, so its bars and grey steps keep their exact
    // values.
    saveSkin(out, skin + "Images/testbild.bmp", testCard(), 0);
    saveSkin(out, skin + "Images/template.bmp", defaultCover());

    // Layers: sliding panels, wheel strips, top bars
    saveSkin(out, skin + "Layers/layer_work.bmp", workPanel(590, Work::Plain));
    saveSkin(out, skin + "Layers/layer_work_rss.bmp", workPanel(590, Work::Rss));
    saveSkin(out, skin + "Layers/layer_work_browse_rss.bmp", workPanel(570, Work::Article));
    saveSkin(out, skin + "Layers/layer_weather.bmp", workPanel(590, Work::Weather));
    saveSkin(out, skin + "Layers/layer_work_4g.bmp", workPanel(590, Work::Functions));
    saveSkin(out, skin + "Layers/layer_work_small.bmp", wheelStrip());
    saveSkin(out, skin + "Layers/Layer_right_menue.bmp",
             optionPanel(349, screenHeight, std::nullopt, false));
    saveSkin(out, skin + "Layers/Layer_right_menue_rss.bmp",
             optionPanel(330, screenHeight, Icon::Rss, false));
    saveSkin(out, skin + "Layers/Layer_right_menue_log.bmp",
             optionPanel(329, screenHeight, Icon::Book, false));
    saveSkin(out, skin + "Layers/Layer_right_menue_video.bmp",
             optionPanel(280, screenHeight, Icon::Film, false));
    // The modem panel is 482 pixels high and rounded on its left, matching parkPanel's height.
    saveSkin(out, skin + "Layers/Layer_right_menue_modem.bmp",
             optionPanel(402, screenHeight + 2, Icon::Signal, true));
    saveSkin(out, skin + "Layers/Layer_right_menue_poi.bmp", alertPanel());
    saveSkin(out, skin + "Layers/Layer_right_goto.bmp",
             optionPanel(398, screenHeight, std::nullopt, false));
    saveSkin(out, skin + "Layers/layer_temp1.bmp", parkPanel());
    saveSkin(out, skin + "Layers/osd_dir.bmp", directoryActionPanel());
    // The thin bar is 52 pixels high. The other two are 66, the same height as alertPanel.
    saveSkin(out, skin + "Layers/skin_upper_thin.bmp", topBar(52, BarStyle::Thin));
    saveSkin(out, skin + "Layers/skin_upper_general.bmp", topBar(66, BarStyle::General));
    saveSkin(out, skin + "Layers/skin_upper_right.bmp", topBar(66, BarStyle::MainMenu));

    // SideItems: the strips at the left edge of the feature screens
    const std::pair<const char *, Icon> strips[] = {
        {"layer_next_audio.bmp", Icon::Music},     {"layer_next_google.bmp", Icon::Earth},
        {"layer_next_rss.bmp", Icon::Rss},         {"layer_next_weather.bmp", Icon::Weather},
        {"layer_next_log.bmp", Icon::Book},        {"layer_next_iradio.bmp", Icon::Radio},
        {"layer_next_browser.bmp", Icon::Browser}, {"layer_next_settings.bmp", Icon::Gear},
        {"layer_next_poi.bmp", Icon::Pin},         {"layer_next_camera.bmp", Icon::Camera},
        {"layer_next_video.bmp", Icon::Film},
    };
    // Each entry gives one 50-pixel strip. The strip's file name and its icon are paired in the
    // table above.
    for (const auto &[name, icon] : strips)
        saveSkin(out, skin + "SideItems/" + QLatin1String(name), sideStrip(icon));

    // MenueItems: the cross-faded pictures beside the two menus, one per item. The media
    // menu's third item is web radio, whatever its file is called.
    saveSkin(out, skin + "MenueItems/layer_zero.bmp", menuLayer(std::nullopt));
    const std::pair<const char *, Icon> layers[] = {
        {"layer_media.bmp", Icon::Music},      {"layer_poi.bmp", Icon::Pin},
        {"layer_log.bmp", Icon::Book},         {"layer_settings.bmp", Icon::Gear},
        {"layer_restart.bmp", Icon::Restart},  {"layer_camera.bmp", Icon::Camera},
        {"layer_exit.bmp", Icon::Power},       {"layer_audio.bmp", Icon::Music},
        {"layer_video.bmp", Icon::Film},       {"layer_mail.bmp", Icon::Radio},
        {"layer_internet.bmp", Icon::Browser}, {"layer_google.bmp", Icon::Earth},
        {"layer_rss.bmp", Icon::Rss},          {"layer_weather.bmp", Icon::Weather},
    };
    // Each name gets a picture of its own even where icons repeat: layer_media and layer_audio
    // both show the music note.
    for (const auto &[name, icon] : layers)
        saveSkin(out, skin + "MenueItems/" + QLatin1String(name), menuLayer(icon));

    // Buttons: the two menu wheels' pictures and the plain wheel of the feature screens.
    const std::pair<const char *, Icon> buttons[] = {
        {"anibutton_media.bmp", Icon::Music},     {"anibutton_poi.bmp", Icon::Pin},
        {"anibutton_log.bmp", Icon::Book},        {"anibutton_settings.bmp", Icon::Gear},
        {"anibutton_restart.bmp", Icon::Restart}, {"anibutton_camera.bmp", Icon::Camera},
        {"anibutton_exit.bmp", Icon::Power},      {"anibutton_audio.bmp", Icon::Music},
        {"anibutton_video.bmp", Icon::Film},      {"anibutton_webradio.bmp", Icon::Radio},
        {"anibutton_browser.bmp", Icon::Browser}, {"anibutton_ge.bmp", Icon::Earth},
        {"anibutton_rss.bmp", Icon::Rss},         {"anibutton_weather.bmp", Icon::Weather},
    };
    // Each menu wheel is 78 x 159, the size of the cradle in osd_dir.bmp. anibutton.bmp is 67 x
    // 118, the size of the cradle in layer_work_small.bmp. All wheels are saved without grain.
    for (const auto &[name, icon] : buttons)
        saveSkin(out, skin + "Buttons/" + QLatin1String(name), wheel(78, 159, icon), 0);
    saveSkin(out, skin + "Buttons/anibutton.bmp", wheel(67, 118, std::nullopt), 0);

    // Listitems: row pictures of the skinned lists
    saveSkin(out, skin + "Listitems/rss_normal.bmp", normalRow());
    saveSkin(out, skin + "Listitems/rss_selected.bmp", selectedRow());

    // Kept in the settings as the main skin picture.
    saveSkin(out, skin + "skinbmw.bmp",
             plainBackground(QColor(0x1d, 0x27, 0x33), QColor(0x07, 0x0a, 0x0e)));
}

void writeProgramFolderPictures(OutputFolder &out)
{
    // These paths sit beside skin/ under the same root. The wallpapers and the folder-up cover
    // still go through saveSkin, so they are grained and flattened before JPEG encoding.
    saveSkin(out, QStringLiteral("wallpaper/velmo_dial.jpg"), wallpaperDial());
    saveSkin(out, QStringLiteral("wallpaper/velmo_dusk.jpg"), wallpaperRoad());
    saveSkin(out, QStringLiteral("wallpaper/velmo_ribbons.jpg"), wallpaperRibbons());
    saveSkin(out, QStringLiteral("dirup.jpg"), folderUpCover());
    // Library folders the shell lists at start-up; the user fills them.
    out.makeFolder(QStringLiteral("stars"));
    // writeBytes would also create these folders as parents of the pictures below. makeFolder
    // records its own error if it cannot create them.
    out.makeFolder(QStringLiteral("stations"));
    // The demo radio station's picture, and one artist it plays (the other,
    // "Beta Band", has none, so the radio log shows both of its forms).
    saveSkin(out, QStringLiteral("stations/Velmo Demo.jpg"), demoStationPicture());
    saveSkin(out, QStringLiteral("stars/Alpha Artist.jpg"), demoArtistPicture());
}

} // namespace velmo::skingen
