#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

namespace velmo::skingen {

// Qt reads GIF but cannot write it, so the few GIF skin pictures are encoded here:
// one GIF89a frame, a median-cut palette of up to 255 colours and LZW data.
// Pixels whose alpha is below `alphaCut` become the transparent index; the rest are
// blended onto `matte` first, so soft edges fade into the dark skin instead of white.
QByteArray encodeGif(const QImage &image, const QColor &matte = QColor(0x16, 0x1e, 0x28),
                     int alphaCut = 96);

} // namespace velmo::skingen
