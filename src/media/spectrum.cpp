/*
 * Turns each frame of magnitudes into per-column bar and peak heights, then paints them upward
 * from the image's bottom edge.
 */
#include "media/spectrum.h"

#include <QPainter>

#include <cmath>

namespace velmo {

void TSpectrum::update(const QVector<float> &m)
{
    for (int i = 0; i < kColumns; ++i) {
        const int bin = i + kFirstBin;
        const double v = bin < m.size() ? std::fabs(double(m.at(bin))) : 0.0;
        // For example a magnitude of 0.1 gives trunc(50) = 50; 0.3 gives 150, capped to 100.
        const int y = int(std::min(double(kHeightLimit), std::trunc(v * kScale)));
        int &p = m_peak[size_t(i)];
        int &f = m_fall[size_t(i)];
        // A rise jumps straight up; a drop lowers the peak by 1 and the bar by 17 per update, so a
        // bar at 50 meeting a new height of 0 reads 33 next frame, never below 0.
        p = y >= p ? y : p - kPeakFall;
        f = y >= f ? y : f - kBarFall;
        p = std::max(0, p);
        f = std::max(0, f);
    }
}

void TSpectrum::paint(QImage &image) const
{
    QPainter painter(&image);
    painter.fillRect(image.rect(), background);
    const int H = image.height();
    for (int i = 0; i < kColumns; ++i) {
        // Columns are 10 pixels apart starting at x = -10, so column 1 starts at x = 0.
        const int x = kOffsetX + i * (kWidth + 1);
        const int peakY = kOffsetY + H - m_peak[size_t(i)];
        painter.setPen(peakColour);
        painter.drawLine(x, peakY, x + kWidth, peakY);
        const int top = kOffsetY + H - m_fall[size_t(i)];
        painter.fillRect(QRect(QPoint(x, top), QPoint(x + kWidth - 1, kOffsetY + H - 1)), pen);
    }
}

} // namespace velmo
