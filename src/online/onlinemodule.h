#pragma once

#include "core/module.h"
#include "core/services.h"

#include <QString>

namespace velmo {

// The online subsystem's own keys of the settings file.
struct OnlineSettings
{
    QString SpeechAlt1 = QStringLiteral("Adult Male #1 German (L&H)");
    QString SpeechAlt2 = QStringLiteral("Mary");
    int ScrollBar4 = 85; // speech speed 85..220
    int ScrollBar5 = 65; // speech pitch 65..500
    bool googleauto = false;
};
// Reads every key; a file that could not be read gives the read-failure values.
OnlineSettings readOnlineSettings(const IniFile &ini, bool readFailed);
void writeOnlineSettings(SettingsWriter &w, const OnlineSettings &s);

// The online subsystem: the globe, news, browser, weather and the mobile
// connection's functions. Until their contents land, each screen stands on
// its page with its panels, wheels, title and the ways in and out of it.
class OnlineModule : public Module, public OnlineServices
{
    Q_OBJECT
public:
    using Module::Module;

    void plug(ShellContext &shell) override;
    void loadSettings(const IniFile &ini, bool readFailed) override;
    void saveSettings(SettingsWriter &w) const override;

    OnlineSettings settings;

    // Whether the connection is up; the media menu's online entries need it.
    bool online = false;
};

} // namespace velmo
