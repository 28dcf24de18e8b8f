// The browser's frame hand-over: a 600 x 450 ARGB32 frame put into the frame
// memory by velmo-web with its note, and the note read and the frame copied
// out by the shell; and the link list's JSON read.

#include "platform/webwire.h"

#include <QByteArray>
#include <QCborMap>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstring>

#include <unistd.h>

using namespace velmo;

static void BM_FrameHandOver(benchmark::State &state)
{
    QString why;
    auto made = webwire::FrameMemory::create(&why);
    auto opened = webwire::FrameMemory::open(::dup(made->descriptor()), &why);
    if (!made || !opened) {
        state.SkipWithError("no frame memory");
        return;
    }
    QImage frame(600, 450, QImage::Format_ARGB32);
    frame.fill(0xff336699);
    // The shell's two images taken in turn, as the screen lets go of them.
    QImage shown[2] = {QImage(600, 450, QImage::Format_ARGB32),
                       QImage(600, 450, QImage::Format_ARGB32)};
    int turn = 0;
    webwire::Reader reader(webwire::kMaxFromWeb);
    for (auto _ : state) {
        std::memcpy(opened->bits(), frame.constBits(), size_t(frame.sizeInBytes()));
        QCborMap m;
        m.insert(QStringLiteral("t"), QStringLiteral("frame"));
        m.insert(QStringLiteral("w"), frame.width());
        m.insert(QStringLiteral("h"), frame.height());
        reader.append(webwire::encode(m));
        QCborMap out;
        reader.next(&out);
        QImage &into = shown[turn++ % 2];
        std::memcpy(into.bits(), made->bits(),
                    size_t(out.value(QStringLiteral("w")).toInteger() *
                           out.value(QStringLiteral("h")).toInteger() * 4));
        benchmark::DoNotOptimize(into.constBits());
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
