// The web radio's timer tick on the whole shell (unchanged title; a new title
// looked up among 1,000 artist pictures and logged), and how long the one
// thread is held while failing stations connect and fail on the real player.
#include "core/timers.h"
#include "media/mediamodule.h"
#include "media/radioscreen.h"
#include "platform/gststreamplayer.h"
#include "shell/application.h"
#include "support/fakeaudioengine.h"
#include "support/fakeplatform.h"
#include "support/fakestreamplayer.h"
#include "support/icyserver.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

struct RadioShell
{
    QTemporaryDir home;
    FakePlatform fake;
    std::unique_ptr<Application> app;
    WebRadioScreen *radio = nullptr;
    FakeStreamPlayer *player = nullptr;

    // With real set the station connects through GstStreamPlayer, otherwise through
    // FakeStreamPlayer; the audio engine is a FakeAudioEngine in both cases.
    RadioShell(bool real, const QStringList &stations, int stars)
    {
        // The home folder gets one 8 x 8 grey picture per artist, named with a four-digit,
        // zero-padded number, so i = 999 gives "stars/Artist 0999.jpg", which is the artist in the
        // titles the timer benchmarks use.
        seedTestFolder(home.path());
        QImage tiny(8, 8, QImage::Format_RGB32);
        tiny.fill(Qt::gray);
        QDir().mkpath(home.filePath(QStringLiteral("stars")));
        for (int i = 0; i < stars; ++i)
            tiny.save(
                home.filePath(QStringLiteral("stars/Artist %1.jpg").arg(i, 4, 10, QChar('0'))));
        // stations.ini gets one "Name=url" entry per line, so the shell's station list holds
        // exactly the stations passed in.
        QFile list(home.filePath(QStringLiteral("url/stations.ini")));
        list.open(QIODevice::WriteOnly | QIODevice::Truncate);
        list.write(stations.join(u'\n').toUtf8());
        list.close();
        // The factories are set only while the Application is constructed and are cleared right
        // after, so one shell's choice of real or fake player does not carry over into the next
        // RadioShell.
        MediaModule::engineFactory = [](QObject *p) { return new FakeAudioEngine(p); };
        MediaModule::streamPlayerFactory = [real](QObject *p) -> StreamPlayer * {
            if (real)
                return new GstStreamPlayer({true, 1}, p);
            return new FakeStreamPlayer(p);
        };
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        MediaModule::engineFactory = nullptr;
        MediaModule::streamPlayerFactory = nullptr;
        app->FormCreate();
        radio = app->media().radio();
        // qobject_cast gives null unless the created player is a FakeStreamPlayer; only the
        // fake-player benchmarks use player.
        player = qobject_cast<FakeStreamPlayer *>(app->media().streamPlayer());
    }
};

StreamPlayer::Status playing(const QString &title)
{
    StreamPlayer::Status s;
    s.state = StreamPlayer::State::Playing;
    s.title = title;
    s.nominalBitrate = 128000;
    s.sampleRate = 44100;
    return s;
}

void BM_WinampTimerSameTitle(benchmark::State &state)
{
    RadioShell s(false, {"Demo=http://127.0.0.1:9/demo"}, 1000);
    s.radio->PlayStation();
    s.player->status() = playing(QStringLiteral("Artist 0999 - Last Song"));
    // One tick before the loop takes in the title, so every timed tick sees the same title and
    // measures only the unchanged-title path.
    s.radio->WinampTimerTimer();
    for (auto _ : state)
        s.radio->WinampTimerTimer();
}
BENCHMARK(BM_WinampTimerSameTitle)->Unit(benchmark::kMicrosecond);

// The worst case: the title's artist is the last of 1,000 pictures.
void BM_WinampTimerNewTitle(benchmark::State &state)
{
    RadioShell s(false, {"Demo=http://127.0.0.1:9/demo"}, 1000);
    s.radio->PlayStation();
    int n = 0;
    for (auto _ : state) {
        // A new song number on each iteration changes the title on every tick, so each tick does
        // the lookup among the 1,000 pictures and logs the title.
        s.player->status() = playing(QStringLiteral("Artist 0999 - Song %1").arg(++n));
        s.radio->WinampTimerTimer();
    }
}
BENCHMARK(BM_WinampTimerNewTitle)->Unit(benchmark::kMicrosecond);

// A 10 ms timer on the UI thread while each failing station connects and
// fails; reported: the longest gap between its ticks, in ms.
void BM_UiGapWhileStationsFail(benchmark::State &state)
{
    static const QByteArray mp3 = makeMp3(3);
    using M = IcyServer::Mode;
    for (auto _ : state) {
        double worst = 0;
        // Mode -1 means a port where nothing listens; the other values are IcyServer modes, each
        // tried as its own failing station.
        for (int mode : {-1, int(M::Status404), int(M::Html), int(M::Garbage), int(M::Silent),
                         int(M::DropAfter)}) {
            IcyServer station(mp3);
            QString address = station.url();
            if (mode < 0) {
                // The server listens only to get a free port and is destroyed when this block
                // ends, so the station address points at a port that has just stopped listening.
                QTcpServer closed;
                closed.listen(QHostAddress::LocalHost);
                address = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
            } else {
                station.mode = M(mode);
                station.dropAfter = 96 * 1024;
            }
            RadioShell s(true, {QStringLiteral("Failing=") + address}, 0);
            QElapsedTimer clock;
            QTimer ui;
            ui.setInterval(10);
            qint64 last = 0;
            double gap = 0;
            // Gaps are measured in ms between consecutive ticks, and the first tick only sets
            // last; ticks at 10.0 ms and 37.5 ms give a gap of 27.5.
            QObject::connect(&ui, &QTimer::timeout, [&] {
                const qint64 now = clock.nsecsElapsed();
                if (last)
                    gap = std::max(gap, (now - last) / 1e6);
                last = now;
            });
            clock.start();
            ui.start();
            s.radio->PlayStation();
            // The wait ends when the radio stops playing or after 20 s, and each processEvents
            // call waits at most 20 ms for events.
            while (s.radio->radioPlaying() && clock.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            worst = std::max(worst, gap);
            // The counter is named by mode + 1, so the refused connection is gap_ms_0.
            state.counters["gap_ms_" + std::to_string(mode + 1)] = gap;
        }
        state.counters["longest_gap_ms"] = worst;
    }
}
BENCHMARK(BM_UiGapWhileStationsFail)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
