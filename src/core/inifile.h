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

    LoadResult load(const QString &path);
    void parse(const QString &text);
    // Replaces the file atomically: a power cut while saving leaves either
    // the old or the new file, never a truncated one.
    bool save(const QString &path) const;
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
};

} // namespace velmo
