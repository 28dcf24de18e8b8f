#pragma once

#include "core/module.h"
#include "core/services.h"
#include "online/linkopener.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QNetworkAccessManager;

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
    // [Linux]: where the forecast comes from and the modem's profile.
    QString WeatherFormat = QStringLiteral("open-meteo");
    QString WeatherPlaceURL = QStringLiteral(
        "https://geocoding-api.open-meteo.com/v1/search?name={place}&count=1&language={lang}"
        "&format=json");
    QString WeatherURL =
        QStringLiteral("https://api.open-meteo.com/v1/forecast?latitude={lat}&longitude={lon}"
                       "&current=temperature_2m,relative_humidity_2m,weather_code,wind_speed_10m,"
                       "wind_direction_10m&daily=weather_code,temperature_2m_max,temperature_2m_min"
                       "&timezone=auto&forecast_days=4");
    QString ModemConnection;
};
// Reads every key; a file that could not be read gives the read-failure values.
OnlineSettings readOnlineSettings(const IniFile &ini, bool readFailed);
void writeOnlineSettings(SettingsWriter &w, const OnlineSettings &s);

class BrowserScreen;
class ConnectionManager;
class WebView;
class FunctionsScreen;
class GlobeScreen;
class HttpWeatherService;
class TOnlineIP;
class TXSman;
class WeatherScreen;

// What the connection light shows, from the connection bridge.
struct ConnectionLight
{
    bool running = false;
    bool connected = false;
    bool hasSignal = false;
    bool ready = false;
    bool stickUsable = false;
};

// The online subsystem: the globe, news, browser, weather and the mobile
// connection's functions, the connection bridge and the online watch.
// Screens whose contents have not landed stand on their pages with their
// panels, wheels, title and the ways in and out of them.
class OnlineModule : public Module, public OnlineServices, public LinkOpener
{
    Q_OBJECT
public:
    // `connection` is the platform's modem service; none: never found.
    explicit OnlineModule(ConnectionManager *connection, QObject *parent = nullptr);
    ~OnlineModule() override;

    void plug(ShellContext &shell) override;
    void loadSettings(const IniFile &ini, bool readFailed) override;
    void saveSettings(SettingsWriter &w) const override;
    void shutdown() override;

    OnlineSettings settings;

    // Whether the machine is online (the watch's Online); the media menu's
    // online entries and the news need it.
    bool online() const;
    // Whether the connection manager is on the bus now (main-menu item 4).
    bool XSmanFound() const;
    // At the end of start-up: starts following the manager.
    bool findConnectionManager() override;
    ConnectionLight connectionLight() const;
    // The connection light as the status bar shows it, for the title bars.
    void showSignalPicture(const QImage &picture);

    // From the shell: the place list and the weather language.
    std::function<QStringList()> weatherPlaces;
    std::function<QString()> weatherLanguage;
    // Where the mouse pointer is, in window coordinates (the browser's pointer).
    std::function<QPoint()> cursorPosition;

    TXSman &xsman() { return *m_xsman; }
    TOnlineIP &onlineWatch() { return *m_watch; }
    WeatherScreen *weather() const { return m_weather; }
    FunctionsScreen *functions() const { return m_functions; }
    HttpWeatherService *weatherService() const { return m_weatherService; }

    GlobeScreen *globe() const { return m_globe; }
    // A GPS fix with a position: the globe draws the car and may follow it.
    void carFix(double latitude, double longitude, double trueCourse);

    // Speech for the news, the drivers log and the car's words.
    void stopSpeech() override;
    void speak(const QString &word) override;

    // The engine the module is made with: espeak-ng unless a test puts its
    // own here before the shell is built.
    static std::function<std::unique_ptr<Speech>()> &speechFactory();
    // The browser's page: velmo-web beside the program unless a test puts
    // its own here before the shell is built.
    static std::function<std::unique_ptr<WebView>()> &webViewFactory();

    // Opens an address from another screen in the browser, with a caption.
    void OpenLinkInBrowser(const QString &url, const QString &caption) override;
    BrowserScreen *browser() const { return m_browser; }
    WebView &webView() const { return *m_webView; }

    Speech &speech() const { return *m_speech; }
    RssScreen *rss() const { return m_rss; }
    // A line of the web radio's diagnostics, shown on the news page.
    void addRadioLine(const QString &line);
    SpeechSettings *speechSettings() const { return m_speechSettings; }

signals:
    // A screen title was clicked: the park-distance bars' display test.
    void parkDistanceDemo();

private:
    void OnlineIP1Changed();

    ShellContext *m_shell = nullptr;
    ConnectionManager *m_connection;
    std::unique_ptr<ConnectionManager> m_absent;
    TXSman *m_xsman = nullptr;
    TOnlineIP *m_watch = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    HttpWeatherService *m_weatherService = nullptr;
    WeatherScreen *m_weather = nullptr;
    FunctionsScreen *m_functions = nullptr;
    std::unique_ptr<Speech> m_speech;
    RssScreen *m_rss = nullptr;
    GlobeScreen *m_globe = nullptr;
    std::unique_ptr<WebView> m_webView;
    BrowserScreen *m_browser = nullptr;
    SpeechSettings *m_speechSettings = nullptr;
};

} // namespace velmo
