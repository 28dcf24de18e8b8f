#pragma once

#include <QList>
#include <QString>

namespace velmo {

class IniFile;

// Collects the values every owner of settings writes and puts them into the
// settings file in the file's fixed order, whoever wrote them first: the
// file stays the same whichever module saves in which order. Keys the fixed
// order does not know come after it, in the order they were written.
class SettingsWriter
{
public:
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    void writeTo(IniFile &ini) const;

    // The fixed order of the known keys, as section/key pairs.
    static const QList<std::pair<QString, QString>> &fixedOrder();

private:
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };
    QList<Entry> m_entries;
};

} // namespace velmo
