/*
 * Tests the tile server source against a small HTTP server that the test runs on the loopback.
 * LoopbackServer answers each request through a function the slot sets, and records the paths and
 * User-Agent values it sees. Each slot builds a TileServerSource with a temporary cache folder and
 * a logger that appends to the shared log, which init() clears before every slot. The slots cover:
 * which address templates are accepted; that a fetched tile reaches the disk cache and is read
 * back from it once the server is gone; that bad replies are neither kept nor logged; that two
 * requests run while the rest queue; that an unreachable server is logged once and retried on a
 * timer; and that the disk cache drops its oldest files first.
 */
#include "tiles/tileserversource.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace velmo;

namespace {
// Encodes a solid 256×256 image as PNG bytes, so the server can send a body the source decodes as
// a real tile. The fetch test later reads pixel (5, 5) back to check that the colour came through.
QByteArray pngTile(const QColor &colour)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A tile server on the loopback: answers each request by its path; the
// request lines and User-Agent headers are kept. A null answer holds the
// connection open without a reply.
class LoopbackServer : public QObject
{
public:
    // Called once per complete request with its path, and must be set before any request arrives,
    // because the readyRead handler calls it without a check.
    std::function<QByteArray(const QString &path)> answer;
    // Request targets in arrival order, e.g. "/1/0/1.png"; tests count them to see how many
    // fetches reached the server.
    QStringList paths;
    QStringList agents;
    QTcpServer server;

    LoopbackServer()
    {
        // Listens on any free loopback port; url() reads the chosen port back.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // Each socket gets its own heap buffer, because a request can arrive over several
                // readyRead signals. The buffer is freed when the socket is destroyed after it
                // disconnects.
                auto *request = new QByteArray;
                connect(socket, &QObject::destroyed, this, [request] { delete request; });
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
                    request->append(socket->readAll());
                    // Waits for the blank line that ends the headers; any request body is ignored.
                    if (!request->contains("\r\n\r\n"))
                        return;
                    const QList<QByteArray> lines = request->split('\n');
                    // Takes the second word of the request line, e.g. "GET /1/0/1.png HTTP/1.1"
                    // gives "/1/0/1.png".
                    const QString path = QString::fromLatin1(lines.first().split(' ').value(1));
                    paths << path;
                    for (const QByteArray &line : lines) {
                        // Header names are matched case-insensitively. mid(11) skips the 11
                        // characters of "user-agent:", and trimmed drops the \r that splitting on
                        // \n leaves behind.
                        if (line.toLower().startsWith("user-agent:"))
                            agents << QString::fromLatin1(line.mid(11).trimmed());
                    }
                    const QByteArray reply = answer(path);
                    if (reply.isNull())
                        return;
                    // Closes after writing, which matches the Connection: close header that
                    // reply() puts in.
                    socket->write(reply);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server.serverPort());
    }
    // Builds a raw HTTP response. With withLength false there is no Content-Length, so the client
    // finds the end of the body only when the connection closes.
    static QByteArray reply(const QByteArray &status, const QByteArray &body,
                            bool withLength = true)
    {
        QByteArray r =
            "HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nConnection: close\r\n";
        if (withLength)
            r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return r + "\r\n" + body;
    }
};
} // namespace

class TestTileServerSource : public QObject
{
    Q_OBJECT

    QStringList log;
    // Hands the source a callback that appends to log, so slots can compare exactly what was
    // reported.
    TileServerSource::Log logger()
    {
        return [this](const QString &line) { log << line; };
    }

private slots:
    void init() { log.clear(); }

    // Only http and https, in any letter case, with a host and the {z}, {x} and {y} fields in any
    // order, are expected to pass. Any other field, a stray brace or a blank makes the template
    // refused.
    void addressTemplate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("http") << "http://127.0.0.1:8080/{z}/{x}/{y}.png" << true;
        QTest::newRow("https with a query")
            << "https://tiles.example.org/{z}/{x}/{y}.png?k=1" << true;
        QTest::newRow("order and case") << "HTTPS://tiles.example.org/{y}-{x}-{z}" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("ftp") << "ftp://tiles.example.org/{z}/{x}/{y}.png" << false;
        QTest::newRow("file") << "file:///srv/tiles/{z}/{x}/{y}.png" << false;
        QTest::newRow("no scheme") << "/srv/tiles/{z}/{x}/{y}.png" << false;
        QTest::newRow("no host") << "http:///{z}/{x}/{y}.png" << false;
        QTest::newRow("no y") << "http://tiles.example.org/{z}/{x}.png" << false;
        QTest::newRow("another field") << "http://{s}.example.org/{z}/{x}/{y}.png" << false;
        QTest::newRow("stray brace") << "http://tiles.example.org/{z}/{x}/{y}}.png" << false;
        QTest::newRow("blank") << "http://tiles.example.org/{z}/{x}/{y} .png" << false;
    }
    void addressTemplate()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const auto parsed = TileUrlTemplate::parse(text);
        QCOMPARE(parsed.has_value(), accepted);
        // Builds a source from the same text to check that it agrees with parse(): a refused
        // template leaves the source unusable and logs one line that names the text.
        TileServerSource source(text, QTemporaryDir().path(), 1000, logger());
        QCOMPARE(source.usable(), accepted);
        QCOMPARE(log,
                 accepted ? QStringList() : QStringList{"Tile server address refused: " + text});
        // Only the plain "http" row starts with "http:", so only its template is expanded: zoom
        // 16, x 34875 and y 22743 fill the path in z/x/y order.
        if (accepted && text.startsWith(QLatin1String("http:")))
            QCOMPARE(parsed->urlOf({16, 34875, 22743}),
                     QStringLiteral("http://127.0.0.1:8080/16/34875/22743.png"));
    }

    // The first source fetches and caches the tile. The second source, made after the server stops
    // listening, must find the tile on disk without asking for it.
    void fetchesCachesAndThenUsesTheCache()
    {
        QTemporaryDir cache;
        LoopbackServer server;
        server.answer = [](const QString &) {
            return LoopbackServer::reply("200 OK", pngTile(Qt::red));
        };
        {
            TileServerSource source(server.url(), cache.path(), 1 << 20, logger());
            QSignalSpy ready(&source, &TileSource::tileReady);
            // A tile that is not held yet comes back null and starts a fetch; tileReady then
            // announces its arrival with the key.
            QVERIFY(source.tile({1, 0, 1}).isNull());
            QVERIFY(ready.wait());
            QCOMPARE(ready.first().first().value<TileKey>(), (TileKey{1, 0, 1}));
            QCOMPARE(server.paths, QStringList{"/1/0/1.png"});
            // Exactly one request was made, and it carried the source's own User-Agent string.
            QCOMPARE(server.agents, QStringList{"Velmo/B7-V 2.8.7 (Linux)"});
            QVERIFY(QFile::exists(source.cache()->pathOf({1, 0, 1})));
            // Now that it is held, the tile comes back at once and decodes to the red the server
            // sent.
            QCOMPARE(source.tile({1, 0, 1}).pixelColor(5, 5), QColor(Qt::red));
        }
        const QString url = server.url();
        // With the listener closed, a fetch by the second source could not succeed, so a red pixel
        // can only come from the file written above.
        server.server.close();
        TileServerSource again(url, cache.path(), 1 << 20, logger());
        QCOMPARE(again.tile({1, 0, 1}).pixelColor(5, 5), QColor(Qt::red));
        // The cached tile was enough, so no request started.
        QCOMPARE(again.requestsInFlight(), 0);
        QCOMPARE(server.paths.size(), 1);
        QVERIFY(log.isEmpty());
    }

    // Each row is a reply that must not become a tile: an error status, a body that is not an
    // image, a valid PNG under an error status, and bodies over 1 MiB with or without a
    // Content-Length.
    void onlyAGoodTileIsKept_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("404") << LoopbackServer::reply("404 Not Found", "no such tile");
        QTest::newRow("garbage") << LoopbackServer::reply("200 OK", "certainly not a picture");
        QTest::newRow("server error with a tile")
            << LoopbackServer::reply("500 Internal Server Error", pngTile(Qt::red));
        // A valid PNG followed by 1100 KiB of padding. With no Content-Length the excess shows
        // only while reading, and the tile must still be dropped.
        QTest::newRow("over 1 MiB without a length") << LoopbackServer::reply(
            "200 OK", pngTile(Qt::red) + QByteArray(1100 * 1024, 'x'), false);
        // Here Content-Length announces 1126400 bytes, which is over 1 MiB before any of the body
        // arrives.
        QTest::newRow("over 1 MiB announced")
            << LoopbackServer::reply("200 OK", QByteArray(1100 * 1024, 'x'));
    }
    void onlyAGoodTileIsKept()
    {
        QFETCH(QByteArray, reply);
        QTemporaryDir cache;
        LoopbackServer server;
        server.answer = [&](const QString &) { return reply; };
        // The 4 MiB cache limit rules out the cache size as the reason an oversized body is not
        // kept.
        TileServerSource source(server.url(), cache.path(), 1 << 22, logger());
        QSignalSpy ready(&source, &TileSource::tileReady);
        QVERIFY(source.tile({2, 1, 1}).isNull());
        // The request counts as in flight as soon as tile() returns; QTRY_COMPARE then waits for
        // it to finish.
        QCOMPARE(source.requestsInFlight(), 1);
        QTRY_COMPARE(source.requestsInFlight(), 0);
        QCOMPARE(ready.size(), 0);
        QVERIFY(!QFile::exists(source.cache()->pathOf({2, 1, 1})));
        QVERIFY(source.tile({2, 1, 1}).isNull());
        // A bad reply is a refused tile, not an outage, so the server is not marked down and
        // nothing is logged.
        QVERIFY(!source.serverDown());
        QVERIFY(log.isEmpty());
    }

    // The server never answers, so the first two requests stay in flight and the others stay
    // queued.
    void twoRequestsAtATimeAndNoneWhenNotAllowed()
    {
        QTemporaryDir cache;
        LoopbackServer server;
        server.answer = [](const QString &) { return QByteArray(); }; // never answers
        TileServerSource source(server.url(), cache.path(), 1 << 20, logger());
        // HeldOnly only looks at what is already held, so no request starts.
        source.tile({3, 0, 0}, TileSource::Fetch::HeldOnly);
        QCOMPARE(source.requestsInFlight(), 0);
        for (int x = 0; x < 5; ++x)
            source.tile({3, x, 0});
        // A key already requested adds nothing: five distinct keys give two requests in flight and
        // three queued.
        source.tile({3, 0, 0}); // already on its way
        QCOMPARE(source.requestsInFlight(), 2);
        // Only two requests reach the server; QTRY waits for them to arrive.
        QTRY_COMPARE(server.paths.size(), 2);
        QCOMPARE(source.queued(), 3);
        // cancelPending empties the queue only; requests already sent stay in flight.
        source.cancelPending();
        QCOMPARE(source.queued(), 0);
        QCOMPARE(source.requestsInFlight(), 2);
    }

    // Taking a port and releasing it again leaves a port on a reachable host where connections are
    // refused.
    void anOutageIsLoggedOnceAndRetriedLater()
    {
        QTemporaryDir cache;
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const quint16 port = gone.serverPort();
        gone.close();
        const QString url = QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port);
        TileServerSource source(url, cache.path(), 1 << 20, logger());
        for (int x = 0; x < 4; ++x)
            source.tile({2, x, 0});
        // The refused connections mark the server down, and all four requests end, leaving none in
        // flight.
        QTRY_VERIFY(source.serverDown());
        QTRY_COMPARE(source.requestsInFlight(), 0);
        // Four failed requests give a single log line.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(QLatin1String("Tile server not reachable: 127.0.0.1 (")),
                 qPrintable(log.first()));
        QVERIFY(log.first().endsWith(QLatin1Char(')')));
        QVERIFY(source.retryTimer().isActive());
        // The retry waits 60000 ms, one minute.
        QCOMPARE(source.retryTimer().interval(), 60000);
        // Down: nothing is asked.
        source.tile({2, 3, 1});
        QCOMPARE(source.requestsInFlight(), 0);
        // The wait is over; still down, and not logged again.
        QSignalSpy changed(&source, &TileSource::changed);
        // retry() is called by hand instead of waiting the minute. It emits changed once and lets
        // the next tile() send a request again, which fails and marks the server down without a
        // second log line.
        source.retry();
        QCOMPARE(changed.size(), 1);
        source.tile({2, 3, 1});
        QCOMPARE(source.requestsInFlight(), 1);
        QTRY_VERIFY(source.serverDown());
        QCOMPARE(log.size(), 1);
    }

    void theOldestTilesGoFirst()
    {
        QTemporaryDir root;
        // A tile of another server, written long ago, counts as well.
        QDir(root.path()).mkpath(QStringLiteral("other"));
        QFile old(root.filePath(QStringLiteral("other/9-9-9.tile")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100, 'o'));
        // The other server's file is dated 30 days back, so it is older than anything written
        // below.
        old.setFileTime(QDateTime::currentDateTime().addDays(-30),
                        QFileDevice::FileModificationTime);
        old.close();
        // Folder "mine" sits under the shared root, and the 350-byte limit counts every file under
        // that root, including the other server's.
        TileDiskCache cache(root.path(), QStringLiteral("mine"), 350);
        QVERIFY(cache.write({1, 0, 0}, QByteArray(100, 'a')));
        QVERIFY(cache.write({1, 1, 0}, QByteArray(100, 'b')));
        QVERIFY(cache.write({1, 0, 1}, QByteArray(100, 'c')));
        // The old file plus three 100-byte writes would make 400 bytes, over 350, so the
        // 30-day-old file goes first and leaves 300.
        QVERIFY(!QFile::exists(old.fileName()));
        QCOMPARE(cache.totalBytes(), 300);
        // A fourth write would make 400, so the oldest of the three, {1, 0, 0}, is dropped.
        QVERIFY(cache.write({1, 1, 1}, QByteArray(100, 'd')));
        // An evicted tile reads back as an empty array.
        QVERIFY(cache.read({1, 0, 0}).isEmpty());
        QCOMPARE(cache.read({1, 1, 0}), QByteArray(100, 'b'));
        QCOMPARE(cache.read({1, 1, 1}), QByteArray(100, 'd'));
        // Written again, a tile is young again.
        QVERIFY(cache.write({1, 1, 0}, QByteArray(100, 'B')));
        // After {1, 1, 0} is rewritten, the oldest tile is {1, 0, 1}, so writing {2, 0, 0} evicts
        // it and keeps the total at 300.
        QVERIFY(cache.write({2, 0, 0}, QByteArray(100, 'e')));
        QVERIFY(cache.read({1, 0, 1}).isEmpty());
        QCOMPARE(cache.read({1, 1, 0}), QByteArray(100, 'B'));
        QCOMPARE(cache.totalBytes(), 300);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestTileServerSource test;
    // Runs every private slot of the test object in turn, calling init before each one.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tileserversource.moc"
