/*
 * Tests the settings-file layer on its own, without the shell: colour names and numbers, IniFile
 * parsing and writing, the full file's fixed key order, round trips, defaults on missing or
 * unreadable files, clamping, main-menu captions, list files, and saving. WholeFile bundles the
 * settings structs of the shell, CAN, positioning, media and online owners. It reads them through
 * each owner's read function from one IniFile and writes them all through one shared
 * SettingsWriter. That writer decides the order of sections and keys and copies them into the
 * IniFile only in writeTo, so the order in which owners write does not matter. IniFile keeps lines
 * it does not own, matches sections and keys regardless of case, and writes CRLF line ends.
 */
#include "core/inifile.h"
#include "input/canmodule.h"
#include "media/mediamodule.h"
#include "online/onlinemodule.h"
#include "positioning/positioningmodule.h"
#include "shell/colors.h"
#include "shell/settings.h"

#include <algorithm>
#include <csignal>
#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace velmo;

class TestSettingsFile : public QObject
{
    Q_OBJECT

private:
    // Fixed folders make derived paths predictable, such as "/prog/" + "warning.wav" giving
    // "/prog/warning.wav".
    static SettingsDefaults defaults()
    {
        return SettingsDefaults{QStringLiteral("/prog/"), QStringLiteral("/home/u/Music"),
                                QStringLiteral("/home/u/Videos")};
    }

    // The whole file: every owner's keys, read and written through each
    // owner's own functions, as the program does.
    struct WholeFile
    {
        Settings shell;
        CanFileSettings can;
        PositioningSettings gps;
        MediaSettings media;
        OnlineSettings online;

        // Starts from defaultSettings for the shell and defaultMediaSettings for media; gps.Edit9
        // is derived from the program folder by hand, and can and online keep their
        // default-constructed values.
        static WholeFile defaults()
        {
            const SettingsDefaults d = TestSettingsFile::defaults();
            WholeFile f;
            f.shell = defaultSettings(d);
            f.gps.Edit9 = d.programFolder + QStringLiteral("warning.wav");
            f.media = defaultMediaSettings(d.programFolder, d.musicFolder, d.videoFolder);
            return f;
        }
        // Starts from defaults() so that any field no reader sets keeps its default; shell, can
        // and online are returned by value, while positioning and media fill the struct in place.
        static WholeFile read(const IniFile &ini, bool failed)
        {
            const SettingsDefaults d = TestSettingsFile::defaults();
            WholeFile f = defaults();
            f.shell = readSettings(ini, failed, d);
            f.can = readCanFileSettings(ini, failed);
            readPositioningSettings(ini, failed, d.programFolder, f.gps);
            readMediaSettings(ini, failed, f.media);
            f.online = readOnlineSettings(ini, failed);
            return f;
        }
        // The owners write in either order; the file comes out the same.
        void write(IniFile &ini, const QString *logLast, bool reversed = false) const
        {
            // One writer is shared by all five owners, so each owner's keys land in the writer's
            // order and not in call order.
            SettingsWriter w;
            const std::function<void()> owners[] = {
                [&] { writeSettings(w, shell); }, [&] { writeCanFileSettings(w, can); },
                [&] { writePositioningSettings(w, gps, logLast); },
                [&] { writeMediaSettings(w, media); }, [&] { writeOnlineSettings(w, online); }};
            if (reversed)
                std::for_each(std::rbegin(owners), std::rend(owners), [](auto &o) { o(); });
            else
                std::for_each(std::begin(owners), std::end(owners), [](auto &o) { o(); });
            // Only this call changes ini; until then the owners' values exist only in the writer.
            w.writeTo(ini);
        }
    };

private slots:
    // Values are read with red in the low byte: 0x0000FF is clRed. Values with a name map to it,
    // and others become "$" plus eight upper-case hex digits, as 0x32424C gives "$0032424C".
    void colorNames_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("white") << 0xFFFFFFu << "clWhite";
        QTest::newRow("red is low byte") << 0x0000FFu << "clRed";
        QTest::newRow("sky blue") << 0xF0CAA6u << "clSkyBlue";
        QTest::newRow("med gray") << 0xA4A0A0u << "clMedGray";
        QTest::newRow("unnamed") << 0x32424Cu << "$0032424C";
        QTest::newRow("unnamed upper hex") << 0xF47A00u << "$00F47A00";
    }
    void colorNames()
    {
        QFETCH(quint32, value);
        QFETCH(QString, text);
        QCOMPARE(colorToString(value), text);
        // Checks the reverse direction too, so every row must round-trip through both functions.
        QCOMPARE(stringToColor(text).value(), value);
    }

    // Accepts a colour name in any case, "$" hex in lower case and plain decimal, where 13034494
    // equals 0xC6E3FE; garbage and the empty string give no value.
    void colorParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("value");
        QTest::newRow("name any case") << "CLYELLOW" << true << 0x00FFFFu;
        QTest::newRow("lower hex") << "$00c209ff" << true << 0xC209FFu;
        QTest::newRow("decimal") << "13034494" << true << 0xC6E3FEu;
        QTest::newRow("garbage") << "blue-ish" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
    }
    void colorParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint32, value);
        const auto c = stringToColor(text);
        // has_value is compared before dereferencing, so invalid rows never read *c.
        QCOMPARE(c.has_value(), valid);
        if (valid)
            QCOMPARE(*c, value);
    }

    // The file spells the section "colors" and the key "cpx1.color"; lookups with other
    // capitalisations still find them.
    void iniSectionsAndKeysIgnoreCase()
    {
        IniFile ini;
        ini.parse(QStringLiteral("[colors]\r\ncpx1.color=clLime\r\n[voice]\r\n"
                                 "ScrollBar4.Position=120\r\n"));
        QCOMPARE(ini.readString(QStringLiteral("Colors"), QStringLiteral("CPX1.COLOR"), {}),
                 QStringLiteral("clLime"));
        QCOMPARE(ini.readInteger(QStringLiteral("voice"), QStringLiteral("ScrollBar4.position"), 0),
                 120);
        // Writing with another spelling updates the entry where it stands.
        ini.writeString(QStringLiteral("Colors"), QStringLiteral("Cpx1.Color"),
                        QStringLiteral("clRed"));
        // The stored spelling of section and key is kept; only the value changes, and lines come
        // out CRLF-terminated.
        QCOMPARE(ini.toText(), QStringLiteral("[colors]\r\ncpx1.color=clRed\r\n[voice]\r\n"
                                              "ScrollBar4.Position=120\r\n"));
    }

    // A 3000-character value is read back cut to 2047; "12x" is rejected and yields the default 7;
    // "$10" is read as hex 16; a missing key yields the default.
    void iniValuesAreCutAndIntegersChecked()
    {
        IniFile ini;
        ini.parse(QStringLiteral("[a]\nlong=") + QString(3000, QLatin1Char('x')) +
                  QStringLiteral("\nnum=12x\nhex=$10\n"));
        QCOMPARE(ini.readString(QStringLiteral("a"), QStringLiteral("long"), {}).size(), 2047);
        QCOMPARE(ini.readInteger(QStringLiteral("a"), QStringLiteral("num"), 7), 7);
        QCOMPARE(ini.readInteger(QStringLiteral("a"), QStringLiteral("hex"), 7), 16);
        QCOMPARE(ini.readInteger(QStringLiteral("a"), QStringLiteral("missing"), 7), 7);
    }

    // The comment line, the blank line and the unknown [Mine] section all survive a write.
    void iniKeepsForeignLines()
    {
        IniFile ini;
        ini.parse(QStringLiteral("; user note\n[Mine]\nkeep=1\n\n[Pathes]\nMP3=/m\n"));
        ini.writeString(QStringLiteral("Pathes"), QStringLiteral("LOG"), QStringLiteral("/l"));
        ini.writeString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v"));
        // LOG is appended after the last key of [Pathes], and [New] goes at the end; \n input
        // comes out as \r\n.
        QCOMPARE(ini.toText(), QStringLiteral("; user note\r\n[Mine]\r\nkeep=1\r\n\r\n[Pathes]\r\n"
                                              "MP3=/m\r\nLOG=/l\r\n[New]\r\nk=v\r\n"));
    }

    // Checks the complete key order of a file written from defaults, then checks that the reversed
    // owner order produces identical text.
    void freshFileHasTheFixedWriteOrder()
    {
        WholeFile s = WholeFile::defaults();
        // Written as the rounded integer: 1234.6 appears as km=1235 under [LastRecorded].
        s.gps.TotalKilometres = 1234.6;
        IniFile ini;
        // Ends up as "last entry" under [Driverslog].
        const QString last = QStringLiteral("2026-12-01 trip");
        s.write(ini, &last);
        const QString text = ini.toText();
        // Sections from different owners interleave; [iDriveTiming], holding the CAN owner's
        // CAN_dupe_interval, comes first although the shell owner writes first.
        const QStringList expected = {"[iDriveTiming]",
                                      "CAN_dupe_interval=900",
                                      "[Bitmaps]",
                                      "MP3PlayingBackgroundBitmap=/prog/skin/Images/template.bmp",
                                      "[Pathes]",
                                      "MAIN=",
                                      "MAINSKIN=/prog/skin/skinbmw.bmp",
                                      "MP3=/home/u/Music",
                                      "edit17.text=/home/u/Music",
                                      "MOVIE=/home/u/Videos",
                                      "LOG=",
                                      "WA=C:\\Programme\\Winamp",
                                      "XSManager=C:\\Programme\\XSmanager\\xsmanager.exe",
                                      "[Skin]",
                                      "edit19.text=C:\\programme\\velmo\\skin\\",
                                      "[Sounds]",
                                      "Warning=/prog/warning.wav",
                                      "[Strings]",
                                      "MAIN=Main",
                                      "[Driverslog]",
                                      "last entry=2026-12-01 trip",
                                      "[ExitOptions]",
                                      "RadioGroup1.ItemIndex=0",
                                      "[LastRecorded]",
                                      "km=1235",
                                      "[voice]",
                                      "ScrollBar4.position=85",
                                      "ScrollBar5.position=65",
                                      "[Colors]",
                                      "Audicolor=clWhite",
                                      "SkinColor=$0032424C",
                                      "cpx1.color=clRed",
                                      "cpx2.color=$00F47A00",
                                      "cpx3.color=$000067CE",
                                      "cpx4.color=$000058B0",
                                      "cpx5.color=$00808040",
                                      "cpx6.color=$00EBF34B",
                                      "cpx7.color=$00F89D94",
                                      "cpx8.color=$00408080",
                                      "cpx9.color=$00C209FF",
                                      "cpx10.color=clYellow",
                                      "[AudioAlbumPreview]",
                                      "Enabled=0",
                                      "[M3Mode]",
                                      "Enabled=0",
                                      "[AudioAlbumExcept]",
                                      "Enabled=0",
                                      "[googleauto]",
                                      "Enabled=0",
                                      "[cuberotate]",
                                      "Enabled=0",
                                      "[MouseOptions]",
                                      "Enabled=1",
                                      "[GPSMouseOptions]",
                                      "Enabled=0",
                                      "[CAN2ComPort]",
                                      "Enabled=0",
                                      "RadioGroup4.ItemIndex=0",
                                      "[Global_radarwarning]",
                                      "Enabled=0",
                                      "[Global_log]",
                                      "Enabled=0",
                                      "[GPSComPort]",
                                      "RadioGroup3.ItemIndex=0",
                                      "[OpenGL]",
                                      "ScrollBar1.Position=0",
                                      "ScrollBar2.Position=0",
                                      "ScrollBar3.Position=0",
                                      "[SpeechAlt1]",
                                      "SpeechAlt1=German",
                                      "[SpeechAlt2]",
                                      "SpeechAlt2=English (Great Britain)",
                                      "[Ports]",
                                      "COM1=/dev/ttyUSB0",
                                      "COM2=/dev/ttyUSB1",
                                      "COM3=/dev/ttyUSB2",
                                      "COM4=/dev/ttyUSB3",
                                      "COM5=/dev/ttyUSB4",
                                      "COM6=/dev/ttyUSB5",
                                      "COM7=/dev/ttyUSB6",
                                      "[Linux]",
                                      "DesktopCommand=",
                                      "CanRecord=0",
                                      "WeatherFormat=open-meteo",
                                      "WeatherPlaceURL=https://geocoding-api.open-meteo.com/v1/"
                                      "search?name={place}&count=1&language={lang}&format=json",
                                      "WeatherURL=https://api.open-meteo.com/v1/forecast?"
                                      "latitude={lat}&longitude={lon}&current=temperature_2m,"
                                      "relative_humidity_2m,weather_code,wind_speed_10m,"
                                      "wind_direction_10m&daily=weather_code,temperature_2m_max,"
                                      "temperature_2m_min&timezone=auto&forecast_days=4",
                                      "ModemConnection="};
        // Splitting on CRLF and skipping empty parts compares lines only, ignoring any blank
        // lines.
        QCOMPARE(text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), expected);
        IniFile reversed;
        s.write(reversed, &last, true);
        // Byte-for-byte equality shows that the writer, not the call order, fixes the layout.
        QCOMPARE(reversed.toText(), text);
    }

    // Writes changed values, parses the text into a fresh IniFile and reads everything back
    // through the owners' read functions.
    void roundTripKeepsEveryValue()
    {
        WholeFile s = WholeFile::defaults();
        s.can.CAN_dupe_interval = QStringLiteral("750");
        // A non-ASCII caption checks that text survives the write and parse cycle.
        s.shell.Edit21 = QStringLiteral("Hauptmenü");
        s.shell.MenuTextColor = 0x123456;
        s.shell.cpx[9] = 0xFFFF00;
        s.shell.RadioGroup1 = 4;
        s.gps.GPSMouseEnabledBox = true;
        s.can.CAN2COMEnabledBox = true;
        s.gps.RadioGroup3 = 2;
        s.can.RadioGroup4 = 5;
        s.online.ScrollBar4 = 150;
        s.online.ScrollBar5 = 300;
        s.shell.MouseEnabledBox = false;
        // Only index 3 changes; the whole list is compared, so the other entries must also come
        // back unchanged.
        s.shell.comDevices[3] = QStringLiteral("/dev/serial/by-id/canusb");
        IniFile ini;
        // With a null logLast, no Driverslog section is written, which the last two checks
        // confirm.
        s.write(ini, nullptr);
        IniFile reread;
        reread.parse(ini.toText());
        const WholeFile r = WholeFile::read(reread, false);
        QCOMPARE(r.can.CAN_dupe_interval, s.can.CAN_dupe_interval);
        QCOMPARE(r.shell.Edit21, s.shell.Edit21);
        QCOMPARE(r.shell.MenuTextColor, s.shell.MenuTextColor);
        QCOMPARE(r.shell.cpx, s.shell.cpx);
        QCOMPARE(r.shell.RadioGroup1, 4);
        QVERIFY(r.gps.GPSMouseEnabledBox && r.can.CAN2COMEnabledBox && !r.shell.MouseEnabledBox);
        QCOMPARE(r.gps.RadioGroup3, 2);
        QCOMPARE(r.can.RadioGroup4, 5);
        QCOMPARE(r.online.ScrollBar4, 150);
        QCOMPARE(r.online.ScrollBar5, 300);
        QCOMPARE(r.shell.comDevices, s.shell.comDevices);
        QVERIFY(r.gps.lastLogEntry.isEmpty());
        QVERIFY(!ini.toText().contains(QStringLiteral("Driverslog")));
    }

    // Both rows read an empty file: "missing keys" uses failed=false and "unreadable file" uses
    // failed=true; only the exit option differs, 0 against 2.
    void readDefaultsAndFailures_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("exitOption");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("pitch");
        QTest::addColumn<bool>("mouse");
        QTest::newRow("missing keys") << false << 0 << 85 << 65 << true;
        QTest::newRow("unreadable file") << true << 2 << 85 << 65 << true;
    }
    void readDefaultsAndFailures()
    {
        QFETCH(bool, failed);
        IniFile empty;
        // An empty IniFile leaves every key missing, so each value comes from the default or
        // failure path.
        const WholeFile s = WholeFile::read(empty, failed);
        QTEST(s.shell.RadioGroup1, "exitOption");
        QTEST(s.online.ScrollBar4, "speed");
        QTEST(s.online.ScrollBar5, "pitch");
        QTEST(s.shell.MouseEnabledBox, "mouse");
        // These four defaults are the same in both rows.
        QCOMPARE(s.can.CAN_dupe_interval, QStringLiteral("900"));
        QCOMPARE(s.shell.Edit21, QStringLiteral("Main"));
        QCOMPARE(s.shell.SkinColor, 0x32424Cu);
        QCOMPARE(s.gps.Edit9, QStringLiteral("/prog/warning.wav"));
    }

    // Out-of-range numbers are clamped and unparsable values fall back to defaults.
    void clampsAndOddValues()
    {
        IniFile ini;
        ini.parse(QStringLiteral("[ExitOptions]\nRadioGroup1.ItemIndex=9\n"
                                 "[GPSComPort]\nRadioGroup3.ItemIndex=-4\n"
                                 "[voice]\nScrollBar4.position=999\nScrollBar5.position=x\n"
                                 "[colors]\nSkinColor=nonsense\ncpx2.color=clNavy\n"
                                 "[Global_log]\nEnabled=1\n[MouseOptions]\nEnabled=7\n"
                                 "[LastRecorded]\nkm=4711\n"));
        const WholeFile s = WholeFile::read(ini, false);
        // 9 is clamped to 5, and -4 for RadioGroup3 to -1.
        QCOMPARE(s.shell.RadioGroup1, 5);
        QCOMPARE(s.gps.RadioGroup3, -1);
        // 999 is clamped to 220, while the non-number "x" falls back to 65.
        QCOMPARE(s.online.ScrollBar4, 220);
        QCOMPARE(s.online.ScrollBar5, 65);
        // "nonsense" keeps the default skin colour 0x32424C, and clNavy resolves to 0x800000.
        QCOMPARE(s.shell.SkinColor, 0x32424Cu);
        QCOMPARE(s.shell.cpx[1], 0x800000u);
        QVERIFY(s.gps.Global_log);
        // Enabled=7 counts as true, like Enabled=1 above it.
        QVERIFY(s.shell.MouseEnabledBox);
        QCOMPARE(s.gps.TotalKilometres, 4711.0);
    }

    // readMediaSettings leaves ScrollBar1 at 0 although the file holds 40, yet the fixed write
    // order still writes the [OpenGL] keys.
    void cubeTuningIsWrittenButNeverRead()
    {
        IniFile ini;
        ini.parse(QStringLiteral("[OpenGL]\nScrollBar1.Position=40\n"));
        QCOMPARE(WholeFile::read(ini, false).media.ScrollBar1, 0);
    }

    // The result is the captions followed by a single " " item. An empty or two-line memo is
    // replaced by the built-in captions, both in the result and in the memo itself. A nine-line
    // memo is kept as it is, and only its first seven lines become items.
    void menuCaptions_data()
    {
        QTest::addColumn<QStringList>("memo");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("memoAfter");
        const QStringList builtIn = mainMenuBuiltIn();
        const QStringList nine = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
        QTest::newRow("start lines (missing file)")
            << mainMenuStartLines() << (mainMenuStartLines() << " ") << mainMenuStartLines();
        QTest::newRow("empty file") << QStringList() << (builtIn + QStringList{" "}) << builtIn;
        QTest::newRow("short file")
            << QStringList{"x", "y"} << (builtIn + QStringList{" "}) << builtIn;
        QTest::newRow("nine lines") << nine << (nine.mid(0, 7) << " ") << nine;
    }
    void menuCaptions()
    {
        QFETCH(QStringList, memo);
        // menuItemsFor can rewrite the memo through the pointer, which is why memo is checked
        // again afterwards.
        QTEST(menuItemsFor(&memo, mainMenuBuiltIn()), "items");
        QTEST(memo, "memoAfter");
        // The start lines and the built-in list differ at index 4, so the rows really tell the two
        // lists apart.
        QCOMPARE(mainMenuStartLines().at(4), QStringLiteral("Connections"));
        QCOMPARE(mainMenuBuiltIn().at(4), QStringLiteral("Connect to Internet"));
    }

    // Reads name=value lines, splitting at the first "=" only.
    void listFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("url.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Heise=https://www.heise.de/\r\nNews\r\nTag=Label=http://x/feed\r\n"
                "heise=second\r\n");
        f.close();
        QList<ListEntry> entries;
        // Four lines give four entries; "News" has no "=" and gets an empty name.
        QVERIFY(readListFile(path, &entries));
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(1).name, QString());
        QCOMPARE(entries.at(2).value, QStringLiteral("Label=http://x/feed"));
        // The lookup ignores case and returns the first match, so "heise=second" is never reached.
        QCOMPARE(lookupListValue(entries, QStringLiteral("HEISE")),
                 QStringLiteral("https://www.heise.de/"));
        // A missing file returns false and empties the list that still held four entries.
        QVERIFY(!readListFile(dir.filePath(QStringLiteral("missing.ini")), &entries));
        QVERIFY(entries.isEmpty());
    }

    // Checks loading of single-byte encoded text, replacement on save without leftovers, and the
    // three load results.
    void savingIsAtomicAndReadsOldEncodings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VelmoA.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Strings]\r\nMAIN=M\xfc"
                "nchen\r\n"); // code page 1252
        f.close();
        IniFile ini;
        // The 0xFC byte written above is decoded as "ü".
        QCOMPARE(ini.load(path), IniFile::LoadResult::Loaded);
        QCOMPARE(ini.readString(QStringLiteral("Strings"), QStringLiteral("MAIN"), {}),
                 QStringLiteral("München"));
        QVERIFY(ini.save(path));
        // After saving, the folder holds only the target file, with no temporary file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"VelmoA.ini"});
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray whole = saved.readAll();
        saved.close();

        // A write that fails halfway (the disk full, as a file size limit
        // below the new file's size) leaves the old file whole, and no
        // half-written file beside it.
        for (int i = 0; i < 100; ++i)
            ini.writeString(QStringLiteral("Filler"), QStringLiteral("k%1").arg(i),
                            QString(40, QLatin1Char('f')));
        // Receives the failure text from save; it must not be empty afterwards.
        QString error;
        {
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            // SIGXFSZ is ignored so that exceeding the limit makes the write fail instead of
            // ending the process.
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = old;
            // A 1024-byte limit is below the new file's size, since the hundred filler keys alone
            // carry over 4000 bytes.
            limit.rlim_cur = 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            const bool ok = ini.save(path, &error);
            // The limit and the handler are restored before QVERIFY, because a failing check
            // returns from the function and would skip the restore.
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, handler);
            QVERIFY(!ok);
        }
        QVERIFY(!error.isEmpty());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The old bytes are unchanged, and the listing below shows no partial file.
        QVERIFY(saved.readAll() == whole);
        saved.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"VelmoA.ini"});
        IniFile again;
        QCOMPARE(again.load(path), IniFile::LoadResult::Loaded);
        QCOMPARE(again.readString(QStringLiteral("Strings"), QStringLiteral("MAIN"), {}),
                 QStringLiteral("München"));
        // A folder in the file's place cannot be read: the failure values apply.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir.ini")));
        // A folder at the path gives Unreadable, which is distinct from Missing for a path that
        // does not exist.
        QCOMPARE(again.load(dir.filePath(QStringLiteral("dir.ini"))),
                 IniFile::LoadResult::Unreadable);
        QCOMPARE(again.load(dir.filePath(QStringLiteral("none.ini"))),
                 IniFile::LoadResult::Missing);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
