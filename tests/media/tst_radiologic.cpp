/*
 * Checks the web radio's text and address rules without playing anything: parsing the station
 * list, finding a station picture for a title, cleaning titles and building log lines, the rate
 * text, which addresses count as streams or playlists, and the first stream entry in a downloaded
 * playlist. Each slot calls the radio functions directly. For every row, pictureWalk builds its
 * folder of empty files in a fresh temporary directory.
 */
#include "core/dateformat.h"
#include "media/radiologic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

class TestRadioLogic : public QObject
{
    Q_OBJECT
private slots:
    void stations()
    {
        // Lines without '=' or with nothing before it are dropped, and a repeated name is kept as
        // an entry of its own, giving three stations.
        const QList<radio::Station> list =
            radio::parseStations({"One=http://a/1", "no equals sign", "=http://nameless",
                                  "Two=http://b/x?a=b", "One=http://a/2"});
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(1).address, QStringLiteral("http://b/x?a=b")); // first "=" splits
        QCOMPARE(radio::addressOf(list, QStringLiteral("One")), QStringLiteral("http://a/1"));
        QCOMPARE(radio::addressOf(list, QStringLiteral("Three")), QString());
    }

    void pictureWalk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("match");
        QTest::newRow("any case") << QStringLiteral("ALPHA artist - First Light") << 1;
        // Both names occur in this text; the earlier picture in the sorted list, Alpha Artist at
        // index 1, wins over Beta Band at index 2.
        QTest::newRow("first in order wins") << QStringLiteral("Alpha Artist & Beta Band") << 1;
        QTest::newRow("none") << QStringLiteral("Gamma - Third") << -1;
        // A picture's name without .jpg can match inside a longer text, here a station name
        // followed by another word.
        QTest::newRow("station name") << QStringLiteral("Velmo Demo Radio") << 3;
    }
    void pictureWalk()
    {
        QFETCH(QString, text);
        QFETCH(int, match);
        QTemporaryDir dir;
        for (const char *name :
             {"Beta Band.jpg", "Alpha Artist.JPG", ".jpg", "Velmo Demo.jpg", "Notes.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A folder whose name ends in .jpg is not a picture and stays out of the list, as does the
        // text file.
        QDir(dir.path()).mkdir(QStringLiteral("Folder.jpg"));
        const QStringList pictures = radio::pictureNames(dir.path());
        // Names ending in .jpg in any case are kept and come back sorted, so the indexes in the
        // rows refer to this order.
        QCOMPARE(pictures,
                 QStringList({".jpg", "Alpha Artist.JPG", "Beta Band.jpg", "Velmo Demo.jpg"}));
        QCOMPARE(radio::matchPicture(pictures, text), match);
    }

    void titlesAndLogEntries()
    {
        // Each control character, carriage return, newline, tab and DEL alike, becomes one space,
        // so the text keeps its length.
        QCOMPARE(radio::plainTitle(QStringLiteral("A\r\nB\tC\x7f")), QStringLiteral("A  B C "));
        // Without a picture, the entry says so and ends in a space; with one, the title and the
        // picture path are joined by a space.
        QCOMPARE(radio::logEntry(QStringLiteral("Beta Band - Second Wind"), {}),
                 QStringLiteral("### no image found in stars dir for Beta Band - Second Wind "));
        QCOMPARE(radio::logEntry(QStringLiteral("T"), QStringLiteral("/p/stars/A.jpg")),
                 QStringLiteral("T /p/stars/A.jpg"));
        // Bracketed texts neither look up a picture nor go in the log; a plain http address is
        // looked up but not logged, and neither http nor https addresses are logged.
        QVERIFY(!radio::looksUpPicture(QStringLiteral("[Velmo demo station]")));
        QVERIFY(!radio::logsTitle(QStringLiteral("[Velmo demo station]")));
        QVERIFY(radio::looksUpPicture(QStringLiteral("http://127.0.0.1/demo")));
        QVERIFY(!radio::logsTitle(QStringLiteral("http://127.0.0.1/demo")));
        QVERIFY(!radio::logsTitle(QStringLiteral("https://127.0.0.1/demo")));
        QVERIFY(radio::logsTitle(QStringLiteral("Alpha Artist - First Light")));
        const QLocale c(QLocale::German, QLocale::Germany);
        // The line holds the date in the locale's short form, then the date again with the time,
        // then the entry.
        QCOMPARE(radio::logLine(QDateTime(QDate(2026, 12, 13), QTime(7, 5, 9)), c,
                                QStringLiteral("entry")),
                 QStringLiteral("13.12.2026 13.12.2026 07:05:09 entry"));
    }

    void rates_data()
    {
        QTest::addColumn<int>("nominal");
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("text");
        // A nominal rate takes precedence over a measured one, so the 192 row ignores its 130000.
        QTest::newRow("128 at 44.1") << 128000 << 0 << 44100 << "128 kB/sec  44 kHz";
        QTest::newRow("192 at 48") << 192000 << 130000 << 48000 << "192 kB/sec  48 kHz";
        // Without a nominal rate the measured one is used and rounded to whole kilobits: 127600
        // gives 128, not 127.
        QTest::newRow("measured, rounded") << 0 << 127600 << 22050 << "128 kB/sec  22 kHz";
        // With no rate known, both parts still show, as zeros.
        QTest::newRow("unknown") << 0 << 0 << 0 << "0 kB/sec  0 kHz";
    }
    void rates()
    {
        QFETCH(int, nominal);
        QFETCH(int, measured);
        QFETCH(int, rate);
        QFETCH(QString, text);
        QCOMPARE(radio::rateText(radio::kilobits(nominal, measured), radio::kilohertz(rate)), text);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<bool>("playlist");
        // Only http and https count as streams; a path ending in .pls or .m3u, in any case and
        // before any query, also marks a playlist.
        QTest::newRow("http") << "http://127.0.0.1:47810/demo" << true << false;
        QTest::newRow("https pls") << "https://host/list.PLS" << true << true;
        QTest::newRow("m3u with query") << "http://host/a.m3u?x=1" << true << true;
        // File, mms and drive-letter addresses are not streams, and none of them counts as a
        // playlist either.
        QTest::newRow("file") << "file:///home/x.mp3" << false << false;
        QTest::newRow("mms") << "mms://host/x" << false << false;
        QTest::newRow("windows path") << "C:\\music\\x.mp3" << false << false;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, stream);
        QFETCH(bool, playlist);
        const QUrl url(address, QUrl::StrictMode);
        QCOMPARE(radio::isStreamAddress(url), stream);
        QCOMPARE(radio::looksLikePlaylist(url), playlist);
    }

    void playlists_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("entry");
        QTest::newRow("pls") << QByteArray("[playlist]\r\nNumberOfEntries=2\r\nTitle1=x\r\n"
                                           "File1=http://127.0.0.1:1/a\r\nFile2=http://b/\r\n")
                             << "http://127.0.0.1:1/a";
        QTest::newRow("m3u") << QByteArray("#EXTM3U\n#EXTINF:-1,Demo\nhttps://h/s.mp3\n")
                             << "https://h/s.mp3";
        // Entries that are not http or https addresses, such as file URLs and local paths, are
        // skipped, so the first web address wins and a list of local entries only gives nothing.
        QTest::newRow("file entry first") << QByteArray("File1=file:///etc/passwd\n"
                                                        "File2=http://h/ok\n")
                                          << "http://h/ok";
        QTest::newRow("only files") << QByteArray("[playlist]\nFile1=C:\\music\\a.mp3\n"
                                                  "File2=/etc/passwd\n")
                                    << "";
        // Binary data that is no playlist gives an empty URL, compared here as an empty string.
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << "";
    }
    void playlists()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, entry);
        QCOMPARE(radio::firstStreamEntry(body).toString(), entry);
    }
};

QTEST_GUILESS_MAIN(TestRadioLogic)
#include "tst_radiologic.moc"
