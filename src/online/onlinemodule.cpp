/*
 * Builds and wires the online part of the program. The constructor creates the connection bridge,
 * the online watch, the weather service, the speech engine and the web view. It uses built-in
 * defaults when no modem service or factory is supplied. plug() then creates the screens on the
 * shell and connects their signals, and the forwarding methods below act only once the matching
 * screen exists. loadSettings reads the keys through readOnlineSettings and pushes the weather
 * source and the modem profile into the live objects; saveSettings writes the same keys back.
 * shutdown stops speech, the weather request, the watch and the bridge's poll timer.
 */
#include "online/onlinemodule.h"

#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/settingspages.h"
#include "core/settingswriter.h"
#include "core/simplescreen.h"
#include "online/browserscreen.h"
#include "online/functionsscreen.h"
#include "online/globescreen.h"
#include "online/onlineip.h"
#include "online/rssscreen.h"
#include "online/speechsettings.h"
#include "online/weatherscreen.h"
#include "online/weatherservice.h"
#include "online/xsman.h"
#include "platform/processwebview.h"
#include "platform/speech.h"

#include <QCoreApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>

namespace velmo {

namespace {
// A machine without any modem service: the manager is never there.
class AbsentConnectionManager final : public ConnectionManager
{
public:
    // Every query answers with nothing: an empty snapshot, network state -1, no address and no
    // pending request.
    ModemSnapshot snapshot() const override { return {}; }
    int networkState() const override { return -1; }
    QString primaryAddress() const override { return {}; }
    // Refuses at once through activationRefused, so a caller waiting for the outcome of an
    // activation still gets an answer.
    void activate(const QString &) override { emit activationRefused(); }
    void deactivate() override {}
    bool requestPending() const override { return false; }
};

// The address of the demo weather service for this run only
// (VELMO_WEATHER_SERVICE); never saved.
QString weatherServiceOverride()
{
    // Read on every call, so each weatherSourceOf sees the environment as it is at that moment.
    return qEnvironmentVariable("VELMO_WEATHER_SERVICE");
}
} // namespace

// Each text field passes its own default as the fallback, so a missing key keeps it. readFailed
// only changes the two speech positions and googleauto.
OnlineSettings readOnlineSettings(const IniFile &ini, bool readFailed)
{
    OnlineSettings s;
    const auto str = [&](const char *section, const char *key, const QString &def) {
        return ini.readString(QLatin1String(section), QLatin1String(key), def);
    };
    // A speech position outside its bar is taken to its nearest end.
    const auto position = [&](const char *key, int min, int max) {
        // A failed read gives 30, which qBound lifts to the lower end of the bar: 85 for
        // ScrollBar4 and 65 for ScrollBar5. A missing key reads as 0 and ends at the same ends.
        const int value =
            readFailed ? 30 : ini.readInteger(QStringLiteral("voice"), QLatin1String(key), 0);
        return qBound(min, value, max);
    };
    s.SpeechAlt1 = str("SpeechAlt1", "SpeechAlt1", s.SpeechAlt1);
    s.SpeechAlt2 = str("SpeechAlt2", "SpeechAlt2", s.SpeechAlt2);
    s.ScrollBar4 = position("ScrollBar4.position", 85, 220);
    s.ScrollBar5 = position("ScrollBar5.position", 65, 500);
    // A failed read forces false without asking the file.
    s.googleauto =
        !readFailed && ini.readBool(QStringLiteral("googleauto"), QStringLiteral("Enabled"), false);
    s.WeatherFormat = str("Linux", "WeatherFormat", s.WeatherFormat);
    s.WeatherPlaceURL = str("Linux", "WeatherPlaceURL", s.WeatherPlaceURL);
    s.WeatherURL = str("Linux", "WeatherURL", s.WeatherURL);
    s.ModemConnection = str("Linux", "ModemConnection", s.ModemConnection);
    return s;
}

// Uses the same sections and keys that readOnlineSettings reads, so a written file reads back to
// the same values.
void writeOnlineSettings(SettingsWriter &w, const OnlineSettings &s)
{
    w.writeInteger(QStringLiteral("voice"), QStringLiteral("ScrollBar4.position"), s.ScrollBar4);
    w.writeInteger(QStringLiteral("voice"), QStringLiteral("ScrollBar5.position"), s.ScrollBar5);
    w.writeBool(QStringLiteral("googleauto"), QStringLiteral("Enabled"), s.googleauto);
    w.writeString(QStringLiteral("SpeechAlt1"), QStringLiteral("SpeechAlt1"), s.SpeechAlt1);
    w.writeString(QStringLiteral("SpeechAlt2"), QStringLiteral("SpeechAlt2"), s.SpeechAlt2);
    w.writeString(QStringLiteral("Linux"), QStringLiteral("WeatherFormat"), s.WeatherFormat);
    w.writeString(QStringLiteral("Linux"), QStringLiteral("WeatherPlaceURL"), s.WeatherPlaceURL);
    w.writeString(QStringLiteral("Linux"), QStringLiteral("WeatherURL"), s.WeatherURL);
    w.writeString(QStringLiteral("Linux"), QStringLiteral("ModemConnection"), s.ModemConnection);
}

namespace {
WeatherSource weatherSourceOf(const OnlineSettings &s)
{
    WeatherSource source;
    // A format name that weatherFormatFromName does not know falls back to OpenMeteo.
    source.format = weatherFormatFromName(s.WeatherFormat).value_or(WeatherFormat::OpenMeteo);
    // The override is read once, so both addresses are built with the same value.
    const QString override = weatherServiceOverride();
    source.placeUrl = withServiceOverride(s.WeatherPlaceURL, override);
    source.url = withServiceOverride(s.WeatherURL, override);
    return source;
}
} // namespace

OnlineModule::OnlineModule(ConnectionManager *connection, QObject *parent)
    : Module(parent), m_connection(connection)
{
    // Without a platform modem service the module owns an AbsentConnectionManager through m_absent
    // and points m_connection at it. With one, m_connection only borrows the given pointer and
    // m_absent stays empty. This must happen before TXSman and the watch's lambdas use
    // m_connection.
    if (!m_connection) {
        m_absent = std::make_unique<AbsentConnectionManager>();
        m_connection = m_absent.get();
    }
    m_xsman = new TXSman(*m_connection, this);
    OnlineSources sources = systemOnlineSources();
    // These two replace the network state and address of systemOnlineSources with the connection
    // manager's answers, read through m_connection on each call.
    sources.networkState = [this] { return m_connection->networkState(); };
    sources.primaryAddress = [this] { return m_connection->primaryAddress(); };
    m_watch = new TOnlineIP(sources, this);
    m_network = new QNetworkAccessManager(this);
    // Built from the default settings; loadSettings later replaces the source with the saved one.
    m_weatherService = new HttpWeatherService(m_network, weatherSourceOf(settings), this);
    const auto &make = speechFactory();
    // A factory set through speechFactory wins; otherwise the module makes an EspeakSpeech.
    m_speech = make ? make() : std::make_unique<EspeakSpeech>();
    const auto &makeWeb = webViewFactory();
    // A factory set through webViewFactory wins; otherwise a ProcessWebView runs the velmo-web
    // program found in the application's directory.
    if (makeWeb)
        m_webView = makeWeb();
    else
        m_webView = std::make_unique<ProcessWebView>(QCoreApplication::applicationDirPath() +
                                                     QStringLiteral("/velmo-web"));
}

OnlineModule::~OnlineModule() = default;

bool OnlineModule::online() const
{
    return m_watch->Online();
}

bool OnlineModule::XSmanFound() const
{
    // False until plug() has created the functions screen.
    return m_functions && m_functions->XSmanFound;
}

bool OnlineModule::findConnectionManager()
{
    // The profile is taken from the current settings before Load, so the profile that is searched
    // for is the one now in the settings. The result is also copied to the functions screen once
    // it exists.
    m_xsman->profile = settings.ModemConnection;
    const bool found = m_xsman->Load();
    if (m_functions)
        m_functions->XSmanFound = found;
    return found;
}

ConnectionLight OnlineModule::connectionLight() const
{
    ConnectionLight l;
    // Each flag is asked of the bridge at the moment of the call; nothing is kept here.
    l.running = m_xsman->Isrunning();
    l.connected = m_xsman->IsConnected();
    l.hasSignal = m_xsman->IsHavingSignal();
    l.ready = m_xsman->Isready();
    l.stickUsable = m_xsman->IsStickandSIMok();
    return l;
}

void OnlineModule::showSignalPicture(const QImage &picture)
{
    // Before plug() there is no weather screen, and the picture is dropped.
    if (m_weather)
        m_weather->showSignalPicture(picture);
}

void OnlineModule::shutdown()
{
    // Speech, the weather request, the watch and the bridge's polling are stopped here; the
    // screens are left untouched.
    m_speech->StopSpeech();
    m_weatherService->abort();
    m_watch->setEnabled(false);
    m_xsman->pollTimer().stop();
}

void OnlineModule::OnlineIP1Changed()
{
    // The address label is updated whenever the functions screen exists. The sound below needs the
    // shell that plug() stores.
    if (m_functions && m_functions->Label118)
        m_functions->Label118->setText(m_watch->IP());
    if (!m_shell)
        return;
    Core &core = m_shell->core;
    // The sound is chosen by the watch's Online state at the moment the signal arrives.
    const QString file =
        m_watch->Online() ? QStringLiteral("connected.wav") : QStringLiteral("disconnected.wav");
    core.ignoringFailures([&] { core.PlayWaveAsync(core.programFile(file)); });
}

std::function<std::unique_ptr<WebView>()> &OnlineModule::webViewFactory()
{
    // A function-local static: one factory shared by every module and empty until someone assigns
    // it. The constructor reads it, so it must be set before an OnlineModule is made.
    static std::function<std::unique_ptr<WebView>()> factory;
    return factory;
}

void OnlineModule::addRadioLine(const QString &line)
{
    // The line is dropped while the news screen does not exist.
    if (m_rss)
        m_rss->addDiagnosticLine(line);
}

void OnlineModule::OpenLinkInBrowser(const QString &url, const QString &caption)
{
    // Does nothing before plug() has created the browser screen.
    if (m_browser)
        m_browser->OpenLinkInBrowser(url, caption);
}

std::function<std::unique_ptr<Speech>()> &OnlineModule::speechFactory()
{
    static std::function<std::unique_ptr<Speech>()> factory;
    return factory;
}

void OnlineModule::loadSettings(const IniFile &ini, bool readFailed)
{
    // Replaces the whole settings block, then passes the new weather source and modem profile to
    // the live objects. The speech settings page reloads only after plug() has made it.
    settings = readOnlineSettings(ini, readFailed);
    m_weatherService->setSource(weatherSourceOf(settings));
    m_xsman->profile = settings.ModemConnection;
    if (m_speechSettings)
        m_speechSettings->loadSettings();
}

void OnlineModule::carFix(double latitude, double longitude, double trueCourse)
{
    if (m_globe)
        m_globe->carFix(latitude, longitude, trueCourse);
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

void OnlineModule::saveSettings(SettingsWriter &w) const
{
    writeOnlineSettings(w, settings);
}

// Meant to run once, after the constructor. The order of creation matters: SpeechSettings needs
// m_speech, the news screen's toggleVoice calls m_speechSettings, and networkTypeChanged is
// connected to m_weather, so the weather screen must exist before the functions screen is wired.
void OnlineModule::plug(ShellContext &shell)
{
    m_shell = &shell;

    // The globe receives the googleauto value current at this point, so loadSettings must run
    // first for the saved value to count.
    m_globe = new GlobeScreen(settings.googleauto, this);
    shell.screens.addScreen(m_globe);

    m_rss = new RssScreen(*m_speech, this);
    shell.screens.addScreen(m_rss);
    m_speechSettings = new SpeechSettings(*m_speech, shell.core, settings);
    shell.screens.addSettingsPage(notebook::RearCam, m_speechSettings);
    connect(m_speechSettings, &SpeechSettings::voiceShown, m_rss,
            [this](const QString &name) { m_rss->Label83->setText(name); });
    m_rss->toggleVoice = [this] { m_speechSettings->Button45Click(); };
    connect(m_speech.get(), &Speech::systemLog, &shell.core, &Core::LogSystemLine);

    m_browser = new BrowserScreen(
        *m_webView, [this] { return cursorPosition ? cursorPosition() : QPoint(); }, this);
    shell.screens.addScreen(m_browser);
    m_rss->setLinkOpener(this);

    WeatherScreen::Hooks weatherHooks;
    // The hooks read the shell's functions only when called, so those functions may be assigned
    // after plug().
    weatherHooks.places = [this] { return weatherPlaces ? weatherPlaces() : QStringList(); };
    weatherHooks.language = [this] { return weatherLanguage ? weatherLanguage() : QString(); };
    weatherHooks.creditOpenMeteo = [this] {
        // Asks the service's current source, so the credit follows a later loadSettings.
        return m_weatherService->source().format == WeatherFormat::OpenMeteo;
    };
    m_weather = new WeatherScreen(m_weatherService, weatherHooks, this);
    shell.screens.addScreen(m_weather);
    connect(m_weather, &WeatherScreen::parkDistanceDemo, this, &OnlineModule::parkDistanceDemo);

    m_functions = new FunctionsScreen(*m_xsman, this);
    shell.screens.addScreen(m_functions);
    connect(m_functions, &FunctionsScreen::parkDistanceDemo, this, &OnlineModule::parkDistanceDemo);
    connect(m_functions, &FunctionsScreen::networkTypeChanged, m_weather,
            &WeatherScreen::setNetworkType);
    connect(m_xsman, &TXSman::logLine, &shell.core, &Core::LogSystemLine);

    // A change of the online state updates the label and plays a sound; a change of address alone
    // only updates the label.
    connect(m_watch, &TOnlineIP::OnChanged, this, &OnlineModule::OnlineIP1Changed);
    connect(m_watch, &TOnlineIP::addressChanged, this, [this] {
        if (m_functions && m_functions->Label118)
            m_functions->Label118->setText(m_watch->IP());
    });
}

} // namespace velmo
