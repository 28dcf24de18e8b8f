/*
 * Runs GstStreamPlayer against a local IcyServer station and checks what its status reports. Each
 * test sets up the station, builds the player, calls play with the station's address, and then
 * calls tick repeatedly through tickUntil until the status reaches the awaited state or the wait
 * runs out. The cases cover a normal stream in both answer modes, a title holding control
 * characters, each kind of failure, stopping before any answer, and addresses the player turns
 * down inside play.
 */
#include "platform/gststreamplayer.h"
#include "support/icyserver.h"

#include <QElapsedTimer>
#include <QTest>

using namespace velmo;

namespace {

// Upper bound in milliseconds for each tickUntil wait. A passing test returns as soon as its
// condition holds, so only a failing one waits this long.
constexpr int kWait = 20000; // generous: the machine may be busy
using State = StreamPlayer::State;
using Failure = StreamPlayer::Failure;

// Builds the stream bytes on the first call and hands the same buffer to every IcyServer.
// initTestCase makes that first call and checks the size before any test streams it.
QByteArray &mp3()
{
    static QByteArray bytes = makeMp3(3);
    return bytes;
}

// Ticks the player as the screen's timer does until `done` or the wait ends.
template <typename F> bool tickUntil(GstStreamPlayer &player, F done, int ms = kWait)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // The condition is checked right after each tick, so a state set by that tick is seen
        // without another 20 ms pause. qWait keeps the event loop running between ticks.
        player.tick();
        if (done())
            return true;
        QTest::qWait(20);
    }
    // False means the deadline passed. With the default 20000 ms and 20 ms pauses, that is at most
    // about a thousand ticks.
    return false;
}

} // namespace

class TestGstStreamPlayer : public QObject
{
    Q_OBJECT
private slots:
    // Every playback test streams this buffer, so an empty or tiny encoder output would make them
    // all fail for an unrelated reason. The 40000-byte floor catches that here first.
    void initTestCase() { QVERIFY2(mp3().size() > 40000, "lamemp3enc made no MP3"); }

    // Both answers a station gives: titles in turn, its name, the rates.
    void playsAnIcyStream_data()
    {
        // The mode is carried as an int and cast back to IcyServer::Mode in the test body.
        QTest::addColumn<int>("mode");
        QTest::newRow("ICY 200 OK") << int(IcyServer::Mode::Icy);
        QTest::newRow("HTTP/1.0") << int(IcyServer::Mode::Http10);
    }
    void playsAnIcyStream()
    {
        QFETCH(int, mode);
        IcyServer station(mp3());
        station.mode = IcyServer::Mode(mode);
        station.titles = {"Alpha Artist - First Light", "Beta Band - Second Wind"};
        station.titleEvery = 2;
        // The second field is the time-out, as in failures, which shortens it to 1.
        GstStreamPlayer player({true, 15});
        player.play(QUrl(station.url()));
        // play returns before any connection is made, so the state is Connecting straight after
        // the call, with no tick yet.
        QCOMPARE(player.status().state, State::Connecting);
        QVERIFY(tickUntil(player, [&] { return player.status().state == State::Playing; }));
        // The first request the station received must ask for in-stream metadata. It is
        // lower-cased so the header's spelling does not matter. If no request came, value(0) is
        // empty and the check fails.
        QVERIFY(station.requests.value(0).toLower().contains("icy-metadata: 1"));
        // Each title wait starts only after the previous one ended, so the titles must appear in
        // the order the station sends them.
        QVERIFY(tickUntil(player,
                          [&] { return player.status().title == u"Alpha Artist - First Light"; }));
        QVERIFY(
            tickUntil(player, [&] { return player.status().title == u"Beta Band - Second Wind"; }));
        const StreamPlayer::Status &s = player.status();
        QCOMPARE(s.name, QStringLiteral("Test Station"));
        QCOMPARE(s.sampleRate, 44100);
        // The stream may carry no nominal bitrate (0). The measured bitrate of 128000 is then
        // accepted instead. On failure the message shows both numbers.
        QVERIFY2(s.nominalBitrate == 128000 || (s.nominalBitrate == 0 && s.bitrate == 128000),
                 qPrintable(QStringLiteral("%1 %2").arg(s.nominalBitrate).arg(s.bitrate)));
        QCOMPARE(s.httpStatus, 200);
        QCOMPARE(s.contentType, QStringLiteral("audio/mpeg"));
        QVERIFY(player.isPlaying());
        // stop takes effect at once: no tick is needed before the state reads Stopped.
        player.stop();
        QCOMPARE(player.status().state, State::Stopped);
    }

    // A title is outside text: its control characters arrive as sent, for
    // the screen to blank them.
    void aTitleWithCrLfArrivesWhole()
    {
        IcyServer station(mp3());
        station.titles = {"Alpha Artist - First\r\nLight"};
        station.titleEvery = 1;
        GstStreamPlayer player({true, 15});
        player.play(QUrl(station.url()));
        // Waiting on a part of the title lets the loop end once the full title is in. The exact
        // compare after it proves the CR LF pair was passed through, not stripped or split.
        QVERIFY(tickUntil(player, [&] { return player.status().title.contains(u"Light"); }));
        QCOMPARE(player.status().title, QStringLiteral("Alpha Artist - First\r\nLight"));
    }

    // Each way a station fails ends in its own failure, and the player no
    // longer plays.
    void failures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        using M = IcyServer::Mode;
        // Mode -1 is not a station mode. In failures it points the player at a QTcpServer that the
        // test listens on and never serves. A status of 0 means no HTTP answer was read.
        QTest::newRow("closed port") << -1 << int(Failure::NoAnswer) << 0;
        QTest::newRow("404") << int(M::Status404) << int(Failure::HttpStatus) << 404;
        QTest::newRow("text/html") << int(M::Html) << int(Failure::NotAudio) << 200;
        QTest::newRow("non-HTTP bytes") << int(M::Garbage) << int(Failure::NoAnswer) << 0;
        QTest::newRow("silent after accept") << int(M::Silent) << int(Failure::NoAnswer) << 0;
        QTest::newRow("drop after 96 KiB") << int(M::DropAfter) << int(Failure::Lost) << 200;
    }
    void failures()
    {
        QFETCH(int, mode);
        QFETCH(int, failure);
        QFETCH(int, status);
        IcyServer station(mp3());
        QString address = station.url();
        if (mode < 0) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            address = QStringLiteral("http://127.0.0.1:%1/stream").arg(closed.serverPort());
        } else {
            station.mode = IcyServer::Mode(mode);
            // 96 * 1024 = 98304 bytes, the point the DropAfter row names.
            station.dropAfter = 96 * 1024;
        }
        // With the short time-out, the NoAnswer rows reach Failed well inside kWait.
        GstStreamPlayer player({true, 1}); // the time-out, shortened
        bool sounded = false;
        player.play(QUrl(address));
        QVERIFY(tickUntil(player, [&] {
            // Latched: once any tick sees Playing, sounded stays true even after the state moves
            // on to Failed.
            sounded = sounded || player.status().state == State::Playing;
            return player.status().state == State::Failed;
        }));
        // The player's detail text is printed when the failure kind differs.
        QVERIFY2(int(player.status().failure) == failure, qPrintable(player.status().detail));
        QCOMPARE(player.status().httpStatus, status);
        QVERIFY(!player.isPlaying());
        // A drop is a loss only because sound had played.
        QCOMPARE(sounded, failure == int(Failure::Lost));
    }

    // Stopping while the station has not answered returns at once and
    // leaves nothing behind to report later.
    void stopWhileConnecting()
    {
        IcyServer station(mp3());
        station.mode = IcyServer::Mode::Silent;
        GstStreamPlayer player({true, 1});
        player.play(QUrl(station.url()));
        // Waits until the silent station has received the request, so stop lands while the player
        // is connected but unanswered.
        QTRY_VERIFY(!station.requests.isEmpty());
        QElapsedTimer clock;
        clock.start();
        player.stop();
        // stop must not wait on the unanswered connection: it must return within one second.
        QVERIFY(clock.elapsed() < 1000);
        QTest::qWait(1500);
        // A report left running past stop would surface on this tick after the 1500 ms wait and
        // move the state away from Stopped.
        player.tick();
        QCOMPARE(player.status().state, State::Stopped);
    }

    // Rows for a file scheme, an ftp scheme, and an http address without a host.
    void onlyHttpAndHttps_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x.mp3");
        QTest::newRow("no host") << QStringLiteral("http:///x");
    }
    void onlyHttpAndHttps()
    {
        QFETCH(QString, address);
        GstStreamPlayer player({true, 1});
        player.play(QUrl(address));
        // The address is turned down inside play itself: Failed with NoAnswer before any tick.
        QCOMPARE(player.status().state, State::Failed);
        QCOMPARE(player.status().failure, Failure::NoAnswer);
    }
};

QTEST_GUILESS_MAIN(TestGstStreamPlayer)
#include "tst_gststreamplayer.moc"
