// The news reader's costs: parsing and cleaning a 256-item feed of about
// 1 MB against a bare pass of the XML reader over the same bytes (the
// parser should stay within 3 times it, 5 with the plain-text road), a
// cache look-up among 10,000 files, and the 6000 x 4000 photo decoded at
// the size it is shown.
#include "core/diagnostics.h"
#include "online/picturecache.h"
#include "online/rssfeed.h"
#include "platform/speech.h"
#include "ratioreport.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

struct Quiet : Diagnostics
{
    bool debugMode() const override { return false; }
    void debugOutput(const QString &) override {}
};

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

void BM_Parse(benchmark::State &state)
{
    const QByteArray doc = bigFeed(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseRSS(doc, QUrl("http://b.example/feed")));
    state.SetBytesProcessed(state.iterations() * doc.size());
}
BENCHMARK(BM_Parse)->Name("ParseFeed")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Name("ParseBrokenFeed")->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_BareReader)->Name("ParseFeed/reference")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReader)->Name("ParseBrokenFeed/reference")->Arg(1)->Unit(benchmark::kMillisecond);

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
    cache.lookup(QStringLiteral("http://c.example/0.jpg"));
    int i = 0;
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
    image = QImage();
    for (auto _ : state) {
        QBuffer in(&jpeg);
        in.open(QIODevice::ReadOnly);
        QImageReader reader(&in);
        reader.setAllocationLimit(64);
        reader.setScaledSize(QSize(226, 150));
        benchmark::DoNotOptimize(reader.read());
    }
}
BENCHMARK(BM_BigPhoto)->Name("Photo6000x4000")->Unit(benchmark::kMillisecond);

void BM_SpeakReturns(benchmark::State &state)
{
    EspeakSpeech speech([](const PcmFormat &) { return std::unique_ptr<PcmOutput>(); });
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return velmo::bench::runWithRatios(argc, argv);
}
