#pragma once

#include "core/inifile.h"
#include "core/settingswriter.h"
#include "shell/colors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace velmo {

// The shell's own values of the settings file, named after the control
// that keeps each while the program runs: the look, the exit option, the
// ports. The subsystems keep theirs (bus, positioning, media, online) and
// read and write them themselves; the settings screens edit these and
// SaveSettings writes them back as they stand.
struct Settings
{
    QString Edit1;                                                   // main-screen picture
    QString Edit21 = QStringLiteral("Main");                         // main-menu title
    QString Edit18;                                                  // kept and written back
    QString Edit19 = QStringLiteral("C:\\programme\\velmo\\skin\\"); // skin folder

    ColorRef MenuTextColor = 0xFFFFFF;
    ColorRef SkinColor = 0x32424C;
    std::array<ColorRef, 10> cpx = {0x0000FF, 0xF47A00, 0x0067CE, 0x0058B0, 0x808040,
                                    0xEBF34B, 0xF89D94, 0x408080, 0xC209FF, 0x00FFFF};

    int RadioGroup1 = 0; // exit option, -1 = none
    bool MouseEnabledBox = true;

    // Device behind each of the port names "COM1" ... "COM7".
    std::array<QString, 7> comDevices;
    // Program started by the exit option that returns to the desktop; empty = none.
    QString desktopCommand;

    // Caption memos of the two menus.
    QStringList Memo7;
    QStringList Memo8;
};

// Radio groups and scroll bars hold values inside their range.
int clampRadioGroup(int value, int itemCount);
int clampScrollBar(int value, int min, int max);

// Values that depend on where the program lives and on the user's folders.
struct SettingsDefaults
{
    QString programFolder; // ends in "/"
    QString musicFolder;
    QString videoFolder;
};

// A Settings with every default for this program folder.
Settings defaultSettings(const SettingsDefaults &d);

// Reads the shell's keys. `readFailed` says the file exists but could not be
// read: then the keys that have a separate read-failure value take it.
Settings readSettings(const IniFile &ini, bool readFailed, const SettingsDefaults &d);

// Writes the shell's keys; the writer puts every owner's keys into the file
// in its fixed order.
void writeSettings(SettingsWriter &w, const Settings &s);

// The seven captions each menu starts with, and the built-in captions used
// when a caption file holds fewer than seven lines.
QStringList mainMenuStartLines();
QStringList mediaMenuStartLines();
QStringList mainMenuBuiltIn();
QStringList mediaMenuBuiltIn();

// The end marker of a menu: an item that is a single blank.
inline const QString menuEndMarker()
{
    return QStringLiteral(" ");
}

// The items a menu shows for its memo. A memo of fewer than seven lines gives
// the built-in captions and is itself reset to them (so the next save writes
// them). Lines beyond the seventh stay in the memo but are not shown.
QStringList menuItemsFor(QStringList *memo, const QStringList &builtIn);

// A name/value list file: the name is the text before the first "=", the
// value the text after it; a line without "=" gives an entry with an empty
// name and an empty value.
struct ListEntry
{
    QString name;
    QString value;
};
bool readListFile(const QString &path, QList<ListEntry> *entries, QString *reason = nullptr);
// The value of the first entry with this name (compared without case).
QString lookupListValue(const QList<ListEntry> &entries, const QString &name);

} // namespace velmo
