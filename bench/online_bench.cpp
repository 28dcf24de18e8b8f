// The weather reply's reading and the connection bridge's poll; how long
// the UI thread's 10 ms timer waits while a weather server or a D-Bus peer
// never answers; resident memory over many weather fetches.
#include "online/forecast.h"
#include "online/onlineip.h"
#include "online/weatherservice.h"
#include "online/xsman.h"
#include "platform/dbusconnectionmanager.h"
#include "support/fakeconnection.h"
#include "support/httpserver.h"
#include "uigap.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

QByteArray openMeteoReply()
{
    const QJsonObject current{{"time", "2026-12-13T10:15"}, {"temperature_2m", -0.5},
                              {"relative_humidity_2m", 71}, {"weather_code", 2},
                              {"wind_speed_10m", 9.4},      {"wind_direction_10m", 22.5}};
    const QJsonObject daily{
        {"time", QJsonArray{"2026-12-13", "2026-12-14", "2026-12-15", "2026-12-16"}},
        {"weather_code", QJsonArray{0, 3, 61, 99}},
        {"temperature_2m_max", QJsonArray{2.5, 4.4, 5, 6}},
        {"temperature_2m_min", QJsonArray{-3.5, -1, 0, 1.2}}};
    return QJsonDocument(QJsonObject{{"timezone_abbreviation", "CET"},
                                     {"current", current},
                                     {"daily", daily}})
        .toJson(QJsonDocument::Compact);
}

QByteArray xmlReply()
{
    QByteArray days;
    for (int i = 0; i < 4; ++i)
        days +=
            "<forecast_conditions><day_of_week data=\"Sun\"/><low data=\"-3\"/><high data=\"2\"/>"
            "<icon data=\"/ig/images/weather/sunny.gif\"/><condition data=\"Clear\"/>"
            "</forecast_conditions>";
    return "<?xml version=\"1.0\"?><xml_api_reply version=\"1\"><weather><forecast_information>"
           "<city data=\"Munich, Bavaria\"/><a data=\"\"/><b data=\"\"/><c data=\"\"/><d "
           "data=\"\"/>"
           "<current_date_time data=\"2026-12-13 09:50:00 +0000\"/></forecast_information>"
           "<current_conditions><condition data=\"Clear\"/><temp_f data=\"34\"/><temp_c "
           "data=\"1\"/>"
           "<humidity data=\"Humidity: 80%\"/><icon data=\"/ig/images/weather/sunny.gif\"/>"
           "<wind_condition data=\"Wind: W at 8 km/h\"/></current_conditions>" +
           days + "</weather></xml_api_reply>";
}

void BM_ReadOpenMeteoReply(benchmark::State &state)
{
    const QByteArray body = openMeteoReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseOpenMeteoForecast(body, QStringLiteral("Munich"), {}));
}
BENCHMARK(BM_ReadOpenMeteoReply);

void BM_ReadXmlReply(benchmark::State &state)
{
    const QByteArray body = xmlReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseXmlApiReply(body, QStringLiteral("Munich")));
}
BENCHMARK(BM_ReadXmlReply);

// A poll that finds nothing changed.
void BM_UnchangedPoll(benchmark::State &state)
{
    FakeConnectionManager modem;
    modem.setRunning(true);
    modem.plugModem();
    TXSman bridge(modem);
    bridge.Load();
    bridge.poll();
    for (auto _ : state)
        bridge.poll();
}
BENCHMARK(BM_UnchangedPoll);

// One tick of the online watch on the machine's own route tables.
void BM_OnlineTick(benchmark::State &state)
{
    TOnlineIP watch(systemOnlineSources());
    for (auto _ : state)
        watch.tick();
}
BENCHMARK(BM_OnlineTick);

// The bare timer with nothing else to do: what the machine's load alone
// costs the gaps below.
void BM_TimerGapIdle(benchmark::State &state)
{
    double gap = 0;
    for (auto _ : state)
        gap = bench::longestTimerGapMs(3000);
    state.counters["longest_gap_ms"] = gap;
}
BENCHMARK(BM_TimerGapIdle)->Name("TimerGap/idle")->Iterations(1)->Unit(benchmark::kMillisecond);

// A weather server that accepts and never answers, asked again every 100 ms
// (each ask drops the one before), with a 300 ms time-out running out too.
void BM_TimerGapSilentWeather(benchmark::State &state)
{
    TestHttpServer server;
    TestHttpServer::Answer silent;
    silent.mode = TestHttpServer::Mode::Silent;
    server.set("/forecast", silent);
    QNetworkAccessManager network;
    HttpWeatherService weather(
        &network, WeatherSource{WeatherFormat::XmlApiReply, {}, server.url("/forecast")});
    weather.setTimeout(300);
    int asked = 0;
    double gap = 0;
    for (auto _ : state)
        gap = bench::longestTimerGapMs(3000, [&] {
            if (++asked % 5 != 0) // every fifth round the time-out ends it
                weather.fetch(QStringLiteral("Munich"), QStringLiteral("de"));
        });
    state.counters["longest_gap_ms"] = gap;
    state.counters["requests"] = double(server.requests.size());
}
BENCHMARK(BM_TimerGapSilentWeather)
    ->Name("TimerGap/silentWeatherServer")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A private bus of its own: dbus-daemon started with an argument list.
struct PrivateBus
{
    QProcess daemon;
    QString address;
    PrivateBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(10000))
            return;
        while (!daemon.canReadLine() && daemon.waitForReadyRead(10000)) {
        }
        address = QString::fromLatin1(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
};

// ModemManager and NetworkManager on the bus, owned by a process (this
// program, started again) that never reads a message: every call to them
// stays unanswered.
void BM_TimerGapSilentDBusPeer(benchmark::State &state)
{
    PrivateBus bus;
    if (bus.address.isEmpty()) {
        state.SkipWithError("dbus-daemon could not be started");
        return;
    }
    QProcess peer;
    peer.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--silent-dbus-peer=") + bus.address});
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("bench"));
    for (int i = 0; i < 100 && !client.interface()->isServiceRegistered(
                                   DBusConnectionManager::kNetworkManager);
         ++i)
        QThread::msleep(50);
    if (!client.interface()->isServiceRegistered(DBusConnectionManager::kNetworkManager)) {
        state.SkipWithError("the silent peer did not take its names");
        return;
    }
    double gap = 0;
    bool seen = false;
    {
        DBusConnectionManager manager(client);
        TXSman bridge(manager);
        bridge.Load();
        int round = 0;
        for (auto _ : state)
            gap = bench::longestTimerGapMs(3000, [&] {
                bridge.poll();
                if (++round % 10 == 0) {
                    bridge.Connect(); // dialling asks the silent peer too
                    bridge.Disconnect();
                }
            });
        seen = manager.snapshot().managerRunning;
    }
    peer.kill();
    peer.waitForFinished(5000);
    state.counters["longest_gap_ms"] = gap;
    state.counters["peer_seen"] = seen ? 1 : 0;
}
BENCHMARK(BM_TimerGapSilentDBusPeer)
    ->Name("TimerGap/silentDBusPeer")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Resident memory after the first 10 and after 1,000 fetches of a served
// forecast, one after the other.
void BM_FetchMemory(benchmark::State &state)
{
    TestHttpServer server;
    server.setBody("/forecast", xmlReply(), "text/xml");
    QNetworkAccessManager network;
    HttpWeatherService weather(
        &network, WeatherSource{WeatherFormat::XmlApiReply, {}, server.url("/forecast")});
    QEventLoop loop;
    int good = 0;
    QObject::connect(&weather, &WeatherService::replied, &loop, [&](const ForecastResult &r) {
        good += r.valid ? 1 : 0;
        loop.quit();
    });
    double after10 = 0;
    double after1000 = 0;
    for (auto _ : state) {
        for (int i = 1; i <= 1000; ++i) {
            weather.fetch(QStringLiteral("Munich"), QStringLiteral("de"));
            loop.exec();
            server.requests.clear(); // the test server's own log is no part of it
            server.userAgents.clear();
            if (i == 10)
                after10 = bench::residentMb();
        }
        after1000 = bench::residentMb();
    }
    state.counters["rss_after_10_MB"] = after10;
    state.counters["rss_after_1000_MB"] = after1000;
    state.counters["growth_MB"] = after1000 - after10;
    state.counters["good_replies"] = good;
}
BENCHMARK(BM_FetchMemory)->Name("Memory/1000Fetches")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The silent D-Bus peer: takes the names, then never reads the bus.
    const QString peerFlag = QStringLiteral("--silent-dbus-peer=");
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).startsWith(peerFlag)) {
        QDBusConnection bus = QDBusConnection::connectToBus(
            QString::fromLocal8Bit(argv[1]).mid(peerFlag.size()), QStringLiteral("peer"));
        bus.registerService(DBusConnectionManager::kModemManager);
        bus.registerService(DBusConnectionManager::kNetworkManager);
        for (;;)
            QThread::sleep(60);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
