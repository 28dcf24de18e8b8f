/*
 * Checks PictureCache, which downloads pictures into a folder and finds them again by address. A
 * local TestHttpServer serves failing answers. The test shows that nothing partial reaches the
 * folder, that a failed address is not requested again until forgetFailures() is called, and that
 * a good answer lands under CacheFileName(url) and is then served with no new request. The other
 * tests call store() and lookup() directly, with no network, to check eviction under a byte cap, a
 * second cache adopting the files already in the folder, and short names for long addresses.
 */
#include "core/diagnostics.h"
#include "online/picturecache.h"
#include "online/rssfeed.h"
#include "support/httpserver.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {
// Diagnostics that reports debug mode off and drops every line, so the cache under test writes no
// debug output.
struct Quiet : Diagnostics
{
    bool debugMode() const override { return false; }
    void debugOutput(const QString &) override {}
};

// Solid red RGB32 image encoded as PNG in memory. The file-size check below compares a stored file
// with a fresh call, so it relies on equal sizes giving bytes of equal length.
QByteArray png(int w = 8, int h = 8)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Fetches and waits for the answer; the path, or empty.
QString fetched(PictureCache &cache, const QString &url)
{
    QString path;
    bool answered = false;
    // fetch() returns true when it can answer at once, filling path through its last argument;
    // otherwise the callback fills path and sets answered later from the event loop.
    if (cache.fetch(
            url, [&](const QString &p) { path = p, answered = true; }, &path))
        return path;
    // Runs the event loop for up to 20 seconds; a callback that never comes aborts the run instead
    // of passing as an empty, failed answer.
    if (!QTest::qWaitFor([&] { return answered; }, 20000))
        qFatal("no answer");
    return path;
}
} // namespace

class TestPictureCache : public QObject
{
    Q_OBJECT
private slots:
    // Each row is an answer that must not be kept: a 404, a body cut off by DropBody, an empty
    // 200, and HTML labelled image/png.
    void onlyCompletePicturesAreKept_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("mode");
        QTest::newRow("404") << 404 << png() << int(TestHttpServer::Mode::Normal);
        QTest::newRow("truncated") << 200 << png() << int(TestHttpServer::Mode::DropBody);
        QTest::newRow("empty") << 200 << QByteArray() << int(TestHttpServer::Mode::Normal);
        QTest::newRow("not a picture")
            << 200 << QByteArray("<html>no</html>") << int(TestHttpServer::Mode::Normal);
    }
    void onlyCompletePicturesAreKept()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, mode);
        TestHttpServer server;
        TestHttpServer::Answer bad;
        bad.status = status;
        bad.reason = status == 404 ? "Not Found" : "OK";
        bad.body = body;
        bad.contentType = "image/png";
        bad.mode = TestHttpServer::Mode(mode);
        server.set("/p.png", bad);
        QTemporaryDir dir;
        QNetworkAccessManager network;
        Quiet quiet;
        PictureCache cache(dir.path(), &network, &quiet);
        const QString url = server.url(QStringLiteral("/p.png"));

        QCOMPARE(fetched(cache, url), QString());
        // Hidden files count too, so no half-written or temporary file may remain after a failed
        // fetch.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // While the feed shows, a failed address is not asked again ...
        QCOMPARE(fetched(cache, url), QString());
        QCOMPARE(server.requests.size(), 1);

        // ... with the next feed it is, and a good answer is kept.
        cache.forgetFailures();
        server.setBody("/p.png", png(), "image/png");
        const QString path = fetched(cache, url);
        QCOMPARE(path, dir.filePath(CacheFileName(url)));
        QCOMPARE(QFile(path).size(), png().size());
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(fetched(cache, url), path);
        QCOMPARE(server.requests.size(), 2);
    }

    void leastRecentlyUsedGoFirst()
    {
        QTemporaryDir dir;
        Quiet quiet;
        PictureCache cache(dir.path(), nullptr, &quiet);
        const QByteArray picture = png(64, 64);
        cache.setCapBytes(picture.size() * 3);
        for (const char *name : {"a", "b", "c"})
            QVERIFY(cache.store(QStringLiteral("http://h/") + QLatin1String(name), picture));
        // "a" is used again, so "b" is now the oldest.
        QVERIFY(!cache.lookup(QStringLiteral("http://h/a")).isEmpty());
        // Worked case: a, b and c fill the cap exactly. The lookup of a makes b the least recently
        // used, so storing d evicts b and leaves a, c and d.
        QVERIFY(cache.store(QStringLiteral("http://h/d"), picture));
        QVERIFY(cache.sizeOnDisk() <= picture.size() * 3);
        QVERIFY(cache.lookup(QStringLiteral("http://h/b")).isEmpty());
        for (const char *kept : {"a", "c", "d"})
            QVERIFY2(!cache.lookup(QStringLiteral("http://h/") + QLatin1String(kept)).isEmpty(),
                     kept);

        // A cache made again over the folder knows its files and its cap.
        PictureCache again(dir.path(), nullptr, &quiet);
        // Three pictures are already in the folder and the new cap holds two, so storing e must
        // evict two of the files this second cache found on disk.
        again.setCapBytes(picture.size() * 2);
        QVERIFY(again.store(QStringLiteral("http://h/e"), picture));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
        QVERIFY(!again.lookup(QStringLiteral("http://h/e")).isEmpty());
    }

    void longAddressesGetShortNames()
    {
        QTemporaryDir dir;
        Quiet quiet;
        PictureCache cache(dir.path(), nullptr, &quiet);
        // Nine characters of prefix plus 400 y make a 409-character address; lookup must still
        // find it under its shortened name.
        const QString url = QStringLiteral("http://h/") + QString(400, u'y');
        QVERIFY(cache.store(url, png()));
        QCOMPARE(cache.lookup(url), dir.filePath(CacheFileName(url)));
    }
};

QTEST_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
