// The browser's button column: nine 41 x 41 line icons, white on a clear
// ground, so the button's own colour (black, orange with the focus) shows.

#include "outputfolder.h"
#include "paintkit.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

namespace velmo::skingen {

namespace {

// Edge length in pixels of every icon; writeBrowserIcons passes the same size along with each PNG.
constexpr int kSize = 41;

// Adds a two-stroke arrowhead at tip: dir must be a unit vector pointing along the arrow, and each
// barb ends 6 pixels back and 5 to the side.
void arrowHead(QPainterPath &path, QPointF tip, QPointF dir)
{
    const QPointF normal(-dir.y(), dir.x());
    path.moveTo(tip - dir * 6 + normal * 5);
    path.lineTo(tip);
    path.lineTo(tip - dir * 6 - normal * 5);
}

// Draws a line from a to b with a head at each end; dir is divided by its own length, so a and b
// must differ or the division is by zero.
void doubleArrow(QPainterPath &path, QPointF a, QPointF b)
{
    path.moveTo(a);
    path.lineTo(b);
    QPointF dir = b - a;
    dir /= std::hypot(dir.x(), dir.y());
    arrowHead(path, b, dir);
    arrowHead(path, a, -dir);
}

// Adds a closed arrow-cursor outline with its tip at at; scale shrinks it, so 0.85 makes it 17 x
// 0.85 = 14.45 pixels tall instead of 17.
void pointer(QPainterPath &path, QPointF at, qreal scale)
{
    path.moveTo(at);
    path.lineTo(at + QPointF(0, 17) * scale);
    path.lineTo(at + QPointF(4.5, 13) * scale);
    path.lineTo(at + QPointF(8, 20) * scale);
    path.lineTo(at + QPointF(11, 18.5) * scale);
    path.lineTo(at + QPointF(7.5, 11.5) * scale);
    path.lineTo(at + QPointF(13, 11.5) * scale);
    path.closeSubpath();
}

// which follows the order of names in writeBrowserIcons; any value from 8 up draws the vertical
// scroll icon.
QImage icon(int which)
{
    QImage img(kSize, kSize, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A near-white 2.4-pixel stroke with round caps and joins and no fill, so every icon is
    // outlines only.
    QPen pen(QColor(0xf4, 0xf7, 0xfa), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (which) {
    case 0: // click where the pointer is
        pointer(path, QPointF(15, 12), 1.0);
        // Three short rays beside the pointer's tip mark the click.
        path.moveTo(11, 9);
        path.lineTo(7, 5);
        path.moveTo(15, 7);
        path.lineTo(15, 3);
        path.moveTo(10, 13);
        path.lineTo(5, 13);
        break;
    case 1: // forward
        path.moveTo(8, 20.5);
        path.lineTo(32, 20.5);
        arrowHead(path, QPointF(32, 20.5), QPointF(1, 0));
        path.moveTo(32, 20.5);
        path.lineTo(24, 12);
        path.moveTo(32, 20.5);
        path.lineTo(24, 29);
        break;
    case 2: // back
        path.moveTo(33, 20.5);
        path.lineTo(9, 20.5);
        path.moveTo(9, 20.5);
        path.lineTo(17, 12);
        path.moveTo(9, 20.5);
        path.lineTo(17, 29);
        break;
    case 3: // zoom
        path.addEllipse(QPointF(17, 17), 10, 10);
        path.moveTo(24.5, 24.5);
        path.lineTo(34, 34);
        path.moveTo(12, 17);
        path.lineTo(22, 17);
        path.moveTo(17, 12);
        path.lineTo(17, 22);
        break;
    case 4: // the page's links: two chain links
        // The rectangles overlap between x 18 and 23, so the two rounded links interlock.
        path.addRoundedRect(QRectF(5, 15, 18, 11), 5.5, 5.5);
        path.addRoundedRect(QRectF(18, 15, 18, 11), 5.5, 5.5);
        break;
    case 5: // pointer left and right
        pointer(path, QPointF(17, 4), 0.85);
        doubleArrow(path, QPointF(6, 31), QPointF(35, 31));
        break;
    case 6: // pointer up and down
        pointer(path, QPointF(20, 10), 0.85);
        doubleArrow(path, QPointF(10, 5), QPointF(10, 36));
        break;
    case 7: // scroll left and right
        path.addRect(QRectF(13, 9, 15, 23));
        doubleArrow(path, QPointF(4, 20.5), QPointF(37, 20.5));
        break;
    default: // scroll up and down
        path.addRect(QRectF(9, 13, 23, 15));
        doubleArrow(path, QPointF(20.5, 4), QPointF(20.5, 37));
        break;
    }
    p.drawPath(path);
    return img;
}

} // namespace

void writeBrowserIcons(OutputFolder &out)
{
    const char *const names[9] = {"click",   "forward", "back",     "zoom",    "links",
                                  "mouse_h", "mouse_v", "scroll_h", "scroll_v"};
    // The index i drives both the drawing and the file name, so names must stay in the switch's
    // order.
    for (int i = 0; i < 9; ++i) {
        // PNG keeps the clear ground the skin bitmaps cannot carry.
        QByteArray bytes;
        // The PNG is encoded into memory first and handed to the output folder as bytes.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        icon(i).save(&buffer, "PNG");
        out.writeBytes(QStringLiteral("skin/Icons/browser_") + QLatin1String(names[i]) +
                           QStringLiteral(".png"),
                       bytes, QSize(kSize, kSize));
    }
}

} // namespace velmo::skingen
