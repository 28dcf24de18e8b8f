// The drivers log's place look-up, the places file's reading and one record.
#include "positioning/driverslog.h"
#include "positioning/placeindex.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmo;

namespace {
// 200,000 places over about 55 x 75 km: street points and one town in 20.
QByteArray placesFile(int rows)
{
    // The fixed seed 8 makes every run build the same file. Latitudes fall in 48.0 to 48.5 and
    // longitudes in 11.0 to 12.0.
    QRandomGenerator rng(8);
    QByteArray out;
    // Each row is reckoned at about 80 bytes, so 200,000 rows reserve 16,000,000 bytes up front
    // and the appends below rarely reallocate.
    out.reserve(rows * 80);
    for (int i = 0; i < rows; ++i) {
        // Every twentieth row (i = 0, 20, 40, ...) is a town. That gives 10,000 towns among
        // 200,000 rows, tagged P, while the rest are tagged R.
        const bool town = i % 20 == 0;
        // Tab-separated columns: id, name, three empty columns, latitude and longitude with six
        // decimals, P or R, X and DE, then a newline.
        out += QByteArray::number(i) + (town ? "\tTown " : "\tStreet ") + QByteArray::number(i) +
               "\t\t\t" + QByteArray::number(48.0 + rng.bounded(0.5), 'f', 6) + "\t" +
               QByteArray::number(11.0 + rng.bounded(1.0), 'f', 6) + (town ? "\tP" : "\tR") +
               "\tX\tDE\n";
    }
    return out;
}

const QByteArray &twoHundredThousand()
{
    // This function-local static is built once on the first call and shared by both benchmarks, so
    // the file's generation stays out of every timed loop.
    static const QByteArray file = placesFile(200000);
    return file;
}
} // namespace

static void BM_PlaceLookup(benchmark::State &state)
{
    // The index is parsed before the loop, so only nameAt is timed.
    const PlaceIndex index = PlaceIndex::parse(twoHundredThousand());
    // Its own seed gives a repeatable sequence of query points inside the same box as the places.
    QRandomGenerator rng(3);
    for (auto _ : state) {
        const QString name = index.nameAt(48.0 + rng.bounded(0.5), 11.0 + rng.bounded(1.0));
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(BM_PlaceLookup)->Name("PlaceLookup200000")->Unit(benchmark::kMicrosecond);

static void BM_PlaceFileRead(benchmark::State &state)
{
    const QByteArray &file = twoHundredThousand();
    for (auto _ : state) {
        const PlaceIndex index = PlaceIndex::parse(file);
        benchmark::DoNotOptimize(index.places());
    }
    // The count is 200,000 places per parse, so items per second counts places read. For example,
    // 5 iterations report 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_PlaceFileRead)->Name("PlaceFileRead200000")->Unit(benchmark::kMillisecond);

// One record as the log writes it: the line built, the month file opened,
// written, synced and closed.
static void BM_OneRecord(benchmark::State &state)
{
    // The temporary folder and the month file appended to on every iteration are removed when the
    // benchmark returns.
    QTemporaryDir dir;
    const QString folder = logFolderUnder(dir.path());
    // A fixed day makes every iteration append to the same month file, which grows through the
    // run.
    const QDate day(2010, 3, 1);
    for (auto _ : state) {
        const QString line =
            logRecordLine(day, QStringLiteral("01.03.2010"), QTime(10, 59, 30),
                          QStringLiteral("12345"), QStringLiteral("Hauptstraße, Velmstadt"), {});
        benchmark::DoNotOptimize(appendLogRecord(folder, day, line).written);
    }
}
BENCHMARK(BM_OneRecord)->Name("OneRecordSynced")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The Qt application object exists before any benchmark runs and lives through all of them.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
