#pragma once

#include <QColor>
#include <QImage>
#include <QVector>

#include <array>

namespace velmo {

// The bars of the now-playing view: 129 columns from the magnitudes,
// |m[i + 5]| x 500 capped at 100, peaks falling 1 and bars 17 per frame.
class TSpectrum
{
public:
    static constexpr int kColumns = 129;
    static constexpr int kHeightLimit = 100;
    static constexpr int kFirstBin = 5;
    static constexpr int kScale = 500;
    static constexpr int kPeakFall = 1;
    static constexpr int kBarFall = 17;
    static constexpr int kWidth = 9;
    static constexpr int kOffsetX = -10;
    static constexpr int kOffsetY = -3;

    // One frame of magnitudes; missing bins count as 0.
    void update(const QVector<float> &magnitudes);
    int peak(int column) const { return m_peak.at(size_t(column)); }
    int bar(int column) const { return m_fall.at(size_t(column)); }

    QColor background = Qt::black;
    QColor pen = QColor(0, 128, 0); // until the colour scheme gives its text colour
    QColor peakColour = Qt::white;

    // Paints the current frame into `image` (its size the paint box's).
    void paint(QImage &image) const;

private:
    std::array<int, kColumns> m_peak{};
    std::array<int, kColumns> m_fall{};
};

} // namespace velmo
