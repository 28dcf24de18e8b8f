/*
 * Holds an INI file as an ordered list of sections, each a list of entries that keep the raw line,
 * so comments and blank lines survive a read-write cycle. The first section is nameless and
 * collects the lines before any header. Lookups by section and key ignore case and take the first
 * match. Writes replace a value in place or add the key to the first matching named section.
 * save() refuses when the file was not read in full.
 */
#include "core/inifile.h"

#include "platform/textfile.h"

namespace velmo {

IniFile::LoadResult IniFile::load(const QString &path)
{
    m_sections.clear();
    OutsideText text = readOutsideText(path);
    // The reason is kept for the missing and unreadable cases. parseLines clears it, so it is set
    // again after parsing.
    m_notice = text.reason;
    switch (text.status) {
    case OutsideText::Status::Missing:
        // A missing file may be created by a later save.
        m_mayReplace = true;
        return LoadResult::Missing;
    case OutsideText::Status::Unreadable:
    case OutsideText::Status::Undecodable:
        // An unreadable or undecodable file must not be replaced, since a save would lose its
        // content.
        m_mayReplace = false;
        return LoadResult::Unreadable;
    case OutsideText::Status::Read:
    case OutsideText::Status::Cut:
        break;
    }
    parseLines(text.lines);
    m_notice = text.reason;
    // A cut file, read only in part, can still be read from but must not be saved back, which
    // would drop the part that was not read.
    m_mayReplace = text.status == OutsideText::Status::Read;
    return LoadResult::Loaded;
}

void IniFile::parse(const QString &text)
{
    QString normalised = text;
    // CRLF is replaced first, so "\r\n" becomes one line break and not two.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // A trailing newline leaves one empty last element, which is dropped; "a=1\n" gives one line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    parseLines(lines);
}

void IniFile::parseLines(const QStringList &lines)
{
    m_sections.clear();
    // The nameless first section takes the lines that come before any header.
    m_sections.append(Section{});
    m_notice.clear();
    m_mayReplace = true;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // A header such as "[ Main ]" names the section "Main". A repeated header starts a
            // separate section of the same name.
            m_sections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        Entry e;
        e.raw = line;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 requires text before the "=". Comment lines starting with ";" and lines without
        // "=" keep only their raw text and are written back unchanged.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            e.key = line.left(eq).trimmed();
            e.value = line.mid(eq + 1).trimmed();
        }
        m_sections.last().entries.append(e);
    }
}

QString IniFile::toText() const
{
    QString out;
    for (const Section &s : m_sections) {
        // The nameless first section gets no header. A named first section, or any later section
        // even with an empty name, does.
        if (!s.name.isEmpty() || &s != &m_sections.first())
            out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry &e : s.entries) {
            // Keyed entries are rebuilt from key and value, so spacing around "=" is normalised;
            // other entries go out as their raw text.
            out += e.key.isEmpty() ? e.raw : e.key + QLatin1Char('=') + e.value;
            out += QLatin1String("\r\n");
        }
    }
    return out;
}

bool IniFile::save(const QString &path, QString *error) const
{
    if (!m_mayReplace) {
        if (error)
            *error = QStringLiteral("kept as it is: ") + m_notice;
        return false;
    }
    // Written in UTF-8 with CRLF line ends.
    return writeFileAtomically(path, toText().toUtf8(), error);
}

const IniFile::Entry *IniFile::find(const QString &section, const QString &key) const
{
    for (const Section &s : m_sections) {
        // Sections with the same name are searched in file order, so the first match wins.
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry &e : s.entries) {
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return &e;
        }
    }
    return nullptr;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *e = find(section, key);
    if (!e)
        return def;
    // Values longer than MaxValueLength characters are cut to that length.
    return e->value.left(MaxValueLength);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    QString text = readString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return def;
    bool ok = false;
    int value = 0;
    // Hexadecimal integers are written with a leading "$" or "0x".
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    // For example, "$1F" and "0x1F" give 31, "12" gives 12, and "abc" or a number out of int range
    // gives the default.
    return ok ? value : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any non-zero integer reads as true; a missing or non-numeric value gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (m_sections.isEmpty())
        m_sections.append(Section{});
    // Line breaks would split the entry and change what the next read sees.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Section &s : m_sections) {
        // Nameless sections are never matched, so a write with an empty section name goes to a new
        // section appended at the end.
        if (s.name.isEmpty() || s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (Entry &e : s.entries) {
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = clean;
                return;
            }
        }
        // Keep trailing blank lines after the new key, as the section's end.
        qsizetype at = s.entries.size();
        // With entries a, b, blank, blank, the new key is inserted at position 2, before both
        // blank lines.
        while (at > 0 && s.entries.at(at - 1).key.isEmpty() &&
               s.entries.at(at - 1).raw.trimmed().isEmpty())
            --at;
        s.entries.insert(at, Entry{key, clean, {}});
        return;
    }
    // With no matching section, a new one holding just this key is appended at the end of the
    // file.
    m_sections.append(Section{section, {Entry{key, clean, {}}}});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace velmo
