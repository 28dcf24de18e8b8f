/*
 * Checks the forecast helpers directly with fixed inputs: request addresses built from templates,
 * weather picture names, WMO code lookups, wind and rounding texts, bounding of outside text, and
 * parsing XML and Open-Meteo JSON replies. Most tests are table-driven through _data rows. Each
 * parser returns a result with a valid or found flag and a status message; the tests compare these
 * and, on success, the report fields as strings.
 */
#include "online/forecast.h"

#include <QTest>

using namespace velmo;

namespace {

// A full XML reply with city, current conditions and four forecast days; the invalid rows derive
// from it by removing one node.
const char *const kGoodXml = R"(<?xml version="1.0"?>
<xml_api_reply version="1"><weather module_id="0" tab_id="0">
<forecast_information><city data="Munich, Bavaria"/><postal_code data="Munich"/>
<latitude_e6 data=""/><longitude_e6 data=""/><forecast_date data="2026-12-13"/>
<current_date_time data="2026-12-13 09:50:00 +0000"/><unit_system data="SI"/></forecast_information>
<current_conditions><condition data="Clear"/><temp_f data="34"/><temp_c data="1"/>
<humidity data="Humidity: 80%"/><icon data="/ig/images/weather/sunny.gif"/>
<wind_condition data="Wind: W at 8 km/h"/></current_conditions>
<forecast_conditions><day_of_week data="Sun"/><low data="-3"/><high data="2"/><icon data="/ig/images/weather/sunny.gif"/><condition data="Clear"/></forecast_conditions>
<forecast_conditions><day_of_week data="Mon"/><low data="-1"/><high data="4"/><icon data="/ig/images/weather/cloudy.gif"/><condition data="Cloudy"/></forecast_conditions>
<forecast_conditions><day_of_week data="Tue"/><low data="0"/><high data="5"/><icon data="/ig/images/weather/rain.gif"/><condition data="Rain"/></forecast_conditions>
<forecast_conditions><day_of_week data="Wed"/><low data="1"/><high data="6"/><icon data="/ig/images/weather/snow.gif"/><condition data="Snow"/></forecast_conditions>
</weather></xml_api_reply>)";

// Four daily entries; current -0.5 and the first minimum -3.5 test rounding away from zero.
const char *const kGoodForecast = R"({"timezone_abbreviation":"CET",
"current":{"time":"2026-12-13T10:15","temperature_2m":-0.5,"relative_humidity_2m":71,
"weather_code":2,"wind_speed_10m":9.4,"wind_direction_10m":22.5},
"daily":{"time":["2026-12-13","2026-12-14","2026-12-15","2026-12-16"],
"weather_code":[0,3,61,99],"temperature_2m_max":[2.5,4.4,5,6],"temperature_2m_min":[-3.5,-1,0,1.2]}})";

} // namespace

class TestForecast : public QObject
{
    Q_OBJECT
private slots:
    void requestAddresses_data()
    {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("language");
        // Coordinates fill {lat} and {lon}, and the place and language fill {place} and {lang}.
        QTest::addColumn<QString>("expected"); // empty: refused
        const QString xml = QStringLiteral("http://host/ig/api?weather={place}&hl={lang}");
        // The umlaut is percent-encoded as UTF-8 and the blank as %20.
        QTest::newRow("umlaut and blank") << xml << "Bad Tölz"
                                          << "de"
                                          << "http://host/ig/api?weather=Bad%20T%C3%B6lz&hl=de";
        // & and = inside the place are encoded, so a place cannot add a query parameter.
        QTest::newRow("ampersand cannot add a parameter")
            << xml << "St. Gallen & Appenzell"
            << "de"
            << "http://host/ig/api?weather=St.%20Gallen%20%26%20Appenzell&hl=de";
        QTest::newRow("hash stays in the query") << xml << "A#B"
                                                 << "en"
                                                 << "http://host/ig/api?weather=A%23B&hl=en";
        // Here the language is empty, so hl= stays empty after the encoded place.
        QTest::newRow("injection") << xml << "Mainz&hl=fr"
                                   << ""
                                   << "http://host/ig/api?weather=Mainz%26hl%3Dfr&hl=";
        // The ftp and file templates yield no address at all.
        QTest::newRow("ftp refused") << "ftp://host/{place}"
                                     << "Munich"
                                     << "en"
                                     << "";
        QTest::newRow("file refused") << "file:///etc/{place}"
                                      << "passwd"
                                      << "en"
                                      << "";
        // Coordinates are written with four decimals: 48.13743 becomes 48.1374 and -11.57549
        // becomes -11.5755.
        QTest::newRow("coordinates") << "https://h/f?latitude={lat}&longitude={lon}"
                                     << "x"
                                     << ""
                                     << "https://h/f?latitude=48.1374&longitude=-11.5755";
    }
    void requestAddresses()
    {
        QFETCH(QString, urlTemplate);
        QFETCH(QString, place);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        const auto url = requestUrl(urlTemplate, place, language, 48.13743, -11.57549);
        if (expected.isEmpty()) {
            QVERIFY(!url);
            return;
        }
        QVERIFY(url);
        // FullyEncoded keeps the percent escapes, so the comparison sees the exact bytes sent.
        QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
    }

    void pictureNames_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("picture");
        // An accepted name is returned as given, case included; any rejected one falls back to
        // na.gif.
        QTest::newRow("upper case") << "SUNNY.GIF"
                                    << "SUNNY.GIF";
        QTest::newRow("png") << "rain_snow-2.png"
                             << "rain_snow-2.png";
        QTest::newRow("parent folder") << "../x.gif"
                                       << "na.gif";
        QTest::newRow("backslashes") << "..\\..\\x.gif"
                                     << "na.gif";
        QTest::newRow("empty") << ""
                               << "na.gif";
        QTest::newRow("dot") << "."
                             << "na.gif";
        QTest::newRow("sub folder") << "sub/x.gif"
                                    << "na.gif";
        QTest::newRow("not a picture") << "x.exe"
                                       << "na.gif";
        // 60 letters plus ".gif" make 64 characters and pass; the next row has 69 and falls back.
        QTest::newRow("64 characters") << QString(60, 'a') + ".gif" << QString(60, 'a') + ".gif";
        QTest::newRow("65 characters") << QString(65, 'a') + ".gif"
                                       << "na.gif";
    }
    void pictureNames()
    {
        QFETCH(QString, icon);
        QTEST(weatherPictureName(icon), "picture");
    }

    void weatherCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("icon");
        QTest::newRow("0") << 0 << "Clear sky"
                           << "sunny.gif";
        QTest::newRow("3") << 3 << "Overcast"
                           << "cloudy.gif";
        QTest::newRow("63") << 63 << "Moderate rain"
                            << "rain.gif";
        QTest::newRow("95") << 95 << "Thunderstorm"
                            << "thunderstorm.gif";
        QTest::newRow("99") << 99 << "Thunderstorm with heavy hail"
                            << "storm.gif";
        // Codes outside the table, negative ones included, give an empty condition and na.gif.
        QTest::newRow("unknown") << 42 << ""
                                 << "na.gif";
        QTest::newRow("negative") << -1 << ""
                                  << "na.gif";
    }
    void weatherCodes()
    {
        QFETCH(int, code);
        const WmoWeather w = wmoWeather(code);
        QTEST(w.condition, "condition");
        QTEST(w.icon, "icon");
    }

    void windAndRounding_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("direction");
        QTest::addColumn<QString>("wind");
        // Directions map to 16 compass points of 22.5 degrees each, so 11.24 is still N and 11.25
        // already NNE. Speed rounds half away from zero: 9.4 gives 9 and 9.5 gives 10.
        QTest::newRow("just north") << 9.4 << 11.24 << "Wind: N at 9 km/h";
        QTest::newRow("north-north-east") << 9.5 << 11.25 << "Wind: NNE at 10 km/h";
        QTest::newRow("full circle") << 0.0 << 360.0 << "Wind: N at 0 km/h";
        QTest::newRow("north-west") << 30.0 << 315.0 << "Wind: NW at 30 km/h";
    }
    void windAndRounding()
    {
        QFETCH(double, speed);
        QFETCH(double, direction);
        QTEST(windText(speed, direction), "wind");
        // Halves round away from zero (-0.5 to -1, 12.5 to 13), and -0.4 prints as 0 with no sign.
        QCOMPARE(roundedText(-0.5), QStringLiteral("-1"));
        QCOMPARE(roundedText(12.5), QStringLiteral("13"));
        QCOMPARE(roundedText(-0.4), QStringLiteral("0"));
    }

    void outsideTextIsBoundedAndPlain()
    {
        // Newline, tab and the control character each become one space, and longer text is cut to
        // 200 characters.
        QCOMPARE(outsideText(QStringLiteral("a\nb\tc\x01")), QStringLiteral("a b c "));
        QCOMPARE(outsideText(QString(300, 'x')).size(), 200);
    }

    void xmlReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("status");
        QTest::newRow("good") << QByteArray(kGoodXml) << true
                              << "Found valid Google weather API xml file";
        QTest::newRow("problem cause")
            << QByteArray(
                   "<xml_api_reply><weather><problem_cause data=\"\"/></weather></xml_api_reply>")
            << false
            << "Google weather API xml file received with an error message - no data for Atlantis";
        QTest::newRow("wrong document element")
            << QByteArray("<html><body>Not here</body></html>") << false
            << "Not a valid Google weather API xml file - \"xml_api_reply\" not found";
        QByteArray missing(kGoodXml);
        // Removing one day's low node is enough to reject the reply.
        missing.replace("<low data=\"0\"/>", "");
        QTest::newRow("a node missing")
            << missing << false
            << "Not a valid Google weather API xml file - \"condition\" not found";
        // A document type declaration with an entity makes the reply invalid.
        QTest::newRow("declarations refused")
            << QByteArray("<!DOCTYPE x [<!ENTITY a \"aaaa\">]><xml_api_reply/>") << false
            << "Not a valid Google weather API xml file - \"xml_api_reply\" not found";
    }
    void xmlReplies()
    {
        QFETCH(QByteArray, body);
        const ForecastResult r = parseXmlApiReply(body, QStringLiteral("Atlantis"));
        QTEST(r.valid, "valid");
        QTEST(r.Statusmsg, "status");
        if (!r.valid) {
            // Nothing half-read survives a rejected reply.
            QVERIFY(r.report.City.isEmpty());
            return;
        }
        QCOMPARE(r.report.City, QStringLiteral("Munich, Bavaria"));
        QCOMPARE(r.report.DateTime, QStringLiteral("2026-12-13 09:50:00 +0000"));
        // The icon path is reduced to its file name.
        QCOMPARE(r.report.current.Icon, QStringLiteral("sunny.gif"));
        QCOMPARE(r.report.current.TempC, QStringLiteral("1"));
        QCOMPARE(r.report.days[3].DayOfWeek, QStringLiteral("Wed"));
        QCOMPARE(r.report.days[3].Icon, QStringLiteral("snow.gif"));
        QCOMPARE(r.report.days[1].Low, QStringLiteral("-1"));
    }

    void openMeteoPlaces_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("result");
        // The shown name is the name plus admin1 after a comma, or the name alone without admin1.
        QTest::newRow("good") << QByteArray(R"({"results":[{"name":"München","admin1":"Bavaria",
            "latitude":48.137,"longitude":11.575}]})")
                              << true << "München, Bavaria";
        QTest::newRow("no admin") << QByteArray(R"({"results":[{"name":"Monaco","latitude":43.7,
            "longitude":7.4}]})") << true
                                  << "Monaco";
        QTest::newRow("no results")
            << QByteArray(R"({"generationtime_ms":0.5})") << false
            << "Weather reply received with an error message - no data for Atlantis";
        QTest::newRow("error")
            << QByteArray(R"({"error":true,"reason":"Parameter count is bad"})") << false
            << "Weather reply received with an error message - Parameter count is bad";
        QTest::newRow("html") << QByteArray("<html>gateway</html>") << false
                              << "Not a valid weather reply - \"results\"";
        // A null latitude rejects the place.
        QTest::newRow("null latitude") << QByteArray(R"({"results":[{"name":"X","latitude":null,
            "longitude":1}]})") << false
                                       << "Not a valid weather reply - \"latitude\"";
    }
    void openMeteoPlaces()
    {
        QFETCH(QByteArray, body);
        const PlaceResult p = parseOpenMeteoPlace(body, QStringLiteral("Atlantis"));
        QTEST(p.found, "found");
        QTEST(p.found ? p.shownName : p.Statusmsg, "result");
    }

    void openMeteoForecasts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("status");
        const QByteArray good(kGoodForecast);
        QTest::newRow("good") << good << "Found valid weather reply";
        // Half a reply is not valid JSON; the status names "current".
        QTest::newRow("truncated")
            << good.left(good.size() / 2) << "Not a valid weather reply - \"current\"";
        // One date fewer than the other daily arrays rejects the reply on "time".
        QTest::newRow("three days") << QByteArray(good).replace(",\"2026-12-16\"", "")
                                    << "Not a valid weather reply - \"time\"";
        QTest::newRow("a null") << QByteArray(good).replace("-3.5", "null")
                                << "Not a valid weather reply - \"temperature_2m_min\"";
        QTest::newRow("no humidity") << QByteArray(good).replace("\"relative_humidity_2m\":71,", "")
                                     << "Not a valid weather reply - \"relative_humidity_2m\"";
        QTest::newRow("error")
            << QByteArray(R"({"error":true,"reason":"Latitude must be in range"})")
            << "Weather reply received with an error message - Latitude must be in range";
    }
    void openMeteoForecasts()
    {
        QFETCH(QByteArray, body);
        const ForecastResult r =
            parseOpenMeteoForecast(body, QStringLiteral("Munich, Bavaria"), QStringLiteral("de"));
        QTEST(r.Statusmsg, "status");
        // valid is true exactly when the status is the success text.
        QCOMPARE(r.valid, r.Statusmsg == QLatin1String("Found valid weather reply"));
        if (!r.valid)
            return;
        const WeatherReport &w = r.report;
        QCOMPARE(w.City, QStringLiteral("Munich, Bavaria"));
        // The local time's T becomes a blank, and the time zone abbreviation is appended.
        QCOMPARE(w.DateTime, QStringLiteral("2026-12-13 10:15 CET"));
        QCOMPARE(w.current.TempC, QStringLiteral("-1")); // -0.5 away from zero
        // -0.5 times 9/5 plus 32 is 31.1, which rounds to 31.
        QCOMPARE(w.current.TempF, QStringLiteral("31")); // from -0.5, not -1
        QCOMPARE(w.current.Humidity, QStringLiteral("Humidity: 71%"));
        // 9.4 km/h at 22.5 degrees gives NNE at 9.
        QCOMPARE(w.current.Wind, QStringLiteral("Wind: NNE at 9 km/h"));
        QCOMPARE(w.current.Condition, QStringLiteral("Partly cloudy"));
        QCOMPARE(w.current.Icon, QStringLiteral("partly_cloudy.gif"));
        // Day 7 in QLocale numbering is Sunday, named in the reply's language in short form.
        QCOMPARE(w.days[0].DayOfWeek,
                 QLocale(QStringLiteral("de")).dayName(7, QLocale::ShortFormat));
        QCOMPARE(w.days[0].High, QStringLiteral("3"));
        // 2.5 rounds to 3 and -3.5 to -4.
        QCOMPARE(w.days[0].Low, QStringLiteral("-4"));
        // Code 99 gives storm.gif and code 61 "Slight rain".
        QCOMPARE(w.days[3].Icon, QStringLiteral("storm.gif"));
        QCOMPARE(w.days[2].Condition, QStringLiteral("Slight rain"));
    }

    void englishDayNamesWithoutLanguage()
    {
        // Without a language the day names are English; the second day is Mon.
        const ForecastResult r = parseOpenMeteoForecast(kGoodForecast, QStringLiteral("M"), {});
        QCOMPARE(r.report.days[1].DayOfWeek, QStringLiteral("Mon"));
    }
};

// The helpers need no GUI, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestForecast)
#include "tst_forecast.moc"
