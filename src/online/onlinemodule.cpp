#include "online/onlinemodule.h"

#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/settingspages.h"
#include "core/settingswriter.h"
#include "core/simplescreen.h"
#include "online/rssscreen.h"
#include "online/speechsettings.h"
#include "platform/speech.h"

#include <QLabel>

namespace velmo {

namespace {
void toMediaMenu(Navigation &nav)
{
    nav.SetScreen(ScreenId::Media);
}
} // namespace

OnlineSettings readOnlineSettings(const IniFile &ini, bool readFailed)
{
    OnlineSettings s;
    const auto str = [&](const char *section, const char *key, const QString &def) {
        return ini.readString(QLatin1String(section), QLatin1String(key), def);
    };
    // A speech position outside its bar is taken to its nearest end.
    const auto position = [&](const char *key, int min, int max) {
        const int value =
            readFailed ? 30 : ini.readInteger(QStringLiteral("voice"), QLatin1String(key), 0);
        return qBound(min, value, max);
    };
    s.SpeechAlt1 = str("SpeechAlt1", "SpeechAlt1", s.SpeechAlt1);
    s.SpeechAlt2 = str("SpeechAlt2", "SpeechAlt2", s.SpeechAlt2);
    s.ScrollBar4 = position("ScrollBar4.position", 85, 220);
    s.ScrollBar5 = position("ScrollBar5.position", 65, 500);
    s.googleauto =
        !readFailed && ini.readBool(QStringLiteral("googleauto"), QStringLiteral("Enabled"), false);
    return s;
}

void writeOnlineSettings(SettingsWriter &w, const OnlineSettings &s)
{
    w.writeInteger(QStringLiteral("voice"), QStringLiteral("ScrollBar4.position"), s.ScrollBar4);
    w.writeInteger(QStringLiteral("voice"), QStringLiteral("ScrollBar5.position"), s.ScrollBar5);
    w.writeBool(QStringLiteral("googleauto"), QStringLiteral("Enabled"), s.googleauto);
    w.writeString(QStringLiteral("SpeechAlt1"), QStringLiteral("SpeechAlt1"), s.SpeechAlt1);
    w.writeString(QStringLiteral("SpeechAlt2"), QStringLiteral("SpeechAlt2"), s.SpeechAlt2);
}

OnlineModule::OnlineModule(QObject *parent) : Module(parent)
{
    const auto &make = speechFactory();
    m_speech = make ? make() : std::make_unique<EspeakSpeech>();
}

OnlineModule::~OnlineModule() = default;

std::function<std::unique_ptr<Speech>()> &OnlineModule::speechFactory()
{
    static std::function<std::unique_ptr<Speech>()> factory;
    return factory;
}

void OnlineModule::loadSettings(const IniFile &ini, bool readFailed)
{
    settings = readOnlineSettings(ini, readFailed);
    if (m_speechSettings)
        m_speechSettings->loadSettings();
}

void OnlineModule::stopSpeech()
{
    m_speech->StopSpeech();
}

void OnlineModule::speak(const QString &word)
{
    m_speech->StopSpeech();
    m_speech->Speak({word});
}

void OnlineModule::shutdown()
{
    m_speech->StopSpeech();
}

void OnlineModule::saveSettings(SettingsWriter &w) const
{
    writeOnlineSettings(w, settings);
}

void OnlineModule::plug(ShellContext &shell)
{
    HapticsControl &haptics = shell.haptics;
    const auto optionsClosed = [&haptics](Navigation &) { haptics.SetHaptics(2); };

    auto *globe = new SimpleScreen(
        ScreenId::GoogleEarth, {"Googlemover", "GEPanel_Mover"},
        {{"MinMaxGoogleImage1", "Googlemover"}}, "Label59",
        [&haptics](SimpleScreen &s, Navigation &nav) {
            nav.setTitleText(nav.mediaCaption(4));
            s.setTitle(nav.mediaCaption(4));
            nav.showPage(ScreenId::GoogleEarth);
            haptics.SetHaptics(2);
        },
        this);
    globe->onMoveOut(QStringLiteral("Googlemover"), toMediaMenu);
    globe->onMoveOut(QStringLiteral("GEPanel_Mover"), optionsClosed);
    globe->standIn(QStringLiteral("MinMaxGoogleImage1"), QStringLiteral("Googlemover"),
                   ScreenId::Media);
    shell.screens.addScreen(globe);

    m_rss = new RssScreen(*m_speech, this);
    shell.screens.addScreen(m_rss);
    m_speechSettings = new SpeechSettings(*m_speech, shell.core, settings);
    shell.screens.addSettingsPage(notebook::RearCam, m_speechSettings);
    connect(m_speechSettings, &SpeechSettings::voiceShown, m_rss,
            [this](const QString &name) { m_rss->Label83->setText(name); });
    m_rss->toggleVoice = [this] { m_speechSettings->Button45Click(); };
    connect(m_speech.get(), &Speech::systemLog, &shell.core, &Core::LogSystemLine);

    auto *browser = new SimpleScreen(
        ScreenId::Browser, {"BrowserMover", "BrowserWebMover"},
        {{"MinMaxBrowserImage1", "BrowserMover"}}, "Label75",
        [&haptics](SimpleScreen &s, Navigation &nav) {
            nav.showPage(ScreenId::Browser);
            s.mover(QStringLiteral("BrowserMover"))->MoveInIfOut();
            haptics.SetHaptics(2);
            nav.moveCursor(QPoint(320, 240));
        },
        this);
    browser->onMoveOut(QStringLiteral("BrowserMover"), toMediaMenu);
    browser->standIn(QStringLiteral("MinMaxBrowserImage1"), QStringLiteral("BrowserMover"),
                     ScreenId::Media);
    shell.screens.addScreen(browser);

    auto *weather = new SimpleScreen(
        ScreenId::Weather, {"Weathermover"}, {{"MinMaxWeatherImage1", "Weathermover"}}, "Label79",
        [&haptics](SimpleScreen &s, Navigation &nav) {
            nav.showTitle(QStringLiteral(" "));
            s.setTitle(nav.mediaCaption(6));
            nav.showPage(ScreenId::Weather);
            haptics.SetHaptics(1);
        },
        this);
    weather->onMoveOut(QStringLiteral("Weathermover"), toMediaMenu);
    weather->standIn(QStringLiteral("MinMaxWeatherImage1"), QStringLiteral("Weathermover"),
                     ScreenId::Media);
    shell.screens.addScreen(weather);

    auto *functions = new SimpleScreen(
        ScreenId::Functions, {"Functionsmover", "Modemmover"},
        {{"MinMaxFunctions1", "Functionsmover"}}, "Label131",
        [](SimpleScreen &s, Navigation &nav) {
            nav.showPage(ScreenId::Functions);
            s.setTitle(nav.mainCaption(4));
        },
        this);
    functions->onMoveOut(QStringLiteral("Functionsmover"),
                         [](Navigation &nav) { nav.SetScreen(ScreenId::Start); });
    functions->standIn(QStringLiteral("MinMaxFunctions1"), QStringLiteral("Functionsmover"),
                       ScreenId::Start);
    shell.screens.addScreen(functions);
}

} // namespace velmo
