// The audio library and player against their speed goals, warm cache:
// folder read and sort under 10 us an entry (2,000 entries), the cover
// lookup under 50 us an entry, track lines and bit rate under 2 ms a title,
// Play returning under 50 ms a local title after the first, a spectrum
// frame (update and paint) under 0.3 ms, a 3000 x 3000 JPEG cover shown
// within 60 ms and 16 MB, and 100 titles in a row leaving resident memory
// flat (under 2 MB growth after the first 10). The per-entry and memory
// figures are the counters of each row.
#include "controls/directoryreader.h"
#include "media/covers.h"
#include "media/spectrum.h"
#include "media/tagreader.h"
#include "platform/gstaudioengine.h"
#include "ratioreport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace velmo;

namespace {

constexpr int kEntries = 2000;

void touch(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
}

// Three silent MPEG-1 Layer III frames at 192 kbit/s: an untagged title.
void untaggedTitle(const QString &path)
{
    QByteArray frame(626, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0xB0);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(frame + frame + frame);
}

// 200 folders and 1,800 titles of mixed case and kind.
QString bigFolder(bool withPicture = false)
{
    static QTemporaryDir dirs[2];
    static bool madeOnce[2] = {false, false};
    QTemporaryDir &dir = dirs[withPicture];
    bool &made = madeOnce[withPicture];
    if (!made) {
        if (withPicture)
            touch(dir.filePath(QStringLiteral("folder.jpg")));
        for (int i = 0; i < kEntries; ++i) {
            const QString stem = QStringLiteral("%1 Title %2").arg(QChar(u'A' + i % 26)).arg(i);
            if (i % 10 == 0)
                QDir(dir.path()).mkdir(stem.toLower());
            else if (i % 3)
                untaggedTitle(QDir(dir.path()).filePath(stem + ".mp3"));
            else
                touch(QDir(dir.path()).filePath(stem + ".OGG"));
        }
        made = true;
        // A library made a while ago: its folder is not changing under us.
        const timespec old[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
        utimensat(AT_FDCWD, QFile::encodeName(dir.path()).constData(), old, 0);
    }
    return dir.path();
}

QStringList demoTitles()
{
    QStringList titles;
    QDirIterator it(QStringLiteral(VELMO_DEFAULT_DATA_DIR "/music"), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString suffix = QFileInfo(f).suffix().toLower();
        if (suffix == QLatin1String("mp3") || suffix == QLatin1String("ogg") ||
            suffix == QLatin1String("wma"))
            titles << f;
    }
    titles.sort();
    return titles;
}

// Resident and peak resident memory of this process, in kB.
long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void perEntry(benchmark::State &state, int entries)
{
    state.counters["us_per_entry"] =
        benchmark::Counter(double(entries) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_FolderRead(benchmark::State &state)
{
    const QString folder = bigFolder();
    const QStringList mask = maskPatterns(QStringLiteral("*.;*.mp3;*.wma;*.ogg"));
    int n = 0;
    for (auto _ : state) {
        const auto listing = readDirectory(folder, mask);
        n = listing ? int(listing->entries.size()) : 0;
        benchmark::DoNotOptimize(n);
    }
    perEntry(state, n);
}

// Row 0: no picture beside the titles, so each title is opened for a cover
// inside; row 1: a folder.jpg beside them.
void BM_FindCover(benchmark::State &state)
{
    const QString folder = bigFolder(state.range(0) != 0);
    const QStringList rows = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const CoverFinder finder(QStringLiteral(VELMO_DEFAULT_DATA_DIR "/"),
                             readStars(QStringLiteral(VELMO_DEFAULT_DATA_DIR "/")));
    for (auto _ : state)
        for (const QString &row : rows)
            benchmark::DoNotOptimize(finder.FindCover(folder + '/' + row, QString()));
    perEntry(state, int(rows.size()));
}

void BM_TagLinesAndBitRate(benchmark::State &state)
{
    const QStringList titles = demoTitles();
    if (titles.isEmpty()) {
        state.SkipWithError("no demo library");
        return;
    }
    const TagReader tags;
    for (auto _ : state)
        for (const QString &t : titles) {
            benchmark::DoNotOptimize(tags.ReadTrackInfo(t));
            benchmark::DoNotOptimize(tags.getbitrate(t));
        }
    state.counters["ms_per_title"] = benchmark::Counter(
        double(titles.size()) * 1e-3,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Play on the real engine, into the clock-paced sink, title after title of
// the demo library; the first title (which builds the pipeline) is not
// timed.
void BM_Play(benchmark::State &state)
{
    const QStringList titles = demoTitles();
    if (titles.isEmpty()) {
        state.SkipWithError("no demo library");
        return;
    }
    GstAudioEngine engine(GstAudioEngine::Output::Silent);
    QString reason;
    engine.play(titles.first(), &reason);
    int i = 0;
    for (auto _ : state) {
        const QString &t = titles.at(++i % titles.size());
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(engine.play(t, &reason));
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        engine.tick();
    }
    engine.stop();
}

void BM_SpectrumFrame(benchmark::State &state)
{
    TSpectrum spectrum;
    QImage image(480, 90, QImage::Format_RGB32);
    QVector<float> magnitudes(GstAudioEngine::kBands);
    auto *random = QRandomGenerator::global();
    for (auto _ : state) {
        state.PauseTiming();
        for (float &m : magnitudes)
            m = float(random->generateDouble() * 0.25);
        state.ResumeTiming();
        spectrum.update(magnitudes);
        spectrum.paint(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A camera picture of 3000 x 3000 as a cover: decoded at the size shown.
void BM_LargeCover(benchmark::State &state)
{
    // Kept between runs: a run on its own (--benchmark_filter=Cover) then
    // never held the full picture, and its peak is the loader's.
    const QString path = QDir::temp().filePath(QStringLiteral("velmo-bench-cover3000.jpg"));
    if (!QFileInfo::exists(path)) {
        QImage big(3000, 3000, QImage::Format_RGB32);
        auto *random = QRandomGenerator::global();
        for (int y = 0; y < big.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(big.scanLine(y));
            for (int x = 0; x < big.width(); ++x)
                line[x] = qRgb(x * 255 / 3000, y * 255 / 3000, int(random->bounded(256)));
        }
        big.save(path, "JPG", 90);
    }
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        const long before = statusKb("VmRSS:");
        state.ResumeTiming();
        const QImage cover = loadCover(CoverSource{path, {}}, QSize(220, 220));
        benchmark::DoNotOptimize(cover.constBits());
        state.PauseTiming();
        peakKb = std::max(peakKb, statusKb("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_growth_MB"] = double(peakKb) / 1024.0;
}

// 100 titles in a row, each played a moment: resident memory after the
// first 10 and after all 100.
void BM_HundredTitles(benchmark::State &state)
{
    const QStringList titles = demoTitles();
    if (titles.isEmpty()) {
        state.SkipWithError("no demo library");
        return;
    }
    for (auto _ : state) {
        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QString reason;
        long after10 = 0;
        for (int i = 0; i < 100; ++i) {
            engine.play(titles.at(i % titles.size()), &reason);
            for (int k = 0; k < 3; ++k) {
                QCoreApplication::processEvents();
                engine.tick();
            }
            benchmark::DoNotOptimize(engine.spectrum());
            if (i == 9)
                after10 = statusKb("VmRSS:");
        }
        engine.stop();
        state.counters["growth_after_10_MB"] = double(statusKb("VmRSS:") - after10) / 1024.0;
    }
}

} // namespace

BENCHMARK(BM_FolderRead)->Name("FolderRead2000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCover)->Name("FindCover2000")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagLinesAndBitRate)->Name("TagLinesAndBitRate")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Play)->Name("PlayNextTitle")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumFrame)->Name("SpectrumFrame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeCover)->Name("Cover3000x3000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredTitles)->Name("HundredTitles")->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return velmo::bench::runWithRatios(argc, argv);
}
