// The browser's frame hand-over: a 600 x 450 ARGB32 frame encoded by
// velmo-web and decoded by the shell, and the link list's JSON read.

#include "platform/webwire.h"

#include <QByteArray>
#include <QCborMap>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstring>

using namespace velmo;

static void BM_FrameHandOver(benchmark::State &state)
{
    QImage frame(600, 450, QImage::Format_ARGB32);
    frame.fill(0xff336699);
    for (auto _ : state) {
        QCborMap m;
        m.insert(QStringLiteral("t"), QStringLiteral("frame"));
        m.insert(QStringLiteral("w"), frame.width());
        m.insert(QStringLiteral("h"), frame.height());
        webwire::Reader reader(webwire::kMaxFromWeb);
        reader.append(webwire::encode(
            m, QByteArray::fromRawData(reinterpret_cast<const char *>(frame.constBits()),
                                       frame.sizeInBytes())));
        QCborMap out;
        QByteArray data;
        reader.next(&out, &data);
        QImage shown(600, 450, QImage::Format_ARGB32);
        std::memcpy(shown.bits(), data.constData(), size_t(data.size()));
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(BM_FrameHandOver)->Unit(benchmark::kMillisecond);

static void BM_LinksFromJson(benchmark::State &state)
{
    QJsonArray links;
    for (int i = 0; i < 10000; ++i)
        links.append(QStringLiteral("https://pages.example/articles/%1.html").arg(i));
    const QByteArray json = QJsonDocument(links).toJson(QJsonDocument::Compact);
    for (auto _ : state)
        benchmark::DoNotOptimize(webwire::linksFromJson(json));
}
BENCHMARK(BM_LinksFromJson)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
