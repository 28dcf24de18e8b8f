/*
 * Checks the film screen's pure rules against fixed inputs: time texts, the codec read from a
 * file's header bytes, the list's scroll marks and counter, the choice a video row makes, when a
 * film counts as ended, and how pictures are sized and centred on the page. Most slots pair a
 * _data table with a slot that fetches each row and compares one call's result. The codec rows
 * build their files through fixture in a temporary directory that lives as long as the test
 * object.
 */
#include "media/filmrules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

class TestFilmRules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A file of `size` zero bytes with `bytes` written at `offset`.
    QString fixture(const QString &name, int size, int offset, const QByteArray &bytes,
                    int offset2 = -1, const QByteArray &bytes2 = {})
    {
        // The buffer starts all zero, so any byte a row does not set reads as zero, and each patch
        // swaps exactly bytes.size() bytes, so the file keeps its size.
        QByteArray data(size, '\0');
        // A negative offset leaves that patch out, which is how the zero-bytes row gets an
        // all-zero file and how most rows skip the second patch.
        if (offset >= 0)
            data.replace(offset, bytes.size(), bytes);
        if (offset2 >= 0)
            data.replace(offset2, bytes2.size(), bytes2);
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // If the file cannot be created, the row gets an empty path instead of a file.
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(data);
        return path;
    }

private slots:
    void timeTexts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << "0:00:00";
        QTest::newRow("a minute and five") << 65 << "0:01:05";
        // 3909 s is 3600 + 300 + 9, so 1 h 5 min 9 s; minutes and seconds are padded to two
        // digits, hours are not, as the ten-hours row shows.
        QTest::newRow("over an hour") << 3909 << "1:05:09";
        QTest::newRow("ten hours") << 36000 << "10:00:00";
        // A negative count, as an error answer, prints as the start rather than as a negative
        // time.
        QTest::newRow("error answer") << -20 << "0:00:00";
    }
    void timeTexts()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(movieTimeText(seconds), text);
    }

    void codecs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("codec");
        // The four bytes at offset 112 are read as the codec and shown upper-cased, so xvid
        // becomes XVID.
        QTest::newRow("avi xvid") << fixture("a.avi", 300, 112, "xvid") << "XVID";
        // Four 0xFF bytes give no codec name and fall back to MPG, as the all-zero file below
        // does.
        QTest::newRow("four 255 bytes")
            << fixture("b.mpg", 300, 112, QByteArray(4, char(0xff))) << "MPG";
        // An mp4 brand at offset 140 takes precedence over the bytes at 112, so the result is MP4
        // rather than ABCD.
        QTest::newRow("mp4 brand at 140")
            << fixture("c.mp4", 300, 112, "abcd", 140, "mp4") << "MP4";
        // An MP4's header has zero bytes where an AVI names its codec.
        QTest::newRow("zero bytes") << fixture("d.mp4", 300, -1, {}) << "MPG";
        // Control characters among the four bytes are dropped rather than shown: d, 0x01, v and a
        // newline read as DV.
        QTest::newRow("control bytes dropped")
            << fixture("e.avi", 300, 112, QByteArray("d\x01v\n", 4)) << "DV";
        // A file too short to hold offset 112 and a path with no file behind it both give N/A.
        QTest::newRow("20-byte file") << fixture("f.avi", 20, 0, "RIFF") << "N/A";
        QTest::newRow("missing file") << m_dir.filePath("none.avi") << "N/A";
    }
    void codecs()
    {
        QFETCH(QString, path);
        QFETCH(QString, codec);
        QCOMPARE(codecText(GetFourCC(path)), codec);
    }

    void counterAndMarks_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("above");
        QTest::addColumn<bool>("below");
        // The expected marks fit a page of seven rows: a list of up to seven rows never shows a
        // mark.
        QTest::newRow("six rows: never") << 5 << 6 << 0 << false << false;
        QTest::newRow("seven rows, all shown") << 3 << 7 << 0 << false << false;
        QTest::newRow("twelve, top") << 0 << 12 << 0 << false << true;
        // With twelve rows and the top at 3, rows 0 to 2 lie above and rows 10 and 11 below, so
        // both marks show; at top 5 the page reaches row 11 and only the upper mark stays.
        QTest::newRow("twelve, middle") << 7 << 12 << 3 << true << true;
        QTest::newRow("twelve, end") << 11 << 12 << 5 << true << false;
        // The upper mark also depends on the selected row: with row 0 selected it stays off,
        // although the view has scrolled down by two.
        QTest::newRow("row 0 scrolled") << 0 << 12 << 2 << false << true;
    }
    void counterAndMarks()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(int, top);
        QFETCH(bool, above);
        QFETCH(bool, below);
        QCOMPARE(moreAboveMark(count, row, top), above);
        QCOMPARE(moreBelowMark(count, top), below);
        // The counter takes a zero-based index and prints it one-based, so index 2 of 12 reads 3
        // of 12.
        QCOMPARE(videoCounterText(2, 12, QStringLiteral("XVID")), QStringLiteral("3 of 12 XVID"));
    }

    void dvdRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("choice");
        const int enter = int(VideoChoice::EnterFolder);
        const int dvd = int(VideoChoice::PlayDvd);
        const int file = int(VideoChoice::PlayFile);
        // A folder named exactly VIDEO_TS, or any folder below one, plays as a DVD; the match is
        // case-sensitive, so video_ts is only entered.
        QTest::newRow("VIDEO_TS") << "/v/Demo DVD/VIDEO_TS" << true << dvd;
        QTest::newRow("below it") << "/v/Demo DVD/VIDEO_TS/extra" << true << dvd;
        QTest::newRow("lower case entered") << "/v/Demo DVD/video_ts" << true << enter;
        // The path is judged as if . and .. were resolved: VIDEO_TS/. is still the DVD folder,
        // while VIDEO_TS/.. is its parent and is entered.
        QTest::newRow("\".\" inside") << "/v/Demo DVD/VIDEO_TS/." << true << dvd;
        QTest::newRow("\"..\" inside goes up") << "/v/Demo DVD/VIDEO_TS/.." << true << enter;
        QTest::newRow("plain folder") << "/v/Demo DVD" << true << enter;
        // A file plays as a file, even a VOB inside VIDEO_TS.
        QTest::newRow("file in VIDEO_TS") << "/v/Demo DVD/VIDEO_TS/VTS_01_1.VOB" << false << file;
        QTest::newRow("film") << "/v/Test Card.avi" << false << file;
    }
    void dvdRule()
    {
        QFETCH(QString, path);
        QFETCH(bool, folder);
        QFETCH(int, choice);
        QCOMPARE(int(chooseVideoRow(path, folder)), choice);
    }

    void endRule_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("streamEnded");
        QTest::addColumn<bool>("ended");
        QTest::newRow("playing") << 5 << 12 << false << false;
        // Without the stream's own end, a film has ended once the position reaches or passes a
        // positive length.
        QTest::newRow("at the end") << 12 << 12 << false << true;
        QTest::newRow("past the end") << 13 << 12 << false << true;
        // In these rows a zero or negative length, or a negative position, never ends a film by
        // the clock, so an unknown length (0) and error answers (-20) keep it playing.
        QTest::newRow("position 0") << 0 << 0 << false << false;
        QTest::newRow("error answers") << -20 << -20 << false << false;
        QTest::newRow("length unknown") << 30 << 0 << false << false;
        QTest::newRow("position error") << -20 << 12 << false << false;
        // The stream's own end counts whatever the position, even when no length is known.
        QTest::newRow("stream's own end") << 11 << 12 << true << true;
        QTest::newRow("stream's end, no length") << 8 << 0 << true << true;
    }
    void endRule()
    {
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(bool, streamEnded);
        QFETCH(bool, ended);
        QCOMPARE(filmHasEnded(position, length, streamEnded), ended);
    }

    void placing()
    {
        // ±20 pixels, re-centred in the page, offsets truncated.
        const QSize page(640, 480);
        // The deltas are added to width and height and the result is centred in the page: a height
        // of 480 + 20 = 500 gives y = (480 - 500) / 2 = -10.
        QCOMPARE(resizedCentred(QRect(0, 0, 640, 480), 0, 20, page), QRect(0, -10, 640, 500));
        QCOMPARE(resizedCentred(QRect(0, 0, 640, 480), -20, 0, page), QRect(10, 0, 620, 480));
        QCOMPARE(resizedCentred(QRect(0, 0, 640, 490), 0, -20, page), QRect(0, 5, 640, 470));
        // A width of 625 - 20 = 605 leaves 35 pixels, and 35 / 2 = 17.5 truncates to x = 17.
        QCOMPARE(resizedCentred(QRect(0, 0, 625, 480), -20, 0, page), QRect(17, 0, 605, 480));
        // A 16:9 picture on a 4:3 page: bars above and below; 4:3 fills it.
        QCOMPARE(pictureRect(page, 16.0 / 9.0), QRect(0, 60, 640, 360));
        // A 4:3 picture matches the 640 x 480 page exactly, so it has no bars.
        QCOMPARE(pictureRect(page, 4.0 / 3.0), QRect(0, 0, 640, 480));
        // A square picture is limited by the height: 480 x 480, with (640 - 480) / 2 = 80 pixels
        // of bar on each side.
        QCOMPARE(pictureRect(page, 1.0), QRect(80, 0, 480, 480));
        // A PAL DVD's 720 x 576 with its 16:15 pixels is 4:3.
        QCOMPARE(pictureRect(page, 720.0 * 16 / (576.0 * 15)), QRect(0, 0, 640, 480));
    }
};

QTEST_GUILESS_MAIN(TestFilmRules)
#include "tst_filmrules.moc"
