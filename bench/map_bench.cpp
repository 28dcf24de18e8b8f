// The map's budgets: one tile read from the demo file and decoded, and a
// whole 640 x 480 frame drawn from decoded tiles (half a 60 Hz frame), with
// the camera overlay over a full camera list.
#include "positioning/mapview.h"
#include "positioning/speedcams.h"
#include "tiles/mbtilessource.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

using namespace velmo;

namespace {

const GeoPoint kTown{48.1402, 11.5589};

QString demoFile()
{
    return QStringLiteral(VELMO_SOURCE_DIR "/data/map/demo.mbtiles");
}

void BM_MbTilesReadAndDecode(benchmark::State &state)
{
    MbTilesSource source(demoFile(), {});
    const QPointF w = worldPixel(kTown, 16);
    const TileKey key{16, int(w.x()) / kTileSize, int(w.y()) / kTileSize};
    for (auto _ : state) {
        QImage image = source.tile(key);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MbTilesReadAndDecode)->Unit(benchmark::kMillisecond);

// Every tile held already: the frame is only drawing.
class HeldTiles : public TileSource
{
public:
    QImage tile(const TileKey &, Fetch) override { return m_tile; }
    bool usable() const override { return true; }
    QImage m_tile = [] {
        QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
        image.fill(QColor(0xf1, 0xec, 0xe1));
        return image;
    }();
};

void BM_MapFrame(benchmark::State &state)
{
    HeldTiles tiles;
    std::vector<SpeedCamRecord> cameras;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(47.0, 49.0);
    std::uniform_real_distribution<double> lon(10.5, 12.5);
    for (int i = 0; i < int(state.range(0)); ++i)
        cameras.push_back({lat(random), lon(random), 1, 50});
    MapView view;
    view.resize(640, 480);
    view.setSource(&tiles);
    view.cameras = [&]() -> const std::vector<SpeedCamRecord> & { return cameras; };
    view.moveTo(kTown, 1.0);
    QImage frame(640, 480, QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_MapFrame)->Arg(0)->Arg(SpeedCamTable::Capacity)->Unit(benchmark::kMillisecond);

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
