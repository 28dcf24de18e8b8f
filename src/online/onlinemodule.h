#pragma once

#include "core/module.h"
#include "core/services.h"

#include <QString>

#include <functional>
#include <memory>

namespace velmo {

class RssScreen;
class Speech;
class SpeechSettings;

// The online subsystem's own keys of the settings file.
struct OnlineSettings
{
    // The engine's own names of a German and an English voice.
    QString SpeechAlt1 = QStringLiteral("German");
    QString SpeechAlt2 = QStringLiteral("English (Great Britain)");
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
    explicit OnlineModule(QObject *parent = nullptr);
    ~OnlineModule() override;

    void plug(ShellContext &shell) override;
    void loadSettings(const IniFile &ini, bool readFailed) override;
    void saveSettings(SettingsWriter &w) const override;
    void shutdown() override;

    // Speech for the news, the drivers log and the car's words.
    void stopSpeech() override;
    void speak(const QString &word) override;

    // The engine the module is made with: espeak-ng unless a test puts its
    // own here before the shell is built.
    static std::function<std::unique_ptr<Speech>()> &speechFactory();

    Speech &speech() const { return *m_speech; }
    RssScreen *rss() const { return m_rss; }
    SpeechSettings *speechSettings() const { return m_speechSettings; }

    OnlineSettings settings;

    // Whether the connection is up; the media menu's online entries need it.
    bool online = false;

private:
    std::unique_ptr<Speech> m_speech;
    RssScreen *m_rss = nullptr;
    SpeechSettings *m_speechSettings = nullptr;
};

} // namespace velmo
