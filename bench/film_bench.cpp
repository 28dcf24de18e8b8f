// A film picture from the engine to the screen: the copy out of the
// decoder's buffer (BGRx, 720 x 576, a PAL DVD) into a QImage, and its
// paint into the 640 x 480 picture panel in the display aspect. The goal is
// a tenth of a 25 pictures/s interval: 4 ms. "Unsmoothed" shows what the
// smooth scaling costs.
//
// The real film engine on the demo films: from the choice to the first
// picture in hand (goals: 1 s for the AVI, 2 s for the DVD folder), and the
// resident memory after the demo film has played twenty times (goal: within
// 5 MB of the memory after the first). "CPU" is the whole process's time,
// which the other loads of a shared machine disturb less than wall time.
#include "media/videoframe.h"
#include "platform/gstaudioengine.h"
#include "ratioreport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <unistd.h>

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

const QString kDemoFilm = QStringLiteral(VELMO_DEFAULT_DATA_DIR "/videos/Test Card.avi");
const QString kDemoDvd = QStringLiteral(VELMO_DEFAULT_DATA_DIR "/videos/Demo DVD/VIDEO_TS");

// The program's one film engine, kept from film to film as the program keeps it.
GstAudioEngine &filmEngine()
{
    static auto *engine = new GstAudioEngine(GstAudioEngine::Output::Silent);
    return *engine;
}

// Runs the event loop until `done` or ten seconds passed.
template <typename Done> bool waitFor(Done done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Chosen, opened and started, its first picture converted for the panel.
bool startToFirstPicture(GstAudioEngine &engine, const QString &path, bool dvd, QString *reason)
{
    if (!engine.playFilm(path, dvd, reason))
        return false;
    return waitFor([&engine] { return !engine.frame().isNull(); });
}

void startFilm(benchmark::State &state, const QString &path, bool dvd)
{
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("no demo film; build velmo_defaultdata");
        return;
    }
    GstAudioEngine &engine = filmEngine();
    QString reason;
    for (auto _ : state) {
        if (!startToFirstPicture(engine, path, dvd, &reason)) {
            state.SkipWithError(("no picture: " + reason).toStdString().c_str());
            break;
        }
        state.PauseTiming();
        engine.stop();
        state.ResumeTiming();
    }
}

void BM_FilmStartAvi(benchmark::State &state)
{
    startFilm(state, kDemoFilm, false);
}
void BM_FilmStartDvd(benchmark::State &state)
{
    startFilm(state, kDemoDvd, true);
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// The demo film twenty times from start to its end (the middle is skipped
// with a seek; the pictures and the end still run through everything).
void BM_FilmMemory(benchmark::State &state)
{
    if (!QFileInfo::exists(kDemoFilm)) {
        state.SkipWithError("no demo film; build velmo_defaultdata");
        return;
    }
    GstAudioEngine &engine = filmEngine();
    bool ended = false;
    QObject::connect(&engine, &AudioEngine::endOfStream, &engine, [&ended] { ended = true; });
    double first = 0, last = 0;
    for (auto _ : state) {
        for (int round = 1; round <= 20; ++round) {
            QString reason;
            ended = false;
            if (!startToFirstPicture(engine, kDemoFilm, false, &reason)) {
                state.SkipWithError(("no picture: " + reason).toStdString().c_str());
                return;
            }
            engine.seek(engine.length() - 1);
            if (!waitFor([&ended] { return ended; })) {
                state.SkipWithError("the film did not end");
                return;
            }
            engine.stop();
            QCoreApplication::processEvents();
            if (round == 1)
                first = residentMegabytes();
            last = residentMegabytes();
        }
    }
    QObject::disconnect(&engine, &AudioEngine::endOfStream, &engine, nullptr);
    state.counters["rss_first_MB"] = first;
    state.counters["rss_20th_MB"] = last;
    state.counters["growth_MB"] = last - first;
}

} // namespace

// The program's first film: the player is made and the decoders load.
BENCHMARK(BM_FilmStartAvi)
    ->Name("FilmStartToFirstPicture/demo AVI, first film")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_FilmStartAvi)
    ->Name("FilmStartToFirstPicture/demo AVI")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_FilmStartDvd)
    ->Name("FilmStartToFirstPicture/demo DVD")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_FilmMemory)->Name("FilmMemoryAfter20Plays")->Unit(benchmark::kSecond)->Iterations(1);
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
