// The globe's budgets: one forward projection (200 ns), the cost of each
// pixel of the sphere drawn (100 ns per pixel per core), a flight's frame
// rate with both cores drawing (20 frames/s), and the base texture decoded
// once into at most 8 MB.
#include "online/globepainter.h"
#include "online/globeprojection.h"
#include "online/globerenderer.h"

#include <QApplication>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace velmo;

namespace {

// All projections, renders and tile queries use this frame size.
const QSize kPanel(557, 420);

// Only range and tilt vary between benchmarks; position and azimuth 30 stay fixed.
GlobeCamera townCamera(double range, double tilt = 0)
{
    GlobeCamera c;
    c.latitude = 48.1402;
    c.longitude = 11.5589;
    c.range = range;
    c.tilt = tilt;
    c.azimuth = 30;
    return c;
}

QImage baseTexture()
{
    // The immediately invoked lambda loads the texture once. If the file is missing, a 2048 x 1024
    // dark blue image stands in so the benchmarks still run.
    static const QImage base = [] {
        QImage image(QStringLiteral(VELMO_DEFAULT_DATA_DIR "/map/globe.png"));
        if (image.isNull()) {
            image = QImage(2048, 1024, QImage::Format_RGB32);
            image.fill(Qt::darkBlue);
        }
        return image.convertToFormat(QImage::Format_RGB32);
    }();
    return base;
}

// The pixels of the frame that show the sphere.
long spherePixels(const GlobeFrameInput &in)
{
    // This samples each pixel centre (x + 0.5, y + 0.5). For the 557 x 420 panel that is 233,940
    // surfacePoint calls.
    const GlobeProjection projection(in.camera, QSizeF(in.size));
    long count = 0;
    double p[3];
    for (int y = 0; y < in.size.height(); ++y)
        for (int x = 0; x < in.size.width(); ++x)
            count += projection.surfacePoint(x + 0.5, y + 0.5, p) ? 1 : 0;
    return count;
}

GlobeFrameInput frame(double range, double tilt, bool tiles)
{
    GlobeFrameInput in;
    in.camera = townCamera(range, tilt);
    in.size = kPanel;
    // The tile level comes from the camera and panel height, and globeTilesInView lists the keys
    // at that level.
    in.level = globeTileLevel(in.camera, kPanel.height());
    in.base = baseTexture();
    if (tiles) {
        int shade = 0;
        for (const TileKey &key : globeTilesInView(in.camera, kPanel, in.level)) {
            QImage tile(256, 256, QImage::Format_RGB32);
            // Successive tiles get different reds: n = 0, 1, 2, 3, 4 give 100, 137, 174, 211, 248.
            tile.fill(QColor(100 + (shade++ * 37) % 150, 180, 120));
            in.tiles.insert(key, tile);
        }
    }
    return in;
}

void BM_GlobeForward(benchmark::State &state)
{
    const GlobeProjection projection(townCamera(20'000, 40), QSizeF(kPanel));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(48.0, 48.3), lon(11.4, 11.7);
    std::vector<std::pair<double, double>> places(1024);
    for (auto &p : places)
        p = {lat(random), lon(random)};
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index over the 1024 points, so i = 1024 reads places[0] again.
        const auto &p = places[i++ & 1023];
        benchmark::DoNotOptimize(projection.forward(p.first, p.second));
    }
}
BENCHMARK(BM_GlobeForward);

// Time per drawn pixel on one core: the whole earth over the base texture,
// and close over tiles (straight down and tilted).
void BM_GlobeDrawPerPixel(benchmark::State &state)
{
    // Arg 0 draws the whole earth at range 20,000,000 from the base texture only. Arg 1 draws the
    // town at 5,000 straight down over tiles. Arg 2 is the same with tilt 60.
    const GlobeFrameInput in = state.range(0) == 0   ? frame(20'000'000, 0, false)
                               : state.range(0) == 1 ? frame(5'000, 0, true)
                                                     : frame(5'000, 60, true);
    // Counted once outside the loop, since the frame input never changes.
    const long pixels = spherePixels(in);
    for (auto _ : state) {
        QImage image = renderGlobe(in);
        benchmark::DoNotOptimize(image.constBits());
    }
    // The total of drawn pixels as a rate over the time, inverted, gives time per drawn pixel.
    state.counters["ns_per_pixel"] =
        benchmark::Counter(double(pixels) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(state.range(0) == 0   ? "whole earth, base texture"
                   : state.range(0) == 1 ? "town, tiles"
                                         : "town, tiles, tilt 60");
}
BENCHMARK(BM_GlobeDrawPerPixel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A flight as PainterGlobe draws it: two frames at a time on the two cores.
void BM_GlobeFlightFrames(benchmark::State &state)
{
    int step = 0;
    for (auto _ : state) {
        // f steps 0, 1/30, ... 29/30 and repeats. Range falls from 20,000,000 to about 25,180 and
        // tilt from 0 to 29.
        const double f = (step++ % 30) / 30.0;
        GlobeFrameInput a = frame(20'000'000 * std::pow(0.001, f), 30 * f, true);
        // b sits 0.016 further along the range curve than a.
        GlobeFrameInput b = frame(20'000'000 * std::pow(0.001, f + 0.016), 30 * f, true);
        // Capturing by value gives each thread its own input. result() blocks until that render
        // finishes.
        auto first = QtConcurrent::run([a] { return renderGlobe(a); });
        auto second = QtConcurrent::run([b] { return renderGlobe(b); });
        benchmark::DoNotOptimize(first.result().constBits());
        benchmark::DoNotOptimize(second.result().constBits());
    }
    // Each iteration yields two frames, and the rate is taken against wall time because of
    // UseRealTime.
    state.counters["frames_per_s"] =
        benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlobeFlightFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlobeTextureDecode(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new globe is built each iteration, so the texture is decoded every time.
        PainterGlobe globe(nullptr, QStringLiteral(VELMO_DEFAULT_DATA_DIR "/map/globe.png"));
        globe.start();
        while (!globe.ready())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        // Only the last iteration's texture size is kept for the counter.
        bytes = globe.baseTexture().sizeInBytes();
    }
    state.counters["texture_MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GlobeTextureDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
