// The news reader's costs: parsing and cleaning a 256-item feed of about
// 1 MB against a bare pass of the XML reader over the same bytes (the
// parser should stay within 3 times it, 5 with the plain-text road), a
// cache look-up among 10,000 files, and the 6000 x 4000 photo decoded at
// the size it is shown; speech synthesis against real time and its first
// sound; the UI timer's longest gap while a server trickles, pictures load
// or speech plays; resident memory over many feed loads.
#include "core/diagnostics.h"
#include "online/httpfetch.h"
#include "online/picturecache.h"
#include "online/rssfeed.h"
#include "platform/speech.h"
#include "ratioreport.h"
#include "uigap.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

using namespace velmo;

namespace {

// These diagnostics report debug mode as off and drop all output, so logging does not add to the
// cache timings.
struct Quiet : Diagnostics
{
    bool debugMode() const override { return false; }
    void debugOutput(const QString &) override {}
};

// Each of the 256 items carries a 3600-byte description, making about 1 MB. The description holds
// escaped HTML and the title holds "&amp;auml;", which the XML reader turns into "&auml;" for the
// parser to clean. With brokenItem, item 1 gets a raw "<br>" that is never closed, so the document
// stops being well-formed at that item.
QByteArray bigFeed(bool brokenItem)
{
    QByteArray doc = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Bench</title>";
    const QByteArray text(3600, 'w');
    for (int i = 0; i < 256; ++i) {
        doc += "<item><title>Item &amp;auml; " + QByteArray::number(i) +
               " +++ news</title><link>http://b.example/" + QByteArray::number(i) +
               "</link><description>&lt;p&gt;" + text + " &amp;mdash; [mehr]&lt;/p&gt;";
        if (brokenItem && i == 1)
            doc += "<br>";
        doc += "</description><category>Verkehr</category>"
               "<enclosure url=\"http://b.example/p.jpg\" type=\"image/jpeg\"/></item>";
    }
    return doc + "</channel></rss>";
}

void parse(benchmark::State &state, bool broken)
{
    const QByteArray doc = bigFeed(broken);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseRSS(doc, QUrl("http://b.example/feed")));
    // The byte count turns the timing into a throughput figure that can be compared with the bare
    // reader's.
    state.SetBytesProcessed(state.iterations() * doc.size());
}
void BM_Parse(benchmark::State &state)
{
    parse(state, false);
}
void BM_ParseBroken(benchmark::State &state)
{
    parse(state, true);
}
// Plain names, no arguments: the ratio report pairs "name" with "name/reference".
BENCHMARK(BM_Parse)->Name("ParseFeed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBroken)->Name("ParseBrokenFeed")->Unit(benchmark::kMillisecond);

// The bare reader over the well-formed feed in both cases: over the broken
// one it would stop at the fault and measure nothing.
void BM_BareReader(benchmark::State &state)
{
    const QByteArray doc = bigFeed(false);
    for (auto _ : state) {
        QXmlStreamReader xml(doc);
        while (!xml.atEnd())
            xml.readNext();
        benchmark::DoNotOptimize(xml.hasError());
    }
    state.SetBytesProcessed(state.iterations() * doc.size());
}
// BM_BareReader is registered under both "/reference" names, so each parse benchmark has a partner
// that the ratio report divides by.
BENCHMARK(BM_BareReader)->Name("ParseFeed/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReader)->Name("ParseBrokenFeed/reference")->Unit(benchmark::kMillisecond);

void BM_CacheLookup(benchmark::State &state)
{
    QTemporaryDir dir;
    for (int i = 0; i < 10000; ++i) {
        QFile f(dir.filePath(CacheFileName(QStringLiteral("http://c.example/%1.jpg").arg(i))));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    Quiet quiet;
    PictureCache cache(dir.path(), nullptr, &quiet);
    // One lookup before the loop keeps whatever the first lookup sets up out of the timing.
    cache.lookup(QStringLiteral("http://c.example/0.jpg"));
    int i = 0;
    // i % 10000 cycles through every file written above, so the lookups hit each entry in turn.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            cache.lookup(QStringLiteral("http://c.example/%1.jpg").arg(i++ % 10000)));
}
BENCHMARK(BM_CacheLookup)->Name("CacheLookup10000")->Unit(benchmark::kMicrosecond);

void BM_BigPhoto(benchmark::State &state)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 60);
    // The full-size RGB32 image holds 6000 x 4000 x 4 = 96,000,000 bytes; it is released before
    // the loop so only the JPEG bytes stay alive.
    image = QImage();
    for (auto _ : state) {
        QBuffer in(&jpeg);
        in.open(QIODevice::ReadOnly);
        QImageReader reader(&in);
        // This limit is below the 96 MB that a full-size RGB32 decode takes.
        reader.setAllocationLimit(64);
        // 226 x 150 is close to the photo's 3:2 shape, since 6000 / 4000 = 1.5 and 226 / 150 ≈
        // 1.51.
        reader.setScaledSize(QSize(226, 150));
        benchmark::DoNotOptimize(reader.read());
    }
}
BENCHMARK(BM_BigPhoto)->Name("Photo6000x4000")->Unit(benchmark::kMillisecond);

void BM_SpeakReturns(benchmark::State &state)
{
    // The output factory returns an empty pointer, so there is no sink and only the time taken by
    // the Speak and StopSpeech calls is measured.
    EspeakSpeech speech([](const PcmFormat &) { return std::unique_ptr<PcmOutput>(); });
    // A non-empty result from SelectVoice counts as failure, and the benchmark is skipped.
    if (!speech.SelectVoice(QStringLiteral("German")).isEmpty()) {
        state.SkipWithError("no espeak-ng voice");
        return;
    }
    const QString text = QString(3000, u'a');
    for (auto _ : state) {
        speech.Speak({text});
        speech.StopSpeech();
    }
}
BENCHMARK(BM_SpeakReturns)->Name("SpeakReturns3000Chars")->Unit(benchmark::kMicrosecond);

// Counts what the synthesiser hands over and when its first samples came.
struct RecordingOutput : PcmOutput
{
    // Both pointers point at counters owned by BM_Synthesis, so every output created for a Speak
    // adds to the same totals.
    std::atomic<qint64> *frames;
    std::atomic<qint64> *firstNs;
    bool write(const char *, qint64 count) override
    {
        qint64 none = -1;
        // The exchange succeeds only while the value is still -1, so only the first write records
        // its time, in steady_clock nanoseconds; later writes leave it as it is.
        firstNs->compare_exchange_strong(none, std::chrono::steady_clock::now().time_since_epoch() /
                                                   std::chrono::nanoseconds(1));
        *frames += count;
        return true;
    }
    void drain() override {}
    void abort() override {}
};

const QString kNewsText = QStringLiteral(
    "Stau auf der A9 zwischen Ingolstadt und Nürnberg. Nach einem Unfall ist die rechte Spur "
    "gesperrt, die Polizei rechnet mit Behinderungen bis in den Abend. Autofahrer sollten die "
    "Strecke weiträumig umfahren. Auch auf der A8 in Richtung Salzburg kommt es wegen "
    "Bauarbeiten zu Verzögerungen von etwa zwanzig Minuten.");

// Synthesis speed as real-time factor (seconds of sound per second of
// work) and the time from Speak to its first samples.
void BM_Synthesis(benchmark::State &state)
{
    std::atomic<qint64> frames{0};
    std::atomic<qint64> firstNs{-1};
    EspeakSpeech speech([&](const PcmFormat &) {
        auto out = std::make_unique<RecordingOutput>();
        out->frames = &frames;
        out->firstNs = &firstNs;
        return std::unique_ptr<PcmOutput>(std::move(out));
    });
    if (!speech.SelectVoice(QStringLiteral("German")).isEmpty()) {
        state.SkipWithError("no espeak-ng voice");
        return;
    }
    double worstFirstMs = 0;
    double audioSeconds = 0;
    double workSeconds = 0;
    for (auto _ : state) {
        // Both counters are reset before each Speak, so frames and first-sound time belong to one
        // utterance.
        frames = 0;
        firstNs = -1;
        QEventLoop loop;
        const auto stop = QObject::connect(&speech, &Speech::stopped, &loop, &QEventLoop::quit);
        const auto start = std::chrono::steady_clock::now();
        speech.Speak({kNewsText});
        // The event loop runs until the stopped signal quits it, so took spans the whole utterance
        // as seen from the UI thread.
        loop.exec();
        QObject::disconnect(stop);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The time to the first samples is their timestamp minus the start, in ms; a start at
        // 1,000,000,000 ns and a first write at 1,045,000,000 ns give 45 ms.
        const double first =
            double(firstNs - start.time_since_epoch() / std::chrono::nanoseconds(1)) / 1e6;
        worstFirstMs = std::max(worstFirstMs, first);
        // The seconds of sound are the frame count divided by the sample rate.
        audioSeconds += double(frames) / EspeakSpeech::kSampleRate;
        workSeconds += took;
        state.SetIterationTime(took);
    }
    // Summed sound time over summed work time, so 12 s of sound made in 0.5 s gives 24.
    state.counters["times_real_time"] = audioSeconds / workSeconds;
    state.counters["worst_first_sound_ms"] = worstFirstMs;
}
// Manual time reports the took of each utterance instead of the library's own clock.
BENCHMARK(BM_Synthesis)
    ->Name("Synthesis")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A loopback server that sends its headers, then one byte of the body
// every 100 ms.
class TrickleServer : public QTcpServer
{
public:
    // The server answers only once the request headers end with a blank line. It promises 100000
    // bytes but writes one every 100 ms, so about 30 bytes arrive in a 3-second window and the
    // body never completes while it is measured.
    TrickleServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n"
                                  "Content-Length: 100000\r\n\r\n");
                    // The drip timer is a child of the socket, so it stops and is deleted together
                    // with the socket.
                    auto *drip = new QTimer(socket);
                    connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
                    drip->start(100);
                });
                // Each socket deletes itself after the client disconnects, so the server keeps no
                // sockets.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(serverPort()));
    }
};

void BM_GapTrickle(benchmark::State &state)
{
    TrickleServer server;
    QNetworkAccessManager network;
    // The fetch stays alive during the measurement, so the timer gap shows whether a slow download
    // holds up the UI thread.
    HttpFetch fetch(network, server.url(), HttpFetch::kMaxBytes, QStringLiteral("too large"),
                    HttpFetch::kStallMs);
    double gap = 0;
    for (auto _ : state)
        gap = bench::longestTimerGapMs(3000);
    state.counters["longest_gap_ms"] = gap;
}
BENCHMARK(BM_GapTrickle)
    ->Name("TimerGap/trickleServer")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

QByteArray jpegPhoto(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 7 + seed) & 255, (y * 3 + seed) & 255, (x ^ y) & 255);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return jpeg;
}

// A picture server on loopback: every path gives a 1600 x 1200 photo.
class PictureServer : public QTcpServer
{
public:
    // The photo is encoded once per server and the same bytes are sent for every request.
    QByteArray body = jpegPhoto(1600, 1200, 1);
    PictureServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

// Pictures fetched into the cache (each answer checked to be a picture)
// and decoded at the shown size on a worker, two new ones (an item's logo and
// photo) every 100 ms; the screen itself asks for two per item shown.
void BM_GapPictures(benchmark::State &state)
{
    PictureServer server;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    Quiet quiet;
    PictureCache cache(dir.path(), &network, &quiet);
    int n = 0;
    int loaded = 0;
    double gap = 0;
    for (auto _ : state)
        gap = bench::longestTimerGapMs(3000, [&] {
            for (int k = 0; k < 2; ++k) {
                // n grows with each URL, as p0 and p1, then p2 and p3, so no picture is already in
                // the cache.
                const QString url =
                    QStringLiteral("http://127.0.0.1:%1/p%2.jpg").arg(server.serverPort()).arg(n++);
                QString path;
                cache.fetch(
                    url,
                    [&](const QString &file) {
                        // Decoded off the UI thread, as the screen does.
                        QtConcurrent::run([file] {
                            QImageReader reader(file);
                            reader.setAllocationLimit(64);
                            reader.setScaledSize(QSize(226, 150));
                            return reader.read();
                        }).then(&network, [&loaded](const QImage &image) {
                            // Only decodes that produced an image count, so pictures_loaded shows
                            // how many fetches ended as usable pictures.
                            loaded += image.isNull() ? 0 : 1;
                        });
                    },
                    &path);
            }
        });
    state.counters["longest_gap_ms"] = gap;
    state.counters["pictures_loaded"] = loaded;
}
BENCHMARK(BM_GapPictures)
    ->Name("TimerGap/picturesLoad")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The news read aloud into the silent sink, which takes as long as the
// sound would: synthesis and playing off the UI thread.
void BM_GapSpeech(benchmark::State &state)
{
    EspeakSpeech speech([](const PcmFormat &format) { return openSilentOutput(format); });
    if (!speech.SelectVoice(QStringLiteral("German")).isEmpty()) {
        state.SkipWithError("no espeak-ng voice");
        return;
    }
    // Each time the news ends it starts again, so speech keeps playing for the whole 3-second
    // window.
    QObject::connect(&speech, &Speech::stopped, &speech, [&] { speech.Speak({kNewsText}); });
    speech.Speak({kNewsText});
    double gap = 0;
    for (auto _ : state)
        gap = bench::longestTimerGapMs(3000);
    // Speech is stopped before speech goes out of scope, so no playback is still running when it
    // is destroyed.
    speech.StopSpeech();
    state.counters["longest_gap_ms"] = gap;
}
BENCHMARK(BM_GapSpeech)->Name("TimerGap/speechPlays")->Iterations(1)->Unit(benchmark::kMillisecond);

// The bare timer with nothing else to do: the machine's load alone.
void BM_GapIdle(benchmark::State &state)
{
    // This run has no extra work, so its gap is a baseline for the other TimerGap counters.
    double gap = 0;
    for (auto _ : state)
        gap = bench::longestTimerGapMs(3000);
    state.counters["longest_gap_ms"] = gap;
}
BENCHMARK(BM_GapIdle)->Name("TimerGap/idle")->Iterations(1)->Unit(benchmark::kMillisecond);

// A 256-item feed downloaded from loopback and parsed 100 times: resident
// memory after the 10th and after the 100th.
void BM_FeedLoadMemory(benchmark::State &state)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const QByteArray doc = bigFeed(false);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&doc, socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // The whole feed goes out in one response with its Content-Length, so each fetch
                // finishes as soon as the bytes are read.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n"
                              "Content-Length: " +
                              QByteArray::number(doc.size()) + "\r\n\r\n" + doc);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(server.serverPort()));
    QNetworkAccessManager network;
    double after10 = 0;
    double after100 = 0;
    int items = 0;
    for (auto _ : state) {
        for (int i = 1; i <= 100; ++i) {
            // Each download gets its own event loop and HttpFetch, which are destroyed before the
            // next download, so the memory readings show what the loads leave behind.
            QEventLoop loop;
            HttpFetch fetch(network, url, HttpFetch::kMaxBytes, QStringLiteral("too large"),
                            HttpFetch::kStallMs);
            QObject::connect(&fetch, &HttpFetch::finished, &loop,
                             [&](const HttpFetch::Result &result) {
                                 // items keeps the last parse's item count, which shows whether
                                 // the downloads produced parsable feeds.
                                 items = int(ParseRSS(result.body, url).Items.size());
                                 loop.quit();
                             });
            loop.exec();
            if (i == 10)
                after10 = bench::residentMb();
        }
        after100 = bench::residentMb();
    }
    state.counters["rss_after_10_MB"] = after10;
    state.counters["rss_after_100_MB"] = after100;
    // The growth is the reading after 100 loads minus the reading after 10, so 62.0 MB and 63.5 MB
    // give 1.5 MB.
    state.counters["growth_MB"] = after100 - after10;
    state.counters["items"] = items;
}
BENCHMARK(BM_FeedLoadMemory)
    ->Name("Memory/100FeedLoads")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QGuiApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return velmo::bench::runWithRatios(argc, argv);
}
