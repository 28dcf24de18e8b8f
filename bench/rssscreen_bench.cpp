// The news screen itself: stepping to an item whose logo and photo are in
// the picture cache already (F8, through the key dispatcher), until both
// pictures are on their labels.
#include "controls/movepanel.h"
#include "controls/textlistbox.h"
#include "core/keycodes.h"
#include "input/dispatcher.h"
#include "online/onlinemodule.h"
#include "online/rssreader.h"
#include "online/rssscreen.h"
#include "shell/application.h"
#include "shell/navigator.h"
#include "support/fakeplatform.h"
#include "support/httpserver.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <functional>

#include <benchmark/benchmark.h>

#include <memory>

using namespace velmo;

namespace {

// Builds a w x h picture whose colours are derived from x, y and seed and encodes it in the given
// format at quality 80. Pixel (1, 2) with seed 0 becomes qRgb(7, 6, 3), so each seed yields a
// different file.
QByteArray encoded(int w, int h, int seed, const char *format)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // In Format_RGB32 each pixel of a scan line is one QRgb, so the line can be written
        // directly.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 7 + seed) & 255, (y * 3 + seed) & 255, (x ^ y) & 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 80);
    return bytes;
}

// Runs `until` through the event loop for at most `ms`.
bool waitFor(const std::function<bool()> &until, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    // Events are handled in slices of at most 20 ms until the condition holds or the time is up.
    while (!until() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is checked once more, so one that becomes true at the deadline still counts.
    return until();
}

void BM_ItemWithCachedPictures(benchmark::State &state)
{
    TestHttpServer server;
    QTemporaryDir home;
    FakePlatform fake;
    seedTestFolder(home.path());
    QFile ini(home.filePath(QStringLiteral("url/rss.ini")));
    // Without this one "Bench=" entry the screen has no feed to load.
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        state.SkipWithError("rss.ini");
        return;
    }
    ini.write((QStringLiteral("Bench=") + server.url(QStringLiteral("/feed.xml"))).toUtf8());
    ini.close();

    // Three items, each with its own 1600 x 1200 photo; one 400 x 200 logo.
    server.setBody("/logo.png", encoded(400, 200, 9, "PNG"), "image/png");
    // The channel's image is the logo, and each item's enclosure is its own photo.
    QByteArray doc = "<rss><channel><title>Bench</title><image><url>" +
                     server.url(QStringLiteral("/logo.png")).toUtf8() + "</url></image>";
    for (int i = 0; i < 3; ++i) {
        const QByteArray path = "/photo" + QByteArray::number(i) + ".jpg";
        server.setBody(path, encoded(1600, 1200, i, "JPEG"), "image/jpeg");
        doc += "<item><title>Title " + QByteArray::number(i) + "</title><description>Text " +
               QByteArray(600, 'w') + "</description><enclosure url=\"" +
               server.url(QString::fromLatin1(path)).toUtf8() + "\" type=\"image/jpeg\"/></item>";
    }
    server.setBody("/feed.xml", doc + "</channel></rss>");

    // This is set before the Application is built, so every speech object the online module makes
    // is a FakeSpeech.
    OnlineModule::speechFactory() = [] { return std::make_unique<FakeSpeech>(); };
    Application app(fake.platform(), QStringList{"velmo"}, home.path());
    // The navigator's blocking and brightness hooks do nothing here.
    app.navigator().blockFor = [](int) {};
    app.navigator().SetBrightness = [](int) {};
    RssScreen &rss = *app.online().rss();
    rss.showMessage = [](const QString &) {};
    app.FormCreate();
    if (!waitFor([&] { return app.online().online(); })) {
        state.SkipWithError("not online");
        return;
    }
    // Finishing the slide at once means no animation is still running when keys arrive.
    app.SetScreen(pageOf(ScreenId::RSS));
    finishSlide(rss.mover(QStringLiteral("RSSMover")));
    rss.RSSListbox->setItemIndex(0);
    app.dispatcher().PressKey(vk::F3);
    app.dispatcher().PressKey(vk::C);
    // The feed counts as loaded once nothing is downloading and all three items are parsed.
    if (!waitFor([&] { return !rss.downloading() && rss.reader.FeedItems.Items.size() == 3; })) {
        state.SkipWithError("the feed did not load");
        return;
    }
    finishSlide(rss.mover(QStringLiteral("RSSbrowserMover")));
    // Once round, so every picture is in the cache.
    for (int i = 0; i < 3; ++i) {
        // The photo label must be filled before stepping on, so each photo, and the logo, gets
        // fetched and cached.
        if (!waitFor([&] { return !rss.Image23->pixmap().isNull(); })) {
            state.SkipWithError("a photo did not load");
            return;
        }
        app.dispatcher().PressKey(vk::F8);
    }
    // Runs the event loop for a fixed 300 ms, because the condition is never true, so leftover
    // work settles before timing.
    waitFor([] { return false; }, 300);

    int missing = 0;
    for (auto _ : state) {
        // An unchanged cacheKey after F8 means the label still shows the previous pixmap.
        const qint64 before = rss.Image23->pixmap().cacheKey();
        app.dispatcher().PressKey(vk::F8);
        // A cache hit shows at once: no event loop in between.
        if (rss.Image23->pixmap().isNull() || rss.Image23->pixmap().cacheKey() == before ||
            rss.Image19->pixmap().isNull())
            ++missing;
    }
    // 0 means every timed step showed the new photo and the logo with no event processed in
    // between.
    state.counters["items_without_both_pictures"] = missing;
}
BENCHMARK(BM_ItemWithCachedPictures)->Name("ItemWithCachedPictures")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // This must be set before QApplication exists, so the labels work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
