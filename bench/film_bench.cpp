// A film picture from the engine to the screen: the copy out of the
// decoder's buffer (BGRx, 720 x 576, a PAL DVD) into a QImage, and its
// paint into the 640 x 480 picture panel in the display aspect. The goal is
// a tenth of a 25 pictures/s interval: 4 ms. "Unsmoothed" shows what the
// smooth scaling costs.
#include "media/videoframe.h"
#include "ratioreport.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <vector>

using namespace velmo;

namespace {

void handOverAndPaint(benchmark::State &state, bool smooth)
{
    constexpr int w = 720, h = 576;
    std::vector<uchar> decoded(size_t(w) * h * 4);
    for (size_t i = 0; i < decoded.size(); ++i)
        decoded[i] = uchar(i * 7);
    VideoFrameView view;
    view.resize(640, 480);
    QImage screen(640, 480, QImage::Format_RGB32);
    for (auto _ : state) {
        QImage picture = QImage(decoded.data(), w, h, w * 4, QImage::Format_RGB32).copy();
        if (smooth) {
            view.setPicture(picture, 4.0 / 3.0);
            view.render(&screen);
        } else {
            QPainter p(&screen);
            p.drawImage(QRect(0, 0, 640, 480), picture);
        }
        benchmark::DoNotOptimize(screen.constBits());
    }
}

void BM_FilmFrame(benchmark::State &state)
{
    handOverAndPaint(state, true);
}
void BM_FilmFrameUnsmoothed(benchmark::State &state)
{
    handOverAndPaint(state, false);
}

} // namespace

BENCHMARK(BM_FilmFrame)->Name("FilmFrame720x576")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilmFrameUnsmoothed)
    ->Name("FilmFrame720x576Unsmoothed")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return velmo::bench::runWithRatios(argc, argv);
}
