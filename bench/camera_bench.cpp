// The rear camera's costs: a 640 x 480 snapshot written as a BMP (target:
// under 30 ms), and one preview picture drawn into the camera panel (at 25
// pictures a second it has 40 ms; it should take a small part of that).
#include "media/camerascreen.h"
#include "platform/camerasource.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

// A camera-like picture: smooth shades with fine detail, not one flat colour
// that any encoder would make light work of.
QImage cameraPicture()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb((x * 255) / 640, (y * 255) / 480, ((x ^ y) * 7) & 0xff);
    }
    return picture;
}

void snapshotToBmp(benchmark::State &state)
{
    QTemporaryDir dir;
    const QImage picture = cameraPicture();
    int n = 0;
    for (auto _ : state) {
        const QString path = dir.filePath(QStringLiteral("%1.bmp").arg(n++ % 8));
        if (!saveBitmap(picture, path))
            state.SkipWithError("the snapshot was not written");
    }
}
BENCHMARK(snapshotToBmp)->Unit(benchmark::kMillisecond);

void previewPicture(benchmark::State &state)
{
    CameraView view;
    view.resize(554, 352);
    QImage screen(view.size(), QImage::Format_RGB32);
    const QImage picture = cameraPicture();
    for (auto _ : state) {
        view.showPicture(picture);
        view.render(&screen);
        benchmark::DoNotOptimize(screen.bits());
    }
}
BENCHMARK(previewPicture)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
