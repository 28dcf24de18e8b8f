#include "shell/settings.h"

#include "platform/textfile.h"

#include <cmath>

namespace velmo {

namespace {
const QString kColors = QStringLiteral("Colors");
const QString kColorsRead = QStringLiteral("colors");
const QString kPorts = QStringLiteral("Ports");
const QString kLinux = QStringLiteral("Linux");

QString comKey(int i)
{
    return QStringLiteral("COM%1").arg(i + 1);
}

ColorRef readColor(const IniFile &ini, const QString &section, const QString &key, ColorRef def)
{
    if (!ini.contains(section, key))
        return def;
    return stringToColor(ini.readString(section, key, QString())).value_or(def);
}

void writeColor(IniFile &ini, const QString &key, ColorRef value)
{
    ini.writeString(kColors, key, colorToString(value));
}
} // namespace

int clampRadioGroup(int value, int itemCount)
{
    if (value < 0)
        return -1;
    return qMin(value, itemCount - 1);
}

int clampScrollBar(int value, int min, int max)
{
    return qBound(min, value, max);
}

Settings defaultSettings(const SettingsDefaults &d)
{
    Settings s;
    s.Edit18 = d.programFolder + QStringLiteral("skin/skinbmw.bmp");
    s.Edit2 = d.programFolder + QStringLiteral("skin/Images/template.bmp");
    s.Edit3 = d.musicFolder;
    s.Edit17 = d.musicFolder;
    s.edit4 = d.videoFolder;
    s.Edit9 = d.programFolder + QStringLiteral("warning.wav");
    for (int i = 0; i < int(s.comDevices.size()); ++i)
        s.comDevices[i] = QStringLiteral("/dev/ttyUSB%1").arg(i);
    s.Memo7 = mainMenuStartLines();
    s.Memo8 = mediaMenuStartLines();
    return s;
}

Settings readSettings(const IniFile &ini, bool readFailed, const SettingsDefaults &d)
{
    Settings s = defaultSettings(d);
    const auto str = [&](const char *section, const char *key, const QString &def) {
        return ini.readString(QLatin1String(section), QLatin1String(key), def);
    };
    // Keys with a separate read-failure value use it when the file could not be read.
    const auto integer = [&](const char *section, const char *key, int def, int failed) {
        return readFailed ? failed
                          : ini.readInteger(QLatin1String(section), QLatin1String(key), def);
    };
    const auto flag = [&](const char *section, const char *key, bool def, bool failed) {
        return readFailed ? failed : ini.readBool(QLatin1String(section), QLatin1String(key), def);
    };

    s.CAN_dupe_interval = str("iDriveTiming", "CAN_dupe_interval", s.CAN_dupe_interval);
    s.Edit1 = str("Pathes", "MAIN", s.Edit1);
    s.Edit21 = str("Strings", "MAIN", s.Edit21);
    s.Edit18 = str("Pathes", "MAINSKIN", s.Edit18);
    s.SpeechAlt1 = str("SpeechAlt1", "SpeechAlt1", s.SpeechAlt1);
    s.SpeechAlt2 = str("SpeechAlt2", "SpeechAlt2", s.SpeechAlt2);
    s.Edit2 = str("Bitmaps", "MP3PlayingBackgroundBitmap", s.Edit2);
    s.Edit3 = str("Pathes", "MP3", s.Edit3);
    s.Edit17 = str("Pathes", "edit17.text", s.Edit17);
    s.Edit19 = str("Skin", "edit19.text", s.Edit19);
    s.edit4 = str("Pathes", "MOVIE", s.edit4);
    s.Edit8 = str("Pathes", "LOG", s.Edit8);
    s.Edit24 = str("Pathes", "WA", s.Edit24);
    s.Edit12 = str("Pathes", "XSManager", s.Edit12);
    s.Edit9 = str("Sounds", "Warning", s.Edit9);
    s.lastLogEntry = str("Driverslog", "last entry", QString());

    s.MenuTextColor = readColor(ini, kColors, QStringLiteral("Audicolor"), s.MenuTextColor);
    s.cpx[0] = readColor(ini, kColorsRead, QStringLiteral("cpx1.color"), s.cpx[0]);
    s.SkinColor = readColor(ini, kColorsRead, QStringLiteral("SkinColor"), s.SkinColor);
    for (int i = 1; i < 10; ++i)
        s.cpx[i] = readColor(ini, kColorsRead, QStringLiteral("cpx%1.color").arg(i + 1), s.cpx[i]);

    s.RadioGroup1 = clampRadioGroup(integer("ExitOptions", "RadioGroup1.ItemIndex", 0, 2), 6);
    s.GPSMouseEnabledBox = flag("GPSMouseOptions", "Enabled", false, false);
    s.M3Mode = flag("M3Mode", "Enabled", false, false);
    s.AudioAlbumPreview = flag("AudioAlbumPreview", "Enabled", false, false);
    s.AudioAlbumExcept = flag("AudioAlbumExcept", "Enabled", false, false);
    s.googleauto = flag("googleauto", "Enabled", false, false);
    s.cuberotate = flag("cuberotate", "Enabled", false, false);
    s.CAN2COMEnabledBox = flag("CAN2ComPort", "Enabled", false, false);
    s.Global_radarwarning = flag("Global_radarwarning", "Enabled", false, false);
    s.Global_log = flag("Global_log", "Enabled", false, false);
    s.RadioGroup3 = clampRadioGroup(integer("GPSComPort", "RadioGroup3.ItemIndex", 0, 0), 6);
    s.ScrollBar4 = clampScrollBar(integer("voice", "ScrollBar4.position", 0, 30), 85, 220);
    s.ScrollBar5 = clampScrollBar(integer("voice", "ScrollBar5.position", 0, 30), 65, 500);
    s.RadioGroup4 = clampRadioGroup(integer("CAN2ComPort", "RadioGroup4.ItemIndex", 0, 0), 6);
    s.TotalKilometres = integer("LastRecorded", "km", 0, 0);
    s.MouseEnabledBox = flag("MouseOptions", "Enabled", true, true);
    // The cube tuning values are written but never read back.

    for (int i = 0; i < int(s.comDevices.size()); ++i)
        s.comDevices[i] = ini.readString(kPorts, comKey(i), s.comDevices[i]);
    s.desktopCommand = ini.readString(kLinux, QStringLiteral("DesktopCommand"), QString());
    return s;
}

void writeSettings(IniFile &ini, const Settings &s, const QString *logListLast)
{
    const auto str = [&](const char *section, const char *key, const QString &value) {
        ini.writeString(QLatin1String(section), QLatin1String(key), value);
    };
    const auto integer = [&](const char *section, const char *key, int value) {
        ini.writeInteger(QLatin1String(section), QLatin1String(key), value);
    };
    const auto flag = [&](const char *section, const char *key, bool value) {
        ini.writeBool(QLatin1String(section), QLatin1String(key), value);
    };

    str("iDriveTiming", "CAN_dupe_interval", s.CAN_dupe_interval);
    str("Bitmaps", "MP3PlayingBackgroundBitmap", s.Edit2);
    str("Pathes", "MAIN", s.Edit1);
    str("Pathes", "MAINSKIN", s.Edit18);
    str("Pathes", "MP3", s.Edit3);
    str("Skin", "edit19.text", s.Edit19);
    str("Pathes", "edit17.text", s.Edit17);
    str("Pathes", "MOVIE", s.edit4);
    str("Pathes", "LOG", s.Edit8);
    str("Pathes", "WA", s.Edit24);
    str("Pathes", "XSManager", s.Edit12);
    str("Sounds", "Warning", s.Edit9);
    str("Strings", "MAIN", s.Edit21);
    if (logListLast)
        str("Driverslog", "last entry", *logListLast);
    integer("ExitOptions", "RadioGroup1.ItemIndex", s.RadioGroup1);
    integer("LastRecorded", "km", int(std::lround(s.TotalKilometres)));
    integer("voice", "ScrollBar4.position", s.ScrollBar4);
    integer("voice", "ScrollBar5.position", s.ScrollBar5);
    writeColor(ini, QStringLiteral("Audicolor"), s.MenuTextColor);
    writeColor(ini, QStringLiteral("SkinColor"), s.SkinColor);
    for (int i = 0; i < 10; ++i)
        writeColor(ini, QStringLiteral("cpx%1.color").arg(i + 1), s.cpx[i]);
    flag("AudioAlbumPreview", "Enabled", s.AudioAlbumPreview);
    flag("M3Mode", "Enabled", s.M3Mode);
    flag("AudioAlbumExcept", "Enabled", s.AudioAlbumExcept);
    flag("googleauto", "Enabled", s.googleauto);
    flag("cuberotate", "Enabled", s.cuberotate);
    flag("MouseOptions", "Enabled", s.MouseEnabledBox);
    flag("GPSMouseOptions", "Enabled", s.GPSMouseEnabledBox);
    flag("CAN2ComPort", "Enabled", s.CAN2COMEnabledBox);
    flag("Global_radarwarning", "Enabled", s.Global_radarwarning);
    flag("Global_log", "Enabled", s.Global_log);
    integer("GPSComPort", "RadioGroup3.ItemIndex", s.RadioGroup3);
    integer("CAN2ComPort", "RadioGroup4.ItemIndex", s.RadioGroup4);
    integer("OpenGL", "ScrollBar1.Position", s.ScrollBar1);
    integer("OpenGL", "ScrollBar2.Position", s.ScrollBar2);
    integer("OpenGL", "ScrollBar3.Position", s.ScrollBar3);
    str("SpeechAlt1", "SpeechAlt1", s.SpeechAlt1);
    str("SpeechAlt2", "SpeechAlt2", s.SpeechAlt2);

    for (int i = 0; i < int(s.comDevices.size()); ++i)
        ini.writeString(kPorts, comKey(i), s.comDevices[i]);
    ini.writeString(kLinux, QStringLiteral("DesktopCommand"), s.desktopCommand);
}

QStringList mainMenuStartLines()
{
    return {QStringLiteral("Multimedia Services"),
            QStringLiteral("Points of Interest"),
            QStringLiteral("Drivers log"),
            QStringLiteral("Settings"),
            QStringLiteral("Connections"),
            QStringLiteral("Camera"),
            QStringLiteral("Exit")};
}

QStringList mediaMenuStartLines()
{
    return {QStringLiteral("Audio Library"), QStringLiteral("Video Library"),
            QStringLiteral("Web Radio"),     QStringLiteral("Internet Browser"),
            QStringLiteral("Google Earth"),  QStringLiteral("RSS News"),
            QStringLiteral("Google Weather")};
}

QStringList mainMenuBuiltIn()
{
    QStringList l = mainMenuStartLines();
    l[4] = QStringLiteral("Connect to Internet");
    return l;
}

QStringList mediaMenuBuiltIn()
{
    return mediaMenuStartLines();
}

QStringList menuItemsFor(QStringList *memo, const QStringList &builtIn)
{
    QStringList items;
    if (memo->size() < 7) {
        items = builtIn;
        *memo = builtIn;
    } else {
        items = memo->mid(0, 7);
    }
    items << menuEndMarker();
    return items;
}

bool readListFile(const QString &path, QList<ListEntry> *entries)
{
    QStringList lines;
    entries->clear();
    if (!readTextLines(path, &lines))
        return false;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            entries->append(ListEntry{QString(), QString()});
        else
            entries->append(ListEntry{line.left(eq), line.mid(eq + 1)});
    }
    return true;
}

QString lookupListValue(const QList<ListEntry> &entries, const QString &name)
{
    for (const ListEntry &e : entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.value;
    }
    return QString();
}

} // namespace velmo
