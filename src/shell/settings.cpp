/*
 * Converts the shell's settings between an IniFile and a Settings value, and supplies the menu
 * caption lists and a name=value list reader. readSettings starts from defaultSettings and
 * overrides only the keys the file holds, clamping the exit option. writeSettings emits the same
 * keys in one fixed order through a SettingsWriter. menuItemsFor turns a caption memo into the
 * eight items a menu shows.
 */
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
    // Port names are one-based: index 0 gives COM1.
    return QStringLiteral("COM%1").arg(i + 1);
}

ColorRef readColor(const IniFile &ini, const QString &section, const QString &key, ColorRef def)
{
    // A missing key and a value that stringToColor rejects both fall back to the given default.
    if (!ini.contains(section, key))
        return def;
    return stringToColor(ini.readString(section, key, QString())).value_or(def);
}

} // namespace

int clampRadioGroup(int value, int itemCount)
{
    // Any negative value means no item; for a value in range the upper bound applies, so 9 with 6
    // items becomes 5.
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

    s.Edit1 = str("Pathes", "MAIN", s.Edit1);
    s.Edit21 = str("Strings", "MAIN", s.Edit21);
    s.Edit18 = str("Pathes", "MAINSKIN", s.Edit18);
    s.Edit19 = str("Skin", "edit19.text", s.Edit19);

    s.MenuTextColor = readColor(ini, kColors, QStringLiteral("Audicolor"), s.MenuTextColor);
    // cpx1 and SkinColor are read from the lower-case section name while MenuTextColor uses
    // kColors; writeSettings puts all of them under kColors.
    s.cpx[0] = readColor(ini, kColorsRead, QStringLiteral("cpx1.color"), s.cpx[0]);
    s.SkinColor = readColor(ini, kColorsRead, QStringLiteral("SkinColor"), s.SkinColor);
    // Starts at 1 because cpx1 was read above; key cpx2.color fills cpx[1].
    for (int i = 1; i < 10; ++i)
        s.cpx[i] = readColor(ini, kColorsRead, QStringLiteral("cpx%1.color").arg(i + 1), s.cpx[i]);

    // A missing key gives 0 and an unreadable file gives 2; either is then held to -1 or 0..5.
    s.RadioGroup1 = clampRadioGroup(integer("ExitOptions", "RadioGroup1.ItemIndex", 0, 2), 6);
    s.MouseEnabledBox = flag("MouseOptions", "Enabled", true, true);

    for (int i = 0; i < int(s.comDevices.size()); ++i)
        s.comDevices[i] = ini.readString(kPorts, comKey(i), s.comDevices[i]);
    s.desktopCommand = ini.readString(kLinux, QStringLiteral("DesktopCommand"), QString());
    return s;
}

void writeSettings(SettingsWriter &w, const Settings &s)
{
    const auto str = [&](const char *section, const char *key, const QString &value) {
        w.writeString(QLatin1String(section), QLatin1String(key), value);
    };
    str("Pathes", "MAIN", s.Edit1);
    str("Pathes", "MAINSKIN", s.Edit18);
    str("Skin", "edit19.text", s.Edit19);
    str("Strings", "MAIN", s.Edit21);
    w.writeInteger(QStringLiteral("ExitOptions"), QStringLiteral("RadioGroup1.ItemIndex"),
                   s.RadioGroup1);
    const auto color = [&](const QString &key, ColorRef value) {
        w.writeString(kColors, key, colorToString(value));
    };
    color(QStringLiteral("Audicolor"), s.MenuTextColor);
    color(QStringLiteral("SkinColor"), s.SkinColor);
    for (int i = 0; i < 10; ++i)
        color(QStringLiteral("cpx%1.color").arg(i + 1), s.cpx[i]);
    w.writeBool(QStringLiteral("MouseOptions"), QStringLiteral("Enabled"), s.MouseEnabledBox);
    for (int i = 0; i < int(s.comDevices.size()); ++i)
        w.writeString(kPorts, comKey(i), s.comDevices[i]);
    w.writeString(kLinux, QStringLiteral("DesktopCommand"), s.desktopCommand);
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
    // The built-in main menu differs from the start lines only in item 4.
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
    // A three-line memo gives the seven built-in captions and is overwritten with them; a
    // nine-line memo shows its first seven. Either way the end marker makes eight items.
    if (memo->size() < 7) {
        items = builtIn;
        *memo = builtIn;
    } else {
        items = memo->mid(0, 7);
    }
    items << menuEndMarker();
    return items;
}

bool readListFile(const QString &path, QList<ListEntry> *entries, QString *reason)
{
    QStringList lines;
    // Cleared first, so a failed read leaves an empty list.
    entries->clear();
    if (!readTextLines(path, &lines, reason))
        return false;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' still add an entry, keeping entry positions in step with file lines;
        // "a=b=c" splits into name a and value b=c.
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
    // No match gives a null QString.
    return QString();
}

} // namespace velmo
