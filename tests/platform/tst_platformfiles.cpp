/*
 * Tests the platform file helpers on inputs built in memory or written to temporary folders. They
 * cover the WAV parser, text decoding, line reading and writing, case-insensitive file lookup, the
 * power status line and its reading from a power-supply folder, processor and memory listings, and
 * the choice and seeding of the program folder. wavBytes and writeFile build the inputs. Each
 * QTemporaryDir is removed when its test returns, so no test sees another's files.
 */
#include "platform/audio.h"
#include "platform/filelookup.h"
#include "platform/powerstatus.h"
#include "platform/sysinfo.h"
#include "platform/textfile.h"
#include "shell/startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace velmo;

namespace {
// Builds a PCM WAV image: RIFF header, an optional odd-sized LIST chunk before fmt, a 16-byte fmt
// chunk, then a data chunk. The data chunk's length field is claimedData while the bytes appended
// are pcm, so the two may disagree. u32 and u16 append their values little-endian.
QByteArray wavBytes(int channels, int rate, int bits, const QByteArray &pcm, quint32 claimedData,
                    bool extraChunk = false)
{
    QByteArray b;
    const auto u32 = [&](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    const auto u16 = [&](quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    b.append("RIFF");
    // The RIFF size is always written as 0, and wavParsing still expects valid images to parse.
    u32(0);
    b.append("WAVE");
    if (extraChunk) {
        b.append("LIST");
        u32(3);
        // 3 bytes of content plus one pad byte, since RIFF chunks are aligned to even sizes. The
        // parser must step over 4 bytes, not 3, to reach fmt.
        b.append("abc\0", 4); // odd size, padded
    }
    b.append("fmt ");
    u32(16);
    u16(1);
    u16(quint16(channels));
    u32(quint32(rate));
    // Byte rate, for example 22050 * 2 * 16 / 8 = 88200.
    u32(quint32(rate * channels * bits / 8));
    // Block align, the size of one frame: 2 channels * 16 bits / 8 = 4 bytes.
    u16(quint16(channels * bits / 8));
    u16(quint16(bits));
    b.append("data");
    u32(claimedData);
    b.append(pcm);
    return b;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first, so nested paths such as skin/SideItems/Layer.bmp can be
    // written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY returns only from this helper. The calling test goes on, but it is already marked
    // failed.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestPlatformFiles : public QObject
{
    Q_OBJECT

private slots:
    void wavParsing()
    {
        const QByteArray pcm(400, '\x10');
        // The LIST chunk comes before fmt, so this row also checks that unknown chunks are
        // skipped.
        auto w = parseWav(wavBytes(2, 22050, 16, pcm, 400, true));
        QVERIFY(w);
        QCOMPARE(w->format, (PcmFormat{22050, 2, 16}));
        QCOMPARE(w->pcm.size(), 400);
        // A data chunk claiming more than the file holds is cut to whole frames.
        w = parseWav(wavBytes(2, 22050, 16, pcm.left(398), 100000));
        QVERIFY(w);
        // 398 bytes are present but 100000 claimed. A frame is 2 channels * 2 bytes = 4, so 398 is
        // cut to 99 frames = 396 bytes.
        QCOMPARE(w->pcm.size(), 396);
        // A 12-byte RIFF/WAVE header with no chunks after it.
        QVERIFY(!parseWav(QByteArray("RIFF\0\0\0\0WAVE", 12)));
        QVERIFY(!parseWav(QByteArray("not a wave file at all")));
        // The same data, but 24 bits per sample, must be refused, and so must 0 channels on the
        // next line.
        QVERIFY(!parseWav(wavBytes(1, 8000, 24, pcm, 400)));
        QVERIFY(!parseWav(wavBytes(0, 8000, 16, pcm, 400)));
        QVERIFY(defaultSound().pcm.size() > 0);
    }

    void textDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        // The literal is split after the hex escape because a \x escape takes every following hex
        // digit, and 'e' is one. The same holds for the rows below.
        QTest::newRow("UTF-8") << QByteArray("Stra\xc3\x9f"
                                             "e")
                               << true << QStringLiteral("Straße");
        QTest::newRow("code page 1252") << QByteArray("Stra\xdf"
                                                      "e \x80 \x96")
                                        << true << QStringLiteral("Straße € –");
        QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbfok") << true << QStringLiteral("ok");
        QTest::newRow("UTF-16 LE mark")
            << QByteArray("\xff\xfeo\0\xdf\0", 6) << true << QStringLiteral("oß");
        QTest::newRow("UTF-16 BE mark with a pair") << QByteArray("\xfe\xff\0o\xd8\x3d\xde\x00", 8)
                                                    << true << QStringLiteral("o\U0001F600");
        QTest::newRow("UTF-32 LE mark")
            << QByteArray("\xff\xfe\0\0o\0\0\0", 8) << true << QStringLiteral("o");
        // Invalid bytes after a UTF-8 mark give ok false and an empty string, with no fallback to
        // code page 1252.
        QTest::newRow("UTF-8 mark, broken") << QByteArray("\xef\xbb\xbf\xdf") << false << QString();
        // Three bytes cannot hold whole 16-bit code units after the two-byte mark.
        QTest::newRow("UTF-16 odd length") << QByteArray("\xff\xfeo", 3) << false << QString();
        QTest::newRow("UTF-16 lone low surrogate")
            << QByteArray("\xff\xfe\x00\xdc", 4) << false << QString();
    }
    void textDecoding()
    {
        QFETCH(QByteArray, bytes);
        bool ok = false;
        const QString text = decodeText(bytes, &ok);
        QTEST(ok, "ok");
        QTEST(text, "text");
    }

    void textLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        // Mixes CRLF, LF and lone CR endings. The closing CRLF CRLF yields one empty last line,
        // not two, so five lines are expected.
        writeFile(path, "one\r\ntwo\nthree\rfour\r\n\r\n");
        QStringList lines;
        QVERIFY(readTextLines(path, &lines));
        QCOMPARE(lines, QStringList({"one", "two", "three", "four", ""}));
        // A non-ASCII letter must survive a write and read round trip. The encoding used on disk
        // is not checked here.
        QVERIFY(writeTextLines(path, {"x", "ÿ"}));
        QVERIFY(readTextLines(path, &lines));
        QCOMPARE(lines, QStringList({"x", "ÿ"}));
        // A file that does not exist makes readTextLines return false.
        QVERIFY(!readTextLines(dir.filePath(QStringLiteral("none")), &lines));
    }

    void caseInsensitiveLookup()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("skin/SideItems/Layer.bmp")), "x");
        const QString base = dir.path();
        // Backslashes count as separators and each part is matched ignoring case. The result uses
        // the spelling found on disk.
        QCOMPARE(findFile(base, QStringLiteral("skin\\Sideitems\\layer.BMP")),
                 base + QStringLiteral("/skin/SideItems/Layer.bmp"));
        // A trailing slash on the base folder must not produce a doubled separator.
        QCOMPARE(findFile(base + QLatin1Char('/'), QStringLiteral("skin/SideItems/Layer.bmp")),
                 base + QStringLiteral("/skin/SideItems/Layer.bmp"));
        // Not found: the name as given, below the folder.
        QCOMPARE(findFile(base, QStringLiteral("skin/none.bmp")),
                 base + QStringLiteral("/skin/none.bmp"));
        // No climbing out of the folder.
        QVERIFY(!QFileInfo::exists(findFile(base + QStringLiteral("/skin"),
                                            QStringLiteral("../skin/SideItems/Layer.bmp"))));
    }

    void powerLine_data()
    {
        QTest::addColumn<int>("ac");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("line");
        // Rows pair the ac, flags and percent values with the line expected. ac 1 reads External,
        // 0 Internal, 255 unknown. A percent of 255 reads as no info on % load.
        QTest::newRow("desktop") << 1 << 128 << 255
                                 << "External Power, no battery, no info on % load";
        QTest::newRow("laptop on battery") << 0 << 1 << 80 << "Internal Power, battery good, 80 %";
        QTest::newRow("low") << 0 << 2 << 20 << "Internal Power, battery low, 20 %";
        QTest::newRow("critical") << 0 << 4 << 3 << "Internal Power, battery critical, 3 %";
        QTest::newRow("charging") << 1 << 8 << 50 << "External Power, battery loading, 50 %";
        QTest::newRow("unknown") << 255 << 255 << 255
                                 << "Powersource unknown, no battery info, no info on % load";
        // flags 9 holds both the 8 and the 1 used in the rows above. The expected line then names
        // no battery state at all.
        QTest::newRow("combination") << 1 << 9 << 100 << "External Power, 100 %";
    }
    void powerLine()
    {
        QFETCH(int, ac);
        QFETCH(int, flags);
        QFETCH(int, percent);
        QTEST(powerStatusLine(PowerStatus{ac, flags, percent}), "line");
    }

    void powerSupplyFolder()
    {
        QTemporaryDir dir;
        // An empty folder reads as the desktop row: mains power with no battery.
        QCOMPARE(powerStatusLine(readPowerStatus(dir.path())),
                 QStringLiteral("External Power, no battery, no info on % load"));
        writeFile(dir.filePath(QStringLiteral("AC/type")), "Mains\n");
        writeFile(dir.filePath(QStringLiteral("AC/online")), "0\n");
        writeFile(dir.filePath(QStringLiteral("BAT0/type")), "Battery\n");
        writeFile(dir.filePath(QStringLiteral("BAT0/status")), "Discharging\n");
        // AC offline plus a discharging battery at 64 with a Normal level gives Internal Power,
        // battery good, 64 %.
        writeFile(dir.filePath(QStringLiteral("BAT0/capacity")), "64\n");
        writeFile(dir.filePath(QStringLiteral("BAT0/capacity_level")), "Normal\n");
        QCOMPARE(powerStatusLine(readPowerStatus(dir.path())),
                 QStringLiteral("Internal Power, battery good, 64 %"));
    }

    void procFiles()
    {
        const ProcessorInfo cpu = parseCpuInfo(QStringLiteral(
            "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
            "model name\t: Intel(R) Core(TM) i7\nstepping\t: 10\ncpu MHz\t\t: 2591.998\n\n"
            "processor\t: 1\nvendor_id\t: Other\n"));
        // Only the first processor block counts: the second block's vendor_id of Other is ignored.
        QCOMPARE(cpu.vendor, QStringLiteral("GenuineIntel"));
        QCOMPARE(cpu.name, QStringLiteral("Intel(R) Core(TM) i7"));
        QCOMPARE(cpu.identification, QStringLiteral("Family 6 Model 158 Stepping 10"));
        // 2591.998 rounds to 2592, not down to 2591.
        QCOMPARE(cpu.mhz, 2592);
        const MemoryInfo mem = parseMemInfo(
            QStringLiteral("MemTotal:       16318412 kB\nMemFree:  1 kB\nMemAvailable:   "
                           "8159206 kB\n"));
        // kB are divided by 1024 and truncated: 16318412 / 1024 = 15935.95 gives 15935, and
        // 8159206 / 1024 = 7967.97 gives 7967. MemFree is not used for the available figure.
        QCOMPARE(mem.totalMb, 15935);
        QCOMPARE(mem.availableMb, 7967);
    }

    void programFolderChoice()
    {
        QTemporaryDir defaults, exe, xdg, explicitHome;
        writeFile(defaults.filePath(QStringLiteral("skin/Icons/a.bmp")), "default");
        writeFile(defaults.filePath(QStringLiteral("exit.wav")), "default");
        writeFile(defaults.filePath(QStringLiteral("url/rss.ini")), "default");
        writeFile(defaults.filePath(QStringLiteral("VelmoA.ini")), "[cuberotate]\nEnabled=1\n");
        writeFile(defaults.filePath(QStringLiteral("videos/Demo DVD/VIDEO_TS/VTS_01_1.VOB")),
                  "film");
        // The user's own file stays as it is, whatever its case.
        writeFile(explicitHome.filePath(QStringLiteral("URL/rss.ini")), "mine");

        // The command-line home is given along with an environment home of /ignored. The
        // command-line one must win, and it comes back with a trailing slash.
        ProgramFolderChoice c{explicitHome.path(), QStringLiteral("/ignored"), exe.path(),
                              xdg.path(), defaults.path()};
        QCOMPARE(chooseProgramFolder(c), explicitHome.path() + QLatin1Char('/'));
        QFile mine(explicitHome.filePath(QStringLiteral("URL/rss.ini")));
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("mine"));
        QVERIFY(QFile::exists(explicitHome.filePath(QStringLiteral("skin/Icons/a.bmp"))));
        // Seeding matches names ignoring case. The user's URL/rss.ini counts as already present,
        // so no lower-case url/rss.ini is copied beside it.
        QVERIFY(!QFile::exists(explicitHome.filePath(QStringLiteral("url/rss.ini"))));

        // No home given, an executable folder without data: the XDG folder.
        c.commandLineHome.clear();
        c.environmentHome.clear();
        // With both homes cleared and no data in the executable folder, the choice is the XDG
        // folder plus velmo/, which gets seeded.
        QCOMPARE(chooseProgramFolder(c), xdg.path() + QStringLiteral("/velmo/"));
        QVERIFY(QFile::exists(xdg.filePath(QStringLiteral("velmo/exit.wav"))));
        // The program's first start takes the bundled ticks; a folder seeded
        // for a test starts from the built-in defaults.
        QVERIFY(QFile::exists(xdg.filePath(QStringLiteral("velmo/VelmoA.ini"))));
        QTemporaryDir seeded;
        // The exclusion list is matched ignoring case: velmoa.ini keeps VelmoA.ini out of the
        // seeded folder.
        QVERIFY(seedProgramFolder(seeded.path(), defaults.path(), {QStringLiteral("velmoa.ini")}));
        QVERIFY(QFile::exists(seeded.filePath(QStringLiteral("exit.wav"))));
        QVERIFY(!QFile::exists(seeded.filePath(QStringLiteral("VelmoA.ini"))));
        // The program's first start brings the demo films too.
        QVERIFY(QFile::exists(
            xdg.filePath(QStringLiteral("velmo/videos/Demo DVD/VIDEO_TS/VTS_01_1.VOB"))));

        // An executable folder that holds the data is used as it is.
        writeFile(exe.filePath(QStringLiteral("skin/x.bmp")), "x");
        writeFile(exe.filePath(QStringLiteral("exit.wav")), "x");
        // Once the executable folder holds skin and exit.wav, it is chosen over the XDG folder and
        // used with a trailing slash.
        QCOMPARE(chooseProgramFolder(c), exe.path() + QLatin1Char('/'));
    }

    // A folder seeded without some top-level folders: only those stay behind,
    // not a deeper folder of the same name.
    void seedingLeavesOutTopFolders()
    {
        QTemporaryDir defaults, to;
        writeFile(defaults.filePath(QStringLiteral("videos/a.avi")), "film");
        writeFile(defaults.filePath(QStringLiteral("skin/videos/b.bmp")), "skin");
        writeFile(defaults.filePath(QStringLiteral("videos.ini")), "list");
        // Excluding videos drops only the top-level folder. skin/videos and videos.ini share the
        // name or its start but are still copied.
        QVERIFY(seedProgramFolder(to.path(), defaults.path(), {QStringLiteral("videos")}));
        QVERIFY(!QFileInfo::exists(to.filePath(QStringLiteral("videos"))));
        QVERIFY(QFile::exists(to.filePath(QStringLiteral("skin/videos/b.bmp"))));
        QVERIFY(QFile::exists(to.filePath(QStringLiteral("videos.ini"))));
    }
};

QTEST_GUILESS_MAIN(TestPlatformFiles)
#include "tst_platformfiles.moc"
