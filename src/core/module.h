#pragma once

#include <QObject>

namespace velmo {

class IniFile;
class SettingsWriter;
struct ShellContext;
struct SkinImages;

// A subsystem as the shell holds it: created with what it needs, it brings
// its screens and settings pages, reads and writes its own keys of the
// settings file and ends in a defined order (the reverse of plugging).
class Module : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Once, in module order: creates the screens and connects the parts.
    virtual void plug(ShellContext &shell) = 0;
    virtual void loadSettings(const IniFile &, bool /*readFailed*/) {}
    virtual void saveSettings(SettingsWriter &) const {}
    virtual void applySkin(const SkinImages &) {}
    virtual void shutdown() {}
};

} // namespace velmo
