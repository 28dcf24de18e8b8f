// The skin pictures the shell decodes before its first paint: every block of
// the skin loader and the menus' own pictures, from the bundled skin. The
// reference decodes every request on its own, as each control once did.
#include "controls/skinpanel.h"
#include "controls/textlistbox.h"
#include "core/skinloader.h"
#include "platform/filelookup.h"
#include "ratioreport.h"

#include <QApplication>
#include <QHash>

#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

const QString SkinFolder = QStringLiteral(VELMO_DEFAULT_DATA_DIR "/skin/");

// What the two menus load beside the skin loader's list.
qsizetype loadMenuPictures()
{
    qsizetype bytes = 0;
    for (int menu = 0; menu < 2; ++menu) {
        for (const QString &relative :
             {QStringLiteral("Menueitems/layer_zero.bmp"),
              QStringLiteral("Listitems/") +
                  QLatin1String(TBMW7erListbox_nofile::kNormalRowPicture),
              QStringLiteral("Listitems/") +
                  QLatin1String(TBMW7erListbox_nofile::kSelectedRowPicture)})
            bytes += loadSkinPicture(findFile(SkinFolder, relative)).sizeInBytes();
    }
    return bytes;
}

void startUpPictures(benchmark::State &state, bool shared)
{
    SkinPictureCache::setSharing(shared);
    for (auto _ : state) {
        // Every round starts as a fresh process would: nothing decoded yet.
        SkinPictureCache::clear();
        const SkinImages skin = loadSkin(SkinFolder);
        if (!skin.messages.isEmpty()) {
            state.SkipWithError("the bundled skin is incomplete");
            break;
        }
        benchmark::DoNotOptimize(loadMenuPictures());
        // What the decoded pictures take, each shared one counted once.
        QHash<qint64, qsizetype> held;
        for (const QImage &picture : skin.images)
            held.insert(picture.cacheKey(), picture.sizeInBytes());
        qsizetype bytes = 0;
        for (const qsizetype b : held)
            bytes += b;
        state.counters["held_MB"] = double(bytes) / (1024.0 * 1024.0);
    }
    SkinPictureCache::setSharing(true);
}

void BM_SkinStartUp(benchmark::State &state)
{
    startUpPictures(state, true);
}
BENCHMARK(BM_SkinStartUp)->Name("SkinStartUp")->Unit(benchmark::kMillisecond);

void BM_SkinStartUpReference(benchmark::State &state)
{
    startUpPictures(state, false);
}
BENCHMARK(BM_SkinStartUpReference)->Name("SkinStartUp/reference")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return velmo::bench::runWithRatios(argc, argv);
}
