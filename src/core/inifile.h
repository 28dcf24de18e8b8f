#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmo {

// The settings file in the form users' existing files have: sections and
// keys compared without regard to case, values taken verbatim (no escapes,
// no quoting), lines and their order kept. Writing a key updates it where it
// stands or appends it to its section (a new section goes to the end), so a
// file written from scratch lists keys in the order they were written.
class IniFile
{
public:
    // Values longer than this are cut when read.
    static constexpr int MaxValueLength = 2047;

    enum class LoadResult { Loaded, Missing, Unreadable };

    // Reads an outside file within the bounds of readOutsideText. A file
    // cut at a bound keeps what was read before the bound; one that cannot
    // be decoded, or is no regular file, is Unreadable. notice() then says
    // why, and save() will not replace it.
    LoadResult load(const QString &path);
    QString notice() const { return m_notice; }
    void parse(const QString &text);
    void parseLines(const QStringList &lines);
    // Replaces the file atomically: a power cut or a full disk while saving
    // leaves either the old or the new file, never a truncated one. Refuses
    // a file the last load did not read whole. *error says why it failed.
    bool save(const QString &path, QString *error = nullptr) const;
    QString toText() const;

    bool contains(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

private:
    struct Entry
    {
        QString key; // empty for lines that are not key=value (comments, blanks)
        QString value;
        QString raw;
    };
    struct Section
    {
        QString name; // empty for lines before the first section
        QList<Entry> entries;
    };

    const Entry *find(const QString &section, const QString &key) const;

    QList<Section> m_sections;
    QString m_notice;
    bool m_mayReplace = true;
};

} // namespace velmo
