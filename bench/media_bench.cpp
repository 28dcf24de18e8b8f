// The library's covers on screen. Goals (one core of the 2-core machine):
// - a cover-flow frame, 40 pages mid-slide with reflections, at the viewer's
//   real size: a third of the 15 ms clock step, 5 ms;
// - an album-cube frame: a tenth of its 100 ms step, 10 ms;
// - one cover page (decode, scale, texture): 5 ms for a 500 x 500 JPEG,
//   15 ms for 3000 x 3000; LoadCovers of 40 entries returns within 100 ms;
// - a loaded page holds at most 80 KB (its texture), see "bytes_per_page".
// Process CPU time is reported beside the wall time, the fairer figure on a
// loaded machine.
#include "media/coverflow.h"
#include "media/cubescene.h"
#include "ratioreport.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

// A cover like the demo's: a gradient, a motif and some fine detail, so the
// JPEG decoder has real work.
QImage paintedCover(int size, int hue)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, QColor::fromHsv(hue, 200, 230));
    g.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 160, 80));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(Qt::white, size / 100.0));
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPointF(size * 0.5, size * 0.5), size * i / 80.0, size * i / 90.0);
    return image;
}

struct Library
{
    QTemporaryDir dir;
    QString small, large;
    QStringList forty;
    Library()
    {
        small = dir.filePath(QStringLiteral("small.jpg"));
        large = dir.filePath(QStringLiteral("large.jpg"));
        paintedCover(500, 20).save(small, "JPG", 90);
        paintedCover(3000, 200).save(large, "JPG", 90);
        for (int i = 0; i < 40; ++i) {
            const QString path = dir.filePath(QStringLiteral("album%1.jpg").arg(i));
            paintedCover(500, i * 9).save(path, "JPG", 90);
            forty << path;
        }
    }
};

Library &library()
{
    static Library l;
    return l;
}

void BM_CoverFlowFrame(benchmark::State &state)
{
    const QSize viewer(int(state.range(0)), int(state.range(1)));
    CoverFlowScene scene;
    int hue = 0;
    scene.loadPicture = [&hue](const QString &) {
        return paintedCover(154, (hue += 9) % 360)
            .scaled(CoverFlowScene::kTexture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    scene.setViewerSize(viewer);
    scene.SetPageLimit(40);
    scene.LoadCovers(QStringList(40, QStringLiteral("x")));
    scene.step(5.0);
    scene.SelectCover(20);
    scene.step(0.08); // mid-slide
    QImage screen(viewer, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&screen);
        paintCoverFlow(painter, scene);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}

void BM_CubeFrame(benchmark::State &state)
{
    CubeScene scene;
    scene.setViewerSize(QSize(int(state.range(0)), int(state.range(1))));
    scene.setCover(paintedCover(300, 120));
    scene.turn(-23.5);
    QImage screen(scene.viewerSize(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&screen);
        paintCube(painter, scene);
        painter.end();
        scene.turn(-0.5);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

// One page through the flow's own loader: decoded reduced, scaled, kept.
void coverPage(benchmark::State &state, const QString &path)
{
    CoverFlowScene scene;
    scene.SetPageLimit(1);
    for (auto _ : state) {
        scene.LoadCovers({path});
        benchmark::DoNotOptimize(scene.pages().constFirst().texture.constBits());
    }
    state.counters["bytes_per_page"] = double(scene.pages().constFirst().texture.sizeInBytes());
}

void BM_CoverPage500(benchmark::State &state)
{
    coverPage(state, library().small);
}
void BM_CoverPage3000(benchmark::State &state)
{
    coverPage(state, library().large);
}

// What the browser waits for: the first twelve pages, the rest left to
// the load timer.
void BM_LoadCovers40(benchmark::State &state)
{
    CoverFlowScene scene;
    for (auto _ : state) {
        scene.SetPageLimit(12);
        scene.ClearCovers();
        scene.LoadCovers(library().forty);
        benchmark::DoNotOptimize(scene.pages().size());
    }
    // And the whole folder, page by page as the timer ticks.
    while (scene.loadTick()) {
    }
    qint64 bytes = 0;
    for (const CoverPage &page : scene.pages())
        bytes += page.texture.sizeInBytes();
    state.counters["bytes_per_page"] = double(bytes) / double(scene.pages().size());
}

} // namespace

// The flow in the folder view (210 x 148) and at its design size.
BENCHMARK(BM_CoverFlowFrame)
    ->Name("CoverFlowFrame40MidSlide")
    ->Args({210, 148})
    ->Args({790, 425})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
// The cube in the playing view (290 x 280) and at its design size.
BENCHMARK(BM_CubeFrame)
    ->Name("CubeFrame")
    ->Args({290, 280})
    ->Args({804, 472})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_CoverPage500)
    ->Name("CoverPage500x500")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_CoverPage3000)
    ->Name("CoverPage3000x3000")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_LoadCovers40)
    ->Name("LoadCovers40")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    library();
    return velmo::bench::runWithRatios(argc, argv);
}
