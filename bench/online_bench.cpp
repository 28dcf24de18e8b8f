// The weather reply's reading and the connection bridge's poll.
#include "online/forecast.h"
#include "online/onlineip.h"
#include "online/xsman.h"
#include "support/fakeconnection.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
