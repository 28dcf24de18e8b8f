/*
 * Turns an ambient mode from 0 to 4 into a caption and a pixel region of the cover, averages the
 * red, green and blue of that region with rounding to the nearest value, and inverts a colour
 * channel by channel. ambientRegion and averageColour each clip to the picture, so an out-of-range
 * mode or an empty picture ends in an empty region and an invalid colour.
 */
#include "media/ambient.h"

namespace velmo {

// Mode 0 and every value outside 1 to 4 give the "Set Ambient" caption.
QString ambientCaption(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("Pixl up le");
    case 2:
        return QStringLiteral("1st line");
    case 3:
        return QStringLiteral("Pixl up ri");
    case 4:
        return QStringLiteral("Whole pic");
    default:
        return QStringLiteral("Set Ambient");
    }
}

// Example: a 300 × 300 picture in mode 2 gives (0,0,300,5); a 300 × 3 picture clips that to 300 ×
// 3. Mode 3 on an empty picture starts at x -1 and clips to empty.
QRect ambientRegion(const QSize &picture, int mode)
{
    const int w = picture.width();
    const int h = picture.height();
    QRect r;
    switch (mode) {
    case 1:
        r = QRect(0, 0, 1, 1);
        break;
    case 2:
        r = QRect(0, 0, w, 5);
        break;
    case 3:
        r = QRect(w - 1, 0, 1, 1);
        break;
    case 4:
        r = QRect(0, 0, w, h);
        break;
    default:
        return {};
    }
    return r.intersected(QRect(QPoint(0, 0), picture));
}

QColor averageColour(const QImage &picture, const QRect &region)
{
    const QRect r = region.intersected(picture.rect());
    if (r.isEmpty())
        return {};
    // Converting to RGB32 makes each scan line an array of QRgb values, whatever the source
    // format; alpha is not read.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Sums are 64-bit: each pixel adds at most 255 per channel, far below that type's range for
    // any image size.
    quint64 red = 0, green = 0, blue = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            red += quint64(qRed(line[x]));
            green += quint64(qGreen(line[x]));
            blue += quint64(qBlue(line[x]));
        }
    }
    const quint64 n = quint64(r.width()) * quint64(r.height());
    // Adding n/2 before dividing rounds to the nearest value. Example: two pixels of red 10 and 11
    // give (21 + 1) / 2 = 11.
    return QColor(int((red + n / 2) / n), int((green + n / 2) / n), int((blue + n / 2) / n));
}

QColor inverseColour(const QColor &colour)
{
    // Alpha is not carried over: the result is always opaque.
    return QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
}

} // namespace velmo
