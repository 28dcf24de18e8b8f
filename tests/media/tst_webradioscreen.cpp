/*
 * Drives the web radio screen through the whole application. Most tests use a fake stream player:
 * the test sets the player's next status, then fires the screen's WinampTimer so the screen reads
 * that status once. The last group uses the real player against an IcyServer station that runs
 * inside the test. The Shell fixture writes the station list and pictures into a temporary home,
 * installs the player factories only while the Application is built, and gives tests key presses,
 * slide finishing and log reading. Each test builds its own Shell, so only the cached MP3 bytes
 * are shared between tests.
 */
#include "controls/movepanel.h"
#include "controls/textlistbox.h"
#include "core/core.h"
#include "core/dateformat.h"
#include "core/keycodes.h"
#include "core/timers.h"
#include "input/dispatcher.h"
#include "media/audioscreen.h"
#include "media/mediamodule.h"
#include "media/radioscreen.h"
#include "media/radiotuner.h"
#include "media/videoplayerscreen.h"
#include "online/onlineip.h"
#include "online/onlinemodule.h"
#include "online/rssscreen.h"
#include "platform/gststreamplayer.h"
#include "shell/application.h"
#include "support/fakeaudioengine.h"
#include "support/fakeplatform.h"
#include "support/fakestreamplayer.h"
#include "support/icyserver.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {

using Status = StreamPlayer::Status;
using State = StreamPlayer::State;

// A fixed clock, handed to the screen through radio->now, so every log line carries a known
// timestamp that logged() can rebuild.
const QDateTime kNow(QDate(2026, 12, 13), QTime(7, 15, 0));

// Writes a small solid-colour JPEG at path, so a station or an artist has a picture for the screen
// to find.
void picture(const QString &path)
{
    // The picture's folder is created first, so the save does not fail because a folder is
    // missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, "JPG"));
}

// The whole shell on a fake stream player (or the real one, when asked),
// with its own station list and pictures.
struct Shell
{
    // The application's home folder, which QTemporaryDir removes together with the Shell.
    QTemporaryDir home;
    FakePlatform fake;
    std::unique_ptr<Application> app;
    // This stays null with the real player, because the qobject_cast to FakeStreamPlayer fails;
    // played() checks for that.
    FakeStreamPlayer *player = nullptr;
    WebRadioScreen *radio = nullptr;

    // The order matters: files are written and the factories installed before the Application
    // exists, and FormCreate runs only after that.
    explicit Shell(const QStringList &stations, bool realPlayer = false)
    {
        seedTestFolder(home.path());
        // Each station is one name=address line; the file is truncated, so only this test's
        // stations are listed.
        QFile list(home.filePath(QStringLiteral("url/stations.ini")));
        list.open(QIODevice::WriteOnly | QIODevice::Truncate);
        list.write(stations.join(QLatin1Char('\n')).toUtf8());
        list.close();
        // Removing the log means logLines() sees only entries written during this test.
        QFile::remove(home.filePath(QStringLiteral("url/webradio.log")));
        picture(home.filePath(QStringLiteral("stations/Velmo Demo.jpg")));
        picture(home.filePath(QStringLiteral("stars/Alpha Artist.jpg")));
        MediaModule::engineFactory = [](QObject *parent) { return new FakeAudioEngine(parent); };
        if (realPlayer)
            MediaModule::streamPlayerFactory = [](QObject *parent) {
                return new GstStreamPlayer({true, 1}, parent);
            };
        else
            MediaModule::streamPlayerFactory = [](QObject *parent) {
                return new FakeStreamPlayer(parent);
            };
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        // The factories are cleared once the Application is built, so they serve only this
        // construction.
        MediaModule::engineFactory = nullptr;
        MediaModule::streamPlayerFactory = nullptr;
        app->FormCreate();
        player = qobject_cast<FakeStreamPlayer *>(app->media().streamPlayer());
        radio = app->media().radio();
        // The clock is set after FormCreate, because the radio screen exists only from then on.
        radio->now = [] { return kNow; };
    }
    TBMW7erMovePanel *list() { return radio->mover(QStringLiteral("InternetradioMover")); }
    TBMW7erMovePanel *playerPanel() { return radio->mover(QStringLiteral("WebradioPlayerMover")); }
    void press(quint16 key) { app->dispatcher().PressKey(key); }
    // The media menu's radio item, as its row does.
    void enter()
    {
        app->SetScreen(pageOf(ScreenId::Webradio));
        list()->MoveIn();
        finishSlide(list());
    }
    // C on the station wheel: the wheel turns, then its back event plays.
    void playRow(int row)
    {
        // The row is picked directly. F3 then C stand for the wheel being turned and then pressed,
        // as the comment above says.
        radio->BMW7erListbox_webradio->setItemIndex(row);
        const int before = played();
        press(vk::F3);
        press(vk::C);
        // Two outcomes end the wait: a new address handed to the fake, or the channel label
        // showing the row's name. The second covers the real player, where played() stays 0, and
        // addresses the screen refuses.
        QTRY_VERIFY(played() > before ||
                    radio->channel->text() == radio->BMW7erListbox_webradio->itemText(row));
        finishSlide(playerPanel());
    }
    // Counts the addresses handed to the fake player; it is 0 with the real player.
    int played() const { return player ? int(player->played.size()) : 0; }
    // The station says this at the next tick of WinampTimer.
    void says(const Status &status)
    {
        // The status waits in pending until the timer fires, so each call delivers exactly one
        // status.
        player->pending = status;
        radio->WinampTimer->fire();
    }
    // Builds a Playing status. With the defaults, 128000 and 44100 appear as "128 kB/sec  44 kHz",
    // since both are divided by 1000 and cut to whole numbers.
    static Status playing(const QString &title, int nominal = 128000, int rate = 44100)
    {
        Status s;
        s.state = State::Playing;
        s.title = title;
        s.name = QStringLiteral("Velmo Demo");
        s.nominalBitrate = nominal;
        s.sampleRate = rate;
        return s;
    }
    QStringList logLines() const
    {
        QFile f(home.filePath(QStringLiteral("url/webradio.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Log lines end in CR LF. Empty pieces are skipped, so a trailing CR LF adds no empty
        // entry, and a missing log gives an empty list.
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QString picturePath(const char *name) const
    {
        // The picture path exactly as the log writes it, with forward slashes.
        return home.path() + QStringLiteral("/stars/") + QLatin1String(name);
    }
};

QString logged(const QString &entry)
{
    // The expected prefix is the short system-locale date, that date again, then the fixed time
    // 07:15:00 of kNow, and then the entry.
    const QString date =
        QLocale::system().toString(kNow.date(), shortDateFormatOf(QLocale::system()));
    return date + u' ' + date + QStringLiteral(" 07:15:00 ") + entry;
}

// The first and third stations share a name but have different addresses, which lets a test show
// that a repeated name plays the first entry's address.
const QStringList kStations = {"Velmo Demo Radio=http://127.0.0.1:9/demo",
                               "Other Station=http://127.0.0.1:9/other",
                               "Velmo Demo Radio=http://127.0.0.1:9/second"};

QByteArray &mp3()
{
    // Built once on first use and reused by every real-player test.
    static QByteArray bytes = makeMp3(3);
    return bytes;
}

} // namespace

// Each slot builds a fresh Shell, so no station, log or diagnostic line carries over from one test
// to the next.
class TestWebRadioScreen : public QObject
{
    Q_OBJECT
private slots:
    // A station from the list plays: its picture, then connecting,
    // buffering, the titles with their pictures and the rates; the log
    // gets each new title once in its two forms.
    void aStationPlaysAndLogsItsTitles()
    {
        Shell s(kStations);
        QCOMPARE(s.radio->BMW7erListbox_webradio->items(),
                 QStringList({"Velmo Demo Radio", "Other Station", "Velmo Demo Radio"}));
        s.enter();
        s.playRow(2); // the second line of a name plays the first one's address
        // Exactly one address went to the player: the first entry's, although row 2 was chosen.
        QCOMPARE(s.player->played, QList<QUrl>{QUrl("http://127.0.0.1:9/demo")});
        QCOMPARE(s.radio->channel->text(), QStringLiteral("Velmo Demo Radio"));
        QVERIFY(s.radio->Image38->isVisibleTo(s.playerPanel()));
        QVERIFY(s.list()->isHidden());
        QCOMPARE(s.radio->Label102->text(), QStringLiteral("Connecting..."));
        // While the station connects, the screen polls the player every 200 ms.
        QCOMPARE(s.radio->WinampTimer->interval(), 200);

        Status buffering;
        buffering.state = State::Buffering;
        buffering.bufferPercent = 40;
        s.says(buffering);
        QCOMPARE(s.radio->Label102->text(), QStringLiteral("Buffering 40 %"));
        // Buffering shows its percentage but leaves the title empty.
        QCOMPARE(s.radio->Label100->text(), QString());

        s.says(Shell::playing(QStringLiteral("Alpha Artist - First Light")));
        QCOMPARE(s.radio->Label100->text(), QStringLiteral("Alpha Artist - First Light"));
        QVERIFY(s.radio->Image39->isVisibleTo(s.playerPanel()));
        // 128000 and 44100 become 128 and 44 in the rate label.
        QCOMPARE(s.radio->Label102->text(), QStringLiteral("128 kB/sec  44 kHz"));
        s.radio->WinampTimer->fire(); // the same title again: not logged again
        // A bracketed title hides the artist picture, and the expected log list below shows that
        // it is not logged.
        s.says(Shell::playing(QStringLiteral("[Velmo demo station]")));
        QVERIFY(!s.radio->Image39->isVisibleTo(s.playerPanel()));
        // Beta Band has no picture in the stars folder, so its log entry is the "no image found"
        // line; the rates follow the new status.
        s.says(Shell::playing(QStringLiteral("Beta Band - Second Wind"), 192000, 48000));
        QCOMPARE(s.radio->Label102->text(), QStringLiteral("192 kB/sec  48 kHz"));
        // No title tag: the name, looked up but not logged; a title that is
        // an address likewise.
        s.says(Shell::playing(QString()));
        // With no title, the label falls back to the stream's name.
        QCOMPARE(s.radio->Label100->text(), QStringLiteral("Velmo Demo"));
        s.says(Shell::playing(QStringLiteral("http://alpha artist.example/")));
        QVERIFY(s.radio->Image39->isVisibleTo(s.playerPanel()));
        // A title with CR LF is one title and one log line.
        s.says(Shell::playing(QStringLiteral("Alpha Artist - First\r\nLight")));
        // The CR LF inside a title becomes two spaces, so the title stays on one label line and
        // one log line.
        QCOMPARE(s.radio->Label100->text(), QStringLiteral("Alpha Artist - First  Light"));

        const QString alpha = s.picturePath("Alpha Artist.jpg");
        // There are three entries: the first title with its picture path, Beta Band's no-image
        // line ending in a space, and the joined CR LF title. That title differs from the first by
        // its double space, so it is logged as a new title.
        QCOMPARE(
            s.logLines(),
            QStringList({logged("Alpha Artist - First Light " + alpha),
                         logged("### no image found in stars dir for Beta Band - Second Wind "),
                         logged("Alpha Artist - First  Light " + alpha)}));
        // Nothing failed, so the diagnostic list stays empty.
        QVERIFY(s.radio->Memo1.isEmpty());
    }

    // Each failure shows its text, clears the rates and the artist's
    // picture, and writes "NOT PLAYING" once; the next station clears it.
    void failuresAreShownInWords_data()
    {
        // The failure kind is carried as an int and cast back to StreamPlayer::Failure in the
        // test.
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        using F = StreamPlayer::Failure;
        // NoAnswer has no HTTP status, so 0 is passed; only the 404 row puts its status number
        // into the text.
        QTest::newRow("no answer") << int(F::NoAnswer) << 0 << "Station does not answer";
        QTest::newRow("404") << int(F::HttpStatus) << 404 << "Station answered HTTP 404";
        QTest::newRow("not audio") << int(F::NotAudio) << 200 << "Not an audio stream";
        QTest::newRow("lost") << int(F::Lost) << 200 << "Connection to the station lost";
    }
    void failuresAreShownInWords()
    {
        QFETCH(int, failure);
        QFETCH(int, status);
        QFETCH(QString, text);
        Shell s(kStations);
        s.enter();
        s.playRow(0);
        s.says(Shell::playing(QStringLiteral("Alpha Artist - First Light")));
        Status failed;
        failed.state = State::Failed;
        failed.failure = StreamPlayer::Failure(failure);
        failed.httpStatus = status;
        // The failed status stays pending across five ticks, to show that repeated failures add
        // only one diagnostic line.
        s.player->pending = failed;
        for (int i = 0; i < 5; ++i)
            s.radio->WinampTimer->fire();
        QCOMPARE(s.radio->Label100->text(), text);
        QCOMPARE(s.radio->Label102->text(), QString());
        QVERIFY(!s.radio->Image39->isVisibleTo(s.playerPanel()));
        QCOMPARE(s.radio->Memo1, QStringList{"NOT PLAYING"});
        // Read on the news page's diagnostic memo.
        QCOMPARE(s.app->online().rss()->Memo1->toPlainText(), QStringLiteral("NOT PLAYING"));
        QVERIFY(!s.radio->radioPlaying());

        // The next station starts clean: no title, picture, rates or last title.
        s.press(vk::F3);
        s.press(vk::Q);
        QTRY_VERIFY(s.playerPanel()->isMovingOut() || s.playerPanel()->isParked());
        finishSlide(s.playerPanel());
        s.playRow(1);
        // Choosing another station clears the old title and LastRadioTitle before any status
        // arrives.
        QCOMPARE(s.radio->Label100->text(), QString());
        QCOMPARE(s.radio->LastRadioTitle, QString());
        s.says(Shell::playing(QStringLiteral("Alpha Artist - First Light")));
        // There are two log lines, one per station, because the remembered title was cleared when
        // the station changed.
        QCOMPARE(s.logLines().size(), 2); // the same title, new station: logged again
        s.player->pending = failed;
        s.radio->WinampTimer->fire();
        // A failure on the new station adds a second "NOT PLAYING", so the once-only rule holds
        // per station.
        QCOMPARE(s.radio->Memo1, QStringList({"NOT PLAYING", "NOT PLAYING"}));
    }

    void theDiagnosticListKeepsTheNewestLines()
    {
        Shell s(kStations);
        // The list is filled to its limit with "0", "1", and so on. One more line must push out
        // "0", leaving "1" first and the failure last.
        for (int i = 0; i < WebRadioScreen::kMemo1Lines; ++i)
            s.radio->Memo1 << QString::number(i);
        s.enter();
        s.playRow(0);
        Status failed;
        failed.state = State::Failed;
        s.says(failed);
        QCOMPARE(s.radio->Memo1.size(), WebRadioScreen::kMemo1Lines);
        QCOMPARE(s.radio->Memo1.first(), QStringLiteral("1"));
        QCOMPARE(s.radio->Memo1.last(), QStringLiteral("NOT PLAYING"));
    }

    // Addresses that are no web addresses never reach the player.
    void unsupportedAddresses()
    {
        // A file address and a drive path: neither is a web address, so neither may reach the
        // player.
        Shell s({"Local=file:///etc/passwd", "Windows=C:\\radio\\x.pls"});
        s.enter();
        for (int row : {0, 1}) {
            s.playRow(row);
            // The extra tick lets the refusal text appear in the title label.
            s.radio->WinampTimer->fire();
            QCOMPARE(s.radio->Label100->text(), QStringLiteral("Unsupported station address"));
            s.press(vk::F3);
            s.press(vk::Q);
            // Waits until the player panel starts to leave its resting place, then finishes the
            // slide so the next row starts from the list.
            QTRY_VERIFY(!s.playerPanel()->isResting());
            finishSlide(s.playerPanel());
        }
        QVERIFY(s.player->played.isEmpty());
    }

    // One source at a time: a station stops the music and the film; music
    // stops the station.
    void oneSourceAtATime()
    {
        Shell s(kStations);
        // The engine built by the Shell's factory is the fake, so its played list can be counted.
        auto *engine = qobject_cast<FakeAudioEngine *>(s.app->media().engine());
        const QString title = s.home.filePath(QStringLiteral("song.mp3"));
        QFile(title).open(QIODevice::WriteOnly);
        // An empty file is created just before this call and is played through the fake engine.
        QVERIFY(s.app->media().audio()->PlayMP3File(title, false));
        QVERIFY(s.app->media().audioPlayingOrPaused());
        s.enter();
        s.playRow(0);
        QVERIFY(!s.app->media().audioPlayingOrPaused());
        // A film playing when a station starts stops at once.
        const QString film = s.home.filePath(QStringLiteral("film.avi"));
        QFile(film).open(QIODevice::WriteOnly);
        s.app->media().filmPlayer()->PlayVideoFile(film, false);
        QVERIFY(s.app->media().movieActive());
        // PlayStation is called directly while the film plays, so the station start alone must
        // stop the film.
        s.radio->PlayStation();
        QVERIFY(!s.app->media().movieActive());
        QVERIFY(!s.app->media().audioPlayingOrPaused());
        s.says(Shell::playing(QStringLiteral("Alpha Artist - First Light")));
        // The player's stop count is taken before the music starts. A higher count afterwards
        // shows that the music stopped the station.
        const int stops = s.player->stops;
        QVERIFY(s.app->media().audio()->PlayMP3File(title, false));
        QVERIFY(s.player->stops > stops);
        QVERIFY(!s.radio->WinampTimer->isActive());
        QVERIFY(!s.radio->radioPlaying());
        // There are two PlayMP3File calls, so the fake engine must have at least two entries.
        QVERIFY(engine->played.size() >= 2);
    }

    // Page 17's keys: the list steps without wrap; Q on the player shows
    // the list and keeps the station; back on the screen the player slides
    // in again; Home stops; Q on the list leaves for the media menu.
    void keys()
    {
        Shell s(kStations);
        s.app->core().DebugMode = true;
        s.enter();
        // F9 at the first row leaves the index at 0: the list does not wrap.
        s.press(vk::F9);
        QCOMPARE(s.radio->BMW7erListbox_webradio->itemIndex(), 0);
        s.press(vk::F8);
        s.press(vk::F8);
        s.press(vk::F8);
        // Three F8 presses from row 0 stop at row 2, the last of three stations.
        QCOMPARE(s.radio->BMW7erListbox_webradio->itemIndex(), 2);
        s.press(vk::F9);
        QCOMPARE(s.radio->BMW7erListbox_webradio->itemIndex(), 1);
        s.press(vk::F3);
        s.press(vk::C);
        // C plays the station under the cursor, row 1, and this is the first address the player
        // gets.
        QTRY_COMPARE(s.player->played.size(), 1);
        QCOMPARE(s.radio->channel->text(), QStringLiteral("Other Station"));
        finishSlide(s.playerPanel());
        s.says(Shell::playing(QStringLiteral("Beta Band - Second Wind")));

        s.press(vk::F8); // the player is in: turns do nothing
        QCOMPARE(s.radio->BMW7erListbox_webradio->itemIndex(), 1);
        s.press(vk::F3);
        s.press(vk::Q);
        // Q on the player only slides it out: the station and its poll timer keep running, as the
        // next checks show.
        QTRY_VERIFY(s.playerPanel()->isMovingOut());
        finishSlide(s.playerPanel());
        QVERIFY(!s.list()->isHidden());
        QVERIFY(s.radio->radioPlaying());
        QVERIFY(s.radio->WinampTimer->isActive());

        s.press(vk::F3);
        s.press(vk::Q);
        // Q on the list slides the list out, and the application returns to the media page.
        QTRY_VERIFY(s.list()->isMovingOut());
        finishSlide(s.list());
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::Media));
        s.enter(); // the station still plays: the player comes back
        QVERIFY(s.playerPanel()->isMovingIn());
        finishSlide(s.playerPanel());
        s.press(vk::F3);
        // Home stops the station: the panel leaves, the timer stops and the player reports
        // Stopped.
        s.press(vk::Home);
        QTRY_VERIFY(s.playerPanel()->isMovingOut());
        finishSlide(s.playerPanel());
        QVERIFY(!s.radio->radioPlaying());
        QVERIFY(!s.radio->WinampTimer->isActive());
        QCOMPARE(s.player->status().state, State::Stopped);
    }

    // The media menu's radio item opens the screen only while online.
    void entersOnlyOnline()
    {
        Shell s(kStations);
        // A network value of 20 followed by a watch tick makes the shell count as offline for the
        // next presses.
        s.fake.connection.network = 20;
        s.app->online().onlineWatch().tick();
        s.app->SetScreen(pageOf(ScreenId::Media));
        s.press(vk::F8);
        s.press(vk::F8);
        s.press(vk::F3);
        s.press(vk::C);
        // A fixed wait, because the check here is that nothing happens: the screen must still be
        // the media page afterwards.
        QTest::qWait(600);
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::Media));
        // A network value of 70 and another tick make the shell online, and the same keys now open
        // the radio screen.
        s.fake.connection.network = 70;
        s.app->online().onlineWatch().tick();
        s.press(vk::F3);
        s.press(vk::C);
        QTRY_COMPARE(s.app->currentScreen(), pageOf(ScreenId::Webradio));
        QTRY_VERIFY(s.list()->isResting());
    }

    // The program's end stops the station.
    void closingStopsTheStation()
    {
        Shell s(kStations);
        s.enter();
        s.playRow(0);
        s.app->restartpanelClick(); // closes the player as the restart does
        QVERIFY(!s.radio->radioPlaying());
        QVERIFY(!s.radio->WinampTimer->isActive());
    }

    // --- the real player, against a station made here ---

    // The demo station's titles, pictures and rates through the real player.
    void realStation()
    {
        // The station serves the cached MP3 bytes and sends its three titles in turn.
        IcyServer station(mp3());
        station.name = "Velmo Demo";
        station.titles = {"Alpha Artist - First Light", "[Velmo demo station]",
                          "Beta Band - Second Wind"};
        station.titleEvery = 2;
        // The real player is used, so s.player is null and checks go through the screen's labels
        // and the log.
        Shell s({QStringLiteral("Velmo Demo Radio=") + station.url()}, true);
        s.enter();
        s.playRow(0);
        // Up to 30 s is allowed for the third title, which by then has followed the first two
        // through the real player.
        QTRY_COMPARE_WITH_TIMEOUT(s.radio->Label100->text(),
                                  QStringLiteral("Beta Band - Second Wind"), 30000);
        QCOMPARE(s.radio->Label102->text(), QStringLiteral("128 kB/sec  44 kHz"));
        const QStringList lines = s.logLines();
        QVERIFY(lines.contains(
            logged("Alpha Artist - First Light " + s.picturePath("Alpha Artist.jpg"))));
        QVERIFY(
            lines.contains(logged("### no image found in stars dir for Beta Band - Second Wind ")));
        // The bracketed title never appears in the log, not even in part.
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("[Velmo")));
    }

    // Playlists by name or by content type: the first web entry plays;
    // a file entry or an oversized list is refused.
    void playlists_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("plays");
        // Rows give the request path, the content type, the padding size (-1 means the entry names
        // a file) and whether the station should play.
        QTest::newRow("pls by name") << "/list.pls" << QByteArray("text/plain") << 0 << true;
        QTest::newRow("by content type") << "/list" << QByteArray("audio/x-scpls") << 0 << true;
        QTest::newRow("naming a file")
            << "/file.m3u" << QByteArray("audio/x-mpegurl") << -1 << false;
        // The 100 KiB padding makes the list too large, so the station is refused.
        QTest::newRow("100 KiB") << "/big.pls" << QByteArray("audio/x-scpls") << 100 * 1024
                                 << false;
    }
    void playlists()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, type);
        QFETCH(int, size);
        QFETCH(bool, plays);
        IcyServer station(mp3());
        station.titles = {"Alpha Artist - First Light"};
        station.titleEvery = 1;
        // A size of -1 makes the playlist's only entry a local file; any other size points the
        // entry at the test station's own stream.
        const QByteArray entry =
            size < 0 ? QByteArray("File1=/etc/passwd\n") : "File1=" + station.url().toUtf8() + "\n";
        // Requests for /stream return false, so the server streams audio for them; every other
        // path gets the playlist body and the connection is closed.
        station.route = [&](QTcpSocket *socket, const QByteArray &requested) {
            if (requested == "/stream")
                return false;
            // The playlist is padded with size '#' characters before its entry, so the 100 KiB row
            // tests the size limit and the others add nothing.
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\n\r\n[playlist]\n" +
                          QByteArray(qMax(size, 0), '#') + "\n" + entry);
            socket->disconnectFromHost();
            return true;
        };
        Shell s({QStringLiteral("Listed=") + station.url(path)}, true);
        s.enter();
        s.playRow(0);
        const QString want = plays ? QStringLiteral("Alpha Artist - First Light")
                                   : QStringLiteral("Unsupported station address");
        // A refused playlist ends in the same text as an unsupported address.
        QTRY_COMPARE_WITH_TIMEOUT(s.radio->Label100->text(), want, 30000);
    }

    // Each failing station ends in its text, and a key pressed while it
    // connects is handled at once, before the failure arrives.
    void realFailures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        using M = IcyServer::Mode;
        // -1 selects no IcyServer mode; the test instead builds an address whose port has nobody
        // listening.
        QTest::newRow("closed port") << -1 << "Station does not answer";
        QTest::newRow("404") << int(M::Status404) << "Station answered HTTP 404";
        QTest::newRow("text/html") << int(M::Html) << "Not an audio stream";
        QTest::newRow("non-HTTP bytes") << int(M::Garbage) << "Station does not answer";
        QTest::newRow("silent after accept") << int(M::Silent) << "Station does not answer";
        QTest::newRow("drop after 96 KiB") << int(M::DropAfter) << "Connection to the station lost";
    }
    void realFailures()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        IcyServer station(mp3());
        QString address = station.url();
        if (mode < 0) {
            // The server only takes a free port number. It is destroyed at the end of this block,
            // so the address then points at a closed port.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            address = QStringLiteral("http://127.0.0.1:%1/stream").arg(closed.serverPort());
        } else {
            station.mode = IcyServer::Mode(mode);
            // The drop limit applies only in DropAfter mode; other modes ignore it.
            station.dropAfter = 96 * 1024;
        }
        // A second station is listed so the list has somewhere to go after the failing one.
        Shell s({QStringLiteral("Failing=") + address, "Other=http://127.0.0.1:9/x"}, true);
        s.enter();
        s.playRow(0);
        // In Silent mode the server accepts but never answers. This leaves time to press Q while
        // the station is still connecting.
        if (mode == int(IcyServer::Mode::Silent)) {
            // Q on the player while it connects: the list is back at once.
            QTRY_VERIFY(!station.requests.isEmpty());
            s.press(vk::F3);
            s.press(vk::Q);
            QTRY_VERIFY(s.playerPanel()->isMovingOut());
            QCOMPARE(s.radio->Label100->text(), QString());
            // The list returns while the station is still counted as playing, because its failure
            // has not come in yet.
            QVERIFY(s.radio->radioPlaying());
        }
        QTRY_COMPARE_WITH_TIMEOUT(s.radio->Label100->text(), text, 30000);
        QCOMPARE(s.radio->Label102->text(), QString());
        // Whichever way the station fails, it ends with empty rates and a single "NOT PLAYING".
        QCOMPARE(s.radio->Memo1, QStringList{"NOT PLAYING"});
    }
};

QTEST_MAIN(TestWebRadioScreen)
#include "tst_webradioscreen.moc"
