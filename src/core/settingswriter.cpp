/*
 * Gathers the values that modules and screens write and puts them into an IniFile. Known keys go
 * first, in the fixed order of the table, and unknown keys follow in the order they were first
 * written. Because IniFile updates existing keys in place and appends new ones, a file written
 * from scratch comes out in exactly this order. A loaded file keeps its own places for the keys it
 * already holds.
 */
#include "core/settingswriter.h"

#include "core/inifile.h"

namespace velmo {

namespace {
// clang-format off
const char *const kOrder[][2] = {
    {"iDriveTiming", "CAN_dupe_interval"},
    {"Bitmaps", "MP3PlayingBackgroundBitmap"},
    {"Pathes", "MAIN"}, {"Pathes", "MAINSKIN"}, {"Pathes", "MP3"},
    {"Skin", "edit19.text"},
    {"Pathes", "edit17.text"}, {"Pathes", "MOVIE"}, {"Pathes", "LOG"}, {"Pathes", "WA"},
    {"Pathes", "XSManager"},
    {"Sounds", "Warning"},
    {"Strings", "MAIN"},
    {"Driverslog", "last entry"},
    {"ExitOptions", "RadioGroup1.ItemIndex"},
    {"LastRecorded", "km"},
    {"voice", "ScrollBar4.position"}, {"voice", "ScrollBar5.position"},
    {"Colors", "Audicolor"}, {"Colors", "SkinColor"},
    {"Colors", "cpx1.color"}, {"Colors", "cpx2.color"}, {"Colors", "cpx3.color"},
    {"Colors", "cpx4.color"}, {"Colors", "cpx5.color"}, {"Colors", "cpx6.color"},
    {"Colors", "cpx7.color"}, {"Colors", "cpx8.color"}, {"Colors", "cpx9.color"},
    {"Colors", "cpx10.color"},
    {"AudioAlbumPreview", "Enabled"},
    {"M3Mode", "Enabled"},
    {"AudioAlbumExcept", "Enabled"},
    {"googleauto", "Enabled"},
    {"cuberotate", "Enabled"},
    {"MouseOptions", "Enabled"},
    {"GPSMouseOptions", "Enabled"},
    {"CAN2ComPort", "Enabled"},
    {"Global_radarwarning", "Enabled"},
    {"Global_log", "Enabled"},
    {"GPSComPort", "RadioGroup3.ItemIndex"},
    {"CAN2ComPort", "RadioGroup4.ItemIndex"},
    {"OpenGL", "ScrollBar1.Position"}, {"OpenGL", "ScrollBar2.Position"},
    {"OpenGL", "ScrollBar3.Position"},
    {"SpeechAlt1", "SpeechAlt1"},
    {"SpeechAlt2", "SpeechAlt2"},
    {"Ports", "COM1"}, {"Ports", "COM2"}, {"Ports", "COM3"}, {"Ports", "COM4"},
    {"Ports", "COM5"}, {"Ports", "COM6"}, {"Ports", "COM7"},
    {"Linux", "DesktopCommand"},
    {"Linux", "CameraDevice"}, {"Linux", "CameraSize"},
    {"Linux", "CanRecord"},
    {"Map", "TileFile"}, {"Map", "TileServer"}, {"Map", "TileCache"}, {"Map", "TileCacheMB"},
    {"Map", "PlacesFile"},
    {"Globe", "Texture"},
};
// clang-format on
} // namespace

// The list is built once, on the first call, from the Latin-1 table, and is shared by every writer
// after that.
const QList<std::pair<QString, QString>> &SettingsWriter::fixedOrder()
{
    static const QList<std::pair<QString, QString>> order = [] {
        QList<std::pair<QString, QString>> list;
        for (const auto &row : kOrder)
            list.append({QString::fromLatin1(row[0]), QString::fromLatin1(row[1])});
        return list;
    }();
    return order;
}

// Sections and keys match without regard to case. Writing an existing key replaces its value but
// keeps its first position and first spelling. For example, writing colors/audicolor=5 after
// Colors/Audicolor=3 leaves one entry Colors/Audicolor=5.
void SettingsWriter::writeString(const QString &section, const QString &key, const QString &value)
{
    for (Entry &e : m_entries) {
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    m_entries.append({section, key, value});
}

void SettingsWriter::writeInteger(const QString &section, const QString &key, int value)
{
    // Stored as decimal text, so it reads back through the same string path.
    writeString(section, key, QString::number(value));
}

void SettingsWriter::writeBool(const QString &section, const QString &key, bool value)
{
    // Booleans are stored as "1" and "0".
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsWriter::writeTo(IniFile &ini) const
{
    // Marks the entries the first pass places, so the second pass writes each entry exactly once.
    QList<bool> written(m_entries.size(), false);
    const auto same = [](const Entry &e, const std::pair<QString, QString> &k) {
        return e.section.compare(k.first, Qt::CaseInsensitive) == 0 &&
               e.key.compare(k.second, Qt::CaseInsensitive) == 0;
    };
    // For each known key in table order, every entry is scanned. Since writeString keeps at most
    // one entry per case-insensitive key, at most one entry matches each known key.
    for (const auto &known : fixedOrder()) {
        for (int i = 0; i < m_entries.size(); ++i) {
            if (!written[i] && same(m_entries[i], known)) {
                // The entry is written with the writer's spelling of the section and key, not the
                // table's.
                ini.writeString(m_entries[i].section, m_entries[i].key, m_entries[i].value);
                written[i] = true;
            }
        }
    }
    // Whatever the table does not know follows, in first-write order.
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!written[i])
            ini.writeString(m_entries[i].section, m_entries[i].key, m_entries[i].value);
    }
}

} // namespace velmo
